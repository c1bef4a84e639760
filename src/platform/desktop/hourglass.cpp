/*
 * Keeps one flag beside Qt's stack of override cursors, so at most one wait cursor is pushed here.
 */
#include "platform/desktop/hourglass.h"

#include <QCursor>
#include <QGuiApplication>

namespace desk {

namespace {
bool g_on = false;
}

void SetHourglass(bool on) {
    // A second push would need a second restore.
    if (on == g_on) return;
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    g_on = on;
}

bool IsHourglassOn() {
    return g_on;
}

HourglassScope::HourglassScope() : m_wasOn(g_on) {
    SetHourglass(true);
}
HourglassScope::~HourglassScope() {
    SetHourglass(m_wasOn);
}

} // namespace desk
