#pragma once
// Windows-1252 text of profile files, both ways. Private to the profile-file engine.
#include <QByteArray>
#include <QString>

namespace ini {

// Every byte becomes one character; the five bytes 1252 leaves undefined keep their C1 codes.
QString DecodeCp1252(const QByteArray& bytes);
// Every character becomes one byte; a character the code page lacks becomes "?".
QByteArray EncodeCp1252(const QString& text);

} // namespace ini
