/*
 * Turns each client request into a canned answer and puts the program's global state into a known
 * shape around the test. The server callback sets status, headers and body afresh for each
 * request, with the body built by AnswerTo from fixture files. Env points the program at its
 * temporary folder first, because the settings and the broker directory written later in its
 * constructor go through those paths.
 */
#include "ofx_test_env.h"

#include "download/broker_directory.h"
#include "download/ofx_download.h"
#include "download/ofx_exchange.h"
#include "download/secret_store.h"
#include "download/signon_settings.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"

#include <QFile>
#include <gtest/gtest.h>

namespace ofxtest {

QString ClientFixture(const QString& name) {
    return QString(MARAVEL_SOURCE_DIR) + "/tests/fixtures/ofx-client/" + name;
}

// A file that cannot be opened gives the same empty array as an empty file, so a mistyped fixture
// name shows up as an empty answer and not as an error here.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

OFXServer::OFXServer(Answer answer) : m_answer(answer) {
    const auto mode = answer == Answer::Silent ? testnet::LoopbackServer::Mode::Silent
                                               : testnet::LoopbackServer::Mode::Answer;
    server = std::make_unique<testnet::LoopbackServer>(mode, "server.pem", "server.key");
    // The callback keeps this object's address, so an OFXServer must stay where it was made while
    // its server runs.
    server->onRequest = [this](const testnet::ReceivedRequest& req) {
        if (m_answer == Answer::Silent) {
            if (timeouts) timeouts->ExpireAll();
            return;
        }
        server->status = m_answer == Answer::HtmlError500 ? 500 : 200;
        server->reason = m_answer == Answer::HtmlError500 ? "Internal Server Error" : "OK";
        server->extraHeaders =
            m_answer == Answer::OFX ? "Content-Type: application/x-ofx\r\n" : "Content-Type: text/html\r\n";
        server->body = AnswerTo(req.body);
    };
}

QByteArray OFXServer::AnswerTo(const QByteArray& request) const {
    if (m_answer == Answer::Empty) return QByteArray();
    if (m_answer != Answer::OFX) return ReadBytes(ClientFixture("error_page.html"));
    QByteArray frame = ReadBytes(ClientFixture("response_frame.ofx"));
    frame.replace("%SONCODE%", signonCode.toLatin1());
    frame.replace("%SEVERITY%", signonCode == "0" ? "INFO" : "ERROR");
    frame.replace("%SONMSG%", signonMessage.toLatin1());
    QByteArray extra, body;
    // Tested before ACCTINFORQ because a PIN change is answered with two parts: its own status in
    // EXTRA and the account list in BODY.
    if (request.contains("<PINCHRQ>")) {
        extra = ReadBytes(ClientFixture("pinch_body.ofx"));
        extra.replace("%PINCODE%", pinChangeCode.toLatin1());
        body = ReadBytes(ClientFixture("acctinfo_body.ofx"));
    } else if (request.contains("<ACCTINFORQ>")) {
        body = ReadBytes(ClientFixture("acctinfo_body.ofx"));
    } else if (request.contains("<INVSTMTRQ>") && signonCode == "0") {
        body = ReadBytes(ClientFixture("statement_body.ofx"));
    }
    // Replaced even when both are empty, as for a statement request with a failed sign-on;
    // otherwise the marks themselves would reach the parser.
    frame.replace("%EXTRA%", extra);
    frame.replace("%BODY%", body);
    return frame;
}

Env::Env(quint16 port, bool trustCa) {
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    mv::ResetProgramGlobals();
    mv::EntityName = "Demo";
    mv::OptionsFileName = Path("Demo.mvo");
    mv::SetOFXLogFolder(Path("data"));
    mv::ResetOFXExchangeState();
    mv::ResetLastOFXDownload();
    mv::ResetSignonSettingsState();
    mv::SetOFXSecretStore(std::make_unique<mv::MemorySecretStore>());
    WriteBrokers(port);
    // timeouts is declared before client, so it is destroyed after the client that was given its
    // arm.
    client.SetTimeoutArm(timeouts.Arm());
    // Authorities are process-wide: without this, one left by an earlier test would make a client
    // with trustCa false trust the server.
    net::ClearTrustedCas();
    if (trustCa) {
        // Trusted through the setting, as a deployment with a private server would do.
        mv::WriteChosenSetting(mv::QMWinIniName(), "OFX", "TrustedCA", testnet::TlsFixture("ca.pem"));
        EXPECT_EQ(mv::LoadOFXTrustedCas(), 1);
        // The client was made before the setting was read: give it the same authority.
        for (const auto& ca : net::ExtraTrustedCas())
            client.AddTrustedCa(ca);
    }
}

Env::~Env() {
    net::ClearTrustedCas();
    mv::SetOFXSecretStore(nullptr);
    mv::SetOFXLogFolder(QString());
}

// May be called again in the middle of a test: the file is truncated and loaded anew, so a new
// dateType or pwdChange replaces the old one. A failed ASSERT leaves only this method, not the
// calling test.
void Env::WriteBrokers(quint16 port, long dateType, bool pwdChange) {
    QFile f(Path("brokers.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Broker]\r\nBrokerID=TestBroker\r\nBrokerName=Test "
            "Broker\r\nListed=1\r\nOFXBrokerid=test.example\r\n"
            "OFXHostName=127.0.0.1\r\nRemotePort=" +
            QByteArray::number(port) +
            "\r\nOFXcgiName=/cgi/ofx\r\nOFXFID=\r\nOFXOrg=\r\nOFXAPPID=QWIN\r\nPwdChange=" +
            (pwdChange ? "1" : "0") + "\r\nOFXDateType=" + QByteArray::number(qlonglong(dateType)) + "\r\n");
    // Closed before loading, so that buffered bytes are in the file when it is read.
    f.close();
    QString error;
    ASSERT_TRUE(mv::LoadBrokerDirectory(Path("brokers.ini"), &error)) << error.toStdString();
}

} // namespace ofxtest
