#pragma once
// What the load's judgement found of each review row the books hold already (see
// rows_held_at_load.h), kept by the row's texts and place so a sort or a re-draw keeps it. The
// ticking of a row reads it here.
#include "data/transactions/statement_bookings_table.h"

#include <QString>

#include <vector>

namespace mv {

enum class HeldAtLoad {
    None,
    // Nothing of it is left to book: a tick is refused.
    Refused,
    // The user decides (the booking changed or voided since): a tick stands once the reason is
    // told, and the Post books the row without asking again.
    UserDecides,
};

struct RowHeldAtLoad {
    HeldAtLoad kind = HeldAtLoad::None;
    QString why;
};

struct HeldAtLoadMark {
    HeldAtLoad kind = HeldAtLoad::None;
    QString why;
    QString acct, id;                      // the name the record gives its statement transaction
    std::vector<StatementBooking> changed; // the bookings told that the suite's user changed since
};

void ForgetHeldAtLoadMarks();
// The rows of one statement transaction judged so.
void MarkRowsHeldAtLoad(const std::vector<int>& rows, HeldAtLoadMark mark);
// The judgement of the review row, posted or not (nullptr when it was not judged held).
const HeldAtLoadMark* HeldAtLoadMarkOf(int row);
// What the status bar says of a row left unticked by an edit that would have ticked it.
QString HeldAtLoadNotTickedText(const RowHeldAtLoad& held);

} // namespace mv
