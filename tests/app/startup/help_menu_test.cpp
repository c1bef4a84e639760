// The main window's Help menu in the program: its About, e-mail, web and update items reach
// the About box and the support commands through the start-up's wiring.
#include "app/about/FrmUpdateInfo.h"
#include "app/about/frmAbout.h"
#include "app/startup/program_hooks.h"
#include "platform/desktop/url_opener.h"
#include "support/scripted.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/dialog_driver.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace mv;

TEST(HelpMenu, ItemsReachTheAboutBoxAndTheSupportCommands) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    desk::RecordingUrlOpener opener;
    opener.Install();
    InstallProgramHooks();
    frmMVTrn::SetExitHandler([] {});
    {
        frmMVTrn w;
        dialogtest::Driver<frmAbout> about;
        about.Then([](frmAbout* box) {
            EXPECT_EQ(box->windowTitle(), "About Maravel Transactions");
            box->cmdAbout[1]->click();
        });
        w.mnuHelpAbout->trigger();
        EXPECT_EQ(about.Shown(), 1);
        w.mnuHelpSendEmail->trigger();
        ASSERT_EQ(opener.Opened().size(), 1u);
        EXPECT_EQ(opener.Opened()[0].scheme(), "mailto");
        prompter.Answer(vb::vbNo);
        w.mnuHelpQMIontheWeb->trigger();
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Connect to the QM Help Desk on the World Wide Web?"));
        // Software Update: the window opens for the main window (nothing listens at the
        // configured server: it closes after saying so).
        {
            QFile f(QDir(folders.dir.path()).filePath("mv090.ini"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Software Update]\r\nHost=127.0.0.1:1\r\n");
        }
        FrmUpdateInfo::SetCheckDelay(std::chrono::milliseconds(0));
        dialogtest::Driver<FrmUpdateInfo> update;
        update.Then([](FrmUpdateInfo* u) {
            if (u->Timer1->isActive()) u->Timer1_Timer();
        });
        prompter.Answer(vb::vbOK);
        w.mnuHelpUpdateSoftware->trigger();
        EXPECT_EQ(update.Shown(), 1);
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Connection to update server failed."));
        w.hide();
    }
    frmMVTrn::SetExitHandler(nullptr);
}
