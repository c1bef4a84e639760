#include "engine/posting/fill_row_account.h"

#include "data/accounts/account_index.h"
#include "data/transactions/record_wrappers.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/post_checks.h"
#include "engine/core/posting_hooks.h"
#include "engine/posting/row_additions.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"

namespace mv {

namespace {

// The account-finding service in the mode that lets a missing name become a new account:
// above 0 found (CurAct holds it), below 0 not found, 0 cancelled.
qint32 FindForNewAccount(QString& text) {
    if (const auto& find = TrnEngineHooks().findAct) {
        long mode = 1;
        return qint32(find(text, mode));
    }
    const qint32 position = FindActPosByName(text);
    if (position > 0) {
        CurAct.Account_No = ActIdxList[size_t(position)];
        CurAct.Account_Name = ACTNameOf(CurAct.Account_No);
    }
    return position;
}

QString AccountNameOf(qint32 number) {
    const auto& name = TrnEngineHooks().accountName;
    return (name ? name(number) : ACTNameOf(number)).trimmed();
}

bool AccountNamed(const QString& name) {
    const qint32 n = ActIdxList.empty() ? 0 : std::min<qint32>(ActIdxList[0], qint32(ActIdxList.size()) - 1);
    for (qint32 i = 1; i <= n; ++i)
        if (AccountNameOf(ActIdxList[size_t(i)]) == name) return true;
    return false;
}

void RefreshAccountIndex() {
    if (const auto& refresh = TrnEngineHooks().refreshActIdxIfChanged) {
        refresh();
        return;
    }
    if (!ActIdxListStale()) return;
    LoadActIdx();
    if (const auto& invalidate = TrnEngineHooks().invalidateActList) invalidate();
}

} // namespace

qint32 FindActPosByName(const QString& name) {
    const QString key = ActNameKey(name.trimmed());
    const qint32 n = ActIdxList.empty() ? 0 : std::min<qint32>(ActIdxList[0], qint32(ActIdxList.size()) - 1);
    qint32 lo = 1, hi = n;
    while (lo <= hi) {
        const qint32 mid = (lo + hi) / 2;
        const QString midName = ActNameKey(ACTNameOf(ActIdxList[mid]).trimmed());
        if (midName == key) return mid;
        if (midName < key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -lo;
}

bool AddNumberedAccount(int row, QString& name, qint32& position) {
    QString qualifier = PostingHooks().secNameQual ? PostingHooks().secNameQual() : QString();
    QString base = name.trimmed();
    if (!qualifier.isEmpty()) {
        if (!qualifier.startsWith(QLatin1Char('/'))) qualifier.prepend(QLatin1Char('/'));
        if (base.endsWith(qualifier))
            base.chop(qualifier.size());
        else
            qualifier.clear();
    }
    // A name of 255 characters at most: the numbers run out long before this ends.
    for (int n = 2; n < 100000; ++n) {
        QString candidate =
            base + QStringLiteral("_#") + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + qualifier;
        if (AccountNamed(candidate)) continue;
        QString text = candidate;
        const qint32 found = FindForNewAccount(text);
        if (found == 0) return false;
        if (found > 0) continue;
        name = candidate;
        position = found;
        return AddNewAccount(candidate, found, row);
    }
    return false;
}

void ResolveTypedAccount(int row) {
    const auto& matched = PostingHooks().isRowMatched;
    if ((matched && matched(row)) || IsRowMatched(row)) return;
    // A memo payee (a name without a number) is a payee too: its row's account is made as any.
    if (GetTrnCell(ColPayee, row).trimmed().isEmpty()) return;
    if (!GetTrnCell(ColActNo, row).trimmed().isEmpty()) return;
    QString name = GetTrnCell(ColAccount, row).trimmed();
    if (name.isEmpty()) return;
    // The name is looked for among the accounts the books hold now: one another user added
    // since the index was read is never made a second time.
    RefreshAccountIndex();
    QString text = name;
    const qint32 position = FindForNewAccount(text);
    if (position > 0) {
        qint32 at = position;
        AddNumberedAccount(row, name, at);
    } else if (position < 0) {
        AddNewAccount(name, position, row);
    }
}

void FillRowAccount(int row) {
    ResolveTypedAccount(row);
}

} // namespace mv
