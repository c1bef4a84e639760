// The user windows driven as a user drives them: the Create Admin Password dialog, the
// Manage User Profiles window with the user editor and the Copy Permissions dialog.
#include "platform/desktop/printing.h"
#include "platform/grid/grid_views.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "engine/core/closed_period.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/main/frmClosedMonths.h"
#include "users/frmCopyPermissions.h"
#include "users/frmEditUser.h"
#include "users/frmEnterUserPassword.h"
#include "users/frmManageUser.h"
#include "users/user_profiles.h"
#include "shell/ini_settings.h"
#include "ui/toolkit/list_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QHeaderView>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QPrinter>
#include <QScrollBar>

#include <tuple>

#include <grp.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace mv;

namespace {

// Drives the password, user management, user editor and permission copying windows with simulated
// keys and clicks, against a store built in a fresh temporary folder. The fixture saves a store
// with ADMIN at column 3 and Bob at column 8, as a user takes five columns: View, Add, Change,
// Delete and All. Answers are queued on a ScopedPrompter before the action that shows a box. Steps
// inside the user editor go into a SetEditorRunner callback, which runs while EditUser or NewUser
// has the editor open. Saved results are checked after UnloadUserProfiles, so that the lookup
// reads the file again.
class UserWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The folders are set before the profiles are reset and built, so the store, its catalogue
        // and its settings belong to this test and nothing is read from an earlier one.
        qputenv("MARAVEL_PROGRAM_DIR", dir_.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir_.path().toUtf8());
        ResetUserProfiles();
        ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_SOURCE_DIR "/src/users/Userprofile.ini"),
                                dir_.filePath("Userprofile.ini")));
        // The password must be there before the store is created: without one CreateUserProfiles
        // asks for it, and makes no store when it gets none.
        SetAdminPassword("Boss");
        ASSERT_TRUE(CreateUserProfiles());
        AddNewUserColumns();
        // AddNewUserColumns appends a block of five columns and EditUserCol gives its first one.
        // With the administrator at 3 to 7, Bob gets 8 to 12, so bob_ + 1 is his Add column and
        // bob_ + 2 his Change column.
        bob_ = EditUserCol();
        SetUserNameofCol(PermissionGrid(), bob_, "Bob");
        SetUserPasswordofCol(PermissionGrid(), bob_, "pw");
        SetUserDescriptionofCol(PermissionGrid(), bob_, "Clerk");
        SetUserDisabledofCol(PermissionGrid(), bob_, 0);
        // Saved here so that tests which unload the profiles find Bob in the file and not just in
        // memory.
        ASSERT_TRUE(SaveUserProfiles());
    }
    void TearDown() override {
        // The runner is static and its lambdas capture a test's locals by reference. Left in
        // place, it would be called by the next test's editor with variables that no longer exist.
        frmManageUser::SetEditorRunner(nullptr);
        ResetUserProfiles();
    }
    // Clears the field directly but enters the text as key presses, so the field's own key
    // handling applies to it. That matters for input the field refuses, such as a blank typed into
    // an empty user name.
    static void Type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, text);
    }
    QTemporaryDir dir_;
    // First column of Bob's block, which is his View column and the number by which the store
    // functions address him.
    long bob_ = 0;
};

} // namespace

// Clicks OK through the refusals in the order the dialog checks them: no password, no second
// entry, two entries that differ. The box of each refusal shows which check stopped it, and the
// dialog must not hand over a password until all of them pass.
TEST_F(UserWindows, CreateAdminPasswordChecksBothEntries) {
    testsupport::ScopedPrompter prompter;
    frmEnterUserPassword dialog;
    dialog.show();
    dialog.activateWindow();
    QApplication::setActiveWindow(&dialog);
    // One answer for each of the three refusals below. The accepted click at the end has none
    // queued, and the final count of three boxes confirms that it asked nothing.
    prompter.Answer(vb::vbOK).Answer(vb::vbOK).Answer(vb::vbOK);
    QTest::mouseClick(dialog.cmdPassword[1], Qt::LeftButton);
    EXPECT_EQ(prompter.LastBox().prompt, "No Password entered\r\n\r\nEnter a password.");
    Type(dialog.txtPassword[1], "Secret");
    QTest::mouseClick(dialog.cmdPassword[1], Qt::LeftButton);
    EXPECT_EQ(prompter.LastBox().prompt, "Verify Password not entered.\r\n\r\nEnter the password again to verify.");
    Type(dialog.txtPassword[2], "Secrets");
    QTest::mouseClick(dialog.cmdPassword[1], Qt::LeftButton);
    EXPECT_EQ(prompter.LastBox().prompt, "Passwords entered are not the same.\r\n\r\nEnter the same password again to verify.");
    EXPECT_FALSE(dialog.HandedOver());
    // Differing only in case is the same password; Up from the password goes to Help.
    Type(dialog.txtPassword[2], "SECRET");
    // The second entry still differs from the first in case, "SECRET" against "Secret". Moving the
    // focus to Help in between must not disturb what was entered, as the OK click that follows is
    // accepted.
    dialog.txtPassword[1]->setFocus();
    QTest::keyClick(dialog.txtPassword[1], Qt::Key_Up);
    EXPECT_TRUE(dialog.cmdPassword[3]->hasFocus());
    QTest::mouseClick(dialog.cmdPassword[1], Qt::LeftButton);
    EXPECT_TRUE(dialog.HandedOver());
    EXPECT_EQ(prompter.Boxes().size(), 3u);
}

// Up and Down walk the column of fields; the field with the focus has its label bold and its
// text selected; Escape takes back what was typed since the field got the focus.
TEST_F(UserWindows, FieldsWalkWithUpAndDownAndEscapeTakesBackTheTyping) {
    testsupport::ScopedPrompter prompter;
    // Gives an empty name when no widget has the focus, so a lost focus shows up as a failed
    // comparison and not as a crash.
    const auto focusName = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    };
    // Sets the focus anew before each key, so a move does not depend on where the one before it
    // ended. An ASSERT in here leaves just the lambda, not the test.
    const auto walk = [&](QWidget* dialog, const std::vector<std::tuple<const char*, Qt::Key, const char*>>& moves) {
        for (const auto& [from, key, to] : moves) {
            SCOPED_TRACE(std::string(from) + " key " + std::to_string(int(key)));
            auto* field = dialog->findChild<QLineEdit*>(from);
            ASSERT_NE(field, nullptr);
            field->setFocus();
            QTest::keyClick(field, key);
            EXPECT_EQ(focusName(), to);
        }
    };
    {
        frmEnterUserPassword dialog;
        dialog.show();
        // QApplication::focusWidget gives nothing unless a window of the program is active, so the
        // walk needs the dialog activated first.
        QApplication::setActiveWindow(&dialog);
        walk(&dialog, {{"txtPassword_1", Qt::Key_Down, "txtPassword_2"},
                       {"txtPassword_2", Qt::Key_Down, "cmdPassword_1"},
                       {"txtPassword_2", Qt::Key_Up, "txtPassword_1"},
                       {"txtPassword_1", Qt::Key_Up, "cmdPassword_3"}});
        // Leaving the field and coming back makes "first" the text that Escape returns to. Coming
        // back also selects it, so typing "xyz" replaces it, and Escape must then bring back
        // "first" without closing the dialog.
        Type(dialog.txtPassword[1], "first");
        dialog.txtPassword[2]->setFocus();
        EXPECT_TRUE(IsCaptionBold(dialog.lblPassword[2]));
        EXPECT_FALSE(IsCaptionBold(dialog.lblPassword[1]));
        dialog.txtPassword[1]->setFocus();
        EXPECT_TRUE(IsCaptionBold(dialog.lblPassword[1]));
        EXPECT_EQ(dialog.txtPassword[1]->selectedText(), "first");
        QTest::keyClicks(dialog.txtPassword[1], "xyz");
        QTest::keyClick(dialog.txtPassword[1], Qt::Key_Escape);
        EXPECT_EQ(dialog.txtPassword[1]->text(), "first");
        EXPECT_TRUE(dialog.isVisible());
    }
    frmManageUser window;
    // Row 0 of the list is its heading and row 1 is ADMIN, so row 2 is Bob.
    window.SetCurrentRow(2);
    // The steps only run once EditUser is called further down. The runner takes the place of the
    // editor's modal loop, which would otherwise wait for a person.
    frmManageUser::SetEditorRunner([&](frmEditUser& editor) {
        editor.show();
        QApplication::setActiveWindow(&editor);
        walk(&editor, {{"txtEditUser_1", Qt::Key_Down, "txtEditUser_2"},
                       {"txtEditUser_2", Qt::Key_Down, "txtEditUser_3"},
                       {"txtEditUser_3", Qt::Key_Down, "cboDescription"},
                       {"txtEditUser_3", Qt::Key_Up, "txtEditUser_2"},
                       {"txtEditUser_1", Qt::Key_Up, "cmdEditUser_5"}});
        editor.txtEditUser[1]->setFocus();
        EXPECT_TRUE(IsCaptionBold(editor.lblEditUser[1]));
        EXPECT_EQ(editor.txtEditUser[1]->selectedText(), "Bob");
        QTest::keyClicks(editor.txtEditUser[1], "Robert");
        QTest::keyClick(editor.txtEditUser[1], Qt::Key_Escape);
        EXPECT_EQ(editor.txtEditUser[1]->text(), "Bob");
        // A blank typed into an empty field is not taken.
        editor.txtEditUser[2]->setFocus();
        // The field is emptied without key events, so the blank that follows meets an empty field
        // and its refusal comes from the key handling alone.
        editor.txtEditUser[2]->clear();
        QTest::keyClick(editor.txtEditUser[2], Qt::Key_Space);
        EXPECT_EQ(editor.txtEditUser[2]->text(), "");
        EXPECT_FALSE(IsCaptionBold(editor.lblEditUser[1]));
        EXPECT_TRUE(IsCaptionBold(editor.lblEditUser[2]));
        // No is queued before Cancel so that, should the editor ask about saving, nothing is
        // stored. The list is checked for "Bob" afterwards.
        prompter.Answer(vb::vbNo);
        QTest::mouseClick(editor.cmdEditUser[4], Qt::LeftButton);
    });
    window.EditUser(false);
    EXPECT_EQ(window.userList->TextMatrix(2, 1), "Bob");
}

// Deletion of the administrator is barred at two levels: the button is disabled, and DeleteUser
// itself refuses when called directly. For Bob, No must leave the list as it was and Yes must
// change both the list and the file.
TEST_F(UserWindows, TheAdministratorCannotBeDeletedAndOthersAreDeletedAfterTheQuestion) {
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    window.show();
    // Three rows are the heading, ADMIN and Bob.
    ASSERT_EQ(window.userList->Rows(), 3);
    EXPECT_EQ(window.userList->TextMatrix(1, 1), "ADMIN");
    EXPECT_EQ(window.userList->TextMatrix(2, 1), "Bob");
    EXPECT_EQ(window.userList->TextMatrix(2, 2), "Clerk");
    window.SetCurrentRow(1);
    EXPECT_FALSE(window.cmdManageUser[3]->isEnabled());
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier); // does nothing: no box
    // The disabled button and the key cannot reach this message, so the method is called directly
    // to prove that it guards itself.
    prompter.Answer(vb::vbOK);
    window.DeleteUser();
    EXPECT_EQ(prompter.LastBox().prompt, "Cannot delete user: ADMIN");

    window.SetCurrentRow(2);
    EXPECT_TRUE(window.cmdManageUser[3]->isEnabled());
    prompter.Answer(vb::vbNo);
    QTest::mouseClick(window.cmdManageUser[3], Qt::LeftButton);
    EXPECT_EQ(prompter.LastBox().prompt, "Delete user: Bob?");
    EXPECT_EQ(prompter.LastBox().title, "Delete User");
    EXPECT_EQ(window.userList->Rows(), 3);
    prompter.Answer(vb::vbYes);
    QTest::mouseClick(window.cmdManageUser[3], Qt::LeftButton);
    EXPECT_EQ(window.userList->Rows(), 2);
    // Dropping the loaded copy forces the lookup to read the file. Without this the check would
    // pass even if the deletion had only been made in memory.
    UnloadUserProfiles();
    EXPECT_EQ(FindUserCol("Bob"), 0); // saved at once
}

// The first call sorts by name ascending, giving ADMIN then Bob, and the second call on the same
// column turns it to descending, which puts Bob in row 1.
TEST_F(UserWindows, SortingTheSameColumnTwiceReverses) {
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    window.ToggleColumnSort(1);
    EXPECT_EQ(window.userList->TextMatrix(1, 1), "ADMIN");
    window.ToggleColumnSort(1);
    EXPECT_EQ(window.userList->TextMatrix(1, 1), "Bob");
    EXPECT_EQ(window.userList->ColSort(1), vb::flexSortGenericDescending);
}

// Save is clicked after each correction, so the refusals come one at a time: blank name, name
// already taken, no password. Only the fourth click stores the user.
TEST_F(UserWindows, ANewUserIsValidatedAndSavedFromTheEditor) {
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    frmManageUser::SetEditorRunner([&](frmEditUser& editor) {
        editor.show();
        EXPECT_EQ(editor.windowTitle(), "New User");
        EXPECT_FALSE(editor.cmdEditUser[6]->isEnabled()); // Prev
        prompter.Answer(vb::vbOK).Answer(vb::vbOK).Answer(vb::vbOK);
        QTest::mouseClick(editor.cmdEditUser[3], Qt::LeftButton);
        EXPECT_EQ(prompter.LastBox().prompt, "User name cannot be blank.\r\nEnter name for user.");
        // Lower case on purpose: names are compared without regard to case, so "bob" collides with
        // the existing "Bob".
        Type(editor.txtEditUser[1], "bob");
        QTest::mouseClick(editor.cmdEditUser[3], Qt::LeftButton);
        EXPECT_EQ(prompter.LastBox().prompt, "User name:\r\nbob\r\nalready exist.\r\n\r\nEnter different name for new user.");
        // The blanks around the name must not become part of it, since the lookup after saving
        // asks for plain "Eve".
        Type(editor.txtEditUser[1], "  Eve ");
        QTest::mouseClick(editor.cmdEditUser[3], Qt::LeftButton);
        EXPECT_EQ(prompter.LastBox().prompt, "No Password entered\r\n\r\nEnter a password.");
        // The two entries differ only in case and count as the same password, so no further box is
        // expected.
        Type(editor.txtEditUser[2], "apple");
        Type(editor.txtEditUser[3], "APPLE");
        editor.cboDescription->setEditText("Clerk");
        QTest::mouseClick(editor.cmdEditUser[3], Qt::LeftButton);
        EXPECT_TRUE(editor.Saved());
    });
    window.NewUser();
    EXPECT_EQ(window.userList->Rows(), 4);
    UnloadUserProfiles();
    const long eve = FindUserCol("Eve");
    // The third block of five columns: 3 for ADMIN, 8 for Bob, 13 for Eve.
    EXPECT_EQ(eve, 13);
    EXPECT_TRUE(UserPasswordMatches(eve, "apple"));
    EXPECT_EQ(UserDescriptionofCol(eve), "Clerk");
}

// A user added in the window starts with no description and only the View rights and the
// right to run the program, not as a copy of the administrator.
TEST_F(UserWindows, ANewUserStartsWithoutDescriptionAndWithViewAndRunRightsOnly) {
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    hands::Show(&window);
    frmManageUser::SetEditorRunner([&](frmEditUser& editor) {
        editor.show();
        EXPECT_EQ(editor.cboDescription->currentText(), "");
        EXPECT_TRUE(editor.cboDescription->findText("Administrator") >= 0); // offered, not chosen
        Type(editor.txtEditUser[1], "Eve");
        Type(editor.txtEditUser[2], "apple");
        Type(editor.txtEditUser[3], "apple");
        QTest::mouseClick(editor.cmdEditUser[3], Qt::LeftButton);
        EXPECT_TRUE(editor.Saved());
    });
    ASSERT_TRUE(hands::ClickButton(&window, "cmdManageUser_1"));
    UnloadUserProfiles();
    const long eve = FindUserCol("Eve");
    ASSERT_GT(eve, 0);
    EXPECT_EQ(UserDescriptionofCol(eve), "");
    const vb::FlexGrid& g = PermissionGrid();
    int functions = 0;
    // Rows 1 to 4 hold the name, the description, the disabled box and the "All Functions"
    // heading, so the functions start after them. Group headings are skipped because they only sum
    // up the rows below them.
    for (int r = 5; r < g.Rows(); ++r) {
        if (g.IsSubtotal(r)) continue;
        ++functions;
        const QString number = g.TextMatrix(r, 2);
        SCOPED_TRACE(number.toStdString());
        // View as the administrator's; Add only for running the program; no Change, Delete, All.
        EXPECT_EQ(g.CellChecked(r, int(eve)), g.CellChecked(r, 3));
        const int add = g.CellChecked(r, int(eve) + 1);
        if (number == "208")
            EXPECT_EQ(add, vb::flexChecked);
        else
            EXPECT_NE(add, vb::flexChecked);
        // Compared as "not checked" and not as "unchecked", because a right that does not apply to
        // a function has no box and reads as flexNoCheckbox.
        for (int i = 2; i <= 4; ++i) EXPECT_NE(g.CellChecked(r, int(eve) + i), vb::flexChecked) << i;
    }
    // Guards against a pass without work: with an empty or badly built grid the loop would compare
    // nothing and still succeed.
    EXPECT_GT(functions, 20);
    // The new user may run the program but not change its settings.
    EXPECT_FALSE(NoPermission(eve + 1, 208));
    EXPECT_TRUE(NoPermission(eve + 2, 208));
    EXPECT_TRUE(NoPermission(eve + 1, 408));
    EXPECT_FALSE(NoPermission(eve, 408));
}

// Answers No first and Yes second to the same question, so that the untouched list and the emptied
// one are both seen. After Yes the store file is gone, and with it whatever the remaining buttons
// could work on, New User included.
TEST_F(UserWindows, RemoveAllEmptiesTheListAndLeavesOnlyCloseAndHelp) {
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    hands::Show(&window);
    ASSERT_EQ(window.userList->Rows(), 3);
    prompter.Answer(vb::vbNo);
    ASSERT_TRUE(hands::ClickButton(&window, "cmdManageUser_7"));
    EXPECT_EQ(window.userList->Rows(), 3); // No keeps everything
    prompter.Answer(vb::vbYes);
    ASSERT_TRUE(hands::ClickButton(&window, "cmdManageUser_7"));
    EXPECT_FALSE(UserProfileExists());
    // The list grid counts its heading row and the view's model does not, hence 1 here and 0 in
    // the next check for the same empty list.
    EXPECT_EQ(window.userList->Rows(), 1);
    EXPECT_EQ(window.flexManageUser->model()->rowCount(), 0);
    for (int i : {1, 2, 3, 7, 9}) EXPECT_FALSE(window.cmdManageUser[size_t(i)]->isEnabled()) << i;
    EXPECT_TRUE(window.cmdManageUser[5]->isEnabled()); // Close
    EXPECT_TRUE(window.cmdManageUser[6]->isEnabled()); // Help
    EXPECT_EQ(prompter.Boxes().size(), 2u);
}

// Saves Bob with another field changed and both password fields empty. The stored password has to
// survive, which is tested by comparing it, since the store keeps only a hash that could not be
// shown in the fields.
TEST_F(UserWindows, AnExistingUsersPasswordIsNeverShownAndKeptWhenLeftEmpty) {
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    window.SetCurrentRow(2);
    frmManageUser::SetEditorRunner([&](frmEditUser& editor) {
        editor.show();
        EXPECT_EQ(editor.txtEditUser[1]->text(), "Bob");
        EXPECT_TRUE(editor.txtEditUser[2]->text().isEmpty());
        EXPECT_TRUE(editor.txtEditUser[3]->text().isEmpty());
        // Only the permissions show: the name, description and disabled rows are hidden.
        EXPECT_TRUE(editor.flexPermissions->isRowHidden(0));
        EXPECT_TRUE(editor.flexPermissions->isRowHidden(2));
        EXPECT_FALSE(editor.flexPermissions->isRowHidden(3));
        // Gives Save a real change to store, so that the password check below follows an actual
        // write of Bob's columns.
        editor.chkDisabled->click();
        QTest::mouseClick(editor.cmdEditUser[3], Qt::LeftButton);
        EXPECT_TRUE(editor.Saved());
    });
    window.EditUser(false);
    UnloadUserProfiles();
    EXPECT_TRUE(UserPasswordMatches(bob_, "PW"));
    EXPECT_EQ(UserDisabledofCol(bob_), vb::flexChecked);
}

// The name is altered in the editor and Cancel is answered with No. Both the list and the store
// must still know only "Bob", which shows that the edit did not reach them.
TEST_F(UserWindows, CancelAfterAnEditAsksAndNoDropsTheEdit) {
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    window.SetCurrentRow(2);
    frmManageUser::SetEditorRunner([&](frmEditUser& editor) {
        editor.show();
        Type(editor.txtEditUser[1], "Robert");
        prompter.Answer(vb::vbNo);
        QTest::mouseClick(editor.cmdEditUser[4], Qt::LeftButton);
        EXPECT_EQ(prompter.LastBox().prompt, "Save changes before exiting?");
    });
    window.EditUser(false);
    EXPECT_EQ(window.userList->TextMatrix(2, 1), "Bob");
    EXPECT_EQ(FindUserCol("Robert"), 0);
}

// OK hands back a column number through CopyFromUserCol, not a row. The second dialog runs right
// after the first has left 8 there, so the 0 after Escape shows that cancelling clears an earlier
// choice.
TEST_F(UserWindows, CopyPermissionsHandsBackTheChosenUsersColumn) {
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    {
        frmCopyPermissions dialog(*window.userList);
        dialog.show();
        // View row 1 is the second user, Bob, as the view does not count the heading row. His
        // block starts at column 8.
        dialog.flexCopyPermissions->setCurrentIndex(dialog.flexCopyPermissions->model()->index(1, 0));
        QTest::mouseClick(dialog.cmdCopyPermissions[1], Qt::LeftButton);
        EXPECT_EQ(CopyFromUserCol(), 8);
    }
    {
        frmCopyPermissions dialog(*window.userList);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(CopyFromUserCol(), 0);
    }
}

// The right depends on who is signed on. With nobody signed on it still holds here, because this
// run created the store in SetUp.
TEST_F(UserWindows, OnlyTheAdministratorMayManageAStore) {
    EXPECT_TRUE(MayManageUserProfiles()); // nobody signed on: the store was made in this run
    SetCurUser("Bob", bob_);
    EXPECT_FALSE(MayManageUserProfiles());
    SetCurUser("ADMIN", 3);
    EXPECT_TRUE(MayManageUserProfiles());
}

// Plays two runs in one process: the store made in SetUp is kept as bytes, removed, and written
// back as the work of another run once the menu command is in place. The command must check the
// right when it is chosen and not rely on the state in which it was added.
TEST_F(UserWindows, ARunStartedWithoutAStoreMayNotManageOneAnotherRunMade) {
    testsupport::ScopedPrompter prompter;
    const QString store = UserProfileDatPath();
    QFile made(store);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    const QByteArray otherRunsStore = made.readAll();
    made.close();
    // This run starts with no store: its File menu offers Manage User Profiles.
    ASSERT_TRUE(QFile::remove(store));
    // Forgets the loaded store and that this process created it. Otherwise the run would still
    // count as the store's maker and be let in.
    ResetUserProfiles();
    QMainWindow main;
    main.menuBar()->addMenu("&File")->setObjectName("mnuFile");
    main.findChild<QMenu*>("mnuFile")->addAction("E&xit");
    AddManageUserProfilesCommand(&main);
    hands::Show(&main);
    // Meanwhile another run makes the store with its own administrator.
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.write(otherRunsStore);
    made.close();
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(&main, "File|Manage User Profiles..."));
    EXPECT_EQ(prompter.LastBox().prompt, "Only the administrator can manage user profiles.");
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    // A byte comparison also catches a store that was loaded and saved again with the same users.
    EXPECT_EQ(made.readAll(), otherRunsStore) << "the other run's store is untouched";
}

// Opens the closed period window once as ADMIN and once as Bob, whose Change box for function 209
// is unchecked in the loaded grid. The option button and the canChange result must both follow
// that right.
TEST_F(UserWindows, TheClosedPeriodWindowFollowsTheChangeRightOfClosingPeriods) {
    testsupport::ScopedPrompter prompter;
    vb::FlexGrid& g = PermissionGrid();
    for (int r = 4; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 2) == "209") g.SetCellChecked(r, int(bob_) + 2, vb::flexUnchecked);
    // The long literal 3L is needed: both tuples must have the same type for the list to be
    // deduced, and bob_ is a long.
    for (const auto& [user, col, editable] : {std::tuple{"ADMIN", 3L, true}, std::tuple{"Bob", bob_, false}}) {
        SCOPED_TRACE(user);
        SetCurUser(user, col);
        ClosedPeriodChoice choice;
        choice.years = {"2026"};
        choice.yearText = "2026";
        bool seen = false;
        const bool mayEdit = editable; // a structured binding is not captured by every compiler
        // EditClosedPeriod blocks in a modal loop, so the check is queued beforehand and runs
        // inside that loop, where it also closes the window.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            seen = true;
            EXPECT_EQ(w->findChild<QWidget*>("optOpenClosed_1")->isEnabled(), mayEdit);
            w->reject();
        });
        EditClosedPeriod(choice);
        // A failed ASSERT in the timer only leaves its lambda, so this makes sure that the window
        // was really found and inspected.
        EXPECT_TRUE(seen);
        EXPECT_EQ(choice.canChange, editable);
    }
}

// Makes one save fail and the next succeed in the same editor. After the failure the editor must
// still be open and still report changed data, since the second click has to store that same
// change without it being entered again.
TEST_F(UserWindows, AFailedSaveKeepsTheEditorOpenWithItsChanges) {
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    window.SetCurrentRow(2);
    frmManageUser::SetEditorRunner([&](frmEditUser& editor) {
        editor.show();
        editor.chkDisabled->click();
        // The store file cannot be replaced: a folder stands in its place for a while.
        const QString away = UserProfileDatPath() + ".away";
        // The real store is moved aside before the folder takes its name, so it can be put back
        // unharmed for the second attempt.
        ASSERT_TRUE(QFile::rename(UserProfileDatPath(), away));
        ASSERT_TRUE(QDir().mkdir(UserProfileDatPath()));
        prompter.Answer(vb::vbAbort);
        QTest::mouseClick(editor.cmdEditUser[3], Qt::LeftButton);
        EXPECT_TRUE(prompter.LastBox().prompt.contains("Saving User Profiles to file:"));
        EXPECT_FALSE(editor.Saved());
        EXPECT_TRUE(editor.isVisible());
        EXPECT_TRUE(editor.DataChanged());
        // The folder has to go first, because QFile::rename does not replace something that
        // already exists at the target.
        ASSERT_TRUE(QDir().rmdir(UserProfileDatPath()));
        ASSERT_TRUE(QFile::rename(away, UserProfileDatPath()));
        QTest::mouseClick(editor.cmdEditUser[3], Qt::LeftButton);
        EXPECT_TRUE(editor.Saved());
    });
    window.EditUser(false);
    UnloadUserProfiles();
    EXPECT_EQ(UserDisabledofCol(bob_), vb::flexChecked);
}

// Clicks the Description header twice, closes with Esc and opens a second window, which must come
// up in the stored order. The chosen user is followed through the sorts by name, not by row: Bob
// goes from the second row to the third and then to the first.
TEST_F(UserWindows, ManageUserSortsByAHeaderClickAndComesBackSortedWithItsColumns) {
    testsupport::ScopedPrompter prompter;
    AddNewUserColumns();
    SetUserNameofCol(PermissionGrid(), EditUserCol(), "Carl");
    SetUserDescriptionofCol(PermissionGrid(), EditUserCol(), "Auditor");
    ASSERT_TRUE(SaveUserProfiles());
    // Reads the names from the view and not from the grid, so the comparison is made on what the
    // user sees, in the order shown.
    const auto names = [](frmManageUser& w) {
        QStringList out;
        for (int r = 0; r < w.flexManageUser->model()->rowCount(); ++r) out << hands::CellShows(w.flexManageUser, r, 0);
        return out;
    };
    {
        frmManageUser w;
        w.resize(700, 400);
        hands::Show(&w);
        EXPECT_EQ(names(w), (QStringList{"ADMIN", "Bob", "Carl"}));
        hands::ClickCell(w.flexManageUser, 1, 0); // Bob
        // Description: Administrator, Auditor, Clerk; then the other way round; Bob stays chosen.
        hands::ClickHeader(w.flexManageUser, 1);
        EXPECT_EQ(names(w), (QStringList{"ADMIN", "Carl", "Bob"}));
        hands::ClickHeader(w.flexManageUser, 1);
        EXPECT_EQ(names(w), (QStringList{"Bob", "Carl", "ADMIN"}));
        EXPECT_EQ(w.userList->TextMatrix(w.userList->Row(), 1), "Bob");
        EXPECT_TRUE(w.cmdManageUser[3]->isEnabled());
        // The header's tip tells what a click does.
        QHeaderView* header = w.flexManageUser->horizontalHeader();
        EXPECT_EQ(ListGridTip(w.flexManageUser, *w.userList, header->viewport(), QPoint(5, 5), ListTipText::Displayed),
                  "Click headers to sort columns.");
        // Left and Right in the list go to New User.
        w.flexManageUser->setFocus();
        hands::Press(&w, Qt::Key_Right);
        EXPECT_TRUE(w.cmdManageUser[1]->hasFocus());
        w.flexManageUser->setFocus();
        // Esc closes like Close: place, widths and sort are kept.
        hands::Press(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
    // Checks the stored setting by itself before the second window reads it, which tells a failed
    // write from a failed restore.
    EXPECT_EQ(ReadQMWinIni("Manage User Profiles", "ColSort3"), "2");
    frmManageUser again;
    hands::Show(&again);
    EXPECT_EQ(names(again), (QStringList{"Bob", "Carl", "ADMIN"})) << "the stored sort on the first activation";
}

// Bob is chosen before sorting, so the selection has to travel with him from row 1 to row 0. OK
// must then give his store column, 8, and not a number derived from the row he ended up in.
TEST_F(UserWindows, CopyPermissionsSortsByAHeaderClickAndKeepsTheChosenUser) {
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    frmCopyPermissions dialog(*window.userList);
    hands::Show(&dialog);
    hands::ClickCell(dialog.flexCopyPermissions, 1, 0); // Bob
    hands::ClickHeader(dialog.flexCopyPermissions, 0);  // by name, ascending: ADMIN, Bob
    hands::ClickHeader(dialog.flexCopyPermissions, 0);  // descending: Bob, ADMIN
    EXPECT_EQ(hands::CellShows(dialog.flexCopyPermissions, 0, 0), "Bob");
    EXPECT_EQ(dialog.flexCopyPermissions->currentIndex().row(), 0) << "the chosen user moved with the sort";
    ASSERT_TRUE(hands::ClickButton(&dialog, "cmdCopyPermissions_1"));
    EXPECT_EQ(CopyFromUserCol(), bob_);
}

namespace {

// Every users window prints itself on Ctrl+Alt+P, whichever control has the focus; a text box
// does not take the key as a typed letter.
struct PrintKeyCase {
    // Serves both as the title the window must carry and as the name of the PDF file it is printed
    // to.
    const char* window;
    // Opens the window, sets the focus and calls the given action while the window still exists.
    // The second argument is the text field with the focus, or null when a grid has it.
    std::function<void(UserWindows*, const std::function<void(QWidget*, QLineEdit*)>&)> open;
};

} // namespace

TEST_F(UserWindows, CtrlAltPPrintsEveryUsersWindow) {
    testsupport::ScopedPrompter prompter;
    QTemporaryDir out;
    const std::vector<PrintKeyCase> cases = {
        {"Manage User Profiles",
         [](UserWindows*, const std::function<void(QWidget*, QLineEdit*)>& act) {
             frmManageUser w;
             hands::Show(&w);
             w.flexManageUser->setFocus();
             act(&w, nullptr);
         }},
        {"Edit User",
         [](UserWindows*, const std::function<void(QWidget*, QLineEdit*)>& act) {
             frmManageUser w;
             w.SetCurrentRow(2);
             frmManageUser::SetEditorRunner([&](frmEditUser& editor) {
                 hands::Show(&editor);
                 editor.txtEditUser[1]->setFocus();
                 act(&editor, editor.txtEditUser[1]);
                 editor.close();
             });
             w.EditUser(false);
             // This runner holds a reference to act, which is gone once this function returns, so
             // it is cleared here and not left to TearDown.
             frmManageUser::SetEditorRunner(nullptr);
         }},
        {"Copy Permissions",
         [](UserWindows*, const std::function<void(QWidget*, QLineEdit*)>& act) {
             frmManageUser w;
             frmCopyPermissions dialog(*w.userList);
             hands::Show(&dialog);
             dialog.flexCopyPermissions->setFocus();
             act(&dialog, nullptr);
         }},
        {"Create Admin Password",
         [](UserWindows*, const std::function<void(QWidget*, QLineEdit*)>& act) {
             frmEnterUserPassword dialog;
             hands::Show(&dialog);
             dialog.txtPassword[1]->setFocus();
             act(&dialog, dialog.txtPassword[1]);
         }},
    };
    for (const PrintKeyCase& c : cases) {
        SCOPED_TRACE(c.window);
        // A file of its own for each window, so a PDF left by an earlier case cannot satisfy the
        // check that this one was printed.
        const QString pdf = out.filePath(QString::fromLatin1(c.window) + ".pdf");
        // The path is captured by value because the factory is kept and called later, when the key
        // press starts the print.
        desk::SetPrinterFactory([pdf] {
            auto printer = std::make_unique<QPrinter>();
            desk::SetPdfOutput(*printer, pdf);
            return printer;
        });
        // Comparing the title first makes sure that the case opened the window it names. The
        // field's text is taken before the key press, so that a typed "p" would show as a
        // difference.
        c.open(this, [&](QWidget* window, QLineEdit* field) {
            EXPECT_EQ(window->windowTitle(), c.window);
            const QString before = field ? field->text() : QString();
            hands::Press(window, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
            if (field) {
                EXPECT_EQ(field->text(), before) << "the key is not typed into the field";
            }
        });
        desk::SetPrinterFactory(nullptr);
        EXPECT_TRUE(QFile::exists(pdf)) << "the window was printed";
        EXPECT_TRUE(prompter.Boxes().empty());
    }
}

// Replaces the grid's printing with a hook that records the document name and reports success or
// failure as told. The hook looks at the hidden rows during the print, and the test looks again
// afterwards, because they are shown only while printing in the single user's view.
TEST_F(UserWindows, TheEditorPrintsWithTheUsersNameAndDateAndReportsAFailure) {
    testsupport::ScopedPrompter prompter;
    // A fixed time makes the document name predictable: 14:05:09 on 7 March 2025 becomes "3/7/2025
    // 2:05:09 PM".
    vb::FakeClock clock(QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)));
    QStringList docs;
    bool printerWorks = true;
    frmManageUser window;
    window.SetCurrentRow(2);
    frmManageUser::SetEditorRunner([&](frmEditUser& editor) {
        // The hook refers to locals of this test and to the editor, while the permission grid
        // outlives both. That is why it is removed before the editor closes.
        PermissionGrid().onPrint = [&](vb::FlexGrid&, const QString& doc, bool dialog) {
            EXPECT_TRUE(dialog) << "the print dialog is offered";
            // The names, descriptions and disabled boxes are printed too.
            EXPECT_FALSE(editor.flexPermissions->isRowHidden(0));
            docs << doc;
            return printerWorks;
        };
        hands::Show(&editor);
        ASSERT_TRUE(hands::ClickButton(&editor, "cmdEditUser_2"));
        ASSERT_EQ(docs.size(), 1);
        EXPECT_EQ(docs[0], "Edit User: Bob     3/7/2025 2:05:09 PM");
        EXPECT_TRUE(editor.flexPermissions->isRowHidden(0)) << "the single user's view hides them again";
        EXPECT_TRUE(prompter.Boxes().empty());

        // The hook captured this flag by reference, so the same hook now reports a failure, which
        // must bring up exactly one box with the printer error.
        printerWorks = false;
        prompter.Answer(vb::vbOK);
        ASSERT_TRUE(hands::ClickButton(&editor, "P&rint..."));
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.LastBox().prompt, ErrorNumberText(vb::errPrinter));
        EXPECT_EQ(prompter.LastBox().buttons(), std::vector<int>{vb::vbOK});

        // In the all-users view the heading rows stay in sight after printing.
        printerWorks = true;
        // Switches the same editor to the view of all users. The document name changes with it,
        // and the name rows belong to this view, so printing must not hide them.
        ASSERT_TRUE(hands::ClickButton(&editor, "&All Users"));
        ASSERT_TRUE(hands::ClickButton(&editor, "P&rint..."));
        EXPECT_EQ(docs.last(), "Edit All Users: Bob     3/7/2025 2:05:09 PM");
        EXPECT_FALSE(editor.flexPermissions->isRowHidden(0));
        PermissionGrid().onPrint = nullptr;
        editor.close();
    });
    window.EditUser(false);
}

// Both entries of the Print popup are made to fail, which checks two things at once: the document
// name that reaches the printer and the box that reports the failure.
TEST_F(UserWindows, ManageUserPrintsTheListAndTheStoreWithTheDateAndReportsAFailure) {
    testsupport::ScopedPrompter prompter;
    vb::FakeClock clock(QDateTime(QDate(2025, 11, 30), QTime(8, 0, 0)));
    frmManageUser window;
    hands::Show(&window);
    QString listDoc, storeDoc;
    bool storeHeadsShown = false;
    window.userList->onPrint = [&](vb::FlexGrid&, const QString& doc, bool) {
        listDoc = doc;
        return false;
    };
    PermissionGrid().onPrint = [&](vb::FlexGrid& g, const QString& doc, bool) {
        storeDoc = doc;
        // Noted at the moment of printing, since the rows are hidden again by the time the click
        // returns. Row 1 holds the user names, bob_ stands for the users' columns, and column 2
        // holds the function numbers, which are not to be printed.
        storeHeadsShown = !g.RowHidden(1) && !g.ColHidden(bob_) && g.ColHidden(2);
        return false;
    };
    const struct {
        const char* item;
        QString* doc;
        const char* expected;
    } prints[] = {
        {"Print User List...", &listDoc, "Manage User Profiles     11/30/2025 8:00:00 AM"},
        {"Print User List with Permissions...", &storeDoc,
         "Manage User Profiles - with Permissions     11/30/2025 8:00:00 AM"},
    };
    for (const auto& p : prints) {
        SCOPED_TRACE(p.item);
        prompter.Answer(vb::vbOK);
        // The choice is arranged before the click, because the popup runs its own loop and the
        // click does not return until it has closed.
        hands::ChooseInNextPopup(p.item);
        ASSERT_TRUE(hands::ClickButton(&window, "&Print..."));
        EXPECT_EQ(*p.doc, p.expected);
        EXPECT_EQ(prompter.LastBox().prompt, ErrorNumberText(vb::errPrinter)) << "a failed print is reported";
    }
    EXPECT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(storeHeadsShown) << "every user's column and the heading rows are printed";
    EXPECT_TRUE(PermissionGrid().RowHidden(1)) << "the heading rows are hidden again";
    // The grid is shared and lives on after this test, while the hook writes to its local
    // variables.
    PermissionGrid().onPrint = nullptr;
}

// Picks one long and one short function name, narrows the name column and compares their tips. It
// then drags the scroll box and expects the tip to match the row that ends up at the top.
TEST_F(UserWindows, TheEditorsGridTipsACutFunctionNameAndScrollsWithItsName) {
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    window.SetCurrentRow(2);
    frmManageUser::SetEditorRunner([&](frmEditUser& editor) {
        editor.resize(700, 360);
        hands::Show(&editor);
        vb::FlexView* view = editor.flexPermissions;
        vb::FlexGrid& g = PermissionGrid();
        // The first shown function rows, their names in the first view column.
        int longRow = -1, shortRow = -1;
        // Takes the first visible name of more than 20 characters and the first of fewer than 12.
        // The gap between the two leaves no doubt as to which is cut at the width set below.
        for (int r = 0; r < view->model()->rowCount() && (longRow < 0 || shortRow < 0); ++r) {
            if (view->isRowHidden(r)) continue;
            const QString name = hands::CellShows(view, r, 0);
            if (name.size() > 20 && longRow < 0) longRow = r;
            if (!name.isEmpty() && name.size() < 12 && shortRow < 0) shortRow = r;
        }
        ASSERT_GE(longRow, 0);
        ASSERT_GE(shortRow, 0);
        // The user narrows the name column: a cut name shows whole in the tip, a short one none.
        view->horizontalHeader()->resizeSection(0, 60);
        hands::Settle();
        const QString longName = hands::CellShows(view, longRow, 0);
        EXPECT_EQ(hands::TipAt(view, longRow, 0), longName);
        EXPECT_EQ(hands::TipAt(view, shortRow, 0), "");
        // Dragging the scroll box tells the function of the row at the top.
        ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
        const QString tip = hands::DragScrollBox(view, 5);
        const int top = view->rowAt(0);
        ASSERT_GE(top, 0);
        EXPECT_FALSE(tip.isEmpty());
        EXPECT_EQ(tip, hands::CellShows(view, top, 0));
        Q_UNUSED(g);
        editor.close();
    });
    window.EditUser(false);
}

// The list only shows who is disabled: a click or Space on a box changes nothing, ADMIN's
// included, and the store still lets the user sign on.
TEST_F(UserWindows, ManageUserListsDisabledBoxesTheUserCannotTick) {
    testsupport::ScopedPrompter prompter;
    frmManageUser w;
    w.resize(700, 400);
    hands::Show(&w);
    // The view leaves out the grid's first row and first column, so view cell (row, 2) is grid
    // cell (row + 1, 3), the disabled box.
    const auto shown = [&](int row) { return w.flexManageUser->model()->index(row, 2).data(Qt::CheckStateRole); };
    for (const bool mouse : {true, false})
        for (int row : {0, 1}) { // ADMIN, Bob
            SCOPED_TRACE(std::to_string(row) + (mouse ? " mouse" : " Space"));
            if (mouse) {
                hands::ClickCellCheckBox(w.flexManageUser, row, 2);
            } else {
                hands::ClickCell(w.flexManageUser, row, 2);
                hands::Press(&w, Qt::Key_Space);
            }
            EXPECT_EQ(shown(row), QVariant(Qt::Unchecked));
            EXPECT_EQ(w.userList->CellChecked(row + 1, 3), vb::flexUnchecked);
        }
    UnloadUserProfiles();
    EXPECT_EQ(UserDisabledofCol(bob_), vb::flexUnchecked);
}

// The Disabled column sorts by the boxes' state, from its header and from Sort > Disabled.
TEST_F(UserWindows, ManageUserSortsByTheDisabledState) {
    testsupport::ScopedPrompter prompter;
    SetUserDisabledofCol(PermissionGrid(), bob_, 1);
    AddNewUserColumns();
    SetUserNameofCol(PermissionGrid(), EditUserCol(), "Carl");
    SetUserPasswordofCol(PermissionGrid(), EditUserCol(), "pw");
    ASSERT_TRUE(SaveUserProfiles());
    const auto names = [](frmManageUser& w) {
        QStringList out;
        for (int r = 0; r < w.flexManageUser->model()->rowCount(); ++r) out << hands::CellShows(w.flexManageUser, r, 0);
        return out;
    };
    frmManageUser w;
    w.resize(700, 400);
    hands::Show(&w);
    hands::ClickCell(w.flexManageUser, 2, 0); // Carl
    hands::ClickHeader(w.flexManageUser, 2);
    EXPECT_EQ(names(w), (QStringList{"ADMIN", "Carl", "Bob"}));
    hands::ClickHeader(w.flexManageUser, 2);
    EXPECT_EQ(names(w), (QStringList{"Bob", "ADMIN", "Carl"}));
    EXPECT_EQ(w.userList->TextMatrix(w.userList->Row(), 1), "Carl");
    // The popup's Sort > Disabled: by name first, then by the boxes.
    w.flexManageUser->setFocus();
    // Sorting by name first gives a starting order, ADMIN, Bob, Carl, that differs from the
    // expected result. The later move of Bob to the end can then only come from the Disabled
    // entry.
    hands::ChooseInNextPopup("Sort|Name");
    hands::Press(&w, Qt::Key_Menu);
    EXPECT_EQ(names(w), (QStringList{"ADMIN", "Bob", "Carl"}));
    hands::ChooseInNextPopup("Sort|Disabled");
    hands::Press(&w, Qt::Key_Menu);
    EXPECT_EQ(names(w), (QStringList{"ADMIN", "Carl", "Bob"}));
}

// Remove All takes away the right of the run that made the store: a store that appears later
// (restored, or made by another run) is not this run's to manage with nobody signed on.
TEST_F(UserWindows, RemoveAllEndsTheRightOfTheRunThatMadeTheStore) {
    testsupport::ScopedPrompter prompter;
    QFile store(UserProfileDatPath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray made = store.readAll();
    store.close();
    {
        frmManageUser w;
        hands::Show(&w);
        prompter.Answer(vb::vbYes);
        ASSERT_TRUE(hands::ClickButton(&w, "cmdManageUser_7"));
        EXPECT_FALSE(UserProfileExists());
        w.close();
    }
    QMainWindow main;
    main.menuBar()->addMenu("&File")->setObjectName("mnuFile");
    main.findChild<QMenu*>("mnuFile")->addAction("E&xit");
    AddManageUserProfilesCommand(&main);
    hands::Show(&main);
    // Then the store comes back from its backup.
    ASSERT_TRUE(QFile::rename(UserProfileBakPath(), UserProfileDatPath()));
    // The state after Remove All is dropped, so that the right is judged by the restored file.
    UnloadUserProfiles();
    ASSERT_FALSE(MayManageUserProfiles()) << "the window would open for anybody";
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(&main, "File|Manage User Profiles..."));
    EXPECT_EQ(prompter.LastBox().prompt, "Only the administrator can manage user profiles.");
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    // The backup must equal the store as it was before the removal, and the refused command must
    // not have written to it.
    EXPECT_EQ(store.readAll(), made);
}

// A store saved owner-only by another account: signing on says which file cannot be read and
// who must share it, and the file stays private. Run in a child process as an account that is
// not the file's owner.
TEST_F(UserWindows, AStoreThisAccountCannotReadSaysWhoMustShareIt) {
    // In this style the child starts the test program afresh and runs this test up to the
    // EXPECT_EXIT, instead of carrying on from a bare fork, which is unreliable once a process has
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString store = UserProfileDatPath();
    // QTemporaryDir makes a folder that only its owner can enter. Others are let in here, so that
    // the refusal comes from the store file and not from the folder around it.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Nothing may remain loaded, or the lookup in the child would find Bob in memory without
    // touching the file.
    ResetUserProfiles();
    const auto signOn = [&] {
        // Root could read the file whatever its permissions, so it first becomes another account.
        // The groups are given up before the user, because after setuid the process may no longer
        // change them. Exit code 3 marks a failure to switch, apart from a failed check.
        if (geteuid() == 0) {
            // nobody: neither the file's owner nor in its group
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(3);
        } else {
            QFile::setPermissions(store, QFileDevice::WriteOwner); // the owner itself cannot read it
        }
        testsupport::ScopedPrompter prompter;
        prompter.Answer(vb::vbOK);
        const long col = FindUserCol("Bob");
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther;
        // True when neither the group nor others have read or write access, so the program did not
        // get round the refusal by loosening the permissions.
        const bool private_ = !(QFile::permissions(store) & others);
        // The box text goes to standard error because that is what EXPECT_EXIT matches its pattern
        // against.
        std::fprintf(stderr, "[%s]", prompter.Boxes().empty() ? "no box" : qPrintable(prompter.LastBox().prompt));
        // Ends the child at once, without returning into the test. The code is 0 only if Bob was
        // not found and the file is still private.
        std::_Exit(col == 0 && private_ ? 0 : 1);
    };
    EXPECT_EXIT(signOn(), ::testing::ExitedWithCode(0),
                "The user profile file\r\n.*qmu2.dat\r\ncannot be read by this account \\(.*\\), so nobody can sign "
                "on with it here.\r\n\r\nYou have no right to read .*qmu2.dat.*or an administrator must share it");
}

// Esc in Copy Permissions and Cancel in Create Admin Password keep the window's place, as
// OK does.
TEST_F(UserWindows, EscAndCancelKeepTheDialogsPlace) {
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    {
        frmCopyPermissions dialog(*window.userList);
        hands::Show(&dialog);
        dialog.move(120, 90);
        hands::Press(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_NE(ReadQMWinIni("Copy Permissions", "Left"), "");
    EXPECT_NE(ReadQMWinIni("Copy Permissions", "Top"), "");
    {
        frmEnterUserPassword dialog;
        hands::Show(&dialog);
        dialog.move(150, 60);
        ASSERT_TRUE(hands::ClickButton(&dialog, "cmdPassword_2"));
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_NE(ReadQMWinIni("Create Admin Password", "Left"), "");
    EXPECT_NE(ReadQMWinIni("Create Admin Password", "Top"), "");
}

// In the permission grid "+" (and "=", the same key without Shift) opens the outline and "-"
// closes it; the grid's type-ahead never takes them.
TEST_F(UserWindows, PlusEqualsAndMinusOpenAndCloseThePermissionOutline) {
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    window.SetCurrentRow(2);
    frmManageUser::SetEditorRunner([&](frmEditUser& editor) {
        editor.resize(700, 400);
        hands::Show(&editor);
        vb::FlexView* view = editor.flexPermissions;
        const auto shownRows = [view] {
            int n = 0;
            for (int r = 0; r < view->model()->rowCount(); ++r) n += view->isRowHidden(r) ? 0 : 1;
            return n;
        };
        // The first heading shown, opened.
        int heading = -1;
        // The view's rows start after the grid's fixed rows, so their number is added before
        // asking the grid whether the row is a heading.
        for (int r = 0; r < view->model()->rowCount() && heading < 0; ++r)
            if (!view->isRowHidden(r) && view->Grid()->IsSubtotal(r + view->Grid()->FixedRows())) heading = r;
        ASSERT_GE(heading, 0);
        hands::ClickCell(view, heading, 0);
        // Opens the heading first, whatever its state, so that the counted rows are the open
        // state. Each round can then close it and must get back to the same number.
        hands::Press(&editor, Qt::Key_Plus);
        const int open = shownRows();
        const int row = view->currentIndex().row();
        for (const Qt::Key opener : {Qt::Key_Plus, Qt::Key_Equal}) {
            SCOPED_TRACE(int(opener));
            hands::Press(&editor, Qt::Key_Minus);
            EXPECT_LT(shownRows(), open);
            EXPECT_EQ(view->currentIndex().row(), row) << "the type-ahead moved the current row";
            hands::Press(&editor, opener);
            EXPECT_EQ(shownRows(), open);
        }
        editor.close();
    });
    window.EditUser(false);
}

// A description typed in the user editor is stored as typed, though a listed description
// starts with it.
TEST_F(UserWindows, ATypedDescriptionIsStoredAsTypedNotCompletedFromTheList) {
    SetUserDescriptionofCol(PermissionGrid(), bob_, "Head clerk0");
    ASSERT_TRUE(SaveUserProfiles());
    testsupport::ScopedPrompter prompter;
    frmManageUser window;
    hands::Show(&window);
    frmManageUser::SetEditorRunner([&](frmEditUser& editor) {
        editor.show();
        ASSERT_GE(editor.cboDescription->findText("Head clerk0"), 0);
        Type(editor.txtEditUser[1], "Eve");
        Type(editor.txtEditUser[2], "apple");
        Type(editor.txtEditUser[3], "apple");
        QApplication::setActiveWindow(&editor);
        // Typed key by key into the combo box's edit field, because completion reacts to typing;
        // setting the text from code would not bring it out.
        hands::ClickWidget(editor.cboDescription->lineEdit());
        QTest::keyClicks(editor.cboDescription->lineEdit(), "Head clerk");
        EXPECT_EQ(editor.cboDescription->currentText(), "Head clerk");
        QTest::mouseClick(editor.cmdEditUser[3], Qt::LeftButton);
        EXPECT_TRUE(editor.Saved());
    });
    window.NewUser();
    UnloadUserProfiles();
    EXPECT_EQ(UserDescriptionofCol(FindUserCol("Eve")), "Head clerk");
}
