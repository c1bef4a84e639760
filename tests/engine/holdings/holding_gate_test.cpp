// Every change of a holding is judged by its day through the real Post: a sale, split or not, a
// cover and a buy never take a day of the holding past zero on its side (a long one below zero,
// a short one above), in any later month or the Accounts row; the row that would is refused
// whole, naming the later trade it collides with. A sale of more than its day holds is a
// complete sale only when nothing is held or traded after that day. A sale out of a day's
// holding takes its basis from that day, never one made up where the month ends at basis 0.
#include "posting_test_support.h"

#include "support/scripted.h"

namespace postingtest {
namespace {

class HoldingGate : public Posting {
protected:
    void SetUp() override {
        Posting::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Each row goes into the month of its own date.
        PostingHooks().postMonth = [] { return 2; };
    }

    // A second holding of ACME (`no`, a lot beside ACME Stock) holding `qty` for `money` dollars.
    void AddLot(int no, const QString& name, int qty, int money) {
        AddAccount(no, name, 2701, 7);
        Exec(QString("UPDATE Accounts SET Qty = %1, Tax_Basis = %2, Cost_Basis = %2, Account_Desc = 'ACME', "
                     "Date_Acquired = '2003-01-10 00:00:00' WHERE Account_No = %3")
                 .arg(qty)
                 .arg(money)
                 .arg(no));
        AddYearRow(no, QString("%1, %1, %1, %2").arg(money).arg(qty));
        Index(no);
    }

    void Index(int no) {
        Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                 .arg(no)
                 .arg(int(Scalar("SELECT MAX(Index_No) FROM AccountIdx")) + 1));
        LoadActIdx();
    }

    struct Trade {
        const char* code;
        int qty;
        const char* date;
        const char* amount;
    };

    RowSpec TradeRow(int account, const QString& name, const QString& symbol, const Trade& t) {
        RowSpec s;
        s.code = t.code;
        const bool cash = s.code == "sl" || s.code == "ss" || s.code == "lo" || s.code == "rc";
        s.id = cash ? "Dep" : "Chg";
        (cash ? s.deposit : s.charge) = t.amount;
        s.date = t.date;
        s.buySold = t.date;
        s.payee = "Broker";
        s.payNo = 3;
        s.account = name;
        s.actNo = account;
        if (t.qty != 0) s.qty = QString::number(t.qty);
        s.symbol = symbol;
        s.capGainActNo = 50;
        return s;
    }

    // Posts the trade alone; true when it was booked.
    bool Post(int account, const QString& name, const QString& symbol, const Trade& t) {
        const int row = AddRow(TradeRow(account, name, symbol, t));
        PostTransactions(row, row);
        return GetTrnCell(ColPost, row) == "Posted";
    }

    double Column(const QString& column, int account, int month) {
        return Scalar(
            QString("SELECT %1%2 FROM Balances WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = %3")
                .arg(column)
                .arg(month)
                .arg(account));
    }
    double Stored(const QString& column, int account) {
        return Scalar(QString("SELECT %1 FROM Accounts WHERE Entity_No = 1 AND Account_No = %2")
                          .arg(column)
                          .arg(account));
    }
    // The holding's Qty in months 0 to 12 and its Accounts row.
    std::string Quantities(int account) {
        QStringList q;
        for (int m = 0; m <= 12; ++m)
            q << QString::number(Column("Qty", account, m));
        return (q.join(' ') + " | " + QString::number(Stored("Qty", account))).toStdString();
    }
};

// A short sold into an account of its own and covered whole: the cover closes the short (-10 to
// 0), whether the account is coded as an asset (as the Post's own new account is) or as a
// liability; a later short of its own account stays as it is. Failed before: the asset-coded
// cover's record quantity (+10) was read as crossing zero and refused at every Post.
TEST_P(HoldingGate, ACoverClosesTheShortWhateverItsAccountsCode) {
    for (const int code : {2701, 12701}) {
        SCOPED_TRACE(code);
        ResetBooks();
        PostingHooks().postMonth = [] { return 2; };
        AddAccount(42, "UMBR 03-10-2004", code, 7);
        Exec("UPDATE Accounts SET Account_Desc = 'UMBR' WHERE Account_No = 42");
        Index(42);
        AddAccount(43, "UMBR 03-25-2004", code, 7);
        Exec("UPDATE Accounts SET Account_Desc = 'UMBR' WHERE Account_No = 43");
        Index(43);
        testsupport::ScopedPrompter prompter;
        ASSERT_TRUE(Post(42, "UMBR 03-10-2004", "UMBR", {"ss", 10, "03/10/2004", "245.00"}));
        EXPECT_DOUBLE_EQ(std::abs(Stored("Qty", 42)), 10);
        EXPECT_DOUBLE_EQ(std::abs(Stored("Tax_Basis", 42)), 245);
        ASSERT_TRUE(Post(43, "UMBR 03-25-2004", "UMBR", {"ss", 5, "03/25/2004", "130.00"}));
        const Books before = Snapshot();
        EXPECT_TRUE(Post(42, "UMBR 03-10-2004", "UMBR", {"cs", 10, "03/20/2004", "265.00"}))
            << (prompter.Boxes().empty() ? std::string() : prompter.LastBox().prompt.toStdString());
        EXPECT_TRUE(prompter.Boxes().empty());
        // The short's 245.00 of basis (a credit) comes back; the 20.00 paid over it is a loss.
        ExpectBooksFollow(before, {Sold(TradeRow(42, "UMBR 03-10-2004", "UMBR", {"cs", 10, "03/20/2004", "265.00"}),
                                        -245)});
        EXPECT_EQ(Stored("Format_Type", 42), 48) << "the cover sold the short whole";
        EXPECT_DOUBLE_EQ(std::abs(Stored("Qty", 43)), 5) << "the later short keeps its own account";
        EXPECT_EQ(Stored("Format_Type", 43), 7);
    }
}

// Sales of ACME Stock (200 for 2,000.00, an account without lots) posted one by one, each into
// its own date's month, then a late row judged against every day after its own.
struct LateCase {
    const char* name;
    std::vector<std::array<const char*, 4>> before; // code, qty, date, amount
    std::array<const char*, 4> late;
    const char* refusal; // the box's words, or nullptr: booked
    const char* quantities;
};

// Failed before: the sale of 1 on 07/19 took July (and the Accounts row) to -1, the month's end
// (0) taken for its side; the sale of 1 on 04/27 was booked though 07/04 sold 200 of its 199.
TEST_P(HoldingGate, ALateSaleIsJudgedByEveryDayAfterIt) {
    const LateCase cases[] = {
        {"a sale between two of one month that emptied it",
         {{"sl", "20", "07/20/2004", "260.00"}, {"sl", "180", "07/14/2004", "2000.00"}},
         {"sl", "1", "07/19/2004", "12.00"},
         "account ACME Stock: 0 left after the sale of 07/20/2004 (20 sold), less than the 1 taken here",
         "200 200 200 200 200 200 200 0 0 0 0 0 0 | 0"},
        {"a back-dated sale that leaves every day at zero or more",
         {{"sl", "20", "07/20/2004", "260.00"}, {"sl", "170", "07/14/2004", "2000.00"}},
         {"sl", "10", "07/19/2004", "120.00"},
         nullptr,
         "200 200 200 200 200 200 200 0 0 0 0 0 0 | 0"},
        {"a sale before a later month's dip",
         {{"by", "42", "07/26/2004", "420.00"}, {"sl", "200", "07/04/2004", "2400.00"}},
         {"sl", "1", "04/27/2004", "12.00"},
         "account ACME Stock: 0 left after the sale of 07/04/2004 (200 sold), less than the 1 taken here",
         "200 200 200 200 200 200 200 42 42 42 42 42 42 | 42"},
        {"a sale in date order after them",
         {{"by", "42", "07/26/2004", "420.00"}, {"sl", "200", "07/04/2004", "2400.00"}},
         {"sl", "2", "07/28/2004", "24.00"},
         nullptr,
         "200 200 200 200 200 200 200 40 40 40 40 40 40 | 40"},
    };
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBooks();
        PostingHooks().postMonth = [] { return 2; };
        testsupport::ScopedPrompter prompter;
        for (const auto& t : c.before)
            ASSERT_TRUE(Post(40, "ACME Stock", "ACME", {t[0], QString(t[1]).toInt(), t[2], t[3]}));
        ASSERT_TRUE(prompter.Boxes().empty());
        const double trans = Count("Transactions");
        if (c.refusal) prompter.Answer(vb::vbOK);
        const bool booked =
            Post(40, "ACME Stock", "ACME", {c.late[0], QString(c.late[1]).toInt(), c.late[2], c.late[3]});
        EXPECT_EQ(booked, c.refusal == nullptr);
        if (c.refusal) {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_TRUE(prompter.LastBox().prompt.contains(c.refusal))
                << prompter.LastBox().prompt.toStdString();
            EXPECT_EQ(Count("Transactions"), trans) << "nothing of the row is booked";
        }
        EXPECT_EQ(Quantities(40), c.quantities);
    }
}

// A lot's day dips inside a later month: lot A holds 60; a sale of 50 on 06/05 and a buy of 30 on
// 06/20 are posted; a sale of 20 dated 05/10, unsplit with the lot as its account, would leave
// it -10 from 06/05 to 06/19. Failed before: booked (June's end, 40, was all that was read).
TEST_P(HoldingGate, AnUnsplitSaleOfALotSeesTheDipInsideALaterMonth) {
    AddLot(41, "ACME Lot A", 60, 600);
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(Post(41, "ACME Lot A", "ACME", {"sl", 50, "06/05/2004", "600.00"}));
    ASSERT_TRUE(Post(41, "ACME Lot A", "ACME", {"by", 30, "06/20/2004", "330.00"}));
    prompter.Answer(vb::vbOK);
    EXPECT_FALSE(Post(41, "ACME Lot A", "ACME", {"sl", 20, "05/10/2004", "220.00"}));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.contains(
        "lot ACME Lot A: 10 left after the sale of 06/05/2004 (50 sold), less than the 20 taken here"))
        << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(Quantities(41), "60 60 60 60 60 60 40 40 40 40 40 40 40 | 40");
    // Ten of them may go: the lot then holds 0 from 06/05 to 06/19.
    prompter.Clear();
    EXPECT_TRUE(Post(41, "ACME Lot A", "ACME", {"sl", 10, "05/10/2004", "110.00"}));
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(Quantities(41), "60 60 60 60 60 50 30 30 30 30 30 30 30 | 30");
}

// Lot B holds 70; a buy of 20 on 04/10 and a sale of the 70 on 02/10 are posted; a sale of 5 on
// 03/15, when the lot holds nothing, would swallow the later buy as its complete sale: refused,
// naming the buy. Failed before: "More sold than owned" and a sold record holding the buy.
// With nothing after its day, the same sale is the complete sale it always was; and a buy after
// a complete sale goes into a new lot.
TEST_P(HoldingGate, MoreSoldThanOwnedIsACompleteSaleOnlyWithNothingAfterItsDay) {
    AddLot(41, "ACME Lot B", 70, 700);
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(Post(41, "ACME Lot B", "ACME", {"by", 20, "04/10/2004", "200.00"}));
    ASSERT_TRUE(Post(41, "ACME Lot B", "ACME", {"sl", 70, "02/10/2004", "800.00"}));
    const double accounts = Count("Accounts");
    prompter.Answer(vb::vbOK);
    EXPECT_FALSE(Post(41, "ACME Lot B", "ACME", {"sl", 5, "03/15/2004", "60.00"}));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(
        prompter.LastBox().prompt.contains("More sold than owned. Sold: 5 Owned: 0. lot ACME Lot B: 20 held "
                                           "after the buy of 04/10/2004 (20 bought), after this sale on "
                                           "03/15/2004"))
        << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(Quantities(41), "70 70 0 0 20 20 20 20 20 20 20 20 20 | 20");
    EXPECT_EQ(Stored("Format_Type", 41), 7) << "no sold record";
    EXPECT_EQ(Count("Accounts"), accounts);

    // Nothing after the day: the complete sale of what the day holds, then a buy into a new lot.
    ResetBooks();
    PostingHooks().postMonth = [] { return 2; };
    AddLot(41, "ACME Lot B", 70, 700);
    prompter.Clear();
    prompter.Answer(vb::vbOK);
    EXPECT_TRUE(Post(41, "ACME Lot B", "ACME", {"sl", 75, "02/10/2004", "800.00"}));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("More sold than owned.\r\nSold:"));
    EXPECT_EQ(Stored("Format_Type", 41), 48);
    AddAccount(44, "ACME Lot C", 2701, 7);
    Exec("UPDATE Accounts SET Account_Desc = 'ACME' WHERE Account_No = 44");
    Index(44);
    prompter.Clear();
    EXPECT_TRUE(Post(44, "ACME Lot C", "ACME", {"by", 20, "04/10/2004", "200.00"}));
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_DOUBLE_EQ(Stored("Qty", 44), 20);
    EXPECT_EQ(Stored("Format_Type", 41), 48);
}

// June's end holds ACME at basis 0 (a return of capital of the whole 2,000.00 dated 06/20); a
// sale of 100 on 06/03 would take half of what the day held (1,000.00), leaving the return of
// capital 2,000.00 of a basis of 1,000.00: refused naming the return, and the month keeps its
// basis of 0, none made up from the price. Failed before: a basis of +1,000.00 made up from the
// price, beside a Balance of -1,000.00; then a basis of -1,000.00 booked.
TEST_P(HoldingGate, ASaleOutOfAMonthAtBasisZeroMakesNoBasisUp) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(Post(40, "ACME Stock", "ACME", {"rc", 0, "06/20/2004", "2000.00"}));
    EXPECT_DOUBLE_EQ(Column("Tax", 40, 6), 0);
    prompter.Answer(vb::vbOK);
    EXPECT_FALSE(Post(40, "ACME Stock", "ACME", {"sl", 100, "06/03/2004", "1500.00"}));
    ASSERT_FALSE(prompter.Boxes().empty());
    EXPECT_TRUE(prompter.LastBox().prompt.contains("the return of capital of 06/20/2004 (2,000.00)"))
        << prompter.LastBox().prompt.toStdString();
    for (int m = 6; m <= 12; ++m) {
        EXPECT_DOUBLE_EQ(Column("Balance", 40, m), 0) << m;
        EXPECT_DOUBLE_EQ(Column("Cost", 40, m), 0) << m;
        EXPECT_DOUBLE_EQ(Column("Tax", 40, m), 0) << m;
        EXPECT_DOUBLE_EQ(Column("Qty", 40, m), 200) << m;
    }
    EXPECT_DOUBLE_EQ(Stored("Tax_Basis", 40), 0);
    EXPECT_DOUBLE_EQ(Stored("Cost_Basis", 40), 0);
}

MARAVEL_DB_ENGINES(HoldingGate);

} // namespace
} // namespace postingtest
