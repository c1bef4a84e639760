/*
 * Lists the screens from Qt, or from a replacement source when one is set; an empty function
 * brings the system's list back.
 */
#include "platform/desktop/monitors.h"

#include <QGuiApplication>
#include <QScreen>

namespace desk {

namespace {
MonitorSource& Source() {
    static MonitorSource source;
    return source;
}
} // namespace

std::vector<MonitorInfo> SystemMonitors() {
    std::vector<MonitorInfo> out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const auto screens = QGuiApplication::screens();
    for (const QScreen* s : screens) {
        MonitorInfo m;
        m.bounds = s->geometry();
        m.workArea = s->availableGeometry();
        m.depth = s->depth();
        m.primary = s == primary;
        m.name = s->name();
        // The primary screen goes to the front wherever Qt lists it, and the others keep their
        // order.
        if (m.primary)
            out.insert(out.begin(), m);
        else
            out.push_back(m);
    }
    return out;
}

std::vector<MonitorInfo> CurrentMonitors() {
    // Asked afresh on each call; no list is kept here.
    return Source() ? Source()() : SystemMonitors();
}

void SetMonitorSource(MonitorSource source) {
    Source() = std::move(source);
}

} // namespace desk
