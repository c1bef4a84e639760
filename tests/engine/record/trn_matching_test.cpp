/*
 * Checks how imported statement rows in the review grid are paired with the transactions already
 * booked, held in the existing grid. The fixture feeds booked records through a scan hook and
 * types review rows cell by cell; MatchTransactions then runs, and the tests read pairs, totals,
 * Post? texts and hidden rows back from the grids. Pass 1 pairs one row with one row, and pass 2
 * pairs a deposit with several deposits of one day. The grids and hooks are global, which is why
 * many looping tests call SetUp again before each case. Near the end, a plain restatement of the
 * rules is compared with the engine on random grids.
 */
#include "engine/core/engine_hooks.h"
#include "engine/record/existing_grid.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"

#include "platform/vb/vb_number.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cmath>
#include <optional>
#include <random>

using namespace mv;

namespace {

// The scans installed here ignore this number, but the multiple-distribution record carries it as
// its own account, and the first test expects it back as "100" in ColActNo.
constexpr long kJournal = 100;

// Sets the header fields alone. Distribution lines and investment memo fields stay at their
// defaults until the caller fills them in.
ExistingTrnRecord Rec(long transNo, int status, long checkNo, const char* date, long payeeNo,
                      const char* payee, double amount, long accountNo, const char* accountName) {
    ExistingTrnRecord t;
    t.transNo = transNo;
    t.status = status;
    t.checkNo = checkNo;
    t.dateText = date;
    t.payeeNo = payeeNo;
    t.payeeName = payee;
    t.amount = amount;
    t.accountNo = accountNo;
    t.accountName = accountName;
    return t;
}
// A line is either a memo or an account entry, told apart by isMemo: this helper sets the flag and
// the text, while AcctLine leaves the flag at its default and gives account and amount.
ExistingTrnLine MemoLine(const char* text) {
    ExistingTrnLine l;
    l.isMemo = true;
    l.memoText = text;
    return l;
}
ExistingTrnLine AcctLine(long accountNo, const char* name, double amount) {
    ExistingTrnLine l;
    l.accountNo = accountNo;
    l.accountName = name;
    l.amount = amount;
    return l;
}

// A short form of a booked record, filled by position, so the order of the fields matters to every
// table below. The amount is written without a sign: checkNo decides the kind of row, -1 giving a
// deposit (ID "Dep"), 0 a charge (ID "Chg") and a positive number a check whose ID is that number.
struct Existing {
    long checkNo;
    const char* date;
    double amount;
    const char* memo = "";
    // 2 reads back as the letter C and 4 as O, so a row left at the default counts as cleared.
    int status = 2;
    const char* payee = "";
    const char* symbol = ""; // an investment's security, as the books name it
};

class MatchingTest : public ::testing::Test {
protected:
    // Also called by tests between cases, so it must bring the global state back by itself. It
    // leaves matchDays, checkDays and records alone: a value a test sets before calling it again
    // is still in force afterwards. The hooks are reset first, since a later reset would drop the
    // optionNumber installed at the end.
    void SetUp() override {
        ResetTrnEngineHooks();
        ResetTrnEngine();
        SetGridBackColor(QColor(Qt::white));
        auto& g = ReviewGrid();
        g.Reset();
        g.SetMaxRows(50);
        g.SetMaxCols(16);
        ExistingGrid().Reset();
        ExistingGrid().SetMaxRows(50);
        SetupBrokerColumns();
        SetupTrnGrid();
        // Reads the two fields when the engine asks, so a test can change a window after SetUp, or
        // between two runs, without installing the hook again. Any option name other than
        // NumberofMatchDays is answered with checkDays.
        TrnEngineHooks().optionNumber = [this](const QString& name) {
            return name == "NumberofMatchDays" ? matchDays : checkDays;
        };
    }
    // Numbers the records 1, 2, 3 in list order, and this number is what the expectations call the
    // transaction number. It is not the grid row, because loading sorts by date, ID and charge: in
    // the pass 2 group test, transaction 3 ends up in row 1. The account follows the same number,
    // so the first record has "Account 501".
    void SetExisting(const std::vector<Existing>& rows) {
        records.clear();
        long n = 0;
        for (const auto& r : rows) {
            ExistingTrnRecord t;
            t.transNo = ++n;
            t.checkNo = r.checkNo;
            t.dateText = r.date;
            t.amount = r.amount;
            t.status = r.status;
            t.payeeName = r.payee;
            t.payeeNo = 7;
            t.accountNo = 500 + n;
            t.accountName = QStringLiteral("Account %1").arg(500 + n);
            if (*r.memo) t.lines.push_back(MemoLine(r.memo));
            // A record without a symbol gets neither the investment memo number nor a security, so
            // it loads as an ordinary booking that names no security.
            if (*r.symbol) {
                t.invMemoNo = n;
                t.securitySymbol = r.symbol;
            }
            records.push_back(t);
        }
        // The scan passes each record with a running count starting at 1 and the total, and stops
        // as soon as the callback answers false. It reads the records member when it runs, so the
        // list must be filled before ReadExistingTrn is called.
        SetExistingTrnScan([this](long, const auto& each) {
            long read = 0;
            for (const auto& t : records)
                if (!each(t, ++read, long(records.size()))) return;
        });
        ReadExistingTrn(kJournal);
    }
    // The ID picks the amount column: "Dep" writes the deposit, anything else, check numbers
    // included, the charge. The other amount cell is not cleared, so using a row again for the
    // other kind needs a SetUp in between; a deposit left behind would be taken as the amount
    // before the charge.
    void Review(int row, const QString& id, const QString& date, const QString& amount,
                const QString& memo = {}, const QString& status = "C") {
        SetTrnCell(ColID, row, id);
        SetTrnCell(ColDate, row, date);
        SetTrnCell(id == "Dep" ? ColDeposit : ColCharge, row, amount);
        SetTrnCell(ColMemo, row, memo);
        SetTrnCell(ColStatus, row, status);
    }
    // The existing row (by transaction number) matched with a review row, 0 when none.
    long MatchedTransNo(int row) {
        // Row 0 means no partner, so it must not be passed on as a grid row. For a pass 2 group
        // the result names one row of the group; NextMatchedExistingRow walks the rest.
        const int e = MatchedExistingRow(row);
        return e ? GetExistingTransNo(e) : 0;
    }
    int matchDays = 7;
    int checkDays = 7;
    std::vector<ExistingTrnRecord> records;
};

// Six records go in and five rows come out, as the one with status 0 is skipped. Each of the
// others tests one rule of the load: several accounts, several memos, a payee number of -2, an
// investment with gain lines, and a status without a letter of its own.
TEST_F(MatchingTest, ExistingGridSkipsVoidedRowsMarksMultipleDistributionsAndSorts) {
    std::vector<ExistingTrnRecord> list(6);
    list[0] = Rec(1, 2, -1, "03/05/2024", 3, "Payee A", 1500, kJournal, "Journal");
    // The two lines add up to the record's amount, 700 + 800 = 1500. The row shows that total as a
    // deposit, because checkNo is -1, and one text in place of the two accounts.
    list[0].lines = {AcctLine(610, "Dividends", 700), AcctLine(620, "Interest", 800)};
    list[1] = Rec(2, 2, 1001, "03/01/2024", 4, "Payee B", 25.5, 620, "Interest");
    list[1].lines = {MemoLine("first memo"), MemoLine("second memo")};
    list[2] = Rec(3, 0, 0, "03/02/2024", 4, "Voided", 10, 620, "Interest");
    list[3] = Rec(4, 4, 0, "03/03/2024", -2, "", 12.345, 620, "Interest");
    list[4] = Rec(5, 2, 0, "03/04/2024", 4, "Broker", 1000, 630, "Stock");
    list[4].lines = {AcctLine(630, "Stock", 1000), AcctLine(640, "ST Gain", 50),
                     AcctLine(650, "Unreal", -20)};
    list[4].invMemoNo = 9;
    list[4].invMemoQty = "100";
    list[4].invMemoDate = "01/02/2023";
    list[4].invMemoType = 7;
    list[4].invMemoText2 = "ABC";
    list[5] = Rec(6, 17, 0, "03/04/2024", 4, "Odd status", 1, 630, "Stock");
    std::vector<long> percents;
    // Answering false lets the read go on; the cancel test at the end answers true to stop the
    // matching.
    TrnEngineHooks().updateProgress = [&](const QString&, int percent) {
        percents.push_back(percent);
        return false;
    };
    SetExistingTrnScan([&](long, const auto& each) {
        long read = 0;
        for (const auto& t : list)
            each(t, ++read, long(list.size()));
    });
    ReadExistingTrn(kJournal);
    ASSERT_EQ(ExistingGrid().DataRowCnt(), 5);
    EXPECT_EQ(percents.size(), 6u); // the voided row counts in the progress
    // Sorted by date, ID, charge: 1001, memo payee, status 17, investment, multiple distribution.
    EXPECT_EQ(GetExistingTransNo(1), 2);
    EXPECT_EQ(GetExistingCell(ColID, 1), "1001");
    EXPECT_EQ(GetExistingCell(ColCharge, 1).toDouble(), 25.5);
    EXPECT_EQ(GetExistingCell(ColMemo, 1), "first memo");
    EXPECT_EQ(GetExistingCell(ColStatus, 1), "C");
    EXPECT_EQ(GetExistingTransNo(2), 4);
    EXPECT_EQ(GetExistingCell(ColPayee, 2), "Memo Payee");
    EXPECT_EQ(GetExistingCell(ColPayNo, 2), "");
    EXPECT_EQ(GetExistingCell(ColStatus, 2), "O");
    // Transactions 5 and 6 share date and ID, so the charge decides their order: 1 goes to row 3
    // and 1000 to row 4. Of transaction 5's three account lines, the ST Gain and Unreal ones land
    // in columns of their own instead of making the row a multiple distribution.
    EXPECT_EQ(GetExistingCell(ColCapGainAccount, 4), "ST Gain");
    EXPECT_EQ(GetExistingCell(ColCapGainActNo, 4), "640");
    EXPECT_EQ(GetExistingCell(ColUnrealAccount, 4), "Unreal");
    EXPECT_EQ(GetExistingCell(ColUnrealAmt, 4).toDouble(), -20);
    EXPECT_EQ(GetExistingCell(ColSymbol, 4), "ABC");
    EXPECT_EQ(GetExistingCell(ColQty, 4).toDouble(), 100);
    EXPECT_EQ(GetExistingCell(ColBuySoldDate, 4), "01/02/2023");
    EXPECT_EQ(GetExistingCell(ColStatus, 3), "C");
    EXPECT_EQ(GetExistingTransNo(3), 6);
    EXPECT_EQ(GetExistingCell(ColID, 5), "Dep");
    EXPECT_EQ(GetExistingCell(ColAccount, 5), "*** Multiple Distribution");
    EXPECT_EQ(GetExistingCell(ColActNo, 5), "100");
    EXPECT_EQ(GetExistingCell(ColDeposit, 5).toDouble(), 1500);
}

// The other tests lean on 2 giving C and 4 giving O. Values are not read as a sum of letters: 6
// gives T rather than C or O, and the grid test above expects C for 17 although 1 gives V.
TEST_F(MatchingTest, StatusLetters) {
    EXPECT_EQ(ExistingStatusLetter(1), "V");
    EXPECT_EQ(ExistingStatusLetter(2), "C");
    EXPECT_EQ(ExistingStatusLetter(4), "O");
    EXPECT_EQ(ExistingStatusLetter(6), "T");
    EXPECT_EQ(ExistingStatusLetter(16), "C");
}

// The existing grid writes amounts with its own fast writer: the texts are the general ones,
// for amounts of every size and sign, cents or not, and the edges of its range.
TEST(ExistingAmounts, TextsAreTheGeneralNumberTexts) {
    std::vector<double> values = {0,       0.01,    -0.01,    0.1,     1,       -1,         10,
                                  100.5,   1234.56, -1234.56, 1e-4,    9.99e-5, 1e12 - 0.01, 1e12,
                                  1e15,    1e-7,    0.125,    2.675,   1e11,    123456789012.34};
    // The fixed seed keeps the list the same from run to run, so a value that fails once can be
    // looked at again.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; ++i) {
        // Three kinds of value are added in each round: signed amounts in whole cents with sizes
        // up to about 1e12, small ones from 0 to 999.99, and integers scaled by a power of two
        // from -40 to 19, which mostly have far more than two decimals. The 1 + in the divisor
        // keeps it from being 0.
        const double cents = double(rng() % 100000000000000ULL) * ((rng() & 1) ? 1 : -1);
        values.push_back(std::round(cents / double(1 + rng() % 1000)) / 100.0);
        values.push_back(std::round(double(rng() % 100000) / 100.0 * 100.0) / 100.0);
        values.push_back(std::ldexp(double(rng() % 1000000), int(rng() % 60) - 40));
    }
    // The assertion ends the test at the first difference, so a broken writer does not print some
    // 600,000 failures.
    for (double v : values)
        ASSERT_EQ(ExistingNumberText(v), vb::NumberText(v)) << v;
}

struct PassCase {
    const char* name;
    std::vector<Existing> existing;
    QString id, date, amount, memo;
    // The number is the position in the existing list above, counted from 1, and not the row after
    // sorting.
    long expectedTransNo; // 0: unmatched
};

TEST_F(MatchingTest, Pass1ChoosesByDateThenMemo) {
    // In "closer candidate", the review date is 03/10. The row of 03/05 is 5 days away and its
    // memo sets the flag; 03/08, 2 days away, replaces it; 03/12 is also 2 days away but cannot
    // win by its memo, as the flag is still set, so transaction 2 stays. In the window cases,
    // 03/03 is 7 days off and counts, while 03/02 is 8 days off and does not.
    const std::vector<PassCase> cases = {
        {"closest date wins",
         {{0, "03/05/2024", 40}, {0, "03/08/2024", 40}},
         "Chg",
         "03/10/2024",
         "40.00",
         "",
         2},
        {"equal distance: first in grid order",
         {{0, "03/08/2024", 40, "x"}, {0, "03/12/2024", 40, "y"}},
         "Chg",
         "03/10/2024",
         "40",
         "z",
         1},
        {"equal distance: a later memo match wins",
         {{0, "03/08/2024", 40, "Other"}, {0, "03/12/2024", 40, "Rent"}},
         "Chg",
         "03/10/2024",
         "40",
         "Rent March",
         2},
        {"closer candidate replaces a memo match and keeps the memo flag",
         {{0, "03/05/2024", 40, "Rent"}, {0, "03/08/2024", 40}, {0, "03/12/2024", 40, "Rent"}},
         "Chg",
         "03/10/2024",
         "40",
         "Rent",
         2},
        {"blank memo never matches",
         {{0, "03/08/2024", 40, "x"}, {0, "03/12/2024", 40, "  "}},
         "Chg",
         "03/10/2024",
         "40",
         "  ",
         1},
        {"amount must be equal to the cent", {{0, "03/10/2024", 40.01}}, "Chg", "03/10/2024", "40", "", 0},
        {"outside the window", {{0, "03/02/2024", 40}}, "Chg", "03/10/2024", "40", "", 0},
        {"window is inclusive", {{0, "03/03/2024", 40}}, "Chg", "03/10/2024", "40", "", 1},
        {"check number only its own id",
         {{1235, "03/10/2024", 40}, {1234, "03/20/2024", 40}},
         "1234",
         "03/10/2024",
         "40",
         "",
         2},
        {"other ids need the same date text", {{0, "03/10/2024", 40}}, "XYZ", "03/10/2024", "40", "", 0},
        {"thousands and cents", {{-1, "03/10/2024", 1234.5}}, "Dep", "03/10/2024", "1,234.50", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Needed by the check number case: its partner of 03/20 lies 10 days from 03/10, beyond
        // the default of 7. Dep and Chg rows keep using matchDays, so the window cases are not
        // affected.
        checkDays = 30;
        SetExisting(c.existing);
        Review(1, c.id, c.date, c.amount, c.memo);
        MatchTransactions(0);
        EXPECT_EQ(MatchedTransNo(1), c.expectedTransNo);
        EXPECT_EQ(IsRowMatched(1), c.expectedTransNo != 0);
    }
}

// The review row's amount is its deposit unless that cell is empty, else its charge; the
// existing dates are read in the grid's own form and in any other the general parser takes.
TEST_F(MatchingTest, Pass1ReadsTheReviewAmountAndTheExistingDates) {
    struct Case {
        const char* name;
        Existing existing;
        QString deposit, charge, date;
        bool matched;
    };
    // In the zero deposit case the cell holds "0", which is not empty, so the amount is 0 and the
    // charge of 40 is not looked at. The date 3/8 is 2 days from 03/10 and 3/1 is 9, beyond the 7
    // allowed. 02/30 must be refused: rolled over into March it would fall next to the review date
    // and pair.
    const Case cases[] = {
        {"an empty deposit gives the charge", {0, "03/10/2024", 40}, "", "40", "03/10/2024", true},
        {"a zero deposit is the amount", {0, "03/10/2024", 40}, "0", "40", "03/10/2024", false},
        {"cents beyond the second decimal are dropped", {0, "03/10/2024", 40.25}, "", "40.254", "03/10/2024", true},
        {"an existing date in another form", {0, "3/8/2024", 40}, "", "40", "03/10/2024", true},
        {"an existing date in another form, outside the window", {0, "3/1/2024", 40}, "", "40", "03/10/2024", false},
        {"an existing day that does not exist", {0, "02/30/2024", 40}, "", "40", "03/01/2024", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetExisting({c.existing});
        // The cells are written one by one because Review fills a single amount column, and these
        // cases need both under control, an empty deposit being different from a zero one.
        SetTrnCell(ColID, 1, "Chg");
        SetTrnCell(ColDate, 1, c.date);
        SetTrnCell(ColDeposit, 1, c.deposit);
        SetTrnCell(ColCharge, 1, c.charge);
        SetTrnCell(ColStatus, 1, "C");
        MatchTransactions(0);
        EXPECT_EQ(IsRowMatched(1), c.matched);
    }
}

TEST_F(MatchingTest, OtherIdMatchesOnlyTheSameDateText) {
    SetExisting({{0, "03/10/2024", 40}});
    // An ID that is neither Dep, Chg nor a check number: the existing row must carry the
    // same ID, so build one by hand.
    ExistingGrid().SetCellRaw(ColID, 1, "XYZ");
    Review(1, "XYZ", "03/10/2024", "40");
    Review(2, "XYZ", "03/11/2024", "40");
    MatchTransactions(0);
    EXPECT_TRUE(IsRowMatched(1));
    EXPECT_FALSE(IsRowMatched(2));
}

// The existing row's ID is compared without the blanks around it, however the cell keeps it;
// a review ID that differs in anything else finds no match.
TEST_F(MatchingTest, ExistingIdsAreComparedTrimmed) {
    struct Case {
        const char* existingId;
        const char* reviewId;
        bool matched;
    };
    // IDs are compared as text, so "1234.0" is not "1234" and letter case counts. Blanks are
    // dropped on the review side too, as in the pair of "XYZ" with a tab and " XYZ".
    const Case cases[] = {
        {" XYZ ", "XYZ", true},     {"XYZ\t", " XYZ", true},  {"XYZ", "XYZW", false},
        {"xyz", "XYZ", false},      {" 1234", "1234", true},   {"1234.0", "1234", false},
        {"A-VERY-LONG-REFERENCE-ID", "A-VERY-LONG-REFERENCE-ID", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.existingId) + " / " + c.reviewId);
        SetUp();
        // Date and amount agree with the review row in every case, which leaves the ID alone to
        // decide.
        SetExisting({{0, "03/10/2024", 40}});
        ExistingGrid().SetCellRaw(ColID, 1, c.existingId);
        Review(1, c.reviewId, "03/10/2024", "40");
        MatchTransactions(0);
        EXPECT_EQ(IsRowMatched(1), c.matched);
    }
}

// From 02/01 to 03/10/2024 is 38 days, inside the 45 for checks. The charge is 3 days away, inside
// 45 but outside the 2 for other rows, so using the wrong setting for either row would show.
TEST_F(MatchingTest, CheckWindowUsesTheChecksSetting) {
    matchDays = 2;
    checkDays = 45;
    SetExisting({{1234, "02/01/2024", 99}, {0, "02/01/2024", 99}});
    Review(1, "1234", "03/10/2024", "99");
    Review(2, "Chg", "02/04/2024", "99");
    MatchTransactions(0);
    EXPECT_TRUE(IsRowMatched(1));
    EXPECT_FALSE(IsRowMatched(2));
}

TEST_F(MatchingTest, Pass2MatchesAGroupOfOneDay) {
    SetExisting({{-1, "03/02/2024", 1000}, {-1, "03/02/2024", 500}, {0, "03/02/2024", 500}});
    // A leftover total that must not survive: the run builds the total anew and ends at 1500, not
    // 1577.
    SetMatchedTotal(77);
    Review(1, "Dep", "03/03/2024", "1,500.00");
    MatchTransactions(0);
    ASSERT_TRUE(IsRowMatched(1));
    // Sorted by date, ID, charge: the charge (trans 3) comes first.
    ASSERT_EQ(GetExistingTransNo(1), 3);
    EXPECT_FALSE(IsExistingRowMatched(1));
    EXPECT_TRUE(IsExistingRowMatched(2));
    EXPECT_TRUE(IsExistingRowMatched(3));
    // The whole group shares one match number, so a single pairing of three rows uses up just
    // number 1.
    EXPECT_EQ(GetLastMatchNo(), 1);
    // The second argument is the row to start from, that row included: from 1 the answer is 2,
    // from 3 it is 3 itself, and from 4 there is none left, which gives 0. A walk over a group
    // therefore has to continue from the row found plus one.
    EXPECT_EQ(NextMatchedExistingRow(1, 1), 2);
    EXPECT_EQ(NextMatchedExistingRow(1, 3), 3);
    EXPECT_EQ(NextMatchedExistingRow(1, 4), 0);
    EXPECT_EQ(MatchedReviewRow(3), 1);
    EXPECT_DOUBLE_EQ(GetMatchedTotal(), 1500);
    EXPECT_EQ(GetTrnCell(ColPayee, 1), ""); // pass 2 copies no payee
}

// A statement trade is never paired with the booking of another security: not by pass 1 (one
// deposit of its amount), nor by pass 2 (the deposits of a day adding up to it). A booking of
// its own security (by symbol or CUSIP, letter case aside), one that names no security, or a row
// naming none is paired as any other.
TEST_F(MatchingTest, ATradeIsNeverPairedWithABookingOfAnotherSecurity) {
    struct Case {
        const char* held;   // the booking's security
        const char* symbol; // the review row's Symbol, the broker's symbol and CUSIP
        const char* rawSymbol;
        const char* cusip;
        bool pairs;
    };
    const Case cases[] = {
        {"ACME", "WIDG", "WIDG", "000000009", false},
        {"ACME", "000000009", "", "000000009", false},
        {"ACME", "ACME", "ACME", "000000001", true},
        {"acme", "ACME", "ACME", "", true},
        {"000000001", "ACME", "ACME", "000000001", true},
        {"", "WIDG", "WIDG", "", true},
        {"ACME", "", "", "", true},
        // A statement that names its security only by CUSIP cannot be told from a ticker.
        {"ACME", "037833100", "", "037833100", true},
        {"037833100", "594918104", "", "594918104", false},
        {"037833100", "037833100", "", "037833100", true},
    };
    // The same table runs twice: first with one booking of 115, which pass 1 could take, then with
    // bookings of 100 and 15, which only fit together. A check made in one pass alone would fail
    // half of the cases that must not pair.
    for (const bool group : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(group ? "pass 2 " : "pass 1 ") + c.held + "/" + c.symbol);
            if (group)
                SetExisting({{-1, "03/19/2026", 100, "", 2, "", c.held}, {-1, "03/19/2026", 15, "", 2, "", c.held}});
            else
                SetExisting({{-1, "03/19/2026", 115, "", 2, "", c.held}});
            Review(1, "Dep", "03/19/2026", "115.00");
            // These three cells are written in every case, blanks included, since no SetUp clears
            // the values of the case before.
            SetTrnCell(ColSymbol, 1, c.symbol);
            SetTrnCell(ColRawSymbol, 1, c.rawSymbol);
            SetTrnCell(ColRawCusip, 1, c.cusip);
            MatchTransactions(0);
            EXPECT_EQ(IsRowMatched(1), c.pairs);
            EXPECT_EQ(IsExistingRowMatched(1), c.pairs);
        }
    }
}

// A group is all the free deposits of the day from its first row downward, not a free choice among
// them. From row 1 the sum is 200 + 1000 + 500 = 1700, which misses; from row 2 it is 1500. The
// rows tie on date, ID and charge, and the expectations count on them keeping list order.
TEST_F(MatchingTest, Pass2GroupFromALaterRowOfTheDay) {
    SetExisting({{-1, "03/02/2024", 200}, {-1, "03/02/2024", 1000}, {-1, "03/02/2024", 500}});
    Review(1, "Dep", "03/03/2024", "1500");
    MatchTransactions(0);
    ASSERT_TRUE(IsRowMatched(1));
    EXPECT_FALSE(IsExistingRowMatched(1));
    EXPECT_TRUE(IsExistingRowMatched(2));
    EXPECT_TRUE(IsExistingRowMatched(3));
}

// Pass 2 looks at the deposits of every day in the window and takes the group that starts
// first in the grid.
TEST_F(MatchingTest, Pass2TakesTheEarliestGroupOfTheWindow) {
    struct Case {
        const char* name;
        std::vector<Existing> existing;
        const char* date;
        std::vector<bool> matched; // each existing row, in grid order
    };
    // Closeness plays no part here, unlike in pass 1: in the second case the group on the review's
    // own day, 03/06, also makes 300, yet the one of 03/03 is taken because it comes first in the
    // grid. In the last case the sums to try are 100 + 250 = 350 and 250 alone, so nothing pairs.
    const Case cases[] = {
        {"the earlier of two days",
         {{-1, "03/01/2024", 100}, {-1, "03/01/2024", 200}, {-1, "03/04/2024", 100}, {-1, "03/04/2024", 200}},
         "03/03/2024",
         {true, true, false, false}},
        {"a day of the window before the review's own",
         {{-1, "03/03/2024", 100}, {-1, "03/03/2024", 200}, {-1, "03/06/2024", 100}, {-1, "03/06/2024", 200}},
         "03/06/2024",
         {true, true, false, false}},
        {"a day outside the window",
         {{-1, "02/20/2024", 100}, {-1, "02/20/2024", 200}, {-1, "03/04/2024", 150}, {-1, "03/04/2024", 150}},
         "03/03/2024",
         {false, false, true, true}},
        {"no tail adds up", {{-1, "03/03/2024", 100}, {-1, "03/03/2024", 250}}, "03/03/2024", {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetExisting(c.existing);
        Review(1, "Dep", c.date, "300");
        MatchTransactions(0);
        for (size_t i = 0; i < c.matched.size(); ++i)
            EXPECT_EQ(IsExistingRowMatched(int(i) + 1), c.matched[i]) << "existing row " << i + 1;
    }
}

// The first pair differs in status, O in the books and C on the statement, so Post? says "Clr" and
// both rows are marked as changed. The second pair agrees and gets a single blank. The third row
// has no partner and keeps its match cell locked.
TEST_F(MatchingTest, PairCopiesPayeeAndAccountAndSetsPostStatus) {
    SetExisting({{0, "03/10/2024", 40, "", 4, "Landlord"}, {0, "03/11/2024", 41, "", 2, "Shop"}});
    Review(1, "Chg", "03/10/2024", "40", "", "C");
    Review(2, "Chg", "03/11/2024", "41", "", "C");
    Review(3, "Chg", "03/11/2024", "42", "", "C");
    MatchTransactions(0);
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Landlord");
    EXPECT_EQ(GetTrnCell(ColAccount, 1), "Account 501");
    EXPECT_EQ(ReviewGrid().CellRaw(ColPost, 1), "Clr");
    EXPECT_TRUE(IsStatusChanged(1));
    EXPECT_TRUE(IsExistingStatusChanged(MatchedExistingRow(1)));
    EXPECT_EQ(ReviewGrid().CellRaw(ColPost, 2), " ");
    EXPECT_FALSE(IsStatusChanged(2));
    EXPECT_FALSE(IsRowMatched(3));
    EXPECT_TRUE(ReviewGrid().IsCellLocked(ColMatch, 3));
    // Charges count as negative, and the unmatched 42 stays out: -(40 + 41) = -81.
    EXPECT_DOUBLE_EQ(GetMatchedTotal(), -81);

    // Once the booked row has the statement's letter, its changed mark has to go as well.
    SetExistingStatus(MatchedExistingRow(1), "C");
    EXPECT_FALSE(IsExistingStatusChanged(MatchedExistingRow(1)));
    EXPECT_EQ(GetExistingCell(ColStatus, MatchedExistingRow(1)), "C");
}

TEST_F(MatchingTest, OutstandingReviewStatusPostsOut) {
    SetExisting({{0, "03/10/2024", 40, "", 2}});
    Review(1, "Chg", "03/10/2024", "40", "", "O");
    MatchTransactions(0);
    EXPECT_EQ(ReviewGrid().CellRaw(ColPost, 1), "Out");
}

TEST_F(MatchingTest, MatchedRowsHiddenWhenViewMatchedIsOff) {
    TrnEngineHooks().viewMatchedChecked = [] { return false; };
    SetExisting({{0, "03/10/2024", 40}});
    Review(1, "Chg", "03/10/2024", "40");
    Review(2, "Chg", "03/10/2024", "41");
    MatchTransactions(0);
    EXPECT_TRUE(ReviewGrid().RowHiddenAt(1));
    EXPECT_FALSE(ReviewGrid().RowHiddenAt(2));
    EXPECT_TRUE(ExistingGrid().RowHiddenAt(1));
    // Dropping the matches must bring the rows back into view even though the hook still answers
    // that matched rows are not shown; otherwise unmatched rows would stay out of sight.
    ResetMatches();
    EXPECT_FALSE(ReviewGrid().RowHiddenAt(1));
    EXPECT_FALSE(IsRowMatched(1));
    EXPECT_EQ(MatchedExistingRow(1), 0);
}

// With nothing to match against, the total is left as it was, whereas the pass 2 group test
// expects an old total to be replaced.
TEST_F(MatchingTest, NoExistingRowsKeepsTheMatchedTotal) {
    SetExisting({});
    Review(1, "Chg", "03/10/2024", "40");
    SetMatchedTotal(12.5);
    MatchTransactions(0);
    EXPECT_DOUBLE_EQ(GetMatchedTotal(), 12.5);
    EXPECT_FALSE(IsRowMatched(1));
}

TEST_F(MatchingTest, RerunAfterMatchDaysChangeEqualsAFreshRun) {
    const std::vector<Existing> existing = {{0, "03/01/2024", 40},
                                            {0, "03/08/2024", 40},
                                            {-1, "03/02/2024", 1000},
                                            {-1, "03/02/2024", 500},
                                            {0, "03/20/2024", 9}};
    auto load = [&] {
        Review(1, "Chg", "03/10/2024", "40");
        Review(2, "Chg", "03/04/2024", "40");
        Review(3, "Dep", "03/05/2024", "1500");
        Review(4, "Chg", "03/10/2024", "9");
    };
    // Each text holds the matched flag, the raw match number and the partner's transaction number.
    // Including the match number means a second run that went on counting from the first would
    // differ from a fresh one.
    auto marks = [] {
        std::vector<QString> out;
        for (int row = 1; row <= 4; ++row)
            out.push_back(
                QStringLiteral("%1:%2:%3")
                    .arg(IsRowMatched(row))
                    .arg(ReviewGrid().CellRaw(ColMatchNo, row))
                    .arg(MatchedExistingRow(row) ? GetExistingTransNo(MatchedExistingRow(row)) : 0));
        return out;
    };
    SetExisting(existing);
    load();
    MatchTransactions(0);
    // The grids are not loaded again, so the next run has to let go of the pairs of the last one
    // before it can form them anew.
    matchDays = 3;
    MatchTransactions(0);
    const auto rerun = marks();

    SetUp();
    matchDays = 3;
    SetExisting(existing);
    load();
    MatchTransactions(0);
    EXPECT_EQ(marks(), rerun);
    EXPECT_TRUE(IsRowMatched(3)); // 3 days from 03/02 to 03/05: inside
    EXPECT_FALSE(IsRowMatched(4));
}

// A deposit or charge of 0 is an amount like any other: pass 1 pairs it and copies the
// existing row's payee and account (pass 2 would copy neither).
TEST_F(MatchingTest, ZeroAmountsArePairedInPass1) {
    struct Case {
        const char* name;
        Existing existing;
        QString id, amount;
        bool matched;
    };
    const Case cases[] = {
        {"a deposit of 0", {-1, "03/10/2024", 0, "", 2, "Bank"}, "Dep", "0.00", true},
        {"a deposit of 0 written plainly", {-1, "03/10/2024", 0, "", 2, "Bank"}, "Dep", "0", true},
        {"a charge of 0", {0, "03/10/2024", 0, "", 2, "Bank"}, "Chg", "0.00", true},
        {"a deposit of 0 is no charge of 0", {0, "03/10/2024", 0, "", 2, "Bank"}, "Dep", "0.00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetExisting({c.existing});
        // The review date is one day off the booked one, so the pair has to come through the date
        // window and not through equal date texts.
        Review(1, c.id, "03/11/2024", c.amount);
        MatchTransactions(0);
        EXPECT_EQ(IsRowMatched(1), c.matched);
        EXPECT_EQ(GetTrnCell(ColPayee, 1), c.matched ? "Bank" : "");
        EXPECT_EQ(GetTrnCell(ColAccount, 1), c.matched ? "Account 501" : "");
    }
}

// Pass 2 looks at every day of a window as long as a hand-edited options file makes it
// (32,767 days either side), and not one day beyond.
TEST_F(MatchingTest, Pass2FindsDepositsAcrossTheLongestWindow) {
    matchDays = 32767;
    const QDate first(1950, 1, 15);
    struct Case {
        const char* name;
        int daysAfter;
        std::vector<bool> matched; // each existing row, in grid order
    };
    // 32767 days after 01/15/1950 is 10/02/2039. The group of 2030 is inside the window for both
    // review dates, so the two cases differ just in whether the 1950 group, first in the grid,
    // still counts.
    const Case cases[] = {
        {"the earliest group, at the window's far edge", 32767, {true, true, false, false}},
        {"one day beyond it: the next group", 32768, {false, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        matchDays = 32767;
        SetExisting({{-1, "01/15/1950", 100}, {-1, "01/15/1950", 200}, {-1, "06/01/2030", 150}, {-1, "06/01/2030", 150}});
        Review(1, "Dep", first.addDays(c.daysAfter).toString("MM/dd/yyyy"), "300");
        MatchTransactions(0);
        ASSERT_TRUE(IsRowMatched(1));
        for (size_t i = 0; i < c.matched.size(); ++i)
            EXPECT_EQ(IsExistingRowMatched(int(i) + 1), c.matched[i]) << "existing row " << i + 1;
    }
}

// ---- The matching rules written out literally, row by row, as a check of the program's
// indexed passes on many small, dense grids.

struct OracleExisting {
    QString id, date, amount, memo, status;
    bool posted = false; // a copy of a row posted this session: never matched again
    long matchNo = 0;
};
// matchNo 0 means unmatched. The fields pass1 and existing are set by pass 1 alone, since a pass 2
// group copies no account and has no single partner to compare with.
struct OracleReview {
    QString id, date, amount, memo, status;
    bool posted = false;
    long matchNo = 0;
    bool pass1 = false;
    int existing = 0; // the pass-1 partner (grid row)
    QString post;     // Post? of a matched row
    bool statusMarked = false;
};

// Turns an amount into whole cents, so that equality and sums are exact: "1,234.50" loses its
// comma, reads as 1234.5 and gives 123450. Empty or unreadable text gives no value instead of 0,
// because a zero amount is a real amount that may pair.
std::optional<qint64> OracleCents(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char(','));
    plain = plain.trimmed();
    if (plain.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok) return std::nullopt;
    return qint64(std::llround(v * 100.0));
}

// Text that fits neither form, or names a day that does not exist such as 02/30/2024, gives an
// invalid date, which callers must test for.
QDate OracleDate(const QString& text) {
    for (const char* form : {"MM/dd/yyyy", "M/d/yyyy"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(form));
        if (d.isValid()) return d;
    }
    return {};
}

// Works on copies of both grids, with vector index equal to grid row. All review rows have to go
// through Pass1 before any goes through Pass2, and since matchNo and lastNo carry over between the
// calls, each grid needs a new object.
struct MatchOracle {
    int days = 7, checkDays = 7;
    std::vector<OracleExisting> e; // 1-based: e[0] unused
    std::vector<OracleReview> r;   // 1-based
    long lastNo = 0;
    double total = 0;

    bool Within(const QString& existingDate, const QString& reviewDate, const QString& id) const {
        // Equal texts are accepted before anything is parsed. This is the one way an ID such as
        // "XYZ", which has no window, or a date that does not exist can pass.
        if (existingDate == reviewDate) return true;
        const QDate a = OracleDate(existingDate), b = OracleDate(reviewDate);
        if (!a.isValid() || !b.isValid()) return false;
        int window;
        if (id == "Dep" || id == "Chg") {
            window = days;
        } else {
            // An ID that does not begin with a positive number is no check number, so it has no
            // window to fall back on.
            if (vb::Val(id) <= 0) return false;
            window = checkDays;
        }
        return std::llabs(a.daysTo(b)) <= window;
    }
    static long Distance(const QString& a, const QString& b) {
        const QDate x = OracleDate(a), y = OracleDate(b);
        // A date that cannot be read gets past Within just when both texts are equal, so 0 is the
        // true distance for the rows compared here.
        if (!x.isValid() || !y.isValid()) return 0;
        return long(std::llabs(x.daysTo(y)));
    }
    static bool MemoMatches(const QString& existing, const QString& review) {
        const QString m = existing.trimmed();
        // The test runs one way: a booked "Rent" fits a review memo "Rent March 2024", but a
        // booked "Rent March" does not fit "Rent". The blank check is needed because any text
        // starts with the empty text.
        return !m.isEmpty() && review.startsWith(m);
    }
    // Both tests are needed: a posted row carries no match number and would otherwise look free.
    bool Taken(size_t i) const { return e[i].matchNo > 0 || e[i].posted; }
    // The pair's status: Post? tells the change the existing transaction is to take.
    void PostStatus(OracleReview& row, size_t i) {
        // The text starts over with each call, but statusMarked, once set, is not taken back. For
        // a group this means the last call decides the text, while one differing row is enough for
        // the mark.
        row.post = " ";
        if (row.status == e[i].status) return;
        row.statusMarked = true;
        if (row.status == "C") row.post = "Clr";
        if (row.status == "O") row.post = "Out";
    }
    // Here a deposit of "0" gives way to the charge, as the value is tested; when matching, a
    // deposit cell that is merely not empty is already the amount.
    static double Signed(const QString& deposit, const QString& charge) {
        const double d = double(OracleCents(deposit).value_or(0)) / 100.0;
        if (d != 0) return d;
        return -double(OracleCents(charge).value_or(0)) / 100.0;
    }

    // Walks the grid once from the top and keeps the best candidate so far. The distance must be
    // strictly smaller to replace it, so among equals the earlier row stays unless a memo decides.
    bool Pass1(OracleReview& row) {
        bool found = false, memoFlag = false;
        size_t best = 0;
        for (size_t i = 1; i < e.size(); ++i) {
            const OracleExisting& x = e[i];
            if (x.id.trimmed() != row.id.trimmed() || Taken(i)) continue;
            const auto a = OracleCents(x.amount), b = OracleCents(row.amount);
            if (!a || !b || *a != *b) continue;
            if (!Within(x.date, row.date, row.id)) continue;
            if (!found) {
                best = i;
                if (MemoMatches(x.memo, row.memo)) memoFlag = true;
            } else if (Distance(x.date, row.date) < Distance(e[best].date, row.date)) {
                // memoFlag is left as it is, even when the new best has no matching memo; after
                // that no later row can win by its memo.
                best = i;
            } else if (!memoFlag && MemoMatches(x.memo, row.memo)) {
                // Reached for any candidate that is not closer, also one farther away. With a
                // review date of 03/10, a best row of 03/09 and no flag yet, a row of 03/14 with a
                // fitting memo takes over.
                memoFlag = true;
                best = i;
            }
            found = true;
        }
        if (!found) return false;
        // Counting up before use makes the first number 1 and keeps 0 free to mean unmatched.
        row.matchNo = e[best].matchNo = ++lastNo;
        PostStatus(row, best);
        row.pass1 = true;
        row.existing = int(best);
        return true;
    }

    // Tries each free row of the grid in turn as the start of a group and takes the first one
    // whose sum fits, so the earliest group wins whatever its distance in days.
    bool Pass2(OracleReview& row) {
        const QString id = row.id.trimmed();
        const auto target = OracleCents(row.amount);
        for (size_t b = 1; b < e.size(); ++b) {
            if (Taken(b) || e[b].id.trimmed() != id || !Within(e[b].date, row.date, id)) continue;
            std::vector<size_t> group;
            qint64 sum = 0;
            // The day is compared as text, so "3/1/2024" and "03/01/2024" form separate groups
            // although they are the same date.
            for (size_t i = b; i < e.size(); ++i)
                if (!Taken(i) && e[i].id.trimmed() == id && e[i].date == e[b].date) {
                    group.push_back(i);
                    sum += OracleCents(e[i].amount).value_or(0);
                }
            // A sum that misses moves the start down one row, which drops the first member: 200,
            // 1000, 500 against 1500 fails at 1700 and fits from the second row. An amount that
            // cannot be read fits no group.
            if (!target || *target != sum) continue;
            row.matchNo = ++lastNo;
            // Goes from the bottom up because the last PostStatus call decides the text, which
            // makes it the group's first row. With review status C, a first row C and a second row
            // O, the text goes from "Clr" back to a blank while the mark stays set.
            for (auto i = group.rbegin(); i != group.rend(); ++i) {
                e[*i].matchNo = lastNo;
                PostStatus(row, *i);
            }
            return true;
        }
        return false;
    }
};

TEST_F(MatchingTest, MatchingFollowsTheLiteralRulesOnRandomDenseGrids) {
    // Month and year ends, 29 February, and (in the journal's rows, which are not typed)
    // other spellings of a date and days that do not exist.
    static const char* const kDates[] = {"12/30/2023", "12/31/2023", "01/01/2024", "01/02/2024", "02/27/2024",
                                         "02/28/2024", "02/29/2024", "03/01/2024", "03/02/2024", "03/31/2024",
                                         "04/01/2024", "12/31/2024", "01/01/2025", "2/29/2024",  "3/1/2024",
                                         "02/30/2024", "02/29/2023"};
    // Review rows draw from the first 13 dates, which exist and are written in the grid's own
    // form. The four after them are for booked rows, so a new date for both sides has to go in
    // before them and raise this count.
    const int reviewDates = 13;
    // The few round amounts are meant to collide: 10 + 20 equals 30 and 50, 20 + 30 equals 50, so
    // equal singles and groups compete for the same rows.
    static const double kAmounts[] = {0, 10, 20, 30, 40, 50, 1234.5};
    static const char* const kReviewAmounts[] = {"0.00", "0", "10", "10.00", "20", "30", "30.00", "40", "50", "1,234.50"};
    static const char* const kExistingMemos[] = {"", "Rent", "Rent March", "  "};
    static const char* const kReviewMemos[] = {"", "Rent", "Rent March 2024", "Other"};
    static const int kDays[] = {0, 1, 2, 3, 7, 31, 400, 32767};
    // MARAVEL_TEST_SEED=n runs other grids; a failure names the seed that shows it.
    bool seeded = false;
    const int given = qEnvironmentVariableIntValue("MARAVEL_TEST_SEED", &seeded);
    const unsigned seed = seeded ? unsigned(given) : 61u;
    std::mt19937 rng(seed);
    // All draws come from one stream, so adding or moving a pick changes every grid after it. The
    // bound must be above 0.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int grid = 0; grid < 300; ++grid) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ", grid " << grid);
        SetUp();
        matchDays = kDays[pick(8)];
        checkDays = kDays[pick(8)];
        const bool viewMatched = pick(4) != 0;
        // Captured by value, because the hook stays installed after this round's variable is gone,
        // until the next reset.
        TrnEngineHooks().viewMatchedChecked = [viewMatched] { return viewMatched; };

        // From 1 to 30 rows: an empty grid would leave the matched total untouched, a rule the
        // oracle does not have, and 50 is the most the fixture sets the grid up for.
        std::vector<Existing> existing(size_t(1 + pick(30)));
        for (auto& x : existing) {
            const int kind = pick(6);
            // Half of the rows on average are deposits, a third charges and a sixth checks. Check
            // numbers 101 and 102 are also the ones the review rows use.
            x.checkNo = kind < 3 ? -1 : kind < 5 ? 0 : 101 + pick(2);
            x.date = kDates[pick(int(std::size(kDates)))];
            x.amount = kAmounts[pick(int(std::size(kAmounts)))];
            x.memo = kExistingMemos[pick(4)];
            x.status = pick(2) ? 2 : 4;
        }
        SetExisting(existing);
        auto& eg = ExistingGrid();
        const int m = eg.DataRowCnt();
        for (int row = 1; row <= m; ++row) {
            if (pick(12) == 0) eg.SetCellRaw(ColID, row, "XYZ"); // an ID of another kind
            if (pick(10) == 0) {
                MarkExistingRowPosted(row);
                // A posted row is hidden or shown at random, since matching has to leave it as it
                // finds it, whichever that is.
                eg.SetRowHiddenAt(row, pick(2) == 0);
            }
        }
        const int n = 1 + pick(25);
        for (int row = 1; row <= n; ++row) {
            static const char* const kIds[] = {"Dep", "Dep", "Dep", "Chg", "Chg", "101", "102", "XYZ"};
            const QString id = kIds[pick(8)];
            Review(row, id, kDates[pick(reviewDates)], kReviewAmounts[pick(int(std::size(kReviewAmounts)))],
                   kReviewMemos[pick(4)], pick(2) ? "C" : "O");
            if (pick(7) == 0) {
                MarkRowPosted(row);
                HideReviewRow(row);
            }
        }

        // The oracle reads what the grids show.
        MatchOracle o;
        o.days = matchDays;
        o.checkDays = checkDays;
        o.e.resize(size_t(m) + 1);
        for (int row = 1; row <= m; ++row) {
            OracleExisting& x = o.e[size_t(row)];
            x.id = GetExistingCell(ColID, row);
            x.date = GetExistingCell(ColDate, row);
            const QString deposit = GetExistingCell(ColDeposit, row), charge = GetExistingCell(ColCharge, row);
            // An ID changed to "XYZ" above may sit on a row loaded as a deposit or as a charge, so
            // the amount is taken from whichever column holds it and not from the ID.
            x.amount = deposit.trimmed().isEmpty() || (OracleCents(deposit) == 0 && !charge.trimmed().isEmpty())
                           ? charge
                           : deposit;
            x.memo = GetExistingCell(ColMemo, row);
            x.status = GetExistingCell(ColStatus, row);
            x.posted = IsExistingRowPosted(row);
        }
        o.r.resize(size_t(n) + 1);
        for (int row = 1; row <= n; ++row) {
            OracleReview& x = o.r[size_t(row)];
            x.id = GetTrnCell(ColID, row);
            x.date = GetTrnCell(ColDate, row);
            const QString deposit = GetTrnCell(ColDeposit, row);
            x.amount = deposit.isEmpty() ? GetTrnCell(ColCharge, row) : deposit;
            x.memo = GetTrnCell(ColMemo, row);
            x.status = GetTrnCell(ColStatus, row);
            x.posted = IsRowPosted(row);
        }
        // Taken before the first run, as the engine may change what is hidden and these are the
        // states posted rows must keep.
        const std::vector<bool> existingHidden = [&] {
            std::vector<bool> v(size_t(m) + 1);
            for (int row = 1; row <= m; ++row)
                v[size_t(row)] = eg.RowHiddenAt(row);
            return v;
        }();
        // Pass 1 finishes for all rows first, so a single deposit can find its equal before a
        // group uses that row up. The total grows just when a pass reports a pair.
        for (int row = 1; row <= n; ++row) {
            OracleReview& x = o.r[size_t(row)];
            if (!x.posted && o.Pass1(x))
                o.total += MatchOracle::Signed(GetTrnCell(ColDeposit, row), GetTrnCell(ColCharge, row));
        }
        for (int row = 1; row <= n; ++row) {
            OracleReview& x = o.r[size_t(row)];
            if (!x.posted && x.matchNo == 0 && x.id == "Dep" && o.Pass2(x))
                o.total += MatchOracle::Signed(GetTrnCell(ColDeposit, row), GetTrnCell(ColCharge, row));
        }

        // A second run (the options window changed a match window back and forth) gives the
        // same marks as the first.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(::testing::Message() << "run " << run);
            MatchTransactions(0);
            for (int row = 1; row <= n; ++row) {
                SCOPED_TRACE(::testing::Message() << "review row " << row);
                const OracleReview& x = o.r[size_t(row)];
                if (x.posted) {
                    EXPECT_EQ(GetTrnCell(ColPost, row), "Posted");
                    EXPECT_TRUE(ReviewGrid().RowHiddenAt(row));
                    EXPECT_FALSE(IsRowMatched(row));
                    continue;
                }
                ASSERT_EQ(IsRowMatched(row), x.matchNo > 0);
                // Read as a number, so a blank cell and a 0 both count as unmatched.
                EXPECT_EQ(vb::Val(ReviewGrid().CellRaw(ColMatchNo, row)), double(x.matchNo));
                EXPECT_EQ(ReviewGrid().RowHiddenAt(row), x.matchNo > 0 && !viewMatched);
                // Pass 2 pairs and unmatched rows must show no account, which also catches one
                // left over from the run before.
                const QString account = x.pass1 ? GetExistingCell(ColAccount, x.existing) : QString();
                EXPECT_EQ(GetTrnCell(ColAccount, row), account);
                if (x.matchNo > 0) {
                    EXPECT_EQ(ReviewGrid().CellRaw(ColPost, row), x.post);
                    EXPECT_EQ(IsStatusChanged(row), x.statusMarked);
                }
            }
            for (int row = 1; row <= m; ++row) {
                SCOPED_TRACE(::testing::Message() << "existing row " << row);
                const OracleExisting& x = o.e[size_t(row)];
                EXPECT_EQ(IsExistingRowMatched(row), x.matchNo > 0);
                EXPECT_EQ(vb::Val(eg.CellRaw(ColMatchNo, row)), double(x.matchNo));
                // A posted row keeps its state from before; any other row is hidden exactly when
                // it is matched and matched rows are not to be shown.
                const bool hidden = x.posted ? existingHidden[size_t(row)] : x.matchNo > 0 && !viewMatched;
                EXPECT_EQ(eg.RowHiddenAt(row), hidden);
            }
            EXPECT_NEAR(GetMatchedTotal(), o.total, 1e-6);
            EXPECT_EQ(GetLastMatchNo(), o.lastNo);
            // Stops at the first grid that differs, so the output stays with the one seed and grid
            // that show the problem.
            if (HasFailure()) return;
        }
    }
}

// Each of the four review rows is 25 percent of a pass. The answer at 50 ends pass 1 after two
// rows; pass 2 still reports its first row and goes no further, although that call answers false,
// and the progress window is closed all the same.
TEST_F(MatchingTest, ProgressReportsBothPassesAndCancelStops) {
    SetExisting({{0, "03/10/2024", 40}});
    for (int row = 1; row <= 4; ++row)
        Review(row, "Chg", "03/10/2024", "40");
    QStringList texts;
    TrnEngineHooks().showProgress = [&](const QString& c, const QString&, const QString&) { texts << c; };
    TrnEngineHooks().updateProgress = [&](const QString& t, int p) {
        texts << QStringLiteral("%1 %2").arg(t).arg(p);
        return p >= 50;
    };
    TrnEngineHooks().closeProgress = [&] { texts << "closed"; };
    MatchTransactions(1);
    EXPECT_EQ(texts, QStringList({"Matching transactions", "Pass 1 of 2 25", "Pass 1 of 2 50",
                                  "Pass 2 of 2 25", "closed"}));
}

} // namespace
