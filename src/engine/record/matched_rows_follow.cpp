#include "engine/record/matched_rows_follow.h"

#include "engine/record/existing_grid.h"
#include "engine/record/rows_held_at_load.h"
#include "engine/record/trn_matching.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_grid.h"

#include <QStringList>

#include <algorithm>
#include <set>
#include <unordered_map>

namespace mv {

std::vector<int> MatchedRowsFollowBooks() {
    const auto& g = ReviewGrid();
    const auto& e = ExistingGrid();
    if (g.DataRowCnt() <= 0 || e.DataRowCnt() <= 0 || !ExistingTrnBooksWrittenSinceRead()) return {};
    std::set<QString> numbers;
    for (int row = 1; row <= g.DataRowCnt(); ++row)
        if (!IsRowPosted(row) && IsRowMatched(row)) numbers.insert(GetTrnCell(ColMatchNo, row).trimmed());
    numbers.erase(QString());
    if (numbers.empty()) return {};
    // The bookings those rows are paired with, as the existing grid shows them.
    std::vector<std::pair<long, int>> shown;
    std::unordered_map<long, QString> numberOf;
    for (int row = 1; row <= e.DataRowCnt(); ++row) {
        if (!IsExistingRowMatched(row)) continue;
        const QString number = e.CellTextOrValue(ColMatchNo, row).trimmed();
        const long transNo = GetExistingTransNo(row);
        if (transNo <= 0 || !numbers.count(number)) continue;
        shown.push_back({transNo, row});
        numberOf[transNo] = number;
    }
    // A pair any of whose bookings the books no longer hold as shown is no longer the books'.
    std::set<QString> lost;
    for (long transNo : ExistingTrnsNotAsShown(shown))
        lost.insert(numberOf[transNo]);
    std::vector<int> back;
    for (const QString& number : lost) {
        const std::vector<int> rows = UnpairMatch(number);
        back.insert(back.end(), rows.begin(), rows.end());
    }
    std::sort(back.begin(), back.end());
    for (int row : back)
        ResetPostCell(row);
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
    return QStringLiteral("Matched before, no longer in the books as matched (voided or changed since), not "
                          "ticked: ") +
           notes.join(QStringLiteral("; ")) + QLatin1Char('.');
}

} // namespace mv
