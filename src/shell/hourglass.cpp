/*
 * Drives Qt's stack of override cursors as a plain switch: turning on replaces the top cursor
 * instead of adding one, and turning off empties the stack, so calls need not be paired.
 */
#include "shell/hourglass.h"

#include "platform/vb/vb_clock.h"

#include <QCursor>
#include <QGuiApplication>

#include <cmath>

namespace mv {

namespace {
long g_lastSecond = 0;
}

void HourglassOn() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void HourglassOff() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void HourglassRefresh() {
    const long second = std::lround(vb::Timer());
    // Timer values 10.6 and 11.4 both round to 11, so the second call does nothing.
    if (second != g_lastSecond) {
        HourglassOff();
        HourglassOn();
        g_lastSecond = second;
    }
}

} // namespace mv
