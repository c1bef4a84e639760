/*
 * Fills the engine's and the posting's hook tables with the account selection functions, so that
 * those layers can call them without depending on this one.
 */
#include "accounts/select/select_hooks.h"

#include "accounts/select/act_find.h"
#include "accounts/select/act_list.h"
#include "accounts/select/act_list_table.h"
#include "accounts/select/special_accounts.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/posting_hooks.h"

namespace mv {

void InstallAccountSelectionHooks() {
    auto& h = TrnEngineHooks();
    // The engine passes long and FindAct takes qint32 by reference, so the mode travels through a
    // local copy and is written back for the caller to see a change.
    h.findAct = [](QString& text, long& mode) {
        qint32 m = qint32(mode);
        const qint32 answer = FindAct(text, m);
        mode = m;
        return long(answer);
    };
    h.selectActwithTitle = [](long& position, const QString& text, QString& symbol, short& method,
                              const QString& title) {
        qint32 p = qint32(position);
        const qint32 answer = SelectActwithTitle(p, text, symbol, method, title);
        position = p;
        return long(answer);
    };
    h.selectClassBox = SelectClassBox;
    h.invalidateActList = InvalidateActList;
    h.actListChanged = ActListChanged;
    h.refreshActIdxIfChanged = RefreshActIdxIfChanged;
    // Names come from the account list table, built once, instead of a query per account.
    h.accountName = [](long accountNo) {
        // Zero and negative numbers get an empty name without a look into the table.
        return accountNo > 0 ? ActNamefromList(qint32(accountNo)) : QString();
    };
    PostingHooks().actListChanged = ActListChanged;
}

} // namespace mv
