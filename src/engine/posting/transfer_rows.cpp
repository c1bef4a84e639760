/*
 * Works out, for review rows that move shares without cash, a note on their booking and puts it in
 * front of the memo. ShowTransferRowNotes walks the grid, skipping posted and matched rows, and
 * TransferRowNote picks the text; an empty text leaves the memo alone. Only memo cells are written
 * here.
 */
#include "engine/posting/transfer_rows.h"

#include "data/transactions/record_wrappers.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"

#include <cmath>

namespace mv {

QString TransferRowNote(int row) {
    const qint32 clearing = TransferClearingAccount();
    const QString name = clearing > 0 ? ACTNameOf(clearing).trimmed() : QString();
    // A spin-off's basis comes out of its parent's lots; the statement names neither: not booked.
    if (IsSpinOffRow(row))
        return QStringLiteral("Spin-off: not booked, the statement does not say which holding its basis comes "
                              "out of");
    if (IsTransferInRow(row)) {
        if (clearing <= 0) return QString();
        return QStringLiteral("Shares in, no cash: cost from transfer clearing ") + name;
    }
    // Amounts under half a cent count as no cash: 0.004 in either column still gets the note, 0.01
    // gets none.
    if (!IsTransferOutRow(row) || std::abs(TrnCellNumber(ColDeposit, row)) >= 0.005 ||
        std::abs(TrnCellNumber(ColCharge, row)) >= 0.005)
        return QString();
    return clearing > 0 ? QStringLiteral("Shares out, no cash: basis to transfer clearing ") + name : QString();
}

void ShowTransferRowNotes() {
    auto& g = ReviewGrid();
    for (int row = 1; row <= g.DataRowCnt(); ++row) {
        if (IsRowPosted(row) || IsRowMatched(row)) continue;
        const QString note = TransferRowNote(row);
        if (note.isEmpty()) continue;
        const QString memo = GetTrnCell(ColMemo, row).trimmed();
        // These openings must match the texts TransferRowNote builds, or a second run would put
        // the note in front again.
        if (memo.startsWith(QLatin1String("Shares in, no cash")) ||
            memo.startsWith(QLatin1String("Shares out, no cash")) || memo.startsWith(QLatin1String("Spin-off:")))
            continue;
        SetTrnCell(ColMemo, row, memo.isEmpty() ? note : note + QStringLiteral("; ") + memo);
    }
}

} // namespace mv
