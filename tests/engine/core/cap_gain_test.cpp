/*
 * Checks how a holding's capital-gain term follows from its two dates and tax code, then the
 * amount limits and the comparison of money in whole cents. Dates enter as packed 16-bit values,
 * with 0 for no date. The term is tested first as a returned value over a table of boundary dates,
 * then through the call that also fills in day numbers and display texts.
 */
#include "engine/core/cap_gain.h"
#include "engine/core/money.h"

#include "shell/numbers.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {
qint16 D(int year, int month, int day) {
    return DateToPacked(QDate(year, month, day));
}
} // namespace

// Neighbouring rows sit on either side of a limit, and the mark itself belongs to the shorter
// term: bought 15 Jun 1996, a sale on 15 Jun 1997 is short, on 15 Dec 1997 mid, and a day later
// long.
TEST(CapGainTerm, RulesBeforeDuringAndAfter1997) {
    struct C {
        qint16 bought, sold;
        // kTaxCodeLongTermAsset overrides the dates: 1 Jan to 1 Jun 2023 is only 151 days, yet
        // long.
        short taxCode;
        short term;
        const char* why;
    } cases[] = {
        {D(1990, 3, 10), D(1991, 3, 11), 0, TermLong, "366 days before 1997"},
        {D(1990, 3, 10), D(1991, 3, 10), 0, TermShort, "365 days before 1997"},
        {D(1985, 7, 1), D(1986, 2, 1), 0, TermLong, "215 days under the six-month rule"},
        {D(1985, 7, 1), D(1985, 12, 30), 0, TermShort, "182 days under the six-month rule"},
        {D(1984, 6, 22), D(1985, 1, 8), 0, TermShort, "bought on the rule date: one-year rule"},
        {D(1984, 6, 23), D(1985, 1, 8), 0, TermLong, "bought the day after: six-month rule"},
        {D(1988, 1, 1), D(1988, 8, 1), 0, TermShort, "bought on 1 Jan 1988: one-year rule"},
        {D(1996, 6, 15), D(1997, 8, 1), 0, TermMid, "after a year, within eighteen months"},
        {D(1996, 6, 15), D(1997, 12, 15), 0, TermMid, "on the eighteen-month mark"},
        {D(1996, 6, 15), D(1997, 12, 16), 0, TermLong, "after eighteen months"},
        {D(1996, 6, 15), D(1997, 6, 15), 0, TermShort, "on the one-year mark"},
        {D(1996, 8, 1), D(1997, 5, 6), 0, TermShort, "the day before the 1997 rules"},
        {D(1997, 6, 15), D(1998, 6, 15), 0, TermShort, "one year exactly from 1998"},
        {D(1997, 6, 15), D(1998, 6, 16), 0, TermLong, "a day over a year from 1998"},
        {D(2000, 2, 29), D(2001, 3, 1), 0, TermShort, "29 Feb plus a year is 1 Mar"},
        {D(2000, 2, 29), D(2001, 3, 2), 0, TermLong, "a day after that mark"},
        {D(1999, 12, 15), D(2000, 12, 16), 0, TermLong, "across the century"},
        {D(2023, 1, 1), D(2023, 6, 1), kTaxCodeLongTermAsset, TermLong, "tax code 128"},
        {D(2023, 1, 1), 0, kTaxCodeLongTermAsset, TermNone, "no sale date even with tax code 128"},
        {0, D(1998, 6, 1), 0, TermLong, "no purchase date"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapGainTermOf(c.bought, c.sold, c.taxCode), c.term) << c.why;
}

TEST(CapGainTerm, TextsAndDayNumbers) {
    // Starting at -1 shows that the call really writes its results, since 0 is an expected day
    // number below.
    short term = -1;
    long a = -1, s = -1;
    QString at, st;
    CapGainTerm(D(1996, 6, 5), 0, term, a, s, at, st, 0);
    EXPECT_EQ(term, TermNone);
    EXPECT_EQ(at, "Jun  5 96");
    // DayNumber takes day, month, two-digit year, the reverse of D's order.
    EXPECT_EQ(a, DayNumber(5, 6, 96));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(st, "       ");

    CapGainTerm(0, D(1997, 8, 1), term, a, s, at, st, 0);
    EXPECT_EQ(at, "       ");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(st, "Aug  1 97");
    EXPECT_EQ(s - DayNumber(31, 7, 97), 1);

    // With tax code 128 the sale date is not worked out.
    st = "unchanged";
    // By dates alone this sale falls between one year and eighteen months, so TermLong can only
    // come from the tax code.
    CapGainTerm(D(1996, 6, 5), D(1997, 8, 1), term, a, s, at, st, kTaxCodeLongTermAsset);
    EXPECT_EQ(term, TermLong);
    EXPECT_EQ(st, "unchanged");
}

TEST(AmountLimits, LimitIsInclusive) {
    EXPECT_EQ(GetBalMax(), 900000000000999.0);
    EXPECT_EQ(GetTrnAmtMax(), 900000000000999.0);
    EXPECT_TRUE(WithinLimit(900000000000999.0, GetBalMax()));
    EXPECT_TRUE(WithinLimit(-900000000000999.0, GetBalMax()));
    // Doubles hold whole numbers of this size exactly, so one unit past the limit is a real
    // difference.
    EXPECT_FALSE(WithinLimit(900000000001000.0, GetBalMax()));
    EXPECT_FALSE(WithinLimit(-900000000001000.0, GetTrnAmtMax()));
}

TEST(Money, EqualityInWholeCents) {
    // 0.1 + 0.2 is not 0.3 in floating point, but it is 30 cents.
    EXPECT_NE(0.1 + 0.2, 0.3);
    EXPECT_TRUE(SameMoney(0.1 + 0.2, 0.3));
    double sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += 0.07;
    EXPECT_TRUE(SameMoney(sum, 0.70));
    EXPECT_FALSE(SameMoney(0.70, 0.71));
    EXPECT_TRUE(IsZeroMoney(0.004));
    // Half a cent already counts as money, while 0.004 rounds to nothing.
    EXPECT_FALSE(IsZeroMoney(0.005));
    EXPECT_EQ(WholeCents(1.005), 101); // 1.005 is stored as 1.00499...; the amount means 1.005
    // Halves round away from zero on the negative side too: -267.5 cents becomes -268, not -267.
    EXPECT_EQ(WholeCents(-2.675), -268);
    EXPECT_EQ(WholeCents(12.5), 1250);
}
