/*
 * Checks how an OFX statement request is sent, logged and answered, from line-end repair and text
 * files up to whole exchanges with a fake server on this machine. Most exchange tests start an
 * OFXServer, build an Env on its port, queue answers for the message boxes they expect, and then
 * go through Send with the request from Stmt. What comes back is judged by four results: response,
 * error code, message and status. Progress text, event text, log folder and answer limit are
 * reached through free functions rather than the client, so a test that changes such a setting has
 * to think of the tests after it.
 */
#include "download/ofx_exchange.h"

#include "download/ofx_download.h"
#include "download/ofx_status.h"
#include "ofx_test_env.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/vb_clock.h"
#include "shell/globals.h"
#include "support/groups_to_give.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mv;
using ofxtest::Env;
using ofxtest::OFXServer;

namespace {

// errorCode starts at -1, a value no test expects, so an expected 0 proves that the exchange
// really wrote it.
struct Outputs {
    QString response;
    long errorCode = -1;
    QString message;
    QString status;
};

// Collects the four by-reference results of SendOFXRequest in one value. The host is fixed to the
// loopback address, which is why the expected messages name 127.0.0.1.
Outputs Send(Env& env, quint16 port, const OFXRequest& request) {
    Outputs o;
    SendOFXRequest(env.client, "127.0.0.1", "/cgi/ofx", port, "jsmith", "s3cret", request, o.response,
                   o.errorCode, o.message, o.status);
    return o;
}

// The account number given here is the one the statement exchange test looks for in the answer.
OFXRequest Stmt() {
    return BuildOFXStmtRequest("jsmith", "s3cret", "test.example", {"1111-2222"}, "", "", "", "", "");
}

} // namespace

TEST(NormalizeLineEnds, Cases) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"A\nB", "A\nB"},               // a lone LF as the second character stays
        {"AB\nC", "AB\r\nC"},           // further on it becomes CR LF
        {"AB\rC", "AB\r\nC"},           // a lone CR gets its LF
        {"AB\r", "AB\r\n"},             // a trailing CR too
        {"\nAB", "\r\nAB"},             // a leading LF gets its CR
        {"AB\r\nC\r\n", "AB\r\nC\r\n"}, // pairs stay single
        {"AB\n\nC", "AB\r\n\r\nC"},
        {"AB\r\rC\n", "AB\r\n\r\nC\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeLineEnds(c.in), QString(c.out)) << c.in;
}

TEST(OFXExchange, ProgressBoxKeepsTheNewestLines) {
    QString box;
    AppendTextBoxLine("one", box, 12);
    AppendTextBoxLine("two", box, 12);
    EXPECT_EQ(box, "one\r\ntwo");
    // "one", CR LF and "two" take 8 characters; CR LF and "three" would add 7 and make 15, over
    // the limit of 12. Older text has to go from the front while the new line stays whole.
    AppendTextBoxLine("three", box, 12);
    EXPECT_LE(box.size(), 12);
    EXPECT_TRUE(box.endsWith("\r\nthree"));
}

TEST(OFXExchange, TextFilesAreWrittenWholeAndTheLogIsOwnerOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ofxreg.log");
    // The two UTF-8 bytes C3 A9 are one character, which must reach the file as the single cp1252
    // byte E9, followed by a CR LF that the caller did not pass.
    ASSERT_EQ(WriteTextFile(path, QString::fromUtf8("r\xC3\xA9q"), nullptr, true), 0);
    EXPECT_EQ(ofxtest::ReadBytes(path), QByteArray("r\xE9q\r\n"));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup), 0);
    ASSERT_EQ(AppendTextFile(path, "answer"), 0);
    EXPECT_EQ(ofxtest::ReadBytes(path), QByteArray("r\xE9q\r\nanswer\r\n"));
    // Checked again because appending must not widen the permissions set when the file was first
    // written.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    QString description;
    // The folder "missing" does not exist, so the write returns 75 and fills in the description
    // instead of creating the folder.
    EXPECT_EQ(WriteTextFile(dir.filePath("missing/x.ofx"), "x", &description), 75);
    EXPECT_FALSE(description.isEmpty());
}

// A downloaded statement holds the household's rows: in a folder the household's group shares
// (setgid or not) every member opens it; elsewhere it is its owner's only.
TEST(OFXExchange, ADownloadedStatementIsTheHouseholdsInItsFolder) {
    // An ordinary account can give a folder only to a group it belongs to, so without a second
    // group there is nothing to test.
    const std::vector<gid_t> groups = testsupport::GroupsToGive(1);
    if (groups.empty()) GTEST_SKIP() << "this account is in no group but its own";
    const gid_t household = groups.front();
    QTemporaryDir dir;
    // The first two modes let the group write and differ only in the setgid bit; 0755 gives the
    // group no write access and stands for a folder that is not shared.
    for (const mode_t mode : {mode_t(02770), mode_t(0770), mode_t(0755)}) {
        SCOPED_TRACE(mode);
        const QString folder = dir.filePath(QString::number(mode, 8));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QByteArray f = QFile::encodeName(folder);
        // A user id of -1 leaves the owner as it is and changes the group alone.
        ASSERT_EQ(::chown(f.constData(), uid_t(-1), household), 0);
        // The mode is set outright because the one mkpath gives depends on the umask.
        ASSERT_EQ(::chmod(f.constData(), mode), 0);
        const QString path = folder + "/OFX_2222_20260301.ofx";
        ASSERT_EQ(WriteTextFile(path, "OFXHEADER:100", nullptr, true), 0);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Group write permission on the folder decides the case: 02770 and 0770 expect a file of
        // mode 0660 in the household's group, 0755 expects 0600 in the process's own group. In the
        // 0770 folder Linux would normally give a new file the process's group, so the writer has
        // to set the group itself.
        const bool shared = mode & S_IWGRP;
        EXPECT_EQ(st.st_mode & 0777, shared ? 0660u : 0600u);
        EXPECT_EQ(st.st_gid, shared ? household : ::getegid());
    }
}

TEST(OFXExchange, StatementExchangeSendsHeadersLogsMaskedAndReadsStatus) {
    OFXServer server;
    Env env(server.Port());
    vb::FakeClock clock(QDateTime(QDate(2024, 1, 15), QTime(9, 30, 5)));
    testsupport::ScopedPrompter prompter;
    const OFXRequest request = Stmt();
    const Outputs o = Send(env, server.Port(), request);
    EXPECT_EQ(o.errorCode, 0);
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(o.status, "0");
    EXPECT_TRUE(o.response.contains("<ACCTID>1111-2222\r\n"));
    // The pattern finds an LF that follows anything but a CR, so no match means that the answer's
    // line ends were normalized.
    EXPECT_FALSE(o.response.contains(QRegularExpression("[^\r]\n")));

    ASSERT_EQ(server.server->requests.size(), 1u);
    const auto& req = server.server->requests[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/cgi/ofx");
    EXPECT_EQ(req.headers.value("user-agent"), "QWIN");
    EXPECT_EQ(req.headers.value("content-type"), "application/x-ofx");
    EXPECT_EQ(req.headers.value("content-length").toLongLong(), request.Body().size());
    // A user and password are passed to the call, yet they must not turn into an HTTP login
    // header. The raw bytes are searched as well as the parsed headers.
    EXPECT_FALSE(req.headers.contains("authorization"));
    EXPECT_EQ(req.body, request.Body());
    EXPECT_FALSE(server.server->rawBytes.contains("Authorization"));

    const QByteArray log = ofxtest::ReadBytes(OFXLogPath());
    // The log holds the request's LogText, not the Body that was sent; that separate text is what
    // keeps the password out of the file.
    EXPECT_EQ(log, vb::ToCp1252(request.LogText + "\r\n"));
    EXPECT_FALSE(log.contains("s3cret"));
    EXPECT_EQ(QFileInfo(OFXLogPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(OFXProgressText(), "Connecting to server...\r\nConnected to 127.0.0.1\r\nSubmit request\r\n"
                                 "Sucessful query to server:127.0.0.1\r\nDisconnected");
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST(OFXExchange, ServerErrorCodesGoToTheMessageAndTheLastCodeWins) {
    OFXServer server;
    server.signonCode = "15000";
    server.signonMessage = "Password expired";
    Env env(server.Port());
    testsupport::ScopedPrompter prompter;
    const Outputs o = Send(env, server.Port(), Stmt());
    // errorCode tells only how the transport went. A refusal by the bank arrives in a good HTTP
    // answer, so it stays 0 while status and message carry the 15000.
    EXPECT_EQ(o.errorCode, 0);
    EXPECT_EQ(o.message, "Error: 15000\r\nPassword expired\r\n");
    EXPECT_EQ(o.status, "15000");
}

TEST(OFXExchange, FailuresEndWithTheirMessages) {
    struct Case {
        const char* name;
        OFXServer::Answer answer;
        bool trust;
        long code;
        // Only the start is compared, since the failures with an error code go on with event text
        // that varies.
        const char* messageStart;
    } cases[] = {
        {"html page", OFXServer::Answer::HtmlPage, true, 0,
         "The server's answer is not an OFX response.\r\n"},
        {"html 500", OFXServer::Answer::HtmlError500, true, 500,
         "Unable to submit query to server:127.0.0.1\r\nError: 500\r\n"},
        {"empty", OFXServer::Answer::Empty, true, 0, "Nothing received from request.\r\n"},
        {"untrusted", OFXServer::Answer::OFX, false, net::HttpErrUntrusted,
         "Unable to connect to server:127.0.0.1\r\nError: 10801\r\n"},
        {"timeout", OFXServer::Answer::Silent, true, net::HttpErrTimedOut,
         "Unable to submit query to server:127.0.0.1\r\nError: 10060\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OFXServer server(c.answer);
        Env env(server.Port(), c.trust);
        server.timeouts = &env.timeouts;
        testsupport::ScopedPrompter prompter;
        // A nonzero error code also means a message box. The HTML page and the empty answer arrive
        // without a transport error, so they are reported through the message alone.
        const bool boxed = c.code != 0;
        // The answer is queued before Send because the box comes up during that call.
        if (boxed) prompter.Answer(vb::vbOK);
        Outputs o;
        o.status = "";
        o = Send(env, server.Port(), Stmt());
        EXPECT_EQ(o.errorCode, c.code);
        EXPECT_TRUE(o.message.startsWith(c.messageStart)) << o.message.toStdString();
        EXPECT_EQ(o.status, "");
        if (boxed) {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_EQ(prompter.LastBox().prompt, o.message);
            EXPECT_EQ(prompter.LastBox().title, ProgramTitle());
            EXPECT_EQ(prompter.LastBox().icon(), vb::MsgIcon::Warning);
            EXPECT_FALSE(o.message.endsWith("\r\n")); // the event text follows
        }
    }
}

TEST(OFXExchange, RefusedConnectionKeepsTheLastEventText) {
    // Listening on port 0 lets the system pick a free port. The number is read before close(),
    // which resets it; afterwards nothing listens there and a connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    Env env(port);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    const Outputs o = Send(env, port, Stmt());
    EXPECT_EQ(o.errorCode, net::HttpErrRefused);
    EXPECT_TRUE(o.message.startsWith("Unable to connect to server:127.0.0.1\r\nError: 10061\r\n"));
    EXPECT_EQ(GetHttpEventText(), env.client.LastEventText());
    EXPECT_TRUE(o.message.endsWith(GetHttpEventText()));
    EXPECT_FALSE(QFile::exists(OFXLogPath())); // nothing was sent, nothing logged
}

TEST(OFXExchange, AnswerWithoutSignonCodeIsAFailure) {
    OFXServer server;
    Env env(server.Port());
    // The body is replaced when the request comes in. Its only CODE stands in the investment
    // message set, so a 0 there must not be taken for a successful sign-on: status stays empty.
    server.server->onRequest = [&](const testnet::ReceivedRequest&) {
        server.server->body =
            "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX>\r\n<INVSTMTMSGSRSV1>\r\n<CODE>0\r\n</OFX>";
    };
    testsupport::ScopedPrompter prompter;
    const Outputs o = Send(env, server.Port(), Stmt());
    EXPECT_EQ(o.message, "The server's answer holds no sign-on status.\r\n");
    EXPECT_EQ(o.status, "");
}

TEST(OFXExchange, UnwritableLogIsReportedAndTheRequestStillGoes) {
    OFXServer server;
    Env env(server.Port());
    // A folder that cannot be made: its parent is a file.
    {
        QFile blocker(env.Path("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    SetOFXLogFolder(env.Path("blocker/logs"));
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    const Outputs o = Send(env, server.Port(), Stmt());
    // A status of 0 and one received request show that the exchange went on after the log error
    // was acknowledged.
    EXPECT_EQ(o.status, "0");
    EXPECT_EQ(server.server->requests.size(), 1u);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const QString box = prompter.LastBox().prompt;
    EXPECT_TRUE(box.startsWith("Error:  75\r\n")) << box.toStdString();
    EXPECT_TRUE(box.contains("\r\nWriting File:\r\n"));
    EXPECT_TRUE(
        box.contains("OFX request not written to log file.\r\n\r\nUser may not have permission to write to "
                     "this folder or file.\r\nChange permssion for user to write to this folder or file."));
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbOKOnly);
}

TEST(OFXExchange, DefaultPortIsLeftAndExplicitPortsAreSet) {
    net::HttpClient client;
    QString r, m, s;
    long e = 0;
    testsupport::ScopedPrompter prompter;
    testnet::ManualTimeouts t;
    client.SetTimeoutArm(t.Arm());
    // Starting from 446 makes both outcomes visible: a refused request leaves the port alone, and
    // a request with port 0 moves it to 443.
    client.SetRemotePort(446);
    // An invalid request is refused before anything is set or sent.
    OFXRequest bad;
    bad.Error = "x";
    SendOFXRequest(client, "h.invalid", "/p", 0, "u", "p", bad, r, e, m, s);
    EXPECT_EQ(client.RemotePort(), 446);
    prompter.Answer(vb::vbOK);
    // With an empty host the call ends in a box, but the port and the secure setting are already
    // in place by then and can be checked without a server.
    SendOFXRequest(client, "", "/p", 0, "u", "p", Stmt(), r, e, m, s);
    EXPECT_EQ(client.RemotePort(), 443);
    EXPECT_TRUE(client.Secure());
    prompter.Answer(vb::vbOK);
    SendOFXRequest(client, "", "/p", 446, "u", "p", Stmt(), r, e, m, s);
    EXPECT_EQ(client.RemotePort(), 446);
}

TEST(OFXExchange, AHugeAnswerIsRefusedAndNothingIsKept) {
    OFXServer server;
    Env env(server.Port());
    // The limit becomes 65,536 bytes against an announced 536,870,912. As the body never comes,
    // the refusal has to rest on the announced length.
    SetOFXMaxAnswerBytes(64 * 1024);
    server.server->announcedLength = qint64(512) * 1024 * 1024; // 512 MB announced, never sent
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    const Outputs o = Send(env, server.Port(), Stmt());
    EXPECT_EQ(o.errorCode, net::HttpErrTooLarge);
    EXPECT_TRUE(o.message.startsWith("Unable to submit query to server:127.0.0.1\r\n")) << o.message.toStdString();
    EXPECT_TRUE(o.message.contains("larger than")) << o.message.toStdString();
    EXPECT_EQ(o.response, "");
    // The limit outlives this test, so the default is put back for later ones. The checks above
    // are EXPECTs, which do not return early; a failing ASSERT there would skip this line.
    SetOFXMaxAnswerBytes(net::kDefaultMaxAnswerBytes);
    EXPECT_EQ(OFXDeadline(), std::chrono::minutes(5));
}
