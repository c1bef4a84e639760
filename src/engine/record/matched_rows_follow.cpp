/*
 * Undoes matches in the review grid whose bookings have changed in the books since the existing
 * grid was read. The match number ties the two grids together: numbers on unposted matched rows
 * select the bookings to check, and one lost booking gives up its whole number. Names are compared
 * before the pair is undone, then the freed rows get their load payee back, have their post cell
 * reset and are judged again. MatchedRowsGoneText then reads that fresh judgement, so it belongs
 * after MatchedRowsFollowBooks.
 */
#include "engine/record/matched_rows_follow.h"

#include "engine/record/existing_grid.h"
#include "engine/record/rows_held_at_load.h"
#include "engine/record/trn_audit.h"
#include "engine/record/trn_matching.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_grid.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <set>
#include <unordered_map>

namespace mv {

// Returns early when either grid is empty or nothing was written since the read, so the bookings
// are not checked without cause.
std::vector<int> MatchedRowsFollowBooks() {
    const auto& g = ReviewGrid();
    const auto& e = ExistingGrid();
    if (g.DataRowCnt() <= 0 || e.DataRowCnt() <= 0 || !ExistingTrnBooksWrittenSinceRead()) return {};
    std::set<QString> numbers;
    for (int row = 1; row <= g.DataRowCnt(); ++row)
        if (!IsRowPosted(row) && IsRowMatched(row)) numbers.insert(GetTrnCell(ColMatchNo, row).trimmed());
    // A matched row with a blank number cannot be tied to an existing row, so blank is not treated
    // as a pair.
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
    // Several bookings may share one number; if two stand behind a row and one is voided, the
    // number is lost for both.
    for (long transNo : ExistingTrnsNotAsShown(shown))
        lost.insert(numberOf[transNo]);
    // The payee and account cells a row took from the booking it was paired with (a booking by
    // hand may have none): given back as a load gives them. What the user typed there stays.
    constexpr int kNames[] = {ColPayee, ColPayNo, ColAccount, ColActNo};
    std::unordered_map<QString, std::vector<QString>> namesOf; // of each lost pair's booking
    // Read while the number still links both grids; the first matched existing row with a lost
    // number supplies its four names, and later rows of that number are skipped.
    for (int row = 1; row <= e.DataRowCnt(); ++row) {
        if (!IsExistingRowMatched(row)) continue;
        const QString number = e.CellTextOrValue(ColMatchNo, row).trimmed();
        if (!lost.count(number) || namesOf.count(number)) continue;
        for (int col : kNames)
            namesOf[number].push_back(e.CellTextOrValue(col, row).trimmed());
    }
    std::vector<int> back, renamed;
    for (const QString& number : lost) {
        // Collected before UnpairMatch, because the rows are found by their match number.
        std::vector<int> rows;
        for (int row = 1; row <= g.DataRowCnt(); ++row)
            if (!IsRowPosted(row) && IsRowMatched(row) && GetTrnCell(ColMatchNo, row).trimmed() == number)
                rows.push_back(row);
        const auto names = namesOf.find(number);
        for (int row : rows) {
            // A row counts as having taken the names when all four cells agree with the booking.
            // If the user typed another payee, one cell differs and the row keeps everything it
            // has.
            bool taken = names != namesOf.end();
            for (size_t i = 0; taken && i < std::size(kNames); ++i)
                taken = GetTrnCell(kNames[i], row).trimmed() == names->second[i];
            if (taken) renamed.push_back(row);
        }
        const std::vector<int> unpaired = UnpairMatch(number);
        back.insert(back.end(), unpaired.begin(), unpaired.end());
    }
    std::sort(back.begin(), back.end());
    for (int row : renamed) {
        // A row that is still matched after the unpairing keeps its names.
        if (IsRowMatched(row)) continue;
        for (int col : kNames)
            SetTrnCell(col, row, QString());
        GiveRowLoadPayee(row);
    }
    for (int row : back)
        ResetPostCell(row);
    // Judged last, once the names are restored and the post cells reset, so the judgement sees the
    // rows in their final state.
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
        // The reason is added where the new judgement gave one; other rows are listed by date,
        // name and amount alone.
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
