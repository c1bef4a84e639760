/*
 * Follows a progress run from ShowProgress through UpdateProgress to CloseProgress. The functions
 * share one window, the last percentage and an aborted flag. A click on Cancel merely marks the
 * button's Tag; the next update with a different percentage sees the mark, closes the window and
 * returns true. Errors are injected with SetProgressFault, which is asked for an error number by
 * operation and phase, and the prompter answers the error box that follows.
 */
#include "platform/vb/vb_runtime.h"
#include "support/scripted.h"
#include "ui/toolkit/frmProgress.h"
#include "ui/toolkit/progress.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace mv;

namespace {

// The progress state outlives a test, so it is reset both before and after each one.
class Progress : public ::testing::Test {
protected:
    void SetUp() override { ResetProgress(); }
    void TearDown() override {
        ResetProgress();
        // A closed progress window goes at the next turn of the event loop: not left loaded
        // for the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The window is looked up afresh each time, because a cancelled update closes it and the
    // pointer becomes null.
    static frmProgress* W() { return ProgressWindow(); }
    testsupport::ScopedPrompter prompter;
};

} // namespace

TEST_F(Progress, ShowSetsCaptionAndLinesWithAmpersandsShownLiterally) {
    ShowProgress("Loading Fonts", "Smith & Sons", "");
    ASSERT_NE(W(), nullptr);
    EXPECT_TRUE(W()->isVisible());
    EXPECT_FALSE(W()->isModal());
    EXPECT_EQ(W()->windowTitle(), "Loading Fonts");
    // A label treats a single ampersand as a shortcut mark, so it is doubled in the text to be
    // drawn as one.
    EXPECT_EQ(W()->findChild<QLabel*>("lblProgress_0")->text(), "Smith && Sons");
    EXPECT_EQ(W()->findChild<QLabel*>("lblProgress_3")->text(), "%");
    EXPECT_EQ(W()->cmdCancel->text(), "&Cancel");
    EXPECT_EQ(W()->cmdCancel->property("Tag").toString(), "0");
    EXPECT_EQ(W()->barProgress->toolTip(), "Progress");
    // With no close button in the title bar, a user ends the run through Cancel or Escape.
    EXPECT_FALSE(W()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(UpdateProgress("A & B", 5));
    EXPECT_EQ(W()->lblProgress[2]->text(), "A && B");
    // The blank before the 5 stands where a minus sign would be; negative numbers have none, as
    // "-5%" shows below.
    EXPECT_EQ(W()->lblProgress[3]->text(), " 5%");
    EXPECT_EQ(W()->barProgress->value(), 5);
}

TEST_F(Progress, PercentagesAreClampedAndShownAsGiven) {
    ShowProgress("c", "l1", "l2");
    const struct {
        short in;
        QString shown;
        short clamped;
        int bar;
    } cases[] = {{150, " 150%", 100, 100}, {-5, "-5%", 0, 0}, {42, " 42%", 42, 42}};
    // The label shows the number as passed, but the caller's variable, the stored percentage and
    // the bar get the clamped one: 150 gives 100. Neighbouring cases clamp to different values,
    // since an update with an unchanged percentage would be skipped.
    for (const auto& c : cases) {
        short p = c.in;
        // Starts as true so that the check proves the call writes false.
        bool cancelled = true;
        UpdateProgress("step", p, cancelled);
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(p, c.clamped) << c.in;
        EXPECT_EQ(GetLastPercent(), c.clamped) << c.in;
        EXPECT_EQ(W()->lblProgress[3]->text(), c.shown);
        EXPECT_EQ(W()->barProgress->value(), c.bar);
    }
}

TEST_F(Progress, FirstUpdateAtZeroShowsNothing) {
    ShowProgress("c", "l1", "l2");
    QTest::mouseClick(W()->cmdCancel, Qt::LeftButton);
    // A new run counts as standing at 0, so this update is no change: it sets no text and does not
    // look at the click on Cancel either.
    EXPECT_FALSE(UpdateProgress("zero", 0));
    EXPECT_EQ(W()->lblProgress[2]->text(), "");
    EXPECT_EQ(W()->lblProgress[3]->text(), "%");
}

TEST_F(Progress, CancelIsSeenOnlyWhenThePercentageChanges) {
    ShowProgress("c", "l1", "l2");
    EXPECT_FALSE(UpdateProgress("one", 10));
    QTest::mouseClick(W()->cmdCancel, Qt::LeftButton);
    EXPECT_EQ(W()->cmdCancel->property("Tag").toString(), "1");
    EXPECT_FALSE(W()->cmdCancel->isEnabled());
    // The percentage is still 10, so the call returns before it reads the Tag, and the label keeps
    // "one". The step to 11 is what lets the cancel through.
    EXPECT_FALSE(UpdateProgress("same", 10));
    ASSERT_NE(W(), nullptr);
    EXPECT_EQ(W()->lblProgress[2]->text(), "one");
    EXPECT_TRUE(UpdateProgress("next", 11));
    EXPECT_EQ(W(), nullptr);
    CloseProgress(); // a second close is harmless
    EXPECT_EQ(W(), nullptr);
}

TEST_F(Progress, EscapePressesCancel) {
    ShowProgress("c", "l1", "l2");
    QTest::keyClick(W(), Qt::Key_Escape);
    EXPECT_EQ(W()->cmdCancel->property("Tag").toString(), "1");
    // Three differs from the starting 0, so the very first update can report the cancel.
    EXPECT_TRUE(UpdateProgress("x", 3));
}

TEST_F(Progress, ASecondRunStartsAfreshAndCanBeCancelled) {
    ShowProgress("first", "l1", "l2");
    EXPECT_FALSE(UpdateProgress("a", 50));
    QTest::mouseClick(W()->cmdCancel, Qt::LeftButton);
    // This update closes the cancelled window itself, so the CloseProgress after it finds nothing
    // to close.
    EXPECT_TRUE(UpdateProgress("b", 100));
    CloseProgress();

    // The second run, say posting, reports the percentage the first one ended at.
    ShowProgress("Post Transactions", "Posting Transactions", "");
    EXPECT_EQ(W()->cmdCancel->property("Tag").toString(), "0");
    EXPECT_TRUE(W()->cmdCancel->isEnabled());
    EXPECT_EQ(W()->lblProgress[3]->text(), "%");
    // Were the last percentage carried over, an equal first report would be skipped and the label
    // would stay at "%".
    EXPECT_FALSE(UpdateProgress("50 posted", 50));
    EXPECT_EQ(W()->lblProgress[3]->text(), " 50%");
    QTest::mouseClick(W()->cmdCancel, Qt::LeftButton);
    EXPECT_TRUE(UpdateProgress("100 posted", 100));
}

TEST_F(Progress, AbortInAnUpdateErrorSilencesTheRunButNotTheNext) {
    // Fails with error 5 whenever an update reaches phase C; other operations and phases get 0,
    // which means no error.
    SetProgressFault([](const char* op, char phase) { return QByteArray(op) == "Update" && phase == 'C' ? 5 : 0; });
    ShowProgress("c", "l1", "l2");
    prompter.Answer(vb::vbAbort);
    EXPECT_FALSE(UpdateProgress("a", 10));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt,
              "Error: 5 " + vb::ErrorDescription(5) + "\r\nIn Update Progress during phase C");
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbAbortRetryIgnore);
    EXPECT_EQ(prompter.LastBox().defaultAnswer(), vb::vbAbort);
    EXPECT_TRUE(GetProgressAborted());
    QTest::mouseClick(W()->cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(UpdateProgress("b", 20)); // silenced: no box, no cancel
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    // The text of the first update was set before phase C failed, while the silenced second update
    // leaves it alone.
    EXPECT_EQ(W()->lblProgress[2]->text(), "a");
    CloseProgress();

    // The fault is taken out first, or the update of the next run would fail in the same way.
    SetProgressFault(nullptr);
    ShowProgress("again", "l1", "l2");
    EXPECT_FALSE(GetProgressAborted());
    QTest::mouseClick(W()->cmdCancel, Qt::LeftButton);
    EXPECT_TRUE(UpdateProgress("c", 30));
}

TEST_F(Progress, RetryAndIgnoreInTheShowErrorBox) {
    int failures = 0;
    SetProgressFault([&](const char* op, char phase) {
        if (QByteArray(op) != "Show") return 0;
        // The counter moves in phase B alone. The first try finds 0 and fails, the retry finds 1
        // and passes, and phase C then fails and is ignored, which makes two boxes.
        if (phase == 'B' && failures++ == 0) return 482; // once: Retry succeeds
        if (phase == 'C') return 482;                   // always: Ignore skips it
        return 0;
    });
    prompter.Answer(vb::vbRetry).Answer(vb::vbIgnore);
    ShowProgress("cap", "first", "second");
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.endsWith("\r\nIn Show Progress during phase B"));
    EXPECT_TRUE(prompter.Boxes()[1].prompt.endsWith("\r\nIn Show Progress during phase C"));
    EXPECT_EQ(W()->lblProgress[0]->text(), "first");
    // Ignore skips the step that failed, here the second line, and the rest of the work goes on:
    // the window still appears.
    EXPECT_EQ(W()->lblProgress[1]->text(), "");
    EXPECT_TRUE(W()->isVisible());
}

TEST_F(Progress, ALongDocumentNameWrapsAndShowsWhole) {
    // What a print run of the main window shows: its caption and the two grids' titles.
    const QString name = "Printing Maravel Transactions - DEMO-1001 - /home/user/Downloads/fx031526.ofx  "
                         "New Maravel Transactions";
    ShowProgress("Printing", name, "");
    ASSERT_NE(W(), nullptr);
    // Lets the layout settle, since the heights read below depend on how the text wraps at the
    // final width.
    QApplication::processEvents();
    QLabel* line = W()->lblProgress[0];
    EXPECT_EQ(line->text(), name);
    // Within the window's width, and tall enough for every wrapped line.
    EXPECT_LE(line->geometry().right(), W()->contentsRect().right());
    // heightForWidth gives the height the wrapped text needs at this width, so a smaller label
    // would cut lines off.
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));
    EXPECT_GT(line->height(), line->fontMetrics().height()); // more than one line
    EXPECT_GE(W()->height(), W()->layout()->totalHeightForWidth(W()->width()));
}
