#pragma once
// Find and replace over a flexible grid with the Replace dialog: one call is the whole
// conversation (Find Next, Replace, Replace All) until the user cancels or the search ends.
#include "platform/grid/flex_grid.h"
#include "shell/alerts.h"
#include "ui/toolkit/find_grid.h"

#include <QString>

#include <vector>

namespace mv {

// The cell text with the first occurrence of the search text (any case) replaced.
QString ReplaceFirstOccurrence(const QString& cellText, const QString& searchText, const QString& replaceText);
// Writes one cell of the grid.
void SetFlexCellText(vb::FlexGrid& grid, int row, int col, const QString& text);

// The conversation. The state's texts, history, flags and range are updated in place;
// changed becomes true once a cell was changed (never cleared here). Returns Aborted when an
// error box was answered Abort (the caller stops), else Done. count (when given) receives the
// number of cells replaced.
TrapOutcome ReplaceInFlex(vb::FlexGrid& grid, FlexSearchState& state, QString& replaceText,
                          std::vector<QString>& replaceHistory, const QString& caption, bool& changed,
                          bool skipHidden, int* count = nullptr);

} // namespace mv
