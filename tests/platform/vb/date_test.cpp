/*
 * Pins date serials, date parsing and date formatting to fixed results. Serials count days with
 * the time as a fraction, parsing yields an empty optional for text that is no date, and
 * formatting does the same for a pattern it cannot read. One test changes the process-wide default
 * QLocale and must set it back, or later tests in the same run would inherit it.
 */
#include "platform/vb/vb_date.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(DateSerials, DayZeroIs18991230) {
    EXPECT_EQ(vb::DateToSerial(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(vb::DateToSerial(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(vb::DateToSerial(QDate(2000, 1, 1)), 36526);
    EXPECT_EQ(vb::SerialToDate(36526.75), QDate(2000, 1, 1));
    EXPECT_EQ(vb::SerialToDate(-1), QDate(1899, 12, 29));
}

TEST(DateSerials, TimeIsTheFraction) {
    EXPECT_DOUBLE_EQ(vb::DateTimeToSerial(QDateTime(QDate(2000, 1, 1), QTime(18, 0))), 36526.75);
    // Before day zero the fraction still runs forward through the day: day -1 at 06:00 is -1 with
    // .25 after it, so -1.25 and not -0.75.
    EXPECT_DOUBLE_EQ(vb::DateTimeToSerial(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(vb::SerialToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(vb::SerialToDateTime(36526.5), QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
}

TEST(DateSerials, DateSerialRollsOver) {
    EXPECT_EQ(vb::DateSerial(2004, 13, 1), QDate(2005, 1, 1));
    // Day 0 is the day before the first of the month, here 29 February of a leap year; month 0 is
    // likewise December of the year before.
    EXPECT_EQ(vb::DateSerial(2004, 3, 0), QDate(2004, 2, 29));
    EXPECT_EQ(vb::DateSerial(2004, 0, 1), QDate(2003, 12, 1));
    EXPECT_EQ(vb::DateSerial(29, 1, 1), QDate(2029, 1, 1));
    EXPECT_EQ(vb::DateSerial(30, 1, 1), QDate(1930, 1, 1));
    EXPECT_FALSE(vb::DateSerial(10000, 1, 1).isValid());
}

TEST(DateParsing, MonthFirstWithTheWindow) {
    struct Case {
        const char* text;
        QDate date;
    };
    // Named months may stand before or after the day, and all-digit dates are read month first
    // unless the four-digit year leads. Two-digit years split at 30: 29 gives 2029 and 30 gives
    // 1930. A time after the date is accepted and dropped.
    const Case cases[] = {
        {"Jan  5 04", QDate(2004, 1, 5)},
        {"Jan 05 2004", QDate(2004, 1, 5)},
        {"January 5, 2004", QDate(2004, 1, 5)},
        {"5 Jan 2004", QDate(2004, 1, 5)},
        {"1/5/04", QDate(2004, 1, 5)},
        {"01-05-2004", QDate(2004, 1, 5)},
        {"1.5.2004", QDate(2004, 1, 5)},
        {"2004-01-05", QDate(2004, 1, 5)},
        {"12/31/29", QDate(2029, 12, 31)},
        {"1/1/30", QDate(1930, 1, 1)},
        {"Dec 31 99", QDate(1999, 12, 31)},
        {"dec 31 1999", QDate(1999, 12, 31)},
        {"2/29/2004 10:30 PM", QDate(2004, 2, 29)},
    };
    for (const Case& c : cases) {
        const auto d = vb::ParseDate(QString::fromUtf8(c.text));
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(*d, c.date) << c.text;
    }
}

TEST(DateParsing, NeverDayFirstAndNeverTheLocale) {
    // This locale writes the day first, so a parser that asked it would read 3 April below.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(vb::ParseDate("03/04/2005"), QDate(2005, 3, 4));
    // 13 cannot be a month, and the parser does not swap the parts to rescue it.
    EXPECT_FALSE(vb::IsDate("13/04/2005"));
    QLocale::setDefault(QLocale::c());
}

TEST(DateParsing, NotDates) {
    // A good date with a bad time fails as a whole: hour 25, or hour 13 together with PM.
    for (const char* text : {"", "         ", "Feb 30 04", "2/30/2004", "  5 04", "Foo 5 2004", "1/5",
                             "Jan 2004", "abc", "1/5/2004 25:00", "1/5/2004 13:00 PM", "12345/1/1"})
        EXPECT_FALSE(vb::IsDate(QString::fromUtf8(text))) << text;
}

TEST(DateParsing, PivotIsTheCallers) {
    EXPECT_EQ(vb::ParseDate("1/1/35", 50), QDate(2035, 1, 1));
    EXPECT_EQ(vb::ParseDate("1/1/35"), QDate(1935, 1, 1));
    // Years below the pivot go to the 2000s and those from the pivot on to the 1900s; a four-digit
    // year passes unchanged.
    EXPECT_EQ(vb::WidenYear(49, 50), 2049);
    EXPECT_EQ(vb::WidenYear(50, 50), 1950);
    EXPECT_EQ(vb::WidenYear(2004), 2004);
}

TEST(DateParsing, TimeOfDay) {
    // 12 AM is hour 0, while 12 PM stays 12.
    EXPECT_EQ(vb::ParseDateTime("1/5/2004 12:15 AM"), QDateTime(QDate(2004, 1, 5), QTime(0, 15)));
    EXPECT_EQ(vb::ParseDateTime("1/5/2004 12:15:30 PM"), QDateTime(QDate(2004, 1, 5), QTime(12, 15, 30)));
    EXPECT_EQ(vb::ParseDateTime("2004-01-05 23:59"), QDateTime(QDate(2004, 1, 5), QTime(23, 59)));
}

TEST(DateFormat, Patterns) {
    const QDate d(2004, 1, 5); // a Monday
    struct Case {
        const char* pattern;
        const char* text;
    };
    // Names and letters work in either case. Weekdays count from Sunday as 1, so this Monday gives
    // 2. Quoted or backslashed letters are copied as they stand, so only the second d of the last
    // pattern becomes the day.
    const Case cases[] = {
        {"yyyy-mm-dd", "2004-01-05"},
        {"mm/dd/yyyy", "01/05/2004"},
        {"mmddyy", "010504"},
        {"mmm dd yyyy", "Jan 05 2004"},
        {"short date", "1/5/2004"},
        {"Short Date", "1/5/2004"},
        {"medium date", "5-Jan-04"},
        {"long date", "Monday, January 5, 2004"},
        {"MM/DD/YYYY", "01/05/2004"},
        {"ddd d mmmm", "Mon 5 January"},
        {"q", "1"},
        {"w", "2"},
        {"y", "5"},
        {"\"Day\" d", "Day 5"},
        {"\\d d", "d 5"},
    };
    for (const Case& c : cases) {
        const auto text = vb::FormatDate(d, QString::fromUtf8(c.pattern));
        ASSERT_TRUE(text.has_value()) << c.pattern;
        EXPECT_EQ(*text, QString::fromUtf8(c.text)) << c.pattern;
    }
}

TEST(DateFormat, TimesAndMinutes) {
    const QDateTime t(QDate(2004, 1, 5), QTime(14, 7, 9));
    EXPECT_EQ(vb::FormatDateTime(t, "hh:mm:ss"), "14:07:09");
    EXPECT_EQ(vb::FormatDateTime(t, "h:nn AM/PM"), "2:07 PM");
    EXPECT_EQ(vb::FormatDateTime(t, "h:nn a/p"), "2:07 p");
    EXPECT_EQ(vb::FormatDateTime(t, "general date"), "1/5/2004 2:07:09 PM");
    // The same letters mean the month in front and the minutes after the hours: 01, then 07.
    EXPECT_EQ(vb::FormatDateTime(t, "mm/dd hh:mm"), "01/05 14:07");
}

TEST(DateFormat, UnknownLettersMakeThePatternInvalid) {
    EXPECT_FALSE(vb::FormatDate(QDate(2004, 1, 5), "yyyy-kk").has_value());
    EXPECT_FALSE(vb::FormatDate(QDate(2004, 1, 5), "\"open").has_value());
}
