#pragma once
// Files that several copies of the program may write: two copies on one program folder, or two
// users on a shared install, read and write the same settings and lists.
//
// A copy remembers what it read (a FileStamp: whether the file was there and a hash of its
// bytes). A whole write of such a file runs under the file's lock (a lock file next to it,
// "<name>.lock"), reads the file again, and hands the caller both what is there now and whether
// it is still what the copy read. The caller then writes its edit onto what is there now, or
// refuses. What it writes replaces the file whole: a temporary file in the same folder renamed
// over the target, so a failure never leaves a truncated file.
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace files {

// What a copy read of a file.
struct FileStamp {
    bool taken = false;  // false: nothing was read (a write then checks nothing)
    bool exists = false; // the file was there
    QByteArray hash;     // of its bytes (SHA-256)
    // When it was read (ms since the epoch; 0: not known): a part of the file another copy
    // recorded writing after it was changed since this read (OtherPartWriterSince).
    qint64 at = 0;

    // The same file whenever read.
    friend bool operator==(const FileStamp& a, const FileStamp& b) {
        return a.taken == b.taken && a.exists == b.exists && a.hash == b.hash;
    }
};

// A read of a file: its bytes and the stamp a later write compares with.
struct FileRead {
    bool ok = true;      // false when the path is there but could not be read
    bool exists = false; // false: no such file (ok, empty content)
    QByteArray content;
    FileStamp stamp;
    QString error; // why it could not be read
};

// Reads the whole file. A missing file is ok and empty.
FileRead ReadSharedFile(const QString& path);
// The stamp of bytes as they would be read (a missing file when exists is false).
FileStamp StampOf(const QByteArray& content, bool exists = true);

// Writes bytes as the whole file: a temporary file in the same folder, renamed over the
// target. An existing file keeps its mode; a new file gets newFilePermissions when given (else
// 0666 less the umask). In a folder the household shares (writable by its group) the file
// takes the folder's group and group read/write (see folder_share.h). Where the folder's sticky
// bit keeps another member's file from being replaced, the file is written in place, its new
// content kept whole beside it until it is there. A folder at the path or a file without its
// owner's write permission is never replaced. False, with why in error, when nothing was
// written.
// groupReadOnly: the household's group may read the file but never write it (nor anybody else).
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                    std::optional<QFileDevice::Permissions> newFilePermissions = std::nullopt,
                    bool groupReadOnly = false);
// The same, for a name no file has yet: never writes over one, even one another copy makes at
// the same moment (taken, when given, is then set).
bool WriteNewFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                  std::optional<QFileDevice::Permissions> permissions = std::nullopt, bool* taken = nullptr);

// Holds the lock of a shared file while it lives: a record lock on the lock file "<path>.lock"
// (see process_lock.h), which the system drops when the copy dies; the lock file stays. Within one process
// the lock nests: taken again while held (a change made of several writes, each of which locks), it passes at
// once. Records this process as the last writer of a file whose lock it holds (a whole write does it itself).
void NoteWrittenUnderLock(const QString& path);
// The user of the newest write of the file another copy made, as its lock file records it (""
// when none is recorded): whom a box names as having written the file since this copy read it
// (files::WhoWrote).
QString OtherWriterOf(const QString& path);
// Records this process as the last writer of a part of a file whose lock it holds (a key of a
// settings file: "<section>\t<key>").
void NotePartWrittenUnderLock(const QString& path, const QString& part);
// The user of the newest write of that part another copy recorded after `since` (ms since the
// epoch): whom a box names as having changed the part since this copy read it; nullopt when no
// such write is recorded (the change is nobody's this copy can name).
std::optional<QString> OtherPartWriterSince(const QString& path, const QString& part, qint64 since);
// Whom a box about these parts, changed since `since`, names: the one user who wrote them all as
// recorded, or "" (nobody this copy can name, or more than one).
QString OtherPartsWriterSince(const QString& path, const QStringList& parts, qint64 since);

class SharedFileLock {
public:
    // Waits up to waitMs for another copy's lock.
    explicit SharedFileLock(const QString& path, int waitMs = kDefaultWaitMs);
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;

    bool locked() const;
    // Why the lock could not be had ("" when locked).
    QString error() const;
    // The user of the newest write of the file another copy made, as its lock file recorded it
    // when this process took the lock ("" when none is recorded): whom a box names as having
    // written the file since this copy read it (files::WhoWrote).
    QString OtherWriter() const;

    static constexpr int kDefaultWaitMs = 10000;
    // The wait that kDefaultWaitMs stands for in this process (tests shorten it, so that a
    // lock another copy holds is met at once).
    static void SetDefaultWait(int waitMs);

private:
    struct Held;
    Held* held_;
};

// What the caller does with the file as it is now.
struct SharedEdit {
    enum class Kind { Write, Keep, Refuse };
    Kind kind = Kind::Keep;
    QByteArray bytes; // Write: the whole new content
    QString reason;   // Refuse: what changed, for the box the caller shows
    std::optional<QFileDevice::Permissions> newFilePermissions;
    bool groupReadOnly = false; // see WriteWholeFile
    // Write: the parts of the file it changes, each recorded with its writer once written
    // (NotePartWrittenUnderLock).
    QStringList parts;

    static SharedEdit Write(QByteArray bytes) { return {Kind::Write, std::move(bytes), {}, std::nullopt, false, {}}; }
    static SharedEdit Keep() { return {}; }
    static SharedEdit Refuse(QString reason) { return {Kind::Refuse, {}, std::move(reason), std::nullopt, false, {}}; }
};

enum class SharedWriteStatus {
    Written,   // the new content is in the file
    Unchanged, // the edit kept the file as it is
    Refused,   // the edit refused: message says why
    Failed     // the lock, the read or the write failed: message says why
};

struct SharedWriteResult {
    SharedWriteStatus status = SharedWriteStatus::Failed;
    QString message;
    // The file as it now is (after a write, what was written): what the caller read next.
    FileRead now;

    bool written() const { return status == SharedWriteStatus::Written; }
    bool ok() const { return status == SharedWriteStatus::Written || status == SharedWriteStatus::Unchanged; }
};

// The edit: called under the lock with the file as it is now and whether that is still what
// the caller read (always true when the caller's stamp was not taken).
using SharedEditFn = std::function<SharedEdit(const FileRead& now, bool sameAsRead)>;

// Locks the file, reads it, runs the edit, writes what it returns whole, unlocks.
SharedWriteResult UpdateSharedFile(const QString& path, const FileStamp& read, const SharedEditFn& edit,
                                   int waitMs = SharedFileLock::kDefaultWaitMs);

// The common case: write bytes whole when the file is still what was read; otherwise refuse
// with changedMessage and hand back the file as it is now.
SharedWriteResult WriteSharedFileIfUnchanged(const QString& path, const FileStamp& read, const QByteArray& bytes,
                                             const QString& changedMessage,
                                             int waitMs = SharedFileLock::kDefaultWaitMs);

} // namespace files
