#pragma once
// Review rows whose statement transactions someone booked while they were under review here:
// another user of the same books, another copy of the program, another process on the same
// file, or the suite itself. The posting run asks inside its database transaction, once it
// holds the posting lock, so a statement transaction is never booked twice; the rows found
// stay unposted and are matched to what the books hold.
//
// What the run compares is content, not numbers: the transactions the existing grid shows, as
// it read them, against what the books hold now. A transaction the grid does not show, one it
// shows that was changed since (re-amounted, re-dated, voided and made live again), and a
// number given again after a delete all count as new.
#include <QString>
#include <QtGlobal>

namespace mv {

// The posting run begins: what the existing grid shows of each transaction is taken as this
// window's picture of the books (its matching has seen them), and the days the rows to post
// cover. Nothing is looked for when the grid was not read from the books.
void BeginBookedCheck();
// Inside the posting transaction, once its lock is held: the journal's live transactions in
// the days of the rows to post that the picture does not hold as they are now, and that the
// run did not post.
void ReadBookedSinceGridRead();
// The transaction among those read that is the review row's statement transaction (the same
// ID class, amount in cents and, within the matching days, the nearest date), taken so that
// no other row takes it; 0 when there is none. A row found once stays found for the run,
// whatever becomes of the database transaction it was found in (a lost commit, a retry).
qint32 TakeBookedTrnOfRow(int row);
// Whether the books hold, besides what the picture accounts for, a live transaction that is
// the review row's statement transaction (read now; nothing is taken).
bool RowBookedElsewhere(int row);
// A transaction the run posted for the review row, in the open database transaction; it joins
// the picture when that transaction is committed and is forgotten when it is undone.
void NoteRunPosted(qint32 transNo, int row);
void BookedUnitCommitted();
void BookedUnitUndone();
// How many rows the run found booked already.
int BookedRowCount();
// The box that tells of them ("" when there were none).
QString BookedRowsText(int count);

// Inside the unit that writes a matched transaction's status, after the posting lock: the
// transaction the existing row shows read again, held, and compared with what the row shows.
// "" when it stands as shown (live, same amount, ID, date and status); else why the status is
// not written (deleted, voided or changed by someone else meanwhile).
QString ExistingTrnChangedMeanwhile(int existingRow);

} // namespace mv
