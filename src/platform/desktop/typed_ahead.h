#pragma once
// Keys typed before a box appears never answer it. A person typing a memo or a name does not see
// the box that the program opens meanwhile: the keys already on their way (queued while the
// program worked, or typed within the moment it takes a person to see the box) belong to what
// was being typed, never to the box. So a box takes no key that reaches it within a moment of its
// showing, nor the repeat or release of a key pressed before; a key pressed after that moment
// answers it as usual.
//
// Boxes are the message boxes and input boxes, and every window marked as one (the program's own
// questions and alerts). The guard is started with the commit point (commit_point.h).
#include <functional>

class QWidget;

namespace desk {

// Starts the guard for the whole program (a second call does nothing).
void InstallTypedAheadGuard();

// Marks a window of the program's own as a box: the guard holds its keys as a message box's
// (and is started, if it was not).
void MarkAsBox(QWidget* box);

// True when the window is a box the guard holds (a message box, an input box, a marked window).
bool IsGuardedBox(const QWidget* window);

// The moment after a box shows in which a key is taken as typed before it, in milliseconds.
constexpr int kTypedAheadMomentMs = 400;

// Test support: the length of the moment (0: no moment, a key is held only when it was pressed
// before the box showed), and the clock it is measured on, in milliseconds (nullptr: the system's
// steady clock).
void SetTypedAheadMomentForTests(int ms);
void SetBoxClockForTests(std::function<long long()> nowMs);

} // namespace desk
