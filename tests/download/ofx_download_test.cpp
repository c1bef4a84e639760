/*
 * Runs the statement download, the account list and the password change against a local test
 * server, with message boxes answered from a queue and the save dialog replaced by a canned reply.
 * Each test builds the server first, because the environment is made from its port, then queues
 * the box answers before the call that will ask for them. Results are judged from several sides:
 * the returned structure, the boxes shown, the requests the server received, the files on disk and
 * the log. Date and file name helpers are also checked directly, without a server.
 */
#include "download/ofx_download.h"

#include "download/ofx_exchange.h"
#include "engine/rows/trn_engine.h"
#include "ofx_test_env.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace mv;
using ofxtest::Env;
using ofxtest::OFXServer;

namespace {

// A complete, valid request that tests alter one field at a time. Expected values elsewhere depend
// on these: the account 1111-2222 appears in the proposed file name as 2222, and the dates as
// 20231201 and 20231231.
OFXRetrieveInput Input() {
    OFXRetrieveInput in;
    in.BrokerName = "Test Broker";
    in.BrokerId = "TestBroker";
    in.UserName = "jsmith";
    in.Password = "s3cret";
    in.AcctNumbers = "1111-2222";
    in.DateFrom = "12/01/2023";
    in.DateTo = "12/31/2023";
    in.PwdChangeEnabled = true;
    return in;
}

// A Save dialog that answers with a fixed file and records what it proposed.
struct Chooser {
    // Left empty, it stands for a cancelled dialog.
    QString answer;
    QStringList proposed;
    // The returned function holds a pointer to this object, so the Chooser must outlive it. The
    // answer is read when the dialog is asked, not when the function is made, so a test can change
    // it between downloads.
    OFXSaveFileChooser Fn() {
        return [this](const QString& p) {
            proposed << p;
            return answer;
        };
    }
};

} // namespace

TEST(OFXDownload, StatementArrivesAndIsSaved) {
    OFXServer server;
    Env env(server.Port());
    // The folder stored for this broker is where the proposed file name must point.
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "PathTestBroker", env.Path("dl"));
    QDir().mkpath(env.Path("dl"));
    // Starts from a different account number, so the check for 1111-2222 below shows that the
    // download itself stored it.
    SetBrokerAcctNo("9999");
    testsupport::ScopedPrompter prompter;
    Chooser choose;
    // Differs from the name that will be proposed, so the checks can tell the user's choice from
    // the proposal.
    choose.answer = env.Path("dl/stmt.ofx");
    const OFXRetrieveResult r = RetrieveOFXStatement(env.client, Input(), choose.Fn());
    EXPECT_TRUE(r.Good) << r.Message.toStdString();
    EXPECT_EQ(choose.proposed, QStringList{env.Path("dl/TestBroker_2222_20231201_20231231.ofx")});
    EXPECT_EQ(r.FileName, env.Path("dl/stmt.ofx"));
    EXPECT_EQ(r.Message, "OFX downloaded to file:\r\n" + env.Path("dl/stmt.ofx"));
    const QByteArray saved = ofxtest::ReadBytes(r.FileName);
    EXPECT_TRUE(saved.startsWith("OFXHEADER:100\r\n"));
    EXPECT_TRUE(saved.contains("<ACCTID>1111-2222\r\n"));
    // A statement holds the household's holdings and account numbers: for its owner only.
    EXPECT_EQ(QFile::permissions(r.FileName) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    // The start date 12/01/2023 goes out as 20231201 followed by the time 180000.
    EXPECT_TRUE(server.server->requests.at(0).body.contains("<DTSTART>20231201180000\r\n"));
    EXPECT_EQ(GetBrokerAcctNo(), "1111-2222");
    // No answer was queued: success is reported through the result alone, without a box.
    EXPECT_TRUE(prompter.Boxes().empty());
    // The same broker, account and dates propose the file chosen the first time.
    choose.answer.clear();
    // The emptied answer cancels this second run. That is enough here, because the chooser records
    // the proposal before it answers.
    RetrieveOFXStatement(env.client, Input(), choose.Fn());
    EXPECT_EQ(choose.proposed.value(1), env.Path("dl/stmt.ofx"));
}

// The sign-on is refused with a status that calls for a new password. With the change right the
// user gets a single question instead of a failure box, and Yes comes back as ChangePassword; in
// both cases the download itself has not succeeded.
TEST(OFXDownload, PasswordChangeStatusAsksToChangeThePassword) {
    OFXServer server;
    server.signonCode = "15000";
    server.signonMessage = "Password must be changed";
    Env env(server.Port());
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbYes);
    Chooser choose;
    choose.answer = env.Path("stmt.ofx");
    const OFXRetrieveResult r = RetrieveOFXStatement(env.client, Input(), choose.Fn());
    EXPECT_FALSE(r.Good);
    EXPECT_TRUE(r.ChangePassword);
    EXPECT_EQ(r.StatusCode, "15000");
    // Exactly one box: the question takes the place of the ordinary failure message. This is an
    // ASSERT because the checks that follow read that box.
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt,
              "Error: 15000\r\nPassword must be changed\r\n\r\n\r\n\r\nChange Password?");
    EXPECT_EQ(prompter.LastBox().title, "Signon Data");
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbYesNoCancel);
    EXPECT_FALSE(QFile::exists(env.Path("stmt.ofx")));

    // Without the change right the same answer is an ordinary failure.
    OFXRetrieveInput in = Input();
    in.PwdChangeEnabled = false;
    prompter.Answer(vb::vbOK);
    const OFXRetrieveResult r2 = RetrieveOFXStatement(env.client, in, choose.Fn());
    EXPECT_FALSE(r2.ChangePassword);
    // The plain program title tells this failure box from the Signon Data question above.
    EXPECT_EQ(prompter.LastBox().title, ProgramTitle());
}

// Goes through five ways a download can fail, each with an existing file as the chosen target.
// Whatever the stage of the failure, the old bytes must survive and the result must name no file.
TEST(OFXDownload, FailedDownloadsLeaveThePreviousFileUntouched) {
    struct Case {
        const char* name;
        int kind; // 0 html 200, 1 html 500, 2 refused, 3 untrusted, 4 timeout
        const char* messageStart;
    } cases[] = {
        {"html page", 0, "The server's answer is not an OFX response.\r\n"},
        {"html 500", 1, "Unable to submit query to server:127.0.0.1\r\nError: 500\r\n"},
        {"refused", 2, "Unable to connect to server:127.0.0.1\r\nError: 10061\r\n"},
        {"untrusted", 3, "Unable to connect to server:127.0.0.1\r\nError: 10801\r\n"},
        {"timeout", 4, "Unable to submit query to server:127.0.0.1\r\nError: 10060\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kinds 2 and 3 fail while connecting, so the server's answer doesn't matter to them and
        // they take the ordinary OFX one.
        const OFXServer::Answer answer = c.kind == 0   ? OFXServer::Answer::HtmlPage
                                         : c.kind == 1 ? OFXServer::Answer::HtmlError500
                                         : c.kind == 4 ? OFXServer::Answer::Silent
                                                       : OFXServer::Answer::OFX;
        OFXServer server(answer);
        quint16 port = server.Port();
        // Listening on port 0 lets the system pick a free port; closing the probe leaves a port
        // number with no listener, so connecting to it is refused.
        if (c.kind == 2) {
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
            probe.close();
        }
        Env env(port, c.kind != 3);
        // The timeouts belong to the environment, which needs the port first, so the server can
        // only be given them afterwards.
        server.timeouts = &env.timeouts;
        const QString file = env.Path("previous.ofx");
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("previous statement");
        }
        testsupport::ScopedPrompter prompter;
        // An HTML page with status 200 is a successful exchange as far as HTTP goes, so only
        // Retrieve objects to it. The other kinds fail in the exchange, which shows a box of its
        // own first, making two answers.
        if (c.kind != 0) prompter.Answer(vb::vbOK); // the exchange's own box
        prompter.Answer(vb::vbOK);                  // Retrieve's failure box
        Chooser choose;
        choose.answer = file;
        const OFXRetrieveResult r = RetrieveOFXStatement(env.client, Input(), choose.Fn());
        EXPECT_FALSE(r.Good);
        EXPECT_TRUE(r.Message.startsWith(c.messageStart)) << r.Message.toStdString();
        EXPECT_TRUE(r.FileName.isEmpty());
        EXPECT_EQ(ofxtest::ReadBytes(file), "previous statement");
        EXPECT_EQ(prompter.LastBox().prompt, r.Message);
        // No answer left over proves that as many boxes appeared as were queued: one for the HTML
        // page, two for the rest.
        EXPECT_EQ(prompter.PendingAnswers(), 0u);
    }
}

// Two ways to stop before the network is used: an empty file choice, and a date that cannot exist.
// The request list is checked once at the end and covers both.
TEST(OFXDownload, CancelledSaveAndInvalidDatesSendNothing) {
    OFXServer server;
    Env env(server.Port());
    testsupport::ScopedPrompter prompter;
    Chooser choose; // answers "": cancelled
    OFXRetrieveResult r = RetrieveOFXStatement(env.client, Input(), choose.Fn());
    EXPECT_FALSE(r.Sent);
    EXPECT_TRUE(LastOFXDownload().FileName.isEmpty());
    OFXRetrieveInput in = Input();
    in.DateTo = "13/45/2023";
    prompter.Answer(vb::vbOK);
    r = RetrieveOFXStatement(env.client, in, choose.Fn());
    // The chooser would still cancel here, so this field and the box text, rather than the empty
    // request list, show that the date was what stopped the run.
    EXPECT_EQ(r.InvalidField, "Date To");
    EXPECT_EQ(prompter.LastBox().prompt, "Invalid Date To:\r\n13/45/2023");
    EXPECT_TRUE(server.server->requests.empty());
}

// The second argument is the broker's date type: 0 sends the date with 180000 appended, 1 sends
// the bare date, and 2 sends no date whatever the text says. Blank text is accepted and gives an
// empty date, while unreadable text fails under type 0.
TEST(OFXDownload, DateTypesAndFileNames) {
    QString sent;
    EXPECT_TRUE(OFXRangeDateFromText("  ", 0, sent));
    EXPECT_EQ(sent, "");
    EXPECT_TRUE(OFXRangeDateFromText("12/31/2023", 0, sent));
    EXPECT_EQ(sent, "20231231180000");
    EXPECT_TRUE(OFXRangeDateFromText("12/31/2023", 1, sent));
    EXPECT_EQ(sent, "20231231");
    EXPECT_TRUE(OFXRangeDateFromText("garbage", 2, sent));
    EXPECT_EQ(sent, "");
    EXPECT_FALSE(OFXRangeDateFromText("garbage", 0, sent));

    // Slashes, blanks, colons and asterisks are dropped but dots stay, so a part that is only ".."
    // would still name the parent folder; it becomes two underscores instead.
    EXPECT_EQ(OFXFileNamePart("../x/ 1:2*3"), "..x123");
    EXPECT_EQ(OFXFileNamePart(".."), "__");
    EXPECT_EQ(DefaultOFXFileName("CS", "12", "", "", "/tmp/dl"), "/tmp/dl/CS_12.ofx");
    // Only "etc" is left of the account, so it cannot lead out of the folder. The time is cut from
    // 20240101180000 to leave eight digits, and the folder's trailing slash is not doubled.
    EXPECT_EQ(DefaultOFXFileName("CS", "ab/../../etc", "20240101180000", "20240131", "/tmp/dl/"),
              "/tmp/dl/CS_etc_20240101_20240131.ofx");
    EXPECT_EQ(PathfromFileName("C:\\dl\\x.ofx"), "C:\\dl\\");
    EXPECT_EQ(PathfromFileName("x.ofx"), "");
}

TEST(OFXDownload, TwoAccountsSendTwoStatementRequestsAndNameTheFileAfterTheFirst) {
    OFXServer server;
    Env env(server.Port());
    // The 2 is the date type, under which no dates are sent; that is why the unreadable DateFrom
    // below does not stop the download.
    env.WriteBrokers(server.Port(), 2);
    testsupport::ScopedPrompter prompter;
    Chooser choose;
    choose.answer = env.Path("two.ofx");
    OFXRetrieveInput in = Input();
    in.AcctNumbers = "AB1, CD2";
    in.DateFrom = "garbage ignored for date type 2";
    const OFXRetrieveResult r = RetrieveOFXStatement(env.client, in, choose.Fn());
    EXPECT_TRUE(r.Good) << r.Message.toStdString();
    const QByteArray body = server.server->requests.at(0).body;
    EXPECT_EQ(body.count("<INVSTMTTRNRQ>"), 2);
    EXPECT_FALSE(body.contains("<DTSTART>"));
    // With no dates to add, the name ends right after the first account.
    EXPECT_TRUE(choose.proposed.value(0).endsWith("/TestBroker_AB1.ofx"));
}

TEST(OFXDownload, AccountListFills) {
    OFXServer server;
    Env env(server.Port());
    testsupport::ScopedPrompter prompter;
    const OFXAcctListResult r = ListOFXAcctNumbers(env.client, "Test Broker", "jsmith", "s3cret");
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    // The list begins with an empty entry, ahead of the accounts the server reported.
    EXPECT_EQ(r.Ids, (std::vector<QString>{"", "1111-2222", "3333-4444"}));
    const QByteArray log = ofxtest::ReadBytes(OFXLogPath());
    EXPECT_TRUE(log.contains("<USERPASS>XXX   <GENUSERKEY>N"));
    EXPECT_TRUE(log.contains("<ACCTID>3333-4444")); // the answer is appended
    EXPECT_FALSE(log.contains("s3cret"));
    // A blank password stops before anything is sent.
    prompter.Answer(vb::vbOK);
    EXPECT_FALSE(ListOFXAcctNumbers(env.client, "Test Broker", "jsmith", "").Ok);
    EXPECT_EQ(prompter.LastBox().prompt, "Password: cannot be blank");
}

TEST(OFXDownload, PasswordChangeRoundTrip) {
    OFXServer server;
    Env env(server.Port());
    testsupport::ScopedPrompter prompter;
    // Checks before sending: all empty, then a mismatch by letter case.
    prompter.Answer(vb::vbOK);
    OFXPinChangeResult r = ConfirmPasswordChange(env.client, "Test Broker", "jsmith", "", "", "");
    EXPECT_EQ(r.FocusBox, 0);
    EXPECT_EQ(prompter.LastBox().prompt, "Existing Password: must be entered.");
    EXPECT_EQ(prompter.LastBox().title, "Change Password");
    prompter.Answer(vb::vbOK);
    // The two entries differ only in the case of one letter, so the comparison must be case
    // sensitive. FocusBox 1 points at the new password, where 0 above meant the existing one.
    r = ConfirmPasswordChange(env.client, "Test Broker", "jsmith", "old", "New1", "new1");
    EXPECT_EQ(r.FocusBox, 1);
    // Answering No to the confirmation must end the change without a request.
    prompter.Answer(vb::vbNo);
    r = ConfirmPasswordChange(env.client, "Test Broker", "jsmith", "old", "new1", "new1");
    EXPECT_FALSE(r.Sent);
    EXPECT_TRUE(server.server->requests.empty());
    // Sent and accepted.
    prompter.Answer(vb::vbYes).Answer(vb::vbOK);
    // The markup characters in the old password would be escaped in the request, so the log checks
    // below look for "old", which escaping leaves intact.
    r = ConfirmPasswordChange(env.client, "Test Broker", "jsmith", "old<pw>", "new1", "new1");
    EXPECT_TRUE(r.Changed) << r.Message.toStdString();
    EXPECT_TRUE(GetPwdChanged());
    EXPECT_EQ(prompter.LastBox().prompt, "Password was successfully changed.\r\nUse new password.");
    const QByteArray log = ofxtest::ReadBytes(OFXLogPath());
    EXPECT_TRUE(log.contains("<NEWUSERPASS>ZZZ   </PINCHRQ>"));
    EXPECT_FALSE(log.contains("new1"));
    EXPECT_FALSE(log.contains("old"));
    EXPECT_TRUE(log.contains("<PINCHRS>"));
    // Refused by the server: the window stays with the server's code.
    server.pinChangeCode = "15502";
    // The accepted change above set this flag; clearing it lets the last check show that a refused
    // change does not set it again.
    SetPwdChanged(false);
    prompter.Answer(vb::vbOK);
    // Calls the sending step directly, without the entry checks and the confirmation, so only the
    // failure box needs an answer.
    r = SendPinChange(env.client, "Test Broker", "jsmith", "old", "new2");
    EXPECT_FALSE(r.Changed);
    EXPECT_EQ(r.Message, "Error: 15502\r\n");
    EXPECT_FALSE(GetPwdChanged());
}

TEST(OFXDownload, BlankSignonFieldsStopRetrieve) {
    OFXServer server;
    Env env(server.Port());
    testsupport::ScopedPrompter prompter;
    Chooser choose;
    choose.answer = env.Path("x.ofx");
    struct Case {
        int box;
        const char* text;
    } cases[] = {{1, "User Name: cannot be blank."},
                 {2, "Password: cannot be blank."},
                 {3, "Account Number: cannot be blank."}};
    for (const auto& c : cases) {
        OFXRetrieveInput in = Input();
        if (c.box == 1) in.UserName.clear();
        // Case 1 blanks the user name and the password together and still expects the user name
        // message: the first blank field in order is the one reported.
        if (c.box <= 2) in.Password.clear();
        if (c.box == 3) in.AcctNumbers.clear();
        prompter.Answer(vb::vbOK);
        const OFXRetrieveResult r = RetrieveOFXStatement(env.client, in, choose.Fn());
        EXPECT_EQ(r.BlankBox, c.box);
        EXPECT_EQ(prompter.LastBox().prompt, c.text);
    }
    // The fields are checked before the save dialog opens, so the user is not asked for a file in
    // vain.
    EXPECT_TRUE(choose.proposed.isEmpty());
    EXPECT_TRUE(server.server->requests.empty());
}

// Month names with two-digit years are read as this century, so 23 becomes 2023, and a day padded
// with an extra blank is accepted.
TEST(OFXDownload, MonthNameDatesAreRead) {
    QString sent;
    EXPECT_TRUE(OFXRangeDateFromText("Dec 31 23", 1, sent));
    EXPECT_EQ(sent, "20231231");
    EXPECT_TRUE(OFXRangeDateFromText("Jan  5 24", 0, sent));
    EXPECT_EQ(sent, "20240105180000");
}

TEST(OFXDownload, ServerAskingForHttpAuthenticationGetsNoCredentials) {
    OFXServer server;
    Env env(server.Port());
    // Replaces the normal answer with a 401 challenge at the moment the request comes in.
    server.server->onRequest = [&](const testnet::ReceivedRequest&) {
        server.server->status = 401;
        server.server->reason = "Unauthorized";
        server.server->extraHeaders = "WWW-Authenticate: Basic realm=\"ofx\"\r\n";
        server.server->body = "no";
    };
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    Chooser choose;
    choose.answer = env.Path("x.ofx");
    const OFXRetrieveResult r = RetrieveOFXStatement(env.client, Input(), choose.Fn());
    EXPECT_FALSE(r.Good);
    EXPECT_EQ(r.ErrorCode, 401);
    // Looks through the raw bytes received, so credentials sent in a repeated request after the
    // challenge would show up too.
    EXPECT_FALSE(server.server->rawBytes.contains("Authorization"));
    EXPECT_FALSE(QFile::exists(env.Path("x.ofx")));
}

TEST(OFXDownload, ClientFactoryTrustsTheConfiguredAuthority) {
    OFXServer server;
    Env env(server.Port());
    net::ClearTrustedCas(); // the factory reads the setting itself
    auto client = NewOFXHttpClient();
    client->SetHost("127.0.0.1");
    client->SetRemotePort(server.Port());
    testnet::ManualTimeouts t;
    client->SetTimeoutArm(t.Arm());
    EXPECT_EQ(client->Connect(), net::HttpOk);
}

// The downloads folder is shared with other copies of the program: a statement file another
// copy wrote or changed after this user chose it (while the exchange ran) is never replaced;
// the statement takes a free name beside it. A file still as the user saw it is replaced, as
// chosen.
TEST(OFXDownload, AFileAnotherCopyWroteMeanwhileIsKeptAndTheStatementTakesAFreeName) {
    // One row per state of the chosen file, before and during the exchange. A free name is found
    // by counting up from 2: with stmt.ofx changed and stmt_2.ofx taken, the statement lands in
    // stmt_3.ofx.
    struct Case {
        const char* name;
        const char* before;    // the chosen file when the user chose it (nullptr: none)
        const char* meanwhile; // what another copy writes there during the exchange (nullptr: nothing)
        bool secondTaken;      // "stmt_2.ofx" is there already
        const char* written;   // where the statement goes
    } cases[] = {
        {"unchanged file replaced", "old statement\r\n", nullptr, false, "stmt.ofx"},
        {"new file", nullptr, nullptr, false, "stmt.ofx"},
        {"file changed meanwhile", "old statement\r\n", "the other copy's statement\r\n", false, "stmt_2.ofx"},
        {"file created meanwhile", nullptr, "the other copy's statement\r\n", false, "stmt_2.ofx"},
        {"next name taken too", nullptr, "the other copy's statement\r\n", true, "stmt_3.ofx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OFXServer server;
        Env env(server.Port());
        testsupport::ScopedPrompter prompter;
        const QString chosen = env.Path("stmt.ofx");
        // A failed ASSERT returns only from this lambda; the test body goes on.
        const auto put = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        if (c.before) put(chosen, c.before);
        if (c.secondTaken) put(env.Path("stmt_2.ofx"), "a third statement\r\n");
        // The progress line "Submit request" comes after the user has chosen and before the
        // statement is saved, so writing the file here plays the other copy at work in between.
        SetOFXProgressSink([&](const QString& line) {
            if (c.meanwhile && line == "Submit request") put(chosen, c.meanwhile);
        });
        Chooser choose;
        choose.answer = chosen;
        const OFXRetrieveResult r = RetrieveOFXStatement(env.client, Input(), choose.Fn());
        // The sink refers to variables of this loop pass, so it has to be removed before they go
        // away.
        SetOFXProgressSink(nullptr);
        EXPECT_TRUE(r.Good) << r.Message.toStdString();
        const QString written = env.Path(c.written);
        EXPECT_EQ(r.FileName.toStdString(), written.toStdString());
        EXPECT_TRUE(r.Message.endsWith("OFX downloaded to file:\r\n" + written)) << r.Message.toStdString();
        EXPECT_TRUE(ofxtest::ReadBytes(written).startsWith("OFXHEADER:100\r\n"));
        if (c.meanwhile) {
            EXPECT_EQ(ofxtest::ReadBytes(chosen).toStdString(), c.meanwhile);
            EXPECT_TRUE(r.Message.contains(chosen + "\r\n")) << "the user is told of the file kept";
        }
        if (c.secondTaken) EXPECT_EQ(ofxtest::ReadBytes(env.Path("stmt_2.ofx")).toStdString(), "a third statement\r\n");
        // The next download proposes the file written; nothing is left aside.
        EXPECT_EQ(LastOFXDownload().FileName.toStdString(), written.toStdString());
        // Names beginning with a dot are listed only with the Hidden flag; without it this check
        // would pass even with a partial file left behind.
        EXPECT_EQ(QDir(env.Path("")).entryList({".*.part"}, QDir::Files | QDir::Hidden), QStringList());
    }
}
