// The main window in the running program: started by the program's own start-up, it opens a
// real statement through the loader, shows it in the review grid, the statement pane and
// the existing grid, and posts the rows the user checks.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/core/sql_connection.h"
#include "engine/readers/kept_file_names.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_driver.h"
#include "engine/readers/reader_hooks.h"
#include "engine/review/review_view.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "engine/readers/unposted_file.h"
#include "options/windows/frmMVTrnOptions.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_views.h"
#include "platform/vb/vb_clock.h"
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
#include <QStatusBar>
#include <QTest>

#include <map>

#include <gtest/gtest.h>

using namespace mv;

namespace {

class MainWindowRoad : public programtest::HouseholdDbTest {
protected:
    void SetUp() override {
        HouseholdDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The file window's choice: a copy of a real statement in the program folder.
        statement_ = ProgramFolder() + "/investment_medium.ofx";
        ASSERT_TRUE(CopyStatementInDollars(QStringLiteral(MARAVEL_FIXTURES_DIR "/ofx/investment_medium.ofx"),
                                           statement_));
        TrnReaderHooks().showFileWindow = [this] {
            int failed = 0;
            SetTrnFileName(statement_, failed);
            SetBrokerId("OFX");
            SetBrokerAcctNo("ABC123");
        };
    }
    static double Scalar(const QString& sql) { return programtest::Scalar(sql); }
    // The user gives the second row a status, payee and account, and checks it alone for
    // posting with the space bar in its Post? cell.
    static void CheckSecondRowOnly(frmMVTrn* w) {
        SetTrnCell(ColStatus, 2, "C");
        SetTrnCell(ColPayee, 2, "Transfer In");
        SetTrnCell(ColAccount, 2, "Dividends");
        SetTrnCell(ColActNo, 2, "20");
        for (int r = 1; r <= 3; ++r)
            UncheckPostRow(r);
        QApplication::setActiveWindow(w);
        ReviewGrid().MoveActiveCell(ColPost, 2);
        w->grdMVTrn->setFocus();
        QTest::keyClick(w->grdMVTrn, Qt::Key_Space);
    }
    frmMVTrn* Window() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmMVTrn") return static_cast<frmMVTrn*>(w);
        return nullptr;
    }

    testsupport::SummaryCloser summaries; // shown after a load and after posting
    QString statement_;
};

} // namespace

TEST_P(MainWindowRoad, AStatementOpenedAtStartUpFillsTheWindowAndCheckedRowsArePosted) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp(Line("5 3 1 2026")));
    frmMVTrn* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(exits, 0);
    // The Transaction Summary came up once the statement was loaded and audited.
    EXPECT_EQ(summaries.Shown(), 1);
    // Tools > Positions shows the statement's positions beside the main window.
    ASSERT_TRUE(w->mnuPositions->isVisible());
    w->mnuPositions->trigger();
    QWidget* positions = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "frmMVPositions" && top->isVisible()) positions = top;
    ASSERT_NE(positions, nullptr);
    EXPECT_TRUE(positions->windowTitle().startsWith("Maravel Positions - XXC123 - "));

    // The review grid holds the statement's rows, the caption names account and file.
    ASSERT_EQ(ReviewGrid().DataRowCnt(), 3);
    EXPECT_TRUE(w->windowTitle().contains("investment_medium.ofx"));
    EXPECT_TRUE(w->mnuFilePost->isEnabled());
    EXPECT_TRUE(w->mnuFileOpen->isEnabled());
    EXPECT_TRUE(w->mnuFilePrint->isEnabled());
    EXPECT_EQ(w->grdMVTrn->Model()->rowCount(), 3);
    EXPECT_EQ(w->grdMVTrn->Model()->index(0, ColDate - 1).data().toString(), "12/15/2009");
    // The first row is current: the pane describes it and the boxes stand on it.
    EXPECT_EQ(ReviewGrid().ActiveRow(), 1);
    EXPECT_EQ(w->lblBrokerStmt[3]->text(), "Date: " + GetTrnCell(ColRawDate, 1));
    EXPECT_TRUE(w->lblBrokerStmt[6]->text().startsWith("Amount: "));
    EXPECT_FALSE(w->lblBrokerStmt[2]->text().isEmpty());
    EXPECT_EQ(w->PayeeComboRow, 1);
    EXPECT_TRUE(w->cboPayee->isVisible());
    EXPECT_EQ(HighlightedNewRow(), 1);
    // The first row's payee box has the focus, ready for the keyboard.
    EXPECT_EQ(w->focusWidget(), w->cboPayee);
    // The existing grid is laid out and shown (the journal has no transactions yet).
    EXPECT_TRUE(w->grdQMTrn->isVisible());
    EXPECT_EQ(ExistingGrid().CellText(ColDate, 0), "Date");

    // The user gives the deposit row its payee and account, checks it and posts.
    CheckSecondRowOnly(w);
    ASSERT_TRUE(IsPostChecked(2));
    EXPECT_FALSE(IsPostChecked(1));
    prompter.Answer(vb::vbYes);
    w->mnuFilePost->trigger();
    ASSERT_GE(prompter.Boxes().size(), 1u);
    // The statement is dated in another year than the one the program runs on: the question
    // names it first.
    EXPECT_TRUE(prompter.Boxes()[0].prompt.endsWith("\r\n\r\nPost 1 Transactions for Mar?"));
    // The posted row was the current one: it is hidden and the next row left to review
    // becomes current; two rows remain, so the window does not offer to end.
    ASSERT_EQ(prompter.Boxes().size(), 1u) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(ReviewGrid().ActiveRow(), 3);
    EXPECT_EQ(w->PayeeComboRow, 3);
    EXPECT_EQ(w->AccountComboRow, 3);
    EXPECT_EQ(w->lblBrokerStmt[3]->text(), "Date: " + GetTrnCell(ColRawDate, 3));
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), 1);
    EXPECT_EQ(summaries.Shown(), 2); // and again after posting
    EXPECT_EQ(Scalar("SELECT Account_No FROM Transactions"), 20);
    EXPECT_EQ(Scalar("SELECT Mth FROM Transactions"), 3);
    // The window shows the result: the row reads Posted, and the existing grid has it.
    EXPECT_EQ(GetTrnCell(ColPost, 2), "Posted");
    EXPECT_EQ(w->grdMVTrn->Model()->index(1, ColPost - 1).data().toString(), "Posted");
    EXPECT_EQ(ExistingGrid().DataRowCnt(), 1);
    EXPECT_EQ(ExistingGrid().CellText(ColAccount, 1), "Dividends");
}

// A row posted from the window stays posted when the Transaction Options window changes the
// match days, which runs the matching again: it keeps its "Posted" mark, stays hidden and
// out of matching (and so does the journal's copy of it), and Save Unposted Transactions
// leaves it out of the file.
TEST_P(MainWindowRoad, APostedRowStaysPostedThroughARematchAndOutOfTheUnpostedFile) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp(Line("5 3 1 2026")));
    frmMVTrn* w = Window();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(ReviewGrid().DataRowCnt(), 3);
    CheckSecondRowOnly(w);
    ASSERT_TRUE(IsPostChecked(2));
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Post Transactions"));
    ASSERT_EQ(GetTrnCell(ColPost, 2), "Posted");
    ASSERT_EQ(ExistingGrid().DataRowCnt(), 1);

    // The user sets other match days and presses OK.
    bool picked = false;
    hands::WhenShown("frmMVTrnOptions", [&](QWidget* window) {
        auto* options = static_cast<frmMVTrnOptions*>(window);
        const QString other = options->cboMatchDays[0]->currentIndex() == 3 ? "4 days" : "3 days";
        picked = hands::PickInCombo(options->cboMatchDays[0], other);
        hands::ClickWidget(options->cmdMVTrnOpt[1]);
    });
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Maravel Transaction Options..."));
    ASSERT_TRUE(picked);
    EXPECT_EQ(GetTrnCell(ColPost, 2), "Posted");
    EXPECT_EQ(w->grdMVTrn->Model()->index(1, ColPost - 1).data().toString(), "Posted");
    EXPECT_TRUE(w->grdMVTrn->isRowHidden(1));
    EXPECT_FALSE(IsRowMatched(2));
    EXPECT_FALSE(IsExistingRowMatched(1));

    // The unposted file (written by the posting run) is written over with the two rows left.
    const QString unposted = UnpostedFileName();
    ASSERT_TRUE(QFile::exists(unposted));
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Save Unposted Transactions..."));
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("File already exists!"));
    QFile kept(unposted);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(kept.readAll());
    EXPECT_EQ(text.count("\r\n"), 2);
    // Rows 1 and 3 once each (the posted row may read like one of them).
    std::map<QString, qsizetype> expected;
    for (int r : {1, 3})
        ++expected[RowToUnpostedLine(r)];
    for (const auto& [line, times] : expected)
        EXPECT_EQ(text.count(line), times) << text.toStdString();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), 1);
}

TEST_P(MainWindowRoad, ClosingTheFileWindowWithoutAFileEndsTheProgram) {
    TrnReaderHooks().showFileWindow = [] {};
    testsupport::ScopedPrompter prompter;
    StartUp(Line("5 3 1 2026"));
    EXPECT_EQ(exits, 1);
}

MARAVEL_DB_ENGINES(MainWindowRoad);
