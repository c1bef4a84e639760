/*
 * Finds the program's folders and maps stored Windows-style paths onto the local file system.
 * LocalPath drops the drive letter, turns the backslashes and matches the parts through
 * FindFileNoCase; environment overrides and the Downloads lookup go through it as well. Folders
 * for file dialogs are tested with files::UnreachableReason, where an empty reason means usable,
 * and an unusable one gives way to the shared Downloads folder if there is one.
 */
#include "shell/folders.h"

#include "platform/files/folder_share.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace mv {

namespace {
QString FromEnvironment(const char* name) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : QDir::cleanPath(LocalPath(value));
}
} // namespace

QString ProgramDir() {
    // An override wins. Otherwise Qt can name the folder only once an application object exists;
    // before that, the /proc/self/exe link is resolved and its last part, the file name, cut off.
    const QString named = FromEnvironment("MARAVEL_PROGRAM_DIR");
    if (!named.isEmpty()) return named;
    if (QCoreApplication::instance()) return QDir::cleanPath(QCoreApplication::applicationDirPath());
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

QString WindowsDir() {
    const QString named = FromEnvironment("MARAVEL_WINDOWS_DIR");
    return named.isEmpty() ? ProgramDir() : named;
}

bool IsBareFileName(const QString& name) {
    if (name.contains(u'/') || name.contains(u'\\')) return false;
    return !(name.size() >= 2 && name[1] == u':' && name[0].isLetter());
}

QString FindFileNoCase(const QString& folder, const QString& name) {
    if (name.isEmpty()) return QString();
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // The exact spelling goes first, so where Data and data both exist the one asked for wins, and
    // the folder is listed only if that fails.
    if (QFileInfo::exists(dir.filePath(name))) return dir.filePath(name);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    }
    return QString();
}

QString LocalPath(const QString& stored, const QString& baseDir) {
    QString path = stored;
    path.replace(u'\\', u'/');
    bool absolute = false;
    // C:\Data becomes /Data, C:Data becomes the relative Data, and C: alone leaves nothing and
    // gives an empty result.
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter()) path.remove(0, 2);
    if (path.startsWith(u'/')) absolute = true;
    if (path.isEmpty()) return QString();

    QString current = absolute ? QStringLiteral("/") : (baseDir.isEmpty() ? QDir::currentPath() : baseDir);
    // Parts . and .. bar the shortcut below, because the exists test follows links before going
    // up, whereas cleanPath only cuts the text.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    // A whole path found as written needs no walk: each of its folders is found as written.
    if (absolute && !parts.contains(QStringLiteral(".")) && !parts.contains(QStringLiteral("..")) &&
        QFileInfo::exists(path))
        return QDir::cleanPath(path);
    bool found = true; // once a part is missing, the rest cannot exist either
    for (const QString& part : parts) {
        if (part == u'.') continue;
        if (part == QLatin1String("..")) {
            current = QDir::cleanPath(current + QStringLiteral("/.."));
            // Going up can lead out of a missing folder: in gone/../Data the walk is back in an
            // existing one, so matching resumes.
            found = QFileInfo::exists(current);
            continue;
        }
        const QString match = found ? FindFileNoCase(current, part) : QString();
        if (match.isEmpty()) {
            found = false;
            current = QDir(current).filePath(part);
        } else {
            current = match;
        }
    }
    return QDir::cleanPath(current);
}

QString HouseholdDownloads() {
    const QString program = ProgramDir();
    if (program.isEmpty()) return QString();
    for (const QString& folder :
         {QDir(program).filePath(QStringLiteral("Downloads")),
          QDir(QDir(program).filePath(QStringLiteral(".."))).filePath(QStringLiteral("Downloads"))}) {
        // LocalPath finds the folder in any spelling of case and resolves the .. of the second
        // candidate, which lies beside the program folder.
        const QString found = LocalPath(folder);
        if (QFileInfo(found).isDir() && files::UnreachableReason(found).isEmpty())
            return QDir::cleanPath(found);
    }
    return QString();
}

QString ReadableDialogFolder(const QString& folder, bool tell) {
    const QString why = files::UnreachableReason(folder);
    if (why.isEmpty()) return folder;
    const QString household = HouseholdDownloads();
    if (!household.isEmpty()) return household;
    const QString home = QDir::homePath();
    if (!tell) return home;
    // arg applies to the literal alone, so a %1 inside why would stay as it is.
    vb::MsgBox(why + QStringLiteral("\r\n\r\nThe file window opens in your home folder (%1) instead.")
                         .arg(QDir::toNativeSeparators(home)),
               vb::vbExclamation, ProgramTitle());
    return home;
}

QString FirstReadableFolder(const QStringList& stored) {
    QString first;
    for (const QString& folder : stored) {
        if (folder.isEmpty()) continue;
        if (first.isEmpty()) first = folder;
        // The test uses the local form, but the folder is returned as it was stored.
        if (files::UnreachableReason(LocalPath(folder)).isEmpty()) return folder;
    }
    // Folders another member stored, all closed to this user, or none stored yet (a member's
    // first load): the household's shared one.
    const QString household = HouseholdDownloads();
    // Without a shared folder the first stored one is returned even though it failed the test, or
    // an empty text if none was stored.
    return household.isEmpty() ? first : household;
}

} // namespace mv
