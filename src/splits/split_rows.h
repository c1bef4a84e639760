#pragma once
// What both split windows do to the review grid: the range of the rows made by the last
// split (remembered payees are not spread into it). A review row is duplicated by the engine
// (DuplicateReviewRow).
namespace mv {

// (first row, row count); (0, 0) forgets the last split.
void SetSplitRowRange(int firstRow, int rowCount);
// first row <= row < first row + row count.
bool InSplitRowRange(int row);
int SplitRowFirst();
int SplitRowCount();

} // namespace mv
