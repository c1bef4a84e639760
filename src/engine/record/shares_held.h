#pragma once
// What the books hold of a statement transaction that trades shares for no cash (a transfer of
// shares in or out, a split, a reinvestment given as 0.00): its cents tell nothing, so its
// bookings are told by the shares they trade.
#include "data/transactions/statement_bookings_table.h"

#include <QtGlobal>

#include <vector>

namespace mv {

// The shares the rows of a statement transaction trade, in the units their bookings hold (an
// option's contracts of 100 shares, a bond's face in thousands); 0 where they name no security.
double BookedUnitsOfTrn(int head, const std::vector<int>& rows);
// Whether bookings trading `held` shares hold what a statement transaction of `cents` trades:
// where the statement gives 0.00 and shares, every share of it (0.00 alone holds none of them).
bool HoldsItsShares(int head, const std::vector<int>& rows, qint64 cents, double held);
// Whether bookings holding `heldCents` and `heldShares` of it are its whole: its amount and, of
// 0.00, its shares.
bool HeldWhole(qint64 heldCents, double heldShares, qint64 cents, int head, const std::vector<int>& rows);
// Whether its recorded bookings (`counted`, holding `held` of its `whole`) are parts of it that do
// not make it up: of another amount than its whole, or of 0.00 trading fewer of its shares.
bool HeldInParts(const std::vector<StatementBooking>& counted, qint64 held, qint64 whole, int head,
                 const std::vector<int>& rows);

} // namespace mv
