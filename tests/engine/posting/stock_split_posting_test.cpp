// Splits of a broker's tab-separated lines, which give only the shares they add or take: the
// ratio is the holding's on the split's day. A reverse split dated before a sale booked already,
// which would leave the sale more than the lot holds, is refused whole; a sale dated before a split
// booked already counts the split from its day on.
#include "data/transactions/transactions_table.h"
#include "engine/posting/stock_splits.h"
#include "posting_test_support.h"

using namespace mv;
using postingtest::Posting;
using postingtest::RowSpec;

namespace {

// A broker's split line of ACME (the books' account 40 holds 200) dated `date`.
RowSpec SplitLine(const QString& date) {
    RowSpec s;
    s.code = "by";
    s.id = "Chg";
    s.date = date;
    s.buySold = date;
    s.payee = "Broker";
    s.payNo = 3;
    s.charge = "0";
    s.qty = "0";
    s.symbol = "ACME";
    return s;
}

void MakeBrokerSplit(int row, const QString& words, const QString& shares) {
    SetTrnCell(ColRawComment, row, words);
    SetTrnCell(ColRawQty, row, shares);
    SetTrnCell(ColRawSymbol, row, "ACME");
}

} // namespace

TEST_P(Posting, ABrokersSplitLineGoesByTheSharesItGives) {
    const struct {
        const char* words;
        const char* shares;
        const char* shown;
        double held;
    } cases[] = {
        {"STOCK SPLIT", "200", "2 for 1: 200 -> 400 shares over 1 lot", 400},
        {"REVERSE SPLIT", "180", "1 for 10: 200 -> 20 shares over 1 lot", 20},
        {"DEBIT SPLIT", "100", "1 for 2: 200 -> 100 shares over 1 lot", 100},
        {"DEBIT REVERSE SPLIT", "-50", "5 for 4: 200 -> 250 shares over 1 lot", 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        ResetBooks();
        ReviewGrid().SetMaxRows(0);
        testsupport::ScopedPrompter prompter;
        const int row = AddRow(SplitLine("03/15/2004"));
        MakeBrokerSplit(row, c.words, c.shares);
        ASSERT_TRUE(IsStockSplitRow(row));
        ShowSplitRowPlans();
        EXPECT_EQ(GetTrnCell(ColMemo, row).toStdString(), c.shown);
        ASSERT_TRUE(IsPostChecked(row)) << PostRefusalReason(row, true).toStdString();
        const Books before = Snapshot();
        PostTransactions(1, 1);
        ExpectBooksFollow(before, {}); // shares for no money
        ASSERT_EQ(GetTrnCell(ColPost, row), "Posted");
        EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), c.held);
        EXPECT_DOUBLE_EQ(Scalar("SELECT Qty2 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 200);
        EXPECT_DOUBLE_EQ(Scalar("SELECT Qty3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), c.held);
        EXPECT_DOUBLE_EQ(Scalar("SELECT Cost12 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 2000);
        EXPECT_DOUBLE_EQ(Scalar("SELECT Amount FROM Transactions"), 0);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Account_No = 40 AND Amount = 0"), 1);
    }
}

// 150 of the 200 sold on March 20 (booked); then a 1 for 10 split dated March 15: the lot would
// hold 20 from March 15 and the sale would take it 130 below zero. Nothing of the split is
// booked, and the row is told refused naming the sale.
TEST_P(Posting, AReverseSplitBeforeABookedSaleOfMoreIsRefused) {
    testsupport::ScopedPrompter prompter;
    RowSpec sale;
    sale.code = "sl";
    sale.id = "Dep";
    sale.date = sale.buySold = "03/20/2004";
    sale.payee = "Broker";
    sale.payNo = 3;
    sale.deposit = "1800.00";
    sale.account = "ACME Stock";
    sale.actNo = 40;
    sale.qty = "150";
    sale.symbol = "ACME";
    sale.capGainActNo = 50;
    AddRow(sale);
    PostTransactions(1, 1);
    ASSERT_EQ(GetTrnCell(ColPost, 1), "Posted");
    ASSERT_DOUBLE_EQ(Scalar("SELECT Qty3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 50);
    const int row = AddRow(SplitLine("03/15/2004"));
    MakeBrokerSplit(row, "REVERSE SPLIT", "180");
    ShowSplitRowPlans();
    EXPECT_EQ(GetTrnCell(ColMemo, row).toStdString(), "1 for 10: 200 -> 20 shares over 1 lot");
    ASSERT_TRUE(IsPostChecked(row));
    const double transactions = Count("Transactions");
    prompter.Answer(vb::vbOK);
    PostTransactions(row, row);
    ASSERT_FALSE(prompter.Boxes().empty());
    EXPECT_TRUE(prompter.LastBox().prompt.contains("03/20/2004")) << prompter.LastBox().prompt.toStdString();
    EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
    EXPECT_EQ(Count("Transactions"), transactions);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 50);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 50);
}

// A 2 for 1 split of March 15 booked (200 -> 400); then a sale of 50 dated March 10, before it.
// The sale takes 50 of the 200 its day held, and its shares count the split from March 15: the
// lot holds 150 from March 10 and 300 from March 15, as the broker does, and its cost is three
// quarters of 2,000.00. The sale's share of the split is a transaction of 0.00 dated March 15.
TEST_P(Posting, ASaleDatedBeforeABookedSplitCountsTheSplit) {
    testsupport::ScopedPrompter prompter;
    const int split = AddRow(SplitLine("03/15/2004"));
    MakeBrokerSplit(split, "STOCK SPLIT", "200");
    ShowSplitRowPlans();
    PostTransactions(split, split);
    ASSERT_EQ(GetTrnCell(ColPost, split), "Posted");
    ASSERT_DOUBLE_EQ(Scalar("SELECT Qty3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 400);
    RowSpec sale;
    sale.code = "sl";
    sale.id = "Dep";
    sale.date = sale.buySold = "03/10/2004";
    sale.payee = "Broker";
    sale.payNo = 3;
    sale.deposit = "600.00";
    sale.account = "ACME Stock";
    sale.actNo = 40;
    sale.qty = "50";
    sale.symbol = "ACME";
    sale.capGainActNo = 50;
    const int row = AddRow(sale);
    const double transactions = Count("Transactions");
    const Books before = Snapshot();
    PostTransactions(row, row);
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    ASSERT_EQ(GetTrnCell(ColPost, row), "Posted");
    ExpectBooksFollow(before, {Sold(sale, 500)}); // 50 of the 200 held before the split, for 2,000.00
    EXPECT_EQ(Count("Transactions"), transactions + 2);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 300);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 300);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Cost3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 1500);
    EXPECT_DOUBLE_EQ(
        Scalar("SELECT COUNT(*) FROM Transactions WHERE Amount = 0 AND Trans_Date >= '2004-03-15' AND "
               "Trans_Date < '2004-03-16'"),
        2);
    // By day: 150 from the sale's day, 300 from the split's.
    double on12 = 200, on16 = 200;
    for (const TrnShareChange& c : TRNSQLShareChangesAfter(2004, 3, QDate(2004, 2, 29), {40})) {
        if (c.day <= QDate(2004, 3, 12)) on12 += c.qty;
        if (c.day <= QDate(2004, 3, 16)) on16 += c.qty;
    }
    EXPECT_DOUBLE_EQ(on12, 150);
    EXPECT_DOUBLE_EQ(on16, 300);
}

// A 2 for 1 split of January 15, 2005 booked in 2005's books (200 -> 400); then, started on
// December 2004, a buy of 10 dated December 20, 2004. The buy's shares count the split too: its
// share (10 more) is booked in 2005's books on the split's day, so the lot holds 210 from the buy
// and 420 from the split, as the broker does; then a sale of 60 of December 22 likewise. Before,
// each was refused naming the split.
TEST_P(Posting, ATradeBeforeASplitOfTheNextYearsBooksCountsTheSplitThere) {
    testsupport::ScopedPrompter prompter;
    CurYear = 2005;
    SetPostMonthNo(1);
    CurMonthNo = 1;
    const int split = AddRow(SplitLine("01/15/2005"));
    MakeBrokerSplit(split, "STOCK SPLIT", "200");
    ShowSplitRowPlans();
    PostTransactions(split, split);
    ASSERT_EQ(GetTrnCell(ColPost, split), "Posted") << prompter.LastBox().prompt.toStdString();
    ReviewGrid().SetMaxRows(0);
    ASSERT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 400);
    CurYear = 2004;
    SetPostMonthNo(12);
    CurMonthNo = 12;
    RowSpec buy;
    buy.code = "by";
    buy.id = "Chg";
    buy.date = buy.buySold = "12/20/2004";
    buy.payee = "Broker";
    buy.payNo = 3;
    buy.charge = "100.00";
    buy.account = "ACME Stock";
    buy.actNo = 40;
    buy.qty = "10";
    buy.symbol = "ACME";
    const int row = AddRow(buy);
    PostTransactions(row, row);
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    ASSERT_EQ(GetTrnCell(ColPost, row), "Posted");
    ReviewGrid().SetMaxRows(0);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty12 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 210);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 420);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Cost12 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 2100);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Tax_Basis FROM Accounts WHERE Account_No = 40"), 2100);
    // The share is a transaction of 0.00 of 2005's books on the split's day, its lines balanced.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Yr = 2005 AND Amount = 0 AND "
                     "Trans_Date >= '2005-01-15' AND Trans_Date < '2005-01-16'"),
              2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Yr = 2004 AND Amount = 0"), 0);
    double by16 = 0;
    for (const TrnShareChange& c : TRNSQLShareChangesAfter(2005, 1, QDate(2004, 12, 31), {40}))
        if (c.day <= QDate(2005, 1, 16)) by16 += c.qty;
    EXPECT_DOUBLE_EQ(by16, 210) << "the booked split's 200 and the buy's share of 10";
    // A sale of 60 dated December 22, 2004, before the split too: 150 from the sale's day, 300 after
    // the split, its share (30 fewer) in 2005's books; its cost is 60 of the 210 the day held.
    RowSpec sale = buy;
    sale.code = "sl";
    sale.id = "Dep";
    sale.date = sale.buySold = "12/22/2004";
    sale.charge.clear();
    sale.deposit = "900.00";
    sale.qty = "60";
    sale.capGainActNo = 50;
    const int sold = AddRow(sale);
    const Books beforeSale = Snapshot();
    PostTransactions(sold, sold);
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    ASSERT_EQ(GetTrnCell(ColPost, sold), "Posted");
    // 60 of the 210 held for 2,100.00 on the sale's day, in December's books; 2005's money stays.
    ExpectBooksFollow(beforeSale, {Sold(sale, 600, 12)});
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty12 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 150);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 300);
    EXPECT_NEAR(Scalar("SELECT Cost12 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 1500, 0.005);
}
