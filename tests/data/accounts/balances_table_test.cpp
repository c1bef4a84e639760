/*
 * Checks the BALSQL functions, which read and write the row an account has for a year in Balances.
 * Tests seed rows with plain SQL, call a function and mostly read single columns back with plain
 * SQL, so a write is not judged by the reads under test. Money passes through the functions as
 * cents in doubles but is stored in units, 1250 becoming 12.5, while quantities and prices pass
 * unscaled. A scripted prompter answers message boxes, and its answers must be queued before the
 * call that asks. Tracing must likewise be on before a call whose SQL text is checked.
 */
#include "account_test_support.h"
#include "data/accounts/balances_table.h"
#include "shell/numbers.h"
#include "support/scripted.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace mv;

namespace {
using Months = std::array<double, 13>;
using Dates = std::array<qint16, 13>;
} // namespace

class BalancesTable : public AccountDbTest {
protected:
    // A row of account 57 in 2004 with the given column values.
    void Row(const QString& columns, const QString& values, int account = 57, int year = 2004) {
        // Columns and values pair up by position: "Cost3" with "4" ends in "Yr, Cost3) VALUES (1,
        // 57, 2004, 4)". With both empty the extra commas are dropped, so the statement stays
        // valid and every column but the key takes its table default.
        Exec(QString("INSERT INTO Balances (Entity_No, Account_No, Yr%1) VALUES (1, %2, %3%4)")
                 .arg(columns.isEmpty() ? "" : ", " + columns)
                 .arg(account)
                 .arg(year)
                 .arg(values.isEmpty() ? "" : ", " + values));
    }
    // Gives the value as stored, in units and not cents. The entity is left out of the condition,
    // which is enough while Row writes entity 1 only.
    double Col(const QString& column, int account = 57, int year = 2004) {
        return Value(QString("SELECT %1 FROM Balances WHERE Account_No = %2 AND Yr = %3")
                         .arg(column)
                         .arg(account)
                         .arg(year))
            .toDouble();
    }
};

// The budget and payment passed in are nonzero on purpose: kind 3 must ignore both, and zeros
// could not show a leak.
TEST_P(BalancesTable, Kind3InsertWritesBalancesZerosAndNoDates) {
    testsupport::ScopedPrompter prompter;
    TraceOn();
    Months balance{};
    balance[1] = 1250;
    Months budget{};
    budget[4] = 999;
    // No row exists yet, so the image is one of a missing row and the write turns into an insert.
    // The image is read for the columns of the same kind that is written.
    ASSERT_TRUE(BALSQLWrite(57, 3, 2004, BALSQLReadImage(57, 2004, BALSQLRowColumns(3)), balance, budget, 100)
                    .Stored());
    const QString trace = Trace();
    EXPECT_TRUE(trace.contains("INSERT INTO Balances (Entity_No,Account_No,Yr,Balance0,Balance1,"));
    EXPECT_TRUE(trace.contains(" VALUES ('1', '57', '2004', '0', '12.5', "));
    // Cost0 follows Balance12 directly, so the statement names no budget or payment column between
    // them. The asset columns then run month by month, not column by column.
    EXPECT_TRUE(trace.contains("Balance12,Cost0,Tax0,Qty0,Price0,Eval_Date0,Cost1,"));
    EXPECT_DOUBLE_EQ(Col("Balance1"), 12.5);
    EXPECT_DOUBLE_EQ(Col("Budget4"), 0) << "kind 3 leaves budgets to the defaults";
    EXPECT_DOUBLE_EQ(Col("Payment"), 0);
    EXPECT_DOUBLE_EQ(Col("Cost7"), 0);
    EXPECT_EQ(Value("SELECT Eval_Date12 FROM Balances WHERE Account_No = 57").toDate(), QDate(1801, 1, 1));
}

// The arrays are filled with -1, a value no stored column here can produce, so an element that
// still holds -1 was left alone and one that holds 0 was written.
TEST_P(BalancesTable, ReadsByKind) {
    testsupport::ScopedPrompter prompter;
    Row("Balance0, Balance1, Balance4, Balance5, Budget2, Payment, Qty3", "0.125, 0.375, 4, 5, 2, 7.5, 10.5");
    Months balance, budget;
    double payment = -1;
    balance.fill(-1);
    budget.fill(-1);
    BALSQLRead(57, 3, 2004, balance, budget, payment);
    // Half cents round to the even cent: 0.125 is 12.5 cents and gives 12, 0.375 is 37.5 cents and
    // gives 38. Both fractions are exact in binary, so these are true ties.
    EXPECT_EQ(balance[0], 12);
    EXPECT_EQ(balance[1], 38);
    EXPECT_EQ(balance[5], 500);
    EXPECT_EQ(budget[2], -1);
    EXPECT_EQ(payment, -1);
    BALSQLRead(57, 2, 2004, balance, budget, payment);
    EXPECT_EQ(budget[0], 0);
    EXPECT_EQ(budget[2], 200);
    EXPECT_EQ(payment, 750);

    // Months 5 to 12 and month 0 only.
    balance.fill(-1);
    // The unpack works on the row a recordset stands on, so the row is opened by hand here.
    // Balance4 is stored as 4, so the -1 left in balance[4] means the month was skipped, not read
    // as empty.
    RecordsetVar rs;
    OpenTableRead("Balances", rs);
    ASSERT_TRUE(SQLQuery("SELECT * FROM Balances WHERE Account_No = 57", rs));
    BALSQLReadUnpack(rs, 3, 5, 0, balance, budget, payment);
    CloseTableRS("Balances", rs);
    EXPECT_EQ(balance[0], 12);
    EXPECT_EQ(balance[4], -1);
    EXPECT_EQ(balance[5], 500);

    // A missing year: kind 4 zeroes both parts; kind 1 and 5 change nothing.
    balance.fill(-1);
    budget.fill(-1);
    BALSQLRead(57, 1, 2005, balance, budget, payment);
    BALSQLRead(57, 5, 2005, balance, budget, payment);
    EXPECT_EQ(balance[3], -1);
    BALSQLRead(57, 4, 2005, balance, budget, payment);
    EXPECT_EQ(balance[0], 0);
    EXPECT_EQ(balance[12], 0);
    EXPECT_EQ(budget[12], 0);
    // payment still held 750 from the kind 2 read, so the 0 was written by the kind 4 read of the
    // missing year.
    EXPECT_EQ(payment, 0);

    Months cost, tax, qty, price;
    Dates dates;
    BALSQLReadAll(57, 0, 2004, balance, budget, payment, cost, tax, qty, price, dates);
    // Quantities are not money: 10.5 comes back as 10.5, not as 1050.
    EXPECT_DOUBLE_EQ(qty[3], 10.5);

    double amount = -1;
    // Field 4 is the payment, of which a row has just one, so the month 99 plays no part. Field 9
    // is a quantity and does use its month.
    BALSQLGetAmount(57, 2004, 4, amount, 99);
    EXPECT_EQ(amount, 750);
    BALSQLGetAmount(57, 2004, 9, amount, 3);
    EXPECT_DOUBLE_EQ(amount, 10.5);
    prompter.Answer(vb::vbOK);
    // Field 11 is the valuation date, which is no amount. The call reports it and leaves the
    // caller's variable at the 10.5 of the call before.
    BALSQLGetAmount(57, 2004, 11, amount, 3);
    EXPECT_EQ(prompter.LastBox().prompt, "BALSQL Get Amount for invalid field 11");
    EXPECT_DOUBLE_EQ(amount, 10.5);
}

TEST_P(BalancesTable, WholeRowUpdatesByKind) {
    testsupport::ScopedPrompter prompter;
    Row("Payment, Cost3, Balance2, Budget2", "9, 4, 1, 1");
    Months balance{}, budget{};
    balance[2] = 250;
    budget[2] = 300;
    // Takes the image from the row as it stands at that moment. A write compares its image with
    // the stored row, so each write needs one taken after the last change to the columns of its
    // kind.
    const auto shown = [](int kind) { return BALSQLReadImage(57, 2004, BALSQLRowColumns(kind)); };
    ASSERT_TRUE(BALSQLWrite(57, 4, 2004, shown(4), balance, budget, 5000).Stored());
    EXPECT_DOUBLE_EQ(Col("Balance2"), 2.5);
    EXPECT_DOUBLE_EQ(Col("Budget2"), 3);
    // Kind 4 covers balances and budgets only: the 5000 passed as payment is not written, and
    // Cost3 keeps its seeded 4.
    EXPECT_DOUBLE_EQ(Col("Payment"), 9);
    EXPECT_DOUBLE_EQ(Col("Cost3"), 4);
    // Over a column another user changed since the row was shown, nothing is written.
    const RowImage before = shown(6);
    // The image holds Payment 9 and kind 6 includes the payment, so this change makes the image
    // stale.
    Exec("UPDATE Balances SET Payment = 11 WHERE Account_No = 57");
    balance[7] = 700;
    EXPECT_EQ(BALSQLWrite(57, 6, 2004, before, balance, budget, 5000).result, RowWrite::ChangedMeanwhile);
    EXPECT_DOUBLE_EQ(Col("Payment"), 11);
    // The refusal covers the whole row: Balance7 was not touched by the other user, yet its new
    // value is held back too.
    EXPECT_DOUBLE_EQ(Col("Balance7"), 0);
    ASSERT_TRUE(BALSQLWrite(57, 6, 2004, shown(6), balance, budget, 5000).Stored());
    EXPECT_DOUBLE_EQ(Col("Payment"), 50);
    EXPECT_DOUBLE_EQ(Col("Balance7"), 7);
    // A payment is written over the one shown; over another, nothing is, and the row as stored
    // now comes back.
    ASSERT_EQ(BALSQLWritePayment(57, 2004, 5000, 125).result, RowWrite::Written);
    // The third argument is the payment the caller was shown and the fourth the new one. 5000
    // cents matches the stored 50, so 125 cents goes in as 1.25.
    EXPECT_DOUBLE_EQ(Col("Payment"), 1.25);
    const RowWrite stale = BALSQLWritePayment(57, 2004, 9900, 300);
    EXPECT_EQ(stale.result, RowWrite::ChangedMeanwhile);
    // The row handed back holds values as stored, so it is compared with 1.25 and not with 125.
    EXPECT_DOUBLE_EQ(stale.storedNow.Value("Payment").toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(Col("Payment"), 1.25);
    // A year without a row gets its row, as posting makes a new year's.
    EXPECT_FALSE(BALSQLExist(58, 2004));
    EXPECT_EQ(BALSQLWritePayment(58, 2004, 0, 125).result, RowWrite::Written);
    EXPECT_TRUE(BALSQLExist(58, 2004));

    prompter.Answer(vb::vbOK);
    // Kind 1 is no kind this write accepts, so it ends in a message box and a result that is not
    // Stored, even though the image is fresh.
    EXPECT_FALSE(BALSQLWrite(57, 1, 2004, shown(1), balance, budget, 0).Stored());
    EXPECT_EQ(prompter.LastBox().prompt, "Bal with update name only for  57");
}

// A row another user added since this one was found missing is theirs: the add says so and
// writes nothing over it.
TEST_P(BalancesTable, AnAddOfARowAnotherUserAddedMeanwhileWritesNothingOverIt) {
    testsupport::ScopedPrompter prompter;
    Row("Balance3, Payment", "1, 7");
    Months balance{}, budget{};
    balance[3] = 4200;
    prompter.Answer(vb::vbOK);
    // The add takes no image, so it has nothing to compare an existing row with. Any row already
    // under the key counts as another user's, and the 4200 cents must not replace the stored 1.
    EXPECT_FALSE(BALSQLAdd(57, 3, 2004, balance, budget, 0));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.contains("added by another user meanwhile"))
        << prompter.LastBox().prompt.toStdString();
    EXPECT_DOUBLE_EQ(Col("Balance3"), 1);
    EXPECT_DOUBLE_EQ(Col("Payment"), 7);
    // An image of no row: the write adds it.
    EXPECT_EQ(
        BALSQLWrite(58, 3, 2004, BALSQLReadImage(58, 2004, BALSQLRowColumns(3)), balance, budget, 0).result,
        RowWrite::Written);
    // The same amounts do go in for account 58, where the image was read while no row existed:
    // 4200 cents is stored as 42.
    EXPECT_DOUBLE_EQ(Value("SELECT Balance3 FROM Balances WHERE Account_No = 58").toDouble(), 42);
}

TEST_P(BalancesTable, AddToMonthCarriesIntoLaterMonths) {
    testsupport::ScopedPrompter prompter;
    TraceOn();
    // No row is seeded, so the call has to create the year's row first. Balances run on from month
    // to month, so 500 cents in month 3 raises months 3 to 12 by 5 and leaves 0 to 2 at zero.
    ASSERT_TRUE(BALSQLAddToMonth(57, 2004, 3, 500));
    for (int m = 0; m <= 12; ++m)
        EXPECT_DOUBLE_EQ(Col(QString("Balance%1").arg(m)), m < 3 ? 0 : 5) << m;
    ASSERT_TRUE(BALSQLAddToMonth(57, 2004, 10, -1250));
    // One statement changes all the months, and each new value is worked out from the column as
    // stored at that moment, not from one read earlier. Rounding to two places keeps binary
    // fractions from piling up.
    EXPECT_TRUE(Trace().contains(
        "UPDATE Balances SET Balance10 = ROUND(Balance10 + -12.5, 2), Balance11 = ROUND(Balance11 + -12.5, 2), "
        "Balance12 = ROUND(Balance12 + -12.5, 2) WHERE Entity_No = 1 AND Account_No = 57 AND Yr = 2004"));
    EXPECT_DOUBLE_EQ(Col("Balance9"), 5);
    EXPECT_DOUBLE_EQ(Col("Balance10"), -7.5);
    // Month 0 comes before all the others, so its amount reaches all thirteen columns: Balance0
    // goes from 0 to 1 and Balance12 from -7.5 to -6.5.
    ASSERT_TRUE(BALSQLAddToMonth(57, 2004, 0, 100));
    EXPECT_DOUBLE_EQ(Col("Balance0"), 1);
    EXPECT_DOUBLE_EQ(Col("Balance12"), -6.5);
    // Adding nothing counts as success. The check of Balance12 at the end shows that it changed
    // nothing.
    ASSERT_TRUE(BALSQLAddToMonth(57, 2004, 12, 0));

    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    // Months run from 0 to 12, and one past either end is refused with a box. The text gives the
    // amount in units, 12.5 for the 1250 cents passed.
    EXPECT_FALSE(BALSQLAddToMonth(57, 2004, 13, 1250));
    EXPECT_EQ(prompter.Boxes()[0].prompt,
              "Invalid month 13 for Add to Balance for Account# 57 Entity# 1 for Year 2004 for amount 12.5");
    EXPECT_FALSE(BALSQLAddToMonth(57, 2004, -1, 1));
    EXPECT_DOUBLE_EQ(Col("Balance12"), -6.5);
}

// Many cent amounts added one by one leave each month's stored balance at the cents they sum
// to, as the nearest double holds them: no trailing digits of binary sums, on either way of
// adding (row by row, or within a limit in one statement).
TEST_P(BalancesTable, AddedCentsAreStoredExactlyToTheCent) {
    testsupport::ScopedPrompter prompter;
    const struct {
        const char* what;
        std::vector<double> cents; // added in turn, each into month 3
        const char* stored;        // Balance12 as stored, shortest text of the double
    } cases[] = {
        {"ten dimes", std::vector<double>(10, 10), "1"},
        {"a month of household cash", {1234, -8168, 10, 20, -430, 0, -1, 1, -399, 100, -99, 1}, "-77.31"},
        {"three hundred cents of 0.07", std::vector<double>(300, 7), "21"},
        {"pennies up and down", {1, 2, 3, 4, 5, 6, 7, 8, 9, -45, 1733, -6734, 33}, "-49.68"},
    };
    for (const auto& c : cases)
        for (bool within : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (within ? " within a limit" : ""));
            // Both ways of adding start from a fresh row of zeros. Without this the second would
            // add to the sums of the first.
            Exec("DELETE FROM Balances");
            Row("", "");
            double sum = 0;
            for (double cents : c.cents) {
                if (within)
                    ASSERT_TRUE(BALSQLAddToMonthWithin(57, 2004, 3, cents, 0, 1e12));
                else
                    ASSERT_TRUE(BALSQLAddToMonth(57, 2004, 3, cents));
                // Whole cents add up exactly in a double at this size, so sum is a sound reference
                // for the stored value.
                sum += cents;
            }
            for (const char* column : {"Balance3", "Balance12"}) {
                const double raw = Col(column);
                // The shortest text that reads back as the same double shows any stray last digit.
                // Ten plain additions of 0.1 give 0.9999999999999999, which would not match "1".
                EXPECT_EQ(QString::number(raw, 'g', QLocale::FloatingPointShortest).toStdString(), c.stored) << column;
                // Compared for equality and not with EXPECT_DOUBLE_EQ, which lets values a few
                // binary steps apart pass and would hide the error this test looks for.
                EXPECT_EQ(raw, std::round(sum) / 100.0) << column;
            }
            EXPECT_EQ(Col("Balance2"), 0);
        }
}

TEST_P(BalancesTable, AssetAmountsAndValuationsCarry) {
    testsupport::ScopedPrompter prompter;
    TraceOn();
    const qint16 d3 = DateToPacked(QDate(2004, 3, 31));
    const qint16 d7 = DateToPacked(QDate(2004, 7, 31));
    // The dates set up the carry from month 3: month 4 holds an older date, month 5 none, month 6
    // the same date, and month 7 the first later one.
    Row("Eval_Date3, Eval_Date4, Eval_Date5, Eval_Date6, Eval_Date7, Cost6",
        "'2004-03-31', '2004-02-01', '1801-01-01', '2004-03-31', '2004-07-31', 1");
    // The month itself is set to the value, 10000 cents or 100, and each later month gets the
    // change of 2500 cents added. Cost6 therefore goes from 1 to 26, and Cost12 from 0 to 25.
    ASSERT_TRUE(BALSQLUpdateAmount(57, 2004, 7, 10000, 2500, 5));
    EXPECT_TRUE(Trace().contains("UPDATE Balances SET Cost5='100', Cost6 = Cost6 + 25, Cost7 = Cost7 + 25,"));
    EXPECT_DOUBLE_EQ(Col("Cost5"), 100);
    EXPECT_DOUBLE_EQ(Col("Cost6"), 26);
    EXPECT_DOUBLE_EQ(Col("Cost12"), 25);
    ASSERT_TRUE(BALSQLUpdateAmount(57, 2004, 9, 7, 0, 2));
    EXPECT_DOUBLE_EQ(Col("Qty2"), 7);
    EXPECT_DOUBLE_EQ(Col("Qty3"), 0);

    // A valuation holds until a month with a later one. Starting at month 3, months 4 to 6 have
    // nothing newer and month 7 has, so the carry ends at 6. From month 12, or in a year without a
    // row, it ends at 12.
    EXPECT_EQ(BALSQLEvalCarryEnd(57, 2004, 3, 0), 6);
    EXPECT_EQ(BALSQLEvalCarryEnd(57, 2004, 12, 0), 12);
    EXPECT_EQ(BALSQLEvalCarryEnd(57, 2005, 3, 0), 12);
    // A price is copied, not accumulated: months 3 to 6 all get 12.5, and the change of 1 is not
    // added to any of them. Month 7 has its own later valuation and stays as it was.
    ASSERT_TRUE(BALSQLUpdateAmount(57, 2004, 10, 12.5, 1, 3));
    for (int m = 3; m <= 12; ++m)
        EXPECT_DOUBLE_EQ(Col(QString("Price%1").arg(m)), m <= 6 ? 12.5 : 0) << m;

    // July 31 is later than the dates in months 3 to 6 and equal to the one in month 7, and no
    // month after that has a date, so this carry runs through to 12.
    ASSERT_TRUE(BALSQLUpdateDate(57, 2004, 11, d7, 3));
    for (int m = 3; m <= 12; ++m)
        EXPECT_EQ(Value(QString("SELECT Eval_Date%1 FROM Balances WHERE Account_No = 57").arg(m)).toDate(),
                  QDate(2004, 7, 31))
            << m;
    (void)d3;

    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    EXPECT_FALSE(BALSQLUpdateAmount(57, 2004, 6, 1, 1, 1));
    EXPECT_EQ(prompter.Boxes()[0].prompt, "BALSQL Update Amount for invalid field 6");
    EXPECT_FALSE(BALSQLUpdateDate(57, 2004, 10, d7, 1));
    EXPECT_EQ(prompter.Boxes()[1].prompt, "BALSQL Update Date for invalid field 10");
}

// Posting adds to a position's month what takes it from the value its unit read to the value
// it computed, and the change to the later months: what another connection added to those
// months after the read stays, whatever the account's signs. Cost in cents, quantity as stored.
TEST_P(BalancesTable, APostedAmountKeepsWhatAnotherConnectionAddedSinceTheRead) {
    testsupport::ScopedPrompter prompter;
    // In the first case the month was read as 10 and computed as 30, so 20 is added to the 17 now
    // stored, giving 37. In the second, value and read are both 10, so the month keeps 17 while
    // later months still get the change of 20.
    const struct {
        const char* what;
        int field;
        const char* column;
        double stored;        // each month as read (as stored)
        double value, change; // the month's computed value and the change for later months
        double theirs;        // added by the other connection to every month after the read
        double month, later;  // the month and a later month after the write
    } cases[] = {
        {"asset quantity", 9, "Qty", 10, 30, 20, 7, 37, 37},
        // A position whose signs the read turned over: the month takes the value as computed.
        {"turned-over quantity", 9, "Qty", 10, 10, 20, 7, 17, 37},
        {"cost in cents", 7, "Cost", 50, 8000, 3000, 2, 82, 82},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("DELETE FROM Balances");
        QString columns, values;
        for (int m = 0; m <= 12; ++m) {
            columns += QString("%1%2%3").arg(m ? ", " : "").arg(c.column).arg(m);
            values += QString("%1%2").arg(m ? ", " : "").arg(c.stored);
        }
        Row(columns, values);
        // Field 7 is money, so the value read must be turned into cents to match the computed
        // value: 50 stored is 5000, and 8000 less 5000 adds 30 to the 52 now stored.
        const double scale = c.field == 7 ? 100 : 1;
        // Must be taken before the other connection's update. Taken after it, the first case would
        // add 30 - 17 = 13 and end at 30, losing the 7.
        const double asRead = Col(QString("%1%2").arg(c.column).arg(3)) * scale;
        QString theirs = "UPDATE Balances SET ";
        for (int m = 0; m <= 12; ++m)
            theirs += QString("%1%2%3 = %2%3 + %4").arg(m ? ", " : "").arg(c.column).arg(m).arg(c.theirs);
        Exec(theirs + " WHERE Account_No = 57");
        // AddChange makes the month an addition too. The plain call in the test above sets it
        // outright, as in Cost5='100', which would overwrite what the other connection added.
        ASSERT_TRUE(
            BALSQLUpdateAmount(57, 2004, c.field, c.value, c.change, 3, AmountWrite::AddChange, asRead));
        EXPECT_DOUBLE_EQ(Col(QString("%1%2").arg(c.column).arg(2)), c.stored + c.theirs)
            << "before the month";
        EXPECT_DOUBLE_EQ(Col(QString("%1%2").arg(c.column).arg(3)), c.month);
        EXPECT_DOUBLE_EQ(Col(QString("%1%2").arg(c.column).arg(12)), c.later);
    }
}

TEST_P(BalancesTable, ScansByKind) {
    testsupport::ScopedPrompter prompter;
    // Account 60 goes in before 57 to show that the scan sorts by account. The rows of account 0
    // and of 2005 must not turn up in a scan of 2004.
    Row("Balance4, Budget4, Payment, Cost4", "4, 40, 1, 9", 60);
    Row("Balance4, Budget4", "3, 30", 57);
    Row("Balance4", "99", 0);
    Row("Balance4", "98", 57, 2005);
    struct Seen {
        qint32 account;
        Months balance, budget, cost;
        double payment;
    };
    // The open says whether there is a first row, and each next either delivers a row or clears
    // found. The call that clears it delivers nothing, so a row is kept only after found is
    // checked again.
    auto scan = [&](int kind) {
        std::vector<Seen> seen;
        RecordsetVar rs;
        bool found = false;
        BALSQLRangeOpen(rs, 2004, found);
        Months balance, budget, cost, tax, qty, price;
        Dates dates;
        double payment = -1;
        qint32 account = 0;
        while (found) {
            // Refilled before each row, so that values of the row before can't pass for values of
            // this one.
            balance.fill(-1);
            budget.fill(-1);
            cost.fill(-1);
            payment = -1;
            BALSQLRangeNext(rs, account, kind, 0, 12, balance, budget, payment, cost, tax, qty, price, dates,
                            found);
            if (found) seen.push_back({account, balance, budget, cost, payment});
        }
        EXPECT_EQ(balance[0], -1) << "the end leaves the arrays alone";
        BALSQLRangeClose(rs);
        return seen;
    };
    // In a scan, kind 2 delivers account numbers only. This differs from BALSQLRead, where kind 2
    // reads budgets and the payment.
    auto k2 = scan(2);
    ASSERT_EQ(k2.size(), 2u);
    EXPECT_EQ(k2[0].account, 57);
    EXPECT_EQ(k2[1].account, 60);
    EXPECT_EQ(k2[0].balance[4], -1);
    EXPECT_EQ(k2[0].budget[4], -1);
    auto k3 = scan(3);
    EXPECT_EQ(k3[1].balance[4], 400);
    EXPECT_EQ(k3[1].budget[4], -1);
    EXPECT_EQ(k3[1].cost[4], -1);
    auto k4 = scan(4);
    EXPECT_EQ(k4[1].balance[4], 400);
    EXPECT_EQ(k4[1].budget[4], 4000);
    EXPECT_EQ(k4[1].payment, 100);
    EXPECT_EQ(k4[1].cost[4], 900);

    RecordsetVar rs;
    // Starts as true, so the false afterwards must come from the open.
    bool found = true;
    BALSQLRangeOpen(rs, 1999, found);
    EXPECT_FALSE(found);
    BALSQLRangeClose(rs);
    BALSQLRangeQuery(rs, 2004, 2005, found);
    int year = 0;
    qint32 account = 0;
    Months a, b, c, d, e, f;
    Dates g;
    double p = 0;
    std::vector<std::pair<qint32, int>> order;
    while (found) {
        BALSQLRangeRead(rs, year, account, 0, 0, 12, a, b, p, c, d, e, f, g, found);
        if (found) order.push_back({account, year});
    }
    BALSQLRangeClose(rs);
    // Over several years the rows come by account first and by year within it, and account 0 is
    // left out here as well.
    EXPECT_EQ(order, (std::vector<std::pair<qint32, int>>{{57, 2004}, {57, 2005}, {60, 2004}}));
}

TEST_P(BalancesTable, AllZeroIgnoresBudgets) {
    testsupport::ScopedPrompter prompter;
    EXPECT_TRUE(BALSQLAllZero(57));
    // None of these makes the account nonzero: budget, payment and cost are not looked at, and a
    // balance of 0.004 is less than half a cent.
    Row("Budget3, Payment, Cost3, Balance5", "10, 5, 7, 0.004");
    Row("Budget1", "3", 57, 2005);
    EXPECT_TRUE(BALSQLAllZero(57));
    // One cent in a single month of any year is enough, and a negative one counts as much as a
    // positive one.
    Row("Balance12", "-0.01", 57, 2006);
    EXPECT_FALSE(BALSQLAllZero(57));
}

TEST_P(BalancesTable, FieldNamesAndKey) {
    testsupport::ScopedPrompter prompter;
    EXPECT_EQ(BALKeyWhere(1, 57, 2004), "Entity_No = 1 AND Account_No = 57 AND Yr = 2004");
    EXPECT_EQ(BALFieldName(11), "Eval_Date");
    // Field numbers end at 11. The next one brings up a box and gives an empty name.
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(BALFieldName(12), "");
    EXPECT_EQ(prompter.LastBox().prompt, "invalid Index 12 for BALFieldName$()");
}

// Supplies the engines the tests above take as their parameter; without it the TEST_P bodies would
// have nothing to run on.
MARAVEL_DB_ENGINES(BalancesTable);
