/*
 * Fills the engine's and the posting code's hook sets, through references, with the functions that
 * open windows or drive the progress window, so those callers reach the windows only through
 * hooks.
 */
#include "ui/main/engine_windows.h"

#include "engine/core/engine_hooks.h"
#include "engine/core/posting_hooks.h"
#include "ui/main/frmClosedMonths.h"
#include "ui/main/frmEnterSym.h"
#include "ui/toolkit/progress.h"

namespace mv {

void InstallEngineWindowHooks() {
    auto& hooks = TrnEngineHooks();
    hooks.enterSym = [](QString& symbol) { return EnterSym(symbol); };
    hooks.editClosedPeriod = [](ClosedPeriodChoice& choice) { return EditClosedPeriod(choice); };
    // Loading, reading, matching and auditing report to the progress window.
    hooks.showProgress = ShowProgress;
    hooks.updateProgress = [](const QString& text, int percent) { return UpdateProgress(text, percent); };
    hooks.closeProgress = CloseProgress;
    auto& posting = PostingHooks();
    posting.progressShow = ShowProgress;
    // Drops the result of UpdateProgress, which the engine's own updateProgress hook above hands
    // back to its caller.
    posting.progressUpdate = [](const QString& text, int percent) { UpdateProgress(text, percent); };
    posting.progressClose = CloseProgress;
}

} // namespace mv
