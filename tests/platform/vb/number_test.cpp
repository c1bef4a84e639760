/*
 * Fixes the results of reading numbers from text, rounding them to integer ranges, and writing
 * them out plainly or under a pattern. The table tests for reading and rounding preset the
 * overflow flag to true, so a call that leaves it untouched fails. One test switches the default
 * QLocale to German and sets it back, since these results must not depend on it.
 */
#include "platform/vb/vb_number.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

TEST(Val, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    // Blanks, tabs and line ends are skipped even between digits, so 1615 198th reads as 1615198.
    // An exponent without digits is ignored. Hex values of 16 bits are signed: &HFFFF is -1, but
    // &H10000 is 65536, and &HFFFFFFFF is -1 again at 32 bits. A value too small for a double
    // becomes 0 without overflow.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"  1615 198th Street N.E.", 1615198},
        {"1,000", 1},
        {"1.2.3", 1.2},
        {".5", 0.5},
        {"-.25", -0.25},
        {"- 5", -5},
        {"+7", 7},
        {"--5", 0},
        {"-", 0},
        {"1e3", 1000},
        {"1.5D2", 150},
        {"2e", 2},
        {"2e+", 2},
        {"\t3\n4", 34},
        {"&HFF", 255},
        {"&HFFFF", -1},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&O17", 15},
        {"&17", 15},
        {"&H", 0},
        {"1e-400", 0},
    };
    for (const Case& c : cases) {
        bool overflow = true;
        EXPECT_DOUBLE_EQ(vb::Val(QString::fromUtf8(c.text), &overflow), c.value) << c.text;
        EXPECT_FALSE(overflow) << c.text;
    }
}

TEST(Val, PlainDecimalsReadToTheNearestDouble) {
    // Plain texts take a short way; the value must be the one the full reading gives.
    for (const char* text : {"0.1", "-12.50", "5.", "+0.285", "1.005", "123456789012.99", "12345678901234567890",
                             "0000.30", "-0.0", "9007199254740993"}) {
        // The last text is 2^53 + 1, which no double holds, so exact agreement with strtod also
        // covers the rounding of long digit runs.
        const double expected = std::strtod(text, nullptr);
        const double value = vb::Val(QString::fromLatin1(text));
        EXPECT_EQ(value, expected) << text;
        // -0.0 and 0.0 compare equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
    }
}

TEST(Val, OverflowIsReported) {
    bool overflow = false;
    EXPECT_EQ(vb::Val("1e400", &overflow), 0);
    EXPECT_TRUE(overflow);
    // Nine hex digits do not fit in 32 bits; as with 1e400, the value returned is 0.
    EXPECT_EQ(vb::Val("&H123456789", &overflow), 0);
    EXPECT_TRUE(overflow);
}

TEST(Val, IgnoresTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(vb::Val("1234.5"), 1234.5);
    // The comma ends the number even where the locale uses it as the decimal sign.
    EXPECT_DOUBLE_EQ(vb::Val("1234,5"), 1234);
    EXPECT_EQ(vb::NumberText(1234.5), "1234.5");
    EXPECT_EQ(vb::Format(1234.5, "#,##0.00"), "1,234.50");
    QLocale::setDefault(QLocale::c());
}

TEST(Rounding, CIntAndCLngRoundHalvesToEven) {
    struct Case {
        double in;
        int out;
    };
    // A half goes to the even neighbour: 0.5 to 0, but 1.5 and 2.5 both to 2. That keeps 32766.5
    // at 32766.
    const Case cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},   {-0.5, 0}, {-1.5, -2},
                          {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7, 7},    {32766.5, 32766}};
    for (const Case& c : cases) {
        bool overflow = true;
        EXPECT_EQ(vb::CInt(c.in, &overflow), c.out) << c.in;
        EXPECT_FALSE(overflow);
        EXPECT_EQ(vb::CLng(c.in, &overflow), c.out) << c.in;
        EXPECT_FALSE(overflow);
    }
    EXPECT_EQ(vb::CLng(2147483646.5), 2147483646);
}

TEST(Rounding, OutOfRangeIsOverflow) {
    bool overflow = false;
    // The range is tested after rounding: 32767.5 becomes 32768, one too many, and the result is
    // held at 32767.
    EXPECT_EQ(vb::CInt(32767.5, &overflow), 32767);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(vb::CInt(-32768.5, &overflow), -32768); // even, still in range
    EXPECT_FALSE(overflow);
    EXPECT_EQ(vb::CInt(-32769, &overflow), -32768);
    EXPECT_TRUE(overflow);
    vb::CLng(2147483647.5, &overflow);
    EXPECT_TRUE(overflow);
    // NaN compares false with any bound, so a plain range test would not catch it.
    vb::CLng(NAN, &overflow);
    EXPECT_TRUE(overflow);
}

TEST(Rounding, FixIntSgn) {
    // Fix cuts toward zero, while Int goes down to the next lower whole number.
    EXPECT_EQ(vb::Fix(-2.7), -2);
    EXPECT_EQ(vb::Int(-2.7), -3);
    EXPECT_EQ(vb::Fix(2.7), 2);
    EXPECT_EQ(vb::Sgn(-0.1), -1);
    EXPECT_EQ(vb::Sgn(0), 0);
    EXPECT_EQ(vb::Sgn(3), 1);
}

TEST(NumberText, GeneralNumberForSql) {
    EXPECT_EQ(vb::NumberText(0.5), "0.5");
    EXPECT_EQ(vb::NumberText(-123.45), "-123.45");
    EXPECT_EQ(vb::NumberText(0.0), "0");
    EXPECT_EQ(vb::NumberText(100.0), "100");
    EXPECT_EQ(vb::NumberText(123456789012345.0), "123456789012345");
    EXPECT_EQ(vb::NumberText(1e20), "1E+20");
    EXPECT_EQ(vb::NumberText(-42LL), "-42");
}

TEST(NumberFormat, Patterns) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    // A # drops a missing digit and a 0 pads it, so 0.5 can come out as .50, and the point stays
    // even with nothing after it. Digits beyond the pattern's whole places are kept. 2.675 gives
    // 2.68 although its double lies just below the half. A negative that rounds to zero loses its
    // minus, and a second section replaces the minus: -5 under 0;(0) is (5).
    const Case cases[] = {
        {123.45, "##,###,###,###.00", "123.45"},
        {1234567.891, "##,###,###,###.00", "1,234,567.89"},
        {0.5, "##,###,###,###.00", ".50"},
        {0, "##,###,###,###.00", ".00"},
        {-1234.5, "##,###,###,###.00", "-1,234.50"},
        {9000000000009.99, "##,###,###,###.00", "9,000,000,000,009.99"},
        {123456789012.34, "###############.00", "123456789012.34"},
        {12, "#,###.#########", "12."},
        {0, "#,###.#########", "."},
        {0.125, "#,###.#########", ".125"},
        {1234.000000001, "#,###.#########", "1,234.000000001"},
        {0.125, "0.00", "0.13"},
        {2.675, "0.00", "2.68"},
        {-0.001, "0.00", "0.00"},
        {5, "000", "005"},
        {5, "0#", "05"},
        {105, "0###", "0105"},
        {40105, "00####", "040105"},
        {1234567, "00####", "1234567"},
        {99.5, "0", "100"},
        {0.256, "0.0%", "25.6%"},
        {-5, "0;(0)", "(5)"},
        {0, "0;(0);\"zero\"", "zero"},
        {1234.5, "Standard", "1,234.50"},
        {3, "Fixed", "3.00"},
        {42, "\"$\"#,##0", "$42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb::Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text))
            << c.value << " " << c.pattern;
}

TEST(NumberFormat, SeparatorsAreTheCallersChoice) {
    vb::NumberSeparators sep;
    sep.thousands = QLatin1Char('.');
    sep.decimal = QLatin1Char(',');
    // The pattern keeps its usual comma and point; the chosen separators appear only in the
    // result.
    EXPECT_EQ(vb::Format(1234567.5, "#,##0.00", sep), "1.234.567,50");
}
