/*
 * Checks the reading and writing of the Accounts table: whole accounts, single columns, scans over
 * a range of codes, active years and the adding of new numbers. Most tests go through the ACT
 * functions and then read the raw column on a separate connection, so a conversion that is wrong
 * in both directions cannot hide. Single-column updates take a RowImage read beforehand and
 * succeed only while the stored value still matches it. Adding an account is tried with free and
 * taken numbers, with an unreadable table and with a locked database.
 */
#include "account_test_support.h"
#include "data/accounts/accounts_table.h"
#include "data/core/sql_connection.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_date.h"
#include "shell/numbers.h"
#include "support/same_answer_prompter.h"
#include "support/core_db.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

#include <array>

using namespace mv;

class AccountsTable : public AccountDbTest {
protected:
    // One account in the argument shapes callers hold.
    struct Acct {
        QString name;
        qint32 code = 0;
        std::array<qint32, 4> checks{};
        std::array<qint16, 4> dates{};
        // Larger than the six amounts an account row uses in these tests. The range scan further
        // down passes an array of exactly six.
        std::array<double, 13> amounts{};
        QString desc;
        qint16 formatType = 0;
        bool cashFlow = false;
        double from = 0, to = 0;
    };
    // Takes the account by plain reference because ACTSQLWrite changes its arguments: a form
    // number too large for the column comes back as 0 in amounts[4].
    bool Write(qint32 no, Acct& a) {
        return ACTSQLWrite(no, a.name, a.code, ClassofCodeFor(a.code), a.checks, a.dates, a.amounts, a.desc,
                           a.formatType, a.cashFlow);
    }
    Acct Read(qint32 no) { return Read(no, Acct()); }
    // Whatever start holds goes into the read and the result comes back, so a test can tell a
    // value the read cleared from one it left alone.
    Acct Read(qint32 no, Acct start) {
        ACTSQLReadwithDates(no, start.name, start.code, start.checks, start.dates, start.amounts, start.desc,
                            start.formatType, start.cashFlow, start.from, start.to);
        return start;
    }
    // Whole-number division, so 5000 gives 0 and 25000 gives 2. This is the number the table
    // stores in Account_Class; ClassofCode counts differently and gives 3 for an income code.
    static qint16 ClassofCodeFor(qint32 code) { return static_cast<qint16>(code / 10000); }
    // Inserts directly, without ACTSQLWrite, so the columns not named keep what the table gives
    // them. The name is pasted between quotes and must not contain an apostrophe. The default code
    // 100 is an asset, which has the detail columns.
    void Account(int no, const QString& name, int code = 100) {
        Exec(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code) VALUES (1, "
                     "%1, '%2', "
                     "%3)")
                 .arg(no)
                 .arg(name)
                 .arg(code));
    }
};

TEST_P(AccountsTable, DetailAccountRoundTrip) {
    testsupport::ScopedPrompter prompter;
    Acct a;
    // The apostrophe would break a statement that pasted the name in unescaped. The trailing null
    // character and blanks must be gone when the name is read back.
    a.name = QString("O'Brien Brokerage") + QChar(0) + "  ";
    a.code = 5000;
    a.checks[0] = 1234;
    a.dates = {0, DateToPacked(QDate(2004, 3, 31)), DateToPacked(QDate(2001, 7, 4)), 0};
    // The first amount is held in hundredths, so 12550 ends up as 125.5 in Tax_Basis, while 10.5
    // is read back as it was written. The fifth is the form number, and 40000 exceeds its limit of
    // 32767.
    a.amounts = {12550, 99, 10.5, 200, 40000, 7};
    a.desc = "Joint";
    a.formatType = 13;
    a.cashFlow = true;
    ASSERT_TRUE(Write(57, a));
    EXPECT_EQ(a.amounts[4], 0) << "a Form_No above 32767 is stored and kept as 0";
    EXPECT_TRUE(ACTSQLExist(57));
    EXPECT_FALSE(ACTSQLExist(58));

    const Acct r = Read(57);
    EXPECT_EQ(r.name, "O'Brien Brokerage");
    EXPECT_EQ(r.code, 5000);
    EXPECT_EQ(r.checks[0], 1234);
    EXPECT_EQ(r.dates[1], a.dates[1]);
    EXPECT_EQ(r.dates[2], a.dates[2]);
    EXPECT_EQ(r.dates[3], 0);
    EXPECT_EQ(r.amounts[0], 12550);
    EXPECT_EQ(r.amounts[1], 99);
    EXPECT_DOUBLE_EQ(r.amounts[2], 10.5);
    EXPECT_DOUBLE_EQ(r.amounts[3], 200);
    EXPECT_EQ(r.amounts[4], 0);
    EXPECT_EQ(r.amounts[5], 7);
    EXPECT_EQ(r.desc, "Joint");
    EXPECT_EQ(r.formatType, 13);
    EXPECT_TRUE(r.cashFlow);
    EXPECT_DOUBLE_EQ(Value("SELECT Tax_Basis FROM Accounts WHERE Account_No = 57").toDouble(), 125.5);
    // Nothing in Acct holds a currency, so this value comes from the write or the table and not
    // from the caller.
    EXPECT_EQ(Value("SELECT Amt_Currency FROM Accounts WHERE Account_No = 57").toString(), "$");

    // The update path writes every column again, an empty description as NULL.
    a.desc = "";
    // The largest form number that is kept, the counterpart to the 40000 that turned into 0 above.
    a.amounts[4] = 32767;
    a.cashFlow = false;
    ASSERT_TRUE(Write(57, a));
    EXPECT_TRUE(Value("SELECT Account_Desc FROM Accounts WHERE Account_No = 57").isNull());
    EXPECT_EQ(Value("SELECT Form_No FROM Accounts WHERE Account_No = 57").toInt(), 32767);
    EXPECT_FALSE(Read(57).cashFlow);

    // Starts with other text so that both reads must overwrite it; a missing account gives an
    // empty name and not the previous one.
    QString name = "x";
    ACTSQLReadName(57, name);
    EXPECT_EQ(name, "O'Brien Brokerage");
    ACTSQLReadName(99, name);
    EXPECT_EQ(name, "");
}

TEST_P(AccountsTable, IncomeAccountsHaveNoDetail) {
    testsupport::ScopedPrompter prompter;
    // The row gets detail values before it becomes an income account, so the write below can be
    // seen to leave Price and Account_Desc alone.
    Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Price, Account_Desc, Format_Type) "
         "VALUES (1, 8, "
         "'old', 3.5, 'kept', 4)");
    Acct a;
    a.name = "Dividends";
    a.code = 25000;
    a.amounts = {111, 222, 333};
    a.desc = "ignored";
    ASSERT_TRUE(Write(8, a));
    EXPECT_DOUBLE_EQ(Value("SELECT Price FROM Accounts WHERE Account_No = 8").toDouble(), 3.5);
    EXPECT_EQ(Value("SELECT Account_Desc FROM Accounts WHERE Account_No = 8").toString(), "kept");
    EXPECT_EQ(Value("SELECT Account_Class FROM Accounts WHERE Account_No = 8").toInt(), 2);

    // Filled beforehand to separate two behaviours of the read for income: description and format
    // type are cleared, even though the row still holds 'kept' and 4, while the amounts are not
    // touched.
    Acct start;
    start.amounts = {5, 6, 7};
    start.desc = "before";
    start.formatType = 9;
    const Acct r = Read(8, start);
    EXPECT_EQ(r.name, "Dividends");
    EXPECT_EQ(r.desc, "");
    EXPECT_EQ(r.formatType, 0);
    EXPECT_EQ(r.amounts[0], 5) << "the amount array may hold budgets: left alone";

    // A new income account: only the base columns.
    ASSERT_TRUE(Write(9, a));
    EXPECT_TRUE(Value("SELECT Account_Desc FROM Accounts WHERE Account_No = 9").isNull());
}

TEST_P(AccountsTable, MissingRowReadsEmpty) {
    testsupport::ScopedPrompter prompter;
    // Filled with values first, since an account that starts empty would pass even if the read
    // returned without writing anything.
    Acct start;
    start.name = "x";
    start.code = 3;
    start.desc = "y";
    const Acct r = Read(404, start);
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.desc, "");
    EXPECT_EQ(r.from, 0);
}

TEST_P(AccountsTable, ColumnUpdatesByIndex) {
    testsupport::ScopedPrompter prompter;
    Account(3, "Cash", 100);
    Account(4, "Salary", 20000);
    // Column 19 is in hundredths and 18 is not: the same 250 is stored as 2.5 in Tax_Basis and as
    // 250 in Price. The image passed in must hold the very column being updated.
    EXPECT_TRUE(ACTSQLUpdateAmount(3, 19, 100, 250, ACTSQLReadImage(3, {19})));
    EXPECT_TRUE(ACTSQLUpdateAmount(3, 18, 100, 250, ACTSQLReadImage(3, {18})));
    EXPECT_TRUE(ACTSQLUpdateDate(3, 17, 100, 0, ACTSQLReadImage(3, {17})));
    EXPECT_TRUE(ACTSQLUpdateLong(3, 23, 100, 77, ACTSQLReadImage(3, {23})));
    EXPECT_TRUE(ACTSQLUpdateText(3, 13, 100, "ABC", ACTSQLReadImage(3, {13})));
    EXPECT_TRUE(ACTSQLUpdateDesc(3, "d", ACTSQLReadImage(3, {15})));
    EXPECT_TRUE(ACTSQLUpdateFormatType(3, 5, ACTSQLReadImage(3, {10})));
    EXPECT_TRUE(ACTSQLUpdateName(3, "  Cash2  ", ACTSQLReadImage(3, {3})));
    EXPECT_DOUBLE_EQ(Value("SELECT Tax_Basis FROM Accounts WHERE Account_No = 3").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(Value("SELECT Price FROM Accounts WHERE Account_No = 3").toDouble(), 250);
    // The packed date 0 given above is stored as this day and not as NULL.
    EXPECT_EQ(Value("SELECT Evaluation_Date FROM Accounts WHERE Account_No = 3").toDate(), QDate(1801, 1, 1));
    EXPECT_EQ(Value("SELECT Last_Check_No FROM Accounts WHERE Account_No = 3").toInt(), 77);
    EXPECT_EQ(Value("SELECT Symbol FROM Accounts WHERE Account_No = 3").toString(), "ABC");
    EXPECT_EQ(Value("SELECT Account_Name FROM Accounts WHERE Account_No = 3").toString(), "Cash2");
    EXPECT_EQ(Value("SELECT Format_Type FROM Accounts WHERE Account_No = 3").toInt(), 5);

    // Each goes over the caller's image: over a value another user stored since, or with an
    // image that does not hold the column, nothing is written.
    const RowImage shown = ACTSQLReadImage(3, {15, 10});
    Exec("UPDATE Accounts SET Account_Desc = 'theirs' WHERE Account_No = 3");
    EXPECT_FALSE(ACTSQLUpdateDesc(3, "mine", shown));
    EXPECT_EQ(Value("SELECT Account_Desc FROM Accounts WHERE Account_No = 3").toString(), "theirs");
    EXPECT_FALSE(ACTSQLUpdateName(3, "Cash3", shown));
    EXPECT_EQ(Value("SELECT Account_Name FROM Accounts WHERE Account_No = 3").toString(), "Cash2");
    EXPECT_TRUE(ACTSQLUpdateFormatType(3, 6, shown));
    EXPECT_EQ(Value("SELECT Format_Type FROM Accounts WHERE Account_No = 3").toInt(), 6);

    // Income accounts are left alone silently; unknown indexes are refused in a box.
    EXPECT_TRUE(ACTSQLUpdateAmount(4, 18, 20000, 1, ACTSQLReadImage(4, {18})));
    EXPECT_DOUBLE_EQ(Value("SELECT Price FROM Accounts WHERE Account_No = 4").toDouble(), 0);
    prompter.Answer(vb::vbOK).Answer(vb::vbOK).Answer(vb::vbOK).Answer(vb::vbOK);
    // Column 3 exists and ACTSQLUpdateName writes it, but it is no amount. Each update function
    // accepts its own kind of column and answers others with a box and false.
    EXPECT_FALSE(ACTSQLUpdateAmount(3, 3, 100, 12.5, ACTSQLReadImage(3, {3})));
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Invalid ActField: 3 for Acc#: 3\r\nNOT updated amount to:12.5");
    EXPECT_FALSE(ACTSQLUpdateDate(3, 5, 100, 300, ACTSQLReadImage(3, {5})));
    EXPECT_EQ(prompter.Boxes()[1].prompt, "Invalid ActField: 5 for Acc#: 3\r\nNOT updated date to:300");
    EXPECT_FALSE(ACTSQLUpdateLong(3, 2, 100, -4, ACTSQLReadImage(3, {2})));
    EXPECT_EQ(prompter.Boxes()[2].prompt, "Invalid ActField: 2 for Acc#: 3\r\nNOT updated long amount to:-4");
    EXPECT_FALSE(ACTSQLUpdateText(3, 3, 100, "n", ACTSQLReadImage(3, {3})));
    EXPECT_EQ(prompter.Boxes()[3].prompt, "Invalid ActField: 3 for Acc#: 3\r\nNOT updated text to:n");
    EXPECT_EQ(prompter.Boxes()[0].buttonsCode(), vb::vbOKOnly);
}

TEST_P(AccountsTable, MaxAndLiveCount) {
    testsupport::ScopedPrompter prompter;
    EXPECT_EQ(MAXACTNo(), 0);
    EXPECT_EQ(ACTSQLCountLive(), 0);
    Account(0, "Net worth");
    Account(-1, "Special");
    Account(5, "Cash");
    Account(9, "~Del~Old(9)");
    Account(7, "Delivery");
    Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name) VALUES (2, 50, 'other entity')");
    // The highest number includes the deleted account 9 but not account 50 of the other entity.
    // The live count is 2, for 5 and 7: numbers 0 and -1 and the ~Del~ name are left out, while
    // "Delivery" shows that the whole marker is needed.
    EXPECT_EQ(MAXACTNo(), 9);
    EXPECT_EQ(ACTSQLCountLive(), 2);
}

TEST_P(AccountsTable, RangeScans) {
    testsupport::ScopedPrompter prompter;
    Account(3, "Salary", 20000);
    Account(1, "Cash", 100);
    Account(2, "Card", 10101);
    Account(0, "Net worth", 100);
    Exec("UPDATE Accounts SET Start_Date = '2005-01-01', Price = 4.25 WHERE Account_No = 1");
    struct Row {
        qint32 no;
        QString name, from, to;
    };
    // Opening sets found, and each call for the next row sets it again, turning it false at the
    // end. That is why found is tested once more after the call: the last pass brings no row and
    // must not be stored.
    auto scan = [&](qint32 low, qint32 high) {
        std::vector<Row> rows;
        RecordsetVar rs;
        short found = 0;
        ACTSQLRangeOpen(rs, found, low, high);
        qint32 no = 0, code = 0;
        QString name, desc, from, to;
        std::array<qint32, 4> checks{};
        std::array<qint16, 4> dates{};
        std::array<double, 6> amounts{};
        qint16 ft = 0;
        bool cf = false;
        while (found) {
            ACTSQLRangeNextYears(rs, no, name, code, checks, dates, amounts, desc, ft, cf, from, to, found);
            if (found) rows.push_back({no, name, from, to});
            if (found && no == 1) {
                EXPECT_DOUBLE_EQ(amounts[2], 4.25);
            }
        }
        ACTSQLRangeClose(rs);
        // Closing must also empty the caller's recordset variable.
        EXPECT_FALSE(rs);
        return rows;
    };
    // Zero for both ends means no limit on the code. Account 0 is still missing, so four rows give
    // three results.
    auto all = scan(0, 0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].no, 1);
    EXPECT_EQ(all[0].from, "2005");
    // An account without an end date gives a single blank and not an empty string.
    EXPECT_EQ(all[0].to, " ");
    EXPECT_EQ(all[2].name, "Salary");
    // The limits are account codes, not numbers, and the upper one is included: 20000 brings in
    // account 3.
    auto some = scan(10000, 20000);
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0].no, 2);
    EXPECT_EQ(some[1].no, 3);
    EXPECT_TRUE(scan(30000, 0).empty());
}

TEST_P(AccountsTable, ActiveYears) {
    testsupport::ScopedPrompter prompter;
    Account(3, "Cash");
    // A year is stored as a full date, the start as its first day and the end as its last, so the
    // account is active for the whole of both years.
    EXPECT_TRUE(ACTSetStartYear(3, "2005", ACTSQLReadImage(3, {5})));
    EXPECT_TRUE(ACTSetDeleteYear(3, "2006", ACTSQLReadImage(3, {6})));
    EXPECT_EQ(Value("SELECT Start_Date FROM Accounts WHERE Account_No = 3").toDate(), QDate(2005, 1, 1));
    EXPECT_EQ(Value("SELECT Delete_Date FROM Accounts WHERE Account_No = 3").toDate(), QDate(2006, 12, 31));
    // A blank year clears the date by storing 1899-12-30, day zero of the serial dates, and not
    // NULL.
    EXPECT_TRUE(ACTSetStartYear(3, "  ", ACTSQLReadImage(3, {5})));
    EXPECT_EQ(Value("SELECT Start_Date FROM Accounts WHERE Account_No = 3").toDate(), QDate(1899, 12, 30));
    prompter.Answer(vb::vbOK);
    // A year that makes no valid date brings one box, after which the end date is cleared like a
    // blank one and the call still returns true.
    EXPECT_TRUE(ACTSetDeleteYear(3, "20x6", ACTSQLReadImage(3, {6})));
    EXPECT_EQ(prompter.LastBox().prompt, "Invalid Active To Date:12-31-20x6");
    EXPECT_EQ(Value("SELECT Delete_Date FROM Accounts WHERE Account_No = 3").toDate(), QDate(1899, 12, 30));
    EXPECT_EQ(ACTStartYearText(0), " ");
    // The function takes a serial date and keeps the year of it, so a day in the middle of the
    // year works too. Serial 0 gives a blank.
    EXPECT_EQ(ACTStartYearText(vb::DateToSerial(QDate(2005, 6, 30))), "2005");
    EXPECT_EQ(Read(3).from, 0) << "1899-12-30 reads as no date";
}

TEST_P(AccountsTable, AddNewFindsAFreeNumberAndNeverZero) {
    testsupport::ScopedPrompter prompter;
    TraceOn();
    qint32 no = 12;
    EXPECT_TRUE(ACTSQLAddNew(no, "FIRST"));
    EXPECT_EQ(no, 12) << "a free number is used as proposed";
    // Proposes the number just taken. The trace below shows the steps: 12 is found to exist, then
    // 13 is added and committed.
    no = 12;
    EXPECT_TRUE(ACTSQLAddNew(no, "SECOND"));
    EXPECT_EQ(no, 13);
    // Zero is never given to a new account. With 12 and 13 stored the result is 14, so the search
    // goes on above the highest number and does not fill the gap from 1.
    no = 0;
    EXPECT_TRUE(ACTSQLAddNew(no, "THIRD"));
    EXPECT_EQ(no, 14);
    EXPECT_FALSE(ACTSQLExist(0));
    QString name;
    ACTSQLReadName(14, name);
    EXPECT_EQ(name, "THIRD");
    const QString trace = Trace();
    EXPECT_TRUE(trace.contains(".BeginTrans Accounts"));
    EXPECT_TRUE(trace.contains("Record Exist Accounts 1 12 SECOND"));
    EXPECT_TRUE(trace.contains(".AddNew Accounts 1 13 SECOND"));
    EXPECT_TRUE(trace.contains(".Update Accounts 1 13 SECOND"));
    EXPECT_TRUE(trace.contains(".CommitTrans Accounts 1 13 SECOND"));
}

// The chart cannot be read (every read of a number fails) though the table takes statements:
// the search for a free number ends at its first failure with one box and adds nothing,
// whatever the user answers.
TEST_P(AccountsTable, AddNewOnAnUnreadableChartEndsWithOneBox) {
    // The rows move to ActRows and a view takes the name Accounts, so the program's statements
    // still find their table while reading a number from it fails.
    Exec("ALTER TABLE Accounts RENAME TO ActRows");
    Exec("INSERT INTO ActRows (Entity_No, Account_No, Account_Name) VALUES (1, 12, 'Cash')");
    if (Engine() == db::Engine::SQLite) {
        // A number that is not JSON fails the read of each row it is on.
        Exec("CREATE VIEW Accounts AS SELECT Entity_No, json(Account_No || 'x') AS Account_No, Account_Name "
             "FROM ActRows");
    } else {
        // The function raises an error for each row it is called on. The RETURN behind the SIGNAL
        // is never reached, but a stored function must contain one.
        Exec("CREATE FUNCTION Unreadable(n INT) RETURNS INT DETERMINISTIC BEGIN "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'the books cannot be read'; RETURN n; END");
        Exec("CREATE VIEW Accounts AS SELECT Entity_No, Unreadable(Account_No) AS Account_No, Account_Name "
             "FROM ActRows");
    }
    for (const int answer : {vb::vbIgnore, vb::vbAbort}) {
        SCOPED_TRACE(answer);
        // Gives the same answer to any number of boxes, so a search that kept asking would show up
        // as extra prompts in the check below.
        testsupport::SameAnswerPrompter prompter(answer);
        qint32 no = 12;
        EXPECT_FALSE(ACTSQLAddNew(no, "MINE"));
        // A failed call sets the number to 0, so the caller cannot go on using the 12 it proposed.
        EXPECT_EQ(no, 0);
        ASSERT_EQ(prompter.prompts.size(), 1u) << prompter.prompts.back().toStdString();
        EXPECT_TRUE(prompter.prompts[0].startsWith("SQL Insert Error")) << prompter.prompts[0].toStdString();
        EXPECT_FALSE(SQLConn().InTransaction());
    }
    // Counted in ActRows because the view cannot deliver its numbers; the one row is the seeded
    // Cash.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ActRows").toInt(), 1);
}

TEST_P(AccountsTable, AddNewOnlyNegativeAccountsStartsAtOne) {
    testsupport::ScopedPrompter prompter;
    Account(-1, "Special");
    // The highest stored number is -1, and the next one up would be 0, which is not allowed for a
    // new account, so the result is 1.
    qint32 no = -1;
    EXPECT_TRUE(ACTSQLAddNew(no, "NEW"));
    EXPECT_EQ(no, 1);
}

TEST_P(AccountsTable, AddNewOnALockedDatabaseRetriesAsksAndNoChangesNothing) {
    testsupport::ProgramWaitsForNoLock();
    testsupport::ScopedPrompter prompter;
    Account(4, "Cash");
    auto holder = Database().OpenConnection();
    holder->BeginTrans();
    // The uncommitted row keeps the database locked for the program's connection. It also occupies
    // number 5, the next after the taken 4.
    holder->Execute("INSERT INTO Accounts (Entity_No, Account_No, Account_Name) VALUES (1, 5, 'held')");

    vb::FakeClock clock;
    prompter.Answer(vb::vbNo);
    qint32 no = 4;
    EXPECT_FALSE(ACTSQLAddNew(no, "MINE"));
    EXPECT_EQ(no, 0);
    // The same pattern as for a locked index: waits of 1, 2 and 3, then one question, and No gives
    // up with the number at 0.
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const auto& box = prompter.LastBox();
    EXPECT_TRUE(
        box.prompt.startsWith("Database is currently busy. Trying to save new account. ( 0)\r\n Error-"));
    EXPECT_TRUE(box.prompt.endsWith("\r\n\r\nRetry saving account? "));
    EXPECT_EQ(box.buttonsCode(), vb::vbYesNo);
    EXPECT_FALSE(SQLConn().InTransaction());
    // The other connection must let go first, so that its row 5 is gone and the count of 1 stands
    // for Cash alone.
    holder->RollbackTrans();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Accounts").toInt(), 1);
}

// Supplies the database engines as parameters; without it the TEST_P bodies above would have
// nothing to run with.
MARAVEL_DB_ENGINES(AccountsTable);
