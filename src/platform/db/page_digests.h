#pragma once
// The SQLite side of the existing grid's digests: the range_digest aggregate a session offers, and
// (as Connection::TablePageDigests) a table's digests taken from the file's b-tree pages with the
// write-ahead log's committed frames over them.
#include <QSqlDatabase>
#include <QString>

#include <unordered_map>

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
    // `pageSize` bytes. False when it cannot tell what is committed: no index, an index its two
    // copies or its checksum do not vouch for, or frames up to the index's end that do not chain
    // to its last frame's checksums (a damaged log); what was read before is then forgotten.
    bool Read(QFile& log, int pageSize);
    // Nothing read: a file not in WAL mode.
    void Forget() { *this = LogFrames{}; }

    // Page number -> offset in the log of its newest committed frame's bytes.
    const std::unordered_map<qint64, qint64>& Frames() const { return frames_; }
    // The file's size in pages at the last commit (0: the log holds none).
    qint64 PageCount() const { return pageCount_; }
    // The offset just past the last committed frame (0: none) and the log's salts.
    qint64 End() const { return end_; }
    quint32 Salt1() const { return salt1_; }
    quint32 Salt2() const { return salt2_; }

private:
    QString path_;
    int pageSize_ = 0;
    quint32 salt1_ = 0, salt2_ = 0, sum0_ = 0, sum1_ = 0;
    qint64 end_ = 0;
    qint64 pageCount_ = 0;
    std::unordered_map<qint64, qint64> frames_;
};

} // namespace db
