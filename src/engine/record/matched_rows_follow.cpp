#include "engine/record/matched_rows_follow.h"

#include "engine/record/booked_rows.h"
#include "engine/record/existing_grid.h"
#include "engine/record/rows_held_at_load.h"
#include "engine/record/trn_matching.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_grid.h"

#include <QStringList>

#include <set>

namespace mv {

std::vector<int> MatchedRowsFollowBooks() {
    auto& g = ReviewGrid();
    const int filled = g.DataRowCnt();
    if (filled <= 0 || ExistingTrnReadUpTo() < 0) return {};
    std::vector<QString> read;
    if (!RefreshExistingTrn(&read) || read.empty()) return {};
    const std::set<QString> lost(read.begin(), read.end());
    std::vector<int> matched;
    bool anyLost = false;
    for (int row = 1; row <= filled; ++row) {
        if (IsRowPosted(row) || !IsRowMatched(row)) continue;
        matched.push_back(row);
        anyLost = anyLost || lost.count(GetTrnCell(ColMatchNo, row).trimmed()) > 0;
    }
    if (!anyLost) return {};
    // Pairs are made anew as a Post makes them when it finds rows booked meanwhile.
    MatchTransactions(0);
    MatchBookedStatementTrns();
    std::vector<int> back;
    for (int row : matched) {
        if (IsRowMatched(row) || IsRowPosted(row)) continue;
        ResetPostCell(row);
        back.push_back(row);
    }
    JudgeRowsHeldAtLoad(std::set<int>(back.begin(), back.end()));
    return back;
}

QString MatchedRowsGoneText(const std::vector<int>& rows) {
    QStringList notes;
    for (int row : rows) {
        QString amount = GetTrnCell(ColDeposit, row).trimmed();
        if (amount.isEmpty()) amount = GetTrnCell(ColCharge, row).trimmed();
        QStringList what{TrnCellDate(ColDate, row).toString(QStringLiteral("MM/dd/yyyy")),
                         GetTrnCell(ColRawName, row).trimmed().left(40), amount};
        what.removeAll(QString());
        QString note = what.join(QLatin1Char(' '));
        if (const RowHeldAtLoad held = RowHeldAtLoadOf(row); !held.why.isEmpty())
            note += QStringLiteral(" (") + held.why + QLatin1Char(')');
        notes << note;
    }
    if (notes.isEmpty()) return {};
    return QStringLiteral("Matched before, no longer in the books (voided or deleted since), not ticked: ") +
           notes.join(QStringLiteral("; ")) + QLatin1Char('.');
}

} // namespace mv
