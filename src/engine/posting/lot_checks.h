#pragma once
// The lots a posting sells, checked inside its database transaction: a lot someone sold since
// the row was made ready (another user, another copy of the program) is not sold again.
#include <QString>
#include <QtGlobal>

namespace mv {

// Why the review row, booked in the month, may not sell its account's lot now ("" when it may,
// or when the row sells nothing): the account is a sold record, or (for a row Split Sell made
// over lots) the lot was bought after the sale's day, or what it keeps for good from the month on
// is less than the rows of the sale take of it; or another row of the same sale may not sell its
// lot (a sale is booked whole or not at all). Reads the accounts as the books hold them; the
// engine's current account is left as it was.
QString LotSaleRefusal(int row, qint32 accountNo, int month);
// The posting run's record of the rows it booked, so that a lot one of this window's own rows
// sold is told as such, not as another user's: forgotten when a run begins.
void NoteRowSoldByRun(int row);
// A row whose unit was rolled back sold nothing after all.
void ForgetRowSoldByRun(int row);
void ForgetRowsSoldByRun();

} // namespace mv
