#include "engine/statement_trn.h"

#include "engine/statement_trn_key.h"
#include "engine/trn_audit.h"
#include "engine/trn_grid.h"

#include <QHash>

#include <algorithm>

namespace mv {

std::vector<int> StatementTrnHeads() {
    return StatementTrnHeads(ReviewRowTrnKeys());
}

std::vector<int> StatementTrnHeads(const std::vector<StatementTrnKey>& keys) {
    const int n = ReviewGrid().DataRowCnt();
    std::vector<int> heads(size_t(std::max(n, 0)) + 1, 0);
    for (int row = 1; row <= n; ++row)
        heads[size_t(row)] = row;
    // One identity with the kept file's: rows of one key are one statement transaction, and
    // the row that stands for it is the broker's own (the first row no split added).
    const int keyed = std::min(n, int(keys.size()));
    QHash<QString, int> head;
    for (int row = 1; row <= keyed; ++row) {
        if (IsSplitAddedRow(row)) continue;
        const QString& key = keys[size_t(row - 1)].key;
        if (!head.contains(key)) head.insert(key, row);
    }
    for (int row = 1; row <= keyed; ++row)
        if (const auto it = head.constFind(keys[size_t(row - 1)].key); it != head.constEnd()) heads[size_t(row)] = *it;
    return heads;
}

} // namespace mv
