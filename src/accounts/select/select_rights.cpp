#include "accounts/select/select_rights.h"

namespace mv {

AccountSelectRightsSet& AccountSelectRights() {
    static AccountSelectRightsSet rights;
    return rights;
}

bool NoViewPermission(long function) {
    const auto& r = AccountSelectRights();
    if (!r.noPermission) return false;
    const long column = r.curUserViewCol ? r.curUserViewCol() : 0;
    return r.noPermission(column, function);
}

bool CanAddAccountsNow() {
    const auto& r = AccountSelectRights();
    return r.canAddAccounts ? r.canAddAccounts() : true;
}

} // namespace mv
