// A unit's last check knows what the holdings it touched must hold: the holding as the unit found
// it with the unit's own changes added, from each change's month on, in every month, every later
// year's row and the Accounts row; the shares its transactions move; the sold record a sale made
// holding what that sale took. A wrong amount written inside the unit, one that balances, rolls
// the unit back whole and is told naming the rule and the row. The ordinary roads never reach it.
#include "posting_test_support.h"

#include "engine/record/post_tick.h"
#include "engine/posting/stock_splits.h"

namespace postingtest {
namespace {

const char kLastCheck[] = "the books' last check before saving found that ";

class DerivedHolding : public Posting {
protected:
    void SetUp() override {
        Posting::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        PostingHooks().postMonth = [] { return 2; }; // each row in the month of its date
    }
    void TearDown() override {
        PostingHooks().faultPoint = nullptr;
        SysSettings[41] = 0;
        Posting::TearDown();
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

    // ACME's row of 2005: the 200 shares for 2,000.00 carried into every month.
    void AddLaterYear() {
        QString cols = "INSERT INTO Balances (Entity_No, Account_No, Yr", vals = "VALUES (1, 40, 2005";
        for (int m = 0; m <= 12; ++m) {
            cols += QString(", Balance%1, Cost%1, Tax%1, Qty%1").arg(m);
            vals += ", 2000, 2000, 2000, 200";
        }
        Exec(cols + ") " + vals + ")");
    }

    // Every row of the tables a Post writes, in key order.
    std::string Dump() {
        std::string all;
        const std::pair<const char*, const char*> tables[] = {
            {"Transactions", "Yr, Trans_No"}, {"Distributions", "Yr, Trans_No, Line_No"}, {"Memos", "Yr, Memo_No"},
            {"Balances", "Account_No, Yr"},   {"Accounts", "Account_No"},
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

    // Posts the rows; the boxes the Post shows, joined.
    QString PostAndTell(int first, int last, testsupport::ScopedPrompter& prompter) {
        prompter.Clear();
        prompter.Answer(vb::vbOK);
        PostTransactions(first, last);
        QStringList boxes;
        for (const auto& b : prompter.Boxes())
            boxes << b.prompt;
        return boxes.join("\n");
    }

    double Held(const QString& column, int year = 2004) {
        return Scalar(QString("SELECT %1 FROM Balances WHERE Entity_No = 1 AND Yr = %2 AND Account_No = 40")
                          .arg(column)
                          .arg(year));
    }
};

MARAVEL_DB_ENGINES(DerivedHolding);

// ACME holds 200 for 2,000.00 (and the same in 2005's row); a sale of 100 dated 03/20 for 1,500.00
// takes 1,000.00 of it and makes a sold record of the 100. Inside the unit, after every write of
// the row and every check before its last, one figure is written wrong; each fault balances (no
// line changes). The last check finds each, naming the rule and the row, and nothing of the row is
// booked. Without a fault the row is booked with no box. Failed before: each wrong figure was
// booked, the row told as posted.
TEST_P(DerivedHolding, AWrongFigureThatBalancesIsRolledBackWholeAndTold) {
    const struct Case {
        const char* what;
        const char* fault; // written inside the unit once the row's transaction is written
        const char* says;  // "" none: booked
    } cases[] = {
        {"none", "", ""},
        {"a month's basis",
         "UPDATE Balances SET Tax7 = Tax7 + 10 WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = 40",
         "every month of a holding holds what its changes make it does not hold (account ACME Stock: month 7 of "
         "2004 holds Tax basis 1,010.00 where 1,000.00 (what it held before this unit and this unit's changes make "
         "it))"},
        {"a later year's row left as it was",
         "UPDATE Balances SET Qty0 = 200, Qty1 = 200, Qty2 = 200, Qty3 = 200, Qty4 = 200, Qty5 = 200, Qty6 = 200, "
         "Qty7 = 200, Qty8 = 200, Qty9 = 200, Qty10 = 200, Qty11 = 200, Qty12 = 200 WHERE Entity_No = 1 AND "
         "Yr = 2005 AND Account_No = 40",
         "every month of a holding holds what its changes make it does not hold (account ACME Stock: the opening "
         "of 2005 holds Qty 200 where 100"},
        {"the Accounts row out of step",
         "UPDATE Accounts SET Cost_Basis = Cost_Basis + 25 WHERE Entity_No = 1 AND Account_No = 40",
         "the Accounts row of a holding holds what its changes make it does not hold (account ACME Stock: its "
         "Accounts row holds Cost 1,025.00 where 1,000.00"},
        {"a sold record's basis",
         "UPDATE Accounts SET Tax_Basis = 900 WHERE Entity_No = 1 AND Account_Name LIKE 'ACME Stock_SLD%'",
         "a sold record holds what its sale took from the holding does not hold (the sold record ACME Stock_SLD#1 of "
         "the sale of 03/20/2004 holds Tax basis 900.00 where 1,000.00 (what the sale took))"},
        {"the shares the transaction moves",
         "UPDATE Memos SET Qty = 150 WHERE Entity_No = 1 AND Yr = 2004 AND Memo_Type = 14",
         "a holding's rows move by the shares its transactions move does not hold (account ACME Stock: this unit's "
         "transactions move -150 shares in month 3 of 2004 where its rows took -100)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetBooks();
        PostingHooks().postMonth = [] { return 2; };
        SetPostBatchLimits({1, 1e9}); // the row alone: its writes are sent as they are made
        AddLaterYear();
        testsupport::ScopedPrompter prompter;
        const std::string before = Dump();
        const int sale = AddRow(Trade("sl", "03/20/2004", "1500.00", "100"));
        PostingHooks().faultPoint = [&](const char* point) {
            if (std::string(point) == "transaction" && *c.fault) SQLConn().Execute(c.fault);
        };
        const QString boxes = PostAndTell(sale, sale, prompter);
        PostingHooks().faultPoint = nullptr;
        if (!*c.says) {
            EXPECT_EQ(GetTrnCell(ColPost, sale), "Posted") << boxes.toStdString();
            EXPECT_FALSE(boxes.contains(kLastCheck)) << boxes.toStdString();
            EXPECT_DOUBLE_EQ(Held("Tax12"), 1000);
            EXPECT_DOUBLE_EQ(Held("Qty0", 2005), 100);
            continue;
        }
        EXPECT_NE(GetTrnCell(ColPost, sale), "Posted");
        EXPECT_TRUE(boxes.contains(kLastCheck + QString(c.says))) << boxes.toStdString();
        EXPECT_EQ(Dump(), before) << "nothing of the row is booked";
    }
}

// The ordinary roads, each posted as a user would, one unit after another in date order on one
// holding: a buy, a 2-for-1 split, a return of capital, a sale, shares moved in and out through
// the clearing account, a sale of what is left, all in 2004 with 2005's row kept; none meets the
// last check, and the holding ends as its events make it.
TEST_P(DerivedHolding, TheOrdinaryRoadsPostWithNoBox) {
    AddLaterYear();
    AddAccount(61, "Transfer Clearing", 199, 44);
    Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 61, 6)");
    LoadActIdx();
    SysSettings[41] = 61;
    testsupport::ScopedPrompter prompter;
    RowSpec in = Trade("by", "05/05/2004", "0.00", "20");
    in.marker = "<TRANSFER>";
    RowSpec out = Trade("sl", "05/20/2004", "0.00", "30");
    out.marker = "<TRANSFER>";
    const struct Step {
        const char* what;
        std::function<int()> add;
        double qty12, tax12;
    } steps[] = {
        {"buy", [&] { return AddRow(Trade("by", "02/10/2004", "1000.00", "50")); }, 250, 3000},
        {"split",
         [&] {
             RowSpec split = Trade("by", "03/15/2004", "0", "0");
             split.account.clear();
             split.actNo = 0;
             const int row = AddRow(split);
             SetTrnCell(ColRawComment, row, "STOCK SPLIT");
             SetTrnCell(ColRawQty, row, "250");
             SetTrnCell(ColRawSymbol, row, "ACME");
             ShowSplitRowPlans();
             return row;
         },
         500, 3000},
        {"return of capital", [&] { return AddRow(Trade("rc", "04/01/2004", "100.00", "0")); }, 500, 2900},
        {"sale", [&] { return AddRow(Trade("sl", "04/20/2004", "1500.00", "100")); }, 400, 2320},
        {"shares moved in", [&] {
             const int row = AddRow(in);
             SetTrnCell(ColCharge, row, "116.00");
             return row;
         }, 420, 2436},
        {"shares moved out", [&] { return AddRow(out); }, 390, 2262},
        {"the rest sold", [&] { return AddRow(Trade("sl", "06/10/2004", "4000.00", "390")); }, 390, 2262},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int row = s.add();
        SetPostCheck(row);
        ASSERT_TRUE(IsRowToPost(row)) << PostRefusalReason(row, true).toStdString();
        const QString boxes = PostAndTell(row, row, prompter);
        ASSERT_EQ(GetTrnCell(ColPost, row), "Posted") << boxes.toStdString();
        EXPECT_FALSE(boxes.contains(kLastCheck)) << boxes.toStdString();
        EXPECT_NEAR(Held("Qty12"), s.qty12, 1e-6);
        EXPECT_NEAR(Held("Tax12"), s.tax12, 0.005);
        EXPECT_NEAR(Held("Qty12", 2005), s.qty12, 1e-6);
        EXPECT_NEAR(Held("Tax12", 2005), s.tax12, 0.005);
    }
}

} // namespace
} // namespace postingtest
