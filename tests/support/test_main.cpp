// One main for every test program: a QApplication (offscreen in tests) so that windows,
// fonts and the event loop are available, then GoogleTest. A message box that no test
// scripted fails the test instead of waiting for a click that never comes.
#include "platform/files/process_lock.h"
#include "platform/msgbox/msgbox.h"
#include "support/between_tests.h"
#include "support/core_db.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
// After each test (its TearDown done): the hook resets the program registered.
class AfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::RunResetsAfterTest(); }
};
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A second copy that a test starts as another user of the machine.
    files::SetAccountNameForTests(qEnvironmentVariable("MARAVEL_TEST_ACCOUNT"));
    ::testing::InitGoogleTest(&argc, argv);
    vb::ScriptedPrompter::SetDefaultFailureHandler(
        [](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    vb::ScriptedPrompter unscripted;
    unscripted.Install();
    testsupport::FailOnUnexpectedProgramEnd();
    ::testing::UnitTest::GetInstance()->listeners().Append(new AfterEachTest);
    return RUN_ALL_TESTS();
}
