#include "platform/files/folder_share.h"
#include "platform/files/shared_file.h"
#include "support/groups_to_give.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace files;

namespace {

struct Stat {
    mode_t mode = 0;
    gid_t gid = 0;
};
Stat StatOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return {mode_t(st.st_mode & 07777), st.st_gid};
}

class FolderShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        groups = testsupport::GroupsToGive();
        if (groups.empty()) GTEST_SKIP() << "this account is in no group but its own";
        oldMask = ::umask(022);
    }
    void TearDown() override {
        if (!groups.empty()) ::umask(oldMask);
    }
    // A folder of the household's group with the mode given.
    QString Folder(const char* name, mode_t mode, gid_t gid) {
        const QString folder = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        const QByteArray f = QFile::encodeName(folder);
        EXPECT_EQ(::chown(f.constData(), uid_t(-1), gid), 0);
        EXPECT_EQ(::chmod(f.constData(), mode), 0);
        return folder;
    }
    QTemporaryDir dir;
    std::vector<gid_t> groups;
    mode_t oldMask = 022;
};

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Every file written in a folder the group shares takes its group and group read/write; in a
// folder everyone or only its owner may write, files keep the mode asked for and the writer's
// group. A file of rows asks for owner-only; a settings file asks for nothing (0666 less umask).
TEST_F(FolderShareTest, ANewFileFollowsItsFolder) {
    const gid_t household = groups[0];
    const gid_t own = ::getegid();
    const struct {
        const char* name;
        mode_t folderMode;
        mode_t rowsMode, settingsMode;
        gid_t gid;
    } cases[] = {
        {"setgid, group-writable", 02770, 0660, 0664, household},
        {"group-writable", 0770, 0660, 0664, household},
        {"setgid, sticky, group-writable", 03770, 0660, 0664, household},
        {"world-writable, sticky", 01777, 0600, 0644, own},
        {"world-writable", 0777, 0600, 0644, own},
        {"readable by the group", 0755, 0600, 0644, own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Folder(c.name, c.folderMode, household);
        const QString rows = folder + "/stmt.unp", settings = folder + "/Demo Household.mvo";
        ASSERT_TRUE(WriteWholeFile(rows, "rows\n", nullptr, kOwnerOnly));
        ASSERT_TRUE(WriteWholeFile(settings, "[Known]\n"));
        EXPECT_EQ(StatOf(rows).mode, c.rowsMode);
        EXPECT_EQ(StatOf(settings).mode, c.settingsMode);
        EXPECT_EQ(StatOf(rows).gid, c.gid);
        EXPECT_EQ(StatOf(settings).gid, c.gid);
        // Only the file itself is left: no temporary copy beside it.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

// The folder's group changed after files were made there: new files take the new group, and a
// file of the old group (or an owner-only file of an earlier version) takes it when rewritten.
TEST_F(FolderShareTest, AFileTakesTheFoldersGroupWhenItIsRewritten) {
    if (groups.size() < 2) GTEST_SKIP() << "needs two groups to give";
    const QString folder = Folder("household", 0770, groups[0]);
    const QString old = folder + "/old.unp", earlier = folder + "/earlier.mvo";
    ASSERT_TRUE(WriteWholeFile(old, "rows\n", nullptr, kOwnerOnly));
    ASSERT_EQ(StatOf(old).gid, groups[0]);
    {
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Known]\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(earlier).constData(), 0600), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), uid_t(-1), groups[1]), 0);

    const QString fresh = folder + "/new.unp";
    ASSERT_TRUE(WriteWholeFile(fresh, "rows\n", nullptr, kOwnerOnly));
    EXPECT_EQ(StatOf(fresh).gid, groups[1]);
    for (const QString& path : {old, earlier}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(WriteWholeFile(path, "again\n"));
        EXPECT_EQ(StatOf(path).gid, groups[1]);
        EXPECT_EQ(StatOf(path).mode, mode_t(0660));
    }
}

// A lock file made in a shared folder is the group's too: another member takes over the lock of
// a copy that died. Elsewhere it stays as the system made it.
TEST_F(FolderShareTest, ALockFileFollowsItsFolder) {
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "private");
        const QString folder = Folder(shared ? "shared" : "private", shared ? 0770 : 0755, groups[0]);
        const SharedFileLock lock(folder + "/stmt.unp");
        ASSERT_TRUE(lock.locked());
        const Stat st = StatOf(folder + "/stmt.unp.lock");
        EXPECT_EQ(st.gid, shared ? groups[0] : ::getegid());
        EXPECT_EQ(st.mode & S_IWGRP, shared ? mode_t(S_IWGRP) : mode_t(0));
    }
}

// A copy that must not write over a file (an archive) takes only a free name.
TEST_F(FolderShareTest, ANewFileNeverWritesOverOne) {
    const QString folder = Folder("household", 02770, groups[0]);
    const QString path = folder + "/stmt.un9";
    bool taken = true;
    ASSERT_TRUE(WriteNewFile(path, "first\n", nullptr, kOwnerOnly, &taken));
    EXPECT_FALSE(taken);
    QString why;
    EXPECT_FALSE(WriteNewFile(path, "second\n", &why, kOwnerOnly, &taken));
    EXPECT_TRUE(taken) << why.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "first\n");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace
