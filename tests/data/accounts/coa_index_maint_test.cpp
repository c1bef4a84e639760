/*
 * Checks adding, removing and moving account entries in COAIdx, an ordered list kept as rows
 * numbered from 1 for each entity, with the number of entries in Account_Code of row 0. A change
 * has to renumber the neighbours and keep that count right in one transaction, so the tests look
 * at order, count and gaps together. The fixture reads back over a connection of its own and so
 * sees what was committed. The later tests bring in stale positions, a locked count row and a
 * failing update, and expect the list to be exactly as before.
 */
#include "chart_fixture.h"
#include "data/accounts/coa_index.h"
#include "data/core/sql_connection.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "support/core_db.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;
using charttest::ChartDbTest;

namespace {
using Keys = std::vector<int>;

// Fills the columns by the same pattern as the seeded rows, so key 24 gives account code 10024,
// tax code 24, type 4, pass 1 and group 24. A whole row can then be checked from its key alone.
IndexResult InsertKey(qint32 position, int key) {
    return GRPIDXAdd(position, 10000 + key, 4, static_cast<qint16>(key), 1, key);
}
// from is where the caller believes the entry stands, and the key is what the move checks against
// that position. moved comes back true when the two don't agree.
IndexResult MoveKey(qint32 from, qint32 to, int key, bool& moved) {
    return GRPIDXMove(from, to, 10000 + key, 4, static_cast<qint16>(key), 1, key, moved);
}
} // namespace

class CoaIndexMaint : public ChartDbTest {
protected:
    // The whole entry row at a position, as a tuple of its columns.
    std::vector<int> RowAt(int position) {
        // A separate connection does not see changes the program's own connection has not
        // committed. A position without a row gives an empty vector, which matches no expected
        // row.
        auto conn = Database().OpenConnection();
        db::Recordset rs(*conn);
        rs.Open(QString("SELECT * FROM COAIdx WHERE Entity_No = 3 AND Index_No = %1").arg(position));
        if (rs.Eof()) return {};
        return {rs.Value("Account_Code").toInt(), rs.Value("Tax_Code").toInt(),
                rs.Value("Group_Type").toInt(), rs.Value("Pass").toInt(), rs.Value("Group_No").toInt()};
    }
    // Another user holds the count row in an open transaction.
    std::unique_ptr<db::Connection> HoldCountRow() {
        // The update sets the column to itself: it takes the write lock without changing data. The
        // lock lasts as long as the transaction, so the caller has to keep the returned connection
        // until it rolls back.
        auto holder = Database().OpenConnection();
        holder->BeginTrans();
        holder->Execute("UPDATE COAIdx SET Account_Code = Account_Code WHERE Entity_No = 3 AND Index_No = 0");
        return holder;
    }
};

TEST_P(CoaIndexMaint, InsertsRenumberAndCount) {
    struct Case {
        Keys start;
        int position;
        int key;
        Keys order;
    };
    const Case cases[] = {
        {{21, 22, 23}, 2, 24, {21, 24, 22, 23}},                 // A B C + D at 2
        {{21, 22, 23, 24, 25}, 1, 26, {26, 21, 22, 23, 24, 25}}, // at 1: every row moves
        {{21, 22, 23}, 4, 24, {21, 22, 23, 24}},                 // at count + 1: none moves
    };
    for (const Case& c : cases) {
        Exec("DELETE FROM COAIdx");
        SeedCoaIdx(c.start);
        SCOPED_TRACE(c.key);
        EXPECT_EQ(InsertKey(c.position, c.key), IndexResult::Changed);
        int count = 0;
        EXPECT_EQ(CoaOrder(&count), c.order);
        EXPECT_EQ(count, int(c.order.size()));
        EXPECT_TRUE(Contiguous("COAIdx"));
        // The whole row is compared, since the order alone shows only Group_No and would miss a
        // wrong code, type or pass.
        EXPECT_EQ(RowAt(c.position), (std::vector<int>{10000 + c.key, c.key, 4, 1, c.key}));
    }
    // Another entity's index is not touched.
    SeedCoaIdx({31, 32}, 8);
    // Entity 3 still holds the list of the last case, so this insert at 1 renumbers every entry
    // there. Entity 8 has rows at the same positions, which a statement without the entity in its
    // condition would shift too.
    EXPECT_EQ(InsertKey(1, 33), IndexResult::Changed);
    EXPECT_EQ(Rows("COAIdx", "Group_No", 8), (std::map<int, int>{{0, 0}, {1, 31}, {2, 32}}));
}

TEST_P(CoaIndexMaint, InsertOfAListedKeyOrAtZeroChangesNothing) {
    SeedCoaIdx({21, 22, 23});
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    // A key already in the list is left where it stands, even though another position is asked
    // for, and the call returns without a wait. Positions below 1 each cost one wait of a second,
    // and neither case opens a message box.
    EXPECT_EQ(InsertKey(1, 22), IndexResult::Unchanged);
    EXPECT_TRUE(clock.Waits().empty());
    EXPECT_EQ(InsertKey(0, 24), IndexResult::Unchanged);
    EXPECT_EQ(InsertKey(-3, 24), IndexResult::Unchanged);
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 1}));
    int count = 0;
    EXPECT_EQ(CoaOrder(&count), (Keys{21, 22, 23}));
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(SQLConn().InTransaction());
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_P(CoaIndexMaint, InsertIntoAnEmptyIndexStartsTheCount) {
    // Not even row 0 exists here. CoaOrder reports 0 for a missing count row, so the 1 below shows
    // that the insert created it.
    EXPECT_EQ(InsertKey(1, 21), IndexResult::Changed);
    int count = 0;
    EXPECT_EQ(CoaOrder(&count), (Keys{21}));
    EXPECT_EQ(count, 1);
}

TEST_P(CoaIndexMaint, RemovesCloseTheGap) {
    struct Case {
        int key;
        Keys order;
    };
    const Case cases[] = {
        {22, {21, 23, 24}}, // B from A B C D
        {21, {22, 23, 24}},
        {24, {21, 22, 23}}, // the last: nothing renumbered
    };
    for (const Case& c : cases) {
        Exec("DELETE FROM COAIdx");
        SeedCoaIdx({21, 22, 23, 24});
        SCOPED_TRACE(c.key);
        // The entry is found by key, not by position. Removing 22 from position 2 brings 23 from 3
        // to 2 and 24 from 4 to 3, and the count drops from 4 to 3.
        EXPECT_EQ(GRPIDXDelete(c.key), IndexResult::Changed);
        int count = 0;
        EXPECT_EQ(CoaOrder(&count), c.order);
        EXPECT_EQ(count, 3);
        EXPECT_TRUE(Contiguous("COAIdx"));
    }
}

TEST_P(CoaIndexMaint, RemovingWhatIsNotThereIsNothingToRemove) {
    SeedCoaIdx({21, 22, 23});
    // A heading row with the key is no account entry.
    Exec("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
         "VALUES (3, 4, 10000, 0, 2, 1, 40)");
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    // Key 40 exists, but only on a row of type 2, so the removal finds no entry. It waits one
    // second once and does not ask.
    EXPECT_EQ(GRPIDXDelete(40), IndexResult::Unchanged);
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1}));
    // The entry vanished between the caller's look and the removal: no busy retries.
    EXPECT_EQ(GRPIDXSQLRemove(99, -1), IndexResult::Unchanged);
    // Still the single wait from the call before, so the direct removal of a missing key added
    // none.
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1}));
    EXPECT_TRUE(prompter.Boxes().empty());
    int count = 0;
    // CoaOrder lists rows of every type, so the heading shows as 40 in fourth place, while the
    // seeded count of 3 does not include it.
    EXPECT_EQ(CoaOrder(&count), (Keys{21, 22, 23, 40}));
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(SQLConn().InTransaction());
}

TEST_P(CoaIndexMaint, MovesShiftTheRowsBetween) {
    struct Case {
        int from;
        int to;
        int key;
        Keys order;
    };
    // Only rows between the two positions shift. Moving 22 from 2 to 5 takes 23, 24 and 25 down by
    // one each; moving 25 from 5 to 2 takes 22, 23 and 24 up by one.
    const Case cases[] = {
        {2, 5, 22, {21, 23, 24, 25, 22}},
        {5, 2, 25, {21, 25, 22, 23, 24}},
        {1, 3, 21, {22, 23, 21, 24, 25}},
        {3, 3, 23, {21, 22, 23, 24, 25}}, // its own place
    };
    for (const Case& c : cases) {
        Exec("DELETE FROM COAIdx");
        SeedCoaIdx({21, 22, 23, 24, 25});
        SCOPED_TRACE(c.key);
        // Starts as true, so the false afterwards shows that the call resets it. A move to the
        // entry's own place also counts as Changed.
        bool moved = true;
        EXPECT_EQ(MoveKey(c.from, c.to, c.key, moved), IndexResult::Changed);
        EXPECT_FALSE(moved);
        int count = 0;
        EXPECT_EQ(CoaOrder(&count), c.order);
        EXPECT_EQ(count, 5);
        EXPECT_TRUE(Contiguous("COAIdx"));
        EXPECT_EQ(RowAt(c.to), (std::vector<int>{10000 + c.key, c.key, 4, 1, c.key}));
    }
}

TEST_P(CoaIndexMaint, StaleMoveIsRefusedAndRolledBack) {
    SeedCoaIdx({21, 22, 23, 24, 25});
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    prompter.Answer(vb::vbOK);
    bool moved = false;
    EXPECT_EQ(MoveKey(3, 1, 22, moved), IndexResult::Refused); // 22 stands at 2
    // Refused together with moved tells the caller that its position is out of date. Trying again
    // with the same numbers could not help, so there are no waits, unlike with a busy database.
    EXPECT_TRUE(moved);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt,
              "Account has been moved in the Chart of Accounts.\r\nReselect account and try move again.");
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbOKOnly);
    EXPECT_TRUE(clock.Waits().empty());
    EXPECT_EQ(CoaOrder(), (Keys{21, 22, 23, 24, 25}));
    EXPECT_FALSE(SQLConn().InTransaction());
}

TEST_P(CoaIndexMaint, BusyRetriesThenAsksAndNoWritesNothing) {
    testsupport::ProgramWaitsForNoLock();
    SeedCoaIdx({21, 22, 23});
    auto holder = HoldCountRow();
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    prompter.Answer(vb::vbNo);
    EXPECT_EQ(InsertKey(1, 24), IndexResult::Failed);
    // Three retries follow the first attempt, after 1, 2 and 3 seconds, and only then is the user
    // asked. No ends the call as Failed.
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const vb::MessageBoxRequest& box = prompter.LastBox();
    // Only the start and the end of the text are compared, because the engine's own error message
    // stands between them and differs from one engine to the other.
    EXPECT_TRUE(box.prompt.startsWith(
        "Database is currently busy. Trying to Add COA index. ( 24)\r\n Error-2147467259\r\n"))
        << box.prompt.toStdString();
    EXPECT_TRUE(box.prompt.endsWith("\r\n\r\nRetry adding COA index? "));
    EXPECT_EQ(box.buttonsCode(), vb::vbYesNo);
    EXPECT_FALSE(SQLConn().InTransaction());
    // Ends the lock held by the other connection. Its update changed nothing, so the order read
    // next shows what the failed insert left behind.
    holder->RollbackTrans();
    EXPECT_EQ(CoaOrder(), (Keys{21, 22, 23}));
}

TEST_P(CoaIndexMaint, BusyYesStartsAgainAndAsksAfterThreeMoreRetries) {
    testsupport::ProgramWaitsForNoLock();
    SeedCoaIdx({21, 22, 23});
    auto holder = HoldCountRow();
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    EXPECT_EQ(GRPIDXDelete(22), IndexResult::Failed);
    // Yes starts the whole series again with a wait of 1 second instead of going on from 3, so the
    // second question comes after three more retries.
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 2, 3, 1, 2, 3}));
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith(
        "Database is currently busy. Trying to delete COA index. ( 22)"));
    EXPECT_TRUE(prompter.LastBox().prompt.endsWith("Retry deleting COA index? "));
    holder->RollbackTrans();
    EXPECT_EQ(CoaOrder(), (Keys{21, 22, 23}));

    // Once the other user is done, the same call goes through.
    EXPECT_EQ(GRPIDXDelete(22), IndexResult::Changed);
    EXPECT_EQ(CoaOrder(), (Keys{21, 23}));
}

TEST_P(CoaIndexMaint, ErrorInTheMiddleOfAWalkNeverCommitsHalf) {
    SeedCoaIdx({21, 22, 23, 24, 25});
    // The walk of an insert at 1 moves 5, 4 and then fails on 3.
    if (Engine() == db::Engine::MariaDB)
        Exec("CREATE TRIGGER refuse_four BEFORE UPDATE ON COAIdx FOR EACH ROW BEGIN "
             "IF NEW.Index_No = 4 AND OLD.Index_No = 3 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
             "'refused'; "
             "END IF; END");
    else
        Exec("CREATE TRIGGER refuse_four BEFORE UPDATE ON COAIdx WHEN NEW.Index_No = 4 AND OLD.Index_No = 3 "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    // Ignore must not mean going on without the failed row. By then 5 and 4 have moved up, and a
    // commit would leave a gap at 4, so both answers have to undo everything.
    for (int answer : {vb::vbAbort, vb::vbIgnore}) {
        // Drops the box of the previous answer, so that the size check counts one box for each
        // pass.
        prompter.Clear();
        prompter.Answer(answer);
        EXPECT_EQ(InsertKey(1, 26), IndexResult::Failed);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith("SQL Add Record Error"));
        EXPECT_TRUE(prompter.LastBox().prompt.endsWith("\r\nfor GRPIDX"));
        EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbAbortRetryIgnore);
        int count = 0;
        EXPECT_EQ(CoaOrder(&count), (Keys{21, 22, 23, 24, 25}));
        EXPECT_EQ(count, 5);
        EXPECT_TRUE(Contiguous("COAIdx"));
        EXPECT_FALSE(SQLConn().InTransaction());
    }
    // An error that is not a lock goes straight to the question: waiting would not make it go
    // away.
    EXPECT_TRUE(clock.Waits().empty());

    // Retry rolls back and makes the whole change again: here it fails again, and Abort ends
    // with nothing written.
    prompter.Clear();
    prompter.Answer(vb::vbRetry).Answer(vb::vbAbort);
    EXPECT_EQ(InsertKey(1, 26), IndexResult::Failed);
    EXPECT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(CoaOrder(), (Keys{21, 22, 23, 24, 25}));
    Exec("DROP TRIGGER refuse_four");
    // With the trigger gone the same insert succeeds, so the failed attempts left no open
    // transaction or half-moved rows in its way.
    EXPECT_EQ(InsertKey(1, 26), IndexResult::Changed);
    EXPECT_EQ(CoaOrder(), (Keys{26, 21, 22, 23, 24, 25}));
}

TEST_P(CoaIndexMaint, TraceOfAnInsert) {
    SeedCoaIdx({21, 22, 23});
    // Switched on after seeding, just before the one call whose steps are compared.
    TraceOn();
    EXPECT_EQ(InsertKey(2, 24), IndexResult::Changed);
    const QString t = TraceText();
    // The order matters. The search for the key comes after the transaction begins, the rows are
    // walked from the highest down so that each moves into a free number, the new row fills the
    // gap at 2, and the count row is dealt with last before the commit.
    const QStringList expected = {
        ", Locktype= 0, .BeginTrans COAIdx",
        ", Locktype= 2, .Open SELECT *  FROM COAIdx WHERE Entity_No = 3 AND Group_No = 24 AND Group_Type >= "
        "4;",
        ", Locktype= 0, .Close COAIdx",
        ", Locktype= 2, .Open SELECT *  FROM COAIdx WHERE Entity_No = 3 AND Index_No >= 2 ORDER BY Index_No "
        "DESC \r\n",
        ", Locktype= 2, Update Index_No = Index_No +  1",
        ", Locktype= 2, .Open COAIdx",
        ", Locktype= 2, .AddNew COAIdx 3 2 10024 24 4 1 24",
        ", Locktype= 2, .Update COAIdx",
        ", Locktype= 2, .Open SELECT *  FROM COAIdx WHERE Entity_No = 3 AND Index_No = 0\r\n",
        ", Locktype= 0, .CommitTrans COAIdx",
    };
    // Each search starts where the last match was found, so the lines must appear in this order,
    // though others may stand between them. A missing line leaves the start where it was, and the
    // remaining lines are still checked.
    int from = 0;
    for (const QString& line : expected) {
        const int at = t.indexOf(line, from);
        EXPECT_GE(at, 0) << line.toStdString() << "\n" << t.toStdString();
        if (at >= 0) from = at;
    }
}

TEST_P(CoaIndexMaint, TraceOfAStaleMoveAndABusyRetry) {
    testsupport::ProgramWaitsForNoLock();
    SeedCoaIdx({21, 22, 23});
    TraceOn();
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    prompter.Answer(vb::vbOK);
    bool moved = false;
    // Key 23 stands at 3, not at 1, so this move is refused as stale and rolled back before any
    // lock is involved.
    MoveKey(1, 3, 23, moved);
    // Taken only after the stale move, so that the first call meets the wrong position and the
    // second, which names the right one, meets the lock.
    auto holder = HoldCountRow();
    prompter.Answer(vb::vbNo);
    MoveKey(3, 1, 23, moved);
    holder->RollbackTrans();
    const QString t = TraceText();
    EXPECT_TRUE(t.contains(", Locktype= 0, Account has been moved in the Chart of Accounts. COAIdx 23\r\n"));
    EXPECT_TRUE(t.contains(", Locktype= 0, .RollbackTrans COAIdx"));
    // Retry lines carry the number of the try, then the position the move started from and the
    // key. After the third come the abort line and the user's answer.
    EXPECT_TRUE(t.contains(", Locktype= 0,  1 Retry Move COAIdx 3 23\r\n"));
    EXPECT_TRUE(t.contains(", Locktype= 0,  3 Retry Move COAIdx 3 23\r\n"));
    EXPECT_TRUE(t.contains(", Locktype= 0, Abort Retry Move COAIdx 3 23\r\n"));
    EXPECT_TRUE(t.contains(", Locktype= 0, Retry? Move - No COAIdx 3 23\r\n"));
    EXPECT_TRUE(t.contains("Error: -2147467259 "));
}

// Runs all of the above on the supported engines, which is why the trigger test carries its SQL in
// two dialects.
MARAVEL_DB_ENGINES(CoaIndexMaint);
