#pragma once
// The Select Account list: the driver that keeps the account list table current, narrows the
// account index to the qualifier filter and runs the Select Account window pass by pass
// until the user picks an account or cancels; the filling of the window's grid, the symbol
// prompt, and the select-security sort with its extreme lot. Its entry points are declared in
// act_list_entry.h.
#include "accounts/select/act_list_entry.h"
#include "accounts/select/act_list_table.h"
#include "ui/toolkit/window_fwd.h"

#include <QString>

#include <vector>

namespace mv {

class frmActList;

// One pass: fills the window from the table for list[1..count], shows it modally and turns
// its answer into a number: an account number, 0, or -1 Qualifier, -2 Symbol, -3 Refresh.
qint32 RunActList(const ActListTableT& table, const std::vector<qint32>& list, qint32 count, qint32& position,
                  const QString& title, QString& symbol, short& sortMethod);
// Fills the window's grid for one pass (rows, italics, hidden rows, the symbol filter, the
// select-security sort and the starting row); RunActList then shows it.
void FillActListWindow(frmActList& window, const ActListTableT& table, const std::vector<qint32>& list,
                       qint32 count, qint32& position, const QString& title, const QString& symbol,
                       short& sortMethod);
// Brings the table up to date for a selection: a build, the rows of accounts added since,
// or the balance columns of a new month.
void UpdateActListTable();
// The Enter Symbol dialog on the symbol: OK stores the new one.
bool AskSymbol(QString& symbol);
// Sorts the grid by the method; a hidden starting row gives way to the extreme lot.
void SortActListbyMethod(vb::FlexGrid& grid, short method, qint32& position);
// The visible data row with the smallest (1) or largest (-1) value of the column; 0 when none.
qint32 FindExtremeRow(const vb::FlexGrid& grid, int column, int direction);
double CellSortValue(const vb::FlexGrid& grid, int row, int column);

// The filtered list of the qualifier in force (tests and the split sell read it).
const std::vector<qint32>& QualifiedActList();
// Forgets the driver's state (tests).
void ResetActListDriver();

// A caller of the window under test can see it while it is shown (nullptr otherwise).
frmActList* ShownActList();

} // namespace mv
