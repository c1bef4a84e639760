// A split changes the lots of its own brokerage account: a household holding ACME in its
// brokerage (journal 5, lot 40, 200 shares) and its IRA (journal 6, lot 41, 40 shares) books
// each account's split into that account's lot alone, once. Two splits of one day apply in turn.
// A fraction paid in cash is a sale of the fraction: the cash in, its share of the basis out, the
// difference a gain or loss; the lot holds the broker's new shares.
#include "accounts/chartwin/chart_data.h"
#include "accounts/chartwin/chart_edits.h"
#include "data/accounts/coa_index.h"
#include "engine/posting/stock_splits.h"
#include "engine/rows/engine_start.h"
#include "posting_test_support.h"

using namespace mv;
using postingtest::Posting;
using postingtest::RowSpec;

namespace {

// A statement's split row of ACME dated `date`: its type (ratio and units) and its shares.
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
    s.capGainActNo = 50;
    return s;
}

} // namespace

class AccountSplit : public Posting {
protected:
    void SetUp() override {
        Posting::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddIra();
    }
    // The IRA's cash (6) and its lot of ACME (41, 40 shares for 400.00); each lot named by a
    // transaction of its own account's journal (of 0.00, in January).
    void AddIra() {
        AddAccount(6, "IRA Cash", 1000, 44);
        AddAccount(41, "ACME IRA", 2701, 7);
        Exec("UPDATE Accounts SET Qty = 40, Tax_Basis = 400, Cost_Basis = 400, Account_Desc = 'ACME', "
             "Date_Acquired = '2002-01-10 00:00:00' WHERE Account_No = 41");
        AddYearRow(41, "400, 400, 400, 40");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 6, 6)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 41, 7)");
        int n = 900;
        for (const auto& [journal, lot] : {std::pair{5, 40}, std::pair{6, 41}}) {
            Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                         "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2004, 1, %2, 0, "
                         "3, '2004-01-05 00:00:00', 1, 0, %2, 1, 0)")
                     .arg(n)
                     .arg(journal));
            Exec(QString("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, Amount, "
                         "Dis_Ptr) VALUES (1, 1, 2004, %1, 1, %2, 0, 0)")
                     .arg(n)
                     .arg(lot));
            ++n;
        }
        LoadActIdx();
    }
    // The engine on the account's journal, its review grid empty.
    void OnJournal(long journal) {
        InitTrnEngine(journal, 3);
        LoadActIdx();
        SetupTrnGrid();
        ReviewGrid().SetMaxRows(0);
        ExistingGrid().SetMaxRows(0);
    }
    // Lot 40 holds `held` ACME for `basis` in every month of 2004.
    void HoldAcme(double held, double basis) {
        Exec(QString("UPDATE Accounts SET Qty = %1, Tax_Basis = %2, Cost_Basis = %2 WHERE Account_No = 40")
                 .arg(held)
                 .arg(basis));
        QString set = "UPDATE Balances SET ";
        for (int m = 0; m <= 12; ++m)
            set += QString("Balance%1 = %2, Cost%1 = %2, Tax%1 = %2, Qty%1 = %3").arg(m).arg(basis).arg(held) +
                   (m < 12 ? ", " : "");
        Exec(set + " WHERE Account_No = 40");
    }
    double Qty(int lot, int month) {
        return Scalar(QString("SELECT Qty%1 FROM Balances WHERE Account_No = %2 AND Yr = 2004").arg(month).arg(lot));
    }
    // Posts one split row of the journal; whether it was booked.
    // What it moves besides shares: a fraction's cash and basis (nothing for most splits).
    bool PostSplit(long journal, const RowSpec& spec, QString* memo = nullptr, const std::vector<Moved>& moved = {}) {
        OnJournal(journal);
        const int row = AddRow(spec);
        ShowSplitRowPlans();
        if (memo) *memo = GetTrnCell(ColMemo, row);
        if (!IsPostChecked(row)) return false;
        const Books before = Snapshot();
        PostTransactions(row, row);
        ExpectBooksFollow(before, moved);
        return GetTrnCell(ColPost, row) == "Posted";
    }
};

MARAVEL_DB_ENGINES(AccountSplit);

// The brokerage's split, in each form a statement gives it, changes lot 40 alone; the IRA's
// lot keeps its 40 shares. Then the IRA's own split doubles its lot once, and lot 40 keeps what
// the brokerage's split gave it.
TEST_P(AccountSplit, EachAccountsSplitChangesItsOwnLotsOnce) {
    const struct {
        const char* name;
        const char* marker;
        const char* shares;
        const char* words; // a broker's line (no ratio): the shares it adds
    } cases[] = {
        {"ratio and units", "<SPLIT> 2/1 units 200>400", "200", ""},
        {"ratio alone", "<SPLIT> 2/1", "200", ""},
        {"shares alone", "", "200", "STOCK SPLIT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBooks();
        AddIra();
        testsupport::ScopedPrompter prompter;
        RowSpec spec = SplitRow("03/15/2004", c.marker, c.shares);
        QString memo;
        OnJournal(5);
        const int row = AddRow(spec);
        if (*c.words) SetTrnCell(ColRawComment, row, c.words);
        SetTrnCell(ColRawSymbol, row, "ACME");
        ShowSplitRowPlans();
        EXPECT_EQ(GetTrnCell(ColMemo, row).toStdString(), "2 for 1: 200 -> 400 shares over 1 lot");
        ASSERT_TRUE(IsPostChecked(row)) << PostRefusalReason(row, true).toStdString();
        Books before = Snapshot();
        PostTransactions(row, row);
        ExpectBooksFollow(before, {}); // shares for no money
        ASSERT_EQ(GetTrnCell(ColPost, row), "Posted") << prompter.LastBox().prompt.toStdString();
        EXPECT_DOUBLE_EQ(Qty(40, 3), 400);
        EXPECT_DOUBLE_EQ(Qty(41, 3), 40);
        EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 41"), 40);
        // The IRA's own split.
        ASSERT_TRUE(PostSplit(6, SplitRow("03/15/2004", "<SPLIT> 2/1 units 40>80", "40"), &memo))
            << memo.toStdString();
        EXPECT_EQ(memo.toStdString(), "2 for 1: 40 -> 80 shares over 1 lot");
        EXPECT_DOUBLE_EQ(Qty(41, 3), 80);
        EXPECT_DOUBLE_EQ(Qty(40, 3), 400);
        EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 400);
        EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 41"), 80);
    }
}

// A buy of the brokerage dated before the IRA's booked split counts no split: the IRA's split
// is not the brokerage's.
TEST_P(AccountSplit, AnotherAccountsSplitIsNotCountedByATradeBeforeIt) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(PostSplit(6, SplitRow("03/15/2004", "<SPLIT> 2/1 units 40>80", "40")));
    OnJournal(5);
    RowSpec buy;
    buy.code = "by";
    buy.id = "Chg";
    buy.date = buy.buySold = "03/10/2004";
    buy.payee = "Broker";
    buy.payNo = 3;
    buy.charge = "100.00";
    buy.account = "ACME Stock";
    buy.actNo = 40;
    buy.qty = "10";
    buy.symbol = "ACME";
    const int row = AddRow(buy);
    const double transactions = Count("Transactions");
    PostTransactions(row, row);
    ASSERT_EQ(GetTrnCell(ColPost, row), "Posted");
    EXPECT_EQ(Count("Transactions"), transactions + 1) << "no share of another account's split";
    EXPECT_DOUBLE_EQ(Qty(40, 3), 210);
    EXPECT_DOUBLE_EQ(Qty(41, 3), 80);
}

// A reverse split that left the IRA no whole share (40 -> 0, all paid in cash) is the books' still:
// a buy of 50 dated before it counts its share of it (50 -> 1). Found no more once its lot's
// memo said 0 shares after, the buy kept its 50 past the split's day.
TEST_P(AccountSplit, ATradeBeforeASplitPaidWhollyInCashCountsItsShareOfIt) {
    testsupport::ScopedPrompter prompter;
    RowSpec split = SplitRow("03/15/2004", "<SPLIT> 1/50 units 40>0", "-40");
    split.id = "Dep";
    split.charge.clear();
    split.deposit = "9.00";
    QString memo;
    // The whole holding is the fraction: 9.00 in for the lot's 400.00 of basis, a loss of 391.00.
    ASSERT_TRUE(PostSplit(6, split, &memo, {{2004, 3, 6, 9.00, {{41, -400}, {50, 391}}}})) << memo.toStdString();
    EXPECT_DOUBLE_EQ(Qty(41, 3), 0);
    OnJournal(6);
    RowSpec buy = SplitRow("03/10/2004", "", "");
    buy.charge = "500.00";
    buy.account = "ACME IRA";
    buy.actNo = 41;
    buy.qty = "50";
    const int row = AddRow(buy);
    const double transactions = Count("Transactions");
    PostTransactions(row, row);
    ASSERT_EQ(GetTrnCell(ColPost, row), "Posted") << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(Count("Transactions"), transactions + 2) << "the buy and its share of the split";
    EXPECT_DOUBLE_EQ(Qty(41, 3), 1);
    EXPECT_DOUBLE_EQ(Qty(40, 3), 200);
}

// Where the statement gives the holding and the account's lots hold other shares, the row comes
// up unticked naming both, and nothing is booked.
// Its holding as the statement gives it (OLDUNITS) or as its ratio and shares give it.
TEST_P(AccountSplit, AStatementsHoldingOtherThanTheLotsLeavesTheRowUnticked) {
    for (const char* marker : {"<SPLIT> 2/1 units 150>300", "<SPLIT> 2/1"}) {
        SCOPED_TRACE(marker);
        testsupport::ScopedPrompter prompter;
        QString memo;
        EXPECT_FALSE(PostSplit(5, SplitRow("03/15/2004", marker, "150"), &memo));
        EXPECT_TRUE(memo.contains("hold 200 shares of ACME")) << memo.toStdString();
        EXPECT_TRUE(memo.contains("holds 150 (-> 300)")) << memo.toStdString();
        EXPECT_DOUBLE_EQ(Qty(40, 3), 200);
        EXPECT_DOUBLE_EQ(Qty(41, 3), 40);
    }
}

// A 2 for 1 and a 1 for 2 of one day: the second takes what the first left (400 -> 200).
TEST_P(AccountSplit, TwoSplitsOfOneDayApplyInTurn) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(PostSplit(5, SplitRow("03/15/2004", "<SPLIT> 2/1 units 200>400", "200")));
    QString memo;
    ASSERT_TRUE(PostSplit(5, SplitRow("03/15/2004", "<SPLIT> 1/2 units 400>200", "-200"), &memo))
        << memo.toStdString();
    EXPECT_EQ(memo.toStdString(), "1 for 2: 400 -> 200 shares over 1 lot");
    for (int m : {3, 4, 12})
        EXPECT_DOUBLE_EQ(Qty(40, m), 200) << m;
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 200);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Cost12 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 2000);
}

// A split whose statement pays a fraction in cash: the lot holds the broker's new shares, the
// cash comes into the journal, the fraction's share of the basis leaves the lot and the gain or
// loss is the difference. A 2 for 1 without a fraction moves no money.
TEST_P(AccountSplit, AFractionPaidInCashIsASaleOfTheFraction) {
    const struct {
        const char* name;
        double held, basis;
        const char* marker;
        const char* shares;
        const char* cash;
        const char* memo;
        double after, basisOut;
    } cases[] = {
        {"1 for 10", 25, 250, "<SPLIT> 1/10 units 25>2", "-23", "11.00",
         "1 for 10: 25 -> 2 shares over 1 lot, 0.5 paid in cash 11.00", 2, 50},
        {"3 for 2", 71, 710, "<SPLIT> 3/2 units 71>106", "35", "30.00",
         "3 for 2: 71 -> 106 shares over 1 lot, 0.5 paid in cash 30.00", 106, 3.33},
        // NEWUNITS short of the ratio with no cash given: the fraction leaves for 0.00.
        {"3 for 2, no cash given", 71, 710, "<SPLIT> 3/2 units 71>106", "35", "",
         "3 for 2: 71 -> 106 shares over 1 lot, 0.5 paid in cash 0.00", 106, 3.33},
        // Whole shares unchanged (1 -> 1): only the fraction's sale is booked.
        {"3 for 2 of 1 share", 1, 10, "<SPLIT> 3/2 units 1>1", "0", "38.29",
         "3 for 2: 1 -> 1 shares over 1 lot, 0.5 paid in cash 38.29", 1, 3.33},
        // NEWUNITS 0: the whole holding is the fraction, all its basis out for the cash.
        {"1 for 10, no whole shares", 4, 40, "<SPLIT> 1/10 units 4>0", "-4", "7.12",
         "1 for 10: 4 -> 0 shares over 1 lot, 0.4 paid in cash 7.12", 0, 40},
        {"2 for 1 whole", 200, 2000, "<SPLIT> 2/1 units 200>400", "200", "", "2 for 1: 200 -> 400 shares over 1 lot",
         400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBooks();
        AddIra();
        testsupport::ScopedPrompter prompter;
        HoldAcme(c.held, c.basis);
        OnJournal(5);
        RowSpec spec = SplitRow("03/15/2004", c.marker, c.shares);
        if (*c.cash) {
            spec.id = "Dep";
            spec.charge.clear();
            spec.deposit = c.cash;
        }
        const int row = AddRow(spec);
        ShowSplitRowPlans();
        EXPECT_EQ(GetTrnCell(ColMemo, row).toStdString(), c.memo);
        ASSERT_TRUE(IsPostChecked(row)) << PostRefusalReason(row, true).toStdString();
        const Books before = Snapshot();
        PostTransactions(row, row);
        ASSERT_EQ(GetTrnCell(ColPost, row), "Posted") << prompter.LastBox().prompt.toStdString();
        // The fraction sold: its cash in, its share of the basis out, the rest a gain.
        const double cash = QString(c.cash).toDouble();
        ExpectBooksFollow(before, {{2004, 3, 5, cash, {{40, -c.basisOut}, {50, c.basisOut - cash}}}});
        EXPECT_DOUBLE_EQ(Qty(40, 3), c.after);
        EXPECT_DOUBLE_EQ(Qty(40, 2), c.held);
        EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), c.after);
        EXPECT_NEAR(Scalar("SELECT Tax_Basis FROM Accounts WHERE Account_No = 40"), c.basis - c.basisOut, 0.005);
        EXPECT_NEAR(Scalar("SELECT Cost12 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), c.basis - c.basisOut,
                    0.005);
        EXPECT_NEAR(Balance(40, 3), c.basis - c.basisOut, 0.005);
        EXPECT_NEAR(Balance(5, 3) - Balance(5, 2), cash, 0.005);
        // The gain (a credit, stored below zero): the cash less the basis out.
        EXPECT_NEAR(Balance(50, 3) - Balance(50, 2), -(cash - c.basisOut), 0.005);
        EXPECT_NEAR(Scalar("SELECT Amount FROM Transactions WHERE Trans_Date >= '2004-03-15'"), cash, 0.005);
        EXPECT_DOUBLE_EQ(Qty(41, 3), 40);
    }
}

// A return of capital and a split paying a fraction in cash of one day take the day in the order
// the books hold them: the fraction's share is of the basis the return left where the return was
// booked first, and the return takes what the split left where the split was. The lot (41 ACME
// for 410.00, 3 for 2 -> 61, 0.5 paid in cash 18.69) ends with its basis as the two leave it,
// never below zero. A sale of the day booked first still comes after the split (its shares are
// not split); a return of the day before counts before the split either way.
// Failed before: a split booked after a return of its day took its fraction's share of the basis
// as the day began (3.33 of a basis the return had taken whole, or of 410.00 where the return
// left 310.00), and the last check refused it.
TEST_P(AccountSplit, AReturnOfCapitalAndASplitOfOneDayTakeTheDayInTheBooksOrder) {
    const struct {
        const char* name;
        const char* order; // the rows posted, in turn: s the split, r the return, x a sale of 10 for
                           // 120.00; two in one Post joined by "+"
        const char* returnDay;
        const char* returned;
        double toLot, fractionOut; // the basis the return took, the fraction's share of the basis
    } cases[] = {
        {"a return beyond the basis, then the split", "r s", "03/15/2004", "591.33", 410, 0},
        {"a return within the basis, then the split", "r s", "03/15/2004", "100.00", 100, 2.52},
        {"a return and the split in one Post", "r+s", "03/15/2004", "591.33", 410, 0},
        {"a sale, a return within the basis, then the split", "x r s", "03/15/2004", "100.00", 100, 2.52},
        {"the split, then a return beyond the basis", "s r", "03/15/2004", "591.33", 406.67, 3.33},
        {"the split, then a return within the basis", "s r", "03/15/2004", "100.00", 100, 3.33},
        {"a return beyond the basis the day before, then the split", "r s", "03/14/2004", "591.33", 410, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBooks();
        AddIra();
        testsupport::ScopedPrompter prompter;
        HoldAcme(41, 410);
        RowSpec split = SplitRow("03/15/2004", "<SPLIT> 3/2 units 41>61", "20");
        split.id = "Dep";
        split.charge.clear();
        split.deposit = "18.69";
        RowSpec returned = SplitRow(c.returnDay, "", "");
        returned.code = "rc";
        returned.id = "Dep";
        returned.charge.clear();
        returned.deposit = c.returned;
        returned.account = "ACME Stock";
        returned.actNo = 40;
        RowSpec sale = returned;
        sale.code = "sl";
        sale.date = sale.buySold = "03/15/2004";
        sale.deposit = "120.00";
        sale.qty = "10";
        const double cash = QString(c.returned).toDouble();
        const std::map<QChar, std::pair<RowSpec, Moved>> rows = {
            {'s', {split, {2004, 3, 5, 18.69, {{40, -c.fractionOut}, {50, c.fractionOut - 18.69}}}}},
            {'r', {returned, {2004, 3, 5, cash, {{40, -c.toLot}, {50, c.toLot - cash}}}}},
            // Its share of the day's 410.00 for 41 (the split and the return after it); its lot
            // account is a new one.
            {'x', {sale, {2004, 3, 5, 120.00, {{40, -100}, {50, -20}}}}},
        };
        double sold = 0;
        bool posted = true;
        for (const QString& post : QString(c.order).split(' ')) {
            OnJournal(5);
            std::vector<Moved> moved;
            int first = 0, last = 0;
            for (const QString& r : post.split('+')) {
                const auto& [spec, move] = rows.at(r.at(0));
                last = AddRow(spec);
                if (!first) first = last;
                moved.push_back(move);
                if (r == "x") sold += 10;
            }
            ShowSplitRowPlans();
            for (int row = first; row <= last; ++row)
                ASSERT_TRUE(IsPostChecked(row)) << PostRefusalReason(row, true).toStdString();
            const Books before = Snapshot();
            prompter.Answer(vb::vbOK);
            PostTransactions(first, last);
            for (int row = first; row <= last; ++row)
                posted = posted && GetTrnCell(ColPost, row) == "Posted";
            if (!posted) {
                ADD_FAILURE() << post.toStdString() << " not posted: " << prompter.LastBox().prompt.toStdString();
                break;
            }
            if (post != "x") ExpectBooksFollow(before, moved);
        }
        if (!posted) continue;
        const double left = 410 - sold * 10 - c.toLot - c.fractionOut;
        EXPECT_DOUBLE_EQ(Qty(40, 3), 61 - sold);
        EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 61 - sold);
        for (const char* column : {"Cost12", "Tax12"})
            EXPECT_NEAR(Scalar(QString("SELECT %1 FROM Balances WHERE Account_No = 40 AND Yr = 2004").arg(column)),
                        left, 0.005)
                << column;
        EXPECT_NEAR(Scalar("SELECT Cost_Basis FROM Accounts WHERE Account_No = 40"), left, 0.005);
        EXPECT_NEAR(Scalar("SELECT Tax_Basis FROM Accounts WHERE Account_No = 40"), left, 0.005);
    }
}

// A return of capital dated before a booked split paying a fraction in cash moves the basis the
// fraction took its share of: refused naming the split, nothing written (a return beyond the basis
// would have left the lot's basis below zero, -3.33). One dated after it is booked.
// Failed before: the return was booked and the split kept its 3.33.
TEST_P(AccountSplit, AReturnOfCapitalBeforeABookedSplitPaidPartlyInCashIsRefusedNamingIt) {
    const struct {
        const char* name;
        const char* day;
        const char* returned;
        const char* says; // "" booked
    } cases[] = {
        {"beyond the basis", "03/14/2004", "591.33", ".00 (41 held)"},
        {"within the basis", "03/10/2004", "100.00", "2.52 (41 held)"},
        {"the day after", "03/16/2004", "591.33", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBooks();
        AddIra();
        testsupport::ScopedPrompter prompter;
        HoldAcme(41, 410);
        RowSpec split = SplitRow("03/15/2004", "<SPLIT> 3/2 units 41>61", "20");
        split.id = "Dep";
        split.charge.clear();
        split.deposit = "18.69";
        ASSERT_TRUE(PostSplit(5, split, nullptr, {{2004, 3, 5, 18.69, {{40, -3.33}, {50, 3.33 - 18.69}}}}));
        const int splitNo = int(Scalar("SELECT MAX(Trans_No) FROM Transactions"));
        OnJournal(5);
        RowSpec returned = SplitRow(c.day, "", "");
        returned.code = "rc";
        returned.id = "Dep";
        returned.charge.clear();
        returned.deposit = c.returned;
        returned.account = "ACME Stock";
        returned.actNo = 40;
        const int row = AddRow(returned);
        const double transactions = Count("Transactions");
        const Books before = Snapshot();
        prompter.Clear();
        prompter.Answer(vb::vbOK);
        PostTransactions(row, row);
        QStringList boxes;
        for (const auto& b : prompter.Boxes())
            boxes << b.prompt;
        const std::string box = boxes.join("\n").toStdString();
        if (!*c.says) {
            EXPECT_EQ(GetTrnCell(ColPost, row), "Posted") << box;
            EXPECT_NEAR(Scalar("SELECT Cost12 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 0, 0.005);
            continue;
        }
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
        EXPECT_NE(box.find(QString("ACME Stock: the split of 03/15/2004 (0.5 paid in cash), transaction %1, is booked "
                                   "after this change and took its share of the basis without it: 3.33 of the cost, "
                                   "where its day's share is now ")
                               .arg(splitNo)
                               .toStdString() +
                           c.says),
                  std::string::npos)
            << box;
        EXPECT_NE(box.find("void that split in the books, book this change, then post the split again"),
                  std::string::npos)
            << box;
        EXPECT_EQ(box.find("last check"), std::string::npos) << box;
        EXPECT_EQ(Count("Transactions"), transactions);
        ExpectBooksFollow(before, {});
        EXPECT_NEAR(Scalar("SELECT Cost12 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 406.67, 0.005);
    }
}

// A Tax typed in the chart for a month from a booked split's on (a value typed counts from its
// month's start) moves the tax basis its fraction paid in cash took its share of: refused naming
// the split, nothing written. Typed for the month after the split's it is written.
// Failed before: it was written, the split keeping its share of the tax basis the lot held without
// it (3.33 where the day's is now 8.13, its gain left at 15.36), the lot's basis off by as much.
TEST_P(AccountSplit, ATaxTypedInTheChartBeforeABookedSplitPaidPartlyInCashIsRefusedNamingIt) {
    const struct {
        const char* name;
        int month;        // typed for
        const char* says; // the split's share of the tax basis then and now ("": written)
    } cases[] = {
        {"February", 2, "3.33 of the tax basis, where its day's share is now 8.13"},
        // (March shows 406.67, after the split: 1,000.00 there opens the month at 1,003.33.)
        {"March, the split's month", 3, "3.33 of the tax basis, where its day's share is now 8.16"},
        {"April", 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBooks();
        AddIra();
        testsupport::ScopedPrompter prompter;
        HoldAcme(41, 410);
        RowSpec split = SplitRow("03/15/2004", "<SPLIT> 3/2 units 41>61", "20");
        split.id = "Dep";
        split.charge.clear();
        split.deposit = "18.69";
        ASSERT_TRUE(PostSplit(5, split, nullptr, {{2004, 3, 5, 18.69, {{40, -3.33}, {50, 3.33 - 18.69}}}}));
        const int splitNo = int(Scalar("SELECT MAX(Trans_No) FROM Transactions"));
        const double transactions = Count("Transactions");
        const Books before = Snapshot();
        // The Tax of the month as the chart shows it, typed as 1,000.00.
        COAIdxArrays chart;
        GRPIDXSQLReadAll(chart);
        const qint32 p = 1; // ACME Stock's chart row
        ASSERT_EQ(chart.Group_No[size_t(p)], 40);
        CurMonthNo = c.month;
        ChartData data;
        LoadAccountInfo(data);
        LoadAccountBalances(data);
        const AccountInfo shown = data.Account(40);
        AccountInfo typed = shown, stored;
        typed.taxBasis = 100000;
        prompter.Clear();
        prompter.Answer(vb::vbOK);
        const ChartEditResult r = ChartWriteAccountValue(chart, p, 21, shown, typed, stored);
        CurMonthNo = 3;
        QStringList boxes;
        for (const auto& b : prompter.Boxes())
            boxes << b.prompt;
        const std::string box = boxes.join("\n").toStdString();
        EXPECT_EQ(Count("Transactions"), transactions);
        if (!*c.says) {
            EXPECT_EQ(int(r), int(ChartEditResult::Done)) << box;
            EXPECT_NEAR(Scalar("SELECT Tax4 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 1000, 0.005);
            EXPECT_NEAR(Scalar("SELECT Tax3 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 406.67, 0.005);
            continue;
        }
        EXPECT_EQ(int(r), int(ChartEditResult::Refused));
        EXPECT_EQ(box, QString("ACME Stock: the split of 03/15/2004 (0.5 paid in cash), transaction %1, is booked "
                               "after this change and took its share of the basis without it: %2 (41 held). To book "
                               "this change, void that split in the books, book this change, then post the split "
                               "again.")
                           .arg(splitNo)
                           .arg(c.says)
                           .toStdString());
        ExpectBooksFollow(before, {});
        EXPECT_NEAR(Scalar("SELECT Tax12 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 406.67, 0.005);
        EXPECT_NEAR(Scalar("SELECT Tax_Basis FROM Accounts WHERE Account_No = 40"), 406.67, 0.005);
    }
}

// A split that keeps the whole shares (21 for 20: 10 -> 10, 0.5 paid in cash) still takes the
// fraction's basis out of the lot: dated before a booked sale of 4 (which took 40.00 of 100.00),
// it would leave that sale's share of the basis wrong, and is refused naming the sale.
TEST_P(AccountSplit, AFractionPaidInCashBeforeABookedSaleIsRefusedNamingTheSale) {
    testsupport::ScopedPrompter prompter;
    HoldAcme(10, 100);
    OnJournal(5);
    RowSpec sale = SplitRow("03/20/2004", "", "");
    sale.code = "sl";
    sale.id = "Dep";
    sale.charge.clear();
    sale.deposit = "60.00";
    sale.account = "ACME Stock";
    sale.actNo = 40;
    sale.qty = "4";
    const int sold = AddRow(sale);
    PostTransactions(sold, sold);
    ASSERT_EQ(GetTrnCell(ColPost, sold), "Posted") << prompter.LastBox().prompt.toStdString();
    ASSERT_DOUBLE_EQ(Qty(40, 3), 6);
    RowSpec split = SplitRow("03/15/2004", "<SPLIT> 21/20 units 10>10", "0");
    split.id = "Dep";
    split.charge.clear();
    split.deposit = "7.00";
    const int row = AddRow(split);
    ShowSplitRowPlans();
    EXPECT_EQ(GetTrnCell(ColMemo, row).toStdString(), "21 for 20: 10 -> 10 shares over 1 lot, 0.5 paid in cash 7.00");
    ASSERT_TRUE(IsPostChecked(row)) << PostRefusalReason(row, true).toStdString();
    const double transactions = Count("Transactions");
    const Books before = Snapshot();
    prompter.Answer(vb::vbOK);
    PostTransactions(row, row);
    ASSERT_FALSE(prompter.Boxes().empty());
    const std::string box = prompter.LastBox().prompt.toStdString();
    EXPECT_NE(box.find("03/20/2004"), std::string::npos) << box;
    EXPECT_NE(box.find("took its share of the basis without it"), std::string::npos) << box;
    EXPECT_EQ(box.find("last check"), std::string::npos) << box;
    EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
    EXPECT_EQ(Count("Transactions"), transactions);
    ExpectBooksFollow(before, {});
    EXPECT_DOUBLE_EQ(Qty(40, 3), 6);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Cost12 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 60);
}

// The brokerage's lot kept by hand (no transaction names it) is the brokerage's still; the IRA's,
// named by the IRA's trade, is not.
TEST_P(AccountSplit, ALotKeptByHandSplitsWithItsAccountAndAnotherAccountsLotDoesNot) {
    testsupport::ScopedPrompter prompter;
    Exec("DELETE FROM Distributions WHERE Trans_No = 900");
    Exec("DELETE FROM Transactions WHERE Trans_No = 900");
    QString memo;
    ASSERT_TRUE(PostSplit(5, SplitRow("03/15/2004", "<SPLIT> 2/1 units 200>400", "200"), &memo)) << memo.toStdString();
    EXPECT_EQ(memo.toStdString(), "2 for 1: 200 -> 400 shares over 1 lot");
    EXPECT_DOUBLE_EQ(Qty(40, 3), 400);
    EXPECT_DOUBLE_EQ(Qty(41, 3), 40);
}

// A split that changed another account's lot inside its unit (past the choice of lots, a fault
// below every check): the unit's last check finds the IRA's lot among the brokerage split's lots,
// names the rule and the lot, and nothing of the split is booked; both lots keep their shares.
// Failed before: both lots were doubled, the IRA's to 80 where its broker holds 40.
TEST_P(AccountSplit, ASplitThatChangedAnotherAccountsLotIsRolledBackAndTold) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    OnJournal(5);
    struct Every {
        Every() { SplitEveryAccountsLots() = true; }
        ~Every() { SplitEveryAccountsLots() = false; }
    } every;
    // The broker's line of the shares it adds, taken over every lot of ACME: 240 -> 480.
    const int row = AddRow(SplitRow("03/15/2004", "", "240"));
    SetTrnCell(ColRawComment, row, "STOCK SPLIT");
    SetTrnCell(ColRawSymbol, row, "ACME");
    ShowSplitRowPlans();
    ASSERT_TRUE(IsPostChecked(row)) << PostRefusalReason(row, true).toStdString();
    const double transactions = Count("Transactions");
    PostTransactions(row, row);
    QStringList boxes;
    for (const auto& b : prompter.Boxes())
        boxes << b.prompt;
    EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
    EXPECT_TRUE(boxes.join("\n").contains(QRegularExpression(
        "the books' last check before saving found that a split changes only its own account's lots does not hold "
        "\\(the split of 03/15/2004 \\(transaction \\d+, journal 5\\) changed account ACME IRA, a lot of journal 6\\)")))
        << boxes.join("\n").toStdString();
    EXPECT_EQ(Count("Transactions"), transactions);
    EXPECT_DOUBLE_EQ(Qty(40, 3), 200);
    EXPECT_DOUBLE_EQ(Qty(41, 3), 40);
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 41"), 40);
}
