// Two copies of the program on one program folder change the same qualifier table or the same
// user while this copy's window has it open: the box that refuses this copy's change names who
// changed that very table or user since the window read it (not the newest writer of the whole
// file), and shows the value kept and the one dropped. The other copies are this test program
// run again (DISABLED_FilesOtherCopy.Steps), one of them as user bob.
#include "two_copies_files.h"

#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "qualifiers/windows/frmAddQual.h"
#include "qualifiers/windows/frmEditQualTable.h"
#include "qualifiers/windows/qual_dialogs.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/step_copy.h"
#include "ui/toolkit/dialog_driver.h"
#include "users/frmEditUser.h"
#include "users/frmManageUser.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <vector>

using namespace mv;

namespace {

// Another copy's steps, run to their end ("": this test's own account).
struct Copy {
    const char* login;
    std::vector<const char*> steps;
};

void RunCopy(const Copy& copy) {
    testsupport::RunCopySteps("DISABLED_FilesOtherCopy.Steps", "files-copy: ", copy.login, copy.steps);
}

struct Case {
    const char* name;
    std::vector<Copy> during; // copies that save while this window is open, in turn
    const char* said;         // how the box begins
    const char* line;         // the line of the value met
};

class TwoCopiesWriters : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir_.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir_.path().toUtf8());
        ResetAddQualList();
        SetQualifierListLoader([](QualifierList&) {});
    }
    void TearDown() override {
        frmManageUser::SetEditorRunner(nullptr);
        SetQualifierListLoader(nullptr);
        ResetAddQualList();
        ResetUserProfiles();
    }
    QTemporaryDir dir_;
};

} // namespace

// My qualifier editor adds B7 to Banks while other copies save: the refusal names the writer of
// Banks since my editor read the file.
TEST_F(TwoCopiesWriters, TheQualifierEditorsRefusalNamesWhoChangedThatTable) {
    const Copy bobBanks{"bob", {"qual-open", "qual-add Banks B9", "qual-save"}};
    const Copy mineBanks{"", {"qual-open", "qual-add Banks B9", "qual-save"}};
    const Copy mineOther{"", {"qual-open", "qual-new Other", "qual-save"}};
    const Case cases[] = {
        {"bob changed Banks, then my other window another table", {bobBanks, mineOther},
         "User bob saved the qualifier tables after this window read them",
         "Banks: stored now B1;B9;B2 by user bob, yours B1;B7;B2 (not saved)"},
        // Control: the one writer since the read.
        {"my other window changed Banks", {mineBanks}, "Your other window saved the qualifier tables",
         "Banks: stored now B1;B9;B2 in your other window, yours B1;B7;B2 (not saved)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(twocopiesfiles::MakeSharedFiles(dir_));
        testsupport::ScopedPrompter prompter;
        frmEditQualTable editor;
        editor.show();
        for (const Copy& copy : c.during)
            ASSERT_NO_FATAL_FAILURE(RunCopy(copy));
        hands::ClickCell(editor.grdTablesView, 0, 0);
        dialogtest::Driver<frmAddQual> add;
        add.Then([&](frmAddQual* d) {
            hands::TypeIntoField(d->cboAcctQual, "B7");
            hands::ClickWidget(d->cmdAcctQual[0]);
        });
        hands::ClickWidget(editor.cmdEditQualTable[5]);
        prompter.Answer(vb::vbOK);
        hands::ClickWidget(editor.cmdEditQualTable[12]);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        const QString box = prompter.LastBox().prompt;
        EXPECT_TRUE(box.startsWith(c.said)) << box.toStdString();
        EXPECT_TRUE(box.contains(QString("\r\n") + c.line + "\r\n")) << box.toStdString();
        prompter.Answer(vb::vbNo); // "Save changes?" at the close
        editor.close();
    }
}

// My user editor describes BOB "Head clerk" while other copies save: the refusal names the
// writer of BOB since my window read the store, with the description kept and the one dropped.
TEST_F(TwoCopiesWriters, TheUserProfilesRefusalNamesWhoChangedThatUser) {
    const Copy bobDescribes{"bob", {"signon", "describe BOB Cashier"}};
    const Copy mineDescribes{"", {"signon", "describe BOB Cashier"}};
    const Copy mineAdds{"", {"signon", "add CAROL Teller"}};
    const Case cases[] = {
        {"bob described BOB, then my other window added a user", {bobDescribes, mineAdds},
         "User bob saved the user profiles after this window read them",
         "BOB: description changed by user bob: stored now \"Cashier\", yours \"Head clerk\" (not saved)."},
        // Control: the one writer since the read.
        {"my other window described BOB", {mineDescribes}, "Your other window saved the user profiles",
         "BOB: description changed in your other window: stored now \"Cashier\", yours \"Head clerk\" (not saved)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(twocopiesfiles::MakeSharedFiles(dir_));
        UnloadUserProfiles();
        ASSERT_TRUE(EnsureUserProfilesLoaded());
        testsupport::ScopedPrompter prompter;
        frmManageUser window;
        for (const Copy& copy : c.during)
            ASSERT_NO_FATAL_FAILURE(RunCopy(copy));
        int row = 0;
        for (int r = 1; r < window.userList->Rows(); ++r)
            if (window.userList->TextMatrix(r, 1) == "BOB") row = r;
        ASSERT_GT(row, 0);
        window.SetCurrentRow(row);
        bool saved = true;
        frmManageUser::SetEditorRunner([&](frmEditUser& e) {
            e.show();
            hands::TypeIntoField(e.cboDescription->lineEdit(), "Head clerk");
            prompter.Answer(vb::vbOK);
            hands::ClickWidget(e.cmdEditUser[3]);
            saved = e.Saved();
        });
        hands::ClickWidget(window.cmdManageUser[2]);
        frmManageUser::SetEditorRunner(nullptr);
        EXPECT_FALSE(saved);
        ASSERT_FALSE(prompter.Boxes().empty());
        const QString box = prompter.Boxes().front().prompt;
        EXPECT_TRUE(box.startsWith(c.said)) << box.toStdString();
        EXPECT_TRUE(box.contains(QString("\r\n") + c.line)) << box.toStdString();
    }
}
