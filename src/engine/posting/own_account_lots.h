#pragma once
// A sale, a return of capital or a transfer (in, out, a merger's shares) books only into lots of
// the statement's own brokerage account: the same security another account holds is never its.
#include <QString>

namespace mv {

// Why the row may not book into the lot it names, in words ("" when it may): the lot is one only
// another brokerage account's trades hold, or shares moved out are more than this account's lots
// of the security hold. What each holds is named.
QString OwnAccountLotRefusal(int row);

} // namespace mv
