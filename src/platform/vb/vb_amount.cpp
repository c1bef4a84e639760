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

bool IsMark(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

// The marks around the number: signs, parentheses and currency, before or after it.
struct Marks {
    int minus = 0;
    int plus = 0;
    int currency = 0;
    int open = 0;
    int close = 0;
    qsizetype currencyAt = 0, currencySize = 0; // where the (last) currency stands
};

// Reads marks from s[i] on while they last; false on a character no amount may hold there.
// Stops at the first digit or separator (before the number) or at the end (after it).
bool ReadMarks(QStringView s, qsizetype& i, Marks& m, bool before) {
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
            m.currencyAt = i;
            m.currencySize = 1;
            ++i;
        } else if (IsLetterAscii(c)) {
            qsizetype j = i;
            while (j < n && IsLetterAscii(s[j]))
                ++j;
            if (j - i != 3) return false;
            for (qsizetype k = i; k < j; ++k)
                if (!IsUpperAscii(s[k])) return false;
            ++m.currency;
            m.currencyAt = i;
            m.currencySize = 3;
            i = j;
        } else if (before && (IsDigit(c) || IsMark(c))) {
            return true;
        } else {
            return false;
        }
    }
    return true;
}

// The number's digits and separators as the rule reads them.
struct Number {
    QStringView whole;    // the whole part as written (thousands separators included)
    QStringView decimals; // the digits after the decimal mark
    QChar group;          // the thousands separator, null when none
    QChar decimal;        // the decimal mark, null when none
};

// Decides which of a run of digits, "," and "." is the decimal mark and which separate
// thousands (the rule in the header), and checks the groups.
FileAmountFault ReadNumberRun(QStringView run, FileDecimalMark mark, Number& n) {
    qsizetype commas = 0, points = 0, digits = 0, lastComma = -1, lastPoint = -1;
    for (qsizetype k = 0; k < run.size(); ++k) {
        if (run[k] == QLatin1Char(',')) {
            ++commas;
            lastComma = k;
        } else if (run[k] == QLatin1Char('.')) {
            ++points;
            lastPoint = k;
        } else {
            ++digits;
        }
    }
    if (digits == 0) return FileAmountFault::NotANumber;
    const QChar comma = QLatin1Char(','), point = QLatin1Char('.');
    QChar decimal, group;
    if (commas > 0 && points > 0) {
        const bool commaLast = lastComma > lastPoint;
        decimal = commaLast ? comma : point;
        group = commaLast ? point : comma;
        if ((commaLast ? commas : points) != 1) return FileAmountFault::NotANumber;
    } else if (points > 0) {
        // Points that separate thousands show themselves only beside a decimal comma.
        if (points > 1) return FileAmountFault::NotANumber;
        decimal = point;
    } else if (commas > 1) {
        // OFX has no thousands separator: commas separate groups only beside a decimal point.
        if (mark == FileDecimalMark::PointOrComma) return FileAmountFault::NotANumber;
        group = comma;
    } else if (commas == 1) {
        const qsizetype before = lastComma, after = run.size() - lastComma - 1;
        if (mark == FileDecimalMark::PointOrComma)
            decimal = comma;
        else if (before >= 1 && before <= 3 && run[0] != QLatin1Char('0') && after == 3)
            group = comma;
        else if (before == 1 && run[0] == QLatin1Char('0'))
            decimal = comma; // no thousands group begins with 0
        else
            return FileAmountFault::UnclearComma;
    }
    const qsizetype at = decimal.isNull() ? run.size() : (decimal == comma ? lastComma : lastPoint);
    n.whole = run.left(at);
    n.decimals = decimal.isNull() ? QStringView() : run.mid(at + 1);
    n.group = group;
    n.decimal = decimal;
    if (!group.isNull()) {
        // The first group has one to three digits and does not begin with 0, every later
        // one exactly three.
        if (n.whole.isEmpty() || n.whole[0] == QLatin1Char('0')) return FileAmountFault::NotANumber;
        qsizetype inGroup = 0;
        bool first = true;
        for (const QChar c : n.whole) {
            if (c == group) {
                if (inGroup == 0 || inGroup > 3 || (!first && inGroup != 3)) return FileAmountFault::NotANumber;
                first = false;
                inGroup = 0;
            } else {
                ++inGroup;
            }
        }
        if (inGroup != 3) return FileAmountFault::NotANumber;
    }
    return FileAmountFault::None;
}

} // namespace

bool IsPlainFileAmount(QStringView t, int maxDigits) {
    if (t.isEmpty()) return false;
    qsizetype i = (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) ? 1 : 0;
    int digits = 0, points = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (IsDigit(c))
            ++digits;
        else if (c != QLatin1Char('.') || ++points > 1)
            return false;
    }
    return digits > 0 && digits <= maxDigits;
}

std::optional<FileAmount> ReadFileAmount(const QString& text, FileAmountFault* fault, FileDecimalMark mark) {
    auto fail = [fault](FileAmountFault f) -> std::optional<FileAmount> {
        if (fault) *fault = f;
        return std::nullopt;
    };
    if (fault) *fault = FileAmountFault::None;
    QStringView s = QStringView(text).trimmed();
    if (s.size() >= 2 && s.front() == QLatin1Char('"') && s.back() == QLatin1Char('"'))
        s = s.mid(1, s.size() - 2).trimmed();
    if (s.isEmpty()) return fail(FileAmountFault::Empty);

    Marks m;
    qsizetype i = 0;
    if (!ReadMarks(s, i, m, true) || i >= s.size()) return fail(FileAmountFault::NotANumber);

    // The number: digits and separators, then an exponent.
    const qsizetype n = s.size(), numberAt = i;
    while (i < n && (IsDigit(s[i]) || IsMark(s[i])))
        ++i;
    Number number;
    if (const FileAmountFault f = ReadNumberRun(s.mid(numberAt, i - numberAt), mark, number);
        f != FileAmountFault::None)
        return fail(f);
    QStringView exponent;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == QLatin1Char('+') || IsMinus(s[j]))) ++j;
        const qsizetype start = j;
        while (j < n && IsDigit(s[j]))
            ++j;
        if (j == start) return fail(FileAmountFault::NotANumber);
        exponent = s.mid(i, j - i);
        i = j;
    }
    const qsizetype numberEnd = i;
    if (!ReadMarks(s, i, m, false)) return fail(FileAmountFault::NotANumber);

    // One way of saying the sign, and at most one currency.
    if (m.open != m.close || m.open > 1 || m.currency > 1) return fail(FileAmountFault::NotANumber);
    const int negatives = m.minus + m.open;
    if (negatives > 1 || m.plus > 1 || (negatives > 0 && m.plus > 0)) return fail(FileAmountFault::NotANumber);

    // Leading zeros say nothing ("007.50" is 7.50); digits beyond 15 are too many for cents.
    qsizetype significant = 0;
    for (const QChar c : number.whole)
        if (IsDigit(c) && (significant > 0 || c != QLatin1Char('0'))) ++significant;
    if (exponent.isEmpty() && significant > 15) return fail(FileAmountFault::TooLarge);

    FileAmount out;
    // The plain form as written: taken as it is.
    const bool plainAlready =
        s.size() == text.size() && numberEnd == n && exponent.isEmpty() && m.plus == 0 && m.open == 0 &&
        m.currency == 0 && (m.minus == 0 || (numberAt == 1 && s[0] == QLatin1Char('-'))) && number.group.isNull() &&
        (number.decimal.isNull() || (number.decimal == QLatin1Char('.') && !number.decimals.isEmpty())) &&
        !number.whole.isEmpty() && (number.whole.size() == 1 || number.whole[0] != QLatin1Char('0'));
    if (plainAlready) {
        bool ok = false;
        const double value = s.toDouble(&ok); // the C locale's form only
        if (ok && (m.minus == 0 || value != 0)) {
            out.value = value;
            out.text = text;
            return out;
        }
    }

    QString plain;
    plain.reserve(number.whole.size() + number.decimals.size() + exponent.size() + 2);
    for (const QChar c : number.whole)
        if (IsDigit(c) && (!plain.isEmpty() || c != QLatin1Char('0'))) plain += c;
    if (plain.isEmpty()) plain += QLatin1Char('0');
    if (!number.decimals.isEmpty()) {
        plain += QLatin1Char('.');
        plain += number.decimals;
    }
    if (!exponent.isEmpty()) {
        plain += QLatin1Char('e');
        for (qsizetype k = 1; k < exponent.size(); ++k)
            plain += IsMinus(exponent[k]) ? QLatin1Char('-') : exponent[k];
    }
    bool ok = false;
    const double value = plain.toDouble(&ok); // QString::toDouble reads the C locale's form only
    if (!ok || !std::isfinite(value)) return fail(FileAmountFault::TooLarge);
    if (std::fabs(value) >= 1e15) return fail(FileAmountFault::TooLarge);
    const bool negative = negatives > 0 && value != 0;
    out.value = negative ? -value : value + 0.0;
    out.text = negative ? QLatin1Char('-') + plain : plain;
    if (m.currency > 0) out.currency = s.mid(m.currencyAt, m.currencySize).toString();
    return out;
}

} // namespace vb
