#include "platform/files/shared_file.h"

#include "platform/files/folder_share.h"
#include "platform/files/own_file.h"
#include "platform/files/process_lock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

FileStamp StampOf(const QByteArray& content, bool exists) {
    FileStamp stamp;
    stamp.taken = true;
    stamp.exists = exists;
    stamp.at = QDateTime::currentMSecsSinceEpoch();
    if (exists) stamp.hash = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    return stamp;
}

FileRead ReadSharedFile(const QString& path) {
    FileRead read;
    // Never through a link or another thing planted in a folder others may write.
    OwnFileRead own = ReadOwnFile(path);
    read.exists = own.exists;
    if (!own.ok) {
        read.ok = false;
        read.error = own.error;
        return read;
    }
    if (!own.exists) {
        read.stamp = StampOf({}, false);
        return read;
    }
    read.content = std::move(own.content);
    read.stamp = StampOf(read.content, true);
    return read;
}

namespace {

mode_t ModeOf(QFileDevice::Permissions p) {
    mode_t mode = 0;
    // The "User" flags tell what this process may do, not a mode bit: a file's permissions
    // handed on from another file keep its owner's bits only.
    if (p & QFileDevice::ReadOwner) mode |= S_IRUSR;
    if (p & QFileDevice::WriteOwner) mode |= S_IWUSR;
    if (p & QFileDevice::ExeOwner) mode |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) mode |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) mode |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) mode |= S_IXGRP;
    if (p & QFileDevice::ReadOther) mode |= S_IROTH;
    if (p & QFileDevice::WriteOther) mode |= S_IWOTH;
    if (p & QFileDevice::ExeOther) mode |= S_IXOTH;
    return mode;
}

QString SystemError(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

bool WriteAllAt(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// The new content, whole, in a temporary file of the target's folder, with the mode and group
// the target is to have. Removed when it goes unless kept.
struct TempCopy {
    QByteArray name;
    bool keep = false;
    ~TempCopy() {
        if (!name.isEmpty() && !keep) ::unlink(name.constData());
    }
};

bool MakeTempCopy(const QFileInfo& target, const QByteArray& bytes, mode_t mode, TempCopy& temp,
                  QString& why, bool groupReadOnly) {
    const QString folder = target.absolutePath();
    QByteArray pattern =
        QFile::encodeName(folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        why = SystemError(errno);
        return false;
    }
    temp.name = pattern;
    bool ok = WriteAllAt(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) why = SystemError(errno);
    if (ok && !FollowFolder(fd, folder, mode, &why, groupReadOnly)) {
        why = QStringLiteral("its permissions could not be set (%1)").arg(why);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        why = SystemError(errno);
        ok = false;
    }
    return ok;
}

// A folder with the sticky bit lets only a file's owner replace it: another member's file is
// written in place instead. The new content stays whole in the temporary copy until the file
// holds it, and a failed write puts the old content back; when even that fails, the copy is
// kept and named.
bool WriteInPlace(const QString& path, const QByteArray& bytes, TempCopy& temp, QString& why) {
    // Only into the ordinary file of that name: never through a link another member put there.
    bool refused = false;
    const int fd = OpenOwnFile(path, O_RDWR, 0, &why, &refused);
    if (fd < 0 && refused) return false;
    if (fd < 0) {
        // Whose file it is, how it is open, and who can set it right: the writer cannot.
        const int number = errno;
        struct stat st {};
        const bool stated = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
        const passwd* owner = stated ? ::getpwuid(st.st_uid) : nullptr;
        const QString ownerName = owner ? QString::fromLocal8Bit(owner->pw_name)
                                        : stated ? QStringLiteral("uid %1").arg(st.st_uid) : QStringLiteral("another user");
        const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        why = QStringLiteral("%1. The file belongs to %2%3 and is not open to you for writing, and its folder %4 "
                             "lets only a file's owner replace it. Ask %2 (or an administrator) to let the "
                             "folder's group write it (chmod g+w \"%5\"), then save again.")
                  .arg(SystemError(number), ownerName,
                       stated ? QStringLiteral(" (mode %1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))
                              : QString(),
                       folder, QDir::toNativeSeparators(path));
        return false;
    }
    QFile old;
    QByteArray before;
    if (old.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) before = old.readAll();
    const bool readBack = old.error() == QFileDevice::NoError;
    old.close();
    if (!readBack) {
        why = QStringLiteral("it could not be read before writing it in place");
        ::close(fd);
        return false;
    }
    bool ok = WriteAllAt(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
    if (!ok) {
        why = SystemError(errno);
        const bool restored =
            WriteAllAt(fd, before) && ::ftruncate(fd, off_t(before.size())) == 0 && ::fsync(fd) == 0;
        if (!restored) {
            temp.keep = true;
            why += QStringLiteral("; what was to be written is in %1").arg(QFile::decodeName(temp.name));
        }
    }
    ::close(fd);
    return ok;
}

// Writes bytes whole at path: replacing a file there, or (replace false) only where no file is.
bool WriteWhole(const QString& path, const QByteArray& bytes, QString* error,
                std::optional<QFileDevice::Permissions> newFilePermissions, bool replace, bool* taken,
                bool groupReadOnly = false) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (taken) *taken = false;
    // A link or another thing planted where others may write is neither written through nor
    // replaced: its owner is named.
    if (const QString planted = PlantedFileRefusal(path); !planted.isEmpty())
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, planted));
    const QFileInfo info(path);
    const bool existed = info.exists();
    if (existed) {
        if (info.isDir()) return fail(QStringLiteral("%1 is a folder").arg(path));
        if (!replace) {
            if (taken) *taken = true;
            return fail(QStringLiteral("%1 is there already").arg(path));
        }
        if (!(QFile::permissions(path) & QFileDevice::WriteOwner))
            return fail(QStringLiteral("%1 is read-only").arg(path));
    }
    struct stat before {};
    const bool stated = existed && ::stat(QFile::encodeName(path).constData(), &before) == 0;
    // An existing file keeps its mode; a new one gets the mode asked for. Either way, in a
    // folder the household shares, the folder's group with read/write.
    const mode_t mode = stated               ? before.st_mode & 07777
                        : newFilePermissions ? ModeOf(*newFilePermissions)
                                             : DefaultNewFileMode();
    TempCopy temp;
    QString why;
    if (!MakeTempCopy(info, bytes, mode, temp, why, groupReadOnly)) {
        // Which folder is in the way, and why, rather than the system's bare word.
        QString reach = UnreachableReason(path);
        const QString folder = info.absolutePath();
        if (reach.isEmpty() &&
            ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
            reach = QStringLiteral("you have no right to write in the folder %1")
                        .arg(QDir::toNativeSeparators(folder));
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, reach.isEmpty() ? why : reach));
    }
    const QByteArray target = QFile::encodeName(path);
    if (!replace) {
        // Never over a file another copy made meanwhile.
        if (::renameat2(AT_FDCWD, temp.name.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
            0) {
            temp.name.clear();
        } else if (errno == EEXIST) {
            if (taken) *taken = true;
            return fail(QStringLiteral("%1 is there already").arg(path));
        } else if ((errno == EINVAL || errno == ENOSYS) &&
                   ::link(temp.name.constData(), target.constData()) == 0) {
            // A file system without that rename: a hard link makes the name or fails as well.
        } else {
            if (errno == EEXIST && taken) *taken = true;
            return fail(QStringLiteral("Cannot write %1: %2").arg(path, SystemError(errno)));
        }
    } else if (::rename(temp.name.constData(), target.constData()) == 0) {
        temp.name.clear();
    } else {
        const int number = errno;
        if (!(existed && (number == EPERM || number == EACCES)))
            return fail(QStringLiteral("Cannot write %1: %2").arg(path, SystemError(number)));
        if (!WriteInPlace(path, bytes, temp, why))
            return fail(QStringLiteral("Cannot write %1: %2").arg(path, why));
    }
    if (error) error->clear();
    NoteWrittenUnderLock(path);
    return true;
}

} // namespace

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error,
                    std::optional<QFileDevice::Permissions> newFilePermissions, bool groupReadOnly) {
    return WriteWhole(path, bytes, error, newFilePermissions, true, nullptr, groupReadOnly);
}

bool WriteNewFile(const QString& path, const QByteArray& bytes, QString* error,
                  std::optional<QFileDevice::Permissions> permissions, bool* taken) {
    return WriteWhole(path, bytes, error, permissions, false, taken);
}

namespace {} // namespace

// The locks this process holds, by lock file, and how many holders share each (a lock taken
// again inside a held one, a list rewritten key by key, passes at once), with the lock itself.
namespace {
struct HeldLock {
    int count = 0;
    ProcessLock* lock = nullptr;
};
QMutex g_heldMutex;
QHash<QString, HeldLock>& HeldHere() {
    static QHash<QString, HeldLock> held;
    return held;
}
} // namespace

QString OtherWriterOf(const QString& path) {
    return RecordedOtherWriter(QFileInfo(path).absoluteFilePath() + QStringLiteral(".lock"));
}

std::optional<QString> OtherPartWriterSince(const QString& path, const QString& part, qint64 since) {
    return RecordedOtherPartWriter(QFileInfo(path).absoluteFilePath() + QStringLiteral(".lock"), part, since);
}

QString OtherPartsWriterSince(const QString& path, const QStringList& parts, qint64 since) {
    std::optional<QString> sole;
    for (const QString& part : parts) {
        const std::optional<QString> writer = OtherPartWriterSince(path, part, since);
        if (!writer || (sole && *sole != *writer)) return QString();
        sole = writer;
    }
    return sole.value_or(QString());
}

void NotePartWrittenUnderLock(const QString& path, const QString& part) {
    QMutexLocker guard(&g_heldMutex);
    const auto it = HeldHere().find(QFileInfo(path).absoluteFilePath() + QStringLiteral(".lock"));
    if (it != HeldHere().end() && it->lock) it->lock->NotePartWritten(part);
}

void NoteWrittenUnderLock(const QString& path) {
    QMutexLocker guard(&g_heldMutex);
    const auto it = HeldHere().find(QFileInfo(path).absoluteFilePath() + QStringLiteral(".lock"));
    if (it != HeldHere().end() && it->lock) it->lock->NoteWritten();
}

struct SharedFileLock::Held {
    explicit Held(const QString& path) : name(path + QStringLiteral(".lock")), lock(name) {}
    QString name;
    ProcessLock lock;
    bool locked = false;
    bool nested = false;
    QString error;
    QString otherWriter;
};

namespace {
std::atomic<int> g_defaultWaitMs{SharedFileLock::kDefaultWaitMs};
} // namespace

void SharedFileLock::SetDefaultWait(int waitMs) {
    g_defaultWaitMs = waitMs;
}

SharedFileLock::SharedFileLock(const QString& path, int waitMs)
    : held_(new Held(QFileInfo(path).absoluteFilePath())) {
    if (waitMs == kDefaultWaitMs) waitMs = g_defaultWaitMs;
    if (path.isEmpty()) {
        held_->error = QStringLiteral("No file name was given");
        return;
    }
    {
        QMutexLocker guard(&g_heldMutex);
        if (const auto it = HeldHere().find(held_->name); it != HeldHere().end() && it->count > 0) {
            ++it->count;
            held_->locked = held_->nested = true;
            held_->otherWriter = it->lock ? it->lock->OtherWriter() : QString();
            return;
        }
    }
    held_->locked = held_->lock.TryLock(waitMs);
    if (held_->locked) {
        QMutexLocker guard(&g_heldMutex);
        HeldHere()[held_->name] = HeldLock{1, &held_->lock};
        held_->otherWriter = held_->lock.OtherWriter();
        return;
    }
    held_->error = held_->lock.error();
    if (held_->error.isEmpty()) held_->error = QStringLiteral("Cannot lock %1").arg(path);
}

SharedFileLock::~SharedFileLock() {
    if (held_->locked) {
        QMutexLocker guard(&g_heldMutex);
        if (--HeldHere()[held_->name].count <= 0) {
            HeldHere().remove(held_->name);
            if (!held_->nested) held_->lock.Unlock();
        }
    }
    delete held_;
}

bool SharedFileLock::locked() const {
    return held_->locked;
}

QString SharedFileLock::error() const {
    return held_->error;
}

QString SharedFileLock::OtherWriter() const {
    return held_->otherWriter;
}

SharedWriteResult UpdateSharedFile(const QString& path, const FileStamp& read, const SharedEditFn& edit,
                                   int waitMs) {
    SharedWriteResult result;
    if (path.isEmpty()) {
        result.message = QStringLiteral("No file name was given");
        return result;
    }
    SharedFileLock lock(path, waitMs);
    // A folder where no lock file can be made takes no temporary file either: the write below
    // fails by itself, and an edit that writes nothing needs no lock.
    const bool noRightToLock = !lock.locked() && !QFileInfo(QFileInfo(path).absolutePath()).isWritable();
    if (!lock.locked() && !noRightToLock) {
        result.message = lock.error();
        return result;
    }
    result.now = ReadSharedFile(path);
    if (!result.now.ok) {
        result.message = QStringLiteral("Cannot read %1: %2").arg(path, result.now.error);
        return result;
    }
    const bool same = !read.taken || read == result.now.stamp;
    const SharedEdit change = edit(result.now, same);
    switch (change.kind) {
    case SharedEdit::Kind::Keep:
        result.status = SharedWriteStatus::Unchanged;
        return result;
    case SharedEdit::Kind::Refuse:
        result.status = SharedWriteStatus::Refused;
        result.message = change.reason;
        return result;
    case SharedEdit::Kind::Write:
        break;
    }
    if (result.now.exists && change.bytes == result.now.content) {
        result.status = SharedWriteStatus::Unchanged;
        return result;
    }
    QString why;
    if (!WriteWholeFile(path, change.bytes, &why, change.newFilePermissions, change.groupReadOnly)) {
        result.message = why;
        return result;
    }
    for (const QString& part : change.parts)
        NotePartWrittenUnderLock(path, part);
    result.status = SharedWriteStatus::Written;
    result.now.exists = true;
    result.now.content = change.bytes;
    result.now.stamp = StampOf(change.bytes, true);
    return result;
}

SharedWriteResult WriteSharedFileIfUnchanged(const QString& path, const FileStamp& read,
                                             const QByteArray& bytes, const QString& changedMessage,
                                             int waitMs) {
    return UpdateSharedFile(
        path, read,
        [&](const FileRead&, bool sameAsRead) {
            return sameAsRead ? SharedEdit::Write(bytes) : SharedEdit::Refuse(changedMessage);
        },
        waitMs);
}

} // namespace files
