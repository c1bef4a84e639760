/*
 * Finds the neighbouring shown rows that form one merger, and words why one of them must wait when
 * another is not going. Rows are classed as shares in, shares out or neither for one day, and the
 * run grows both ways from the asked row until it meets a neither. The posting run takes the last
 * row as head of the unit that books together. No state is kept here, so each call judges the grid
 * as it stands then.
 */
#include "engine/posting/merger_rows.h"

#include "engine/rows/post_checks.h"
#include "engine/core/posting_hooks.h"
#include "engine/record/row_security.h"
#include "engine/rows/split_rows.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"

#include <algorithm>
#include <cmath>

namespace mv {
namespace {

bool NoCash(int row) {
    // An amount under half a cent counts as none: 0.004 passes, 0.01 does not.
    return std::abs(TrnCellNumber(ColCharge, row)) < 0.005 && std::abs(TrnCellNumber(ColDeposit, row)) < 0.005;
}

QDate DayOf(int row) {
    const QDate d = TrnCellDate(ColBuySoldDate, row);
    return d.isValid() ? d : TrnCellDate(ColDate, row);
}

// A row of shares moved for no cash on the day: +1 in, -1 out, 0 neither.
int SharesMoved(int row, const QDate& day) {
    auto& g = ReviewGrid();
    if (row < 1 || row > g.DataRowCnt() || IsStockSplitRow(row) || DayOf(row) != day) return 0;
    if (IsTransferOutRow(row) && NoCash(row)) return -1;
    if (IsTransferInRow(row)) return 1;
    return 0;
}

// The next shown row from `row` in the direction `step` (0: none).
int NextShown(int row, int step) {
    auto& g = ReviewGrid();
    for (int r = row + step; r >= 1 && r <= g.DataRowCnt(); r += step)
        if (!g.RowHiddenAt(r)) return r;
    return 0;
}

} // namespace

bool MergerRowsOf(int row, int& first, int& last) {
    const QDate day = DayOf(row);
    if (!day.isValid() || SharesMoved(row, day) == 0 || ReviewGrid().RowHiddenAt(row)) return false;
    first = last = row;
    // With row 4 out, 5 hidden, 6 in and 7 a sale, asking from 4 or 6 gives 4 to 6.
    for (int r = NextShown(row, -1); r > 0 && SharesMoved(r, day) != 0; r = NextShown(r, -1))
        first = r;
    for (int r = NextShown(row, 1); r > 0 && SharesMoved(r, day) != 0; r = NextShown(r, 1))
        last = r;
    // Shares out and shares in, of other securities.
    QStringList out, in;
    auto& g = ReviewGrid();
    for (int r = first; r <= last; ++r) {
        // NextShown stepped over hidden rows, but they still lie between first and last.
        if (g.RowHiddenAt(r)) continue;
        (SharesMoved(r, day) < 0 ? out : in) << RowSecurityNames(r);
    }
    if (out.isEmpty() || in.isEmpty()) return false;
    // One name on both sides, whatever its case, rejects the whole run; first and last are already
    // set then, so callers must test the result.
    return std::none_of(in.begin(), in.end(), [&](const QString& n) { return out.contains(n, Qt::CaseInsensitive); });
}

QString MergerPartLeftOut(int row) {
    int first = 0, last = 0;
    if (!MergerRowsOf(row, first, last)) return QString();
    auto& g = ReviewGrid();
    for (int r = first; r <= last; ++r) {
        // Rows already posted, matched or ticked do not hold the merger back; the first other one
        // is named.
        if (r == row || g.RowHiddenAt(r) || IsRowPosted(r) || IsRowMatchedForPost(r) || IsRowToPost(r)) continue;
        // Its reason as its Post? cell tells it (an account the Post makes is no reason).
        const auto& fill = PostingHooks().autoFillSecName;
        const QString why = PostRefusalReason(r, !(fill && fill()));
        return QStringLiteral("it is part of a merger whose ") +
               (IsTransferInRow(r) ? QStringLiteral("shares in") : QStringLiteral("shares out")) +
               QStringLiteral(" (row ") + QString::number(r) + QStringLiteral(") are not posted with it") +
               (why.isEmpty() ? QString() : QStringLiteral(": ") + why) +
               QStringLiteral("; a merger is booked whole or not at all");
    }
    return QString();
}

} // namespace mv
