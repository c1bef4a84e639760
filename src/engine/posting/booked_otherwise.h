#pragma once
// A statement transaction a posting run found in the books already (another user's or another
// copy's post) is shown as matched with what booked it; what this user had made ready for it
// (the lots a sale sells, the account, a memo typed) may differ from what the books hold, and
// the box of refused rows says how, so that nothing typed is dropped without a word.
#include <QString>

#include <vector>

namespace mv {

// After the run's matching: for each statement transaction of the rows, matched now with the
// existing rows that book it, how the books hold it otherwise than its review rows show ("" when
// they hold what the rows show, or when they are not matched).
QString BookedOtherwiseText(const std::vector<int>& rows);
// The same for every statement transaction the run found booked: added to the reason of its
// first refused row.
void TellBookedOtherwise(const std::vector<int>& foundRows);

} // namespace mv
