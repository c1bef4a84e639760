/*
 * Keeps one hook set; a reset assigns a fresh, empty one.
 */
#include "engine/core/posting_hooks.h"

namespace mv {
namespace {
PostingHooksSet gHooks;
}

PostingHooksSet& PostingHooks() {
    return gHooks;
}
void ResetPostingHooks() {
    gHooks = PostingHooksSet{};
}

} // namespace mv
