/*
 * Checks the calendar tables that follow an entity's fiscal year. ApplyEntityCalendar takes twelve
 * three-letter months in fiscal order followed by a four-digit year, and turns the shared tables
 * of month lengths, running day totals and month names to start at the first month. Those tables
 * are globals, so tests that apply a text call ResetCalendar first. A text that does not fit
 * leaves the default calendar in place and shows one message.
 */
#include "shell/calendar.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {
// MonthNames is one string of twelve-character slots counted from 1: slot 10 starts at offset 108.
QString Slot(int k) {
    return MonthNames.mid(12 * k - 12, 12);
}
} // namespace

TEST(Calendar, AFiscalYearFromAprilTurnsEveryTable) {
    ResetCalendar();
    EXPECT_TRUE(ApplyEntityCalendar("AprMayJunJulAugSepOctNovDecJanFebMar2005"));
    // Entry 0 is a filler, so positions run from 1 to 12. February, with its 28 days, now stands
    // at 11.
    EXPECT_EQ(DaysInMonth, (std::array<int, 13>{0, 30, 31, 30, 31, 31, 30, 31, 30, 31, 31, 28, 31}));
    EXPECT_EQ(CumDays[1], 30);
    EXPECT_EQ(CumDays[12], 365);
    EXPECT_EQ(Slot(1), "April       ");
    EXPECT_EQ(Slot(2), "May         ");
    EXPECT_EQ(Slot(10), "January     ");
    EXPECT_EQ(Slot(12), "March       ");
    EXPECT_EQ(MonthNames.size(), 144);
    EXPECT_EQ(CalendarMonth(1), 4);
    EXPECT_EQ(CalendarMonth(10), 1);
    // The year in the text gives the first half of the label when the fiscal year spans two
    // calendar years.
    EXPECT_EQ(FiscalYearLabel(FiscalMonths), "05-06");
}

TEST(Calendar, AJanuaryYearKeepsCalendarOrder) {
    ResetCalendar();
    EXPECT_TRUE(ApplyEntityCalendar("JanFebMarAprMayJunJulAugSepOctNovDec2005"));
    EXPECT_EQ(DaysInMonth[2], 28);
    EXPECT_EQ(Slot(1), "January     ");
    EXPECT_EQ(Slot(2), "February    ");
    EXPECT_EQ(Slot(9), "September   ");
    EXPECT_EQ(FiscalYearLabel(FiscalMonths), "2005");
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(CalendarMonth(m), m);
}

TEST(Calendar, AJulyYearEndingIn2009) {
    ResetCalendar();
    EXPECT_TRUE(ApplyEntityCalendar("JulAugSepOctNovDecJanFebMarAprMayJun2009"));
    EXPECT_EQ(Slot(1), "July        ");
    EXPECT_EQ(CalendarMonth(7), 1);
    EXPECT_EQ(FiscalYearLabel(FiscalMonths), "09-10");
    // The label is worked out from the text passed in, without applying it, and its second half
    // wraps from 99 to 00.
    EXPECT_EQ(FiscalYearLabel("AprMayJunJulAugSepOctNovDecJanFebMar1999"), "99-00");
}

TEST(Calendar, MonthAccessKeysDiffer) {
    // Positions count from 1 and pick S, u, g, y and l for these names, so the months do not share
    // a key.
    EXPECT_EQ(MonthAccelPos("September   "), 1);
    EXPECT_EQ(MonthAccelPos("June        "), 2);
    EXPECT_EQ(MonthAccelPos("August      "), 3);
    EXPECT_EQ(MonthAccelPos("May"), 3);
    EXPECT_EQ(MonthAccelPos("July"), 3);
}

TEST(Calendar, RotationByZeroChangesNothing) {
    std::array<int, 13> t{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    RotateMonths(t, 0);
    EXPECT_EQ(t[1], 1);
    // Each entry moves nine places on and wraps past 12: 1 goes to position 10, and 4 goes to 13,
    // which is position 1.
    RotateMonths(t, 9);
    EXPECT_EQ(t[10], 1);
    EXPECT_EQ(t[1], 4);
}

TEST(Calendar, DamagedTextsKeepTheDefaultCalendarWithAMessage) {
    for (const char* text :
         {"", "AprMay2005", "XyzFebMarAprMayJunJulAugSepOctNovDec2005",
          "JanMarFebAprMayJunJulAugSepOctNovDec2005", "JanFebMarAprMayJunJulAugSepOctNovDecABCD"}) {
        SCOPED_TRACE(text);
        ResetCalendar();
        testsupport::ScopedPrompter prompter;
        prompter.Answer(vb::vbOK);
        EXPECT_FALSE(ApplyEntityCalendar(text));
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.LastBox().prompt.contains("is not valid"));
        // Even a text whose months are all right and whose year alone is wrong must leave no table
        // turned.
        EXPECT_EQ(FiscalMonths, kDefaultCalendar);
        EXPECT_EQ(DaysInMonth[2], 28);
        EXPECT_EQ(Slot(1), "January     ");
        EXPECT_EQ(CumDays[12], 365);
    }
}
