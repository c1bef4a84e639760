#pragma once
// The OFX sign-on windows as the program reaches them: the engine's ShowSignon opens the
// Signon window modally over the file-selection window.
#include <QString>

namespace mv {

// Shows the Signon window modally; returns when it has closed. A good download has handed
// the written file to the file-selection window (the engine hook setFileWindowFile).
void ShowSignonWindow();
// The broker id of the broker the file-selection window shows; "" when it shows none.
QString SelectedBrokerId();
// Sets the engine's hook that opens the Signon window (start-up).
void InstallSignonWindowHooks();

} // namespace mv
