#pragma once
// The program's own waits between tries (vb::Pause: a unit that met another user's lock waits
// 1, 2, then 3 seconds before it runs again) take no time while this lives: the other user of
// a test commits when the test says (`during`, run at each wait: it commits while the program
// waits), not when a clock has run. The waits are kept; the clock and the date stay real.
// Not with a vb::FakeClock at the same time (the last made owns the wait).
#include "platform/vb/vb_clock.h"

#include <functional>
#include <vector>

namespace testsupport {

class ProgramWaitsTakeNoTime {
public:
    ProgramWaitsTakeNoTime() {
        vb::SetWaitHook([this](double seconds) {
            waits.push_back(seconds);
            if (during) during();
            vb::DoEvents();
        });
    }
    ~ProgramWaitsTakeNoTime() { vb::SetWaitHook({}); }
    ProgramWaitsTakeNoTime(const ProgramWaitsTakeNoTime&) = delete;
    ProgramWaitsTakeNoTime& operator=(const ProgramWaitsTakeNoTime&) = delete;

    std::vector<double> waits;
    std::function<void()> during;
};

} // namespace testsupport
