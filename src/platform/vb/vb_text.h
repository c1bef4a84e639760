#pragma once
// The classic text functions with their rules: 1-based positions, out-of-range arguments
// giving empty texts rather than faults, and trimming of blanks only (never tabs).
#include <QString>

namespace vb {

QString LTrim(const QString& text); // leading blanks removed
QString RTrim(const QString& text); // trailing blanks removed
QString Trim(const QString& text);  // both

QString Left(const QString& text, int length);
QString Right(const QString& text, int length);
// From 1-based start, length characters (all the rest when length < 0).
QString Mid(const QString& text, int start, int length = -1);

// 1-based position of find in text at or after start; 0 when absent, when the text is empty
// or when start lies beyond it. An empty find gives start.
int InStr(int start, const QString& text, const QString& find);
inline int InStr(const QString& text, const QString& find) {
    return InStr(1, text, find);
}
// 1-based position of the last occurrence, 0 when absent.
int InStrRev(const QString& text, const QString& find);

QString Space(int count);
QString String(int count, QChar ch);

// Code of a character in the single-byte code page (Windows-1252); -1 when it has none.
int Asc(QChar ch);
// Character of a code 0 to 255 in that code page.
QChar Chr(int code);

inline QString UCase(const QString& text) {
    return text.toUpper();
}
inline QString LCase(const QString& text) {
    return text.toLower();
}

inline const QString& CrLf() {
    static const QString s = QStringLiteral("\r\n");
    return s;
}

} // namespace vb
