/*
 * Checks the functions that reserve, read, write, scan and count rows of the Transactions table,
 * on a database keyed by entity, year and transaction number. Tests lay rows down with plain SQL
 * and call the function under test. They then compare either its output variables or what a
 * separate connection reads back, so a fault shared by the read and write functions cannot hide
 * itself. The functions take entity and year from the globals CurEntityNo and CurYear, which the
 * fixture sets before each test. Amounts pass through the functions in cents but are stored in
 * dollars, and dates pass as packed 16-bit numbers.
 */
#include "data/core/field_readers.h"
#include "data/core/sql_connection.h"
#include "data/transactions/distributions_table.h"
#include "data/transactions/transactions_table.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "shell/numbers.h"
#include "support/same_answer_prompter.h"
#include "support/unreadable_table.h"
#include "support/core_db.h"
#include "support/scripted.h"
#include "trn_test_support.h"

#include <gtest/gtest.h>

using namespace mv;

// The base fixture sets the year back to 2024 before each test, so a test may change CurYear
// without upsetting the next.
class TransactionsTable : public TrnDbTest {
protected:
    // One transaction as the read function delivers it. The letter starts empty, so an "X" seen in
    // a test was put there by the read and is not a default of this struct.
    struct Row {
        qint32 journal = 0, check = 0, pay = 0, dis = 0, account = 0, memo = 0;
        qint16 date = 0, mth = 0, status = 0;
        QString letter;
        double amount = 0;
    };
    // The outputs are filled by reference and matched by position alone. Several neighbours share
    // a type, such as check and pay, so swapping two of them would still compile and quietly mix
    // up the fields.
    Row Read(qint32 transNo) {
        Row r;
        TRNSQLRead(transNo, r.journal, r.date, r.check, r.pay, r.mth, r.status, r.letter, r.dis, r.account,
                   r.amount, r.memo);
        return r;
    }
};

// A reservation inserts its row at once, which is why the second call sees 1 as taken and gives 2.
TEST_P(TransactionsTable, ReservationsInAnEmptyYearGiveOneThenTwoAndStoreOnlyTheKey) {
    EXPECT_EQ(GetNextTransNo(), 1);
    EXPECT_EQ(GetNextTransNo(), 2);
    EXPECT_EQ(Count("SELECT * FROM Transactions WHERE Entity_No = 1 AND Yr = 2024"), 2);
    // A column left NULL and one filled with a zero default both count as not set.
    EXPECT_TRUE(Value("SELECT Journal_No FROM Transactions WHERE Trans_No = 1").isNull() ||
                Value("SELECT Journal_No FROM Transactions WHERE Trans_No = 1").toInt() == 0);
    // Another year starts again at 1.
    CurYear = 2025;
    EXPECT_EQ(GetNextTransNo(), 1);
}

// Entity 2 holds the higher number 9 in the same year. The maximum must still be 3 and the next
// number 4, since each entity has its own sequence.
TEST_P(TransactionsTable, ReservationStepsOverNumbersTakenAboveTheMaximum) {
    Exec("INSERT INTO Transactions (Entity_No, Trans_No, Yr) VALUES (1, 3, 2024)");
    Exec("INSERT INTO Transactions (Entity_No, Trans_No, Yr) VALUES (2, 9, 2024)");
    EXPECT_EQ(MAXTRNNo(), 3);
    EXPECT_EQ(GetNextTransNo(), 4);
}

TEST_P(TransactionsTable, BusyReservationWaitsOneTwoThreeThenNoGivesZeroAndStoresNothing) {
    testsupport::ProgramWaitsForNoLock();
    // The clock records the waits asked for, so the test can check their lengths.
    vb::FakeClock clock;
    auto other = Database().OpenConnection();
    // The insert stays uncommitted, so number 1 is held but not yet part of the table for others.
    other->BeginTrans();
    // The other user holds the first free number (and, on SQLite, the write lock).
    other->Execute("INSERT INTO Transactions (Entity_No, Trans_No, Yr) VALUES (1, 1, 2024)");
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbNo);
    EXPECT_EQ(GetNextTransNo(), 0);
    // Three waits, growing by a second each, come before the user is asked anything.
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith(
        "Database is currently busy. Trying to save new transaction. ( 0)\r\n Error-2147467259\r\n"));
    EXPECT_TRUE(prompter.LastBox().prompt.endsWith("\r\n\r\nRetry saving transaction? "));
    // The rollback removes the other user's row, so a count of 0 afterwards shows that the failed
    // reservation left none of its own.
    other->RollbackTrans();
    EXPECT_EQ(Count("SELECT * FROM Transactions"), 0);
    // Number 0 is never written.
    EXPECT_FALSE(TRNSQLWrite(0, 7, 0, 0, 0, 1, 2, "C", 0, 7, 100, 0));
    EXPECT_EQ(Count("SELECT * FROM Transactions"), 0);
}

TEST_P(TransactionsTable, BusyReservationAnsweredYesTriesThreeMoreTimes) {
    testsupport::ProgramWaitsForNoLock();
    vb::FakeClock clock;
    auto other = Database().OpenConnection();
    other->BeginTrans();
    other->Execute("INSERT INTO Transactions (Entity_No, Trans_No, Yr) VALUES (1, 1, 2024)");
    testsupport::ScopedPrompter prompter;
    // Yes starts a whole new round with the waits back at 1, and No ends the second round: two
    // boxes and six waits in all.
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    EXPECT_EQ(GetNextTransNo(), 0);
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(prompter.Boxes().size(), 2u);
    other->RollbackTrans();
}

// The year's transactions cannot be read (every read of a number fails) though the table takes
// statements: the number search ends at its first failure with one box, gives 0 and stores
// nothing, whatever the user answers.
TEST_P(TransactionsTable, AnUnreadableYearEndsTheNumberSearchWithOneBox) {
    // After these statements the test adds and counts its rows through TrnRows, because reads of
    // the numbers in Transactions fail.
    for (const QString& sql :
         testsupport::UnreadableNumbers(Engine(), "Transactions", "TrnRows", "Entity_No, Yr", "Trans_No", ""))
        Exec(sql);
    Exec("INSERT INTO TrnRows (Entity_No, Trans_No, Yr) VALUES (1, 5, 2024)");
    for (const int answer : {vb::vbIgnore, vb::vbAbort}) {
        SCOPED_TRACE(answer);
        // The prompter gives the same answer however often it is asked, so a search that kept
        // retrying would show up as more than one prompt.
        testsupport::SameAnswerPrompter prompter(answer);
        EXPECT_EQ(GetNextTransNo(), 0);
        ASSERT_EQ(prompter.prompts.size(), 1u) << prompter.prompts.back().toStdString();
        EXPECT_TRUE(prompter.prompts[0].startsWith("SQL Insert Error")) << prompter.prompts[0].toStdString();
        // A transaction left open after the failure would draw later writes of the program into
        // it.
        EXPECT_FALSE(SQLConn().InTransaction());
    }
    EXPECT_EQ(Count("SELECT * FROM TrnRows"), 1);
}

TEST_P(TransactionsTable, StoredValuesConvertOnRead) {
    // Stored 16, 255 and -1 all read as status 2, letter "C". The other statuses keep their
    // number, and 3 gets "*".
    struct Case {
        int storedStatus;
        int status;
        const char* letter;
    } cases[] = {{16, 2, "C"}, {255, 2, "C"}, {-1, 2, "C"}, {3, 3, "*"},
                 {0, 0, "X"},  {4, 4, "O"},   {14, 14, "F"}};
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Status) VALUES (1, %1, 2024, %2)")
                 .arg(n)
                 .arg(c.storedStatus));
        const Row r = Read(n);
        EXPECT_EQ(r.status, c.status) << c.storedStatus;
        EXPECT_EQ(r.letter, c.letter) << c.storedStatus;
    }
    // These two rows sit on either side of a limit: a Dis_No of -32767 reads as 0, while -32766
    // comes back unchanged. The date 1801-01-01 stands for no date and reads as packed 0, and a
    // negative payee is kept as it is.
    Exec("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Dis_No, Amount, Trans_Date, Mth, Journal_No, "
         "Pay_No) "
         "VALUES (1, 50, 2024, -32767, 10.5, '1801-01-01', 3, 7, -4)");
    Exec("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Dis_No, Amount, Trans_Date) "
         "VALUES (1, 51, 2024, -32766, 0.125, '2024-03-05')");
    Row r = Read(50);
    EXPECT_EQ(r.dis, 0);
    EXPECT_EQ(r.amount, 1050);
    EXPECT_EQ(r.date, 0);
    EXPECT_EQ(r.mth, 3);
    EXPECT_EQ(r.journal, 7);
    EXPECT_EQ(r.pay, -4);
    r = Read(51);
    EXPECT_EQ(r.dis, -32766);
    // 0.125 dollars is 12.5 cents and reads as 12, so the half cent is not rounded up.
    EXPECT_EQ(r.amount, 12);
    EXPECT_EQ(SQLPackedDateText(r.date), "2024-03-05");
    // A missing row reads as zeros with letter "X", and no message.
    r = Read(99);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.letter, "X");
    EXPECT_EQ(r.amount, 0);
    EXPECT_EQ(r.journal, 0);
}

TEST_P(TransactionsTable, WriteInsertsAllColumnsThenUpdatesTheNonKeyColumns) {
    const qint16 date = DateToPacked(QDate(2024, 3, 5));
    // 1050 cents must be stored as 10.5 dollars.
    ASSERT_TRUE(TRNSQLWrite(12, 7, date, 1001, 25, 3, 2, "C", 4, 40, 1050, 6));
    EXPECT_EQ(Value("SELECT Amount FROM Transactions WHERE Trans_No = 12").toDouble(), 10.5);
    EXPECT_EQ(Value("SELECT Amt_Currency FROM Transactions WHERE Trans_No = 12").toString(), "$");
    EXPECT_EQ(Value("SELECT Yr FROM Transactions WHERE Trans_No = 12").toInt(), 2024);
    // The second write uses the same number 12, so it must change the row and not add one. It also
    // covers the edge values: negative check and payee numbers, an amount of -5 cents, and packed
    // date 0, which is stored as 1801-01-01.
    ASSERT_TRUE(TRNSQLWrite(12, 8, 0, -1, -2, 4, 4, "O", 0, 8, -5, 0));
    EXPECT_EQ(Count("SELECT * FROM Transactions"), 1);
    const Row r = Read(12);
    EXPECT_EQ(r.journal, 8);
    EXPECT_EQ(r.check, -1);
    EXPECT_EQ(r.pay, -2);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.amount, -5);
    EXPECT_EQ(r.date, 0);
    EXPECT_TRUE(
        Value("SELECT Trans_Date FROM Transactions WHERE Trans_No = 12").toString().startsWith("1801-01-01"));
}

TEST_P(TransactionsTable, ReadFromTheCallersCurrentRowWhenAsked) {
    Exec("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Journal_No, Mth) VALUES (1, 1, 2024, 7, 1)");
    Exec("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Journal_No, Mth) VALUES (1, 2, 2024, 8, 2)");
    RecordsetVar scan;
    bool found = false;
    TRNSQLMonthRangeOpen(0, 0, 0, 0, scan, found);
    ASSERT_TRUE(found);
    scan->MoveNext();
    Row r;
    // The number passed names transaction 1, but the scan stands on transaction 2. Getting journal
    // 8 shows that the row came from the recordset and not from a lookup by number.
    qint32 number = 1;
    TRNSQLRead(number, r.journal, r.date, r.check, r.pay, r.mth, r.status, r.letter, r.dis, r.account,
               r.amount, r.memo, &scan, -1);
    EXPECT_EQ(r.journal, 8);
    // The read must leave the caller's scan where it was, or a loop around it would skip rows.
    EXPECT_EQ(scan->AbsolutePosition(), 2);
    TRNSQLRangeClose(scan);
}

TEST_P(TransactionsTable, ScansSelectByMonthJournalAndPayee) {
    Exec("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Pay_No, Status) VALUES "
         "(1, 1, 2024, 2, 7, 5, 2), (1, 2, 2024, 1, 7, -1, 2), (1, 3, 2024, 5, 8, -2, 2), "
         "(1, 4, 2023, 1, 9, -3, 0), (2, 5, 2024, 1, 7, -1, 2)");
    // Walks an opened scan to its end and closes it. The first call of the next function delivers
    // the first row, and found turns false once no row is left, so the number is kept only after
    // checking it.
    auto scanNumbers = [&](RecordsetVar& rs, bool found) {
        std::vector<int> numbers;
        Row r;
        qint32 number = 0;
        while (found) {
            TRNSQLRangeNext(rs, number, r.journal, r.date, r.check, r.pay, r.mth, r.status, r.letter, r.dis,
                            r.account, r.amount, r.memo, found);
            if (found) numbers.push_back(number);
        }
        TRNSQLRangeClose(rs);
        return numbers;
    };
    RecordsetVar rs;
    bool found = false;
    // Journal 7 has transactions 1 and 2 in this entity and year, and the scan gives 2 first
    // because it is in month 1 and the other in month 2.
    TRNSQLMonthRangeOpen(1, 12, 7, 0, rs, found);
    EXPECT_EQ(scanNumbers(rs, found), (std::vector<int>{2, 1}));
    // Zeros lift the month and journal limits but not those of entity and year: transaction 4 of
    // 2023 and transaction 5 of entity 2 stay out.
    TRNSQLMonthRangeOpen(0, 0, 0, 0, rs, found);
    EXPECT_EQ(scanNumbers(rs, found), (std::vector<int>{2, 1, 3}));
    // Every memo-payee transaction of every year and journal.
    TRNSQLPayeeRangeOpen(0, -1, rs, found);
    // Asking for payee -1 brings in payees -1, -3 and -2 alike, so here it selects every negative
    // payee. Transaction 4 belongs to 2023 and still appears.
    EXPECT_EQ(scanNumbers(rs, found), (std::vector<int>{2, 4, 3}));
    TRNSQLPayeeRangeOpen(0, 5, rs, found);
    EXPECT_EQ(scanNumbers(rs, found), (std::vector<int>{1}));
    TRNSQLMonthRangeOpen(6, 12, 0, 0, rs, found);
    EXPECT_FALSE(found);
    // A scan that found nothing is closed too.
    TRNSQLRangeClose(rs);
}

TEST_P(TransactionsTable, UseCountsTransactionsFirstThenDistributionLines) {
    // Account 40 appears in transactions, as a journal, under another entity and on a distribution
    // line, yet the count is 2, so these uses are not simply added up. Account 55 has only its two
    // lines, from two different years, and both count.
    Exec("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Account_No, Journal_No, Status) VALUES "
         "(1, 1, 2024, 40, 7, 2), (1, 2, 2023, 41, 40, 4), (1, 3, 2024, 40, 7, 0), (2, 4, 2024, 40, 7, 2)");
    Exec("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No) VALUES "
         "(1, 1, 2024, 1, 1, 55), (1, 2, 2023, 1, 2, 55), (1, 3, 2024, 1, 3, 40)");
    qint32 count = -1;
    ACTUseCount(40, count);
    EXPECT_EQ(count, 2);
    ACTUseCount(55, count);
    EXPECT_EQ(count, 2);
    // The variable still holds 2 from the call before, so the 0 must be written by the function.
    ACTUseCount(99, count);
    EXPECT_EQ(count, 0);
}

TEST_P(TransactionsTable, ReplacePayeeMovesEveryYearAndJournal) {
    Exec("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Journal_No, Pay_No) VALUES "
         "(1, 1, 2024, 7, 5), (1, 2, 2023, 8, 5), (1, 3, 2024, 7, 6), (2, 4, 2024, 7, 5)");
    ASSERT_TRUE(TRNSQLReplacePayee(5, 9));
    EXPECT_EQ(Count("SELECT * FROM Transactions WHERE Pay_No = 9"), 2);
    // The payee 5 that remains is entity 2's, which the replacement must not touch.
    EXPECT_EQ(Count("SELECT * FROM Transactions WHERE Pay_No = 5"), 1);
}

TEST_P(TransactionsTable, FieldNameOutsideTheMapShowsItsBox) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    EXPECT_EQ(TRNFieldName(0), "");
    EXPECT_EQ(prompter.LastBox().prompt, "invalid Index 0 for TRNFieldName$()");
    EXPECT_EQ(TRNFieldName(15), "");
    EXPECT_EQ(prompter.LastBox().prompt, "invalid Index 15 for TRNFieldName$()");
    // 14 is the last valid index. No box is expected here, and only two answers were prepared for
    // the two bad indexes.
    EXPECT_EQ(TRNFieldName(14), "InvMemo_No");
}

MARAVEL_DB_ENGINES(TransactionsTable);

// The shares trades dated after 06/14/2006 gave a holding (account 44), by their investment memo's
// type: a sale (14) takes its shares off whichever side its line is on (one out of a holding whose
// basis is below zero debits the account), a buy (7) adds them; a memo of another type goes by its
// line's side.
TEST_P(TransactionsTable, ShareChangesAfterADayTakeTheirDirectionFromTheMemosType) {
    const struct Case {
        const char* what;
        int memoType;
        double amount, qty, shares;
    } cases[] = {
        {"a sale", 14, -100.00, 4, -4},
        {"a sale out of a basis below zero", 14, 170.02, 3, -3},
        {"a buy", 7, 250.00, 5, 5},
        {"a buy into a basis below zero", 7, -20.00, 2, 2},
        {"another memo, a credit", 3, -30.00, 6, -6},
    };
    Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Code, Format_Type) VALUES (1, 44, 2701, 7)");
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        // Transaction, distribution line and memo all carry the number n, which ties each line to
        // its memo. The dates run from 2006-08-11 upward in the order of the cases.
        Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Trans_Date, Status, InvMemo_No) VALUES "
                     "(1, %1, 2006, 8, '2006-08-%2 00:00:00', 2, %1)")
                 .arg(n)
                 .arg(10 + n));
        Exec(QString("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, Amount) VALUES "
                     "(1, %1, 2006, %1, 1, 44, %2)")
                 .arg(n)
                 .arg(c.amount));
        Exec(QString("INSERT INTO Memos (Entity_No, Memo_No, Yr, Memo_Type, Qty) VALUES (1, %1, 2006, %2, %3)")
                 .arg(n)
                 .arg(c.memoType)
                 .arg(c.qty));
    }
    const std::vector<TrnShareChange> changes = TRNSQLShareChangesAfter(2006, 6, QDate(2006, 6, 14), {44});
    // The sizes must agree before the loop below pairs results with cases by position.
    ASSERT_EQ(changes.size(), std::size(cases));
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // The second case shows why the amount's sign cannot decide: 170.02 is a debit, yet the
        // sale of 3 shares must give -3.
        EXPECT_EQ(changes[i].accountNo, 44);
        EXPECT_EQ(changes[i].month, 8);
        EXPECT_DOUBLE_EQ(changes[i].qty, cases[i].shares);
    }
}
