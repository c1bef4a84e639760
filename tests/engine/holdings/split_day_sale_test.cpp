// A split applies to what each lot held as its day began, and a trade of that day counts after
// it. A sale of all the lot held, booked on the split's day while a later buy keeps the lot,
// leaves the day holding nothing: a reverse split of that day would take it below zero (no
// short position is opened by a split) and is refused whole; a split of more shares is booked.
#include "engine/posting/stock_splits.h"
#include "posting_test_support.h"

using namespace mv;
using postingtest::Posting;
using postingtest::RowSpec;

namespace {

RowSpec Trade(const QString& code, const QString& date, const QString& amount, const QString& qty) {
    RowSpec s;
    s.code = code;
    s.id = code == "sl" ? "Dep" : "Chg";
    s.date = s.buySold = date;
    s.payee = "Broker";
    s.payNo = 3;
    (code == "sl" ? s.deposit : s.charge) = amount;
    s.account = "ACME Stock";
    s.actNo = 40;
    s.qty = qty;
    s.symbol = "ACME";
    s.capGainActNo = 50;
    return s;
}

} // namespace

TEST_P(Posting, AReverseSplitOnTheDayOfASaleOfAllTheLotHeldIsRefused) {
    const struct {
        const char* words;
        const char* shares;
        bool booked;
        double march; // the lot's shares in March after the split's Post
    } cases[] = {
        {"REVERSE SPLIT", "180", false, 14}, // 200 -> 20 as the day began, 200 sold that day
        {"STOCK SPLIT", "200", true, 214},   // 200 -> 400, 200 sold, 14 bought later
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        ResetBooks();
        ReviewGrid().SetMaxRows(0);
        testsupport::ScopedPrompter prompter;
        // 14 bought on March 25 keep the lot; all its 200 sold on March 15 are a part of it.
        AddRow(Trade("by", "03/25/2004", "150.00", "14"));
        AddRow(Trade("sl", "03/15/2004", "1800.00", "200"));
        PostTransactions(1, 2);
        ASSERT_EQ(GetTrnCell(ColPost, 1), "Posted");
        ASSERT_EQ(GetTrnCell(ColPost, 2), "Posted");
        ASSERT_DOUBLE_EQ(Scalar("SELECT Qty3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 14);
        RowSpec split = Trade("by", "03/15/2004", "0", "0");
        split.account.clear();
        split.actNo = 0;
        const int row = AddRow(split);
        SetTrnCell(ColRawComment, row, c.words);
        SetTrnCell(ColRawQty, row, c.shares);
        SetTrnCell(ColRawSymbol, row, "ACME");
        ShowSplitRowPlans();
        ASSERT_TRUE(IsPostChecked(row)) << PostRefusalReason(row, true).toStdString();
        const double transactions = Count("Transactions");
        if (!c.booked) prompter.Answer(vb::vbOK);
        PostTransactions(row, row);
        EXPECT_EQ(GetTrnCell(ColPost, row) == "Posted", c.booked);
        EXPECT_EQ(Count("Transactions"), transactions + (c.booked ? 1 : 0));
        if (!c.booked) {
            ASSERT_FALSE(prompter.Boxes().empty());
            EXPECT_TRUE(prompter.LastBox().prompt.contains("03/15/2004")) << prompter.LastBox().prompt.toStdString();
        }
        for (int m = 3; m <= 12; ++m)
            EXPECT_DOUBLE_EQ(Scalar(QString("SELECT Qty%1 FROM Balances WHERE Account_No = 40 AND Yr = 2004").arg(m)),
                             c.march)
                << "month " << m;
        EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), c.march);
    }
}
