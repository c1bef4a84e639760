// The software update: the reminder's due date, versions, the request bodies, the reply, and
// the update window against a loopback HTTPS server.
#include "app/about/FrmNetwork.h"
#include "app/about/FrmUpdateInfo.h"
#include "app/about/about.h"
#include "app/about/frmAbout.h"
#include "app/about/software_update.h"
#include "engine/review/review_view.h"
#include "platform/desktop/launcher.h"
#include "platform/http/http_client.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_date.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/loopback_server.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace mv;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Replaces the whole settings file, so nothing from an earlier call remains. The Folders object
// must exist first, as the tests arrange. A failed open ends only this helper, not the calling
// test.
void WriteSettings(const QString& text) {
    QFile f(UpdateSettingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toLatin1());
}

// Gives a date as a day number with the time as a fraction: 1 January 2009 is 39814, and noon adds
// 0.5.
double Serial(int y, int m, int d, int h = 0, int n = 0) {
    return vb::DateTimeToSerial(QDateTime(QDate(y, m, d), QTime(h, n)));
}

} // namespace

// The due date is LastUpdate plus DaysBetween. A missing or unreadable date counts as 0 and a
// missing or unreadable interval as 90 days.
TEST(UpdateReminder, DueDateCases) {
    dialogtest::Folders folders;
    // For example, 1/1/2009 with no interval gives 39814 + 90 = 39904, which is 1 April 2009. With
    // 7.5 days it gives 39821.5, noon on 8 January. With neither value readable it gives 0 + 90 =
    // 90.
    struct Case {
        const char* name;
        const char* settings; // nullptr: no file
        double due;
    } cases[] = {
        {"no file", nullptr, 90.0},
        {"no interval and no date", "[Software Update]\r\nDaysBetween=0\r\n", 0.0},
        {"date, default interval", "[Software Update]\r\nLastUpdate=1/1/2009\r\n", Serial(2009, 4, 1)},
        {"fraction of a day", "[Software Update]\r\nLastUpdate=1/1/2009\r\nDaysBetween=7.5\r\n",
         Serial(2009, 1, 8, 12)},
        {"not a date, not a number", "[Software Update]\r\nLastUpdate=soon\r\nDaysBetween=often\r\n", 90.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the previous case is removed first, otherwise the "no file" case could read
        // old settings.
        QFile::remove(UpdateSettingsPath());
        if (c.settings) WriteSettings(QString::fromLatin1(c.settings));
        EXPECT_DOUBLE_EQ(UpdateDueDate(UpdateSettingsPath()), c.due);
    }
    // Due from the due date on, never for a due date of 0.
    WriteSettings("[Software Update]\r\nLastUpdate=1/1/2009\r\n");
    {
        // The last minute before the due date is still too early, while midnight on 1 April
        // already counts. The braces end this fake clock before the next one takes over.
        vb::FakeClock before(QDateTime(QDate(2009, 3, 31), QTime(23, 59)));
        EXPECT_FALSE(IsUpdateDue(UpdateSettingsPath()));
    }
    {
        vb::FakeClock on(QDateTime(QDate(2009, 4, 1), QTime(0, 0)));
        EXPECT_TRUE(IsUpdateDue(UpdateSettingsPath()));
    }
    WriteSettings("[Software Update]\r\nDaysBetween=0\r\n");
    vb::FakeClock later;
    EXPECT_FALSE(IsUpdateDue(UpdateSettingsPath()));
    QFile::remove(UpdateSettingsPath());
    // Without a file the due date is 90, a day in 1900 and long past, so the reminder is due. That
    // differs from the 0 above, which switches it off.
    EXPECT_TRUE(IsUpdateDue(UpdateSettingsPath()));
}

TEST(UpdateReminder, CheckUpdateReminderOpensTheWindowOnlyWhenDue) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    // 1 February is 59 days before the due date of 1 April.
    vb::FakeClock clock(QDateTime(QDate(2009, 2, 1), QTime(9, 0)));
    WriteSettings("[Software Update]\r\nLastUpdate=1/1/2009\r\nHost=127.0.0.1:1\r\n");
    QWidget form;
    CheckUpdateReminder(&form); // not due: no window, no box
    EXPECT_TRUE(prompter.Boxes().empty());
    // Advance takes seconds, so this moves the clock 90 days on to 2 May, past the due date.
    clock.Advance(90.0 * 86400);
    FrmUpdateInfo::SetCheckDelay(std::chrono::milliseconds(0));
    dialogtest::Driver<FrmUpdateInfo> d;
    d.Then([](FrmUpdateInfo* w) {
        // Nothing listens on port 1: the network test fails and the window closes.
        if (w->Timer1->isActive()) w->Timer1_Timer();
    });
    prompter.Answer(vb::vbOK);
    CheckUpdateReminder(&form);
    EXPECT_EQ(d.Shown(), 1);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Connection to update server failed."));
    // The network form outlives the update window, so it is unloaded by hand here, as the
    // UpdateWindow fixture does in its destructor.
    UnloadNetworkForm();
}

TEST(UpdateVersions, TextsAndComparison) {
    QCoreApplication::setApplicationVersion("9.0.12");
    // The padded form brings the last number to three digits, 12 to 012. The plain form leaves it
    // as it is.
    EXPECT_EQ(UpdateVersionText("."), "9.0.012");
    EXPECT_EQ(UpdateVersionTextPlain("."), "9.0.12");
    // An order of -1 means that the current version is older than the latest, 0 the same and 1
    // newer. Parts are compared as numbers: 9 is below 10, though as text "9" sorts after "10". A
    // latest text without three numeric parts loses to the current version.
    struct C {
        const char* current;
        const char* latest;
        int order;
    } cases[] = {
        {"9.0.012", "9.0.014", -1}, {"9.0.014", "9.0.014", 0}, {"9.0.014", "9.0.012", 1},
        {"9.10.001", "10.0.001", -1}, // numbers, not digits in a row
        {"9.0.012", "9.1", 1},         // no version: older than any
        {"9.0.012", "9.0.x", 1},       {"9.0.012", "", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersionTexts(c.current, c.latest), c.order) << c.current << " " << c.latest;
    // The name joins the product code, the first two version numbers without a dot, x for normal
    // or xt for test mode, and .exe. Version 9.0.12 therefore gives mv90x.exe.
    EXPECT_EQ(UpdatePackageName("mv", false), "mv90x.exe");
    EXPECT_EQ(UpdatePackageName("mv", true), "mv90xt.exe");
    EXPECT_EQ(ProductNameFromCode("mv"), "Maravel");
    EXPECT_EQ(ProductNameFromCode("zz"), "");
    // The whole code must match: "mvx" is not taken for "mv" with something after it.
    EXPECT_EQ(ProductNameFromCode("mvx"), "");
    EXPECT_EQ(RunModeName("x"), "Normal Mode");
    EXPECT_EQ(RunModeName("t"), "Test Mode");
    // An unknown single letter still gets a text, while a mode of two letters gives an empty one.
    EXPECT_EQ(RunModeName("q"), "No Such Mode");
    EXPECT_EQ(RunModeName("xx"), "");
}

TEST(UpdateExchange, BodiesAreFormEncoded) {
    EXPECT_EQ(UpdateCheckBody("mv", "x"), "ai=mv&av=90&am=x");
    // The space in the time becomes %20 and each colon %3A. Dots and hyphens stay, so the versions
    // remain readable.
    EXPECT_EQ(UpdateReportBody(QDateTime(QDate(2009, 2, 3), QTime(14, 5)), "9.0.012", "9.0.014", false),
              "updatetime=2009-02-03%2014%3A05%3A00&currentver=9.0.012&updatever=9.0.014&testmode=False"
              "&release=Normal&downloaded=False");
    // A reply's text cannot add fields.
    EXPECT_TRUE(UpdateReportBody(QDateTime(QDate(2009, 2, 3), QTime(14, 5)), "9.0.012", "1&downloaded=True", true)
                    .endsWith("updatever=1%26downloaded%3DTrue&testmode=False&release=Normal&downloaded=True"));
}

TEST(UpdateExchange, ReplyReading) {
    // The comment line is skipped, the next line is the version and the rest is the information.
    // Information lines keep their \r and are joined with \r\n, hence "A\r" + "\r\n" + "B\r". The
    // version loses its \r.
    UpdateReply r = ParseUpdateReply("; comment\r\n9.0.014\r\nA\r\nB\r\n");
    EXPECT_TRUE(r.good);
    EXPECT_EQ(r.latest, "9.0.014");
    EXPECT_EQ(r.info, "A\r\r\nB\r");
    EXPECT_TRUE(UpdateReplyUsable(r));
    // A failed exchange arrives as text too. It is kept whole as the information, so that the user
    // can be shown it.
    r = ParseUpdateReply("error: Unable to contact server 10061");
    EXPECT_FALSE(r.good);
    EXPECT_EQ(r.info, "error: Unable to contact server 10061");
    EXPECT_FALSE(UpdateReplyUsable(r));
    // Only the comment is skipped. The blank line after it is taken as the version, and the
    // 9.0.014 further down is not searched for.
    r = ParseUpdateReply(";a\n\n9.0.014\n");
    EXPECT_EQ(r.latest, ""); // a blank first line is the version
    EXPECT_FALSE(UpdateReplyUsable(r));
    r = ParseUpdateReply("");
    EXPECT_FALSE(r.counted);
    EXPECT_FALSE(UpdateReplyUsable(r));
    // Usable is a looser test than being a full version. The window tests below accept "9.10",
    // which the comparison counts as no version, but this longer text is refused.
    EXPECT_FALSE(UpdateReplyUsable(ParseUpdateReply("12345678.1\n")));
}

namespace {

// An update server on 127.0.0.1 (TLS, test authority), named in the update settings.
struct UpdateWindow : ::testing::Test {
    // The mode decides whether the server answers or stays silent. The rest is set up in the body
    // because the settings need the port of a server that is already listening.
    explicit UpdateWindow(testnet::LoopbackServer::Mode mode = testnet::LoopbackServer::Mode::Answer)
        : server(mode, "server.pem", "server.key") {
        // The client has to trust the test authority to accept the server's certificate. The
        // destructor takes that trust away again.
        net::AddTrustedCa(testnet::LoadCert("ca.pem"));
        // Every client made here gets its time-outs from the fixture, so a test can expire them by
        // hand instead of waiting. The factory holds this, so it must not outlive the fixture.
        FrmNetwork::SetClientFactory([this] {
            auto client = std::make_unique<net::HttpClient>();
            client->SetTimeoutArm(timeouts.Arm());
            return client;
        });
        QCoreApplication::setApplicationVersion("9.0.12");
        WriteSettings("[Software Update]\r\nHost=127.0.0.1:" + QString::number(server.Port()) + "\r\n");
        server.extraHeaders = "Content-Type: text/plain\r\n";
        // -1 is Visual Basic's True. The tests expect the reminder box to be ticked when the
        // window opens.
        UpdReminderOn = -1;
        launcher.Install();
    }
    ~UpdateWindow() override {
        // The network form goes first, then the factory that points into this fixture, while the
        // server and the time-outs still exist. Members are destroyed only after this body.
        UnloadNetworkForm();
        FrmNetwork::SetClientFactory(nullptr);
        net::ClearTrustedCas();
        SysSettings[16] = 0;
    }
    // Opens the window as StartSoftwareUpdate does and runs the check.
    void Check(FrmUpdateInfo& w, const QString& mode = "x") {
        // The window is prepared before it is shown. The timer's handler is then called directly,
        // so the reply has been dealt with when Check returns and tests can look at the result at
        // once.
        w.PrepareUpdateInfo(&caller, "mv", UpdateVersionText("."), mode, QString());
        w.show();
        w.Timer1_Timer();
    }
    QString Label3Colour(const FrmUpdateInfo& w) const { return w.Label3->styleSheet(); }

    dialogtest::Folders folders;
    testnet::LoopbackServer server;
    testnet::ManualTimeouts timeouts;
    testsupport::ScopedPrompter prompter;
    desk::RecordingLauncher launcher;
    // The fixed time appears in the report as updatetime=2009-02-03%2014%3A05%3A00.
    vb::FakeClock clock{QDateTime(QDate(2009, 2, 3), QTime(14, 5))};
    QWidget caller;
};

// The same fixture with a server that takes the request but does not answer, for the time-out
// test.
struct SilentUpdateWindow : UpdateWindow {
    SilentUpdateWindow() : UpdateWindow(testnet::LoopbackServer::Mode::Silent) {}
};

} // namespace

TEST_F(UpdateWindow, RepliesAreComparedWithThisVersion) {
    // The focus value is a button index: 0 is Yes, preset only when an update is needed, and 1 is
    // No. "9.10" lacks a third part, so it ranks below 9.0.012 and the user is told that this
    // version is newer.
    struct Case {
        const char* latest;
        const char* colour;
        const char* text;
        int focus;
    } cases[] = {
        {"9.0.014", "rgb(255, 0, 0)", "You have an older version. Do you want to continue with the software update?", 0},
        {"9.0.012", "rgb(0, 0, 255)", "You have the same version. Would you like to download the latest update anyway?", 1},
        {"9.10", "rgb(0, 64, 0)", "You have a newer version. Would you like to download the latest update anyway?", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latest);
        // All cases share one server. Clearing its list lets each pass expect the check as request
        // 0 and the report as request 1.
        server.requests.clear();
        server.body = QByteArray("; comment\r\n") + c.latest + "\r\nA\r\nB\r\n";
        FrmUpdateInfo w;
        QApplication::setActiveWindow(&w);
        Check(w);
        EXPECT_EQ(w.lblTitle->text(), " Software Update for Maravel 9.0.012 - Normal Mode");
        EXPECT_TRUE(w.chkUpdate->isChecked());
        EXPECT_EQ(w.LatestVersion(), c.latest);
        EXPECT_TRUE(w.cmdUpdInfo[0]->isVisible());
        EXPECT_TRUE(w.cmdUpdInfo[1]->isVisible());
        EXPECT_FALSE(w.cmdUpdInfo[4]->isVisible());
        EXPECT_EQ(w.Label3->text(), c.text);
        EXPECT_TRUE(Label3Colour(w).contains(c.colour));
        EXPECT_EQ(w.focusWidget(), w.cmdUpdInfo[c.focus]);
        EXPECT_TRUE(w.Text1->toPlainText().startsWith("You are using version:        9.0.012\nLatest available "
                                                       "version :    " +
                                                       QString(c.latest)));
        ASSERT_EQ(server.requests.size(), 1u);
        EXPECT_EQ(server.requests[0].target, "/web/product/updates2.pl");
        EXPECT_EQ(server.requests[0].body, "ai=mv&av=90&am=x");
        EXPECT_EQ(server.requests[0].headers.value("content-type"), "application/x-www-form-urlencoded");
        // No: the report says the update was not taken, and the window closes.
        QTest::keyClick(w.cmdUpdInfo[1], Qt::Key_N);
        EXPECT_FALSE(w.isVisible());
        ASSERT_EQ(server.requests.size(), 2u);
        EXPECT_EQ(server.requests[1].target, "/web/product/su.pl");
        EXPECT_EQ(server.requests[1].body,
                  QByteArray("updatetime=2009-02-03%2014%3A05%3A00&currentver=9.0.012&updatever=") + c.latest +
                      "&testmode=False&release=Normal&downloaded=False");
    }
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(UpdateWindow, YesStartsOnlyTheInstalledUpdaterAndClosesTheProgram) {
    server.body = "9.0.014\r\nNew things\r\n";
    FrmUpdateInfo w;
    // The window is built directly here, without the start routine that fills in this path, so the
    // test sets it itself before Yes is pressed.
    UpdaterExePath = QDir(QString::fromUtf8(qgetenv("MARAVEL_PROGRAM_DIR"))).filePath(UpdaterExeName());
    // The caller is shown so that the last check can tell that a successful start closed it.
    caller.show();
    Check(w, "t");
    EXPECT_EQ(server.requests[0].body, "ai=mv&av=90&am=t");
    // No updater installed: said so, nothing sent, the window stays.
    prompter.Answer(vb::vbOK);
    w.cmdUpdInfo[0]->click();
    EXPECT_EQ(prompter.LastBox().title, "File Not Found");
    EXPECT_EQ(prompter.LastBox().prompt, "ERROR: File Not Found.\r\n\r\n     File: " + UpdaterExePath +
                                             "\r\n\r\nReinstall application or contact Quenmark, Inc. for support");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(launcher.Launches().empty());
    EXPECT_EQ(server.requests.size(), 1u);
    {
        // The updater only has to exist to get past the file check. The launcher records the
        // start, and the test looks at nothing in the script.
        QFile f(UpdaterExePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    // The updater does not start: the user is told, the window stays and the server hears
    // nothing of a taken update.
    launcher.Fail(13);
    prompter.Answer(vb::vbCancel);
    w.cmdUpdInfo[0]->click();
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Error with Software Update"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(server.requests.size(), 1u);
    w.cmdUpdInfo[0]->click();
    ASSERT_EQ(launcher.Launches().size(), 2u);
    EXPECT_EQ(launcher.Launches()[1].program, UpdaterExePath);
    // The updater gets the package name as its single argument. Mode "t" adds the t in mv90xt.exe.
    EXPECT_EQ(launcher.Launches()[1].arguments, QStringList{"mv90xt.exe"});
    ASSERT_EQ(server.requests.size(), 2u);
    // The report with downloaded=True is sent only for the start that worked. After the failed one
    // the server still had one request.
    EXPECT_TRUE(server.requests[1].body.endsWith("&downloaded=True"));
    EXPECT_TRUE(w.UpdaterStarted());
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(caller.isVisible());
}

TEST_F(UpdateWindow, UnusableRepliesCloseTheWindowWithTheirText) {
    struct Case {
        const char* body;
        const char* info;
    } cases[] = {
        {"", ""},
        {"not a version\r\nsome text\r\n", "some text\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // An empty body leaves nothing after the fixed message. In the second case "not a version"
        // is read as the version and refused, and the remaining line is shown with the \r it
        // keeps.
        server.body = c.body;
        FrmUpdateInfo w;
        prompter.Answer(vb::vbOK);
        Check(w);
        EXPECT_EQ(prompter.LastBox().prompt, QString("Error retrieving update information for Maravel\r\nContact QM for "
                                                     "more information on updates for this product.\r\n\r\n") +
                                                 c.info);
        EXPECT_EQ(prompter.LastBox().title, "Software Update");
        EXPECT_EQ(w.Label3->text(), "Software Update Error.");
        EXPECT_FALSE(w.isVisible());
    }
}

TEST_F(UpdateWindow, DeadServerSaysSoAndSendsNothing) {
    // Listening on port 0 gets a free port from the system. Once the probe is closed nothing
    // answers there, so the connection fails without relying on a fixed number.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 dead = probe.serverPort();
    probe.close();
    // This replaces the settings that the fixture wrote, so the window no longer finds the working
    // server.
    WriteSettings("[Software Update]\r\nHost=127.0.0.1:" + QString::number(dead) + "\r\n");
    FrmUpdateInfo w;
    prompter.Answer(vb::vbOK);
    Check(w);
    EXPECT_EQ(prompter.LastBox().prompt, "Connection to update server failed.\r\nCheck your network settings and try "
                                         "again.\r\nupdate server maybe be offline for maintenance.");
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbOKOnly);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(launcher.Launches().empty());
}

TEST_F(SilentUpdateWindow, SlowServerEndsWithinTheTimeOutWithItsText) {
    // The time-outs expire once the request has reached the server, so the client is already
    // waiting for a reply and the test takes no real waiting time.
    server.onRequest = [this](const testnet::ReceivedRequest&) { timeouts.ExpireAll(); };
    FrmUpdateInfo w;
    prompter.Answer(vb::vbOK);
    Check(w);
    EXPECT_GE(timeouts.armed, 1);
    // The client's error text travels the same way as a server reply and ends up as the
    // information at the end of the box.
    EXPECT_TRUE(prompter.LastBox().prompt.endsWith("\r\n\r\nerror: Unable to contact server 10060"))
        << prompter.LastBox().prompt.toStdString();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(UpdateWindow, KeysOnlyPressVisibleButtonsAndEscCancels) {
    FrmUpdateInfo w;
    w.PrepareUpdateInfo(&caller, "mv", "9.0.012", "x", QString());
    w.show();
    // With the timer stopped no check is sent, so the window stays in its waiting state and the
    // one request counted at the end can only be the report.
    w.Timer1->stop();
    // Waiting: Yes is hidden, so Y does nothing; Esc on a button cancels and reports.
    QTest::keyClick(w.cmdUpdInfo[2], Qt::Key_Y);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(launcher.Launches().empty());
    // Esc on the check box leaves the window open. It cancels only when a button has the focus.
    QTest::keyClick(w.chkUpdate, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(w.cmdUpdInfo[2], Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_TRUE(server.requests[0].body.endsWith("&downloaded=False"));
}

TEST_F(UpdateWindow, StartSoftwareUpdateCarriesTheReminderSettingBack) {
    server.body = "9.0.014\r\nNew things\r\n";
    QMainWindow main;
    main.setObjectName("frmMVTrn");
    auto* item = new QAction("Software &Update Reminder", &main);
    item->setObjectName("mnuSoftwareUpdateReminder");
    item->setCheckable(true);
    item->setChecked(true);
    main.addAction(item);
    // The main window's side of the setting.
    ReviewViewHooks().setUpdateReminderCheck = [item](bool checked) { item->setChecked(checked); };
    FrmUpdateInfo::SetCheckDelay(std::chrono::milliseconds(0));
    dialogtest::Driver<FrmUpdateInfo> d;
    d.Then([](FrmUpdateInfo* w) {
        if (w->Timer1->isActive()) w->Timer1_Timer();
        EXPECT_TRUE(w->chkUpdate->isChecked());
        // The click lands near the left edge at half height, on the box itself. A click in the
        // middle of a wide widget could miss both box and text.
        QTest::mouseClick(w->chkUpdate, Qt::LeftButton, {}, QPoint(4, w->chkUpdate->height() / 2));
        w->cmdUpdInfo[1]->click();
    });
    SoftwareUpdateFromMain();
    EXPECT_EQ(d.Shown(), 1);
    EXPECT_FALSE(item->isChecked());
    ReviewViewHooks().setUpdateReminderCheck = nullptr;
    // Starting from the main window also sets the updater's path: the program folder followed by
    // mvupdate.
    EXPECT_EQ(UpdaterExePath, QDir(QString::fromUtf8(qgetenv("MARAVEL_PROGRAM_DIR"))).filePath("mvupdate"));
}

// The price program: Software Update of its About box leaves the file window open, and a
// reminder changed in the update window is shown and saved under the price program's section.
TEST_F(UpdateWindow, ThePriceProgramsUpdateKeepsItsWindowAndSavesItsReminder) {
    server.body = "9.0.014\r\nNew things\r\n";
    // The program kind decides which settings section is used, so it is set before any window
    // opens. It is global and is put back at the end.
    SetProgramKind(ProgramKind::Prices);
    QDialog window;
    window.setObjectName("frmMVPrices");
    auto* item = new QAction("Software &Update Reminder", &window);
    item->setObjectName("mnuSoftwareUpdateReminder");
    item->setCheckable(true);
    item->setChecked(true);
    window.addAction(item);
    window.show();
    FrmUpdateInfo::SetCheckDelay(std::chrono::milliseconds(0));
    dialogtest::Driver<frmAbout> about;
    // This click opens the update window from inside the About box, so both drivers must be
    // registered before ShowPriceAbout() is called.
    about.Then([](frmAbout* w) { w->cmdAbout[7]->click(); });
    dialogtest::Driver<FrmUpdateInfo> d;
    d.Then([](FrmUpdateInfo* w) {
        if (w->Timer1->isActive()) w->Timer1_Timer();
        EXPECT_TRUE(w->chkUpdate->isChecked());
        QTest::mouseClick(w->chkUpdate, Qt::LeftButton, {}, QPoint(4, w->chkUpdate->height() / 2));
        w->cmdUpdInfo[1]->click();
    });
    ShowPriceAbout();
    EXPECT_EQ(about.Shown(), 1);
    EXPECT_EQ(d.Shown(), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(item->isChecked());
    // The cleared reminder is saved as "0" under the price program's own section. The empty result
    // for the other section shows that nothing was written there.
    EXPECT_EQ(ReadQMWinIni("Maravel Prices", "SoftwareUpdateReminder"), "0");
    EXPECT_EQ(ReadQMWinIni("Maravel", "SoftwareUpdateReminder"), "");
    SetProgramKind(ProgramKind::Transactions);
}
