#pragma once
// A scripted prompter installed for one test: an unscripted box fails the test at once.
#include "platform/msgbox/msgbox.h"

namespace testsupport {

class ScopedPrompter : public vb::ScriptedPrompter {
public:
    ScopedPrompter();
    ~ScopedPrompter() override;
};

} // namespace testsupport
