#pragma once
// Shared chores of the windows that drive a spreadsheet grid: the active cell, cell reads,
// column types with their limits, locks and shading, bold, sorting on a column, printing,
// the clipboard, in-grid combo box widths and Tab as Enter.
#include "platform/grid/spread_grid.h"
#include "shell/number_entry.h"

#include <QString>

class QComboBox;

namespace mv {

void SetSpreadActiveCell(vb::SpreadGrid& grid, int col, int row);
QString GetSpreadText(const vb::SpreadGrid& grid, int col, int row);
double GetSpreadCellValue(vb::SpreadGrid& grid, int col, int row);
void SetSpreadComboCurSel(vb::SpreadGrid& grid, int col, int row);

void SetColTypeFloat(vb::SpreadGrid& grid, int col, bool separator, int decimalPlaces);
void SetColTypeDate(vb::SpreadGrid& grid, int col);
void SetColTypeInteger(vb::SpreadGrid& grid, int col);
void SetColTypeStatic(vb::SpreadGrid& grid, int col);
void SetColTypeEdit(vb::SpreadGrid& grid, int col);

void LockSpread(vb::SpreadGrid& grid);
void LockSpreadCol(vb::SpreadGrid& grid, int col);
void LockSpreadCell(vb::SpreadGrid& grid, int col, int row);
bool IsSpreadCellReadOnly(vb::SpreadGrid& grid, int col, int row);

// The 3-D light system colour the shading uses.
QColor Spread3DLightColor();
void ShadeSpread(vb::SpreadGrid& grid);
void ShadeSpreadCol(vb::SpreadGrid& grid, int col);
void ShadeSpreadCell(vb::SpreadGrid& grid, int col, int row);

// order 1 ascending, 2 descending, anything else toggles or defaults.
void SortSpreadOnCol(vb::SpreadGrid& grid, int col, int order);
void PrintSpread(vb::SpreadGrid& grid, const QString& abortMessage);

// Combo box widths, in twips as the windows reckon them (15 per pixel).
void FitComboToText(QComboBox& combo);
void SetComboWidthToCol(QComboBox& combo, vb::SpreadGrid& grid, int col);

// Tab as Enter, Shift+Tab as Left; keyData is the keystroke's message flags.
void TabKeyToEnter(qint32 keyData, int shift, bool& cancel);

bool SpreadHasSelection(const vb::SpreadGrid& grid);
void CopySpreadToClipboard(vb::SpreadGrid& grid);
QString StripThousands(const QString& text);
void CopyWithoutThousands(const QString& text);

} // namespace mv
