#pragma once
// Time for waits and retries. Timer() is monotonic: it never steps back, not at midnight
// and not when the system clock is set, so "wait until start + n seconds" always ends.
// Tests install a FakeClock so that waits take no real time.
#include <QDateTime>

#include <functional>
#include <vector>

namespace vb {

// Seconds from a monotonic origin (the first call), with fractions.
double Timer();
// The wall clock: the current local date and time.
QDateTime Now();
// Seconds since local midnight, as the classic Timer counted them (display only).
double SecondsSinceMidnight();

// Lets pending window events run (QCoreApplication::processEvents).
void DoEvents();

// Waits the given seconds while letting window events run. Elapsed time is added up from
// the forward steps of the time source, so a source that steps back (a seconds-of-day
// clock passing midnight) still ends the wait. With a wait hook installed, the hook does the
// whole wait instead.
void Pause(double seconds);

// Replaceable time sources (an empty function restores the real one).
void SetTimerSource(std::function<double()> source);
void SetNowSource(std::function<QDateTime()> source);
void SetWaitHook(std::function<void(double seconds)> hook);

// A clock for tests: installs itself as timer, wall clock and wait hook while it lives.
// Pause(n) advances it by n and records n; nothing sleeps.
class FakeClock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 1, 15), QTime(9, 0)));
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Advance(double seconds);
    double Elapsed() const { return m_elapsed; }
    const std::vector<double>& Waits() const { return m_waits; }

private:
    QDateTime m_start;
    double m_elapsed = 0;
    std::vector<double> m_waits;
};

} // namespace vb
