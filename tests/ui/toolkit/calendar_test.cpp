/*
 * Exercises the modal calendar through ShowCalendar and CalendarForTextBox, along with its date
 * arithmetic helpers. Steps are queued on a Driver before the blocking call, run inside it once
 * the dialog is visible, and must end the show themselves by a button, key or close. While it is
 * open, the chosen date is read from the shared CalMonth, CalDay and CalYear; afterwards it comes
 * back through the caller's variables or the text box.
 */
#include "dialog_driver.h"

#include "platform/vb/vb_clock.h"
#include "ui/toolkit/MhCal.h"
#include "ui/toolkit/calendar_picker.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace mv;
using dialogtest::Driver;

namespace {

// Member order is month, day, year, which the brace lists in the tables below rely on: {2, 30,
// 2023} is February 30.
struct Date {
    int m, d, y;
};

// Opens the calendar on a date, runs the keys on the grid and reads the date shown.
Date AfterKeys(Date start, std::vector<std::pair<int, Qt::KeyboardModifiers>> keys) {
    Date seen{};
    Driver<MhCal> d;
    d.Then([&](MhCal* w) {
        for (auto [key, mods] : keys)
            QTest::keyClick(w->Picture2, Qt::Key(key), mods);
        // Copied while the dialog is still up, because button 2 cancels and the date moved to
        // would not come back through the arguments.
        seen = {CalMonth, CalDay, CalYear};
        w->cmdCalendar[2]->click();
    });
    short m = short(start.m), day = short(start.d), y = short(start.y);
    ShowCalendar(m, day, y);
    return seen;
}

} // namespace

TEST(Calendar, MonthLengthsAndWeekdays) {
    // 2100 divides by 100 but not by 400, so it is no leap year, while 2000 is.
    EXPECT_EQ(CalDaysInMonth(2, 2024), 29);
    EXPECT_EQ(CalDaysInMonth(2, 2100), 28);
    EXPECT_EQ(CalDaysInMonth(2, 2000), 29);
    EXPECT_EQ(CalDaysInMonth(9, 2023), 30);
    EXPECT_EQ(CalFirstWeekday(3, 2024), 5); // Friday
    EXPECT_EQ(CalFirstWeekday(2, 2100), 1); // Monday
    // Two-digit years are split between centuries: 5 becomes 2005 and 45 becomes 1945. A
    // three-digit year such as 123 is left alone.
    EXPECT_EQ(CalWidenYear(5), 2005);
    EXPECT_EQ(CalWidenYear(45), 1945);
    EXPECT_EQ(CalWidenYear(123), 123);
}

TEST(Calendar, StartDateRules) {
    dialogtest::Folders folders;
    // Today is pinned to December 12, 2026, since day 0 and month 13 fall back to the current
    // date. February 30 does not: it is pulled back to the 28th.
    vb::FakeClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    struct C {
        Date in, shown;
        const char* caption;
    } cases[] = {
        {{2, 30, 2023}, {2, 28, 2023}, "February, 2023"},
        {{5, 0, 2023}, {12, 12, 2026}, "December, 2026"},
        {{13, 1, 2023}, {12, 12, 2026}, "December, 2026"},
        {{1, 9, 5}, {1, 9, 2005}, "January, 2005"},
        {{1, 9, 45}, {1, 9, 1945}, "January, 1945"},
        {{1, 9, 123}, {1, 9, 123}, "January, 123"},
    };
    for (const auto& c : cases) {
        Date seen{};
        QString caption;
        // A fresh driver for each row, so its destructor reports the very row whose dialog never
        // appeared.
        Driver<MhCal> d;
        d.Then([&](MhCal* w) {
            seen = {CalMonth, CalDay, CalYear};
            caption = w->windowTitle();
            w->cmdCalendar[1]->click();
        });
        short m = short(c.in.m), day = short(c.in.d), y = short(c.in.y);
        EXPECT_TRUE(ShowCalendar(m, day, y));
        EXPECT_EQ(seen.m, c.shown.m) << c.caption;
        EXPECT_EQ(seen.d, c.shown.d) << c.caption;
        EXPECT_EQ(seen.y, c.shown.y) << c.caption;
        EXPECT_EQ(caption, c.caption);
        // OK writes the widened year back to the caller, so 5 returns as 2005.
        EXPECT_EQ(y, c.shown.y);
    }
}

// Up and Down move by seven days, so January 3 goes back to December 27 of the year before. R
// moves on a month and shortens the day to fit: March 31 becomes April 30. The last row checks
// only the combined result of its three keys.
TEST(Calendar, KeysMoveAcrossMonthAndYearEnds) {
    dialogtest::Folders folders;
    const auto none = Qt::NoModifier;
    struct C {
        Date start;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        Date end;
    } cases[] = {
        {{1, 31, 2024}, {{Qt::Key_Right, none}}, {2, 1, 2024}},
        {{3, 1, 2023}, {{Qt::Key_Left, none}}, {2, 28, 2023}},
        {{3, 1, 2024}, {{Qt::Key_Minus, none}}, {2, 29, 2024}},
        {{1, 3, 2024}, {{Qt::Key_Up, none}}, {12, 27, 2023}},
        {{12, 30, 2024}, {{Qt::Key_Down, none}}, {1, 6, 2025}},
        {{5, 7, 2024}, {{Qt::Key_End, none}}, {5, 31, 2024}},
        {{5, 7, 2024}, {{Qt::Key_PageUp, Qt::ShiftModifier}}, {5, 7, 2023}},
        {{12, 7, 2024}, {{Qt::Key_PageDown, none}}, {1, 7, 2025}},
        {{3, 31, 2024}, {{Qt::Key_R, none}}, {4, 30, 2024}},
        {{3, 15, 2024}, {{Qt::Key_D, none}, {Qt::Key_T, none}, {Qt::Key_Space, none}}, {12, 15, 2025}},
    };
    for (const auto& c : cases) {
        const Date got = AfterKeys(c.start, c.keys);
        EXPECT_EQ(got.m, c.end.m) << c.start.m << "/" << c.start.d;
        EXPECT_EQ(got.d, c.end.d) << c.start.m << "/" << c.start.d;
        EXPECT_EQ(got.y, c.end.y) << c.start.m << "/" << c.start.d;
    }
}

TEST(Calendar, ClickSelectsADayAndDoubleClickIsOK) {
    dialogtest::Folders folders;
    Driver<MhCal> d;
    d.Then([](MhCal* w) {
        const QPoint at = w->DayRect(20).center();
        QTest::mouseClick(w->Picture2, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(CalDay, 20);
        // A press outside the day cells must leave the selection at 20, not clear it or pick a
        // neighbour.
        QTest::mouseClick(w->Picture2, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2)); // the headings
        EXPECT_EQ(CalDay, 20);
        // No button is pressed after this, so the double click itself has to both select day 21
        // and end the show with OK.
        QTest::mouseDClick(w->Picture2, Qt::LeftButton, Qt::NoModifier, w->DayRect(21).center());
    });
    short m = 3, day = 1, y = 2024;
    EXPECT_TRUE(ShowCalendar(m, day, y));
    EXPECT_EQ(day, 21);
}

TEST(Calendar, TextBoxRoundTripAndCancel) {
    dialogtest::Folders folders;
    QLineEdit box;
    box.setText("Jan 31 96");
    Driver<MhCal> d;
    d.Then([](MhCal* w) {
        EXPECT_EQ(CalMonth, 1);
        EXPECT_EQ(CalDay, 31);
        EXPECT_EQ(CalYear, 1996);
        // Sets the shared date directly instead of by keys; K then accepts it, which is why the
        // box reads May 7 below, with the day padded to two places.
        CalMonth = 5;
        CalDay = 7;
        CalYear = 2024;
        w->DrawMonth();
        QTest::keyClick(w->Picture2, Qt::Key_K);
    });
    d.Then([](MhCal* w) {
        // Moves off May 7 before cancelling, so an unchanged box proves that the move was
        // discarded.
        QTest::keyClick(w->Picture2, Qt::Key_Right);
        w->cmdCalendar[2]->click();
    });
    CalendarForTextBox(&box);
    EXPECT_EQ(box.text(), "May  7 24");
    CalendarForTextBox(&box);
    EXPECT_EQ(box.text(), "May  7 24");
}

TEST(Calendar, TitleBarCloseAnswersCancelEvenAfterAnOK) {
    dialogtest::Folders folders;
    Driver<MhCal> d;
    d.Then([](MhCal* w) { w->cmdCalendar[1]->click(); });
    // The three steps match the three ShowCalendar calls in order: OK, title bar close, Escape. An
    // answer left over from the first would make the second return true, and day must stay 10
    // although Right moved the selection.
    d.Then([](MhCal* w) {
        QTest::keyClick(w->Picture2, Qt::Key_Right);
        w->close();
    });
    d.Then([](MhCal* w) { QTest::keyClick(w, Qt::Key_Escape); });
    short m = 6, day = 10, y = 2024;
    EXPECT_TRUE(ShowCalendar(m, day, y));
    EXPECT_FALSE(ShowCalendar(m, day, y));
    EXPECT_EQ(day, 10);
    EXPECT_FALSE(ShowCalendar(m, day, y));
    EXPECT_EQ(CalRequest().result, 1);
}
