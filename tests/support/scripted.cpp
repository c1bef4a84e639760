/*
 * Hooks the scripted prompter's failures to the running GoogleTest case, then installs it.
 */
#include "support/scripted.h"

#include <gtest/gtest.h>

namespace testsupport {

ScopedPrompter::ScopedPrompter() {
    SetFailureHandler([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    Install();
}

ScopedPrompter::~ScopedPrompter() = default;

} // namespace testsupport
