/*
 * Decides from a folder's permission bits whether a group shares it, and gives files there the
 * matching group and mode. ShareOfFolder reads the bits and FollowFolder applies them to an open
 * file; the two functions that take a path open it, check its owner and pass on the descriptor, so
 * the check and the change concern the same file. UnreachableReason and StickyFolderHolds change
 * nothing: they turn permissions into a sentence for the user. Rights are judged for the effective
 * user.
 */
#include "platform/files/folder_share.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;

QString GroupName(gid_t gid) {
    // The entry lies in storage the C library reuses, so the name is copied at once. A group
    // without an entry is shown by its number.
    if (const group* g = ::getgrgid(gid)) return QString::fromLocal8Bit(g->gr_name);
    return QString::number(gid);
}

QString OwnerName(uid_t uid) {
    if (const passwd* p = ::getpwuid(uid)) return QString::fromLocal8Bit(p->pw_name);
    return QString::number(uid);
}

} // namespace

FolderShare ShareOfFolder(const QString& folder) {
    FolderShare share;
    struct stat st {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return share;
    share.reachable = true;
    // Mode 2775 is a household folder; 0755 is not, since the group cannot write, nor is 1777,
    // since everyone can.
    share.household = (st.st_mode & S_IWGRP) && !(st.st_mode & S_IWOTH);
    share.sticky = st.st_mode & S_ISVTX;
    share.group = st.st_gid;
    return share;
}

mode_t DefaultNewFileMode() {
    // The umask can only be read by setting it; /proc tells it without touching it.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            // The value is octal: "0022" gives 0666 & ~0022 = 0644, and "0002" gives 0664.
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return 0666 & ~mode_t(mask);
        }
    }
    return 0644;
}

bool FollowFolder(int fd, const QString& folder, mode_t mode, QString* error, bool groupReadOnly) {
    // Callers may pass a whole st_mode, so the file type bits are cut off.
    mode &= 07777;
    // Applies in any folder, also where the group gets nothing below.
    if (groupReadOnly) mode &= ~mode_t(S_IWGRP | S_IWOTH);
    const FolderShare share = ShareOfFolder(folder);
    if (share.household) {
        // The group is changed only when it differs, and uid_t(-1) leaves the owner as it is.
        struct stat st {};
        // A setgid folder gave the file its group already; otherwise give it when this process
        // is in that group (the system refuses a group the process is not in).
        const bool grouped =
            ::fstat(fd, &st) == 0 && (st.st_gid == share.group || ::fchown(fd, uid_t(-1), share.group) == 0);
        // From 0600 this makes 0660, or 0640 with groupReadOnly. If the group could not be given,
        // the mode stays as asked.
        if (grouped) mode |= groupReadOnly ? mode_t(S_IRGRP) : kGroupReadWrite;
    }
    // Comes after the change of group: group bits set earlier would open the file to its old
    // group, and a change of group can clear the setuid and setgid bits. Unlike the mode given to
    // open, this one is not reduced by the umask.
    if (::fchmod(fd, mode) != 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

// Works as far as it can and reports nothing. O_NOFOLLOW makes the open fail when the name is a
// symbolic link, so the link's target is not changed, and files of other accounts are skipped.
void FollowFolderByPath(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!ShareOfFolder(folder).household) return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) FollowFolder(fd, folder, st.st_mode);
    ::close(fd);
}

// Starts from 0600, so the file ends as 0640 in a household folder whose group could be given, and
// as 0600 elsewhere.
bool KeepToOwnerAndHousehold(const QString& path, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    bool ok = true;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid())
        ok = FollowFolder(fd, QFileInfo(path).absolutePath(), S_IRUSR | S_IWUSR, error, true);
    ::close(fd);
    return ok;
}

QString UnreachableReason(const QString& path) {
    if (path.isEmpty()) return QString();
    // The folders on the way, from the top down: the first that cannot be entered is the one.
    QStringList ways;
    // For "/a/b/c.txt" this collects "/", "/a" and "/a/b". The second test ends the loop if going
    // up no longer changes the path.
    for (QString folder = QFileInfo(path).absolutePath();; folder = QFileInfo(folder).absolutePath()) {
        ways.prepend(folder);
        if (QDir(folder).isRoot() || QFileInfo(folder).absolutePath() == folder) break;
    }
    if (QFileInfo(path).isDir()) ways.append(QFileInfo(path).absoluteFilePath());
    for (const QString& folder : ways) {
        const QByteArray name = QFile::encodeName(folder);
        struct stat st {};
        if (::stat(name.constData(), &st) != 0) {
            // A missing folder is no question of rights, so no reason is given.
            if (errno == ENOENT || errno == ENOTDIR) return QString(); // simply not there
            return QStringLiteral("The folder %1 cannot be reached: %2")
                .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno)));
        }
        const bool last = folder == ways.last();
        // Passing through a folder needs only the right to enter it; if the path is itself a
        // folder, it must be listed too. For a file the last entry is its parent, so being last is
        // not enough.
        const int need = last && folder == QFileInfo(path).absoluteFilePath() ? (R_OK | X_OK) : X_OK;
        // AT_EACCESS asks for the effective user, as a real open would; without it the real user's
        // rights are tested.
        if (::faccessat(AT_FDCWD, name.constData(), need, AT_EACCESS) == 0) continue;
        const QString why =
            (st.st_mode & S_IRWXG)
                ? QStringLiteral("it is open only to its owner %2 and the group %1, and you are not "
                                 "in that group (or have not signed on again since you were added)")
                      .arg(GroupName(st.st_gid), OwnerName(st.st_uid))
                : QStringLiteral("it is open only to its owner %1").arg(OwnerName(st.st_uid));
        return QStringLiteral("You have no right to open the folder %1: %2.")
            .arg(QDir::toNativeSeparators(folder), why);
    }
    // Reached when each folder on the way can be entered, so only the file's own read right is
    // left to test.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISDIR(st.st_mode) &&
        ::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) != 0)
        return QStringLiteral("You have no right to read %1: it is open only to its owner%2.")
            .arg(QDir::toNativeSeparators(path),
                 (st.st_mode & S_IRGRP) ? QStringLiteral(" and the group %1").arg(GroupName(st.st_gid))
                                        : QString());
    return QString();
}

QString StickyFolderHolds(const QString& path, QString* owner) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    struct stat file {}, dir {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0 ||
        ::stat(QFile::encodeName(folder).constData(), &dir) != 0)
        return {};
    const uid_t me = ::geteuid();
    // In a sticky folder the file's owner, the folder's owner and root may still rename or remove,
    // so nothing holds them back.
    if (!(dir.st_mode & S_ISVTX) || me == 0 || file.st_uid == me || dir.st_uid == me) return {};
    const QString name = OwnerName(file.st_uid);
    if (owner) *owner = name;
    // The mode is written in octal with four digits, such as 0640.
    return QStringLiteral("It belongs to %1 (mode %2), and its folder %3 lets only a file's owner rename or "
                          "remove it.")
        .arg(name, QStringLiteral("%1").arg(file.st_mode & 07777, 4, 8, QLatin1Char('0')),
             QDir::toNativeSeparators(folder));
}

} // namespace files
