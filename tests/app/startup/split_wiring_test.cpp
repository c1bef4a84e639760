// The start-up wires the split windows: the engine's split of a row opens the Split
// Transaction dialog, and the main window's split-sell command has its window.
#include "app/startup/program_hooks.h"
#include "engine/core/engine_hooks.h"
#include "engine/review/review_view.h"
#include "engine/review/row_writers.h"
#include "engine/rows/trn_grid.h"
#include "splits/frmMVSplit.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/dialog_driver.h"
#include "ui/toolkit/spread_helpers.h"

#include <QPushButton>

using namespace mv;

TEST(SplitWiring, TheEnginesSplitOpensTheSplitDialog) {
    dialogtest::Folders folders;
    InstallProgramHooks();
    EXPECT_TRUE(bool(frmMVTrn::Services().splitSellSecurity));
    EXPECT_TRUE(bool(TrnEngineHooks().inSplitRowRange));
    TrnEngineHooks().readExistingTrnOnce = nullptr; // no books open here: no existing rows
    SetupTrnGrid();
    const int row = BeginTrnRow();
    ReviewGrid().SetText(ColID, row, "Dep");
    ReviewGrid().SetText(ColDeposit, row, "250.00");
    SetSpreadActiveCell(ReviewGrid(), ColDate, row);
    bool shown = false;
    dialogtest::Driver<frmMVSplit> d;
    d.Then([&](frmMVSplit* w) {
        shown = true;
        EXPECT_EQ(w->windowTitle(), "Split Transaction");
        EXPECT_EQ(w->GetSplitText(2, 1), "5.0000"); // the quantity handed over goes into line 1
        w->reject();
    });
    SplitTrnRow(QString(), "5");
    EXPECT_TRUE(shown);
}
