// A payee unit the server gives up in a deadlock is undone whole and run again from its start,
// whether the error came out of the step that met it or the step answered what it made of it.
#include "payee_test_support.h"

#include "data/transactions/payee_table.h"
#include "payees/payee_units.h"
#include "support/await_flag.h"
#include "support/scripted.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace mv;

namespace {

class PayeeUnitRerun : public PayeeDbTest {};

using testsupport::AwaitFlag;

// The unit takes payee 1, then asks for payee 2; another user, who holds 2 to 30, asks for 1.
// The server gives up the lighter of the two: the unit, which runs again over the other user's
// committed names.
TEST_P(PayeeUnitRerun, AUnitGivenUpInADeadlockIsUndoneWholeAndRunAgain) {
    if (GetParam() != db::Engine::MariaDB) GTEST_SKIP() << "SQLite holds one writer at a time";
    testsupport::ScopedPrompter prompter; // no box may show
    std::vector<TestPayee> payees;
    for (int no = 1; no <= 30; ++no)
        payees.push_back({no, QString("P%1").arg(no), ""});
    Store(payees);
    std::atomic<bool> unitHolds{false}, otherHolds{false}, over{false};
    std::string otherError;
    std::thread other([&] {
        auto c = Database().OpenConnection();
        if (AwaitFlag(unitHolds, over)) {
            try {
                c->BeginTrans();
                c->Execute(
                    "UPDATE Payee SET Pay_Name = CONCAT('theirs ', Pay_No) WHERE Entity_No = 1 AND Pay_No "
                    "BETWEEN 2 AND 30");
                otherHolds = true;
                c->Execute("UPDATE Payee SET Pay_Name = 'theirs 1' WHERE Entity_No = 1 AND Pay_No = 1");
                c->CommitTrans();
            } catch (const db::DbError& e) {
                otherError = e.Description().toStdString();
                otherHolds = true;
            }
        }
        c->Close();
    });
    int runs = 0;
    const auto forOf = [&](qint32 payNo) {
        QString name, forText;
        qint16 kind = 0, md = 0, howOften = 0, howOftenNo = 0, due = 0, set = 0;
        PayAEActions actions{};
        PayAEAccounts accounts{};
        PayAEAmounts amounts{};
        PayAEMemos memos{};
        const PayeeImage read = PAYSQLReadForWrite(payNo, name, forText, kind, md, howOften, howOftenNo, due,
                                                   set, actions, accounts, amounts, memos);
        return PAYSQLUpdate(read, name, QString("run %1").arg(runs), kind, md, howOften, howOftenNo, due, set,
                            actions, accounts, amounts, memos)
            .Stored();
    };
    const bool stored = RunAtomically([&] {
        ++runs;
        if (!forOf(1)) return false;
        if (runs == 1) {
            unitHolds = true;
            AwaitFlag(otherHolds, over);
        }
        return forOf(2);
    });
    over = true;
    other.join();
    EXPECT_EQ(otherError, "") << "the other user's unit was the one given up";
    EXPECT_TRUE(stored);
    EXPECT_EQ(runs, 2) << "the unit was not run again";
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
    for (int no : {1, 2}) {
        SCOPED_TRACE(no);
        EXPECT_EQ(Value(QString("SELECT Pay_For FROM Payee WHERE Entity_No = 1 AND Pay_No = %1").arg(no))
                      .toString()
                      .trimmed(),
                  "run 2");
        EXPECT_EQ(Value(QString("SELECT Pay_Name FROM Payee WHERE Entity_No = 1 AND Pay_No = %1").arg(no))
                      .toString()
                      .trimmed(),
                  QString("theirs %1").arg(no));
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Payee WHERE Entity_No = 1 AND Pay_For = 'run 1'").toInt(), 0);
}

MARAVEL_DB_ENGINES(PayeeUnitRerun);

} // namespace
