/*
 * Converts between bytes and Base64 text, three bytes to four characters, and shifts passwords
 * into their packed form. The text functions only add the Windows-1252 step around the byte
 * functions. Encoder and decoder share one alphabet string, and no state is kept between calls.
 */
#include "shell/base64.h"

#include "platform/vb/cp1252.h"

#include <array>

namespace mv {

namespace {
// The position of a character is its 6-bit value. The decoder builds its table from the same
// string, so the order serves both directions.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

QString Base64EncodeBytes(const QByteArray& bytes) {
    QString out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    // Without the unsigned cast, bytes above 127 could turn negative and the shifts would index
    // outside the alphabet.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    qsizetype i = 0;
    // The bytes 77, 97, 110 ("Man") split into 19, 22, 5, 46, which gives "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned b0 = byte(i), b1 = byte(i + 1), b2 = byte(i + 2);
        out += QLatin1Char(kAlphabet[b0 >> 2]);
        out += QLatin1Char(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        out += QLatin1Char(kAlphabet[((b1 & 15) << 2) | (b2 >> 6)]);
        out += QLatin1Char(kAlphabet[b2 & 63]);
    }
    const qsizetype left = bytes.size() - i;
    // The missing low bits are filled with zeros: "M" gives "TQ==" and "Ma" gives "TWE=".
    if (left == 1) {
        const unsigned b0 = byte(i);
        out += QLatin1Char(kAlphabet[b0 >> 2]);
        out += QLatin1Char(kAlphabet[(b0 & 3) << 4]);
        out += QStringLiteral("==");
    } else if (left == 2) {
        const unsigned b0 = byte(i), b1 = byte(i + 1);
        out += QLatin1Char(kAlphabet[b0 >> 2]);
        out += QLatin1Char(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        out += QLatin1Char(kAlphabet[(b1 & 15) << 2]);
        out += QLatin1Char('=');
    }
    return out;
}

QByteArray Base64DecodeBytes(const QString& text) {
    QByteArray out;
    if (text.size() < 4) return out;
    // Character to value; "=" is 64, -1 marks characters outside the alphabet.
    std::array<int, 256> value;
    value.fill(-1);
    for (int v = 0; v < 64; ++v)
        value[static_cast<unsigned char>(kAlphabet[v])] = v;
    value['='] = 64;

    int group[4] = {0, 0, 0, 0};
    int filled = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // The range test must come first, as it keeps the table index below 256. Skipped
        // characters do not count towards a group, so line breaks may fall anywhere.
        if (u > 255 || value[u] < 0) continue;
        group[filled++] = value[u];
        if (filled < 4) continue;
        filled = 0;
        const char b0 = static_cast<char>(((group[0] & 63) << 2) | ((group[1] >> 4) & 3));
        const char b1 = static_cast<char>(((group[1] & 15) << 4) | ((group[2] >> 2) & 15));
        const char b2 = static_cast<char>(((group[2] & 3) << 6) | group[3]);
        QByteArray bytes;
        bytes.append(b0);
        bytes.append(b1);
        bytes.append(b2);
        // Each "=" at the end of a group costs one byte: "TQ==" loses two of three and leaves 77.
        // The 64 of a pad in the last place only touches the byte dropped here.
        if (group[3] == 64) bytes.chop(1);
        if (group[2] == 64) bytes.chop(1);
        out += bytes;
    }
    return out;
}

QString Base64Encode(const QString& text, bool* ok) {
    bool all = true;
    const QByteArray bytes = vb::ToCp1252(text, &all);
    if (ok) *ok = all;
    // An empty text also encodes to "", so a caller needs ok to recognise a failure.
    return all ? Base64EncodeBytes(bytes) : QString();
}

QString Base64Decode(const QString& text) {
    return vb::FromCp1252(Base64DecodeBytes(text));
}

QString PackPW(const QString& text, bool* ok) {
    if (ok) *ok = false;
    if (text.size() < 8) return QString();
    QString out;
    for (int p = 1; p <= 8; ++p) {
        // The shift falls from 155 at p = 1 to 141 at p = 8, so the highest code that fits rises
        // from 100 to 114. "A" (65) in first place becomes 220. A failure discards what was built,
        // with ok already false.
        const int code = vb::Cp1252Code(text.at(p - 1));
        if (code < 0 || code + 157 - 2 * p > 255) return QString();
        out += vb::Cp1252Char(static_cast<unsigned char>(code + 157 - 2 * p));
    }
    if (ok) *ok = true;
    return out;
}

} // namespace mv
