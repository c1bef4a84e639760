#pragma once
// Windows-1252, the single-byte code page that stands for the system code page: files,
// Base64 texts and packed passwords turn characters into bytes and back through it.
#include <QByteArray>
#include <QString>

namespace vb {

// The character of a byte. The five bytes without a character (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the control characters of the same code, so every byte survives a round trip.
QChar Cp1252Char(unsigned char byte);
// The byte of a character, or -1 when the code page has none.
int Cp1252Code(QChar ch);

QString FromCp1252(const QByteArray& bytes);
// Characters without a byte become "?"; *ok (when given) tells whether all had one.
QByteArray ToCp1252(const QString& text, bool* ok = nullptr);

} // namespace vb
