// The demo setup on a demo database of an earlier version, where the user has already added an
// account of their own under the number the new lots would have taken: the setup adds the ACME
// lots, the gain accounts, the chart rows and the payees under free numbers, names them in the
// Entity row and the brokerage account's options, keeps the user's account, and a further run
// changes nothing.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ini/profile.h"
#include "program_runs.h"
#include "support/databases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

class DemoSetupUpgrade : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        if (GetParam() == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_SOURCE_DIR "/demo/QMWIN.INI"), dir_.filePath("QMWIN.INI")));
        if (GetParam() == db::Engine::MariaDB) {
            database_ = std::make_unique<testsupport::TestDatabase>(db::Engine::MariaDB);
            args_ << "--mariadb" << database_->ConnectString() << dir_.path()
                  << QStringLiteral(MARAVEL_SOURCE_DIR "/schema/mariadb.sql");
        } else {
            args_ << dir_.path() << QStringLiteral(MARAVEL_SOURCE_DIR "/schema/sqlite.sql");
        }
        RunSetup();
        if (HasFatalFailure()) return;
        if (database_)
            connection_ = database_->OpenConnection();
        else {
            connection_ = std::make_unique<db::Connection>();
            connection_->Open("Data Source=" + dir_.filePath("maravel-demo.db"), db::Engine::SQLite);
        }
    }
    void RunSetup() {
        QProcess setup;
        setup.start(QStringLiteral(MARAVEL_DEMO_SETUP_EXE), args_);
        ASSERT_TRUE(setup.waitForFinished(60000));
        ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
    }
    double Scalar(const QString& sql) {
        db::Recordset rs(*connection_);
        rs.Open(sql);
        return rs.Eof() ? 0 : rs.Value(0).toDouble();
    }
    // The chart index's rows 1..n as (Group_Type, Group_No).
    std::vector<std::pair<int, int>> Chart() {
        std::vector<std::pair<int, int>> rows;
        db::Recordset rs(*connection_);
        rs.Open("SELECT Group_Type, Group_No FROM COAIdx WHERE Entity_No = 1 AND Index_No > 0 ORDER BY Index_No");
        for (; !rs.Eof(); rs.MoveNext())
            rows.push_back({rs.Value(0).toInt(), rs.Value(1).toInt()});
        return rows;
    }
    // Back to the demo as an earlier setup made it, with one account the user added since:
    // BANK CHARGES, number 10, under the fees category.
    void MakeEarlierDemoWithAUserAccount() {
        db::Connection& c = *connection_;
        const QString added = "(SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_No >= 10)";
        struct Row {
            int type, no, code, tax;
        };
        std::vector<Row> chart;
        {
            db::Recordset rs(c);
            rs.Open("SELECT Group_Type, Group_No, Account_Code, Tax_Code FROM COAIdx WHERE Entity_No = 1 AND "
                    "Index_No > 0 ORDER BY Index_No");
            for (; !rs.Eof(); rs.MoveNext()) {
                const Row row{rs.Value(0).toInt(), rs.Value(1).toInt(), rs.Value(2).toInt(), rs.Value(3).toInt()};
                if ((row.type == 4 && row.no >= 10) || (row.type == 3 && row.no == 18)) continue;
                chart.push_back(row);
                // The user's account goes right after the fees account (6).
                if (row.type == 4 && row.no == 6) chart.push_back({4, 10, 30100, 0});
            }
        }
        c.Execute("DELETE FROM Balances WHERE Entity_No = 1 AND Account_No IN " + added);
        // Without the lots nothing opened against equity; the user has posted the savings
        // transfer of March since.
        c.Execute("DELETE FROM Balances WHERE Entity_No = 1 AND Account_No IN (1, 8)");
        QString columns, into1, into8;
        for (int m = 3; m <= 12; ++m) {
            columns += QString(", Balance%1").arg(m);
            into1 += ", 2500";
            into8 += ", -2500";
        }
        c.Execute("INSERT INTO Balances (Entity_No, Account_No, Yr" + columns + ") VALUES (1, 1, 2026" + into1 + ")");
        c.Execute("INSERT INTO Balances (Entity_No, Account_No, Yr" + columns + ") VALUES (1, 8, 2026" + into8 + ")");
        c.Execute("DELETE FROM Accounts WHERE Entity_No = 1 AND Account_No >= 10");
        c.Execute("DELETE FROM COA WHERE Entity_No = 1 AND Group_No = 18");
        c.Execute("DELETE FROM Payee WHERE Entity_No = 1");
        c.Execute("DELETE FROM PayeeAE WHERE Entity_No = 1");
        c.Execute("DELETE FROM PayeeIdx WHERE Entity_No = 1");
        c.Execute("UPDATE Entity SET Cap_Gain_Short_ActNo = 0, Cap_Gain_Long_ActNo = 0 WHERE Entity_No = 1");
        c.Execute("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
                  "VALUES (1, 10, 'BANK CHARGES', 30100, 0)");
        c.Execute("DELETE FROM COAIdx WHERE Entity_No = 1");
        int index = 0;
        for (const Row& row : chart)
            c.Execute(QString("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, "
                              "Group_No) VALUES (1, %1, %2, %3, %4, 0, %5)")
                          .arg(++index)
                          .arg(row.code)
                          .arg(row.tax)
                          .arg(row.type)
                          .arg(row.no));
        c.Execute(QString("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
                          "VALUES (1, 0, %1, 0, 0, 0, 0)")
                      .arg(index));
        const QString options = dir_.filePath("Demo Household.mvo");
        for (const char* key : {"Short Term Cap Gain", "Long Term Cap Gain"})
            ASSERT_TRUE(ini::WritePrivateProfileString("DEMO-1001", QString::fromLatin1(key), std::nullopt, options));
    }
    double Equity(int month) {
        return Scalar(QString("SELECT Balance%1 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = 8")
                          .arg(month));
    }
    double Number(const QString& name) {
        return Scalar("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = '" + name + "'");
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    std::unique_ptr<db::Connection> connection_;
    QStringList args_;
};

} // namespace

// The new books balance: the lots' bases (1,600.00 and 1,500.00) open the year, every month,
// against Opening Balance Equity.
TEST_P(DemoSetupUpgrade, TheNewBooksOpenTheLotsAgainstEquity) {
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_No = 8 AND "
                     "Account_Name = 'Opening Balance Equity'"),
              1);
    for (int m : {0, 1, 3, 12}) {
        EXPECT_EQ(Equity(m), -3100) << m;
        EXPECT_EQ(Scalar(QString("SELECT SUM(Balance%1) FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND "
                                 "Account_No IN (10, 11)")
                             .arg(m)),
                  3100)
            << m;
    }
    programtest::ExpectBooksBalance(*connection_);
    // A further run books nothing again.
    RunSetup();
    EXPECT_EQ(Equity(0), -3100);
    programtest::ExpectBooksBalance(*connection_);
}

// A demo database an earlier setup made with the lots but without their opening (the year's
// books out by 3,100.00), with or without the savings transfer of March posted since: the setup
// opens the lots against equity once, and a further run adds nothing.
TEST_P(DemoSetupUpgrade, AnEarlierDemoWithTheLotsGetsTheirOpeningOnce) {
    const struct {
        const char* name;
        bool transferPosted;
        double march; // equity from March on
    } cases[] = {{"nothing posted", false, -3100}, {"the transfer of March posted", true, -5600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connection_->Execute("DELETE FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No IN (1, 8)");
        if (c.transferPosted) {
            QString columns, into1, into8;
            for (int m = 3; m <= 12; ++m) {
                columns += QString(", Balance%1").arg(m);
                into1 += ", 2500";
                into8 += ", -2500";
            }
            connection_->Execute("INSERT INTO Balances (Entity_No, Account_No, Yr" + columns + ") VALUES (1, 1, 2026" +
                                 into1 + ")");
            connection_->Execute("INSERT INTO Balances (Entity_No, Account_No, Yr" + columns + ") VALUES (1, 8, 2026" +
                                 into8 + ")");
        }
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run == 1 ? "the upgrade" : "a further run");
            RunSetup();
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(Equity(0), -3100);
            EXPECT_EQ(Equity(2), -3100);
            EXPECT_EQ(Equity(3), c.march);
            EXPECT_EQ(Equity(12), c.march);
            programtest::ExpectBooksBalance(*connection_);
        }
    }
}

TEST_P(DemoSetupUpgrade, TheLotsGainsAndPayeesComeUnderFreeNumbersBesideTheUsersAccount) {
    MakeEarlierDemoWithAUserAccount();
    ASSERT_FALSE(HasFatalFailure());
    RunSetup();
    ASSERT_FALSE(HasFatalFailure());

    // The user's account keeps its number; the new ones follow the highest.
    EXPECT_EQ(Number("BANK CHARGES"), 10);
    EXPECT_EQ(Number("ACME Corp Lot 2024"), 11);
    EXPECT_EQ(Number("ACME Corp Lot 2025"), 12);
    EXPECT_EQ(Number("Short-Term Capital Gains"), 13);
    EXPECT_EQ(Number("Long-Term Capital Gains"), 14);
    EXPECT_EQ(Scalar("SELECT Qty3 FROM Balances WHERE Entity_No = 1 AND Yr = 2026 AND Account_No = 11"), 40);
    EXPECT_EQ(Scalar("SELECT Cap_Gain_Short_ActNo FROM Entity WHERE Entity_No = 1"), 13);
    EXPECT_EQ(Scalar("SELECT Cap_Gain_Long_ActNo FROM Entity WHERE Entity_No = 1"), 14);
    const QString options = dir_.filePath("Demo Household.mvo");
    EXPECT_EQ(ini::ReadProfileValue("DEMO-1001", "Short Term Cap Gain", options).value_or("").toStdString(), "13");
    EXPECT_EQ(ini::ReadProfileValue("DEMO-1001", "Long Term Cap Gain", options).value_or("").toStdString(), "14");

    // The chart: the lots right after ACME Corp, the gains' category and accounts right after
    // the interest account, the user's account where it was; the count in row 0.
    const auto chart = Chart();
    EXPECT_EQ(Scalar("SELECT Account_Code FROM COAIdx WHERE Entity_No = 1 AND Index_No = 0"), double(chart.size()));
    const auto at = [&](std::pair<int, int> row) {
        return int(std::find(chart.begin(), chart.end(), row) - chart.begin());
    };
    ASSERT_LT(at({4, 2}) + 2, int(chart.size()));
    EXPECT_EQ(chart[size_t(at({4, 2}) + 1)], std::make_pair(4, 11));
    EXPECT_EQ(chart[size_t(at({4, 2}) + 2)], std::make_pair(4, 12));
    const int interest = at({4, 5});
    ASSERT_LT(interest + 3, int(chart.size()));
    EXPECT_EQ(chart[size_t(interest + 1)].first, 3);
    EXPECT_EQ(chart[size_t(interest + 2)], std::make_pair(4, 13));
    EXPECT_EQ(chart[size_t(interest + 3)], std::make_pair(4, 14));
    EXPECT_EQ(chart[size_t(at({4, 6}) + 1)], std::make_pair(4, 10));
    // The account index holds every account once, row 0 the count.
    EXPECT_EQ(Scalar("SELECT Account_No FROM AccountIdx WHERE Entity_No = 1 AND Index_No = 0"),
              Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1"));
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT Account_No) FROM AccountIdx WHERE Entity_No = 1 AND Index_No > 0"),
              Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1"));
    // The payees, their index whole.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Payee WHERE Entity_No = 1"), 7);
    EXPECT_EQ(Scalar("SELECT Pay_No FROM PayeeIdx WHERE Entity_No = 1 AND Index_No = 0"), 7);
    EXPECT_EQ(Scalar("SELECT p.Account_No FROM PayeeAE p JOIN Payee y ON y.Entity_No = p.Entity_No AND "
                     "y.Pay_No = p.Pay_No WHERE y.Pay_Name = 'Cash Interest' AND p.Line_No = 1"),
              5);

    // The lots open the year against equity, beside what the user posted there in March.
    EXPECT_EQ(Equity(0), -3100);
    EXPECT_EQ(Equity(2), -3100);
    EXPECT_EQ(Equity(3), -5600);
    EXPECT_EQ(Equity(12), -5600);
    programtest::ExpectBooksBalance(*connection_);

    // A further run changes nothing.
    const double accounts = Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1");
    const double payees = Scalar("SELECT COUNT(*) FROM Payee WHERE Entity_No = 1");
    RunSetup();
    EXPECT_EQ(Chart(), chart);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1"), accounts);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Payee WHERE Entity_No = 1"), payees);
    EXPECT_EQ(Equity(12), -5600);
}

INSTANTIATE_TEST_SUITE_P(Engines, DemoSetupUpgrade, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const ::testing::TestParamInfo<db::Engine>& info) {
                             return info.param == db::Engine::MariaDB ? std::string("MariaDB") : std::string("SQLite");
                         });
