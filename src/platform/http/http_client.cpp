/*
 * Runs http and https requests over Qt's network classes as blocking calls that return a result
 * code. Connect opens a socket only to prove that the server answers, and over https that its
 * certificate passes, then drops it; Send refuses to work until that has succeeded. Post and Get
 * both go through Send, which keeps the answer for Read to hand out in pieces. Each step waits in
 * a local event loop until a handler sets its done flag and wakes the loop. Time-outs and cancels
 * end a step the same way, and numbered armings make late timers harmless.
 */
#include "platform/http/http_client.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace net {

namespace {

// Being local to the function, the list is built on first use, whatever the order in which other
// static objects start.
QList<QSslCertificate>& GlobalCas() {
    static QList<QSslCertificate> cas;
    return cas;
}

// Folds Qt's socket errors into the client's own codes. The three TLS errors share one code, and
// whatever is not listed becomes HttpErrNetwork.
int CodeOfSocketError(QAbstractSocket::SocketError e) {
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
        return HttpErrRefused;
    case QAbstractSocket::HostNotFoundError:
        return HttpErrHostNotFound;
    case QAbstractSocket::RemoteHostClosedError:
        return HttpErrClosed;
    case QAbstractSocket::SocketTimeoutError:
        return HttpErrTimedOut;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return HttpErrTls;
    default:
        return HttpErrNetwork;
    }
}

// The counterpart of CodeOfSocketError for replies. Send calls it only when no HTTP status
// arrived, so errors that stand for a status such as 404 are not mapped here.
int CodeOfReplyError(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
        return HttpErrRefused;
    case QNetworkReply::RemoteHostClosedError:
        return HttpErrClosed;
    case QNetworkReply::HostNotFoundError:
        return HttpErrHostNotFound;
    case QNetworkReply::TimeoutError:
        return HttpErrTimedOut;
    case QNetworkReply::OperationCanceledError:
        return HttpErrCancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpErrTls;
    default:
        return HttpErrNetwork;
    }
}

// The most telling code for a set of certificate errors.
int CodeOfSslErrors(const QList<QSslError>& errors) {
    // A host mismatch returns at once and so wins wherever it stands in the list; an untrusted
    // certificate comes next, and plain HttpErrTls is left for the rest. A self-signed certificate
    // with the wrong name gives HttpErrHostMismatch.
    int code = HttpErrTls;
    for (const QSslError& e : errors) {
        switch (e.error()) {
        case QSslError::HostNameMismatch:
            return HttpErrHostMismatch;
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
        case QSslError::CertificateRejected:
        case QSslError::CertificateExpired:
        case QSslError::CertificateNotYetValid:
        case QSslError::CertificateRevoked:
        case QSslError::CertificateSignatureFailed:
        case QSslError::InvalidCaCertificate:
            code = HttpErrUntrusted;
            break;
        default:
            break;
        }
    }
    return code;
}

QString TextOfSslErrors(const QList<QSslError>& errors) {
    QStringList parts;
    for (const QSslError& e : errors)
        parts << e.errorString();
    return parts.join("; ");
}

bool HasLineBreak(const QString& s) {
    return s.contains('\r') || s.contains('\n');
}

// While a step waits, the user's input does not reach the windows (the program is in the
// middle of an exchange), except that Esc cancels the step.
class WaitInputFilter : public QObject {
public:
    // Installed on the application object, the filter sees events before the windows they are
    // meant for. It lasts as long as the object, which Run keeps on its stack.
    explicit WaitInputFilter(std::function<void()> cancel) : cancel_(std::move(cancel)) {
        if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
    }
    ~WaitInputFilter() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    // Returning true swallows the event. Timers, painting and socket events take the default
    // branch and pass through, without which the wait could never end.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && cancel_) cancel_();
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }

private:
    std::function<void()> cancel_;
};

} // namespace

// The single-shot timer gives no handle to stop it, so each one fires in the end; ArmFor's stamps
// decide whether that still matters.
TimeoutArm RealTimeouts() {
    return [](std::chrono::milliseconds after, std::function<void()> expire) {
        QTimer::singleShot(after, [expire = std::move(expire)] { expire(); });
    };
}

// Reaches only clients created afterwards, because each client copies the list when it is built.
void AddTrustedCa(const QSslCertificate& ca) {
    if (!ca.isNull()) GlobalCas().append(ca);
}
void ClearTrustedCas() {
    GlobalCas().clear();
}
QList<QSslCertificate> ExtraTrustedCas() {
    return GlobalCas();
}

QString UnableToContactText(int code) {
    return "error: Unable to contact server " + QString::number(code);
}

// How long the server may take to answer the secure connection's hello.
constexpr std::chrono::milliseconds kTlsHelloTimeout{10000};

// Holds the settings, the last answer and the state of the step in progress. The handlers
// onExpire, onDeadline and abortStep refer to locals of Connect or Send, so they must be emptied
// before those return.
struct HttpClient::Impl {
    QNetworkAccessManager nam;
    QString host;
    int port = 0;
    bool secure = true;
    std::chrono::milliseconds timeout{60000};
    // Zero means that the request as a whole has no limit.
    std::chrono::milliseconds deadline{0};
    qint64 maxAnswer = kDefaultMaxAnswerBytes;
    QString userName;
    QString password;
    TimeoutArm arm = RealTimeouts();
    QList<QSslCertificate> cas = GlobalCas();
    std::vector<std::pair<QString, QString>> headers;
    std::function<void(const QString&)> onEvent;

    // Records that the last Connect succeeded; no socket stays open behind it.
    bool connected = false;
    bool busy = false;
    bool cancelled = false;
    QByteArray reply;
    // Offset in reply of the first byte that Read has not handed out yet.
    qsizetype readPos = 0;
    QString lastEvent;
    int lastStatus = 0;

    // Time-outs: a step arms one; an expiry from an earlier step (or a re-armed one) is stale.
    quint64 generation = 0;
    // Shared with timers only through weak pointers, so it expires together with the client and
    // tells a late timer not to touch it.
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::function<void()> onExpire;
    quint64 deadlineGeneration = 0;
    std::function<void()> onDeadline;
    // Set only while Run is waiting; null otherwise.
    QEventLoop* loop = nullptr;
    // Set only during a step, so a non-empty function also means that there is something to
    // cancel.
    std::function<void()> abortStep;

    void Event(const QString& text) {
        // Stored before the handler runs, so that LastEventText already gives the new text inside
        // it.
        lastEvent = text;
        if (onEvent) onEvent(text);
    }

    // Arms `after` for `onTime`. `stamp` counts the armings, so an expiry armed earlier (or
    // for a client that is gone) does nothing.
    void ArmFor(std::chrono::milliseconds after, quint64& stamp, std::function<void()>& onTime) {
        // If one arming gets number 5 and progress arms again with 6, the first timer later
        // compares 5 with 6 and does nothing.
        const quint64 gen = ++stamp;
        std::weak_ptr<int> alive = token;
        arm(after, [gen, alive, &stamp, &onTime] {
            // The alive test has to come first, since stamp and onTime are references into the
            // client.
            if (alive.expired() || gen != stamp || !onTime) return;
            onTime();
        });
    }
    void Arm() { ArmFor(timeout, generation, onExpire); }
    // Raising both counters makes every pending timer stale, and emptying the handlers drops their
    // references to the step's locals.
    void Disarm() {
        ++generation;
        onExpire = nullptr;
        ++deadlineGeneration;
        onDeadline = nullptr;
    }
    // The whole request's time: armed once, never restarted by progress.
    void ArmDeadline() {
        if (deadline.count() <= 0) return;
        ArmFor(deadline, deadlineGeneration, onDeadline);
    }

    QSslConfiguration SslConfig() const {
        QSslConfiguration cfg = QSslConfiguration::defaultConfiguration();
        // setCaCertificates replaces the whole list, so the system's certificates are passed along
        // with the added ones; otherwise ordinary servers would no longer verify.
        if (!cas.isEmpty()) cfg.setCaCertificates(QSslConfiguration::systemCaCertificates() + cas);
        cfg.setPeerVerifyMode(QSslSocket::VerifyPeer);
        cfg.setProtocol(QSsl::SecureProtocols);
        return cfg;
    }

    // With no port set, https uses 443 and http 80.
    int EffectivePort() const { return port > 0 ? port : (secure ? 443 : 80); }

    // Runs the local event loop until `done` is set (by the step's handlers) or the time-out.
    void Run(bool& done) {
        // The step may already have finished inside begin, before there was a loop to quit;
        // waiting then would hang.
        if (done) return;
        WaitInputFilter input([this] {
            if (abortStep) abortStep();
        });
        QEventLoop l;
        loop = &l;
        // A quit that comes without done being set just starts the loop again.
        while (!done)
            l.exec();
        loop = nullptr;
    }
    void Wake() {
        if (loop) loop->quit();
    }
    // One step of the exchange: busy while it runs, its time-out armed before `begin` sets it
    // going; it runs until `done` (or the time-out, or a cancel) and ends disarmed.
    void RunStep(bool& done, const std::function<void()>& begin) {
        // The caller sets onExpire and abortStep beforehand, as Arm needs the one and a cancel may
        // need the other as soon as begin runs.
        busy = true;
        Arm();
        begin();
        Run(done);
        Disarm();
        abortStep = nullptr;
        busy = false;
    }

    int Send(const QUrl& url, bool post, const QByteArray& body);
};

HttpClient::HttpClient() : d(std::make_unique<Impl>()) {
    // With this policy a redirect is held until redirectAllowed is emitted, which Send does after
    // its own check.
    d->nam.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    QObject::connect(&d->nam, &QNetworkAccessManager::authenticationRequired,
                     [this](QNetworkReply*, QAuthenticator* auth) {
                         // Offer the credentials once; a second request means they were refused.
                         if (d->userName.isEmpty() || auth->user() == d->userName) return;
                         auth->setUser(d->userName);
                         auth->setPassword(d->password);
                     });
}

HttpClient::~HttpClient() {
    d->Disarm();
    if (d->abortStep) d->abortStep();
}

void HttpClient::SetHost(const QString& host) {
    d->host = host.trimmed();
}
QString HttpClient::Host() const {
    return d->host;
}
void HttpClient::SetRemotePort(int port) {
    // Zero stands for the scheme's default port, so RemotePort still reports 443 or 80.
    d->port = port > 0 ? port : 0;
}
int HttpClient::RemotePort() const {
    return d->EffectivePort();
}
void HttpClient::SetSecure(bool secure) {
    d->secure = secure;
}
bool HttpClient::Secure() const {
    return d->secure;
}
void HttpClient::SetTimeout(std::chrono::milliseconds timeout) {
    // Zero or less becomes 1 ms, so a step always has a time-out.
    d->timeout = timeout.count() > 0 ? timeout : std::chrono::milliseconds(1);
}
void HttpClient::SetDeadline(std::chrono::milliseconds deadline) {
    d->deadline = deadline.count() > 0 ? deadline : std::chrono::milliseconds(0);
}
void HttpClient::SetMaxAnswerBytes(qint64 bytes) {
    d->maxAnswer = bytes > 0 ? bytes : kDefaultMaxAnswerBytes;
}
void HttpClient::SetCredentials(const QString& userName, const QString& password) {
    d->userName = userName;
    d->password = password;
}
void HttpClient::SetTimeoutArm(TimeoutArm arm) {
    // An empty function falls back to real timers, because ArmFor calls arm without checking it.
    d->arm = arm ? std::move(arm) : RealTimeouts();
}
void HttpClient::AddTrustedCa(const QSslCertificate& ca) {
    // Extends this client's own list; the shared one stays as it is.
    if (!ca.isNull()) d->cas.append(ca);
}
void HttpClient::SetEventHandler(std::function<void(const QString&)> handler) {
    d->onEvent = std::move(handler);
}

// Splits at the first question mark, since setPath would otherwise encode it as part of the path.
// The text "list?a=1" becomes path "/list" and query "a=1".
QUrl HttpClient::UrlFor(const QString& path) const {
    QUrl url;
    url.setScheme(d->secure ? "https" : "http");
    url.setHost(d->host);
    // The port is written only if one was set, so an address with the default port stays short.
    if (d->port > 0) url.setPort(d->port);
    QString p = path;
    QString query;
    const qsizetype q = p.indexOf('?');
    if (q >= 0) {
        query = p.mid(q + 1);
        p = p.left(q);
    }
    // A URL that has a host needs a path starting with a slash, or it is not valid.
    if (!p.startsWith('/')) p.prepend('/');
    url.setPath(p, QUrl::TolerantMode);
    if (q >= 0) url.setQuery(query, QUrl::TolerantMode);
    return url;
}

const std::vector<std::pair<QString, QString>>& HttpClient::PendingHeaders() const {
    return d->headers;
}

// Tries the server and returns HttpOk or an error code. The first outcome decides, and the socket
// is dropped in either case; the requests open their own connections through nam.
int HttpClient::Connect() {
    d->cancelled = false;
    // Building a URL from the host also catches names that are not empty but cannot be used in an
    // address.
    if (d->host.isEmpty() || !UrlFor("/").isValid()) {
        d->Event("No valid server name given.");
        return HttpErrBadRequest;
    }
    std::unique_ptr<QAbstractSocket> socket;
    QSslSocket* ssl = nullptr;
    if (d->secure) {
        ssl = new QSslSocket;
        ssl->setSslConfiguration(d->SslConfig());
        socket.reset(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
    bool done = false;
    int result = HttpOk;
    // Several signals can report the same failure; done lets only the first one set the result and
    // raise an event.
    auto finish = [&](int code, const QString& text) {
        if (done) return;
        done = true;
        result = code;
        if (code != HttpOk) d->Event(text);
        d->Wake();
    };
    const QString notSecure = "The server at " + d->host + ":" + QString::number(d->EffectivePort()) +
                              " does not answer as a secure (https) server; it may serve plain http there.";
    // A TLS server answers the client's hello at once; a plain http server waits for the rest
    // of a request that never comes. The hello gets a short time of its own.
    std::weak_ptr<int> alive = d->token;
    if (ssl) {
        // For https a TCP connection is not enough: the step succeeds only once encryption is
        // established.
        QObject::connect(ssl, &QSslSocket::encrypted, [&] { finish(HttpOk, QString()); });
        // The errors are not ignored, so Qt gives up the handshake. The errorOccurred that follows
        // finds done set, and the more exact certificate code stands.
        QObject::connect(ssl, &QSslSocket::sslErrors, [&](const QList<QSslError>& errors) {
            finish(CodeOfSslErrors(errors), TextOfSslErrors(errors));
        });
        QObject::connect(ssl, &QAbstractSocket::connected, [&] {
            const quint64 gen = d->generation;
            // The shorter limit applies: with a time-out of 60000 ms the hello gets 10000, with
            // 3000 it gets 3000.
            d->arm(std::min(d->timeout, kTlsHelloTimeout), [&, gen, alive] {
                // done lives on Connect's stack, so it may be read only after the generation has
                // shown that this step is still running.
                if (alive.expired() || gen != d->generation || done) return;
                finish(HttpErrTls, notSecure);
            });
        });
    } else {
        QObject::connect(socket.get(), &QAbstractSocket::connected, [&] { finish(HttpOk, QString()); });
    }
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, [&](QAbstractSocket::SocketError e) {
        // An answer that is no TLS at all fails the handshake at once.
        if (ssl && e == QAbstractSocket::SslHandshakeFailedError && !ssl->isEncrypted())
            finish(HttpErrTls, notSecure + " (" + socket->errorString() + ")");
        else
            finish(CodeOfSocketError(e), socket->errorString());
    });
    d->onExpire = [&] { finish(HttpErrTimedOut, "The server did not answer in time."); };
    d->abortStep = [&] { finish(HttpErrCancelled, "Cancelled."); };
    d->RunStep(done, [&] {
        if (ssl)
            ssl->connectToHostEncrypted(d->host, quint16(d->EffectivePort()));
        else
            socket->connectToHost(d->host, quint16(d->EffectivePort()));
    });
    // The handlers refer to locals of this function, so they are detached before abort can emit
    // further signals.
    socket->disconnect();
    socket->abort();
    d->connected = result == HttpOk;
    return result;
}

// Replaces the value when the name is already there in any letter case, so each name is held once
// and the last value wins.
void HttpClient::AddRequestHeader(const QString& name, const QString& value) {
    for (auto& h : d->headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    d->headers.emplace_back(name, value);
}

// Carries out one GET or POST and returns HttpOk, an error code or the HTTP status from 400 up.
// The previous answer is dropped first, so Read never mixes two answers.
int HttpClient::Impl::Send(const QUrl& url, bool post, const QByteArray& body) {
    Impl& d = *this;
    d.reply.clear();
    d.readPos = 0;
    d.lastStatus = 0;
    d.cancelled = false;
    // The headers serve one request only. They are taken before the checks below, so a request
    // refused there uses them up as well.
    auto headers = std::move(d.headers);
    d.headers.clear();
    if (!d.connected) {
        d.Event("Not connected to the server.");
        return HttpErrNotConnected;
    }
    if (!url.isValid()) {
        d.Event("Invalid request address.");
        return HttpErrBadRequest;
    }
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Redirects are checked one by one: only the same host over https is followed, so the
    // request (and any password in its body) never goes elsewhere.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    if (d.secure) req.setSslConfiguration(d.SslConfig());
    for (const auto& [name, value] : headers) {
        // The length is always the body's own; a line break would smuggle in more headers.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) continue;
        if (name.isEmpty() || HasLineBreak(name) || HasLineBreak(value)) continue;
        req.setRawHeader(name.toLatin1(), value.trimmed().toLatin1());
    }
    QNetworkReply* reply = nullptr;
    if (post) {
        req.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        // A Content-Type from the caller takes precedence over the form default.
        if (!req.hasRawHeader("Content-Type"))
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        reply = d.nam.post(req, body);
    } else {
        reply = d.nam.get(req);
    }
    bool done = false;
    bool timedOut = false;
    bool pastDeadline = false;
    bool tooLarge = false;
    QString refusedRedirect;
    QString refusedRedirectHost;
    QList<QSslError> sslErrors;
    // The only place that sets done. An abort also emits finished, so the handlers below record
    // their reason in a flag and abort, and the step ends here.
    QObject::connect(reply, &QNetworkReply::finished, [&] {
        done = true;
        d.Wake();
    });
    // The errors are only noted, for the result below; as they are not ignored, Qt fails the
    // request itself.
    QObject::connect(reply, &QNetworkReply::sslErrors, [&](const QList<QSslError>& e) { sslErrors = e; });
    QObject::connect(reply, &QNetworkReply::redirected, [&](const QUrl& to) {
        // A relative target is completed from the request's address, so that scheme, host and port
        // can be compared.
        const QUrl target = url.resolved(to);
        if (target.scheme().compare("https", Qt::CaseInsensitive) == 0 &&
            target.host().compare(url.host(), Qt::CaseInsensitive) == 0 &&
            target.port(443) == url.port(443)) {
            emit reply->redirectAllowed();
            return;
        }
        // User info, query and fragment are left out, as this text ends up in the event message.
        refusedRedirect = target.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
        if (refusedRedirect.isEmpty()) refusedRedirect = to.toString();
        refusedRedirectHost = target.host().isEmpty() ? refusedRedirect : target.host();
        reply->abort();
    });
    // An answer of exactly maxAnswer bytes is still accepted. The flag is set before abort, so
    // signals raised by the abort do not start another one.
    auto checkSize = [&](qint64 size) {
        if (size <= d.maxAnswer || tooLarge) return;
        tooLarge = true;
        reply->abort();
    };
    // The announced length is known before the body: a huge answer is refused before it is read.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) checkSize(length.toLongLong());
    });
    // Any progress restarts the step's time-out, so a long answer that keeps coming is not cut
    // off; the deadline still ends a request that takes too long in all.
    QObject::connect(reply, &QNetworkReply::uploadProgress, [&](qint64, qint64) { d.Arm(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, [&](qint64 received, qint64 total) {
        // Qt gives a total of -1 when the length is unknown; the larger value is then the number
        // of bytes received so far.
        checkSize(std::max(received, total));
        if (!tooLarge) d.Arm();
    });
    d.onExpire = [&] {
        timedOut = true;
        reply->abort();
    };
    d.onDeadline = [&] {
        pastDeadline = true;
        reply->abort();
    };
    d.abortStep = [&] {
        d.cancelled = true;
        reply->abort();
    };
    // The request is on its way already; the whole request's time starts with its step.
    d.RunStep(done, [&] { d.ArmDeadline(); });
    // The reply lives on until the event loop deletes it, while its handlers refer to locals of
    // this function.
    reply->disconnect();
    // Stays 0 when no HTTP answer came, which is how the branches below tell a network failure
    // from an answer.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    d.lastStatus = status;
    int result = HttpOk;
    // The client's own reasons are tested first, because an aborted reply only reports a general
    // cancel error that would hide why it was aborted.
    if (!refusedRedirect.isEmpty()) {
        result = HttpErrRedirect;
        d.Event("The server sent the request on to " + refusedRedirectHost +
                "; only the same host over https is followed (" + refusedRedirect + ").");
    } else if (tooLarge) {
        result = HttpErrTooLarge;
        // Whole megabytes: a limit of 10485760 bytes is shown as 10.
        d.Event("The server's answer is larger than " + QString::number(d.maxAnswer / (1024 * 1024)) +
                " MB; it was not read.");
    } else if (pastDeadline) {
        result = HttpErrTimedOut;
        d.Event("The server did not finish its answer in time.");
    } else if (timedOut) {
        result = HttpErrTimedOut;
        d.Event("The server did not answer in time.");
    } else if (d.cancelled) {
        result = HttpErrCancelled;
        d.Event("Cancelled.");
    } else if (!sslErrors.isEmpty()) {
        result = CodeOfSslErrors(sslErrors);
        d.Event(TextOfSslErrors(sslErrors));
    } else if (status >= 400) {
        // The status itself is the result, and the body is kept so that the caller can read the
        // server's explanation. A missing page returns 404.
        result = status;
        d.reply = reply->readAll();
        d.Event(QString::number(status) + " " +
                reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (reply->error() != QNetworkReply::NoError && status == 0) {
        result = CodeOfReplyError(reply->error());
        d.Event(reply->errorString());
    } else {
        d.reply = reply->readAll();
    }
    reply->deleteLater();
    return result;
}

int HttpClient::Post(const QString& path, const QByteArray& body) {
    return d->Send(UrlFor(path), true, body);
}

int HttpClient::Get(const QString& pathAndQuery) {
    return d->Send(UrlFor(pathAndQuery), false, QByteArray());
}

// Hands out the next part of the answer and returns its size, 0 at the end or for a maxBytes of 0
// or less. A 10-byte answer read with maxBytes 4 gives 4, 4, 2 and then 0.
int HttpClient::Read(QByteArray& buffer, int maxBytes) {
    buffer.clear();
    if (maxBytes <= 0 || d->readPos >= d->reply.size()) return 0;
    buffer = d->reply.mid(d->readPos, maxBytes);
    d->readPos += buffer.size();
    return int(buffer.size());
}

// Cancels a running step, then drops the answer and the waiting headers. Host, port, credentials
// and certificates stay, so Connect can be called again straight away.
void HttpClient::Disconnect() {
    if (d->abortStep) d->abortStep();
    d->connected = false;
    d->reply.clear();
    d->readPos = 0;
    d->headers.clear();
}

// A running step takes precedence: 2 while busy, otherwise 1 after a successful Connect and 0
// without one.
int HttpClient::State() const {
    return d->busy ? 2 : (d->connected ? 1 : 0);
}

// Between steps this does nothing, since RunStep empties abortStep when a step ends. During a step
// the blocked call returns HttpErrCancelled, unless another outcome came first.
void HttpClient::Cancel() {
    if (d->abortStep) d->abortStep();
}

QString HttpClient::LastEventText() const {
    return d->lastEvent;
}
// Gives 0 if the last request got no HTTP status at all.
int HttpClient::LastStatus() const {
    return d->lastStatus;
}

} // namespace net
