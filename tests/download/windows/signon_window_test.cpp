// The Signon and Change Password windows, driven with keys and clicks against the loopback
// OFX server (TLS, test authority).
#include "download/ofx_download.h"
#include "download/ofx_exchange.h"
#include "download/windows/frmOFXChgPW.h"
#include "download/windows/frmOFXComm.h"
#include "download/windows/signon_windows.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "ofx_test_env.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/help_viewer.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"
#include "ui/toolkit/frmListbox.h"
#include "users/user_profiles.h"
#include "platform/grid/flex_grid.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace mv;
using dialogtest::Driver;
using ofxtest::Env;
using ofxtest::OFXServer;

namespace {

// The window's surroundings: the server, the folders, the file-selection window's broker
// label and first file label, the Save dialog and the message boxes.
struct SignonWindow : ::testing::Test {
    // The answer mode goes to the server alone, so a derived fixture changes how the server
    // replies and keeps the rest of the set-up.
    explicit SignonWindow(OFXServer::Answer answer = OFXServer::Answer::OFX) : server(answer), env(server.Port()) {
        // Server and clients share env's timeouts object, so a test can read afterwards whether a
        // wait was armed.
        server.timeouts = &env.timeouts;
        // The lambda captures this fixture and is stored outside it, so the destructor has to take
        // it out again.
        frmOFXComm::SetClientFactory([this] {
            auto client = std::make_unique<net::HttpClient>();
            client->SetTimeoutArm(env.timeouts.Arm());
            // The loopback server's certificate comes from the test authority, so a client without
            // these extra authorities would refuse the TLS connection.
            for (const auto& ca : net::ExtraTrustedCas())
                client->AddTrustedCa(ca);
            return client;
        });
        auto& h = TrnEngineHooks();
        h.fileWindowBroker = [] { return QStringLiteral("Test Broker"); };
        // Stands in for the file window: it records each path handed over, so an empty handedBack
        // means that Retrieve delivered nothing.
        h.setFileWindowFile = [this](const QString& path) { handedBack << path; };
        SetBrokerAcctNo("1111-2222");
        chooser.Install();
    }
    ~SignonWindow() override {
        // The factory and the hooks are global and point into this fixture. Left in place, they
        // would be called on a destroyed object by the next test.
        frmOFXComm::SetClientFactory(nullptr);
        ResetTrnEngineHooks();
    }
    // Sends real key events to the box, so its key handling runs, which setText would bypass.
    static void Type(QWidget* box, const QString& text) {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Fills the setup frame and confirms it.
    static void SetUp(frmOFXComm& w, bool remember) {
        Type(w.txtOFXComm[1], "jsmith");
        Type(w.txtOFXComm[2], "s3cret");
        // One flag sets both check boxes. With true, a later window opens straight on the data
        // view; with false, nothing is asked to be remembered.
        w.chkOFXComm[1]->setChecked(remember);
        w.chkOFXComm[2]->setChecked(remember);
        // Confirming switches to the data view if both boxes are filled; a blank one brings up a
        // message and the setup view stays.
        Click(w.cmdOFXComm[1]);
    }

    // Must stay above env: members are built in the order of their declaration, and env's
    // constructor takes server.Port().
    OFXServer server;
    Env env;
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
    QStringList handedBack;
};

// The same surroundings with a server that never answers, for the path that ends in a time-out.
struct SilentSignonWindow : SignonWindow {
    SilentSignonWindow() : SignonWindow(OFXServer::Answer::Silent) {}
};

} // namespace

// Follows a download from end to end: sign-on entries, dates, Save dialog, request, file on disk,
// path handed to the file window. A second window then shows what was remembered.
TEST_F(SignonWindow, RetrieveWritesTheStatementAndHandsItToTheFileWindow) {
    const QString file = env.Path("stmt.ofx");
    {
        // The inner block destroys this window before the second one opens, so the values found
        // there cannot come from a living window.
        frmOFXComm w;
        w.show();
        // Nothing remembered yet: the setup frame, the account number of the statement.
        EXPECT_EQ(w.windowTitle(), "Signon Setup");
        EXPECT_EQ(w.lblBroker->text(), "Test Broker");
        EXPECT_TRUE(w.fraSignonSetup->isVisible());
        EXPECT_FALSE(w.fraSignonData->isVisible());
        EXPECT_EQ(w.txtOFXComm3->toPlainText(), "1111-2222");
        // On a desktop that does not activate the window no widget has the focus at all, and that
        // is accepted too.
        EXPECT_TRUE(w.txtOFXComm[1]->hasFocus() || !QApplication::focusWidget());
        SetUp(w, true);
        EXPECT_EQ(w.windowTitle(), "Signon Data");
        EXPECT_TRUE(w.fraSignonData->isVisible());
        EXPECT_EQ(w.lblSignon[1]->text(), "jsmith");
        EXPECT_EQ(w.lblSignon[2]->text(), "******");
        EXPECT_EQ(w.lblSignon[3]->text(), "1111-2222");
        w.txtOFXComm[4]->setText("12/01/2023");
        w.txtOFXComm[5]->setText("12/31/2023");
        // The answer is queued before the click, because the Save dialog is asked for while the
        // click is being handled.
        chooser.SaveFile(file);
        Click(w.cmdOFXComm[7]);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Accepted);
        ASSERT_EQ(chooser.Records().size(), 1u);
        const auto& asked = chooser.Records()[0].file;
        EXPECT_EQ(asked.title, "Download Statement to OFX File");
        EXPECT_EQ(asked.filter, "OFX Files (*.ofx)|*.ofx|All Files (*.*)|*.*");
        // The suggested name joins TestBroker, the last four digits of the account number and both
        // dates turned round: 1111-2222 gives 2222, and 12/01/2023 gives 20231201.
        EXPECT_TRUE(asked.fileName.endsWith("/TestBroker_2222_20231201_20231231.ofx"));
        EXPECT_EQ(asked.defaultExt, "ofx");
        EXPECT_EQ(asked.helpContext, 90103);
        EXPECT_FALSE(asked.confirmOverwrite);
        EXPECT_TRUE(w.txtOutput->toPlainText().contains("OFX downloaded to file:\n" + file));
    }
    // Exactly one path, and the same one that the Save dialog returned.
    EXPECT_EQ(handedBack, QStringList{file});
    EXPECT_TRUE(ofxtest::ReadBytes(file).contains("<ACCTID>1111-2222\r\n"));
    ASSERT_EQ(server.server->requests.size(), 1u);
    // The start date typed as 12/01/2023 travels as 20231201 followed by a time of day.
    EXPECT_TRUE(server.server->requests[0].body.contains("<DTSTART>20231201180000"));
    EXPECT_TRUE(prompter.Boxes().empty());

    // Remembered: the next opening shows the data with the dates of the last one, and Retrieve
    // has the focus.
    frmOFXComm again;
    again.show();
    EXPECT_EQ(again.windowTitle(), "Signon Data");
    EXPECT_EQ(again.txtOFXComm[2]->text(), "s3cret");
    EXPECT_EQ(again.txtOFXComm[4]->text(), "12/01/2023");
    // A window's focusWidget() names its focus child even while the window is inactive, so this
    // check needs no alternative as hasFocus() did above.
    EXPECT_EQ(again.focusWidget(), again.cmdOFXComm[7]);
}

// The Save dialog comes before the request, so cancelling it leaves the server without any request
// and the window ready for another try.
TEST_F(SignonWindow, CancelledSaveSendsNothingAndKeepsTheWindow) {
    frmOFXComm w;
    w.show();
    SetUp(w, false);
    // No file name stands for the Cancel button.
    chooser.SaveFile(std::nullopt);
    Click(w.cmdOFXComm[7]);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.cmdOFXComm[7]->isEnabled());
    EXPECT_TRUE(server.server->requests.empty());
    EXPECT_TRUE(handedBack.isEmpty());
    EXPECT_TRUE(LastOFXDownload().FileName.isEmpty());
}

TEST_F(SignonWindow, BlankEntriesStopInTheSetupFrame) {
    frmOFXComm w;
    w.show();
    Type(w.txtOFXComm[1], "jsmith");
    // The box opens inside the click, so its answer has to be waiting beforehand; the same holds
    // for the two checks below.
    prompter.Answer(vb::vbOK);
    Click(w.cmdOFXComm[1]);
    EXPECT_EQ(prompter.LastBox().prompt, "Password: cannot be blank.");
    EXPECT_EQ(w.windowTitle(), "Signon Setup");
    EXPECT_EQ(w.focusWidget(), w.txtOFXComm[2]);
    // The account list asks for the password too, before anything is sent.
    prompter.Answer(vb::vbOK);
    Click(w.cmdOFXComm[5]);
    // This text has no full stop at its end, unlike the one from confirming the setup. The
    // comparison is exact, so the two must not be merged.
    EXPECT_EQ(prompter.LastBox().prompt, "Password: cannot be blank");
    EXPECT_TRUE(server.server->requests.empty());
    // The password change needs a user name.
    w.txtOFXComm[1]->clear();
    prompter.Answer(vb::vbOK);
    Click(w.cmdOFXComm[4]);
    EXPECT_EQ(prompter.LastBox().prompt, "Must enter User Name before changing password.");
    EXPECT_EQ(w.focusWidget(), w.txtOFXComm[1]);
}

// The numbers come from an account request to the server, and the choice in the list replaces the
// 1111-2222 that the box started with.
TEST_F(SignonWindow, ListAccountNumbersFillsTheBox) {
    frmOFXComm w;
    w.show();
    Type(w.txtOFXComm[1], "jsmith");
    Type(w.txtOFXComm[2], "s3cret");
    Driver<frmListbox> list;
    QStringList shown;
    // The list opens during the click further down, so its handler is registered first and works
    // the list while that click is still running.
    list.Then([&](frmListbox* box) {
        EXPECT_EQ(box->windowTitle(), "Select Account Number");
        for (int i = 0; i < box->lstListBox->count(); ++i)
            shown << box->lstListBox->item(i)->text();
        // The list starts on row 0, so one Down reaches row 1, 3333-4444, and Return takes it.
        EXPECT_EQ(box->lstListBox->currentRow(), 0);
        QTest::keyClick(box->lstListBox, Qt::Key_Down);
        QTest::keyClick(box->lstListBox, Qt::Key_Return);
    });
    Click(w.cmdOFXComm[5]);
    EXPECT_EQ(shown, (QStringList{"1111-2222", "3333-4444"}));
    EXPECT_EQ(w.txtOFXComm3->toPlainText(), "3333-4444");
    EXPECT_TRUE(w.cmdOFXComm[5]->isEnabled());
    ASSERT_EQ(server.server->requests.size(), 1u);
    EXPECT_TRUE(server.server->requests[0].body.contains("<ACCTINFORQ>"));
}

// A statement request is refused with 15000, the user agrees to change the password, and the
// change succeeds. The window then goes back to its setup view for the new password instead of
// repeating the download.
TEST_F(SignonWindow, Code15000LeadsToThePasswordChangeWhichEmptiesThePasswordBox) {
    server.signonCode = "15000";
    server.signonMessage = "Password must be changed";
    frmOFXComm w;
    w.show();
    SetUp(w, false);
    chooser.SaveFile(env.Path("stmt.ofx"));
    prompter.Answer(vb::vbYes);                     // Change Password?
    prompter.Answer(vb::vbYes).Answer(vb::vbOK);    // Do you want to change...? / changed
    Driver<frmOFXChgPW> change;
    change.Then([&](frmOFXChgPW* c) {
        // The refusal has already been received at this point. The server must accept the sign-on
        // from here on, or the password change would be refused as well.
        server.signonCode = "0";
        server.signonMessage = "SUCCESS";
        EXPECT_EQ(c->lblUserName[1]->text(), "jsmith");
        EXPECT_EQ(c->lblBrokerid[1]->text(), "Test Broker");
        Type(c->txtChgPW[0], "s3cret");
        QTest::keyClick(c->txtChgPW[0], Qt::Key_Return); // Enter moves on
        EXPECT_EQ(c->focusWidget(), c->txtChgPW[1]);
        // These keys go straight to the box without setting the focus, as the Enter above has
        // already moved it there.
        QTest::keyClicks(c->txtChgPW[1], "n3w");
        QTest::keyClick(c->txtChgPW[1], Qt::Key_Down);
        QTest::keyClicks(c->txtChgPW[2], "n3w");
        Click(c->cmdChgPw[0]);
    });
    Click(w.cmdOFXComm[7]);
    EXPECT_EQ(change.Shown(), 1);
    ASSERT_GE(prompter.Boxes().size(), 3u);
    EXPECT_EQ(prompter.Boxes()[0].prompt,
              "Error: 15000\r\nPassword must be changed\r\n\r\n\r\n\r\nChange Password?");
    EXPECT_EQ(prompter.Boxes()[0].title, "Signon Data");
    EXPECT_EQ(prompter.LastBox().prompt, "Password was successfully changed.\r\nUse new password.");
    EXPECT_TRUE(w.isVisible());
    // The old password is no longer valid, so it is emptied and the focus waits in its box.
    EXPECT_TRUE(w.txtOFXComm[2]->text().isEmpty());
    EXPECT_EQ(w.windowTitle(), "Signon Setup");
    EXPECT_EQ(w.focusWidget(), w.txtOFXComm[2]);
    EXPECT_TRUE(handedBack.isEmpty());
    // The file name was chosen before the refusal, but a refused download must not leave a file
    // behind.
    EXPECT_FALSE(QFile::exists(env.Path("stmt.ofx")));
    // One refused statement request and one password change; a third would mean that the download
    // was repeated unasked.
    ASSERT_EQ(server.server->requests.size(), 2u);
    EXPECT_TRUE(server.server->requests[1].body.contains("<NEWUSERPASS>n3w"));
}

// Opens the window on its own, with env's client passed in, so neither the Signon window nor its
// client factory takes part.
TEST_F(SignonWindow, ChangePasswordWindowChecksBeforeSendingAndStaysOnARefusal) {
    net::HttpClient& client = env.client;
    frmOFXChgPW c(client);
    c.lblUserName[1]->setText("jsmith");
    c.lblBrokerid[1]->setText("Test Broker");
    c.show();
    struct Case {
        const char* existing;
        const char* fresh;
        const char* again;
        int answer; // to the question, 0 when none is asked
        const char* box;
        // Index of the box that must have the focus afterwards; -1 leaves the focus unchecked.
        int focus;
    } cases[] = {
        {"", "", "", 0, "Existing Password: must be entered.", 0},
        {"old", "", "x", 0, "New Password: must be entered.", 1},
        {"old", "New1", "new1", 0, "New passwords are not the same.\r\n\r\nRe-enter new passwords.", 1},
        {"old", "new1", "new1", vb::vbNo, "Do you want to change password?", -1},
    };
    // The cases share one window, so each fills all three boxes. New1 against new1 shows that case
    // counts. The last case leaves old, new1, new1 in place, and the refusal test below sends just
    // those.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.box);
        c.txtChgPW[0]->setText(k.existing);
        c.txtChgPW[1]->setText(k.fresh);
        c.txtChgPW[2]->setText(k.again);
        // A case without a question still shows a message box, which is closed with OK.
        prompter.Answer(k.answer ? k.answer : vb::vbOK);
        Click(c.cmdChgPw[0]);
        EXPECT_EQ(prompter.LastBox().prompt, k.box);
        EXPECT_EQ(prompter.LastBox().title, "Change Password");
        if (k.focus >= 0) {
            EXPECT_EQ(c.focusWidget(), c.txtChgPW[k.focus]);
        }
        EXPECT_TRUE(c.isVisible());
        EXPECT_EQ(c.txtChgPW[2]->text(), k.again); // nothing emptied
    }
    EXPECT_TRUE(server.server->requests.empty());
    // The server refuses: the window stays with its entries and the flag stays false.
    server.pinChangeCode = "15502";
    // Yes goes to the question, OK to the error box that follows the refusal.
    prompter.Answer(vb::vbYes).Answer(vb::vbOK);
    Click(c.cmdChgPw[0]);
    EXPECT_EQ(prompter.LastBox().prompt, "Error: 15502\r\n");
    EXPECT_TRUE(c.isVisible());
    EXPECT_TRUE(c.cmdChgPw[0]->isEnabled());
    EXPECT_EQ(c.txtChgPW[1]->text(), "new1");
    // This flag is what tells of a successful change, so a refusal must not set it.
    EXPECT_FALSE(GetPwdChanged());
    Click(c.cmdChgPw[1]);
    EXPECT_FALSE(c.isVisible());
}

// A time-out must cost the user nothing: the window stays usable and the file chosen as the target
// keeps its earlier contents.
TEST_F(SilentSignonWindow, SlowServerGivesAMessageAndTheWindowStaysWithTheEarlierFile) {
    const QString file = env.Path("previous.ofx");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous statement");
    }
    frmOFXComm w;
    w.show();
    SetUp(w, false);
    chooser.SaveFile(file);
    prompter.Answer(vb::vbOK).Answer(vb::vbOK); // the exchange's box, then Retrieve's
    Click(w.cmdOFXComm[7]);
    // Compares just the beginning, up to the time-out code 10060; on a mismatch the whole text is
    // printed.
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Unable to submit query to server:127.0.0.1\r\nError: 10060"))
        << prompter.LastBox().prompt.toStdString();
    // Shows that the client armed its time-out, so the failure did not come about without one.
    EXPECT_GE(env.timeouts.armed, 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.cmdOFXComm[7]->isEnabled());
    EXPECT_EQ(ofxtest::ReadBytes(file), "previous statement");
    EXPECT_TRUE(handedBack.isEmpty());
}

TEST_F(SignonWindow, BrokerWithoutPasswordChangeGreysTheButton) {
    // Has to run before the window is built, since the buttons and date boxes are checked right
    // after construction, without show().
    env.WriteBrokers(server.Port(), 2, false);
    frmOFXComm w;
    EXPECT_FALSE(w.cmdOFXComm[4]->isEnabled());
    EXPECT_TRUE(w.cmdOFXComm[6]->isEnabled());
    // Date type 2: no date range.
    EXPECT_FALSE(w.txtOFXComm[4]->isEnabled());
    EXPECT_FALSE(w.txtOFXComm[5]->isEnabled());
}

// Plus steps the date by a day, while Up and Down leave the box for its neighbours.
TEST_F(SignonWindow, DateBoxKeysStepAndMove) {
    frmOFXComm w;
    w.show();
    SetUp(w, false);
    w.txtOFXComm[4]->setText("Dec 31 23");
    w.txtOFXComm[4]->setFocus();
    QTest::keyClick(w.txtOFXComm[4], '+');
    // One day past Dec 31 23 carries into the month and the year. The text keeps its form, with a
    // one-digit day padded by a space.
    EXPECT_EQ(w.txtOFXComm[4]->text(), "Jan  1 24");
    QTest::keyClick(w.txtOFXComm[4], Qt::Key_Down);
    EXPECT_EQ(w.focusWidget(), w.txtOFXComm[5]);
    QTest::keyClick(w.txtOFXComm[5], Qt::Key_Down);
    EXPECT_EQ(w.focusWidget(), w.cmdOFXComm[7]);
    w.txtOFXComm[4]->setFocus();
    QTest::keyClick(w.txtOFXComm[4], Qt::Key_Up);
    // Up from the first date box reaches the Change Sign On button above it.
    EXPECT_EQ(w.focusWidget(), w.cmdOFXComm[6]);
}

// Tab runs down each view in the order of its boxes: the setup view's boxes with their check
// boxes, then its buttons; the data view's Change Sign On, the dates, then its buttons.
TEST_F(SignonWindow, TabRunsThroughEachViewInOrder) {
    frmOFXComm w;
    w.show();
    // Each Tab goes to the widget that has the focus at that moment, so one wrong stop also shifts
    // the later ones; the first failing index is the one to look at.
    auto tabFrom = [&w](QWidget* first, const std::vector<QWidget*>& expected) {
        first->setFocus();
        ASSERT_EQ(w.focusWidget(), first);
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(w.focusWidget(), expected[i]);
        }
    };
    ASSERT_TRUE(w.fraSignonSetup->isVisible());
    tabFrom(w.txtOFXComm[1], {w.chkOFXComm[1], w.txtOFXComm[2], w.chkOFXComm[2], w.cmdOFXComm[4], w.txtOFXComm3,
                              w.cmdOFXComm[5], w.cmdOFXComm[1], w.cmdOFXComm[2], w.cmdOFXComm[3]});
    // Besides confirming, this swaps the views, so the second run starts from the data view's
    // first button.
    SetUp(w, false);
    ASSERT_TRUE(w.fraSignonData->isVisible());
    tabFrom(w.cmdOFXComm[6], {w.txtOFXComm[4], w.txtOFXComm[5], w.cmdOFXComm[7], w.cmdOFXComm[8], w.cmdOFXComm[9]});
}

// F1 on either window asks for its help page; Enter, with no default button, presses nothing.
TEST_F(SignonWindow, HelpKeyAndEnterOnBothWindows) {
    desk::RecordingHelpViewer help;
    help.Install();
    frmOFXComm w;
    w.show();
    frmOFXChgPW c(env.client);
    c.show();
    const struct {
        // The Signon window's topic is taken from its current title, which here is that of the
        // setup view.
        QWidget* window;
        QString topic;
    } cases[] = {{&w, w.windowTitle()}, {&c, QStringLiteral("Change Password")}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.topic.toStdString());
        // Both windows share one recorder, so the count is compared with its value before the key,
        // not with a fixed number.
        const size_t before = help.Requests().size();
        QTest::keyClick(k.window, Qt::Key_F1);
        ASSERT_EQ(help.Requests().size(), before + 1);
        EXPECT_EQ(help.Requests().back().text, k.topic);
        // Sent to the window itself, where a dialog would press its default button if it had one.
        // Neither key may close the window, ask for help or send a request.
        QTest::keyClick(k.window, Qt::Key_Return);
        QTest::keyClick(k.window, Qt::Key_Enter);
        EXPECT_TRUE(k.window->isVisible());
        EXPECT_EQ(help.Requests().size(), before + 1);
    }
    EXPECT_TRUE(server.server->requests.empty());
    EXPECT_TRUE(handedBack.isEmpty());
}

TEST_F(SignonWindow, TheEnginesShowSignonOpensTheWindowModally) {
    InstallSignonWindowHooks();
    Driver<frmOFXComm> d;
    // ShowSignon does not return while the window is open, so the handler that closes it has to be
    // registered first.
    d.Then([](frmOFXComm* w) {
        EXPECT_EQ(w->lblBroker->text(), "Test Broker");
        Click(w->cmdOFXComm[2]);
    });
    ShowSignon();
    EXPECT_EQ(d.Shown(), 1);
    // The broker's id is written without the space that its label shows.
    EXPECT_EQ(SelectedBrokerId(), "TestBroker");
}

TEST_F(SignonWindow, WithoutTheProgramsChangeRightTheSignOnCannotBeChanged) {
    // The profiles are created from this file, so it must be in the test's folder before
    // CreateUserProfiles runs.
    ASSERT_TRUE(QFile::copy(QString(MARAVEL_SOURCE_DIR) + "/src/users/Userprofile.ini", env.Path("Userprofile.ini")));
    SetAdminPassword("Boss");
    ASSERT_TRUE(CreateUserProfiles());
    SetCurUser("ADMIN", 3);
    vb::FlexGrid& g = PermissionGrid();
    // Takes the change right from the current user alone: in rows whose column 2 holds the program
    // right's id, that user's change column is unchecked.
    for (int r = 4; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 2).trimmed().toLong() == ProgramRightId())
            g.SetCellChecked(r, int(CurUserChangeCol()), vb::flexUnchecked);
    // Drops the boxes recorded while the profiles were set up.
    prompter.Clear();
    frmOFXComm w;
    EXPECT_FALSE(w.cmdOFXComm[4]->isEnabled());
    // Change Sign On is greyed as well here, whereas a broker without password change greys the
    // password button and leaves this one enabled.
    EXPECT_FALSE(w.cmdOFXComm[6]->isEnabled());
    // The profiles are global; without this, later tests would run with the right still taken
    // away.
    ResetUserProfiles();
}
