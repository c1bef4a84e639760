/*
 * Sets up the payee windows by calling each window's own installer in turn.
 */
#include "payees/payee_windows.h"

#include "payees/frmAdrInfo.h"
#include "payees/frmAutoEntry3.h"
#include "payees/frmPerTrans.h"

namespace mv {

void InstallPayeeWindows() {
    InstallAutoEntryWindow();
    InstallAdrInfoWindow();
    InstallPerTransWindow();
}

} // namespace mv
