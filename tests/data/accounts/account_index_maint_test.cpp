/*
 * Runs inserts, removals and moves against the stored account index of entity 3 and reads the
 * table back after them. A test seeds AccountIdx with a count row at position 0 and the accounts
 * from position 1 up, calls an ACTIDX function, then compares the order, the count and the
 * returned IndexResult. The other tests cover requests that change nothing, a move based on an
 * outdated position, a table locked by a second connection, and the order of the SQL steps in the
 * trace. Scripted answers and a fake clock stand in for the user and for the waits between
 * retries.
 */
#include "chart_fixture.h"
#include "data/accounts/account_index.h"
#include "data/accounts/account_index_maint.h"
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
// Unscoped with int beneath, so the names convert directly to the account numbers in Keys and in
// the calls. D is left out of the three-account seeds, which makes it the new or unlisted account
// there.
enum : int { A = 101, B = 102, C = 103, D = 104 };
} // namespace

class AccountIdxMaint : public ChartDbTest {
protected:
    // Empties the table for all entities first, then writes the count into Account_No of row 0.
    // For {A, B, C} the rows by position are 0:3, 1:101, 2:102, 3:103.
    void SeedActIdx(const Keys& accounts) {
        Exec("DELETE FROM AccountIdx");
        Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (3, %1, 0)")
                 .arg(accounts.size()));
        int position = 0;
        for (int account : accounts)
            Exec(QString("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (3, %1, %2)")
                     .arg(account)
                     .arg(++position));
    }
    // The map is keyed by position, so walking it gives index order whatever order the rows were
    // read in. Row 0 is the count and is kept out of the result; if it is missing, rows[0] creates
    // it with 0 and the count comes back as 0.
    Keys Order(int* count = nullptr) {
        std::map<int, int> rows = Rows("AccountIdx", "Account_No");
        if (count) *count = rows[0];
        Keys keys;
        for (const auto& [position, account] : rows)
            if (position > 0) keys.push_back(account);
        return keys;
    }
};

TEST_P(AccountIdxMaint, InsertRemoveAndMoveCases) {
    struct Case {
        const char* what;
        Keys start;
        // Held as a function because the call must run after its own start rows are seeded, not
        // while the table of cases is built.
        std::function<IndexResult()> call;
        Keys order;
    };
    bool moved = true;
    const Case cases[] = {
        {"insert D at 2", {A, B, C}, [] { return ACTIDXAdd(2, D); }, {A, D, B, C}},
        {"insert at 1", {A, B, C}, [] { return ACTIDXAdd(1, D); }, {D, A, B, C}},
        {"insert at the end", {A, B, C}, [] { return ACTIDXAdd(4, D); }, {A, B, C, D}},
        {"remove B", {A, B, C, D}, [] { return ACTIDXDelete(B); }, {A, C, D}},
        {"remove the last", {A, B, C, D}, [] { return ACTIDXDelete(D); }, {A, B, C}},
        {"move A 1 to 3", {A, B, C}, [&] { return ACTIDXMove(1, 3, A, moved); }, {B, C, A}},
        {"move C 3 to 1", {A, B, C}, [&] { return ACTIDXMove(3, 1, C, moved); }, {C, A, B}},
        {"move B to its place", {A, B, C}, [&] { return ACTIDXMove(2, 2, B, moved); }, {A, B, C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeedActIdx(c.start);
        // Set to true before each case, so a false afterwards can come only from the move itself.
        moved = true;
        EXPECT_EQ(c.call(), IndexResult::Changed);
        int count = 0;
        EXPECT_EQ(Order(&count), c.order);
        // The order alone would not notice a stale count row or a gap in the positions, so both
        // are checked apart from it.
        EXPECT_EQ(count, int(c.order.size()));
        EXPECT_TRUE(Contiguous("AccountIdx"));
        // Picks the move cases by the first word of their label; a move case labelled differently
        // would lose this check.
        if (QString(c.what).startsWith("move")) {
            EXPECT_FALSE(moved);
        }
    }
}

TEST_P(AccountIdxMaint, NothingToDoChangesNothing) {
    SeedActIdx({A, B, C});
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    EXPECT_EQ(ACTIDXAdd(2, B), IndexResult::Unchanged); // already listed: committed, nothing written
    EXPECT_TRUE(clock.Waits().empty());
    EXPECT_EQ(ACTIDXAdd(0, D), IndexResult::Unchanged);
    EXPECT_EQ(ACTIDXDelete(D), IndexResult::Unchanged);
    // Position 0 and an unlisted account end as Unchanged, but with two waits of 1 between them. A
    // longer retry run would show a 2 here, as in the locked test below with 1, 2, 3.
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 1}));
    // A row that vanished before the removal got to it: nothing to remove, no busy retries.
    EXPECT_EQ(ACTIDXSQLRemove(D, -1), IndexResult::Unchanged);
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 1}));
    EXPECT_TRUE(prompter.Boxes().empty());
    int count = 0;
    EXPECT_EQ(Order(&count), (Keys{A, B, C}));
    EXPECT_EQ(count, 3);
    // Unchanged must also end its transaction, or the next call on this connection would start
    // inside it.
    EXPECT_FALSE(SQLConn().InTransaction());
}

TEST_P(AccountIdxMaint, StaleMoveRollsBackAndSaysSo) {
    SeedActIdx({A, B, C});
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    bool moved = false;
    // B stands at position 2, so the caller's claim that it is at 1 is outdated and the move is
    // refused. Here moved starts as false and comes back true, the reverse of a successful move.
    EXPECT_EQ(ACTIDXMove(1, 3, B, moved), IndexResult::Refused);
    EXPECT_TRUE(moved);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt,
              "Account has been moved in the Account index.\r\nReselect account and try move again.");
    EXPECT_EQ(Order(), (Keys{A, B, C}));
    EXPECT_FALSE(SQLConn().InTransaction());
}

TEST_P(AccountIdxMaint, LockedIndexRetriesAsksAndNoLeavesTableAndListAlone) {
    testsupport::ProgramWaitsForNoLock();
    SeedActIdx({A, B, C});
    LoadActIdx();
    // A copy of the list in memory, since the failed insert must leave that list untouched as well
    // as the table.
    const ActIdxArray before = ActIdxList;
    auto holder = Database().OpenConnection();
    holder->BeginTrans();
    // Sets the column to its own value: the statement takes a write lock without altering data,
    // and the open transaction keeps it until the rollback below.
    holder->Execute("UPDATE AccountIdx SET Account_No = Account_No WHERE Entity_No = 3 AND Index_No = 0");
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock;
    prompter.Answer(vb::vbNo);
    EXPECT_EQ(ACTIDXAdd(2, D), IndexResult::Failed);
    // Three growing waits come before the question. Answering No then ends the call as Failed.
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith(
        "Database is currently busy. Trying to Add Account index. ( 104)\r\n Error-2147467259\r\n"));
    EXPECT_TRUE(prompter.LastBox().prompt.endsWith("\r\n\r\nRetry adding Account index? "));
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbYesNo);
    holder->RollbackTrans();
    EXPECT_EQ(Order(), (Keys{A, B, C}));
    EXPECT_EQ(ActIdxList, before);
}

TEST_P(AccountIdxMaint, TraceOfARemove) {
    SeedActIdx({A, B, C, D});
    TraceOn();
    EXPECT_EQ(ACTIDXDelete(B), IndexResult::Changed);
    const QString t = TraceText();
    // With B gone from position 2, the rows from there up are shifted by -1: C goes from 3 to 2,
    // then D from 4 to 3. Ascending order matters, as each row moves into a place just vacated and
    // no two share a position.
    const QStringList expected = {
        ", Locktype= 0, .BeginTrans AccountIdx",
        ", Locktype= 2, .Open SELECT *  FROM AccountIdx WHERE Entity_No = 3 AND Account_No = 102 AND "
        "Index_No > 0 ;",
        ", Locktype= 2, .Delete AccountIdx",
        ", Locktype= 2, .Update AccountIdx",
        ", Locktype= 2, .Close AccountIdx",
        ", Locktype= 2, .Open SELECT *  FROM AccountIdx WHERE Entity_No = 3 AND Index_No >= 2 ORDER BY "
        "Index_No ASC \r\n",
        ", Locktype= 2, Update Index_No = Index_No + -1",
        ", Locktype= 0, .Update AccountIdx",
        ", Locktype= 0, .CommitTrans AccountIdx",
    };
    // Each search starts at the previous match, so the lines must appear in this order while other
    // trace text may stand between them. A line not found leaves the start as it was, and the
    // later ones are still looked for.
    int from = 0;
    for (const QString& line : expected) {
        const int at = t.indexOf(line, from);
        EXPECT_GE(at, 0) << line.toStdString() << "\n" << t.toStdString();
        if (at >= 0) from = at;
    }
}

MARAVEL_DB_ENGINES(AccountIdxMaint);
