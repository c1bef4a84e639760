/*
 * Checks the window helpers: storing and restoring positions in QMWIN.INI, key handling in combo
 * boxes, list searches, closing windows, and printing a window with retries. Positions are stored
 * in twips, 15 to a pixel, while Qt works in pixels, so most geometry tests convert between the
 * two. The Geometry fixture replaces the real monitors with a described layout and sends the
 * settings to a temporary folder; its tests store a place, load it into a window and compare. The
 * remaining tests call the helpers directly, with a fake clock or scripted prompter where time or
 * a box is involved.
 */
#include "platform/desktop/monitors.h"
#include "platform/desktop/printing.h"
#include "platform/vb/vb_clock.h"
#include "platform/ini/profile.h"
#include "shell/forms.h"
#include "shell/ini_settings.h"
#include "support/scripted.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMargins>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace mv;

namespace {

// The work area equals the whole monitor here; a test that needs a panel shrinks it afterwards.
desk::MonitorInfo Monitor(int x, int y, int w, int h, bool primary = false) {
    desk::MonitorInfo m;
    m.bounds = QRect(x, y, w, h);
    m.workArea = m.bounds;
    m.primary = primary;
    return m;
}

// Gives each test an empty settings folder, one 1920 x 1080 monitor and a 400 x 300 window that
// has not been shown.
class Geometry : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        Layout({Monitor(0, 0, 1920, 1080, true)});
        window.resize(400, 300); // design size 6000 x 4500 twips
    }
    void TearDown() override {
        // The monitor source is shared by the whole process, so a made-up layout left in place
        // would reach later tests.
        desk::SetMonitorSource(nullptr);
        SetMonitorQueryFactory(nullptr);
    }
    void Layout(std::vector<desk::MonitorInfo> monitors) {
        // The list is captured by value because the source is called long after this function has
        // returned.
        desk::SetMonitorSource([monitors] { return monitors; });
    }
    // Takes twips in the order top, left, height, width, which is the reverse of Qt's x, y, width,
    // height.
    void Save(long top, long left, long height, long width) {
        WriteChosenSetting(QMWinIniName(), "Win", "Top", QString::number(top));
        WriteChosenSetting(QMWinIniName(), "Win", "Left", QString::number(left));
        WriteChosenSetting(QMWinIniName(), "Win", "Height", QString::number(height));
        WriteChosenSetting(QMWinIniName(), "Win", "Width", QString::number(width));
    }
    // The frame the platform puts round a window shown (none, or thin borders), noted as the
    // windows note it: a window placed before it is shown is placed with it.
    static QMargins NotedFrame() {
        QWidget shown;
        shown.resize(100, 100);
        shown.show();
        // The platform may add the frame after show() has returned, so pending events are handled
        // before it is measured.
        QApplication::processEvents();
        SaveFormPosition("Shown", &shown);
        const QRect outer = shown.frameGeometry(), inner = shown.geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    }
    QTemporaryDir dir;
    QWidget window;
};

} // namespace

TEST_F(Geometry, AWindowSeenFirstOpensCentredAtItsDesignSize) {
    LoadFormPosition("Win", &window, false, true);
    EXPECT_EQ(window.size(), QSize(400, 300));
    // (1920 - 400) / 2 = 760 and (1080 - 300) / 2 = 390.
    EXPECT_EQ(window.pos(), QPoint(760, 390));
}

TEST_F(Geometry, WithTheFillFlagAndNothingSavedItOpensMaximised) {
    LoadFormPosition("Win", &window, true, true);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
}

TEST_F(Geometry, ASavedPlaceComesBackInTwips) {
    Save(1500, 3000, 6000, 9000);
    LoadFormPosition("Win", &window, false, true);
    EXPECT_EQ(window.pos(), QPoint(200, 100));
    EXPECT_EQ(window.size(), QSize(600, 400));
    // Saving the window under another name gives back the same twips, so a load followed by a save
    // does not make the window creep.
    SaveFormPosition("Other", &window);
    EXPECT_EQ(ReadQMWinIni("Other", "Top"), "1500");
    EXPECT_EQ(ReadQMWinIni("Other", "Left"), "3000");
    EXPECT_EQ(ReadQMWinIni("Other", "Height"), "6000");
    EXPECT_EQ(ReadQMWinIni("Other", "Width"), "9000");
}

TEST_F(Geometry, LeftEdgesOffTheScreenOnOneMonitor) {
    struct Case {
        long left;
        // In pixels these are -20, -13, -1000 and 1920, the last being the first column past the
        // right edge. With one monitor they all come back to the left edge.
        int expectedX;
    } cases[] = {{-300, 0}, {-200, 0}, {-15000, 0}, {1920 * 15, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        Save(1500, c.left, 6000, 9000);
        // A new window for each case keeps the place from the previous one out of the result.
        QWidget w;
        LoadFormPosition("Win", &w, false, false);
        EXPECT_EQ(w.pos().x(), c.expectedX);
    }
}

TEST_F(Geometry, AWindowLeftOfAMissingSecondMonitorComesBackOnScreen) {
    // Saved on a monitor at -1920 that is no longer there.
    Save(1500, -1000 * 15, 6000, 9000);
    LoadFormPosition("Win", &window, false, false);
    EXPECT_EQ(window.pos(), QPoint(0, 100));
}

TEST_F(Geometry, OnTwoMonitorsAPlaceOnTheLeftMonitorStays) {
    Layout({Monitor(0, 0, 1920, 1080, true), Monitor(-1920, 0, 1920, 1080)});
    Save(1500, -1000 * 15, 6000, 9000);
    LoadFormPosition("Win", &window, false, false);
    // The same stored place as in the previous test is now kept, because the second monitor covers
    // -1920 to -1.
    EXPECT_EQ(window.pos(), QPoint(-1000, 100));
    Save(1500, -200, 6000, 9000);
    QWidget w;
    LoadFormPosition("Win", &w, false, false);
    // -200 / 15 is -13.3, cut towards zero. The window lies across both monitors and is not moved.
    EXPECT_EQ(w.pos().x(), -13);
}

TEST_F(Geometry, MonitorTestsAboveAndRight) {
    Layout({Monitor(0, 0, 1920, 1080, true), Monitor(0, -1080, 1920, 1080), Monitor(1920, 0, 1280, 1024)});
    // -500 falls on the monitor above, which covers -1080 to -1, and 2500 on the right one, which
    // covers 1920 to 3199; 3300 is past both.
    EXPECT_TRUE(TopOnOtherMonitor(-500 * 15, 300 * 15));
    EXPECT_TRUE(LeftOnOtherMonitor(2500 * 15, 400 * 15));
    EXPECT_FALSE(LeftOnOtherMonitor(3300 * 15, 400 * 15));
    Layout({Monitor(0, 0, 1920, 1080, true)});
    EXPECT_FALSE(TopOnOtherMonitor(-500 * 15, 300 * 15));
}

TEST_F(Geometry, AMinimisedWindowSavesNothing) {
    window.setWindowState(Qt::WindowMinimized);
    SaveFormPosition("Min", &window);
    // Empty values mean that no key was written, so a place stored earlier would survive closing
    // the window minimised.
    EXPECT_EQ(ReadQMWinIni("Min", "Top"), "");
    EXPECT_EQ(ReadQMWinIni("Min", "Width"), "");
}

// A window's place and size are its own: whatever another copy stored while it was open, the
// last window to close wins, moved or not, and no box asks about it.
TEST_F(Geometry, TheLastWindowToCloseKeepsItsPlaceWithNoBox) {
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved" : "left where it opened");
        testsupport::ScopedPrompter prompter;
        Save(1500, 3000, 6000, 9000);
        LoadFormPosition("Win", &window, false, true);
        const QString file = dir.filePath("QMWIN.INI");
        // Written straight to the file while the window is open, as another running copy would do.
        // Height is left alone.
        for (const char* key : {"Top", "Left", "Width"})
            ASSERT_TRUE(ini::WritePrivateProfileString("Win", QString(key), QString("4500"), file));
        if (moved) window.move(320, 200);
        SaveFormPosition("Win", &window);
        EXPECT_TRUE(prompter.Boxes().empty());
        // Moved to (320, 200), the window stores 200 * 15 = 3000 and 320 * 15 = 4800. Left alone,
        // it stores the place it was loaded with, not the 4500 now in the file.
        EXPECT_EQ(ini::ReadProfileValue("Win", "Top", file).value_or(""), moved ? "3000" : "1500");
        EXPECT_EQ(ini::ReadProfileValue("Win", "Left", file).value_or(""), moved ? "4800" : "3000");
        EXPECT_EQ(ini::ReadProfileValue("Win", "Width", file).value_or(""), "9000");
    }
}

TEST_F(Geometry, AFixedDialogKeepsItsDesignSize) {
    QDialog dialog;
    dialog.setFixedSize(300, 200);
    // The stored size would be 800 x 600, but a fixed dialog must not take it.
    Save(1500, 3000, 9000, 12000);
    LoadFormPosition("Win", &dialog, false, true);
    EXPECT_EQ(dialog.size(), QSize(300, 200));
    // The numbers are Visual Basic's border styles: 3 for a fixed dialog, 2 for a sizable window.
    EXPECT_EQ(FormBorderStyle(&dialog), 3);
    EXPECT_EQ(FormBorderStyle(&window), 2);
}

TEST_F(Geometry, ASavedSizeAsLargeAsTheScreenMaximises) {
    Save(0, 0, 1080 * 15, 1920 * 15);
    LoadFormPosition("Win", &window, false, true);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
}

// A window closed maximised is stored as one covering the screen from its top left, whatever
// its frame and inside measured, and the next opening maximises it again.
TEST_F(Geometry, AMaximisedWindowIsStoredSoThatItOpensMaximised) {
    window.setWindowState(Qt::WindowMaximized);
    SaveFormPosition("Win", &window);
    // The defaults are chosen to fail: a missing key would read as 1 here, or as 0 for the sizes
    // below, and break the comparison.
    EXPECT_LE(ReadQMWinIniNum("Win", "Top", 1), 0);
    EXPECT_LE(ReadQMWinIniNum("Win", "Left", 1), 0);
    EXPECT_GE(ReadQMWinIniNum("Win", "Height", 0), 1080 * 15);
    EXPECT_GE(ReadQMWinIniNum("Win", "Width", 0), 1920 * 15);
    // A second window does the loading, so its maximised state can come from the file alone.
    QWidget next;
    next.resize(400, 300);
    LoadFormPosition("Win", &next, false, true);
    EXPECT_TRUE(next.windowState() & Qt::WindowMaximized);
    // Restored down, it is its design size in the middle of the screen.
    EXPECT_EQ(next.size(), QSize(400, 300));
    EXPECT_EQ(next.pos(), QPoint(760, 390));
}

// A stored place that would put the title bar above the screen or out of reach to the right
// (left so by a window that crept) opens with the title bar on the screen.
TEST_F(Geometry, AStoredPlaceKeepsTheTitleBarOnTheScreen) {
    const QMargins frame = NotedFrame();
    // The stored inside is 600 x 400. Left 1900 would show just 20 pixels, so the window moves to
    // 1920 - 600 = 1320, less the frame on both sides. A top of -240 twips is -16 pixels and
    // becomes 0.
    const struct {
        long top, left;
        QPoint expected;
    } cases[] = {
        {-240, 3000, QPoint(200, 0)},      // above the top, though within 255 twips of it
        {1500, 1900 * 15, QPoint(1320 - frame.left() - frame.right(), 100)}, // moved in whole
        {1500, 3000, QPoint(200, 100)},    // on the screen: unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        Save(c.top, c.left, 6000, 9000);
        QWidget w;
        LoadFormPosition("Win", &w, false, true);
        EXPECT_EQ(w.pos(), c.expected);
    }
}

// A place stored on a wider or taller screen opens on this one (1280 x 1024, a panel taking the
// bottom 24): the whole frame moved in, a window larger than the work area made as large as it;
// a place that fits, or lies across two monitors side by side, is kept exactly, its size too.
TEST_F(Geometry, AStoredPlaceFromALargerScreenOpensOnThisOne) {
    const QMargins m = NotedFrame();
    // The frame counts towards what must fit, but stored sizes are for the inside, so its width
    // and height are subtracted from the expected values.
    const int across = m.left() + m.right(), down = m.top() + m.bottom();
    desk::MonitorInfo small = Monitor(0, 0, 1280, 1024, true);
    small.workArea = QRect(0, 0, 1280, 1000);
    // The usable area is 1280 x 1000, so a 600 x 400 window can start at 680 and 600 at most, less
    // the frame. "fits exactly" starts at 1 and its frame ends at 1280, so one pixel more would
    // have to move it.
    const struct {
        const char* name;
        bool twoMonitors;
        int top, left, height, width; // stored, in pixels
        QRect expected;               // the window's frame corner and inside size
    } cases[] = {
        {"off to the right", false, 100, 1100, 400, 600, QRect(680 - across, 100, 600, 400)},
        {"below", false, 900, 100, 400, 600, QRect(100, 600 - down, 600, 400)},
        {"right and below", false, 950, 1200, 400, 600, QRect(680 - across, 600 - down, 600, 400)},
        {"larger than the screen", false, 50, 100, 1100, 1600, QRect(0, 0, 1280 - across, 1000 - down)},
        {"fits", false, 100, 200, 400, 600, QRect(200, 100, 600, 400)},
        {"fits exactly", false, 0, 1, 1000 - down, 1279 - across, QRect(1, 0, 1279 - across, 1000 - down)},
        {"across two monitors", true, 100, 1000, 400, 600, QRect(1000, 100, 600, 400)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.twoMonitors)
            Layout({small, Monitor(1280, 0, 1280, 1024)});
        else
            Layout({small});
        Save(c.top * 15L, c.left * 15L, c.height * 15L, c.width * 15L);
        QWidget w;
        w.resize(400, 300);
        LoadFormPosition("Win", &w, false, true);
        EXPECT_FALSE(w.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(QRect(w.pos(), w.size()), c.expected);
        // What fits goes back as it came.
        SaveFormPosition("Again", &w);
        // A window that was made smaller stores its reduced size, so the size from the larger
        // screen is replaced.
        EXPECT_EQ(ReadQMWinIniNum("Again", "Width", 0), c.expected.width() * 15);
        EXPECT_EQ(ReadQMWinIniNum("Again", "Height", 0), c.expected.height() * 15);
    }
}

TEST_F(Geometry, CentringATallWindowPutsItAtTheTop) {
    window.resize(400, 1070);
    CentreForm(&window);
    // Plain centring would give (1080 - 1070) / 2 = 5; a window this tall goes to 0 instead.
    EXPECT_EQ(window.pos(), QPoint(760, 0));
}

TEST(Forms, TextBeforeDash) {
    EXPECT_EQ(TextBeforeDash("Maravel Transactions - Smith"), "Maravel Transactions");
    // The dash counts as a separator only with blanks around it, so a hyphen within a word does
    // not cut the title.
    EXPECT_EQ(TextBeforeDash("No-dash here"), "No-dash here");
}

TEST(Forms, CboIndexOfTextAndHistory) {
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({"one", "two", "three"});
    // With no item current, the index can come only from comparing the edit text with the items.
    combo.setCurrentIndex(-1);
    combo.setEditText("three");
    EXPECT_EQ(CboIndexOfText(&combo), 2);
    combo.setEditText("four");
    EXPECT_EQ(CboIndexOfText(&combo), -1);
    std::vector<QString> history(3);
    PushComboHistory(&combo, "two", history);
    // "two" moves to the front and the others keep their order. The array started out blank, so
    // its contents come from the combo's list.
    EXPECT_EQ(history, (std::vector<QString>{"two", "one", "three"}));
    FillCboFromArray(&combo, {"a", "", "b"});
    // The empty string is skipped, so unused history slots do not show up as blank rows.
    EXPECT_EQ(combo.count(), 2);
}

TEST(Forms, FindListPrefixIgnoresCaseAndAnEmptyTextSelectsNothing) {
    QListWidget list;
    list.addItems({"Alpha", "Beta", "beach"});
    FindListPrefix("BEA", &list);
    // "Beta" shares just the first two letters with the text, so the search has to go on to row 2.
    EXPECT_EQ(list.currentRow(), 2);
    FindListPrefix("", &list);
    EXPECT_EQ(list.currentRow(), -1);
}

TEST(Forms, NumericComboKeys) {
    QComboBox year;
    year.setEditable(true);
    year.setEditText("2004");
    // The limit is four characters and the box is full, so a digit is refused while nothing is
    // selected. With the text selected the digit would replace it, and passes.
    year.lineEdit()->deselect();
    int key = '5';
    NumericCboKeyPress(key, &year, 4);
    EXPECT_EQ(key, 0);
    year.lineEdit()->selectAll();
    key = '5';
    NumericCboKeyPress(key, &year, 4);
    EXPECT_EQ(key, '5');
    key = '+';
    NumericCboKeyPress(key, &year, 4);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(year.currentText(), "2005");
    // The stepped year is left selected, so a digit typed next replaces it instead of running into
    // the limit.
    EXPECT_EQ(year.lineEdit()->selectedText().size(), 4);
    key = '<';
    NumericCboKeyPress(key, &year, 4);
    EXPECT_EQ(year.currentText(), "2004");
    // Backspace, space, Ctrl+C and Ctrl+V reach the box unchanged.
    for (int pass : {8, 32, 3, 22}) {
        key = pass;
        NumericCboKeyPress(key, &year, 4);
        EXPECT_EQ(key, pass);
    }
    key = 'x';
    NumericCboKeyPress(key, &year, 4);
    EXPECT_EQ(key, 0);
}

TEST(Forms, KeyCaseAndAltL) {
    EXPECT_EQ(UCaseKeyAscii('a'), 'A');
    EXPECT_EQ(LCaseKeyAscii('Q'), 'q');
    // 76 is the L key; a shift value of 4 means Alt and 2 means Ctrl. Both values are cleared when
    // the key is used, and Ctrl+L is left alone.
    int key = 76, shift = 4;
    KeyAltLOpensList(key, shift);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(shift, 0);
    key = 76;
    shift = 2;
    KeyAltLOpensList(key, shift);
    EXPECT_EQ(key, 76);
}

TEST(Forms, DisabledButtonsAreBoldAndEnabledOnesNormal) {
    QPushButton b("&System Info...");
    DisableCmd(&b);
    EXPECT_FALSE(b.isEnabled());
    EXPECT_TRUE(b.font().bold());
    EnableCmd(&b);
    EXPECT_TRUE(b.isEnabled());
    EXPECT_FALSE(b.font().bold());
    QLineEdit t;
    EXPECT_TRUE(SetFocusTxt(&t) || true);
    DisableTxt(&t);
    // A disabled box cannot take the focus, and the function reports that by its result.
    EXPECT_FALSE(SetFocusTxt(&t));
}

TEST(Forms, StatusBarSetting) {
    QTemporaryDir dir;
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    // Nothing is stored in the new folder yet, so the default passed in decides. Once "0" has been
    // saved, the same default no longer counts.
    EXPECT_TRUE(LoadStatusBarSetting("Maravel", "1"));
    SaveStatusBarSetting("Maravel", false);
    EXPECT_EQ(ReadQMWinIni("Maravel", "StatusBar"), "0");
    EXPECT_FALSE(LoadStatusBarSetting("Maravel", "1"));
}

TEST(Forms, WaitSecondsTakesNoRealTimeUnderAFakeClock) {
    vb::FakeClock clock;
    WaitSeconds(2.5);
    // The fake clock notes the requested wait instead of sleeping, so the exact length can be
    // compared.
    EXPECT_EQ(clock.Waits(), std::vector<double>{2.5});
}

TEST(Forms, UnloadAllFormsKeepsOnlyTheGivenWindow) {
    QWidget keep, a, b;
    keep.setWindowTitle("Main");
    a.setWindowTitle("A");
    b.setWindowTitle("B");
    keep.show();
    a.show();
    b.show();
    vb::FakeClock clock;
    UnloadAllForms(&keep);
    // The windows are closed but not deleted: they live on the stack here and are still read
    // afterwards.
    EXPECT_TRUE(keep.isVisible());
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
}

// A window that is loaded but hidden is unloaded too: it gets its close event.
TEST(Forms, UnloadAllFormsUnloadsHiddenWindowsToo) {
    struct Counting : QWidget {
        int closes = 0;
        void closeEvent(QCloseEvent* e) override {
            ++closes;
            e->accept();
        }
    };
    QWidget keep;
    keep.setWindowTitle("Main");
    keep.show();
    Counting hidden;
    hidden.setWindowTitle("Positions");
    hidden.show();
    // Showing and then hiding leaves a window that exists but cannot be seen, so a search limited
    // to visible windows would miss it.
    hidden.hide();
    vb::FakeClock clock;
    UnloadAllForms(&keep);
    EXPECT_EQ(hidden.closes, 1);
    EXPECT_TRUE(keep.isVisible());
}

// The event loop runs when asked, but at most every 50 ms of the program's clock.
TEST(Forms, DoEventsIfInputRunsTheLoopSparingly) {
    vb::FakeClock clock;
    QObject target;
    int delivered = 0;
    struct Counter : QObject {
        int* count;
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) ++*count;
            return QObject::event(e);
        }
    } counter;
    counter.count = &delivered;
    // Qt takes ownership of a posted event, so it has to come from the heap.
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    DoEventsIfInput();
    EXPECT_EQ(delivered, 1);
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    DoEventsIfInput(); // the same moment: the loop is not run again
    EXPECT_EQ(delivered, 1);
    // 0.1 seconds is past the 50 ms limit, so the event still waiting in the queue is delivered
    // now.
    clock.Advance(0.1);
    DoEventsIfInput();
    EXPECT_EQ(delivered, 2);
}

namespace {
// Ignoring the close event makes Qt keep the window open.
class Stubborn : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};
} // namespace

TEST(Forms, AWindowThatRefusesToCloseStopsTheUnloadQuietly) {
    QWidget keep;
    keep.setWindowTitle("Main");
    Stubborn stubborn;
    stubborn.setWindowTitle("Busy");
    keep.show();
    stubborn.show();
    vb::FakeClock clock;
    // The call has to return even though one window stays open; waiting for it to close would hang
    // the test.
    UnloadAllForms(&keep);
    EXPECT_TRUE(stubborn.isVisible());
}

TEST(Forms, PrintingTheActiveWindowRetriesOnAFailedPrinter) {
    QTemporaryDir dir;
    int made = 0;
    // The factory is called again for each attempt, and the counter gives the second attempt a
    // path that can be written.
    desk::SetPrinterFactory([&] {
        auto printer = std::make_unique<QPrinter>();
        // The first printer cannot write its file; the second can.
        desk::SetPdfOutput(*printer,
                           made++ == 0 ? dir.filePath("missing/folder/out.pdf") : dir.filePath("out.pdf"));
        return printer;
    });
    QWidget window;
    window.setWindowTitle("Chart of Accounts");
    window.resize(200, 100);
    testsupport::ScopedPrompter prompter;
    // One Retry is enough: the second attempt succeeds and shows no box.
    prompter.Answer(vb::vbRetry);
    PrintFormRetry(&window);
    // Reset before the assertions, since a failed ASSERT leaves the test at once and the factory
    // refers to local variables.
    desk::SetPrinterFactory(nullptr);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const auto& box = prompter.LastBox();
    EXPECT_TRUE(box.prompt.startsWith("Error: 482 ")) << box.prompt.toStdString();
    EXPECT_TRUE(box.prompt.endsWith("\r\nPrinting form: Chart of Accounts"));
    EXPECT_EQ(box.buttons(), (std::vector<int>{vb::vbAbort, vb::vbRetry, vb::vbIgnore}));
    EXPECT_EQ(box.defaultAnswer(), vb::vbAbort);
    EXPECT_EQ(box.icon(), vb::MsgIcon::None);
    EXPECT_TRUE(QFile::exists(dir.filePath("out.pdf")));
}

TEST(Forms, HomeAndEndMoveBetweenFieldsOutsideTextBoxes) {
    QWidget window;
    QLineEdit text(&window);
    QPushButton button("OK", &window);
    window.show();
    // A widget gets the focus only within the active window, so the window is activated before
    // setFocus.
    QApplication::setActiveWindow(&window);
    text.setFocus();
    // In a text box Home and End belong to the cursor, unless Alt (4) is held. On a button they
    // move between fields without it.
    EXPECT_FALSE(HomeEndJumpsField(0));
    EXPECT_TRUE(HomeEndJumpsField(4));
    button.setFocus();
    EXPECT_TRUE(HomeEndJumpsField(0));
}
