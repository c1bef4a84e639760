// Two renames at once: another copy's rename, held before its commit, moves its payee in the
// index while this copy renames another. The index ends in name order with each live payee
// listed once.
#include "payee_test_support.h"

#include "data/transactions/payee_index.h"
#include "payees/payee_maintenance.h"

#include <gtest/gtest.h>

using namespace mv;

class PayeeIndexLock : public PayeeDbTest {};

// The other copy's rename as it commits it: Dunn becomes Aaron and moves to the top of the
// index (its lock row first on a server, as the program takes it).
QStringList DunnBecomesAaronAtTheTop(db::Engine engine) {
    QStringList statements;
    if (engine == db::Engine::MariaDB)
        statements << "SELECT Pay_No FROM PayeeIdx WHERE Entity_No = 1 AND Index_No = 0 FOR UPDATE";
    statements << "UPDATE Payee SET Pay_Name = 'Aaron' WHERE Entity_No = 1 AND Pay_No = 4";
    const int order[] = {4, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        statements << QString("UPDATE PayeeIdx SET Pay_No = %1 WHERE Entity_No = 1 AND Index_No = %2")
                          .arg(order[i])
                          .arg(i + 1);
    return statements;
}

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
    testsupport::ProgramWaitsLongForLocks waits;
    HeldWriter other(Database().ConnectString(), Engine(), DunnBecomesAaronAtTheTop(Engine()));
    qint16 code = 0;
    RunChangeNameDialog(s, code);
    other.Join();
    EXPECT_EQ(Value("SELECT Pay_Name FROM Payee WHERE Pay_No = 2").toString(), "Zed");
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{4, 1, 3, 2}));
}


// A delete while another copy's rename, held before its commit, moves a payee above the one
// deleted: the delete takes the payee out at the place it holds once the rename is in.
TEST_P(PayeeIndexLock, ADeleteWaitsForAnotherRenameHeldBeforeItsCommit) {
    Store({{1, "Adams", ""}, {2, "Baker", ""}, {3, "Cole", ""}, {4, "Dunn", ""}});
    PayeeSession s;
    CurPay.Pay_No = 2;
    BeginPayeeSession(s);
    testsupport::ProgramWaitsLongForLocks waits;
    HeldWriter other(Database().ConnectString(), Engine(), DunnBecomesAaronAtTheTop(Engine()));
    qint16 mode = 3;
    DeletePayee(mode, 2, 0, 1, s, "Baker", "");
    other.Join();
    EXPECT_EQ(mode, 3);
    EXPECT_TRUE(Value("SELECT Pay_Name FROM Payee WHERE Pay_No = 2").toString().startsWith("~Del~"));
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{4, 1, 3}));
}

MARAVEL_DB_ENGINES(PayeeIndexLock);
