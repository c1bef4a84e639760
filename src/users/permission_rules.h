#pragma once
// The rules the user editor applies after a permission box was changed: a row's View, Add,
// Change, Delete and All boxes keep each other consistent, and a group heading's boxes follow
// (and lead) the rows of its group. A cell that is unchecked and holds "*" is partial: some,
// not all, of what it sums up is granted.
#include "platform/grid/flex_grid.h"

namespace mv {

bool IsPartial(const vb::FlexGrid& g, int row, int col);
// The box of (row, target) from the boxes of the cells: partial when some are granted and
// some not, checked when all present are granted, unchecked otherwise. No box: unchanged.
void SummaryCell(vb::FlexGrid& g, int row, int target, const std::vector<std::pair<int, int>>& cells);
// The rules after the box of (row, col) became `state` (checked or unchecked), for the user
// whose block starts at `first`.
void ApplyPermissionEdit(vb::FlexGrid& g, int first, int row, int col, int state);
// Shows the outline to a level (headings of that level and above; -1 every row).
void ShowOutlineLevel(vb::FlexGrid& g, int level);

} // namespace mv
