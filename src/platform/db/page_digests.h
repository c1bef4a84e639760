#pragma once
// The SQLite side of the existing grid's digests: the range_digest aggregate a session offers, and
// (as Connection::TablePageDigests) a table's digests taken from the file's b-tree pages with the
// write-ahead log's committed frames over them.
#include <QSqlDatabase>
#include <QString>

#include <unordered_map>
#include <vector>

class QFile;

namespace db {

// Makes range_digest(width, number, v1, v2, ...) known to a SQLite session (see page_digests.cpp).
void RegisterRangeDigest(const QSqlDatabase& db);

// The frames of a SQLite file's write-ahead log ("<file>-wal") that the file's readers count as
// committed: exactly those up to the last frame its index ("<file>-shm") publishes. A frame past
// it is no commit, however well it chains: a writer killed between writing its frames and
// publishing them leaves such frames, and the next writer writes over them from the index's end.
// Each reading goes on from where the last one ended while the log keeps its salts and its frame
// there still chains from the checksums remembered; else it reads the log from its start.
class LogFrames {
public:
    // Reads the log (opening `log` unless open; it stays open for the pages' bytes) for a file of pages of
    // `pageSize` bytes. False when it cannot tell what a reader takes: no index, an index its two
    // copies or its checksum do not vouch for, frames up to the index's end that do not chain to
    // its last frame's checksums (a damaged log), or an index whose map of frames to pages is
    // not the frames' own (the engine's readers find pages through that map); what was read
    // before is then forgotten.
    bool Read(QFile& log, int pageSize);
    // Nothing read: a file not in WAL mode.
    void Forget() { *this = LogFrames{}; }
    // True while the index still describes the log read: same salts, and no fewer frames.
    bool StillCurrent() const;

    // Page number -> offset in the log of its newest committed frame's bytes.
    const std::unordered_map<qint64, qint64>& Frames() const { return frames_; }
    // The offset of the page's bytes a reader takes from the log (its newest committed frame,
    // when that frame is past those the index says are copied into the file), or -1: the
    // reader takes the file's page.
    qint64 Taken(qint64 page) const;
    // The file's size in pages at the last commit (0: the log holds none).
    qint64 PageCount() const { return pageCount_; }
    // The offset just past the last committed frame (0: none) and the index's salts (the log's,
    // or those the next log begins with while it holds no frame).
    qint64 End() const { return end_; }
    quint32 Salt1() const { return salt1_; }
    quint32 Salt2() const { return salt2_; }
    // The index's count of commits (from its last rebuilding), its frames published and
    // copied into the file, and the commits in the log up to End.
    quint32 Change() const { return change_; }
    quint32 Published() const { return published_; }
    quint32 Copied() const { return copied_; }
    quint32 Commits() const { return commits_; }
    // The log read before this one began again (salts and end, 0: none), and whether that log
    // went on past that end (a frame of it chaining on from there is still in the file).
    quint32 EarlierSalt1() const { return earlierSalt1_; }
    quint32 EarlierSalt2() const { return earlierSalt2_; }
    qint64 EarlierEnd() const { return earlierEnd_; }
    bool EarlierWentOn() const { return earlierWentOn_; }

private:
    QString path_;
    int pageSize_ = 0;
    // The log's and its index's files (device, inode) as first read: the engine's connection
    // keeps the files it opened, so a file put at a path since (an index removed, and made
    // again by another opening of the books) is not the one it reads.
    bool filesKnown_ = false;
    qint64 files_[4] = {};
    quint32 salt1_ = 0, salt2_ = 0, sum0_ = 0, sum1_ = 0;
    quint32 change_ = 0, published_ = 0, copied_ = 0, commits_ = 0;
    qint64 end_ = 0;
    qint64 pageCount_ = 0;
    std::unordered_map<qint64, qint64> frames_;
    std::vector<quint32> framePages_; // the page of each frame up to End, in order
    quint32 earlierSalt1_ = 0, earlierSalt2_ = 0;
    qint64 earlierEnd_ = 0;
    bool earlierWentOn_ = false;
};

} // namespace db
