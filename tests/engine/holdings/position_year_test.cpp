// A holding is what its trades made of it in every month and across a year end: the year's
// first trade into a security whose year has no Balances row yet (the position then stands in
// its Accounts row), trades dated before later ones, a sale's parts, and lines that name no
// account of the books.
#include "posting_test_support.h"

#include "engine/rows/cap_gain_cells.h"

using namespace mv;
using postingtest::Posting;
using postingtest::RowSpec;

namespace {

struct Position {
    double qty = 0, cost = 0, tax = 0;
    bool operator==(const Position&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Position& p) {
    return os << p.qty << " / " << p.cost << " / " << p.tax;
}

class PositionYear : public Posting {
protected:
    // ACME (account 40) holds 10 shares for 1,000.00 at the year's start, valued at 100 on
    // 2003-12-31. Without the year's row that stands only in its Accounts row; with it, every
    // month of the row holds it too.
    void HoldTen(bool yearRow) {
        Exec("DELETE FROM Balances WHERE Account_No = 40");
        Exec("UPDATE Accounts SET Qty = 10, Tax_Basis = 1000, Cost_Basis = 1000, Price = 100, "
             "Evaluation_Date = '2003-12-31 00:00:00' WHERE Account_No = 40");
        if (yearRow) AddYearRow(40, "1000, 1000, 1000, 10, 100, '2003-12-31'", ", Price%1, Eval_Date%1");
    }

    Position MonthPosition(int account, int month) {
        const QString where =
            QString(" FROM Balances WHERE Entity_No = 1 AND Yr = 2004 AND Account_No = %1").arg(account);
        return {Scalar(QString("SELECT Qty%1").arg(month) + where),
                Scalar(QString("SELECT Cost%1").arg(month) + where),
                Scalar(QString("SELECT Tax%1").arg(month) + where)};
    }
    Position AccountPosition(int account) {
        const QString where = QString(" FROM Accounts WHERE Entity_No = 1 AND Account_No = %1").arg(account);
        return {Scalar("SELECT Qty" + where), Scalar("SELECT Cost_Basis" + where),
                Scalar("SELECT Tax_Basis" + where)};
    }
    // Every month of the year's row: `before` up to the month before `from`, `after` from it on.
    void ExpectMonths(int account, int from, const Position& before, const Position& after) {
        for (int m = 0; m <= 12; ++m)
            EXPECT_EQ(MonthPosition(account, m), m < from ? before : after) << "month " << m;
    }
    QString Text(const QString& sql) {
        db::Recordset rs(SQLConn());
        rs.Open(sql);
        return rs.Eof() ? QString() : rs.Value(0).toString();
    }
    double LinesWithoutAccount() {
        return Scalar("SELECT COUNT(*) FROM Distributions WHERE Account_No < 1 AND Amount <> 0");
    }
    double LineOf(int account) {
        return Scalar(QString("SELECT SUM(Amount) FROM Distributions WHERE Account_No = %1").arg(account));
    }

    RowSpec Trade(const QString& code, const QString& qty, const QString& amount) {
        RowSpec s;
        s.code = code;
        const bool buy = code == "by";
        s.id = buy ? "Chg" : "Dep";
        s.date = "03/20/2004";
        s.buySold = "03/20/2004";
        s.payee = "Broker";
        s.payNo = 3;
        (buy ? s.charge : s.deposit) = amount;
        s.account = "ACME Stock";
        s.actNo = 40;
        s.qty = qty;
        s.symbol = "ACME";
        s.capGainActNo = 50;
        return s;
    }

    // Posts the row in the month given, as the posting month the user chose.
    void PostInMonth(const RowSpec& row, int month) {
        SetPostMonthNo(month);
        CurMonthNo = month;
        const int r = AddRow(row);
        PostTransactions(r, r);
        EXPECT_EQ(GetTrnCell(ColPost, r), "Posted") << row.code.toStdString() << " in month " << month;
    }
};

// The year's first buy adds to the holding its Accounts row carried into the year, from its
// month on, whatever the month; the months before keep the holding, valuation included, and
// the Accounts row ends where December does. The year's row present is the control.
TEST_P(PositionYear, TheYearsFirstBuyAddsToTheHoldingInEveryMonth) {
    for (const bool yearRow : {false, true}) {
        for (const int month : {0, 3, 12}) {
            SCOPED_TRACE(testing::Message()
                         << (yearRow ? "with" : "without") << " the year's row, month " << month);
            ResetBooks();
            HoldTen(yearRow);
            testsupport::ScopedPrompter prompter;
            const Books before = Snapshot();
            PostInMonth(Trade("by", "5", "500.00"), month);
            ExpectBooksFollow(before, {Booked(Trade("by", "5", "500.00"), month)});
            ExpectMonths(40, month, {10, 1000, 1000}, {15, 1500, 1500});
            EXPECT_EQ(AccountPosition(40), (Position{15, 1500, 1500}));
            EXPECT_DOUBLE_EQ(Scalar("SELECT Price0 FROM Balances WHERE Account_No = 40 AND Yr = 2004"), 100);
            EXPECT_EQ(Text("SELECT Eval_Date0 FROM Balances WHERE Account_No = 40 AND Yr = 2004").left(10),
                      "2003-12-31");
            EXPECT_EQ(LinesWithoutAccount(), 0);
        }
    }
}

// A cash row booked on the security (a dividend kept in the account) as the year's first change
// makes the year's row with the holding in it: the position read before and after is the same.
TEST_P(PositionYear, ACashRowAsTheYearsFirstChangeKeepsTheHolding) {
    for (const bool yearRow : {false, true}) {
        SCOPED_TRACE(yearRow ? "with the year's row" : "without it");
        ResetBooks();
        HoldTen(yearRow);
        testsupport::ScopedPrompter prompter;
        RowSpec dividend = Deposit("25.00");
        dividend.account = "ACME Stock";
        dividend.actNo = 40;
        const Books before = Snapshot();
        PostInMonth(dividend, 3);
        ExpectBooksFollow(before, {Booked(dividend, 3)});
        ExpectMonths(40, 3, {10, 1000, 1000}, {10, 1000, 1000});
        EXPECT_EQ(AccountPosition(40), (Position{10, 1000, 1000}));
        EXPECT_DOUBLE_EQ(Balance(40, 3) - Balance(40, 2), -25);
    }
}

// The year's first sale or return of capital takes its ratio, cost and basis from the holding
// of its month: the security's own line carries the part sold, the gain is proceeds less
// basis, no line goes to account 0 and the books stay in balance.
TEST_P(PositionYear, TheYearsFirstSaleOrReturnOfCapitalSellsFromTheHolding) {
    const struct Case {
        const char* name;
        const char* code;
        const char* qty;
        const char* amount;
        double securityLine, gainLine;
        Position after, account;
        int lots;
    } cases[] = {
        {"partial sale", "sl", "4", "600.00", -400, -200, {6, 600, 600}, {6, 600, 600}, 1},
        {"complete sale", "sl", "10", "1500.00", -1000, -500, {10, 1000, 1000}, {10, 1000, 1000}, 0},
        {"return of capital", "rc", "", "450.00", -450, 0, {10, 550, 550}, {10, 550, 550}, 0},
    };
    for (const Case& c : cases) {
        for (const bool yearRow : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (yearRow ? " with" : " without") << " the year's row");
            ResetBooks();
            HoldTen(yearRow);
            testsupport::ScopedPrompter prompter;
            const Books before = Snapshot();
            PostInMonth(Trade(c.code, c.qty, c.amount), 3);
            ExpectBooksFollow(before, {Sold(Trade(c.code, c.qty, c.amount), -c.securityLine)});
            EXPECT_EQ(LinesWithoutAccount(), 0);
            EXPECT_DOUBLE_EQ(LineOf(40), c.securityLine);
            EXPECT_DOUBLE_EQ(LineOf(50), c.gainLine);
            ExpectMonths(40, 3, {10, 1000, 1000}, c.after);
            EXPECT_EQ(AccountPosition(40), c.account);
            EXPECT_EQ(Count("Accounts"), 5 + c.lots);
            EXPECT_TRUE(prompter.Boxes().empty());
        }
    }
}

// Trades posted out of month order: each moves the months from its own on by its own change,
// a sale's ratio, cost and basis come from the holding of its month, and the Accounts row ends
// where December does. ACME holds 200 for 2,000.00 all year (the year's row is there).
TEST_P(PositionYear, TradesPostedOutOfMonthOrderMoveTheMonthsFromTheirOwn) {
    const struct Case {
        const char* name;
        std::vector<std::pair<std::array<const char*, 3>, int>> trades; // code, qty, amount; month
        std::vector<std::pair<int, Position>> months;                   // from month m on
        Position account;
        double lastSecurityLine;
    } cases[] = {
        {"a buy before a later buy",
         {{{"by", "10", "1000.00"}, 6}, {{"by", "5", "500.00"}, 3}},
         {{0, {200, 2000, 2000}}, {3, {205, 2500, 2500}}, {6, {215, 3500, 3500}}},
         {215, 3500, 3500},
         500},
        {"a sale before a later buy",
         {{{"by", "11", "864.60"}, 6}, {{"sl", "122", "3538.04"}, 4}},
         {{0, {200, 2000, 2000}}, {4, {78, 780, 780}}, {6, {89, 1644.6, 1644.6}}},
         {89, 1644.6, 1644.6},
         -1220},
        {"a sale after a later-dated buy",
         {{{"by", "11", "864.60"}, 6}, {{"sl", "122", "3538.04"}, 8}},
         {{0, {200, 2000, 2000}}, {6, {211, 2864.6, 2864.6}}, {8, {89, 1208.29, 1208.29}}},
         {89, 1208.29, 1208.29},
         -1656.31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBooks();
        testsupport::ScopedPrompter prompter;
        const Books before = Snapshot();
        std::vector<Moved> posted;
        for (const auto& [t, month] : c.trades) {
            PostInMonth(Trade(t[0], t[1], t[2]), month);
            // A sale (each case's last trade) gives up the basis its own figures name.
            posted.push_back(QByteArray(t[0]) == "sl" ? Sold(Trade(t[0], t[1], t[2]), -c.lastSecurityLine, month)
                                                      : Booked(Trade(t[0], t[1], t[2]), month));
        }
        ExpectBooksFollow(before, posted);
        EXPECT_EQ(LinesWithoutAccount(), 0);
        EXPECT_DOUBLE_EQ(Scalar("SELECT Amount FROM Distributions WHERE Account_No = 40 AND Trans_No = "
                                "(SELECT MAX(Trans_No) FROM Transactions)"),
                         c.lastSecurityLine);
        for (size_t i = 0; i < c.months.size(); ++i) {
            const int to = i + 1 < c.months.size() ? c.months[i + 1].first : 13;
            for (int m = c.months[i].first; m < to; ++m) {
                const Position p = MonthPosition(40, m);
                EXPECT_NEAR(p.qty, c.months[i].second.qty, 1e-9) << "month " << m;
                EXPECT_NEAR(p.cost, c.months[i].second.cost, 0.001) << "month " << m;
                EXPECT_NEAR(p.tax, c.months[i].second.tax, 0.001) << "month " << m;
            }
        }
        const Position a = AccountPosition(40);
        EXPECT_NEAR(a.qty, c.account.qty, 1e-9);
        EXPECT_NEAR(a.cost, c.account.cost, 0.001);
        EXPECT_NEAR(a.tax, c.account.tax, 0.001);
        // A sale's lot carries the basis its line took from the holding (none for buys).
        EXPECT_NEAR(Scalar("SELECT SUM(Tax_Basis) FROM Accounts WHERE Account_Name LIKE 'ACME Stock_sld%'"),
                    c.lastSecurityLine < 0 ? -c.lastSecurityLine : 0, 0.001);
        EXPECT_TRUE(prompter.Boxes().empty());
    }
}

// A line that would go to account 0 (an unrealized gain, cost and basis differing, where the row
// names no unrealized-gain account) or to an account that is not in the books refuses the row
// with a box naming it: nothing of the row is booked, and the position stays as it was.
TEST_P(PositionYear, ALineWithoutAnAccountOfTheBooksRefusesTheRow) {
    const struct Case {
        const char* name;
        double taxBasis;
        long capGainActNo;
        const char* box;
    } cases[] = {
        {"an unrealized gain without its account", 900, 50,
         "Error: A line of 40.00 would be posted to account 0, which is not in the books. Nothing of the row "
         "was posted.  1004\r\nPosting Transactions in Row: 1"},
        {"a capital-gain account not in the books", 1000, 77,
         "Error: A line of 200.00 would be posted to account 77, which is not in the books. Nothing of the "
         "row "
         "was posted.  1004\r\nPosting Transactions in Row: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBooks();
        HoldTen(false);
        Exec(QString("UPDATE Accounts SET Tax_Basis = %1 WHERE Account_No = 40").arg(c.taxBasis));
        testsupport::ScopedPrompter prompter;
        prompter.Answer(vb::vbIgnore);
        RowSpec sale = Trade("sl", "4", "600.00");
        sale.capGainActNo = c.capGainActNo;
        const Books before = Snapshot();
        const double memos = Count("Memos"), accounts = Count("Accounts");
        SetPostMonthNo(3);
        AddRow(sale);
        PostTransactions(1, 1);
        EXPECT_NE(GetTrnCell(ColPost, 1), "Posted");
        ASSERT_FALSE(prompter.Boxes().empty());
        EXPECT_EQ(prompter.Boxes().front().prompt.toStdString(), c.box);
        EXPECT_EQ(Count("Transactions"), 0);
        EXPECT_EQ(Count("Distributions"), 0);
        EXPECT_EQ(Count("Memos"), memos);
        EXPECT_EQ(Count("Accounts"), accounts);
        EXPECT_EQ(Snapshot().balance, before.balance);
        EXPECT_EQ(AccountPosition(40), (Position{10, 1000, c.taxBasis}));
        EXPECT_EQ(Count("Balances WHERE Account_No = 40"), 0);
    }
}

// A sale at exactly its basis while the cost typed in the chart stands apart from it: the gain
// line is empty, and the unrealised gain after it is still written as a line of the transaction,
// not only added to its account's months (the books stay in balance); its sold record holds what
// it took.
TEST_P(PositionYear, ASaleAtItsBasisKeepsTheUnrealisedGainLineAfterAnEmptyGain) {
    ResetBooks();
    HoldTen(true);
    Exec("UPDATE Accounts SET Tax_Basis = 900 WHERE Account_No = 40");
    Exec("UPDATE Balances SET Tax0 = 900, Tax1 = 900, Tax2 = 900, Tax3 = 900, Tax4 = 900, Tax5 = 900, "
         "Tax6 = 900, Tax7 = 900, Tax8 = 900, Tax9 = 900, Tax10 = 900, Tax11 = 900, Tax12 = 900 "
         "WHERE Account_No = 40");
    testsupport::ScopedPrompter prompter;
    SetPostMonthNo(3);
    CurMonthNo = 3;
    const Books before = Snapshot();
    const int r = AddRow(Trade("sl", "4", "360.00"));
    SetTrnCell(ColUnrealActNo, r, "50");
    PostTransactions(r, r);
    EXPECT_EQ(GetTrnCell(ColPost, r), "Posted");
    // The cost of 4 of 10 leaves the security; the 40.00 its basis stands below that cost is the
    // unrealised gain line; no realised gain.
    ExpectBooksFollow(before, {{2004, 3, 5, 360, {{40, -400}, {50, 40}}}});
    EXPECT_EQ(LinesWithoutAccount(), 0);
    EXPECT_DOUBLE_EQ(LineOf(40), -400);
    EXPECT_DOUBLE_EQ(LineOf(50), 40);
    ExpectMonths(40, 3, {10, 1000, 900}, {6, 600, 540});
    // The sold record holds what the sale took: 4 shares, 400.00 of cost, 360.00 of basis. Failed
    // before: 400.00 of basis and 444.44 of cost, the unrealised line taken for a gain.
    EXPECT_DOUBLE_EQ(Scalar("SELECT Qty FROM Accounts WHERE Entity_No = 1 AND Account_Name LIKE 'ACME Stock_SLD%'"), 4);
    EXPECT_DOUBLE_EQ(
        Scalar("SELECT Cost_Basis FROM Accounts WHERE Entity_No = 1 AND Account_Name LIKE 'ACME Stock_SLD%'"), 400);
    EXPECT_DOUBLE_EQ(
        Scalar("SELECT Tax_Basis FROM Accounts WHERE Entity_No = 1 AND Account_Name LIKE 'ACME Stock_SLD%'"), 360);
}

// A split (more shares for no money) as the year's first trade: no money line makes the year's
// row, so the position change does; the months before the split keep the holding carried in.
TEST_P(PositionYear, ASplitAsTheYearsFirstTradeAddsItsSharesFromItsMonth) {
    for (const bool yearRow : {false, true}) {
        SCOPED_TRACE(yearRow ? "with the year's row" : "without it");
        ResetBooks();
        HoldTen(yearRow);
        testsupport::ScopedPrompter prompter;
        PostInMonth(Trade("by", "5", "0.00"), 3);
        ExpectMonths(40, 3, {10, 1000, 1000}, {15, 1000, 1000});
        EXPECT_EQ(AccountPosition(40), (Position{15, 1000, 1000}));
        EXPECT_EQ(LinesWithoutAccount(), 0);
    }
}

// The suite's hand left a Balances row of the year for the number the next account takes
// (Qty 7, Cost and Tax 70.00). A buy naming a security the books do not have adds it under that
// number: the new account begins empty, and the buy is all it holds, in its months and its
// Accounts row. Without the leftover row is the control.
TEST_P(PositionYear, AnAccountARowAddsBeginsEmptyOverARowLeftForItsNumber) {
    for (const bool leftover : {true, false}) {
        SCOPED_TRACE(leftover ? "over a leftover row" : "without one");
        ResetBooks();
        testsupport::ScopedPrompter prompter;
        PostingHooks().autoFillSecName = [] { return true; };
        PostingHooks().addSectoCOA = [] { return 1; };
        RowAdditionHooks().selectClassBox = [](int) { return 1; };
        qint32 number = 0;
        FirstFreeActNo(number);
        ASSERT_GT(number, 0);
        if (leftover) AddYearRow(number, "0, 70, 70, 7");
        RowSpec s = Trade("by", "10", "100.00");
        s.account = "Mmm Holdings";
        s.actNo = 0;
        s.symbol = "MMM";
        AddRow(s);
        ReviewGrid().SetCellRaw(ColActNo, 1, "");
        {
            dialogtest::Driver<frmAlertB3> ask;
            ask.Then([](frmAlertB3* box) { box->cmdAlertB3[1]->click(); });
            PostTransactions(1, 1);
        }
        RowAdditionHooks().selectClassBox = nullptr;
        ASSERT_EQ(Scalar("SELECT Account_No FROM Accounts WHERE Account_Name = 'Mmm Holdings'"), number);
        ExpectMonths(number, 3, {0, 0, 0}, {10, 100, 100});
        EXPECT_EQ(AccountPosition(number), (Position{10, 100, 100}));
        EXPECT_EQ(Text(QString("SELECT Account_Desc FROM Accounts WHERE Account_No = %1").arg(number)).trimmed(),
                  "MMM")
            << "a security without a symbol takes the buy's";
    }
}

// The suite's user changes ACME's description (its symbol), or for the control its name, and
// commits while a batch writes its first row, a buy of another security; the batch's ACME row
// after it moves the position and leaves what the suite's user changed as they left it. On
// SQLite the open batch holds the file: the suite's change cannot come in between.
TEST_P(PositionYear, ABatchKeepsWhatTheSuiteChangedOfAnAccountMeanwhile) {
    const struct Case {
        const char* what;
        const char* code;
        const char* qty;
        const char* amount;
        const char* column;
        const char* value;
    } cases[] = {
        {"description, then a sale", "sl", "50", "600.00", "Account_Desc", "ACMX"},
        {"name, then a sale", "sl", "50", "600.00", "Account_Name", "ACME Renamed"},
        {"description, then a buy", "by", "5", "500.00", "Account_Desc", "ACMX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetBooks();
        AddAccount(41, "Bolt Stock", 2701, 7);
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 41, 6)");
        Exec("UPDATE AccountIdx SET Account_No = 6 WHERE Index_No = 0");
        LoadActIdx();
        testsupport::ScopedPrompter prompter;
        RowSpec bolt = Trade("by", "3", "90.00");
        bolt.account = "Bolt Stock";
        bolt.actNo = 41;
        bolt.symbol = "BOLT";
        AddRow(bolt);
        AddRow(Trade(c.code, c.qty, c.amount));
        const auto busyBefore = db::SQLiteBusyTimeout();
        db::SetSQLiteBusyTimeout(std::chrono::milliseconds(1));
        auto other = SecondConnection();
        db::SetSQLiteBusyTimeout(busyBefore);
        bool tried = false, changed = false;
        PostingHooks().faultPoint = [&](const char* point) {
            if (tried || QByteArray(point) != "transaction") return;
            tried = true;
            try {
                other->Execute(
                    QString("UPDATE Accounts SET %1 = '%2' WHERE Entity_No = 1 AND Account_No = 40")
                        .arg(c.column, c.value));
                changed = true;
            } catch (const db::DbError&) {
            }
        };
        // ACME's symbol changed meanwhile: the row names another security than the account now
        // holds, and is booked there on the user's Yes.
        const bool otherSecurity = GetParam() == db::Engine::MariaDB && QByteArray(c.column) == "Account_Desc";
        if (otherSecurity) prompter.Answer(vb::vbYes);
        const Position held = AccountPosition(40);
        PostTransactions(1, 2);
        PostingHooks().faultPoint = nullptr;
        ASSERT_TRUE(tried);
        EXPECT_EQ(changed, GetParam() == db::Engine::MariaDB);
        if (otherSecurity) {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_TRUE(prompter.LastBox().prompt.contains("\"ACME Stock\" holds ACMX."))
                << prompter.LastBox().prompt.toStdString();
        }
        EXPECT_EQ(GetTrnCell(ColPost, 2), "Posted");
        EXPECT_NE(AccountPosition(40), held) << "the ACME row moved the position";
        if (changed)
            EXPECT_EQ(
                Text(QString("SELECT %1 FROM Accounts WHERE Entity_No = 1 AND Account_No = 40").arg(c.column))
                    .trimmed(),
                c.value);
    }
}

// ---- One history over several years: a trade posted into a year that later years' rows follow.

class PositionHistory : public PositionYear {
protected:
    // Posts the row as a user started on the year and month would.
    void PostIn(int year, int month, const RowSpec& row) {
        CurYear = year;
        PostInMonth(row, month);
        ReviewGrid().SetMaxRows(0);
    }
    RowSpec Dated(RowSpec row, const QString& date) {
        row.date = row.buySold = date;
        return row;
    }
    Position At(int account, int year, int month) {
        const QString where = QString(" FROM Balances WHERE Entity_No = 1 AND Yr = %1 AND Account_No = %2")
                                  .arg(year)
                                  .arg(account);
        return {Scalar(QString("SELECT Qty%1").arg(month) + where),
                Scalar(QString("SELECT Cost%1").arg(month) + where),
                Scalar(QString("SELECT Tax%1").arg(month) + where)};
    }
    // Every month of the year's row: `before` up to the month before `from`, `after` from it on.
    void ExpectYear(int account, int year, int from, const Position& before, const Position& after) {
        for (int m = 0; m <= 12; ++m) {
            const Position p = At(account, year, m), want = m < from ? before : after;
            EXPECT_NEAR(p.qty, want.qty, 1e-9) << year << " month " << m;
            EXPECT_NEAR(p.cost, want.cost, 0.001) << year << " month " << m;
            EXPECT_NEAR(p.tax, want.tax, 0.001) << year << " month " << m;
        }
    }
    void ExpectAccount(int account, const Position& want) {
        const Position a = AccountPosition(account);
        EXPECT_NEAR(a.qty, want.qty, 1e-9);
        EXPECT_NEAR(a.cost, want.cost, 0.001);
        EXPECT_NEAR(a.tax, want.tax, 0.001);
    }
    // Double entry holds in each month of the year: the stored balances of its accounts (debits
    // positive) add up to nothing. Only for a year whose rows posting made.
    void ExpectYearBalances(int year) {
        for (int m = 0; m <= 12; ++m)
            EXPECT_NEAR(
                Scalar(QString("SELECT SUM(b.Balance%1) FROM Balances b JOIN Accounts a ON a.Entity_No = "
                               "b.Entity_No AND a.Account_No = b.Account_No WHERE b.Yr = %2")
                           .arg(m)
                           .arg(year)),
                0, 0.001)
                << year << " month " << m;
    }
};

// A December buy posted after the next year's February buy: 2004's December, every month of
// 2005 and the Accounts row hold it, and the next year's sale of everything held is a sale of
// what the books hold, without a box. With and without the year's row of 2004.
TEST_P(PositionHistory, ABuyIntoTheYearBeforeMovesTheLaterYearsRowAndTheAccountsRow) {
    for (const bool yearRow : {true, false}) {
        SCOPED_TRACE(yearRow ? "with 2004's row" : "without it");
        ResetBooks();
        if (!yearRow) Exec("DELETE FROM Balances WHERE Account_No = 40");
        testsupport::ScopedPrompter prompter;
        PostIn(2005, 2, Dated(Trade("by", "5", "500.00"), "02/10/2005"));
        const Books before = Snapshot();
        const double balances2005 = Scalar("SELECT SUM(Balance12) FROM Balances WHERE Yr = 2005");
        PostIn(2004, 12, Dated(Trade("by", "10", "1000.00"), "12/15/2004"));
        ExpectBooksFollow(before, {Booked(Trade("by", "10", "1000.00"), 12)});
        ExpectYear(40, 2004, 12, {200, 2000, 2000}, {210, 3000, 3000});
        ExpectYear(40, 2005, 2, {210, 3000, 3000}, {215, 3500, 3500});
        ExpectAccount(40, {215, 3500, 3500});
        // The money of a later year keeps the yearly rule: a post into 2004 books 2004's months.
        EXPECT_NEAR(Scalar("SELECT SUM(Balance12) FROM Balances WHERE Yr = 2005"), balances2005, 0.001);
        if (!yearRow) ExpectYearBalances(2004);
        ExpectYearBalances(2005);
        PostIn(2005, 3, Dated(Trade("sl", "215", "4300.00"), "03/20/2005"));
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        ExpectYearBalances(2005);
    }
}

// A buy into a year without its row, of a security first bought the year after: the row made
// holds what was held then (nothing), not today's holding; the later year's months follow.
TEST_P(PositionHistory, ARowMadeForAPastYearHoldsWhatWasHeldThen) {
    ResetBooks();
    Exec("DELETE FROM Balances WHERE Account_No = 40");
    Exec("UPDATE Accounts SET Qty = 0, Tax_Basis = 0, Cost_Basis = 0 WHERE Account_No = 40");
    testsupport::ScopedPrompter prompter;
    PostIn(2005, 2, Dated(Trade("by", "50", "500.00"), "02/10/2005"));
    PostIn(2004, 12, Dated(Trade("by", "10", "100.00"), "12/15/2004"));
    ExpectYear(40, 2004, 12, {0, 0, 0}, {10, 100, 100});
    ExpectYear(40, 2005, 2, {10, 100, 100}, {60, 600, 600});
    ExpectAccount(40, {60, 600, 600});
    EXPECT_TRUE(prompter.Boxes().empty());
}

// A lot held with no row of 2004 or 2005; January 2005 sells 30 of its 40. The late December sale
// of 10 sells from the 40 held then: a partial sale with its lot, December keeps 30, and January
// on and the Accounts row hold nothing. The lot's basis is a quarter of the 1,600.00.
TEST_P(PositionHistory, ALateDecemberSaleSellsFromWhatWasHeldThen) {
    ResetBooks();
    Exec("DELETE FROM Balances WHERE Account_No = 40");
    Exec("UPDATE Accounts SET Qty = 40, Tax_Basis = 1600, Cost_Basis = 1600 WHERE Account_No = 40");
    testsupport::ScopedPrompter prompter;
    PostIn(2005, 1, Dated(Trade("sl", "30", "1500.00"), "01/12/2005"));
    ExpectYear(40, 2005, 1, {40, 1600, 1600}, {10, 400, 400});
    PostIn(2004, 12, Dated(Trade("sl", "10", "500.00"), "12/22/2004"));
    EXPECT_EQ(Scalar("SELECT Format_Type FROM Accounts WHERE Account_No = 40"), 7)
        << "the account stays live";
    ExpectYear(40, 2004, 12, {40, 1600, 1600}, {30, 1200, 1200});
    ExpectYear(40, 2005, 1, {30, 1200, 1200}, {0, 0, 0});
    ExpectAccount(40, {0, 0, 0});
    EXPECT_NEAR(Scalar("SELECT Tax_Basis FROM Accounts WHERE Account_Name LIKE 'ACME Stock_sld%' AND "
                       "Date_Sold >= '2004-12-22' AND Date_Sold < '2004-12-23'"),
                400, 0.001);
    EXPECT_NEAR(Scalar("SELECT SUM(Amount) FROM Distributions WHERE Yr = 2004 AND Account_No = 50"), -100,
                0.001);
    ExpectYearBalances(2004);
    EXPECT_TRUE(prompter.Boxes().empty());
}

// May's sale of the month's whole holding posted after June's buy: the sale is partial (the buy
// stays held), the 200 sold become a lot with their basis, and the account stays live.
TEST_P(PositionHistory, ASaleOfTheMonthsWholeHoldingBeforeALaterBuyKeepsTheBuy) {
    ResetBooks();
    testsupport::ScopedPrompter prompter;
    PostIn(2004, 6, Dated(Trade("by", "12", "799.44"), "06/10/2004"));
    const Books before = Snapshot();
    PostIn(2004, 5, Dated(Trade("sl", "200", "1000.00"), "05/20/2004"));
    ExpectBooksFollow(before, {Sold(Trade("sl", "200", "1000.00"), 2000, 5)}); // all May's 200, for 2,000.00
    EXPECT_EQ(Scalar("SELECT Format_Type FROM Accounts WHERE Account_No = 40"), 7);
    for (int m = 0; m <= 12; ++m) {
        const Position want = m < 5    ? Position{200, 2000, 2000}
                              : m == 5 ? Position{0, 0, 0}
                                       : Position{12, 799.44, 799.44};
        const Position p = At(40, 2004, m);
        EXPECT_NEAR(p.qty, want.qty, 1e-9) << "month " << m;
        EXPECT_NEAR(p.cost, want.cost, 0.001) << "month " << m;
        EXPECT_NEAR(p.tax, want.tax, 0.001) << "month " << m;
    }
    ExpectAccount(40, {12, 799.44, 799.44});
    EXPECT_NEAR(Scalar("SELECT Qty FROM Accounts WHERE Account_Name LIKE 'ACME Stock_sld%'"), 200, 1e-9);
    EXPECT_NEAR(Scalar("SELECT Tax_Basis FROM Accounts WHERE Account_Name LIKE 'ACME Stock_sld%'"), 2000,
                0.001);
    EXPECT_NEAR(Scalar("SELECT Proceeds FROM Accounts WHERE Account_Name LIKE 'ACME Stock_sld%'"), 1000,
                0.001);
    EXPECT_NEAR(LineOf(50), 1000, 0.001) << "a loss of 1,000.00";
    EXPECT_TRUE(prompter.Boxes().empty());
    // The next ACME row is no sale of a sold investment.
    PostIn(2004, 7, Dated(Trade("by", "1", "70.00"), "07/10/2004"));
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    ExpectAccount(40, {13, 869.44, 869.44});
}

// A security held nowhere before a later year's month-0 buy of 88 (the year's opening trades):
// a buy of 38 posted in August 2004 after it makes 2004's row from what was held then, nothing
// before August; the later years hold both buys. The later year next to 2004, and one year past
// it.
TEST_P(PositionHistory, AMonthZeroTradeOfALaterYearIsNotHeldTheYearBefore) {
    for (const int later : {2005, 2006}) {
        SCOPED_TRACE(later);
        ResetBooks();
        Exec("DELETE FROM Balances WHERE Account_No = 40");
        Exec("UPDATE Accounts SET Qty = 0, Tax_Basis = 0, Cost_Basis = 0 WHERE Account_No = 40");
        testsupport::ScopedPrompter prompter;
        PostIn(later, 0, Dated(Trade("by", "88", "3520.00"), QString("01/05/%1").arg(later)));
        PostIn(2004, 8, Dated(Trade("by", "38", "1781.61"), "08/12/2004"));
        ExpectYear(40, 2004, 8, {0, 0, 0}, {38, 1781.61, 1781.61});
        if (later == 2006) ExpectYear(40, 2005, 0, {}, {38, 1781.61, 1781.61});
        ExpectYear(40, later, 0, {}, {126, 5301.61, 5301.61});
        ExpectAccount(40, {126, 5301.61, 5301.61});
        EXPECT_TRUE(prompter.Boxes().empty());
    }
}

// Everything the books hold: every Balances and Accounts row and the transactions' lines.
QString BooksText() {
    QString text;
    for (const char* sql : {"SELECT * FROM Balances ORDER BY Account_No, Yr", "SELECT * FROM Accounts ORDER BY Account_No",
                            "SELECT * FROM Transactions ORDER BY Yr, Trans_No",
                            "SELECT * FROM Distributions ORDER BY Yr, Trans_No, Line_No"}) {
        db::Recordset rs(SQLConn());
        rs.Open(sql);
        for (; !rs.Eof(); rs.MoveNext()) {
            for (int i = 0; i < rs.FieldCount(); ++i)
                text += rs.Value(i).toString() + '|';
            text += '\n';
        }
    }
    return text;
}

// ACME's 200 shares (2,000.00) are all sold on 04/15/2005 for 3,000.00, so the account becomes its
// sold record, closed for good. A buy of 2 for 200.00 dated before that sale or on its day would
// change what the sale sold: it is refused whole, with a box naming the sale, whether posted in
// 2004's run (a late reinvestment), in March 2005, or in the sale's own month; so is a return of
// capital of 50.00 dated before it (a change of the basis the sale sold). A buy dated after the
// sale finds a record that holds nothing: refused too, the box sending it to a lot of its own.
// The control: the same buy posted in date order (before the sale) is booked, and the sale then
// sells the 202 held, without a box.
TEST_P(PositionHistory, AChangeOfASoldRecordIsRefusedWhole) {
    const std::string before = ": ACME Stock was sold whole on 04/15/2005: a change of its ";
    const std::string onOrBefore = " on or before that sale would change what the sale sold";
    const struct Case {
        const char* what;
        const char* code;
        const char* qty;
        const char* amount;
        int year, month;
        const char* date;
        std::string box;
    } cases[] = {
        {"posted in 2004's run", "by", "2", "200.00", 2004, 3, "03/20/2004", before + "shares" + onOrBefore},
        {"posted in March 2005", "by", "2", "200.00", 2005, 3, "03/20/2005", before + "shares" + onOrBefore},
        {"posted in the sale's month", "by", "2", "200.00", 2005, 4, "03/20/2005", before + "shares" + onOrBefore},
        {"dated on the sale's day", "by", "2", "200.00", 2005, 4, "04/15/2005", before + "shares" + onOrBefore},
        {"a return of capital", "rc", "", "50.00", 2005, 4, "04/10/2005", before + "basis" + onOrBefore},
        {"dated after the sale", "by", "2", "200.00", 2005, 5, "05/10/2005",
         ": ACME Stock was sold whole on 04/15/2005: its record keeps what that sale sold and holds nothing since, "
         "so a change of its shares after that sale is not written (a new holding goes into a lot account of its "
         "own)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetBooks();
        testsupport::ScopedPrompter prompter;
        PostIn(2005, 4, Dated(Trade("sl", "200", "3000.00"), "04/15/2005"));
        const double soldFt = Scalar("SELECT Format_Type FROM Accounts WHERE Account_No = 40");
        ASSERT_NE(soldFt, 7) << "the sale was complete";
        const QString books = BooksText();
        CurYear = c.year;
        SetPostMonthNo(c.month);
        CurMonthNo = c.month;
        const int r = AddRow(Dated(Trade(c.code, c.qty, c.amount), c.date));
        prompter.Answer(vb::vbOK);
        PostTransactions(r, r);
        ReviewGrid().SetMaxRows(0);
        EXPECT_EQ(BooksText().toStdString(), books.toStdString()) << "nothing of the row is booked";
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        const QString box = prompter.LastBox().prompt;
        EXPECT_TRUE(box.startsWith("1 transaction checked to post was not posted")) << box.toStdString();
        EXPECT_TRUE(box.contains(QString::fromStdString(c.box))) << box.toStdString();
    }
    ResetBooks();
    testsupport::ScopedPrompter prompter;
    PostIn(2005, 3, Dated(Trade("by", "2", "200.00"), "03/20/2005"));
    PostIn(2005, 4, Dated(Trade("sl", "202", "3000.00"), "04/15/2005"));
    EXPECT_NE(Scalar("SELECT Format_Type FROM Accounts WHERE Account_No = 40"), 7);
    EXPECT_NEAR(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 202, 1e-9);
    EXPECT_NEAR(Scalar("SELECT Tax_Basis FROM Accounts WHERE Account_No = 40"), 2200, 0.001);
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
}

// The review's sell check reads what the sale's month holds for good, not the Accounts row: a
// June buy of 100 posted leaves the Accounts row at 300, but a May sale can take only the 200
// held then. The check of a sale of 200 asks nothing.
TEST_P(PositionHistory, TheSellCheckReadsTheHoldingOfTheSalesMonth) {
    // The gain accounts are set: the check asks only about the holding.
    const struct GainAccounts {
        short shortTerm = SysSettings[63], longTerm = SysSettings[64];
        GainAccounts() { SysSettings[63] = SysSettings[64] = 50; }
        ~GainAccounts() {
            SysSettings[63] = shortTerm;
            SysSettings[64] = longTerm;
        }
    } gains;
    const struct Case {
        const char* sold;
        bool asks;
    } cases[] = {{"250", true}, {"200", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sold);
        ResetBooks();
        testsupport::ScopedPrompter prompter;
        PostIn(2004, 6, Dated(Trade("by", "100", "1000.00"), "06/10/2004"));
        ASSERT_NEAR(Scalar("SELECT Qty FROM Accounts WHERE Account_No = 40"), 300, 1e-9);
        CurMonthNo = 5;
        if (c.asks) prompter.Answer(vb::vbCancel);
        const int r = AddRow(Dated(Trade("sl", c.sold, "2500.00"), "05/20/2004"));
        CheckSecurityAccount(r);
        if (c.asks) {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_EQ(prompter.LastBox().prompt.toStdString(),
                      std::string("More sold than held in this account:\r\nACME Stock\r\nSold:  ") + c.sold +
                          "\r\nHeld:  200\r\n\r\nSplit Transaction?\r\nOtherwise assume complete sale with new "
                          "quantity sold.");
        } else {
            EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        }
        ReviewGrid().SetMaxRows(0);
    }
}

MARAVEL_DB_ENGINES(PositionYear);
MARAVEL_DB_ENGINES(PositionHistory);

} // namespace
