#pragma once
// The Select Account list: the driver that keeps the account list table current, narrows the
// account index to the qualifier filter and runs the Select Account window pass by pass
// until the user picks an account or cancels; the filling of the window's grid, the symbol
// test and filter, the symbol prompt, and the select-security sort with its extreme lot.
#include "accounts/select/act_list_table.h"
#include "ui/toolkit/window_fwd.h"

#include <QString>

#include <vector>

namespace mv {

class frmActList;

// Select-security methods: 0 none, 1 FIFO, 2 LIFO, 3 Min Gain, 4 Max Gain, 5 Number of Shares.
// "Select Account", no symbol, no method.
qint32 SelectAct(qint32& position, const QString& text);
// position in: the index position to start at, or 0 to start at the text (or at the current
// account when the text is blank); out: the answer. The chosen account is left in CurAct.
qint32 SelectActwithTitle(qint32& position, const QString& text, QString& symbol, short& sortMethod,
                          const QString& title);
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
// Whether a row of an included format holds the symbol (word list or bracketed pattern).
bool ActListHasSymbol(const vb::FlexGrid& grid, const QString& symbol, bool includeSold);
// Hides the rows whose Sym/id cell does not match the pattern (when usePattern), and those the
// format or the view leave out.
void FilterActList(vb::FlexGrid& grid, const QString& pattern, bool usePattern, bool includeSold);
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
