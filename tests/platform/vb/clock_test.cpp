#include "platform/vb/vb_clock.h"

#include <QTimer>
#include <gtest/gtest.h>

TEST(Clock, TimerIsMonotonic) {
    const double a = vb::Timer();
    const double b = vb::Timer();
    EXPECT_GE(b, a);
}

TEST(Clock, FakeClockWaitsWithoutSleeping) {
    vb::FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)));
    const double start = vb::Timer();
    vb::Pause(1);
    vb::Pause(2);
    vb::Pause(3);
    EXPECT_DOUBLE_EQ(vb::Timer() - start, 6);
    ASSERT_EQ(clock.Waits().size(), 3u);
    EXPECT_DOUBLE_EQ(clock.Waits()[2], 3);
    // The wall clock moved with it, past midnight.
    EXPECT_EQ(vb::Now(), QDateTime(QDate(2024, 3, 2), QTime(0, 0, 5)));
}

TEST(Clock, WaitAcrossMidnightEnds) {
    // A seconds-of-day source that passes midnight during the wait: the wait still ends
    // after one second of forward steps (the step back at midnight counts as none).
    const double ticks[] = {86399.0, 86399.4, 86399.8, 0.2, 0.5, 0.7, 1.0, 1.5};
    size_t i = 0;
    int reads = 0;
    vb::SetTimerSource([&] {
        ++reads;
        if (reads > 50) return 1e9; // a wait that never ends would loop here for good
        const double t = ticks[i];
        if (i + 1 < std::size(ticks)) ++i;
        return t;
    });
    vb::Pause(1.0);
    vb::SetTimerSource({});
    EXPECT_EQ(reads, 5); // 0.4 + 0.4 + 0 + 0.3 reaches one second
}

TEST(Clock, WaitLetsEventsRun) {
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    double t = 0;
    vb::SetTimerSource([&] { return t += 0.1; });
    vb::Pause(0.5);
    vb::SetTimerSource({});
    EXPECT_TRUE(fired);
}

TEST(Clock, RealPauseIsShort) {
    const double start = vb::Timer();
    vb::Pause(0.02);
    const double took = vb::Timer() - start;
    EXPECT_GE(took, 0.02);
    EXPECT_LT(took, 2.0);
}
