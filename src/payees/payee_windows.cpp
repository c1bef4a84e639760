#include "payees/payee_windows.h"

#include "payees/frmAdrInfo.h"
#include "payees/frmAutoEntry3.h"

namespace mv {

void InstallPayeeWindows() {
    InstallAutoEntryWindow();
    InstallAdrInfoWindow();
}

} // namespace mv
