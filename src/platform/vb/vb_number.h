#pragma once
// Numbers as the classic runtime read, rounded and wrote them, with fixed separators: "."
// marks decimals in every text read or written here, whatever the user's locale.
#include <QChar>
#include <QString>
#include <QtGlobal>

namespace vb {

// The leading number of a text: blanks, tabs and line feeds anywhere are ignored, reading
// stops at the first character that cannot continue the number ("1,000" is 1), "." is the
// only decimal mark, E or D starts an exponent, "&H" and "&O" read hexadecimal and octal
// (four hex digits are a 16-bit value, so "&HFFFF" is -1). A text without a number is 0.
// A number too large for a Double gives 0 and sets *overflow.
double Val(const QString& text, bool* overflow = nullptr);


// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);
// Integer conversions with half-to-even rounding. A value outside the type's range sets
// *overflow (error 6) and gives the nearest limit.
qint16 CInt(double value, bool* overflow = nullptr);
qint32 CLng(double value, bool* overflow = nullptr);
// The whole part toward zero, and toward minus infinity.
double Fix(double value);
double Int(double value);
int Sgn(double value);

// General number text: up to 15 significant digits, "-" before a negative number, no
// leading blank, "." always (CStr(0.5) is "0.5"). The form numbers take inside SQL texts.
QString NumberText(double value);
QString NumberText(long long value);

// The separators a numeric pattern's "," and "." stand for in the text shown.
struct NumberSeparators {
    QChar thousands = QLatin1Char(',');
    QChar decimal = QLatin1Char('.');
};

// A number in a classic numeric pattern: "0" a digit always shown, "#" a digit shown only
// when significant (so ".50" for 0.5 in "#.00"), "," grouping by thousands when it stands
// among the integer digits, "." the decimal point (always shown when the pattern has one),
// "%" multiplies by 100, other characters, "\x" and "quoted" texts are shown as they are.
// Up to three sections separated by ";": positive, negative (shown without its own minus
// sign), zero. Named patterns: "General Number", "Fixed", "Standard", "Percent". Rounding is
// half away from zero; a value that rounds to zero shows no minus sign.
QString Format(double value, const QString& pattern, NumberSeparators separators = {});

} // namespace vb
