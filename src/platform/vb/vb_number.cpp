/*
 * Reads numbers out of text, rounds and narrows them, and writes them back as text. Val tries a
 * quick path for plain decimals, then a full reading that strips blanks and handles radix prefixes
 * and exponents. Format picks a section of the pattern and FormatSection lays it out, with digits
 * from RoundedDigits, which rounds decimal text rather than the binary value. The two roundings
 * differ: patterns round halves away from zero, while CInt and CLng go through RoundHalfEven.
 * Nothing is remembered between calls.
 */
#include "platform/vb/vb_number.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vb {

namespace {

// A carriage return is not among these, so it ends the number, while "1 2" reads as 12.
bool IsIgnoredInVal(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// Reads up to the first character that is no digit of the radix, then takes the bits as signed:
// "8000" in hexadecimal gives -32768, "10000" no longer fits 16 bits and gives 65536, and
// "FFFFFFFF" gives -1.
double ValRadix(const QString& digits, int radix, bool* overflow) {
    quint64 value = 0;
    int count = 0;
    for (QChar c : digits) {
        const int d = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (d < 0 || d >= radix) break;
        value = value * radix + static_cast<quint64>(d);
        ++count;
        // Testing after each digit keeps the 64-bit accumulator from wrapping, since it holds at
        // most 32 bits when the next digit is multiplied in.
        if (value > 0xFFFFFFFFull) {
            if (overflow) *overflow = true;
            return 0;
        }
    }
    if (count == 0) return 0;
    // A value that fits 16 bits is a 16-bit integer, else a 32-bit one.
    if (value <= 0xFFFF) return static_cast<qint16>(static_cast<quint16>(value));
    return static_cast<qint32>(static_cast<quint32>(value));
}

// Adds one unit at the last digit of a string of decimal digits; may grow it by one digit.
QString IncrementDigits(QString digits) {
    // Nines turn to zero and pass the carry left: "199" becomes "200". When the carry runs off the
    // front, as with "999", a 1 goes before the zeros.
    int i = digits.size() - 1;
    while (i >= 0) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            --i;
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
    }
    return QLatin1Char('1') + digits;
}

// |value| rounded half away from zero to decimals places, as integer and fraction digits.
void RoundedDigits(double value, int decimals, QString& intDigits, QString& fracDigits) {
    // This is the shortest text that reads back as the same double, so 1.005 to two places is
    // rounded from "1.005" and gives 1.01, although the stored binary value lies slightly below
    // the half.
    const QString s = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    intDigits = dot < 0 ? s : s.left(dot);
    fracDigits = dot < 0 ? QString() : s.mid(dot + 1);
    if (fracDigits.size() > decimals) {
        const bool up = fracDigits.at(decimals) >= QLatin1Char('5');
        fracDigits.truncate(decimals);
        if (up) {
            // Both parts are incremented as one string so that a carry can cross the point: 9.995
            // to two places is "999", then "1000", split back into "10" and "00".
            QString all = IncrementDigits(intDigits + fracDigits);
            intDigits = all.left(all.size() - decimals);
            fracDigits = all.right(decimals);
        }
    }
    while (fracDigits.size() < decimals)
        fracDigits.append(QLatin1Char('0'));
    while (intDigits.size() > 1 && intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);
}

bool IsPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// Splits a pattern at ";" outside quotes and escapes.
QStringList Sections(const QString& pattern) {
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('"')) quoted = !quoted;
        // Quotes and backslashes stay in the pieces because FormatSection and Literal interpret
        // them again. Copying the escaped character here also keeps an escaped quote from toggling
        // quoted.
        if (!quoted && c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            cur.append(c);
            cur.append(pattern.at(++i));
            continue;
        }
        if (!quoted && c == QLatin1Char(';')) {
            out.append(cur);
            cur.clear();
            continue;
        }
        cur.append(c);
    }
    // The last piece is added even when empty, so there is at least one section and Format can
    // read index 0 without a check.
    out.append(cur);
    return out;
}

// Literal text of a pattern piece: quotes removed, escapes resolved.
QString Literal(const QString& piece) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const QChar c = piece.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        // Inside quotes a backslash is an ordinary character, and a lone one at the end of the
        // piece is copied too.
        if (!quoted && c == QLatin1Char('\\') && i + 1 < piece.size()) {
            out.append(piece.at(++i));
            continue;
        }
        out.append(c);
    }
    return out;
}

QString FormatSection(double value, const QString& section, NumberSeparators sep, bool withMinus) {
    // Find the number part: from the first placeholder or "." to the last placeholder,
    // outside quotes and escapes.
    qsizetype first = -1, last = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (IsPlaceholder(c) || (c == QLatin1Char('.') && first < 0)) {
            if (first < 0) first = i;
            last = i;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && first >= 0) {
            // A point or comma after the first placeholder extends the number part even with no
            // placeholder behind it, so "0." keeps its point and shows 5 as "5.".
            last = std::max(last, i);
        }
    }
    if (section.contains(QLatin1Char('%'))) value *= 100;
    if (first < 0) {
        // No digits in the pattern: only its text.
        return Literal(section);
    }
    // A trailing "," of the number part scales by thousands in the classic runtime; our
    // patterns never end that way, so it is taken as grouping only.
    const QString prefix = Literal(section.left(first));
    const QString number = section.mid(first, last - first + 1);
    const QString suffix = Literal(section.mid(last + 1));

    const qsizetype dot = number.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? number : number.left(dot);
    const QString fracPart = dot < 0 ? QString() : number.mid(dot + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    // Every placeholder from the leftmost "0" on shows a digit ("0#" gives "05").
    int minInt = 0;
    for (qsizetype i = intPart.indexOf(QLatin1Char('0')); i >= 0 && i < intPart.size(); ++i)
        if (IsPlaceholder(intPart.at(i))) ++minInt;
    // decimals is the rounding precision, minDec the number of places kept when trailing zeros are
    // dropped: "0.0#" has 2 and 1, so 1.25 stays "1.25" and 1 becomes "1.0".
    int decimals = 0, minDec = 0;
    for (QChar c : fracPart) {
        if (!IsPlaceholder(c)) continue;
        ++decimals;
        if (c == QLatin1Char('0')) minDec = decimals;
    }

    QString intDigits, fracDigits;
    RoundedDigits(value, decimals, intDigits, fracDigits);
    while (fracDigits.size() > minDec && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    // This must be decided while intDigits still holds the rounded number, before the clearing and
    // padding below. It suppresses the minus sign, so -0.004 in "0.00" shows "0.00".
    const bool zero = intDigits == QLatin1String("0") && !fracDigits.contains(QRegularExpression("[1-9]"));
    // A lone zero is dropped, and the loop below restores as many as the pattern demands: 0.5 is
    // ".50" in "#.00" but "0.50" in "0.00".
    if (intDigits == QLatin1String("0")) intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend(QLatin1Char('0'));
    if (grouping) {
        // Working from right to left keeps the remaining positions valid: "1234567" gets a
        // separator at 4, then at 1, giving "1,234,567".
        for (qsizetype i = intDigits.size() - 3; i > 0; i -= 3)
            intDigits.insert(i, sep.thousands);
    }
    QString text = prefix + intDigits;
    if (dot >= 0) text += sep.decimal + fracDigits;
    text += suffix;
    // The minus goes before the literal prefix, so -5 in "$0" is "-$5".
    if (withMinus && value < 0 && !zero) text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace

namespace {

// Plain decimal text ("-12.50", "7", ".5") read without building copies: by far the most
// common input. False sends anything else to the full reading, which gives the same value
// for these texts.
bool PlainVal(const QString& text, double& value) {
    const qsizetype n = text.size();
    char buf[48];
    if (n == 0 || n > qsizetype(sizeof buf)) return false;
    qsizetype i = 0;
    bool negative = false;
    // The sign is kept out of buf because std::from_chars does not accept a leading "+"; it is
    // applied at the end.
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    int len = 0, digits = 0;
    bool dot = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
        // Only ASCII digits and one point get here, so narrowing loses nothing, and len stays
        // within buf because n was checked against its size.
        buf[len++] = char(c);
    }
    if (digits == 0) return false;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(buf, buf + len, v);
    if (ec != std::errc() || ptr != buf + len) return false;
    value = negative ? -v : v;
    return true;
}

} // namespace

double Val(const QString& text, bool* overflow) {
    // Clearing the flag first lets a caller reuse one variable and test it after each call.
    if (overflow) *overflow = false;
    if (double plain = 0; PlainVal(text, plain)) return plain;
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!IsIgnoredInVal(c)) s.append(c);
    if (s.startsWith(QLatin1Char('&'))) {
        if (s.size() > 1 && (s.at(1) == QLatin1Char('H') || s.at(1) == QLatin1Char('h')))
            return ValRadix(s.mid(2), 16, overflow);
        if (s.size() > 1 && (s.at(1) == QLatin1Char('O') || s.at(1) == QLatin1Char('o')))
            return ValRadix(s.mid(2), 8, overflow);
        // "&" without a radix letter is octal too: "&17" gives 15, as "&O17" does.
        return ValRadix(s.mid(1), 8, overflow);
    }
    std::string num;
    qsizetype i = 0;
    const auto isDigit = [&](qsizetype k) {
        return k < s.size() && s.at(k) >= QLatin1Char('0') && s.at(k) <= QLatin1Char('9');
    };
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    int mantissaDigits = 0;
    while (isDigit(i)) {
        num.push_back(static_cast<char>(s.at(i++).unicode()));
        ++mantissaDigits;
    }
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        num.push_back('.');
        ++i;
        while (isDigit(i)) {
            num.push_back(static_cast<char>(s.at(i++).unicode()));
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return 0;
    // The exponent letter is rewritten as "e" because std::from_chars knows no "D"; "1D3" gives
    // 1000. The exponent is added only when a digit follows, so "1E" and "1E+" read as 1.
    if (i < s.size() && QStringLiteral("EeDd").contains(s.at(i))) {
        qsizetype k = i + 1;
        std::string exp = "e";
        if (k < s.size() && (s.at(k) == QLatin1Char('-') || s.at(k) == QLatin1Char('+')))
            exp.push_back(static_cast<char>(s.at(k++).unicode()));
        if (isDigit(k)) {
            while (isDigit(k))
                exp.push_back(static_cast<char>(s.at(k++).unicode()));
            num += exp;
        }
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as 0; overflow is an error.
        const bool tiny = num.find("e-") != std::string::npos || num.front() == '0' || num.front() == '.';
        if (!tiny && overflow) *overflow = true;
        return 0;
    }
    if (ec != std::errc()) return 0;
    return negative ? -value : value;
}

double RoundHalfEven(double value) {
    const double r = std::round(value);
    // std::round takes halves away from zero, so exact halves are rounded at half size and
    // doubled: 2.5 becomes 1.25, 1, then 2, and 3.5 becomes 1.75, 2, then 4.
    if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
    return r;
}

qint16 CInt(double value, bool* overflow) {
    const double r = RoundHalfEven(value);
    // The negated test also catches NaN, which fails both comparisons and gives 0 with the flag
    // set. The cast below must stay behind this test, since converting an out-of-range double is
    // undefined.
    const bool out = !(r >= -32768.0 && r <= 32767.0);
    if (overflow) *overflow = out;
    if (out) return std::isnan(r) ? 0 : (r < 0 ? -32768 : 32767);
    return static_cast<qint16>(r);
}

qint32 CLng(double value, bool* overflow) {
    const double r = RoundHalfEven(value);
    // The rounded value is what counts: 2147483647.4 is in range, but 2147483647.5 rounds to
    // 2147483648 and is not.
    const bool out = !(r >= -2147483648.0 && r <= 2147483647.0);
    if (overflow) *overflow = out;
    if (out)
        return std::isnan(r)
                   ? 0
                   : (r < 0 ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint32>::max());
    return static_cast<qint32>(r);
}

double Fix(double value) {
    return std::trunc(value);
}
// Differs from Fix for negative fractions: Int(-2.5) is -3, Fix(-2.5) is -2.
double Int(double value) {
    return std::floor(value);
}
int Sgn(double value) {
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

QString NumberText(double value) {
    // Handled apart so that negative zero is written as "0", without a sign.
    if (value == 0) return QStringLiteral("0");
    // Fifteen digits hide binary noise: 0.1 + 0.2 is written "0.3".
    QString s = QLocale::c().toString(value, 'g', 15);
    return s.replace(QLatin1Char('e'), QLatin1Char('E'));
}

QString NumberText(long long value) {
    return QString::number(value);
}

QString Format(double value, const QString& pattern, NumberSeparators separators) {
    // The trimmed, lowercase copy serves only to recognise names; a digit pattern is used as
    // given, so its outer blanks are shown.
    const QString named = pattern.trimmed().toLower();
    if (pattern.isEmpty() || named == QLatin1String("general number")) {
        QString s = NumberText(value);
        if (separators.decimal != QLatin1Char('.')) s.replace(QLatin1Char('.'), separators.decimal);
        return s;
    }
    if (named == QLatin1String("fixed")) return Format(value, QStringLiteral("0.00"), separators);
    if (named == QLatin1String("standard")) return Format(value, QStringLiteral("#,##0.00"), separators);
    if (named == QLatin1String("percent")) return Format(value, QStringLiteral("0.00%"), separators);

    const QStringList sections = Sections(pattern);
    // With an empty second section a negative number falls through to the last line, which uses
    // the first section with a minus.
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        // The negative section shows the magnitude; a value that rounds to zero takes the
        // positive or zero section instead.
        const QString shown = FormatSection(-value, sections.at(1), separators, false);
        // The first section's precision decides what counts as zero: in "0.00;(0.00)", -0.004
        // gives "0.00" and -1.5 gives "(1.50)".
        if (!FormatSection(-value, sections.at(0), separators, false).contains(QRegularExpression("[1-9]")))
            return sections.size() >= 3 && !sections.at(2).isEmpty()
                       ? FormatSection(0.0, sections.at(2), separators, false)
                       : FormatSection(0.0, sections.at(0), separators, false);
        return shown;
    }
    // Only an exact zero takes the third section; 0.004 in "0.00" sections still uses the first.
    if (value == 0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        return FormatSection(0.0, sections.at(2), separators, false);
    return FormatSection(value, sections.at(0), separators, true);
}

} // namespace vb
