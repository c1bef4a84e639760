#pragma once
// Waiting for the window system's answers as a busy desktop gives them: the window manager
// frames, places and sizes a window when it gets to it, which on a loaded machine can take
// seconds. A test waits on what the X server holds (the window manager's own doing) agreeing
// with what the program shows, not on a fixed time.
#include <QMargins>
#include <QRect>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace windowsystem {

// Long enough for a window manager on a machine running a full test suite beside other builds;
// a test that meets its condition returns at once.
inline constexpr int kPatienceMs = 60000;

// The frame the window manager put around the top-level window, as it told the window
// (_NET_FRAME_EXTENTS); none when it has not framed it (or there is no X server).
std::optional<QMargins> FrameExtents(const QWidget* window);

// Qt takes a frame into a widget's place only with a move or resize the window system reports;
// a frame set after the window manager's last answer is taken in here (as the program's own
// place code does before it reads a place).
void TakeFrameIn(const QWidget* window);

// Whether the X server holds the top-level window where and at the size the program shows it:
// the window manager has answered every move and resize asked of it. Always true off X.
bool ServerAgrees(const QWidget* window);

// Handles the window system's events (with a round trip to the X server each time) until
// `done` holds while the server agrees with the program on the window; false after limitMs.
bool WaitForWindowManager(const QWidget* window, const std::function<bool()>& done, int limitMs = kPatienceMs);

// Asks for the top-level window to be the active one and handles the window system's answers
// until it is, and still is once the X server has answered everything asked before: a window
// the program showed a moment earlier takes the activation when its own mapping is answered,
// which on a loaded machine comes after this window was asked for. A window that lost it so is
// asked for again, as a user clicks a window that another one covered. Counted turns, each
// waiting on the server's events being handled, never a clock; false when it never stays
// active (a modal box blocks it, say).
// Off X the activation is the toolkit's own at once: true when the window is active.
bool Activate(QWidget* window);

// Shows the window and waits until the window manager has framed and placed it: false when
// it never does within limitMs.
bool ShowFramed(QWidget* window, int limitMs = kPatienceMs);

// Sets the frame extents on the window as a window manager does when it changes a frame
// (a theme's title bar grows, say), without moving or resizing the window; waits until the
// toolkit has the new frame. False off X or when it never arrives.
bool SetFrameExtents(QWidget* window, const QMargins& frame);

// Hands the program every event the X server sent before now, handled (and what handling them
// posted); false when they never came back within kPatienceMs.
bool HandleAll(const QWidget* window);

// Reports the top-level window at this place and size as a window manager reports a window
// (a ConfigureNotify it sends), whatever the X server holds: a late answer replayed.
bool Report(const QWidget* window, const QRect& geometry);

// Stops the window manager of the test's desktop (the one tests/support/with_window_manager.sh
// started) until Resume or the end of the scope, as a loaded machine leaves it behind: what the
// program asks of it meanwhile waits, in order, for its answer. Paused() is false when there is
// no such window manager.
class WindowManagerPause {
public:
    WindowManagerPause();
    ~WindowManagerPause();
    WindowManagerPause(const WindowManagerPause&) = delete;
    WindowManagerPause& operator=(const WindowManagerPause&) = delete;
    bool Paused() const { return m_pid > 0; }
    void Resume();

private:
    long m_pid = 0;
};

// What the X server and the program hold of the window, for a failure's message: whether a
// window manager runs, the frame and state it gave, and the geometry each side holds.
std::string Describe(const QWidget* window);

} // namespace windowsystem
