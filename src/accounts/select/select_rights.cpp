/*
 * Answers rights questions from replaceable checks, each falling back on the user-profile store
 * when it is not set.
 */
#include "accounts/select/select_rights.h"

#include "users/user_profiles.h"

namespace mv {

AccountSelectRightsSet& AccountSelectRights() {
    static AccountSelectRightsSet rights;
    return rights;
}

bool NoViewPermission(long function) {
    const auto& r = AccountSelectRights();
    // A replaced check without its own column source gets 0, meaning no current user.
    if (r.noPermission) return r.noPermission(r.curUserViewCol ? r.curUserViewCol() : 0, function);
    return NoPermission(CurUserViewCol(), function);
}

bool CanAddAccountsNow() {
    const auto& r = AccountSelectRights();
    return r.canAddAccounts ? r.canAddAccounts() : CanAddAccounts();
}

} // namespace mv
