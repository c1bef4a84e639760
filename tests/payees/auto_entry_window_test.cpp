// The Automatic Entries window driven with keys and clicks under the offscreen platform.
#include "payees/frmAutoEntry3.h"

#include "payee_test_support.h"
#include "shell/ini_settings.h"
#include "ui/toolkit/frmListbox.h"
#include "users/user_profiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mv;

namespace {

struct Lines {
    qint16 md = 0;
    PayAEAccounts accounts{};
    PayAEActions actions{};
    PayAEAmounts amounts{};
    PayAEMemos memos{};
    QString title;
    qint16 result = -1;
    void Run() { RunAutoEntries(md, accounts, actions, amounts, memos, title, result); }
};

QString Cell(frmAutoEntry3& w, int row, int col) {
    auto* item = w.grdAutoEntry->item(row - 1, col - 1);
    return item ? item->text() : QString();
}

} // namespace

class AutoEntryWindow : public PayeeDbTest {
protected:
    void SetUp() override {
        PayeeDbTest::SetUp();
        CurPay.Pay_No = 7;
        CurPay.Pay_Name = "Gas Company";
        CurPay.Pay_For = "heating";
        CurPay.PayeePayor = 1;
    }
    void TearDown() override {
        SetAutoEntryWindowObserver({});
        SetCurUser(QString(), 0);
        PayeeDbTest::TearDown();
    }
    // Runs the window; the steps act on it once it is shown modally.
    void RunWith(Lines& l, std::function<void(frmAutoEntry3&)> steps) {
        SetAutoEntryWindowObserver([steps](frmAutoEntry3& w) {
            QTimer::singleShot(0, &w, [&w, steps] {
                QApplication::setActiveWindow(&w);
                steps(w);
                if (w.isVisible()) w.reject();
            });
        });
        l.Run();
    }
};

TEST_P(AutoEntryWindow, EmptyPayeeShowsMultipleDistributionAndEnterAmount) {
    Lines l;
    RunWith(l, [](frmAutoEntry3& w) {
        EXPECT_EQ(w.lblAutoEntry[0]->text(), "Payee: ");
        EXPECT_EQ(w.lblAutoEntry[3]->text(), "heating(7)");
        EXPECT_EQ(Cell(w, 1, 1), "*** Multiple Distribution");
        EXPECT_EQ(Cell(w, 1, 2), "Enter Amount");
        EXPECT_EQ(Cell(w, 1, 3), "Chg");
        EXPECT_EQ(Cell(w, 2, 2), "End Entries");
        EXPECT_EQ(Cell(w, 3, 2), "");
        EXPECT_EQ(w.cboAccount->currentText(), "*** Multiple Distribution");
        EXPECT_EQ(w.Lines().md, 1);
        EXPECT_EQ(w.Lines().accounts[0], 1);
        EXPECT_FALSE(w.Changed());
    });
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(l.title, "Automatic Entries");
    EXPECT_EQ(l.actions[0], 0); // Cancel hands nothing back
}

TEST_P(AutoEntryWindow, InsertOnAFullGridIsRefusedAndChangesNothing) {
    Lines l;
    for (int i = 0; i < kPayAELines; ++i)
        l.actions[size_t(i)] = 1;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    prompter.Answer(vb::vbOK);
    RunWith(l, [](frmAutoEntry3& w) {
        w.GotoCell(5, 4);
        QTest::mouseClick(w.cmdAutoEntry[13], Qt::LeftButton);
        EXPECT_EQ(w.Lines().actions[4], 1);
        EXPECT_EQ(w.Lines().actions[99], 1);
        EXPECT_FALSE(w.Changed());
    });
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Cannot insert a row since all rows are used.");
}

TEST_P(AutoEntryWindow, InsertAndDeleteRowMoveTheLines) {
    Lines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    l.actions[1] = 114;
    l.actions[2] = 116;
    RunWith(l, [](frmAutoEntry3& w) {
        w.GotoCell(2, 4);
        QTest::mouseClick(w.cmdAutoEntry[13], Qt::LeftButton);
        EXPECT_EQ(w.Lines().actions[1], 0);
        EXPECT_EQ(w.Lines().actions[2], 114);
        EXPECT_EQ(Cell(w, 3, 2), "Memo=Month");
        w.mnuPUDeleteRow->trigger();
        EXPECT_EQ(w.Lines().actions[1], 114);
        EXPECT_EQ(Cell(w, 2, 2), "Memo=Month");
        QTest::mouseClick(w.cmdAutoEntry[8], Qt::LeftButton);
    });
    EXPECT_EQ(l.result, 8);
    EXPECT_EQ(l.actions[1], 114);
    EXPECT_EQ(l.actions[2], 116);
}

TEST_P(AutoEntryWindow, TabInTheActionBoxActsAsEnter) {
    Lines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    RunWith(l, [](frmAutoEntry3& w) {
        w.GotoCell(2, 2);
        ASSERT_TRUE(w.cboAction->hasFocus() || w.cboAction->lineEdit()->hasFocus());
        w.cboAction->lineEdit()->selectAll();
        QTest::keyClicks(w.cboAction->lineEdit(), "123");
        QTest::keyClick(w.cboAction->lineEdit(), Qt::Key_Tab);
        EXPECT_EQ(w.grdAutoEntry->currentColumn(), 2);
        EXPECT_EQ(w.grdAutoEntry->currentRow(), 1);
        EXPECT_EQ(w.Lines().actions[1], 123);
        EXPECT_EQ(Cell(w, 2, 2), "Memo=Constant Memo");
        EXPECT_EQ(Cell(w, 2, 3), "Memo");
        EXPECT_TRUE(w.Changed());
    });
}

TEST_P(AutoEntryWindow, RefusedActionCodeKeepsTheLine) {
    Lines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    prompter.Answer(vb::vbOK);
    RunWith(l, [](frmAutoEntry3& w) {
        w.GotoCell(2, 2);
        w.cboAction->lineEdit()->selectAll();
        QTest::keyClicks(w.cboAction->lineEdit(), "76");
        QTest::keyClick(w.cboAction->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(w.Lines().actions[1], 0);
    });
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Invalid action code!\r\nNot valid with action in line 2.");
}

TEST_P(AutoEntryWindow, PageDownGivesNextAndHandsTheLinesBack) {
    Lines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    l.actions[1] = 123;
    l.memos[1] = "old";
    RunWith(l, [](frmAutoEntry3& w) {
        w.GotoCell(2, 4);
        w.grdAutoEntry->item(1, 3)->setText("new memo");
        w.grdAutoEntry->setFocus();
        QTest::keyClick(w.grdAutoEntry, Qt::Key_PageDown);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(l.result, 6);
    EXPECT_EQ(l.memos[1], "new memo");
}

TEST_P(AutoEntryWindow, CopyToTakesTheTypedMemosFirst) {
    Lines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    l.actions[1] = 123;
    RunWith(l, [](frmAutoEntry3& w) {
        w.grdAutoEntry->item(1, 3)->setText("typed");
        QTest::mouseClick(w.cmdAutoEntry[4], Qt::LeftButton);
    });
    EXPECT_EQ(l.result, 4);
    EXPECT_EQ(l.memos[1], "typed");
}

TEST_P(AutoEntryWindow, EnterAmountWithAnAmountIsRefusedAtOK) {
    Lines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    prompter.Answer(vb::vbOK);
    RunWith(l, [](frmAutoEntry3& w) {
        w.grdAutoEntry->item(0, 3)->setText("5");
        QTest::mouseClick(w.cmdAutoEntry[8], Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        w.grdAutoEntry->item(0, 3)->setText("-5");
        QTest::mouseClick(w.cmdAutoEntry[8], Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(l.result, 8);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Amount is not allowed for the Action Enter Amount.\r\n\r\n"
                                          "Either remove amount or use the Action Constant Amount.");
}

TEST_P(AutoEntryWindow, CancelWithChangesAsksToSave) {
    Lines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    l.actions[1] = 123;
    prompter.Answer(vb::vbYes);
    RunWith(l, [](frmAutoEntry3& w) {
        w.grdAutoEntry->item(1, 3)->setText("kept");
        QTest::keyClick(w.cmdAutoEntry[9], Qt::Key_Escape);
    });
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Save changes before exiting?");
    EXPECT_EQ(l.result, 8);
    EXPECT_EQ(l.memos[1], "kept");
}

TEST_P(AutoEntryWindow, WithoutTheChangeRightNothingIsStored) {
    SetCurUser("viewer", -1); // a user every right check denies
    Lines l;
    l.actions[0] = 16;
    l.actions[1] = 123;
    l.memos[1] = "old";
    RunWith(l, [](frmAutoEntry3& w) {
        EXPECT_FALSE(w.MayChange());
        for (int i : {1, 4, 5, 8, 13})
            EXPECT_FALSE(w.cmdAutoEntry[size_t(i)]->isEnabled()) << i;
        EXPECT_TRUE(w.cmdAutoEntry[2]->isEnabled());
        EXPECT_TRUE(w.cmdAutoEntry[6]->isEnabled());
        EXPECT_FALSE(w.cboAccount->isEnabled());
        w.GotoCell(2, 4);
        w.grdAutoEntry->setFocus();
        QTest::keyClick(w.grdAutoEntry, Qt::Key_Delete);
        EXPECT_EQ(Cell(w, 2, 4), "old");
        w.mnuPUInsertRow->trigger();
        w.mnuPUDeleteRow->trigger();
        EXPECT_EQ(w.Lines().actions[1], 123);
        QTest::keyClick(w.grdAutoEntry, Qt::Key_PageDown);
    });
    EXPECT_EQ(l.result, 6);
    // The caller's lines stay as they were (the window made line 1 the distribution line).
    EXPECT_EQ(l.md, 0);
    EXPECT_EQ(l.accounts[0], 0);
    EXPECT_EQ(l.memos[1], "old");
}

TEST_P(AutoEntryWindow, EndEntriesAsksAndNoShowsTheLinesAgain) {
    Lines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    l.actions[1] = 114;
    l.actions[2] = 116;
    prompter.Answer(vb::vbNo).Answer(vb::vbYes);
    RunWith(l, [](frmAutoEntry3& w) {
        w.GotoCell(2, 2);
        w.cboAction->lineEdit()->selectAll();
        QTest::keyClicks(w.cboAction->lineEdit(), "0");
        QTest::keyClick(w.cboAction->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(Cell(w, 3, 2), "Memo=For");
        EXPECT_EQ(w.Lines().actions[2], 116);
        w.GotoCell(2, 2);
        w.cboAction->lineEdit()->selectAll();
        QTest::keyClicks(w.cboAction->lineEdit(), "0");
        QTest::keyClick(w.cboAction->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(Cell(w, 2, 2), "End Entries");
        EXPECT_EQ(Cell(w, 3, 2), "");
        EXPECT_EQ(w.Lines().actions[1], 0);
        EXPECT_EQ(w.Lines().actions[2], 0);
    });
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Are these changes correct?");
}

TEST_P(AutoEntryWindow, StoredColumnWidthsAreWholeUnits) {
    WriteQMWinIni("Automatic Entries", "ColWidth2", "40.4");
    WriteQMWinIni("Automatic Entries", "ColWidth3", "0");
    frmAutoEntry3 w;
    WriteQMWinIni("Automatic Entries", "ColWidth2", "15.3");
    frmAutoEntry3 reference;
    EXPECT_GT(w.grdAutoEntry->columnWidth(1), reference.grdAutoEntry->columnWidth(1) * 2);
    EXPECT_GT(w.grdAutoEntry->columnWidth(2), 0); // 0 keeps the default
}

TEST_P(AutoEntryWindow, TheActionListOfTheDistributionLineOffersItsCodes) {
    Lines l;
    RunWith(l, [](frmAutoEntry3& w) {
        w.GotoCell(1, 2);
        QTimer::singleShot(0, [] {
            auto* list = dynamic_cast<frmListbox*>(QApplication::activeModalWidget());
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->lstListBox->count(), 8);
            EXPECT_EQ(list->lstListBox->item(0)->text(), "Net Distribution Amount  (2)");
            EXPECT_EQ(list->lstListBox->item(7)->text(), "Confirm Amount  (106)");
            EXPECT_EQ(list->lstListBox->currentRow(), 1); // Enter Amount, the line's code
            list->lstListBox->setCurrentRow(5);
            QTest::keyClick(list->lstListBox, Qt::Key_Return);
        });
        QTest::mouseClick(w.cmdAutoEntry[1], Qt::LeftButton);
        EXPECT_EQ(w.Lines().actions[0], 104);
        EXPECT_EQ(Cell(w, 1, 2), "Constant Amount");
        EXPECT_TRUE(w.Changed());
    });
}

TEST_P(AutoEntryWindow, KeysOfTheComboBoxesAndButtons) {
    Lines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    l.actions[1] = 114;
    prompter.Answer(vb::vbNo);
    RunWith(l, [](frmAutoEntry3& w) {
        // Escape after typing puts the remembered text back; a second one asks to save.
        w.GotoCell(2, 2);
        QLineEdit* action = w.cboAction->lineEdit();
        action->selectAll();
        QTest::keyClicks(action, "12");
        QTest::keyClick(action, Qt::Key_Escape);
        EXPECT_EQ(w.cboAction->currentText(), "Memo=Month");
        EXPECT_TRUE(w.isVisible());
        // At most 3 characters are typed into the action box.
        action->selectAll();
        QTest::keyClicks(action, "1234");
        EXPECT_EQ(action->text(), "123");
        w.cboAction->setEditText("Memo=Month");
        // Alt+1 goes to line 1, Ctrl+End to the amount of the last filled line.
        QTest::keyClick(action, Qt::Key_1, Qt::AltModifier);
        EXPECT_EQ(w.grdAutoEntry->currentRow(), 0);
        w.grdAutoEntry->setFocus();
        QTest::keyClick(w.grdAutoEntry, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(w.grdAutoEntry->currentRow(), 1);
        EXPECT_EQ(w.grdAutoEntry->currentColumn(), 3);
        QTest::keyClick(w.cmdAutoEntry[9], Qt::Key_Escape); // changed: "Save changes?" No
    });
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Save changes before exiting?");
    EXPECT_EQ(l.result, 0);
}

TEST_P(AutoEntryWindow, F3RunsTheOKStepOnItsRelease) {
    Lines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    RunWith(l, [](frmAutoEntry3& w) {
        QTest::keyPress(w.cmdAutoEntry[8], Qt::Key_F3);
        EXPECT_TRUE(w.isVisible());
        QTest::keyRelease(w.cmdAutoEntry[8], Qt::Key_F3);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(l.result, 8);
}

MARAVEL_DB_ENGINES(AutoEntryWindow);
