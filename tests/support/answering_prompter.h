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
        expected.push_back(false);
        const int buttons = box.style & 7;
        if (buttons == vb::vbYesNoCancel || buttons == vb::vbYesNo) return vb::vbNo;
        if (buttons == vb::vbOKCancel) return vb::vbCancel;
        if (buttons == vb::vbAbortRetryIgnore) return vb::vbIgnore;
        if (buttons == vb::vbRetryCancel) return vb::vbCancel;
        return vb::vbOK;
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest&) override { return input; }
    std::optional<QString> input;
    // Counting boxes that hold part also marks them as expected.
    int Count(const QString& part) {
        int n = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].contains(part)) {
                ++n;
                if (i < expected.size()) expected[i] = true;
            }
        return n;
    }
    // The boxes no Count asked about: a test that checks them fails on a box it did not expect.
    std::vector<QString> Unexpected() const {
        std::vector<QString> out;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (i >= expected.size() || !expected[i]) out.push_back(boxes[i]);
        return out;
    }
    std::vector<QString> boxes;
    std::vector<bool> expected;

private:
    vb::Prompter* m_previous = nullptr;
};

} // namespace testsupport
