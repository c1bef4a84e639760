/*
 * Keeps the calendar's shared state and does its date arithmetic and text conversion. ShowCalendar
 * fills the request and the date globals before the window opens and reads the date and the flag
 * after it closes, so the state serves one call at a time. The text functions turn a box's date
 * into numbers and back.
 */
#include "ui/toolkit/calendar_dates.h"

#include "platform/vb/vb_number.h"
#include "shell/date_texts.h"

namespace mv {

int CalMonth = 0, CalDay = 0, CalYear = 0;
bool CalCancelled = false;

CalRequestType& CalRequest() {
    static CalRequestType request;
    return request;
}

int CalDaysInMonth(int month, int year) {
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default:
        return 31;
    }
}

int CalFirstWeekday(int month, int year) {
    return FirstWeekdayOfMonth(month, year);
}

int CalWidenYear(int year) {
    if (year >= 0 && year < 40) return 2000 + year;
    if (year >= 40 && year < 100) return 1900 + year;
    return year;
}

// Whole months are taken off or put on until the day fits. Going back, the month steps first,
// because the length to add is that of the earlier month. January 31, 2024 plus 30 gives day 61,
// then February 30, then March 1.
void CalMoveDays(int& month, int& day, int& year, int n) {
    day += n;
    while (day > CalDaysInMonth(month, year)) {
        day -= CalDaysInMonth(month, year);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    while (day <= 0) {
        if (--month < 1) {
            month = 12;
            --year;
        }
        day += CalDaysInMonth(month, year);
    }
}

QString CalMonDYText(int month, int day, int year) {
    const QString mdy = QStringLiteral("%1-%2-%3")
                            .arg(month, 2, 10, QLatin1Char(' '))
                            .arg(day, 2, 10, QLatin1Char(' '))
                            .arg(year, 4, 10, QLatin1Char('0'));
    return MDYTextToMonDY(mdy);
}

void CalParseMonDY(const QString& text, int& month, int& day, int& year) {
    if (text.trimmed().isEmpty()) {
        month = 0;
        day = 0;
        year = 0;
        return;
    }
    static const QString months = QStringLiteral("JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC");
    const QString abbr = text.left(3).toUpper();
    const int pos = abbr.size() == 3 ? int(months.indexOf(abbr)) : -1;
    // A match counts only at a multiple of 3: "MAY" at 12 gives 5, while "ANF" at 1 straddles two
    // names and gives January.
    month = pos >= 0 && pos % 3 == 0 ? pos / 3 + 1 : 1;
    day = int(vb::Val(text.mid(4, 2)));
    year = CalWidenYear(int(vb::Val(text.right(2))));
}

} // namespace mv
