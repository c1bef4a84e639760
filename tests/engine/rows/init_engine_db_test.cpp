/*
 * Runs InitTrnEngine against a database and checks which AccountIdx rows reach ActIdxList. The
 * fixture sets the entity and installs the loaders before either test calls it; one test gives the
 * entity 120 accounts, the other none.
 */
#include "engine/core/engine_hooks.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/trn_engine.h"

#include "shell/globals.h"
#include "support/core_db.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {

class InitTrnEngineDb : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CurEntityNo = 1;
        CurYear = 2004;
        ResetTrnEngineHooks();
        EngineLoaders() = TrnEngineLoaders();
    }
};

} // namespace

TEST_P(InitTrnEngineDb, LoadsTheAccountIndexOfTheEntity) {
    // 120 accounts: more than the starting size of the list.
    Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 120, 0)");
    // Index_No is the place in ActIdxList and Account_No the value there: i = 1 stores account
    // 120, i = 120 stores account 1. The row at index 0 carries the count.
    for (int i = 1; i <= 120; ++i)
        Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                 .arg(121 - i)
                 .arg(i));
    // Another entity's row for the same index 0: loaded by mistake, it could put 1 over the 120.
    Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (2, 1, 0)");
    EngineLoaders().maxActNo = [] { return 120L; };
    InitTrnEngine(5, 4);
    ASSERT_GE(ActIdxList.size(), 121u);
    EXPECT_EQ(ActIdxList[0], 120);
    EXPECT_EQ(ActIdxList[1], 120);
    EXPECT_EQ(ActIdxList[120], 1);
    EXPECT_EQ(NewActCodeList().size(), 121u);
    EXPECT_EQ(GetJournalNo(), 5);
    EXPECT_EQ(GetPostMonthNo(), 4);
}

TEST_P(InitTrnEngineDb, EmptyEntity) {
    InitTrnEngine(5, 1);
    EXPECT_EQ(ActIdxList.size(), 101u);
    EXPECT_EQ(ActIdxList[0], 0);
    EXPECT_EQ(NewActCodeList().size(), 1u);
}

MARAVEL_DB_ENGINES(InitTrnEngineDb);
