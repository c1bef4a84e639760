/*
 * Checks how clsScreens numbers and measures monitors, using invented arrangements. The class gets
 * a callable that returns the monitor list and asks it again for later queries; without one it
 * uses the desktop's list, which SetMonitorSource can replace. Monitors are numbered from 1 in
 * list order, and a number outside the list gives false or 0.
 */
#include "ui/toolkit/screens.h"

#include <gtest/gtest.h>

using desk::MonitorInfo;
using mv::clsScreens;

namespace {

// The taskbar is taken off the bottom: a height of 1080 leaves 1040 to work in. A monitor without
// width or height gets an empty work area, not one of height -40.
MonitorInfo Mon(int x, int y, int w, int h, int depth = 32, int taskbar = 40) {
    MonitorInfo m;
    m.bounds = QRect(x, y, w, h);
    m.workArea = w && h ? QRect(x, y, w, h - taskbar) : QRect(x, y, 0, 0);
    m.depth = depth;
    return m;
}

clsScreens On(std::vector<MonitorInfo> list) {
    // The lambda owns a copy of the list, so the screens object can outlive this call.
    return clsScreens([list] { return list; });
}

} // namespace

TEST(clsScreens, CountsEnabledAndPrimaryOverArrangements) {
    struct Case {
        const char* name;
        std::vector<MonitorInfo> monitors;
        // countAll is one more than the list length, even for an empty list. countEnabled leaves
        // out monitors without area. primary is the number of the monitor at the origin and 0 if
        // there is none; an entry without area is passed over, which is why that case gives 2.
        int countAll, countEnabled, primary;
        std::vector<bool> enabled; // numbers 0 .. m + 1
    } cases[] = {
        {"one", {Mon(0, 0, 1920, 1080)}, 2, 1, 1, {false, true, false}},
        {"second left of primary",
         {Mon(-1280, 0, 1280, 1024), Mon(0, 0, 1920, 1080)},
         3,
         2,
         2,
         {false, true, true, false}},
        {"three, one above",
         {Mon(0, 0, 1920, 1080), Mon(1920, 0, 1920, 1080), Mon(0, -900, 1600, 900)},
         4,
         3,
         1,
         {false, true, true, true, false}},
        {"a monitor without area",
         {Mon(0, 0, 0, 0), Mon(0, 0, 1024, 768), Mon(-800, -600, 800, 600)},
         4,
         2,
         2,
         {false, false, true, true, false}},
        {"none at the origin", {Mon(100, 0, 800, 600)}, 2, 1, 0, {false, true, false}},
        {"none at all", {}, 1, 0, 0, {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const clsScreens s = On(c.monitors);
        EXPECT_EQ(s.count(false), c.countAll);
        EXPECT_EQ(s.count(true), c.countEnabled);
        EXPECT_EQ(s.PrimaryMon(), c.primary);
        for (size_t n = 0; n < c.enabled.size(); ++n)
            EXPECT_EQ(s.Enabled(int(n)), c.enabled[n]) << n;
        EXPECT_FALSE(s.Enabled(-1));
    }
}

TEST(clsScreens, BoundsAndWorkAreas) {
    // Monitor 3 has no size but still reports its left edge of 1920, unlike the numbers 0, -1 and
    // 4, which are not in the list.
    const clsScreens s = On({Mon(0, 0, 1920, 1080), Mon(-1280, -200, 1280, 1024), Mon(1920, 0, 0, 0)});
    struct Case {
        int n, left, top, width, height, workHeight;
    } cases[] = {
        {1, 0, 0, 1920, 1080, 1040}, {2, -1280, -200, 1280, 1024, 984},
        {3, 1920, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0},         {4, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(s.MonitorLeft(c.n), c.left);
        EXPECT_EQ(s.MonitorTop(c.n), c.top);
        EXPECT_EQ(s.MonitorWidth(c.n), c.width);
        EXPECT_EQ(s.MonitorHeight(c.n), c.height);
        EXPECT_EQ(s.WorkLeft(c.n), c.left);
        EXPECT_EQ(s.WorkTop(c.n), c.top);
        EXPECT_EQ(s.WorkWidth(c.n), c.width);
        EXPECT_EQ(s.WorkHeight(c.n), c.workHeight);
    }
}

TEST(clsScreens, ColourDepthAndFreshAnswers) {
    EXPECT_TRUE(On({Mon(0, 0, 10, 10), Mon(10, 0, 10, 10)}).AllSameColourDepth());
    EXPECT_FALSE(On({Mon(0, 0, 10, 10, 32), Mon(10, 0, 10, 10, 16)}).AllSameColourDepth());
    EXPECT_TRUE(On({}).AllSameColourDepth());

    // Nothing is kept: a monitor plugged in later is seen by the same instance.
    std::vector<MonitorInfo> list = {Mon(0, 0, 800, 600)};
    // The list is captured by reference here, so the monitor added below reaches the same object.
    const clsScreens s([&list] { return list; });
    EXPECT_EQ(s.count(true), 1);
    list.push_back(Mon(-800, 0, 800, 600));
    EXPECT_EQ(s.count(true), 2);
    EXPECT_EQ(s.MonitorLeft(2), -800);
}

TEST(clsScreens, DefaultsToTheDesktopMonitorList) {
    desk::SetMonitorSource([] {
        return std::vector<MonitorInfo>{Mon(-1024, 0, 1024, 768), Mon(0, 0, 800, 600)};
    });
    const clsScreens s;
    EXPECT_EQ(s.count(false), 3);
    EXPECT_EQ(s.PrimaryMon(), 2);
    // Passing null brings back the system's own list, which also keeps the invented one away from
    // later tests.
    desk::SetMonitorSource(nullptr);
    const clsScreens system;
    // The real machine's monitors are unknown, so only lower limits can be checked.
    EXPECT_GE(system.count(true), 1);
    EXPECT_GE(system.PrimaryMon(), 1);
}
