// A SQLite file's write-ahead log as the page digests read it: only the frames the file's
// readers count (those its index publishes), whatever else the log holds past them.
#include "platform/db/connection.h"
#include "platform/db/page_digests.h"
#include "support/file_locks.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
