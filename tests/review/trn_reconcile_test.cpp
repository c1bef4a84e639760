// The reconcile lines below the summary's Total row, on both engines: the journal account's
// balance of the month read from the books, the statement's not-posted total and the matched
// total, for an asset and a liability journal, with and without a statement balance.
#include "data/core/sql_connection.h"
#include "platform/vb/vb_number.h"
#include "shell/calendar.h"
#include "summary_support.h"
#include "support/core_db.h"
#include "support/scripted.h"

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

MARAVEL_DB_ENGINES(Reconcile);

} // namespace
