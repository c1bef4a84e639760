#pragma once
// The running program's main window, as the gallery's shots of it and of the windows it opens
// find and load it.
#include <QString>

namespace mv {
class frmMVTrn;
}

namespace gallery {

// The main window the start-up opened, or null.
mv::frmMVTrn* MainWindow();
// Opens the statement in the main window through File > Open, as the file window would hand
// it over (firm "OFX" and the account number), without the summary after the load; the window
// is hidden again afterwards. True when rows were loaded.
bool OpenStatementInMainWindow(mv::frmMVTrn* w, const QString& statement, const QString& acctNo);

} // namespace gallery
