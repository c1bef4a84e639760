#pragma once
// Keys and clicks the dialogs share.
#include "ui/toolkit/window_fwd.h"

#include <QString>

#include <functional>

#include <vector>

namespace mv {

class FnKeyLatch;

// The character a key typed without Ctrl or Alt when it typed exactly one printable one;
// 0 otherwise.
int TypedChar(const QKeyEvent* event);

// A press of F1 or F3 (not an auto-repeat) is noted in the latch, or clears it when a
// modifier of voidedBy is held; true when the key was one of them.
bool NoteFnKeyPress(FnKeyLatch& latch, const QKeyEvent* event, Qt::KeyboardModifiers voidedBy);

// Ctrl+Alt+P prints the window (KeyDownPrintForm); true when the key was that one.
bool PrintFormOnKey(const QKeyEvent* event);

// A letter typed without Ctrl or Alt: toggles (and focuses) the check box, or presses the
// visible button, whose caption has that letter after "&". Returns the upper-case letter
// typed (0 when the key is no letter for this) and whether a control took it.
struct AccelKeyResult {
    int key = 0;
    bool handled = false;
};
AccelKeyResult PressAccelKey(const QKeyEvent* event, const std::vector<QCheckBox*>& checks,
                             const std::vector<QPushButton*>& buttons);

// An event of a text field in a column of labelled fields. Getting the focus makes the label
// bold, selects the text and remembers it in focusText; losing it makes the label normal.
// Down and Up run down and up, and Escape puts back a text changed since the focus came:
// true when one of these keys was taken.
bool LabelledFieldEvent(QLineEdit* field, QWidget* label, const QEvent* event, QString& focusText,
                        const std::function<void()>& up, const std::function<void()>& down);

// F1 runs `help`; Enter and Return press nothing, for windows that have no default button.
// True when the key was one of them (the event is then accepted).
bool TakeHelpOrEnterKey(QKeyEvent* event, const std::function<void()>& help);

} // namespace mv
