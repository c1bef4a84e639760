// Engine steps the program installs behind its hooks: the pairing of a posted row with its
// copy in the existing grid, and the proposed name of a new security account.
#include "engine/core/engine_hooks.h"
#include "engine/record/existing_grid.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/core/posting_hooks.h"
#include "engine/review/row_writers.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "shell/globals.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {

// Each test starts from reset globals, engine, hooks and grids, then drives one engine step and
// reads its result back from grid cells, hidden flags or the matched-pair count. Tests steer the
// steps through hooks, which are lambdas over their own local variables.
class EngineSteps : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramGlobals();
        ResetTrnEngine();
        ResetTrnEngineHooks();
        ResetPostingHooks();
        ReviewGrid().Reset();
        ExistingGrid().Reset();
        SetupTrnGrid();
        // Three rows in each grid are enough for the pairs used below: 1 with 2, 2 with 3 and 3
        // with 1.
        ReviewGrid().SetMaxRows(3);
        ExistingGrid().SetMaxRows(3);
    }
    void TearDown() override {
        // The hooks hold references to locals of the test that has just ended, so they must not
        // outlive it.
        ResetTrnEngineHooks();
        ResetPostingHooks();
    }
};

TEST_F(EngineSteps, MarkPairMatchedCountsAndHidesUnlessMatchedRowsAreViewed) {
    ResetMatchedPairCount();
    bool viewMatched = false;
    // Captured by reference, so changing viewMatched later changes the hook's answer without
    // installing it again.
    TrnEngineHooks().viewMatchedChecked = [&] { return viewMatched; };
    MarkPairMatched(1, 2, true);
    EXPECT_EQ(MatchedPairCount(), 1);
    EXPECT_EQ(ReviewGrid().CellText(ColPost, 1), " ");
    EXPECT_TRUE(ReviewGrid().RowHiddenAt(1));
    EXPECT_TRUE(ExistingGrid().RowHiddenAt(2));

    // View > Matched Transactions checked: both rows stay in sight; not counted: no rise.
    viewMatched = true;
    MarkPairMatched(2, 3, false);
    EXPECT_EQ(MatchedPairCount(), 1);
    EXPECT_EQ(ReviewGrid().CellText(ColPost, 2), " ");
    EXPECT_FALSE(ReviewGrid().RowHiddenAt(2));
    EXPECT_FALSE(ExistingGrid().RowHiddenAt(3));

    // A row already posted keeps its mark.
    MarkRowPosted(3);
    // The count still rises, from 1 to 2, though the row's mark stays as it was.
    MarkPairMatched(3, 1, true);
    EXPECT_EQ(ReviewGrid().CellText(ColPost, 3), "Posted");
    EXPECT_EQ(MatchedPairCount(), 2);
}

TEST_F(EngineSteps, ProposeSecActNameProposesOrClearsByTheOptions) {
    std::map<QString, bool> options;
    // A name missing from the map reads as false, because operator[] inserts a default entry.
    TrnEngineHooks().optionFlag = [&](const QString& name) { return options[name]; };
    PostingHooks().createSecNameFlag = [&](const QString& name) { return options[name]; };
    // Refills row 1 for each case and returns its number, so the call can stand as the argument.
    // Starting from "old text" tells a cell left alone from one cleared.
    auto row = [](const QString& code, const QString& actNo) {
        SetTrnCell(ColRawCode, 1, code);
        SetTrnCell(ColSymbol, 1, "ACME");
        SetTrnCell(ColQty, 1, "25");
        SetTrnCell(ColActNo, 1, actNo);
        SetTrnCell(ColAccount, 1, "old text");
        return 1;
    };
    struct Case {
        const char* what;
        const char* code;
        const char* actNo;
        bool autoFill, symbol, qty;
        // The expected cell: empty means cleared, "old text" means untouched. With both name
        // parts, symbol ACME and quantity 25 give "ACME 25.0000".
        const char* account;
    } cases[] = {
        {"a buy with both options", "by", "", true, true, true, "ACME 25.0000"},
        {"a short sale opens too", "ss", "", true, true, false, "ACME"},
        {"auto fill off clears", "by", "", false, true, true, ""},
        {"no name part chosen leaves the text", "by", "", true, false, false, "old text"},
        {"a sale opens nothing", "sl", "", true, true, true, "old text"},
        {"an account already given", "by", "42", true, true, true, "old text"},
    };
    for (const auto& c : cases) {
        // Both hooks read this map, so it must be filled before the proposal runs.
        options = {{"AutoFillSecName", c.autoFill}, {"CreateSecNameSymbol", c.symbol}, {"CreateSecNameQty", c.qty}};
        ProposeSecActName(row(c.code, c.actNo));
        EXPECT_EQ(GetTrnCell(ColAccount, 1), c.account) << c.what;
    }
}

} // namespace
