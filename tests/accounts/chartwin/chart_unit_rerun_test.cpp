// A chart unit that the server gives up in a deadlock is undone whole and run again from its
// start: what it wrote before the deadlock is gone, the other user's work stands, and the run
// again writes over what it reads then.
#include "chart_window_fixture.h"

#include "accounts/chartwin/chart_edits.h"
#include "data/accounts/accounts_table.h"
#include "platform/db/recordset.h"
#include "platform/msgbox/msgbox.h"
#include "support/await_flag.h"
#include "support/scripted.h"

#include <atomic>
#include <thread>

namespace {

using namespace charttest;

class ChartUnitRerun : public ChartWindowTest {
protected:
    QString Text(const QString& sql) {
        auto c = Database().OpenConnection();
        db::Recordset rs(*c);
        rs.Open(sql);
        return rs.Eof() ? QString() : rs.Value(0).toString().trimmed();
    }
};

using testsupport::AwaitFlag;

// The unit takes account 101, then asks for 102; another user, who holds 102 and 103 to 140,
// asks for 101. The server undoes the lighter of the two: the unit.
TEST_P(ChartUnitRerun, AUnitGivenUpInADeadlockIsUndoneWholeAndRunAgain) {
    if (GetParam() != db::Engine::MariaDB) GTEST_SKIP() << "SQLite holds one writer at a time";
    testsupport::ScopedPrompter prompter; // no box may show
    Seed();
    for (int no = 101; no <= 140; ++no)
        Exec(QString("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Account_Desc) "
                     "VALUES (1, %1, 'A%1', 1100, 'before')")
                 .arg(no));
    std::atomic<bool> unitHolds{false}, otherHolds{false}, over{false};
    std::string otherError;
    std::thread other([&] {
        auto c = Database().OpenConnection();
        if (AwaitFlag(unitHolds, over)) {
            try {
                c->BeginTrans();
                c->Execute("UPDATE Accounts SET Account_Name = CONCAT('theirs ', Account_No) WHERE Entity_No "
                           "= 1 AND "
                           "Account_No BETWEEN 102 AND 140");
                otherHolds = true;
                c->Execute("UPDATE Accounts SET Account_Name = 'theirs 101' WHERE Entity_No = 1 AND "
                           "Account_No = 101");
                c->CommitTrans();
            } catch (const db::DbError& e) {
                otherError = e.Description().toStdString();
                otherHolds = true;
            }
        }
        c->Close();
    });
    int runs = 0;
    const mv::ChartEditResult result = mv::ChartInOneTransaction("Testing", [&] {
        ++runs;
        const QString mine = QString("run %1").arg(runs);
        const mv::RowImage first = mv::ACTSQLReadImage(101, {15});
        if (!mv::ACTSQLWriteChanges(first, {{15, mine}}).Stored()) return mv::ChartEditResult::Failed;
        if (runs == 1) {
            unitHolds = true;
            AwaitFlag(otherHolds, over);
        }
        const mv::RowImage second = mv::ACTSQLReadImage(102, {15});
        if (!mv::ACTSQLWriteChanges(second, {{15, mine}}).Stored()) return mv::ChartEditResult::Failed;
        return mv::ChartEditResult::Done;
    });
    over = true;
    other.join();
    EXPECT_EQ(otherError, "") << "the other user's unit was the one given up";
    EXPECT_EQ(result, mv::ChartEditResult::Done);
    EXPECT_EQ(runs, 2) << "the unit was not run again";
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    // The first run's write to 101 went with it; the run again wrote both over the other
    // user's committed names, which stand.
    for (int no : {101, 102}) {
        SCOPED_TRACE(no);
        EXPECT_EQ(
            Text(
                QString("SELECT Account_Desc FROM Accounts WHERE Entity_No = 1 AND Account_No = %1").arg(no)),
            "run 2");
        EXPECT_EQ(
            Text(
                QString("SELECT Account_Name FROM Accounts WHERE Entity_No = 1 AND Account_No = %1").arg(no)),
            QString("theirs %1").arg(no));
    }
    EXPECT_EQ(Text("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'run 1'"), "0");
    EXPECT_EQ(Text("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_No BETWEEN 103 AND 140 AND "
                   "Account_Desc = 'before' AND Account_Name LIKE 'theirs %'"),
              "38");
}

MARAVEL_DB_ENGINES(ChartUnitRerun);

} // namespace
