/*
 * Checks how the transaction engine starts and how it writes payees and accounts into rows of the
 * review grid. Start-up takes the journal account and posting month, fills the shared lists
 * through replaceable loaders, and sizes the per-account lists from the highest account number.
 * The row writers then change grid cells, remember the combo text and notify the window through
 * hooks. Loaders and hooks must therefore be set before the call that uses them, and the tests
 * record the hook calls to check both order and number.
 */
#include "engine/core/engine_hooks.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/row_payee_account.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"

#include "shell/globals.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;

TEST(InitTrnEngine, PreparesTheStartUpState) {
    ResetTrnEngineHooks();
    // One list collects the names from hooks and loaders alike, so the comparison below fixes the
    // order across both kinds of call.
    QStringList calls;
    TrnEngineHooks().resetCOASel = [&] { calls << "ResetCOASel"; };
    TrnEngineHooks().letCOASelSingle = [&](bool single) { calls << (single ? "Single" : "Multi"); };
    TrnEngineHooks().payFileOpen = [&] { calls << "PAYFileOpen"; };
    EngineLoaders().payIdxReadAll = [&](std::vector<qint32>& list) {
        calls << "PayIdx";
        // The payee list arrives with 101 entries, slot 0 plus 100 payees. The engine must accept
        // a list that the loader has made larger.
        EXPECT_EQ(list.size(), 101u);
        // More payees than the starting size: the loader grows the list.
        list.assign(151, 0);
        list[0] = 150;
    };
    // Slot 0 holds the count and the account numbers follow it, so two accounts fill slots 1 and
    // 2.
    EngineLoaders().actIdxReadAll = [&](std::vector<qint32>& list) {
        calls << "ActIdx";
        list[0] = 2;
        list[1] = 20;
        list[2] = 10;
    };
    EngineLoaders().maxActNo = [] { return 25L; };
    InitTrnEngine(42, 3);
    EXPECT_EQ(calls, (QStringList{"ResetCOASel", "Single", "PayIdx", "PAYFileOpen", "ActIdx"}));
    EXPECT_EQ(GetJournalNo(), 42);
    EXPECT_EQ(GetPostMonthNo(), 3);
    EXPECT_EQ(CurPayIdxList[0], 150);
    EXPECT_EQ(CurPayIdxList.size(), 151u);
    EXPECT_EQ(ActIdxList[0], 2);
    // The lists are indexed by account number itself. A highest number of 25 needs 26 slots, and
    // slot 25 must be valid and start as unknown.
    EXPECT_EQ(NewActCodeList().size(), 26u);
    EXPECT_EQ(ActCodeCache().size(), 26u);
    EXPECT_EQ(ActCodeCache()[25], kUnknownActCode);
    EXPECT_EQ(CurCOAIdx.Account_Code.size(), 2u);
    EXPECT_EQ(CurCOAIdx.Pass.size(), 2u);
    ResetTrnEngineHooks(); // the hooks above hold this case's own list
    EngineLoaders() = TrnEngineLoaders();
}

TEST(InitTrnEngine, EntityWithoutAccounts) {
    ResetTrnEngineHooks();
    EngineLoaders() = TrnEngineLoaders();
    EngineLoaders().payIdxReadAll = [](std::vector<qint32>&) {};
    EngineLoaders().actIdxReadAll = [](std::vector<qint32>&) {};
    EngineLoaders().maxActNo = [] { return 0L; };
    InitTrnEngine(1, 12);
    // With no accounts the highest number is 0, which still leaves slot 0.
    EXPECT_EQ(NewActCodeList().size(), 1u);
    EXPECT_EQ(CurPayIdxList.size(), 101u);
    EXPECT_EQ(CurPayIdxList[0], 0);
    EngineLoaders() = TrnEngineLoaders(); // later cases read the tables themselves
}

TEST(EngineState, Accessors) {
    ResetTrnEngine();
    EXPECT_EQ(GetGridBackColor(), QColor(0, 0, 0));
    SetGridBackColor(QColor(Qt::white));
    EXPECT_EQ(GetGridBackColor(), QColor(Qt::white));
    EXPECT_FALSE(GetExistingTrnRead());
    // The setter takes a number and any reader sees a bool: -1 reads back as true.
    SetExistingTrnRead(-1);
    EXPECT_TRUE(GetExistingTrnRead());
    // The total is shared state, so it is set to 0 before adding. Then 12.5 - 2.25 gives 10.25,
    // which shows that negative amounts are taken off.
    SetMatchedTotal(0);
    AddToMatchedTotal(12.5);
    AddToMatchedTotal(-2.25);
    EXPECT_DOUBLE_EQ(GetMatchedTotal(), 10.25);
    SetPayeeComboText("P");
    SetAccountComboText("A");
    EXPECT_EQ(GetPayeeComboText(), "P");
    EXPECT_EQ(GetAccountComboText(), "A");
    SetPostMonthNo(7);
    EXPECT_EQ(GetPostMonthNo(), 7);
}

TEST(RowServices, MaskedBrokerAcctNo) {
    // The last four characters stay readable and the rest become X, except for the separators in
    // these cases: - . / # & + and the comma. A blank is not kept: in "AB&C+D,E 1234" it turns
    // into the X before 1234. Numbers of four characters or fewer are unchanged.
    struct C {
        const char* number;
        const char* masked;
    } cases[] = {{"", ""},
                 {"1234", "1234"},
                 {"12345", "X2345"},
                 {"123456789", "XXXXX6789"},
                 {"12-34.5/6#78-9012", "XX-XX.X/X#XX-9012"},
                 {"AB&C+D,E 1234", "XX&X+X,XX1234"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SetBrokerAcctNo(c.number), "");
        EXPECT_EQ(MaskedBrokerAcctNo(), c.masked) << c.number;
    }
}

TEST(RowServices, StatusText) {
    QString shown = "x";
    TrnEngineHooks().setStatusText = [&](const QString& t) { shown = t; };
    SetStatusText("Loading");
    EXPECT_EQ(shown, "Loading");
    // The text goes to the window hook and is also kept, so it can be read back without a window.
    EXPECT_EQ(GetStatusText(), "Loading");
    ClearStatusText();
    EXPECT_EQ(shown, "");
    ResetTrnEngineHooks();
}

namespace {
// Gives each test an empty ten-row review grid laid out with its columns, and records what the row
// writers tell the window. The journal account is 42, which the tests rely on.
class RowWriterTest : public ::testing::Test {
protected:
    QStringList payeeCombo, accountCombo;
    QList<int> saleChecks, postChecks;
    void SetUp() override {
        ResetTrnEngineHooks();
        auto& g = ReviewGrid();
        g.Reset();
        g.SetMaxRows(10);
        SetupBrokerColumns();
        SetupTrnGrid();
        // The hooks go in after the reset, which would otherwise drop them, and InitTrnEngine
        // comes last because it calls the loaders set here.
        auto& h = TrnEngineHooks();
        h.setPayeeCombo = [this](const QString& t, const QString& tag) { payeeCombo << t + "|" + tag; };
        h.setAccountCombo = [this](const QString& t, const QString& tag) { accountCombo << t + "|" + tag; };
        h.checkRowSale = [this](int row) { saleChecks << row; };
        h.setPostCheck = [this](int row) { postChecks << row; };
        // No database here: every list the engine loads comes from these.
        EngineLoaders().actIdxReadAll = [](std::vector<qint32>&) {};
        EngineLoaders().payIdxReadAll = [](std::vector<qint32>&) {};
        EngineLoaders().maxActNo = [] { return 50L; };
        InitTrnEngine(42, 1);
    }
    // The hooks hold `this`, and the fixture is destroyed after each test, so they must not
    // outlive it.
    void TearDown() override { ResetTrnEngineHooks(); }
};
} // namespace

TEST_F(RowWriterTest, SetRowPayee) {
    // Trailing blanks are cut from the name. The number is stored with a leading blank in the
    // place of a sign, giving " 17", and the combo hook is called twice with the same values.
    SetRowPayee(2, "Acme Corp   ", 17);
    EXPECT_EQ(GetTrnCell(ColPayee, 2), "Acme Corp");
    EXPECT_EQ(GetTrnCell(ColPayNo, 2), " 17");
    EXPECT_EQ(GetPayeeComboText(), "Acme Corp");
    EXPECT_EQ(payeeCombo, (QStringList{"Acme Corp| 17", "Acme Corp| 17"}));
    // An empty name clears the number cell too, even though 17 was passed.
    SetRowPayee(2, "", 17);
    EXPECT_EQ(GetTrnCell(ColPayee, 2), "");
    EXPECT_EQ(GetTrnCell(ColPayNo, 2), "");
}

TEST_F(RowWriterTest, SetRowAccountRunsTheSaleCheckOnlyWithANumber) {
    SetRowAccount(3, "Stock ABC ", 120);
    EXPECT_EQ(GetTrnCell(ColAccount, 3), "Stock ABC");
    EXPECT_EQ(GetTrnCell(ColActNo, 3), " 120");
    EXPECT_EQ(GetAccountComboText(), "Stock ABC");
    EXPECT_EQ(saleChecks, QList<int>{3});
    // Clearing the account writes an empty number, so the recorded sale checks stay at the single
    // one from above.
    SetRowAccount(3, "", 0);
    EXPECT_EQ(GetTrnCell(ColActNo, 3), "");
    EXPECT_EQ(saleChecks, QList<int>{3});
}

TEST_F(RowWriterTest, AssignRowAccountRefusesTheJournal) {
    // Starts at 9 so that the 0 expected after the refusal must have been written by the call.
    int flag = 9;
    {
        testsupport::ScopedPrompter p;
        p.Answer(vb::vbOK);
        AssignRowAccount(4, 42, "Journal", flag);
        EXPECT_EQ(p.LastBox().prompt, "Account cannot be journal.");
    }
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(GetTrnCell(ColAccount, 4), "");
    EXPECT_TRUE(postChecks.isEmpty());
    // Account 0 leaves the row as it was, without a box. A real account such as 130 fills both
    // cells and runs the post check for its row.
    AssignRowAccount(4, 0, "None", flag);
    EXPECT_EQ(GetTrnCell(ColAccount, 4), "");
    AssignRowAccount(4, 130, "Dividends", flag);
    EXPECT_EQ(GetTrnCell(ColAccount, 4), "Dividends");
    EXPECT_EQ(GetTrnCell(ColActNo, 4), " 130");
    EXPECT_EQ(postChecks, QList<int>{4});
}

TEST_F(RowWriterTest, RefusedCellValueOffersRetry) {
    testsupport::ScopedPrompter p;
    // Ignore ends the retry offer after one box, and the refused value does not reach the cell.
    p.Answer(vb::vbIgnore);
    SetTrnCell(ColDeposit, 1, "-5"); // below the column's minimum
    ASSERT_EQ(p.Boxes().size(), 1u);
    EXPECT_TRUE(p.LastBox().prompt.contains("in row 1 column 24"));
    EXPECT_EQ(GetTrnCell(ColDeposit, 1), "");
}
