#pragma once
// Two threads of a test meeting at a step: one waits (yielding) for the other's flag.
#include <atomic>
#include <thread>

namespace testsupport {

// Waits until `flag` is set; false when the other side ended (`over`) first.
inline bool AwaitFlag(const std::atomic<bool>& flag, const std::atomic<bool>& over) {
    while (!flag && !over)
        std::this_thread::yield();
    return flag;
}

} // namespace testsupport
