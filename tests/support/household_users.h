#pragma once
// The household folder as real users of one group live in it: two members (alice and bob, whose
// own primary group is the machine's common "users" group) and an outsider (carol, in "users"
// too), made for the test and removed after it. Each step runs as one of them in a process of
// its own: the test program again, running only its case HouseholdMember.Step, which reads the
// step from kHouseholdStepVariable and prints "STEP-RESULT:<what happened>". Needs root to make
// the users: another account runs each case as root through sudo, or skips it saying so.
#include "support/root_cases.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace testsupport {

inline constexpr char kHouseholdStepVariable[] = "MARAVEL_HOUSEHOLD_STEP";

inline bool RunCommand(const QString& program, const QStringList& arguments, QString* out = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) return false;
    if (out) *out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

struct Stat {
    mode_t mode = 0;
    gid_t gid = 0;
    uid_t uid = 0;
};

class HouseholdUsers : public ::testing::Test {
protected:
    void SetUp() override {
        if (RanAsRoot("it makes the household's system users and groups")) {
            if (!IsSkipped()) GTEST_SKIP() << "ran as root through sudo, in a process of its own";
            return;
        }
        const QString tag = QString::number(::getpid());
        household = "mvhh" + tag;
        other = "mvhx" + tag;
        for (const QString& g : {household, other})
            ASSERT_TRUE(RunCommand("groupadd", {g})) << g.toStdString();
        madeGroups = true;
        // Primary group "users" for all three: a file opened to the writer's primary group
        // would be open to the outsider.
        for (const QString& u : {Member("a"), Member("b")})
            ASSERT_TRUE(RunCommand("useradd", {"-M", "-N", "-g", "users", "-G", household + "," + other, "-s",
                                               "/usr/sbin/nologin", u}));
        ASSERT_TRUE(
            RunCommand("useradd", {"-M", "-N", "-g", "users", "-s", "/usr/sbin/nologin", Member("c")}));
        madeUsers = true;
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    }
    void TearDown() override {
        if (madeUsers)
            for (const char* who : {"a", "b", "c"})
                RunCommand("userdel", {Member(who)});
        if (madeGroups)
            for (const QString& g : {household, other})
                RunCommand("groupdel", {g});
    }
    QString Member(const char* who) const { return "mvhh" + QString(who) + QString::number(::getpid()); }
    // A command of the member's own shell: whatever the folder lets them do by hand.
    bool ByHand(const char* who, const QString& command, QString* out = nullptr) {
        return RunCommand("setpriv", {"--reuid=" + Member(who), "--regid=users", "--init-groups", "--", "sh", "-c",
                                      command},
                          out);
    }
    static gid_t Gid(const QString& name) {
        const group* g = ::getgrnam(name.toLocal8Bit().constData());
        return g ? g->gr_gid : gid_t(-1);
    }
    // A step as a user: what it printed.
    std::string As(const char* who, const QString& step) { return Step(who, step).toStdString(); }
    QString Step(const char* who, const QString& step) {
        const auto process = Start(who, step);
        if (!process->waitForFinished(60000)) return "did not finish";
        const QString out = QString::fromUtf8(process->readAllStandardOutput());
        const qsizetype at = out.indexOf("STEP-RESULT:");
        if (at < 0) return "no result: " + out + QString::fromUtf8(process->readAllStandardError());
        return out.mid(at + 12).section('\n', 0, 0);
    }
    // A step that goes on running: its process, started.
    std::unique_ptr<QProcess> Start(const char* who, const QString& step) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kHouseholdStepVariable, step);
        env.insert("HOME", dir.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("XDG_RUNTIME_DIR");
        process->setProcessEnvironment(env);
        process->start("setpriv",
                       {"--reuid=" + Member(who), "--regid=users", "--init-groups", "--",
                        QCoreApplication::applicationFilePath(), "--gtest_filter=HouseholdMember.Step"});
        return process;
    }
    // The first result line of a running step (it stays running).
    static QString FirstResult(QProcess& process) {
        QString out;
        while (!out.contains("STEP-RESULT:") || !out.section("STEP-RESULT:", 1).contains('\n')) {
            if (!process.waitForReadyRead(60000)) return "no result: " + out;
            out += QString::fromUtf8(process.readAllStandardOutput());
        }
        return out.section("STEP-RESULT:", 1).section('\n', 0, 0);
    }
    QString Folder(const char* name, mode_t mode, const QString& groupName) {
        const QString folder = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        const QByteArray f = QFile::encodeName(folder);
        EXPECT_EQ(::chown(f.constData(), 0, Gid(groupName)), 0);
        EXPECT_EQ(::chmod(f.constData(), mode), 0);
        return folder;
    }
    static Stat StatOf(const QString& path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return {mode_t(st.st_mode & 07777), st.st_gid, st.st_uid};
    }

    uid_t Uid(const char* who) const {
        const passwd* p = ::getpwnam(Member(who).toLocal8Bit().constData());
        return p ? p->pw_uid : uid_t(-1);
    }

    QString household, other;
    bool madeGroups = false, madeUsers = false;
    QTemporaryDir dir;
};

} // namespace testsupport
