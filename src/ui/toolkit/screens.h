#pragma once
// The display monitors as the window-position code asks about them: how many, which are
// present, their bounds and work areas, the primary one and whether all share one colour
// depth. Nothing is kept: every property asks the monitor list afresh.
#include "platform/desktop/monitors.h"

namespace mv {

class clsScreens {
public:
    // On the desktop's current monitor list.
    clsScreens();
    // On another list (tests).
    explicit clsScreens(desk::MonitorSource source);

    // One more than the number of monitors; with enabledOnly, minus every number from 1 to
    // that count whose monitor has width and height 0, so the monitors with an area.
    int count(bool enabledOnly) const;
    bool AllSameColourDepth() const;
    // Monitor n has a width or a height.
    bool Enabled(int n) const;
    // The first present monitor whose left and top are both 0; 0 when none.
    int PrimaryMon() const;

    // Bounds of monitor n (1-based); 0 for a number that names no monitor.
    int MonitorHeight(int n) const;
    int MonitorWidth(int n) const;
    int MonitorTop(int n) const;
    int MonitorLeft(int n) const;
    // The same for its work area.
    int WorkHeight(int n) const;
    int WorkWidth(int n) const;
    int WorkTop(int n) const;
    int WorkLeft(int n) const;

private:
    std::vector<desk::MonitorInfo> Monitors() const;
    // Bounds or work area of monitor n; an empty rectangle at 0, 0 when n names none.
    QRect Bounds(int n) const;
    QRect Work(int n) const;
    desk::MonitorSource m_source;
};

} // namespace mv
