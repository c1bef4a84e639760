#pragma once
// The program folder, the folder that stands for the Windows folder, and file names as the
// settings and data files store them (Windows style: "\" separators, drive letters, any
// letter case) turned into paths of this system.
#include <QString>
#include <QStringList>

namespace mv {

// The executable's folder, unless the environment variable MARAVEL_PROGRAM_DIR names another.
QString ProgramDir();
// The folder of QMWIN.INI and WIN.INI: MARAVEL_WINDOWS_DIR, else the program folder.
QString WindowsDir();

// True for a name without any folder part (no "\", "/" or drive letter).
bool IsBareFileName(const QString& name);

// A stored path as a path here: "\" read as "/", a leading drive letter dropped, a relative
// path taken from baseDir (the current folder when empty). Each part that exists in another
// letter case is taken in that spelling; parts that do not exist keep the given one, so the
// result also names a file still to be created.
QString LocalPath(const QString& stored, const QString& baseDir = QString());

// The entry of folder whose name equals name regardless of letter case (the exact spelling
// first); "" when there is none.
QString FindFileNoCase(const QString& folder, const QString& name);

// The folder a file dialog opens in: folder itself when this user can read it; otherwise a box
// names it and says why, and the dialog opens in the user's home folder (never an empty list
// with no word why).
// `tell` false: the box was given already (the load named the folder): no second one.
QString ReadableDialogFolder(const QString& folder, bool tell = true);

// The household's statements folder: "Downloads" in the program folder, else beside it, when it
// is a folder this user can read; "" otherwise.
QString HouseholdDownloads();

// Of the stored folders, in order, the first this user can read; a folder another member stored
// that is closed to this user (their own downloads folder) is passed over. When none can be
// read, or none is stored (a member's first load), the household's Downloads when there is one,
// else the first stored one (the file window names it when it loads from there), else "".
QString FirstReadableFolder(const QStringList& stored);

} // namespace mv
