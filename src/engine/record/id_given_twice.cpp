#include "engine/record/id_given_twice.h"

#include "engine/record/statement_trn_account.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/trn_grid.h"

#include <QHash>
#include <QSet>

namespace mv {

std::set<int> RepeatedUnderOneId(const std::vector<std::pair<int, std::vector<int>>>& groups,
                                 const std::set<int>& leftOut,
                                 const std::function<QString(int head)>& nameOf) {
    std::set<int> repeats;
    // Only one whose own ID the statement gives to several can be one; of those, only one whose
    // day and amount another one's share too is named.
    QHash<QString, std::vector<int>> alike;
    for (const auto& [head, rows] : groups) {
        if (leftOut.count(head) || IsSplitAddedRow(head) || !OwnIdGivenToSeveral(head)) continue;
        alike[ReviewRowOwnId(head) + QChar(0x1F) + TrnCellDate(ColDate, head).toString(Qt::ISODate) +
              QChar(0x1F) + QString::number(NetCentsOf(rows))]
            .push_back(head);
    }
    for (const std::vector<int>& heads : std::as_const(alike)) {
        if (heads.size() < 2) continue;
        QSet<QString> named;
        for (int head : heads) {
            const QString name = nameOf(head);
            if (name.isEmpty()) continue;
            if (named.contains(name))
                repeats.insert(head);
            else
                named.insert(name);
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
