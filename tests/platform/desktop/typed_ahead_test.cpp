// Keys typed before a box appears never answer it: the keys that reach a box the moment it shows
// (they were on their way while the program worked) are not its answer, nor is a key held down
// since before it; a key pressed once a person could have seen the box answers it as usual.
// Driven with real key events on the program's message box and input box.
#include "platform/desktop/typed_ahead.h"
#include "platform/msgbox/msgbox.h"
#include "support/keys_ahead.h"

#include <QApplication>

#include <gtest/gtest.h>

using testsupport::KeysAtNextBox;
using testsupport::KeyStroke;
using testsupport::Stroke;
using testsupport::StrokesOf;

namespace {

std::vector<Stroke> Join(std::vector<Stroke> a, const std::vector<Stroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The program's own boxes on the screen, as the user meets them.
class OnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        desk::InstallTypedAheadGuard();
        before_ = vb::SetPrompter(&screen_);
    }
    void TearDown() override { vb::SetPrompter(before_); }
    vb::QtPrompter screen_;
    vb::Prompter* before_ = nullptr;
};

} // namespace

TEST_F(OnScreen, KeysTypedAheadOfAQuestionNeverAnswerIt) {
    const Stroke heldY{Qt::Key_Y, "y", true};
    const struct {
        const char* name;
        std::vector<Stroke> ahead, after;
        int answer;
        bool upAfterAhead;
    } cases[] = {
        // A letter that is a button's key, typed for something else.
        {"Y ahead, Escape after", StrokesOf("y"), KeyStroke(Qt::Key_Escape), vb::vbCancel, true},
        {"a word ahead, N after", StrokesOf("Yes note"), StrokesOf("n"), vb::vbNo, true},
        // Enter ahead (the user ended a line) is not the default button's press.
        {"Enter ahead, Escape after", KeyStroke(Qt::Key_Return), KeyStroke(Qt::Key_Escape), vb::vbCancel, true},
        // A key held down since before the box: its repeats after the moment answer nothing.
        {"Y held from before", {heldY}, {heldY, heldY, Stroke{Qt::Key_Escape, "\x1b"}}, vb::vbCancel, true},
        // Controls: a key typed once the box could be seen answers it.
        {"Y after", {}, StrokesOf("y"), vb::vbYes, true},
        {"Enter after", {}, KeyStroke(Qt::Key_Return), vb::vbNo, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeysAtNextBox keys(c.ahead, c.after);
        const int answer =
            vb::MsgBox("Add new payee or payor?", vb::vbYesNoCancel | vb::vbQuestion | vb::vbDefaultButton2);
        EXPECT_EQ(keys.boxesShown, 1);
        EXPECT_EQ(keys.upAfterAhead, c.upAfterAhead);
        EXPECT_FALSE(keys.upAfterAll);
        EXPECT_EQ(answer, c.answer);
    }
}

// Text typed ahead of an input box is not its text: only what is typed once it is seen.
TEST_F(OnScreen, TextTypedAheadOfAnInputBoxIsNotItsText) {
    const struct {
        const char* name;
        std::vector<Stroke> ahead, after;
        QString text;
    } cases[] = {
        {"memo ahead", StrokesOf("memo"), Join(StrokesOf("Bob"), KeyStroke(Qt::Key_Return)), "Bob"},
        {"memo and Enter ahead", Join(StrokesOf("memo"), KeyStroke(Qt::Key_Return)),
         Join(StrokesOf("Bob"), KeyStroke(Qt::Key_Return)), "Bob"},
        {"nothing ahead", {}, Join(StrokesOf("Bob"), KeyStroke(Qt::Key_Return)), "Bob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeysAtNextBox keys(c.ahead, c.after);
        EXPECT_EQ(vb::InputBox("Name of the new user:", "Add User", "").toStdString(), c.text.toStdString());
        EXPECT_TRUE(keys.upAfterAhead);
    }
}
