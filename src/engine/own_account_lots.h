#pragma once
// A return of capital or a transfer (in, out, a merger's shares) books only into lots of the
// statement's own brokerage account: the same security another account holds is never its.
#include <QString>

namespace mv {

// Why the row may not book into the lot it names, in words ("" when it may): the lot is one only
// another brokerage account's trades hold. What it holds and what this account's lots of the
// security hold are named.
QString OwnAccountLotRefusal(int row);

} // namespace mv
