// The engine's hooks hold lambdas into the test that set them: none outlives its test.
#include "engine/posting/auto_entry.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/review/review_view.h"
#include "engine/posting/row_additions.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/trn_engine.h"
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
});
} // namespace
