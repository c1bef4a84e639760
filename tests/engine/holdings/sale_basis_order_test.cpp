// A sale takes its day's share of the basis whatever order the rows are posted in. ACME holds 200
// for 2,000.00. A buy, a return of capital or a split dated before a booked sale would leave that
// sale's share of the basis as the books held it without them: each is refused, naming the sale
// and what to do; posted in date order the sale takes its share of what they made. Past the gate
// (a fault below it) the unit's last check re-derives the sale's share and rolls the unit back.
// A return of capital beyond the basis takes it to zero and books the rest as a capital gain (or is
// refused where no gain account is known), and shares moved out with no transfer clearing account
// are refused: the basis never goes below zero, and shares still owned are never a loss.
#include "posting_test_support.h"

#include "engine/holdings/holding_gate.h"
#include "engine/record/post_tick.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/security_positions.h"
#include "engine/rows/split_rows.h"
#include "engine/posting/stock_splits.h"
#include "engine/posting/transfer_rows.h"

#include <map>

namespace postingtest {
namespace {

class SaleBasis : public Posting {
protected:
    void SetUp() override {
        Posting::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        PostingHooks().postMonth = [] { return 2; }; // each row in the month of its date
    }
    void TearDown() override {
        SkipDayJudgement() = false;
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

    // A 2-for-1 split of ACME as the statement's reader gives it: the shares it adds to what is held.
    int AddSplit(const QString& date, const QString& given) {
        RowSpec split = Trade("by", date, "0", "0");
        split.account.clear();
        split.actNo = 0;
        const int row = AddRow(split);
        SetTrnCell(ColRawComment, row, "STOCK SPLIT");
        SetTrnCell(ColRawQty, row, given);
        SetTrnCell(ColRawSymbol, row, "ACME");
        ShowSplitRowPlans();
        return row;
    }

    // The split's: the shares held on its day, which it doubles.
    int AddChange(const QString& kind, const QString& date, const QString& held = "200") {
        if (kind == "split") return AddSplit(date, held);
        if (kind == "buy") return AddRow(Trade("by", date, "600.00", "50"));
        return AddRow(Trade("rc", date, "20.00", "0"));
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

    double Held(const QString& column) {
        return Scalar(QString("SELECT %1 FROM Balances WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = 40").arg(column));
    }

    // The cost the sale booked with its shares: what its line takes off the lot.
    double SaleShare(qint32 transNo) {
        return -Scalar(QString("SELECT SUM(Amount) FROM Distributions WHERE Entity_No = 1 AND Yr = 2004 AND "
                               "Trans_No = %1 AND Account_No = 40")
                           .arg(transNo));
    }
};

// A sale of 100 dated 03/20 is booked (1,000.00 of basis); then a change dated 03/10 is posted.
// Refused whole, naming the sale and what to do; the books as the sale left them. Failed before:
// each was booked and the sale kept 1,000.00 where its day's share is 1,040.00 (the buy), 990.00
// (the return of capital) or 500.00 (the split).
TEST_P(SaleBasis, AChangeDatedBeforeABookedSaleIsRefusedNamingTheSale) {
    for (const QString kind : {"buy", "return of capital", "split"}) {
        SCOPED_TRACE(kind.toStdString());
        ResetBooks();
        PostingHooks().postMonth = [] { return 2; };
        testsupport::ScopedPrompter prompter;
        const int sale = AddRow(Trade("sl", "03/20/2004", "1500.00", "100"));
        PostTransactions(sale, sale);
        ASSERT_EQ(GetTrnCell(ColPost, sale), "Posted");
        const qint32 saleNo = LastPostedTransNo();
        const double transactions = Count("Transactions"), accounts = Count("Accounts");
        const int row = AddChange(kind, "03/10/2004");
        const QString boxes = PostAndTell(row, row, prompter);
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
        EXPECT_TRUE(boxes.contains(QString("account ACME Stock: the sale of 03/20/2004 (100 sold), transaction %1, "
                                           "is booked after this change's day (03/10/2004) and took its share of "
                                           "the basis without it. To post this row, void that sale in the books, "
                                           "post this row, then post the sale again")
                                       .arg(saleNo)))
            << boxes.toStdString();
        EXPECT_EQ(Count("Transactions"), transactions);
        EXPECT_EQ(Count("Accounts"), accounts);
        EXPECT_DOUBLE_EQ(Held("Qty12"), 100);
        EXPECT_DOUBLE_EQ(Held("Cost12"), 1000);
        EXPECT_DOUBLE_EQ(SaleShare(saleNo), 1000);
    }
}

// The same changes posted first (dated before the sale), or dated after the booked sale: booked,
// and the sale takes its day's share of what they made. Controls of the refusal above.
TEST_P(SaleBasis, AChangeBeforeTheSaleInPostingOrderOrAfterItsDayIsBooked) {
    const struct Case {
        const char* kind;
        bool changeFirst; // posted before the sale (dated 03/10), else after it (dated 03/25)
        double share;     // the sale's share of the basis
        double qty12, cost12;
    } cases[] = {
        {"buy", true, 1040, 150, 1560},  {"return of capital", true, 990, 100, 990},
        {"split", true, 500, 300, 1500}, {"buy", false, 1000, 150, 1600},
        {"return of capital", false, 1000, 100, 980}, {"split", false, 1000, 200, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << (c.changeFirst ? " posted first" : " dated after the sale"));
        ResetBooks();
        PostingHooks().postMonth = [] { return 2; };
        testsupport::ScopedPrompter prompter;
        qint32 saleNo = 0;
        const auto postSale = [&] {
            const int sale = AddRow(Trade("sl", "03/20/2004", "1500.00", "100"));
            const QString boxes = PostAndTell(sale, sale, prompter);
            ASSERT_EQ(GetTrnCell(ColPost, sale), "Posted") << boxes.toStdString();
            saleNo = LastPostedTransNo();
        };
        const auto postChange = [&] {
            const int row = AddChange(c.kind, c.changeFirst ? "03/10/2004" : "03/25/2004", c.changeFirst ? "200" : "100");
            const QString boxes = PostAndTell(row, row, prompter);
            ASSERT_EQ(GetTrnCell(ColPost, row), "Posted") << boxes.toStdString();
        };
        if (c.changeFirst) {
            ASSERT_NO_FATAL_FAILURE(postChange());
            ASSERT_NO_FATAL_FAILURE(postSale());
        } else {
            ASSERT_NO_FATAL_FAILURE(postSale());
            ASSERT_NO_FATAL_FAILURE(postChange());
        }
        EXPECT_NEAR(SaleShare(saleNo), c.share, 0.005);
        EXPECT_DOUBLE_EQ(Held("Qty12"), c.qty12);
        EXPECT_NEAR(Held("Cost12"), c.cost12, 0.005);
    }
}

// Past the day's gate (a fault below it) the change dated before the booked sale is written; the
// unit's last check re-derives the sale's share from the lot's own events and finds it wrong: the
// unit is rolled back whole and told, naming the rule and the sale. Failed before: the check
// asked only that the lines balance and that no day pass zero, and booked each.
TEST_P(SaleBasis, ASaleLeftWithAShareThatIsNotItsDaysIsFoundByTheLastCheck) {
    const struct Case {
        const char* kind;
        const char* says;
    } cases[] = {
        {"buy", "took 1,000.00 of the basis where its day's share is 1,040.00 (250 held, 2,600.00)"},
        {"return of capital", "took 1,000.00 of the basis where its day's share is 990.00 (200 held, 1,980.00)"},
        {"split", "took 1,000.00 of the basis where its day's share is 500.00 (400 held, 2,000.00)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ResetBooks();
        PostingHooks().postMonth = [] { return 2; };
        testsupport::ScopedPrompter prompter;
        const int sale = AddRow(Trade("sl", "03/20/2004", "1500.00", "100"));
        PostTransactions(sale, sale);
        ASSERT_EQ(GetTrnCell(ColPost, sale), "Posted");
        const qint32 saleNo = LastPostedTransNo();
        const double transactions = Count("Transactions");
        const int row = AddChange(c.kind, "03/10/2004");
        SkipDayJudgement() = true;
        const QString boxes = PostAndTell(row, row, prompter);
        SkipDayJudgement() = false;
        EXPECT_NE(GetTrnCell(ColPost, row), "Posted");
        EXPECT_TRUE(boxes.contains(QString("the books' last check before saving found that each sale takes its "
                                           "day's share of the basis does not hold (account ACME Stock: the sale "
                                           "of 03/20/2004 (100 sold, transaction %1) ")
                                       .arg(saleNo) +
                                   c.says))
            << boxes.toStdString();
        EXPECT_EQ(Count("Transactions"), transactions);
        EXPECT_DOUBLE_EQ(Held("Qty12"), 100);
        EXPECT_DOUBLE_EQ(Held("Cost12"), 1000);
    }
}

// A return of capital of more than the basis its day holds, the row naming a gain account: the
// basis goes to 0.00 and the part beyond it is booked to that account as a capital gain. With no
// gain account (the row's nor the entity's): refused naming the part beyond it; past the gate, the
// last check finds the basis below zero. One up to the basis is booked whole. Failed before:
// 2,300.00 took Cost and Tax to -300.00 with no word, then was refused even with a gain account.
TEST_P(SaleBasis, AReturnOfCapitalBeyondTheBasisBooksTheExcessAsAGain) {
    const struct Case {
        const char* amount;
        long gainAct; // the row's gain account (0: none, and none set for the entity)
        bool skipGate;
        const char* says; // "" booked
        double tax12, gain;
    } cases[] = {
        {"2300.00", 50, false, "", 0, 300},
        {"2300.00", 0, false,
         "account ACME Stock: the return of capital of 2,300.00 is more than the basis of 2,000.00 held on 03/10/2004: "
         "the 300.00 beyond it is a capital gain",
         2000, 0},
        {"2300.00", 0, true,
         "the books' last check before saving found that a return of capital takes the basis to zero at most does "
         "not hold (account ACME Stock: -300.00 of basis held on 03/10/2004 after it)",
         2000, 0},
        {"2000.00", 50, false, "", 0, 0},
        {"300.00", 50, false, "", 1700, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " gain account " << c.gainAct
                                        << (c.skipGate ? " past the gate" : ""));
        ResetBooks();
        PostingHooks().postMonth = [] { return 2; };
        const short shortTerm = SysSettings[63], longTerm = SysSettings[64];
        if (c.gainAct == 0) SysSettings[63] = SysSettings[64] = 0;
        testsupport::ScopedPrompter prompter;
        const double transactions = Count("Transactions");
        RowSpec spec = Trade("rc", "03/10/2004", c.amount, "0");
        spec.capGainActNo = c.gainAct;
        const int row = AddRow(spec);
        SkipDayJudgement() = c.skipGate;
        const QString boxes = PostAndTell(row, row, prompter);
        SkipDayJudgement() = false;
        SysSettings[63] = shortTerm;
        SysSettings[64] = longTerm;
        const bool booked = QString(c.says).isEmpty();
        EXPECT_EQ(GetTrnCell(ColPost, row) == "Posted", booked) << boxes.toStdString();
        if (!booked) EXPECT_TRUE(boxes.contains(c.says)) << boxes.toStdString();
        EXPECT_EQ(Count("Transactions"), transactions + (booked ? 1 : 0));
        EXPECT_DOUBLE_EQ(Held("Tax12"), c.tax12);
        EXPECT_DOUBLE_EQ(Held("Cost12"), c.tax12);
        EXPECT_DOUBLE_EQ(Scalar("SELECT Tax_Basis FROM Accounts WHERE Entity_No = 1 AND Account_No = 40"),
                         c.tax12);
        EXPECT_NEAR(Scalar("SELECT COALESCE(SUM(Amount), 0) FROM Distributions WHERE Entity_No = 1 AND Yr = 2004 AND "
                           "Account_No = 50"),
                    -c.gain, 0.001);
    }
}

// 50 ACME moved out to another broker for no cash. With no transfer clearing account the row comes
// up unticked saying one is needed (as shares moved in do), and a Post books nothing: no loss for
// shares the household still owns. With one, the basis goes to it. Failed before: ticked, and
// 500.00 booked as a capital loss.
TEST_P(SaleBasis, SharesMovedOutWithoutAClearingAccountAreNotBookedAsALoss) {
    for (const bool clearing : {false, true}) {
        SCOPED_TRACE(clearing ? "a clearing account" : "no clearing account");
        ResetBooks();
        PostingHooks().postMonth = [] { return 2; };
        if (clearing) {
            AddAccount(61, "Transfer Clearing", 199, 44);
            Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 61, 6)");
            LoadActIdx();
        }
        SysSettings[41] = clearing ? 61 : 0;
        testsupport::ScopedPrompter prompter;
        RowSpec out = Trade("sl", "03/10/2004", "0.00", "50");
        out.marker = "<TRANSFER>";
        const double transactions = Count("Transactions");
        const int row = AddRow(out);
        SetPostCheck(row); // as the statement's load ticks its rows
        EXPECT_EQ(IsRowToPost(row), clearing) << PostRefusalReason(row, true).toStdString();
        if (!clearing)
            EXPECT_EQ(PostRefusalReason(row, true).toStdString(),
                      "shares transferred out move no cash, and no transfer clearing account is set to take their "
                      "basis (set the entity's transfer clearing account)");
        // Ticked all the same (a clearing account named and taken away again): the Post refuses it.
        CheckPostRow(row);
        const QString boxes = PostAndTell(row, row, prompter);
        if (!clearing) EXPECT_TRUE(boxes.contains("no transfer clearing account is set")) << boxes.toStdString();
        EXPECT_EQ(GetTrnCell(ColPost, row) == "Posted", clearing);
        EXPECT_EQ(Count("Transactions"), transactions + (clearing ? 1 : 0));
        EXPECT_DOUBLE_EQ(Held("Qty12"), clearing ? 150 : 200);
        EXPECT_DOUBLE_EQ(Balance(50, 12), 0) << "no capital gain or loss";
        if (clearing) EXPECT_DOUBLE_EQ(Balance(61, 12), 500);
    }
}

// A split row showing the name of a lot the books lack ("ACME 03-15-2004"), posted with the
// account made for a named new security: the split books into the lots of its security, and no
// account is made for the name. Failed before: an empty account "ACME 03-15-2004" (Qty 0) was made.
TEST_P(SaleBasis, ASplitsPostMakesNoAccountForTheNameItsRowShows) {
    PostingHooks().autoFillSecName = [] { return true; };
    PostingHooks().addSectoCOA = [] { return 2; };
    testsupport::ScopedPrompter prompter;
    const double accounts = Count("Accounts");
    const int row = AddSplit("03/15/2004", "200");
    SetTrnCell(ColAccount, row, "ACME 03-15-2004");
    ReviewGrid().SetCellRaw(ColActNo, row, "");
    const QString boxes = PostAndTell(row, row, prompter);
    EXPECT_EQ(GetTrnCell(ColPost, row), "Posted") << boxes.toStdString();
    EXPECT_EQ(Count("Accounts"), accounts);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name LIKE 'ACME 03-15%'"), 0);
    EXPECT_DOUBLE_EQ(Held("Qty3"), 400);
}

// Rows whose Symbol cell is empty, the statement naming the security only in its own cells: a buy
// into a new account and a sale of part of ACME. The account the buy makes and the lot the sale
// makes carry the security's name as their description (what the suite's price import finds a
// lot by). Failed before: both carried ",".
TEST_P(SaleBasis, LotsThePostMakesCarryTheSecuritysName) {
    testsupport::ScopedPrompter prompter;
    AddAccount(45, "Zeta 03-12-2004", 2701, 7);
    Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 45, 6)");
    Exec("UPDATE AccountIdx SET Account_No = 6 WHERE Entity_No = 1 AND Index_No = 0");
    LoadActIdx();
    RowSpec buy = Trade("by", "03/12/2004", "500.00", "10");
    buy.account = "Zeta 03-12-2004";
    buy.actNo = 45;
    buy.symbol.clear();
    const int bought = AddRow(buy);
    SetTrnCell(ColRawCusip, bought, "989701107");
    RowSpec sale = Trade("sl", "03/20/2004", "1500.00", "100");
    sale.symbol.clear();
    const int sold = AddRow(sale);
    const double accounts = Count("Accounts");
    const QString boxes = PostAndTell(bought, sold, prompter);
    ASSERT_EQ(GetTrnCell(ColPost, bought), "Posted") << boxes.toStdString();
    ASSERT_EQ(GetTrnCell(ColPost, sold), "Posted") << boxes.toStdString();
    EXPECT_EQ(Count("Accounts"), accounts + 1) << "the sold lot";
    db::Recordset rs(SQLConn());
    rs.Open("SELECT Account_No, Account_Desc FROM Accounts WHERE Entity_No = 1 AND Account_No NOT IN (5, 20, 30, 40, "
            "50) ORDER BY Account_No");
    std::map<int, QString> desc;
    for (; !rs.Eof(); rs.MoveNext())
        desc[rs.Value(0).toInt()] = rs.Value(1).toString().trimmed();
    ASSERT_EQ(desc.size(), 2u);
    EXPECT_EQ(desc[45].toStdString(), "989701107");
    desc.erase(45);
    EXPECT_EQ(desc.begin()->second.toStdString(), "ACME") << "the sold lot of ACME";
}

// Shares of a spin-off come in (as a transfer, or as a buy the broker's words call "SPIN"): the
// statement does not say which holding their basis comes out of, so the row is not booked (booked
// against the clearing account, the basis would stay in the parent's lots as well): its memo and
// its reason say so. A transfer in of no spin-off says only what it books, and posts. Failed
// before: the spin-off posted, the parent keeping its whole basis.
TEST_P(SaleBasis, ASpinOffsRowIsNotBookedAndSaysWhy) {
    AddAccount(61, "Transfer Clearing", 199, 44);
    SysSettings[41] = 61;
    const QString refused = "it is a spin-off, and the statement does not say which holding it comes out of: "
                            "booked, its basis would stay in the parent's lots as well (enter it in the chart, "
                            "moving its basis out of the parent's lots)";
    const struct Case {
        const char* comment;
        const char* marker;
        const char* memo;
        bool spinOff;
    } cases[] = {
        {"SPIN-OFF", "<TRANSFER>",
         "Spin-off: not booked, the statement does not say which holding its basis comes out of", true},
        {"SPIN", "", "Spin-off: not booked, the statement does not say which holding its basis comes out of", true},
        {"Spinoff of Umbrella from ACME", "<TRANSFER>",
         "Spin-off: not booked, the statement does not say which holding its basis comes out of", true},
        {"SECURITY RECEIVED", "<TRANSFER>", "Shares in, no cash: cost from transfer clearing Transfer Clearing",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        ReviewGrid().SetMaxRows(0);
        RowSpec in = Trade("by", "03/10/2004", "310.00", "10");
        in.marker = c.marker;
        const int row = AddRow(in);
        SetTrnCell(ColRawComment, row, c.comment);
        ShowTransferRowNotes();
        EXPECT_EQ(GetTrnCell(ColMemo, row).toStdString(), c.memo);
        const QString reason = PostRefusalReason(row, true);
        if (c.spinOff)
            EXPECT_EQ(reason.toStdString(), refused.toStdString());
        else
            EXPECT_NE(reason.toStdString(), refused.toStdString());
    }
}

// ACME's 200 (2,000.00) take a return of capital of 300.00 on 03/10, then a buy of 50 that day. A
// sale of the 200 dated 03/05 leaves that return standing on the buy's 50 alone: with the buy at
// 100.00 the day's basis would go to -200.00, so the sale is refused whole, naming the return of
// capital and what to do, and the books stay as they were; the check before anything is written
// tells it already, in the same words. With the buy at 400.00 the day keeps 100.00 and the sale is
// booked taking all 2,000.00. Failed before: the sale was booked at 100.00 too, leaving -200.00 of
// basis in the month and the Accounts row; then the unit's last check alone told it.
TEST_P(SaleBasis, ASaleDatedBeforeAReturnOfCapitalLeavingItBelowZeroIsRefused) {
    const struct Case {
        const char* buy;
        bool booked;
        double qty12, basis12;
    } cases[] = {{"100.00", false, 250, 1800}, {"400.00", true, 50, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "buy of " << c.buy);
        ResetBooks();
        PostingHooks().postMonth = [] { return 2; };
        testsupport::ScopedPrompter prompter;
        const int roc = AddRow(Trade("rc", "03/10/2004", "300.00", "0"));
        QString boxes = PostAndTell(roc, roc, prompter);
        ASSERT_EQ(GetTrnCell(ColPost, roc), "Posted") << boxes.toStdString();
        const qint32 rocNo = LastPostedTransNo();
        const int buy = AddRow(Trade("by", "03/10/2004", c.buy, "50"));
        boxes = PostAndTell(buy, buy, prompter);
        ASSERT_EQ(GetTrnCell(ColPost, buy), "Posted") << boxes.toStdString();
        const double transactions = Count("Transactions");
        const int sale = AddRow(Trade("sl", "03/05/2004", "2500.00", "200"));
        boxes = PostAndTell(sale, sale, prompter);
        EXPECT_EQ(GetTrnCell(ColPost, sale) == "Posted", c.booked) << boxes.toStdString();
        const QString refused =
            QString("ACME Stock: the return of capital of 03/10/2004 (300.00), transaction %1, is booked after this "
                    "change and took its share of the basis without it: 300.00 where its day's basis is now 100.00. "
                    "To book this change, void that return of capital in the books, book this change, then post the "
                    "return of capital again")
                .arg(rocNo);
        // The gate before the writes told it (or let it through).
        EXPECT_EQ(PositionRefusal().toStdString(), c.booked ? "" : refused.toStdString());
        if (!c.booked)
            EXPECT_TRUE(boxes.contains(refused)) << boxes.toStdString();
        else
            EXPECT_NEAR(SaleShare(LastPostedTransNo()), 2000, 0.005);
        EXPECT_EQ(Count("Transactions"), transactions + (c.booked ? 1 : 0));
        EXPECT_DOUBLE_EQ(Held("Qty12"), c.qty12);
        EXPECT_NEAR(Held("Cost12"), c.basis12, 0.005);
        EXPECT_NEAR(Held("Tax12"), c.basis12, 0.005);
        EXPECT_NEAR(Scalar("SELECT Tax_Basis FROM Accounts WHERE Entity_No = 1 AND Account_No = 40"), c.basis12,
                    0.005);
    }
}

MARAVEL_DB_ENGINES(SaleBasis);

} // namespace
} // namespace postingtest
