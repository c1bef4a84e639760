#pragma once
// A prompter for tests that run through many boxes without scripting each one: it answers
// every box the way that stops asking or goes on, and records the prompts.
#include "platform/msgbox/msgbox.h"

#include <QString>
#include <optional>
#include <vector>

namespace testsupport {

// Yes/No/Cancel and OK/Cancel: the "stop asking" answer; Abort/Retry/Ignore: Ignore.
class AnsweringPrompter : public vb::Prompter {
public:
    AnsweringPrompter() { m_previous = vb::SetPrompter(this); }
    ~AnsweringPrompter() override { vb::SetPrompter(m_previous); }
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        boxes.push_back(box.prompt);
        const int buttons = box.style & 7;
        if (buttons == vb::vbYesNoCancel || buttons == vb::vbYesNo) return vb::vbNo;
        if (buttons == vb::vbOKCancel) return vb::vbCancel;
        if (buttons == vb::vbAbortRetryIgnore) return vb::vbIgnore;
        if (buttons == vb::vbRetryCancel) return vb::vbCancel;
        return vb::vbOK;
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest&) override { return input; }
    std::optional<QString> input;
    int Count(const QString& part) const {
        int n = 0;
        for (const auto& b : boxes)
            if (b.contains(part)) ++n;
        return n;
    }
    std::vector<QString> boxes;

private:
    vb::Prompter* m_previous = nullptr;
};

} // namespace testsupport
