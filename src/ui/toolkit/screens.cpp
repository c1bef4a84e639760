/*
 * Answers questions about the display monitors by number, starting at 1. Each answer is worked out
 * from a list fetched by Monitors, through Bounds or Work for a single monitor, so two calls in a
 * row can differ when a monitor is plugged in or removed between them. A number outside the list
 * gives an empty rectangle and so zeros rather than an error.
 */
#include "ui/toolkit/screens.h"

namespace mv {

clsScreens::clsScreens() = default;

clsScreens::clsScreens(desk::MonitorSource source) : m_source(std::move(source)) {}

std::vector<desk::MonitorInfo> clsScreens::Monitors() const {
    // A source given to the constructor takes the place of the desktop's own list.
    return m_source ? m_source() : desk::CurrentMonitors();
}

QRect clsScreens::Bounds(int n) const {
    const auto list = Monitors();
    if (n < 1 || n > int(list.size())) return QRect(0, 0, 0, 0);
    return list[size_t(n - 1)].bounds;
}

QRect clsScreens::Work(int n) const {
    const auto list = Monitors();
    if (n < 1 || n > int(list.size())) return QRect(0, 0, 0, 0);
    return list[size_t(n - 1)].workArea;
}

int clsScreens::count(bool enabledOnly) const {
    const auto list = Monitors();
    // With two monitors that have an area this is 3. With enabledOnly, number 3 has an empty
    // rectangle and is taken off again, which gives 2.
    const int all = int(list.size()) + 1;
    if (!enabledOnly) return all;
    int result = all;
    for (int n = 1; n <= all; ++n) {
        const QRect r = n <= int(list.size()) ? list[size_t(n - 1)].bounds : QRect(0, 0, 0, 0);
        if (r.width() == 0 && r.height() == 0) --result;
    }
    return result;
}

bool clsScreens::AllSameColourDepth() const {
    // An empty list gives true, and front() is then not reached.
    const auto list = Monitors();
    for (const auto& m : list)
        if (m.depth != list.front().depth) return false;
    return true;
}

bool clsScreens::Enabled(int n) const {
    const QRect r = Bounds(n);
    return r.width() != 0 || r.height() != 0;
}

int clsScreens::PrimaryMon() const {
    // Only a present monitor can be the primary one: the number after the last and a monitor
    // without an area also report 0, 0.
    const auto list = Monitors();
    for (int n = 1; n <= int(list.size()); ++n) {
        const QRect& r = list[size_t(n - 1)].bounds;
        if (r.left() == 0 && r.top() == 0 && (r.width() != 0 || r.height() != 0)) return n;
    }
    return 0;
}

int clsScreens::MonitorHeight(int n) const {
    return Bounds(n).height();
}
int clsScreens::MonitorWidth(int n) const {
    return Bounds(n).width();
}
int clsScreens::MonitorTop(int n) const {
    return Bounds(n).top();
}
int clsScreens::MonitorLeft(int n) const {
    return Bounds(n).left();
}
int clsScreens::WorkHeight(int n) const {
    return Work(n).height();
}
int clsScreens::WorkWidth(int n) const {
    return Work(n).width();
}
int clsScreens::WorkTop(int n) const {
    return Work(n).top();
}
int clsScreens::WorkLeft(int n) const {
    return Work(n).left();
}

} // namespace mv
