#include "support/between_tests.h"

#include <vector>

namespace testsupport {
namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

bool ResetAfterEachTest(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
    return true;
}

void RunResetsAfterTest() {
    for (const auto& reset : Resets())
        reset();
}

} // namespace testsupport
