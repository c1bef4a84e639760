#pragma once
// A merger as a statement gives it: one day's shares of one security out for no cash and shares
// of another in, rows next to each other (the shares out may be lines Split Sell put on lots).
// Its rows book together or not at all.
#include <QString>

namespace mv {

// The rows of the merger the review row is part of: `first` to `last` (shown rows); false when
// the row is no part of one.
bool MergerRowsOf(int row, int& first, int& last);
// Why the row of a merger may not be posted now, in words: another of its rows is neither
// booked nor to be posted with it (its own reason named). "" when every part goes or went.
QString MergerPartLeftOut(int row);

} // namespace mv
