/*
 * Drives an HttpClient against loopback servers and checks its result codes, its event texts and
 * what the server received. A typical test starts a LoopbackServer, points a client at its port,
 * calls Connect, then Post or Get, and drains the reply with Read. Time-outs go through
 * ManualTimeouts, so a test picks the moment a wait ends, usually from a server or arming callback
 * that runs while Connect or Post is still waiting. Those callbacks capture the test's locals by
 * reference and have to be set before the call they are meant to interrupt.
 */
#include "platform/http/http_client.h"

#include "support/loopback_server.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace net;
using testnet::LoopbackServer;

namespace {

// A secure client for 127.0.0.1 that trusts the test authority and never waits for real.
struct Fixture {
    HttpClient client;
    // Members are destroyed in reverse order, so the time-outs end before the client that was
    // given their arm function.
    testnet::ManualTimeouts timeouts;
    explicit Fixture(quint16 port, bool secure = true) {
        client.SetHost("127.0.0.1");
        client.SetRemotePort(port);
        client.SetSecure(secure);
        client.SetTimeoutArm(timeouts.Arm());
        // Trust is added to this client alone, so no test inherits it from another; the free
        // AddTrustedCa is the one that reaches clients created later.
        client.AddTrustedCa(testnet::LoadCert("ca.pem"));
    }
};

// Appends chunks of up to 1024 bytes until Read returns less than 1. The end of the reply and a
// failed read look alike here, so callers compare the returned bytes with the whole expected body.
QByteArray ReadAllInChunks(HttpClient& client, std::vector<int>* counts = nullptr) {
    QByteArray all, buf;
    int n;
    while ((n = client.Read(buf, 1024)) >= 1) {
        if (counts) counts->push_back(n);
        all += buf;
    }
    return all;
}

} // namespace

// The secure tests depend on these files; checking them separately shows a missing or unreadable
// fixture as such instead of as a failed handshake.
TEST(HttpClient, FixturesLoad) {
    ASSERT_FALSE(testnet::LoadCert("ca.pem").isNull());
    ASSERT_FALSE(testnet::LoadKey("server.key").isNull());
}

TEST(HttpClient, SecurePostSendsHeadersAndBodyAndReadsReplyInChunks) {
    LoopbackServer server(LoopbackServer::Mode::Answer, "server.pem", "server.key");
    ASSERT_TRUE(server.isListening());
    // 3003 bytes is no multiple of 1024, so the last chunk is a short one: 1024 + 1024 + 955. The
    // END marker would expose a lost or reordered tail.
    server.body = QByteArray(3000, 'x') + "END";
    Fixture f(server.Port());

    EXPECT_EQ(f.client.State(), 0);
    ASSERT_EQ(f.client.Connect(), HttpOk) << f.client.LastEventText().toStdString();
    EXPECT_EQ(f.client.State(), 1);
    const QByteArray request(1234, 'r');
    f.client.AddRequestHeader("User-Agent", "QWIN");
    f.client.AddRequestHeader("Content-Type", "application/x-ofx");
    // The value is given with a leading space and has to match the 1234 bytes of the request; the
    // server must see it as plain 1234.
    f.client.AddRequestHeader("Content-Length", " 1234");
    ASSERT_EQ(f.client.Post("/cgi/ofx", request), HttpOk) << f.client.LastEventText().toStdString();
    EXPECT_EQ(f.client.LastStatus(), 200);

    ASSERT_EQ(server.requests.size(), 1u);
    const auto& got = server.requests[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, "/cgi/ofx");
    EXPECT_EQ(got.headers.value("user-agent"), "QWIN");
    EXPECT_EQ(got.headers.value("content-type"), "application/x-ofx");
    EXPECT_EQ(got.headers.value("content-length"), "1234");
    EXPECT_EQ(got.body, request);
    EXPECT_FALSE(got.headers.contains("authorization"));

    std::vector<int> counts;
    EXPECT_EQ(ReadAllInChunks(f.client, &counts), server.body);
    EXPECT_EQ(counts, (std::vector<int>{1024, 1024, 955}));
    QByteArray buf;
    // Reading past the end keeps giving 0 and is not an error.
    EXPECT_EQ(f.client.Read(buf, 1024), 0);
    f.client.Disconnect();
    EXPECT_EQ(f.client.State(), 0);
    // Headers were for that request only.
    EXPECT_TRUE(f.client.PendingHeaders().empty());
}

TEST(HttpClient, PlainGetCarriesQueryAndHttpErrorStatusIsTheResult) {
    LoopbackServer server;
    Fixture f(server.Port(), false);
    ASSERT_EQ(f.client.Connect(), HttpOk);
    // The answer is set after Connect and still applies, because the server is asked for it only
    // by the Get below.
    server.body = "9.0.014\nnew things";
    ASSERT_EQ(f.client.Get("/web/product/updates2.pl?ai=mv&av=90&am=x"), HttpOk);
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].method, "GET");
    EXPECT_EQ(server.requests[0].target, "/web/product/updates2.pl?ai=mv&av=90&am=x");
    EXPECT_EQ(ReadAllInChunks(f.client), server.body);

    server.status = 500;
    server.reason = "Server Error";
    // An error status comes back as the result itself, 500 here, whereas status 200 gives HttpOk.
    // The path has no leading slash and must arrive as /su.pl. This is also a second request after
    // a single Connect.
    EXPECT_EQ(f.client.Post("su.pl", "a=b"), 500);
    EXPECT_EQ(f.client.LastStatus(), 500);
    EXPECT_EQ(server.requests.back().target, "/su.pl");
    EXPECT_TRUE(f.client.LastEventText().contains("500"));
}

TEST(HttpClient, RequestWithoutConnectFailsWithoutSending) {
    LoopbackServer server;
    Fixture f(server.Port(), false);
    EXPECT_EQ(f.client.Post("/x", "a"), HttpErrNotConnected);
    // The failure has to be decided in the client: the server is listening and would have recorded
    // a request.
    EXPECT_TRUE(server.requests.empty());
}

TEST(HttpClient, HeaderWithLineBreakIsNotSent) {
    LoopbackServer server;
    Fixture f(server.Port(), false);
    ASSERT_EQ(f.client.Connect(), HttpOk);
    // The whole header is dropped, not cut at the line break: neither x-test nor x-injected may
    // arrive. The rest of the request still goes out, with x-fine in it.
    f.client.AddRequestHeader("X-Test", "a\r\nX-Injected: yes");
    f.client.AddRequestHeader("X-Fine", "ok");
    ASSERT_EQ(f.client.Post("/p", "body"), HttpOk);
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_FALSE(server.requests[0].headers.contains("x-injected"));
    EXPECT_FALSE(server.requests[0].headers.contains("x-test"));
    EXPECT_EQ(server.requests[0].headers.value("x-fine"), "ok");
}

TEST(HttpClient, CredentialsAreNotSentUnasked) {
    LoopbackServer server(LoopbackServer::Mode::Answer, "server.pem", "server.key");
    Fixture f(server.Port());
    // The server answers straight away without asking for a login, so setting credentials alone
    // must not add an authorization header.
    f.client.SetCredentials("user", "secret");
    ASSERT_EQ(f.client.Connect(), HttpOk);
    ASSERT_EQ(f.client.Post("/ofx", "req"), HttpOk);
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_FALSE(server.requests[0].headers.contains("authorization"));
}

TEST(HttpClient, ServerThatNeverAnswersTimesOut) {
    LoopbackServer server(LoopbackServer::Mode::Silent, "server.pem", "server.key");
    Fixture f(server.Port());
    // Expiring from the request callback places the time-out after the handshake and inside Post's
    // wait for the answer. Expired any earlier, it would end Connect instead.
    server.onRequest = [&](const testnet::ReceivedRequest&) { f.timeouts.ExpireAll(); };
    ASSERT_EQ(f.client.Connect(), HttpOk);
    EXPECT_EQ(f.client.Post("/ofx", "request"), HttpErrTimedOut);
    EXPECT_GE(f.timeouts.armed, 2);
    EXPECT_EQ(server.requests.size(), 1u);
    QByteArray buf;
    EXPECT_EQ(f.client.Read(buf, 1024), 0);
    // A time-out ends the request but not the connected state, unlike a failed Connect, which
    // leaves the state at 0.
    EXPECT_EQ(f.client.State(), 1);
}

TEST(HttpClient, HandshakeThatNeverCompletesTimesOut) {
    // Accepts the connection and says nothing: the secure connect waits for its time-out.
    LoopbackServer server(LoopbackServer::Mode::Silent);
    Fixture f(server.Port());
    // Runs as soon as the connection is accepted. Time-outs armed after ExpireAll expire too, on
    // the next turn of the event loop, so it does not matter whether the client arms its wait
    // before or after this point.
    server.onConnection = [&] { f.timeouts.ExpireAll(); };
    EXPECT_EQ(f.client.Connect(), HttpErrTimedOut);
    EXPECT_EQ(f.client.State(), 0);
}

TEST(HttpClient, RefusedPort) {
    quint16 port;
    {
        // Listening on port 0 lets the system pick a free port. The probe closes at the end of
        // this block, which leaves a port number where nothing listens.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    for (bool secure : {true, false}) {
        Fixture f(port, secure);
        EXPECT_EQ(f.client.Connect(), HttpErrRefused);
        EXPECT_FALSE(f.client.LastEventText().isEmpty());
        // A failed Connect leaves the client unconnected, so Post stops with its own error and
        // does not try the port again.
        EXPECT_EQ(f.client.Post("/x", "a"), HttpErrNotConnected);
    }
}

TEST(HttpClient, CertificatesThatMustBeRejected) {
    // Each row leaves one reason to refuse: a trusted issuer but another host name, a certificate
    // that the trusted authority did not issue, and the good server certificate without the
    // authority being trusted.
    struct Case {
        const char* cert;
        const char* key;
        bool trustCa;
        int expected;
    } cases[] = {
        {"wronghost.pem", "wronghost.key", true, HttpErrHostMismatch},
        {"selfsigned.pem", "selfsigned.key", true, HttpErrUntrusted},
        {"server.pem", "server.key", false, HttpErrUntrusted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cert);
        LoopbackServer server(LoopbackServer::Mode::Answer, c.cert, c.key);
        // Built by hand because Fixture always trusts the test authority, which would defeat the
        // last row.
        HttpClient client;
        testnet::ManualTimeouts timeouts;
        client.SetTimeoutArm(timeouts.Arm());
        client.SetHost("127.0.0.1");
        client.SetRemotePort(server.Port());
        if (c.trustCa) client.AddTrustedCa(testnet::LoadCert("ca.pem"));
        EXPECT_EQ(client.Connect(), c.expected);
        EXPECT_FALSE(client.LastEventText().isEmpty());
        // The refusal comes from Connect, so no request has been sent by then.
        EXPECT_TRUE(server.requests.empty());
    }
}

TEST(HttpClient, GlobalTrustedCaReachesNewClients) {
    LoopbackServer server(LoopbackServer::Mode::Answer, "server.pem", "server.key");
    // Has to come before the client is created, as the list is applied to new clients.
    AddTrustedCa(testnet::LoadCert("ca.pem"));
    HttpClient client;
    testnet::ManualTimeouts timeouts;
    client.SetTimeoutArm(timeouts.Arm());
    client.SetHost("127.0.0.1");
    client.SetRemotePort(server.Port());
    // EXPECT rather than ASSERT: a failure here must not return before ClearTrustedCas, or the
    // authority would stay trusted for later tests that expect HttpErrUntrusted.
    EXPECT_EQ(client.Connect(), HttpOk);
    ClearTrustedCas();
    HttpClient other;
    other.SetTimeoutArm(timeouts.Arm());
    other.SetHost("127.0.0.1");
    other.SetRemotePort(server.Port());
    EXPECT_EQ(other.Connect(), HttpErrUntrusted);
}

TEST(HttpClient, SecureClientNeverFallsBackToPlainHttp) {
    LoopbackServer server(LoopbackServer::Mode::GarbageOnData);
    Fixture f(server.Port());
    EXPECT_EQ(f.client.Connect(), HttpErrTls);
    EXPECT_TRUE(f.client.LastEventText().contains("does not answer as a secure (https) server"))
        << f.client.LastEventText().toStdString();
    // rawBytes is searched for pieces of a readable request line, since a request sent in the
    // clear would show up there even if the server did not parse it. The check is repeated after
    // the Post below.
    EXPECT_FALSE(server.rawBytes.contains("POST"));
    EXPECT_FALSE(server.rawBytes.contains("HTTP/1"));
    EXPECT_EQ(f.client.Post("/x", "a"), HttpErrNotConnected);
    EXPECT_FALSE(server.rawBytes.contains("POST"));
}

// A plain http server at an https address waits for a request that never comes: the
// client's hello has a short time of its own, and the step's long time-out is not waited for.
TEST(HttpClient, APlainHttpServerAtAnHttpsAddressIsToldApartByItsSilenceToTheHello) {
    LoopbackServer server(LoopbackServer::Mode::Answer); // plain http, answers whole requests only
    Fixture f(server.Port());
    std::vector<std::chrono::milliseconds> armed;
    // Records each duration as it is armed. Anything under 60 seconds is taken as the hello's own
    // time and expired on the next turn of the event loop, not from inside the arming call.
    f.timeouts.onArm = [&](std::chrono::milliseconds after) {
        armed.push_back(after);
        if (after < std::chrono::milliseconds(60000))
            QTimer::singleShot(0, &server, [&f, after] { f.timeouts.ExpireArmedFor(after); });
    };
    // The hello reaches the server after the client saw its connection made: should the hello
    // have no time of its own by then, the step's time-out ends the wait instead.
    server.onBytes = [&] {
        // Without a short time-out armed by now, nothing else would end the wait. Expiring
        // everything lets Connect return, and the checks below then fail instead of the test
        // hanging.
        if (std::none_of(armed.begin(), armed.end(), [](auto a) { return a < std::chrono::milliseconds(60000); }))
            f.timeouts.ExpireAll();
    };
    EXPECT_EQ(f.client.Connect(), HttpErrTls);
    EXPECT_TRUE(f.client.LastEventText().contains("does not answer as a secure (https) server; it may serve "
                                                  "plain http there."))
        << f.client.LastEventText().toStdString();
    // The exact list matters: the 60 second step is armed first, then the 10 second hello, and
    // nothing after that.
    EXPECT_EQ(armed, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(60000),
                                                             std::chrono::milliseconds(10000)}));
    EXPECT_TRUE(server.requests.empty());
    EXPECT_EQ(f.client.State(), 0);
}

TEST(HttpClient, AddressesAndTexts) {
    HttpClient c;
    c.SetHost("ofx.example.com");
    // The scheme's default port, 443 here and 80 for plain http, is left out of the address; 446
    // below is written out.
    EXPECT_EQ(c.UrlFor("/cgi/ofx").toString(), "https://ofx.example.com/cgi/ofx");
    EXPECT_EQ(c.RemotePort(), 443);
    c.SetRemotePort(446);
    // A path without a leading slash gets one, and the space in the query becomes %20, so "1 2"
    // turns into "1%202".
    EXPECT_EQ(c.UrlFor("a.pl?x=1 2").toString(QUrl::FullyEncoded),
              "https://ofx.example.com:446/a.pl?x=1%202");
    // Port 0 means the default of the current scheme, so switching to plain http afterwards gives
    // 80.
    c.SetRemotePort(0);
    c.SetSecure(false);
    EXPECT_EQ(c.RemotePort(), 80);
    EXPECT_EQ(c.UrlFor("/p").toString(), "http://ofx.example.com/p");
    EXPECT_EQ(UnableToContactText(10061), "error: Unable to contact server 10061");
    EXPECT_EQ(UnableToContactText(-3), "error: Unable to contact server -3");
    HttpClient empty;
    // Without a host there is nothing to connect to, and Connect reports a bad request.
    EXPECT_EQ(empty.Connect(), HttpErrBadRequest);
}

// ---- Limits: size, total time, the user's cancel, redirects ----

TEST(HttpClient, AnAnswerLargerThanTheLimitIsRefused) {
    struct Case {
        const char* what;
        qint64 bodyBytes;
        qint64 announced; // -1: the body's own length
    };
    // The limit set below is 102400 bytes. The first row sends only 100 bytes but announces
    // 536870912, so the announced length alone must cause the refusal; the second sends 307200
    // real bytes.
    const Case cases[] = {
        {"announced huge, refused before its body", 100, qint64(512) * 1024 * 1024},
        {"a body over the limit as it arrives", 300 * 1024, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server(LoopbackServer::Mode::Answer, "server.pem", "server.key");
        server.body = QByteArray(c.bodyBytes, 'x');
        server.announcedLength = c.announced;
        Fixture f(server.Port());
        f.client.SetMaxAnswerBytes(100 * 1024);
        ASSERT_EQ(f.client.Connect(), HttpOk);
        EXPECT_EQ(f.client.Post("/cgi/ofx", "q"), HttpErrTooLarge);
        EXPECT_TRUE(f.client.LastEventText().contains("larger than")) << f.client.LastEventText().toStdString();
        QByteArray buf;
        // Nothing of a refused answer is handed out, not even the part that had arrived.
        EXPECT_EQ(f.client.Read(buf, 1024), 0);
    }
}

TEST(HttpClient, AnAnswerWithinTheLimitIsReadWhole) {
    LoopbackServer server(LoopbackServer::Mode::Answer, "server.pem", "server.key");
    // Exactly 102400 bytes, equal to the limit below: the limit itself is still allowed.
    server.body = QByteArray(100 * 1024, 'y');
    Fixture f(server.Port());
    f.client.SetMaxAnswerBytes(100 * 1024);
    ASSERT_EQ(f.client.Connect(), HttpOk);
    ASSERT_EQ(f.client.Post("/cgi/ofx", "q"), HttpOk);
    EXPECT_EQ(ReadAllInChunks(f.client), server.body);
}

TEST(HttpClient, ATricklingAnswerEndsAtTheDeadlineThoughEachByteRestartsTheStepTimeOut) {
    using namespace std::chrono_literals;
    LoopbackServer server(LoopbackServer::Mode::Answer, "server.pem", "server.key");
    server.body = "OFXHEADER:100 and then nothing more for a long time";
    server.announcedLength = 1000000; // the rest never comes
    Fixture f(server.Port());
    // The step time and the deadline must differ, because ExpireArmedFor selects time-outs by
    // their duration.
    f.client.SetTimeout(5s);
    f.client.SetDeadline(40s);
    ASSERT_EQ(f.client.Connect(), HttpOk);
    // Once the first bytes have arrived (the step's time-out is armed again), the whole
    // request's time runs out.
    int stepArms = 0;
    // Set after Connect, so only arms made during Post are counted. The second 5 second arm shows
    // that bytes have arrived; the 40 second deadline is then expired from the event loop, not
    // from within the arming call.
    f.timeouts.onArm = [&](std::chrono::milliseconds after) {
        if (after == 5s && ++stepArms == 2)
            QTimer::singleShot(0, &server, [&] { f.timeouts.ExpireArmedFor(40s); });
    };
    EXPECT_EQ(f.client.Post("/cgi/ofx", "q"), HttpErrTimedOut);
    EXPECT_TRUE(f.client.LastEventText().contains("did not finish")) << f.client.LastEventText().toStdString();
    EXPECT_GE(stepArms, 2);
}

TEST(HttpClient, EscCancelsAWaitAndOtherInputDoesNotReachTheWindows) {
    LoopbackServer server(LoopbackServer::Mode::Silent, "server.pem", "server.key");
    Fixture f(server.Port());
    ASSERT_EQ(f.client.Connect(), HttpOk);
    int delivered = 0;
    // Stands in for a window and counts the key presses that reach it. Esc is a key press too, so
    // a delivered Esc would also be counted.
    struct Counter : QObject {
        int* n;
        explicit Counter(int* count) : n(count) {}
        bool event(QEvent* e) override {
            if (e->type() == QEvent::KeyPress) ++*n;
            return QObject::event(e);
        }
    } window(&delivered);
    server.onRequest = [&](const testnet::ReceivedRequest&) {
        // The ordinary key is queued before Esc, so the waiting client meets it first and must
        // swallow it without ending the wait. The event queue owns both events.
        QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    EXPECT_EQ(f.client.Post("/cgi/ofx", "q"), HttpErrCancelled);
    EXPECT_EQ(server.requests.size(), 1u);
    // Gives a key that was merely held back during the wait the chance to arrive now; the count
    // must still be 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

TEST(HttpClient, RedirectsAreFollowedOnlyToTheSameHostOverHttps) {
    LoopbackServer other(LoopbackServer::Mode::Answer, "server.pem", "server.key");
    other.body = "stolen";
    LoopbackServer server(LoopbackServer::Mode::Answer, "server.pem", "server.key");
    server.body = "<OFX>answer</OFX>";
    const QByteArray port = QByteArray::number(server.Port());
    const QByteArray otherPort = QByteArray::number(other.Port());
    // Status 307 asks for the same method and body at the new address, so following one of these
    // would repeat the posted password there.
    auto redirect = [](const QByteArray& to) {
        return "307 Temporary Redirect\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n";
    };
    server.rawAnswers["/same"] = redirect("https://127.0.0.1:" + port + "/final");
    // localhost leads to the same machine but is a different host name, and that is enough for a
    // refusal. The next two targets keep the host and change only the scheme or only the port.
    server.rawAnswers["/elsewhere"] = redirect("https://localhost:" + otherPort + "/steal");
    server.rawAnswers["/plain"] = redirect("http://127.0.0.1:" + port + "/final");
    server.rawAnswers["/otherport"] = redirect("https://127.0.0.1:" + otherPort + "/steal");
    {
        Fixture f(server.Port());
        ASSERT_EQ(f.client.Connect(), HttpOk);
        ASSERT_EQ(f.client.Post("/same", "PASSWORD=secret"), HttpOk) << f.client.LastEventText().toStdString();
        EXPECT_EQ(ReadAllInChunks(f.client), server.body);
        // (The network layer may send a request again on a fresh connection.)
        ASSERT_GE(server.requests.size(), 2u);
        EXPECT_EQ(server.requests.front().target, "/same");
        EXPECT_EQ(server.requests.back().target, "/final");
    }
    const struct {
        const char* path;
        const char* host;
    } refused[] = {{"/elsewhere", "localhost"}, {"/plain", "127.0.0.1"}, {"/otherport", "127.0.0.1"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        Fixture f(server.Port());
        ASSERT_EQ(f.client.Connect(), HttpOk);
        EXPECT_EQ(f.client.Post(c.path, "PASSWORD=secret"), HttpErrRedirect);
        EXPECT_TRUE(f.client.LastEventText().contains(c.host)) << f.client.LastEventText().toStdString();
    }
    // Covers /elsewhere and /otherport, whose targets lie on this second server. The /plain target
    // points back at the first server, so that case rests on the result code above.
    EXPECT_TRUE(other.requests.empty());
}

// Once all time-outs are expired, a new one expires on the next turn of the event loop, but
// only while the test's time-outs live: none reaches a later test.
TEST(ManualTimeouts, AnExpiryPostedAfterExpireAllEndsWithItsOwner) {
    using namespace std::chrono_literals;
    for (bool ownerEnded : {false, true}) {
        SCOPED_TRACE(ownerEnded ? "owner ended" : "owner alive");
        int expired = 0;
        auto timeouts = std::make_unique<testnet::ManualTimeouts>();
        auto arm = timeouts->Arm();
        timeouts->ExpireAll();
        // Armed after ExpireAll, so its expiry is posted rather than run at once; the count is
        // still 0 when arm returns.
        arm(60s, [&] { ++expired; });
        EXPECT_EQ(expired, 0);
        // Ends the owner while the expiry is still waiting in the event loop, which is the moment
        // under test.
        if (ownerEnded) timeouts.reset();
        // Several turns, so that an expiry which outlived its owner would have time to show, and
        // one that runs twice would be counted twice.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(expired, ownerEnded ? 0 : 1);
    }
}
