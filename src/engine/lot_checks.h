#pragma once
// The lots a posting sells, checked inside its database transaction: a lot someone sold since
// the row was made ready (another user, another copy of the program) is not sold again.
#include <QString>
#include <QtGlobal>

namespace mv {

// Why the review row may not sell its account's lot now ("" when it may, or when the row
// sells nothing): the account is a sold record, or (for a row Split Sell made over lots) the
// lot holds less than the row sells. Reads the account as the books hold it; the engine's
// current account is left as it was.
QString LotSaleRefusal(int row, qint32 accountNo);
// The posting run's record of the rows it booked, so that a lot one of this window's own rows
// sold is told as such, not as another user's: forgotten when a run begins.
void NoteRowSoldByRun(int row);
void ForgetRowsSoldByRun();

} // namespace mv
