// The program as composed at start-up: the real options, broker directory, matching and
// posting behind the engine's hooks, the engine prepared for the journal, and a review row
// posted into the suite's tables.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/accounts/account_index.h"
#include "data/core/sql_connection.h"
#include "data/transactions/record_wrappers.h"
#include "download/broker_directory.h"
#include "engine/core/engine_hooks.h"
#include "engine/readers/kept_file_names.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_driver.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "engine/record/trn_matching.h"
#include "platform/db/recordset.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_number.h"
#include "shell/globals.h"
#include "program_runs.h"
#include "support/core_db.h"
#include "support/dollar_statement.h"
#include "support/scripted.h"
#include "support/summary_closer.h"
#include "ui/main/frmMVTrn.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

using namespace mv;

namespace {

class ProgramWiring : public programtest::HouseholdDbTest {
protected:
    void SetUp() override {
        HouseholdDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // No file window: the start-up leaves the main window without a statement.
        TrnReaderHooks().showFileWindow = nullptr;
    }
    static double Scalar(const QString& sql) { return programtest::Scalar(sql); }
    testsupport::SummaryCloser summaries; // shown after a load and after posting
};

} // namespace

TEST_P(ProgramWiring, StartUpPreparesTheEngineWithTheRealPieces) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp(Line("5 3 1 2026")));
    EXPECT_TRUE(prompter.Boxes().empty());

    // The engine was prepared for the journal and month, with the account index loaded.
    EXPECT_EQ(GetJournalNo(), 5);
    EXPECT_EQ(GetPostMonthNo(), 3);
    ASSERT_GE(ActIdxList.size(), 3u);
    EXPECT_EQ(ActIdxList[0], 2);
    EXPECT_EQ(ActIdxList[1], 5);
    EXPECT_EQ(ActIdxList[2], 20);
    EXPECT_EQ(NewActCodeList().size(), 21u);
    EXPECT_EQ(JournalBrokerAcctNo(5), QString());
    EXPECT_EQ(GetJournalName(), "Broker Cash");
    EXPECT_EQ(CurAct.Account_Name, QString(255, QLatin1Char(' ')));

    // The engine's and the posting's hooks reach the real modules.
    const auto& e = TrnEngineHooks();
    for (bool set : {bool(e.isOFXBroker), bool(e.isQIFBroker), bool(e.readExistingTrnOnce),
                     bool(e.optionStatus), bool(e.optionFlag), bool(e.optionNumber), bool(e.rememberedPayee),
                     bool(e.setPostCheck), bool(e.accountName), bool(e.addSecurity), bool(e.checkRowSale),
                     bool(e.enterSym), bool(e.editClosedPeriod)})
        EXPECT_TRUE(set);
    EXPECT_EQ(e.accountName(20), "Dividends");
    EXPECT_EQ(e.accountName(0), QString());
    // The account selection answers the engine's account requests.
    for (bool set : {bool(e.findAct), bool(e.selectActwithTitle), bool(e.selectClassBox),
                     bool(e.invalidateActList), bool(e.actListChanged), bool(PostingHooks().actListChanged),
                     bool(frmMVTrn::Services().findAct), bool(frmMVTrn::Services().selectActList),
                     bool(frmMVTrn::Services().stepAccount)})
        EXPECT_TRUE(set);
    QString typed = "div";
    long mode = 0;
    EXPECT_EQ(e.findAct(typed, mode), 2);
    EXPECT_EQ(typed, "DIV");
    EXPECT_EQ(CurAct.Account_No, 20);
    EXPECT_EQ(CurAct.Account_Name.trimmed(), "Dividends");
    CurAct.Account_Name = QString(255, QLatin1Char(' '));
    const auto& p = PostingHooks();
    for (bool set : {bool(p.postMonth), bool(p.numberofMemos), bool(p.renameFile), bool(p.isRowMatched),
                     bool(p.isStatusMarked), bool(p.findExistingByMatchNo), bool(p.setExistingStatus),
                     bool(p.savePostedDate), bool(p.addSymbol), bool(p.saveUnposted), bool(p.secDBAvailable),
                     bool(p.secReadTextField)})
        EXPECT_TRUE(set);
    // No options section yet: the posting month is the selected one.
    EXPECT_NE(p.postMonth(), 2);
    EXPECT_FALSE(p.isRowMatched(1));
}

TEST_P(ProgramWiring, ARowCheckedAfterStartUpIsPostedIntoTheSuiteTables) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp(Line("5 3 1 2026")));
    ReviewGrid().Reset(); // a row posted by an earlier case stays hidden otherwise
    SetupTrnGrid();
    ExistingGrid().SetMaxRows(0);
    auto& g = ReviewGrid();
    g.SetMaxRows(1);
    SetTrnCell(ColRawCode, 1, "dv");
    SetTrnCell(ColID, 1, "Dep");
    SetTrnCell(ColDate, 1, "03/15/2026");
    SetTrnCell(ColPayee, 1, "ACME Corp");
    SetTrnCell(ColStatus, 1, "C");
    SetTrnCell(ColDeposit, 1, "125.50");
    SetTrnCell(ColAccount, 1, "Dividends");
    SetTrnCell(ColActNo, 1, "20");
    SetTrnCell(ColMemo, 1, "Quarterly dividend");
    CheckPostRow(1);
    ASSERT_TRUE(IsPostChecked(1));

    PostTransactions(1, 1);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), 1);
    EXPECT_EQ(Scalar("SELECT Journal_No FROM Transactions"), 5);
    EXPECT_EQ(Scalar("SELECT Account_No FROM Transactions"), 20);
    EXPECT_EQ(Scalar("SELECT Amount FROM Transactions"), 125.5);
    EXPECT_EQ(Scalar("SELECT Mth FROM Transactions"), 3);
    EXPECT_EQ(GetTrnCell(ColPost, 1), "Posted");
    EXPECT_EQ(ExistingGrid().MaxRows(), 1);
    // The program's own pairing of the posted row with its copy: counted, and in sight while
    // matched rows are viewed.
    EXPECT_EQ(MatchedPairCount(), 1);
    EXPECT_FALSE(ExistingGrid().RowHiddenAt(1));
}

TEST_P(ProgramWiring, AStatementLoadedThroughTheLoaderIsAuditedMatchedAndPosted) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp(Line("5 3 1 2026")));
    SetupTrnGrid();
    ExistingGrid().SetMaxRows(0);
    ReviewGrid().SetMaxRows(0);
    // The file window's choice: a copy of the statement in the program folder (the unposted
    // rows are saved beside it when posting).
    const QString statement = ProgramFolder() + "/investment_medium.ofx";
    ASSERT_TRUE(CopyStatementInDollars(QStringLiteral(MARAVEL_FIXTURES_DIR "/ofx/investment_medium.ofx"), statement));
    int failed = 0;
    SetTrnFileName(statement, failed);
    ASSERT_EQ(failed, 0);
    SetBrokerId("OFX");
    SetBrokerAcctNo("ABC123");
    bool isOFX = false, acctFound = false, headerSeen = false;
    LoadTrnFile(statement, "ABC123", false, isOFX, acctFound, headerSeen);
    EXPECT_TRUE(isOFX);
    EXPECT_TRUE(acctFound);
    ASSERT_EQ(ReviewGrid().DataRowCnt(), 3);
    EXPECT_EQ(GetTrnCell(ColRawCode, 2), "dp");
    AuditTransactions();
    MatchTransactions(0);
    EXPECT_TRUE(prompter.Boxes().empty());
    // Nothing of the journal exists yet: no row is matched, each is offered for posting.
    for (int r = 1; r <= 3; ++r) {
        EXPECT_FALSE(IsRowMatched(r)) << r;
        EXPECT_EQ(GetTrnCell(ColDate, r), "12/15/2009") << r;
    }

    // The audit derived the deposit from the broker columns; the user gives it a payee, a
    // status and an account in the grid, checks it and posts it.
    EXPECT_EQ(GetTrnCell(ColID, 2), "Dep");
    EXPECT_EQ(GetTrnCell(ColDeposit, 2), GetTrnCell(ColRawAmount, 2));
    EXPECT_EQ(GetTrnCell(ColID, 1), "Chg");
    SetTrnCell(ColStatus, 2, "C");
    SetTrnCell(ColPayee, 2, "Transfer In");
    SetTrnCell(ColAccount, 2, "Dividends");
    SetTrnCell(ColActNo, 2, "20");
    CheckPostRow(2);
    const double amount = vb::Val(GetTrnCell(ColRawAmount, 2).remove(','));
    ASSERT_GT(amount, 0);
    PostTransactions(2, 2);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions"), 1);
    EXPECT_EQ(Scalar("SELECT Journal_No FROM Transactions"), 5);
    EXPECT_EQ(Scalar("SELECT Account_No FROM Transactions"), 20);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Amount FROM Transactions"), amount);
    EXPECT_EQ(GetTrnCell(ColPost, 2), "Posted");
    EXPECT_NE(GetTrnCell(ColPost, 1), "Posted");
    // The two rows not posted were kept for a later run.
    const QString unposted = UnpostedFileName();
    ASSERT_FALSE(unposted.isEmpty());
    QFile kept(unposted);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << unposted.toStdString();
    EXPECT_EQ(kept.readAll().count("\r\n"), 2);
}

MARAVEL_DB_ENGINES(ProgramWiring);
