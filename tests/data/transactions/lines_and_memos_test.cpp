/*
 * Writes distribution lines, memos and memo payees through the program's own functions, then
 * checks the stored rows with plain SQL and the values the read functions hand back. Where a call
 * is expected to raise a message box, a scripted prompter is given its answers beforehand, in the
 * order the boxes will come, and then shows which boxes appeared. Amounts pass through these
 * functions in cents, while the tables hold whole units with decimals. The tax basis text test
 * needs no database; the others run on a parameterised fixture.
 */
#include "data/transactions/distributions_table.h"
#include "data/transactions/memo_payees_table.h"
#include "data/transactions/memos_table.h"
#include "data/transactions/table_helpers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_date.h"
#include "support/scripted.h"
#include "trn_test_support.h"

#include <gtest/gtest.h>

using namespace mv;

// Adds nothing to its base; it gives these tests a suite name of their own, to which the TEST_P
// bodies and the instantiation at the end are bound.
class LinesAndMemos : public TrnDbTest {};

TEST_P(LinesAndMemos, MemoOnlyLineIsStoredWithItsNumberNegated) {
    ASSERT_TRUE(DISWriteMemo(5, "x", 0, 12, 2));
    // Dis_No is left out of the key, so a wrong sign shows as a wrong value in a row that is still
    // found.
    const QString key =
        " FROM Distributions WHERE Entity_No = 1 AND Yr = 2024 AND Trans_No = 12 AND Line_No = 2";
    EXPECT_EQ(Value("SELECT Dis_No" + key).toInt(), -5);
    EXPECT_EQ(Value("SELECT Account_No" + key).toInt(), 0);
    EXPECT_EQ(Value("SELECT Memos" + key).toString(), "x");
    EXPECT_EQ(Value("SELECT Amount" + key).toDouble(), 0.0);
    EXPECT_EQ(Value("SELECT Amt_Currency" + key).toString(), "$");
    QString memo;
    // Starts at -1 so that the 0 expected below proves the read set it.
    qint32 ptr = -1;
    DISReadMemo(5, memo, ptr, 12, 2);
    EXPECT_EQ(memo, "x");
    EXPECT_EQ(ptr, 0);
    // Chain number 0: stored 0, and no memo warning.
    ASSERT_TRUE(DISWriteMemo(0, "y", 3, 12, 3));
    EXPECT_EQ(Value("SELECT Dis_No FROM Distributions WHERE Line_No = 3").toInt(), 0);
}

TEST_P(LinesAndMemos, OrdinaryLineWithAMemoWarnsAndIsStoredAllTheSame) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    // An account (40) together with a memo text draws the warning, but the write still returns
    // true. The memo is trimmed on the way: " note " comes back as "note".
    ASSERT_TRUE(DISSQLWrite(3, 40, " note ", 12345, 4, 12, 1));
    EXPECT_EQ(prompter.LastBox().prompt, "Error: DISSQLWrite with Dis with a memo:note");
    qint32 account = 0, ptr = 0;
    QString memo;
    double amount = 0;
    DISSQLRead(3, account, memo, amount, ptr, 12, 1);
    EXPECT_EQ(account, 40);
    EXPECT_EQ(memo, "note");
    EXPECT_EQ(amount, 12345);
    EXPECT_EQ(ptr, 4);
    // The 12345 cents handed to the write are stored as 123.45, so a query that bypasses the read
    // function sees units, not cents.
    EXPECT_EQ(Value("SELECT Amount FROM Distributions").toDouble(), 123.45);
}

TEST_P(LinesAndMemos, EmptyMemoIsEmptyOnInsertAndNullOnUpdate) {
    ASSERT_TRUE(DISSQLWrite(-1, 0, "", 0, 0, 12, 1));
    EXPECT_FALSE(Value("SELECT Memos FROM Distributions").isNull());
    // The same call again finds its row and takes the update path, which stores an empty memo as
    // NULL where the insert stored an empty string. The count of 1 below proves that no second row
    // was added.
    ASSERT_TRUE(DISSQLWrite(-1, 0, "", 0, 0, 12, 1));
    EXPECT_TRUE(Value("SELECT Memos FROM Distributions").isNull());
    EXPECT_EQ(Count("SELECT * FROM Distributions"), 1);
}

TEST_P(LinesAndMemos, HalfCentsGoToTheEvenCent) {
    // 0.125 and 0.375 are exact in binary, so they give true ties: 12.5 cents goes to 12 and 37.5
    // to 38. Rounding halves upward would also give 38, so it is the first row that tells the two
    // rules apart.
    Exec("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Amount) VALUES "
         "(1, 1, 2024, 5, 1, 0.125), (1, 2, 2024, 5, 2, 0.375)");
    qint32 account = 0, ptr = 0;
    QString memo;
    double amount = 0;
    DISSQLRead(1, account, memo, amount, ptr, 5, 1);
    EXPECT_EQ(amount, 12);
    DISSQLRead(2, account, memo, amount, ptr, 5, 2);
    EXPECT_EQ(amount, 38);
}

TEST_P(LinesAndMemos, MissingLineNoteStopsForTheRunAfterNo) {
    // The choice to silence the note outlasts a single call, so an earlier test could have left it
    // off; without this reset the expected boxes might not come.
    ResetDISNotFoundNote();
    testsupport::ScopedPrompter prompter;
    // Yes keeps the note on for the next read and No ends it, so three reads give two boxes.
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    qint32 account = 1, ptr = 1;
    QString memo = "old";
    double amount = 1;
    DISSQLRead(1, account, memo, amount, ptr, 5, 1);
    EXPECT_EQ(account, 0);
    EXPECT_EQ(memo, "");
    EXPECT_EQ(ptr, 0);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("No Distributions record found for Trans#= 5 line#= 1"));
    DISSQLRead(1, account, memo, amount, ptr, 5, 1);
    DISSQLRead(1, account, memo, amount, ptr, 5, 1); // silent now
    EXPECT_EQ(prompter.Boxes().size(), 2u);
}

TEST_P(LinesAndMemos, TransactionZeroIsReportedBeforeAndAfterTheRead) {
    // The row exists, so the read finds it and no missing-line note mixes with the two boxes
    // counted below.
    Exec("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No) VALUES (1, 1, 2024, 0, 1)");
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    qint32 account = 0, ptr = 0;
    QString memo;
    double amount = 0;
    DISSQLRead(1, account, memo, amount, ptr, 0, 1);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Error: DISSQLRead with LDisTransNo = 0");
    EXPECT_EQ(prompter.Boxes()[1].prompt, "Error: DISSQLRead with LDisTransNo = 0");
}

TEST_P(LinesAndMemos, DistributionFieldNameOutOfRange) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    EXPECT_EQ(DISFieldName(11), "");
    EXPECT_EQ(prompter.LastBox().prompt, "invalid Index 11 for DISFieldName$()");
}

TEST(TaxBasisText, FromAndToMemoText) {
    struct Case {
        const char* text;
        double cents;
    } cases[] = {{"Tax Basis 1.25", 125},
                 {"Tax Basis 10,000.00", 1000000},
                 {"2.5", 250},
                 {"tax basis 1.25", 0},
                 {"Tax Basis abc", 0},
                 {"", 0},
                 {"Tax Basis  -3.10 ", -310}};
    // The prefix is matched with its case, so "tax basis 1.25" gives 0, yet a bare number passes:
    // "2.5" gives 250. Extra spaces and a minus sign are accepted, and text that is no number
    // gives 0.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TaxBasisFromMemo(c.text), c.cents) << c.text;
    EXPECT_EQ(TaxBasisMemoText(14, "IBM", 125), "Tax Basis 1.25");
    EXPECT_EQ(TaxBasisMemoText(14, "IBM", 1000000), "Tax Basis 10,000.00");
    // Type 14 builds the tax basis text from the cents; type 7 returns the symbol text as given,
    // trailing space included; type 3 gives an empty text.
    EXPECT_EQ(TaxBasisMemoText(7, "IBM ", 125), "IBM ");
    EXPECT_EQ(TaxBasisMemoText(3, "IBM", 125), "");
}

TEST_P(LinesAndMemos, MemoRoundTripInsertTrimsUpdateKeeps) {
    EXPECT_EQ(MAXMEMNo(2024), 0);
    const double date = vb::DateToSerial(QDate(2024, 3, 5));
    ASSERT_TRUE(MEMInvTransSQLWrite(1, date, 9, 14, "Sold Qty  ", 12550, "", 10.5));
    EXPECT_EQ(Value("SELECT Memos FROM Memos").toString(), "Sold Qty");
    EXPECT_FALSE(Value("SELECT Symbol FROM Memos").isNull());
    double readDate = 0, taxBasis = 0, qty = 0;
    qint32 ptr = 0;
    qint16 type = 0;
    QString memo, symbol;
    MEMInvTransSQLRead(1, readDate, ptr, type, memo, taxBasis, symbol, qty);
    EXPECT_EQ(readDate, date);
    EXPECT_EQ(ptr, 9);
    EXPECT_EQ(type, 14);
    EXPECT_EQ(memo, "Sold Qty");
    EXPECT_EQ(taxBasis, 12550);
    EXPECT_EQ(qty, 10.5);
    // Memo 1 exists by now, so this is an update: trailing spaces stay and the empty symbol
    // becomes NULL, whereas the insert above trimmed the memo and kept the symbol as an empty
    // string.
    ASSERT_TRUE(MEMInvTransSQLWrite(1, 0, 0, 7, "Bought Qty  ", 0, "", 3));
    EXPECT_EQ(Value("SELECT Memos FROM Memos").toString(), "Bought Qty  ");
    EXPECT_TRUE(Value("SELECT Symbol FROM Memos").isNull());
    EXPECT_EQ(Count("SELECT * FROM Memos"), 1);
    EXPECT_EQ(MAXMEMNo(2024), 1);
}

// Whatever quantity the program writes it reads back, however small or large (the number
// text has an exponent there), on insert and on update, without a box.
TEST_P(LinesAndMemos, QuantitiesWithAnExponentReadBack) {
    for (double q : {0.00001, -0.00005, 1e15, 2.5e-9, 1.5e17}) {
        SCOPED_TRACE(q);
        // Emptying the table makes the first write of each round an insert and the second an
        // update, so both paths meet every quantity.
        Exec("DELETE FROM Memos");
        ASSERT_TRUE(MEMInvTransSQLWrite(1, 0, 0, 7, "Bought Qty", 0, "ACME", q));
        ASSERT_TRUE(MEMInvTransSQLWrite(1, 0, 0, 7, "Bought Qty", 0, "ACME", q)); // the update
        // The quantity starts at 7, which is not among the values tried, so a read that leaves it
        // untouched fails.
        double date = 0, taxBasis = 0, qty = 7;
        qint32 ptr = 0;
        qint16 type = 0;
        QString memo, symbol;
        MEMInvTransSQLRead(1, date, ptr, type, memo, taxBasis, symbol, qty);
        EXPECT_DOUBLE_EQ(qty, q);
    }
}

TEST_P(LinesAndMemos, NullQuantityReadsAsZeroWithoutABox) {
    Exec("INSERT INTO Memos (Entity_No, Memo_No, Yr, Memo_Type, Qty) VALUES (1, 4, 2024, 7, NULL)");
    // The outputs start at 1 so that the zeros below must come from the read; the insert names no
    // date, and that too reads as 0.
    double date = 1, taxBasis = 1, qty = 1;
    qint32 ptr = 1;
    qint16 type = 0;
    QString memo, symbol;
    MEMInvTransSQLRead(4, date, ptr, type, memo, taxBasis, symbol, qty);
    EXPECT_EQ(qty, 0);
    EXPECT_EQ(type, 7);
    EXPECT_EQ(date, 0);
}

TEST_P(LinesAndMemos, InvalidMemoTypeNoteStopsAfterNo) {
    // As with the missing-line note, a No given earlier in the run would silence this one, so it
    // is switched on again first.
    ResetMemoTypeNotes();
    Exec("INSERT INTO Memos (Entity_No, Memo_No, Yr, Memo_Type, Qty) VALUES (1, 4, 2024, 3, 1)");
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    double date = 0, taxBasis = 0, qty = 0;
    qint32 ptr = 0;
    qint16 type = 0;
    QString memo, symbol;
    for (int i = 0; i < 3; ++i)
        MEMInvTransSQLRead(4, date, ptr, type, memo, taxBasis, symbol, qty);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Invalid Memtype: 3 Memo No: 4"));
}

TEST_P(LinesAndMemos, NewMemosAreInsertedUnderTheNextFreeNumber) {
    EXPECT_EQ(MEMSQLAddNew(2024, 0, 0, 7, "Bought Qty", 0, "IBM", 5), 1);
    EXPECT_EQ(MEMSQLAddNew(2024, 0, 0, 14, "Sold Qty", 100, "", 5), 2);
    // A number another user took meanwhile is stepped over, never overwritten.
    const qint32 n = trn::InsertWithNextNumber(
        1,
        [](qint32 memoNo) {
            return QString(
                       "INSERT INTO Memos (Entity_No, Memo_No, Yr, Memos) VALUES ('1', '%1', '2024', 'mine')")
                .arg(memoNo);
        },
        [](const QString&) { return false; });
    // Numbers 1 and 2 are held by the rows just added, so the insert lands on 3. Memo 1 keeping
    // its text shows that a clash moves on to another number and does not turn into an update.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(Value("SELECT Memos FROM Memos WHERE Memo_No = 1").toString(), "Bought Qty");
    EXPECT_EQ(Value("SELECT Memos FROM Memos WHERE Memo_No = 3").toString(), "mine");
}

TEST_P(LinesAndMemos, MemoPayeeNumbersAndNames) {
    EXPECT_EQ(NextMemoPayeeNo(2024), 1);
    Exec("INSERT INTO MemoPayees (Entity_No, Memo_Pay_No, Yr, Memo_Pay_Name) VALUES "
         "(1, 1, 2024, 'A'), (1, 2, 2024, NULL), (1, 3, 2024, 'Third'), (1, 4, 2024, ''), (1, 9, 2023, "
         "'Old'), "
         "(2, 12, 2024, 'Other')");
    // The highest number of entity 1 in 2024 is 4, so the next is 5; number 9 of 2023 and number
    // 12 of entity 2 must not count.
    EXPECT_EQ(NextMemoPayeeNo(2024), 5);
    // Names are asked for by the negated number, so -3 finds row 3. A NULL name, an empty one and
    // a missing row (-2, -4, -7) all fall back to the same general text.
    EXPECT_EQ(MemoPayeeName(-3, 2024), "Third");
    EXPECT_EQ(MemoPayeeName(-2, 2024), "Memo Payee");
    EXPECT_EQ(MemoPayeeName(-4, 2024), "Memo Payee");
    EXPECT_EQ(MemoPayeeName(-7, 2024), "Memo Payee");
}

TEST_P(LinesAndMemos, NegativeMemoPayeeNumbersWarn) {
    // Row 3 exists, so the empty name and the false below show that these two functions do not
    // turn -3 into 3 as MemoPayeeName does; they take the positive number.
    Exec("INSERT INTO MemoPayees (Entity_No, Memo_Pay_No, Yr, Memo_Pay_Name) VALUES (1, 3, 2024, 'Third')");
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    QString name = "x";
    MemoPayeeSQLRead(-3, 2024, name);
    EXPECT_EQ(prompter.LastBox().prompt, "Memo Payee <0-3");
    EXPECT_EQ(name, "");
    EXPECT_FALSE(MemoPayeeSQLExist(-3, 2024));
    EXPECT_EQ(prompter.LastBox().prompt, "MemoPayeeNo < 0:-3");
}

TEST_P(LinesAndMemos, MemoPayeeAddTrims) {
    ASSERT_TRUE(MemoPayeeSQLAdd(1, "Acme  ", 2024));
    EXPECT_EQ(Value("SELECT Memo_Pay_Name FROM MemoPayees").toString(), "Acme");
}

TEST_P(LinesAndMemos, NewMemoPayeesNeverOverwriteEachOther) {
    EXPECT_EQ(MemoPayeeSQLAddNew("First", 2024), 1);
    EXPECT_EQ(MemoPayeeSQLAddNew("Second", 2024), 2);
    // The add returns a positive number, which has to be negated to look the name up.
    EXPECT_EQ(MemoPayeeName(-1, 2024), "First");
    EXPECT_EQ(MemoPayeeName(-2, 2024), "Second");
}

// GoogleTest runs TEST_P bodies only for a suite that has been instantiated, so without this line
// none of the LinesAndMemos tests would run.
MARAVEL_DB_ENGINES(LinesAndMemos);
