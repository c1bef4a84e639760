#pragma once
// Review rows whose statement transaction the books hold otherwise than a Post of it could book
// plainly, told at the load rather than by the Post's box after its question: held whole (under
// another of its names too, or in another year's books), a booking the suite's user changed or
// voided since, a newer statement's amount. Such a row comes up unticked with the reason in the
// status bar; ticking it, or an edit that would tick it, says why at once. The judgement reads
// the record once for the whole load.
#include "engine/record/held_at_load_marks.h"

#include <QString>

#include <set>

namespace mv {

// After the load's matching: each unposted, unmatched statement transaction judged, its rows
// unticked and told where the books hold it so. Forgets the judgement of the last load first.
void JudgeRowsHeldAtLoad();
// The same for the statement transactions of these rows alone (their pairs in the books gone since
// the load), the judgement of the others kept.
void JudgeRowsHeldAtLoad(const std::set<int>& rows);
void ForgetRowsHeldAtLoad();
// The tick reads the books: where they were written since the existing grid was read, the
// statement transaction of a review row the load judged held is judged again by what they hold
// now (a booking deleted or given another's number since holds nothing of it; what a Post's check
// asks about, and a copy among kept rows, stay asked). A Yes the user gave keeps while the row is held for the same reason.
// True when the judgement is another now (the load's note of the row is then taken back, and a
// new one made where it is held still).
bool JudgeRowHeldAtLoadAgain(int row);
// The judgement of the review row's statement transaction (None when it was not judged held).
RowHeldAtLoad RowHeldAtLoadOf(int row);
// The user ticked a row the user decides on: its question asked (once; No the default), true
// when the tick stands (Yes, or asked before).
bool HeldAtLoadAsked(int row);
// The tick stands: the bookings its question named are the user's decided, and the Post does not
// ask about them again. The status text to show.
QString HeldAtLoadTicked(int row);

} // namespace mv
