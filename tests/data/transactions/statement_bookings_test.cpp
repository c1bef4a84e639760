// The record of what was booked names a statement transaction by texts that may differ only in
// case, accents, trailing blanks or length: each is read back under its own name alone, on
// every engine, whatever the column's collation takes for equal.
#include "data/core/sql_connection.h"
#include "data/transactions/statement_bookings_table.h"
#include "trn_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace mv;

class StatementBookingsTable : public TrnDbTest {
protected:
    void SetUp() override {
        TrnDbTest::SetUp();
        ForgetBookingsTable();
    }
    void TearDown() override {
        ForgetBookingsTable();
        TrnDbTest::TearDown();
    }
};

TEST_P(StatementBookingsTable, ARecordIsReadUnderItsOwnNameAlone) {
    CheckConnection();
    ASSERT_TRUE(BookingsTableThere());
    const QStringList ids = {"F:fee-a", "F:FEE-A", "F:fee-a ", QString::fromUtf8("F:f\u00e9e-a"),
                             "F:" + QString(200, 'x') + "Y", "D:" + QString(64, 'a'), "N:" + QString(40, '0')};
    std::vector<StatementBooking> written;
    for (int i = 0; i < ids.size(); ++i) {
        StatementBooking b;
        b.brokerAcct = "DEMO-1001";
        b.trnId = ids[i];
        b.trnDate = QDate(2024, 3, 14);
        b.trnCents = -1200;
        b.year = 2024;
        b.transNo = 100 + i;
        b.journalNo = 1;
        b.date = b.trnDate;
        b.cents = -700;
        written.push_back(b);
    }
    ASSERT_TRUE(BookingsAdd(written));
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i].toStdString());
        const std::vector<StatementBooking> read = BookingsOfTrn("DEMO-1001", ids[i]);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].transNo, 100 + i);
        EXPECT_EQ(read[0].trnId, ids[i]);
        EXPECT_TRUE(BookingsOfTrn("demo-1001", ids[i]).empty()) << "another account's";
    }
    const std::vector<StatementBooking> both = BookingsOfTrn("DEMO-1001", QStringList{ids[0], ids[1]});
    std::vector<qint32> numbers;
    for (const StatementBooking& b : both)
        numbers.push_back(b.transNo);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<qint32>{100, 101}));
}

// Each record keeps the date of the statement that gave its amount. A table made by an earlier
// version (without the column) is read and written as before, its records without a date, until a
// connection that may alter it adds the column; from then on the date is kept.
TEST_P(StatementBookingsTable, TheStatementsDateIsKeptOnceTheTableHasItsColumn) {
    CheckConnection();
    const auto record = [](qint32 transNo, const QDate& stmtDate) {
        StatementBooking b;
        b.brokerAcct = "DEMO-1001";
        b.trnId = "F:int-" + QString::number(transNo);
        b.trnDate = QDate(2024, 3, 13);
        b.trnCents = 282;
        b.year = 2024;
        b.transNo = transNo;
        b.journalNo = 1;
        b.date = b.trnDate;
        b.cents = 40;
        b.stmtDate = stmtDate;
        return b;
    };
    const auto stmtDateOf = [](qint32 transNo) {
        const std::vector<StatementBooking> read = BookingsOfTrn("DEMO-1001", "F:int-" + QString::number(transNo));
        return read.size() == 1 ? read[0].stmtDate : QDate(1900, 1, 1);
    };
    ASSERT_TRUE(BookingsTableThere());
    ASSERT_TRUE(BookingsAdd({record(1, QDate(2024, 3, 20))}));
    EXPECT_EQ(stmtDateOf(1), QDate(2024, 3, 20));

    SQLConn().Run("DROP TABLE StatementBookings");
    SQLConn().Run("CREATE TABLE StatementBookings (Entity_No INT NOT NULL, Yr INT NOT NULL, Trans_No INT NOT NULL, "
                  "Broker_Acct VARCHAR(64) NOT NULL, Trn_Id VARCHAR(255) NOT NULL, Trn_Date DATE NOT NULL, "
                  "Trn_Cents BIGINT DEFAULT 0, Journal_No INT DEFAULT 0, Trans_Date DATE, Cents BIGINT DEFAULT 0, "
                  "Shares DOUBLE DEFAULT 0, PRIMARY KEY (Entity_No, Yr, Trans_No))");
    ForgetBookingsTable();
    ASSERT_TRUE(BookingsTableThere()) << "an earlier version's table is the record";
    ASSERT_TRUE(BookingsAdd({record(2, QDate(2024, 3, 20))}));
    EXPECT_EQ(stmtDateOf(2), QDate()) << "no date where the table keeps none";

    EXPECT_FALSE(BookingsTableMake()) << "the table was there already";
    ASSERT_TRUE(BookingsTableThere());
    ASSERT_TRUE(BookingsAdd({record(3, QDate(2024, 3, 25))}));
    EXPECT_EQ(stmtDateOf(3), QDate(2024, 3, 25));
    EXPECT_EQ(stmtDateOf(2), QDate()) << "a record of the earlier version stays without a date";
}

// Each record keeps the days its statement covers. A table made by an earlier version (the first
// one, or the last without the range) is read and written as before, its records without a range,
// until a connection that may alter it adds the columns; from then on the range is kept, and the
// records written before stay without one.
TEST_P(StatementBookingsTable, TheStatementsRangeIsKeptOnceTheTableHasItsColumns) {
    CheckConnection();
    const auto record = [](qint32 transNo, const QDate& from, const QDate& to) {
        StatementBooking b;
        b.brokerAcct = "DEMO-1001";
        b.trnId = "N:xfer-" + QString::number(transNo);
        b.trnDate = QDate(2026, 12, 29);
        b.trnCents = 250000;
        b.year = 2026;
        b.transNo = transNo;
        b.journalNo = 1;
        b.date = b.trnDate;
        b.cents = 250000;
        b.stmtDate = to;
        b.stmtFrom = from;
        b.stmtTo = to;
        return b;
    };
    const auto rangeOf = [](qint32 transNo) {
        const std::vector<StatementBooking> read = BookingsOfTrn("DEMO-1001", "N:xfer-" + QString::number(transNo));
        return read.size() == 1 ? std::make_pair(read[0].stmtFrom, read[0].stmtTo)
                                : std::make_pair(QDate(1900, 1, 1), QDate(1900, 1, 1));
    };
    const QDate from(2026, 12, 1), to(2026, 12, 29);
    ASSERT_TRUE(BookingsTableThere());
    ASSERT_TRUE(BookingsAdd({record(1, from, to)}));
    EXPECT_EQ(rangeOf(1), std::make_pair(from, to));
    ASSERT_TRUE(BookingsAdd({record(2, QDate(), QDate())}));
    EXPECT_EQ(rangeOf(2), std::make_pair(QDate(), QDate())) << "a statement without a range";

    const QString earlier =
        "CREATE TABLE StatementBookings (Entity_No INT NOT NULL, Yr INT NOT NULL, Trans_No INT NOT NULL, "
        "Broker_Acct VARCHAR(64) NOT NULL, Trn_Id VARCHAR(255) NOT NULL, Trn_Date DATE NOT NULL, "
        "Trn_Cents BIGINT DEFAULT 0, Journal_No INT DEFAULT 0, Trans_Date DATE, Cents BIGINT DEFAULT 0, "
        "Shares DOUBLE DEFAULT 0%1, PRIMARY KEY (Entity_No, Yr, Trans_No))";
    for (const QString& more :
         {QString(), QString(", Stmt_Date DATE, Posted_By VARCHAR(64), Trn_Texts_Id VARCHAR(255)")}) {
        SCOPED_TRACE(more.isEmpty() ? "the first version's table" : "the last version's table");
        SQLConn().Run("DROP TABLE StatementBookings");
        SQLConn().Run(earlier.arg(more));
        ForgetBookingsTable();
        ASSERT_TRUE(BookingsTableThere()) << "an earlier version's table is the record";
        ASSERT_TRUE(BookingsAdd({record(3, from, to)}));
        EXPECT_EQ(rangeOf(3), std::make_pair(QDate(), QDate())) << "no range where the table keeps none";

        EXPECT_FALSE(BookingsTableMake()) << "the table was there already";
        ASSERT_TRUE(BookingsTableThere());
        ASSERT_TRUE(BookingsAdd({record(4, from, to)}));
        EXPECT_EQ(rangeOf(4), std::make_pair(from, to));
        EXPECT_EQ(rangeOf(3), std::make_pair(QDate(), QDate())) << "a record of the earlier version keeps none";
        // Made again, the table stays as it is.
        EXPECT_FALSE(BookingsTableMake());
        EXPECT_EQ(rangeOf(4), std::make_pair(from, to));
    }
}

// Each record keeps the payee and account its booking was posted to. A number the books give again
// after a delete, to a transaction of another day or amount and of another payee and account, holds
// nothing of the booking (it reads as deleted); the same transaction changed by the suite's user
// keeps its payee or its account, and reads as changed. A record of an earlier version's table,
// which kept neither, reads as changed.
TEST_P(StatementBookingsTable, ANumberGivenAgainToAnotherTransactionHoldsNothingOfTheBooking) {
    CheckConnection();
    struct Case {
        const char* what;
        const char* now; // the SET of the transaction under the number
        bool held, inJournal;
    };
    const Case cases[] = {
        {"as booked", "Status = 2", true, true},
        {"re-amounted", "Amount = 13", false, true},
        {"re-dated, re-amounted, another payee", "Amount = 13, Trans_Date = '2024-03-20', Pay_No = 9", false,
         true},
        {"re-dated, re-amounted, another account", "Amount = 13, Trans_Date = '2024-03-20', Account_No = 99",
         false, true},
        {"another transaction", "Amount = 7.5, Trans_Date = '2024-03-20', Pay_No = 0, Account_No = 0", false,
         false},
        {"another of its day and amount", "Pay_No = 0, Account_No = 0", true, true},
    };
    const auto record = [](qint32 transNo) {
        StatementBooking b;
        b.brokerAcct = "DEMO-1001";
        b.trnId = "F:fee-" + QString::number(transNo);
        b.trnDate = QDate(2024, 3, 14);
        b.trnCents = -1200;
        b.year = 2024;
        b.transNo = transNo;
        b.journalNo = 1;
        b.date = b.trnDate;
        b.cents = -1200;
        return b;
    };
    const auto book = [](qint32 transNo) {
        SQLConn().Run(QString("DELETE FROM Transactions WHERE Entity_No = 1 AND Yr = 2024 AND Trans_No = %1")
                          .arg(transNo));
        SQLConn().Run(
            QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                    "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2024, 3, 1, "
                    "0, 3, '2024-03-14', 2, 12, 40, 0, 0)")
                .arg(transNo));
    };
    const auto read = [](qint32 transNo) {
        const std::vector<StatementBooking> r =
            BookingsOfTrn("DEMO-1001", "F:fee-" + QString::number(transNo));
        return r.size() == 1 ? r[0] : StatementBooking();
    };
    const auto change = [](qint32 transNo, const char* set) {
        SQLConn().Run(
            QString("UPDATE Transactions SET %1 WHERE Entity_No = 1 AND Yr = 2024 AND Trans_No = %2")
                .arg(set)
                .arg(transNo));
    };
    ASSERT_TRUE(BookingsTableThere());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].what);
        book(10 + i);
        ASSERT_TRUE(BookingsAdd({record(10 + i)}));
        change(10 + i, cases[i].now);
        const StatementBooking r = read(10 + i);
        ASSERT_EQ(r.transNo, 10 + i);
        EXPECT_EQ(r.held, cases[i].held);
        EXPECT_EQ(r.inJournal, cases[i].inJournal);
    }

    // An earlier version's table keeps neither: the other transaction reads as the booking changed,
    // until the columns are added and a Post records them.
    SQLConn().Run("DROP TABLE StatementBookings");
    SQLConn().Run(
        "CREATE TABLE StatementBookings (Entity_No INT NOT NULL, Yr INT NOT NULL, Trans_No INT NOT NULL, "
        "Broker_Acct VARCHAR(64) NOT NULL, Trn_Id VARCHAR(255) NOT NULL, Trn_Date DATE NOT NULL, "
        "Trn_Cents BIGINT DEFAULT 0, Journal_No INT DEFAULT 0, Trans_Date DATE, Cents BIGINT DEFAULT 0, "
        "Shares DOUBLE DEFAULT 0, Stmt_Date DATE, Posted_By VARCHAR(64), Trn_Texts_Id VARCHAR(255), "
        "Stmt_From DATE, Stmt_To DATE, PRIMARY KEY (Entity_No, Yr, Trans_No))");
    ForgetBookingsTable();
    ASSERT_TRUE(BookingsTableThere()) << "an earlier version's table is the record";
    const char* another = cases[4].now;
    book(30);
    ASSERT_TRUE(BookingsAdd({record(30)}));
    change(30, another);
    EXPECT_TRUE(read(30).inJournal) << "a record that kept no payee or account is of a booking changed";
    EXPECT_FALSE(BookingsTableMake()) << "the table was there already";
    ASSERT_TRUE(BookingsTableThere());
    EXPECT_TRUE(read(30).inJournal) << "a record written before the columns stays so";
    book(31);
    ASSERT_TRUE(BookingsAdd({record(31)}));
    change(31, another);
    EXPECT_FALSE(read(31).inJournal);
    EXPECT_FALSE(read(31).held);
}

MARAVEL_DB_ENGINES(StatementBookingsTable);
