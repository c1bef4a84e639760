// Commands of the running main window that write or keep the user's work, driven as a user
// does: the toolbar's month buttons before a Post, the in-grid payee box of entity journal 1,
// the statement pane's texts, and File > Open closed without a file.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/core/entity_table.h"
#include "data/core/sql_connection.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "options/trn_options.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_views.h"
#include "platform/vb/vb_clock.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "program_runs.h"
#include "support/core_db.h"
#include "support/dollar_statement.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/summary_closer.h"
#include "ui/main/frmMVTrn.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace mv;

namespace {

class MainWindowCommands : public programtest::HouseholdDbTest {
protected:
    void SetUp() override {
        HouseholdDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A payee and a payor.
        Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, MD) "
             "VALUES (1, 1, 'Acme Payor', '', 2, 0)");
        Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, MD) "
             "VALUES (1, 2, 'Zed Payee', '', 1, 0)");
        Exec("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, 1, 1)");
        Exec("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, 2, 2)");
        Exec("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, 2, 0)");
        statement_ = ProgramFolder() + "/investment_medium.ofx";
        ASSERT_TRUE(CopyStatementInDollars(QStringLiteral(MARAVEL_FIXTURES_DIR "/ofx/investment_medium.ofx"),
                                           statement_));
        TrnReaderHooks().showFileWindow = [this] {
            ++fileWindowShown;
            if (!chooseFile) return; // closed without a file
            int failed = 0;
            SetTrnFileName(statement_, failed);
            SetBrokerId("OFX");
            SetBrokerAcctNo("ABC123");
        };
    }
    void TearDown() override {
        // Each test starts the program afresh: the main window goes with the test.
        QList<QPointer<QWidget>> mains;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmMVTrn") mains << w;
        for (const auto& w : mains)
            delete w.data();
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        ResetTrnOptions();
        ResetStmtContext();
        ResetTrnEngine();
        HouseholdDbTest::TearDown();
    }
    static double Scalar(const QString& sql) { return programtest::Scalar(sql); }
    frmMVTrn* Window() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmMVTrn" && w->isVisible()) return static_cast<frmMVTrn*>(w);
        return nullptr;
    }
    // Types into a box of the review grid standing on the row, then leaves it with Tab.
    static void TypeIntoBox(frmMVTrn* w, QComboBox* box, int row, int col, const QString& text) {
        hands::ClickCell(w->grdMVTrn, row - 1, col - 1);
        ASSERT_TRUE(box->isVisible());
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete); // what the row had goes first
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
        hands::Settle();
    }
    // The deposit row of the statement.
    static int DepositRow() {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColID, r).trimmed() == "Dep") return r;
        return 0;
    }

    testsupport::SummaryCloser summaries;
    QString statement_;
    bool chooseFile = true;
    int fileWindowShown = 0;
};

} // namespace

TEST_P(MainWindowCommands, MonthButtonNPostsIntoFiscalMonthN) {
    // The month buttons on the toolbar, as a customised toolbar keeps them.
    QFile ini(ProgramFolder() + "/QMWIN.INI");
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("[Maravel]\r\nTBPreference=Post:Jan:Feb:Mar:Apr:May:Jun:Jul:Aug:Sep:Oct:Nov:Dec:\r\n"
              "ToolBar=1\r\nToolBarText=1\r\nToolBarIcons=0\r\n");
    ini.close();
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp(Line("5 3 1 2026")));
    frmMVTrn* w = Window();
    ASSERT_NE(w, nullptr);
    hands::Show(w);
    // Each button is labelled with its fiscal month, January first.
    QStringList labels;
    for (QAction* a : w->tbrToolbar->actions())
        if (!a->isSeparator() && a->isVisible()) labels << a->text();
    EXPECT_EQ(labels, QStringList({"Post", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                                   "Nov", "Dec"}));
    const int row = DepositRow();
    ASSERT_GT(row, 0);
    TypeIntoBox(w, w->cboPayee, row, ColPayee, "Acme Payor");
    TypeIntoBox(w, w->cboAccount, row, ColAccount, "Dividends");
    ASSERT_EQ(GetTrnCell(ColActNo, row).trimmed(), "20");
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (r != row) UncheckPostRow(r);
    ASSERT_TRUE(IsPostChecked(row));
    // February: the button, then Post.
    ASSERT_TRUE(hands::ClickToolButton(w->tbrToolbar, "Feb"));
    EXPECT_EQ(CurMonthNo, 2);
    EXPECT_TRUE(w->mnuMmm[2]->isChecked());
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickToolButton(w->tbrToolbar, "Post"));
    ASSERT_GE(prompter.Boxes().size(), 1u);
    // The statement is dated in another year than the one the program runs on: the question
    // names it first.
    EXPECT_TRUE(prompter.Boxes()[0].prompt.endsWith("\r\n\r\nPost 1 Transactions for Feb?"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), 1);
    EXPECT_EQ(Scalar("SELECT Mth FROM Transactions"), 2);
}

TEST_P(MainWindowCommands, ThePayeeBoxOfEntityJournalOneTakesPayeesAndPayorsAlike) {
    ASSERT_EQ(EntityJournalNo, 1);
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp(Line("5 3 1 2026")));
    frmMVTrn* w = Window();
    ASSERT_NE(w, nullptr);
    hands::Show(w);
    // The deposit row: the payor typed, then Ctrl+Down steps on through the one list to the
    // payee that follows it (a deposit of another journal would keep to the payors).
    const int dep = DepositRow();
    ASSERT_GT(dep, 0);
    TypeIntoBox(w, w->cboPayee, dep, ColPayee, "Acme Payor");
    EXPECT_EQ(GetTrnCell(ColPayNo, dep).trimmed(), "1");
    hands::ClickCell(w->grdMVTrn, dep - 1, ColPayee - 1);
    w->cboPayee->lineEdit()->setFocus();
    QTest::keyClick(w->cboPayee->lineEdit(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(w->cboPayee->currentText(), "Zed Payee");
    QTest::keyClick(w->cboPayee->lineEdit(), Qt::Key_Tab);
    hands::Settle();
    EXPECT_EQ(GetTrnCell(ColPayee, dep).trimmed(), "Zed Payee");
    EXPECT_EQ(GetTrnCell(ColPayNo, dep).trimmed(), "2");
    // And back up to the payor.
    hands::ClickCell(w->grdMVTrn, dep - 1, ColPayee - 1);
    w->cboPayee->lineEdit()->setFocus();
    QTest::keyClick(w->cboPayee->lineEdit(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(w->cboPayee->currentText(), "Acme Payor");
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
}

TEST_P(MainWindowCommands, TheStatementPaneShowsAnAmpersandAsItIs) {
    // The statement's own comments hold an ampersand.
    QFile file(statement_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    text.replace("CASH TRADE: AUD.USD", "AT&T");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp(Line("5 3 1 2026")));
    frmMVTrn* w = Window();
    ASSERT_NE(w, nullptr);
    hands::Show(w);
    const int row = DepositRow();
    ASSERT_GT(row, 0);
    hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
    EXPECT_EQ(hands::LabelShows(w->lblBrokerStmt[12]), "Comment: AT&T");
}

TEST_P(MainWindowCommands, FileOpenClosedWithoutAFileKeepsTheRowsUnderReview) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp(Line("5 3 1 2026")));
    frmMVTrn* w = Window();
    ASSERT_NE(w, nullptr);
    hands::Show(w);
    const int row = DepositRow();
    ASSERT_GT(row, 0);
    TypeIntoBox(w, w->cboAccount, row, ColAccount, "Dividends");
    const int rows = ReviewGrid().DataRowCnt();
    QStringList before;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= ReviewGrid().MaxCols(); ++c)
            before << GetTrnCell(c, r);
    const QString title = w->windowTitle();
    // File > Open, and the file window closed without a file. The rows typed into were kept
    // first (the file window offers them when their statement is chosen), and the user is told.
    chooseFile = false;
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(w, "File|" + w->mnuFileOpen->text()));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.contains("were saved in:")) << prompter.Boxes()[0].prompt.toStdString();
    EXPECT_EQ(fileWindowShown, 2);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(ReviewGrid().DataRowCnt(), rows);
    QStringList after;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= ReviewGrid().MaxCols(); ++c)
            after << GetTrnCell(c, r);
    EXPECT_EQ(after, before);
    EXPECT_EQ(w->windowTitle(), title);
    EXPECT_EQ(GetTrnFileName(), statement_);
    EXPECT_EQ(GetBrokerAcctNo(), "ABC123");
    EXPECT_TRUE(w->cboPayee->isVisible());
    EXPECT_EQ(GetTrnCell(ColAccount, row).trimmed(), "Dividends");
    // The rows can still be posted.
    for (int r = 1; r <= rows; ++r)
        if (r != row) UncheckPostRow(r);
    EXPECT_TRUE(w->mnuFilePost->isEnabled());
}

MARAVEL_DB_ENGINES(MainWindowCommands);
