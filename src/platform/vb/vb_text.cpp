/*
 * Wraps QString operations in 1-based, forgiving forms. Positions are shifted by one on the way in
 * and out, which leaves 0 free to mean "not found"; Asc and Chr delegate to the code page
 * functions.
 */
#include "platform/vb/vb_text.h"

#include "platform/vb/cp1252.h"

namespace vb {

QString LTrim(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString RTrim(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString Trim(const QString& text) {
    return LTrim(RTrim(text));
}

QString Left(const QString& text, int length) {
    // The guard is needed because QString::left returns the whole text for a negative length.
    return length <= 0 ? QString() : text.left(length);
}

QString Right(const QString& text, int length) {
    return length <= 0 ? QString() : text.right(length);
}

QString Mid(const QString& text, int start, int length) {
    if (start < 1 || start > text.size() || length == 0) return QString();
    return length < 0 ? text.mid(start - 1) : text.mid(start - 1, length);
}

int InStr(int start, const QString& text, const QString& find) {
    if (start < 1) start = 1;
    // This comes before the empty-find rule, so an empty text gives 0 even for an empty find.
    if (text.isEmpty() || start > text.size()) return 0;
    if (find.isEmpty()) return start;
    const qsizetype at = text.indexOf(find, start - 1);
    return at < 0 ? 0 : static_cast<int>(at + 1);
}

int InStrRev(const QString& text, const QString& find) {
    // An empty find counts as found at the end, so "abc" gives 3.
    if (find.isEmpty()) return text.size();
    const qsizetype at = text.lastIndexOf(find);
    return at < 0 ? 0 : static_cast<int>(at + 1);
}

QString Space(int count) {
    return count <= 0 ? QString() : QString(count, QLatin1Char(' '));
}

QString String(int count, QChar ch) {
    return count <= 0 ? QString() : QString(count, ch);
}

int Asc(QChar ch) {
    return Cp1252Code(ch);
}

QChar Chr(int code) {
    // Only the low eight bits count: 256 becomes 0 and -1 becomes 255.
    return Cp1252Char(static_cast<unsigned char>(code & 0xFF));
}

} // namespace vb
