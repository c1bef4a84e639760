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
    // None yet, or the one held is of a file gone from the path: kept open all the same, so that
    // this process's locks on it stay.
    static std::vector<std::unique_ptr<QFile>> gone;
    if (f && f->isOpen()) gone.push_back(std::move(f));
    f = std::make_unique<QFile>(path);
    if (!f->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) f->close();
    return *f;
}

struct LogIndex {
    quint32 lastFrame = 0, pages = 0, sum0 = 0, sum1 = 0, change = 0, copied = 0;
    unsigned char salts[8] = {};
};

enum class IndexRead { Read, Unsure };

quint32 Native(const unsigned char* p) {
    quint32 v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

IndexRead ReadLogIndex(QFile& shm, int pageSize, LogIndex& index) {
    if (!shm.isOpen()) return IndexRead::Unsure;
    // A writer publishing meanwhile leaves the copies apart for a moment.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The header's two copies, then the checkpoint's record (its first word: the frames
        // copied into the file).
        unsigned char head[100];
        if (!shm.seek(0) || shm.read(reinterpret_cast<char*>(head), 100) != 100) return IndexRead::Unsure;
        if (std::memcmp(head, head + 48, 48) != 0) continue;
        quint32 s0 = 0, s1 = 0;
        for (int i = 0; i < 40; i += 8) {
            s0 += Native(head + i) + s1;
            s1 += Native(head + i + 4) + s0;
        }
        quint16 size = 0;
        std::memcpy(&size, head + 14, 2);
        const int indexPageSize = size == 1 ? 65536 : size;
        index.lastFrame = Native(head + 16);
        // An index rebuilt from a log without frames keeps no page size: no page is read from it.
        if (Native(head) != 3007000 || head[12] != 1 || s0 != Native(head + 40) || s1 != Native(head + 44) ||
            (indexPageSize != pageSize && !(index.lastFrame == 0 && size == 0)))
            return IndexRead::Unsure;
        index.change = Native(head + 8);
        index.pages = Native(head + 20);
        index.sum0 = Native(head + 24);
        index.sum1 = Native(head + 28);
        std::memcpy(index.salts, head + 32, 8);
        index.copied = Native(head + 96);
        return IndexRead::Read;
    }
    return IndexRead::Unsure;
}

// The index's map of frames to pages, as the engine's readers walk it (a table of page numbers
// and a hash table per 32 KB block; the first block begins after the 136 bytes of header).
constexpr qint64 kIndexBlock = 32768;
constexpr quint32 kBlockFrames = 4096, kFirstBlockFrames = 4096 - 136 / 4, kHashSlots = 8192;

quint32 BlockOfFrame(quint32 frame) {
    return (frame + kBlockFrames - kFirstBlockFrames - 1) / kBlockFrames;
}
quint32 FramesBeforeBlock(quint32 block) {
    return block == 0 ? 0 : kFirstBlockFrames + (block - 1) * kBlockFrames;
}

// True when a reader that finds pages through the index takes from the log exactly the frames
// `framePages` (the page of each frame, from the log's own frame headers) say, for the frames
// after `copied` up to `last`: each of them maps to its own page, and the hash lookup of each
// page `newest` names (page -> its newest frame) finds that frame.
bool IndexMapsFrames(QFile& shm, quint32 copied, quint32 last, const std::vector<quint32>& framePages,
                     const std::vector<std::pair<quint32, quint32>>& newest) {
    const quint32 first = copied + 1;
    if (first > last) return true;
    if (framePages.size() < last) return false;
    const quint32 firstBlock = BlockOfFrame(first), lastBlock = BlockOfFrame(last);
    std::vector<unsigned char> blocks(size_t(lastBlock - firstBlock + 1) * size_t(kIndexBlock));
    if (!shm.seek(qint64(firstBlock) * kIndexBlock) ||
        shm.read(reinterpret_cast<char*>(blocks.data()), qint64(blocks.size())) != qint64(blocks.size()))
        return false;
    const auto block = [&](quint32 b) { return blocks.data() + size_t(b - firstBlock) * size_t(kIndexBlock); };
    // The page number kept for slot `slot` (from 1) of block `b` (false: outside the block).
    const auto pageAt = [&](quint32 b, quint32 slot, quint32& page) {
        const qint64 at = (b == 0 ? 136 : 0) + (qint64(slot) - 1) * 4;
        if (slot < 1 || at + 4 > kIndexBlock) return false;
        page = Native(block(b) + at);
        return true;
    };
    for (quint32 f = first; f <= last; ++f) {
        const quint32 b = BlockOfFrame(f);
        quint32 page = 0;
        if (!pageAt(b, f - FramesBeforeBlock(b), page) || page != framePages[f - 1]) return false;
    }
    for (const auto& [page, frame] : newest) {
        quint32 found = 0;
        for (quint32 b = lastBlock + 1; b-- > firstBlock && found == 0;) {
            const unsigned char* hash = block(b) + 16384;
            int collide = int(kHashSlots);
            for (quint32 key = (page * 383) & (kHashSlots - 1);; key = (key + 1) & (kHashSlots - 1)) {
                quint16 slot = 0;
                std::memcpy(&slot, hash + 2 * key, 2);
                if (slot == 0) break;
                const quint32 f = slot + FramesBeforeBlock(b);
                quint32 mapped = 0;
                if (f <= last && f >= first && pageAt(b, slot, mapped) && mapped == page) found = f;
                if (collide-- == 0) return false;
            }
        }
        if (found != frame) return false;
    }
    return true;
}

} // namespace

qint64 LogFrames::Taken(qint64 page) const {
    const auto f = frames_.find(page);
    if (f == frames_.end()) return -1;
    const qint64 frameSize = 24 + qint64(pageSize_);
    return (f->second - 56) / frameSize + 1 > qint64(copied_) ? f->second : -1;
}

bool LogFrames::StillCurrent() const {
    // Without frames taken from the log the file alone was read, which no checkpoint writes
    // while the engine's read lock is held.
    if (path_.isEmpty() || published_ == 0 || copied_ >= published_) return true;
    QString indexPath = path_;
    indexPath.chop(4);
    LogIndex index;
    if (ReadLogIndex(KeptOpenFile(indexPath + QStringLiteral("-shm")), pageSize_, index) != IndexRead::Read)
        return false;
    const quint32 salt1 = LiteU32(index.salts), salt2 = LiteU32(index.salts + 4);
    return salt1 == salt1_ && salt2 == salt2_ && index.lastFrame >= published_;
}

bool LogFrames::Read(QFile& log, int pageSize) {
    if (path_ != log.fileName() || pageSize_ != pageSize) {
        Forget();
        path_ = log.fileName();
        pageSize_ = pageSize;
    }
    const auto unsure = [this] {
        LogFrames kept;
        kept.path_ = path_, kept.pageSize_ = pageSize_;
        kept.filesKnown_ = filesKnown_;
        std::copy(std::begin(files_), std::end(files_), std::begin(kept.files_));
        *this = std::move(kept);
        return false;
    };
    QString indexPath = path_;
    indexPath.chop(4);
    LogIndex index;
    if (!path_.endsWith(QLatin1String("-wal"))) return unsure();
    // The files at the paths are those first read (the engine's connection reads those).
    {
        struct stat wal {}, shm {};
        if (::stat(QFile::encodeName(path_).constData(), &wal) != 0 ||
            ::stat(QFile::encodeName(indexPath + QStringLiteral("-shm")).constData(), &shm) != 0)
            return unsure();
        const qint64 now[4] = {qint64(wal.st_dev), qint64(wal.st_ino), qint64(shm.st_dev), qint64(shm.st_ino)};
        if (filesKnown_ && !std::equal(std::begin(now), std::end(now), std::begin(files_))) return unsure();
        std::copy(std::begin(now), std::end(now), std::begin(files_));
        filesKnown_ = true;
    }
    QFile& shm = KeptOpenFile(indexPath + QStringLiteral("-shm"));
    if (ReadLogIndex(shm, pageSize, index) != IndexRead::Read) return unsure();
    const quint32 salt1 = LiteU32(index.salts), salt2 = LiteU32(index.salts + 4);
    const qint64 frameSize = 24 + qint64(pageSize);
    const qint64 last = index.lastFrame == 0 ? 0 : 32 + qint64(index.lastFrame) * frameSize;
    // A log file not there yet holds no frame.
    if (!log.isOpen() && !log.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && index.lastFrame != 0)
        return unsure();
    const auto bigEndianOf = [](const unsigned char* head) { return (LiteU32(head) & 1) != 0; };
    const auto wordOf = [](bool bigEndian, const unsigned char* w) {
        return bigEndian ? LiteU32(w) : (quint32(w[3]) << 24 | quint32(w[2]) << 16 | quint32(w[1]) << 8 | w[0]);
    };
    const auto checksum = [&](bool bigEndian, const unsigned char* d, qint64 n, quint32& s0, quint32& s1) {
        for (qint64 i = 0; i + 8 <= n; i += 8) {
            s0 += wordOf(bigEndian, d + i) + s1;
            s1 += wordOf(bigEndian, d + i + 4) + s0;
        }
    };
    std::vector<unsigned char> frame(static_cast<size_t>(frameSize));
    // The log read before, begun again since (other salts, or fewer frames): whether it went on
    // past what was read, a frame of it chaining on from there still in the file.
    if (end_ >= 32 && (salt1 != salt1_ || salt2 != salt2_ || last < end_)) {
        earlierSalt1_ = salt1_, earlierSalt2_ = salt2_, earlierEnd_ = end_;
        earlierWentOn_ = false;
        unsigned char head[32];
        if (log.isOpen() && log.seek(0) && log.read(reinterpret_cast<char*>(head), 32) == 32 && log.seek(end_) &&
            log.read(reinterpret_cast<char*>(frame.data()), frameSize) == frameSize &&
            LiteU32(frame.data() + 8) == salt1_ && LiteU32(frame.data() + 12) == salt2_) {
            const bool bigEndian = bigEndianOf(head);
            quint32 s0 = sum0_, s1 = sum1_;
            checksum(bigEndian, frame.data(), 8, s0, s1);
            checksum(bigEndian, frame.data() + 24, pageSize, s0, s1);
            earlierWentOn_ = s0 == LiteU32(frame.data() + 16) && s1 == LiteU32(frame.data() + 20);
        }
    }
    change_ = index.change;
    published_ = index.lastFrame;
    copied_ = index.copied;
    // No frame published: the file's own pages are the books (the log may be about to begin again).
    if (index.lastFrame == 0) {
        frames_.clear();
        framePages_.clear();
        end_ = pageCount_ = 0;
        commits_ = 0;
        salt1_ = salt1, salt2_ = salt2;
        sum0_ = sum1_ = 0;
        return true;
    }
    unsigned char head[32];
    if (!log.seek(0) || log.read(reinterpret_cast<char*>(head), 32) != 32) return unsure();
    const quint32 magic = LiteU32(head);
    if ((magic != 0x377f0682 && magic != 0x377f0683) || qint64(LiteU32(head + 8)) != pageSize ||
        std::memcmp(head + 16, index.salts, 8) != 0)
        return unsure();
    const bool bigEndian = bigEndianOf(head);
    // The frames from `from` (checksums s0, s1 there) to the index's last, each with the log's
    // salts and chaining from the one before, the last a commit with the index's checksums.
    std::vector<std::pair<qint64, qint64>> read;
    quint32 commits = 0;
    const auto chain = [&](qint64 from, quint32 s0, quint32 s1) {
        read.clear();
        commits = 0;
        if (!log.seek(from)) return false;
        for (qint64 at = from; at < last; at += frameSize) {
            if (log.read(reinterpret_cast<char*>(frame.data()), frameSize) != frameSize) return false;
            const unsigned char* f = frame.data();
            if (LiteU32(f + 8) != salt1 || LiteU32(f + 12) != salt2) return false;
            checksum(bigEndian, f, 8, s0, s1);
            checksum(bigEndian, f + 24, pageSize, s0, s1);
            if (s0 != LiteU32(f + 16) || s1 != LiteU32(f + 20) || LiteU32(f) < 1) return false;
            read.push_back({LiteU32(f), at + 24});
            if (LiteU32(f + 4) != 0) ++commits;
            if (at + frameSize == last && LiteU32(f + 4) != index.pages) return false;
        }
        return s0 == index.sum0 && s1 == index.sum1;
    };
    // On from the last reading while the log is the same one and has not gone back behind it.
    bool onward = end_ >= 32 && salt1_ == salt1 && salt2_ == salt2 && end_ <= last && chain(end_, sum0_, sum1_);
    if (!onward) {
        quint32 s0 = 0, s1 = 0;
        checksum(bigEndian, head, 24, s0, s1);
        if (s0 != LiteU32(head + 24) || s1 != LiteU32(head + 28) || !chain(32, s0, s1)) return unsure();
        frames_.clear();
        framePages_.clear();
        commits_ = 0;
    }
    for (const auto& [page, offset] : read) {
        frames_[page] = offset;
        framePages_.push_back(quint32(page));
    }
    commits_ += commits;
    salt1_ = salt1, salt2_ = salt2;
    sum0_ = index.sum0, sum1_ = index.sum1;
    end_ = last;
    pageCount_ = index.pages;
    // The pages a reader takes from the log, found as the engine's readers find them.
    std::vector<std::pair<quint32, quint32>> newest;
    for (const auto& [page, offset] : frames_) {
        const quint32 f = quint32((offset - 56) / frameSize + 1);
        if (f > copied_) newest.push_back({quint32(page), f});
    }
    if (!IndexMapsFrames(shm, copied_, published_, framePages_, newest)) return unsure();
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
    qint64 pagesRead = 0;
    // A page's bytes as the engine's readers take them: from its newest frame past those the
    // index says are copied into the file, else from the file.
    const auto read = [&](qint64 no, std::vector<unsigned char>& into) {
        if (no < 1 || no > pages) return false;
        ++pagesRead;
        if (const qint64 at = logFrames_.Taken(no); at >= 0)
            return log.seek(at) && log.read(reinterpret_cast<char*>(into.data()), pageSize) == pageSize;
        return file->pMethods->xRead(file, into.data(), pageSize, (no - 1) * qint64(pageSize)) == SQLITE_OK;
    };
    // The file's identity, size and times of change: a checkpoint's copy of frames into the file
    // changes them.
    PageMemoLog now;
    {
        struct stat st {};
        if (::stat(fileName, &st) != 0) return std::nullopt;
        now.device = qint64(st.st_dev), now.inode = qint64(st.st_ino), now.size = qint64(st.st_size);
        now.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        now.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    }
    const bool fileSame = walked.valid && walked.device == now.device && walked.inode == now.inode &&
                          walked.size == now.size && walked.modified == now.modified &&
                          walked.changed == now.changed;
    // How the books as a reader sees them now stand to the last whole reading of these pages.
    // The same log, gone on: every write since is in its frames after that reading's end, and
    // the file changed only by frames copied into it, which a reader saw then; unless the index
    // says other frames are copied than then (a log put back by hand), or the file changed: then
    // the pages taken from the file are read again. The index counts commits: in the same log
    // the commits outside it stay as many (an index rebuilt counts again from none).
    // A new log, whose pages are exactly the pages written since: the log held no frame at that
    // reading, or held the frames read then and was begun again once (its first salt one up)
    // after a checkpoint that copied exactly those into the file; either way no commit but the
    // new log's was made since (the index's count of commits tells), none of its frames is
    // copied into the file yet, and a log that held none then left the file as it was.
    // Elsewhere every page is read (a page that hashes as before is still not decoded).
    enum class Since { Unknown, SameLog, NewLog } since = Since::Unknown;
    const quint32 change = logFrames_.Change(), commits = logFrames_.Commits();
    if (head[18] == 2 && walked.valid) {
        if (walked.published > 0 && logFrames_.Published() > 0 && walked.salt1 == logFrames_.Salt1() &&
            walked.salt2 == logFrames_.Salt2() && logFrames_.End() >= walked.end &&
            change - commits == walked.change - walked.commits)
            since = Since::SameLog;
        else if (walked.published == 0 && logFrames_.Copied() == 0 && change - walked.change == commits && fileSame)
            since = Since::NewLog;
        else if (walked.published > 0 && logFrames_.Copied() == 0 && logFrames_.Salt1() == walked.salt1 + 1 &&
                 change - walked.change == commits &&
                 !(logFrames_.EarlierWentOn() && logFrames_.EarlierEnd() == walked.end &&
                   logFrames_.EarlierSalt1() == walked.salt1 && logFrames_.EarlierSalt2() == walked.salt2))
            since = Since::NewLog;
    }
    const bool fileKept = fileSame && logFrames_.Copied() == walked.copied;
    const auto untouched = [&](qint64 no) {
        switch (since) {
        case Since::SameLog: {
            const qint64 at = logFrames_.Taken(no);
            if (at >= 0) return at < walked.end;
            const auto f = logFrames_.Frames().find(no);
            return fileKept && (f == logFrames_.Frames().end() || f->second < walked.end);
        }
        case Since::NewLog:
            return logFrames_.Frames().find(no) == logFrames_.Frames().end();
        case Since::Unknown:
            break;
        }
        return false;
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
    // A log begun again while the pages were read may have written over the frames read.
    if (head[18] == 2 && !logFrames_.StillCurrent()) return std::nullopt;
    pagesRead_ = pagesRead;
    if (head[18] == 2) {
        now.valid = true;
        now.salt1 = logFrames_.Salt1(), now.salt2 = logFrames_.Salt2();
        now.change = change, now.published = logFrames_.Published(), now.copied = logFrames_.Copied();
        now.commits = commits, now.end = logFrames_.End();
        pageMemoLog_[memoKey] = now;
    }
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<qint64, quint64>> digests;
    for (const auto& [range, hash] : parts) {
        if (digests.empty() || digests.back().first != range) digests.push_back({range, 0});
        digests.back().second ^= hash;
    }
    return digests;
}

} // namespace db
