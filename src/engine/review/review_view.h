#pragma once
// How the two grids of the main window look and follow the user: the highlight of the active
// row (and of its matched partner), hiding matched rows, locking the cells of a row, the
// Payee# and Acct# columns, the posting month, the Investment Statement pane's captions,
// subtotals of like rows, the total of a selection and the pop-up menu's enabled items.
// Everything works on the engine's grid models; the window shows them through the hooks.
#include <QColor>
#include <QString>

#include <array>
#include <functional>

namespace vb {
class SpreadGrid;
}

namespace mv {

// What this module asks of the main window. Unset hooks do nothing.
struct ReviewViewHooksSet {
    // The in-grid payee and account boxes enabled (unmatched row) or disabled.
    std::function<void(bool enabled)> enableRowCombos;
    // The Month menu: the check mark of fiscal month m (1 to 12).
    std::function<void(int month, bool checked)> checkMonthItem;
    // One caption of the statement pane (index 2 to 12).
    std::function<void(int index, const QString& caption)> setStmtLabel;
    // The main window's Software Update Reminder check, saved by the window.
    std::function<void(bool checked)> setUpdateReminderCheck;
    // The Split Transaction window on the active review row, shown modally.
    std::function<void(const QString& amount, const QString& qty)> showSplitWindow;
    // The register's short caption of the deposit column (unset or empty: "Dep").
    std::function<QString()> depositCaption;
};
ReviewViewHooksSet& ReviewViewHooks();
void ResetReviewViewHooks();

QColor HighlightColor(); // yellow

// ---- Highlight
void HiliteNewRow(int row);
void HiliteExistingRow(int existingRow);
void SetHighlightedNewRow(int row);
void SetHighlightedExistingRow(int existingRow);
int HighlightedNewRow();
int HighlightedExistingRow();
void UnHiliteNewRow(int row);
void UnHiliteExistingRow(int existingRow);
void PaintNewRow(int row, const QColor& colour);
void PaintExistingRow(int existingRow, const QColor& colour);

// ---- Rows and columns
void ViewMatched(bool show);
// Matched row: boxes disabled, columns 19 to 38 locked. Unmatched: boxes enabled and, with
// editing allowed, the row unlocked except the amount cell it does not use.
void SetRowEditState(int row, bool allowEdit);
void LockReviewCols(int row, bool lock);
void LockTrnCell(int row, int col, bool lock);
void ShowPayNoColumn(bool shown);
void ShowActNoColumn(bool shown);

// ---- Month: wraps 0 to 12 and 13 to 1 (the caller's value too), moves the check mark and
// sets the current and the posting month.
void SelectMonth(int& month);

// ---- The Software Update Reminder check of the main window (set and saved).
void SetUpdateReminderMenu(bool checked);

// ---- Split of the active review row ("Matched transactions cannot be split.").
void SplitTrnRow(const QString& amount, const QString& qty);

// ---- Investment Statement pane
// The eleven captions of a review row (index 2 to 12; all empty for a row of 0 or less).
std::array<QString, 13> BrokerStmtCaptions(int row);
void ShowBrokerStmt(int row);
// The captions last shown.
const std::array<QString, 13>& ShownBrokerStmt();

// ---- Subtotals and totals
bool IsDepositIdRow(const vb::SpreadGrid& grid, int row);
// The message of a subtotal around the active row; "" with an empty grid.
QString SubtotalText(vb::SpreadGrid& grid, int row, bool bySymbol, bool idMode);
void SubtotalTrn(vb::SpreadGrid& grid, int row, bool bySymbol, bool idMode);
// The Total message over the grid's block: one column, or the first and the last column.
// Hidden rows are skipped, the first row of the block too.
QString TotalText(vb::SpreadGrid& grid, int col1, int row1, int col2, int row2);

struct GridPopupState {
    bool total = false;
    bool sort = false;
    bool split = false;
};
GridPopupState SetGridPopupMenu(const vb::SpreadGrid& grid);

// Resets the module state (tests).
void ResetReviewView();

} // namespace mv
