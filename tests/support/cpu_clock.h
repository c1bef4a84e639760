#pragma once
// The processor time this process has used since the clock started, in milliseconds: a bound
// on the program's own work that other work on the machine does not move (a busy machine makes
// the wall clock run on while the process waits for a core).
#include <ctime>

namespace testsupport {

class CpuClock {
public:
    CpuClock() : m_start(Now()) {}
    long long ElapsedMs() const { return (Now() - m_start) / 1000000; }

private:
    static long long Now() {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
    }
    long long m_start;
};

} // namespace testsupport
