#include "platform/vb/vb_amount.h"

#include <cmath>

namespace vb {

namespace {

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsMinus(QChar c) {
    return c == QLatin1Char('-') || c == QChar(0x2212); // hyphen-minus, minus sign
}

bool IsUpperAscii(QChar c) {
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool IsLetterAscii(QChar c) {
    return IsUpperAscii(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// The marks around the number: signs, parentheses and currency, before or after it.
struct Marks {
    int minus = 0;
    int plus = 0;
    int currency = 0;
    int open = 0;
    int close = 0;
};

// Reads marks from s[i] on while they last; false on a character no amount may hold there.
// Stops at the first digit or "." (before the number) or at the end (after it).
bool ReadMarks(const QString& s, qsizetype& i, Marks& m, bool before) {
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (IsMinus(c)) {
            ++m.minus;
            ++i;
        } else if (c == QLatin1Char('+')) {
            ++m.plus;
            ++i;
        } else if (c == QLatin1Char('(')) {
            if (!before) return false;
            ++m.open;
            ++i;
        } else if (c == QLatin1Char(')')) {
            if (before) return false;
            ++m.close;
            ++i;
        } else if (c.category() == QChar::Symbol_Currency) {
            ++m.currency;
            ++i;
        } else if (IsLetterAscii(c)) {
            qsizetype j = i;
            while (j < n && IsLetterAscii(s[j]))
                ++j;
            if (j - i != 3) return false;
            for (qsizetype k = i; k < j; ++k)
                if (!IsUpperAscii(s[k])) return false;
            ++m.currency;
            i = j;
        } else if (before && (IsDigit(c) || c == QLatin1Char('.'))) {
            return true;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<FileAmount> ReadFileAmount(const QString& text, FileAmountFault* fault) {
    auto fail = [fault](FileAmountFault f) -> std::optional<FileAmount> {
        if (fault) *fault = f;
        return std::nullopt;
    };
    if (fault) *fault = FileAmountFault::None;
    QString s = text.trimmed();
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        s = s.mid(1, s.size() - 2).trimmed();
    if (s.isEmpty()) return fail(FileAmountFault::Empty);

    Marks m;
    qsizetype i = 0;
    if (!ReadMarks(s, i, m, true) || i >= s.size()) return fail(FileAmountFault::NotANumber);

    // The number: the whole part with optional thousands groups, the decimals, an exponent.
    const qsizetype n = s.size();
    QString whole;
    int groupDigits = 0; // digits since the last comma (or from the start)
    bool grouped = false;
    while (i < n) {
        const QChar c = s[i];
        if (IsDigit(c)) {
            whole += c;
            ++groupDigits;
            ++i;
        } else if (c == QLatin1Char(',')) {
            // The first group has one to three digits, every later one exactly three.
            if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3))
                return fail(FileAmountFault::NotANumber);
            grouped = true;
            groupDigits = 0;
            ++i;
        } else {
            break;
        }
    }
    if (grouped && groupDigits != 3) return fail(FileAmountFault::NotANumber);
    QString decimals;
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && IsDigit(s[i]))
            decimals += s[i++];
    }
    if (whole.isEmpty() && decimals.isEmpty()) return fail(FileAmountFault::NotANumber);
    QString exponent;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        QString e = QStringLiteral("e");
        if (j < n && (s[j] == QLatin1Char('+') || IsMinus(s[j])))
            e += IsMinus(s[j++]) ? QLatin1Char('-') : QLatin1Char('+');
        const qsizetype start = j;
        while (j < n && IsDigit(s[j]))
            e += s[j++];
        if (j == start) return fail(FileAmountFault::NotANumber);
        exponent = e;
        i = j;
    }
    if (!ReadMarks(s, i, m, false)) return fail(FileAmountFault::NotANumber);

    // One way of saying the sign, and at most one currency.
    if (m.open != m.close || m.open > 1 || m.currency > 1) return fail(FileAmountFault::NotANumber);
    const int negatives = m.minus + m.open;
    if (negatives > 1 || m.plus > 1 || (negatives > 0 && m.plus > 0))
        return fail(FileAmountFault::NotANumber);

    QString plain = whole.isEmpty() ? QStringLiteral("0") : whole;
    // Leading zeros say nothing ("007.50" is 7.50); one is kept before the point.
    qsizetype lead = 0;
    while (lead + 1 < plain.size() && plain[lead] == QLatin1Char('0'))
        ++lead;
    plain.remove(0, lead);
    if (exponent.isEmpty() && plain.size() > 15) return fail(FileAmountFault::TooLarge);
    if (!decimals.isEmpty()) plain += QLatin1Char('.') + decimals;
    plain += exponent;
    bool ok = false;
    double value = plain.toDouble(&ok); // QString::toDouble reads the C locale's form only
    if (!ok || !std::isfinite(value)) return fail(FileAmountFault::TooLarge);
    if (std::fabs(value) >= 1e15) return fail(FileAmountFault::TooLarge);
    const bool negative = negatives > 0 && value != 0;
    FileAmount out;
    out.value = negative ? -value : value + 0.0;
    out.text = negative ? QLatin1Char('-') + plain : plain;
    return out;
}

} // namespace vb
