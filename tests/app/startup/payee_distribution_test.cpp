// A payee whose automatic entries are a multiple distribution: line 0 is the journal's own line
// (every read puts the entity's journal account there), never an account of the payee's rows.
// Books whose entity names another account as its journal (Household Checking, while the program
// runs on the brokerage's register) get the payee typed on the interest row: the row keeps the
// account its payee's lines give it, the status bar names only such an account, and the Post books
// the interest there. Driven through the review window; the suite's user sets up the books.
#include "two_users.h"

#include "engine/rows/post_checks.h"

using namespace twousers;

namespace {

const char kInterest[] = "Interest on cash balance";
const int kHousehold = 20; // the entity's journal in these books
const int kInterestIncome = 5, kDividendIncome = 4, kBrokerageCash = 1;

// A payee's automatic entries after line 0 (the distribution line), and what the interest row
// must show and book with it.
struct DistributionCase {
    const char* what;
    std::vector<std::pair<int, double>> lines; // account, factor
    const char* account;                       // the row's account once the payee is typed
    int booked;                                // the account the Post books the interest on
    bool told;                                 // the status bar names the account replaced
};
const DistributionCase kCases[] = {
    {"two distributions",
     {{kInterestIncome, 0.6}, {kDividendIncome, 0.4}},
     "Interest Income",
     kInterestIncome,
     false},
    {"one distribution", {{kDividendIncome, 1.0}}, "Dividend Income", kDividendIncome, true},
};

class PayeeDistribution : public TwoUsers,
                          public ::testing::WithParamInterface<std::tuple<db::Engine, DistributionCase>> {
protected:
    void SetUp() override {
        const auto& [engine, c] = GetParam();
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        // Household Checking, the entity's journal; the program runs on the brokerage's register.
        Hand().Exec(
            QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
                    "VALUES (1, %1, 'Household Checking', 1100, 0)")
                .arg(kHousehold));
        Hand().Exec(QString("UPDATE Entity SET Journal = %1 WHERE Entity_No = 1").arg(kHousehold));
        ReindexAccounts();
        // The payee: line 0 the journal's line, then its distributions.
        const int payNo = int(Hand().Scalar("SELECT MAX(Pay_No) FROM Payee WHERE Entity_No = 1")) + 1;
        Hand().Exec(QString("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, MD) VALUES "
                            "(1, %1, 'Interest Split', '', 3, 1)")
                        .arg(payNo));
        Hand().Exec(
            QString("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Amount) "
                    "VALUES (1, %1, 0, 1, 16, 0)")
                .arg(payNo));
        int line = 0;
        for (const auto& [account, factor] : c.lines)
            Hand().Exec(
                QString("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Amount) "
                        "VALUES (1, %1, %2, %3, 64, %4)")
                    .arg(payNo)
                    .arg(++line)
                    .arg(account)
                    .arg(factor));
        ReindexPayees();
    }
    // The index tables in name order, as the suite keeps them (row 0 the count).
    void ReindexAccounts() { Reindex("Accounts", "AccountIdx", "Account_No", "Account_Name"); }
    void ReindexPayees() { Reindex("Payee", "PayeeIdx", "Pay_No", "Pay_Name"); }
    void Reindex(const QString& table, const QString& index, const QString& key, const QString& name) {
        Hand().Exec("DELETE FROM " + index + " WHERE Entity_No = 1");
        Hand().Exec("INSERT INTO " + index + " (Entity_No, " + key + ", Index_No) SELECT 1, a." + key +
                    ", (SELECT COUNT(*) FROM " + table + " b WHERE b.Entity_No = 1 AND UPPER(b." + name +
                    ") <= UPPER(a." + name + ")) FROM " + table + " a WHERE a.Entity_No = 1");
        const int count = int(Hand().Scalar("SELECT COUNT(*) FROM " + table + " WHERE Entity_No = 1"));
        Hand().Exec(
            QString("INSERT INTO %1 (Entity_No, %2, Index_No) VALUES (1, %3, 0)").arg(index, key).arg(count));
    }
    // An account's balance at the end of March as the books keep it (0 without a row).
    double March(int account) {
        return Hand().Scalar(
            QString("SELECT COALESCE(SUM(Balance3), 0) FROM Balances WHERE Entity_No = 1 AND "
                    "Yr = 2026 AND Account_No = %1")
                .arg(account));
    }
};

TEST_P(PayeeDistribution, TheJournalsLineIsNoAccountOfTheRow) {
    const auto& [engine, c] = GetParam();
    if (IsSkipped()) return;
    const int accounts[] = {kHousehold, kInterestIncome, kDividendIncome, kBrokerageCash};
    std::map<int, double> before;
    for (int a : accounts)
        before[a] = March(a);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    frmMVTrn* w = ProgramUser::Main();
    const int row = ProgramUser::UnmatchedRow(kInterest);
    ASSERT_GT(row, 0);
    ASSERT_EQ(GetTrnCell(ColAccount, row).trimmed(), "Interest Income") << "the payee the options remember";
    ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, row, ColPayee, "Interest Split"));
    EXPECT_EQ(GetTrnCell(ColPayee, row).trimmed(), "Interest Split");
    EXPECT_EQ(GetTrnCell(ColAccount, row).trimmed(), c.account);
    const QString status = hands::LabelShows(w->sbrPanel1);
    EXPECT_FALSE(status.contains("Household Checking")) << status.toStdString();
    EXPECT_EQ(
        status.contains(QString("Account Interest Income replaced by %1, the account of payee Interest Split")
                            .arg(c.account)),
        c.told)
        << status.toStdString();

    // Only the interest posted.
    for (int r : ProgramUser::ReviewRows())
        if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r) != (r == row)) Me().Tick(r);
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    ASSERT_TRUE(IsRowPosted(row)) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*)" +
                            Of(" AND Status > 0 AND Trans_Date >= '2026-03-13' AND Trans_Date < "
                               "'2026-03-14' AND ABS(Amount - 3.17) < 0.005 AND Account_No = " +
                               QString::number(c.booked))),
              1.0);
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*)" + Of(" AND Account_No = " + QString::number(kHousehold))), 0.0);
    EXPECT_NEAR(March(kHousehold), before[kHousehold], 0.001) << "the journal's account of the entity";
    EXPECT_NEAR(std::abs(March(c.booked) - before[c.booked]), 3.17, 0.001);
    const int other = c.booked == kInterestIncome ? kDividendIncome : kInterestIncome;
    EXPECT_NEAR(March(other), before[other], 0.001);
    EXPECT_NEAR(March(kBrokerageCash) - before[kBrokerageCash], 3.17, 0.001) << "the register's own account";

    // The next statement's interest row comes up with the payee remembered and its account alone.
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031826.ofx"));
    const int next = ProgramUser::UnmatchedRow(kInterest);
    ASSERT_GT(next, 0);
    EXPECT_NE(GetTrnCell(ColAccount, next).trimmed(), "Household Checking");
}

INSTANTIATE_TEST_SUITE_P(Engines, PayeeDistribution,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::SQLite ? "SQLite"
                                                                                              : "MariaDB") +
                                    "_" +
                                    (std::get<1>(info.param).lines.size() == 2 ? "TwoDistributions"
                                                                               : "OneDistribution");
                         });

} // namespace
