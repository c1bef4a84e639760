#pragma once
// A prompter for tests that run through many boxes without scripting each one: it answers
// every box the way that stops asking or goes on, and records the prompts.
#include "platform/msgbox/msgbox.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace testsupport {

// Yes/No/Cancel and OK/Cancel: the "stop asking" answer; Abort/Retry/Ignore: Ignore.
// A box no Count asked about fails the test when the prompter ends, unless the test said any
// box may come (AcceptAnyBox).
class AnsweringPrompter : public vb::Prompter {
public:
    AnsweringPrompter() { m_previous = vb::SetPrompter(this); }
    ~AnsweringPrompter() override {
        if (!m_anyBox) FailOnUnexpected();
        vb::SetPrompter(m_previous);
    }
    // For a test that only asks that nothing crashes or hangs, whatever boxes come.
    void AcceptAnyBox() { m_anyBox = true; }
    // Fails the running test once on each box no Count asked about.
    void FailOnUnexpected() {
        for (size_t i = 0; i < boxes.size(); ++i)
            if (i >= expected.size() || !expected[i]) {
                ADD_FAILURE() << "unexpected message box: " << boxes[i].toStdString();
                if (i < expected.size()) expected[i] = true;
            }
    }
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
    bool m_anyBox = false;
};

} // namespace testsupport
