#pragma once
// Stateless procedures through which windows copy, hide, total, print, save, sort and mark
// their flexible grids, and keep a grid's column widths and sorts in QMWIN.INI. Which cells
// are shown, and going to one, are in flex_cells.h.
#include "platform/grid/flex_grid.h"

#include <QColor>
#include <QString>

namespace mv {

void AutoSizeFlexCol(vb::FlexGrid& grid, int col);
void CopyFlexSelection(vb::FlexGrid& grid);
bool FlexHasSelection(const vb::FlexGrid& grid);
void SelectAllFlex(vb::FlexGrid& grid);
void GetFlexSelCols(const vb::FlexGrid& grid, int& firstCol, int& lastCol);
void GetFlexSelBlock(const vb::FlexGrid& grid, int& firstRow, int& lastRow, int& firstCol, int& lastCol);
void HideFlexCols(vb::FlexGrid& grid, int firstCol, int lastCol, bool hide);
void UnderlineFlexRow(vb::FlexGrid& grid, int row, int firstCol, int lastCol, bool on);
void OverlineFlexRow(vb::FlexGrid& grid, int row, int firstCol, int lastCol, bool on);
void SetFlexBorderRight(vb::FlexGrid& grid, int width);
void SetFlexBorderBottom(vb::FlexGrid& grid, int width);
void SetFlexBorderTop(vb::FlexGrid& grid, int width);
void SetFlexBorderVertical(vb::FlexGrid& grid, int width);
void ClearFlexUnderlines(vb::FlexGrid& grid);
void OverlineFlexSubtotals(vb::FlexGrid& grid, bool on);
void TotalFlexSelection(vb::FlexGrid& grid, const QString& title);
void PrintFlexGrid(vb::FlexGrid& grid, const QString& docName);
// Saves by the path's extension; false (LastError of the grid) when the grid's own save fails.
bool SaveFlexGridAs(const QString& path, vb::FlexGrid& grid);
void WriteFlexText(const QString& path, const vb::FlexGrid& grid);
void CopyFlexColumn(const vb::FlexGrid& source, vb::FlexGrid& target, int sourceCol, int targetCol,
                    int sourceFirstRow, int targetFirstRow);
void TransposeFlexGrid(const vb::FlexGrid& source, vb::FlexGrid& target);
void SwapFlexCells(vb::FlexGrid& grid, int row1, int col1, int row2, int col2);
int NextFlexSortOrder(int currentSort, int dataType);
int NearestVisibleFlexRow(const vb::FlexGrid& grid, int row);
bool LoadFlexLayout(const QString& section, vb::FlexGrid& grid, int firstCol, int lastCol);
void SaveFlexLayout(const QString& section, const vb::FlexGrid& grid, int firstCol, int lastCol);

// Windows-1252 bytes of a text ("?" for characters the code page lacks).
QByteArray ToWindows1252(const QString& text);

} // namespace mv
