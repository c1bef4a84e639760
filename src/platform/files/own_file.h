#pragma once
// The one door to the program's own files (settings, kept rows, lists, grid saves, logs, the
// user store): where other accounts may put files beside them, nothing is opened through what
// they may have put there.
//
// A folder others may write (its group or everyone may, or it is another account's) can hold a
// symbolic link, a second name (hard link) of someone's private file, a pipe or a device under
// the name of one of the program's files. Such a thing is never opened there, neither to read nor
// to write: the refusal names the file and whose it is. A link is never followed at the file's
// own name, and the check is made on the file opened, not on a name looked at before. A folder
// only this account writes is left as it was: a link there is this account's own.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace files {

// Files the program reads whole are never this large: a bigger one is refused before it is read.
inline constexpr qint64 kMaxOwnFileBytes = 256LL * 1024 * 1024;

// Whether accounts other than this one may put files in the folder: writable by its group or by
// everyone, or owned by another account than this one and the system's.
bool OthersMayWriteIn(const QString& folder);

// Why the file may not be opened as one of the program's files ("" when it may, or is not
// there): in a folder others may write, a symbolic link, anything but a regular file, or a file
// with more than one name. Names the file, what it is and its owner.
QString PlantedFileRefusal(const QString& path);

// open(2) of path that never follows a link at its name where others may write the folder, and
// there refuses (on the file it opened) what PlantedFileRefusal refuses. -1 with why when not
// opened; a refusal is told as such (refused set).
int OpenOwnFile(const QString& path, int flags, mode_t mode, QString* why, bool* refused = nullptr);

// Reads the whole file through OpenOwnFile. A missing file is ok and empty (exists false). A file
// larger than maxBytes is refused before anything is read.
struct OwnFileRead {
    bool ok = false;
    bool exists = false;
    bool refused = false; // a link or another thing in the file's place, or too large
    QByteArray content;
    QString error;
};
OwnFileRead ReadOwnFile(const QString& path, qint64 maxBytes = kMaxOwnFileBytes);

// Appends bytes to the file (made with mode when missing), through OpenOwnFile.
bool AppendOwnFile(const QString& path, const QByteArray& bytes, mode_t newMode, QString* why);

} // namespace files
