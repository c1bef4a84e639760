// The Automatic Entries window driven with keys and clicks under the offscreen platform.
#include "payees/frmAutoEntry3.h"

#include "payee_test_support.h"
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "ui/toolkit/frmListbox.h"
#include "users/user_profiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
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

// Holds the arguments of one RunAutoEntries call, and after Run what the window handed back.
// result starts at -1, a code no test expects, so a later 0 shows that the window really wrote its
// cancel code.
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

// Takes the window's 1-based line and column. A cell that has no item reads as an empty string, so
// a test expecting "" passes both for a missing item and for an empty one.
QString Cell(frmAutoEntry3& w, int row, int col) {
    auto* item = w.grdAutoEntry->item(row - 1, col - 1);
    return item ? item->text() : QString();
}

// Clicks the grid's cell (1-based line and column, as the window counts them).
void GoTo(frmAutoEntry3& w, int row, int col) {
    hands::ClickCell(w.grdAutoEntry, row - 1, col - 1);
}

// Opens the grid's pop-up menu on the cell with the right mouse button and picks the item:
// the click, then the context-menu event a desktop sends after it.
void PopupItem(frmAutoEntry3& w, int row, int col, const QString& item) {
    // The choice is set up before any event goes out: sendEvent delivers at once, and a menu that
    // runs its own loop would not let the call return until something was picked.
    hands::ChooseInNextPopup(item);
    hands::RightClickCell(w.grdAutoEntry, row - 1, col - 1);
    QWidget* viewport = w.grdAutoEntry->viewport();
    // visualRect answers in viewport coordinates, which is why the event is sent to the viewport
    // and not to the table; the global position is derived from the same point so that the two
    // agree.
    const QPoint p = w.grdAutoEntry->visualRect(hands::Cell(w.grdAutoEntry, row - 1, col - 1)).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, p, viewport->mapToGlobal(p));
    QApplication::sendEvent(viewport, &menu);
    hands::Settle();
    // A pop-up left open would take the keys and clicks of the steps that follow, so the failure
    // is reported here rather than at some later check.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the pop-up is still open";
}

} // namespace

// Sets up one known payee for all tests and offers RunWith, which drives the modal window from
// inside its own event loop. Tests set their prompter answers before calling it, because the call
// returns only when the window has closed.
class AutoEntryWindow : public PayeeDbTest {
protected:
    void SetUp() override {
        PayeeDbTest::SetUp();
        // CurPay is shared state outside the fixture, so it is set after the base class has done
        // its own set-up. Pay_For and Pay_No come back in the window's label as "heating(7)".
        CurPay.Pay_No = 7;
        CurPay.Pay_Name = "Gas Company";
        CurPay.Pay_For = "heating";
        CurPay.PayeePayor = 1;
    }
    void TearDown() override {
        // The observer outlives the test unless it is taken away: it keeps a copy of the steps,
        // and steps that capture by reference would then point at locals of a finished test. The
        // current user is reset too, since one test signs in a user without rights.
        SetAutoEntryWindowObserver({});
        SetCurUser(QString(), 0);
        PayeeDbTest::TearDown();
    }
    // Runs the window; the steps act on it once it is shown modally.
    void RunWith(Lines& l, std::function<void(frmAutoEntry3&)> steps) {
        // The observer only queues the steps. The zero timer fires once the event loop runs, so
        // they meet a window that is already shown, and l.Run() blocks meanwhile. With &w as its
        // context the timer is dropped if the window goes away first.
        SetAutoEntryWindowObserver([steps](frmAutoEntry3& w) {
            QTimer::singleShot(0, &w, [&w, steps] {
                // Qt gives keyboard focus only to widgets of the active window, and the offscreen
                // platform has no user to activate it. Without this line the hasFocus checks in
                // the steps could fail.
                QApplication::setActiveWindow(&w);
                steps(w);
                // Closes a window that the steps left open; otherwise Run would never return. This
                // also covers a failed ASSERT inside the steps, which leaves only their lambda and
                // not this one.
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
    // The title is handed back even on Cancel, unlike the lines.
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
    // The answer is queued before the window runs, since the message box comes up in the middle of
    // the steps and needs its reply at once.
    prompter.Answer(vb::vbOK);
    RunWith(l, [](frmAutoEntry3& w) {
        GoTo(w, 5, 4);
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
        GoTo(w, 2, 4);
        QTest::mouseClick(w.cmdAutoEntry[13], Qt::LeftButton);
        EXPECT_EQ(w.Lines().actions[1], 0);
        EXPECT_EQ(w.Lines().actions[2], 114);
        // The stored lines and the grid's text are checked separately, because a move has to reach
        // both.
        EXPECT_EQ(Cell(w, 3, 2), "Memo=Month");
        PopupItem(w, 2, 4, "Delete Row");
        EXPECT_EQ(w.Lines().actions[1], 114);
        EXPECT_EQ(Cell(w, 2, 2), "Memo=Month");
        // The window's result follows the button: 8 for OK, 4 for Copy to, 2 for Prev, 6 for Next.
        // Cancel is the exception, button 9 with the result 0.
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
        GoTo(w, 2, 2);
        // A click in column 2 must bring the action box into play, or the digits below would go
        // elsewhere. Focus may be reported by the combo box or by the line edit inside it, so
        // either one will do.
        ASSERT_TRUE(w.cboAction->hasFocus() || w.cboAction->lineEdit()->hasFocus());
        // With everything selected the first digit replaces the old text; otherwise the code would
        // be added to the name already in the box.
        w.cboAction->lineEdit()->selectAll();
        QTest::keyClicks(w.cboAction->lineEdit(), "123");
        QTest::keyClick(w.cboAction->lineEdit(), Qt::Key_Tab);
        EXPECT_EQ(w.grdAutoEntry->currentColumn(), 2);
        EXPECT_EQ(w.grdAutoEntry->currentRow(), 1);
        EXPECT_EQ(w.Lines().actions[1], 123);
        // The code typed as 123 is shown by its name once it is accepted, and column 3 follows the
        // action by changing to "Memo".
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
        GoTo(w, 2, 2);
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
        GoTo(w, 2, 4);
        hands::TypeIntoCell(w.grdAutoEntry, 1, 3, "new memo");
        // The focus goes back to the grid so that Page Down is handled as the grid's key. With
        // only two filled lines there is no further page, so it means Next and closes the window
        // with 6.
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
    // Action 123 is Constant Memo, which keeps a typed memo, so Copy to goes ahead without a
    // question. The next test uses an action that does not keep it.
    l.actions[1] = 123;
    RunWith(l, [](frmAutoEntry3& w) {
        hands::TypeIntoCell(w.grdAutoEntry, 1, 3, "typed");
        QTest::mouseClick(w.cmdAutoEntry[4], Qt::LeftButton);
    });
    EXPECT_EQ(l.result, 4);
    EXPECT_EQ(l.memos[1], "typed");
}

// A memo typed on a line whose action builds its own: Copy to names it first; No (the default)
// stays on it, Yes copies without it.
TEST_P(AutoEntryWindow, CopyToNamesAMemoTheActionKeepsNot) {
    for (const int answer : {vb::vbNo, vb::vbYes}) {
        SCOPED_TRACE(answer == vb::vbYes ? "Yes" : "No");
        Lines l;
        l.md = 1;
        l.accounts[0] = 1;
        l.actions[0] = 16;
        l.actions[1] = 113;
        // Drops the box recorded in the previous pass; without this the count of one below would
        // fail on the second answer.
        prompter.Clear();
        prompter.Answer(answer);
        bool stayed = false;
        RunWith(l, [&](frmAutoEntry3& w) {
            hands::TypeIntoCell(w.grdAutoEntry, 1, 3, "typed");
            QTest::mouseClick(w.cmdAutoEntry[4], Qt::LeftButton);
            // Read before reject, because afterwards the window is hidden whichever answer was
            // given. The locals may be captured by reference since RunWith returns only after the
            // steps have run.
            stayed = w.isVisible();
            if (stayed) w.reject();
        });
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.Boxes()[0].prompt.contains("typed")) << prompter.Boxes()[0].prompt.toStdString();
        EXPECT_EQ(prompter.Boxes()[0].defaultAnswer(), vb::vbNo);
        EXPECT_EQ(stayed, answer == vb::vbNo);
        // Yes ends with Copy to's own code 4. After No the window is still open, and the reject in
        // the steps ends it with 0.
        EXPECT_EQ(l.result, answer == vb::vbYes ? 4 : 0);
    }
}

TEST_P(AutoEntryWindow, EnterAmountWithAnAmountIsRefusedAtOK) {
    Lines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    // -5 passes; the line keeps no amount, so a box names it first.
    prompter.Answer(vb::vbOK).Answer(vb::vbYes);
    RunWith(l, [](frmAutoEntry3& w) {
        // First pass: 5 is refused, which uses up the queued OK, and the window stays open. Second
        // pass: -5 gets past that check, the next box takes the queued Yes, and the window closes
        // with 8.
        hands::TypeIntoCell(w.grdAutoEntry, 0, 3, "5");
        QTest::mouseClick(w.cmdAutoEntry[8], Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        hands::TypeIntoCell(w.grdAutoEntry, 0, 3, "-5");
        QTest::mouseClick(w.cmdAutoEntry[8], Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(l.result, 8);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Amount is not allowed for the Action Enter Amount.\r\n\r\n"
                                          "Either remove amount or use the Action Constant Amount.");
    EXPECT_TRUE(prompter.Boxes()[1].prompt.contains("-5")) << prompter.Boxes()[1].prompt.toStdString();
}

TEST_P(AutoEntryWindow, CancelWithChangesAsksToSave) {
    Lines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    l.actions[1] = 123;
    prompter.Answer(vb::vbYes);
    RunWith(l, [](frmAutoEntry3& w) {
        hands::TypeIntoCell(w.grdAutoEntry, 1, 3, "kept");
        QTest::keyClick(w.cmdAutoEntry[9], Qt::Key_Escape);
    });
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Save changes before exiting?");
    // Saving on the way out ends with 8, the same code as OK, so the caller cannot tell the two
    // apart and takes the lines in both cases.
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
        // List, Copy to, OK and Insert are among the buttons that are off, while Prev (2) and Next
        // (6) stay on: a user without the right can still page through payees.
        for (int i : {1, 4, 5, 8, 13})
            EXPECT_FALSE(w.cmdAutoEntry[size_t(i)]->isEnabled()) << i;
        EXPECT_TRUE(w.cmdAutoEntry[2]->isEnabled());
        EXPECT_TRUE(w.cmdAutoEntry[6]->isEnabled());
        EXPECT_FALSE(w.cboAccount->isEnabled());
        GoTo(w, 2, 4);
        w.grdAutoEntry->setFocus();
        QTest::keyClick(w.grdAutoEntry, Qt::Key_Delete);
        // The Delete key is ignored as well; with the right to change, it would have emptied this
        // memo cell.
        EXPECT_EQ(Cell(w, 2, 4), "old");
        PopupItem(w, 2, 4, "Insert Row");
        PopupItem(w, 2, 4, "Delete Row");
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
        GoTo(w, 2, 2);
        w.cboAction->lineEdit()->selectAll();
        QTest::keyClicks(w.cboAction->lineEdit(), "0");
        QTest::keyClick(w.cboAction->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(Cell(w, 3, 2), "Memo=For");
        EXPECT_EQ(w.Lines().actions[2], 116);
        GoTo(w, 2, 2);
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
    // The keys count columns from 1 and columnWidth counts from 0, so ColWidth2 is columnWidth(1)
    // and ColWidth3 is columnWidth(2).
    WriteChosenSetting(QMWinIniName(), "Automatic Entries", "ColWidth2", "40.4");
    WriteChosenSetting(QMWinIniName(), "Automatic Entries", "ColWidth3", "0");
    frmAutoEntry3 w;
    // The setting changes between the two windows, so each one keeps the width it read when it was
    // built. 40.4 against 15.3 is a ratio of about 2.6, which leaves room for the "more than
    // double" check whatever a unit measures in pixels.
    WriteChosenSetting(QMWinIniName(), "Automatic Entries", "ColWidth2", "15.3");
    frmAutoEntry3 reference;
    EXPECT_GT(w.grdAutoEntry->columnWidth(1), reference.grdAutoEntry->columnWidth(1) * 2);
    EXPECT_GT(w.grdAutoEntry->columnWidth(2), 0); // 0 keeps the default
}

// The last column fills what the window leaves: a window made wider and closed with no column
// dragged writes no width, and the other widths stay as the file holds them.
TEST_P(AutoEntryWindow, AWiderWindowWritesNoWidthOfItsLastColumn) {
    WriteChosenSetting(QMWinIniName(), "Automatic Entries", "ColWidth4", "22.5");
    Lines l;
    RunWith(l, [](frmAutoEntry3& w) {
        const int last = w.grdAutoEntry->columnWidth(3);
        w.resize(w.width() + 300, w.height());
        // The resize must be worked through before the new column width can be read.
        QApplication::processEvents();
        // If the last column had not grown, the checks after the run would prove nothing, so this
        // has to hold first.
        ASSERT_GT(w.grdAutoEntry->columnWidth(3), last);
    });
    EXPECT_EQ(ReadQMWinIni("Automatic Entries", "ColWidth4"), "22.5");
    // An empty answer means the key was never written; closing the window must not store widths
    // that nobody dragged.
    for (const char* key : {"ColWidth1", "ColWidth2", "ColWidth3"})
        EXPECT_EQ(ReadQMWinIni("Automatic Entries", key), "") << key;
}

TEST_P(AutoEntryWindow, TheActionListOfTheDistributionLineOffersItsCodes) {
    Lines l;
    RunWith(l, [](frmAutoEntry3& w) {
        GoTo(w, 1, 2);
        // The handler is registered before the click because the list opens from within it, and
        // the handler is what picks an entry and closes the list with Enter.
        hands::WhenShown("frmListbox", [](QWidget* shown) {
            // The cast is unchecked and relies on the name passed to WhenShown belonging to this
            // class; change the two together.
            auto* list = static_cast<frmListbox*>(shown);
            ASSERT_EQ(list->lstListBox->count(), 8);
            EXPECT_EQ(list->lstListBox->item(0)->text(), "Net Distribution Amount  (2)");
            EXPECT_EQ(list->lstListBox->item(7)->text(), "Confirm Amount  (106)");
            EXPECT_EQ(list->lstListBox->currentRow(), 1); // Enter Amount, the line's code
            // Row 5, counted from 0, is the sixth entry. Picking it stores 104, which the grid
            // shows as Constant Amount.
            hands::ClickCell(list->lstListBox, 5, 0);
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
        GoTo(w, 2, 2);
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
        action->selectAll();
        // 114 is the code the line already has, so leaving the box with Alt+1 passes the check
        // without a refusal. That matters because the only queued answer is meant for the save
        // question at the end.
        QTest::keyClicks(action, "114");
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
        // Press and release are sent apart because a single key click would hide which of them
        // acts: the press must leave the window open and only the release may close it.
        QTest::keyPress(w.cmdAutoEntry[8], Qt::Key_F3);
        EXPECT_TRUE(w.isVisible());
        QTest::keyRelease(w.cmdAutoEntry[8], Qt::Key_F3);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(l.result, 8);
}

// Every key of the window, its grid and its two boxes: where the key is pressed, and where
// the cursor and the focus are after it, or how the window ended.
namespace {

// Where the key starts. The grid, or the line edit of one of the two boxes, or a button must hold
// the focus before the key is sent.
enum class At { Grid, Account, Action, Button };
// Where the focus must be afterwards. Any skips the check, as in the cases that close the window;
// the list button is cmdAutoEntry[1] and the help button cmdAutoEntry[10].
enum class Focus { Any, Grid, Account, Action, ListButton, HelpButton };

// One row of the key table. Lines and columns count from 1, as the window does. A negative result
// also means that RunWith closes the window later, so its final code is not compared.
struct KeyCase {
    const char* what;
    At at;
    int row, col; // the cell made active first (a button: cmdAutoEntry[col] has the focus)
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int endRow, endCol; // the active cell after the key (0: not looked at)
    Focus focus;
    int result; // -1: the window stays open; else the code it ended with
};

} // namespace

TEST_P(AutoEntryWindow, EveryKeyOfTheWindowItsGridAndItsBoxes) {
    const Qt::KeyboardModifiers none = Qt::NoModifier, alt = Qt::AltModifier, ctrl = Qt::ControlModifier,
                                shift = Qt::ShiftModifier;
    const KeyCase cases[] = {
        // The window's keys, from a button.
        {"Escape cancels", At::Button, 2, 9, Qt::Key_Escape, none, 0, 0, Focus::Any, 0},
        {"Page Up is Prev", At::Button, 2, 9, Qt::Key_PageUp, none, 0, 0, Focus::Any, 2},
        {"Page Down is Next", At::Button, 2, 9, Qt::Key_PageDown, none, 0, 0, Focus::Any, 6},
        {"Alt+A: the account", At::Grid, 2, 4, Qt::Key_A, alt, 2, 1, Focus::Account, -1},
        {"Alt+O: the action", At::Grid, 2, 4, Qt::Key_O, alt, 2, 2, Focus::Action, -1},
        {"Alt+D: the deposit or charge", At::Grid, 2, 4, Qt::Key_D, alt, 2, 3, Focus::Grid, -1},
        {"Alt+M: the amount or memo", At::Grid, 2, 3, Qt::Key_M, alt, 2, 4, Focus::Grid, -1},
        {"Alt+5: line 5 of the column", At::Grid, 1, 3, Qt::Key_5, alt, 5, 3, Focus::Grid, -1},
        {"Alt+0: line 10", At::Grid, 1, 4, Qt::Key_0, alt, 10, 4, Focus::Grid, -1},
        {"Ctrl+Home: the first cell", At::Grid, 2, 4, Qt::Key_Home, ctrl, 1, 1, Focus::Account, -1},
        {"Ctrl+End: the last filled amount", At::Grid, 1, 3, Qt::Key_End, ctrl, 2, 4, Focus::Grid, -1},
        // The grid's keys.
        {"grid Page Down past the filled lines: Next", At::Grid, 1, 4, Qt::Key_PageDown, none, 0, 0,
         Focus::Any, 6},
        {"grid Page Up on line 1: Prev", At::Grid, 1, 4, Qt::Key_PageUp, none, 0, 0, Focus::Any, 2},
        {"grid Page Up below line 1: the grid pages", At::Grid, 2, 4, Qt::Key_PageUp, none, 1, 4, Focus::Grid,
         -1},
        {"grid Escape cancels", At::Grid, 2, 4, Qt::Key_Escape, none, 0, 0, Focus::Any, 0},
        {"grid Right in the amount: the account", At::Grid, 2, 4, Qt::Key_Right, none, 2, 1, Focus::Account,
         -1},
        {"grid Right elsewhere: the grid's own", At::Grid, 2, 3, Qt::Key_Right, none, 2, 4, Focus::Grid, -1},
        {"grid Enter: on to the next cell", At::Grid, 2, 3, Qt::Key_Return, none, 0, 0, Focus::Any, -1},
        // The account box.
        {"account Enter: the action", At::Account, 2, 1, Qt::Key_Return, none, 2, 2, Focus::Action, -1},
        {"account Up: the line above", At::Account, 2, 1, Qt::Key_Up, none, 1, 1, Focus::Account, -1},
        {"account Up on line 1: Help", At::Account, 1, 1, Qt::Key_Up, none, 1, 1, Focus::HelpButton, -1},
        {"account Down: the line below", At::Account, 1, 1, Qt::Key_Down, none, 2, 1, Focus::Account, -1},
        {"account Down on line 99: List", At::Account, 99, 1, Qt::Key_Down, none, 99, 1, Focus::ListButton,
         -1},
        {"account Left, all selected: the amount", At::Account, 2, 1, Qt::Key_Left, none, 2, 4, Focus::Grid,
         -1},
        {"account Right, all selected: the action", At::Account, 2, 1, Qt::Key_Right, none, 2, 2,
         Focus::Action, -1},
        {"account Escape unchanged: Cancel", At::Account, 2, 1, Qt::Key_Escape, none, 0, 0, Focus::Any, 0},
        {"account Page Down: Next", At::Account, 2, 1, Qt::Key_PageDown, none, 0, 0, Focus::Any, 6},
        // The action box.
        {"action Enter: the deposit or charge", At::Action, 2, 2, Qt::Key_Return, none, 2, 3, Focus::Grid,
         -1},
        {"action Up: the line above", At::Action, 2, 2, Qt::Key_Up, none, 1, 2, Focus::Action, -1},
        {"action Down on line 99: List", At::Action, 99, 2, Qt::Key_Down, none, 99, 2, Focus::ListButton, -1},
        {"action Left, all selected: the account", At::Action, 2, 2, Qt::Key_Left, none, 2, 1, Focus::Account,
         -1},
        {"action Right, all selected: the deposit", At::Action, 2, 2, Qt::Key_Right, none, 2, 3, Focus::Grid,
         -1},
        {"action Tab acts as Enter", At::Action, 2, 2, Qt::Key_Tab, none, 2, 3, Focus::Grid, -1},
        {"action Shift+Tab acts as Left", At::Action, 2, 2, Qt::Key_Backtab, shift, 2, 1, Focus::Account, -1},
        {"action Escape unchanged: Cancel", At::Action, 2, 2, Qt::Key_Escape, none, 0, 0, Focus::Any, 0},
        {"action Page Up: Prev", At::Action, 2, 2, Qt::Key_PageUp, none, 0, 0, Focus::Any, 2},
    };
    // Each case gets its own lines and its own window, so a cursor move or a change made by one
    // key cannot affect the next.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        Lines l;
        l.md = 1;
        l.accounts[0] = 1;
        l.actions[0] = 16;
        l.actions[1] = 114;
        bool open = false;
        int row = 0, col = 0;
        QWidget* focused = nullptr;
        frmAutoEntry3* window = nullptr;
        RunWith(l, [&](frmAutoEntry3& w) {
            window = &w;
            // For a button case col is the button's index and not a column, so the click goes to
            // column 4 and the focus is moved to the button afterwards.
            GoTo(w, c.row, c.at == At::Button ? 4 : c.col);
            QWidget* target = w.grdAutoEntry;
            if (c.at == At::Account) target = w.cboAccount->lineEdit();
            if (c.at == At::Action) target = w.cboAction->lineEdit();
            if (c.at == At::Button) target = w.cmdAutoEntry[size_t(c.col)];
            if (!target->hasFocus()) target->setFocus();
            hands::Settle();
            // Without this check a focus that never arrived would look like a fault of the key.
            ASSERT_TRUE(target->hasFocus()) << "the key starts where it should";
            hands::Press(&w, c.key, c.mods);
            // The state is read inside the steps, because once they return RunWith closes a window
            // that is still open.
            open = w.isVisible();
            row = w.ActiveRow();
            col = w.grdAutoEntry->currentColumn() + 1;
            focused = QApplication::focusWidget();
        });
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(open, c.result < 0);
        if (c.result >= 0) {
            EXPECT_EQ(l.result, c.result);
        }
        if (c.endRow > 0) {
            EXPECT_EQ(row, c.endRow);
            EXPECT_EQ(col, c.endCol);
        }
        switch (c.focus) {
        case Focus::Any:
            break;
        case Focus::Grid:
            EXPECT_EQ(focused, window->grdAutoEntry);
            break;
        case Focus::Account:
            // The combo box may hand its focus to the line edit inside it, so either one counts as
            // being in the box.
            EXPECT_TRUE(focused == window->cboAccount || focused == window->cboAccount->lineEdit());
            break;
        case Focus::Action:
            EXPECT_TRUE(focused == window->cboAction || focused == window->cboAction->lineEdit());
            break;
        case Focus::ListButton:
            EXPECT_EQ(focused, window->cmdAutoEntry[1]);
            break;
        case Focus::HelpButton:
            EXPECT_EQ(focused, window->cmdAutoEntry[10]);
            break;
        }
    }
}

// The keys that change a cell or its selection rather than moving: Ctrl+C, F2 and Delete in
// the grid, the context-menu key, and F2 in the account box.
TEST_P(AutoEntryWindow, KeysThatChangeACellOrItsText) {
    Lines l;
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    l.actions[1] = 104;
    l.amounts[1] = 1234567; // in cents: 12,345.67
    l.actions[2] = 123;
    l.memos[2] = "rent";
    RunWith(l, [](frmAutoEntry3& w) {
        // Ctrl+C in the amount column copies the number without its thousands separators.
        GoTo(w, 2, 4);
        w.grdAutoEntry->setFocus();
        // The amount must really show a separator, or the copy check would pass without anything
        // having been removed: 12,345.67 on screen is expected as 12345.67 on the clipboard.
        ASSERT_TRUE(Cell(w, 2, 4).contains(",")) << Cell(w, 2, 4).toStdString();
        hands::Press(&w, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), QString(Cell(w, 2, 4)).remove(','));
        // F2 opens the cell's editing; F2 again closes it.
        hands::Press(&w, Qt::Key_F2);
        EXPECT_NE(hands::CellEditor(w.grdAutoEntry), nullptr);
        hands::Press(&w, Qt::Key_F2);
        EXPECT_EQ(hands::CellEditor(w.grdAutoEntry), nullptr);
        // Delete empties the memo cell.
        GoTo(w, 3, 4);
        w.grdAutoEntry->setFocus();
        hands::Press(&w, Qt::Key_Delete);
        EXPECT_EQ(Cell(w, 3, 4), "");
        EXPECT_TRUE(w.isVisible());
        // The context-menu key shows the pop-up menu.
        hands::ChooseInNextPopup("");
        hands::Press(&w, Qt::Key_Menu);
        // F2 in the account box: the caret to the end, and again all selected.
        GoTo(w, 2, 1);
        QLineEdit* account = w.cboAccount->lineEdit();
        account->setFocus();
        // F2 switches between two states, so the starting one is fixed here: from all selected,
        // the first press drops the selection and the second brings it back.
        account->selectAll();
        hands::Press(&w, Qt::Key_F2);
        EXPECT_FALSE(account->hasSelectedText());
        hands::Press(&w, Qt::Key_F2);
        EXPECT_EQ(account->selectedText(), account->text());
        EXPECT_TRUE(w.isVisible());
    });
}

// A TEST_P body runs only through an instantiation of its suite. This line supplies it, so every
// test above runs once for each engine it names.
MARAVEL_DB_ENGINES(AutoEntryWindow);
