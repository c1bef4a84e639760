#pragma once
// The profile-file functions: INI files read and written the way the Windows profile API
// does it, on any path.
//
// - Section and key names match regardless of letter case; blanks and tabs around names and
//   values are dropped. A value between a pair of the same quotes (' or ") is read without
//   them, so quotes keep blanks at its ends.
// - "[]" is the section with the empty name; lines before the first section belong to none.
// - Lines starting with ";" are comments. Comments, blank lines and the order of all lines
//   survive a rewrite; only the lines a write touches change.
// - Files are Windows-1252 text, as the suite reads them. LF or CRLF is read; every line is
//   written with CRLF. A section name, key or value holding a character outside the code page
//   is refused (never written as another character); LastError names it.
// - A missing file reads as empty; a write creates it. A write replaces the file whole
//   (temporary file in the same folder, renamed over it), so a failure never leaves a
//   truncated file; a file without its owner's write permission is never replaced.
//
// The buffer forms copy into the caller's buffer as the API does: at most size - 1
// characters and a NUL; the buffer is grown with NULs to size when it is shorter.
#include <QString>
#include <QStringList>

#include <optional>

namespace ini {

// Reads one key. A missing key gives the default, trailing blanks removed. Returns the
// number of characters copied (without the NUL); a value cut to fit gives size - 1.
qsizetype GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                  QString& buffer, qsizetype size, const QString& file);
// The key names of a section (the API's form with no key name): each name ended by a NUL,
// a second NUL at the end. When the list does not fit it is cut, ends in two NULs and the
// result is size - 2.
qsizetype GetPrivateProfileKeyNames(const QString& section, QString& buffer, qsizetype size,
                                    const QString& file);
// The section names of a file (the API's form with no section name), as above.
qsizetype GetPrivateProfileSectionNames(QString& buffer, qsizetype size, const QString& file);
// The entries of a section, each "key=value" (value as stored, quotes kept) ended by a NUL,
// a second NUL at the end; cut as above.
qsizetype GetPrivateProfileSection(const QString& section, QString& buffer, qsizetype size,
                                   const QString& file);
// The number a key holds: blanks, a sign, then decimal digits (or 0x and hex digits); the
// default when the key is missing or empty; 0 when the text holds no number.
int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue, const QString& file);

// Writes one key, creating file and section as needed. No value (nullopt) deletes the key;
// no key deletes the whole section (header and lines). True on success; on failure the
// file is unchanged and LastError() tells why. Names or values holding a line break or a
// NUL, keys holding "=" or starting with "[" or ";", and section names holding "]" would
// change the file's layout, and any holding a character outside Windows-1252, are refused.
bool WritePrivateProfileString(const QString& section, const std::optional<QString>& key,
                               const std::optional<QString>& value, const QString& file);
// Replaces the entries of a section by the NUL-separated "key=value" entries of block (an
// empty entry ends the block). Comments and blank lines of the section stay.
bool WritePrivateProfileSection(const QString& section, const QString& block, const QString& file);
// Removes a whole section: the API's write with no key.
bool DeletePrivateProfileSection(const QString& section, const QString& file);
// Why the last write of this thread failed ("" after a success).
QString LastError();
// Records why a write of settings failed above this layer (its lock could not be had), for the
// caller that reads LastError.
void SetLastError(const QString& why);

// A key as the file's lock file records its last writer ("<SECTION>\t<KEY>", blanks trimmed,
// letters upper case): a key WritePrivateProfileString changes is recorded so, with whom and when
// (files::OtherPartWriterSince).
QString KeyPartName(const QString& section, const QString& key);

// Plain forms for our own code.
// The value of a key as GetPrivateProfileString reads it, whole; nullopt when missing.
std::optional<QString> ReadProfileValue(const QString& section, const QString& key, const QString& file);
QStringList ProfileSectionNames(const QString& file);
QStringList ProfileKeyNames(const QString& section, const QString& file);
// The "key=value" entries of a section.
QStringList ProfileSectionEntries(const QString& section, const QString& file);

} // namespace ini
