#include "platform/db/page_digests.h"

#include "platform/db/connection.h"

#include <QFile>
#include <QSqlDriver>

#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace db {

namespace {

// range_digest(width, number, v1, v2, ...): an aggregate giving, for each range of `width`
// numbers (range r holds r * width to r * width + width - 1) that holds a row, how many rows,
// the highest number and the exclusive or of a 64-bit hash of each row's values; so a reader
// tells which ranges of rows it read earlier still stand without reading them again. The hash
// mixes every value (with its type) so that no two small edits undo each other; rows combine by
// exclusive or (the server engine's BIT_XOR). The ranges are kept apart inside the aggregate
// (no sort of the rows by range) and come back as one blob: four 64-bit little-endian numbers
// (range, count, highest number, digest) per range, in range order.
quint64 Mix(quint64 h, quint64 v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdULL;
    return h ^ (h >> 32);
}

quint64 HashRow(int argc, sqlite3_value** argv) {
    quint64 h = 0xcbf29ce484222325ULL;
    for (int i = 0; i < argc; ++i) {
        sqlite3_value* v = argv[i];
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            h = Mix(h, 0x6e756c6cULL);
            break;
        case SQLITE_INTEGER:
            h = Mix(Mix(h, 1), static_cast<quint64>(sqlite3_value_int64(v)));
            break;
        case SQLITE_FLOAT: {
            // A whole number stored as a real hashes as the integer it is.
            const double d = sqlite3_value_double(v);
            if (d == static_cast<double>(static_cast<qint64>(d)) && d > -9.2e18 && d < 9.2e18) {
                h = Mix(Mix(h, 1), static_cast<quint64>(static_cast<qint64>(d)));
            } else {
                quint64 bits = 0;
                std::memcpy(&bits, &d, sizeof bits);
                h = Mix(Mix(h, 2), bits);
            }
            break;
        }
        default: {
            const unsigned char* text = sqlite3_value_text(v);
            const int n = sqlite3_value_bytes(v);
            h = Mix(Mix(h, 3), static_cast<quint64>(n));
            for (int k = 0; k < n; k += 8) {
                quint64 word = 0;
                std::memcpy(&word, text + k, size_t(std::min(8, n - k)));
                h = Mix(h, word);
            }
            break;
        }
        }
    }
    // A final avalanche, so that every input bit reaches every output bit.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

struct RangeSums {
    qint64 range = 0, count = 0, highest = 0;
    quint64 digest = 0;
};
// The rows come mostly in number order: a range is found at the end, else by a search.
using RangeList = std::vector<RangeSums>;

void RangeDigestStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto** state = static_cast<RangeList**>(sqlite3_aggregate_context(context, sizeof(RangeList*)));
    if (!state || argc < 2) return;
    if (!*state) *state = new RangeList;
    RangeList& list = **state;
    const qint64 width = std::max<qint64>(1, sqlite3_value_int64(argv[0]));
    const qint64 number = sqlite3_value_int64(argv[1]);
    const qint64 range = number / width;
    RangeSums* r = nullptr;
    if (!list.empty() && list.back().range == range) {
        r = &list.back();
    } else {
        auto at = std::lower_bound(list.begin(), list.end(), range,
                                   [](const RangeSums& s, qint64 value) { return s.range < value; });
        if (at == list.end() || at->range != range) at = list.insert(at, RangeSums{range, 0, number, 0});
        r = &*at;
    }
    if (r->count == 0 || number > r->highest) r->highest = number;
    ++r->count;
    // The number is the row's first value.
    r->digest ^= HashRow(argc - 1, argv + 1);
}

void RangeDigestFinal(sqlite3_context* context) {
    auto** state = static_cast<RangeList**>(sqlite3_aggregate_context(context, 0));
    QByteArray out;
    if (state && *state) {
        const auto put = [&out](quint64 v) {
            for (int i = 0; i < 8; ++i)
                out.append(char(v >> (8 * i)));
        };
        for (const RangeSums& sums : **state) {
            put(static_cast<quint64>(sums.range));
            put(static_cast<quint64>(sums.count));
            put(static_cast<quint64>(sums.highest));
            put(sums.digest);
        }
        delete *state;
        *state = nullptr;
    }
    sqlite3_result_blob(context, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

void RegisterRangeDigest(const QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    if (handle)
        sqlite3_create_function_v2(handle, "range_digest", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                   RangeDigestStep, RangeDigestFinal, nullptr);
}


namespace {

// A SQLite varint at p (at most 9 bytes, not past end): its length, 0 when it runs past end.
int LiteVarint(const unsigned char* p, const unsigned char* end, qint64& value) {
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end) return 0;
        if (i == 8) {
            v = (v << 8) | p[i];
            value = qint64(v);
            return 9;
        }
        v = (v << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            value = qint64(v);
            return i + 1;
        }
    }
    return 0;
}

quint32 LiteU32(const unsigned char* p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// A page's bytes hashed four words at a time in four lanes (each step a one-to-one map of its
// lane, so any changed word changes its lane), so hashing costs little beside reading the page.
quint64 HashBytes(const unsigned char* p, size_t n) {
    constexpr quint64 k = 0xff51afd7ed558ccdULL;
    quint64 lane[4] = {0x9e3779b97f4a7c15ULL ^ n, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL, 0xd6e8feb86659fd93ULL};
    size_t at = 0;
    for (; at + 32 <= n; at += 32) {
        quint64 w[4];
        std::memcpy(w, p + at, 32);
        for (int i = 0; i < 4; ++i) {
            lane[i] = (lane[i] ^ w[i]) * k;
            lane[i] ^= lane[i] >> 32;
        }
    }
    quint64 h = Mix(Mix(Mix(Mix(0xcbf29ce484222325ULL, lane[0]), lane[1]), lane[2]), lane[3]);
    for (; at < n; at += 8) {
        quint64 word = 0;
        std::memcpy(&word, p + at, std::min<size_t>(8, n - at));
        h = Mix(h, word);
    }
    return h;
}

// A whole number stored under a record's serial type (false for anything else).
bool LiteWhole(qint64 type, const unsigned char* p, const unsigned char* end, qint64& value) {
    static const int sizes[] = {0, 1, 2, 3, 4, 6, 8};
    if (type == 8 || type == 9) {
        value = type - 8;
        return true;
    }
    if (type < 1 || type > 6) return false;
    const int n = sizes[type];
    if (p + n > end) return false;
    qint64 v = (p[0] & 0x80) ? -1 : 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    value = v;
    return true;
}

// The length of a value of a record's serial type.
qint64 LiteValueLength(qint64 type) {
    static const int sizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type < 0) return -1;
    if (type <= 9) return sizes[type];
    if (type < 12) return -1;
    return (type - 12) / 2;
}

} // namespace

namespace {

// The wal-index header as the file's readers take it: its two copies alike (a writer publishing
// a commit writes one, then the other) and its checksum right. Fields in the machine's order.
// A file of the log read beside the engine, opened once and kept open while it is the file at its
// path. Record locks belong to the process and go when any descriptor of the file is closed:
// closing one of ours would give up the locks the engine's connections in this process hold on
// the log's index, and another process (another copy of the program) could then start the log
// again under them.
QFile& KeptOpenFile(const QString& path) {
    static std::map<QString, std::unique_ptr<QFile>> files;
    std::unique_ptr<QFile>& f = files[path];
    if (f && f->isOpen()) {
        struct stat now {}, held {};
        if (::stat(QFile::encodeName(path).constData(), &now) == 0 && ::fstat(f->handle(), &held) == 0 &&
            now.st_dev == held.st_dev && now.st_ino == held.st_ino)
            return *f;
    }
    // None yet, or the one held is of a file gone from the path (its locks held by no one).
    f = std::make_unique<QFile>(path);
    if (!f->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) f->close();
    return *f;
}

struct LogIndex {
    quint32 lastFrame = 0, pages = 0, sum0 = 0, sum1 = 0;
    unsigned char salts[8] = {};
};

enum class IndexRead { Read, Unsure };

IndexRead ReadLogIndex(const QString& path, int pageSize, LogIndex& index) {
    QFile& shm = KeptOpenFile(path);
    if (!shm.isOpen()) return IndexRead::Unsure;
    const auto native = [](const unsigned char* p) {
        quint32 v = 0;
        std::memcpy(&v, p, 4);
        return v;
    };
    // A writer publishing meanwhile leaves the copies apart for a moment.
    for (int attempt = 0; attempt < 3; ++attempt) {
        unsigned char head[96];
        if (!shm.seek(0) || shm.read(reinterpret_cast<char*>(head), 96) != 96) return IndexRead::Unsure;
        if (std::memcmp(head, head + 48, 48) != 0) continue;
        quint32 s0 = 0, s1 = 0;
        for (int i = 0; i < 40; i += 8) {
            s0 += native(head + i) + s1;
            s1 += native(head + i + 4) + s0;
        }
        quint16 size = 0;
        std::memcpy(&size, head + 14, 2);
        const int indexPageSize = size == 1 ? 65536 : size;
        if (native(head) != 3007000 || head[12] != 1 || s0 != native(head + 40) || s1 != native(head + 44) ||
            indexPageSize != pageSize)
            return IndexRead::Unsure;
        index.lastFrame = native(head + 16);
        index.pages = native(head + 20);
        index.sum0 = native(head + 24);
        index.sum1 = native(head + 28);
        std::memcpy(index.salts, head + 32, 8);
        return IndexRead::Read;
    }
    return IndexRead::Unsure;
}

} // namespace

bool LogFrames::Read(QFile& log, int pageSize) {
    if (path_ != log.fileName() || pageSize_ != pageSize) {
        Forget();
        path_ = log.fileName();
        pageSize_ = pageSize;
    }
    const auto unsure = [this] {
        const QString path = path_;
        const int size = pageSize_;
        Forget();
        path_ = path, pageSize_ = size;
        return false;
    };
    QString indexPath = path_;
    indexPath.chop(4);
    LogIndex index;
    if (!path_.endsWith(QLatin1String("-wal")) ||
        ReadLogIndex(indexPath + QStringLiteral("-shm"), pageSize, index) != IndexRead::Read)
        return unsure();
    // No frame published: the file's own pages are the books (the log may be about to begin again).
    if (index.lastFrame == 0) {
        frames_.clear();
        end_ = pageCount_ = 0;
        return true;
    }
    if (!log.isOpen() && !log.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return unsure();
    unsigned char head[32];
    if (!log.seek(0) || log.read(reinterpret_cast<char*>(head), 32) != 32) return unsure();
    const quint32 magic = LiteU32(head);
    if ((magic != 0x377f0682 && magic != 0x377f0683) || qint64(LiteU32(head + 8)) != pageSize ||
        std::memcmp(head + 16, index.salts, 8) != 0)
        return unsure();
    const bool bigEndian = magic & 1;
    const auto word = [bigEndian](const unsigned char* w) {
        return bigEndian ? LiteU32(w) : (quint32(w[3]) << 24 | quint32(w[2]) << 16 | quint32(w[1]) << 8 | w[0]);
    };
    const auto checksum = [&](const unsigned char* d, qint64 n, quint32& s0, quint32& s1) {
        for (qint64 i = 0; i + 8 <= n; i += 8) {
            s0 += word(d + i) + s1;
            s1 += word(d + i + 4) + s0;
        }
    };
    const quint32 salt1 = LiteU32(head + 16), salt2 = LiteU32(head + 20);
    const qint64 frameSize = 24 + qint64(pageSize);
    const qint64 last = 32 + qint64(index.lastFrame) * frameSize;
    // The frames from `from` (checksums s0, s1 there) to the index's last, each with the log's
    // salts and chaining from the one before, the last a commit with the index's checksums.
    std::vector<unsigned char> frame(static_cast<size_t>(frameSize));
    std::vector<std::pair<qint64, qint64>> read;
    const auto chain = [&](qint64 from, quint32 s0, quint32 s1) {
        read.clear();
        if (!log.seek(from)) return false;
        for (qint64 at = from; at < last; at += frameSize) {
            if (log.read(reinterpret_cast<char*>(frame.data()), frameSize) != frameSize) return false;
            const unsigned char* f = frame.data();
            if (LiteU32(f + 8) != salt1 || LiteU32(f + 12) != salt2) return false;
            checksum(f, 8, s0, s1);
            checksum(f + 24, pageSize, s0, s1);
            if (s0 != LiteU32(f + 16) || s1 != LiteU32(f + 20) || LiteU32(f) < 1) return false;
            read.push_back({LiteU32(f), at + 24});
            if (at + frameSize == last && LiteU32(f + 4) != index.pages) return false;
        }
        return s0 == index.sum0 && s1 == index.sum1;
    };
    // On from the last reading while the log is the same one and has not gone back behind it.
    bool onward = end_ >= 32 && salt1_ == salt1 && salt2_ == salt2 && end_ <= last && chain(end_, sum0_, sum1_);
    if (!onward) {
        quint32 s0 = 0, s1 = 0;
        checksum(head, 24, s0, s1);
        if (s0 != LiteU32(head + 24) || s1 != LiteU32(head + 28) || !chain(32, s0, s1)) return unsure();
        frames_.clear();
    }
    for (const auto& [page, offset] : read)
        frames_[page] = offset;
    salt1_ = salt1, salt2_ = salt2;
    sum0_ = index.sum0, sum1_ = index.sum1;
    end_ = last;
    pageCount_ = index.pages;
    return true;
}

std::optional<std::vector<std::pair<qint64, quint64>>> Connection::TablePageDigests(
    const QString& table, const QStringList& columns, qint64 entity, qint64 year, qint64 width) {
    if (engine_ != Engine::SQLite || !IsOpen() || lost_ || width < 1 || columns.size() != 3) return std::nullopt;
    if (!liteHandle_) {
        const QSqlDatabase handle = Handle();
        const QVariant h = handle.driver() ? handle.driver()->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return std::nullopt;
        liteHandle_ = *static_cast<sqlite3* const*>(h.constData());
        if (!liteHandle_) return std::nullopt;
    }
    sqlite3* db = static_cast<sqlite3*>(liteHandle_);
    // This session's own uncommitted writes are not in the file yet.
    if (!sqlite3_get_autocommit(db)) return std::nullopt;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return std::nullopt;
    // The books are the file's pages with the write-ahead log's committed frames over them, read
    // as a reader reads them, without copying the log back into the file (a checkpoint, which
    // syncs both files to the disk: most of a refresh's time on a busy disk). The file's data
    // version, the same before and under the read lock below, shows nobody committed meanwhile.
    const auto dataVersion = [db]() -> qint64 {
        sqlite3_stmt* v = nullptr;
        qint64 version = -1;
        if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &v, nullptr) == SQLITE_OK && v &&
            sqlite3_step(v) == SQLITE_ROW)
            version = sqlite3_column_int64(v, 0);
        sqlite3_finalize(v);
        return version;
    };
    const qint64 versionBefore = dataVersion();
    if (versionBefore < 0) return std::nullopt;
    // The statement, stepped to its row and kept there, holds the read lock: no checkpoint copies
    // frames into the file, nor restarts the log, while the pages are read. A writer may still
    // add frames to the log; the frames read are then a later whole commit's, which the next
    // refresh finds by the moved data version.
    const QByteArray name = table.toUtf8();
    // The entity, year and number columns' places in the table's records.
    int place[3] = {-1, -1, -1};
    {
        sqlite3_stmt* info = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT cid, name FROM pragma_table_info(?)", -1, &info, nullptr) != SQLITE_OK ||
            !info) {
            sqlite3_finalize(info);
            return std::nullopt;
        }
        sqlite3_bind_text(info, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(info) == SQLITE_ROW) {
            const QString column =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
            for (int i = 0; i < 3; ++i)
                if (column.compare(columns[i], Qt::CaseInsensitive) == 0) place[i] = sqlite3_column_int(info, 0);
        }
        sqlite3_finalize(info);
    }
    if (place[0] < 0 || place[1] < 0 || place[2] < 0) return std::nullopt;
    const int entityColumn = place[0], yearColumn = place[1], numberColumn = place[2];
    const QString memoKey = table + QLatin1Char(':') + QString::number(entityColumn) + QLatin1Char(':') +
                            QString::number(yearColumn) + QLatin1Char(':') + QString::number(numberColumn) +
                            QLatin1Char(':') + QString::number(entity) + QLatin1Char(':') + QString::number(year) +
                            QLatin1Char(':') + QString::number(width) + QLatin1Char(':') + filePath_;
    auto& memo = pageMemo_[memoKey];
    // The log as the last whole reading of these pages left it; cleared until this one ends.
    PageMemoLog walked = pageMemoLog_[memoKey];
    pageMemoLog_[memoKey] = PageMemoLog{};
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT rootpage, (SELECT page_count FROM pragma_page_count) FROM sqlite_master "
                           "WHERE type = 'table' AND name = ?",
                           -1, &stmt, nullptr) != SQLITE_OK ||
        !stmt) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    struct Finalize {
        sqlite3_stmt* s;
        ~Finalize() { sqlite3_finalize(s); }
    } finalize{stmt};
    if (sqlite3_step(stmt) != SQLITE_ROW) return std::nullopt;
    const qint64 root = sqlite3_column_int64(stmt, 0), filePages = sqlite3_column_int64(stmt, 1);
    if (dataVersion() != versionBefore) return std::nullopt;
    unsigned char head[100];
    if (file->pMethods->xRead(file, head, 100, 0) != SQLITE_OK) return std::nullopt;
    if (std::memcmp(head, "SQLite format 3", 16) != 0) return std::nullopt;
    const int pageSize = head[16] == 0 && head[17] == 1 ? 65536 : (head[16] << 8 | head[17]);
    const int usable = pageSize - head[20];
    if (pageSize < 512 || usable < 480) return std::nullopt;
    const char* fileName = sqlite3_db_filename(db, "main");
    if (!fileName || !*fileName) return std::nullopt;
    // Only a file in WAL mode (its header's read and write versions 2) reads a log at all.
    QFile& log = KeptOpenFile(QString::fromUtf8(fileName) + QStringLiteral("-wal"));
    if (head[18] == 2) {
        if (!logFrames_.Read(log, pageSize)) return std::nullopt;
    } else {
        logFrames_.Forget();
    }
    // A commit the log holds beyond the read lock's may have grown the file.
    const qint64 pages = std::max(filePages, logFrames_.PageCount());
    if (root < 2 || root > pages) return std::nullopt;

    std::vector<unsigned char> page(static_cast<size_t>(pageSize)), spill(static_cast<size_t>(pageSize));
    const auto read = [&](qint64 no, std::vector<unsigned char>& into) {
        if (no < 1 || no > pages) return false;
        if (const auto f = logFrames_.Frames().find(no); f != logFrames_.Frames().end())
            return log.seek(f->second) && log.read(reinterpret_cast<char*>(into.data()), pageSize) == pageSize;
        return file->pMethods->xRead(file, into.data(), pageSize, (no - 1) * qint64(pageSize)) == SQLITE_OK;
    };
    // A page no frame wrote since the last whole reading of these pages, in the same log, holds
    // what it held then: a leaf read then is taken from the memo without reading it again. Every
    // write of the books since then is in the log's frames after that reading's end (copying
    // frames into the file changes no page's bytes as a reader sees them; a restarted log has
    // other salts, and then every page is read).
    const bool sameLog = head[18] == 2 && walked.end >= 32 && logFrames_.End() >= walked.end &&
                         walked.salt1 == logFrames_.Salt1() && walked.salt2 == logFrames_.Salt2();
    const auto untouched = [&](qint64 no) {
        if (!sameLog) return false;
        const auto f = logFrames_.Frames().find(no);
        return f == logFrames_.Frames().end() || f->second < walked.end;
    };
    // The leaves of this reading: the memo keeps only these, so it always describes one reading.
    std::unordered_map<qint64, PageMemo> reached;
    reached.reserve(memo.size());
    std::vector<std::pair<qint64, quint64>> parts; // range, page hash
    std::vector<qint64> stack{root};
    qint64 visited = 0;
    const int maxColumn = std::max({entityColumn, yearColumn, numberColumn});
    while (!stack.empty()) {
        const qint64 no = stack.back();
        stack.pop_back();
        if (++visited > pages) return std::nullopt;
        if (const auto m = memo.find(no); m != memo.end() && untouched(no)) {
            for (qint64 r : m->second.ranges)
                parts.push_back({r, m->second.hash});
            reached.insert(memo.extract(m));
            continue;
        }
        if (!read(no, page)) return std::nullopt;
        const unsigned char* p = page.data();
        const unsigned char* end = p + usable;
        const int cells = p[3] << 8 | p[4];
        if (p[0] == 0x05) { // an interior page: its children
            if (12 + 2 * cells > usable) return std::nullopt;
            stack.push_back(LiteU32(p + 8));
            for (int i = 0; i < cells; ++i) {
                const int at = p[12 + 2 * i] << 8 | p[13 + 2 * i];
                if (at < 12 || at + 4 > usable) return std::nullopt;
                stack.push_back(LiteU32(p + at));
            }
            continue;
        }
        if (p[0] != 0x0d || 8 + 2 * cells > usable) return std::nullopt;
        quint64 hash = HashBytes(p, size_t(usable));
        if (const auto m = memo.find(no); m != memo.end() && m->second.hash == hash) {
            for (qint64 r : m->second.ranges)
                parts.push_back({r, hash});
            reached.insert(memo.extract(m));
            continue;
        }
        bool spilled = false;
        std::vector<qint64> ranges;
        for (int i = 0; i < cells; ++i) {
            const int at = p[8 + 2 * i] << 8 | p[9 + 2 * i];
            if (at < 8 || at >= usable) return std::nullopt;
            const unsigned char* c = p + at;
            qint64 payload = 0, rowid = 0;
            int n = LiteVarint(c, end, payload);
            if (!n || payload < 0) return std::nullopt;
            c += n;
            if (!(n = LiteVarint(c, end, rowid))) return std::nullopt;
            c += n;
            // The part of the record on this page; the rest lies on overflow pages, whose bytes
            // join the page's hash.
            const qint64 maxLocal = usable - 35, minLocal = (qint64(usable) - 12) * 32 / 255 - 23;
            qint64 local = payload;
            if (payload > maxLocal) {
                const qint64 k = minLocal + (payload - minLocal) % (usable - 4);
                local = k <= maxLocal ? k : minLocal;
                spilled = true;
                if (c + local + 4 > end) return std::nullopt;
                qint64 next = LiteU32(c + local);
                for (qint64 left = payload - local; left > 0 && next != 0; left -= usable - 4) {
                    if (++visited > pages || !read(next, spill)) return std::nullopt;
                    hash = Mix(hash, HashBytes(spill.data(), size_t(usable)));
                    next = LiteU32(spill.data());
                }
            }
            if (c + local > end) return std::nullopt;
            const unsigned char* recEnd = c + local;
            qint64 headerSize = 0;
            if (!(n = LiteVarint(c, recEnd, headerSize)) || headerSize < n || c + headerSize > recEnd)
                return std::nullopt;
            const unsigned char* type = c + n;
            const unsigned char* value = c + headerSize;
            qint64 values[3] = {0, 0, 0};
            bool known[3] = {false, false, false};
            for (int col = 0; col <= maxColumn; ++col) {
                qint64 t = 0;
                if (type >= c + headerSize) break; // a column added later: its default
                if (!(n = LiteVarint(type, c + headerSize, t))) return std::nullopt;
                type += n;
                const qint64 len = LiteValueLength(t);
                if (len < 0) return std::nullopt;
                const int which = col == entityColumn ? 0 : col == yearColumn ? 1 : col == numberColumn ? 2 : -1;
                if (which >= 0) known[which] = LiteWhole(t, value, recEnd, values[which]);
                value += len;
            }
            // A row whose keys are not plain whole numbers is read as changed with everything.
            if (!known[0] || !known[1] || !known[2]) return std::nullopt;
            if (values[0] != entity || values[1] != year) continue;
            const qint64 range = values[2] / width;
            if (ranges.empty() || ranges.back() != range) ranges.push_back(range);
        }
        std::sort(ranges.begin(), ranges.end());
        ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
        for (qint64 r : ranges)
            parts.push_back({r, hash});
        // A page with overflow hashes its overflow pages too: it is decoded every time.
        if (!spilled) reached[no] = PageMemo{hash, std::move(ranges)};
    }
    memo.swap(reached);
    if (head[18] == 2) pageMemoLog_[memoKey] = PageMemoLog{logFrames_.Salt1(), logFrames_.Salt2(), logFrames_.End()};
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<qint64, quint64>> digests;
    for (const auto& [range, hash] : parts) {
        if (digests.empty() || digests.back().first != range) digests.push_back({range, 0});
        digests.back().second ^= hash;
    }
    return digests;
}

} // namespace db
