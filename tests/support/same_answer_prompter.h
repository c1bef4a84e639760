#pragma once
// A prompter for tests of a failure a user steps past: it gives one answer to every box and
// records the prompts. Past a bound it answers Abort, so code that boxes for ever fails the
// test instead of hanging it.
#include "platform/msgbox/msgbox.h"

#include <QString>
#include <optional>
#include <vector>

namespace testsupport {

class SameAnswerPrompter : public vb::Prompter {
public:
    explicit SameAnswerPrompter(int answer, size_t bound = 20) : answer_(answer), bound_(bound) {
        previous_ = vb::SetPrompter(this);
    }
    ~SameAnswerPrompter() override { vb::SetPrompter(previous_); }
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        prompts.push_back(box.prompt);
        return prompts.size() > bound_ ? vb::vbAbort : answer_;
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest&) override { return std::nullopt; }
    std::vector<QString> prompts;

private:
    int answer_;
    size_t bound_;
    vb::Prompter* previous_ = nullptr;
};

} // namespace testsupport
