#include "engine/record/post_tick.h"

#include "engine/core/posting_hooks.h"
#include "engine/record/held_at_load_marks.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"

namespace mv {

void SetPostCheck(int row) {
    if (row <= 0 || row > ReviewGrid().DataRowCnt() || IsRowPosted(row)) return;
    // A row the load found held in the books is ticked only by the user's own click, told why.
    if (const HeldAtLoadMark* mark = HeldAtLoadMarkOf(row); mark) {
        if (!(mark->kind == HeldAtLoad::UserDecides && mark->decided && IsPostChecked(row))) {
            UncheckPostRow(row);
            SetStatusText(HeldAtLoadNotTickedText({mark->kind, mark->why}));
            return;
        }
    }
    auto& h = PostingHooks();
    const bool autoFill = h.autoFillSecName ? h.autoFillSecName() : false;
    const bool valid = IsValidTrn(row, !autoFill);
    if (valid && !IsRowMatchedForPost(row))
        CheckPostRow(row);
    else if (!valid)
        UncheckPostRow(row);
}

} // namespace mv
