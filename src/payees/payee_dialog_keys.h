#pragma once
// The keys every dialog of the payee's chain takes wherever the focus is: Escape is its
// Cancel button, Page Up and Page Down its Prev and Next buttons, and a plain F1 or F3 is
// noted to act when released.
#include "shell/forms.h"

#include <functional>

class QKeyEvent;

namespace mv {

struct PayeeDialogButtons {
    int cancel = 0;
    int prev = 0;
    int next = 0;
};

// True when the key was one of them (press runs the button of that number).
bool PayeeDialogKey(const QKeyEvent* event, FnKeyLatch& fnKey, const PayeeDialogButtons& buttons,
                    const std::function<void(int)>& press);

} // namespace mv
