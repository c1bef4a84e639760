/*
 * Checks the conversions between typed dates and the nine-character form "Mon DD YY", in which a
 * one-digit day is padded with a blank. Plain converters work by position or through the system's
 * date parsing; ValidateMonDY completes what the user typed, rewrites the text in place and shows
 * a box when the day does not exist. Missing years come from two places: the fiscal month string
 * set through SetDateFiscalMonthsSource, or the clock. Tests that depend on either fix it first.
 * Key handling for a date box builds on the same stepping by days.
 */
#include "shell/date_texts.h"

#include "platform/vb/vb_clock.h"
#include "support/scripted.h"

#include <QDate>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace mv;

namespace {
// Supplies the fiscal month string for one test. The source is shared by the whole program, so the
// destructor clears it, even when an assertion ends the test early.
struct FiscalGuard {
    explicit FiscalGuard(const QString& months) {
        SetDateFiscalMonthsSource([months] { return months; });
    }
    ~FiscalGuard() { SetDateFiscalMonthsSource({}); }
};
} // namespace

TEST(DateTexts, FixedPositionConversions) {
    struct C {
        const char* in;
        const char* monDY;
    } cases[] = {
        {"01/31/96", "Jan 31 96"},   {"03/01/96", "Mar  1 96"},
        {"12-05-2004", "Dec  5 04"}, {"13/05/96", "Jan  5 96"}, // a month out of range falls back to January
        {"", "Jan      "},                                      // no test for the empty text
    };
    for (const auto& c : cases)
        EXPECT_EQ(MDYTextToMonDY(c.in), c.monDY) << c.in;
    // Unlike MDYTextToMonDY, which turns an empty text into "Jan" and six blanks, this one tests
    // for it and returns it empty.
    EXPECT_EQ(MDYToMonDY(""), "");
    EXPECT_EQ(MDYToMonDY("01/31/96"), "Jan 31 96");
    EXPECT_EQ(MMDDYYToMonDY("010596"), "Jan  5 96");
    EXPECT_EQ(MMDDYYToMonDY("130596"), "Jan  5 96");
    EXPECT_EQ(MMDDYYToMonDY(""), "");
}

TEST(DateTexts, PaddingAndNormalising) {
    EXPECT_EQ(ZeroPadMDY("1/5/96"), "01/05/96");
    EXPECT_EQ(ZeroPadMDY("1/5/6"), "01/05/06");
    EXPECT_EQ(ZeroPadMDY("12-5-1996"), "12-05-1996");
    // Without separators there are no parts to pad, so the text comes back as it was.
    EXPECT_EQ(ZeroPadMDY("010596"), "010596");
    EXPECT_EQ(NormalizeMDY("1/5/1996"), "01/05/96");
    // A four-digit year is cut to its last two digits wherever it stands; the order of the parts
    // is not changed.
    EXPECT_EQ(NormalizeMDY("1996/01/05"), "96/01/05");
    EXPECT_EQ(NormalizeMDY("01 31 96"), "01 31 96");
    EXPECT_EQ(MDYToShortDate("01/31/96"), "01/31/1996");
    EXPECT_EQ(MDYToShortDate("03-01-2004"), "03/01/2004");
    // A day that does not exist gives an empty text instead of rolling over into March.
    EXPECT_EQ(MDYToShortDate("2/30/96"), "");
}

TEST(DateTexts, SystemDatesAndDashes) {
    EXPECT_EQ(DateToMonDY("January 5, 2004"), "Jan  5 04");
    EXPECT_EQ(DateToMonDY("1/31/1996"), "Jan 31 96");
    EXPECT_EQ(DateToMMDDYY("Mar  1 96"), "030196");
    // Failure gives six blanks, the same width as a real result.
    EXPECT_EQ(DateToMMDDYY("no date"), "      ");
    EXPECT_TRUE(IsDashedMDY("01-31-96"));
    EXPECT_TRUE(IsDashedMDY("1-31-96"));
    EXPECT_FALSE(IsDashedMDY("013196"));
    EXPECT_FALSE(IsDashedMDY("1-3-96"));
}

TEST(DateTexts, MonthAndDayWithoutYearTakeTheCurrentYear) {
    // 2024 is a leap year, so "2/29" exists once the clock's year is added.
    vb::FakeClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    EXPECT_EQ(SystemParseDate("Jan 31"), QDate(2024, 1, 31));
    EXPECT_EQ(SystemParseDate("2/29"), QDate(2024, 2, 29));
    // Month and day run together are refused here, although ValidateMonDY accepts the same text.
    EXPECT_FALSE(SystemParseDate("feb5").has_value());
    EXPECT_FALSE(SystemParseDate("Jan").has_value());
}

TEST(DateTexts, DateStepCrossesMonthsAndLeapDays) {
    EXPECT_EQ(DateStepText(-1, "Mar  1 96"), "Feb 29 96");
    EXPECT_EQ(DateStepText(1, "Feb 28 97"), "Mar  1 97");
    EXPECT_EQ(DateStepText(1, "Dec 31 99"), "Jan  1 00");
    // A text that cannot be read as a date is handed back unchanged instead of being cleared.
    EXPECT_EQ(DateStepText(1, "not a date"), "not a date");
}

TEST(DateTexts, KeyFilterOfDateBox) {
    QLineEdit box;
    box.setText("Mar  1 96");
    int key = '-';
    DateKeyPress(key, &box);
    // Zero tells the caller that the key has been used up, so the "-" itself does not reach the
    // box.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(box.text(), "Feb 29 96");
    // The new date is left fully selected, so the next letter typed starts a new date in its
    // place.
    EXPECT_EQ(box.selectedText(), "Feb 29 96");
    key = '+';
    DateKeyPress(key, &box);
    EXPECT_EQ(box.text(), "Mar  1 96");

    int step = 0;
    // Backspace and Enter pass through, while Escape is swallowed. The last argument receives the
    // number of days to step: 1 for ">", -1 for ",".
    EXPECT_EQ(DateKeyFilter(8, "x", false, step), 8);
    EXPECT_EQ(DateKeyFilter(13, "x", false, step), 13);
    EXPECT_EQ(DateKeyFilter(27, "x", false, step), 0);
    EXPECT_EQ(DateKeyFilter('>', "x", false, step), 0);
    EXPECT_EQ(step, 1);
    EXPECT_EQ(DateKeyFilter(',', "x", false, step), 0);
    EXPECT_EQ(step, -1);
    // A month typed over a selected date: capital first letter, then lower case.
    EXPECT_EQ(DateKeyFilter('f', "", true, step), 'F');
    EXPECT_EQ(DateKeyFilter('E', "F", false, step), 'e');
    EXPECT_EQ(DateKeyFilter('B', "Fe", false, step), 'b');
    // After three letters the month is complete, and the case of a key is no longer changed.
    EXPECT_EQ(DateKeyFilter('X', "Feb", false, step), 'X');
    // Ordinary keys set the step back to 0; otherwise the -1 from the comma would still be there.
    EXPECT_EQ(step, 0);
}

TEST(DateTexts, ValidateCompletesTypedDates) {
    FiscalGuard fiscal("JanFebMarAprMayJunJulAugSepOctNovDec1997");
    struct C {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "         "},          {"   ", "         "},     {"1/31/96", "Jan 31 96"},
        {"013196", "Jan 31 96"},    {"Jan", "Jan 01 97"},     {"feb5", "Feb  5 97"},
        {"FEB29", "Feb 29 97"}, // completed, then refused
        {"Feb 29 96", "Feb 29 96"}, {"mar1596", "Mar 15 96"}, {"Apr 3", "Apr  3 24"},
    };
    // The clock says 2024 and the fiscal string 1997, so the result shows which one was used:
    // "feb5" becomes 97, while "Apr 3" becomes 24.
    vb::FakeClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    for (const auto& c : cases) {
        testsupport::ScopedPrompter p;
        p.Answer(vb::vbOK);
        QString text = c.in;
        const bool ok = ValidateMonDY(text);
        EXPECT_EQ(text, c.out) << c.in;
        // The result is true exactly when no box was shown. Blank input counts as valid and
        // becomes nine spaces.
        EXPECT_EQ(ok, p.Boxes().empty()) << c.in;
    }
}

TEST(DateTexts, ValidateRefusesImpossibleDays) {
    struct C {
        const char* in;
        bool valid;
    } cases[] = {{"Feb 29 96", true}, {"Feb 29 97", false}, {"Apr 31 96", false},
                 {"Apr 30 96", true}, {"Jan  0 96", false}, {"Dec 31 99", true}};
    for (const auto& c : cases) {
        testsupport::ScopedPrompter p;
        // An answer is queued just where a box is expected.
        if (!c.valid) p.Answer(vb::vbOK);
        QString text = c.in;
        EXPECT_EQ(ValidateMonDY(text), c.valid) << c.in;
    }
}

TEST(DateTexts, InvalidDateMessage) {
    testsupport::ScopedPrompter p;
    p.Answer(vb::vbOK);
    QString text = "Apr 31 96";
    EXPECT_FALSE(ValidateMonDY(text));
    const auto& box = p.LastBox();
    EXPECT_EQ(box.prompt,
              "Invalid date:\r\n     Apr 31 96\r\n\r\nEnter date such as\r\nJan 31 96 or 1/31/1996");
    EXPECT_EQ(box.icon(), vb::MsgIcon::Warning);
    EXPECT_EQ(box.buttons(), std::vector<int>{vb::vbOK});
}

// In "JanFebMar", ignoring case, "Anf" is found at offset 1, "Nfe" at 2 and "Ebm" at 4. Months
// start at multiples of three, so a plain search without that test would accept all of them.
TEST(DateTexts, MonthMustStartWhereAnAbbreviationStarts) {
    // "Anf" straddles "Jan" and "Feb"; "nFe" and "99x" are no months either.
    for (const char* in : {"Anf 12 96", "Nfe 12 96", "Ebm 12 96"}) {
        testsupport::ScopedPrompter p;
        p.Answer(vb::vbOK);
        QString text = in;
        EXPECT_FALSE(ValidateMonDY(text)) << in;
        EXPECT_EQ(p.Boxes().size(), 1u) << in;
    }
    QString ok = "Mar 12 96";
    EXPECT_TRUE(ValidateMonDY(ok));
}

TEST(DateTexts, FiscalMonthsFollowTheEntity) {
    FiscalGuard fiscal("JulAugSepOctNovDecJanFebMarAprMayJun1998");
    EXPECT_EQ(FiscalMonthAbbr(0), "Jul");
    EXPECT_EQ(FiscalMonthAbbr(7), "Feb");
    // The abbreviation is three characters at three times the index, counted from 0. Index 12
    // reads offset 36, the start of the year, and index 14 lies past the end and gives blanks.
    EXPECT_EQ(FiscalMonthAbbr(12), "199");
    EXPECT_EQ(FiscalMonthAbbr(14), "   ");
    // Unlike FiscalMonthAbbr, this counts from 1: February is 8 here and 7 there. Out of range
    // gives 0 days.
    EXPECT_EQ(FiscalDaysInMonth(1), 31);
    EXPECT_EQ(FiscalDaysInMonth(8), 28);
    EXPECT_EQ(FiscalDaysInMonth(10), 30);
    EXPECT_EQ(FiscalDaysInMonth(13), 0);
    // A date without a year takes the fiscal string's year.
    QString text = "Aug";
    EXPECT_TRUE(ValidateMonDY(text));
    EXPECT_EQ(text, "Aug 01 98");
}

TEST(DateTexts, WeekdayOfTheFirstOfAMonth) {
    EXPECT_EQ(FirstWeekdayOfMonth(3, 2024), 5); // Friday
    EXPECT_EQ(FirstWeekdayOfMonth(2, 2100), 1); // Monday
    // The years include 1900 and 2100, which are not leap years, and 2000 and 2400, which are. Qt
    // numbers Sunday 7, so the remainder by 7 turns it into 0.
    for (int year : {1900, 1999, 2000, 2023, 2024, 2100, 2400})
        for (int month = 1; month <= 12; ++month)
            EXPECT_EQ(FirstWeekdayOfMonth(month, year), QDate(year, month, 1).dayOfWeek() % 7)
                << month << " " << year;
}
