#include "engine/record/id_given_twice.h"

#include "engine/record/statement_trn_account.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/trn_grid.h"

#include <QHash>

namespace mv {

std::map<int, int> RepeatedUnderOneId(const std::vector<std::pair<int, std::vector<int>>>& groups,
                                      const std::function<QString(int head)>& nameOf) {
    std::map<int, int> repeats;
    // Only a statement transaction whose own ID, day and amount another one's share can be one:
    // those alone are named.
    QHash<QString, std::vector<int>> alike;
    for (const auto& [head, rows] : groups) {
        const QString own = ReviewRowOwnId(head);
        if (own.isEmpty() || IsSplitAddedRow(head)) continue;
        alike[own + QChar(0x1F) + TrnCellDate(ColDate, head).toString(Qt::ISODate) + QChar(0x1F) +
              QString::number(NetCentsOf(rows))]
            .push_back(head);
    }
    for (const std::vector<int>& heads : std::as_const(alike)) {
        if (heads.size() < 2) continue;
        QHash<QString, int> first;
        for (int head : heads) {
            const QString name = nameOf(head);
            if (name.isEmpty()) continue;
            if (const auto it = first.constFind(name); it != first.constEnd())
                repeats[head] = *it;
            else
                first.insert(name, head);
        }
    }
    return repeats;
}

HeldAtLoadMark RepeatedUnderOneIdMark(int head, const QString& acct, const QString& id) {
    HeldAtLoadMark j;
    j.kind = HeldAtLoad::Refused;
    j.why =
        QStringLiteral("the statement gives this transaction twice under one ID (") + ReviewRowOwnId(head) +
        QStringLiteral(", the same day and amount): it is the same transaction as the other row of that ID, "
                       "which books it; nothing of this row is booked");
    j.acct = acct;
    j.id = id;
    // Of the statement alone, not of the books: a tick does not judge it again.
    j.kept = true;
    return j;
}

} // namespace mv
