/*
 * Checks how one text file is read, written and locked when several copies of a program share it.
 * A read returns the content with a stamp; a write hands that stamp back, so a change in between
 * is noticed, and the write is then either refused or made anew from the fresh content. Writes go
 * under a lock on the file's name plus ".lock", which some cases also take or probe directly. Put
 * plays the other copy by writing past lock and stamp, and Held looks at the bytes on disk.
 */
#include "platform/files/shared_file.h"
#include "platform/files/process_lock.h"
#include "support/child_copies.h"
#include "support/file_locks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace files;

namespace {

class SharedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("shared.txt");
    }
    // Opening for writing alone empties the file first, and the bytes are on disk once the QFile
    // goes out of scope, so a read right after Put sees them.
    void Put(const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The marker tells a file that is gone from one that is merely empty.
    QByteArray Held() {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // An edit as a caller makes it: its one line added to the file as it is now.
    static SharedEditFn AddLine(const QByteArray& line) {
        // The line is captured by value because the edit outlives this call. The flag is ignored
        // and the fresh content always used, so callers may pass an empty stamp.
        return [line](const FileRead& now, bool) { return SharedEdit::Write(now.content + line + "\n"); };
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(SharedFileTest, AMissingFileReadsEmptyAndAFirstWriteCreatesIt) {
    const FileRead read = ReadSharedFile(path);
    ASSERT_TRUE(read.ok);
    EXPECT_FALSE(read.exists);
    const SharedWriteResult result = WriteSharedFileIfUnchanged(path, read.stamp, "first\n", "changed");
    EXPECT_EQ(result.status, SharedWriteStatus::Written) << result.message.toStdString();
    EXPECT_EQ(Held(), "first\n");
    // The stamp handed back matches a fresh read, so a caller can write again without reading
    // first.
    EXPECT_EQ(result.now.stamp, ReadSharedFile(path).stamp);
    EXPECT_FALSE(testsupport::LockHeldAsSeenFromAnotherProcess(path + ".lock", 0, 0)) << "the lock goes with the write";
}

// What another copy did between this copy's read and its write, and what this copy's write does.
TEST_F(SharedFileTest, AWriteFromAStalePictureIsRefusedAndHandsBackTheFileAsItIsNow) {
    struct Case {
        const char* name;
        QByteArray before;
        bool existed;
        QByteArray otherWrote;
        bool otherRemoved;
    };
    // The last row keeps the size at two bytes, so a comparison of sizes alone would miss the
    // change.
    const Case cases[] = {
        {"another copy rewrote it", "a\n", true, "a\nb\n", false},
        {"another copy created it", "", false, "b\n", false},
        {"another copy removed it", "a\n", true, "", true},
        {"same size, other bytes", "a\n", true, "b\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, or what the one before left behind would turn "another
        // copy created it" into a rewrite.
        QFile::remove(path);
        if (c.existed) Put(c.before);
        const FileRead read = ReadSharedFile(path);
        if (c.otherRemoved)
            QFile::remove(path);
        else
            Put(c.otherWrote);
        const SharedWriteResult result = WriteSharedFileIfUnchanged(path, read.stamp, "mine\n", "it changed");
        EXPECT_EQ(result.status, SharedWriteStatus::Refused);
        EXPECT_EQ(result.message, "it changed");
        EXPECT_EQ(result.now.exists, !c.otherRemoved);
        EXPECT_EQ(result.now.content, c.otherRemoved ? QByteArray() : c.otherWrote);
        EXPECT_EQ(Held(), c.otherRemoved ? QByteArray("<missing>") : c.otherWrote) << "the other copy's file stays";
    }
}

TEST_F(SharedFileTest, AnEditReappliedToTheFreshFileKeepsTheOtherCopysWrite) {
    Put("a\n");
    const FileRead read = ReadSharedFile(path);
    Put("a\nother\n");
    bool sawChange = false;
    // The edit runs on the file as read at the time of the write, with a flag saying whether it
    // still matches the stamp. Here "a" was read and "other" added since, so the flag is false and
    // "mine" lands after both.
    const SharedWriteResult result = UpdateSharedFile(path, read.stamp, [&](const FileRead& now, bool same) {
        sawChange = !same;
        return SharedEdit::Write(now.content + "mine\n");
    });
    EXPECT_TRUE(result.written());
    EXPECT_TRUE(sawChange);
    EXPECT_EQ(Held(), "a\nother\nmine\n");
}

TEST_F(SharedFileTest, AnEditThatKeepsTheFileOrWritesItsBytesWritesNothing) {
    Put("a\n");
    const QDateTime before = QFileInfo(path).lastModified();
    // Two ways to change nothing: declining to write, and writing the bytes already there. Both
    // must leave the modification time alone.
    for (const SharedEdit& edit : {SharedEdit::Keep(), SharedEdit::Write("a\n")}) {
        const SharedWriteResult result =
            UpdateSharedFile(path, ReadSharedFile(path).stamp, [&](const FileRead&, bool) { return edit; });
        EXPECT_EQ(result.status, SharedWriteStatus::Unchanged);
    }
    EXPECT_EQ(Held(), "a\n");
    EXPECT_EQ(QFileInfo(path).lastModified(), before);
}

TEST_F(SharedFileTest, WhileAnotherCopyHoldsTheLockNothingIsWrittenAndTheUserIsTold) {
    Put("a\n");
    // The raw lock is taken in this same process, but outside the nesting that SharedFileLock
    // offers, so the update meets it as another holder's.
    ProcessLock other(path + ".lock");
    ASSERT_TRUE(other.TryLock(0));
    // A wait of 0 makes the update give up at once instead of waiting for the lock.
    const SharedWriteResult result = UpdateSharedFile(path, {}, AddLine("mine"), 0);
    EXPECT_EQ(result.status, SharedWriteStatus::Failed);
    EXPECT_TRUE(result.message.contains("is being written by your other window (process "))
        << result.message.toStdString();
    EXPECT_EQ(Held(), "a\n");
    other.Unlock();
    EXPECT_TRUE(UpdateSharedFile(path, {}, AddLine("mine"), 0).written());
    EXPECT_EQ(Held(), "a\nmine\n");
}

// A change made of several writes holds the lock around them all; each write's own lock
// passes inside it, and the lock goes with the outermost holder.
TEST_F(SharedFileTest, TheLockNestsWithinOneCopy) {
    {
        const SharedFileLock outer(path, 0);
        ASSERT_TRUE(outer.locked());
        EXPECT_TRUE(UpdateSharedFile(path, {}, AddLine("one"), 0).written());
        EXPECT_TRUE(UpdateSharedFile(path, {}, AddLine("two"), 0).written());
        // Asked from another process, because within this one the nested locks pass and would show
        // nothing.
        EXPECT_TRUE(testsupport::LockHeldAsSeenFromAnotherProcess(path + ".lock", 0, 0))
            << "still held by the outer holder";
    }
    EXPECT_FALSE(testsupport::LockHeldAsSeenFromAnotherProcess(path + ".lock", 0, 0));
    EXPECT_EQ(Held(), "one\ntwo\n");
}

TEST_F(SharedFileTest, AFailedWriteLeavesTheFileWhole) {
    Put("kept\n");
    QDir(dir.path()).mkdir("folder");
    const QString folder = dir.filePath("folder");
    // The folder stays writable, so the file's own mode is the only ground for refusing this
    // write.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    QString why;
    EXPECT_FALSE(WriteWholeFile(path, "new\n", &why));
    EXPECT_TRUE(why.contains("read-only")) << why.toStdString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(Held(), "kept\n");
    // A folder standing where the file should be must fail too, and must not be replaced.
    EXPECT_FALSE(WriteWholeFile(folder, "new\n", &why));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(UpdateSharedFile(folder, {}, AddLine("x"), 0).status, SharedWriteStatus::Failed);
}

TEST_F(SharedFileTest, ANewFileGetsTheModeAskedForAndAnOldOneKeepsItsOwn) {
    ASSERT_TRUE(WriteWholeFile(path, "secret\n", nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // The mode asked for counts only when the file is created: group reading, granted in between,
    // survives a second owner-only request.
    ASSERT_TRUE(WriteWholeFile(path, "again\n", nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadGroup);
}

// Copies of the program that each add their lines to one file at once, every one from what it
// read a moment before: no line is lost and none is there twice.
constexpr int kCopies = 4;
constexpr int kLinesEach = 30;

TEST_F(SharedFileTest, CopiesWritingAtOnceEachAddTheirLinesOnce) {
    Put("");
    const QStringList failures =
        testsupport::RunChildCopies("SharedFileCopy.AddsItsLines", path, kCopies);
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
    // The newline after the last line yields one empty piece at the end, which the loop skips.
    const QList<QByteArray> lines = Held().split('\n');
    QSet<QByteArray> seen;
    int count = 0;
    for (const QByteArray& line : lines) {
        if (line.isEmpty()) continue;
        ++count;
        EXPECT_FALSE(seen.contains(line)) << line.toStdString() << " is there twice";
        seen.insert(line);
    }
    // The set catches a line written twice, the count a line lost: 4 copies of 30 lines make 120.
    EXPECT_EQ(count, kCopies * kLinesEach);
}

// One copy of the case above (run only as a child copy).
TEST(SharedFileCopy, AddsItsLines) {
    const QString argument = testsupport::ChildCopyArgument();
    if (argument.isEmpty()) GTEST_SKIP() << "runs as a copy of the program only";
    // The argument is the path, a bar, then this copy's own label, which keeps its lines apart
    // from those of the others.
    const QString path = argument.section('|', 0, 0);
    const QByteArray copy = argument.section('|', 1).toUtf8();
    for (int i = 0; i < kLinesEach; ++i) {
        // The picture this copy edits is read before the lock, as a window reads its file.
        const FileRead read = ReadSharedFile(path);
        const QByteArray line = copy + "-" + QByteArray::number(i);
        // When told nothing changed, the copy builds on its own earlier picture. A flag wrongly
        // true would thus drop another copy's line and show up in the parent's count.
        const SharedWriteResult result = UpdateSharedFile(path, read.stamp, [&](const FileRead& now, bool same) {
            return SharedEdit::Write((same ? read.content : now.content) + line + "\n");
        });
        ASSERT_TRUE(result.written()) << result.message.toStdString();
    }
}

} // namespace
