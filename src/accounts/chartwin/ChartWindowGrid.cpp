// The chart window's grid: its rows, layout, keys and grid events.
#include "accounts/chartwin/ChartWindowBase.h"

#include "accounts/chart/report_sections.h"
#include "accounts/chartwin/chart_keys.h"
#include "accounts/chartwin/chart_window_parts.h"
#include "data/accounts/account_classes.h"
#include "data/accounts/account_index.h"
#include "engine/rows/trn_engine.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/date_texts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "ui/toolkit/FrmCustomizeToolbar.h"
#include "ui/toolkit/spread_helpers.h"
#include "ui/toolkit/toolkit_hooks.h"
#include "users/user_profiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <cmath>

namespace mv {

// ---------------------------------------------------------------- grid

namespace {
// One flag for the whole program, not one per window: holding the timer holds it for every chart
// window at once.
bool g_gridTimerHeld = false;
} // namespace

// Releasing the hold does not start a timer. A fill requested while held stays marked in
// m_gridTimerPending until FireGridTimer runs or StartGridTimer is called again.
void ChartWindowBase::HoldGridTimer(bool held) {
    g_gridTimerHeld = held;
}

// Puts off the grid fill by 100 ms. Starting a running timer restarts its wait, so a burst of
// requests ends in one fill after the last of them.
void ChartWindowBase::StartGridTimer() {
    m_gridTimerPending = true;
    Timer1->setInterval(100);
    if (!g_gridTimerHeld) Timer1->start();
}

// The stop makes the repeating timer act once. A call with nothing pending does nothing, so this
// may also be called directly to bring a waiting fill forward.
void ChartWindowBase::FireGridTimer() {
    Timer1->stop();
    if (!m_gridTimerPending) return;
    // Cleared before the fill, so a request made while the grid is being filled is kept and not
    // wiped out afterwards.
    m_gridTimerPending = false;
    grdShowData();
}

// Rebuilds the grid from the tree and the checked View item. Item 2 lists the accounts under the
// root whatever is selected; otherwise a selected category or account shows that category, and a
// higher folder shows either its accounts (item 1) or its child folders (item 3). The fill methods
// write from m_filledRows on, and everything after them relies on that count.
void ChartWindowBase::grdShowData() {
    HourglassOn();
    grdAcct.SetReDraw(false);
    SetSpreadCellBold(grdAcct, grdAcct.ActiveCol(), grdAcct.ActiveRow(), false);
    grdAcct.SetMaxRows(0);
    // Row numbers from the old contents mean nothing now. Without this reset, MoveGridHilite would
    // take the same row number for the row already highlighted and leave the new one unpainted.
    HighlightedRow = 0;
    m_filledRows = 0;
    m_gridEntries.clear();
    // Every view lists each chart row at most once.
    grdAcct.SetMaxRows(std::max<qint32>(ChartCount(Chart()), 1));
    const QString month =
        QString(5, QLatin1Char(' ')) + QStringLiteral("For current month: ") + FiscalMonthAbbr(CurMonthNo - 1);
    const QString contents = QStringLiteral("       Contents of: ");
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (mnuViewAccounts[2]->isChecked()) {
        QTreeWidgetItem* root = tvwCOA->Node(1);
        lblCOA[4]->setText(contents + (root ? root->text(0) : QString()) + month);
        if (root) ShowFolderAccounts(root);
    } else if (node) {
        const int level = SelectedLevel();
        if (level > 4) {
            // After this message the method still runs to its end with no rows filled, so
            // redrawing and the hourglass are restored.
            vb::MsgBox(QStringLiteral("Invalid level in grdShowData"));
        } else if (level == 3 || level == 4) {
            // A level 4 node is an account, so its parent category is shown: picking an account
            // lists it together with its neighbours.
            QTreeWidgetItem* category = level == 3 ? node : node->parent();
            lblCOA[4]->setText(contents + (category ? category->text(0) : QString()) + month);
            grdAcct.SetCellRaw(1, 0, QStringLiteral("Account Name"));
            if (category) ShowCategoryAccounts(category);
        } else {
            lblCOA[4]->setText(contents + node->text(0) + month);
            if (mnuViewAccounts[1]->isChecked()) {
                ShowFolderAccounts(node);
            } else if (mnuViewAccounts[3]->isChecked()) {
                ShowChildFolders(node);
                // Levels 3 and up were dealt with above, so the level picks the kind of the
                // children: the root at level 0 lists classes, and a group at level 2 lists
                // categories.
                static const char* names[] = {"Class", "Group", "Category"};
                grdAcct.SetCellRaw(1, 0, QString::fromLatin1(names[level]) + QStringLiteral(" Name"));
            } else {
                vb::MsgBox(QStringLiteral("Invalid for View accounts for Grid Show Data"));
            }
        }
    }
    // Drops the spare rows, including the extra one ShowChildFolders asks for. With nothing filled
    // the grid ends up with no rows.
    grdAcct.SetMaxRows(m_filledRows);
    // What the user may not see is not in the grid at all, so copy, print, find and export
    // cannot reach it.
    for (int col = 1; col <= kGridCols; ++col) {
        // Blanking comes after the fill and covers all filled rows, so the fill methods can write
        // each column without checking rights themselves.
        if (!ColumnDenied(col)) continue;
        for (int r = 1; r <= m_filledRows; ++r)
            grdAcct.SetCellRaw(col, r, QString());
    }
    // In edit mode only the columns that are worked out or belong elsewhere are shaded: number,
    // current balance, tax form, class, group, category and qualifier. Otherwise the whole grid
    // is.
    if (PropertiesEditable()) {
        for (int col : {2, 4, 7, 9, 10, 11, 12})
            ShadeSpreadCol(grdAcct, col);
    } else {
        for (int col = 1; col <= kGridCols; ++col)
            ShadeSpreadCol(grdAcct, col);
    }
    grdAcct.SetReDraw(true);
    HourglassOff();
    GridRowsReplaced();
}

// Remembers which chart entry stood at position p when the grid was filled, so that a later change
// of the chart can be noticed. The key is the chart position and not the grid row, so sorting
// needs no new notes. Types above 4 are stored as 4: an entry of type 6 is noted, and later
// compared, as 4.
void ChartWindowBase::NoteGridEntry(qint32 p, const QString& name) {
    const COAIdxArrays& c = Chart();
    if (p < 1 || p > ChartCount(c)) return;
    m_gridEntries.insert(p, GridEntry{c.Group_No[size_t(p)], std::min<int>(c.Group_Type[size_t(p)], 4), name});
}

// The title row, a row past the filled ones and a row whose position was never noted all give a
// default GridEntry.
ChartWindowBase::GridEntry ChartWindowBase::GridRowEntry(long row) const {
    if (row < 1 || row > m_filledRows) return {};
    return m_gridEntries.value(qint32(grdAcct.RowData(int(row)).toLongLong()));
}

// Compares the chart as it is now with the note taken at the fill. If position 12 was noted for
// entry 340 and an insertion has since moved another entry there, the numbers differ and the
// answer is false. The name is not compared, so a rename alone does not count as a change.
bool ChartWindowBase::GridRowHoldsItsEntry(long row) const {
    if (row < 1 || row > m_filledRows) return false;
    const qint32 p = qint32(grdAcct.RowData(int(row)).toLongLong());
    const COAIdxArrays& c = Chart();
    const auto it = m_gridEntries.constFind(p);
    if (it == m_gridEntries.constEnd() || p < 1 || p > ChartCount(c)) return false;
    return c.Group_No[size_t(p)] == it->groupNo && std::min<int>(c.Group_Type[size_t(p)], 4) == it->type;
}

// Stops at the first row that no longer matches. A grid with no filled rows gives true.
bool ChartWindowBase::GridRowsHoldTheirEntries() const {
    for (long r = 1; r <= m_filledRows; ++r)
        if (!GridRowHoldsItsEntry(r)) return false;
    return true;
}

// Finds an entry again by number and type, which still works after a refill or sort has moved it
// to another row. It reads the present chart through each row's position, not the notes. An entry
// of type 0 stands for none, and 0 is returned for that as well as for an entry not in the grid.
long ChartWindowBase::GridRowOfEntry(const GridEntry& entry) const {
    if (entry.type == 0) return 0;
    const COAIdxArrays& c = Chart();
    for (long r = 1; r <= m_filledRows; ++r) {
        const qint32 p = qint32(grdAcct.RowData(int(r)).toLongLong());
        if (p >= 1 && p <= ChartCount(c) && c.Group_No[size_t(p)] == entry.groupNo &&
            std::min<int>(c.Group_Type[size_t(p)], 4) == entry.type)
            return r;
    }
    return 0;
}

// Walks down depth first until it meets a category, whose key begins with "C_", and lets
// ShowCategoryAccounts add its rows. The rows therefore come in tree order. The node passed in
// must lie above the categories, because only its children are tested.
void ChartWindowBase::ShowFolderAccounts(QTreeWidgetItem* node) {
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        if (KeyPrefix(ChartTree::Key(child)) != QLatin1String("C_"))
            ShowFolderAccounts(child);
        else
            ShowCategoryAccounts(child);
    }
}

// Appends one row per account after the rows already filled, so calls for several categories
// follow on from each other. Class and group names come from the category's parents in the tree,
// the other values from the chart arrays and the account's own record.
void ChartWindowBase::ShowCategoryAccounts(QTreeWidgetItem* category) {
    const COAIdxArrays& c = Chart();
    QTreeWidgetItem* group = category->parent();
    QTreeWidgetItem* cls = group ? group->parent() : nullptr;
    const QString className = cls ? cls->text(0) : QString();
    const QString groupName = group ? group->text(0) : QString();
    const QString categoryName = category->text(0);
    int r = m_filledRows;
    // For cells that have no meaning for income and expense accounts: emptied, closed to typing
    // and shaded.
    auto blankLocked = [this](int col, int row) {
        grdAcct.SetCellRaw(col, row, QString());
        LockSpreadCell(grdAcct, col, row);
        ShadeSpreadCell(grdAcct, col, row);
    };
    for (int i = 0; i < category->childCount(); ++i) {
        QTreeWidgetItem* child = category->child(i);
        ++r;
        // Growing here keeps the writes inside the grid even if the size set beforehand proves too
        // small.
        if (r > grdAcct.MaxRows()) grdAcct.SetMaxRows(r);
        const long p = NodePosition(child);
        // Chart positions start at 1. The test against the array size must come before p is used
        // as an index below.
        if (p < 1 || size_t(p) >= c.Group_No.size()) continue;
        const AccountInfo& a = Data.Account(c.Group_No[size_t(p)]);
        const bool incExp = IsIncExpCode(c.Account_Code[size_t(p)]);
        const qint16 tax = c.Tax_Code[size_t(p)];
        grdAcct.SetRowData(r, qlonglong(p));
        NoteGridEntry(qint32(p), child->text(0));
        grdAcct.SetCellRaw(1, r, child->text(0));
        const bool editable = PropertiesEditable();
        if (editable) {
            // The grid model has no italic face: an inactive account's name shows in grey.
            if (IsRowInactive(qint32(p))) {
                // With block mode off, the column and row set next name a single cell, so the
                // colour stays on this account's name.
                grdAcct.SetBlockMode(false);
                grdAcct.SetCol(1);
                grdAcct.SetRow(r);
                grdAcct.SetForeColor(QColor(90, 90, 90));
            }
            grdLockUnlessEditable(PropEditFlags.Name, 1, r);
        }
        grdAcct.SetCellRaw(2, r, QString::number(c.Group_No[size_t(p)]));
        if (incExp) {
            blankLocked(3, r);
        } else {
            grdAcct.SetCellRaw(3, r, Num(a.startBalance / 100));
            if (editable) grdLockUnlessEditable(CanEditStartBal(), 3, r);
        }
        // Money is kept in hundredths, so balances, payment, cost, tax basis and proceeds are
        // divided by 100: a stored 12300 is shown as 123. Price and quantity go in undivided.
        grdAcct.SetCellRaw(4, r, Num(a.currentBalance / 100));
        grdAcct.SetCellRaw(5, r, incExp ? QString() : FormatText(FormatNames, a.formatType));
        grdAcct.SetCellRaw(6, r, SafeTaxDesc(tax, TaxCodes));
        grdAcct.SetCellRaw(7, r, SafeTaxForm(tax, TaxCodes));
        // The section shown in column 8 is held in the chart's Pass array.
        grdAcct.SetCellRaw(8, r, SafeSection(c.Pass[size_t(p)]));
        grdAcct.SetCellRaw(9, r, className);
        grdAcct.SetCellRaw(10, r, groupName);
        grdAcct.SetCellRaw(11, r, categoryName);
        grdAcct.SetCellRaw(12, r, QualifierOfActName(child->text(0)));
        grdAcct.SetCellRaw(13, r, a.activeFrom);
        grdAcct.SetCellRaw(14, r, a.activeTo);
        // Payment is the one column from 15 to 25 that income and expense accounts keep, which is
        // why 18 is missing from the column lists below.
        grdAcct.SetCellRaw(18, r, Num(a.payment / 100));
        if (editable) {
            grdLockUnlessEditable(PropEditFlags.TaxCode, 6, r);
            grdLockUnlessEditable(PropEditFlags.Section, 8, r);
            if (incExp)
                blankLocked(5, r);
            else
                grdLockUnlessEditable(PropEditFlags.Format, 5, r);
            grdLockUnlessEditable(PropEditFlags.ActiveFrom, 13, r);
            grdLockUnlessEditable(PropEditFlags.ActiveTo, 14, r);
            grdLockUnlessEditable(PropEditFlags.Info, 18, r);
            if (!incExp)
                for (int col : {15, 16, 17, 19, 20, 21, 22, 23, 24, 25})
                    grdLockUnlessEditable(PropEditFlags.Info, col, r);
        }
        // Done whether or not the grid can be edited, so these columns stay empty for income and
        // expense accounts in both modes.
        if (incExp) {
            for (int col : {15, 16, 17, 19, 20, 21, 22, 23, 24, 25})
                blankLocked(col, r);
        } else {
            grdAcct.SetCellRaw(15, r, Num(a.price));
            grdAcct.SetCellRaw(16, r, DateRaw(a.evalDate));
            grdAcct.SetCellRaw(17, r, QString::number(a.lastCheckNo));
            grdAcct.SetCellRaw(19, r, DateRaw(a.dateAcquired));
            grdAcct.SetCellRaw(20, r, Num(a.costBasis / 100));
            grdAcct.SetCellRaw(21, r, Num(a.taxBasis / 100));
            grdAcct.SetCellRaw(22, r, Num(a.qty));
            grdAcct.SetCellRaw(23, r, DateRaw(a.dateSold));
            grdAcct.SetCellRaw(24, r, Num(a.proceeds / 100));
            grdAcct.SetCellRaw(25, r, a.description);
        }
    }
    // Hands the count on: the next category starts below this row, and grdShowData trims the grid
    // to it.
    m_filledRows = r;
}

// One row for each direct child of the node, with no accounts from further down. Only the name and
// the format, tax and section columns are filled, since balances and dates belong to accounts.
void ChartWindowBase::ShowChildFolders(QTreeWidgetItem* node) {
    const COAIdxArrays& c = Chart();
    grdAcct.SetMaxRows(node->childCount() + 1);
    int i = 0;
    for (; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        const long p = NodePosition(child);
        const int row = i + 1;
        // The position and name are set before the range test, so a folder without a valid chart
        // position still gets its name and has the rest left blank.
        grdAcct.SetRowData(row, qlonglong(p));
        NoteGridEntry(qint32(p), child->text(0));
        grdAcct.SetCellRaw(1, row, child->text(0));
        if (p < 1 || size_t(p) >= c.Group_No.size()) continue;
        const qint16 tax = c.Tax_Code[size_t(p)];
        grdAcct.SetCellRaw(5, row, FormatText(FormatNames, Data.GroupFormat(c.Group_No[size_t(p)])));
        grdAcct.SetCellRaw(6, row, SafeTaxDesc(tax, TaxCodes));
        grdAcct.SetCellRaw(7, row, SafeTaxForm(tax, TaxCodes));
        grdAcct.SetCellRaw(8, row, SafeSection(c.Pass[size_t(p)]));
        if (PropertiesEditable()) {
            grdLockUnlessEditable(PropEditFlags.Name, 1, row);
            grdLockUnlessEditable(PropEditFlags.TaxCode, 6, row);
            grdLockUnlessEditable(PropEditFlags.Section, 8, row);
            if (IsIncExpCode(c.Account_Code[size_t(p)])) {
                grdAcct.SetCellRaw(5, row, QString());
                ShadeSpreadCell(grdAcct, 5, row);
            }
            grdLockUnlessEditable(PropEditFlags.Format, 5, row);
            // Active From and Active To hold nothing of a folder's own: a year chosen there
            // is offered to every account below it.
            grdLockUnlessEditable(PropEditFlags.ActiveFrom, 13, row);
            grdLockUnlessEditable(PropEditFlags.ActiveTo, 14, row);
        }
    }
    // Skipped children count too, so this is the number of children and zero for a folder without
    // any.
    m_filledRows = i;
}

// The name, both balances, the format and the two tax columns; the number in column 2 and
// everything from column 8 on start hidden.
bool ChartWindowBase::ShownByDefault(int col) const {
    return col == 1 || (col >= 3 && col <= 7);
}

// Sets the default widths and the headings. Each width is that of a sample text in the window's
// font, such as 26 times "A" for the name. Slot 0 is a filler so that the table can be indexed by
// column number.
void ChartWindowBase::SetGridColWidths() {
    struct Sample {
        int count;
        char ch;
    };
    static const Sample samples[26] = {
        {0, ' '},  {26, 'A'}, {5, '9'},  {15, '9'}, {15, '9'}, {28, 'a'}, {25, 'a'}, {9, 'a'},  {15, 'a'},
        {10, 'A'}, {26, 'A'}, {26, 'a'}, {20, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'},
        {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}, {11, 'a'}};
    const QFontMetrics fm(font());
    for (int k = 1; k <= kGridCols; ++k) {
        const double twips = fm.horizontalAdvance(QString(samples[k].count, QLatin1Char(samples[k].ch))) *
                             double(vb::TwipsPerPixel);
        // One width unit comes to 120 twips, because 144 / 1.2 = 120: a sample 3000 twips wide
        // gives 25, and GridTwipsOfWidth turns 25 back into 3000.
        const long w = long(vb::RoundHalfEven(twips / 144.0 * 1.2));
        // The sign carries visibility and the magnitude the width, so a column hidden by default
        // still has a width ready for when it is shown.
        DefaultColWidths[size_t(k)] = ShownByDefault(k) ? w : -w;
    }
    // Headings are the View menu captions without their ampersands, so those captions must be set
    // before this runs. The two headings assigned below must stay after the loop, which would
    // otherwise overwrite them.
    for (int k = 1; k <= kGridCols; ++k)
        ColHeadings[size_t(k)] = StripAmpersands(mnuViewDetailItems[size_t(k)]->text());
    ColHeadings[2] = QStringLiteral("No");
    // Names the current month, so it has to be built again when CurMonthNo changes.
    ColHeadings[4] = FiscalMonthAbbr(CurMonthNo - 1) + QStringLiteral(" Balance");
}

// Sets each column's cell type and then applies headings and widths through ApplyGridColumns, so
// ColHeadings and ColWidths must be filled beforehand.
void ChartWindowBase::SetGridColTypes() {
    SetColTypeEdit(grdAcct, 1);
    SetColTypeInteger(grdAcct, 2);
    LockSpreadCol(grdAcct, 2);
    SetColTypeFloat(grdAcct, 3, true, 2);
    SetColTypeFloat(grdAcct, 4, true, 2);
    LockSpreadCol(grdAcct, 4);
    SetColTypeStatic(grdAcct, 5);
    SetColTypeStatic(grdAcct, 7);
    for (int c = 9; c <= 14; ++c)
        SetColTypeStatic(grdAcct, c);
    for (int c : {15, 18, 20, 21, 22, 24})
        SetColTypeFloat(grdAcct, c, true, 2);
    SetColTypeFloat(grdAcct, 17, false, 0);
    for (int c : {16, 19, 23})
        SetColTypeDate(grdAcct, c);
    SetColTypeEdit(grdAcct, 25);
    // Names and descriptions are kept up to 255 characters: the editor takes as many.
    for (int c : {1, 25}) {
        // Row -1 stands for all rows, so the limit covers the whole column. Block mode is switched
        // off again so that later calls reach single cells.
        grdAcct.SetRow(-1);
        grdAcct.SetCol(c);
        grdAcct.SetCol2(c);
        grdAcct.SetBlockMode(true);
        grdAcct.SetTypeMaxEditLen(255);
        grdAcct.SetBlockMode(false);
    }
    ApplyGridColumns();
}

// Drops the sign that marks a hidden column: both 25 and -25 give 3000 twips.
long ChartWindowBase::GridTwipsOfWidth(long width) {
    return std::labs(width) * 120;
}

long ChartWindowBase::GridWidthOfCol(int col) const {
    return long(vb::RoundHalfEven(grdAcct.ColWidth(col) / 120.0));
}

// The check marks in the View detail menu decide what is shown; ColWidths only says how wide. Call
// it after changing either one or the headings.
void ChartWindowBase::ApplyGridColumns() {
    for (int k = 1; k <= kGridCols; ++k) {
        grdAcct.SetCellRaw(k, 0, ColHeadings[size_t(k)]);
        const bool shown = mnuViewDetailItems[size_t(k)]->isChecked();
        grdAcct.SetColWidth(k, shown ? GridTwipsOfWidth(ColWidths[size_t(k)]) : 0);
        // A stored width of 0 hides the column even when its menu item is checked.
        grdAcct.SetColHiddenAt(k, !shown || ColWidths[size_t(k)] == 0);
    }
    grdAcct.SetCellRaw(1, 0, QStringLiteral("Account Name"));
}

// These columns hold nothing for a folder. The menu checks and ColWidths are not changed here, so
// ApplyGridColumns brings the columns back.
void ChartWindowBase::HideFolderColumns() {
    for (int k : {2, 3, 4, 9, 10, 11, 12}) {
        grdAcct.SetColWidth(k, 0);
        grdAcct.SetColHiddenAt(k, true);
    }
}

// Caption n belongs to grid column n + 14 but to sort item n + 15, because the sort menu begins
// with an extra item for chart order. The tenth takes 0 as its access key: "&0 Proceeds" goes to
// column 24 and sort item 25.
void ChartWindowBase::SetALInfoCaptions() {
    static const char* names[] = {"",     "Price", "Entry Date", "Check No", "Payment", "Start Date",
                                  "Cost", "Tax",   "Qty",        "End Date", "Proceeds"};
    for (int n = 1; n <= 10; ++n) {
        const QString caption =
            QStringLiteral("&") + QString::number(n % 10) + QLatin1Char(' ') + QString::fromLatin1(names[n]);
        mnuProp[size_t(n + 14)]->setText(caption);
        mnuViewDetailItems[size_t(n + 14)]->setText(caption);
        mnuViewAcctsSortByItems[size_t(n + 15)]->setText(caption);
    }
}

// Item 1 restores chart order by filling the grid again. Every other item sorts the column one
// below its own number: item 4 sorts column 3.
void ChartWindowBase::SortGridBy(int item) {
    if (item == 1)
        grdShowData();
    else
        SortGridOnColumn(item - 1, 0);
}

// The bold cell and the active row's cell types are reset before the sort, while the row numbers
// still point at the right cells. Afterwards the highlight goes to whatever row is now active.
void ChartWindowBase::SortGridOnColumn(int column, int order) {
    SetSpreadCellBold(grdAcct, grdAcct.ActiveCol(), grdAcct.ActiveRow(), false);
    ResetRowCellTypes(grdAcct.ActiveRow());
    SortSpreadOnCol(grdAcct, column, order);
    MoveGridHilite(grdAcct.ActiveRow());
    GridRowsReplaced();
}

// Moves the current row. The title row, the row already current and a held row are ignored. The
// old row gets its plain cell types back before HighlightedRow changes, since its number is lost
// after that.
void ChartWindowBase::MoveGridHilite(long row) {
    if (row <= 0 || row == HighlightedRow || RowHeld(row)) return;
    ResetRowCellTypes(HighlightedRow);
    HighlightedRow = row;
    HiliteGridRow(row);
}

// Turns the format, tax, section and active-date cells of a row back into plain text. Row 0 is
// accepted and ignored, which is what HighlightedRow holds right after a fill.
void ChartWindowBase::ResetRowCellTypes(long row) {
    if (row <= 0) return;
    for (int col : {5, 8, 6, 13, 14}) {
        grdAcct.SetBlockMode(false);
        grdAcct.SetCol(col);
        grdAcct.SetRow(int(row));
        grdAcct.SetCellType(vb::CellTypeStaticText);
    }
}

// PaintedRow is the row that carries the yellow, kept apart from HighlightedRow, which a refill
// sets to 0. Passing row 0 just removes the highlight.
void ChartWindowBase::HiliteGridRow(long row) {
    if (PaintedRow > 0) grdAcctUnHiliteRow(PaintedRow);
    if (row > 0) SetRowBackColor(row, kYellow);
    PaintedRow = row;
}

// The colours from before the highlight are not saved but worked out again from the edit mode and
// the row's account. The range test matters because the painted row may lie beyond the end of a
// grid that has since been filled with fewer rows.
void ChartWindowBase::grdAcctUnHiliteRow(long row) {
    if (row <= 0 || row > grdAcct.MaxRows()) return;
    if (PropertiesEditable()) {
        SetRowBackColor(row, Qt::white);
        for (int col : {2, 4, 7, 9, 10, 11, 12})
            ShadeSpreadCell(grdAcct, col, int(row));
        // The row data is the chart position, and 0 or less means the row has none. It tells
        // whether this is an income or expense account, whose unused columns must be shaded again.
        const long p = grdAcct.RowData(int(row)).toLongLong();
        if (p > 0 && size_t(p) < Chart().Account_Code.size() && IsIncExpCode(Chart().Account_Code[size_t(p)]))
            for (int col : {15, 16, 17, 19, 20, 21, 22, 23, 24, 25})
                ShadeSpreadCell(grdAcct, col, int(row));
        return;
    }
    SetRowBackColor(row, ButtonFace());
    for (int col : {2, 4, 7, 9, 10, 11, 12, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25})
        ShadeSpreadCell(grdAcct, col, int(row));
}

// Leaves the grid's Row and Col on the last cell it visited, so callers must set their own before
// touching a cell. Cells that already have the colour are not set again.
void ChartWindowBase::SetRowBackColor(long row, const QColor& colour) {
    if (row <= 0 || row > grdAcct.MaxRows()) return;
    grdAcct.SetBlockMode(false);
    grdAcct.SetRow(int(row));
    for (int col = 1; col <= grdAcct.MaxCols(); ++col) {
        grdAcct.SetCol(col);
        if (grdAcct.BackColor() != colour) grdAcct.SetBackColor(colour);
    }
}

// ---------------------------------------------------------------- layout

void ChartWindowBase::ArrangeControls() {
    // A resize event can arrive before the controls have been built.
    if (!fraCOA) return;
    const int a = fraCOA->width();
    const int b = picSplit->width();
    const int c = 5;
    const int lineHeight = lblCOA[1]->sizeHint().height();
    // Room for a caption in bold (the label of the control that has the focus).
    auto boldWidth = [](QLabel* label) {
        QFont f = label->font();
        f.setBold(true);
        return QFontMetrics(f).horizontalAdvance(label->text()) + 12;
    };
    lblCOA[1]->setGeometry(8, 4, boldWidth(lblCOA[1]), lineHeight);
    lblCOA[2]->setGeometry(8, 4 + lineHeight, boldWidth(lblCOA[2]), lineHeight);
    // Tree and grid share this top, below two lines of labels, and the same height down to the
    // bottom margin. The max calls keep sizes from going negative in a very small window.
    const int e = 8 + 2 * lineHeight;
    const int d = fraCOA->height();
    linToolbar->setGeometry(0, 0, a, 2);
    const int treeLeft = 8;
    // SplitPercent is the tree's share of the width left after one and a half bar widths. With a
    // frame of 806 and a bar of 4 that is 800, so 25 percent gives a tree 200 wide and puts the
    // bar at 208.
    const int g = int(long(SplitPercent) * long(vb::RoundHalfEven(a - b - b / 2.0)) / 100);
    tvwCOA->setGeometry(treeLeft, e, std::max(0, g), std::max(0, d - e - c));
    // Stops the bar two margins short of the right edge, however large the percentage.
    const int h = std::min(int(vb::RoundHalfEven(treeLeft + g)), a - 2 * c);
    picSplit->setGeometry(h, 0, b, std::max(0, d - c));
    int m = h + b;
    int o = a - m - c;
    // With the bar at its rightmost place the grid would have no width left: it keeps 4c.
    if (o <= 0) {
        o = 4 * c;
        m -= 4 * c;
    }
    lblCOA[3]->setGeometry(c + m, 4, boldWidth(lblCOA[3]), lineHeight);
    lblCOA[4]->setGeometry(c + m, 4 + lineHeight, std::max(0, a - c - m), lineHeight);
    grdAcctView->setGeometry(m, e, o, std::max(0, d - e - c));
}

// Turns a dropped bar position into a whole percentage and lays the window out again. With a frame
// of 806, a bar of 6 and x at 206 from left 0, the position is 200 of 800, so SplitPercent becomes
// 25. Storing a share and not pixels lets the split follow later resizes.
void ChartWindowBase::MoveSplit(long left, double x) {
    const double b = picSplit->width();
    const long position = vb::CInt(x + double(left) - b);
    const double usable = fraCOA->width() - b;
    if (usable <= 0) return;
    SplitPercent = vb::CInt(double(position) / usable * 100.0);
    ArrangeControls();
}

// Scrolls the tree while something is dragged near it: up when y is in the upper half, down
// otherwise. y must be in the coordinates of the tree's parent, as geometry() is.
void ChartWindowBase::DragScroll(int labelIndex, int y) {
    const QRect tree = tvwCOA->geometry();
    const int direction = tree.top() + tree.height() / 2 > y ? -1 : 1;
    const long selected = tvwCOA->IndexOf(tvwCOA->currentItem());
    // Only a changed selection starts a new search; otherwise scrolling goes on from the
    // ScrollTarget that ScrollTreeTo left behind.
    if (selected != DragScrollState.LastIndex) {
        DragScrollState.ScanTarget = direction == -1 ? 1 : tvwCOA->NodeCount();
        DragScrollState.ScrollTarget = DragScrollState.ScanTarget;
        DragScrollState.LastIndex = selected;
        bool stopped = false;
        // Looks for the shown node farthest in the drag direction, starting at that end of the
        // list and working back to the selection. Multiplying by the direction lets one comparison
        // serve both ways. With node 10 of 40 selected and scrolling down, it tries 40, 39 and so
        // on, and gives up without scrolling if none above 10 is shown.
        while (direction * DragScrollState.LastIndex < direction * DragScrollState.ScanTarget) {
            if (tvwCOA->IsShown(tvwCOA->Node(int(DragScrollState.ScanTarget)))) {
                stopped = true;
                break;
            }
            DragScrollState.ScanTarget -= direction;
        }
        if (!stopped) return;
        DragScrollState.ScrollTarget = DragScrollState.ScanTarget;
    }
    ScrollTreeTo(DragScrollState.ScrollTarget, labelIndex, direction);
}

// Label 1 moves half a page and label 2 a single node. With 20 nodes visible and direction -1,
// target 15 becomes 5 for label 1, while target 3 becomes -7 and is held at 1. If the target does
// not change, as at either end, nothing scrolls.
void ChartWindowBase::ScrollTreeTo(long target, int labelIndex, int direction) {
    const long old = target;
    if (labelIndex == 1)
        target = long(vb::RoundHalfEven(tvwCOA->VisibleCount() * direction / 2.0 + double(target)));
    else if (labelIndex == 2)
        target += direction;
    if (target > 0)
        target = std::min<long>(target, tvwCOA->NodeCount());
    else
        target = 1;
    if (target == old) return;
    if (QTreeWidgetItem* node = tvwCOA->Node(int(target))) {
        tvwCOA->scrollToItem(node);
        tvwCOA->viewport()->update();
    }
    DragScrollState.ScrollTarget = target;
}

void ChartWindowBase::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ArrangeControls();
}

// ---------------------------------------------------------------- keys and grid events

void ChartWindowBase::TreeKeyDown(int& keyCode, int shift) {
    // Setting keyCode to 0 tells the caller that the key has been used. With Ctrl the two page
    // keys jump to the next or previous class; without it they are left alone for the tree.
    if (keyCode == 34 && shift == 2) {
        GotoNextClass(NodePosition(tvwCOA->currentItem()), 1);
        keyCode = 0;
    } else if (keyCode == 33 && shift == 2) {
        GotoNextClass(NodePosition(tvwCOA->currentItem()), -1);
        keyCode = 0;
    } else if (keyCode == 33 || keyCode == 34) {
        // the tree pages as usual
    } else if (keyCode == 93) {
        ShowChartPopupMenu();
        keyCode = 0;
    } else {
        Form_KeyDown(keyCode, shift);
    }
}

// Takes the keys that tree and grid have in common, after each has handled its own. The test for
// Ctrl is exact, so Ctrl together with Shift does not count. Keys not listed go on to
// KeyDownPrintForm.
void ChartWindowBase::Form_KeyDown(int& keyCode, int shift) {
    const bool ctrl = shift == 2;
    switch (keyCode) {
    case 107:
        if (ctrl) {
            ExpandChart();
            tvwCOA->setFocus();
            m_treeActive = true;
        }
        return;
    case 109:
        if (ctrl) CollapseChart();
        return;
    case 48:
        if (ctrl) {
            if (QTreeWidgetItem* root = tvwCOA->Node(1)) tvwCOA->setCurrentItem(root);
            tvwCOA->setFocus();
            m_treeActive = true;
            keyCode = 0;
        }
        return;
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
        if (ctrl) {
            // Codes 49 to 53 become classes 0 to 4, the same range as the items of the Go to
            // submenu.
            GotoClass(keyCode - 49);
            keyCode = 0;
        }
        return;
    default:
        KeyDownPrintForm(keyCode, shift);
        return;
    }
}

void ChartWindowBase::grdAcct_Click(int, int row) {
    MoveGridHilite(row);
}

// Keeps the View menu in step when a column is dragged open or shut. Opening a hidden column
// checks its item and stores the new width; shutting one only clears the check, so the earlier
// width returns when it is shown again.
void ChartWindowBase::grdAcct_ColWidthChange(int col1, int) {
    if (col1 < 1 || col1 > kGridCols) return;
    QAction* item = mnuViewDetailItems[size_t(col1)];
    const int width = grdAcct.ColWidth(col1);
    if (width > 0 && !item->isChecked()) {
        item->setChecked(true);
        ColWidths[size_t(col1)] = GridWidthOfCol(col1);
    } else if (width <= 0 && item->isChecked()) {
        item->setChecked(false);
    }
}

// A double click on a heading sorts with order -1, whereas the sort menu passes 0. On the start
// balance it ends editing and closes the current cell's editor.
void ChartWindowBase::grdAcct_DblClick(int col, int row) {
    if (row == 0) {
        SortGridOnColumn(col, -1);
    } else if (col == 3) {
        grdAcct.SetEditModeOn(false);
        grdAcctView->closePersistentEditor(grdAcctView->currentIndex());
    }
}

void ChartWindowBase::grdAcct_GotFocus() {
    LblGotFocus(lblCOA[3]);
    MoveGridHilite(grdAcct.ActiveRow());
    if (!RowHeld(grdAcct.ActiveRow())) SetSpreadCellBold(grdAcct, grdAcct.ActiveCol(), grdAcct.ActiveRow(), true);
}

// Only the label changes; the row highlight and the bold cell stay as they are.
void ChartWindowBase::grdAcct_LostFocus() {
    LblLostFocus(lblCOA[3]);
}

void ChartWindowBase::grdAcct_KeyDown(int& keyCode, int shift) {
    const int col = grdAcct.ActiveCol();
    if (keyCode == 113) {
        if (col < 1 || col > kGridCols) {
            vb::MsgBox(QStringLiteral("Invalid columns for grdAcct_Keydown") + StrN(col));
            return;
        }
        grdAcct.SetEditModeOn(false);
        return;
    }
    // Shift+Tab leaves for the tree only from the first column. In other columns the code stays
    // nonzero and the key goes on.
    if (keyCode == 9 && shift == 1 && col == 1) {
        tvwCOA->setFocus();
        m_treeActive = true;
        keyCode = 0;
        return;
    }
    if (keyCode == 93) {
        ShowGridPopupMenu();
        keyCode = 0;
        return;
    }
    Form_KeyDown(keyCode, shift);
}

// A character code of 0 drops the typed character, so no grid column takes typing here.
void ChartWindowBase::grdAcct_KeyPress(int& keyAscii) {
    const int col = grdAcct.ActiveCol();
    if (col < 1 || col > kGridCols) {
        vb::MsgBox(QStringLiteral("Invalid Column before Edit") + StrN(col));
        return;
    }
    keyAscii = 0;
}

// A new row of -1 names no row, so the highlight stays where it was. Moving within a row shifts
// only the bold, and a held row is never made bold.
void ChartWindowBase::grdAcct_LeaveCell(int col, int row, int newCol, int newRow) {
    if (newRow != row && newRow != -1) MoveGridHilite(newRow);
    SetSpreadCellBold(grdAcct, col, row, false);
    if (newCol > 0 && newRow > 0 && !RowHeld(newRow)) SetSpreadCellBold(grdAcct, newCol, newRow, true);
}

// Receives the events of the tree, grid, split bar, toolbar, status bar and frame. Returning true
// ends an event here; the rest go to the base class. m_treeActive records which pane last had the
// focus and keeps its value while the focus is somewhere else.
bool ChartWindowBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tvwCOA) {
        if (event->type() == QEvent::FocusIn) {
            m_treeActive = true;
            LblGotFocus(lblCOA[1]);
            ShowNodeStatus();
        } else if (event->type() == QEvent::FocusOut) {
            LblLostFocus(lblCOA[1]);
        }
    } else if (watched == grdAcctView) {
        if (event->type() == QEvent::FocusIn) {
            m_treeActive = false;
            grdAcct_GotFocus();
        } else if (event->type() == QEvent::FocusOut) {
            grdAcct_LostFocus();
        } else if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            const int code = ChartKeyCode(ke);
            // These keys are always consumed here, even when the handler leaves the code
            // unchanged, so the view never acts on them as well.
            if (code == 93 || code == 107 || code == 109) {
                int key = code;
                grdAcct_KeyDown(key, ChartShiftOf(ke));
                return true;
            }
            // Shift+Tab reaches the view as focus navigation with the Shift dropped, so the
            // grid's key handling sees it here as typed; a key it does not take goes on.
            if (code == 9 && ChartShiftOf(ke) == 1) {
                int key = code;
                grdAcct_KeyDown(key, 1);
                if (key == 0) return true;
            }
        }
    } else if (watched == picSplit) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Remembers where inside the bar it was gripped, so the bar does not jump by that
            // distance when released.
            m_splitGrab = static_cast<QMouseEvent*>(event)->position().toPoint().x();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // The bar moves on release only. Held at 200, gripped at 2 and released at 52, it goes
            // to 250. The bar's width is added in the call because MoveSplit takes it off again.
            const int x =
                picSplit->x() + static_cast<QMouseEvent*>(event)->position().toPoint().x() - m_splitGrab;
            MoveSplit(0, x + picSplit->width());
            return true;
        }
    } else if (watched == tbrToolbar || watched == sbrCOA) {
        if (watched == sbrCOA && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            !sbrCOA->currentMessage().isEmpty()) {
            AlertInfo(sbrCOA->currentMessage());
            return true;
        }
        if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            // The status bar opens the menu on the press as well, the toolbar only on release;
            // either way the event is consumed.
            if (event->type() == QEvent::MouseButtonRelease || watched == sbrCOA)
                mnuOptions->popup(QCursor::pos());
            return true;
        }
    } else if (watched == fraCOA) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            mnuFile->popup(QCursor::pos());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void ChartWindowBase::OnNodeClick(QTreeWidgetItem*) {}

// Adds existing actions to the chart menu, so they must have been created first. An action placed
// in several menus is the same object in each, and its check mark and enabled state agree
// everywhere. The order of the calls is the order on screen.
void ChartWindowBase::AddSharedChartMenuItems() {
    mnuchart->addAction(mnuCustomMaster[1]);
    mnuchart->addAction(mnuCustomMaster[2]);
    AddMenuLine(mnuchart, "mnuchartline3");
    mnuchart->addAction(mnuQualifier);
    AddMenuLine(mnuchart, "mnuchartline4");
    mnuChartView = AddSubmenu(mnuchart, QStringLiteral("&View"), "mnuChartView", mnuViewActive, 1, 3);
    mnuchart->addAction(mnuIncludeSold);
    AddMenuLine(mnuchart, "mnuchartline4a");
    mnuchart->addAction(mnuExpand);
    mnuchart->addAction(mnuCollapse);
    mnuExpandto = AddSubmenu(mnuchart, QStringLiteral("E&xpand to"), "mnuExpandto", mnuExpandtoLevel, 1, 4);
    mnuCollapseto =
        AddSubmenu(mnuchart, QStringLiteral("C&ollapse to"), "mnuCollapseto", mnuCollapsetoLevel, 1, 3);
    AddMenuLine(mnuchart, "mnuchartline5");
    mnuchart->addAction(mnuFindinChart);
    mnuchart->addAction(mnuFindNextinChart);
    mnuchart->addAction(mnuGotoChart);
    mnugoto = AddSubmenu(mnuchart, QStringLiteral("Go &to"), "mnugoto", mnugotoClass, 0, 4);
}

} // namespace mv
