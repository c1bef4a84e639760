// The About window: its text, the support buttons and keys, the rights of the update and
// e-mail commands, and the test-mode switch.
#include "app/about/about.h"
#include "app/about/frmAbout.h"
#include "app/about/software_update.h"
#include "platform/desktop/launcher.h"
#include "platform/desktop/url_opener.h"
#include "shell/files.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"
#include "users/user_profiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace mv;

namespace {

// Each test starts with program globals and user profiles reset. The two recorders let a test read
// back which programs were launched and which addresses were opened.
struct AboutBox : ::testing::Test {
    AboutBox() {
        // The expected texts below hold this version as a literal, so it is set before a test
        // builds any text.
        QCoreApplication::setApplicationVersion("9.0.12");
        ResetProgramGlobals();
        ResetUserProfiles();
        launcher.Install();
        opener.Install();
    }
    // Profiles and SysSettings outlive a test. Without this clean-up, denied rights or the 9 that
    // test mode stores in SysSettings[16] would reach the next one.
    ~AboutBox() override {
        ResetUserProfiles();
        SysSettings[16] = 0;
    }
    // A user-profile store whose administrator lacks the update (801 Change) and the e-mail
    // (802 View) rights, signed on.
    void DenyUpdateAndEmail() {
        // A failed ASSERT leaves only this helper, not the test that called it, so callers must
        // check HasFatalFailure() before going on.
        ASSERT_TRUE(QFile::copy(QString(MARAVEL_SOURCE_DIR) + "/src/users/Userprofile.ini",
                                folders.dir.filePath("Userprofile.ini")));
        SetAdminPassword("Boss");
        ASSERT_TRUE(CreateUserProfiles());
        // Sign-on comes before the grid edits because the columns changed below are looked up for
        // the current user.
        SetCurUser("ADMIN", 3);
        vb::FlexGrid& g = PermissionGrid();
        for (int r = 4; r < g.Rows(); ++r) {
            // Column 2 holds the number of the right. Text that is not a number converts to 0 and
            // so matches neither 801 nor 802.
            const long f = g.TextMatrix(r, 2).trimmed().toLong();
            if (f == 801) g.SetCellChecked(r, int(CurUserChangeCol()), vb::flexUnchecked);
            if (f == 802) g.SetCellChecked(r, int(CurUserViewCol()), vb::flexUnchecked);
        }
    }
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    desk::RecordingLauncher launcher;
    desk::RecordingUrlOpener opener;
};

} // namespace

TEST_F(AboutBox, TextCaptionAndSupportCommands) {
    const QStringList lines = BuildAboutText(QString()).split("\r\n");
    // Five line ends split into six parts, so the last part is empty: the text ends with a line
    // break after the help file.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "Maravel Transactions");
    EXPECT_EQ(lines[1], " Version 9.0.12");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Exe: " + ExePath() + " " + FileDateText(ExePath()));
    EXPECT_EQ(lines[4], "Help: " + HelpFilePath() + " " + FileDateText(HelpFilePath()));
    EXPECT_EQ(lines[5], "");
    SetProgramKind(ProgramKind::Prices);
    EXPECT_TRUE(BuildAboutText("12/31/2008").startsWith("Maravel Prices\r\n Version 9.0.12\r\n\r\nValuation Date: "
                                                        "12/31/2008\r\n\r\nExe: "));
    SetProgramKind(ProgramKind::Transactions);

    dialogtest::Driver<frmAbout> d;
    // The steps are registered before ShowAbout() opens the window they act on. The count of 1 at
    // the end proves that they had a window to run in.
    d.Then([&](frmAbout* w) {
        EXPECT_EQ(w->windowTitle(), "About Maravel Transactions");
        // The label shows the same text as BuildAboutText, but with plain \n where that has \r\n.
        EXPECT_TRUE(w->lblAbout->text().startsWith("Maravel Transactions\n Version 9.0.12\n\nExe: "));
        // No system-information program here: System Info is greyed and S does nothing.
        EXPECT_FALSE(w->cmdAbout[2]->isEnabled());
        w->cmdAbout[1]->setFocus();
        QTest::keyClick(w->cmdAbout[1], Qt::Key_S);
        EXPECT_TRUE(launcher.Launches().empty());
        // E: the mail to support, and the focus back on OK.
        QTest::keyClick(w->cmdAbout[1], Qt::Key_E);
        ASSERT_EQ(opener.Opened().size(), 1u);
        const QUrl mail = opener.Opened()[0];
        EXPECT_EQ(mail.scheme(), "mailto");
        EXPECT_EQ(mail.path(), SupportMailAddress());
        EXPECT_EQ(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded),
                  "Support for Maravel Transactions Version 9.0.12");
        // W: asks first, then opens the help-desk page over HTTPS.
        prompter.Answer(vb::vbYes);
        QTest::keyClick(w->cmdAbout[1], Qt::Key_W);
        EXPECT_EQ(prompter.LastBox().prompt, "Connect to the QM Help Desk on the World Wide Web?\r\n" + HelpDeskUrl());
        EXPECT_EQ(prompter.LastBox().title, "QMI on the Web");
        ASSERT_EQ(opener.Opened().size(), 2u);
        EXPECT_EQ(opener.Opened()[1].toString(), "https://updates.maravel.invalid/support/helpdesk.html");
        EXPECT_EQ(w->focusWidget(), w->cmdAbout[1]);
        QTest::keyClick(w->cmdAbout[1], Qt::Key_K);
    });
    ShowAbout();
    EXPECT_EQ(d.Shown(), 1);
}

TEST_F(AboutBox, SystemInfoStartsTheRegisteredProgram) {
    // The setting is written before the window is built, because the button's state is checked
    // straight after construction.
    WriteChosenSetting("WIN.INI", "Microsoft System Info", "MSINFO", QString("/usr/bin/sysinfo tool"));
    frmAbout w;
    ASSERT_TRUE(w.cmdAbout[2]->isEnabled());
    w.show();
    QTest::keyClick(w.cmdAbout[3], Qt::Key_S);
    ASSERT_EQ(launcher.Launches().size(), 1u);
    // A path with a space stays one program name. It is not split into "/usr/bin/sysinfo" and an
    // argument "tool".
    EXPECT_EQ(launcher.Launches()[0].program, "/usr/bin/sysinfo tool");
    EXPECT_TRUE(launcher.Launches()[0].arguments.isEmpty());
}

TEST_F(AboutBox, TestModeSwitchesOnOnce) {
    frmAbout w;
    w.show();
    prompter.Answer(vb::vbOK);
    QTest::mouseClick(w.imaAbout, Qt::LeftButton);
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Set to test mode.");
    EXPECT_EQ(prompter.LastBox().title, ProgramTitle());
    EXPECT_EQ(SysSettings[16], 9);
    // T and a click on the picture are both tried once the mode is on. Neither may add a second
    // box or change the 9.
    QTest::keyClick(w.cmdAbout[1], Qt::Key_T);
    QTest::mouseClick(w.imaAbout, Qt::LeftButton);
    EXPECT_EQ(prompter.Boxes().size(), 1u); // already on: nothing more
    EXPECT_EQ(SysSettings[16], 9);
}

TEST_F(AboutBox, UpdateAndEmailRightsHoldWhateverOpensThem) {
    DenyUpdateAndEmail();
    if (HasFatalFailure()) return;
    // Boxes raised while the profiles were set up are dropped, so the counts below cover only this
    // test's own actions.
    prompter.Clear();
    frmAbout w;
    w.show();
    // Button 7 is Software Update and button 6 the e-mail, each greyed by the right removed above.
    EXPECT_FALSE(w.cmdAbout[7]->isEnabled());
    EXPECT_FALSE(w.cmdAbout[6]->isEnabled());
    // The letters of greyed buttons do nothing.
    QTest::keyClick(w.cmdAbout[1], Qt::Key_U);
    QTest::keyClick(w.cmdAbout[1], Qt::Key_E);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(opener.Opened().empty());
    EXPECT_TRUE(prompter.Boxes().empty());
    // The menu commands check the same rights.
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    EmailSupport();
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("User does not have permission to send e-mail to support."));
    SoftwareUpdateFromMain();
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("User does not have permission for Software Update."));
    EXPECT_TRUE(opener.Opened().empty());
    // The reminder stays quiet for such a user.
    CheckUpdateReminder(nullptr);
    // The two boxes are the two refusals above. A third would mean that the reminder had spoken.
    EXPECT_EQ(prompter.Boxes().size(), 2u);
}
