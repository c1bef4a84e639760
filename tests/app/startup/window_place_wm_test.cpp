// The programs' own windows keep their place under a window manager that frames them (a title
// bar and borders around each window): run after run, the file window of each program opens
// with its frame where it was closed, and a main window closed maximised comes back maximised
// with its title bar on the screen. Runs on an X server with a window manager (the CTest entry
// "test_app_startup.window_place_wm"); elsewhere the windows have no frame and it is skipped.
#include "app/startup/price_startup.h"
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/core/sql_connection.h"
#include "program_runs.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/window_system.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace mv;

namespace {

bool UnderWindowManager() {
    return QGuiApplication::platformName() == QLatin1String("xcb") && qEnvironmentVariableIsSet("MARAVEL_WINDOW_MANAGER");
}

bool Framed(const QWidget* w) {
    windowsystem::TakeFrameIn(w);
    return w->isVisible() && w->frameGeometry().size() != w->size();
}

// The frame's top left stored for the window (pixels).
QPoint StoredPlace(const QString& section) {
    return QPoint(int(ReadQMWinIniNum(section, "Left", 0) / 15), int(ReadQMWinIniNum(section, "Top", 0) / 15));
}

// Waits until the window manager has framed the window and its frame stands at `at` (it fails
// the test when that never comes); the frame's top left then, wherever it is.
QPoint FrameOnceFramedAt(const QWidget* w, QPoint at) {
    EXPECT_TRUE(windowsystem::WaitForWindowManager(w, [&] { return Framed(w) && w->frameGeometry().topLeft() == at; }))
        << "the frame never stood at " << at.x() << "," << at.y() << ": " << windowsystem::Describe(w);
    return w->frameGeometry().topLeft();
}

class WindowPlace : public ::testing::Test {
protected:
    void SetUp() override {
        if (!UnderWindowManager()) GTEST_SKIP() << "needs an X server with a window manager";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), db::Engine::SQLite, database_));
    }
    void TearDown() override {
        delete frmMVPrices::Current();
        frmMVPrices::Services() = frmMVPrices::ServicesSet();
        EndMainProgram();
    }
    // One run of the price program: its file window shown, its frame's place taken once the
    // window manager has put it where it was stored, then closed with its close box.
    // `expected`: where the frame should come (the stored place when not given).
    QPoint PriceProgramRun(std::optional<QPoint> expected = std::nullopt) {
        InstallPriceProgramHooks();
        frmMVPrices::Services().endProgram = [] {};
        const QPoint stored = expected.value_or(StoredPlace("Maravel Prices"));
        EXPECT_TRUE(PriceStartUp("1 031726 1 qmsqlini=" + dir_.filePath("qmsql.ini")));
        frmMVPrices* w = frmMVPrices::Current();
        if (!w) return QPoint(-9999, -9999);
        const QPoint at = FrameOnceFramedAt(w, stored);
        EXPECT_TRUE(Framed(w)) << "the window manager never framed the window";
        w->close();
        hands::Settle();
        delete frmMVPrices::Current();
        ResetSQLConnection();
        ResetProgramGlobals();
        return at;
    }
    // One run of the main program: its file window comes up at the start; its frame's place
    // is taken as above and it is closed with its close box (which ends the run).
    QPoint MainProgramRun() {
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
        const QPoint stored = StoredPlace("Maravel Prices");
        QPoint at(-9999, -9999);
        hands::WhenShown("frmMVPrices", [&](QWidget* files) {
            at = FrameOnceFramedAt(files, stored);
            EXPECT_TRUE(Framed(files)) << "the window manager never framed the window";
            files->close();
        });
        StartUp(programtest::DemoCommandLine(dir_.path()));
        EndMainProgram();
        return at;
    }
    // As when the main program's process ends: the next start makes its windows anew.
    static void EndMainProgram() {
        programtest::EndProgramRun();
        delete programtest::MainWindow(false);
        hands::Settle();
    }
    // The main program started on the demo; its file window loads the demo's statement and
    // the summary that follows is closed.
    frmMVTrn* StartMainProgramOnAStatement() {
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
        programtest::SummaryWatcher summaries;
        hands::WhenShown("frmMVPrices", [](QWidget* files) { EXPECT_TRUE(hands::ClickButton(files, "cmdMVPrices_4")); });
        StartUp(programtest::DemoCommandLine(dir_.path()));
        EXPECT_EQ(summaries.Shown(), 1);
        return programtest::MainWindow();
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    testsupport::ScopedPrompter prompter_;
};

} // namespace

// The file window is shared by both programs and keeps one place: each opening puts its
// frame where the last one left it (it used to open a title bar higher every time, until its
// title bar left the screen).
TEST_F(WindowPlace, TheFileWindowOpensWhereItWasClosedInEachProgram) {
    const struct {
        const char* program;
        bool prices;
    } cases[] = {{"price program", true}, {"main program", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // A place stored by an earlier run, well inside the screen.
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "Top", "3000");
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "Left", "4500");
        for (int run = 1; run <= 5; ++run) {
            SCOPED_TRACE(run);
            const QPoint at = c.prices ? PriceProgramRun() : MainProgramRun();
            EXPECT_EQ(at, QPoint(300, 200));
            EXPECT_EQ(StoredPlace("Maravel Prices"), QPoint(300, 200));
        }
    }
}

// A stored place whose title bar would be above the screen (left so by the earlier creeping)
// opens with the whole frame on the screen.
TEST_F(WindowPlace, AFileWindowStoredAboveTheScreenOpensWithItsTitleBarOnIt) {
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "Top", "-240");
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "Left", "4500");
    const QPoint at = PriceProgramRun(QPoint(300, 0));
    EXPECT_EQ(at, QPoint(300, 0));
    EXPECT_EQ(StoredPlace("Maravel Prices"), QPoint(300, 0));
}

// The main window maximised with its title bar's button and closed: the next start opens it
// maximised again, its title bar on the screen.
TEST_F(WindowPlace, AMainWindowClosedMaximisedComesBackMaximised) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    frmMVTrn* w = StartMainProgramOnAStatement();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(windowsystem::WaitForWindowManager(w, [&] { return Framed(w); }))
        << "the window manager never framed the window";
    w->windowHandle()->showMaximized();
    ASSERT_TRUE(windowsystem::WaitForWindowManager(
        w, [&] { return w->isMaximized() && w->frameGeometry().width() >= screen.width(); }));
    ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFileClose"));
    EndMainProgram();

    w = StartMainProgramOnAStatement();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(windowsystem::WaitForWindowManager(
        w, [&] { return w->isMaximized() && Framed(w) && w->frameGeometry().width() >= screen.width(); }));
    EXPECT_TRUE(w->isMaximized());
    EXPECT_GE(w->frameGeometry().top(), screen.top() - 1);
    EXPECT_GE(w->geometry().top(), screen.top());
    EXPECT_LE(w->frameGeometry().bottom(), screen.bottom() + 1);
}
