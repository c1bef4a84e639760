#include "prices/price_readers.h"

#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_text.h"
#include "shell/words.h"

namespace mv {

namespace {

const QString kHeader = QStringLiteral("Prices could not be retrieved for the following symbols in file:");

QChar At(const QString& text, int pos) { // 1-based; NUL outside
    return pos >= 1 && pos <= text.size() ? text.at(pos - 1) : QChar();
}

bool IsSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char(',');
}

// The leading number of a text read as a whole number (the price value rule).
int WholeValue(const QString& text) {
    return int(vb::Fix(vb::Val(text)));
}

// A usable month/day/year date text (always read month first) as yymmdd; the preset stays
// when the text is no date, and the line is reported when its parts stand where the
// conversion cannot read them.
void TakeSlashDate(const QString& dateText, bool fourDigitYear, const QString& inputPath, const QString& line,
                   QString& symbol, double& date, UnpricedSymbolList& list) {
    if (!vb::IsDate(dateText)) return;
    bool ok = false;
    const double value = fourDigitYear ? MDYYYYToYYMMDD(dateText, &ok) : MDYYToYYMMDD(dateText, &ok);
    if (ok) {
        date = value;
        return;
    }
    // The line keeps its symbol and the preset date; the list tells the user which date
    // could not be read.
    QString message = QStringLiteral("Invalid Date ") + line;
    QString reported = symbol;
    ReportUnpricedSymbols(message, reported, inputPath, list);
}

void ReportInvalidPrice(const QString& inputPath, const QString& line, QString& symbol, UnpricedSymbolList& list) {
    QString message = QStringLiteral("Invalid Price ") + line;
    ReportUnpricedSymbols(message, symbol, inputPath, list);
}

// A price text that is no number is listed (its leading number is still taken, but a listed
// line is never written); thousands separators are read as one number, not as its first group.
void TakePrice(const QString& priceText, const QString& inputPath, const QString& line, QString& symbol,
               double& price, UnpricedSymbolList& list) {
    if (!IsPriceNumber(priceText)) {
        ReportInvalidPrice(inputPath, line, symbol, list);
        price = vb::Val(priceText);
        return;
    }
    price = PriceNumberValue(priceText);
}

// A whole number of one to three digits, a sign allowed: what is left of a grouped price
// before its first comma.
bool IsFirstGroup(const QString& text) {
    int i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    const int digits = int(text.size()) - i;
    if (digits < 1 || digits > 3) return false;
    for (; i < text.size(); ++i)
        if (!text[i].isDigit()) return false;
    return true;
}

// Three digits, then nothing or a decimal part: the rest of a grouped price after a comma.
bool IsFollowingGroup(const QString& text) {
    if (text.size() < 3) return false;
    for (int i = 0; i < 3; ++i)
        if (!text[i].isDigit()) return false;
    if (text.size() == 3) return true;
    if (text[3] != QLatin1Char('.')) return false;
    for (int i = 4; i < text.size(); ++i)
        if (!text[i].isDigit()) return false;
    return true;
}

void ReportMissingSymbol(const QString& inputPath, const QString& line, QString& symbol,
                         UnpricedSymbolList& list) {
    if (!symbol.isEmpty()) return;
    QString message = QStringLiteral("Invalid Symbol ") + line;
    ReportUnpricedSymbols(message, symbol, inputPath, list);
}

// Past the separators after a field: after a blank, every blank and comma; after a comma,
// blanks only (two commas in a row leave an empty field).
void SkipSeparators(const QString& line, int& pos) {
    if (At(line, pos - 1) != QLatin1Char(',')) {
        while (IsSeparator(At(line, pos)))
            ++pos;
    } else {
        while (At(line, pos) == QLatin1Char(' '))
            ++pos;
    }
}

// Just past the next comma at or after pos; past the end of the line when there is none.
int PastNextComma(const QString& line, int pos) {
    const int comma = vb::InStr(pos, line, QStringLiteral(","));
    return comma > 0 ? comma + 1 : int(line.size()) + 1;
}

} // namespace

void ReportUnpricedSymbols(QString& message, QString& symbol, const QString& inputPath,
                           UnpricedSymbolList& list) {
    if (!list.hasEntries) {
        if (list.items.isEmpty())
            list.items.append(QString());
        list.items[0] = kHeader + inputPath;
        list.hasEntries = true;
    }
    ++list.count;
    while (list.items.size() <= list.count)
        list.items.append(QString());
    list.items[int(list.count)] = symbol + QStringLiteral(" - ") + message;
    symbol.clear();
    message.clear();
}

int AcceptEveryLine(const QString&) {
    return -1;
}

int SkipWarningLine(const QString& line) {
    return line.startsWith(QLatin1String("Warning")) ? 0 : -1;
}

int SkipSymbolHeader(const QString& line) {
    return line.startsWith(QLatin1String("SYMBOL")) ? 0 : -1;
}

int IsIdcPriceRecord(const QString& line) {
    return line.startsWith(QLatin1Char('V')) ? -1 : 0;
}

bool WholeNumber(const QString& text, int& value) {
    const QString t = vb::LTrim(text);
    if (t.isEmpty()) return false;
    int v = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        v = v * 10 + (c.unicode() - '0');
        if (v > 32767) return false;
    }
    value = v;
    return true;
}

namespace {
double PartsToYYMMDD(const QString& yy, const QString& mm, const QString& dd, bool* ok) {
    int y = 0, m = 0, d = 0;
    const bool good = WholeNumber(yy, y) && WholeNumber(mm, m) && WholeNumber(dd, d);
    if (ok) *ok = good;
    return good ? y * 10000.0 + m * 100.0 + d : 0;
}
} // namespace

double MDYYToYYMMDD(const QString& text, bool* ok) {
    return PartsToYYMMDD(vb::Mid(text, 7, 2), vb::Mid(text, 1, 2), vb::Mid(text, 4, 2), ok);
}

double MDYYYYToYYMMDD(const QString& text, bool* ok) {
    return PartsToYYMMDD(vb::Mid(text, 9, 2), vb::Mid(text, 1, 2), vb::Mid(text, 4, 2), ok);
}

namespace {
// A price whose whole part is 0 written with a decimal comma ("0,500", "-0,05"): a first group
// of 0 is never a thousands group. Gives the text with a point in place of the comma.
bool DecimalCommaPrice(const QString& text, QString* pointed = nullptr) {
    const QString t = text.trimmed();
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    if (i + 2 >= n || t[i] != QLatin1Char('0') || t[i + 1] != QLatin1Char(',')) return false; // "0," has no decimals
    for (int k = i + 2; k < n; ++k)
        if (!t[k].isDigit()) return false;
    if (pointed) *pointed = t.left(i + 1) + QLatin1Char('.') + t.mid(i + 2);
    return true;
}
} // namespace

bool IsPriceNumber(const QString& text) {
    if (DecimalCommaPrice(text)) return true;
    const QString t = text.trimmed();
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    int digits = 0;
    while (i < n && t[i].isDigit()) {
        ++digits;
        ++i;
    }
    // Thousands separators: a first group of one to three digits, not 0, then groups of
    // exactly three.
    if (i < n && t[i] == QLatin1Char(',')) {
        if (vb::Val(t.left(i)) == 0) return false;
        if (digits < 1 || digits > 3) return false;
        while (i < n && t[i] == QLatin1Char(',')) {
            ++i;
            int group = 0;
            while (i < n && t[i].isDigit()) {
                ++group;
                ++i;
            }
            if (group != 3) return false;
            digits += group;
        }
    }
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && t[i].isDigit()) {
            ++digits;
            ++i;
        }
    }
    if (digits == 0) return false;
    if (i < n && (t[i] == QLatin1Char('E') || t[i] == QLatin1Char('e'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
        int exponent = 0;
        while (i < n && t[i].isDigit()) {
            ++exponent;
            ++i;
        }
        if (exponent == 0) return false;
    }
    return i == n;
}

double PriceNumberValue(const QString& text) {
    QString pointed;
    if (DecimalCommaPrice(text, &pointed)) return vb::Val(pointed);
    QString digits = text;
    return vb::Val(digits.remove(QLatin1Char(',')));
}

QString DelimitedField(const QString& text, int n, const QString& delimiter) {
    if (n <= 0 || delimiter.isEmpty()) return QString();
    const QString s = vb::Trim(text);
    int start = 1;
    for (int k = 1;; ++k) {
        const int at = vb::InStr(start, s, delimiter);
        if (at == 0) return QString(); // no delimiter follows: the field does not count
        if (k == n) return vb::Mid(s, start, at - start);
        start = at + int(delimiter.size());
    }
}

void ReadFixedColumnPriceLine(const QString& inputPath, QString& line, QString& symbol, double& price,
                              double& date, QString& extra, UnpricedSymbolList& list) {
    line = vb::LTrim(line);
    symbol = vb::Trim(vb::Mid(line, 3, 9));
    ReportMissingSymbol(inputPath, line, symbol, list);
    TakePrice(vb::Mid(line, 12, 9), inputPath, line, symbol, price, list);
    const QString dateText = vb::Mid(line, 22, 2) + QLatin1Char('/') + vb::Mid(line, 24, 2) +
                             QLatin1Char('/') + vb::Mid(line, 26, 2);
    TakeSlashDate(dateText, false, inputPath, line, symbol, date, list);
    const QString description = vb::Trim(vb::Mid(line, 29, 24));
    if (!description.isEmpty())
        extra = QLatin1Char('"') + description + QLatin1Char('"');
}

void ReadTabPriceLine(const QString& inputPath, QString& line, QString& symbol, double& price, double& date,
                      UnpricedSymbolList& list) {
    const QString tab = QStringLiteral("\t");
    line = vb::LTrim(line);
    symbol = vb::Trim(DelimitedField(line, 5, tab));
    ReportMissingSymbol(inputPath, line, symbol, list);
    TakePrice(vb::Trim(DelimitedField(line, 7, tab)), inputPath, line, symbol, price, list);
    TakeSlashDate(vb::Trim(DelimitedField(line, 15, tab)), true, inputPath, line, symbol, date, list);
}

void ReadCsvPriceLine(const QString& inputPath, QString& line, QString& symbol, double& price, double& date,
                      QString& extra, UnpricedSymbolList& list) {
    line = vb::LTrim(line);
    long count = 0;
    QStringList fields;
    ParseDelim(line, count, fields, QStringLiteral(","));
    while (fields.size() < 6)
        fields.append(QString());
    symbol = fields.at(1);
    ReportMissingSymbol(inputPath, line, symbol, list);
    // A grouped price written without quotes was split at its commas: what follows its first
    // group is no date. The line is listed rather than priced at its first group.
    if (IsFirstGroup(fields.at(3)) && IsFollowingGroup(fields.at(4))) {
        price = vb::Val(fields.at(3));
        ReportInvalidPrice(inputPath, line, symbol, list);
        extra.clear();
        return;
    }
    TakePrice(fields.at(3), inputPath, line, symbol, price, list);
    const double when = vb::Val(fields.at(4));
    if (when > 0) {
        date = when > 20000000 ? when - 20000000 : when;
    } else {
        // The line keeps its symbol and the valuation date; the list says which date was missing.
        QString message = QStringLiteral("Invalid Date ") + line;
        QString reported = symbol;
        ReportUnpricedSymbols(message, reported, inputPath, list);
    }
    extra.clear();
}

void ReadIdcPriceLine(const QString& inputPath, QString& line, QString& symbol, double& price, double& date,
                      UnpricedSymbolList& list) {
    line += QLatin1Char(' ');
    const QString type = vb::Mid(line, 3, 1);
    const bool typeI = type == QLatin1String("I");

    // The record's own date, right after the type.
    int pos = 5;
    int separator = 0;
    for (int i = 5; i <= line.size(); ++i)
        if (IsSeparator(At(line, i))) {
            separator = i;
            break;
        }
    if (separator > 0) {
        date = WholeValue(vb::Mid(line, 5, 2)) * 10000.0 + WholeValue(vb::Mid(line, 7, 2)) * 100.0 +
               WholeValue(vb::Mid(line, 9, 2));
        pos = separator + 1;
    }
    SkipSeparators(line, pos);

    // The symbol runs to the next comma; blanks inside belong to it.
    const int comma = vb::InStr(pos, line, QStringLiteral(","));
    if (comma > 0) {
        symbol = vb::RTrim(vb::Mid(line, pos, comma - pos));
        while (symbol.startsWith(QLatin1Char('"')))
            symbol.remove(0, 1);
        while (symbol.endsWith(QLatin1Char('"')))
            symbol.chop(1);
        pos = comma + 1;
    }
    SkipSeparators(line, pos);

    if (typeI) {
        for (int field = 1; field <= 10; ++field) {
            if (field == 1 && At(line, pos) == QLatin1Char('E') && IsPriceNumber(vb::Mid(line, pos + 1, 3))) {
                QString message = line;
                ReportUnpricedSymbols(message, symbol, inputPath, list);
            }
            SkipSeparators(line, pos);
            pos = PastNextComma(line, pos);
        }
    }

    // The price field ends at the next blank or comma.
    int end = pos;
    while (end <= line.size() && !IsSeparator(At(line, end)))
        ++end;
    const QString priceField = vb::Mid(line, pos, end - pos);
    // A letter code (NA) is listed as the firm wrote it; any other text that is no number
    // (empty, "?", "-", "*") is named an invalid price. Neither may become a zero price.
    if (!IsPriceNumber(priceField)) {
        const bool letter = !priceField.isEmpty() && priceField.at(0) >= QLatin1Char('A');
        QString message = (letter ? QString() : QStringLiteral("Invalid Price ")) + vb::Mid(line, pos);
        ReportUnpricedSymbols(message, symbol, inputPath, list);
        // No price: a date found further on must not get the line written after all.
        date = 100;
        return;
    }
    price = vb::Val(priceField);
    pos = end + 1;
    SkipSeparators(line, pos);

    // The price's date; type I writes the century too.
    const int start = pos + (typeI ? 2 : 0);
    for (int i = std::max(pos, start + 6); i <= line.size(); ++i) {
        if (!IsSeparator(At(line, i))) continue;
        const double value = WholeValue(vb::Mid(line, start, 2)) * 10000.0 +
                             WholeValue(vb::Mid(line, start + 2, 2)) * 100.0 +
                             WholeValue(vb::Mid(line, start + 4, 2));
        if (value > 100) date = value;
        break;
    }
}

} // namespace mv
