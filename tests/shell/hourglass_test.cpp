/*
 * Checks that turning the hourglass on twice, or refreshing it while a fake clock advances, leaves
 * a single wait cursor on Qt's override stack.
 */
#include "platform/vb/vb_clock.h"
#include "shell/hourglass.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace mv;

namespace {
// Counts by popping, so the stack is empty afterwards; look at the current cursor before calling
// this.
int OverrideDepth() {
    int depth = 0;
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    return depth;
}
} // namespace

TEST(Hourglass, OnAndOffDoNotNest) {
    HourglassOn();
    HourglassOn();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // One off must undo both ons: a second stacked cursor would still be returned below.
    HourglassOff();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Hourglass, RefreshingOftenKeepsOneHourglassOn) {
    vb::FakeClock clock;
    HourglassOn();
    for (int i = 0; i < 100; ++i) {
        HourglassRefresh();
        clock.Advance(0.001);
    }
    // The loop moved the clock only 100 * 0.001 = 0.1 in all; this adds a long gap before the last
    // refresh.
    clock.Advance(1.0);
    HourglassRefresh();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(OverrideDepth(), 1);
}
