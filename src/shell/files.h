#pragma once
// File tests and small file operations, and the program's own paths and version.
#include <QString>

namespace mv {

// True when the file exists and is longer than 0 bytes (an empty file counts as missing).
bool FileExists(const QString& path);
// 1 for a file longer than 0 bytes, 0 for an empty file, -1 when its length cannot be read.
int FileState(const QString& path);
// Deletes the file when it exists (empty or not); false when there is none or it stays.
bool KillFileIfExists(const QString& path);
// The whole text of a file (Windows-1252 unless it is valid UTF-8); "0" when it fails.
QString ReadWholeFile(const QString& path);
// Copies source over target (an existing target is replaced, written whole); errorNumber
// is 0 on success, else the run-time error number. No message.
void CopyFileErr(const QString& source, const QString& target, int unused, int& errorNumber);
// The date of the file's last change in the short date form; "" when it cannot be read.
QString FileDateText(const QString& path);

// The program's own executable, its help file ("maravelsql.chm" in the program folder,
// found without regard to case) and its version ("major.minor.revision"; "" when unknown).
QString ExePath();
QString HelpFileName();
QString HelpFilePath();
QString VersionText();

} // namespace mv
