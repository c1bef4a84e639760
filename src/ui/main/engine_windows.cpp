#include "ui/main/engine_windows.h"

#include "engine/engine_hooks.h"
#include "ui/main/frmClosedMonths.h"
#include "ui/main/frmEnterSym.h"

namespace mv {

void InstallEngineWindowHooks() {
    auto& hooks = TrnEngineHooks();
    hooks.enterSym = [](QString& symbol) { return EnterSym(symbol); };
    hooks.editClosedPeriod = [](ClosedPeriodChoice& choice) { return EditClosedPeriod(choice); };
}

} // namespace mv
