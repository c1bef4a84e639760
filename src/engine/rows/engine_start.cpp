/*
 * Sets up the engine's state for a run and clears it again. The start-up stores the journal and
 * month, gives the chart arrays two slots and runs the hooks that are set. It then fills the payee
 * and account indexes and sizes the account-code arrays by the highest account number. Readers set
 * in EngineLoaders take the place of the table modules, each on its own.
 */
#include "engine/rows/engine_start.h"

#include "data/accounts/accounts_table.h"
#include "data/transactions/payee_index.h"
#include "data/transactions/statement_bookings_table.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/security_positions.h"
#include "engine/rows/trn_engine.h"

namespace mv {

namespace {

constexpr size_t kIndexListStart = 101; // 0 to 100

} // namespace

TrnEngineLoaders& EngineLoaders() {
    static TrnEngineLoaders loaders;
    return loaders;
}

void InitTrnEngine(long journal, int month) {
    SetJournalNo(journal);
    SetPostMonthNo(month);

    CurCOAIdx.Account_Code.assign(2, 0);
    CurCOAIdx.Group_Type.assign(2, 0);
    CurCOAIdx.Tax_Code.assign(2, 0);
    CurCOAIdx.Pass.assign(2, 0);
    CurCOAIdx.Group_No.assign(2, 0);

    const auto& hooks = TrnEngineHooks();
    if (hooks.resetCOASel) hooks.resetCOASel();
    if (hooks.letCOASelSingle) hooks.letCOASelSingle(true);

    const auto& loaders = EngineLoaders();
    CurPayIdxList.assign(kIndexListStart, 0);
    if (loaders.payIdxReadAll)
        loaders.payIdxReadAll(CurPayIdxList);
    else
        PAYIDXSQLReadAll(CurPayIdxList);
    if (hooks.payFileOpen) hooks.payFileOpen();

    ActIdxList.assign(kIndexListStart, 0);
    if (loaders.actIdxReadAll)
        loaders.actIdxReadAll(ActIdxList);
    else
        ACTIDXSQLReadAll(ActIdxList, nullptr, false);

    long maxAct = loaders.maxActNo ? loaders.maxActNo() : MAXACTNo();
    if (maxAct < 0) maxAct = 0;
    // One slot more than the highest number, so an account number is itself a valid index: a
    // highest number of 57 gives slots 0 to 57, and no accounts still give slot 0.
    NewActCodeList().assign(size_t(maxAct) + 1, 0);
    ActCodeCache().assign(size_t(maxAct) + 1, kUnknownActCode);
    ResetPositionWarnings();
}

void ResetTrnEngine() {
    ClearTrnEngineState();
    ForgetGonePayeesAndAccounts();
    CurPayIdxList.clear();
    ActIdxList.clear();
    CurCOAIdx = COAIdxArrays();
    // The next run asks the books again whether they have the record of bookings, and tells
    // again of one of another shape.
    ForgetBookingsTable();
}

} // namespace mv
