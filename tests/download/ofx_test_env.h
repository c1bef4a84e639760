#pragma once
// A loopback OFX server (TLS, certificate from the test authority) and the surroundings the
// download code needs: temporary program, Windows and data folders, an options file, a
// broker directory whose "Test Broker" points at the server, and a client that trusts the
// test authority through the "OFX" "TrustedCA" setting and never waits for real.
#include "platform/http/http_client.h"
#include "support/loopback_server.h"
#include "support/scripted.h"

#include <QTemporaryDir>

#include <memory>

namespace ofxtest {

QString ClientFixture(const QString& name); // tests/fixtures/ofx-client/<name>
QByteArray ReadBytes(const QString& path);

class OFXServer {
public:
    enum class Answer { OFX, HtmlPage, HtmlError500, Empty, Silent };

    explicit OFXServer(Answer answer = Answer::OFX);
    quint16 Port() const { return server->Port(); }

    QString signonCode = "0";
    QString signonMessage = "SUCCESS";
    QString pinChangeCode = "0";
    testnet::ManualTimeouts* timeouts = nullptr; // expired when a request arrives (Silent)
    std::unique_ptr<testnet::LoopbackServer> server;

    // The answer to one request body.
    QByteArray AnswerTo(const QByteArray& request) const;

private:
    Answer m_answer;
};

class Env {
public:
    explicit Env(quint16 port = 1, bool trustCa = true);
    ~Env();
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Writes the broker directory with "Test Broker" at 127.0.0.1:port.
    void WriteBrokers(quint16 port, long dateType = 0, bool pwdChange = true);

    QTemporaryDir dir;
    testnet::ManualTimeouts timeouts;
    net::HttpClient client;
};

} // namespace ofxtest
