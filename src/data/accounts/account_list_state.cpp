/*
 * Both calls write one shared settings slot, in which a pending rebuild outranks a mere extension.
 */
#include "data/accounts/account_list_state.h"

#include "shell/globals.h"

namespace mv {

namespace {
constexpr int kActListSlot = 67;
} // namespace

void InvalidateActList() {
    SysSettings[kActListSlot] = 1;
}

void ActListChanged() {
    short& state = SysSettings[kActListSlot];
    state = (state == 0 || state == 3) ? 3 : 1;
}

} // namespace mv
