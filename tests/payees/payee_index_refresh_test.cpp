// A payee another user adds while this copy runs is found without a restart: a name not in
// the payee index read at start-up makes the index be read again when it has changed.
#include "payee_test_support.h"

#include "engine/core/engine_hooks.h"
#include "payees/main_window_payees.h"
#include "payees/payee_hooks.h"
#include "support/databases.h"

#include <functional>

using namespace mv;

namespace {

class PayeeIndexRefresh : public PayeeDbTest {
protected:
    void SetUp() override {
        PayeeDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        InstallPayeeHooks();
        Store({{1, "Acme Corp", ""}, {2, "Broker Cash", ""}});
    }
    void TearDown() override {
        ResetTrnEngineHooks();
        PayeeDbTest::TearDown();
    }
    // What the other copy of the program writes: the payee and the index in name order.
    void AnotherUserAdds(qint32 no, const QString& name) {
        Exec(QString("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor, Set_No, MD) VALUES "
                     "(1, %1, '%2', '', 1, 0, 0)")
                 .arg(no)
                 .arg(name));
        Exec("DELETE FROM PayeeIdx WHERE Entity_No = 1");
        Exec(QString("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, 1, 1), (1, 2, 2), "
                     "(1, %1, 3), (1, 3, 0)")
                 .arg(no));
    }
};

TEST_P(PayeeIndexRefresh, TheAuditAndTheTypedPayeeFindAPayeeAddedElsewhere) {
    testsupport::ScopedPrompter prompter;
    // The audit's look-up of a remembered payee, and a name typed into the payee box.
    const std::function<int()> lookups[] = {
        [] { return TrnEngineHooks().findPayeeByName("Savings"); },
        [] {
            QString typed = "Savings";
            return MainWindowFindPayee(typed, 0);
        },
    };
    for (const auto& lookUp : lookups) {
        Store({{1, "Acme Corp", ""}, {2, "Broker Cash", ""}});
        AnotherUserAdds(7, "Savings");
        EXPECT_GT(lookUp(), 0);
        EXPECT_EQ(CurPay.Pay_No, 7);
        EXPECT_EQ(PayIdxCount(), 3);
    }
    // A name nobody added is still not found.
    EXPECT_EQ(TrnEngineHooks().findPayeeByName("Nobody"), 0);
}

MARAVEL_DB_ENGINES(PayeeIndexRefresh);

} // namespace
