/*
 * Routes Timer, Now and Pause through three process-wide function slots, falling back to the real
 * clocks and a real wait where a slot is empty. The slots are looked up on each call, so a source
 * set midway takes effect at once. FakeClock fills all three for its lifetime.
 */
#include "platform/vb/vb_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <vector>

namespace vb {

namespace {

std::function<double()>& TimerSource() {
    static std::function<double()> source;
    return source;
}

std::function<QDateTime()>& NowSource() {
    static std::function<QDateTime()> source;
    return source;
}

std::function<void(double)>& WaitHook() {
    static std::function<void(double)> hook;
    return hook;
}

double RealTimer() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

double Timer() {
    if (TimerSource()) return TimerSource()();
    return RealTimer();
}

QDateTime Now() {
    if (NowSource()) return NowSource()();
    return QDateTime::currentDateTime();
}

double SecondsSinceMidnight() {
    return Now().time().msecsSinceStartOfDay() / 1000.0;
}

void DoEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void Pause(double seconds) {
    if (WaitHook()) {
        WaitHook()(seconds);
        return;
    }
    if (seconds <= 0) return;
    double last = Timer();
    double elapsed = 0;
    while (elapsed < seconds) {
        DoEvents();
        // Keeps the loop from spinning; an installed source need not follow real time, so sleeping
        // for it would gain nothing.
        if (!TimerSource()) QThread::msleep(5);
        const double now = Timer();
        // A step from 86399.9 to 0.1 adds nothing, but last still follows it, so counting goes on
        // from 0.1.
        if (now > last) elapsed += now - last;
        last = now;
    }
}

void SetTimerSource(std::function<double()> source) {
    TimerSource() = std::move(source);
}
void SetNowSource(std::function<QDateTime()> source) {
    NowSource() = std::move(source);
}
void SetWaitHook(std::function<void(double)> hook) {
    WaitHook() = std::move(hook);
}

FakeClock::FakeClock(QDateTime start) : m_start(std::move(start)) {
    SetTimerSource([this] { return m_elapsed; });
    SetNowSource([this] { return m_start.addMSecs(static_cast<qint64>(m_elapsed * 1000.0)); });
    SetWaitHook([this](double s) {
        m_waits.push_back(s);
        if (s > 0) Advance(s);
    });
}

// The installed functions hold this object's address, so the slots must be emptied before it goes.
// That brings back the real clocks, not earlier replacements.
FakeClock::~FakeClock() {
    SetTimerSource({});
    SetNowSource({});
    SetWaitHook({});
}

void FakeClock::Advance(double seconds) {
    m_elapsed += seconds;
}

} // namespace vb
