/*
 * Shares one hook set, built at first use.
 */
#include "engine/readers/reader_hooks.h"

namespace mv {

ReaderHooksSet& TrnReaderHooks() {
    static ReaderHooksSet hooks;
    return hooks;
}

void ResetTrnReaderHooks() {
    // References taken earlier stay valid.
    TrnReaderHooks() = ReaderHooksSet();
}

} // namespace mv
