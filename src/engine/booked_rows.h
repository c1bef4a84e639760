#pragma once
// Review rows whose statement transactions someone booked while they were under review here:
// another user of the same books, another copy of the program, another process on the same
// file. The posting run asks inside its database transaction, once it holds the posting lock,
// so a statement transaction is never booked twice; the rows found stay unposted and are
// matched to what the books hold.
#include <QtGlobal>

namespace mv {

// The posting run begins: the transactions the existing grid shows are known to this window
// (its matching has seen them). Nothing is looked for when the grid was not read from the books.
void BeginBookedCheck();
// Inside the posting transaction, once its lock is held: the journal's transactions numbered
// above the grid's last read that this window does not know and the run did not post.
void ReadBookedSinceGridRead();
// The transaction among those read that is the review row's statement transaction (the same
// ID class, amount in cents and, within the matching days, the nearest date), taken so that
// no other row takes it; 0 when there is none.
qint32 TakeBookedTrnOfRow(int row);
// A transaction the run posted itself.
void NoteRunPosted(qint32 transNo);
// How many rows the run found booked already.
int BookedRowCount();
// The box that tells of them ("" when there were none).
QString BookedRowsText(int count);

} // namespace mv
