// The engine's hooks hold lambdas into the test that set them: none outlives its test. The
// payees' address lists and the address list's remembered address belong to one test too.
#include "engine/posting/auto_entry.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/review/review_view.h"
#include "engine/posting/row_additions.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/trn_engine.h"
#include "payees/frmListAdr.h"
#include "payees/payee_maintenance.h"
#include "support/between_tests.h"

namespace {
const bool registered = testsupport::ResetAfterEachTest([] {
    mv::ResetTrnEngineHooks();
    mv::ResetTrnReaderHooks();
    mv::ResetPostingHooks();
    mv::ResetReviewViewHooks();
    mv::AutoEntryHooks() = mv::AutoEntryHooksSet{};
    mv::RowAdditionHooks() = mv::RowAdditionHooksSet{};
    mv::EngineLoaders() = mv::TrnEngineLoaders{};
    mv::AdrNoList.assign(1, 0);
    mv::AdrPayNoList.assign(1, 0);
    mv::SetListAdrNo(0);
    // A loaded list keeps the rows it read from the test's database until it is unloaded.
    mv::UnloadListAdrWindow();
});
} // namespace
