/*
 * Points a grid at a cell, a column or the whole sheet through its Row and Col properties, then
 * reads or sets a property there or fires an action. Row or Col of -1 stands for all rows or
 * columns, and block mode stretches a setting over the block. Many helpers leave Row and Col where
 * they put them, so a caller that relies on its own position must set it again afterwards. The
 * column type and column lock helpers share one block routine. The rest sizes combo boxes in
 * twips, turns Tab into other keys and copies to the clipboard.
 */
#include "ui/toolkit/spread_helpers.h"
#include "ui/toolkit/grid_services.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/number_entry.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPalette>

#include <functional>

namespace mv {

using vb::SpreadGrid;

namespace {
// Twips added to the measured text width; at 15 twips to the pixel this is 34 pixels.
constexpr int kComboMargin = 510;

// Sets something on every cell of one column (a column of 0 or less: nothing) through a
// block of the whole column.
void OnColumn(SpreadGrid& grid, int col, const std::function<void()>& set) {
    if (col <= 0) return;
    grid.SetRow(-1);
    grid.SetCol(col);
    grid.SetCol2(col);
    // Block mode has to be on while set() runs, or the setting would not reach the whole block. It
    // goes off again so that later settings do not spread over the column.
    grid.SetBlockMode(true);
    set();
    grid.SetBlockMode(false);
}
} // namespace

// The action takes its target from Row and Col, so both are set first.
void SetSpreadActiveCell(SpreadGrid& grid, int col, int row) {
    grid.SetRow(row);
    grid.SetCol(col);
    grid.SetAction(vb::SS_ACTION_ACTIVE_CELL);
}

// Reads without moving the grid's Row and Col, which is why a const grid will do. A variant left
// unset gives an empty text.
QString GetSpreadText(const SpreadGrid& grid, int col, int row) {
    QVariant v;
    grid.GetText(col, row, v);
    return v.toString();
}

// Gives 0 for an empty cell, an invalid formula or a value that does not parse, so a caller cannot
// tell these from a real zero. Moves Row and Col to the cell.
double GetSpreadCellValue(SpreadGrid& grid, int col, int row) {
    grid.SetRow(row);
    grid.SetCol(col);
    QString text = grid.Text();
    if (text.isEmpty()) return 0.0;
    QString value = grid.Value();
    if (text.startsWith('=') && !grid.IsFormulaValid(text)) return 0.0;
    bool ok = false;
    double d = value.trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

// Selects the list entry whose trimmed text equals the cell's trimmed text, case included. With no
// match the first entry (0) is selected.
void SetSpreadComboCurSel(SpreadGrid& grid, int col, int row) {
    grid.SetRow(row);
    grid.SetCol(col);
    QVariant v;
    GetSpreadCellVar(grid, col, row, v);
    QString text = v.toString().trimmed();
    int found = 0;
    for (int i = 0; i < grid.TypeComboBoxCount(); ++i) {
        // The index picks the entry that TypeComboBoxString then reads.
        grid.SetTypeComboBoxIndex(i);
        if (grid.TypeComboBoxString().trimmed() == text) {
            found = i;
            break;
        }
    }
    grid.SetTypeComboBoxCurSel(found);
}

void SetColTypeFloat(SpreadGrid& grid, int col, bool separator, int decimalPlaces) {
    OnColumn(grid, col, [&] {
        grid.SetCellType(vb::CellTypeFloat);
        grid.SetTypeFloatDecimalPlaces(decimalPlaces);
        grid.SetTypeFloatMin("-2000000009.99");
        grid.SetTypeFloatMax("2000000009.99");
        grid.SetTypeFloatSeparator(separator);
        grid.SetAllowUserFormulas(true);
    });
}

// The limits are written month, day, year: "12312079" is 31 December 2079.
void SetColTypeDate(SpreadGrid& grid, int col) {
    OnColumn(grid, col, [&] {
        grid.SetCellType(vb::CellTypeDate);
        // The dates the books' packed dates hold.
        grid.SetTypeDateMin("01011980");
        grid.SetTypeDateMax("12312079");
    });
}

static void SetColType(SpreadGrid& grid, int col, int type) {
    OnColumn(grid, col, [&] { grid.SetCellType(type); });
}

void SetColTypeInteger(SpreadGrid& grid, int col) {
    SetColType(grid, col, vb::CellTypeInteger);
}
void SetColTypeStatic(SpreadGrid& grid, int col) {
    SetColType(grid, col, vb::CellTypeStaticText);
}
void SetColTypeEdit(SpreadGrid& grid, int col) {
    SetColType(grid, col, vb::CellTypeEdit);
}

// Row and Col of -1 together address the whole sheet.
void LockSpread(SpreadGrid& grid) {
    grid.SetRow(-1);
    grid.SetCol(-1);
    grid.SetBlockMode(true);
    grid.SetLock(true);
    grid.SetBlockMode(false);
}

void LockSpreadCol(SpreadGrid& grid, int col) {
    OnColumn(grid, col, [&] { grid.SetLock(true); });
}

void LockSpreadCell(SpreadGrid& grid, int col, int row) {
    // A -1 here would mean every row or column and lock far more than one cell.
    if (col <= 0 || row <= 0) return;
    grid.SetRow(row);
    grid.SetRow2(row);
    grid.SetCol(col);
    grid.SetCol2(col);
    grid.SetBlockMode(false);
    grid.SetLock(true);
    grid.SetBlockMode(false);
}

// Static text counts as read-only even when the cell is not locked. Row and Col stay on the cell.
bool IsSpreadCellReadOnly(SpreadGrid& grid, int col, int row) {
    grid.SetCol(col);
    grid.SetRow(row);
    return grid.Lock() || grid.CellType() == vb::CellTypeStaticText;
}

QColor Spread3DLightColor() {
    // The palette is asked only when a QApplication exists; without one, as in a console run, a
    // fixed light grey is used.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QApplication::palette().color(QPalette::Midlight);
    return QColor(0xE3, 0xE3, 0xE3);
}

void ShadeSpread(SpreadGrid& grid) {
    grid.SetBlockMode(true);
    grid.SetRow(-1);
    grid.SetCol(-1);
    grid.SetBackColor(Spread3DLightColor());
    grid.SetBlockMode(false);
}

void ShadeSpreadCol(SpreadGrid& grid, int col) {
    if (col < 1) return;
    grid.SetBlockMode(true);
    grid.SetRow(-1);
    grid.SetCol(col);
    grid.SetCol2(col);
    grid.SetBackColor(Spread3DLightColor());
    grid.SetBlockMode(false);
}

void ShadeSpreadCell(SpreadGrid& grid, int col, int row) {
    // Keeps out headers (0) and the -1 that would shade whole rows or columns.
    if (col < 1 || row < 1) return;
    grid.SetRow(row);
    grid.SetCol(col);
    grid.SetBackColor(Spread3DLightColor());
}

// Makes col the first of three sort keys and sorts whole rows. With keys 3, 5, 7, a sort on 4
// gives 4, 3, 5 and drops 7. A second call for 4 without a given order keeps the keys and flips
// ascending to descending.
void SortSpreadOnCol(SpreadGrid& grid, int col, int order) {
    // Slot 0 is a filler, so that the subscripts match the grid's key numbers 1 to 3.
    int keys[4] = {0, grid.SortKey(1), grid.SortKey(2), grid.SortKey(3)};
    int orders[4] = {0, grid.SortKeyOrder(1), grid.SortKeyOrder(2), grid.SortKeyOrder(3)};
    bool given = order == vb::SortOrderAscending || order == vb::SortOrderDescending;
    if (keys[1] == col) {
        orders[1] =
            given ? order
                  : (orders[1] == vb::SortOrderAscending ? vb::SortOrderDescending : vb::SortOrderAscending);
    } else {
        // Shifted from the back; moving key 1 first would overwrite key 2 before it was saved.
        keys[3] = keys[2], orders[3] = orders[2];
        keys[2] = keys[1], orders[2] = orders[1];
        keys[1] = col;
        orders[1] = given ? order : vb::SortOrderAscending;
    }
    grid.SetRow(-1);
    grid.SetCol(-1);
    grid.SetSortBy(vb::SortByRow);
    for (int i = 1; i <= 3; ++i) {
        grid.SetSortKey(i, keys[i]);
        grid.SetSortKeyOrder(i, orders[i]);
    }
    grid.SetAction(vb::SS_ACTION_SORT);
}

void PrintSpread(SpreadGrid& grid, const QString& abortMessage) {
    InstallGridServices();
    grid.SetPrintAbortMsg(abortMessage);
    grid.SetAction(vb::SS_ACTION_SMARTPRINT);
}

// Only ever widens. A text of 100 pixels is 1500 twips, with the margin 2010; a box of 120 pixels
// (1800 twips) grows to 134 pixels.
void FitComboToText(QComboBox& combo) {
    int textTwips = QFontMetrics(combo.font()).horizontalAdvance(combo.currentText()) * vb::TwipsPerPixel;
    if (textTwips + kComboMargin > combo.width() * vb::TwipsPerPixel) {
        combo.resize((textTwips + kComboMargin + vb::TwipsPerPixel - 1) / vb::TwipsPerPixel, combo.height());
        // The wider box may now overlap its neighbours, so it goes on top of them.
        combo.raise();
    }
}

// Asks the user when the grid cannot give the column's position: Retry asks the grid again, Abort
// leaves the box as it is, and Ignore goes on with whatever width came back, used only if above 0.
void SetComboWidthToCol(QComboBox& combo, SpreadGrid& grid, int col) {
    int x = 0, y = 0, width = 0, height = 0;
    for (;;) {
        if (grid.GetCellPos(col, 0, x, y, width, height)) break;
        int answer = vb::MsgBox("Error:" + vb::Str(vb::errInvalidPropertyValue) + " " +
                                    vb::ErrorDescription(vb::errInvalidPropertyValue) +
                                    "\r\nError setting width of combo box to " + vb::Str(width) +
                                    " for column " + vb::Str(col),
                                vb::vbAbortRetryIgnore, ProgramTitle());
        if (answer == vb::vbRetry) continue;
        if (answer == vb::vbAbort) return;
        break;
    }
    if (width > 0) combo.resize(width / vb::TwipsPerPixel, combo.height());
}

void TabKeyToEnter(qint32 keyData, int shift, bool& cancel) {
    if (shift != 0 && shift != 1) return;
    // Set before the next test, so key releases and repeats are swallowed too and the Tab never
    // moves the focus.
    cancel = true;
    // Bit 31 (the sign) marks a key release and bit 30 a key that was already down; only the first
    // press sends a key.
    if (keyData < 0 || (keyData & 0x40000000)) return;
    Hooks().sendKeys(shift == 0 ? "{Enter}" : "{LEFT}");
}

bool SpreadHasSelection(const SpreadGrid& grid) {
    if (grid.OperationMode() == 0 || grid.OperationMode() == 1) return grid.IsBlockSelected();
    // In the other modes one selected item does not count as a selection; it takes two or more.
    return grid.SelModeSelCount() > 1;
}

// Cancel leaves the clipboard as it was, since it is cleared only after OK. Without a selection
// the whole grid from cell 1,1 is selected for the copy and deselected afterwards.
void CopySpreadToClipboard(SpreadGrid& grid) {
    bool selected = SpreadHasSelection(grid);
    QString prompt = QString("Copy") + (selected ? " selected text" : "") + " to Clipboard?";
    if (vb::MsgBox(prompt, vb::vbOKCancel | vb::vbQuestion, ProgramTitle()) != vb::vbOK) return;
    HourglassOn();
    ClipboardClear();
    // The grid copies through the toolkit's clipboard hook.
    auto previous = grid.onClipboardText;
    grid.onClipboardText = [](const QString& t) { ClipboardSetText(t); };
    if (!selected) {
        grid.SetRow(1);
        grid.SetRow2(grid.MaxRows());
        grid.SetCol(1);
        grid.SetCol2(grid.MaxCols());
        grid.SetAction(vb::SS_ACTION_SELECT_BLOCK);
    }
    grid.SetAction(vb::SS_ACTION_CLIPBOARD_COPY);
    if (!selected) grid.SetAction(vb::SS_ACTION_DESELECT_BLOCK);
    grid.onClipboardText = previous;
    HourglassOff();
}

// Removes each separator wherever it stands: with "," the text "1,234,567" becomes "1234567". The
// text is not checked to be a number.
QString StripThousands(const QString& text) {
    QString sep = Hooks().thousandSeparator();
    if (sep.isEmpty()) return text;
    QString out = text;
    out.remove(sep);
    return out;
}

void CopyWithoutThousands(const QString& text) {
    ClipboardClear();
    ClipboardSetText(StripThousands(text));
}

} // namespace mv
