#include "platform/files/shared_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace files {

FileStamp StampOf(const QByteArray& content, bool exists) {
    FileStamp stamp;
    stamp.taken = true;
    stamp.exists = exists;
    if (exists) stamp.hash = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    return stamp;
}

FileRead ReadSharedFile(const QString& path) {
    FileRead read;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        read.stamp = StampOf({}, false);
        return read;
    }
    read.exists = true;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        read.ok = false;
        read.error = info.isDir() ? QStringLiteral("%1 is a folder").arg(path) : file.errorString();
        return read;
    }
    read.content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        read.ok = false;
        read.error = file.errorString();
        read.content.clear();
        return read;
    }
    read.stamp = StampOf(read.content, true);
    return read;
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error,
                    std::optional<QFileDevice::Permissions> newFilePermissions) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QFileInfo info(path);
    const bool existed = info.exists();
    if (existed) {
        if (info.isDir()) return fail(QStringLiteral("%1 is a folder").arg(path));
        if (!(QFile::permissions(path) & QFileDevice::WriteOwner))
            return fail(QStringLiteral("%1 is read-only").arg(path));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (!existed && newFilePermissions && !file.setPermissions(*newFilePermissions)) {
        file.cancelWriting();
        return fail(QStringLiteral("Cannot write %1: its permissions could not be set").arg(path));
    }
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, why));
    }
    if (!file.commit()) return fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (error) error->clear();
    return true;
}

struct SharedFileLock::Held {
    explicit Held(const QString& path) : lock(path + QStringLiteral(".lock")) {}
    QLockFile lock;
    bool locked = false;
    QString error;
};

SharedFileLock::SharedFileLock(const QString& path, int waitMs) : held_(new Held(path)) {
    if (path.isEmpty()) {
        held_->error = QStringLiteral("No file name was given");
        return;
    }
    held_->locked = held_->lock.tryLock(waitMs);
    if (held_->locked) return;
    switch (held_->lock.error()) {
    case QLockFile::LockFailedError:
        held_->error = QStringLiteral("%1 is being written by another copy of the program. Try again in a moment.")
                           .arg(QFileInfo(path).fileName());
        break;
    case QLockFile::PermissionError:
        held_->error = QStringLiteral("Cannot lock %1: no right to write in its folder").arg(path);
        break;
    default:
        held_->error = QStringLiteral("Cannot lock %1").arg(path);
        break;
    }
}

SharedFileLock::~SharedFileLock() {
    if (held_->locked) held_->lock.unlock();
    delete held_;
}

bool SharedFileLock::locked() const {
    return held_->locked;
}

QString SharedFileLock::error() const {
    return held_->error;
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
    if (!WriteWholeFile(path, change.bytes, &why, change.newFilePermissions)) {
        result.message = why;
        return result;
    }
    result.status = SharedWriteStatus::Written;
    result.now.exists = true;
    result.now.content = change.bytes;
    result.now.stamp = StampOf(change.bytes, true);
    return result;
}

SharedWriteResult WriteSharedFileIfUnchanged(const QString& path, const FileStamp& read, const QByteArray& bytes,
                                             const QString& changedMessage, int waitMs) {
    return UpdateSharedFile(
        path, read,
        [&](const FileRead&, bool sameAsRead) {
            return sameAsRead ? SharedEdit::Write(bytes) : SharedEdit::Refuse(changedMessage);
        },
        waitMs);
}

} // namespace files
