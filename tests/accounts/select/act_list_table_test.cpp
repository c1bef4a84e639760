// The Select Account table from a fixture: the cell texts, the state switch, rows filled on
// demand and the balance columns of the current month.
#include "select_fixture.h"

using namespace mv;
using selecttest::Acct;

namespace {
class ActListTableTest : public selecttest::SelectDbTest {};
} // namespace

TEST_P(ActListTableTest, CellTextsOfTheRows) {
    // The rows cover an asset with all fields filled, a fractional quantity without cost, an
    // income account and a liability with an end date.
    Seed({
        {7, "Brokerage/Joint", 1010, 2, "IBM", 100, 1500, "2001-03-01", "2003-01-01", ""},
        {8, "HALF SHARE", 1020, 2, "HS", 0.5, 0, "", "", ""},
        {9, "DIVIDENDS", 20100, 0, "", 0, 0, "", "", ""},
        {10, "CARD", 10101, 0, "", 0, 250, "", "", "2005-12-31"},
    });
    EnsureActList();
    // The table is indexed by account number, so it must reach 10 before rows 7 to 10 are read
    // directly.
    ASSERT_GE(ActListLast(), 10);
    const ActListRow& a = ActListTable[7];
    EXPECT_EQ(a[0], "Brokerage/Joint");
    EXPECT_EQ(a[1], " 7");
    EXPECT_EQ(a[2], "Asset");
    EXPECT_EQ(a[3], "Joint");
    EXPECT_EQ(a[4], "IBM");
    EXPECT_EQ(a[5], ActListFormatNames()[2]);
    EXPECT_EQ(a[6], "2");
    EXPECT_EQ(a[7], "1010");
    EXPECT_EQ(a[8], "Mar 01 01");
    EXPECT_EQ(a[9], "100");
    EXPECT_EQ(a[10], "1,500.00");
    // The amount divided by the quantity: 1,500.00 over 100 gives 15.00.
    EXPECT_EQ(a[11], "15.00");
    EXPECT_EQ(a[12], "2003");
    // An account without an end date shows a single blank here, not an empty text; account 10
    // shows its year, 2005.
    EXPECT_EQ(a[13], " ");
    EXPECT_EQ(a[14], "1,500.00");
    EXPECT_EQ(a[15], "");
    const ActListRow& half = ActListTable[8];
    // Values below one are written without a leading zero: 0.5 becomes .5 and zero amounts become
    // .00.
    EXPECT_EQ(half[9], ".5");
    EXPECT_EQ(half[10], ".00");
    EXPECT_EQ(half[11], ".00");
    // Income: no investment columns.
    const ActListRow& income = ActListTable[9];
    EXPECT_EQ(income[2], "Income");
    for (int c : {8, 9, 10, 11, 14, 15})
        EXPECT_EQ(income[size_t(c)], "") << c;
    EXPECT_EQ(ActListTable[10][2], "Liability");
    EXPECT_EQ(ActListTable[10][13], "2005");
    // No account has the number 0, so that row stays empty.
    EXPECT_TRUE(ActListTable[0][0].isEmpty());
    EXPECT_EQ(SysSettings[kActListStateSlot], 0);
}

TEST_P(ActListTableTest, StateSwitchOfAddedAndChangedAccounts) {
    // State 0 is what a finished build leaves. A changed account moves it to 3, and repeating the
    // change keeps it there. InvalidateActList sets 1, which a later change must not overwrite, or
    // the full rebuild would be lost.
    SysSettings[kActListStateSlot] = 0;
    ActListChanged();
    EXPECT_EQ(SysSettings[kActListStateSlot], 3);
    ActListChanged();
    EXPECT_EQ(SysSettings[kActListStateSlot], 3);
    InvalidateActList();
    ActListChanged();
    EXPECT_EQ(SysSettings[kActListStateSlot], 1) << "a pending rebuild is not downgraded";
}

TEST_P(ActListTableTest, RowsFilledOnDemandAndNamesFromTheTable) {
    Seed({{1, "CASH"}, {2, "FUND"}});
    EnsureActList();
    // An account added after the build: its row is filled when asked for.
    AddAccount({5, "NEW ONE"});
    EXPECT_EQ(ActNamefromList(5), "NEW ONE");
    EXPECT_EQ(ActListTable[5][12], "") << "rows filled one at a time have no active years";
    // A renamed account keeps its old name until the table is rebuilt.
    Exec("UPDATE Accounts SET Account_Name = 'RENAMED' WHERE Account_No = 1");
    EXPECT_EQ(ActNamefromList(1), "CASH");
    InvalidateActList();
    EnsureActList();
    EXPECT_EQ(ActNamefromList(1), "RENAMED");
    EXPECT_EQ(ActNobyName("FUND"), 2);
    EXPECT_EQ(ActNobyName("fund"), 0) << "case counts";
    ActListTableT copy;
    CopyActList(copy);
    // Six rows are needed for index 5, as row 0 is counted too.
    ASSERT_GE(copy.size(), size_t(6));
    EXPECT_EQ(copy[5][0], "NEW ONE");
}

TEST_P(ActListTableTest, BalanceColumnsFollowTheMonth) {
    Seed({{7, "STOCK", 1010, 2, "XYZ", 10, 100}, {9, "SALARY", 20000}});
    // The figures for month 2 are in the columns ending in 2. Cost and tax amounts differ so that
    // the checks can tell which one each cell shows.
    Exec("INSERT INTO Balances (Entity_No, Account_No, Yr, Cost2, Tax2, Qty2) VALUES (1, 7, 2004, 300, 250, "
         "20)");
    Exec("INSERT INTO Balances (Entity_No, Account_No, Yr, Cost2, Tax2, Qty2) VALUES (1, 9, 2004, 5, 5, 5)");
    EnsureActList();
    EXPECT_EQ(ActListTable[7][10], "100.00");
    CurMonthNo = 2;
    // The cells hold finished texts, so they follow the new month only when the balances are
    // loaded again.
    LoadActListBalances(ActListTable);
    EXPECT_EQ(ActListTable[7][10], "250.00");
    EXPECT_EQ(ActListTable[7][14], "300.00");
    EXPECT_EQ(ActListTable[7][9], "20");
    // The price comes from the tax amount, 250 over 20, which is 12.50; the cost of 300 would give
    // 15.00.
    EXPECT_EQ(ActListTable[7][11], "12.50");
    // The income account has a balance row for the month as well, but its investment cells must
    // stay empty.
    EXPECT_EQ(ActListTable[9][10], "");
}

MARAVEL_DB_ENGINES(ActListTableTest);
