#pragma once
// A flexible grid's cells as a user sees them: which rows and columns are shown, where the
// data starts, a cell's text, and going to a cell. The printing and the exports lean on these.
#include "platform/grid/flex_grid.h"

#include <QString>

namespace mv {

bool IsFlexColHidden(const vb::FlexGrid& grid, int col);
bool IsFlexRowHidden(const vb::FlexGrid& grid, int row);
int FirstFlexDataCol(int fixedCols);
QString FlexCellText(const vb::FlexGrid& grid, int col, int row);
void GotoFlexCell(vb::FlexGrid& grid, int col, int row);

} // namespace mv
