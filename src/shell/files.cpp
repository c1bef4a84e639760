/*
 * Wraps file tests, whole-file reading and copying, and the program's own paths and version.
 * Failures come back as values: false, -1, "0", an empty text or a run-time error number.
 * FileExists is the one function here that asks the user itself, so it can block on a message. The
 * program's paths build on ProgramDir and follow whichever folder that picks.
 */
#include "shell/files.h"

#include "platform/files/own_file.h"
#include "platform/files/shared_file.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/folders.h"
#include "shell/strings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <cerrno>

#include <sys/stat.h>

namespace mv {

namespace {

// The length of a file, or the run-time error that reading it gives.
int FileLength(const QString& path, qint64& length) {
    struct stat st {};
    // errno is read straight after stat fails, before another call can change it. length is set
    // only when 0 is returned.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        // A folder counts as not found, so FileExists answers false for it without asking.
        if (S_ISDIR(st.st_mode)) return vb::errFileNotFound;
        length = st.st_size;
        return 0;
    }
    switch (errno) {
    case ENOENT:
        return vb::errFileNotFound;
    case ENOTDIR:
        return vb::errPathNotFound;
    case EACCES:
    case EPERM:
        return vb::errPermissionDenied;
    case ENAMETOOLONG:
        return vb::errBadFileName;
    case EIO:
        return vb::errDeviceIO;
    default:
        return vb::errPathFileAccess;
    }
}

} // namespace

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    for (;;) {
        qint64 length = 0;
        const int error = FileLength(path, length);
        if (error == 0) return length > 0;
        // A file or folder that is not there is simply missing.
        if (error == vb::errInvalidCall || error == vb::errFileNotFound || error == vb::errDeviceUnavailable ||
            error == vb::errPathNotFound)
            return false;
        // Anything else is not the same as missing: the user is told and may try again.
        if (AlertAbortRetryIgnore(ErrorNumberText(error) + QStringLiteral(" while checking for file ") + path) !=
            vb::vbRetry)
            return false;
    }
}

// Unlike FileExists it asks nothing, and it tells an empty file (0) from a missing one or a folder
// (-1), which lets KillFileIfExists delete empty files too.
int FileState(const QString& path) {
    if (path.isEmpty()) return -1;
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) return -1;
    return fi.size() > 0 ? 1 : 0;
}

bool KillFileIfExists(const QString& path) {
    if (FileState(path) < 0) return false;
    return QFile::remove(path);
}

QString ReadWholeFile(const QString& path) {
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return "0";
    const QByteArray bytes = f.readAll();
    if (f.error() != QFile::NoError) return "0";
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder notes errors while it converts, so the text must be built before hasError is
    // asked. A lone byte E9 is not valid UTF-8 and sends the whole file through Windows-1252.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return vb::FromCp1252(bytes);
}

// The checks go from source to target and the first to fail sets the number; the target is written
// last, once the content is in memory.
void CopyFileErr(const QString& source, const QString& target, int, int& errorNumber) {
    errorNumber = 0;
    if (!QFileInfo(source).isFile()) {
        errorNumber = vb::errFileNotFound;
        return;
    }
    // Never through a link another account put in the folder.
    const files::OwnFileRead in = files::ReadOwnFile(source);
    if (!in.ok) {
        errorNumber = vb::errPermissionDenied;
        return;
    }
    const QByteArray bytes = in.content;
    if (!QFileInfo(target).absoluteDir().exists()) {
        errorNumber = vb::errPathNotFound;
        return;
    }
    // A copy is as open as what it copies (and the household's in a folder it shares).
    if (!files::WriteWholeFile(target, bytes, nullptr, QFile::permissions(source)))
        errorNumber = QFileInfo(QFileInfo(target).absolutePath()).isWritable() ? vb::errDeviceIO
                                                                              : vb::errPermissionDenied;
}

QString FileDateText(const QString& path) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists()) return QString();
    // Follows the system's locale, unlike SystemShortDate with its fixed form; a folder gets a
    // date too.
    return QLocale::system().toString(fi.lastModified().date(), QLocale::ShortFormat);
}

QString ExePath() {
    // Joins the running file's name to ProgramDir, so with MARAVEL_PROGRAM_DIR set the result lies
    // in that folder, wherever the program was started from.
    return QDir(ProgramDir()).filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString HelpFileName() {
    return "maravelsql.chm";
}

QString HelpFilePath() {
    const QString found = FindFileNoCase(ProgramDir(), HelpFileName());
    return found.isEmpty() ? QDir(ProgramDir()).filePath(HelpFileName()) : found;
}

QString VersionText() {
    const QStringList parts = QCoreApplication::applicationVersion().split('.');
    if (parts.isEmpty() || parts[0].isEmpty()) return QString();
    QStringList out;
    for (int i = 0; i < 3; ++i) {
        bool ok = true;
        const int n = i < parts.size() ? parts[i].toInt(&ok) : 0;
        if (!ok) return QString();
        out << QString::number(n);
    }
    return out.join('.');
}

} // namespace mv
