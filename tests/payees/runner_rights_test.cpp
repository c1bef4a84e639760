// The maintenance's runners store automatic entries, schedules and addresses only for a user
// with the right to change them; the same windows' answers are stored for one who has it.
#include "payee_test_support.h"
#include "payees/payee_dialog_drivers.h"
#include "payees/payee_windows.h"
#include "users/user_profiles.h"

#include <gtest/gtest.h>

using namespace mv;

class RunnerRights : public PayeeDbTest {
protected:
    void SetUp() override {
        PayeeDbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // lines below would go on with no database.
        if (IsSkipped()) return; // no MariaDB server configured
        Exec("DELETE FROM Address");
        Store({{1, "Adams", ""}, {2, "Baker", ""}});
        // One automatic line to start with: without the rights it must stay the only one.
        Exec("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Amount) VALUES "
             "(1, 1, 0, 0, 16, 0)");
        // The callbacks fill in their answers at once, as a user would, so the refusal to store
        // has to come from the runners and not from the windows.
        PayeeMaintenance().runAutoEntries = [](PayAEActions& actions, PayAEAccounts& accounts, PayAEAmounts&,
                                               PayAEMemos& memos, qint16& md, QString&, qint16& code) {
            md = 1;
            accounts[0] = 1;
            actions[0] = 16;
            actions[1] = 123;
            memos[1] = "changed";
            code = 8;
        };
        SetPerTransWindow([](PerTransForm& f) {
            f.txtDate = "Apr 30 24";
            f.howOften = 5;
            f.howOftenNo = 2;
            f.result = 5;
        });
        SetAdrInfoWindow([](AdrInfoForm& f) {
            f.fields[0] = "Adams Home";
            f.fields[4] = "Springfield";
            f.result = 1;
        });
    }
    void TearDown() override {
        SetPerTransWindow({});
        SetAdrInfoWindow({});
        SetCurUser(QString(), 0);
        PayeeDbTest::TearDown();
    }
    // The user is set before the session begins. All three runners work on the same session and
    // payee 1, with the same answers in both tests, so the right to change is the only difference
    // between them.
    void Run(bool allowed) {
        if (!allowed) SetCurUser("viewer", -1);
        PayeeSession s;
        CurPay.Pay_No = 1;
        BeginPayeeSession(s);
        qint16 code = 0;
        RunAutoEntryDialog(s, code);
        RunPeriodicDialog(s, code);
        RunAddressDialog(s, code);
    }
};

TEST_P(RunnerRights, WithoutTheRightsNothingIsStored) {
    Run(false);
    EXPECT_EQ(Count("SELECT * FROM PayeeAE WHERE Pay_No = 1"), 1);
    EXPECT_EQ(Value("SELECT How_Often FROM Payee WHERE Entity_No = 1 AND Pay_No = 1").toInt(), 0);
    EXPECT_EQ(Count("SELECT * FROM Address"), 0);
}

TEST_P(RunnerRights, WithTheRightsTheAnswersAreStored) {
    Run(true);
    EXPECT_EQ(Value("SELECT Pay_Memo FROM PayeeAE WHERE Pay_No = 1 AND Line_No = 1").toString(), "changed");
    EXPECT_EQ(Value("SELECT How_Often FROM Payee WHERE Entity_No = 1 AND Pay_No = 1").toInt(), 5);
    EXPECT_EQ(Value("SELECT How_OftenNo FROM Payee WHERE Entity_No = 1 AND Pay_No = 1").toInt(), 2);
    // The address table was emptied in SetUp, so this is the new row; it gets number 1 and the
    // payee is linked to it.
    EXPECT_EQ(Value("SELECT Name FROM Address").toString(), "Adams Home");
    EXPECT_EQ(Value("SELECT Address_No FROM Payee WHERE Entity_No = 1 AND Pay_No = 1").toInt(), 1);
}

MARAVEL_DB_ENGINES(RunnerRights);
