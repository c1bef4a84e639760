#pragma once
// Waiting for the window system's answers as a busy desktop gives them: the window manager
// frames, places and sizes a window when it gets to it, which on a loaded machine can take
// seconds. A test waits on what the X server holds (the window manager's own doing) agreeing
// with what the program shows, not on a fixed time.
#include <QMargins>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;

namespace windowsystem {

// Long enough for a window manager on a machine running a full test suite beside other builds;
// a test that meets its condition returns at once.
inline constexpr int kPatienceMs = 60000;

// The frame the window manager put around the top-level window, as it told the window
// (_NET_FRAME_EXTENTS); none when it has not framed it (or there is no X server).
std::optional<QMargins> FrameExtents(const QWidget* window);

// Whether the X server holds the top-level window where and at the size the program shows it:
// the window manager has answered every move and resize asked of it. Always true off X.
bool ServerAgrees(const QWidget* window);

// Handles the window system's events (with a round trip to the X server each time) until
// `done` holds while the server agrees with the program on the window; false after limitMs.
bool WaitForWindowManager(const QWidget* window, const std::function<bool()>& done, int limitMs = kPatienceMs);

// Shows the window and waits until the window manager has framed and placed it: false when
// it never does within limitMs.
bool ShowFramed(QWidget* window, int limitMs = kPatienceMs);

} // namespace windowsystem
