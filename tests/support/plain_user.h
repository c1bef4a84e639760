#pragma once
// While it lives, this thread checks file permissions as a plain user would: root's power to
// read and enter every folder is set aside (a user outside a folder's group sees what it sees).
// Without root there is nothing to set aside.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class PlainUserPermissions {
public:
    PlainUserPermissions() {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~PlainUserPermissions() {
        if (m_lowered) ::syscall(SYS_capset, &m_header, m_saved);
    }
    PlainUserPermissions(const PlainUserPermissions&) = delete;
    PlainUserPermissions& operator=(const PlainUserPermissions&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

// Run as root (as CI runs the suite), runs the running test again in a process of its own as an
// unprivileged system user (nobody, 65534), where every permission is checked as for any user,
// and fails the test here unless it passed there; true then, and the caller returns. False when
// not root, or in that process: the test runs here.
inline bool RanAsPlainUser() {
    static constexpr char kMarker[] = "MARAVEL_TEST_AS_PLAIN_USER";
    if (::geteuid() != 0 || qEnvironmentVariableIsSet(kMarker)) return false;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QString::fromLatin1(info->test_suite_name()) + '.' + QString::fromLatin1(info->name());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kMarker, "1");
    env.insert("HOME", "/tmp");
    env.remove("XDG_RUNTIME_DIR");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                              QFile::symLinkTarget("/proc/self/exe"), "--gtest_filter=" + filter});
    const bool finished = process.waitForFinished(120000);
    const QString out = QString::fromUtf8(process.readAll());
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
                out.contains("[  PASSED  ] 1 test."))
        << "as user 65534:\n" << out.toStdString();
    return true;
}

} // namespace testsupport
