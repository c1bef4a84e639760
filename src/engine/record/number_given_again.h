#pragma once
// A booking's number given again: whether the transaction the books now hold under the number of
// a recorded booking, changed since, is that booking changed by the suite's user or another
// transaction that took the number after the booking was deleted. A record that keeps the payee
// and account its booking was posted to is read so by the bookings table; one written before it
// kept them is told by the names a fresh load gives the statement transaction's row.
#include "data/transactions/statement_bookings_table.h"

#include <QString>

#include <vector>

namespace mv {

enum class NumberNow {
    Booking, // the booking changed since: in the books as it stands
    Another, // another transaction took the number: the booking holds nothing
    InDoubt, // the names cannot tell: the user is asked before the row is booked
};

// The account the review row gives its statement transaction, where known: 0 where it gives none,
// or where the user typed its payee or account.
qint32 KnownAccountOfRow(int head);
// Of a record changed since (ChangedSince), by the payee and account the row gives (0: unknown).
NumberNow NumberNowOf(const StatementBooking& r, qint32 rowPayee, qint32 rowAccount);
// Of a record that kept no payee or account: its number a live transaction of another day and
// amount than the booking, which may be another given the number after a delete (what holds it is
// then paired by what it is, and asked about, not taken for the record's).
bool NumberMayBeGivenAgain(const StatementBooking& r);
// Of a record voided as booked: whether the voided transaction is that booking. One that kept no
// payee or account is told by the row's names: voided to another payee and another account than
// the row gives, it is another transaction booked and voided under a number given again.
bool VoidedAsBooked(const StatementBooking& r, qint32 rowPayee, qint32 rowAccount);
// Whether the booking's number is the statement transaction's in the matching, by the payee and
// account its row gives: a number an older record's booking may have given again is not where
// those names say it is another's.
bool ClaimsItsNumber(const StatementBooking& r, qint32 rowPayee, qint32 rowAccount);
// A record changed since added to the bookings changed (NumberNow::Booking) or to those in doubt;
// of another transaction, to neither.
void AddChangedSince(const StatementBooking& r, qint32 rowPayee, qint32 rowAccount,
                     std::vector<StatementBooking>& changed, std::vector<StatementBooking>& inDoubt);
// What the row's status says of those in doubt: what each booking was and what its number holds.
QString NumberInDoubtText(const std::vector<StatementBooking>& inDoubt);

} // namespace mv
