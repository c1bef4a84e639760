/*
 * Runs a small HTTP/1.1 server on a loopback port, plain or TLS, and keeps time-outs that a test
 * fires by hand. Each connection gets its socket in incomingConnection; Serve then gathers its
 * bytes, cuts out complete requests, records them and answers from the public fields. Those fields
 * are read after onRequest has run, so a callback can still change the answer to the request it
 * was told of.
 */
#include "support/loopback_server.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace testnet {

QString TlsFixture(const QString& name) {
    return QString(MARAVEL_SOURCE_DIR) + "/tests/fixtures/tls/" + name;
}

QSslCertificate LoadCert(const QString& name) {
    const auto certs = QSslCertificate::fromPath(TlsFixture(name));
    return certs.isEmpty() ? QSslCertificate() : certs.first();
}

QSslKey LoadKey(const QString& name) {
    QFile f(TlsFixture(name));
    if (!f.open(QIODevice::ReadOnly)) return QSslKey();
    return QSslKey(&f, QSsl::Rsa);
}

LoopbackServer::LoopbackServer(Mode mode, const QString& certName, const QString& keyName) : m_mode(mode) {
    if (!certName.isEmpty()) {
        m_cert = LoadCert(certName);
        m_key = LoadKey(keyName);
    }
    // Port 0 lets the system pick a free port, which Port() then reports.
    listen(QHostAddress::LocalHost, 0);
}

void LoopbackServer::incomingConnection(qintptr handle) {
    QTcpSocket* socket = nullptr;
    if (!m_cert.isNull()) {
        auto* ssl = new QSslSocket(this);
        ssl->setSocketDescriptor(handle);
        QSslConfiguration cfg = QSslConfiguration::defaultConfiguration();
        cfg.setLocalCertificate(m_cert);
        cfg.setPrivateKey(m_key);
        // The client is not asked for a certificate of its own.
        cfg.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->setSslConfiguration(cfg);
        // The configuration must be set before this call, as the handshake uses its certificate
        // and key.
        ssl->startServerEncryption();
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
    }
    if (onConnection) onConnection();
    Serve(socket);
}

void LoopbackServer::Serve(QTcpSocket* socket) {
    // One buffer for each connection, kept alive by the handler, so a request may arrive in pieces
    // over several reads.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        const QByteArray chunk = socket->readAll();
        rawBytes += chunk;
        if (onBytes) onBytes();
        // Decided before any parsing, so in this mode nothing is added to requests; only rawBytes
        // shows what came.
        if (m_mode == Mode::GarbageOnData) {
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        *buffer += chunk;
        // One read may hold several requests or part of one. The loop takes each complete request
        // and leaves the rest for the next readyRead.
        for (;;) {
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            ReceivedRequest req;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            req.method = first.value(0);
            req.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // Lines without a name before the colon are dropped, and a repeated header keeps
                // its last value.
                if (colon > 0)
                    req.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = req.headers.value("content-length", "0").toLongLong();
            // With the blank line found at 50 and a Content-Length of 10, the request is complete
            // at 50 + 4 + 10 = 64 bytes.
            if (buffer->size() < end + 4 + length) return;
            req.body = buffer->mid(end + 4, length);
            buffer->remove(0, end + 4 + length);
            requests.push_back(req);
            if (onRequest) onRequest(req);
            if (m_mode == Mode::Silent) continue;
            if (rawAnswers.contains(req.target)) {
                socket->write("HTTP/1.1 " + rawAnswers.value(req.target));
                continue;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n";
            out += "Content-Length: " +
                   QByteArray::number(announcedLength >= 0 ? announcedLength : body.size()) + "\r\n";
            out += extraHeaders;
            out += "\r\n" + body;
            socket->write(out);
        }
    });
}

// The returned function holds this object's address, so it must not be called after the object is
// gone. onArm runs last, when the new time-out is already stored, so it may expire it straight
// away.
std::function<void(std::chrono::milliseconds, std::function<void()>)> ManualTimeouts::Arm() {
    return [this](std::chrono::milliseconds after, std::function<void()> expire) {
        ++armed;
        // Posted instead of called, so the code arming the time-out gets control back before it
        // expires.
        if (m_expiring)
            QTimer::singleShot(0, &m_context, std::move(expire));
        else
            m_pending.emplace_back(after, std::move(expire));
        if (onArm) onArm(after);
    };
}

void ManualTimeouts::ExpireAll() {
    m_expiring = true;
    // The list is emptied before the first callback runs, so a callback that expires again does
    // not meet the same entries.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& f : pending)
        f.second();
}

// With 5 s, 30 s and 5 s pending, expiring 5 s runs the first and third and keeps the second. They
// are taken out before they run, because a callback may arm a new time-out and so change m_pending
// during the walk.
void ManualTimeouts::ExpireArmedFor(std::chrono::milliseconds after) {
    std::vector<std::function<void()>> due;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->first == after) {
            due.push_back(std::move(it->second));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& f : due)
        f();
}

} // namespace testnet
