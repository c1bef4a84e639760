// A unit's last check re-derives every holding it touched from the account's own events in date
// order: each sale's share of the cost and of the tax basis (its day's, the day's other trades
// counted), its gain line as the proceeds less that basis, each split's fraction paid in cash
// with its share of the basis. A wrong figure written inside the unit that balances rolls it
// back, naming the rule and the row; the ordinary roads never reach it. A change dated before a
// sale booked without it (a Qty, Cost or Tax typed in the chart for an earlier month, a trade on
// an earlier day) is refused naming the sale, never booked leaving that sale's basis as it was.
#include "posting_test_support.h"

#include "accounts/chartwin/chart_data.h"
#include "accounts/chartwin/chart_edits.h"
#include "data/accounts/coa_index.h"
#include "engine/record/post_tick.h"
#include "engine/posting/stock_splits.h"
#include "platform/vb/vb_number.h"

namespace postingtest {
namespace {

const char kLastCheck[] = "the books' last check before saving found that ";

class RederivedLot : public Posting {
protected:
    void SetUp() override {
        Posting::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Reset();
    }
    void TearDown() override {
        PostingHooks().faultPoint = nullptr;
        Posting::TearDown();
    }
    // The books of the fixture (ACME 200 for 2,000.00), each row posted in the month of its date,
    // and an unrealised gain account (45).
    void Reset() {
        ResetBooks();
        PostingHooks().postMonth = [] { return 2; };
        AddAccount(45, "Unrealised Gains", 20500, 0);
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 45, 6)");
        LoadActIdx();
    }
    // ACME's lot held as `qty` for `cost` with a tax basis of `tax`, in every month and its Accounts row.
    void Hold(double qty, double cost, double tax) {
        Exec(QString("UPDATE Accounts SET Qty = %1, Cost_Basis = %2, Tax_Basis = %3 WHERE Account_No = 40")
                 .arg(qty)
                 .arg(cost)
                 .arg(tax));
        QString set = "UPDATE Balances SET ";
        for (int m = 0; m <= 12; ++m)
            set += QString("Balance%1 = %2, Cost%1 = %2, Tax%1 = %3, Qty%1 = %4")
                       .arg(m)
                       .arg(cost)
                       .arg(tax)
                       .arg(qty) +
                   (m < 12 ? ", " : "");
        Exec(set + " WHERE Account_No = 40");
    }

    RowSpec Trade(const QString& code, const QString& date, const QString& amount, const QString& qty) {
        RowSpec s;
        s.code = code;
        const bool in = code == "sl" || code == "rc";
        s.id = in ? "Dep" : "Chg";
        s.date = s.buySold = date;
        s.payee = "Broker";
        s.payNo = 3;
        (in ? s.deposit : s.charge) = amount;
        s.account = "ACME Stock";
        s.actNo = 40;
        s.qty = qty;
        s.symbol = "ACME";
        s.capGainActNo = 50;
        return s;
    }
    // A statement's split of ACME: its type (ratio and units), the shares it gives, its cash.
    int AddSplit(const QString& date, const QString& marker, const QString& shares, const QString& cash) {
        RowSpec s = Trade("by", date, "0", "0");
        s.account.clear();
        s.actNo = 0;
        s.marker = marker;
        s.rawQty = shares;
        if (!cash.isEmpty()) {
            s.id = "Dep";
            s.charge.clear();
            s.deposit = cash;
        }
        const int row = AddRow(s);
        ShowSplitRowPlans();
        return row;
    }

    // Every row of the tables a Post or a chart edit writes, in key order.
    std::string Dump() {
        std::string all;
        const std::pair<const char*, const char*> tables[] = {
            {"Transactions", "Yr, Trans_No"}, {"Distributions", "Yr, Trans_No, Line_No"},
            {"Memos", "Yr, Memo_No"},         {"Balances", "Account_No, Yr"},
            {"Accounts", "Account_No"},
        };
        for (const auto& [table, order] : tables) {
            db::Recordset rs(SQLConn());
            rs.Open(QString("SELECT * FROM %1 WHERE Entity_No = 1 ORDER BY %2").arg(table, order));
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList row;
                for (int i = 0; i < rs.FieldCount(); ++i)
                    row << rs.Value(i).toString();
                all += std::string(table) + ": " + row.join('|').toStdString() + "\n";
            }
        }
        return all;
    }

    // Posts the row alone; the boxes the Post shows, joined.
    QString PostAndTell(int row, testsupport::ScopedPrompter& prompter) {
        prompter.Clear();
        prompter.Answer(vb::vbOK);
        PostTransactions(row, row);
        QStringList boxes;
        for (const auto& b : prompter.Boxes())
            boxes << b.prompt;
        return boxes.join("\n");
    }
    void PostBooked(int row, testsupport::ScopedPrompter& prompter) {
        SetPostCheck(row);
        ASSERT_TRUE(IsRowToPost(row)) << PostRefusalReason(row, true).toStdString();
        const QString boxes = PostAndTell(row, prompter);
        ASSERT_EQ(GetTrnCell(ColPost, row), "Posted") << boxes.toStdString();
        EXPECT_FALSE(boxes.contains(kLastCheck)) << boxes.toStdString();
    }

    double Held(const QString& column) {
        return Scalar(QString("SELECT %1 FROM Balances WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = 40")
                          .arg(column));
    }
};

MARAVEL_DB_ENGINES(RederivedLot);

// The latest transaction's line on an account (its number found at the fault).
QString LineOf(int account) {
    return QString(
               "Entity_No = 1 AND Yr = 2004 AND Account_No = %1 AND Trans_No = (SELECT MAX(Trans_No) FROM "
               "Transactions WHERE Entity_No = 1 AND Yr = 2004)")
        .arg(account);
}

// Inside the unit, once its transaction is written, one figure of a sale or a split is written
// wrong so that every line still balances and every row holds what the unit noted: the lot line
// of a sale on a day of two trades with its gain line, the tax basis the sale's memo holds, the
// gain line of a sale whose cost and tax basis differ against its unrealised line, the cost a
// split's fraction paid in cash took with its gain line. The last check finds each, naming the
// rule and the row, and nothing of the row is booked. Without a fault each row is booked with no
// box. The day's basis a box names is its month's figure less the month's lines as written (the
// wrong line counted). Failed before: each wrong figure was booked, the row told as posted.
TEST_P(RederivedLot, AWrongShareOfTheBasisThatBalancesIsRolledBackWholeAndTold) {
    enum Road { SaleAfterBuy, SaleApartFromTax, SplitWithCash };
    const struct Case {
        const char* what;
        Road road;
        std::vector<QString> faults; // written inside the unit once its transaction is written
        const char* says;            // "" none: booked
    } cases[] = {
        {"a sale on a day of two trades", SaleAfterBuy, {}, ""},
        {"its lot line",
         SaleAfterBuy,
         {"UPDATE Distributions SET Amount = Amount + 100 WHERE " + LineOf(40),
          "UPDATE Distributions SET Amount = Amount - 100 WHERE " + LineOf(50)},
         "each sale takes its day's share of the basis does not hold (account ACME Stock: the sale of "
         "03/20/2004 "
         "(transaction %1) of 100 took 1,100.00 of the cost where its day's share is 1,160.00 (250 held, "
         "2,900.00))"},
        {"its memo's tax basis",
         SaleAfterBuy,
         {"UPDATE Memos SET Tax_Basis = 1100 WHERE Entity_No = 1 AND Yr = 2004 AND Memo_Type = 14"},
         "each sale takes its day's share of the tax basis does not hold (account ACME Stock: the sale of "
         "03/20/2004 (transaction %1) of 100 took 1,100.00 of the tax basis where its day's share is "
         "1,160.00 (250 "
         "held, 2,900.00))"},
        {"a sale whose cost and tax basis differ", SaleApartFromTax, {}, ""},
        {"its gain line",
         SaleApartFromTax,
         {"UPDATE Distributions SET Amount = Amount + 10 WHERE " + LineOf(50),
          "UPDATE Distributions SET Amount = Amount - 10 WHERE " + LineOf(45)},
         "a sale's gain is its proceeds less its basis does not hold (account ACME Stock: the sale of "
         "03/20/2004 "
         "(transaction %1) of 100 has no line of its gain 600.00 (proceeds 1,500.00 less the tax basis "
         "900.00) or "
         "of the cost less the basis 100.00)"},
        {"a split paying a fraction in cash", SplitWithCash, {}, ""},
        {"its fraction's cost",
         SplitWithCash,
         {"UPDATE Distributions SET Amount = Amount - 1 WHERE " + LineOf(40),
          "UPDATE Distributions SET Amount = Amount + 1 WHERE " + LineOf(50)},
         "a fraction paid in cash takes its share of the basis does not hold (account ACME Stock: the split "
         "of "
         "03/15/2004 (transaction %1) took 4.33 of the cost for 0.5 paid in cash where its share is 3.34 (71 "
         "held, "
         "106.5 after the ratio))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        testsupport::ScopedPrompter prompter;
        int row = 0;
        if (c.road == SaleAfterBuy) {
            PostBooked(AddRow(Trade("by", "03/20/2004", "1000.00", "50")), prompter);
            row = AddRow(Trade("sl", "03/20/2004", "1500.00", "100"));
        } else if (c.road == SaleApartFromTax) {
            Hold(200, 2000, 1800);
            row = AddRow(Trade("sl", "03/20/2004", "1500.00", "100"));
            SetTrnCell(ColUnrealActNo, row, "45");
        } else {
            Hold(71, 710, 710);
            row = AddSplit("03/15/2004", "<SPLIT> 3/2 units 71>106", "35", "30.00");
        }
        ASSERT_FALSE(HasFatalFailure());
        SetPostCheck(row);
        ASSERT_TRUE(IsRowToPost(row)) << PostRefusalReason(row, true).toStdString();
        const std::string before = Dump();
        const qint32 transNo = qint32(Scalar("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions")) + 1;
        PostingHooks().faultPoint = [&](const char* point) {
            if (std::string(point) == "transaction")
                for (const QString& f : c.faults)
                    SQLConn().Execute(f);
        };
        const QString boxes = PostAndTell(row, prompter);
        PostingHooks().faultPoint = nullptr;
        if (!*c.says) {
            EXPECT_EQ(GetTrnCell(ColPost, row), "Posted") << boxes.toStdString();
            EXPECT_FALSE(boxes.contains(kLastCheck)) << boxes.toStdString();
            continue;
        }
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
        EXPECT_TRUE(boxes.contains(kLastCheck + QString(c.says).arg(transNo))) << boxes.toStdString();
        EXPECT_EQ(Dump(), before) << "nothing of the row is booked";
    }
}

// A sale's record holds its sale as the lot's own events make it: a part sold makes an account of
// its own; a lot sold whole is its own record, its rows keeping what it sold. Inside the unit, once
// the transaction is written, one figure is written wrong, every line still balancing and every
// row holding what the unit noted: the proceeds of a part's record or of a lot sold whole (its
// gain), the lot line of a sale of the whole lot with its gain line, its memo's tax basis. The
// last check finds each, naming the rule and the row, and nothing is booked; without a fault each
// sale is booked with no box. Failed before: each was booked, the row told as posted (a lot sold
// whole was not re-derived, and a record's proceeds were never compared).
TEST_P(RederivedLot, ASoldRecordHoldsItsSaleAsTheLotsEventsMakeIt) {
    // The account the sale made (its part's record): none of the fixture's.
    const QString made = "Entity_No = 1 AND Account_No NOT IN (5, 20, 30, 40, 45, 50)";
    const struct Case {
        const char* what;
        const char* qty; // of the 200 held for 2,000.00
        std::vector<QString> faults;
        const char* says; // "" none: booked
    } cases[] = {
        {"a part sold", "100", {}, ""},
        {"its record's proceeds",
         "100",
         {"UPDATE Accounts SET Proceeds = Proceeds + 100 WHERE " + made},
         "a sold record holds its sale's shares, basis and proceeds as the holding's events make them does not "
         "hold (the sold record %2 of the sale of 03/20/2004 (transaction %1) holds Proceeds 1,600.00 where "
         "1,500.00 (a gain of 600.00 where 500.00) (its day's share as the events of ACME Stock make it))"},
        {"the lot sold whole", "200", {}, ""},
        {"its record's proceeds",
         "200",
         {"UPDATE Accounts SET Proceeds = Proceeds + 100 WHERE Entity_No = 1 AND Account_No = 40"},
         "a sold record holds its sale's shares, basis and proceeds as the holding's events make them does not "
         "hold (the sold record ACME Stock of the sale of 03/20/2004 (transaction %1) holds Proceeds 1,600.00 "
         "where 1,500.00 (a gain of -400.00 where -500.00)"},
        {"its lot line",
         "200",
         {"UPDATE Distributions SET Amount = Amount + 100 WHERE " + LineOf(40),
          "UPDATE Distributions SET Amount = Amount - 100 WHERE " + LineOf(50)},
         "each sale takes its day's share of the basis does not hold (account ACME Stock: the sale of 03/20/2004 "
         "(transaction %1) of 200 took 1,900.00 of the cost where its day's share is 2,000.00 (200 held, "
         "2,000.00))"},
        {"its memo's tax basis",
         "200",
         {"UPDATE Memos SET Tax_Basis = 1900 WHERE Entity_No = 1 AND Yr = 2004 AND Memo_Type = 14"},
         "each sale takes its day's share of the tax basis does not hold (account ACME Stock: the sale of "
         "03/20/2004 (transaction %1) of 200 took 1,900.00 of the tax basis where its day's share is 2,000.00 "
         "(200 held, 2,000.00))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        testsupport::ScopedPrompter prompter;
        const int row = AddRow(Trade("sl", "03/20/2004", "1500.00", c.qty));
        SetPostCheck(row);
        ASSERT_TRUE(IsRowToPost(row)) << PostRefusalReason(row, true).toStdString();
        const std::string before = Dump();
        const qint32 transNo = qint32(Scalar("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions")) + 1;
        QString record;
        PostingHooks().faultPoint = [&](const char* point) {
            if (std::string(point) != "transaction") return;
            db::Recordset rs(SQLConn());
            rs.Open("SELECT Account_Name FROM Accounts WHERE " + made);
            if (!rs.Eof()) record = rs.Value(0).toString().trimmed();
            for (const QString& f : c.faults)
                SQLConn().Execute(f);
        };
        const QString boxes = PostAndTell(row, prompter);
        PostingHooks().faultPoint = nullptr;
        if (!*c.says) {
            EXPECT_EQ(GetTrnCell(ColPost, row), "Posted") << boxes.toStdString();
            EXPECT_FALSE(boxes.contains(kLastCheck)) << boxes.toStdString();
            continue;
        }
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
        EXPECT_TRUE(boxes.contains(kLastCheck + QString(c.says).arg(transNo).arg(record))) << boxes.toStdString();
        EXPECT_EQ(Dump(), before) << "nothing of the row is booked";
    }
}

// The ordinary roads, each posted as a user would, one unit after another on one holding: a buy
// and a sale of one day, two sales of one day, a 2-for-1 split, a return of capital below the
// basis, sales out of a lot whose cost and tax basis differ, shares moved in and out through the
// clearing account, a 3-for-2 split without a fraction, a 1-for-10 split paying its fraction in
// cash (its tax basis out its own share, not its cost's) and a sale after it in its month, the
// rest sold whole; none meets the last check, and the holding ends as its events
// make it.
TEST_P(RederivedLot, TheOrdinaryRoadsPostWithNoBox) {
    AddAccount(49, "Transfer Clearing", 199, 44);
    Exec("UPDATE AccountIdx SET Index_No = 7 WHERE Entity_No = 1 AND Account_No = 45");
    Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 49, 6)");
    LoadActIdx();
    SysSettings[41] = 49;
    Hold(200, 2000, 1800);
    testsupport::ScopedPrompter prompter;
    // Each sale and split names the unrealised gain account (the lot's cost and tax basis differ).
    const auto unrealised = [&](int row) {
        SetTrnCell(ColUnrealActNo, row, "45");
        return row;
    };
    const auto sale = [&](const QString& date, const QString& amount, const QString& qty) {
        return unrealised(AddRow(Trade("sl", date, amount, qty)));
    };
    RowSpec in = Trade("by", "05/05/2004", "0.00", "20");
    in.marker = "<TRANSFER>";
    RowSpec out = Trade("sl", "05/20/2004", "0.00", "30");
    out.marker = "<TRANSFER>";
    const struct Step {
        const char* what;
        std::function<int()> add;
        double qty12, cost12, tax12;
    } steps[] = {
        {"buy", [&] { return AddRow(Trade("by", "02/10/2004", "1000.00", "50")); }, 250, 3000, 2800},
        {"sale of the buy's day", [&] { return sale("02/10/2004", "700.00", "50"); }, 200, 2400, 2240},
        {"a second sale of that day", [&] { return sale("02/10/2004", "700.00", "40"); }, 160, 1920, 1792},
        {"2 for 1", [&] { return AddSplit("03/15/2004", "<SPLIT> 2/1 units 160>320", "160", ""); }, 320, 1920,
         1792},
        {"return of capital", [&] { return AddRow(Trade("rc", "04/01/2004", "100.00", "0")); }, 320, 1820,
         1692},
        {"sale", [&] { return sale("04/20/2004", "1500.00", "100"); }, 220, 1251.25, 1163.25},
        {"shares moved in",
         [&] {
             const int row = AddRow(in);
             SetTrnCell(ColCharge, row, "116.00");
             return row;
         },
         240, 1367.25, 1279.25},
        {"shares moved out", [&] { return unrealised(AddRow(out)); }, 210, 1196.34, 1119.34},
        {"3 for 2 whole", [&] { return AddSplit("06/15/2004", "<SPLIT> 3/2 units 210>315", "105", ""); }, 315,
         1196.34, 1119.34},
        {"1 for 10 with cash",
         [&] { return unrealised(AddSplit("07/15/2004", "<SPLIT> 1/10 units 315>31", "-284", "12.00")); }, 31,
         1177.35, 1101.57},
        {"a sale in the split's month", [&] { return sale("07/20/2004", "500.00", "10"); }, 21, 797.56,
         746.22},
        {"the rest sold", [&] { return sale("08/10/2004", "4000.00", "21"); }, 21, 797.56, 746.22},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        PostBooked(s.add(), prompter);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NEAR(Held("Qty12"), s.qty12, 1e-6);
        EXPECT_NEAR(Held("Cost12"), s.cost12, 0.015); // a cent of the Post's own rounding of a share
        EXPECT_NEAR(Held("Tax12"), s.tax12, 0.005);
    }
}

// A sale of 100 of 03/20 is booked (200 held for 2,000.00: 1,000.00 of basis). A change dated
// before its day that would change its share is refused naming it and saying what to do, and
// nothing is written: a Qty, Cost or Tax typed in the chart for February, a buy of 03/10 where
// the sale shares its day with another sale. A Qty typed for April (after the sale) is written.
// Failed before: each was written, the sale keeping 1,000.00 where its day's share is another.
TEST_P(RederivedLot, AChangeBeforeABookedSaleIsRefusedNamingIt) {
    const struct Case {
        const char* what;
        int col = 0, month = 0;  // a chart edit: its column and month
        double value = 0;        // money in cents, as the chart's grid holds it
        bool secondSale = false; // a buy of 03/10 posted after two sales of 03/20
        const char* says;        // "" written
    } cases[] = {
        {"Qty typed for February", 22, 2, 250, false, "is now 800.00 and 800.00 (250 held)"},
        {"Cost typed for February", 20, 2, 250000, false, "is now 1,250.00 and 1,000.00 (200 held)"},
        {"Tax typed for February", 21, 2, 160000, false, "is now 1,000.00 and 800.00 (200 held)"},
        {"a buy before a day of two sales", 0, 0, 0, true, "is now 1,333.33 and 1,333.33 (300 held)"},
        {"Qty typed for April", 22, 4, 150, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        testsupport::ScopedPrompter prompter;
        PostBooked(AddRow(Trade("sl", "03/20/2004", "1500.00", "100")), prompter);
        const int saleNo = int(Scalar("SELECT MAX(Trans_No) FROM Transactions"));
        if (c.secondSale) PostBooked(AddRow(Trade("sl", "03/20/2004", "300.00", "20")), prompter);
        ASSERT_FALSE(HasFatalFailure());
        const std::string before = Dump();
        QString box;
        bool written = false;
        if (c.col) {
            CurMonthNo = c.month;
            ChartData data;
            LoadAccountInfo(data);
            LoadAccountBalances(data);
            const AccountInfo shown = data.Account(40);
            AccountInfo typed = shown, stored;
            (c.col == 22 ? typed.qty : c.col == 20 ? typed.costBasis : typed.taxBasis) = c.value;
            COAIdxArrays chart;
            GRPIDXSQLReadAll(chart);
            prompter.Clear();
            prompter.Answer(vb::vbOK);
            written = ChartWriteAccountValue(chart, 1, c.col, shown, typed, stored) == ChartEditResult::Done;
            if (!prompter.Boxes().empty()) box = prompter.LastBox().prompt;
        } else {
            const int buy = AddRow(Trade("by", "03/10/2004", "2000.00", "100"));
            SetPostCheck(buy);
            box = PostAndTell(buy, prompter);
            written = GetTrnCell(ColPost, buy) == "Posted";
        }
        if (!*c.says) {
            EXPECT_TRUE(written) << box.toStdString();
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_FALSE(box.contains(kLastCheck)) << box.toStdString();
        EXPECT_TRUE(
            box.contains(QString("ACME Stock: the sale of 03/20/2004 (100 sold), transaction %1, is booked "
                                 "after this change and took its share of the basis without it: 1,000.00 of "
                                 "the cost and 1,000.00 of the tax basis, where its day's share ")
                             .arg(saleNo)))
            << box.toStdString();
        EXPECT_TRUE(box.contains(c.says)) << box.toStdString();
        EXPECT_TRUE(box.contains("void that sale in the books, book this change, then post the sale again"))
            << box.toStdString();
        EXPECT_EQ(Dump(), before) << "nothing is written";
    }
}

// A return of capital takes its day's basis: one beyond it all of that basis (the rest a gain), one
// within it no more than the day holds. 200 ACME held for 2,000.00; a return of capital of 05/10 is
// booked, then a trade of 03/10 that would change the basis it stood on is refused naming it and
// saying what to do, nothing written: a sale under a return of 1,800.00 (its day's basis now
// 1,000.00: -800.00 left), a buy or a sale under a return of 2,500.00 that took all 2,000.00 and
// booked 500.00 as a gain, a buy under a return of 300.00 all of it a gain (an earlier one took
// the basis to 0.00). A trade that leaves it its basis is booked. Failed before: each was booked,
// the basis left below zero or the gain as it was.
TEST_P(RederivedLot, AChangeBeforeABookedReturnOfCapitalIsRefusedNamingIt) {
    const struct Case {
        const char* what;
        std::vector<const char*> returned; // of 05/01 (an earlier one) and 05/10, in that order
        RowSpec trade;
        const char* says; // "" booked
    } cases[] = {
        {"a sale under a return within the basis", {"1800.00"}, Trade("sl", "03/10/2004", "1500.00", "100"),
         "1,800.00 where its day's basis is now 1,000.00"},
        {"a buy under a return beyond the basis", {"2500.00"}, Trade("by", "03/10/2004", "1500.00", "100"),
         "2,000.00, all of its day's basis then, where its day's basis is now 3,500.00"},
        {"a sale under a return beyond the basis", {"2500.00"}, Trade("sl", "03/10/2004", "600.00", "50"),
         "2,000.00, all of its day's basis then, where its day's basis is now 1,500.00"},
        {"a buy under a return all of it a gain", {"2000.00", "300.00"}, Trade("by", "03/10/2004", "1500.00", "100"),
         ".00, all of its day's basis then, where its day's basis is now 1,500.00"},
        {"a sale leaving a return within the basis its basis", {"500.00"}, Trade("sl", "03/10/2004", "1500.00", "100"),
         ""},
        {"a buy after a return beyond the basis", {"2500.00"}, Trade("by", "06/10/2004", "1500.00", "100"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        testsupport::ScopedPrompter prompter;
        for (size_t i = 0; i < c.returned.size(); ++i)
            PostBooked(
                AddRow(Trade("rc", i + 1 < c.returned.size() ? "05/01/2004" : "05/10/2004", c.returned[i], "0")),
                prompter);
        const int returnNo = int(Scalar("SELECT MAX(Trans_No) FROM Transactions"));
        ASSERT_FALSE(HasFatalFailure());
        const std::string before = Dump();
        const int row = AddRow(c.trade);
        SetPostCheck(row);
        const QString box = PostAndTell(row, prompter);
        if (!*c.says) {
            EXPECT_EQ(GetTrnCell(ColPost, row), "Posted") << box.toStdString();
            EXPECT_TRUE(box.isEmpty()) << box.toStdString();
            continue;
        }
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
        EXPECT_FALSE(box.contains(kLastCheck)) << box.toStdString();
        EXPECT_TRUE(box.contains(QString("ACME Stock: the return of capital of 05/10/2004 (%1), transaction %2, is "
                                         "booked after this change and took its share of the basis without it: ")
                                     .arg(vb::Format(QString(c.returned.back()).toDouble(), "#,##0.00"))
                                     .arg(returnNo)))
            << box.toStdString();
        EXPECT_TRUE(box.contains(c.says)) << box.toStdString();
        EXPECT_TRUE(box.contains("void that return of capital in the books, book this change, then post the return "
                                 "of capital again"))
            << box.toStdString();
        EXPECT_EQ(Dump(), before) << "nothing is written";
    }
}

// A sale dated before a booked sale takes its day's share and leaves the basis per share as it
// was, so the later sale's share stands where no buy lies between them. With a buy between, the
// later sale's share of what is left is another (200 held for 2,000.00, 100 bought 03/07 for
// 3,000.00, 100 sold 03/10 for a share of 1,666.67; 50 sold 03/05 makes it 1,800.00): refused
// naming it, nothing written. Failed before: it was written, the sale keeping 1,666.67.
TEST_P(RederivedLot, ASaleBeforeABookedSaleWithABuyBetweenIsRefusedNamingIt) {
    const struct Case {
        const char* what;
        const char* buyDay; // "" no buy
        bool refused;
    } cases[] = {
        {"a buy between the two sales", "03/07/2004", true},
        {"no buy", "", false},
        {"a buy after the booked sale", "03/15/2004", false},
        {"a buy before the new sale", "03/02/2004", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Hold(200, 2000, 2000);
        testsupport::ScopedPrompter prompter;
        if (*c.buyDay) PostBooked(AddRow(Trade("by", c.buyDay, "3000.00", "100")), prompter);
        PostBooked(AddRow(Trade("sl", "03/10/2004", "2500.00", "100")), prompter);
        const int saleNo = int(Scalar("SELECT MAX(Trans_No) FROM Transactions"));
        ASSERT_FALSE(HasFatalFailure());
        const std::string before = Dump();
        const int row = AddRow(Trade("sl", "03/05/2004", "600.00", "50"));
        SetPostCheck(row);
        const QString box = PostAndTell(row, prompter);
        if (!c.refused) {
            EXPECT_EQ(GetTrnCell(ColPost, row), "Posted") << box.toStdString();
            EXPECT_TRUE(box.isEmpty()) << box.toStdString();
            continue;
        }
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
        EXPECT_FALSE(box.contains(kLastCheck)) << box.toStdString();
        EXPECT_TRUE(
            box.contains(QString("ACME Stock: the sale of 03/10/2004 (100 sold), transaction %1, is booked "
                                 "after this change")
                             .arg(saleNo)))
            << box.toStdString();
        EXPECT_TRUE(box.contains("took its share of the basis without it")) << box.toStdString();
        EXPECT_TRUE(box.contains("void that sale in the books")) << box.toStdString();
        EXPECT_EQ(Dump(), before) << "nothing is written";
    }
}

// A sale at its day's average leaves the basis per share as it was: a later booked sale moves only
// by the cents the sales between rounded, which add up as sales are posted out of date order. 116
// ACME held for 8,589.37; sales of 12/22 (39), 11/27 (55), 09/15 (16) and 11/25 (4) booked in that
// order, each share as the books then stood (12/22's at 2,887.81, its day's share now 2,887.80); a
// sale of 1 of 07/08 then makes it 2,887.79 by rounding alone: booked at 74.05. A return of capital
// of 5.00 of 07/08 moves each later sale's share (12/22's by 4.76): refused naming the first of
// them, nothing written. Failed before: the sale of
// 1 was refused, the 0.02 read as a move of the later sale's share.
TEST_P(RederivedLot, ASaleAtItsDaysAverageIsNotRefusedForTheCentsTheSalesAfterItRounded) {
    const struct Case {
        const char* what;
        RowSpec change;
        bool refused;
    } cases[] = {
        {"a sale of 1 at the day's average", Trade("sl", "07/08/2004", "80.00", "1"), false},
        {"a return of capital of 5.00", Trade("rc", "07/08/2004", "5.00", "0"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Hold(116, 8589.37, 8589.37);
        testsupport::ScopedPrompter prompter;
        const std::pair<const char*, const char*> sales[] = {
            {"12/22/2004", "39"}, {"11/27/2004", "55"}, {"09/15/2004", "16"}, {"11/25/2004", "4"}};
        std::map<QString, int> saleNo;
        for (const auto& [day, qty] : sales) {
            PostBooked(AddRow(Trade("sl", day, "3000.00", qty)), prompter);
            saleNo[day] = int(Scalar("SELECT MAX(Trans_No) FROM Transactions"));
        }
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NEAR(Held("Tax12"), 148.08, 0.005) << "the sales took 2,887.81, 4,072.55, 1,184.74 and 296.19";
        const std::string before = Dump();
        const int row = AddRow(c.change);
        SetPostCheck(row);
        const QString box = PostAndTell(row, prompter);
        if (!c.refused) {
            EXPECT_EQ(GetTrnCell(ColPost, row), "Posted") << box.toStdString();
            EXPECT_TRUE(box.isEmpty()) << box.toStdString();
            EXPECT_NEAR(Held("Tax7"), 8589.37 - 74.05, 0.005) << "the sale took its day's share";
            EXPECT_NEAR(Held("Tax12"), 74.03, 0.005) << "the later sales keep what they took";
            EXPECT_EQ(Held("Qty12"), 1);
            continue;
        }
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
        EXPECT_FALSE(box.contains(kLastCheck)) << box.toStdString();
        EXPECT_TRUE(box.contains(QString("ACME Stock: the sale of 09/15/2004 (16 sold), transaction %1")
                                     .arg(saleNo["09/15/2004"])))
            << box.toStdString();
        EXPECT_TRUE(box.contains("took its share of the basis without it")) << box.toStdString();
        EXPECT_EQ(Dump(), before) << "nothing is written";
    }
}

// A later booked sale may already stand a cent off its day's share, carried by the sales posted
// out of date order before it (each within its own rounding): a sale between at the day's average
// moves it by its own rounding only. 27 ACME held for 7,593.59; the sale of 22 of 12/22 booked
// first (6,187.37), then sales of 1 of 03/10, 02/10 and 01/10 in that order (its share then
// 6,187.38); a sale of 1 of 04/10 makes it 6,187.39: booked. A return of capital of 5.00 of 04/10
// moves it by 4.23: refused naming it, nothing written. Failed before: the sale of 1 was refused,
// its cent of rounding counted with the cent the sale stood off before.
TEST_P(RederivedLot, ASaleBetweenIsNotRefusedForTheCentALaterSaleStoodOffBeforeIt) {
    const struct Case {
        const char* what;
        RowSpec change;
        bool refused;
    } cases[] = {
        {"a sale of 1 at the day's average", Trade("sl", "04/10/2004", "300.00", "1"), false},
        {"a return of capital of 5.00", Trade("rc", "04/10/2004", "5.00", "0"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Hold(27, 7593.59, 7593.59);
        testsupport::ScopedPrompter prompter;
        PostBooked(AddRow(Trade("sl", "12/22/2004", "6000.00", "22")), prompter);
        const int saleNo = int(Scalar("SELECT MAX(Trans_No) FROM Transactions"));
        for (const char* day : {"03/10/2004", "02/10/2004", "01/10/2004"})
            PostBooked(AddRow(Trade("sl", day, "300.00", "1")), prompter);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NEAR(Held("Tax12") + 3 * 281.24, 7593.59 - 6187.37, 0.035) << "the sales took their shares";
        const std::string before = Dump();
        const int row = AddRow(c.change);
        SetPostCheck(row);
        const QString box = PostAndTell(row, prompter);
        if (!c.refused) {
            EXPECT_EQ(GetTrnCell(ColPost, row), "Posted") << box.toStdString();
            EXPECT_TRUE(box.isEmpty()) << box.toStdString();
            EXPECT_EQ(Held("Qty12"), 1);
            continue;
        }
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
        EXPECT_FALSE(box.contains(kLastCheck)) << box.toStdString();
        EXPECT_TRUE(box.contains(QString("ACME Stock: the sale of 12/22/2004 (22 sold), transaction %1").arg(saleNo)))
            << box.toStdString();
        EXPECT_TRUE(box.contains("took its share of the basis without it")) << box.toStdString();
        EXPECT_EQ(Dump(), before) << "nothing is written";
    }
}

// The trades of a sale's day posted in one Post keep the statement's order. A buy of its day
// posted in a later Post may have come before or after it: where a buy of the day is already
// counted before the sale (200 held for 2,000.00, 100 bought 03/20 for 3,000.00, 100 sold 03/20
// taking 1,666.67), a later buy of 03/20 is counted before it too, and the share it moves is
// refused naming the sale, nothing written. A later buy where the sale is its day's first, and the
// three trades in one Post (in one database transaction or a unit each), are booked; so is a later
// buy of 01/01 at another price posted into the year's start, where a sale of 01/01 booked in
// January is its day's first. Failed before: the later buy was booked after the sale, the sale
// keeping 1,666.67 where its day's share is 1,500.00; the buy into the year's start was refused,
// the year's start read as a day before January's first.
TEST_P(RederivedLot, ABuyPostedAfterASaleOfItsDayCountsBeforeItWhereTheDaysBuysDo) {
    const struct Case {
        const char* what;
        bool firstBuy;  // a buy of 03/20 posted before the sale
        bool onePost;   // the buy, the sale and the later buy in one Post
        bool refused;
        bool yearStart = false; // the later buy posted into the year's start (month 0)
    } cases[] = {
        {"a later buy where a buy came before the sale", true, false, true},
        {"a later buy where the sale is its day's first", false, false, false},
        {"a later buy into the year's start where the sale is its day's first", false, false, false, true},
        {"the three trades in one Post", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        testsupport::ScopedPrompter prompter;
        const RowSpec buy = Trade("by", "03/20/2004", "3000.00", "100"),
                      sale = Trade("sl", c.yearStart ? "01/01/2004" : "03/20/2004", "2500.00", "100"),
                      later = Trade("by", c.yearStart ? "01/01/2004" : "03/20/2004", c.yearStart ? "3000.00" : "1000.00",
                                    "100");
        const double share = c.firstBuy ? 1666.67 : 1000.00;
        if (c.onePost) {
            // Booked in one database transaction, or each row in a unit of its own.
            for (const int batch : {100, 1}) {
                SCOPED_TRACE(batch);
                Reset();
                SetPostBatchLimits({batch, 1e9});
                const int first = AddRow(buy);
                AddRow(sale);
                const int last = AddRow(later);
                for (int r = first; r <= last; ++r)
                    SetPostCheck(r);
                prompter.Clear();
                prompter.Answer(vb::vbOK);
                PostTransactions(first, last);
                SetPostBatchLimits({100, 1e9});
                for (int r = first; r <= last; ++r)
                    EXPECT_EQ(GetTrnCell(ColPost, r), "Posted") << r;
                EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
                EXPECT_NEAR(Scalar("SELECT Tax_Basis FROM Accounts WHERE Entity_No = 1 AND Account_No = 40"),
                            2000 + 3000 + 1000 - share, 0.005);
            }
            continue;
        }
        if (c.firstBuy) PostBooked(AddRow(buy), prompter);
        PostBooked(AddRow(sale), prompter);
        const int saleNo = int(Scalar("SELECT MAX(Trans_No) FROM Transactions"));
        ASSERT_FALSE(HasFatalFailure());
        const std::string before = Dump();
        if (c.yearStart) {
            PostingHooks().postMonth = [] { return 1; };
            CurMonthNo = 0;
            SetPostMonthNo(0);
        }
        const int row = AddRow(later);
        SetPostCheck(row);
        const QString box = PostAndTell(row, prompter);
        if (c.yearStart)
            EXPECT_EQ(Scalar("SELECT Mth FROM Transactions WHERE Entity_No = 1 AND Yr = 2004 AND Trans_No = "
                             "(SELECT MAX(Trans_No) FROM Transactions)"),
                      0)
                << "posted into the year's start";
        if (!c.refused) {
            EXPECT_EQ(GetTrnCell(ColPost, row), "Posted") << box.toStdString();
            EXPECT_TRUE(box.isEmpty()) << box.toStdString();
            EXPECT_NEAR(Scalar("SELECT Tax_Basis FROM Accounts WHERE Entity_No = 1 AND Account_No = 40"),
                        2000 - share + (c.yearStart ? 3000 : 1000) + (c.firstBuy ? 3000 : 0), 0.005);
            continue;
        }
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
        EXPECT_FALSE(box.contains(kLastCheck)) << box.toStdString();
        EXPECT_TRUE(box.contains(QString("ACME Stock: the sale of 03/20/2004 (100 sold), transaction %1, is booked "
                                         "after this change and took its share of the basis without it: 1,666.67 of "
                                         "the cost and 1,666.67 of the tax basis, where its day's share is now "
                                         "1,500.00 and 1,500.00 (400 held)")
                                     .arg(saleNo)))
            << box.toStdString();
        EXPECT_EQ(Dump(), before) << "nothing is written";
    }
}

} // namespace
} // namespace postingtest
