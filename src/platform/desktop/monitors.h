#pragma once
// The display monitors, from QScreen, in the desktop's coordinates (the primary monitor's
// top-left corner is 0, 0). The list can be replaced so tests describe any arrangement.
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

namespace desk {

struct MonitorInfo {
    QRect bounds;   // the whole monitor; an empty rectangle for a monitor with no area
    QRect workArea; // the part not taken by panels and docks
    int depth = 32; // bits per pixel
    bool primary = false;
    QString name;
};

using MonitorSource = std::function<std::vector<MonitorInfo>()>;

// The system's monitors, the primary one first.
std::vector<MonitorInfo> SystemMonitors();
// The monitors as the current source reports them (asked afresh at each call).
std::vector<MonitorInfo> CurrentMonitors();
// Replaces the source; nullptr restores the system's.
void SetMonitorSource(MonitorSource source);

} // namespace desk
