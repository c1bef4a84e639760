// A SQLite file's write-ahead log as the page digests read it: only the frames the file's
// readers count (those its index publishes), whatever else the log holds past them.
#include "platform/db/connection.h"
#include "platform/db/page_digests.h"
#include "support/child_copies.h"
#include "support/file_locks.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Digests = std::optional<std::vector<std::pair<qint64, quint64>>>;

class LogFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("books.db"));
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        writer_ = Open();
        writer_->Execute("CREATE TABLE T (Entity_No INTEGER, Yr INTEGER, Trans_No INTEGER, V TEXT, "
                         "PRIMARY KEY (Entity_No, Yr, Trans_No))");
        for (int n = 1; n <= 20; ++n)
            writer_->Execute(QString("INSERT INTO T VALUES (1, 2024, %1, 'value-%1')").arg(n));
        // The reader stays open, so no close copies the log into the file.
        reader_ = Open();
        QSqlQuery q = reader_->Run("PRAGMA page_size");
        ASSERT_TRUE(q.next());
        pageSize_ = q.value(0).toInt();
    }
    std::unique_ptr<db::Connection> Open() {
        auto c = std::make_unique<db::Connection>();
        c->Open(QStringLiteral("Data Source=") + path_, db::Engine::SQLite);
        return c;
    }
    static Digests DigestsOf(db::Connection& c) {
        return c.TablePageDigests("T", {"Entity_No", "Yr", "Trans_No"}, 1, 2024, 8);
    }
    QByteArray FileBytes(const QString& suffix, qint64 at, qint64 n) {
        QFile f(path_ + suffix);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(at)) return {};
        return f.read(n);
    }
    void WriteBytes(const QString& suffix, qint64 at, const QByteArray& bytes) {
        QFile f(path_ + suffix);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(at));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // The index's two header copies: put back, they unpublish what was committed since.
    QByteArray IndexHeader() { return FileBytes("-shm", 0, 96); }
    // Frames the index publishes.
    quint32 PublishedFrames() {
        const QByteArray h = IndexHeader();
        quint32 v = 0;
        std::memcpy(&v, h.constData() + 16, 4);
        return v;
    }
    qint64 FrameSize() const { return 24 + pageSize_; }
    QString V(db::Connection& c, int n) {
        QSqlQuery q = c.Run(QString("SELECT V FROM T WHERE Trans_No = %1").arg(n));
        return q.next() ? q.value(0).toString() : QString();
    }

    QTemporaryDir dir_;
    QString path_;
    int pageSize_ = 0;
    std::unique_ptr<db::Connection> writer_, reader_;
};

quint32 Big(const unsigned char* p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}
void PutBig(unsigned char* p, quint32 v) {
    p[0] = uchar(v >> 24), p[1] = uchar(v >> 16), p[2] = uchar(v >> 8), p[3] = uchar(v);
}

} // namespace

// A writer killed between writing a commit's frames and publishing them in the index leaves
// them in the log: they are no commit, and the next writer writes over them from the index's
// end. The reader never takes them, and reads what the next writer wrote in their place.
TEST_F(LogFramesTest, FramesTheIndexDoesNotPublishAreNotCommitted) {
    const Digests before = DigestsOf(*reader_);
    ASSERT_TRUE(before.has_value());
    const QByteArray published = IndexHeader();
    writer_->Execute("UPDATE T SET V = 'unpublished' WHERE Trans_No = 3");
    WriteBytes("-shm", 0, published);
    ASSERT_EQ(V(*reader_, 3), "value-3") << "the file's readers do not see the frames";
    EXPECT_EQ(DigestsOf(*reader_), before);

    writer_->Execute("UPDATE T SET V = 'written over' WHERE Trans_No = 5");
    ASSERT_EQ(V(*reader_, 5), "written over");
    const Digests after = DigestsOf(*reader_);
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(after, before);
    auto fresh = Open();
    EXPECT_EQ(after, DigestsOf(*fresh)) << "a reading from the log's start";
    db::LogFrames frames;
    QFile log(path_ + "-wal");
    ASSERT_TRUE(frames.Read(log, pageSize_));
    EXPECT_EQ(frames.End(), 32 + PublishedFrames() * FrameSize());
}

// Frames past the index's end that chain and checksum as a commit (written by a hand) are not
// the books either; a half-written frame there is passed over as well.
TEST_F(LogFramesTest, FramesWrittenPastTheIndexByHandAreNotCommitted) {
    writer_->Execute("UPDATE T SET V = 'in the log' WHERE Trans_No = 4");
    const Digests before = DigestsOf(*reader_);
    ASSERT_TRUE(before.has_value());
    const quint32 published = PublishedFrames();
    ASSERT_GT(published, 0u);
    const qint64 end = 32 + published * FrameSize();
    // The last commit's frame again, its page changed, chained from its checksums.
    QByteArray frame = FileBytes("-wal", end - FrameSize(), FrameSize());
    ASSERT_EQ(frame.size(), FrameSize());
    const qsizetype at = frame.indexOf("in the log");
    ASSERT_GT(at, 24);
    frame[at] = 'I';
    auto* f = reinterpret_cast<unsigned char*>(frame.data());
    const bool bigEndian = FileBytes("-wal", 0, 1).at(0) == char(0x37) && (FileBytes("-wal", 3, 1).at(0) & 1);
    const auto word = [bigEndian](const unsigned char* w) {
        return bigEndian ? Big(w) : (quint32(w[3]) << 24 | quint32(w[2]) << 16 | quint32(w[1]) << 8 | w[0]);
    };
    quint32 s0 = Big(f + 16), s1 = Big(f + 20);
    const auto sum = [&](const unsigned char* d, qint64 n) {
        for (qint64 i = 0; i < n; i += 8) {
            s0 += word(d + i) + s1;
            s1 += word(d + i + 4) + s0;
        }
    };
    sum(f, 8);
    sum(f + 24, pageSize_);
    PutBig(f + 16, s0);
    PutBig(f + 20, s1);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {{"a half-written frame", frame.left(FrameSize() / 2)}, {"a whole forged commit", frame}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("-wal", end, c.bytes);
        EXPECT_EQ(V(*reader_, 4), "in the log");
        EXPECT_EQ(DigestsOf(*reader_), before);
        auto fresh = Open();
        EXPECT_EQ(DigestsOf(*fresh), before);
    }
}

// A frame the index publishes whose checksums do not hold (torn, or changed by a hand): the log
// cannot say which pages it wrote, so the pages are not read from it (the caller digests the
// rows), now and at the next reading.
TEST_F(LogFramesTest, ATornFrameTheIndexPublishesIsNotReadAsPages) {
    ASSERT_TRUE(DigestsOf(*reader_).has_value());
    writer_->Execute("UPDATE T SET V = 'first' WHERE Trans_No = 6");
    writer_->Execute("UPDATE T SET V = 'second' WHERE Trans_No = 7");
    const qint64 last = 32 + (PublishedFrames() - 1) * FrameSize();
    QByteArray sum = FileBytes("-wal", last + 16, 1);
    sum[0] = char(sum[0] ^ 0x5a);
    WriteBytes("-wal", last + 16, sum);
    EXPECT_FALSE(DigestsOf(*reader_).has_value());
    EXPECT_FALSE(DigestsOf(*reader_).has_value());
    db::LogFrames frames;
    QFile log(path_ + "-wal");
    EXPECT_FALSE(frames.Read(log, pageSize_));
}

// The index missing or its two copies apart (a writer publishing, or a hand): nothing is taken
// from the log.
TEST_F(LogFramesTest, AnIndexThatDoesNotVouchForItselfIsNotTrusted) {
    writer_->Execute("UPDATE T SET V = 'logged' WHERE Trans_No = 8");
    db::LogFrames frames;
    QFile log(path_ + "-wal");
    ASSERT_TRUE(frames.Read(log, pageSize_));
    EXPECT_EQ(frames.End(), 32 + PublishedFrames() * FrameSize());
    EXPECT_FALSE(frames.Frames().empty());
    QByteArray header = IndexHeader();
    header[48 + 16] = char(header[48 + 16] + 1); // the second copy's last frame
    WriteBytes("-shm", 0, header);
    EXPECT_FALSE(frames.Read(log, pageSize_));
    EXPECT_EQ(frames.End(), 0);
    EXPECT_TRUE(frames.Frames().empty());
}

namespace {

// Reading the log beside the engine leaves the record locks this process's connections hold on
// the log's index: closing any descriptor of a file gives up every lock the process holds on it,
// and another process (another copy of the program) could then start the log again under them.
TEST_F(LogFramesTest, ReadingTheLogLeavesTheEnginesLocksOnTheIndexHeld) {
    writer_->Execute("UPDATE T SET V = 'changed' WHERE Trans_No = 3");
    for (int reading = 0; reading < 2; ++reading)
        ASSERT_TRUE(DigestsOf(*reader_).has_value());
    // Asked from another process: the index's byte that tells a connection is alive (the
    // engine's first byte after its eight lock bytes at 120) is held by this one.
    EXPECT_TRUE(testsupport::LockHeldAsSeenFromAnotherProcess(path_ + "-shm", 128, 1))
        << "the engine's lock on the index was given up";
}

} // namespace

namespace {

// Books of many pages, read by a reader whose last reading is taken as the grid's: after one
// change the reading that follows reads the pages written since, not every page, wherever the
// log tells which those are.
class LogBeganAgainTest : public LogFramesTest {
protected:
    void SetUp() override {
        LogFramesTest::SetUp();
        writer_->BeginTrans();
        for (int n = 21; n <= 3000; ++n)
            writer_->Execute(QString("INSERT INTO T VALUES (1, 2024, %1, '%2')").arg(n).arg(QString(90, QChar('a' + n % 26))));
        writer_->CommitTrans();
    }
    void Checkpoint(const char* mode) {
        QSqlQuery q = writer_->Run(QString("PRAGMA wal_checkpoint(%1)").arg(mode));
        ASSERT_TRUE(q.next());
        ASSERT_EQ(q.value(0).toInt(), 0) << "the log copied whole";
    }
    int changes_ = 0;
    void Change(int n) { writer_->Execute(QString("UPDATE T SET V = 'change %1' WHERE Trans_No = %2").arg(++changes_).arg(n)); }
};

} // namespace

// The log empty at the last reading (the books just opened, or a checkpoint emptied it), or
// begun again after a checkpoint that copied into the file just what that reading saw: the
// pages the log now holds are the pages written since, and only they are read. Where a change
// was copied into the file unseen, every page is read, and the change is found.
TEST_F(LogBeganAgainTest, AfterTheLogBeganAgainOnlyThePagesWrittenSinceAreRead) {
    struct Case {
        const char* name;
        std::function<void()> before; // up to the reading that is the last one
        std::function<void()> since;  // after it, before the change
        bool onlyChanged;
    };
    const Case cases[] = {
        {"the books opened with an empty log",
         [this] {
             writer_.reset();
             reader_.reset(); // the last connection copies the log into the file and removes it
             ASSERT_FALSE(QFile::exists(path_ + "-wal"));
             reader_ = Open();
         },
         [this] { writer_ = Open(); }, true},
        {"a checkpoint emptied the log before the last reading",
         [this] {
             Change(7);
             Checkpoint("TRUNCATE");
         },
         [] {}, true},
        {"a checkpoint copied the frames read and the log began again",
         [this] { Change(7); },
         [this] { Checkpoint("RESTART"); }, true},
        {"a change copied into the file before the log began again (empty at the reading)",
         [this] {
             Change(7);
             Checkpoint("TRUNCATE");
         },
         [this] {
             Change(2500);
             Checkpoint("TRUNCATE");
         },
         false},
        {"a change copied into the file before the log began again",
         [this] { Change(7); },
         [this] {
             Change(2500);
             Checkpoint("RESTART");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        ASSERT_TRUE(DigestsOf(*reader_).has_value()) << "the pages read as a reader takes them";
        c.since();
        Change(1500);
        const Digests after = DigestsOf(*reader_);
        ASSERT_TRUE(after.has_value());
        auto fresh = Open();
        EXPECT_EQ(after, DigestsOf(*fresh)) << "the books as a reading from nothing finds them";
        ASSERT_GT(fresh->PagesReadByLastDigests(), 40);
        if (c.onlyChanged) EXPECT_LE(reader_->PagesReadByLastDigests(), 4) << "only the pages written since";
    }
}

// The engine's readers find a page's frame through the index's map of frames to pages. A map
// cut (zeroed) or naming another page than the frame's own makes them read other bytes than the
// log's frames say: the pages are then not taken from the log (the caller digests the rows,
// which the engine reads as its readers do).
TEST_F(LogFramesTest, AnIndexWhoseMapIsNotTheLogsOwnIsNotTrusted) {
    writer_->Execute("UPDATE T SET V = 'in the log' WHERE Trans_No = 3");
    ASSERT_TRUE(DigestsOf(*reader_).has_value());
    const QByteArray index = FileBytes("-shm", 0, 32768);
    ASSERT_EQ(index.size(), 32768);
    struct Case {
        const char* name;
        qint64 at;
        QByteArray bytes;
        bool readable; // the engine still reads the books (a cut map mixes pages it finds malformed)
    };
    const quint32 other = 99999;
    const Case cases[] = {
        {"the map cut", 136, QByteArray(32768 - 136, '\0'), false},
        {"the change's frame mapped to another page", 136 + (qint64(PublishedFrames()) - 1) * 4,
         QByteArray(reinterpret_cast<const char*>(&other), 4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("-shm", c.at, c.bytes);
        if (c.readable) EXPECT_NE(V(*Open(), 3), "in the log") << "the engine's reader no longer finds the frame";
        EXPECT_FALSE(DigestsOf(*reader_).has_value());
        WriteBytes("-shm", 0, index);
        ASSERT_EQ(V(*reader_, 3), "in the log");
        ASSERT_TRUE(DigestsOf(*reader_).has_value());
    }
}

// Log files of an earlier moment put back by hand, the index saying their frames are copied
// into the file: the engine's readers then read the file alone (which holds later changes), and
// so do the pages' digests, whether the log had begun again since or not.
TEST_F(LogFramesTest, OldLogFilesPutBackWithTheirFramesCopiedAreNotReadOverTheFile) {
    for (const char* mode : {"PASSIVE", "TRUNCATE"}) {
        SCOPED_TRACE(mode);
        writer_->Execute("UPDATE T SET V = 'first' WHERE Trans_No = 3");
        const Digests read = DigestsOf(*reader_);
        ASSERT_TRUE(read.has_value());
        QFile log(path_ + "-wal");
        const QByteArray oldLog = FileBytes("-wal", 0, log.size());
        QByteArray oldIndex = FileBytes("-shm", 0, 32768);
        ASSERT_EQ(oldIndex.size(), 32768);
        writer_->Execute("UPDATE T SET V = 'second' WHERE Trans_No = 3");
        writer_->Execute("UPDATE T SET V = 'later' WHERE Trans_No = 15");
        QSqlQuery ckpt = writer_->Run(QString("PRAGMA wal_checkpoint(%1)").arg(mode));
        ASSERT_TRUE(ckpt.next());
        ASSERT_EQ(ckpt.value(0).toInt(), 0);
        ckpt.finish();
        auto fresh = Open();
        const Digests file = DigestsOf(*fresh);
        ASSERT_TRUE(file.has_value());
        ASSERT_NE(file, read);
        // Put back, every frame of the old index marked as copied.
        std::memcpy(oldIndex.data() + 96, oldIndex.constData() + 16, 4);
        WriteBytes("-wal", 0, oldLog);
        WriteBytes("-shm", 0, oldIndex);
        ASSERT_EQ(V(*reader_, 3), "second") << "the engine's reader reads the file alone";
        const Digests now = DigestsOf(*reader_);
        if (now) EXPECT_EQ(now, file);
        writer_->Execute("UPDATE T SET V = 'again' WHERE Trans_No = 4");
        const Digests next = DigestsOf(*reader_);
        ASSERT_TRUE(next.has_value());
        auto later = Open();
        EXPECT_EQ(next, DigestsOf(*later));
    }
}

// Another copy of the program that opens the books after their log's index was removed makes a
// new index at its path and writes through it; this process's connections go on with the index
// they opened, and read the books without that write. The pages are then not read by the index
// at the path (the caller digests the rows, as the engine reads them here).
TEST_F(LogFramesTest, AnIndexRemovedWhileTheBooksAreOpenIsNotTakenForTheirOwn) {
    writer_->Execute("UPDATE T SET V = 'in the log' WHERE Trans_No = 3");
    const Digests before = DigestsOf(*reader_);
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(QFile::remove(path_ + "-shm"));
    const QStringList failures = testsupport::RunChildCopies("LogFramesCopy.WritesThroughANewIndex", path_, 1);
    ASSERT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(path_ + "-shm")) << "the other copy made a new index";
    ASSERT_EQ(V(*reader_, 5), "value-5") << "this process reads by the index it opened";
    const Digests now = DigestsOf(*reader_);
    if (now) EXPECT_EQ(now, before);
}

// The other copy: opens the books, writes, and leaves its log and index as they are (no
// checkpoint at its close), as a copy still running would.
TEST(LogFramesCopy, WritesThroughANewIndex) {
    const QString argument = testsupport::ChildCopyArgument();
    if (argument.isEmpty()) GTEST_SKIP() << "run as another copy";
    const QByteArray path = QFile::encodeName(argument.section('|', 0, 0));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE T SET V = 'unseen' WHERE Trans_No = 5", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}
