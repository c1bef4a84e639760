// The reconcile lines below the summary's Total row, on both engines: the journal account's
// balance of the month read from the books, the statement's not-posted total and the matched
// total, for an asset and a liability journal, with and without a statement balance.
#include "data/core/sql_connection.h"
#include "platform/vb/vb_number.h"
#include "shell/calendar.h"
#include "summary_support.h"
#include "support/core_db.h"
#include "support/scripted.h"
#include "engine/rows/engine_start.h"

using namespace mv;
using namespace summarytest;

namespace {

class Reconcile : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        OptionsFileName = QStringLiteral("Test.mvo");
        CurEntityNo = 1;
        CurYear = 2012;
        CurMonthNo = 7;
        Exec("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (1, 'Test')");
        Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
             "VALUES (1, 5, 'Broker Cash', 1000, 44)");
        Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
             "VALUES (1, 6, 'Margin Loan', 10500, 0)");
        // July balances: 1,000.50 in the cash account; the loan of 2,500.25 is held with the
        // credit sign.
        Exec("INSERT INTO Balances (Entity_No, Account_No, Yr, Balance7) VALUES (1, 5, 2012, 1000.50)");
        Exec("INSERT INTO Balances (Entity_No, Account_No, Yr, Balance7) VALUES (1, 6, 2012, -2500.25)");
        EngineLoaders().maxActNo = [] { return 6L; };
    }
    void TearDown() override {
        ResetTrnEngine(); // the matched total and the journal set here
        CoreDbTest::TearDown();
    }
};

TEST_P(Reconcile, AssetAndLiabilityJournalsWithAndWithoutAStatementBalance) {
    testsupport::ScopedPrompter prompter;
    ASSERT_EQ(LoadAndAudit(Fixture("fidelity.ofx")), 17);
    const QString stmtBal = GetStmtBalAmt();
    ASSERT_FALSE(stmtBal.isEmpty());
    const double s = stmtBal.toDouble();
    InstallTrnSummaryHooks();
    const struct {
        long journal, code;
        bool withBalance;
        double balance;
    } cases[] = {{5, 1000, true, 1000.50}, {5, 1000, false, 1000.50}, {6, 10500, true, 2500.25},
                 {6, 10500, false, 2500.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("journal %1 %2").arg(c.journal).arg(c.withBalance).toStdString());
        InitTrnEngine(c.journal, 7);
        CurJournalNo = c.code;
        SetMatchedTotal(100.00);
        SetStmtBalanceTexts(c.withBalance ? QStringLiteral("20120908") : QString(),
                            c.withBalance ? stmtBal : QString());
        const bool asset = c.code < 10000;
        WithSummary([&](frmMVSum& w) {
            auto& g = w.Grid();
            const int total = GetLastSummaryRow();
            ASSERT_EQ(g.TextMatrix(total, 2), "Total");
            const int n = total + 1;
            EXPECT_EQ(g.Rows(), n + 9);
            const double t = g.ValueMatrix(total, 8);
            auto amount = [](double v) { return vb::Format(v, "##,###,###,###.00"); };
            EXPECT_EQ(g.TextMatrix(n, 2), "");
            EXPECT_EQ(g.TextMatrix(n + 1, 2), "Balance (Quenmark)");
            EXPECT_EQ(g.TextMatrix(n + 1, 8), amount(c.balance));
            EXPECT_EQ(g.TextMatrix(n + 2, 2), asset ? "+ Total Transactions" : "- Total Transactions");
            EXPECT_EQ(g.TextMatrix(n + 2, 8), amount(asset ? t : -t));
            EXPECT_EQ(g.TextMatrix(n + 3, 2), asset ? "- Match Transactions" : "+ Match Transactions");
            EXPECT_EQ(g.TextMatrix(n + 3, 8), asset ? "-100.00" : "100.00");
            EXPECT_EQ(g.CellBorders(n + 3, 8).bottom, 1);
            EXPECT_EQ(g.CellBorders(n + 3, 7).bottom, 0);
            const double newBalance = asset ? c.balance + t - 100.0 : c.balance - t + 100.0;
            EXPECT_EQ(g.TextMatrix(n + 4, 2), "= New Balance");
            EXPECT_EQ(g.TextMatrix(n + 4, 8), amount(newBalance));
            if (!c.withBalance) {
                for (int r = n + 5; r <= n + 8; ++r) {
                    EXPECT_EQ(g.TextMatrix(r, 2), "");
                    EXPECT_EQ(g.TextMatrix(r, 8), "");
                }
                return;
            }
            EXPECT_EQ(g.TextMatrix(n + 6, 2), "New Balance");
            EXPECT_EQ(g.TextMatrix(n + 6, 8), g.TextMatrix(n + 4, 8));
            EXPECT_EQ(g.TextMatrix(n + 7, 2), "- Balance as of 9/8/2012");
            EXPECT_EQ(g.TextMatrix(n + 7, 8), amount(asset ? -s : s));
            EXPECT_EQ(g.CellBorders(n + 7, 8).bottom, 1);
            EXPECT_EQ(g.TextMatrix(n + 8, 2), "= Difference");
            EXPECT_EQ(g.TextMatrix(n + 8, 8), amount(asset ? newBalance - s : newBalance + s));
        });
    }
}

TEST_P(Reconcile, AStatementBalanceThatIsNoNumberIsReportedAndTheLinesAboveStay) {
    testsupport::ScopedPrompter prompter;
    ASSERT_EQ(LoadAndAudit(Fixture("fidelity.ofx")), 17);
    InstallTrnSummaryHooks();
    InitTrnEngine(5, 7);
    CurJournalNo = 1000;
    SetStmtBalanceTexts(QStringLiteral("20120908"), QStringLiteral("12,3x"));
    prompter.Answer(vb::vbIgnore);
    WithSummary([&](frmMVSum& w) {
        auto& g = w.Grid();
        const int n = GetLastSummaryRow() + 1;
        EXPECT_EQ(g.TextMatrix(n + 1, 8), "1,000.50");
        EXPECT_EQ(g.TextMatrix(n + 4, 2), "= New Balance");
    });
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt,
              "Error: 13 Type mismatch\r\nwhile viewing Reconcile of Transaction Summary");
}

// Compared with a statement's balance, the books' balance is the one of the statement's date:
// the journal's rows of the month dated later are taken out, rows posted into a later month
// but dated up to it are counted, voided rows and other journals' rows change nothing.
TEST_P(Reconcile, TheBooksBalanceIsTheOneOfTheStatementsDate) {
    testsupport::ScopedPrompter prompter;
    ASSERT_EQ(LoadAndAudit(Fixture("fidelity.ofx")), 17);
    InstallTrnSummaryHooks();
    // Trans_No, journal, month, date, check number (below 0 a deposit), status, amount.
    const struct {
        int no, journal, month;
        const char* date;
        int check, status;
        double amount;
    } rows[] = {
        {1, 5, 7, "2012-07-10", -2, 2, 100},  {2, 5, 7, "2012-07-20", -2, 2, 200}, {3, 5, 7, "2012-07-25", 0, 2, 50},
        {4, 5, 8, "2012-07-14", -2, 2, 30},   {5, 5, 7, "2012-07-28", -2, 0, 999}, {6, 6, 7, "2012-07-20", -2, 2, 100},
        {7, 6, 7, "2012-07-15", 0, 2, 40},
    };
    for (const auto& r : rows)
        Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, Trans_Date, "
                     "Status, Amount, Account_No) VALUES (1, %1, 2012, %2, %3, %4, 0, '%5', %6, %7, 0)")
                 .arg(r.no)
                 .arg(r.month)
                 .arg(r.journal)
                 .arg(r.check)
                 .arg(r.date)
                 .arg(r.status)
                 .arg(r.amount));
    const struct {
        long journal, code;
        const char* balanceDate; // of the statement
        const char* balanceText;
        const char* shown; // the Balance (Quenmark) line
    } cases[] = {
        {5, 1000, "20120715", "900", "880.50"},         // 1,000.50 - 200 + 50 + 30
        {5, 1000, "20120731120000.000", "900", "1,030.50"}, // the month's end: August's row of July
        {5, 1000, "20120715", "", "1,000.50"},          // no statement balance: the month's
        {5, 1000, "", "900", "1,000.50"},               // no date: the month's
        {6, 10500, "20120715", "900", "2,600.25"},      // the liability: the later payment taken out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.journal).arg(c.balanceDate, c.balanceText).toStdString());
        InitTrnEngine(c.journal, 7);
        CurJournalNo = c.code;
        SetMatchedTotal(0);
        SetStmtBalanceTexts(c.balanceDate, c.balanceText);
        WithSummary([&](frmMVSum& w) {
            auto& g = w.Grid();
            const int n = GetLastSummaryRow() + 1;
            EXPECT_EQ(g.TextMatrix(n + 1, 2), "Balance (Quenmark)");
            EXPECT_EQ(g.TextMatrix(n + 1, 8).toStdString(), c.shown);
        });
    }
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.Boxes()[0].prompt.toStdString();
}

MARAVEL_DB_ENGINES(Reconcile);

} // namespace
