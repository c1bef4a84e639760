#pragma once
// The rights the account windows ask about: the signed-on user's rights in the user-profile
// store, unless a caller (a test) puts checks of its own here.
#include <functional>

namespace mv {

struct AccountSelectRightsSet {
    std::function<bool(long column, long function)> noPermission; // true: denied
    std::function<long()> curUserViewCol;                         // 0: no current user
    std::function<bool()> canAddAccounts;
};
AccountSelectRightsSet& AccountSelectRights();

// The permission function of the account qualifiers.
constexpr long kQualifierFunction = 407;

// True when the current user lacks the View right of the function.
bool NoViewPermission(long function);
// True unless the current user lacks the right to add accounts.
bool CanAddAccountsNow();

} // namespace mv
