#pragma once
// Keys and clicks the Find and Replace dialogs share.
#include "ui/toolkit/window_fwd.h"

#include <QString>

#include <vector>

namespace mv {

// A letter typed without Ctrl or Alt: toggles (and focuses) the check box, or presses the
// visible button, whose caption has that letter after "&". Returns the upper-case letter
// typed (0 when the key is no letter for this) and whether a control took it.
struct AccelKeyResult {
    int key = 0;
    bool handled = false;
};
AccelKeyResult PressAccelKey(const QKeyEvent* event, const std::vector<QCheckBox*>& checks,
                             const std::vector<QPushButton*>& buttons);

// A click on a field's label: the calendar when the field holds a date, the calculator
// otherwise.
void CalendarOrCalculator(QComboBox* field);

} // namespace mv
