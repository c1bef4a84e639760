// The main window's one commit point, on the demo's books: a name typed into the in-grid payee
// or account box and not yet ended is the row's before any command runs, whichever way the
// command comes (its shortcut, the toolbar, the menu clicked with the mouse); a name that cannot
// be taken stops the command and says so. Ending the typing first (Tab, Enter) books the same.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/rows/post_checks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/grid/grid_views.h"
#include "program_runs.h"
#include "shell/globals.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/keys_ahead.h"
#include "support/scripted.h"
#include "support/summary_closer.h"
#include "ui/main/frmMVTrn.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <functional>
#include <map>

#include <gtest/gtest.h>

using namespace mv;

namespace {

struct CommitEngine {
    db::Engine engine;
    const char* name;
};

// How the user ends the typing or runs the Post.
enum class Route { Shortcut, Toolbar, MenuClick, TabThenShortcut, EnterThenMenu };

class CommandCommit : public ::testing::TestWithParam<CommitEngine> {
protected:
    void SetUp() override {
        if (GetParam().engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_NO_FATAL_FAILURE(MakeBooks());
    }
    void TearDown() override { programtest::EndProgramRun(); }
    // Fresh demo books and folder, the program's hooks installed.
    void MakeBooks() {
        dir_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir_->isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_->path(), GetParam().engine, database_));
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
        // The demo's statement of March 15: its fee row comes up as Brokerage Fee / Brokerage Fees.
        TrnReaderHooks().showFileWindow = [this] {
            int failed = 0;
            SetTrnFileName(dir_->filePath("Downloads/fx031526.ofx"), failed);
            SetBrokerId("OFX");
            SetBrokerAcctNo("DEMO-1001");
        };
    }
    frmMVTrn* Start() {
        if (!StartUp(programtest::DemoCommandLine(dir_->path()))) return nullptr;
        frmMVTrn* w = programtest::MainWindow();
        if (w) hands::Show(w);
        return w;
    }
    // Each case on books of its own, the program started afresh: the window goes too.
    void FreshBooks() {
        QList<QPointer<QWidget>> mains;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frmMVTrn") mains << top;
        for (const auto& m : mains)
            delete m.data();
        programtest::EndProgramRun();
        ASSERT_NO_FATAL_FAILURE(MakeBooks());
    }
    static int FeeRow() {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).startsWith("Account maintenance fee")) return r;
        return 0;
    }
    // Transactions booked on the named account (as their own account or on a line), and
    // transactions booked to the named payee.
    static double LinesOn(const QString& account) {
        const QString no = "(SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" + account + "')";
        return programtest::Scalar("SELECT COUNT(*) FROM Transactions t WHERE t.Entity_No = 1 AND t.Journal_No <> " + no +
                                   " AND (t.Account_No = " + no +
                                   " OR EXISTS (SELECT 1 FROM Distributions d WHERE d.Entity_No = t.Entity_No AND "
                                   "d.Yr = t.Yr AND d.Trans_No = t.Trans_No AND d.Account_No = " +
                                   no + "))");
    }
    static double BookedTo(const QString& payee) {
        return programtest::Scalar("SELECT COUNT(*) FROM Transactions t JOIN Payee p ON p.Entity_No = "
                                   "t.Entity_No AND p.Pay_No = t.Pay_No WHERE t.Entity_No = 1 AND p.Pay_Name = '" +
                                   payee + "'");
    }
    // Clicks the row's payee or account cell (the box comes over it) and types over its name.
    static void TypeOver(frmMVTrn* w, int row, int col, const QString& text) {
        hands::ClickCell(w->grdMVTrn, row - 1, col - 1);
        QComboBox* box = col == ColPayee ? w->cboPayee : w->cboAccount;
        ASSERT_TRUE(box->isVisible());
        ASSERT_TRUE(box->lineEdit()->hasFocus());
        // The whole name selected, typed over: the box is never empty on the way.
        hands::Press(w, Qt::Key_A, Qt::ControlModifier);
        hands::Type(w, text);
        ASSERT_EQ(box->currentText(), text);
    }
    static void RunPost(frmMVTrn* w, Route route) {
        switch (route) {
        case Route::Shortcut:
            hands::Press(w, Qt::Key_T, Qt::ControlModifier);
            break;
        case Route::Toolbar:
            ASSERT_TRUE(hands::ClickToolButton(w->tbrToolbar, "Post"));
            break;
        case Route::MenuClick:
            ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
            break;
        case Route::TabThenShortcut:
            hands::Press(w, Qt::Key_Tab);
            hands::Settle();
            hands::Press(w, Qt::Key_T, Qt::ControlModifier);
            break;
        case Route::EnterThenMenu:
            hands::Press(w, Qt::Key_Return);
            hands::Settle();
            ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
            break;
        }
        hands::Settle();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
};

} // namespace

// The fee row, ticked alone, gets another account or payee typed over its own, and the Post runs
// straight from the box: the question counts the row, and the row books what was typed, whichever
// way the Post came. Ending the typing with Tab or Enter first books the same.
TEST_P(CommandCommit, ATypedNameIsTheRowsBeforeThePostRunsByAnyRoute) {
    struct Case {
        const char* name;
        int col;
        const char* typed;
        Route route;
    };
    const Case cases[] = {
        {"account, Ctrl+T", ColAccount, "Utilities", Route::Shortcut},
        {"account, the toolbar's Post", ColAccount, "Utilities", Route::Toolbar},
        {"account, File > Post clicked", ColAccount, "Utilities", Route::MenuClick},
        {"account, Tab then Ctrl+T", ColAccount, "Utilities", Route::TabThenShortcut},
        {"payee, Ctrl+T", ColPayee, "City Power", Route::Shortcut},
        {"payee, the toolbar's Post", ColPayee, "City Power", Route::Toolbar},
        {"payee, Enter then File > Post", ColPayee, "City Power", Route::EnterThenMenu},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) ASSERT_NO_FATAL_FAILURE(FreshBooks());
        first = false;
        testsupport::ScopedPrompter prompter;
        testsupport::SummaryCloser summaries;
        frmMVTrn* w = Start();
        ASSERT_NE(w, nullptr);
        const int fee = FeeRow();
        ASSERT_GT(fee, 0);
        ASSERT_EQ(GetTrnCell(ColPayee, fee).trimmed(), "Brokerage Fee");
        ASSERT_EQ(GetTrnCell(ColAccount, fee).trimmed(), "Brokerage Fees");
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (r != fee) UncheckPostRow(r);
        ASSERT_TRUE(IsPostChecked(fee));
        const double feesBefore = LinesOn("Brokerage Fees"), utilitiesBefore = LinesOn("Utilities");
        const double cityBefore = BookedTo("City Power");
        ASSERT_NO_FATAL_FAILURE(TypeOver(w, fee, c.col, c.typed));
        prompter.Answer(vb::vbYes);
        ASSERT_NO_FATAL_FAILURE(RunPost(w, c.route));
        ASSERT_GE(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.Boxes()[0].prompt.toStdString(), "Post 1 Transactions for Mar?");
        EXPECT_TRUE(IsRowPosted(fee));
        // The payee's automatic entry gives the row its account, Utilities, as a typed account does.
        EXPECT_EQ(LinesOn("Utilities"), utilitiesBefore + 1);
        EXPECT_EQ(LinesOn("Brokerage Fees"), feesBefore);
        EXPECT_EQ(BookedTo("City Power"), cityBefore + (c.col == ColPayee ? 1 : 0));
    }
}

// A memo typed into the fee row's cell and not ended, then a double click on the Date header: the
// memo is the row's before the rows are sorted, stays with it, and the Post books it.
TEST_P(CommandCommit, AMemoBeingTypedIsTheRowsBeforeAHeaderSortAndIsBooked) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(hands::ClickMenu(w, "Edit|Allow Editing Data"));
    const int fee = FeeRow();
    ASSERT_GT(fee, 0);
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != fee) UncheckPostRow(r);
    // A memo is booked as a memo line of the transaction.
    const QString memoCount = "SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Memos = 'quarterly fee'";
    const double before = programtest::Scalar(memoCount);
    hands::ReplaceInCell(w->grdMVTrn, fee - 1, ColMemo - 1, "quarterly fee", Qt::Key_unknown);
    ASSERT_NE(hands::CellEditor(w->grdMVTrn), nullptr);
    hands::DoubleClickHeader(w->grdMVTrn, ColDate - 1);
    hands::Settle();
    const int moved = FeeRow();
    ASSERT_GT(moved, 0);
    EXPECT_EQ(GetTrnCell(ColMemo, moved), "quarterly fee");
    prompter.Answer(vb::vbYes);
    hands::Press(w, Qt::Key_T, Qt::ControlModifier);
    hands::Settle();
    ASSERT_GE(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt.toStdString(), "Post 1 Transactions for Mar?");
    EXPECT_TRUE(IsRowPosted(moved));
    EXPECT_EQ(programtest::Scalar(memoCount), before + 1);
}

// Alt+N and Alt+P over the fee row's account box move the month and type nothing into the box:
// not over the name selected, not after a name typed. The name typed is the row's when the box is
// left; no account is offered or made of a stray letter.
TEST_P(CommandCommit, AltWithALetterMovesTheMonthAndTypesNothing) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int fee = FeeRow();
    ASSERT_GT(fee, 0);
    int offers = 0;
    hands::WhenShown("frmAlertB3", [&](QWidget* box) {
        ++offers;
        hands::ClickButton(box, "Cancel");
    });
    const double accounts = programtest::Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1");
    const int month = CurMonthNo;
    hands::ClickCell(w->grdMVTrn, fee - 1, ColAccount - 1);
    ASSERT_TRUE(w->cboAccount->lineEdit()->hasFocus());
    hands::Press(w, Qt::Key_A, Qt::ControlModifier);
    hands::Press(w, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(w->cboAccount->currentText().trimmed(), "Brokerage Fees");
    EXPECT_EQ(CurMonthNo, month % 12 + 1);
    hands::Press(w, Qt::Key_A, Qt::ControlModifier);
    hands::Type(w, "Utilities");
    hands::Press(w, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(w->cboAccount->currentText(), "Utilities");
    EXPECT_EQ(CurMonthNo, month);
    hands::Press(w, Qt::Key_Tab);
    hands::Settle();
    EXPECT_EQ(GetTrnCell(ColAccount, fee).trimmed(), "Utilities");
    EXPECT_EQ(offers, 0);
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(programtest::Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1"), accounts);
}

// An account name the chart does not hold, typed and not ended, then Ctrl+T: the offer to create
// the account comes first; refused, the command stops and the status bar says the name was not
// taken. Nothing is asked about posting and nothing is booked.
TEST_P(CommandCommit, ANameThatCannotBeTakenStopsTheCommandAndSaysSo) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    const int fee = FeeRow();
    ASSERT_GT(fee, 0);
    const double before = programtest::Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1");
    int offers = 0;
    hands::WhenShown("frmAlertB3", [&](QWidget* box) {
        ++offers;
        hands::ClickButton(box, "Cancel");
    });
    ASSERT_NO_FATAL_FAILURE(TypeOver(w, fee, ColAccount, "NOWHERE ACCOUNT"));
    hands::Press(w, Qt::Key_T, Qt::ControlModifier);
    hands::Settle();
    EXPECT_EQ(offers, 1);
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    EXPECT_FALSE(IsRowPosted(fee));
    EXPECT_EQ(programtest::Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), before);
    EXPECT_EQ(GetTrnCell(ColAccount, fee).trimmed(), "Brokerage Fees");
    EXPECT_EQ(GetStatusText().toStdString(), "Account not taken: NOWHERE ACCOUNT. Nothing else was done.");
}

// A row left without a payee is not ticked; a payee typed into its box and not ended, then the
// Post by any route: the typed payee ticks the row, the question counts it, and it is booked to
// that payee (never "No transactions checked to be posted." over a box showing the name).
TEST_P(CommandCommit, APayeeTypedOnARowWithoutOneTicksItBeforeThePostRuns) {
    const std::pair<const char*, Route> routes[] = {
        {"Ctrl+T", Route::Shortcut}, {"the toolbar's Post", Route::Toolbar}, {"File > Post clicked", Route::MenuClick}};
    bool first = true;
    for (const auto& [name, route] : routes) {
        SCOPED_TRACE(name);
        if (!first) ASSERT_NO_FATAL_FAILURE(FreshBooks());
        first = false;
        testsupport::ScopedPrompter prompter;
        testsupport::SummaryCloser summaries;
        frmMVTrn* w = Start();
        ASSERT_NE(w, nullptr);
        const int fee = FeeRow();
        ASSERT_GT(fee, 0);
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (r != fee) UncheckPostRow(r);
        // The user empties the row's payee and leaves the box: the row has none, and no tick.
        ASSERT_NO_FATAL_FAILURE(TypeOver(w, fee, ColPayee, "x"));
        hands::Press(w, Qt::Key_Backspace);
        hands::ClickCell(w->grdMVTrn, fee - 1, ColDate - 1);
        hands::Settle();
        ASSERT_EQ(GetTrnCell(ColPayee, fee).trimmed(), "");
        ASSERT_FALSE(IsPostChecked(fee));
        const double cityBefore = BookedTo("City Power");
        ASSERT_NO_FATAL_FAILURE(TypeOver(w, fee, ColPayee, "City Power"));
        prompter.Answer(vb::vbYes);
        ASSERT_NO_FATAL_FAILURE(RunPost(w, route));
        ASSERT_GE(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.Boxes()[0].prompt.toStdString(), "Post 1 Transactions for Mar?");
        EXPECT_TRUE(IsRowPosted(fee));
        EXPECT_EQ(BookedTo("City Power"), cityBefore + 1);
    }
}

namespace {

// The files of the program's folder as they are now (not the books): what a step wrote shows.
std::map<QString, QByteArray> FilesNow(const QString& root) {
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(".db") || path.contains("-journal") || path.contains("-wal") || path.contains("-shm") ||
            it.fileInfo().size() > 4 << 20)
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files[path] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }
    return files;
}

// A click as the desktop delivers it: through the window, at a point of one of its controls.
void ClickThroughWindow(QWidget* control, QPoint at) {
    QWidget* top = control->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control->mapTo(top, at));
    hands::Settle();
}

// Every offer to add a payee that comes up is counted and cancelled, as its user would.
class CancelledOffers : public QObject {
public:
    CancelledOffers() { qApp->installEventFilter(this); }
    ~CancelledOffers() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || watched->objectName() != "frmAlertB3") return false;
        ++count;
        QPointer<QWidget> box(static_cast<QWidget*>(watched));
        QMetaObject::invokeMethod(
            this, [box] { if (box) hands::ClickButton(box, "Cancel"); }, Qt::QueuedConnection);
        return false;
    }
    int count = 0;
};

} // namespace

// A payee typed over the fee row's and not ended, then a step between the typing and a command:
// a resize, the window maximised, the bar between the grids dragged, the grid scrolled sideways,
// another program's window and back. None takes, completes or asks about the name: the box shows
// it as typed, the row keeps its payee and account, no file is written, no box comes up. The
// command after takes it: a part of a name is completed there, an unknown one is offered as a
// new payee (Cancel stops the command and says so).
TEST_P(CommandCommit, StepsBetweenTypingAndACommandLeaveATypedPayeeAsTyped) {
    struct Step {
        const char* name;
        std::function<void(frmMVTrn*)> run;
    };
    const Step steps[] = {
        {"no step: the command straight after the typing", [](frmMVTrn*) {}},
        {"a resize", [](frmMVTrn* w) { w->resize(w->width() + 90, w->height() + 70); }},
        {"maximised", [](frmMVTrn* w) { w->showMaximized(); }},
        {"the bar between the grids dragged",
         [](frmMVTrn* w) {
             QFrame* bar = w->picSplit;
             const QPoint from = bar->rect().center();
             QTest::mousePress(bar, Qt::LeftButton, {}, from);
             QTest::mouseRelease(bar, Qt::LeftButton, {}, from - QPoint(0, 90));
         }},
        {"the bar between the grids dragged to the very top",
         [](frmMVTrn* w) {
             QFrame* bar = w->picSplit;
             const QPoint from = bar->rect().center();
             QTest::mousePress(bar, Qt::LeftButton, {}, from);
             QTest::mouseRelease(bar, Qt::LeftButton, {}, from - QPoint(0, bar->mapTo(w->fraGrd, from).y()));
             EXPECT_EQ(w->SplitPercent, 1);
         }},
        {"the grid scrolled sideways and back",
         [](frmMVTrn* w) {
             QScrollBar* bar = w->grdMVTrn->horizontalScrollBar();
             ASSERT_TRUE(bar->isVisible());
             const int before = bar->value();
             for (int i = 0; i < 3; ++i)
                 ClickThroughWindow(bar, QPoint(bar->width() - bar->height() - 4, bar->height() / 2));
             ASSERT_GT(bar->value(), before);
             for (int i = 0; i < 3 && bar->value() > before; ++i)
                 ClickThroughWindow(bar, QPoint(bar->height() + 4, bar->height() / 2));
         }},
        {"another program's window and back",
         [](frmMVTrn* w) {
             QApplication::setActiveWindow(nullptr);
             hands::Settle();
             QApplication::setActiveWindow(w);
         }},
    };
    const char* const names[] = {"Gre", "Zzpayee"};
    CancelledOffers offers;
    bool first = true;
    for (const Step& step : steps)
        for (const char* typed : names) {
            SCOPED_TRACE(std::string(step.name) + ", " + typed);
            if (!first) ASSERT_NO_FATAL_FAILURE(FreshBooks());
            first = false;
            testsupport::ScopedPrompter prompter;
            testsupport::SummaryCloser summaries;
            frmMVTrn* w = Start();
            ASSERT_NE(w, nullptr);
            const int fee = FeeRow();
            ASSERT_GT(fee, 0);
            for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
                if (r != fee) UncheckPostRow(r);
            offers.count = 0;
            ASSERT_NO_FATAL_FAILURE(TypeOver(w, fee, ColPayee, typed));
            const auto files = FilesNow(dir_->path());
            ASSERT_NO_FATAL_FAILURE(step.run(w));
            hands::Settle();
            EXPECT_EQ(offers.count, 0);
            EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
            EXPECT_EQ(w->cboPayee->currentText().toStdString(), typed);
            EXPECT_EQ(GetTrnCell(ColPayee, fee).trimmed().toStdString(), "Brokerage Fee");
            EXPECT_EQ(GetTrnCell(ColAccount, fee).trimmed().toStdString(), "Brokerage Fees");
            EXPECT_TRUE(FilesNow(dir_->path()) == files) << "a file was written";
            EXPECT_TRUE(w->cboPayee->isVisible());
            EXPECT_TRUE(w->cboPayee->lineEdit()->hasFocus());
            // The boxes stay over their row, inside the review grid, with a few rows in sight.
            const QRect rows(w->grdMVTrn->viewport()->mapTo(w->fraGrd, QPoint(0, 0)), w->grdMVTrn->viewport()->size());
            EXPECT_GE(rows.height(), 3 * w->grdMVTrn->verticalHeader()->defaultSectionSize());
            for (QComboBox* box : {w->cboPayee, w->cboAccount})
                if (box->isVisible())
                    EXPECT_TRUE(rows.contains(box->geometry().center())) << box->objectName().toStdString();
            // The command takes the name.
            prompter.Answer(vb::vbNo);
            hands::Press(w, Qt::Key_T, Qt::ControlModifier);
            hands::Settle();
            if (QString(typed) == "Gre") {
                EXPECT_EQ(GetTrnCell(ColPayee, fee).trimmed().toStdString(), "Green Valley Grocers");
                ASSERT_EQ(prompter.Boxes().size(), 1u);
                EXPECT_EQ(prompter.Boxes()[0].prompt.toStdString(), "Post 1 Transactions for Mar?");
            } else {
                EXPECT_EQ(offers.count, 1);
                EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
                EXPECT_EQ(GetTrnCell(ColPayee, fee).trimmed().toStdString(), "Brokerage Fee");
                EXPECT_EQ(GetStatusText().toStdString(),
                          "Payee or payor not taken: Zzpayee. Nothing else was done.");
            }
            prompter.Clear();
        }
}

// A memo typed into the fee row's cell and not ended, then the grid scrolled sideways and back by
// its scroll bar: the cell's editor still holds the memo (the refresh of the scroll loads no old
// text over it), and the Post books it.
TEST_P(CommandCommit, AMemoBeingTypedKeepsItsTextThroughAScrollAndIsBooked) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(hands::ClickMenu(w, "Edit|Allow Editing Data"));
    const int fee = FeeRow();
    ASSERT_GT(fee, 0);
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != fee) UncheckPostRow(r);
    const QString memoCount = "SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Memos = 'quarterly fee'";
    const double before = programtest::Scalar(memoCount);
    hands::ReplaceInCell(w->grdMVTrn, fee - 1, ColMemo - 1, "quarterly fee", Qt::Key_unknown);
    auto* editor = qobject_cast<QLineEdit*>(hands::CellEditor(w->grdMVTrn));
    ASSERT_NE(editor, nullptr);
    QScrollBar* bar = w->grdMVTrn->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const int start = bar->value();
    for (int i = 0; i < 3; ++i) ClickThroughWindow(bar, QPoint(bar->width() - bar->height() - 4, bar->height() / 2));
    ASSERT_GT(bar->value(), start);
    for (int i = 0; i < 3 && bar->value() > start; ++i) ClickThroughWindow(bar, QPoint(bar->height() + 4, bar->height() / 2));
    hands::Settle();
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    ASSERT_EQ(hands::CellEditor(w->grdMVTrn), editor);
    EXPECT_EQ(editor->text().toStdString(), "quarterly fee");
    prompter.Answer(vb::vbYes);
    hands::Press(w, Qt::Key_T, Qt::ControlModifier);
    hands::Settle();
    ASSERT_GE(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt.toStdString(), "Post 1 Transactions for Mar?");
    EXPECT_EQ(GetTrnCell(ColMemo, fee), "quarterly fee");
    EXPECT_TRUE(IsRowPosted(fee));
    EXPECT_EQ(programtest::Scalar(memoCount), before + 1);
}

// A payee, account or memo being typed, then Alt+N or Alt+P: the value typed is the row's and the
// month moves (the key is not swallowed by the box or the cell's editor).
TEST_P(CommandCommit, AltNAndAltPTakeWhatIsTypedAndMoveTheMonth) {
    struct Case {
        const char* name;
        int col;
        const char* typed;
        Qt::Key key;
    };
    const Case cases[] = {
        {"payee, Alt+N", ColPayee, "City Power", Qt::Key_N},
        {"account, Alt+P", ColAccount, "Utilities", Qt::Key_P},
        {"memo, Alt+N", ColMemo, "quarterly fee", Qt::Key_N},
        {"memo, Alt+P", ColMemo, "quarterly fee", Qt::Key_P},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) ASSERT_NO_FATAL_FAILURE(FreshBooks());
        first = false;
        testsupport::ScopedPrompter prompter;
        testsupport::SummaryCloser summaries;
        frmMVTrn* w = Start();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(hands::ClickMenu(w, "Edit|Allow Editing Data"));
        const int fee = FeeRow();
        ASSERT_GT(fee, 0);
        const int month = CurMonthNo;
        if (c.col == ColMemo) {
            hands::ReplaceInCell(w->grdMVTrn, fee - 1, ColMemo - 1, c.typed, Qt::Key_unknown);
            ASSERT_NE(hands::CellEditor(w->grdMVTrn), nullptr);
        } else {
            ASSERT_NO_FATAL_FAILURE(TypeOver(w, fee, c.col, c.typed));
        }
        hands::Press(w, c.key, Qt::AltModifier);
        hands::Settle();
        EXPECT_EQ(GetTrnCell(c.col, fee).trimmed().toStdString(), c.typed);
        EXPECT_EQ(CurMonthNo, c.key == Qt::Key_N ? month % 12 + 1 : (month + 10) % 12 + 1);
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    }
}

// A payee typed and not ended, then a click into the same row's Memo cell and the memo typed: the
// memo is the memo's, the payee the payee's.
TEST_P(CommandCommit, AMemoTypedRightAfterAPayeeLandsInTheMemo) {
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    frmMVTrn* w = Start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(hands::ClickMenu(w, "Edit|Allow Editing Data"));
    const int fee = FeeRow();
    ASSERT_GT(fee, 0);
    CancelledOffers offers;
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const QString payee = attempt % 2 ? "Brokerage Fee" : "City Power";
        const QString memo = QString("note %1").arg(attempt);
        ASSERT_NO_FATAL_FAILURE(TypeOver(w, fee, ColPayee, payee));
        hands::ClickCell(w->grdMVTrn, fee - 1, ColMemo - 1);
        EXPECT_FALSE(w->cboPayee->lineEdit()->hasFocus());
        // Keyed one by one, as a person types: the first opens the cell's editor.
        hands::Press(w, Qt::Key_F2);
        if (auto* edit = qobject_cast<QLineEdit*>(hands::CellEditor(w->grdMVTrn))) edit->selectAll();
        for (const QChar ch : memo) hands::Type(w, QString(ch));
        hands::Press(w, Qt::Key_Return);
        hands::Settle();
        EXPECT_EQ(GetTrnCell(ColMemo, fee).toStdString(), memo.toStdString());
        EXPECT_EQ(GetTrnCell(ColPayee, fee).trimmed().toStdString(), payee.toStdString());
        EXPECT_EQ(w->cboPayee->currentText().trimmed().toStdString(), payee.toStdString());
    }
    EXPECT_EQ(offers.count, 0);
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
}

// A name the list does not hold typed over the fee row's payee or account, then the same row's
// Memo cell clicked as the desktop delivers it: the offer to add the name comes up and is
// cancelled, the row's own name is back in the box, and the click goes on to the Memo cell. The
// memo typed next is the memo's; the payee and account stay the row's. Control: a name the list
// holds is taken and the click goes on alike.
TEST_P(CommandCommit, AMemoClickedAfterACancelledOfferLandsInTheMemo) {
    const struct {
        const char* name;
        int col;
        const char* typed;
        int offers;
    } cases[] = {
        {"an unknown payee", ColPayee, "Zzpayee", 1},
        {"an unknown account", ColAccount, "Zzaccount", 1},
        {"a payee of the list", ColPayee, "City Power", 0},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) ASSERT_NO_FATAL_FAILURE(FreshBooks());
        first = false;
        testsupport::ScopedPrompter prompter;
        testsupport::SummaryCloser summaries;
        frmMVTrn* w = Start();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(hands::ClickMenu(w, "Edit|Allow Editing Data"));
        const int fee = FeeRow();
        ASSERT_GT(fee, 0);
        const QString payee = GetTrnCell(ColPayee, fee).trimmed(), account = GetTrnCell(ColAccount, fee).trimmed();
        CancelledOffers offers;
        ASSERT_NO_FATAL_FAILURE(TypeOver(w, fee, c.col, c.typed));
        const QModelIndex memo = w->grdMVTrn->model()->index(fee - 1, ColMemo - 1);
        w->grdMVTrn->scrollTo(memo);
        const QPoint at = w->grdMVTrn->viewport()->mapTo(w, w->grdMVTrn->visualRect(memo).center());
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, at);
        hands::Settle();
        EXPECT_EQ(offers.count, c.offers);
        // The window is the user's again once the offer is gone, as the window manager makes it.
        if (QApplication::activeWindow() != w) hands::Show(w);
        hands::Press(w, Qt::Key_F2);
        hands::Press(w, Qt::Key_A, Qt::ControlModifier);
        for (const QChar ch : QString("Bnote")) hands::Type(w, QString(ch));
        hands::Press(w, Qt::Key_Return);
        hands::Settle();
        EXPECT_EQ(GetTrnCell(ColMemo, fee).toStdString(), "Bnote");
        const std::string payeeNow = c.offers ? payee.toStdString() : c.typed;
        EXPECT_EQ(GetTrnCell(ColPayee, fee).trimmed().toStdString(), payeeNow);
        EXPECT_EQ(w->cboPayee->currentText().trimmed().toStdString(), payeeNow);
        EXPECT_EQ(w->cboAccount->currentText().trimmed().toStdString(),
                  GetTrnCell(ColAccount, fee).trimmed().toStdString());
        if (c.col == ColAccount) EXPECT_EQ(GetTrnCell(ColAccount, fee).trimmed(), account);
        EXPECT_EQ(offers.count, c.offers) << "no offer about what the memo's keys made of a name";
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    }
}

// A name the list does not hold typed over the fee row's payee, then a click into the Memo cell and
// the memo typed on: the offer to add the payee comes up meanwhile, and the memo's keys, on their
// way before it showed, answer nothing ("M" is not its Memo payee, Enter not its OK). A key typed
// once the offer could be seen answers it (Escape, its Cancel).
TEST_P(CommandCommit, KeysTypedAheadOfTheOfferToAddAPayeeNeverAnswerIt) {
    using testsupport::KeyStroke;
    using testsupport::StrokesOf;
    const struct {
        const char* name;
        std::vector<testsupport::Stroke> ahead, after;
        bool upAfterAhead;
        double added; // payees of the typed name in the books after
    } cases[] = {
        {"the memo typed ahead, Escape after", StrokesOf("Memo text"), KeyStroke(Qt::Key_Escape), true, 0},
        {"Enter typed ahead, Escape after", KeyStroke(Qt::Key_Return), KeyStroke(Qt::Key_Escape), true, 0},
        // Control: the offer seen, then answered by its key.
        {"Escape after", {}, KeyStroke(Qt::Key_Escape), true, 0},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) ASSERT_NO_FATAL_FAILURE(FreshBooks());
        first = false;
        testsupport::ScopedPrompter prompter;
        testsupport::SummaryCloser summaries;
        frmMVTrn* w = Start();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(hands::ClickMenu(w, "Edit|Allow Editing Data"));
        const int fee = FeeRow();
        ASSERT_GT(fee, 0);
        const QString memo = GetTrnCell(ColMemo, fee);
        ASSERT_NO_FATAL_FAILURE(TypeOver(w, fee, ColPayee, "Zzpayee"));
        testsupport::KeysAtNextBox keys(c.ahead, c.after);
        hands::ClickCell(w->grdMVTrn, fee - 1, ColMemo - 1);
        hands::Settle();
        EXPECT_EQ(keys.boxesShown, 1);
        EXPECT_TRUE(keys.boxText.contains("Add new payee or payor?")) << keys.boxText.toStdString();
        EXPECT_EQ(keys.upAfterAhead, c.upAfterAhead);
        EXPECT_FALSE(keys.upAfterAll);
        EXPECT_EQ(programtest::Scalar("SELECT COUNT(*) FROM Payee WHERE Pay_Name = 'Zzpayee'"), c.added);
        EXPECT_NE(GetTrnCell(ColPayee, fee).trimmed(), "Memo Payee");
        EXPECT_EQ(GetTrnCell(ColMemo, fee).toStdString(), memo.toStdString()) << "no key typed ahead lands anywhere";
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CommandCommit,
                         ::testing::Values(CommitEngine{db::Engine::SQLite, "SQLite"},
                                           CommitEngine{db::Engine::MariaDB, "MariaDB"}),
                         [](const ::testing::TestParamInfo<CommitEngine>& info) { return std::string(info.param.name); });

namespace {

// Answers the offers to add a payee or an account, each by the button the test names.
class AnsweredOffers : public QObject {
public:
    AnsweredOffers(QString payeeButton, QString accountButton)
        : m_payee(std::move(payeeButton)), m_account(std::move(accountButton)) {
        qApp->installEventFilter(this);
    }
    ~AnsweredOffers() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || watched->objectName() != "frmAlertB3") return false;
        QPointer<QWidget> box(static_cast<QWidget*>(watched));
        QString text;
        for (QLabel* label : box->findChildren<QLabel*>()) text += label->text();
        const bool payee = text.contains("Add new payee or payor?");
        texts << text;
        const QString button = payee ? m_payee : m_account;
        QMetaObject::invokeMethod(
            this, [box, button] { if (box) hands::ClickButton(box, button); }, Qt::QueuedConnection);
        return false;
    }
    QStringList texts;

private:
    QString m_payee, m_account;
};

} // namespace

// A memo typed into the first row's cell and left open, then a name the list does not hold typed
// into the payee box and another into the account box: the offers to add them come up as each
// box is left, answered each way. The memo stays the row's through both and whatever the
// answers, and the Post books it.
TEST_P(CommandCommit, AMemoTypedBeforeUnknownNamesStaysThroughTheirOffers) {
    const struct {
        const char* payeeButton;
        const char* accountButton;
    } cases[] = {
        {"Cancel", "Cancel"},
        {"Memo payee", "Cancel"},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.payeeButton) + ", " + c.accountButton);
        if (!first) ASSERT_NO_FATAL_FAILURE(FreshBooks());
        first = false;
        testsupport::ScopedPrompter prompter;
        testsupport::SummaryCloser summaries;
        frmMVTrn* w = Start();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(hands::ClickMenu(w, "Edit|Allow Editing Data"));
        const int row = 1;
        AnsweredOffers offers(c.payeeButton, c.accountButton);
        hands::ReplaceInCell(w->grdMVTrn, row - 1, ColMemo - 1, "Memo before names", Qt::Key_unknown);
        ASSERT_NE(hands::CellEditor(w->grdMVTrn), nullptr);
        hands::TypeIntoField(w->cboPayee, "Zzpayee");
        hands::TypeIntoField(w->cboAccount, "Zzaccount");
        hands::Settle();
        if (QApplication::activeWindow() != w) hands::Show(w);
        EXPECT_EQ(GetTrnCell(ColMemo, row).trimmed().toStdString(), "Memo before names")
            << offers.texts.join(" | ").toStdString();
    }
}


// Right after a statement loads (at start-up, or again by File > Open) and its summary is closed,
// a name typed straight away goes into the first row's payee, typed over the shown one; its Post
// tick stays as it was (a space there would untick it). Control: the payee cell clicked first.
TEST_P(CommandCommit, KeysTypedRightAfterALoadGoIntoTheFirstRowsPayee) {
    const struct {
        const char* name;
        bool reopen;     // File > Open after the start-up's load
        bool clickFirst; // the control: the payee cell clicked before typing
    } cases[] = {{"start-up", false, false}, {"File > Open", true, false}, {"clicked first", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(FreshBooks());
        testsupport::ScopedPrompter prompter;
        testsupport::SummaryCloser summaries;
        frmMVTrn* w = Start();
        ASSERT_NE(w, nullptr);
        if (c.reopen) {
            hands::Press(w, Qt::Key_O, Qt::ControlModifier);
            hands::Settle();
        }
        EXPECT_EQ(summaries.Shown(), c.reopen ? 2 : 1);
        ASSERT_GT(ReviewGrid().DataRowCnt(), 0);
        const bool ticked = IsPostChecked(1);
        const QString other = GetTrnCell(ColPayee, 1).trimmed() == "City Power" ? "Brokerage Fee" : "City Power";
        if (c.clickFirst) {
            hands::ClickCell(w->grdMVTrn, 0, ColPayee - 1);
            hands::Press(w, Qt::Key_A, Qt::ControlModifier);
        }
        hands::Type(w, other);
        hands::Press(w, Qt::Key_Return);
        hands::Settle();
        EXPECT_EQ(GetTrnCell(ColPayee, 1).trimmed().toStdString(), other.toStdString());
        EXPECT_EQ(IsPostChecked(1), ticked);
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    }
}
