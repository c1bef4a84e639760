// The main window's Help menu in the program: its About, e-mail, web and update items reach
// the About box and the support commands through the start-up's wiring.
#include "app/about/FrmNetwork.h"
#include "app/about/FrmUpdateInfo.h"
#include "app/about/software_update.h"
#include "app/about/frmAbout.h"
#include "app/startup/program_hooks.h"
#include "platform/desktop/launcher.h"
#include "platform/desktop/url_opener.h"
#include "platform/http/http_client.h"
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "support/loopback_server.h"
#include "support/scripted.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/dialog_driver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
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

// Yes in the update window starts the updater and closes the main window, which ends the
// program: a reminder setting changed in the window is saved before that.
TEST(HelpMenu, YesInTheUpdateWindowSavesTheReminderBeforeTheProgramEnds) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    testnet::LoopbackServer server(testnet::LoopbackServer::Mode::Answer, "server.pem", "server.key");
    net::AddTrustedCa(testnet::LoadCert("ca.pem"));
    UnloadNetworkForm(); // a client an earlier check made knows nothing of this server
    testnet::ManualTimeouts timeouts;
    FrmNetwork::SetClientFactory([&timeouts] {
        auto client = std::make_unique<net::HttpClient>();
        client->SetTimeoutArm(timeouts.Arm());
        return client;
    });
    const QString oldVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("9.0.12");
    server.body = "9.0.014\r\nNew things\r\n";
    server.extraHeaders = "Content-Type: text/plain\r\n";
    {
        QFile f(QDir(folders.dir.path()).filePath("mv090.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Software Update]\r\nHost=127.0.0.1:" + QByteArray::number(server.Port()) + "\r\n");
    }
    {
        QFile updater(QDir(folders.dir.path()).filePath(UpdaterExeName()));
        ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
        updater.write("#!/bin/sh\n");
    }
    ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_SOURCE_DIR "/src/download/brokers.ini"),
                            QDir(folders.dir.path()).filePath("brokers.ini")));
    desk::RecordingLauncher launcher;
    launcher.Install();
    InstallProgramHooks();
    // What the settings file holds at the moment the program ends.
    QString atExit = "<the program did not end>";
    frmMVTrn::SetExitHandler([&] { atExit = ReadQMWinIni("Maravel", "SoftwareUpdateReminder"); });
    {
        frmMVTrn w;
        ASSERT_TRUE(w.mnuSoftwareUpdateReminder->isChecked());
        FrmUpdateInfo::SetCheckDelay(std::chrono::milliseconds(0));
        dialogtest::Driver<FrmUpdateInfo> update;
        update.Then([](FrmUpdateInfo* u) {
            if (u->Timer1->isActive()) u->Timer1_Timer();
            ASSERT_TRUE(u->cmdUpdInfo[0]->isVisible());
            hands::ClickWidget(u->chkUpdate);
            EXPECT_FALSE(u->chkUpdate->isChecked());
            hands::ClickButton(u, "cmdUpdInfo_0");
        });
        w.mnuHelpUpdateSoftware->trigger();
        EXPECT_EQ(update.Shown(), 1);
        EXPECT_EQ(launcher.Launches().size(), 1u);
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(atExit, "0");
    frmMVTrn::SetExitHandler(nullptr);
    FrmNetwork::SetClientFactory(nullptr);
    UnloadNetworkForm();
    net::ClearTrustedCas();
    QCoreApplication::setApplicationVersion(oldVersion);
}
