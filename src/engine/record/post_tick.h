#pragma once
// The review row's Post tick as an edit sets it.

namespace mv {

// Ticks the row to post when it is valid and not matched, else unticks it; a row the load found
// held is ticked only by the user's own click (told why on the status bar).
void SetPostCheck(int row);

} // namespace mv
