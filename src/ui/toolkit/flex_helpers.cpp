/*
 * Does the everyday work on flexible grids: fitting and hiding columns, copying, drawing lines,
 * totalling, printing, exporting, moving cell texts, and keeping sort orders and widths between
 * sessions. Many helpers act through the grid's own current cell and selection and leave them
 * moved, so a caller that needs the old selection must keep it. What counts as hidden comes from
 * the shared cell tests, so hiding columns and writing text agree on it. Text exports are built
 * whole in memory, encoded as Windows-1252 and then written in one go.
 */
#include "ui/toolkit/flex_helpers.h"
#include "ui/toolkit/flex_cells.h"
#include "ui/toolkit/grid_services.h"
#include "ui/toolkit/list_grid.h"

#include "platform/files/own_file.h"
#include "platform/files/shared_file.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/number_entry.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QApplication>
#include <QFileInfo>
#include <QPalette>

#include <cmath>
#include <vector>

namespace mv {

using vb::FlexGrid;

QByteArray ToWindows1252(const QString& text) {
    // Index i holds the character of byte 0x80 + i. A 0 marks a byte without a character, which
    // the search below skips.
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        char16_t u = c.unicode();
        // In these two ranges the Unicode value and the Windows-1252 byte are the same, so no
        // lookup is needed.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        // A character without a byte becomes a question mark. The loop runs over UTF-16 units, so
        // a character made of a surrogate pair gives two.
        char b = '?';
        for (int i = 0; i < 32; ++i)
            if (high[i] && high[i] == u) b = char(0x80 + i);
        out += b;
    }
    return out;
}

void AutoSizeFlexCol(FlexGrid& grid, int col) {
    // A width of 0 is how HideFlexCols hides a column, so such a column is given some width before
    // it is fitted.
    if (grid.ColWidth(col) == 0) grid.SetColWidth(col, 10);
    grid.SetAutoSizeMode(0); // column widths
    grid.AutoSize(col, col, false, 0);
    // Leaves a tenth of spare room beside the text: a fitted width of 1000 becomes 1100. Calling
    // this again fits afresh before adding it.
    grid.SetColWidth(col, int(std::lround(grid.ColWidth(col) * 1.1)));
}

bool FlexHasSelection(const FlexGrid& grid) {
    return grid.Row() != grid.RowSel() || grid.Col() != grid.ColSel();
}

void CopyFlexSelection(FlexGrid& grid) {
    bool selected = FlexHasSelection(grid);
    HourglassOn();
    ClipboardClear();
    int row = grid.Row(), col = grid.Col();
    // The clip text is taken from the selection, so without a selected block the current cell is
    // selected by itself and its text alone is copied.
    if (selected)
        grid.Select(grid.Row(), grid.Col(), grid.RowSel(), grid.ColSel());
    else
        grid.Select(row, col, row, col);
    ClipboardSetText(grid.Clip());
    if (!selected) grid.Select(row, col);
    HourglassOff();
}

void SelectAllFlex(FlexGrid& grid) {
    // Starts at row 0, so heading rows are included. The first column is 1 with exactly one fixed
    // column, otherwise 0.
    grid.Select(0, FirstFlexDataCol(grid.FixedCols()), grid.Rows() - 1, grid.Cols() - 1);
}

void GetFlexSelCols(const FlexGrid& grid, int& firstCol, int& lastCol) {
    // A current column of -1 stands for all columns but column 0.
    if (grid.Col() == -1) {
        firstCol = 1;
        lastCol = grid.Cols() - 1;
    } else {
        // The two are not put in order: after a drag to the left firstCol is the larger one.
        // HideFlexCols copes with that; other loops must allow for it.
        firstCol = grid.Col();
        lastCol = grid.ColSel();
    }
}

void GetFlexSelBlock(const FlexGrid& grid, int& firstRow, int& lastRow, int& firstCol, int& lastCol) {
    // Whichever way the block was dragged, first is never greater than last, so callers can simply
    // count upwards.
    firstRow = std::min(grid.Row(), grid.RowSel());
    lastRow = std::max(grid.Row(), grid.RowSel());
    firstCol = std::min(grid.Col(), grid.ColSel());
    lastCol = std::max(grid.Col(), grid.ColSel());
}

void HideFlexCols(FlexGrid& grid, int firstCol, int lastCol, bool hide) {
    grid.SetRedraw(false);
    if (firstCol < 0) firstCol = 0;
    // A negative limit means the grid's edge: -1 and -1 cover all columns.
    if (lastCol < 0) lastCol = grid.Cols() - 1;
    int step = lastCol < firstCol ? -1 : 1;
    // The test stands at the end so that lastCol itself is handled in both directions: from 5 to 3
    // the loop visits 5, 4 and 3.
    for (int c = firstCol;; c += step) {
        grid.SetCol(c);
        bool hidden = IsFlexColHidden(grid, c);
        if (hidden && !hide) {
            // A column may be hidden by its mark, by its width or by both, so the mark is cleared
            // and the width is then fitted. The width it had before hiding is not brought back.
            if (grid.ColHidden(c)) grid.SetColHidden(c, false);
            AutoSizeFlexCol(grid, c);
        } else if (!hidden && hide) {
            grid.SetColWidth(c, 0);
        }
        if (c == lastCol) break;
    }
    grid.SetRedraw(true);
}

void SetFlexBorderRight(FlexGrid& grid, int width) {
    grid.CellBorder(Qt::black, -1, -1, width, -1, -1, -1);
}
void SetFlexBorderBottom(FlexGrid& grid, int width) {
    grid.CellBorder(Qt::black, -1, -1, -1, width, -1, -1);
}
void SetFlexBorderTop(FlexGrid& grid, int width) {
    grid.CellBorder(Qt::black, -1, width, -1, -1, -1, -1);
}
void SetFlexBorderVertical(FlexGrid& grid, int width) {
    grid.CellBorder(Qt::black, -1, -1, -1, -1, width, -1);
}

// The model's border calls cannot fail, so the Abort/Retry/Ignore handling of the control
// has nothing to catch here.
static void LineFlexRow(FlexGrid& grid, int row, int firstCol, int lastCol, bool on, bool under) {
    // The fill style is repeat just for the border call and is set to single afterwards, whatever
    // it was before. The selection stays on the lined cells.
    grid.SetFillStyle(vb::flexFillRepeat);
    grid.Select(row, firstCol, row, lastCol);
    if (under)
        SetFlexBorderBottom(grid, on ? 1 : 0);
    else
        SetFlexBorderTop(grid, on ? 1 : 0);
    grid.SetFillStyle(vb::flexFillSingle);
}

void UnderlineFlexRow(FlexGrid& grid, int row, int firstCol, int lastCol, bool on) {
    LineFlexRow(grid, row, firstCol, lastCol, on, true);
}
void OverlineFlexRow(FlexGrid& grid, int row, int firstCol, int lastCol, bool on) {
    LineFlexRow(grid, row, firstCol, lastCol, on, false);
}

void ClearFlexUnderlines(FlexGrid& grid) {
    // Row 0 and column 0 are left out, so lines in the headings remain.
    for (int r = 1; r < grid.Rows(); ++r)
        UnderlineFlexRow(grid, r, 1, grid.Cols() - 1, false);
}

void OverlineFlexSubtotals(FlexGrid& grid, bool on) {
    for (int r = 1; r < grid.Rows(); ++r) {
        if (!grid.IsSubtotal(r)) continue;
        grid.SetRow(r);
        for (int c = 1; c < grid.Cols(); ++c) {
            grid.SetCol(c);
            // Only columns whose column data is 1 get the line, and only where the subtotal row
            // has text. Lining cell by cell leaves gaps over the empty ones.
            if (grid.ColData(c).toInt() == 1 && !grid.TextMatrix(r, c).isEmpty())
                OverlineFlexRow(grid, r, c, c, on);
        }
    }
}

void TotalFlexSelection(FlexGrid& grid, const QString& title) {
    int r1, r2, c1, c2;
    GetFlexSelBlock(grid, r1, r2, c1, c2);
    double total = 0;
    // Adds up the whole block, hidden rows and columns included. Without a selected block the
    // current cell is the total.
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            total += ValEdit(grid.TextMatrix(r, c));
    vb::MsgBox(title + " is " + vb::FormatFlexNumber(total, "#,###.00"), vb::vbOKOnly, title);
}

void PrintFlexGrid(FlexGrid& grid, const QString& docName) {
    InstallGridServices();
    PrintFlexList(grid, docName);
}

bool SaveFlexGridAs(const QString& path, FlexGrid& grid) {
    InstallGridServices();
    // Compared in lower case, so "List.CSV" is treated as comma text.
    QString ending = path.right(4).toLower();
    if (ending == ".txt") return grid.SaveGrid(path, vb::flexFileTabText, true);
    if (ending == ".csv") return grid.SaveGrid(path, vb::flexFileCommaText, true);
    if (ending == ".xls") {
        // The colours are kept to be put back after the save; meanwhile the three backgrounds
        // share one plain colour.
        QColor back = grid.BackColor(), fixedBack = grid.BackColorFixed(), selBack = grid.BackColorSel();
        // The palette belongs to the GUI application. Without one, as in a console program, white
        // is used.
        QColor window = qobject_cast<QApplication*>(QCoreApplication::instance())
                            ? QApplication::palette().color(QPalette::Base)
                            : QColor(Qt::white);
        grid.SetBackColor(window);
        grid.SetBackColorFixed(grid.BackColor());
        grid.SetBackColorSel(grid.BackColor());
        int fixedCols = grid.FixedCols();
        // The workbook is saved with at most one fixed column. A grid with 3 goes to 1 for the
        // save and back to 3 afterwards, whether or not the save succeeded.
        if (fixedCols >= 2) grid.SetFixedCols(1);
        bool ok = grid.SaveGrid(path, vb::flexFileExcel, true);
        if (fixedCols > 1) grid.SetFixedCols(fixedCols);
        grid.SetBackColor(back);
        grid.SetBackColorSel(selBack);
        grid.SetBackColorFixed(fixedBack);
        return ok;
    }
    // Another ending, such as .prn, gets unquoted text with blanks between the columns.
    WriteFlexText(path, grid);
    return true;
}

void WriteFlexText(const QString& path, const FlexGrid& grid) {
    HourglassOn();
    QString ending = path.right(3);
    QString quote, sep = " ";
    bool csv = false;
    if (ending.compare("CSV", Qt::CaseInsensitive) == 0)
        quote = "\"", sep = ",", csv = true;
    else if (ending.compare("txt", Qt::CaseInsensitive) == 0)
        quote = "\"", sep = "\t";
    QString out;
    int first = FirstFlexDataCol(grid.FixedCols());
    for (int r = 0; r < grid.Rows(); ++r) {
        if (IsFlexRowHidden(grid, r)) continue;
        QString line;
        bool any = false;
        for (int c = first; c < grid.Cols(); ++c) {
            if (IsFlexColHidden(grid, c)) continue;
            // The separator depends on a cell having been written, not on the column number, so
            // hidden columns leave no empty fields: with the middle of three columns hidden, a
            // line holds one separator.
            if (any) line += sep;
            QString text = grid.TextMatrix(r, c);
            // Comma text is opened by spreadsheets: statement texts stay texts there.
            if (csv) text = vb::SpreadsheetSafeText(text);
            // A quote inside a quoted field is doubled, so readers keep the field whole.
            if (!quote.isEmpty()) text.replace(quote, quote + quote);
            line += quote + text + quote;
            any = true;
        }
        out += line + "\r\n";
    }
    // Written whole through a temporary file, so a failure never leaves a truncated file.
    // Never through a link planted where others may write: the box then names it and its owner.
    QByteArray bytes = ToWindows1252(out);
    QString why;
    if (!files::WriteWholeFile(path, bytes, &why)) {
        HourglassOff();
        const QString planted = files::PlantedFileRefusal(path);
        // A refused link or a folder that cannot be written to is reported as permission denied,
        // other failures as a path or file access error.
        int number = !planted.isEmpty() || !QFileInfo(QFileInfo(path).absolutePath()).isWritable()
                         ? vb::errPermissionDenied
                         : vb::errPathFileAccess;
        vb::MsgBox(vb::ErrorDescription(number) + "Writing file:\r\n     " + path +
                       (planted.isEmpty() ? QString() : "\r\n\r\n" + planted),
                   vb::vbOKOnly);
        return;
    }
    HourglassOff();
}

void CopyFlexColumn(const FlexGrid& source, FlexGrid& target, int sourceCol, int targetCol,
                    int sourceFirstRow, int targetFirstRow) {
    // The target only grows, so its further rows and columns survive the copy.
    if (target.Rows() < source.Rows()) target.SetRows(source.Rows());
    if (target.Cols() < targetCol + 1) target.SetCols(targetCol + 1);
    for (int i = sourceFirstRow; i < source.Rows(); ++i) {
        // Shifts the rows by the difference of the two starts. From source row 1 to target row 3
        // with 10 rows in both, row 7 lands on 9, and rows 8 and 9 are dropped.
        int t = i + targetFirstRow - sourceFirstRow;
        // Rows past the target's end are dropped rather than written out of range.
        if (t < 0 || t >= target.Rows()) continue;
        target.SetTextMatrix(t, targetCol, source.TextMatrix(i, sourceCol));
    }
}

void TransposeFlexGrid(const FlexGrid& source, FlexGrid& target) {
    // Source and target must be different grids: resizing comes first and would change the source
    // before it is read. Three rows by five columns become five by three.
    target.SetRows(source.Cols());
    target.SetCols(source.Rows());
    for (int r = 0; r < source.Rows(); ++r)
        for (int c = 0; c < source.Cols(); ++c)
            target.SetTextMatrix(c, r, source.TextMatrix(r, c));
}

void SwapFlexCells(FlexGrid& grid, int row1, int col1, int row2, int col2) {
    int lastRow = grid.Rows() - 1, lastCol = grid.Cols() - 1;
    // One position outside the grid cancels the whole swap, so no text is lost halfway. In an
    // empty grid the last row or column is -1, and every position fails.
    if (row1 < 0 || row1 > lastRow || row2 < 0 || row2 > lastRow || col1 < 0 || col1 > lastCol || col2 < 0 ||
        col2 > lastCol)
        return;
    QString a = grid.TextMatrix(row1, col1);
    grid.SetTextMatrix(row1, col1, grid.TextMatrix(row2, col2));
    grid.SetTextMatrix(row2, col2, a);
}

// Toggles the direction. Numeric types use 3 for ascending and 4 for descending, the others 1 and
// 2. A numeric column at 3 goes to 4 and then back to 3; an unsorted one, at 0, starts ascending.
int NextFlexSortOrder(int currentSort, int dataType) {
    bool numeric = dataType >= 2 && dataType <= 5;
    bool ascending = currentSort == 1 || currentSort == 3;
    if (ascending) return numeric ? 4 : 2;
    return numeric ? 3 : 1;
}

int NearestVisibleFlexRow(const FlexGrid& grid, int row) {
    if (grid.Rows() == 0) return 0;
    // Looks downwards first, then upwards. With rows 4 to 9 of 10 hidden, row 6 leads to row 3. A
    // negative row is skipped up to 0.
    for (int r = row; r < grid.Rows(); ++r)
        if (r >= 0 && !grid.RowHidden(r)) return r;
    for (int r = std::min(row, grid.Rows() - 1); r >= 1; --r)
        if (!grid.RowHidden(r)) return r;
    // The upward search stops at row 1, so row 0 is the answer when nothing else is visible.
    return 0;
}

bool LoadFlexLayout(const QString& section, FlexGrid& grid, int firstCol, int lastCol) {
    bool sorted = false;
    std::vector<int> widths;
    bool apply = false;
    for (int c = firstCol; c <= lastCol; ++c) {
        // Keys count from 1: column 0 is stored under ColWidth1 and ColSort1.
        QString key = QString::number(c + 1);
        int width = int(LeadingNumber(Hooks().readQMWinIni(section, "ColWidth" + key)));
        int sort = int(LeadingNumber(Hooks().readQMWinIni(section, "ColSort" + key)));
        if (sort >= 1 && sort <= 7) {
            // Columns are sorted one after another from left to right, so the sort of the
            // rightmost stored column runs last.
            grid.SetColSort(c, sort);
            grid.SetRow(grid.FixedRows());
            grid.SetRowSel(grid.FixedRows());
            grid.SetCol(c);
            grid.Sort(sort);
            sorted = true;
        }
        widths.push_back(width);
        // One width above 100 is enough to apply them all, small ones and zeros included: 0, 50
        // and 1200 are applied, while 0, 50 and 90 leave the grid's widths alone.
        if (width > 100) apply = true;
    }
    if (apply)
        for (int c = firstCol; c <= lastCol; ++c)
            grid.SetColWidth(c, widths[size_t(c - firstCol)]);
    return sorted;
}

void SaveFlexLayout(const QString& section, const FlexGrid& grid, int firstCol, int lastCol) {
    for (short c = short(firstCol); c <= lastCol; ++c) {
        QString key = QString::number(c + 1);
        // The keys must stay the same as those LoadFlexLayout builds. A hidden column's width of 0
        // is stored too.
        Hooks().writeQMWinIni(section, "ColWidth" + key, vb::Str(grid.ColWidth(c)));
        Hooks().writeQMWinIni(section, "ColSort" + key, vb::Str(grid.ColSort(c)));
    }
}

} // namespace mv
