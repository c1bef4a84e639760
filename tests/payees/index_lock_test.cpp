// Two renames at once: another copy's rename, held before its commit, moves its payee in the
// index while this copy renames another. The index ends in name order with each live payee
// listed once.
#include "payee_test_support.h"

#include "data/transactions/payee_index.h"
#include "payees/payee_maintenance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace mv;

class PayeeIndexLock : public PayeeDbTest {};

TEST_P(PayeeIndexLock, ARenameWaitsForAnotherRenameHeldBeforeItsCommit) {
    Store({{1, "Adams", ""}, {2, "Baker", ""}, {3, "Cole", ""}, {4, "Dunn", ""}});
    PayeeSession s;
    CurPay.Pay_No = 2;
    BeginPayeeSession(s);
    PayeeMaintenance().chgPayName = [](int, QString& name, QString& forText, qint16& kind, QString&,
                                       qint16& result) {
        name = "Zed";
        forText = "";
        kind = 1;
        result = 8;
    };
    // The other copy: Dunn becomes Aaron and moves to the top, committed a moment after this
    // copy's unit has begun.
    const QString connect = Database().ConnectString();
    const db::Engine engine = Engine();
    std::atomic<bool> holding{false};
    std::thread other([&] {
        db::Connection c;
        c.Open(connect, engine);
        c.BeginTrans();
        if (engine == db::Engine::MariaDB)
            c.Run("SELECT Pay_No FROM PayeeIdx WHERE Entity_No = 1 AND Index_No = 0 FOR UPDATE");
        c.Execute("UPDATE Payee SET Pay_Name = 'Aaron' WHERE Entity_No = 1 AND Pay_No = 4");
        const int order[] = {4, 1, 2, 3};
        for (int i = 0; i < 4; ++i)
            c.Execute(QString("UPDATE PayeeIdx SET Pay_No = %1 WHERE Entity_No = 1 AND Index_No = %2")
                          .arg(order[i])
                          .arg(i + 1));
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        c.CommitTrans();
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    qint16 code = 0;
    RunChangeNameDialog(s, code);
    other.join();
    EXPECT_EQ(Value("SELECT Pay_Name FROM Payee WHERE Pay_No = 2").toString(), "Zed");
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{4, 1, 3, 2}));
}

MARAVEL_DB_ENGINES(PayeeIndexLock);
