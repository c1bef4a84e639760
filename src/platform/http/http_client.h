#pragma once
// A blocking HTTP client with the steps the exchanges with outside servers are written
// against: set the host, port and security, connect, add headers, post (or get), read the
// reply in chunks, disconnect. Each step returns a result code (0 = success) and runs a
// local event loop until it is done or its time-out passes. Secure connections verify the
// server's certificate chain and host name; a failed secure connection is never retried in
// plain HTTP.
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace net {

// Result codes of the steps. The socket codes keep the numbers users and support staff
// know from the classic socket library; an HTTP error status is returned as itself.
enum HttpResult : int {
    HttpOk = 0,
    HttpErrNotConnected = 10057, // post, get or read without a successful connect
    HttpErrTimedOut = 10060,     // no answer within the time-out
    HttpErrRefused = 10061,      // nothing listens on the port
    HttpErrNetwork = 10050,      // the network or the host cannot be reached
    HttpErrClosed = 10053,       // the server closed the connection before answering
    HttpErrHostNotFound = 11001, // the host name does not resolve
    HttpErrTls = 10800,          // the secure connection could not be set up
    HttpErrUntrusted = 10801,    // the server's certificate is not trusted (or expired)
    HttpErrHostMismatch = 10802, // the certificate is for another host name
    HttpErrBadRequest = 10803,   // no host, or a path that is not a path
    HttpErrCancelled = 10804,    // cancelled by the caller or the user (Esc)
    HttpErrTooLarge = 10805,     // the answer is larger than the client accepts
    HttpErrRedirect = 10806,     // a redirect to another host, or away from https, was refused
};

// The largest answer a client accepts unless told otherwise (a statement is a few megabytes).
inline constexpr qint64 kDefaultMaxAnswerBytes = qint64(64) * 1024 * 1024;

// Arms a time-out: after `after`, call `expire` once (on the client's thread). Tests install
// one that expires when they say so, so no test waits for real.
using TimeoutArm = std::function<void(std::chrono::milliseconds after, std::function<void()> expire)>;

// The real time-out: a single-shot timer.
TimeoutArm RealTimeouts();

// Certificates trusted in addition to the system's by every client created afterwards
// (tests add their own certificate authority here).
void AddTrustedCa(const QSslCertificate& ca);
void ClearTrustedCas();
QList<QSslCertificate> ExtraTrustedCas();

// What the exchanges need of a client; the download and update code take this so their
// tests may hand in a fake.
class HttpSession {
public:
    virtual ~HttpSession() = default;

    virtual void SetHost(const QString& host) = 0;
    virtual QString Host() const = 0;
    // 0 or less: the default port of the scheme (443 secure, 80 plain).
    virtual void SetRemotePort(int port) = 0;
    virtual void SetSecure(bool secure) = 0;
    // Time-out of each step; an exchange that goes quiet for this long fails.
    virtual void SetTimeout(std::chrono::milliseconds timeout) = 0;
    // Time a request may take in all, however steadily its answer trickles in (0: none).
    virtual void SetDeadline(std::chrono::milliseconds) {}
    // Answers larger than this fail with HttpErrTooLarge as soon as that is known.
    virtual void SetMaxAnswerBytes(qint64) {}
    // Answered only when the server asks for authentication; never sent unasked.
    virtual void SetCredentials(const QString& userName, const QString& password) = 0;

    virtual int Connect() = 0;
    // Headers sent with the next request (a later value of the same name replaces it).
    virtual void AddRequestHeader(const QString& name, const QString& value) = 0;
    // POST of `body` to `path` ("/cgi/ofx"); the reply is then read with Read.
    virtual int Post(const QString& path, const QByteArray& body) = 0;
    // GET of `pathAndQuery` ("/a/b.pl?x=1").
    virtual int Get(const QString& pathAndQuery) = 0;
    // Moves up to `maxBytes` of the reply into `buffer`; the count moved, 0 at the end.
    virtual int Read(QByteArray& buffer, int maxBytes) = 0;
    virtual void Disconnect() = 0;
    // 0 idle, 1 connected, 2 while a request is in progress.
    virtual int State() const = 0;
    virtual void Cancel() = 0;

    // Text of the last failure (what the server or the network said); empty when none.
    virtual QString LastEventText() const = 0;
    // The HTTP status of the last reply (0 when none arrived).
    virtual int LastStatus() const = 0;
};

// Over QNetworkAccessManager (requests) and a socket (the connect step). While a step waits,
// the user's keys and clicks do not reach the windows; Esc cancels the step. A redirect is
// followed only to the same host over https; any other fails with HttpErrRedirect and the
// host named in the event text, before anything is sent there.
class HttpClient : public HttpSession {
public:
    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void SetHost(const QString& host) override;
    QString Host() const override;
    void SetRemotePort(int port) override;
    int RemotePort() const;
    void SetSecure(bool secure) override;
    bool Secure() const;
    void SetTimeout(std::chrono::milliseconds timeout) override;
    void SetDeadline(std::chrono::milliseconds deadline) override;
    void SetMaxAnswerBytes(qint64 bytes) override;
    void SetCredentials(const QString& userName, const QString& password) override;
    // Replaces how time-outs are armed (default RealTimeouts()).
    void SetTimeoutArm(TimeoutArm arm);
    // A certificate authority trusted by this client in addition to the system's.
    void AddTrustedCa(const QSslCertificate& ca);

    int Connect() override;
    void AddRequestHeader(const QString& name, const QString& value) override;
    int Post(const QString& path, const QByteArray& body) override;
    int Get(const QString& pathAndQuery) override;
    int Read(QByteArray& buffer, int maxBytes) override;
    void Disconnect() override;
    int State() const override;
    void Cancel() override;
    QString LastEventText() const override;
    int LastStatus() const override;

    // The address a request to `path` goes to.
    QUrl UrlFor(const QString& path) const;
    // Headers queued for the next request, in the order given.
    const std::vector<std::pair<QString, QString>>& PendingHeaders() const;
    // Called with the text of every failure as it happens.
    void SetEventHandler(std::function<void(const QString&)> handler);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// "error: Unable to contact server " and the code (the failure text of the update exchange).
QString UnableToContactText(int code);

} // namespace net
