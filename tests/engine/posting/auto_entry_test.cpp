// Save Auto Entry and Null Auto Entry of the Tools menu: the two check items stay exclusive,
// memo payees are refused, the pending action is carried out for the row the user leaves;
// and the two row tests the posting run uses before it forgets a remembered payee.
#include "engine/posting/auto_entry.h"
#include "engine/core/engine_hooks.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace mv;

namespace {

class AutoEntry : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramGlobals();
        ResetTrnEngineHooks();
        ResetAutoEntry();
        ReviewGrid().Reset(); // cells an earlier test left would make row 2 a payee row
        SetupTrnGrid();
        ReviewGrid().SetMaxRows(3);
        // Row 1 has payee 12, row 2 is a memo payee, row 3 payee 7.
        for (int r : {1, 2, 3}) {
            SetTrnCell(ColRawCode, r, "dp");
            SetTrnCell(ColPayee, r, "Someone");
        }
        SetTrnCell(ColPayNo, 1, "12");
        SetTrnCell(ColPayNo, 3, "7");
        auto& h = AutoEntryHooks();
        h.menuChecked = [this](int i) { return checked[size_t(i)]; };
        h.setMenuChecked = [this](int i, bool on) { checked[size_t(i)] = on; };
        h.enableMenu = [this](bool on) { enabled = on; };
        h.currentPayeeFirstAction = [this] { return firstAction; };
        h.saveRowAutoEntry = [this](int row, int action) {
            saved.push_back({row, action, AutoEntryMode()});
            SetAutoEntryMode(0);
        };
    }
    void TearDown() override { ResetAutoEntry(); }
    // As the main window does: the clicked item's check mark is toggled, then the handler.
    void Click(int index) {
        checked[size_t(index)] = !checked[size_t(index)];
        SaveNullAutoEntry(index);
    }
    void Activate(int row) { ReviewGrid().MoveActiveCell(ColPayee, row); }

    std::array<bool, 3> checked{};
    bool enabled = false;
    int firstAction = 0;
    struct Saved {
        int row, action, mode;
    };
    std::vector<Saved> saved;
};

TEST_F(AutoEntry, TheItemsAreExclusiveAndUncheckingEndsThePendingAction) {
    testsupport::ScopedPrompter prompter;
    Activate(1);
    Click(1);
    EXPECT_EQ(AutoEntryMode(), 1);
    Click(2);
    EXPECT_EQ(AutoEntryMode(), 2);
    EXPECT_FALSE(checked[1]);
    EXPECT_TRUE(checked[2]);
    Click(2);
    EXPECT_EQ(AutoEntryMode(), 0);
    Click(1);
    EXPECT_EQ(AutoEntryMode(), 1);
    Click(1);
    EXPECT_EQ(AutoEntryMode(), 0);
    EXPECT_TRUE(prompter.Boxes().empty());
    // The active cell is taken back and shown in bold.
    EXPECT_EQ(ReviewGrid().ActiveRow(), 1);
    EXPECT_EQ(ReviewGrid().ActiveCol(), ColPayee);
}

TEST_F(AutoEntry, AMemoPayeeRowIsRefusedAndAnUnknownIndexReported) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    Activate(2);
    Click(1);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt,
              "Automatic Entries are not allowed with Memo Payees.\r\nCannot Save or Null Auto Entry.");
    EXPECT_EQ(prompter.LastBox().icon(), vb::MsgIcon::Information);
    EXPECT_EQ(AutoEntryMode(), 0);
    EXPECT_FALSE(checked[1]);
    Activate(1);
    SaveNullAutoEntry(3);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.LastBox().prompt, "Invalid Index for save or null automatic entries menu 3");
}

TEST_F(AutoEntry, LeavingARowCarriesOutThePendingActionForThatRowOnly) {
    testsupport::ScopedPrompter prompter;
    const struct {
        const char* what;
        int mode, row, action;
        bool expectSave;
    } cases[] = {
        {"save for a payee row, the action made positive", 1, 1, -105, true},
        {"clear for a payee row", 2, 3, 16, true},
        {"a memo payee row saves nothing", 1, 2, 16, false},
        {"nothing pending", 0, 1, 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        saved.clear();
        SetAutoEntryMode(c.mode);
        checked = {false, c.mode == 1, c.mode == 2};
        firstAction = c.action;
        ResetAutoEntryMenu(c.row);
        ASSERT_EQ(saved.size(), c.expectSave ? 1u : 0u);
        if (c.expectSave) {
            EXPECT_EQ(saved[0].row, c.row);
            EXPECT_EQ(saved[0].action, std::abs(c.action));
            EXPECT_EQ(saved[0].mode, c.mode);
        }
        EXPECT_EQ(AutoEntryMode(), 0);
        EXPECT_FALSE(checked[1] || checked[2]);
    }
}

TEST_F(AutoEntry, TheItemsFollowTheRightToChangeAutomaticEntries) {
    bool right = false;
    AutoEntryHooks().canChangeAutoEntries = [&] { return right; };
    SetAutoEntryMenuRights();
    EXPECT_FALSE(enabled);
    right = true;
    SetAutoEntryMenuRights();
    EXPECT_TRUE(enabled);
}

TEST_F(AutoEntry, AWithdrawalKeyEndsWithItsCheckNumber) {
    const struct {
        const char* code;
        const char* id;
        const char* name;
        bool withdrawal, endsWithId;
    } cases[] = {
        {"wd", "1234", "Check 1234", true, true},
        {"wd", "1234", "CHECK 91234", true, true}, // the key ends with the text, digits kept
        {"wd", "1234", "Grocer", true, false},
        {"wd", "", "Check", true, false},
        {"dp", "Dep", "Transfer Dep", false, false}, // lower-cased key: "dep" is no "Dep"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetTrnCell(ColRawCode, 1, c.code);
        SetTrnCell(ColID, 1, c.id);
        SetTrnCell(ColRawSymbol, 1, "");
        SetTrnCell(ColRawCusip, 1, "");
        SetTrnCell(ColRawName, 1, c.name);
        EXPECT_EQ(IsWithdrawalRow(1), c.withdrawal);
        EXPECT_EQ(PayeeKeyEndsWithID(1), c.endsWithId);
    }
}

} // namespace
