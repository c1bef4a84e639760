// The password through the real desktop keyring: the test runs itself again inside a
// private session bus (dbus-run-session) with a keyring daemon of its own, in a temporary
// home folder, so the user's own keyring is never touched. Where no bus or daemon can be
// started, the same round trip runs on the in-memory store.
#include "download/ofx_exchange.h"
#include "download/secret_store.h"
#include "download/signon_settings.h"
#include "ofx_test_env.h"
#include "shell/base64.h"
#include "shell/globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <iostream>

using namespace mv;

namespace {

const char* kChildFlag = "MARAVEL_KEYRING_CHILD";
const QString kSecret = "k3y&ring<pw>";

// Saves and loads a remembered password through whatever store is installed.
void RoundTrip(const ofxtest::Env& env) {
    SignonForm form;
    SignonMemory memory;
    LoadSignonSettings(form, memory, "Test Broker", "12345");
    form.UserName = "jsmith";
    form.Password = kSecret;
    form.RememberUserName = form.RememberPassword = true;
    SaveSignonSettings(form, memory, "Test Broker", "12345");

    SignonForm again;
    SignonMemory memory2;
    LoadSignonSettings(again, memory2, "Test Broker", "12345");
    EXPECT_EQ(again.Password, kSecret);
    EXPECT_TRUE(again.RememberPassword);

    const QByteArray file = ofxtest::ReadBytes(OptionsFileName);
    EXPECT_FALSE(file.contains("k3y"));
    EXPECT_FALSE(file.contains(Base64Encode(kSecret).toLatin1()));
    EXPECT_FALSE(file.contains(Base64Encode(kSecret).left(8).toLatin1()));
    // And the log of a request made with it.
    const OFXRequest r = BuildOFXStmtRequest("jsmith", again.Password, "b", {"1"}, "", "", "", "", "");
    EXPECT_EQ(WriteTextFile(OFXLogPath(), r.LogText, nullptr, true), 0);
    EXPECT_FALSE(ofxtest::ReadBytes(OFXLogPath()).contains("k3y"));
    Q_UNUSED(env);

    // Forgetting it removes it from the store.
    again.RememberPassword = false;
    SaveSignonSettings(again, memory2, "Test Broker", "12345");
    QString secret;
    EXPECT_NE(OFXSecretStore().Read(SignonSecretKey("jsmith", "TestBroker"), secret),
              SecretStore::Result::Ok);
}

} // namespace

TEST(Keyring, PasswordRoundTripsThroughTheDesktopKeyring) {
    if (qEnvironmentVariable(kChildFlag) == "1") {
        // Inside the private bus: start a keyring daemon of our own. It detaches once its
        // store is ready and ends with the private bus.
        QProcess daemon;
        daemon.start("gnome-keyring-daemon", {"--unlock", "--components=secrets"});
        if (!daemon.waitForStarted(10000)) GTEST_SKIP() << "no keyring daemon";
        daemon.write("test-keyring-password");
        daemon.closeWriteChannel();
        if (!daemon.waitForFinished(30000) || daemon.exitCode() != 0)
            GTEST_SKIP() << "keyring daemon did not come up";
        ofxtest::Env env;
        SetOFXSecretStore(std::make_unique<KeychainSecretStore>("Maravel OFX test"));
        testsupport::ScopedPrompter prompter;
        RoundTrip(env);
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        SetOFXSecretStore(nullptr);
        return;
    }

    const QString bus = QStandardPaths::findExecutable("dbus-run-session");
    const QString daemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
    bool ranReal = false;
    if (!bus.isEmpty() && !daemon.isEmpty()) {
        QTemporaryDir home;
        QDir(home.path()).mkpath("run");
        QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
        penv.insert(kChildFlag, "1");
        penv.insert("HOME", home.path());
        penv.insert("XDG_DATA_HOME", home.filePath("data"));
        penv.insert("XDG_CONFIG_HOME", home.filePath("config"));
        penv.insert("XDG_CACHE_HOME", home.filePath("cache"));
        penv.insert("XDG_RUNTIME_DIR", home.filePath("run"));
        penv.remove("DBUS_SESSION_BUS_ADDRESS");
        QProcess child;
        child.setProcessEnvironment(penv);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(bus, {"--", QCoreApplication::applicationFilePath(),
                          "--gtest_filter=Keyring.PasswordRoundTripsThroughTheDesktopKeyring"});
        ASSERT_TRUE(child.waitForStarted(10000));
        if (!child.waitForFinished(90000)) {
            child.kill();
            child.waitForFinished(5000);
        }
        const QString out = QString::fromLocal8Bit(child.readAll());
        if (out.contains("[  SKIPPED ]")) {
            std::cout << "keyring unavailable here; using the in-memory store\n";
        } else {
            EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
            EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
            ranReal = true;
        }
    }
    if (!ranReal) {
        ofxtest::Env env;
        testsupport::ScopedPrompter prompter;
        RoundTrip(env);
    }
}

TEST(Keyring, WithoutASessionBusTheStoreIsUnavailable) {
    if (qEnvironmentVariable(kChildFlag) == "1") GTEST_SKIP();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/maravel-test-bus");
    KeychainSecretStore store("Maravel OFX test", std::chrono::seconds(20));
    QString secret;
    const SecretStore::Result r = store.Read("nothing", secret);
    EXPECT_TRUE(r == SecretStore::Result::Unavailable || r == SecretStore::Result::Failed);
    EXPECT_NE(store.Write("k", "v"), SecretStore::Result::Ok);
}
