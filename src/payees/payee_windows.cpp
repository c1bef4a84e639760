#include "payees/payee_windows.h"

#include "payees/frmAutoEntry3.h"

namespace mv {

void InstallPayeeWindows() {
    InstallAutoEntryWindow();
}

} // namespace mv
