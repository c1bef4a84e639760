/*
 * Decides which rows and columns count as shown and goes to a cell, scrolling only when it is out
 * of view.
 */
#include "ui/toolkit/flex_cells.h"

namespace mv {

using vb::FlexGrid;

bool IsFlexColHidden(const FlexGrid& grid, int col) {
    // A width of 15 still counts as hidden, 16 as shown; row heights follow the same limit.
    return grid.ColWidth(col) <= 15 || grid.ColHidden(col);
}
bool IsFlexRowHidden(const FlexGrid& grid, int row) {
    return grid.RowHeight(row) < 16 || grid.RowHidden(row);
}
int FirstFlexDataCol(int fixedCols) {
    return fixedCols == 1 ? 1 : 0;
}
QString FlexCellText(const FlexGrid& grid, int col, int row) {
    return grid.TextMatrix(row, col);
}

void GotoFlexCell(FlexGrid& grid, int col, int row) {
    grid.SetRow(row);
    grid.SetCol(col);
    grid.SetFocus();
    if (!grid.RowIsVisible(row)) grid.SetTopRow(row);
    if (!grid.ColIsVisible(col)) grid.SetLeftCol(col);
}

} // namespace mv
