// One main for every test program: a QApplication (offscreen in tests) so that windows,
// fonts and the event loop are available, then GoogleTest. A message box that no test
// scripted fails the test instead of waiting for a click that never comes.
#include "platform/desktop/escaped_errors.h"
#include "platform/desktop/typed_ahead.h"
#include "platform/files/process_lock.h"
#include "platform/msgbox/msgbox.h"
#include "support/between_tests.h"
#include "support/core_db.h"

#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <functional>

// Qt's painting and image conversions split a large fill into parts, hand them to a pool of
// threads and wait for all of them. In the tests, on a busy machine, waking those threads costs
// more than the fills themselves (about a tenth of a window test's processor time): the parts
// run here, one after another, as they would on one core. Only those callers use this overload;
// the pixels drawn are the same.
void QThreadPool::start(std::function<void()> functionToRun, int) {
    functionToRun();
}

namespace {
// After each test (its TearDown done): the hook resets the program registered.
class AfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::RunResetsAfterTest(); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { testsupport::RunAtProgramEnd(); }
};
// Once GoogleTest has chosen this shard's cases, the shard is forgotten: a case that starts
// this program again as a second copy runs its one case there, not a shard of that.
class ForgetShardOnceChosen : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
    }
};
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    desk::Application app(argc, argv);
    // A second copy that a test starts as another user of the machine.
    files::SetAccountNameForTests(qEnvironmentVariable("MARAVEL_TEST_ACCOUNT"));
    ::testing::InitGoogleTest(&argc, argv);
    vb::ScriptedPrompter::SetDefaultFailureHandler(
        [](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    vb::ScriptedPrompter unscripted;
    unscripted.Install();
    testsupport::FailOnUnexpectedProgramEnd();
    // A test's keys reach a box the moment it shows, as no person's do: the moment in which a
    // box takes no key is set only by the cases about keys typed ahead of a box.
    desk::SetTypedAheadMomentForTests(0);
    ::testing::UnitTest::GetInstance()->listeners().Append(new AfterEachTest);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetShardOnceChosen);
    return RUN_ALL_TESTS();
}
