// A window's stored place under a real window manager, which puts a title bar and borders
// around it: whatever is saved at close comes back the same at the next opening. Runs on an
// X server with a window manager (the CTest entry "test_shell.window_place_wm"); elsewhere the
// window has no frame and the test is skipped.
#include "shell/forms.h"
#include "shell/ini_settings.h"
#include "support/window_system.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include "platform/files/process_lock.h"
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QMargins>

#include <memory>
#include <vector>
#include <gtest/gtest.h>

using namespace mv;

namespace {

bool UnderWindowManager() {
    return QGuiApplication::platformName() == QLatin1String("xcb") && qEnvironmentVariableIsSet("MARAVEL_WINDOW_MANAGER");
}

// Shows the window and waits until the window system has framed (under a window manager) and
// placed it.
bool ShowPlaced(QWidget& w, bool framed) {
    if (framed) return windowsystem::ShowFramed(&w);
    w.show();
    return windowsystem::WaitForWindowManager(&w, [] { return true; });
}

} // namespace

TEST(WindowPlace, ReopeningAWindowKeepsItsPlaceAndSize) {
    if (!UnderWindowManager()) GTEST_SKIP() << "needs an X server with a window manager";
    QTemporaryDir dir;
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    // A sizable window first seen (centred at its design size), one already stored, and a
    // fixed dialog (always its design size).
    const struct {
        const char* name;
        long top, left, height, width; // stored before the first opening; 0: none
        bool fixed;
    } cases[] = {
        {"first seen", 0, 0, 0, 0, false},
        {"stored", 1500, 1800, 6000, 9000, false},
        {"fixed dialog", 900, 1200, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString section = QString::fromLatin1(c.name);
        if (c.height > 0) {
            WriteChosenSetting(QMWinIniName(), section, "Top", QString::number(c.top));
            WriteChosenSetting(QMWinIniName(), section, "Left", QString::number(c.left));
            WriteChosenSetting(QMWinIniName(), section, "Height", QString::number(c.height));
            WriteChosenSetting(QMWinIniName(), section, "Width", QString::number(c.width));
        }
        QRect first;
        for (int opening = 1; opening <= 4; ++opening) {
            SCOPED_TRACE(opening);
            QDialog w;
            if (c.fixed)
                w.setFixedSize(320, 200);
            else
                w.resize(400, 300);
            LoadFormPosition(section, &w, false, true);
            ASSERT_TRUE(ShowPlaced(w, true)) << "the window manager never framed the window: " << windowsystem::Describe(&w);
            const QRect shown = w.geometry();
            SaveFormPosition(section, &w);
            w.hide();
            if (opening == 1) {
                first = shown;
                if (c.height > 0) {
                    EXPECT_EQ(shown.width() * 15, c.width);
                    EXPECT_EQ(shown.height() * 15, c.height);
                }
                continue;
            }
            EXPECT_EQ(shown.size(), first.size());
            EXPECT_EQ(shown.topLeft(), first.topLeft());
            EXPECT_EQ(ReadQMWinIniNum(section, "Height", 0), long(first.height()) * 15);
            EXPECT_EQ(ReadQMWinIniNum(section, "Width", 0), long(first.width()) * 15);
        }
    }
}

// A place stored on a larger screen: the window opens with its whole frame, title bar and
// borders, on this screen's available area, moved in (and made smaller when larger than it).
TEST(WindowPlace, APlaceStoredOffTheScreenOpensWithItsFrameOnIt) {
    if (!UnderWindowManager()) GTEST_SKIP() << "needs an X server with a window manager";
    QTemporaryDir dir;
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    {
        // The window manager's frame, as one window shown shows it.
        QDialog first;
        first.resize(200, 100);
        ASSERT_TRUE(ShowPlaced(first, true)) << windowsystem::Describe(&first);
        SaveFormPosition("First", &first);
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* name;
        int top, left, height, width; // stored, in pixels
    } cases[] = {
        {"off to the right", 100, area.right() - 150, 300, 400},
        {"below", area.bottom() - 100, 100, 300, 400},
        {"larger than the screen", 40, 60, area.height() + 100, area.width() + 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString section = QString::fromLatin1(c.name);
        WriteChosenSetting(QMWinIniName(), section, "Top", QString::number(c.top * 15));
        WriteChosenSetting(QMWinIniName(), section, "Left", QString::number(c.left * 15));
        WriteChosenSetting(QMWinIniName(), section, "Height", QString::number(c.height * 15));
        WriteChosenSetting(QMWinIniName(), section, "Width", QString::number(c.width * 15));
        QDialog w;
        w.resize(300, 200);
        LoadFormPosition(section, &w, false, true);
        ASSERT_TRUE(ShowPlaced(w, true)) << windowsystem::Describe(&w);
        EXPECT_TRUE(area.contains(w.frameGeometry())) << windowsystem::Describe(&w);
        w.hide();
    }
}

// The window manager changes a window's frame after its last answer about the window (a busy
// desktop, a theme's taller title bar): the place stored at close is the frame's corner as it
// stands, so the window opens where it was, not a title bar lower each time.
TEST(WindowPlace, AFrameSetAfterTheLastAnswerIsInThePlaceStored) {
    if (!UnderWindowManager()) GTEST_SKIP() << "needs an X server with a window manager";
    QTemporaryDir dir;
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    QDialog w;
    w.resize(300, 200);
    ASSERT_TRUE(ShowPlaced(w, true)) << windowsystem::Describe(&w);
    const QMargins frame(3, 41, 3, 3);
    ASSERT_TRUE(windowsystem::SetFrameExtents(&w, frame)) << windowsystem::Describe(&w);
    SaveFormPosition("Later frame", &w);
    EXPECT_EQ(ReadQMWinIniNum("Later frame", "Top", 0), long(w.geometry().y() - frame.top()) * 15);
    EXPECT_EQ(ReadQMWinIniNum("Later frame", "Left", 0), long(w.geometry().x() - frame.left()) * 15);
    EXPECT_EQ(ReadQMWinIniNum("Later frame", "Height", 0), long(w.height()) * 15);
}

// Two copies of the program on one desktop and one window-settings file (two users of the
// same server): the second copy's windows open beside the first's, never exactly on them, and
// what the second copy stores at close is the first copy's place.
TEST(WindowPlace, ASecondCopysWindowsOpenBesideTheFirstsAndStoreTheFirstsPlace) {
    QTemporaryDir dir;
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    WriteChosenSetting(QMWinIniName(), "Win", "Top", "1500");
    WriteChosenSetting(QMWinIniName(), "Win", "Left", "1800");
    WriteChosenSetting(QMWinIniName(), "Win", "Height", "4500");
    WriteChosenSetting(QMWinIniName(), "Win", "Width", "6000");
    const auto opened = [] {
        QDialog w;
        w.resize(400, 300);
        LoadFormPosition("Win", &w, false, false);
        const QPoint at = w.pos();
        SaveFormPosition("Win", &w);
        return at;
    };
    EXPECT_EQ(ClaimProgramCopy(dir.path()), 0);
    const QPoint first = opened();
    EXPECT_EQ(first, QPoint(120, 100));
    // Another copy holds the first number (its lock is in the same folder).
    files::ProcessLock other(dir.filePath(".maravel-copy-0.lock"));
    ClaimProgramCopy(QString()); // this copy lets its number go
    ASSERT_TRUE(other.TryLock(0));
    EXPECT_EQ(ClaimProgramCopy(dir.path()), 1);
    const QPoint second = opened();
    EXPECT_NE(second, first);
    EXPECT_GT(second.x(), first.x());
    EXPECT_GT(second.y(), first.y());
    EXPECT_EQ(ReadQMWinIniNum("Win", "Top", 0), 1500);
    EXPECT_EQ(ReadQMWinIniNum("Win", "Left", 0), 1800);
    // The first copy ended: the next start is the first copy again.
    other.Unlock();
    EXPECT_EQ(ClaimProgramCopy(dir.path()), 0);
    EXPECT_EQ(opened(), first);
    ClaimProgramCopy(QString());
}

// The second and third copies' windows open a step down and to the right of the first's, yet
// a window wholly on the screen at the first copy's place stays wholly on it (frame included):
// one reaching the right or bottom edge steps the other way, and a sizable one as large as
// the screen is made a step smaller. Whatever a later copy stores at close is the first copy's place and size.
TEST(WindowPlace, LaterCopiesWindowsStayWhollyOnTheScreen) {
    QTemporaryDir dir;
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    const bool framed = UnderWindowManager();
    // The frame the window manager (or the platform) gives, learnt from a window shown once.
    QMargins frame;
    {
        QDialog probe;
        probe.resize(200, 100);
        ASSERT_TRUE(ShowPlaced(probe, framed)) << "the probe window was not placed: " << windowsystem::Describe(&probe);
        const QRect outer = probe.frameGeometry(), inner = probe.geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
        SaveFormPosition("Probe", &probe);
    }
    const QRect area = ScreenAreaOf(QPoint(0, 0), QSize(100, 100));
    ASSERT_FALSE(area.isEmpty());
    const struct {
        const char* name;
        QSize size; // the first copy's window, at the area's top left
        bool fixed;
    } cases[] = {
        {"as wide as the screen", QSize(area.width() - frame.left() - frame.right(), area.height() / 2), false},
        {"reaching the right edge", QSize(area.width() / 2, area.height() / 2), false},
        {"as large as the screen", QSize(area.width() - frame.left() - frame.right(),
                                         area.height() - frame.top() - frame.bottom()), false},
        {"fixed dialog at the bottom right", QSize(300, 200), true},
    };
    std::vector<std::unique_ptr<files::ProcessLock>> others;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize outer = c.size.grownBy(frame);
        const QPoint place = QString(c.name).startsWith("reaching") || c.fixed
                                 ? QPoint(area.right() + 1 - outer.width(), area.bottom() + 1 - outer.height())
                                 : area.topLeft();
        WriteChosenSetting(QMWinIniName(), "Win", "Top", QString::number(place.y() * 15));
        WriteChosenSetting(QMWinIniName(), "Win", "Left", QString::number(place.x() * 15));
        WriteChosenSetting(QMWinIniName(), "Win", "Height", QString::number(c.size.height() * 15));
        WriteChosenSetting(QMWinIniName(), "Win", "Width", QString::number(c.size.width() * 15));
        others.clear();
        ClaimProgramCopy(QString());
        QList<QRect> shown;
        for (int copy = 0; copy < 3; ++copy) {
            SCOPED_TRACE(copy);
            ASSERT_EQ(ClaimProgramCopy(dir.path()), copy);
            {
                QDialog w;
                if (c.fixed) {
                    w.setFixedSize(c.size);
                    SetFormBorderStyle(&w, 3);
                    SetDesignSize(&w, c.size.width() * 15, c.size.height() * 15);
                } else {
                    w.resize(c.size);
                }
                LoadFormPosition("Win", &w, false, false);
                ASSERT_TRUE(ShowPlaced(w, framed)) << "the window was not placed: " << windowsystem::Describe(&w);
                EXPECT_TRUE(area.contains(w.frameGeometry()))
                    << "shown at " << w.frameGeometry().x() << "," << w.frameGeometry().y() << " "
                    << w.frameGeometry().width() << "x" << w.frameGeometry().height() << " on a screen of "
                    << area.width() << "x" << area.height();
                shown << w.frameGeometry();
                SaveFormPosition("Win", &w);
                EXPECT_EQ(ReadQMWinIniNum("Win", "Left", -1), place.x() * 15);
                EXPECT_EQ(ReadQMWinIniNum("Win", "Top", -1), place.y() * 15);
                EXPECT_EQ(ReadQMWinIniNum("Win", "Width", -1), c.size.width() * 15);
                EXPECT_EQ(ReadQMWinIniNum("Win", "Height", -1), c.size.height() * 15);
            }
            // This copy stays running: the next one takes the next number.
            auto lock = std::make_unique<files::ProcessLock>(dir.filePath(QString(".maravel-copy-%1.lock").arg(copy)));
            ClaimProgramCopy(QString());
            ASSERT_TRUE(lock->TryLock(0));
            others.push_back(std::move(lock));
        }
        EXPECT_NE(shown[1], shown[0]) << "the second copy's window hides the first's exactly";
    }
    others.clear();
    ClaimProgramCopy(QString());
}
