/*
 * Turns the date forms of the user interface into one another, by fixed character positions or by
 * way of a real date from SystemParseDate. Separated dates are padded first so that month, day and
 * year stand where BuildMonDY's callers read them. A key press runs through DateKeyFilter, which
 * passes a character on, swallows it or asks for a step that DateStep carries out, while
 * ValidateMonDY completes and checks what was typed. The fiscal months come from one installed
 * source, asked again at each use.
 */
#include "shell/date_texts.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "shell/strings.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace mv {

namespace {

const QString kCalendarMonths = QStringLiteral("JanFebMarAprMayJunJulAugSepOctNovDec");
const QString kDefaultFiscalMonths = QStringLiteral("JanFebMarAprMayJunJulAugSepOctNovDec1999");

// Made on the first call, so a source can be installed whatever the order of static
// initialisation; the reference lets SetDateFiscalMonthsSource replace the stored function.
std::function<QString()>& FiscalSource() {
    static std::function<QString()> source;
    return source;
}

// Mid$ assignment: overwrites text from the 1-based position with as many characters of
// part as fit, never growing the text.
void PutAt(QString& text, int pos, const QString& part) {
    for (int i = 0; i < part.size() && pos - 1 + i < text.size(); ++i)
        text[pos - 1 + i] = part.at(i);
}

QString Mid(const QString& text, int pos, int len = -1) {
    return pos - 1 >= text.size() ? QString() : text.mid(pos - 1, len);
}

QString Right(const QString& text, int len) {
    return text.size() <= len ? text : text.right(len);
}

int ValInt(const QString& text) {
    return static_cast<int>(vb::Fix(vb::Val(text)));
}

// The month abbreviation of a calendar month (1 when out of range).
QString MonthAbbrOf(int month) {
    if (month < 1 || month > 12) month = 1;
    return kCalendarMonths.mid((month - 1) * 3, 3);
}

// Nine characters from month, day characters and year characters, "0" at 5 made a blank.
QString BuildMonDY(int month, const QString& dayChars, const QString& yearChars) {
    QString out(9, QLatin1Char(' '));
    PutAt(out, 1, MonthAbbrOf(month));
    PutAt(out, 5, dayChars.left(2));
    if (out.at(4) == QLatin1Char('0')) out[4] = QLatin1Char(' ');
    // Only two places are left from position 8, so callers pass the last two digits; 1996 in full
    // would leave 19.
    PutAt(out, 8, yearChars);
    return out;
}

QString MonDYOfDate(const QDate& d) {
    QString day = QStringLiteral(" ") + QString::number(d.day());
    QString out = MonthAbbrOf(d.month()) + QLatin1Char(' ') + Right(day, 2) + QLatin1Char(' ') +
                  QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'));
    if (out.at(4) == QLatin1Char('0')) out[4] = QLatin1Char(' ');
    return out;
}

// The separator of a separated date: "/", else "-", else " "; null when none.
QChar SeparatorOf(const QString& text) {
    for (QChar c : {QLatin1Char('/'), QLatin1Char('-'), QLatin1Char(' ')})
        if (text.contains(c)) return c;
    return QChar();
}

bool IsAllDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

// The calendar month of a fiscal position.
int CalendarMonthOfFiscal(int fiscalMonth) {
    // With a calendar from April, position 1 reads Apr, found at index 9, and 9 / 3 + 1 = 4.
    // Callers pass 1 to 12; a result of 0 means the text there is no month.
    const QString abbr = DateFiscalMonths().mid((fiscalMonth - 1) * 3, 3);
    const int pos = static_cast<int>(kCalendarMonths.indexOf(abbr, 0, Qt::CaseInsensitive));
    return pos >= 0 && pos % 3 == 0 ? pos / 3 + 1 : 0;
}

} // namespace

QString DateFiscalMonths() {
    auto& source = FiscalSource();
    if (source) {
        const QString s = source();
        if (!s.isEmpty()) return s;
    }
    return kDefaultFiscalMonths;
}

void SetDateFiscalMonthsSource(std::function<QString()> source) {
    FiscalSource() = std::move(source);
}

int FiscalDaysInMonth(int fiscalMonth) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (fiscalMonth < 1 || fiscalMonth > 12) return 0;
    const int m = CalendarMonthOfFiscal(fiscalMonth);
    return m == 0 ? 0 : days[m - 1];
}

QString FiscalMonthAbbr(int index) {
    const QString padded = DateFiscalMonths() + QStringLiteral("   ");
    if (index < 0) return QStringLiteral("   ");
    // The index counts from 0, so 12 reaches into the year: with the default text it gives 199, 13
    // gives 9 and two blanks, and from 14 on there are blanks only.
    return (Mid(padded, 3 * index + 1, 3) + QStringLiteral("   ")).left(3);
}

std::optional<QDate> SystemParseDate(const QString& text) {
    if (auto d = vb::ParseDate(text)) return d;
    // A month and day without a year are taken in the current year.
    static const QRegularExpression wordDay(QStringLiteral("^\\s*([A-Za-z]+)[ .,]+(\\d{1,2})\\s*$"));
    static const QRegularExpression numDay(QStringLiteral("^\\s*(\\d{1,2})[/\\-](\\d{1,2})\\s*$"));
    const int year = vb::Now().date().year();
    auto m = wordDay.match(text);
    if (m.hasMatch())
        return vb::ParseDate(m.captured(1) + QLatin1Char(' ') + m.captured(2) + QLatin1Char(' ') +
                             QString::number(year));
    m = numDay.match(text);
    if (m.hasMatch()) {
        // QDate refuses a day the current year lacks, so 2/29 is a date only in a leap year.
        const QDate d(year, m.captured(1).toInt(), m.captured(2).toInt());
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

QString SystemShortDate(const QDate& date) {
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

QString ZeroPadMDY(const QString& input) {
    QString text = input;
    const QChar sep = SeparatorOf(text);
    if (sep.isNull()) return text;
    // Positions count from 1, so first is also the 0-based index just after the separator, where
    // the next search starts. 1/5/96 becomes 01/5/96, its second separator is then at 5, and
    // another zero gives 01/05/96.
    int first = static_cast<int>(text.indexOf(sep)) + 1;
    if (first == 2) {
        text.prepend(QLatin1Char('0'));
        first = 3;
    }
    const int next = static_cast<int>(text.indexOf(sep, first)) + 1;
    if (next == 5) text.insert(3, QLatin1Char('0'));
    if (text.size() == 7) text.insert(6, QLatin1Char('0'));
    return text;
}

QString NormalizeMDY(const QString& input) {
    const QChar sep = SeparatorOf(input);
    if (sep.isNull()) return input;
    QString text = ZeroPadMDY(input);
    if (text.size() == 10) {
        // A separator at 5 means the year leads: 1996/01/31 is cut to 96/01/31, whereas 01/31/1996
        // becomes 01/31/96.
        if (text.indexOf(sep) + 1 == 5) return text.right(8);
        return text.left(6) + text.right(2);
    }
    return text;
}

QString MDYTextToMonDY(const QString& text) {
    return BuildMonDY(ValInt(text.left(2)), Mid(text, 4, 2), Right(text, 2));
}

QString MDYToMonDY(const QString& text) {
    return text.isEmpty() ? QString() : MDYTextToMonDY(text);
}

QString MMDDYYToMonDY(const QString& text) {
    return text.isEmpty() ? QString() : BuildMonDY(ValInt(text.left(2)), Mid(text, 3, 2), Right(text, 2));
}

QString MDYToShortDate(const QString& text) {
    // The way through a real date turns 01/31/96 into 01/31/1996, and a text the parser rejects
    // into an empty one.
    const auto d = SystemParseDate(MDYTextToMonDY(text));
    return d ? ZeroPadMDY(SystemShortDate(*d)) : QString();
}

QString DateToMonDY(const QString& text) {
    const auto d = SystemParseDate(text);
    return d ? MonDYOfDate(*d) : QString(9, QLatin1Char(' '));
}

QString DateToMMDDYY(const QString& text) {
    const auto d = SystemParseDate(text);
    return d ? d->toString(QStringLiteral("MMddyy")) : QString(6, QLatin1Char(' '));
}

bool IsDashedMDY(const QString& text) {
    const auto n = text.size();
    // Counted from the end, so 1-31-96 and 01-31-96 both pass; a four-digit year or a one-digit
    // day does not.
    return n > 6 && text.at(n - 3) == QLatin1Char('-') && text.at(n - 6) == QLatin1Char('-');
}

QString DateStepText(int days, const QString& text) {
    const auto d = SystemParseDate(text);
    if (!d) return text;
    // addDays carries over month and year ends. One day after Jan 31 96 is written 2/1/1996, and
    // NormalizeMDY makes it 02/01/96 because MDYTextToMonDY reads fixed positions.
    return MDYTextToMonDY(NormalizeMDY(SystemShortDate(d->addDays(days))));
}

void DateStep(int days, QLineEdit* box) {
    if (!box) return;
    const QString before = box->text();
    const QString after = DateStepText(days, before);
    // An unreadable text leaves the box and its selection alone; a readable one is selected even
    // if unchanged.
    if (after == before && !SystemParseDate(before)) return;
    box->setText(after);
    box->setSelection(0, static_cast<int>(after.size()));
}

int DateKeyFilter(int keyAscii, const QString& text, bool wholeTextSelected, int& stepDays) {
    stepDays = 0;
    if (keyAscii == 8 || keyAscii == 13) return keyAscii;
    if (keyAscii == 27) return 0;
    const QChar c(keyAscii);
    if (QStringLiteral("+=>.").contains(c)) {
        stepDays = 1;
        return 0;
    }
    if (QStringLiteral("-_<,").contains(c)) {
        stepDays = -1;
        return 0;
    }
    // A key that replaces the whole text begins a month name and becomes a capital; with one or
    // two characters present the next letter is made small, so jAN turns into Jan.
    if (wholeTextSelected) return c.toUpper().unicode();
    if (text.size() == 1 || text.size() == 2) return c.toLower().unicode();
    return keyAscii;
}

void DateKeyPress(int& keyAscii, QLineEdit* box) {
    const QString text = box ? box->text() : QString();
    // An empty box counts as wholly selected (0 equals 0), which gives its first letter the
    // capital.
    const bool whole = box && box->selectedText().size() == text.size();
    int step = 0;
    keyAscii = DateKeyFilter(keyAscii, text, whole, step);
    if (step != 0) DateStep(step, box);
}

bool ValidateMonDY(QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) {
        text = QString(9, QLatin1Char(' '));
        return true;
    }
    // A text the parser reads becomes nine characters long and so passes by the length cases
    // further down.
    if (SystemParseDate(t)) {
        t = DateToMonDY(t);
    } else if (t.size() == 6 && IsAllDigits(t)) {
        const QString dashed = t.left(2) + QLatin1Char('-') + t.mid(2, 2) + QLatin1Char('-') + t.mid(4, 2);
        if (SystemParseDate(dashed)) t = DateToMonDY(dashed);
    }
    t = t.left(1).toUpper() + t.mid(1, 2).toLower() + t.mid(3);

    // Completes a text still unread, by its length. With the default calendar Jan becomes Jan 01
    // 99 and Jan31 becomes Jan 31 99, while Jan596 and Jan3196 bring their own year. One or two
    // characters are only padded with blanks and then fail the month search.
    const QString yy = Right(DateFiscalMonths(), 2);
    const QString mon = t.left(3);
    const auto len = t.size();
    if (len == 1) {
        t = t + QString(8, QLatin1Char(' '));
    } else if (len == 2) {
        t = t + QString(7, QLatin1Char(' '));
    } else if (len == 3) {
        t = mon + QStringLiteral(" 01 ") + yy;
    } else if (len == 4) {
        t = mon + QStringLiteral("  ") + t.mid(3, 1) + QLatin1Char(' ') + yy;
    } else if (len == 5) {
        t = mon + QLatin1Char(' ') + t.mid(3, 2) + QLatin1Char(' ') + yy;
    } else if (len == 6) {
        if (t.at(3) == QLatin1Char(' '))
            t = mon + QLatin1Char(' ') + t.mid(4, 2) + QLatin1Char(' ') + yy;
        else
            t = mon + QStringLiteral("  ") + t.mid(3, 1) + QLatin1Char(' ') + t.right(2);
    } else if (len == 7) {
        t = mon + QLatin1Char(' ') + t.mid(3, 2) + QLatin1Char(' ') + t.right(2);
    } else if (len == 8) {
        t = mon + QLatin1Char(' ') + t.right(5);
    }
    text = t;

    // The month must be one of the abbreviations, found where one starts (every third
    // position), so letters straddling two abbreviations ("Anf") name no month.
    int fiscal = 0;
    const QString months = DateFiscalMonths().left(36);
    for (qsizetype from = 0;;) {
        const qsizetype pos = months.indexOf(t.left(3), from, Qt::CaseInsensitive);
        if (pos < 0 || t.left(3).size() < 3) break;
        if (pos % 3 == 0) {
            fiscal = static_cast<int>(pos / 3) + 1;
            break;
        }
        from = pos + 1;
    }
    bool valid = t.size() <= 9 && fiscal >= 1 && fiscal <= 12;
    if (valid) {
        int monthDays = FiscalDaysInMonth(fiscal);
        // FiscalDaysInMonth gives 28 for February, so the two-digit year decides here: 96 % 4 = 0
        // allows Feb 29 96, 97 does not, and 00 counts as a leap year.
        if (t.left(3) == QStringLiteral("Feb")) monthDays = ValInt(Mid(t, 8, 2)) % 4 == 0 ? 29 : 28;
        const int day = ValInt(Mid(t, 5, 2));
        valid = day > 0 && day <= monthDays;
    }
    if (!valid) {
        const QString example = QStringLiteral("Jan 31 96");
        vb::MsgBox(QStringLiteral("Invalid date:") + kCrLf + QStringLiteral("     ") + t + kCrLf + kCrLf +
                       QStringLiteral("Enter date such as") + kCrLf + example + QStringLiteral(" or ") +
                       SystemShortDate(QDate(1996, 1, 31)),
                   vb::vbOKOnly | vb::vbExclamation);
    }
    return valid;
}

int FirstWeekdayOfMonth(int month, int year) {
    static const QString before = QStringLiteral("000303060811131619212426");
    if (month < 1 || month > 12) return 0;
    const long long y = year;
    // Counts days, of which only the remainder by 7 matters. The y - 1 terms add the leap days of
    // earlier years, and each pair of digits is what the preceding months have beyond 28 days
    // apiece (for March 31 + 28 - 56 = 3). January 1996 gives 729053, remainder 3, and (3 + 5) % 7
    // = 1, a Monday.
    long long n = 365 * y + 2 + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400 + 28LL * month +
                  before.mid(2 * month - 2, 2).toInt();
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The year's own leap day counts from March on: March 1996 gives 729113, remainder 0, so 5, a
    // Friday.
    if (leap && month > 2) n += 1;
    return static_cast<int>((n % 7 + 5) % 7);
}

} // namespace mv
