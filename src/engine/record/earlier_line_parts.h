#pragma once
// What a booking recorded for another statement transaction can be of the transaction an earlier
// version's kept line stands for. Such a line carries no FITID, place or statement's date, so the
// bookings of its day are judged by what the record says of them; the Post's count of possible
// parts asks it.
#include "data/transactions/statement_bookings_table.h"
#include "engine/record/statement_trn_account.h"

#include <cstddef>

namespace mv {

// Whether `r`, held and recorded for another statement transaction, is that transaction's own
// whole and no part of `t`, the transaction an earlier version's whole kept line (of `rowCount`
// rows) stands for: recorded whole under its own FITID at an amount of its own. A booking recorded
// as a part of a whole (of one split since) may be a part of it still.
bool WholeOfAnotherFitIdBesideEarlierLine(const TrnIdentity& t, std::size_t rowCount, const StatementBooking& r);

} // namespace mv
