#include "platform/files/process_lock.h"

#include "platform/files/folder_share.h"
#include "platform/files/own_file.h"
#include "platform/files/writers.h"

#include <QDeadlineTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

QString SystemError(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

QString OwnerName(uid_t uid) {
    if (const passwd* p = ::getpwuid(uid)) return QString::fromLocal8Bit(p->pw_name);
    return QStringLiteral("uid %1").arg(uid);
}

bool WholeFileLock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// What a holder wrote into the lock file: its process, account and machine, one a line.
QString HolderWords(const QByteArray& content) {
    const QList<QByteArray> lines = content.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0) return QString();
    const QString user = QString::fromUtf8(lines.value(1).trimmed());
    const QString host = QString::fromUtf8(lines.value(2).trimmed());
    QString words = user.isEmpty() ? QStringLiteral("process %1").arg(pid)
                                   : WhoWrote(user) + QStringLiteral(" (process %1)").arg(pid);
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) words += QStringLiteral(" on ") + host;
    return words;
}

// The last writers a lock file names (after its holder's three lines), newest first: one line
// each, "w", the process, the user and when it wrote (ms since the epoch), separated by tabs.
std::vector<ProcessLock::Writer> WritersOf(const QByteArray& content) {
    std::vector<ProcessLock::Writer> writers;
    for (const QByteArray& line : content.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if ((fields.size() != 3 && fields.size() != 4) || fields[0] != "w") continue;
        writers.push_back({fields[1].toLongLong(), QString::fromUtf8(fields[2]),
                           fields.size() == 4 ? fields[3].toLongLong() : 0});
    }
    return writers;
}

// The parts' records a lock file carries ("p", process, user, when, part: newest first).
QList<QByteArray> PartsOf(const QByteArray& content) {
    QList<QByteArray> parts;
    for (const QByteArray& line : content.split('\n'))
        if (line.startsWith("p\t") && line.count('\t') >= 4) parts << line;
    return parts;
}

QByteArray PartsText(const QList<QByteArray>& parts) {
    QByteArray text;
    for (const QByteArray& line : parts)
        text += line + '\n';
    return text;
}

QByteArray WritersText(const std::vector<ProcessLock::Writer>& writers) {
    QByteArray text;
    for (const ProcessLock::Writer& w : writers)
        text += "w\t" + QByteArray::number(w.pid) + '\t' + w.user.toUtf8() + '\t' + QByteArray::number(w.at) + '\n';
    return text;
}

bool Rewrite(int fd, const QByteArray& content) {
    if (::ftruncate(fd, 0) != 0) return false;
    return ::pwrite(fd, content.constData(), size_t(content.size()), 0) == content.size();
}

QByteArray ReadAll(int fd) {
    QByteArray content;
    char chunk[512];
    for (off_t at = 0; content.size() < 4096;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        content.append(chunk, n);
        at += n;
    }
    return content;
}

} // namespace

ProcessLock::ProcessLock(QString lockFile) : name_(std::move(lockFile)) {}

ProcessLock::~ProcessLock() {
    Unlock();
}

bool ProcessLock::TryOnce() {
    failure_ = Failure::None;
    holder_.clear();
    error_.clear();
    const QByteArray path = QFile::encodeName(name_);
    const QString folder = QFileInfo(name_).absolutePath();
    bool made = false;
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        made = fd >= 0;
        // Another copy made it at that moment: open theirs.
        if (fd < 0 && errno == EEXIST) fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        const int number = errno;
        failure_ = number == EACCES || number == EPERM || number == EROFS ? Failure::NoRight : Failure::Other;
        struct stat st {};
        if (::stat(path.constData(), &st) == 0) {
            // A lock file left by someone else that this account may not write (made by hand, or
            // by an earlier version): who can set it right.
            const QString owner = OwnerName(st.st_uid);
            error_ =
                QStringLiteral("Cannot lock %1: its lock file %2 belongs to %3 (mode %4) and is not open to "
                               "you for writing. Ask %3 or an administrator to remove it, or to let the "
                               "folder's group write it (chmod g+rw).")
                    .arg(QDir::toNativeSeparators(
                             name_.chopped(name_.endsWith(QLatin1String(".lock")) ? 5 : 0)),
                         QDir::toNativeSeparators(name_), owner,
                         QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')));
        } else {
            QString reach = UnreachableReason(name_);
            if (reach.isEmpty() && (number == EACCES || number == EPERM))
                reach = QStringLiteral("you have no right to write in the folder %1")
                            .arg(QDir::toNativeSeparators(folder));
            error_ = QStringLiteral("Cannot make the lock file %1: %2")
                         .arg(QDir::toNativeSeparators(name_), reach.isEmpty() ? SystemError(number) : reach);
        }
        return false;
    }
    // A household folder's members all take this file: it has the folder's group and group
    // read/write, whoever made it (a file of this account made before takes them now).
    // Only the household may read it (it names the user and the machine): never everyone.
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    if (stated && (!S_ISREG(st.st_mode) || st.st_nlink != 1) && OthersMayWriteIn(folder)) {
        // Not a lock file of the program's: something another account put in its place.
        failure_ = Failure::Other;
        error_ = PlantedFileRefusal(name_);
        if (error_.isEmpty()) error_ = QStringLiteral("Cannot lock %1").arg(QDir::toNativeSeparators(name_));
        ::close(fd);
        return false;
    }
    const bool household = ShareOfFolder(folder).household;
    if (stated && st.st_uid == ::geteuid() && (made || household))
        FollowFolder(fd, folder, st.st_mode & (household ? 07770 : 07777));
    if (!WholeFileLock(fd, F_WRLCK)) {
        const int number = errno;
        if (number == EAGAIN || number == EACCES) {
            failure_ = Failure::Held;
            holder_ = HolderWords(ReadAll(fd));
        } else {
            failure_ = Failure::Other;
            error_ = QStringLiteral("Cannot lock %1: %2")
                         .arg(QDir::toNativeSeparators(name_), SystemError(number));
        }
        ::close(fd);
        return false;
    }
    // Who wrote the file last, as the earlier holders recorded it; then whose lock it is now,
    // for a copy that finds it held.
    const QByteArray before = ReadAll(fd);
    writers_ = WritersOf(before);
    parts_ = PartsOf(before);
    fd_ = fd;
    notes_.clear();
    (void)Rewrite(fd_, HolderText() + WritersText(writers_) + PartsText(parts_));
    return true;
}

QByteArray ProcessLock::HolderText() const {
    return QByteArray::number(qint64(::getpid())) + '\n' + ThisUser().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

void ProcessLock::NoteWritten() {
    if (fd_ < 0) return;
    const Writer me{qint64(::getpid()), ThisUser(), QDateTime::currentMSecsSinceEpoch()};
    std::vector<Writer> writers{me};
    for (const Writer& w : writers_)
        if ((w.pid != me.pid || w.user != me.user) && writers.size() < 4) writers.push_back(w);
    writers_ = writers;
    (void)Rewrite(fd_, HolderText() + WritersText(writers_) + PartsText(parts_) + notes_);
}

void ProcessLock::NotePartWritten(const QString& part) {
    if (fd_ < 0 || part.isEmpty()) return;
    const QByteArray name = part.toUtf8();
    parts_.removeIf([&](const QByteArray& line) { return line.endsWith('\t' + name); });
    parts_.prepend("p\t" + QByteArray::number(qint64(::getpid())) + '\t' + ThisUser().toUtf8() + '\t' +
                   QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\t' + name);
    // The newest parts are kept: an older change met later names nobody.
    while (parts_.size() > 64)
        parts_.removeLast();
    (void)Rewrite(fd_, HolderText() + WritersText(writers_) + PartsText(parts_) + notes_);
}

void ProcessLock::SetNotes(const QByteArray& lines) {
    notes_ = lines;
    if (fd_ >= 0) (void)Rewrite(fd_, HolderText() + WritersText(writers_) + PartsText(parts_) + notes_);
}

QString RecordedOtherWriter(const QString& lockFile) {
    QFile f(lockFile);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const std::vector<ProcessLock::Writer> writers = WritersOf(f.read(8192));
    // The records name the file as the newest recorded write left it: a file changed after that
    // (by a program that records nothing, or by hand) is nobody's this copy can name, however
    // recent a copy's record is, and a copy that ended long ago is not named for it.
    if (!writers.empty() && writers.front().at > 0 && lockFile.endsWith(QLatin1String(".lock"))) {
        const QFileInfo guarded(lockFile.chopped(5));
        constexpr qint64 kSlackMs = 2000; // a write's time is taken just after the file's
        if (guarded.exists() && guarded.lastModified().toMSecsSinceEpoch() > writers.front().at + kSlackMs)
            return QString();
    }
    for (const ProcessLock::Writer& w : writers)
        if (w.pid != qint64(::getpid())) return w.user;
    return QString();
}

std::optional<QString> RecordedOtherPartWriter(const QString& lockFile, const QString& part, qint64 since) {
    QFile f(lockFile);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray wanted = part.toUtf8();
    for (const QByteArray& line : PartsOf(f.read(1 << 16))) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 5 || fields.mid(4).join('\t') != wanted) continue;
        // The newest record of the part is the write met: one of this process, or one from before
        // `since`, names nobody else.
        if (fields[1].toLongLong() == qint64(::getpid()) || fields[3].toLongLong() <= since) return std::nullopt;
        return QString::fromUtf8(fields[2]);
    }
    return std::nullopt;
}

QString ProcessLock::OtherWriter() const {
    // The newest writer that is not this process: the one whose write this copy meets.
    for (const Writer& w : writers_)
        if (w.pid != qint64(::getpid())) return w.user;
    return QString();
}

bool ProcessLock::TryLock(int waitMs) {
    if (locked()) return true;
    const QDeadlineTimer deadline(std::max(0, waitMs));
    for (;;) {
        if (TryOnce()) return true;
        // Only another copy's hold passes with time.
        if (failure_ != Failure::Held || deadline.hasExpired()) break;
        QThread::msleep(std::min<qint64>(20, std::max<qint64>(1, deadline.remainingTime())));
    }
    if (failure_ == Failure::Held)
        error_ =
            QStringLiteral("%1 is being written by %2. Try again in a moment.")
                .arg(QFileInfo(name_.endsWith(QLatin1String(".lock")) ? name_.chopped(5) : name_).fileName(),
                     holder_.isEmpty() ? WhoWrote(QString()) : holder_);
    return false;
}

void ProcessLock::Unlock() {
    if (fd_ < 0) return;
    // A later holder writes its own name: nothing of this copy's stays to be misread as its
    // hold. Who wrote the file last stays.
    (void)Rewrite(fd_, QByteArray("\n\n\n") + WritersText(writers_) + PartsText(parts_) + notes_);
    WholeFileLock(fd_, F_UNLCK);
    ::close(fd_);
    fd_ = -1;
}

} // namespace files
