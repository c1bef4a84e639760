/*
 * Runs the account selection list from the caller's request to the chosen account.
 * SelectActwithTitle brings the shared table up to date, picks the whole index or the accounts
 * passing the qualifier, and shows the window through RunActList. The window's answer either ends
 * the loop or sends it round again after a reload, a new symbol or a new qualifier. The filtered
 * list is kept between calls with a record of what it was made from. CurAct serves as the working
 * record throughout, so its main fields are saved and put back.
 */
#include "accounts/select/act_list.h"

#include "accounts/select/act_find.h"
#include "accounts/select/act_list_window.h"
#include "accounts/select/frmActList.h"
#include "accounts/select/select_rights.h"
#include "data/accounts/account_index.h"
#include "data/accounts/accounts_table.h"
#include "data/transactions/record_wrappers.h"
#include "engine/core/engine_hooks.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_runtime.h"
#include "platform/vb/vb_text.h"
#include "qualifiers/acct_qualifier.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/strings.h"
#include "ui/toolkit/flex_helpers.h"

#include <QLabel>

namespace mv {

namespace {

// Kept for the life of the process, so a list opened again with the same qualifier, index and
// table needs no new filtering.
struct DriverState {
    qint32 upper = -1;
    qint32 idxCount = 0;
    QString qual;
    short excl = 0;
    std::vector<qint32> filtered; // element 0 unused
    // The account index and the build of the table the filtered list was made from: an index
    // read again, or a table built or filled again anywhere since (an account added, renamed
    // or deleted), makes the list again.
    ActIdxArray filteredFrom;
    qint64 filteredBuild = -1;
    frmActList* shown = nullptr;
};

DriverState& D() {
    static DriverState state;
    return state;
}

} // namespace

// Brings the table up to date: a full build, the rows of the accounts added since, or the
// balance columns of a new month.
void UpdateActListTable() {
    DriverState& d = D();
    // Bound by reference, so setting it to 0 at the end marks the table as current in SysSettings.
    // The value 3 asks for missing rows only; another non-zero value asks for a full build.
    short& state = SysSettings[kActListStateSlot];
    if (state == 0 && ActListLoaded()) {
        // Built here or by a typed account's look-up: either way the month's figures.
        EnsureActListBalances();
        return;
    }
    const qint32 highest = std::max<qint32>(MAXACTNo(), 0);
    const bool extend = state == 3 && ActListLoaded();
    // The row number is the account number, so the table needs highest + 1 rows. It is only made
    // longer here, and the rows already filled stay where they are.
    if (extend && highest > ActListLast()) ActListTable.resize(size_t(highest) + 1);
    // The reads below use CurAct as their buffer, so the caller's number and balance kind are kept
    // aside.
    const qint32 savedNo = CurAct.Account_No;
    const qint16 savedKind = CurAct.BalanceKind;
    CurAct.BalanceKind = 1;
    HourglassOn();
    InitFormatNames();
    if (extend) {
        const qint32 n = ActIdxCount();
        bool filled = false;
        for (qint32 p = 1; p <= n; ++p) {
            const qint32 a = ActNoAtPos(p);
            if (a < 0) continue;
            // A row with a name counts as filled and is not read again, so this branch picks up
            // added accounts but not changes to existing ones.
            if (a <= ActListLast() && !ActListTable[size_t(a)][0].isEmpty()) continue;
            CurAct.Account_No = a;
            double from = 0, to = 0;
            ACTFileReadDates(from, to);
            FillActListRow(ActListTable, ActListFormatNames(), a, CurAct.Account_Name, CurAct.Account_Code,
                           CurAct.Dates, CurAct.Budget, CurAct.Account_Desc, CurAct.Format_Type,
                           ACTStartYearText(from), ACTDeleteYearText(to));
            filled = true;
        }
        // Noted only when a row was really filled, as the note makes the filtered list and the
        // cached name lapse.
        if (filled) NoteActListRowsFilled();
        EnsureActListBalances();
    } else {
        // The rows carry the accounts' own figures; the balance columns are then those of the
        // current month.
        BuildActList();
        EnsureActListBalances();
    }
    HourglassOff();
    CurAct.Account_No = savedNo;
    CurAct.BalanceKind = savedKind;
    d.upper = ActListLast();
    d.idxCount = ActIdxCount();
    SetActListLoaded(true);
    state = 0;
    // Forgetting the qualifier makes the filtered list count as stale as soon as a qualifier is in
    // force.
    d.qual.clear();
    d.excl = 0;
}

namespace {

void RebuildFilteredList() {
    DriverState& d = D();
    const qint32 n = ActIdxCount();
    // Element 0 is a filler, so that list positions run from 1 like those of the index and the
    // grid rows.
    d.filtered.assign(1, 0);
    d.filtered.reserve(size_t(n) + 1);
    const QString savedName = CurAct.Account_Name;
    for (qint32 p = 1; p <= n; ++p) {
        const qint32 a = ActNoAtPos(p);
        // AcctPassesQualifier judges the account in CurAct, so the name is lent to it from the
        // table, which spares a file read for each account. An account beyond the table is judged
        // by an empty name.
        CurAct.Account_Name = a >= 0 && a <= ActListLast() ? ActListTable[size_t(a)][0] : QString();
        short flag = 1;
        AcctPassesQualifier(flag);
        if (flag == 1) d.filtered.push_back(a);
    }
    CurAct.Account_Name = savedName;
    d.qual = AcctQualifier;
    d.excl = AcctQualExclude();
    // A full copy of the index is kept, so that a changed order or number is noticed even when the
    // count stays the same.
    d.filteredFrom = ActIdxList;
    d.filteredBuild = ActListBuildCount();
}

bool FilteredListStale() {
    const DriverState& d = D();
    return AcctQualifier != d.qual || AcctQualExclude() != d.excl || d.filteredFrom != ActIdxList ||
           d.filteredBuild != ActListBuildCount();
}

} // namespace

// The reference is to the driver's own list, which the next rebuild or reset changes in place.
const std::vector<qint32>& QualifiedActList() {
    return D().filtered;
}

frmActList* ShownActList() {
    // Null except while RunActList has its window open; the pointer must not be kept beyond that.
    return D().shown;
}

void ResetActListDriver() {
    D() = DriverState();
}

qint32 SelectAct(qint32& position, const QString& text) {
    QString symbol;
    // Symbol and sort method start empty and are dropped afterwards, so this form opens with no
    // symbol filter and in name order.
    short method = 0;
    return SelectActwithTitle(position, text, symbol, method, QStringLiteral("Select Account"));
}

// On entry position is an index position, or 0 to start from the text or the current account. On
// return it holds the chosen account's number, or 0 when nothing was chosen.
qint32 SelectActwithTitle(qint32& position, const QString& text, QString& symbol, short& sortMethod,
                          const QString& title) {
    // Cancelling leaves the caller's current account as it was.
    const qint32 callerNo = CurAct.Account_No;
    const QString callerName = CurAct.Account_Name;
    const qint16 callerKind = CurAct.BalanceKind;
    InitFormatNames();
    UpdateActListTable();
    qint32 start = position;
    // The look-up of the text moves CurAct, which is why the caller's fields were saved above.
    if (start == 0) start = StartPositionOfText(text, callerNo);
    // A start of -7, the place of a name not found, becomes row 7, and 0 becomes 1. The upper
    // limit is the count, but at least 1, so an empty index still gives a usable start.
    auto clampStart = [](qint32 s) {
        s = std::abs(s);
        if (s == 0) s = 1;
        return std::min(s, std::max<qint32>(ActIdxCount(), 1));
    };
    start = clampStart(start);
    qint32 answer = 0;
    enum class Next { Pass, Qualifier, WholeIndex, Answer };
    Next next = Next::Pass;
    QString caption;
    for (;;) {
        if (next == Next::Pass) {
            SetActBoxCaption(title);
            caption = ActBoxCaption();
            if (!AcctQualifier.isEmpty()) caption += QStringLiteral(" - Qualifier ") + AcctQualCaption();
            if (!symbol.isEmpty()) caption += QStringLiteral(" - Symbol ") + symbol;
            // Done even without a qualifier, because it records the qualifier now in force,
            // against which the qualifier step below detects a change.
            if (FilteredListStale()) RebuildFilteredList();
            if (AcctQualifier.isEmpty()) {
                next = Next::WholeIndex;
                continue;
            }
            const std::vector<qint32> list = D().filtered;
            const qint32 n = qint32(list.size()) - 1;
            // An empty result leads to the qualifier dialog, so the user can loosen the filter
            // instead of facing an empty window.
            if (n <= 0) {
                NoQualifiedActsMsg();
                next = Next::Qualifier;
                continue;
            }
            qint32 listPos = 0;
            const qint32 a = ActNoAtPos(start);
            for (qint32 i = 1; i <= n; ++i)
                if (list[size_t(i)] == a) {
                    listPos = i;
                    break;
                }
            // The start account may have been filtered out; the list then opens on its first row.
            if (listPos <= 0 || listPos > n) listPos = 1;
            answer = RunActList(ActListTable, list, n, listPos, caption, symbol, sortMethod);
            // The row comes back as a place in the filtered list and is turned into an index
            // position, so that start keeps its meaning when the next round shows the whole index.
            if (listPos >= 1 && listPos <= n) start = clampStart(ActPosOfNo(list[size_t(listPos)]));
            next = Next::Answer;
        } else if (next == Next::Qualifier) {
            // The qualifier dialog needs the user's qualifier right.
            if (!NoViewPermission(kQualifierFunction)) ShowAcctQualDialog();
            // A changed qualifier filters again. An unchanged one, also when the user lacks the
            // right, shows all accounts, which keeps an empty filter from coming back to the
            // dialog without end.
            next =
                (AcctQualifier != D().qual || AcctQualExclude() != D().excl) ? Next::Pass : Next::WholeIndex;
            continue;
        } else if (next == Next::WholeIndex) {
            const qint32 n = ActIdxCount();
            // Element 0, the count, is copied along so that list positions equal index positions.
            std::vector<qint32> list(ActIdxList.begin(),
                                     ActIdxList.begin() + std::min<size_t>(ActIdxList.size(), size_t(n) + 1));
            if (list.empty()) list.push_back(0);
            qint32 listPos = start;
            answer = RunActList(ActListTable, list, n, listPos, caption, symbol, sortMethod);
            if (listPos >= 1 && listPos <= n) start = clampStart(listPos);
            next = Next::Answer;
        }
        // The window's answer.
        if (answer == -3) {
            ReloadActIdx();
            UpdateActListTable();
            // The index just read may be shorter than the one start was taken from.
            start = clampStart(start);
            next = Next::Pass;
        } else if (answer == -2) {
            AskSymbol(symbol);
            next = Next::Pass;
        } else if (answer == -1) {
            next = Next::Qualifier;
        } else {
            break;
        }
    }
    if (answer <= 0) {
        position = 0;
        CurAct.Account_No = callerNo;
        CurAct.Account_Name = callerName;
        CurAct.BalanceKind = callerKind;
        return 0;
    }
    CurAct.Account_No = answer;
    // The rows hold only what the list shows, so the chosen account is now read in full, under the
    // balance kind in force.
    ACTFileRead();
    position = answer;
    return answer;
}

// The order matters: rows are filled and hidden first, the symbol filter then works on them, the
// sort moves them, and only at the end is the current row chosen among those still visible.
void FillActListWindow(frmActList& window, const ActListTableT& table, const std::vector<qint32>& list,
                       qint32 count, qint32& position, const QString& title, const QString& symbol,
                       short& sortMethod) {
    window.setWindowTitle(title);
    vb::FlexGrid& grid = *window.flexActList;
    window.lblSymbol->setText(symbol);
    const bool includeSold = window.mnuIncludeSold->isChecked();
    FillActListGridRows(grid, list, count, [&](qint32 i, qint32 a) {
        static const ActListRow kEmpty{};
        // An account outside the table gets a blank row rather than none, so that grid rows and
        // list positions stay in step.
        const ActListRow& row = a >= 0 && a < qint32(table.size()) ? table[size_t(a)] : kEmpty;
        grid.SetTextMatrix(i, 0, row[0]);
        grid.SetCellFontItalic(i, 0, IsInactiveinYear(row[12], row[13]));
        // The number is converted and written again, which drops leading zeros, while a blank cell
        // stays blank instead of showing 0.
        grid.SetTextMatrix(
            i, 1, row[1].trimmed().isEmpty() ? QString() : QString::number(row[1].trimmed().toLongLong()));
        grid.SetTextMatrix(i, 2, row[2]);
        grid.SetTextMatrix(i, 3, row[3]);
        grid.SetTextMatrix(i, 4, NullsToBlanks(row[4]).trimmed());
        for (int c = 5; c < kActListCols; ++c)
            grid.SetTextMatrix(i, c, row[size_t(c)]);
        // Each row carries its place in the list. After a sort this is the only way back from a
        // grid row to the list, and RunActList depends on it.
        grid.SetRowData(i, i);
        // Rows are hidden, not left out, for sold formats and for accounts outside the chosen
        // view, so changing either choice needs no new list.
        const bool hidden =
            !IncludeFormat(row[6].toInt(), includeSold ? 1 : 0) || !ActMatchesView(row[12], row[13]);
        grid.SetRowHidden(i, hidden);
    });
    if (!symbol.isEmpty()) {
        const bool found = ActListHasSymbol(grid, symbol, includeSold);
        if (!found) MarkSymbolNotFound(window, sortMethod);
        grid.SetRedraw(false);
        FilterActList(grid, symbol, found, includeSold);
        grid.SetRedraw(true);
    }
    grid.SetRedraw(false);
    SortActListbyMethod(grid, sortMethod, position);
    window.FitTextColumns();
    grid.SetRedraw(true);
    // Row 0 stands for no current account. A hidden target gives way to the nearest visible row,
    // and a position past the end to the last one.
    if (count > 0) {
        if (position < 1)
            grid.SetRow(0);
        else if (position <= count && grid.RowHidden(position))
            grid.SetRow(NearestVisibleFlexRow(grid, position));
        else
            grid.SetRow(std::min(position, count));
        window.ShowCurrentRow();
    }
}

qint32 RunActList(const ActListTableT& table, const std::vector<qint32>& list, qint32 count, qint32& position,
                  const QString& title, QString& symbol, short& sortMethod) {
    frmActList window;
    // The window lives on the stack, so the pointer is valid only until it is cleared at the end
    // of this call.
    D().shown = &window;
    FillActListWindow(window, table, list, count, position, title, symbol, sortMethod);
    vb::FlexGrid& grid = *window.flexActList;
    window.exec();
    qint32 answer = 0;
    // An answer left in the window's tag goes before the selected row, since requests such as a
    // reload have no account number. Otherwise column 1 of the selected row gives the number.
    if (const auto tagAnswer = ActListTagAnswer(window.Tag()))
        answer = *tagAnswer;
    else if (grid.RowSel() > 0 && grid.RowSel() < grid.Rows())
        answer = grid.TextMatrix(grid.RowSel(), 1).toInt();
    // The next pass starts on the row that was current.
    const int current = grid.Row();
    // RowData turns the sorted row back into a list position. A 0 tells the caller to keep its
    // former start.
    position = current > 0 && current < grid.Rows() ? grid.RowData(current).toInt() : 0;
    window.SaveActListSettings();
    D().shown = nullptr;
    return answer;
}

bool AskSymbol(QString& symbol) {
    const auto& enterSym = TrnEngineHooks().enterSym;
    if (!enterSym) return false;
    // The entry is made in a copy, so a cancelled dialog leaves the caller's symbol as it was.
    QString entered = symbol;
    if (!enterSym(entered)) return false;
    symbol = entered;
    return true;
}

double CellSortValue(const vb::FlexGrid& grid, int row, int column) {
    // Dates become serial numbers, so that they compare by time and not by their text. A blank or
    // unreadable date counts as 0, before later dates.
    if (grid.ColDataType(column) == vb::flexDTDate) {
        const auto date = vb::ParseDate(grid.TextMatrix(row, column).trimmed());
        return date ? vb::DateToSerial(*date) : 0.0;
    }
    return grid.ValueMatrix(row, column);
}

qint32 FindExtremeRow(const vb::FlexGrid& grid, int column, int direction) {
    qint32 best = 0;
    double bestValue = 0;
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        if (grid.RowHidden(r)) continue;
        const double v = CellSortValue(grid, r, column);
        // Multiplying by direction lets one test find both ends: 1 seeks the smallest value and -1
        // the largest. With 5, 9 and 2 and direction -1, 9 wins because -9 is below -5. Of equal
        // values the first row is kept, and 0 comes back when every row is hidden.
        if (best == 0 || direction * v < direction * bestValue) {
            best = r;
            bestValue = v;
        }
    }
    return best;
}

void SortActListbyMethod(vb::FlexGrid& grid, short method, qint32& position) {
    if (method <= 0) return;
    // Sort orders left from an earlier method would otherwise take part in the sort by column
    // settings below.
    for (int c = 0; c < grid.Cols(); ++c)
        grid.SetColSort(c, vb::flexSortNone);
    // Both tables are indexed by the method, with entry 0 as a filler. Method 3, for example,
    // sorts column 11 by number with the largest first.
    static const int kColumn[] = {0, 8, 8, 11, 11, 9};
    static const int kOrder[] = {0,
                                 vb::flexSortGenericAscending,
                                 vb::flexSortGenericDescending,
                                 vb::flexSortNumericDescending,
                                 vb::flexSortNumericAscending,
                                 vb::flexSortGenericAscending};
    // Tested before the tables are read, as they end at method 5.
    if (method > 5) return;
    const int column = kColumn[method];
    grid.SetColSort(column, kOrder[method]);
    if (grid.Rows() > grid.FixedRows() + 1) {
        grid.Select(grid.FixedRows(), 0, grid.Rows() - 1, grid.Cols() - 1);
        grid.Sort(vb::flexSortUseColSort);
    }
    // A position that already names a visible row is kept; only a missing or hidden one is
    // replaced below.
    if (position >= grid.FixedRows() && position < grid.Rows() && !grid.RowHidden(position)) return;
    // The direction follows the sort order, so the row found is the one the sort puts first: the
    // smallest value for the ascending methods 1, 4 and 5, the largest for 2 and 3.
    const int direction = (method == 1 || method == 4 || method == 5) ? 1 : -1;
    position = FindExtremeRow(grid, column, direction);
    grid.SetRow(position);
}

} // namespace mv
