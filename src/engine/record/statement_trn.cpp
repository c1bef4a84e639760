#include "engine/record/statement_trn.h"

#include "engine/rows/statement_trn_key.h"
#include "engine/rows/trn_grid.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace mv {

namespace {
std::vector<int> MadeStatementTrnHeads(const std::vector<StatementTrnKey>& keys, int n);
} // namespace

std::vector<int> StatementTrnHeads() {
    return StatementTrnHeads(*SharedReviewRowTrnKeys());
}

std::vector<int> StatementTrnHeads(const std::vector<StatementTrnKey>& keys) {
    const auto& g = ReviewGrid();
    const int n = g.DataRowCnt();
    // Asked again of the same keys (a matching and the judging after it, a row's checks): the
    // texts ReviewRowTrnKeys gives are shared, so the same strings are the same keys, and the
    // heads stand while no row's data changed.
    static struct {
        quint64 serial = 0, rowData = 0;
        int n = -1;
        std::vector<StatementTrnKey> keys;
        std::vector<int> heads;
    } last;
    if (last.n == n && last.serial == g.Serial() && last.rowData == g.RowDataStamp() &&
        std::equal(keys.begin(), keys.end(), last.keys.begin(), last.keys.end(),
                   [](const StatementTrnKey& a, const StatementTrnKey& b) {
                       return a.key.constData() == b.key.constData() && a.key.size() == b.key.size();
                   }))
        return last.heads;
    last.n = -1;
    last.keys = keys;
    last.heads = MadeStatementTrnHeads(keys, n);
    last.serial = g.Serial();
    last.rowData = g.RowDataStamp();
    last.n = n;
    return last.heads;
}

std::set<int> EarlierCopyHeads(const std::vector<int>& heads, const std::vector<StatementTrnKey>& keys) {
    std::set<int> copies;
    const int n = std::min(int(heads.size()) - 1, int(keys.size()));
    QSet<QString> dated;
    for (int row = 1; row <= n; ++row)
        if (heads[size_t(row)] == row && !ReviewRowDated(row).isNull()) dated.insert(keys[size_t(row - 1)].key);
    if (dated.isEmpty()) return copies;
    for (int row = 1; row <= n; ++row)
        if (heads[size_t(row)] == row && ReviewRowDated(row).isNull() && dated.contains(keys[size_t(row - 1)].key))
            copies.insert(row);
    return copies;
}

namespace {

std::vector<int> MadeStatementTrnHeads(const std::vector<StatementTrnKey>& keys, int n) {
    std::vector<int> heads(size_t(std::max(n, 0)) + 1, 0);
    for (int row = 1; row <= n; ++row)
        heads[size_t(row)] = row;
    // One identity with the kept file's: rows of one key are one statement transaction, and
    // the row that stands for it is the broker's own (the first row no split added).
    const int keyed = std::min(n, int(keys.size()));
    std::vector<QStringView> texts(size_t(std::max(keyed, 0)));
    for (int row = 1; row <= keyed; ++row)
        texts[size_t(row - 1)] = keys[size_t(row - 1)].key;
    const std::vector<int> ids = DistinctTextIds(texts);
    // Of kept rows, lines an earlier version wrote (no statement's date on them) beside this
    // version's lines of the key are another user's copies: a transaction of their own, no part of
    // the lines beside them.
    std::vector<int> head(texts.size(), 0);    // by key number: its first row no split added (0: none)
    std::vector<int> earlier(texts.size(), 0); // the same of its lines an earlier version wrote
    std::vector<char> dated(texts.size(), 0);  // the key has this version's lines
    std::vector<char> rowDated(size_t(std::max(keyed, 0)) + 1, 0);
    for (int row = 1; row <= keyed; ++row)
        if (!ReviewRowDated(row).isNull()) rowDated[size_t(row)] = dated[size_t(ids[size_t(row - 1)])] = 1;
    const auto undated = [&](int row) { return dated[size_t(ids[size_t(row - 1)])] && !rowDated[size_t(row)]; };
    for (int row = 1; row <= keyed; ++row)
        if (int& first = (undated(row) ? earlier : head)[size_t(ids[size_t(row - 1)])]; first == 0 && !IsSplitAddedRow(row))
            first = row;
    for (int row = 1; row <= keyed; ++row)
        if (const int first = (undated(row) ? earlier : head)[size_t(ids[size_t(row - 1)])]; first != 0)
            heads[size_t(row)] = first;
    return heads;
}

} // namespace

} // namespace mv
