// The account entry box driven as a user drives it: the list behind List... and the
// drop-down, Prev and Next, Initial Caps, the qualifier right, and closing.
#include "accounts/select/frmActBox.h"
#include "accounts/select/frmActList.h"
#include "select_fixture.h"
#include "shell/forms.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace mv;

namespace {

class ActBoxTest : public selecttest::SelectDbTest {
protected:
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // here before Seed touches a database that may not be ready.
    void SetUp() override {
        SelectDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Seed({{1, "BANK/JOINT"}, {2, "CASH/SOLE"}, {3, "FUND/JOINT"}, {4, "GOLD/SOLE"}});
    }
    dialogtest::Folders folders;
    // There is one driver for each kind of dialog, because the list can open while the box is
    // still open and each needs its own callback.
    dialogtest::Driver<frmActBox> boxes;
    dialogtest::Driver<frmActList> lists;
};

} // namespace

TEST_P(ActBoxTest, ListButtonAndDropDownChooseFromTheSelectAccountList) {
    boxes.Then([](frmActBox* w) {
        w->cboActBox->setEditText("fu");
        QTest::mouseClick(w->cmdActBox[0], Qt::LeftButton);
    });
    // Queued before ShowActBox, since the list opens from within the click on the box's button,
    // while the box's own callback is still running.
    lists.Then([](frmActList* w) {
        EXPECT_EQ(w->flexActList->TextMatrix(w->flexActList->Row(), 0), "FUND/JOINT") << "opens at the text";
        // Takes a row other than the one the list opened on, so that account 4 can only come from
        // the user's choice.
        w->flexActList->SetRow(w->flexActList->FindRow("GOLD/SOLE", 1, 0));
        QTest::mouseClick(w->cmdListBox[1], Qt::LeftButton);
    });
    // The box callback never presses the accepting button: choosing in the list also closes the
    // box with 1.
    EXPECT_EQ(ShowActBox("", 0, "Account", 0, 0, 0, 0), 1);
    EXPECT_EQ(CurAct.Account_No, 4);
    // The drop-down opens the same list; a cancelled list leaves the box open.
    boxes.Then([](frmActBox* w) {
        w->cboActBox->showPopup();
        EXPECT_TRUE(w->isVisible());
        // After the cancelled list the box is still waiting, so Escape has to close it, and the
        // answer is 0.
        QTest::keyClick(w->cboActBox->lineEdit(), Qt::Key_Escape);
    });
    lists.Then([](frmActList* w) { QTest::mouseClick(w->cmdListBox[2], Qt::LeftButton); });
    EXPECT_EQ(ShowActBox("", 0, "Account", 0, 0, 0, 0), 0);
}

TEST_P(ActBoxTest, PrevNextAndTheQualifier) {
    // Set before the box opens, as its label shows the qualifier. CASH/SOLE and GOLD/SOLE are then
    // passed over, leaving BANK/JOINT and FUND/JOINT to step between.
    AcctQualifier = "JOINT";
    boxes.Then([](frmActBox* w) {
        EXPECT_EQ(w->lblAcctQual->text(), "Qualifier /JOINT");
        w->cboActBox->setEditText("");
        QTest::mouseClick(w->cmdActBox[3], Qt::LeftButton);
        EXPECT_EQ(w->cboActBox->currentText(), "BANK/JOINT") << "an empty box: the first that passes";
        // This key goes to a button and the next one to the entry field; stepping must work from
        // both.
        QTest::keyClick(w->cmdActBox[4], Qt::Key_PageDown);
        EXPECT_EQ(w->cboActBox->currentText(), "FUND/JOINT");
        QTest::keyClick(w->cboActBox->lineEdit(), Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(w->cboActBox->currentText(), "BANK/JOINT");
        QTest::mouseClick(w->cmdActBox[4], Qt::LeftButton);
    });
    EXPECT_EQ(ShowActBox("", 0, "Account", 0, 0, 0, 0), 1);
    EXPECT_EQ(CurAct.Account_No, 1);
}

TEST_P(ActBoxTest, InitialCapsAndTypedCase) {
    SysSettings[96] = 1; // entries keep their case
    boxes.Then([](frmActBox* w) {
        EXPECT_TRUE(w->cmdActBox[7]->isVisible());
        EXPECT_TRUE(w->cmdActBox[7]->isEnabled());
        w->cboActBox->setEditText("new brokerage/ira");
        QTest::mouseClick(w->cmdActBox[7], Qt::LeftButton);
        // A capital is set after the slash as well as after the blank, so the qualifier's first
        // letter changes too.
        EXPECT_EQ(w->cboActBox->currentText(), "New Brokerage/Ira");
        QTest::mouseClick(w->cmdActBox[4], Qt::LeftButton);
    });
    EXPECT_EQ(ShowActBox("", 0, "Add New Account", 0, 0, 0, 1), 1);
    // A negative number marks a name that is not yet an account.
    EXPECT_LT(CurAct.Account_No, 0);
    EXPECT_EQ(CurName(), "New Brokerage/Ira");
    SysSettings[96] = 0;
    boxes.Then([](frmActBox* w) {
        EXPECT_FALSE(w->cmdActBox[7]->isVisible()) << "only in Add New Account";
        w->cboActBox->setFocus();
        w->cboActBox->lineEdit()->clear();
        // Real key events are sent here, because the upper-casing under test belongs to typing and
        // not to setting the text from code.
        QTest::keyClicks(w->cboActBox->lineEdit(), "cash");
        EXPECT_EQ(w->cboActBox->currentText(), "CASH") << "typed keys are upper-cased";
        w->close();
    });
    EXPECT_EQ(ShowActBox("", 0, "Account", 0, 0, 0, 0), 0) << "closed from the title bar";
}

// Entries keep their case and a name's capitals are longer than the name ("Straße" gives
// "STRASSE"): the account typed as it is stored, or in capitals, is found, not offered anew.
TEST_P(ActBoxTest, AKeepCaseNameWhoseCapitalsAreLongerIsFound) {
    AddAccounts({{5, "Straße/IRA"}, {6, "STRASSE NORD"}, {7, "Straßenbahn"}});
    // The new accounts are added to the four from SetUp, and the index must be built again before
    // a search by name can reach them.
    BuildIndex();
    SysSettings[96] = 1;
    // In capitals ß becomes SS, so Straße has six characters and STRASSE seven. A match that
    // carried a length from one form over to the other would cut the name at the wrong place.
    const struct {
        const char* typed;
        qint32 account;
    } cases[] = {{"Straße/IRA", 5}, {"STRASSE/IRA", 5}, {"straße/ira", 5}, {"Straßenbahn", 7}, {"Strasse Nord", 6}};
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        boxes.Then([typed](frmActBox* w) {
            hands::TypeIntoField(w->cboActBox, typed);
            QTest::mouseClick(w->cmdActBox[4], Qt::LeftButton);
        });
        EXPECT_EQ(ShowActBox("", 0, "Account", 0, 0, 0, 0), 1);
        EXPECT_EQ(CurAct.Account_No, c.account);
    }
    // Puts the setting back to upper-casing, the state the other cases count on.
    SysSettings[96] = 0;
}

TEST_P(ActBoxTest, QualifierButtonNeedsTheRight) {
    // The hook answers true for a refused right. Only function 407 is refused, so the rest of the
    // box keeps working.
    AccountSelectRights().noPermission = [](long, long function) { return function == 407; };
    boxes.Then([](frmActBox* w) {
        EXPECT_FALSE(w->cmdActBox[2]->isEnabled());
        // The shortcut key must respect the right as well as the button does: the box simply stays
        // open.
        QTest::keyClick(w->cmdActBox[5], Qt::Key_Q);
        EXPECT_TRUE(w->isVisible());
        QTest::mouseClick(w->cmdActBox[5], Qt::LeftButton);
    });
    EXPECT_EQ(ShowActBox("BANK/JOINT", 1, "Account", 0, 0, 0, 0), 0);
}

MARAVEL_DB_ENGINES(ActBoxTest);

// Although it stands after the MARAVEL_DB_ENGINES line, this case belongs to the same suite;
// GoogleTest joins cases and parameters when it starts, not in the order they are written.
TEST_P(ActBoxTest, TheBoxGettingTheFocusBackSelectsItsTextAndBoldsItsLabel) {
    boxes.Then([](frmActBox* w) {
        // Qt gives keyboard focus only within the active window, so the box is made active before
        // focus is moved about.
        QApplication::setActiveWindow(w);
        w->cmdActBox[4]->setFocus(Qt::TabFocusReason);
        EXPECT_FALSE(IsCaptionBold(w->lblActBox));
        w->cboActBox->setEditText("CASH/SOLE");
        // Clears any selection first, so that selected text found afterwards must come from the
        // box gaining focus.
        w->cboActBox->lineEdit()->deselect();
        // The combo box itself takes the focus, as Tab or a click gives it.
        w->cboActBox->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(IsCaptionBold(w->lblActBox));
        EXPECT_EQ(w->cboActBox->lineEdit()->selectedText(), "CASH/SOLE");
        QTest::mouseClick(w->cmdActBox[4], Qt::LeftButton);
    });
    ShowActBox("", 0, "Account", 0, 0, 0, 0);
}
