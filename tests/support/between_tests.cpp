/*
 * Holds two lists of callbacks: resets stay registered and run again after each test, while end
 * callbacks run once and are then dropped.
 */
#include "support/between_tests.h"

#include <vector>

namespace testsupport {
namespace {
// A function-local static is built on first use, so registering from another file's static
// initialiser works.
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
std::vector<std::function<void()>>& Ends() {
    static std::vector<std::function<void()>> ends;
    return ends;
}
} // namespace

void AtProgramEnd(std::function<void()> end) {
    Ends().push_back(std::move(end));
}

void RunAtProgramEnd() {
    for (const auto& end : Ends())
        end();
    Ends().clear();
}

bool ResetAfterEachTest(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
    return true;
}

void RunResetsAfterTest() {
    for (const auto& reset : Resets())
        reset();
}

} // namespace testsupport
