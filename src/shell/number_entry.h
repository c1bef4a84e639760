#pragma once
// Typed amounts and single spreadsheet-grid cells.
#include "platform/grid/spread_grid.h"
#include "shell/alerts.h"

#include <QString>
#include <QVariant>

namespace mv {

// The leading number of a text (blanks, tabs and line feeds skipped; sign, digits, one
// decimal point, exponent E or D; &H and &O whole numbers); 0 when there is none.
double LeadingNumber(const QString& text);

// A typed amount: "$1,234.50", "(45.00)", "7%". 0 for a text that is no number, after the
// "Invalid number" message when the text starts like a number.
double ValEdit(const QString& text);

// Writes a cell through Col, Row and Text; a refused text offers Abort, Retry or Ignore.
// Done when written; Ignored or Aborted as the user answered (the caller stops on Aborted).
TrapOutcome PutSpreadText(vb::SpreadGrid& grid, int col, int row, const QVariant& value);

// The grid's GetText of one cell.
bool GetSpreadCellVar(const vb::SpreadGrid& grid, int col, int row, QVariant& value);

// Makes a cell the active one (and focuses a shown grid); rows and columns from 1.
void GotoSpreadCell(vb::SpreadGrid& grid, int col, int row);
// Bold or plain text in one cell (-1 for a whole row or column).
void SetSpreadCellBold(vb::SpreadGrid& grid, int col, int row, bool bold);

} // namespace mv
