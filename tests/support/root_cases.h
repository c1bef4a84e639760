#pragma once
// Cases that need root: to make system users and groups, or to give a file to another account.
// Run by root they run here. Run by another account that may use sudo without a password, each
// runs again as root through sudo, in a process of its own, and fails here unless it passed
// there; for any other account it is skipped, saying what it needs and how to run it, so the
// account a suite runs as never leaves a case untested without saying so.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>
#include <string>

namespace testsupport {

// Whether this account may run a command as root through sudo without being asked for a
// password (asked once a run).
inline bool SudoWithoutPassword() {
    static const bool may = [] {
        if (QStandardPaths::findExecutable("sudo").isEmpty()) return false;
        QProcess sudo;
        sudo.start("sudo", {"-n", "true"});
        return sudo.waitForFinished(60000) && sudo.exitStatus() == QProcess::NormalExit && sudo.exitCode() == 0;
    }();
    return may;
}

// False for root: the running case runs here. For any other account true, and the caller
// returns: the case ran again as root through sudo (its result recorded here), or it was
// skipped with why: `needs` says what only root may do.
inline bool RanAsRoot(const std::string& needs) {
    if (::geteuid() == 0) return false;
    if (!SudoWithoutPassword()) {
        [&] {
            GTEST_SKIP() << "not run: " << needs << ", which only root may do; run the suite as root, or as an "
                         << "account that may use sudo without a password (the case then runs itself as root)";
        }();
        return true;
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QString::fromLatin1(info->test_suite_name()) + '.' + QString::fromLatin1(info->name());
    // sudo keeps little of the environment: the case's own goes with it through env, less what
    // would leave root's files in this account's home and runtime folders.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QDir::tempPath());
    env.remove("XDG_RUNTIME_DIR");
    QStringList arguments{"-n", "env"};
    for (const QString& name : env.keys())
        arguments << name + '=' + env.value(name);
    arguments << QFile::symLinkTarget("/proc/self/exe") << "--gtest_filter=" + filter;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("sudo", arguments);
    const bool finished = process.waitForFinished(300000);
    const QString out = QString::fromUtf8(process.readAll());
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
                out.contains("[  PASSED  ] 1 test."))
        << "as root through sudo:\n" << out.toStdString();
    std::cout << "[ AS ROOT  ] " << filter.toStdString() << " ran as root through sudo"
              << (::testing::Test::HasFailure() ? ", and failed there" : ", and passed there") << std::endl;
    return true;
}

} // namespace testsupport
