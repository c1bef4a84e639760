// Line 1 of a payee's automatic entries while it is the multiple-distribution line: an account
// name typed over it that is no account keeps the line as it was (flag and placeholder), so
// O&K never stores the placeholder as a real account; a real account takes the line's place.
// Driven through Automatic Entries and the real windows, stored and read back.
#include "payee_test_support.h"

#include "payees/frmAutoEntry3.h"
#include "payees/payee_dialog_drivers.h"
#include "payees/payee_windows.h"
#include "support/hands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace mv;

namespace {

class AutoEntryDistributionLine : public PayeeDbTest {
protected:
    void SetUp() override {
        PayeeDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        InstallPayeeWindows();
        Store({{7, "Gas Company", ""}});
        Exec("UPDATE Payee SET MD = 1 WHERE Pay_No = 7");
        Exec("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Pay_Memo, Amount) "
             "VALUES (1, 7, 0, 1, 16, '', 0)");
        Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
             "VALUES (1, 30, 'Utilities', 30100, 0)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 1, 0)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 30, 1)");
    }
    void TearDown() override {
        ResetPayeeMaintenanceHooks();
        SetPerTransWindow({});
        SetAdrInfoWindow({});
        PayeeDbTest::TearDown();
    }
    // Automatic Entries for Gas Company: the account typed over line 1's, then O&K.
    void TypeLineOneAccountAndOK(const QString& account) {
        hands::WhenShown("frmPayBox", [this, account](QWidget* box) {
            hands::WhenShown("frmAutoEntry3", [this, account](QWidget* w) {
                auto* cbo = w->findChild<QComboBox*>("cboAccount");
                ASSERT_NE(cbo, nullptr);
                shownBefore = cbo->currentText();
                cbo->lineEdit()->setFocus();
                QTest::keyClick(cbo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(cbo->lineEdit(), account);
                QTest::keyClick(cbo->lineEdit(), Qt::Key_Return);
                shownAfter = cbo->currentText();
                hands::WhenShown("frmPayBox", [](QWidget* next) { hands::ClickButton(next, "cmdPayBox_5"); });
                EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
            });
            EXPECT_TRUE(hands::ClickButton(box, "cmdPayBox_4"));
        });
        CurPay.Pay_No = 7;
        RunPayeeMenu(4, "Automatic Entries");
    }
    QString shownBefore, shownAfter;
};

} // namespace

TEST_P(AutoEntryDistributionLine, AnUnknownAccountKeepsTheDistributionLine) {
    prompter.Answer(vb::vbOK); // "not found."
    TypeLineOneAccountAndOK("NO SUCH ACCOUNT");
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Account:\r\n     NO SUCH ACCOUNT\r\nnot found.");
    EXPECT_EQ(shownBefore, "*** Multiple Distribution");
    EXPECT_EQ(shownAfter, "*** Multiple Distribution");
    EXPECT_EQ(Value("SELECT MD FROM Payee WHERE Entity_No = 1 AND Pay_No = 7").toInt(), 1);
    EXPECT_EQ(Value("SELECT Pay_Action FROM PayeeAE WHERE Pay_No = 7 AND Line_No = 0").toInt(), 16);
}

TEST_P(AutoEntryDistributionLine, ARealAccountTakesTheLinesPlace) {
    TypeLineOneAccountAndOK("Utilities");
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(shownAfter, "Utilities");
    EXPECT_EQ(Value("SELECT MD FROM Payee WHERE Entity_No = 1 AND Pay_No = 7").toInt(), 0);
    EXPECT_EQ(Value("SELECT Account_No FROM PayeeAE WHERE Pay_No = 7 AND Line_No = 0").toInt(), 30);
}

MARAVEL_DB_ENGINES(AutoEntryDistributionLine);
