/*
 * Opens, reads and appends to files, and in folders where other accounts can put files it accepts
 * only an ordinary file with a single name. OpenOwnFile is the centre: it asks OthersMayWriteIn
 * whether to be strict, opens the file, then judges the open file with Refusal. ReadOwnFile and
 * AppendOwnFile get their descriptor from it and close it themselves. Failures come back as text,
 * and OpenOwnFile also leaves errno set, which ReadOwnFile needs to tell a missing file from other
 * failures.
 */
#include "platform/files/own_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

QString OwnerOf(uid_t uid) {
    if (const passwd* p = ::getpwuid(uid)) return QString::fromLocal8Bit(p->pw_name);
    return QStringLiteral("uid %1").arg(uid);
}

QString FolderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// What is wrong with the thing found at path ("" when it is an ordinary file of one name).
QString Refusal(const QString& path, const struct stat& st) {
    // A symbolic link can be seen here only with data from lstat, as PlantedFileRefusal passes;
    // fstat describes the opened file instead. With two hard links the text reads "is one of 2
    // names of one file".
    QString what;
    if (S_ISLNK(st.st_mode))
        what = QStringLiteral("is a symbolic link");
    else if (S_ISDIR(st.st_mode))
        what = QStringLiteral("is a folder");
    else if (!S_ISREG(st.st_mode))
        what = QStringLiteral("is not an ordinary file (a pipe, socket or device)");
    else if (st.st_nlink != 1)
        what = QStringLiteral("is one of %1 names of one file (hard links)").arg(qulonglong(st.st_nlink));
    else
        return QString();
    const QString owner = OwnerOf(st.st_uid);
    // One arg call fills all the places in a single pass, so a "%1" inside a path is not replaced
    // by a later value.
    return QStringLiteral("The file %1 %2, and belongs to %3. Its folder %4 lets other accounts put files in "
                          "it, so the program does not open it: it could lead to another account's private "
                          "file. Ask %3 (or an administrator) to remove it, then try again.")
        .arg(QDir::toNativeSeparators(path), what, owner, QDir::toNativeSeparators(FolderOf(path)));
}

QString SystemError(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

} // namespace

bool OthersMayWriteIn(const QString& folder) {
    struct stat st {};
    // A folder that cannot be examined counts as not writable by others; the open that follows
    // then reports its own error.
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0) return false;
    // The sticky bit makes no difference: in a folder of mode 1777 others cannot remove a file,
    // but they can still create one.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return true;
    // The owner can write, or give itself the right to, whatever the mode: a 0755 folder of
    // another account counts, one of this account or root does not.
    return st.st_uid != ::geteuid() && st.st_uid != 0;
}

QString PlantedFileRefusal(const QString& path) {
    if (path.isEmpty() || !OthersMayWriteIn(FolderOf(path))) return QString();
    struct stat st {};
    // lstat looks at the name itself and opens nothing. A name that is not there gives no refusal.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QString();
    return Refusal(path, st);
}

int OpenOwnFile(const QString& path, int flags, mode_t mode, QString* why, bool* refused) {
    if (refused) *refused = false;
    const QByteArray name = QFile::encodeName(path);
    const bool guarded = OthersMayWriteIn(FolderOf(path));
    // Never a link at the name; a pipe with nobody at its other end does not hold the open.
    const int fd = ::open(name.constData(), flags | O_CLOEXEC | (guarded ? O_NOFOLLOW | O_NONBLOCK : 0), mode);
    if (fd < 0) {
        // Kept at once, since the calls below may change errno before the caller reads it.
        const int number = errno;
        // The flags make some planted things fail at the open itself: a symbolic link, or a pipe
        // opened for writing that nobody reads. Looking at the name then gives a clearer reason
        // than the system's error. ENOENT means there is nothing to describe.
        if (guarded && number != ENOENT) {
            if (const QString refusal = PlantedFileRefusal(path); !refusal.isEmpty()) {
                if (why) *why = refusal;
                if (refused) *refused = true;
                errno = number;
                return -1;
            }
        }
        if (why) *why = SystemError(number);
        errno = number;
        return -1;
    }
    // In a folder only this account or root can write in, links are followed and no kind of file
    // is refused.
    if (!guarded) return fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int number = errno;
        ::close(fd);
        if (why) *why = SystemError(number);
        errno = number;
        return -1;
    }
    // Judges the file that was opened, so replacing the name after the open does not change what
    // is examined.
    if (const QString refusal = Refusal(path, st); !refusal.isEmpty()) {
        ::close(fd);
        if (why) *why = refusal;
        if (refused) *refused = true;
        // Differs from ENOENT, so a refused file is not taken for a missing one.
        errno = EPERM;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

OwnFileRead ReadOwnFile(const QString& path, qint64 maxBytes) {
    OwnFileRead read;
    // An empty path, like a missing file, is a success with no content: ok is true and exists
    // stays false.
    if (path.isEmpty()) {
        read.ok = true;
        return read;
    }
    QString why;
    const int fd = OpenOwnFile(path, O_RDONLY, 0, &why, &read.refused);
    if (fd < 0) {
        if (errno == ENOENT && !read.refused) {
            read.ok = true;
            return read;
        }
        read.exists = true;
        read.error = why;
        return read;
    }
    read.exists = true;
    struct stat st {};
    // A folder can be opened for reading where the strict checks do not apply, so it is caught
    // here, before a read fails on it.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        read.error = QStringLiteral("%1 is a folder").arg(path);
        return read;
    }
    const auto tooLarge = [&] {
        read.refused = true;
        read.error = QStringLiteral("The file %1 is larger than %2 MB, far larger than any file of this program: "
                                    "it is not read.")
                         .arg(QDir::toNativeSeparators(path))
                         .arg(maxBytes / (1024 * 1024));
    };
    // Checked before any memory is reserved for the content.
    if (S_ISREG(st.st_mode) && st.st_size > maxBytes) {
        ::close(fd);
        tooLarge();
        return read;
    }
    QByteArray content;
    if (S_ISREG(st.st_mode)) content.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            read.error = SystemError(errno);
            ::close(fd);
            return read;
        }
        if (n == 0) break;
        // Checked again while reading, because the file may grow, or may be no regular file and
        // tell no useful size. With a limit of 100000, a first block of 65536 fits and a second
        // full one, 131072 in all, is refused; exactly the limit is accepted.
        if (content.size() + n > maxBytes) {
            ::close(fd);
            tooLarge();
            return read;
        }
        content.append(buffer, n);
    }
    ::close(fd);
    read.ok = true;
    // Set only after a complete read: on an error or a refusal the bytes already read are dropped.
    read.content = std::move(content);
    return read;
}

bool AppendOwnFile(const QString& path, const QByteArray& bytes, mode_t newMode, QString* why) {
    // O_APPEND sends each write to the end of the file as it is then. newMode counts only when the
    // file is created, and the umask reduces it.
    const int fd = OpenOwnFile(path, O_WRONLY | O_APPEND | O_CREAT, newMode, why);
    if (fd < 0) return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes: after 60 of 100, the next one starts at 60 and
        // offers 40. If a later write fails, the bytes already written stay in the file.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (why) *why = SystemError(errno);
            ::close(fd);
            return false;
        }
        done += n;
    }
    // Some file systems report a failed write only at close, so its result decides as well.
    if (::close(fd) != 0) {
        if (why) *why = SystemError(errno);
        return false;
    }
    return true;
}

} // namespace files
