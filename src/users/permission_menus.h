#pragma once
// Menu items and tool-bar buttons enabled by the signed-on user's rights.
#include "ui/toolkit/window_fwd.h"

#include <QString>

namespace mv {

// The menu item (a separator is left alone) and, when a key is given, the tool-bar button of
// that key follow the menu check of the function for the column.
void EnableMenuButtonbyPermission(long col, QAction* item, long function, QToolBar* toolbar, const QString& key);
// The menu item follows the plain check, separators included.
void EnableMenubyPermission(long col, long function, QAction* item);

} // namespace mv
