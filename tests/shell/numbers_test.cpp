/*
 * Pins the number, date and layout helpers to exact values, so that stored dates and printed
 * columns keep their form. Packed dates are the core: PackDate folds day, month and two-digit year
 * into a signed 16-bit value, and the other date helpers turn that value back into fields, text or
 * a QDate. Day numbers are a separate scheme that counts days from 1 January 1980 as 1 and splits
 * the centuries at a different year. The default locale and the program globals are shared by the
 * whole process, so tests that change them put them back.
 */
#include "shell/globals.h"
#include "shell/numbers.h"
#include "support/scripted.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(Money, FormatCents) {
    EXPECT_EQ(mv::FormatCents(12345), "123.45");
    EXPECT_EQ(mv::FormatCents(123456789), "1,234,567.89");
    // A whole part of zero prints no digit, so 50 cents is ".50" and not "0.50".
    EXPECT_EQ(mv::FormatCents(50), ".50");
    EXPECT_EQ(mv::FormatCents(0), ".00");
    EXPECT_EQ(mv::FormatCents(-12345), "-123.45");
    EXPECT_EQ(mv::FormatCents(900000000000999.0), "9,000,000,000,009.99");
}

TEST(Money, FormatCentsIgnoresTheLocale) {
    // German swaps the separators and would give "1.234.567,89" if the default locale were used.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(mv::FormatCents(123456789), "1,234,567.89");
    QLocale::setDefault(QLocale::c());
}

TEST(Money, RightJustified) {
    // The width counts the part before the decimal point; the point and two decimals add 3, so
    // width 7 gives 10 characters.
    EXPECT_EQ(mv::RJustCents(12345, 7), "    123.45");
    EXPECT_EQ(mv::RJustCents(-50, 3), "  -.50");
    // Grouped text too long: the ungrouped form, cut to width + 3.
    EXPECT_EQ(mv::RJustCents(123456789, 6), "234567.89");
    EXPECT_EQ(mv::RJustCents(123456789, 7), "1234567.89");
    EXPECT_EQ(mv::RJustCentsPlain(123456789, 4), "4567.89");
    EXPECT_EQ(mv::RJustInt(5, 4), "   5");
    EXPECT_EQ(mv::RJustInt(-5, 4), "  -5");
    // A number wider than its column loses its leading digits: 12345 in 3 places prints as 345.
    EXPECT_EQ(mv::RJustInt(12345, 3), "345");
    EXPECT_EQ(mv::RJustLong(123456, 8), "  123456");
}

TEST(Money, FormatDecimal) {
    EXPECT_EQ(mv::FormatDecimal(0), "0");
    EXPECT_EQ(mv::FormatDecimal(12), "12");
    EXPECT_EQ(mv::FormatDecimal(1234.5), "1,234.5");
    EXPECT_EQ(mv::FormatDecimal(0.125), ".125");
    EXPECT_EQ(mv::FormatDecimal(-3.000000001), "-3.000000001");
    QString text = "old";
    mv::FormatDecimal(2.5, text);
    EXPECT_EQ(text, "2.5");
}

TEST(Money, SmallRules) {
    EXPECT_TRUE(mv::IsZeroAmount(0.49));
    EXPECT_TRUE(mv::IsZeroAmount(-0.49));
    EXPECT_FALSE(mv::IsZeroAmount(-0.5));
    // Rounding happens in one step: going through 2.5 first would turn 2.45 into 3. Halves go away
    // from zero, so -2.5 gives -3.
    EXPECT_EQ(mv::RoundToWhole(2.45), 2);
    EXPECT_EQ(mv::RoundToWhole(2.5), 3);
    EXPECT_EQ(mv::RoundToWhole(-2.5), -3);
    EXPECT_EQ(mv::RoundToWhole(2.95), 3);
    EXPECT_EQ(mv::RoundToWhole(0), 0);
    // Equal values give 1, not 0. Only a larger first value gives -1, which puts larger numbers
    // first.
    EXPECT_EQ(mv::CompareLongs(7, 7), 1);
    EXPECT_EQ(mv::CompareLongs(8, 7), -1);
    EXPECT_EQ(mv::CompareLongs(6, 7), 1);
    EXPECT_EQ(mv::ActNoInParens(42), "(42)");
}

TEST(Money, StripQtySuffix) {
    // The suffix goes only when it ends the text, in any case, with a blank and something else
    // before it.
    EXPECT_EQ(mv::StripQtySuffix("IBM QTY"), "IBM");
    EXPECT_EQ(mv::StripQtySuffix("IBM qTy"), "IBM");
    EXPECT_EQ(mv::StripQtySuffix("IBM QTY X"), "IBM QTY X");
    EXPECT_EQ(mv::StripQtySuffix("IBMQTY"), "IBMQTY");
    EXPECT_EQ(mv::StripQtySuffix("QTY"), "QTY");
}

TEST(Money, ValidMonth) {
    // A month outside 1 to 12 becomes 1, both in the result and in the caller's variable.
    for (int bad : {0, 13, -1}) {
        int m = bad;
        EXPECT_EQ(mv::ValidMonth(m), 1);
        EXPECT_EQ(m, 1);
    }
    int m = 12;
    EXPECT_EQ(mv::ValidMonth(m), 12);
}

TEST(Switches, TestMode) {
    mv::ResetProgramGlobals();
    EXPECT_FALSE(mv::IsTestMode());
    // Test mode starts above 8 in slot 16, so 8 and 9 test both sides of the limit.
    mv::SysSettings[16] = 8;
    EXPECT_FALSE(mv::IsTestMode());
    mv::SysSettings[16] = 9;
    EXPECT_TRUE(mv::IsTestMode());
    mv::BeepOnce(); // slot 19 is 0: silent, and never a box
    mv::BeepTwice();
    // Test mode left on makes every later call of help ask a box first.
    mv::ResetProgramGlobals();
}

// The day takes the low 5 bits, the month the next 4, and a signed year offset the rest. For 5
// January 2004 that is 24 * 512 + 1 * 32 + 5 = 12325. Years 80 to 99 and 00 to 43 have offsets 0
// to 63 from 1980. Years 45 to 79 mean 2045 to 2079 and are stored as 44 - yy: 1 January 2045 is
// -1 * 512 + 33 = -479. Packed values therefore do not sort by date.
TEST(PackedDates, PackAndRead) {
    struct Case {
        int day, month, yy;
        int packed;
        int year; // four-digit year read back
    };
    const Case cases[] = {
        {5, 1, 4, 12325, 2004},    {1, 1, 45, -479, 2045},   {1, 1, 80, 33, 1980},
        {31, 12, 99, 10143, 1999}, {1, 1, 0, 10273, 2000},   {15, 6, 35, 28367, 2035},
        {31, 12, 43, 32671, 2043}, {1, 1, 79, -17887, 2079}, {1, 1, 30, 25633, 2030},
        {29, 2, 60, -8099, 2060},
    };
    for (const Case& c : cases) {
        bool overflow = true;
        const qint16 p = mv::PackDate(c.day, c.month, c.yy, &overflow);
        EXPECT_FALSE(overflow);
        EXPECT_EQ(p, c.packed) << c.day << "/" << c.month << "/" << c.yy;
        int d = 0, m = 0, y = 0;
        QString text;
        mv::PackedDateText(p, d, m, y, text);
        EXPECT_EQ(d, c.day);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(y, c.yy);
        EXPECT_EQ(text.size(), 9);
        EXPECT_EQ(mv::PackedDateYear(p), c.year);
        EXPECT_EQ(mv::PackedDateToDate(p), QDate(c.year, c.month, c.day));
    }
}

TEST(PackedDates, TextForm) {
    int d = 0, m = 0, y = 0;
    QString text;
    mv::PackedDateText(12325, d, m, y, text);
    EXPECT_EQ(text, "Jan  5 04");
    EXPECT_EQ(mv::PackedDateToText(mv::PackDate(25, 12, 99)), "Dec 25 99");
    EXPECT_EQ(mv::PackedDateToText(0), "         ");
}

TEST(PackedDates, Year2044PacksAs1980) {
    // For 44 the rule 44 - yy gives offset 0, the one 1980 already has; counting on from 1980
    // would need 64 * 512 = 32768, one more than a qint16 holds.
    EXPECT_EQ(mv::PackDate(1, 1, 44), mv::PackDate(1, 1, 80));
    int d = 0, m = 0, y = 0;
    QString text;
    mv::PackedDateText(mv::PackDate(1, 1, 44), d, m, y, text);
    EXPECT_EQ(y, 80);
    EXPECT_EQ(mv::DateToPacked(QDate(2044, 7, 4)), mv::PackDate(4, 7, 80));
}

TEST(PackedDates, ZeroFieldsAndZeroValue) {
    int d = 7, m = 7, y = 7;
    QString text = "x";
    // Zero returns before any field is set, so a caller that reuses its variables keeps the old
    // day, month and year.
    mv::PackedDateText(0, d, m, y, text);
    EXPECT_EQ(text, "         ");
    EXPECT_EQ(d, 7); // left as they were
    EXPECT_EQ(y, 7);
    // 96 is 3 * 32 + 0. With day 0 the fields are written all the same, and the year comes back as
    // 0 instead of 80.
    mv::PackedDateText(96, d, m, y, text); // month 3, day 0
    EXPECT_EQ(text, "         ");
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(y, 0);
}

TEST(PackedDates, UncheckedFieldsAndOverflow) {
    // Day 33 spills into the month's bits.
    EXPECT_EQ(mv::PackDate(33, 1, 80), 32 | 33);
    bool overflow = true;
    // A year of 100 or more counts from 1900: 120 is offset 40, like 20, while 144 is offset 64
    // and no longer fits.
    EXPECT_EQ(mv::PackDate(1, 1, 120, &overflow), mv::PackDate(1, 1, 20));
    EXPECT_FALSE(overflow);
    mv::PackDate(1, 1, 144, &overflow);
    EXPECT_TRUE(overflow);
}

TEST(PackedDates, TextToPackedDate) {
    int d = -1, m = -1, y = -1;
    qint16 p = -1;
    // Blank and empty text both give packed 0, the value for no date.
    mv::TextToPackedDate("         ", d, m, y, p);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(y, 80);
    mv::TextToPackedDate("", d, m, y, p);
    EXPECT_EQ(p, 0);
    mv::TextToPackedDate("Jan  5 04", d, m, y, p);
    EXPECT_EQ(p, 12325);
    mv::TextToPackedDate("Jan 05 2004", d, m, y, p);
    EXPECT_EQ(p, 12325);
    // An unknown month name counts as January and is not reported; the day is still read.
    mv::TextToPackedDate("Xyz 10 04", d, m, y, p);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(d, 10);
    mv::TextToPackedDate("Dec 31 35", d, m, y, p);
    EXPECT_EQ(mv::PackedDateToDate(p), QDate(2035, 12, 31));
    mv::TextToPackedDate("jan 05 04", d, m, y, p); // case counts
    EXPECT_EQ(m, 1);
}

TEST(PackedDates, DateToPacked) {
    EXPECT_EQ(mv::DateToPacked(QDate(2004, 1, 5)), 12325);
    EXPECT_EQ(mv::PackedDateToDate(mv::DateToPacked(QDate(2035, 3, 9))), QDate(2035, 3, 9));
    EXPECT_EQ(mv::PackedDateToDate(mv::DateToPacked(QDate(2079, 12, 31))), QDate(2079, 12, 31));
    EXPECT_EQ(mv::DateToPacked(QDate()), 0);
}

TEST(PackedDates, ExpandYear) {
    // The split lies at 40 here, unlike in packed dates, where 45 means 2045. Years already in
    // four digits pass through.
    EXPECT_EQ(mv::ExpandYear(39), 2039);
    EXPECT_EQ(mv::ExpandYear(40), 1940);
    EXPECT_EQ(mv::ExpandYear(99), 1999);
    EXPECT_EQ(mv::ExpandYear(2004), 2004);
    EXPECT_EQ(mv::ExpandYear(0), 2000);
}

TEST(PackedDates, SafeTextKeepsTheCentury) {
    testsupport::ScopedPrompter prompter;
    struct Case {
        int day, month, yy;
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {5, 1, 4, "yyyy-mm-dd", "2004-01-05"},    {15, 6, 35, "yyyy-mm-dd", "2035-06-15"},
        {1, 1, 30, "yyyy-mm-dd", "2030-01-01"},   {31, 12, 29, "yyyy-mm-dd", "2029-12-31"},
        {1, 2, 45, "yyyy-mm-dd", "2045-02-01"},   {31, 12, 79, "yyyy-mm-dd", "2079-12-31"},
        {31, 12, 99, "yyyy-mm-dd", "1999-12-31"}, {1, 1, 80, "yyyy-mm-dd", "1980-01-01"},
        {15, 6, 35, "mm/dd/yyyy", "06/15/2035"},  {5, 1, 4, "mmddyy", "010504"},
        {5, 1, 4, "short date", "1/5/2004"},      {29, 2, 60, "yyyy-mm-dd", "2060-02-29"},
    };
    // Years such as 2035 and 2045 would come out a century early if the text went through a
    // two-digit year with another split.
    for (const Case& c : cases)
        EXPECT_EQ(mv::PackedDateTextSafe(mv::PackDate(c.day, c.month, c.yy), c.pattern), c.text)
            << c.day << "/" << c.month << "/" << c.yy << " " << c.pattern;
    // 2044 cannot be packed: it is stored as 1980 and reads back so.
    EXPECT_EQ(mv::PackedDateTextSafe(mv::DateToPacked(QDate(2044, 7, 4)), "yyyy-mm-dd"), "1980-07-04");
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST(PackedDates, SafeTextOfNoDate) {
    testsupport::ScopedPrompter prompter;
    EXPECT_EQ(mv::PackedDateTextSafe(0, "yyyy-mm-dd"), "         ");
    EXPECT_EQ(mv::PackedDateTextSafe(96, "yyyy-mm-dd"), "         ");
    // Fields that form no calendar date are no date, never a misread one.
    EXPECT_EQ(mv::PackedDateTextSafe(mv::PackDate(30, 2, 4), "yyyy-mm-dd"), "         ");
    EXPECT_EQ(mv::PackedDateTextSafe(mv::PackDate(1, 13, 4), "yyyy-mm-dd"), "         ");
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST(PackedDates, SafeTextErrorBox) {
    testsupport::ScopedPrompter prompter;
    // Retry formats again and fails again, hence two boxes; Abort and Ignore both give an empty
    // text, not the nine blanks that stand for no date.
    prompter.Answer(vb::vbRetry).Answer(vb::vbAbort);
    EXPECT_EQ(mv::PackedDateTextSafe(12325, "yyyy-kk"), "");
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    const vb::MessageBoxRequest& box = prompter.LastBox();
    EXPECT_EQ(box.prompt, "Error Converting Date:\r\n 12325\r\nusing format yyyy-kk\r\nError: 5\r\n"
                          "Invalid procedure call or argument");
    EXPECT_EQ(box.buttonsCode(), vb::vbAbortRetryIgnore);
    EXPECT_EQ(box.icon(), vb::MsgIcon::None);
    EXPECT_EQ(box.defaultAnswer(), vb::vbIgnore);
    EXPECT_FALSE(box.titleGiven);

    testsupport::ScopedPrompter second;
    second.Answer(vb::vbIgnore);
    EXPECT_EQ(mv::PackedDateTextSafe(mv::PackDate(1, 1, 45), "yyyy-kk"), "");
    EXPECT_TRUE(second.LastBox().prompt.contains("\r\n-479\r\n"));
}

TEST(DayNumbers, Table) {
    struct Case {
        int d, m, yy;
        long n;
    };
    // 1980 is a leap year, so 1 January 1981 is 1 + 366 = 367. Year 39 is 2039 but 40 is 1940,
    // which makes its number negative. Month 13 is not carried into 1981.
    const Case cases[] = {{1, 1, 80, 1},    {1, 1, 81, 367},   {1, 3, 80, 61},     {31, 12, 99, 7305},
                          {1, 1, 0, 7306},  {1, 1, 77, -1095}, {1, 1, 76, -1460},  {1, 3, 4, 8827},
                          {28, 2, 4, 8825}, {1, 1, 39, 21551}, {1, 1, 40, -14609}, {1, 13, 80, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(mv::DayNumber(c.d, c.m, c.yy), c.n) << c.d << "/" << c.m << "/" << c.yy;
}

TEST(DayNumbers, ConsecutiveDaysAreConsecutiveNumbers) {
    // Across 1980 to 2039, day numbers follow the calendar.
    QDate d(1980, 1, 1);
    long expected = 1;
    // The range stops at 2039 because the next two-digit year, 40, would jump back to 1940.
    for (; d <= QDate(2039, 12, 31); d = d.addDays(1), ++expected)
        ASSERT_EQ(mv::DayNumber(d.day(), d.month(), d.year() % 100), expected)
            << d.toString(Qt::ISODate).toStdString();
}

TEST(DayNumbers, OffsetBelowMinus40IsWidened) {
    // The year here is an offset from 1980. Year 00 gives 0 - 80 = -80, which is below -40, so 100
    // is added: 20 stands for 2000, and its first day is 7306.
    int y = -80;
    long n = 0;
    mv::PackedDateDayNo(1, 1, y, n);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(n, 7306);
}

TEST(BoxRows, CalcBoxRows) {
    int top = 0, bottom = 0, height = 0;
    // Both rows belong to the box, so height is bottom - top + 1: 19 - 10 + 1 = 10. A zero top and
    // bottom leave the placing to the function.
    mv::CalcBoxRows(5, 1, 3, top, bottom, height);
    EXPECT_EQ(top, 10);
    EXPECT_EQ(bottom, 19);
    EXPECT_EQ(height, 10);
    top = bottom = 0;
    mv::CalcBoxRows(30, 1, 3, top, bottom, height);
    EXPECT_EQ(top, 2);
    EXPECT_EQ(bottom, 24);
    EXPECT_EQ(height, 23);
    // Eight rows from row 20 would end at 27, past the last row 24, so the box moves up to rows 17
    // to 24.
    top = 20;
    bottom = 0;
    mv::CalcBoxRows(2, 4, 2, top, bottom, height);
    EXPECT_EQ(bottom, 24);
    EXPECT_EQ(top, 17);
}
