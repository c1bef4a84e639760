#pragma once
// Whether a booking recorded whole for another statement transaction of a row's account and day,
// under a name this load does not hold, is that other transaction's: neither the row nor a part of
// it. The load, a tick and the Post's unit all ask it through the possible parts of a row.
#include "data/transactions/statement_bookings_table.h"

#include <QString>

#include <functional>

namespace mv::booked {

struct RunTrn;

// `r` the record of the booking, `key` the row's key (texts and place), `bookedWhole` whether the
// bookings recorded for r's transaction make up its whole as they stand. Of another amount, booked
// whole, from a statement that cannot be the row's own download given again (another first day and
// date, or none given: a corrected amount, its texts too, comes only from the same download), it is
// another transaction's where either:
// - its transaction is beyond the row's whole: nothing books beyond its whole;
// - its texts, as both statements give them in one form, differ from the row's at any place.
// A booking nobody recorded, or recorded under the row's own names, is never judged here.
bool WholeOfAnotherTransaction(const RunTrn& trn, const QString& key, const StatementBooking& r,
                               const std::function<bool()>& bookedWhole);

} // namespace mv::booked
