// Shares are compared as shares, never as cents: a sale of 3 of 3.3 held is a part of the lot
// (its share of the basis), a sale of the whole holding as the broker rounds it is the complete
// sale, and a sale dated before two booked splits takes its share of each without a box calling a
// split a sale.
#include "engine/posting/stock_splits.h"
#include "posting_test_support.h"

using namespace mv;
using postingtest::Posting;
using postingtest::RowSpec;

namespace {

RowSpec Sale(const QString& date, const QString& qty, const QString& amount) {
    RowSpec s;
    s.code = "sl";
    s.id = "Dep";
    s.date = s.buySold = date;
    s.payee = "Broker";
    s.payNo = 3;
    s.deposit = amount;
    s.account = "ACME Stock";
    s.actNo = 40;
    s.qty = qty;
    s.symbol = "ACME";
    s.capGainActNo = 50;
    return s;
}

RowSpec SplitRow(const QString& date, const QString& marker, const QString& shares) {
    RowSpec s;
    s.code = "by";
    s.id = "Chg";
    s.date = s.buySold = date;
    s.payee = "Broker";
    s.payNo = 3;
    s.charge = "0";
    s.qty = "0";
    s.symbol = "ACME";
    s.marker = marker;
    s.rawQty = shares;
    return s;
}

} // namespace

// Lot 40 holding `held` for `basis` (every month); a sale of `sold`: the basis it takes and what
// the lot keeps. A sale of whole shares is the control.
TEST_P(Posting, ASaleComparesItsSharesAsShares) {
    const struct {
        const char* name;
        double held, basis;
        const char* sold;
        double basisSold, keeps;
    } cases[] = {
        {"3 of 3.3", 3.3, 330, "3", 300, 0.3},
        {"the whole holding as the broker rounds it", 145.96875, 1459.69, "145.9688", 1459.69, 0},
        {"100 of 200 whole shares", 200, 2000, "100", 1000, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBooks();
        testsupport::ScopedPrompter prompter;
        Exec(QString("UPDATE Accounts SET Qty = %1, Tax_Basis = %2, Cost_Basis = %2 WHERE Account_No = 40")
                 .arg(c.held, 0, 'g', 12)
                 .arg(c.basis, 0, 'f', 2));
        QString set = "UPDATE Balances SET ";
        for (int m = 0; m <= 12; ++m)
            set += QString("Balance%1 = %2, Cost%1 = %2, Tax%1 = %2, Qty%1 = %3")
                       .arg(m)
                       .arg(c.basis, 0, 'f', 2)
                       .arg(c.held, 0, 'g', 12) +
                   (m < 12 ? ", " : "");
        Exec(set + " WHERE Account_No = 40");
        const int row = AddRow(Sale("03/20/2004", c.sold, "40.00"));
        const Books before = Snapshot();
        PostTransactions(row, row);
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        ASSERT_EQ(GetTrnCell(ColPost, row), "Posted");
        ExpectBooksFollow(before, {Sold(Sale("03/20/2004", c.sold, "40.00"), c.basisSold)});
        EXPECT_NEAR(Balance(40, 3), c.basis - c.basisSold, 0.005);
        if (c.keeps > 0)
            EXPECT_NEAR(Scalar("SELECT Qty3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), c.keeps, 1e-9);
        else // the lot sold whole is the sale's record: it keeps the shares sold and their basis
            EXPECT_NEAR(Scalar("SELECT Tax_Basis FROM Accounts WHERE Account_No = 40"), c.basisSold, 0.005);
        // The gain: the proceeds less the basis sold (a credit, below zero).
        EXPECT_NEAR(Balance(50, 3) - Balance(50, 2), -(40 - c.basisSold), 0.005);
    }
}

// 33 bought for 330.00 split 1 for 10 (3.3 held), then 3 sold: the sale takes 300.00.
TEST_P(Posting, ASaleOfTheWholeSharesOfAReverseSplitsFractionTakesItsShare) {
    testsupport::ScopedPrompter prompter;
    Exec("UPDATE Accounts SET Qty = 33, Tax_Basis = 330, Cost_Basis = 330 WHERE Account_No = 40");
    QString set = "UPDATE Balances SET ";
    for (int m = 0; m <= 12; ++m)
        set += QString("Balance%1 = 330, Cost%1 = 330, Tax%1 = 330, Qty%1 = 33").arg(m) + (m < 12 ? ", " : "");
    Exec(set + " WHERE Account_No = 40");
    const int split = AddRow(SplitRow("03/10/2004", "<SPLIT> 1/10", "-29.7"));
    ShowSplitRowPlans();
    PostTransactions(split, split);
    ASSERT_EQ(GetTrnCell(ColPost, split), "Posted");
    ASSERT_NEAR(Scalar("SELECT Qty3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 3.3, 1e-9);
    const int sale = AddRow(Sale("03/20/2004", "3", "45.00"));
    const Books before = Snapshot();
    PostTransactions(sale, sale);
    ASSERT_EQ(GetTrnCell(ColPost, sale), "Posted");
    ExpectBooksFollow(before, {Sold(Sale("03/20/2004", "3", "45.00"), 300)}); // 3 of 3.3 held for 330.00
    EXPECT_NEAR(Scalar("SELECT Qty3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 0.3, 1e-9);
    EXPECT_NEAR(Balance(40, 3), 30, 0.005);
    EXPECT_NEAR(Balance(50, 3) - Balance(50, 2), 255, 0.005); // 45.00 for 300.00 of basis
}

// A 2 for 1 of March 10 and a 1 for 10 of March 20 booked (200 -> 400 -> 40); then a sale of 190
// dated March 5. Its shares count both splits (10 left, 20 from March 10, 2 from March 20), as
// the broker holds them; before, its share of the first split was judged before that of the
// second and the sale was refused, the box calling the 1 for 10 "the sale of" 360.
TEST_P(Posting, ASaleBeforeTwoBookedSplitsTakesItsShareOfEach) {
    testsupport::ScopedPrompter prompter;
    for (const auto& [date, marker, shares] : {std::tuple{"03/10/2004", "<SPLIT> 2/1", "200"},
                                               std::tuple{"03/20/2004", "<SPLIT> 1/10", "-360"}}) {
        const int row = AddRow(SplitRow(date, marker, shares));
        ShowSplitRowPlans();
        PostTransactions(row, row);
        ASSERT_EQ(GetTrnCell(ColPost, row), "Posted") << date;
    }
    ASSERT_DOUBLE_EQ(Scalar("SELECT Qty3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 40);
    const int sale = AddRow(Sale("03/05/2004", "190", "1900.00"));
    const Books before = Snapshot();
    PostTransactions(sale, sale);
    for (const auto& box : prompter.Boxes())
        EXPECT_FALSE(box.prompt.contains("the sale of 03/20/2004")) << box.prompt.toStdString();
    ASSERT_EQ(GetTrnCell(ColPost, sale), "Posted") << prompter.LastBox().prompt.toStdString();
    // 190 of the 200 held on March 5 for 2,000.00: no gain.
    ExpectBooksFollow(before, {Sold(Sale("03/05/2004", "190", "1900.00"), 1900)});
    EXPECT_NEAR(Scalar("SELECT Qty3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 2, 1e-9);
    EXPECT_NEAR(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 2, 1e-9);
    double on7 = 200, on15 = 200;
    for (const TrnShareChange& c : TRNSQLShareChangesAfter(2004, 3, QDate(2004, 2, 29), {40})) {
        if (c.day <= QDate(2004, 3, 7)) on7 += c.qty;
        if (c.day <= QDate(2004, 3, 15)) on15 += c.qty;
    }
    EXPECT_NEAR(on7, 10, 1e-9);
    EXPECT_NEAR(on15, 20, 1e-9);
}
