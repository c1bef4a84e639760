#pragma once
// Base64 (RFC 4648, standard alphabet, padded, no line breaks) of texts taken as
// Windows-1252 bytes, and the packed form in which the suite keeps entity passwords.
#include <QByteArray>
#include <QString>

namespace mv {

// Every character must have a Windows-1252 byte; otherwise the result is "" and *ok false.
QString Base64Encode(const QString& text, bool* ok = nullptr);
// Lenient decoding: characters outside the alphabet are skipped, an incomplete last group
// is ignored, and a text of fewer than four characters gives "". Bytes become characters
// through Windows-1252.
QString Base64Decode(const QString& text);
QString Base64EncodeBytes(const QByteArray& bytes);
QByteArray Base64DecodeBytes(const QString& text);

// The eight-character packed password: position p (1 to 8) adds 157 - 2p to the character's
// code. Needs eight characters whose shifted codes stay within one byte; otherwise the
// result is "" and *ok false.
QString PackPW(const QString& text, bool* ok = nullptr);

} // namespace mv
