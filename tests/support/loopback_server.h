#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the client's tests, plain or with TLS, run on
// the test's own thread (the client's local event loop serves it).
#include <QByteArray>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <vector>

namespace testnet {

QString TlsFixture(const QString& name); // path of tests/fixtures/tls/<name>
QSslCertificate LoadCert(const QString& name);
QSslKey LoadKey(const QString& name);

struct ReceivedRequest {
    QByteArray method;
    QByteArray target;                    // path and query
    QMap<QByteArray, QByteArray> headers; // names in lower case, values trimmed
    QByteArray body;
};

class LoopbackServer : public QTcpServer {
public:
    enum class Mode {
        Answer,        // reply with the status and body below
        Silent,        // read the request, never answer
        GarbageOnData, // answer any bytes at all with a plain 400 and close (not TLS-aware)
    };

    // TLS when certificate and key are given.
    explicit LoopbackServer(Mode mode = Mode::Answer, const QString& certName = QString(),
                            const QString& keyName = QString());
    quint16 Port() const { return serverPort(); }

    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QByteArray extraHeaders; // raw "Name: value\r\n" lines
    // The Content-Length sent when not negative (a longer one than the body leaves the answer
    // unfinished, as a slow or huge answer is).
    qint64 announcedLength = -1;
    // Answers for particular paths (status line after "HTTP/1.1 ", then headers and body as
    // raw text), instead of the answer above.
    QMap<QByteArray, QByteArray> rawAnswers;

    std::vector<ReceivedRequest> requests;
    QByteArray rawBytes; // everything received, before any parsing
    std::function<void()> onConnection;
    std::function<void()> onBytes; // any bytes received, before they are parsed
    std::function<void(const ReceivedRequest&)> onRequest;

protected:
    void incomingConnection(qintptr handle) override;

private:
    void Serve(QTcpSocket* socket);
    Mode m_mode;
    QSslCertificate m_cert;
    QSslKey m_key;
};

// Time-outs that expire only when the test says so. Expiries it posts end with it, so none
// reaches a later test.
class ManualTimeouts {
public:
    std::function<void(std::chrono::milliseconds, std::function<void()>)> Arm();
    // Expires every armed time-out, and from now on each new one at once.
    void ExpireAll();
    // Expires the pending time-outs armed for exactly `after`.
    void ExpireArmedFor(std::chrono::milliseconds after);
    int armed = 0;
    std::function<void(std::chrono::milliseconds)> onArm; // told of every time-out armed

private:
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> m_pending;
    bool m_expiring = false;
    QObject m_context;
};

} // namespace testnet
