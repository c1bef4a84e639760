/*
 * Checks how MsgBox and InputBox turn a style number into buttons, an icon, a default and an
 * answer. The questions go to whichever prompter is installed: a scripted one with answers queued
 * beforehand, or QtPrompter, which shows a real QMessageBox. A real box blocks its caller in a
 * modal event loop, so those tests start a zero-interval timer before the call, and the timer
 * finds the box and clicks or types from inside that loop. Each of them then puts the former
 * prompter back before its own goes out of scope.
 */
#include "platform/msgbox/msgbox.h"
#include "support/hands.h"
#include "support/scripted.h"

#include <QStringList>
#include <QMessageBox>
#include <QTimer>
#include <QTest>
#include <QApplication>
#include <QAbstractButton>
#include <gtest/gtest.h>

using namespace vb;

TEST(MsgBox, ButtonsIconsDefaultsAndTitles) {
    // A style is several values joined with "|": vbAbortRetryIgnore with vbDefaultButton2 gives
    // three buttons and makes the second, Retry, the default. Without a default flag the first
    // button is it.
    struct Case {
        int style;
        std::vector<int> buttons;
        MsgIcon icon;
        int def;
    } cases[] = {
        {vbOKOnly, {vbOK}, MsgIcon::None, vbOK},
        {vbOKCancel | vbQuestion, {vbOK, vbCancel}, MsgIcon::Question, vbOK},
        {vbAbortRetryIgnore | vbDefaultButton3, {vbAbort, vbRetry, vbIgnore}, MsgIcon::None, vbIgnore},
        {vbAbortRetryIgnore | vbDefaultButton2, {vbAbort, vbRetry, vbIgnore}, MsgIcon::None, vbRetry},
        {vbYesNoCancel | vbQuestion | vbDefaultButton2, {vbYes, vbNo, vbCancel}, MsgIcon::Question, vbNo},
        {vbRetryCancel | vbExclamation, {vbRetry, vbCancel}, MsgIcon::Warning, vbRetry},
        {vbOKOnly | vbCritical, {vbOK}, MsgIcon::Critical, vbOK},
        {vbYesNo | vbInformation, {vbYes, vbNo}, MsgIcon::Information, vbYes},
    };
    testsupport::ScopedPrompter prompter;
    for (const auto& c : cases) {
        // The answer must be queued before the box is asked. It decides only what MsgBox returns;
        // the default worked out from the style is checked separately below.
        prompter.Answer(c.def);
        EXPECT_EQ(MsgBox("text\r\nline", c.style), c.def);
        const auto& box = prompter.LastBox();
        EXPECT_EQ(box.buttons(), c.buttons);
        EXPECT_EQ(box.icon(), c.icon);
        EXPECT_EQ(box.defaultAnswer(), c.def);
        EXPECT_EQ(box.title, "Maravel Transactions"); // the program's one title
        EXPECT_FALSE(box.titleGiven);
    }
    prompter.Answer(vbOK);
    MsgBox("x", vbOKOnly, "Help");
    EXPECT_EQ(prompter.LastBox().title, "Help");
    EXPECT_TRUE(prompter.LastBox().titleGiven);
}

TEST(MsgBox, UnscriptedBoxFailsTheTestAndLeavesTheOperation) {
    vb::ScriptedPrompter prompter;
    QStringList failures;
    // Collects the reports so that they can be counted; one is expected for each of the three
    // calls.
    prompter.SetFailureHandler([&](const QString& what) { failures << what; });
    prompter.Install();
    EXPECT_EQ(MsgBox("a", vbYesNoCancel), vbCancel);
    // This set of buttons has no Cancel, so Abort is the answer that leaves the operation.
    EXPECT_EQ(MsgBox("b", vbAbortRetryIgnore), vbAbort);
    EXPECT_EQ(InputBox("c"), QString());
    EXPECT_EQ(failures.size(), 3);
}

TEST(MsgBox, InputBoxAnswersAndCancel) {
    testsupport::ScopedPrompter prompter;
    // Answers are used in the order queued. std::nullopt stands for Cancel, which the caller gets
    // as an empty string.
    prompter.Input(QString("typed")).Input(std::nullopt);
    EXPECT_EQ(InputBox("Name?", "T", "def"), "typed");
    EXPECT_EQ(prompter.Inputs().back().defaultText, "def");
    EXPECT_EQ(InputBox("Name?"), QString());
}

TEST(QtPrompterOnScreen, HelpShowsItsTopicAndTheQuestionStays) {
    std::vector<int> shown;
    vb::SetMessageBoxHelp([&](int context) { shown.push_back(context); });
    vb::QtPrompter screen;
    vb::Prompter* before = vb::SetPrompter(&screen);
    int clicks = 0;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer also fires before the box is up, and such a tick does nothing.
        if (!box || !box->isVisible()) return;
        // First Help (the box comes back), then Yes.
        QAbstractButton* b = box->button(clicks == 0 ? QMessageBox::Help : QMessageBox::Yes);
        if (!b) return;
        // Counted before the click goes out, so a tick that arrives meanwhile already looks for
        // the next button.
        ++clicks;
        QTest::mouseClick(b, Qt::LeftButton);
        if (clicks == 2) poll.stop();
    });
    poll.start();
    const int answer = vb::MsgBox("Delete?", vb::vbYesNoCancel | vb::vbMsgBoxHelpButton, "Delete", 1804);
    // Both the prompter and the help callback refer to locals of this test, so they are taken out
    // before those end.
    vb::SetPrompter(before);
    vb::SetMessageBoxHelp(nullptr);
    EXPECT_EQ(answer, vb::vbYes);
    EXPECT_EQ(shown, std::vector<int>{1804});
}

// Esc leaves a box by its Cancel button; a box whose Cancel does something answers Esc (and an
// unscripted test box) with its default button instead.
TEST(QtPrompterOnScreen, EscAnswersCancelOrTheDefaultWhereCancelDoesSomething) {
    vb::QtPrompter screen;
    vb::Prompter* before = vb::SetPrompter(&screen);
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // The timer keeps running through both calls, so the same handler sends Esc to each box in
    // turn.
    poll.start();
    const int plain = vb::MsgBox("Newer?", vb::vbYesNoCancel | vb::vbDefaultButton2);
    const int escDefault = vb::MsgBox("Newer?", vb::vbYesNoCancel | vb::vbDefaultButton2 | vb::vbEscapeAnswersDefault);
    poll.stop();
    vb::SetPrompter(before);
    EXPECT_EQ(plain, vb::vbCancel);
    EXPECT_EQ(escDefault, vb::vbNo);

    vb::ScriptedPrompter scripted;
    // The box below has no scripted answer on purpose, so its report is swallowed. Without the
    // last flag the answer would be Cancel, as in the unscripted test above.
    scripted.SetFailureHandler([](const QString&) {});
    scripted.Install();
    EXPECT_EQ(MsgBox("a", vbYesNoCancel | vbDefaultButton2 | vbEscapeAnswersDefault), vbNo);
}

// A box asked while no window is active (on an X server activation arrives later, from the
// window manager) still belongs over the window the user works in: the modal dialog when one
// is up, else the main window.
TEST(QtPrompterOnScreen, ABoxAskedWithNoActiveWindowBelongsOverTheOpenWindow) {
    vb::QtPrompter screen;
    vb::Prompter* before = vb::SetPrompter(&screen);
    QWidget main;
    main.setObjectName("main");
    main.setGeometry(40, 30, 300, 200);
    main.show();
    // Showing the window may have activated it, which would hide the case under test.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QWidget* owner = nullptr;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll.stop();
        // The parent is noted while the box is still open, since the box may be gone once MsgBox
        // returns. No modal dialog is up here, so the main window is expected.
        owner = box->parentWidget();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll.start();
    vb::MsgBox("Saved.", vb::vbOKOnly);
    vb::SetPrompter(before);
    EXPECT_EQ(owner, &main);
}

// Abort, Retry and Ignore each answer to Alt and their letter, as Yes and No do.
TEST(QtPrompterOnScreen, AbortRetryIgnoreAnswerToTheirAccessKeys) {
    const struct {
        char letter;
        int answer;
    } cases[] = {{'A', vb::vbAbort}, {'R', vb::vbRetry}, {'I', vb::vbIgnore}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        vb::QtPrompter screen;
        vb::Prompter* before = vb::SetPrompter(&screen);
        bool taken = false;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            poll.stop();
            // Qt delivers shortcuts only in the active window, so the box is made active before
            // the key is pressed.
            QApplication::setActiveWindow(box);
            hands::PressAccessKey(box, c.letter);
            taken = !box->isVisible();
            // A key that did nothing leaves the box up: a click ends it.
            if (!taken) QTest::mouseClick(box->button(QMessageBox::Ignore), Qt::LeftButton);
        });
        poll.start();
        const int answer = vb::MsgBox("The file cannot be renamed.", vb::vbAbortRetryIgnore);
        vb::SetPrompter(before);
        EXPECT_TRUE(taken) << "Alt and the letter did not answer the box";
        EXPECT_EQ(answer, c.answer);
    }
}
