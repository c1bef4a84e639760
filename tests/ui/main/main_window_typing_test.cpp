// Typing into the review grid as the user does: a click on the cell, then keys. The payee and
// account cells are covered by their boxes, so the click lands on the box.
#include "ui/main/frmMVTrn.h"

#include "engine/core/engine_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/help_viewer.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"
#include "data/core/entity_table.h"
#include "data/transactions/record_wrappers.h"
#include "support/answering_prompter.h"
#include "support/hands.h"
#include "headless_engine.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

using namespace mv;

namespace {

const QByteArray kStatement = "\"A1\",\"dp\",\"03/15/2026\",\"\",\"\",\"\",\"10.00\",\"Acme Corp\",\"\",\"BRK\",\"\",\"\","
                              "\"\",\"\",\"\",\"\"\r\n"
                              "\"A1\",\"wd\",\"03/16/2026\",\"\",\"\",\"\",\"4.00\",\"Fee\",\"\",\"BRK\",\"\",\"\","
                              "\"\",\"\",\"\",\"\"\r\n";

class MainWindowTyping : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        savedOptionsFile = OptionsFileName;
        OptionsFileName = dir.filePath("Test.mvo");
        frmMVTrn::SetExitHandler([] {});
        help.Install();
        // A file dialog these cases do not expect (rows thought typed, asking where they go)
        // fails the case instead of waiting for a click that never comes.
        dialogs.SetFailureHandler([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        dialogs.Install();
        ResetTrnEngineHooks();
        testsupport::StartHeadlessEngine();
        statement = testsupport::WriteStatement(dir, kStatement);
        ASSERT_FALSE(statement.isEmpty());
        // The payee the user means is found by the name typed; the search is recorded.
        frmMVTrn::Services().findPayee = [this](QString& text, int) {
            searched << text;
            if (!text.startsWith(QLatin1String("acme"), Qt::CaseInsensitive)) return 0;
            text = QStringLiteral("Acme Corp");
            return 1;
        };
        TrnEngineHooks().currentPayeeDisplayName = [] { return QStringLiteral("Acme Corp"); };
        TrnEngineHooks().currentPayeeNo = [] { return 7L; };
        // A number a cell refuses is told in a box, as the program's start sets it.
        vb::SetEditRefusalTeller([](const QString& message) { vb::MsgBox(message, vb::vbExclamation); });
    }
    void TearDown() override {
        frmMVTrn::SetExitHandler(nullptr);
        vb::SetEditRefusalTeller(nullptr);
        frmMVTrn::Services().findPayee = nullptr;
        frmMVTrn::Services().findAct = nullptr;
        frmMVTrn::Services().selectActList = nullptr;
        frmMVTrn::Services().depColShortCaption = nullptr;
        EntityJournalNo = savedEntityJournal;
        ResetTrnEngineHooks();
        TrnReaderHooks().showFileWindow = nullptr;
        ResetTrnAudit();
        ResetStmtContext();
        ResetTrnEngine();
        ReviewGrid().Reset();
        OptionsFileName = savedOptionsFile;
    }
    void Open(frmMVTrn& w) {
        const QString path = statement;
        TrnReaderHooks().showFileWindow = [path] {
            int failed = 0;
            SetTrnFileName(path, failed);
            SetBrokerId("TA");
            SetBrokerAcctNo("A1");
        };
        w.mnuFileOpen->setEnabled(true); // no file window here to enable it
        if (w.mnuViewTransSummaryAfterLoad->isChecked()) {
            ASSERT_TRUE(hands::ClickMenu(&w, "View|Transactions Summary After Load"));
        }
        ASSERT_FALSE(w.mnuViewTransSummaryAfterLoad->isChecked());
        ASSERT_TRUE(hands::ClickMenu(&w, "File|Open Maravel File..."));
        ASSERT_EQ(ReviewGrid().DataRowCnt(), 2);
    }

    QTemporaryDir dir;
    QString statement, savedOptionsFile;
    long savedEntityJournal = EntityJournalNo;
    QStringList searched;
    desk::RecordingHelpViewer help;
    desk::ScriptedChooser dialogs;
    testsupport::AnsweringPrompter prompter;
};

TEST_F(MainWindowTyping, TypingIntoACompletedPayeeBoxReplacesTheName) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    Open(w);
    // The user types the start of a name; the payee list completes it.
    hands::TypeIntoCell(w.grdMVTrn, 0, ColPayee - 1, "acme");
    ASSERT_EQ(searched, QStringList{"acme"});
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Acme Corp");
    EXPECT_EQ(w.cboPayee->currentText(), "Acme Corp");
    // Typing on in the box replaces the completed name instead of running on after it.
    hands::Type(&w, "acme corp");
    EXPECT_EQ(w.cboPayee->currentText(), "acme corp");
    hands::Press(&w, Qt::Key_Return);
    EXPECT_EQ(searched.value(1), "acme corp");
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Acme Corp");
    // So does typing after coming back to the cell from another row, by a click on its box.
    hands::ClickCell(w.grdMVTrn, 1, ColMemo - 1);
    hands::TypeIntoCell(w.grdMVTrn, 0, ColPayee - 1, "acme", Qt::Key_unknown);
    EXPECT_EQ(w.cboPayee->currentText(), "acme");
}

// A rest line the load offered is offered again as what is left when the books change; one
// whose amount the user typed is the user's: a memo leaves the mark, an amount takes it away.
TEST_F(MainWindowTyping, AnAmountTypedOnAnOfferedRestLineMakesItTheUsers) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    Open(w);
    SetReviewRowOfferedRest(1, true);
    ASSERT_TRUE(ReviewRowOfferedRest(1));
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Allow Editing Data"));
    hands::TypeIntoCell(w.grdMVTrn, 0, ColMemo - 1, "lunch");
    EXPECT_TRUE(ReviewRowOfferedRest(1));
    hands::ClickCell(w.grdMVTrn, 0, ColDeposit - 1);
    ASSERT_FALSE(ReviewGrid().IsCellLocked(ColDeposit, 1));
    hands::ReplaceInCell(w.grdMVTrn, 0, ColDeposit - 1, "7.50");
    ASSERT_EQ(GetTrnCell(ColDeposit, 1).toDouble(), 7.5);
    EXPECT_FALSE(ReviewRowOfferedRest(1));
}

TEST_F(MainWindowTyping, AllowEditingDataLetsTheMemoCellBeTyped) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    Open(w);
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Allow Editing Data"));
    ASSERT_TRUE(w.mnuAllowEdit->isChecked());
    hands::TypeIntoCell(w.grdMVTrn, 0, ColMemo - 1, "lunch");
    EXPECT_EQ(GetTrnCell(ColMemo, 1), "lunch");
    EXPECT_EQ(hands::CellShows(w.grdMVTrn, 0, ColMemo - 1), "lunch");
}


// Delete empties the cell whether or not "Allow Editing Data" has locked its column.
TEST_F(MainWindowTyping, DeleteEmptiesALockedCellAsWellAsAnOpenOne) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    Open(w);
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Allow Editing Data"));
    hands::TypeIntoCell(w.grdMVTrn, 0, ColSymbol - 1, "ACME");
    hands::TypeIntoCell(w.grdMVTrn, 1, ColMemo - 1, "taxi");
    ASSERT_EQ(GetTrnCell(ColSymbol, 1), "ACME");
    ASSERT_EQ(GetTrnCell(ColMemo, 2), "taxi");
    // Editing allowed: the memo is emptied.
    hands::ClickCell(w.grdMVTrn, 1, ColMemo - 1);
    hands::Press(&w, Qt::Key_Delete);
    EXPECT_EQ(GetTrnCell(ColMemo, 2), "");
    // Editing switched off locks the symbol column; Delete empties it all the same.
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Allow Editing Data"));
    ASSERT_FALSE(w.mnuAllowEdit->isChecked());
    hands::ClickCell(w.grdMVTrn, 0, ColSymbol - 1);
    ASSERT_TRUE(ReviewGrid().IsCellLocked(ColSymbol, 1));
    hands::Press(&w, Qt::Key_Delete);
    EXPECT_EQ(GetTrnCell(ColSymbol, 1), "");
    EXPECT_EQ(hands::CellShows(w.grdMVTrn, 0, ColSymbol - 1), "");
    // The amount stays: Delete never empties the deposit or charge.
    hands::ClickCell(w.grdMVTrn, 0, ColDeposit - 1);
    hands::Press(&w, Qt::Key_Delete);
    EXPECT_FALSE(GetTrnCell(ColDeposit, 1).isEmpty());
}

// The payee list asked for a row is the payor list on a deposit row: a row is a deposit when
// its ID cell shows the register's deposit caption.
TEST_F(MainWindowTyping, TheDepositCaptionOfTheRegisterTellsThePayorRows) {
    EntityJournalNo = 2;
    const struct {
        const char* caption; // nullptr: the register captions are not built yet
        int row;
        int kind;
    } cases[] = {
        {nullptr, 0, 2}, {nullptr, 1, 1}, {"Dep", 0, 2}, {"Incr", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caption ? c.caption : "(none)") + " row " + std::to_string(c.row));
        if (c.caption) {
            const QString caption = QString::fromLatin1(c.caption);
            frmMVTrn::Services().depColShortCaption = [caption] { return caption; };
        } else {
            frmMVTrn::Services().depColShortCaption = nullptr;
        }
        std::vector<int> kinds;
        frmMVTrn::Services().findPayee = [&](QString&, int kind) {
            kinds.push_back(kind);
            return 0;
        };
        frmMVTrn w;
        w.resize(1000, 700);
        hands::Show(&w);
        Open(w);
        hands::TypeIntoCell(w.grdMVTrn, c.row, ColPayee - 1, "Someone");
        ASSERT_FALSE(kinds.empty());
        EXPECT_EQ(kinds.front(), c.kind);
        frmMVTrn::Services().findPayee = nullptr;
        w.close();
    }
    // Each close kept the name typed.
    EXPECT_EQ(prompter.Count("Your changes to the transactions not posted were saved in:"), 4);
}

// The account list opens on the row's account while the box still shows it; on nothing when
// the user has typed over it.
TEST_F(MainWindowTyping, TheAccountListOpensOnTheRowsAccount) {
    frmMVTrn::Services().findAct = [](QString& text) {
        if (!text.startsWith(QLatin1String("div"), Qt::CaseInsensitive)) return 0;
        CurAct.Account_No = 20;
        CurAct.Account_Name = QStringLiteral("Dividends");
        text = QStringLiteral("Dividends");
        return 3;
    };
    std::vector<long> starts;
    frmMVTrn::Services().selectActList = [&](long start, const QString&, const QString&, int, const QString& title) {
        starts.push_back(start);
        EXPECT_EQ(title, "Select Account");
        return 0;
    };
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    Open(w);
    hands::TypeIntoCell(w.grdMVTrn, 0, ColAccount - 1, "div");
    ASSERT_EQ(GetTrnCell(ColAccount, 1), "Dividends");
    ASSERT_EQ(GetTrnCell(ColActNo, 1).trimmed(), "20");
    hands::ClickCell(w.grdMVTrn, 0, ColAccount - 1);
    ASSERT_TRUE(w.cboAccount->hasFocus());
    hands::Press(&w, Qt::Key_F4);
    EXPECT_EQ(starts, std::vector<long>{20});
    hands::Type(&w, "Fees");
    hands::Press(&w, Qt::Key_F4);
    EXPECT_EQ(starts, (std::vector<long>{20, 0}));
    // A row without an account opens the list on nothing.
    hands::ClickCell(w.grdMVTrn, 1, ColAccount - 1);
    hands::Press(&w, Qt::Key_F4);
    EXPECT_EQ(starts, (std::vector<long>{20, 0, 0}));
}

// An account number whose account has no name: the list opens so that the user picks the
// account by its name, and the pick is what the row gets.
TEST_F(MainWindowTyping, ANamelessAccountFoundByNumberOpensTheList) {
    QStringList asked;
    frmMVTrn::Services().findAct = [&](QString& text) {
        asked << text;
        if (text.compare(QLatin1String("div"), Qt::CaseInsensitive) == 0) {
            CurAct.Account_No = 20;
            CurAct.Account_Name = QStringLiteral("Dividends");
            text = QStringLiteral("Dividends");
            return 3;
        }
        if (text == QLatin1String("7")) { // found by number, but the account has no name
            CurAct.Account_No = 7;
            CurAct.Account_Name.clear();
            text.clear();
            return 1;
        }
        if (text.isEmpty()) { // the list: the user picks Fees
            CurAct.Account_No = 30;
            CurAct.Account_Name = QStringLiteral("Fees");
            text = QStringLiteral("Fees");
            return 4;
        }
        return 0;
    };
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    Open(w);
    hands::TypeIntoCell(w.grdMVTrn, 0, ColAccount - 1, "div");
    ASSERT_EQ(GetTrnCell(ColActNo, 1).trimmed(), "20");
    hands::ClickCell(w.grdMVTrn, 0, ColAccount - 1);
    QLineEdit* box = w.cboAccount->lineEdit();
    QTest::mouseDClick(box, Qt::LeftButton, {}, box->rect().center()); // the name selected
    ASSERT_EQ(box->selectedText(), "Dividends");
    hands::Type(&w, "7");
    hands::Press(&w, Qt::Key_Return);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.mid(1), (QStringList{"7", ""}));
    EXPECT_EQ(GetTrnCell(ColAccount, 1), "Fees");
    EXPECT_EQ(GetTrnCell(ColActNo, 1).trimmed(), "30");
    // A row without an account before takes the nameless account as it is.
    asked.clear();
    hands::TypeIntoCell(w.grdMVTrn, 1, ColAccount - 1, "7");
    EXPECT_EQ(asked, QStringList{"7"});
    EXPECT_EQ(GetTrnCell(ColActNo, 2).trimmed(), "7");
}

// Dragging a row's lower edge moves the boxes with their cells.
TEST_F(MainWindowTyping, TheBoxesFollowARowMadeTaller) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    Open(w);
    hands::ClickCell(w.grdMVTrn, 1, ColMemo - 1); // the boxes stand over row 2
    ASSERT_EQ(w.AccountComboRow, 2);
    auto* rows = w.grdMVTrn->verticalHeader();
    rows->resizeSection(0, rows->sectionSize(0) + 30);
    hands::Settle();
    for (QComboBox* box : {w.cboPayee, w.cboAccount}) {
        const int col = box == w.cboPayee ? ColPayee : ColAccount;
        const QRect cell = w.grdMVTrn->visualRect(hands::Cell(w.grdMVTrn, 1, col - 1));
        const QPoint at = w.grdMVTrn->viewport()->mapTo(box->parentWidget(), cell.topLeft());
        EXPECT_EQ(box->geometry().topLeft(), at) << box->objectName().toStdString();
    }
    EXPECT_EQ(ReviewGrid().RowHeight(1), rows->sectionSize(0) * 15);
}

} // namespace

namespace {
QStringList g_viewWarnings;
void KeepViewWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg && text.contains(QLatin1String("QAbstractItemView"))) g_viewWarnings << text;
}
} // namespace

// A memo typed into a cell and left open: a click on another row or on a toolbar button, or
// Enter, keeps the text typed, and the view never hears of an editor that is no longer its own.
TEST_F(MainWindowTyping, TextLeftInACellIsKeptWhenTheUserClicksElsewhere) {
    const struct {
        const char* where;
        std::function<void(frmMVTrn&)> click;
    } cases[] = {
        {"another row", [](frmMVTrn& w) { hands::ClickCell(w.grdMVTrn, 1, ColMemo - 1); }},
        {"the toolbar", [](frmMVTrn& w) { ASSERT_TRUE(hands::ClickToolButton(w.tbrToolbar, "Help")); }},
        {"Enter", [](frmMVTrn& w) { hands::Press(&w, Qt::Key_Return); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        frmMVTrn w;
        w.resize(1000, 700);
        hands::Show(&w);
        Open(w);
        g_viewWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(KeepViewWarnings);
        hands::TypeIntoCell(w.grdMVTrn, 0, ColMemo - 1, "left open", Qt::Key_unknown);
        c.click(w);
        hands::Settle();
        qInstallMessageHandler(previous);
        EXPECT_EQ(GetTrnCell(ColMemo, 1), "left open");
        EXPECT_TRUE(g_viewWarnings.isEmpty()) << g_viewWarnings.join("\n").toStdString();
        ReviewGrid().Reset();
    }
}

// Alt+N, Alt+P and Alt+C run their commands from the payee box without typing their letter:
// a name typed and not ended is the name taken (found as typed) before the month moves or the
// window closes; a selected name is not replaced.
TEST_F(MainWindowTyping, AltWithALetterRunsItsCommandWithoutTypingIt) {
    const struct {
        const char* name;
        Qt::Key key;
        int months; // the month moved by
    } cases[] = {{"Alt+N", Qt::Key_N, 1}, {"Alt+P", Qt::Key_P, 11}, {"Alt+C", Qt::Key_C, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool exited = false;
        frmMVTrn::SetExitHandler([&exited] { exited = true; });
        searched.clear();
        const int month = CurMonthNo;
        frmMVTrn w;
        w.resize(1000, 700);
        hands::Show(&w);
        Open(w);
        hands::ClickCell(w.grdMVTrn, 0, ColPayee - 1);
        ASSERT_TRUE(w.cboPayee->hasFocus());
        // Over the whole name selected, nothing typed: the name stays.
        const QString shown = w.cboPayee->currentText();
        w.cboPayee->lineEdit()->selectAll();
        if (c.months) {
            hands::Press(&w, c.key, Qt::AltModifier);
            EXPECT_EQ(w.cboPayee->currentText(), shown);
            EXPECT_EQ(CurMonthNo, (month - 1 + c.months) % 12 + 1);
        }
        hands::Type(&w, "acme");
        hands::Press(&w, c.key, Qt::AltModifier);
        hands::Settle();
        EXPECT_EQ(searched, QStringList{"acme"});
        if (c.months) {
            EXPECT_EQ(GetTrnCell(ColPayee, 1), "Acme Corp");
            EXPECT_EQ(CurMonthNo, (month - 1 + 2 * c.months) % 12 + 1);
        } else {
            EXPECT_TRUE(exited);
            EXPECT_EQ(GetTrnCell(ColPayee, 1), "Acme Corp");
        }
        CurMonthNo = month;
        ReviewGrid().Reset();
    }
    // The windows' ends kept what was typed.
    EXPECT_GE(prompter.Count("Your changes to the transactions not posted were saved in:"), 1);
}

// A memo typed into its cell and not ended, then a double click on a column header: the memo is
// its row's before the rows are sorted, and stays with it.
TEST_F(MainWindowTyping, AHeaderDoubleClickSortsWithTheMemoBeingTyped) {
    frmMVTrn w;
    w.resize(1000, 700);
    hands::Show(&w);
    Open(w);
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Allow Editing Data"));
    const int fee = GetTrnCell(ColRawName, 2) == "Fee" ? 2 : 1;
    hands::TypeIntoCell(w.grdMVTrn, fee - 1, ColMemo - 1, "monthly fee", Qt::Key_unknown);
    ASSERT_NE(hands::CellEditor(w.grdMVTrn), nullptr);
    // The dates ascending, then descending: the fee (the later date) ends on row 2, then row 1.
    for (const int feeRow : {2, 1}) {
        hands::DoubleClickHeader(w.grdMVTrn, ColDate - 1);
        hands::Settle();
        EXPECT_EQ(GetTrnCell(ColRawName, feeRow), "Fee");
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            EXPECT_EQ(GetTrnCell(ColMemo, r), r == feeRow ? "monthly fee" : "") << "row " << r;
    }
}

// An amount typed into its cell replaces what the cell showed, and one the cell cannot hold is
// told and stays in the editor as typed, whether the user clicks elsewhere, presses Enter or
// chooses a command.
TEST_F(MainWindowTyping, AnAmountTypedIsTakenWholeOrToldAndKept) {
    const struct {
        const char* where;
        std::function<void(frmMVTrn&)> end;
    } ends[] = {
        {"another row", [](frmMVTrn& w) { hands::ClickCell(w.grdMVTrn, 1, ColMemo - 1); }},
        {"Enter", [](frmMVTrn& w) { hands::Press(&w, Qt::Key_Return); }},
        {"a menu command", [](frmMVTrn& w) { hands::ClickMenu(&w, "Edit|Allow Editing Data"); }},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.where);
        frmMVTrn w;
        w.resize(1000, 700);
        hands::Show(&w);
        Open(w);
        ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Allow Editing Data"));
        const int row = GetTrnCell(ColDeposit, 1).isEmpty() ? 2 : 1;
        ASSERT_EQ(GetTrnCell(ColDeposit, row).toDouble(), 10.0);
        const int before = prompter.Count("Not taken");
        hands::TypeIntoCell(w.grdMVTrn, row - 1, ColDeposit - 1, "25", Qt::Key_unknown);
        e.end(w);
        hands::Settle();
        EXPECT_EQ(GetTrnCell(ColDeposit, row).toDouble(), 25.0);
        EXPECT_EQ(prompter.Count("Not taken"), before);
        if (!w.mnuAllowEdit->isChecked()) ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Allow Editing Data"));
        hands::TypeIntoCell(w.grdMVTrn, row - 1, ColDeposit - 1, "10.0025", Qt::Key_unknown);
        const int told = prompter.Count("Not taken: 10.0025");
        e.end(w);
        hands::Settle();
        EXPECT_EQ(prompter.Count("Not taken: 10.0025") - told, 1);
        EXPECT_EQ(GetTrnCell(ColDeposit, row).toDouble(), 25.0);
        auto* editor = qobject_cast<QLineEdit*>(hands::CellEditor(w.grdMVTrn));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), "10.0025");
        ReviewGrid().Reset();
    }
}
