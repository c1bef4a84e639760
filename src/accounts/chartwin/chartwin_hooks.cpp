/*
 * Points the engine's two chart-selection hooks at the selection state's reset and mode setter.
 */
#include "accounts/chartwin/chartwin_hooks.h"

#include "accounts/chartwin/coasel.h"
#include "engine/core/engine_hooks.h"

namespace mv {

void InstallChartSelectionHooks() {
    auto& h = TrnEngineHooks();
    h.resetCOASel = ResetCOASel;
    h.letCOASelSingle = LetCOASelSingle;
}

} // namespace mv
