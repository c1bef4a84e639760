#pragma once
// What both split windows do to the review grid: the range of the rows made by the last
// split (remembered payees are not spread into it) and the duplication of a review row.
namespace mv {

// (first row, row count); (0, 0) forgets the last split.
void SetSplitRowRange(int firstRow, int rowCount);
// first row <= row < first row + row count.
bool InSplitRowRange(int row);
int SplitRowFirst();
int SplitRowCount();

// Inserts a row at r that copies row r (now r + 1): per column 1 to the last, the cell type,
// text, colours, font name, size (whole points), bold and italic.
void DuplicateReviewRow(int r);

// The engine's split hooks: the range, and the two split windows.
void InstallSplitHooks();

} // namespace mv
