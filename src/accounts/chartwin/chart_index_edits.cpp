/*
 * Looks up an account name by binary search over an index whose slot 0 holds the count and whose
 * later slots hold account numbers in name order.
 */
#include "accounts/chartwin/chart_index_edits.h"

namespace mv {

namespace {

int CompareBinary(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseSensitive);
}

} // namespace

qint32 FindActNameInIdx(const ChartData& data, const ActIdxArray& index, const QString& name) {
    const qint32 count = index.empty() ? 0 : index[0];
    if (count < 1) return -1;
    const QString key = ActNameKey(name);
    qint32 a = 2;
    // Ends at the smallest power of two above count, so the first probe, a / 2, is in range: count
    // 5 gives a = 8 and probes 4, 6, 5.
    while (a - 1 < count && a < (1 << 22))
        a *= 2;
    qint32 step = a / 2, c = a / 2;
    int direction = 1;
    bool probe = true;
    for (;;) {
        if (probe) {
            const int cmp = CompareBinary(key, ActNameKey(data.Account(index[size_t(c)]).name));
            if (cmp == 0) return c;
            direction = cmp > 0 ? 1 : -1;
        }
        // Odd positions are the last level, as step is 1 there; a name after slot 5 of 5 gives -6.
        if (c % 2 == 1) return direction == -1 ? -c : -(c + 1);
        step /= 2;
        c += direction * step;
        // A position past count is not read but treated as too high, so the search turns back
        // left.
        probe = c <= count;
        if (!probe) direction = -1;
    }
}

} // namespace mv
