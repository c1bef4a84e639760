#pragma once
// The Transaction Summary of the loaded statement: per transaction code how many of the
// statement's rows carry it and for how much (from the broker), how many of them are posted
// and for how much, and what is left; a subtotal after each group of codes, a grand total,
// and below it the reconcile lines that take the journal account's balance in the books to
// the statement's own balance. The grid lives in the window frmMVSum.
#include "engine/record/trn_audit.h"
#include "ui/toolkit/window_fwd.h"

#include <QString>

namespace mv {

class frmMVSum;

// Code indexes of the summary rows 1 to 17, in display order, and the break table of the
// four groups (the group number rises after the row equal to its entry).
extern const int kSummaryCodeOrder[18];
extern const int kSummaryGroupBreaks[4];

// The window, loaded on first access; nullptr when it is not loaded (Loaded).
frmMVSum* SummaryForm();
frmMVSum* SummaryFormIfLoaded();
void UnloadSummaryForm();
// flexMVSum of the loaded window.
vb::FlexGrid& SummaryGrid();

// Builds title, grid and reconcile lines in the window without showing it; false when the
// user chose Abort in an error box.
bool FillTrnSummary(const TrnCodeStatsSet& stats, const QString& broker, const QString& dateRange);
// Builds and shows the window modally; returns when it is closed.
void ViewTrnSummary(const TrnCodeStatsSet& stats, const QString& broker, const QString& dateRange);
// Removes and rebuilds the subtotal rows and the Total row of the summary rows.
void SubtotalTrnSummary();
// Appends the reconcile lines below the Total row (the last row of the grid).
void ViewTrnReconcile(const QString& stmtBalAmt);
// After a row has landed at a position: the row joins the group of the row below it and the
// subtotals are rebuilt.
void MoveSummaryRow(int position);
// Fills the Move Row After submenu with the rows above the Total row.
void SetMoveRowMenu();
int GetLastSummaryRow();
void SetLastSummaryRow(int row);

// The engine's entry: the statement period and the broker text of the first review row,
// then the summary of the engine's per-code statistics.
QString TrnSummaryDateRange();
void ViewTransSummary();

// The engine's and the posting's summary hooks.
void InstallTrnSummaryHooks();

} // namespace mv
