/*
 * Judges from ownership and permission bits whether a user-profile file may be used and whether
 * the running account may write it. The two public functions share no state: each reads the file
 * system afresh and returns the refusal as finished text, with an empty string for no objection.
 * Both take the owner of the containing folder as the administrator. The checks run in a fixed
 * order and the first that fails words the answer.
 */
#include "users/store_trust.h"

#include "platform/files/own_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

namespace {

QString AccountOf(uid_t uid) {
    // The name is copied at once, because a later getpwuid call may overwrite the record it points
    // to.
    if (const passwd* p = ::getpwuid(uid)) return QString::fromLocal8Bit(p->pw_name);
    return QStringLiteral("uid %1").arg(uid);
}

QString GroupOf(gid_t gid) {
    if (const group* g = ::getgrgid(gid)) return QString::fromLocal8Bit(g->gr_name);
    return QStringLiteral("gid %1").arg(gid);
}

QString Mode(mode_t mode) {
    // The mask drops the file type but keeps the sticky bit: 041777 shows as "1777", 0100640 as
    // "0640".
    return QStringLiteral("%1").arg(mode & 07777, 4, 8, QLatin1Char('0'));
}

const QString kEnd = QStringLiteral(
    " The user profiles are not used until this is set right, so the program does not start on them.");

} // namespace

QString UntrustedUserFileReason(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const QString folder = QFileInfo(path).absolutePath();
    struct stat file {}, dir {};
    // lstat describes a link itself; stat would describe its target, and the link test below could
    // never be true. A missing file gives "", so callers handle absence themselves.
    if (::lstat(name.constData(), &file) != 0) return QString();
    const QString shown = QDir::toNativeSeparators(path);
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0)
        return QStringLiteral("The folder of %1 cannot be looked at.").arg(shown) + kEnd;
    const QString administrator = AccountOf(dir.st_uid);
    // A second hard link shares the file's owner and mode but may lie in another folder, which the
    // folder checks below would not cover.
    if (S_ISLNK(file.st_mode) || !S_ISREG(file.st_mode) || file.st_nlink != 1)
        return QStringLiteral("%1 is not an ordinary file of its own (a link, a second name of another file, or "
                              "no file at all); it belongs to %2.")
                   .arg(shown, AccountOf(file.st_uid)) +
               kEnd;
    // A folder others may write keeps nothing safe without the sticky bit: any member could
    // remove the file or rename another over it.
    if ((dir.st_mode & (S_IWGRP | S_IWOTH)) && !(dir.st_mode & S_ISVTX))
        return QStringLiteral("Its folder %1 (owner %2, group %3, mode %4) lets every member remove or replace "
                              "any file in it, so anybody could put other rights or passwords in place of %5. "
                              "Ask %2 to set the folder's sticky bit (chmod +t \"%1\").")
                   .arg(QDir::toNativeSeparators(folder), administrator, GroupOf(dir.st_gid), Mode(dir.st_mode),
                        shown) +
               kEnd;
    // Still needed in a sticky folder, where a member can create the file while none exists. With
    // a folder of uid 1000, a file of uid 1001 is refused, one of uid 1000 or 0 passes.
    if (file.st_uid != dir.st_uid && file.st_uid != 0)
        return QStringLiteral("%1 belongs to %2, but only the owner of its folder, %3, keeps the user profiles "
                              "there: %2 could have written any rights or passwords into it. Ask %3 to remove "
                              "it, or to make the user profiles again.")
                   .arg(shown, AccountOf(file.st_uid), administrator) +
               kEnd;
    // Reading by the group is allowed: 0640 passes, 0660 does not.
    if (file.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("%1 (owner %2, group %3, mode %4) can be written by other accounts than its "
                              "owner, so its rights and passwords may have been changed outside the program. "
                              "Ask %2 to check the users in it and take the write right away from the others "
                              "(chmod go-w \"%1\").")
                   .arg(shown, AccountOf(file.st_uid), GroupOf(file.st_gid), Mode(file.st_mode)) +
               kEnd;
    return QString();
}

QString StoreWriterRefusal(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0) return QString();
    const uid_t me = ::geteuid();
    if (me == dir.st_uid || me == 0) {
        // Told before saving, since UntrustedUserFileReason would refuse a store in such a folder
        // at the next load.
        if ((dir.st_mode & (S_IWGRP | S_IWOTH)) && !(dir.st_mode & S_ISVTX))
            return QStringLiteral("The folder %1 (mode %2) lets every member remove or replace any file in it, "
                                  "so user profiles kept there would protect nothing. Set its sticky bit "
                                  "(chmod +t \"%1\"), then try again.")
                .arg(QDir::toNativeSeparators(folder), Mode(dir.st_mode));
        return QString();
    }
    // Reached even when the mode bits would let this account write: a store it created would carry
    // its uid and be refused on loading.
    return QStringLiteral("Only %1, the owner of the folder %2, can change the user profiles: rights and "
                          "passwords change only through the administrator's account. Nothing was saved.")
        .arg(AccountOf(dir.st_uid), QDir::toNativeSeparators(folder));
}

} // namespace mv
