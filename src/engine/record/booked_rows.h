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
#include "engine/record/statement_trn_account.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

namespace mv {

// The posting run begins: what the existing grid shows of each transaction is taken as this
// window's picture of the books (its matching has seen them), and the days the rows to post
// cover. Nothing is looked for when the grid was not read from the books.
void BeginBookedCheck();
// A statement is loaded: the existing grid is read again, so what earlier posting runs wrote or
// found (in these books or others) is no longer this window's to leave out of later checks, and
// the possible parts its boxes named are asked about again.
void ForgetBookedCheck();

// Inside the posting transaction, once its lock is held: the journal's live transactions in
// the days of the rows to post that the picture does not hold as they are now, and that the
// run did not post.
void ReadBookedSinceGridRead();
// Whether the review row's statement transaction is among the transactions read: all the
// rows a split made of it are taken together, with the load-time matching's rules (one
// transaction of the same ID class and of their sum in cents within the matching days,
// nearest date first; or, for a deposit, the deposits of one day from one of them on adding
// up to it). The transactions found are taken so that no other row takes them; the first of
// them is answered, 0 when there is none. A statement transaction found once stays found for
// the run, all its rows with it, whatever becomes of the database transaction it was found in
// (a lost commit, a retry).
qint32 TakeBookedTrnOfRow(int row);
// Inside the posting unit, once the books were read: why the review row may not be posted; ""
// when it may. What the books hold of its statement transaction (BooksHeld, with what the unit
// posted) and the row would go beyond its amount (a split group by its signed net: a part may
// go beyond or against it while the group's rows still to post bring the net back within it);
// or bookings nobody recorded, in its journal on its day, that the matching does not pair whole,
// may be parts of it (of its direction for less than its amount, or trading its security its
// way): the box names them, and once named (until the next load) they are the user's to decide.
QString BookedBeyondItsAmount(int row, qint32 payNo);
// The same for a buy or a sale in shares: the shares of its recorded bookings and the row's
// beyond the shares it trades.
QString BookedBeyondItsShares(int row);
// After the run's new matching: the rows of each statement transaction found booked that it
// left unmatched (booked in other parts than this window's) matched with what booked it.
void MatchBookedStatementTrns();
// Outside a posting run (a split about to be made): whether the review row's statement
// transaction was booked since the existing grid was read, by another user or program or by
// hand, whole or in parts; its rows are then shown matched with what booked it.
bool StatementTrnBookedSinceRead(int row);
// Outside a posting run (a save of the rows left): the review rows `look` picks whose statement
// transactions were booked since the existing grid was read, by another user or copy or by
// hand, whole or in parts (one query for them all). Nothing is matched or changed, and a
// posting run's own check is left as it was. `again`: the bookings this window's checks found
// for rows are looked at again (are they still in the books?), not taken for known news.
std::vector<int> RowsBookedSinceRead(const std::function<bool(int)>& look, bool again = false);
// Outside a posting run (a sale about to be split, a Post? box ticked): what the books hold of
// the review row's statement transaction already, as the checks of posting count it (whoever
// booked it, in part or in parts), beside its whole amount and shares as its rows give them.
// Read now; nothing is taken, matched or changed.
struct BookedOfTrn {
    qint64 cents = 0; // in the transaction's direction: a part booked against it is below 0
    double shares = 0;
    qint64 wholeCents = 0;
    double wholeShares = 0;
    // Why a Post of the row would be refused for what is held ("" when it would not): the one
    // rule the posting's cap keeps, every part counted by its sign.
    QString refusal;
    // The bookings that hold it, in words ("as transaction 7"; "" when none is named).
    QString by;
};
// `possibleParts`: the bookings nobody recorded that a Post would ask about count too (those
// a sale was split around always count; those the user said were not parts never do).
BookedOfTrn BookedOfStatementTrn(int row, bool possibleParts = false);
// A sale split around what the books hold of it: the bookings nobody recorded that were counted
// there are its parts, the user's decision, and a Post does not ask about them again until the
// next load.
void BookedPartsTold(int row);
// At the load, of statement transactions ticked there (by their first rows): where a Post of
// them would name bookings that may be parts of one, its words by its first row (the rows' tick
// then asks, as after the Post). `heldInPart`: rows that each stand for a whole the books hold a
// part of; where a Post would refuse one, its words (a tick then says them, as after the Post).
// The books read once for them all, as that Post reads them.
std::map<int, QString> PossiblePartsHeldAtLoad(const std::vector<int>& heads,
                                               const std::vector<int>& heldInPart = {});
// Whether the books hold, besides what the picture accounts for, a live transaction that is
// the review row's statement transaction (read now; nothing is taken).
bool RowBookedElsewhere(int row);
// A transaction the run posted for the review row, in the open database transaction; it joins
// the picture when that transaction is committed and is forgotten when it is undone.
void NoteRunPosted(qint32 transNo, int row);
// Inside the unit, just before its commit: the record of what it booked for each statement
// transaction, written with the bookings so that neither is kept without the other.
void WriteBookedRecords();
void BookedUnitCommitted();
void BookedUnitUndone();
// The run's box of refused rows was shown: the possible parts it named are the user's to decide.
void NoteBookedRunTold();
// The user was told at the load of these bookings of a statement transaction (its account and
// the name the record gives it) and ticked its row: the Post does not ask about them again until
// the next load.
void NoteBookingsToldOfTrn(const QString& acct, const QString& id, const std::vector<StatementBooking>& bookings);
// How many rows the run found booked already.
int BookedRowCount();
// Those rows.
std::vector<int> RowsFoundBookedByRun();
// Whether the run found any statement transaction booked already: a row it checked, or a like
// transaction before one it posted that took a booking of their look.
bool AnyStatementTrnBooked();
// Whether the last posting run took the row's statement transaction as booked though it was not
// asked to post it (a like transaction before one it posted, or one another window took out of
// the kept file): the row is shown matched, and the run's box of rows found booked does not
// name it.
bool BookedUnaskedByRun(int row);
// Why such a row is not posted, as the box of refused rows tells it: by whom and when its
// statement transaction was booked, as far as the record tells (0: a row found booked meanwhile).
QString BookedRowReason(int row = 0);

// Inside the unit that writes a matched transaction's status, after the posting lock: the
// transaction the existing row shows read again, held, and compared with what the row shows.
// "" when it stands as shown (live, same amount, ID, date and status); else why the status is
// not written (deleted, voided or changed by someone else meanwhile).
QString ExistingTrnChangedMeanwhile(int existingRow);

} // namespace mv
