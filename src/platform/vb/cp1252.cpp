#include "platform/vb/cp1252.h"

namespace vb {

namespace {
// 0x80 to 0x9F; the rest of the page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QChar Cp1252Char(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return QChar(kHigh[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));
}

int Cp1252Code(QChar ch) {
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    return -1;
}

QString FromCp1252(const QByteArray& bytes) {
    // Latin-1 everywhere but 0x80 to 0x9F: converted whole, then those few mended.
    QString out = QString::fromLatin1(bytes);
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0, n = out.size(); i < n; ++i)
        if (p[i] >= 0x80 && p[i] <= 0x9F) p[i] = kHigh[p[i] - 0x80];
    return out;
}

QByteArray ToCp1252(const QString& text, bool* ok) {
    QByteArray out;
    out.reserve(text.size());
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const int code = Cp1252Code(ch);
        if (code < 0) {
            all = false;
            out.append('?');
            // A character outside the basic plane is one character: one "?".
            if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        } else {
            out.append(static_cast<char>(code));
        }
    }
    if (ok) *ok = all;
    return out;
}

} // namespace vb
