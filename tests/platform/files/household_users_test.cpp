// The household folder as real users of one group live in it: two members (alice and bob, whose
// own primary group is the machine's common "users" group) and an outsider (carol, in "users"
// too). Each step runs as one of them in a process of its own. Needs root to make the users
// (support/household_users.h).
#include "platform/files/folder_share.h"
#include "platform/files/own_file.h"
#include "platform/files/shared_file.h"
#include "platform/files/writers.h"
#include "support/household_users.h"

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>

namespace {

// One step of a member, in the member's own process: "write|path|text|rows" (rows: a file of a
// user's rows, asked owner-only), "read|path", "reach|path", "update|path|text" (a write under
// the file's lock, not waiting for another copy's) or "hold|path" (takes the file's lock, says
// "held", and keeps it until the process ends) or "who|path" (whom a box names as having written
// the file since). Prints what happened.
TEST(HouseholdMember, Step) {
    const QString step = qEnvironmentVariable(testsupport::kHouseholdStepVariable);
    if (step.isEmpty()) GTEST_SKIP() << "runs as a member of the household only";
    const QStringList p = step.split('|');
    QString result;
    if (p[0] == "write") {
        QString why;
        const auto mode = p.value(3) == "rows"
                              ? std::optional(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                              : std::nullopt;
        result = files::WriteWholeFile(p[1], p[2].toUtf8(), &why, mode) ? "ok" : "failed " + why;
    } else if (p[0] == "read") {
        QFile f(p[1]);
        result = f.open(QIODevice::ReadOnly) ? "ok " + QString::fromUtf8(f.readAll()) : "failed";
    } else if (p[0] == "readshared") {
        const files::FileRead read = files::ReadSharedFile(p[1]);
        result = read.ok ? "ok " + QString::fromUtf8(read.content) : "failed " + read.error;
    } else if (p[0] == "append") {
        QString why;
        result = files::AppendOwnFile(p[1], p[2].toUtf8(), 0600, &why) ? "ok" : "failed " + why;
    } else if (p[0] == "who") {
        result = files::WhoWrote(files::OtherWriterOf(p[1]));
    } else if (p[0] == "reach") {
        result = files::UnreachableReason(p[1]);
    } else if (p[0] == "update") {
        const files::SharedWriteResult written = files::UpdateSharedFile(
            p[1], {}, [&](const files::FileRead&, bool) { return files::SharedEdit::Write(p[2].toUtf8()); }, 0);
        result = written.ok() ? "ok" : "failed " + written.message;
    } else if (p[0] == "hold") {
        const files::SharedFileLock lock(p[1], 0);
        std::printf("STEP-RESULT:%s\n", lock.locked() ? "held" : qPrintable("failed " + lock.error()));
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line); // the parent kills it first
        return;
    }
    std::printf("STEP-RESULT:%s\n", result.toUtf8().constData());
}

using testsupport::HouseholdUsers;
using testsupport::Stat;

// In each folder mode: alice makes the options file and a kept file, bob rewrites both, alice
// reads bob's and writes again. A shared folder lets both members do all of it (a sticky one
// too: bob's save cannot replace alice's file, so it is written in place); a world-writable
// one is nobody's household, so alice's rows stay hers and the outsider never reads them.
TEST_F(HouseholdUsers, TwoMembersShareEveryFileInTheFoldersThatWork) {
    const struct {
        const char* name;
        mode_t mode;
        bool shared;
    } cases[] = {
        {"setgid", 02770, true},
        {"group", 0770, true},
        {"setgid-sticky", 03770, true},
        {"tmp-like", 01777, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Folder(c.name, c.mode, c.shared ? household : "root");
        const QString options = folder + "/Demo Household.mvo", kept = folder + "/fx031826.unp";
        ASSERT_EQ(As("a", "write|" + options + "|alice settings|"), "ok");
        ASSERT_EQ(As("a", "write|" + kept + "|alice rows|rows"), "ok");
        // Never open to the writer's whole primary group ("users", the outsider's too).
        EXPECT_EQ(StatOf(kept).mode, c.shared ? mode_t(0660) : mode_t(0600));
        const std::string bobOptions = As("b", "write|" + options + "|bob settings|");
        const std::string bobRows = As("b", "write|" + kept + "|alice rows, bob rows|rows");
        if (c.shared) {
            EXPECT_EQ(bobOptions, "ok");
            EXPECT_EQ(bobRows, "ok");
            EXPECT_EQ(As("a", "read|" + options), "ok bob settings");
            EXPECT_EQ(As("a", "read|" + kept), "ok alice rows, bob rows");
            EXPECT_EQ(As("a", "write|" + kept + "|alice again|rows"), "ok");
            EXPECT_EQ(As("b", "read|" + kept), "ok alice again");
            EXPECT_EQ(StatOf(kept).gid, Gid(household));
            EXPECT_EQ(StatOf(options).gid, Gid(household));
            EXPECT_EQ(StatOf(options).mode & 0660, mode_t(0660));
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no copy left behind";
        } else {
            EXPECT_EQ(bobRows.rfind("failed", 0), 0u) << bobRows;
            EXPECT_EQ(As("a", "read|" + kept), "ok alice rows") << "a refused write leaves the file whole";
        }
        EXPECT_EQ(As("c", "read|" + kept), "failed") << "the outsider never reads the rows";
    }
}

// The folder's group changed: new files take the new group, and a file of the old group takes
// it when a member rewrites it. An outsider is told which folder and why.
TEST_F(HouseholdUsers, TheFoldersNewGroupAndTheOutsider) {
    const QString folder = Folder("moved", 0770, household);
    const QString kept = folder + "/fx031826.unp";
    ASSERT_EQ(As("a", "write|" + kept + "|alice rows|rows"), "ok");
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, Gid(other)), 0);
    EXPECT_EQ(As("b", "write|" + kept + "|bob rows|rows"), "ok");
    EXPECT_EQ(StatOf(kept).gid, Gid(other));
    EXPECT_EQ(As("a", "write|" + folder + "/new.mvo|alice|"), "ok");
    EXPECT_EQ(StatOf(folder + "/new.mvo").gid, Gid(other));

    const QString reason = Step("c", "reach|" + kept);
    EXPECT_TRUE(reason.contains(folder)) << reason.toStdString();
    EXPECT_TRUE(reason.contains(other)) << reason.toStdString();
    EXPECT_EQ(As("a", "reach|" + kept), "");
}

// A member's copy holds a file's lock: another member is told whose copy holds it; the copy is
// killed while it holds it, and the other member writes at once. In a sticky folder too, where
// nobody can remove another member's lock file (and need not: it stays, the lock went with the
// copy).
TEST_F(HouseholdUsers, ALockDiesWithTheCopyThatHeldIt) {
    const struct {
        const char* name;
        mode_t mode;
    } cases[] = {{"setgid-sticky", 03770}, {"setgid", 02770}, {"group", 0770}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Folder(c.name, c.mode, household);
        const QString options = folder + "/Demo Household.mvo";
        ASSERT_EQ(As("a", "write|" + options + "|alice settings|"), "ok");
        const auto alice = Start("a", "hold|" + options);
        ASSERT_EQ(FirstResult(*alice), "held");
        const QString refused = Step("b", "update|" + options + "|bob settings");
        EXPECT_TRUE(refused.startsWith("failed")) << refused.toStdString();
        EXPECT_TRUE(refused.contains("user " + Member("a"))) << "names whose copy: " << refused.toStdString();
        EXPECT_TRUE(refused.contains("process " + QString::number(alice->processId()))) << refused.toStdString();
        alice->kill(); // no chance to let go of anything
        ASSERT_TRUE(alice->waitForFinished(60000));
        EXPECT_EQ(As("b", "update|" + options + "|bob settings"), "ok");
        EXPECT_EQ(As("a", "read|" + options), "ok bob settings");
        // The lock file stays, the household's to take: alice takes it after bob.
        EXPECT_EQ(StatOf(options + ".lock").gid, Gid(household));
        EXPECT_EQ(StatOf(options + ".lock").mode & 0660, mode_t(0660));
        EXPECT_EQ(As("a", "update|" + options + "|alice again"), "ok");
    }
}

// Whoever saves a file under its lock is recorded beside it: a box of another member's copy names
// that member, a box of another copy of the same member says "your other window", and a file
// nobody recorded writing is "another copy of the program".
TEST_F(HouseholdUsers, ABoxNamesTheMemberWhoSavedAFileLast) {
    const QString folder = Folder("shared", 02770, household);
    const QString options = folder + "/Demo Household.mvo";
    EXPECT_EQ(As("b", "who|" + options), "another copy of the program") << "nobody recorded";
    ASSERT_EQ(As("a", "update|" + options + "|alice settings"), "ok");
    EXPECT_EQ(As("b", "who|" + options), "user " + Member("a").toStdString());
    EXPECT_EQ(As("a", "who|" + options), "your other window");
    ASSERT_EQ(As("b", "update|" + options + "|bob settings"), "ok");
    EXPECT_EQ(As("a", "who|" + options), "user " + Member("b").toStdString());
    EXPECT_EQ(As("b", "who|" + options), "your other window");
    // Another program changes the file later: the last copy that recorded a write is not named
    // for that change, its record being older than the file.
    {
        QFile f(options);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Append));
        f.write("suite settings\n");
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(As("a", "who|" + options), "another copy of the program");
    EXPECT_EQ(As("b", "who|" + options), "another copy of the program");
}

// A member copied a file into the sticky folder by hand, open only to them for writing (0644):
// another member's save is refused with the file, its owner and mode and what to do named, and
// goes through once the owner lets the group write it.
TEST_F(HouseholdUsers, AFileCopiedInByHandIsNamedWithItsOwnerAndMode) {
    const QString folder = Folder("sticky", 03770, household);
    const QString options = folder + "/Demo Household.mvo";
    ASSERT_EQ(As("a", "write|" + options + "|alice settings|"), "ok");
    ASSERT_EQ(::chmod(QFile::encodeName(options).constData(), 0644), 0); // as a copy by hand leaves it
    const QString refused = Step("b", "update|" + options + "|bob settings");
    for (const QString& part : {QString("failed"), options, "belongs to " + Member("a") + " (mode 0644)", QString("chmod g+w")})
        EXPECT_TRUE(refused.contains(part)) << part.toStdString() << " in: " << refused.toStdString();
    EXPECT_EQ(As("a", "read|" + options), "ok alice settings");
    ASSERT_EQ(::chmod(QFile::encodeName(options).constData(), 0664), 0);
    EXPECT_EQ(As("b", "update|" + options + "|bob settings"), "ok");
    EXPECT_EQ(As("a", "read|" + options), "ok bob settings");
}

// bob puts a symbolic link to alice's private key (0600, in her own folder) in the household
// folder, under the names of the program's files: settings, kept rows, a log. alice's copy
// neither writes nor reads through it, nor replaces it: each refusal names the file and bob, and
// her key keeps its content and mode. An ordinary save and load in the same folder goes on.
TEST_F(HouseholdUsers, NoFileIsOpenedThroughALinkAnotherMemberPlanted) {
    const QString own = dir.filePath("alice-own");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), Uid("a"), Gid("users")), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
    const QString key = own + "/key";
    ASSERT_EQ(As("a", "write|" + key + "|alice secret|rows"), "ok");
    for (const mode_t mode : {mode_t(02770), mode_t(03770)}) {
        SCOPED_TRACE(mode);
        const QString folder = Folder(mode == 02770 ? "setgid" : "setgid-sticky", mode, household);
        // The control: an ordinary save and load.
        ASSERT_EQ(As("a", "write|" + folder + "/Demo Household.mvo|alice settings|"), "ok");
        EXPECT_EQ(As("b", "readshared|" + folder + "/Demo Household.mvo"), "ok alice settings");
        EXPECT_EQ(As("b", "write|" + folder + "/Demo Household.mvo|bob settings|"), "ok");
        EXPECT_EQ(As("a", "readshared|" + folder + "/Demo Household.mvo"), "ok bob settings");

        const QString names[] = {"/MV0001.ini", "/fx031826.unp", "/SQLTrace.log"};
        for (const QString& name : names) ASSERT_TRUE(ByHand("b", "ln -s '" + key + "' '" + folder + name + "'"));
        const struct {
            QString step;
        } steps[] = {{"write|" + folder + names[0] + "|alice settings|"},
                     {"write|" + folder + names[1] + "|alice rows|rows"},
                     {"update|" + folder + names[0] + "|alice settings"},
                     {"readshared|" + folder + names[0]},
                     {"readshared|" + folder + names[1]},
                     {"append|" + folder + names[2] + "|a line of the trace"}};
        for (const auto& c : steps) {
            SCOPED_TRACE(c.step.toStdString());
            const QString refused = Step("a", c.step);
            for (const QString& part : {QString("failed"), QString("is a symbolic link"), "belongs to " + Member("b")})
                EXPECT_TRUE(refused.contains(part)) << part.toStdString() << " in: " << refused.toStdString();
            EXPECT_FALSE(refused.contains("alice secret")) << refused.toStdString();
        }
        EXPECT_EQ(As("a", "read|" + key), "ok alice secret");
        EXPECT_EQ(StatOf(key).mode, mode_t(0600));
        EXPECT_EQ(StatOf(key).gid, Gid("users")) << "never given to the household";
        struct stat st {};
        for (const QString& name : names)
            EXPECT_TRUE(::lstat(QFile::encodeName(folder + name).constData(), &st) == 0 && S_ISLNK(st.st_mode))
                << "the link is left for its owner to remove";
    }
}

// A lock file names the user and the machine: the household's only (0660), never everyone's.
TEST_F(HouseholdUsers, ALockFileIsOpenOnlyToTheHousehold) {
    for (const mode_t mode : {mode_t(02770), mode_t(03770)}) {
        SCOPED_TRACE(mode);
        const QString folder = Folder(mode == 02770 ? "setgid" : "setgid-sticky", mode, household);
        const QString options = folder + "/Demo Household.mvo";
        ASSERT_EQ(As("a", "update|" + options + "|alice settings"), "ok");
        EXPECT_EQ(StatOf(options + ".lock").mode, mode_t(0660));
        EXPECT_EQ(As("b", "update|" + options + "|bob settings"), "ok");
        EXPECT_EQ(As("c", "read|" + options + ".lock"), "failed") << "the outsider reads no lock file";
    }
}

} // namespace
