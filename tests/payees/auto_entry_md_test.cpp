// Line 1 of a payee's automatic entries while it is the multiple-distribution line: an account
// name typed over it that is no account keeps the line as it was (flag and placeholder), so
// O&K never stores the placeholder as a real account; a real account takes the line's place.
// Driven through Automatic Entries and the real windows, stored and read back.
#include "payee_test_support.h"

#include "data/core/entity_table.h"
#include "payees/frmAutoEntry3.h"
#include "payees/payee_dialog_drivers.h"
#include "payees/payee_windows.h"
#include "support/hands.h"

#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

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
    // Automatic Entries for Gas Company: the account typed over line 1's, then Enter and O&K
    // clicked, or (`f3`) F3 straight from the box, the typing not ended.
    void TypeLineOneAccountAndOK(const QString& account, bool f3 = false) {
        hands::WhenShown("frmPayBox", [this, account, f3](QWidget* box) {
            hands::WhenShown("frmAutoEntry3", [this, account, f3](QWidget* w) {
                auto* cbo = w->findChild<QComboBox*>("cboAccount");
                ASSERT_NE(cbo, nullptr);
                shownBefore = cbo->currentText();
                cbo->lineEdit()->setFocus();
                QTest::keyClick(cbo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(cbo->lineEdit(), account);
                hands::WhenShown("frmPayBox", [](QWidget* next) { hands::ClickButton(next, "cmdPayBox_5"); });
                if (f3) {
                    QTest::keyPress(cbo->lineEdit(), Qt::Key_F3);
                    QTest::keyRelease(cbo->lineEdit(), Qt::Key_F3);
                    shownAfter = cbo->currentText();
                    return;
                }
                QTest::keyClick(cbo->lineEdit(), Qt::Key_Return);
                shownAfter = cbo->currentText();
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

// The account typed and F3 pressed straight from the box: the account is the line's before the
// OK runs, as Enter makes it; an unknown one stops the OK (the window stays until it is closed).
TEST_P(AutoEntryDistributionLine, AnAccountTypedAndF3IsTheLinesBeforeTheOK) {
    TypeLineOneAccountAndOK("Utilities", true);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(shownAfter, "Utilities");
    EXPECT_EQ(Value("SELECT MD FROM Payee WHERE Entity_No = 1 AND Pay_No = 7").toInt(), 0);
    EXPECT_EQ(Value("SELECT Account_No FROM PayeeAE WHERE Pay_No = 7 AND Line_No = 0").toInt(), 30);
}

MARAVEL_DB_ENGINES(AutoEntryDistributionLine);

// A multiple distribution of books whose entity names another journal account than 1: every read
// puts that account on line 0, the window its placeholder. O&K with nothing typed stores nothing
// (line 0 as stored, another user's change to a line kept, no box); with a line typed over another
// user's change, the box names the line that differs, as stored now and as shown.
namespace {

class AutoEntryUntouched : public AutoEntryDistributionLine {
protected:
    void SetUp() override {
        AutoEntryDistributionLine::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        savedJournal_ = EntityJournalNo;
        EntityJournalNo = 20;
        Exec("UPDATE PayeeAE SET Account_No = 0 WHERE Pay_No = 7 AND Line_No = 0");
        Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
             "VALUES (1, 31, 'Water', 30200, 0)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 31, 2)");
        Exec("UPDATE AccountIdx SET Account_No = 2 WHERE Index_No = 0");
        Exec("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Pay_Memo, Amount) "
             "VALUES (1, 7, 1, 30, 64, '', 0.6), (1, 7, 2, 31, 64, '', 0.4)");
    }
    void TearDown() override {
        EntityJournalNo = savedJournal_;
        AutoEntryDistributionLine::TearDown();
    }
    // Automatic Entries for Gas Company; `meanwhile` runs while it is shown (another user's
    // change), then `typed` (an account over line 1's, or nothing) and O&K.
    void OkAfter(const std::function<void()>& meanwhile, const QString& typed) {
        hands::WhenShown("frmPayBox", [&](QWidget* box) {
            hands::WhenShown("frmAutoEntry3", [&](QWidget* w) {
                if (meanwhile) meanwhile();
                if (!typed.isEmpty()) {
                    auto* cbo = w->findChild<QComboBox*>("cboAccount");
                    ASSERT_NE(cbo, nullptr);
                    cbo->lineEdit()->setFocus();
                    QTest::keyClick(cbo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(cbo->lineEdit(), typed);
                    QTest::keyClick(cbo->lineEdit(), Qt::Key_Return);
                }
                hands::WhenShown("frmPayBox", [](QWidget* next) { hands::ClickButton(next, "cmdPayBox_5"); });
                EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
            });
            EXPECT_TRUE(hands::ClickButton(box, "cmdPayBox_4"));
        });
        CurPay.Pay_No = 7;
        RunPayeeMenu(4, "Automatic Entries");
    }
    double Factor(int line) {
        return Value(QString("SELECT Amount FROM PayeeAE WHERE Pay_No = 7 AND Line_No = %1").arg(line))
            .toDouble();
    }
    long savedJournal_ = 1;
};

} // namespace

TEST_P(AutoEntryUntouched, OkStoresNothing) {
    for (const bool otherChanges : {false, true}) {
        SCOPED_TRACE(otherChanges ? "another user changed line 3" : "no other change");
        const double other = otherChanges ? 0.25 : 0.4;
        OkAfter(
            [&] {
                if (otherChanges) Exec("UPDATE PayeeAE SET Amount = 0.25 WHERE Pay_No = 7 AND Line_No = 2");
            },
            QString());
        EXPECT_TRUE(prompter.Boxes().empty())
            << (prompter.Boxes().empty() ? "" : prompter.Boxes()[0].prompt.toStdString());
        EXPECT_EQ(Value("SELECT Account_No FROM PayeeAE WHERE Pay_No = 7 AND Line_No = 0").toInt(), 0)
            << "line 0 as stored";
        EXPECT_EQ(Value("SELECT MD FROM Payee WHERE Entity_No = 1 AND Pay_No = 7").toInt(), 1);
        EXPECT_NEAR(Factor(1), 0.6, 1e-9);
        EXPECT_NEAR(Factor(2), other, 1e-9) << "the other user's change";
    }
}

TEST_P(AutoEntryUntouched, ALinesConflictNamesTheLinesThatDiffer) {
    prompter.Answer(vb::vbOK); // the conflict
    OkAfter([&] { Exec("UPDATE PayeeAE SET Amount = 0.25 WHERE Pay_No = 7 AND Line_No = 2"); }, "Utilities");
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const QString box = prompter.Boxes()[0].prompt;
    EXPECT_TRUE(box.contains("was changed by another user since this window read it:")) << box.toStdString();
    EXPECT_TRUE(
        box.contains("Automatic entries line 3: stored now Remaining Amount x Factor (64), account 31, "
                     "amount 25, shown Remaining Amount x Factor (64), account 31, amount 40"))
        << box.toStdString();
    EXPECT_FALSE(box.contains("line(s)")) << box.toStdString();
    EXPECT_FALSE(box.contains("line 1:")) << "line 1 is the same in both\n" << box.toStdString();
    EXPECT_NEAR(Factor(2), 0.25, 1e-9) << "nothing written";
    EXPECT_EQ(Value("SELECT MD FROM Payee WHERE Entity_No = 1 AND Pay_No = 7").toInt(), 1);
}

MARAVEL_DB_ENGINES(AutoEntryUntouched);

// An amount typed into a line's cell and F3 pressed before the typing is ended: the amount is the
// line's before the OK runs, as Enter would make it.
TEST_P(AutoEntryUntouched, AnAmountTypedAndF3IsTheLinesBeforeTheOK) {
    hands::WhenShown("frmPayBox", [&](QWidget* box) {
        hands::WhenShown("frmAutoEntry3", [&](QWidget* w) {
            auto* grid = w->findChild<QTableWidget*>("grdAutoEntry");
            ASSERT_NE(grid, nullptr);
            grid->setFocus();
            grid->setCurrentCell(1, 3);
            grid->editItem(grid->item(1, 3));
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr) << "the amount's editor is open";
            editor->selectAll();
            QTest::keyClicks(editor, "55");
            hands::WhenShown("frmPayBox", [](QWidget* next) { hands::ClickButton(next, "cmdPayBox_5"); });
            QTest::keyPress(editor, Qt::Key_F3);
            QTest::keyRelease(editor, Qt::Key_F3);
            if (w->isVisible()) {
                ADD_FAILURE() << "F3 from the amount's editor left the window open";
                hands::ClickButton(w, "cmdAutoEntry_8");
            }
        });
        EXPECT_TRUE(hands::ClickButton(box, "cmdPayBox_4"));
    });
    CurPay.Pay_No = 7;
    RunPayeeMenu(4, "Automatic Entries");
    EXPECT_TRUE(prompter.Boxes().empty()) << (prompter.Boxes().empty() ? "" : prompter.Boxes()[0].prompt.toStdString());
    EXPECT_NEAR(Factor(1), 0.55, 1e-9) << "the amount typed";
    EXPECT_NEAR(Factor(2), 0.4, 1e-9);
}
