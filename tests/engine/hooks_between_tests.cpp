// The engine's hooks hold lambdas into the test that set them: none outlives its test.
#include "engine/posting/auto_entry.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/review/review_view.h"
#include "engine/posting/row_additions.h"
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
    // A grid read from the books by one test is no picture of the books the next one makes.
    mv::SetExistingTrnRead(0);
    // Payees and accounts one test's books retired are listed again in the next one's.
    mv::ForgetGonePayeesAndAccounts();
});
} // namespace
