#pragma once
// Connects the user-profile store to its windows: the Create Admin Password dialog when a new
// store is built. The program's start-up calls it.
class QWidget;

namespace mv {
void InstallUsersWindows();
// Ctrl+Alt+P anywhere in the window prints it, whichever control has the focus (a text box
// would otherwise take the key as a typed letter).
void InstallPrintFormKey(QWidget* window);
} // namespace mv
