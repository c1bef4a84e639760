/*
 * Checks how the stored account index is loaded into the global ActIdxList and what is then
 * answered from it. Element 0 of that list is the number of accounts and the accounts follow by
 * position, mirroring the rows of AccountIdx. The database tests write rows directly, call
 * LoadActIdx, and compare the list, the boxes shown and the waits taken, including for rows with a
 * gap or too few of them. The last tests search the index for a free account number. The file also
 * checks account classes at their bounds, which needs no database.
 */
#include "account_test_support.h"
#include "data/accounts/account_classes.h"
#include "data/accounts/account_index.h"
#include "platform/vb/vb_clock.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;

TEST(AccountClasses, CodesAtTheBounds) {
    struct Case {
        qint32 code;
        qint16 cls;
        bool income, incExp, liabEquity, credit;
    };
    // Negative codes get class 0 but fail all four tests. At the top, 45000 has class 5 and still
    // counts as income or expense.
    const Case cases[] = {
        {-9999, 0, false, false, false, false}, {-1, 0, false, false, false, false},
        {0, 0, false, false, false, false},     {9999, 0, false, false, false, false},
        {10000, 1, false, false, true, true},   {12999, 1, false, false, true, true},
        {13000, 2, false, false, true, true},   {19999, 2, false, false, true, true},
        {20000, 3, true, true, false, true},    {29999, 3, true, true, false, true},
        {30000, 4, false, true, false, false},  {39999, 4, false, true, false, false},
        {45000, 5, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ClassofCode(c.code), c.cls);
        EXPECT_EQ(IsIncomeCode(c.code), c.income);
        EXPECT_EQ(IsIncExpCode(c.code), c.incExp);
        EXPECT_EQ(IsLiabEquityCode(c.code), c.liabEquity);
        EXPECT_EQ(IsCreditClassCode(c.code), c.credit);
    }
    // Ties the named constants to the numbers ClassofCode returns, with codes from inside a class
    // instead of at its edge.
    EXPECT_EQ(ClassofCode(5000), ActClassAsset);
    EXPECT_EQ(ClassofCode(31000), ActClassExpense);
}

TEST(AccountIndexList, MaxActNoinIdx) {
    ActIdxList.clear();
    EXPECT_EQ(MaxActNoinIdx(), 1) << "not loaded";
    // Three entries, none above 0, so the answer stays at its floor of 1, the same as for an empty
    // list.
    ActIdxList = {3, 0, -5, -1};
    EXPECT_EQ(MaxActNoinIdx(), 1);
    // Element 0 limits the search to three entries, 12, 40 and 7. The 3 itself is a count and not
    // a candidate either.
    ActIdxList = {3, 12, 40, 7, 99}; // 99 lies beyond the count
    EXPECT_EQ(MaxActNoinIdx(), 40);
    qint32 maxNo = 0;
    GetMaxActNoinIdx(maxNo);
    EXPECT_EQ(maxNo, 40);
}

class AccountIndex : public AccountDbTest {
protected:
    // The list and the stop flag are globals that outlive a test. Without this reset, a list grown
    // by one test or a No answered in another would change the next result.
    void SetUp() override {
        AccountDbTest::SetUp();
        ActIdxList.clear();
        SetActIdxStopMsgs(false);
    }
    // Rows (position, account) of entity 1.
    void Rows(std::initializer_list<std::pair<int, int>> rows, int entity = 1) {
        // Position comes first in each pair although the account comes first in the columns, hence
        // the swapped order of the arguments. A pair with position 0 sets the count row.
        for (auto [position, account] : rows)
            Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (%1, %2, %3)")
                     .arg(entity)
                     .arg(account)
                     .arg(position));
    }
};

TEST_P(AccountIndex, LoadsInPositionOrder) {
    testsupport::ScopedPrompter prompter;
    // Inserted out of order on purpose, so the loaded order must come from Index_No and not from
    // the order of insertion.
    Rows({{2, 20}, {0, 3}, {3, 30}, {1, 10}});
    Rows({{0, 1}, {1, 99}}, 2); // another entity
    LoadActIdx();
    EXPECT_EQ(ActIdxList, (ActIdxArray{3, 10, 20, 30}));
    EXPECT_EQ(MaxActNoinIdx(), 30);
    EXPECT_EQ(ACTIDXSQLCount(), 3);
    // Starts at -1 to show that the read writes its result: 20 for position 2, and 0 for position
    // 7, which has no row.
    qint32 account = -1;
    ACTIDXSQLReadAcct(2, account);
    EXPECT_EQ(account, 20);
    ACTIDXSQLReadAcct(7, account);
    EXPECT_EQ(account, 0);
    EXPECT_EQ(ACTIDXSQLFind(30), 3);
    EXPECT_EQ(ACTIDXSQLFind(99), 0) << "only the current entity";
    EXPECT_EQ(ACTIDXSQLFind(3), 0) << "the count row is no position";
}

// Without a count row the load sets element 0 to 0 and leaves the old accounts 7 and 8 behind it.
// An empty list grows to the single count element.
TEST_P(AccountIndex, NoCountRowLeavesTheRestOfTheList) {
    testsupport::ScopedPrompter prompter;
    ActIdxList = {2, 7, 8};
    LoadActIdx();
    EXPECT_EQ(ActIdxList, (ActIdxArray{0, 7, 8}));
    ActIdxList.clear();
    LoadActIdx();
    EXPECT_EQ(ActIdxList, (ActIdxArray{0}));
}

// The list grows from three to five elements for a count of 4. After the count drops to 2,
// elements 0 to 2 are written again while 13 and 14 remain, so readers must go by element 0 and
// not by the size of the list.
TEST_P(AccountIndex, GrowsButNeverShrinks) {
    testsupport::ScopedPrompter prompter;
    ActIdxList.assign(3, 5);
    Rows({{0, 4}, {1, 11}, {2, 12}, {3, 13}, {4, 14}});
    LoadActIdx();
    EXPECT_EQ(ActIdxList, (ActIdxArray{4, 11, 12, 13, 14}));
    Exec("DELETE FROM AccountIdx WHERE Index_No > 2");
    Exec("UPDATE AccountIdx SET Account_No = 2 WHERE Index_No = 0");
    Exec("UPDATE AccountIdx SET Account_No = 21 WHERE Index_No = 1");
    LoadActIdx();
    EXPECT_EQ(ActIdxList, (ActIdxArray{2, 21, 12, 13, 14}));
}

TEST_P(AccountIndex, RowsAbovePositionsAreIgnoredAndCloneHasAllRows) {
    testsupport::ScopedPrompter prompter;
    Rows({{0, 2}, {1, 10}, {2, 20}, {3, 30}});
    ActIdxArray list;
    RecordsetVar clone;
    // The count is 2 though three positions are stored, so account 30 stays out of the list. The
    // clone still holds all four rows, the count row included, and stands on the first of them.
    ACTIDXSQLReadAll(list, &clone, true);
    EXPECT_EQ(list, (ActIdxArray{2, 10, 20}));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->RecordCount(), 4);
    EXPECT_EQ(clone->Value("Index_No").toInt(), 0);
}

TEST_P(AccountIndex, OutOfOrderReloadsThenAsks) {
    testsupport::ScopedPrompter prompter;
    TraceOn();
    // Position 3 is missing: the third account row carries position 4, which the load reports as
    // out of order at 3.
    Rows({{0, 3}, {1, 10}, {2, 20}, {4, 44}});
    vb::FakeClock clock;
    prompter.Answer(vb::vbNo);
    LoadActIdx();
    // The index is read again after waits of 1, 2 and 3, in case another user was just changing
    // it, and the box comes after the last attempt.
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "ACT Idx out of order at  3 for Acct#: 44 retry= 3\r\n\r\n"
                                         "Continue to receive messages?");
    // Account 44 is still taken into element 3, the place where it was read, despite its stored
    // position of 4. The No given above is what sets the stop flag.
    EXPECT_EQ(ActIdxList, (ActIdxArray{3, 10, 20, 44}));
    EXPECT_TRUE(ActIdxStopMsgs());
    const QString trace = Trace();
    // Retry 0 is the first read and 1 to 3 are the reloads, so one load leaves four trace entries
    // for a single box.
    for (int retry = 0; retry <= 3; ++retry)
        EXPECT_TRUE(trace.contains(QString("ACT Idx out of order at  3 for Acct#: 44 retry= %1").arg(retry)))
            << retry;

    // Once told to stop, later loads reload and trace but ask nothing.
    LoadActIdx();
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    // Three waits from the first load and three from this one: the flag silences the box, not the
    // retries.
    EXPECT_EQ(clock.Waits().size(), 6u);
}

TEST_P(AccountIndex, EofBeforeTheCountKeepsOnlyTheRowsRead) {
    testsupport::ScopedPrompter prompter;
    TraceOn();
    ActIdxList = {9, 1, 2, 3, 4, 5, 6};
    Rows({{0, 5}, {1, 10}, {2, 20}, {3, 30}});
    prompter.Answer(vb::vbOK);
    LoadActIdx();
    EXPECT_EQ(prompter.LastBox().prompt, "EOF before # of ACT index records 3 5");
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbOKOnly);
    // The stored count of 5 is replaced by the 3 rows really read. Elements 4 and 5, within the
    // stored count but without a row, become 0, and element 6 beyond it keeps its old value.
    EXPECT_EQ(ActIdxList, (ActIdxArray{3, 10, 20, 30, 0, 0, 6}));
    EXPECT_EQ(MaxActNoinIdx(), 30);
    EXPECT_TRUE(Trace().contains("EOF before # of ACT index records 3 5"));
}

TEST_P(AccountIndex, FieldNamesAndKey) {
    testsupport::ScopedPrompter prompter;
    EXPECT_EQ(ACTIDXKeyWhere(1, 7), "Entity_No = 1 AND Index_No = 7");
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    // An index without a field name gives an empty string and one box, so two answers are queued
    // for the two calls.
    EXPECT_EQ(ACTIDXFieldName(0), "");
    EXPECT_EQ(ACTIDXFieldName(4), "");
    EXPECT_EQ(prompter.Boxes()[0].prompt, "invalid Index 0 for ACTIDXFieldName$()");
    EXPECT_EQ(prompter.Boxes()[1].prompt, "invalid Index 4 for ACTIDXFieldName$()");
}

MARAVEL_DB_ENGINES(AccountIndex);

TEST_P(AccountIndex, FirstFreeActNoIsTheLowestNumberFromTwoTheIndexLeaves) {
    testsupport::ScopedPrompter prompter;
    struct Case {
        std::vector<int> accounts; // in index order
        qint32 free;
    };
    // The search starts at 2, so account 1 in the index changes nothing and an empty index gives
    // 2. The last case holds 1 to 15 with 15 out of place and gives 16, so the answer depends on
    // which numbers are present and not on their order.
    const Case cases[] = {
        {{2, 3, 4, 6}, 5},
        {{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 17},
        {{}, 2},
        {{1}, 2},
        {{15, 30, 16, 1}, 2},
        {{1, 2, 3, 15, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        Exec("DELETE FROM AccountIdx");
        // The count row must match the number of accounts, or the load would report a short index
        // and the final check for no boxes would fail.
        Rows({{0, int(c.accounts.size())}});
        for (size_t i = 0; i < c.accounts.size(); ++i)
            Rows({{int(i) + 1, c.accounts[i]}});
        LoadActIdx();
        qint32 number = -1;
        FirstFreeActNo(number);
        EXPECT_EQ(number, c.free);
    }
    EXPECT_TRUE(prompter.Boxes().empty()) << "outside test mode nothing is said";
}

TEST_P(AccountIndex, FirstFreeActNoReadsAnIndexAnotherUserChangedAndReportsAShortOneInTestMode) {
    testsupport::ScopedPrompter prompter;
    Rows({{0, 3}, {1, 2}, {2, 3}, {3, 4}});
    LoadActIdx();
    // Another user adds account 5 to the stored index: the count differs, the list is read again.
    Rows({{4, 5}});
    // The new row alone is not enough: it is the stored count, now 4 against 3 in ActIdxList[0],
    // that tells the search to read the list again. With 2 to 5 taken the answer is 6.
    Exec("UPDATE AccountIdx SET Account_No = 4 WHERE Entity_No = 1 AND Index_No = 0");
    qint32 number = 0;
    FirstFreeActNo(number);
    EXPECT_EQ(number, 6);
    EXPECT_EQ(ActIdxList[0], 4);
    // More live accounts than the index's highest number: test mode says so, and the search
    // still answers.
    for (int n = 2; n <= 9; ++n)
        Exec(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code) "
                     "VALUES (1, %1, 'A%1', 1100)")
                 .arg(n));
    // The name marks a deleted account, which the count leaves out: accounts 2 to 9 make the 8 in
    // the message, compared with 5, the highest number in the index.
    Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code) VALUES (1, 10, '~Del~X', 1100)");
    const qint16 mode = SysSettings[16];
    SysSettings[16] = 9;
    prompter.Answer(vb::vbOK);
    FirstFreeActNo(number);
    // Put back directly after the call and ahead of the ASSERT below, which could leave the test
    // early and keep the global setting changed for later tests.
    SysSettings[16] = mode;
    EXPECT_EQ(number, 6);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt,
              "Count of Accounts( 8) greater than Account Index( 5)\r\n\r\nRecommend running Rebuild Account Index.");
}
