#include "engine/statement_trn.h"

#include "engine/trn_audit.h"
#include "engine/trn_grid.h"

#include <QHash>

namespace mv {

QString StatementTrnKey(int row) {
    QString key;
    for (int col = ColRawAccount; col <= ColRawCheckNo; ++col) {
        if (col == ColRawAmount || col == ColRawQty) continue;
        key += GetTrnCell(col, row);
        key += QChar(0x1F);
    }
    return key;
}

std::vector<int> StatementTrnHeads() {
    const int n = ReviewGrid().DataRowCnt();
    std::vector<int> heads(size_t(std::max(n, 0)) + 1, 0);
    // Only statement transactions a split shared out have rows of another: the keys of the
    // other rows are never made.
    QHash<QString, std::vector<int>> byKey;
    std::vector<int> split;
    for (int row = 1; row <= n; ++row) {
        heads[size_t(row)] = row;
        if (IsSplitAddedRow(row)) split.push_back(row);
    }
    if (split.empty()) return heads;
    for (int row : split)
        byKey[StatementTrnKey(row)];
    for (int row = 1; row <= n; ++row)
        if (const auto it = byKey.find(StatementTrnKey(row)); it != byKey.end()) it->push_back(row);
    for (const std::vector<int>& rows : std::as_const(byKey)) {
        std::vector<int> own;
        for (int row : rows)
            if (!IsSplitAddedRow(row)) own.push_back(row);
        if (own.empty()) {
            for (int row : rows)
                heads[size_t(row)] = rows.front();
            continue;
        }
        // Each added row to the nearest own row below it (the split wrote its rows upwards from
        // the broker's), else the last above it.
        size_t next = 0;
        for (int row : rows) {
            if (!IsSplitAddedRow(row)) continue;
            while (next < own.size() && own[next] < row)
                ++next;
            heads[size_t(row)] = next < own.size() ? own[next] : own.back();
        }
    }
    return heads;
}

} // namespace mv
