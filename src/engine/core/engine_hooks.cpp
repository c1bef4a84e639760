/*
 * Holds the one hook set, built at first use and emptied again on reset.
 */
#include "engine/core/engine_hooks.h"

namespace mv {

EngineHooksSet& TrnEngineHooks() {
    static EngineHooksSet hooks;
    return hooks;
}

void ResetTrnEngineHooks() {
    TrnEngineHooks() = EngineHooksSet();
}

} // namespace mv
