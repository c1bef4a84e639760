/*
 * Converts dates to serial numbers and back, reads dates from text and writes them by pattern,
 * with English names from fixed tables. Reading first tries CommonDateShape, which settles plain
 * digits and slashed dates by hand; the regular expressions run only when it gives no verdict.
 * Both routes widen short years through WidenYear and refuse years outside 100 to 9999, so they
 * must be changed together. FormatDateTime swaps a named pattern for its letters, then walks the
 * pattern one run of equal letters at a time.
 */
#include "platform/vb/vb_date.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace vb {

namespace {

// Serials count days from here, so 1 January 1900 is 2.
const QDate kDayZero(1899, 12, 30);

const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Month of an English month name or its abbreviation of three letters or more; 0 when none.
int MonthOfWord(const QString& word) {
    // Two letters could fit several months ("Ma" is March or May) and the loop takes the first
    // hit, so they are refused.
    if (word.size() < 3) return 0;
    for (int m = 1; m <= 12; ++m) {
        const QString name = QString::fromLatin1(kMonths[m - 1]);
        if (name.startsWith(word, Qt::CaseInsensitive)) return m;
    }
    return 0;
}

// The number of digits decides, not the value: "04" becomes 2004, while "004" stays 4 and is
// refused by the caller's range check.
int YearOf(const QString& digits, int pivot) {
    const int value = digits.toInt();
    return digits.size() <= 2 ? WidenYear(value, pivot) : value;
}

// Sunday = 1.
int WeekdayNumber(const QDate& d) {
    // Qt counts Monday as 1 to Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 7.
    return d.dayOfWeek() % 7 + 1;
}

} // namespace

double DateToSerial(const QDate& date) {
    return static_cast<double>(kDayZero.daysTo(date));
}

QDate SerialToDate(double serial) {
    // Truncating toward zero drops the time on both sides of day 0: 1.75 gives day 1 and -1.75 day
    // -1.
    return kDayZero.addDays(static_cast<qint64>(std::trunc(serial)));
}

double DateTimeToSerial(const QDateTime& dateTime) {
    const double days = DateToSerial(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    // Before day 0 the time is subtracted so that truncation still finds the day: noon on day -1
    // is -1 - 0.5 = -1.5.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime SerialToDateTime(double serial) {
    const double days = std::trunc(serial);
    const double fraction = std::fabs(serial - days);
    qint64 ms = std::llround(fraction * 86400000.0);
    QDate date = kDayZero.addDays(static_cast<qint64>(days));
    // Rounding to milliseconds can reach a full day, which QTime cannot hold. A serial of
    // 1.999999999 rounds to 86400000 ms and becomes midnight of day 2.
    if (ms >= 86400000) {
        ms -= 86400000;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

int WidenYear(int yy, int pivot) {
    if (yy < 0 || yy > 99) return yy;
    return yy < pivot ? 2000 + yy : 1900 + yy;
}

QDate DateSerial(int year, int month, int day) {
    if (year >= 0 && year <= 99) year = WidenYear(year, DefaultYearPivot);
    // Months are counted from year 0 so that any month number rolls over. Year 2024, month 0 gives
    // 24287, which splits into year 2023 and month 12.
    const long long months = static_cast<long long>(year) * 12 + (month - 1);
    // Integer division truncates toward zero, so negative counts are rounded down by hand;
    // otherwise the month would fall below 1.
    const long long y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int m = static_cast<int>(months - y * 12) + 1;
    if (y < 100 || y > 9999) return QDate();
    // The day is added to the first of the month, so it may roll either way: 31 February 2025
    // gives 3 March. That can also cross the year limits, hence the second range check.
    const QDate d = QDate(static_cast<int>(y), m, 1).addDays(day - 1);
    if (!d.isValid() || d.year() < 100 || d.year() > 9999) return QDate();
    return d;
}

namespace {

// The two shapes statements are full of, read by hand to what the general reading below
// gives for them: plain digits (never a date: a lone number) and m/d/y with one or two digits
// for the month and the day and one to four for the year. nullopt for any other text.
std::optional<std::optional<QDate>> CommonDateShape(const QString& text, int pivot) {
    // The result has two layers: an empty outer value means no verdict, so the caller goes on to
    // the general reading, while an empty inner value means the text is certainly not a date.
    const qsizetype n = text.size();
    if (n == 0 || n > 16) return std::nullopt;
    int parts[3] = {0, 0, 0};
    int widths[3] = {0, 0, 0};
    int part = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= '0' && c <= '9') {
            // Digits past the fifth are counted but not added, so the int cannot overflow; the
            // width checks below still see the true length.
            if (widths[part] < 5) parts[part] = parts[part] * 10 + (c - '0');
            ++widths[part];
        } else if (c == '/' && part < 2 && widths[part] > 0) {
            ++part;
        } else {
            return std::nullopt;
        }
    }
    if (part == 0) return std::optional<QDate>(); // a lone number
    // Slashed texts of other widths, such as "2004/1/5" or "1/5", are left to the general reading.
    if (part != 2 || widths[0] > 2 || widths[1] > 2 || widths[2] == 0 || widths[2] > 4) return std::nullopt;
    const int y = widths[2] <= 2 ? WidenYear(parts[2], pivot) : parts[2];
    if (y < 100 || y > 9999) return std::optional<QDate>();
    const QDate date(y, parts[0], parts[1]);
    // "2/30/04" ends here as a final no, without a second reading.
    if (!date.isValid()) return std::optional<QDate>();
    return std::optional<QDate>(date);
}

} // namespace

std::optional<QDateTime> ParseDateTime(const QString& text, int pivot) {
    if (auto common = CommonDateShape(text, pivot)) {
        if (!*common) return std::nullopt;
        return QDateTime(**common, QTime(0, 0));
    }
    QString s = text.trimmed();
    QTime time(0, 0);
    // The time must end the text and stand at its start or after a blank. Seconds and the AM/PM
    // mark are optional, and a lone "A" or "P" will do.
    static const QRegularExpression timeRe(
        QStringLiteral("(?:^|\\s)(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm]?)?$"));
    const QRegularExpressionMatch tm = timeRe.match(s);
    if (tm.hasMatch()) {
        int h = tm.captured(1).toInt();
        const int n = tm.captured(2).toInt();
        const int sec = tm.captured(3).isEmpty() ? 0 : tm.captured(3).toInt();
        const QString ampm = tm.captured(4).toUpper();
        if (!ampm.isEmpty()) {
            // With a mark the hour must be 1 to 12. 12 AM becomes 0, 12 PM stays 12 and 3 PM
            // becomes 15.
            if (h < 1 || h > 12) return std::nullopt;
            if (ampm.startsWith(QLatin1Char('A')))
                h = h == 12 ? 0 : h;
            else
                h = h == 12 ? 12 : h + 12;
        }
        if (h > 23 || n > 59 || sec > 59) return std::nullopt;
        time = QTime(h, n, sec);
        // The time is cut off so that its digits are not counted among the date's numbers. A text
        // holding just a time is then empty and refused.
        s = s.left(tm.capturedStart()).trimmed();
    }
    if (s.isEmpty()) return std::nullopt;

    // Splits into digit runs, letter runs and single marks; blanks match nothing and merely
    // separate. "Jan5" therefore gives "Jan" and "5".
    static const QRegularExpression tokenRe(QStringLiteral("\\d+|[A-Za-z]+|\\S"));
    QStringList numbers;
    int month = 0;
    int wordIndex = -1; // numbers seen before the month word
    auto it = tokenRe.globalMatch(s);
    while (it.hasNext()) {
        const QString tok = it.next().captured();
        if (tok.at(0).isDigit()) {
            if (tok.size() > 4) return std::nullopt;
            numbers.append(tok);
        } else if (tok.at(0).isLetter()) {
            if (month != 0) return std::nullopt;
            month = MonthOfWord(tok);
            if (month == 0) return std::nullopt;
            wordIndex = static_cast<int>(numbers.size());
        } else if (!QStringLiteral("/-.,").contains(tok)) {
            return std::nullopt;
        }
    }
    int y = 0, m = 0, d = 0;
    if (month != 0) {
        if (numbers.size() != 2) return std::nullopt;
        if (wordIndex == 2) return std::nullopt; // "5 2004 Jan" is no date
        m = month;
        // A first number of three or more digits is taken as the year: "2004 Jan 5" gives year
        // 2004, day 5. Otherwise it is the day, and the second number is the year.
        if (numbers.at(0).size() >= 3) {
            y = YearOf(numbers.at(0), pivot);
            d = numbers.at(1).toInt();
            if (numbers.at(1).size() > 2) return std::nullopt;
        } else {
            d = numbers.at(0).toInt();
            y = YearOf(numbers.at(1), pivot);
        }
    } else {
        if (numbers.size() != 3) return std::nullopt;
        // The same width test tells "2004-01-05" (year, month, day) from "01-05-2004" (month, day,
        // year).
        if (numbers.at(0).size() >= 3) {
            y = YearOf(numbers.at(0), pivot);
            m = numbers.at(1).toInt();
            d = numbers.at(2).toInt();
            if (numbers.at(1).size() > 2 || numbers.at(2).size() > 2) return std::nullopt;
        } else {
            m = numbers.at(0).toInt();
            d = numbers.at(1).toInt();
            y = YearOf(numbers.at(2), pivot);
            if (numbers.at(1).size() > 2) return std::nullopt;
        }
    }
    if (y < 100 || y > 9999) return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

std::optional<QDate> ParseDate(const QString& text, int pivot) {
    if (auto common = CommonDateShape(text, pivot)) return *common;
    const auto dt = ParseDateTime(text, pivot);
    if (!dt) return std::nullopt;
    return dt->date();
}

QString MonthAbbrev(int month) {
    return month >= 1 && month <= 12 ? QString::fromLatin1(kMonths[month - 1], 3) : QString();
}

QString MonthName(int month) {
    return month >= 1 && month <= 12 ? QString::fromLatin1(kMonths[month - 1]) : QString();
}

std::optional<QString> FormatDateTime(const QDateTime& value, const QString& pattern) {
    const QString named = pattern.trimmed().toLower();
    // Decides whether "General Date", also used for an empty pattern, shows a time; exact midnight
    // counts as none.
    const bool hasTime = value.time().msecsSinceStartOfDay() != 0;
    QString p = pattern;
    if (named == QLatin1String("short date"))
        p = QStringLiteral("m/d/yyyy");
    else if (named == QLatin1String("medium date"))
        p = QStringLiteral("d-mmm-yy");
    else if (named == QLatin1String("long date"))
        p = QStringLiteral("dddd, mmmm d, yyyy");
    else if (named == QLatin1String("short time"))
        p = QStringLiteral("hh:nn");
    else if (named == QLatin1String("medium time"))
        p = QStringLiteral("hh:nn AM/PM");
    else if (named == QLatin1String("long time"))
        p = QStringLiteral("h:nn:ss AM/PM");
    else if (named == QLatin1String("general date") || named.isEmpty() || named == QLatin1String("c"))
        p = hasTime ? QStringLiteral("m/d/yyyy h:nn:ss AM/PM") : QStringLiteral("m/d/yyyy");

    const QDate date = value.date();
    const QTime time = value.time();
    // Settled before the walk because the hour usually comes ahead of the AM/PM mark that changes
    // how it is written.
    const bool twelveHour = p.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                            p.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    bool lastWasHour = false;
    const auto pad2 = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype close = p.indexOf(QLatin1Char('"'), i + 1);
            // A quote left open makes the whole pattern invalid.
            if (close < 0) return std::nullopt;
            out += p.mid(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < p.size()) out += p.at(i + 1);
            i += 2;
            continue;
        }
        // The marks must be taken before the letter runs, where "a" would be refused as unknown.
        // The case of the first letter sets the case of the output.
        if (p.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            const bool am = time.hour() < 12;
            const QString word = am ? QStringLiteral("AM") : QStringLiteral("PM");
            out += c.isUpper() ? word : word.toLower();
            i += 5;
            continue;
        }
        if (p.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            const QString word = time.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            out += c.isUpper() ? word : word.toLower();
            i += 3;
            continue;
        }
        // Copied without touching lastWasHour, so in "h:mm" the minutes are still recognized
        // across the colon.
        if (!c.isLetter()) {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < p.size() && p.at(i + run).toLower() == lc)
            ++run;
        // "m" right after an hour, or right before seconds, is minutes.
        bool minutes = false;
        // Three or more are a month name even after an hour. The look ahead skips non-letters, so
        // in "m:ss" it passes the colon, finds "s" and means minutes.
        if (lc == QLatin1Char('m') && run <= 2) {
            qsizetype k = i + run;
            while (k < p.size() && !p.at(k).isLetter())
                ++k;
            minutes = lastWasHour || (k < p.size() && p.at(k).toLower() == QLatin1Char('s'));
        }
        // Hours 0 and 12 both show as 12, and 15 shows as 3.
        const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
        const int hour = twelveHour ? hour12 : time.hour();
        switch (lc.unicode()) {
        // Runs of five or more call this function again with a fixed valid pattern, so the result
        // can be dereferenced unchecked.
        case 'd':
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += pad2(date.day());
            else if (run == 3)
                out += QString::fromLatin1(kDays[WeekdayNumber(date) - 1], 3);
            else if (run == 4)
                out += QString::fromLatin1(kDays[WeekdayNumber(date) - 1]);
            else if (run == 5)
                out += *FormatDateTime(QDateTime(date, QTime(0, 0)), QStringLiteral("m/d/yyyy"));
            else
                out += *FormatDateTime(QDateTime(date, QTime(0, 0)), QStringLiteral("dddd, mmmm d, yyyy"));
            break;
        case 'm':
            if (minutes)
                out += run == 1 ? QString::number(time.minute()) : pad2(time.minute());
            else if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += pad2(date.month());
            else if (run == 3)
                out += MonthAbbrev(date.month());
            else
                out += MonthName(date.month());
            break;
        case 'y':
            if (run == 1)
                out += QString::number(date.dayOfYear());
            else if (run <= 3)
                out += pad2(date.year() % 100);
            else
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            break;
        case 'q':
            // November gives (11 - 1) / 3 + 1 = 4.
            out += QString::number((date.month() - 1) / 3 + 1);
            break;
        case 'w':
            if (run == 1)
                out += QString::number(WeekdayNumber(date));
            else {
                // Weeks start on Sunday and week 1 holds 1 January. In 2024, which began on a
                // Monday (2), 6 January gives 6 / 7 + 1 = 1 and 7 January 7 / 7 + 1 = 2.
                const QDate jan1(date.year(), 1, 1);
                out += QString::number((date.dayOfYear() - 1 + WeekdayNumber(jan1) - 1) / 7 + 1);
            }
            break;
        case 'h':
            out += run == 1 ? QString::number(hour) : pad2(hour);
            break;
        case 'n':
            out += run == 1 ? QString::number(time.minute()) : pad2(time.minute());
            break;
        case 's':
            out += run == 1 ? QString::number(time.second()) : pad2(time.second());
            break;
        default:
            // The text built so far is dropped; callers get nothing rather than part of a date.
            return std::nullopt;
        }
        lastWasHour = lc == QLatin1Char('h');
        i += run;
    }
    return out;
}

std::optional<QString> FormatDate(const QDate& date, const QString& pattern) {
    // Midnight stands for no time, so "General Date" shows the date alone.
    return FormatDateTime(QDateTime(date, QTime(0, 0)), pattern);
}

} // namespace vb
