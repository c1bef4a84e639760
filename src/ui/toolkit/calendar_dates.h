#pragma once
// What the calendar window shows and answers (the request of one call, the date shown and
// chosen, the cancel flag) and the picker's own date arithmetic and "Mmm dd yy" texts.
#include <QColor>
#include <QString>

namespace mv {

// The request of one call of the calendar.
struct CalRequestType {
    int startMonth = 0, startDay = 0, startYear = 0;
    QColor backColor = QColor(255, 255, 255);
    QColor selectColor = QColor(128, 128, 128);
    int top = -1, left = -1; // twips; -1 keeps the restored position
    int result = 0;          // 1 when cancelled
};
CalRequestType& CalRequest();
// The date shown and chosen (four-digit year) and the cancel flag.
extern int CalMonth, CalDay, CalYear;
extern bool CalCancelled;

// Days of a month (February 29 in Gregorian leap years).
int CalDaysInMonth(int month, int year);
// Weekday (0 Sunday) of the first of the month, by the picker's own day count.
int CalFirstWeekday(int month, int year);
// The year rule of the calendar: below 100 widened with the pivot 40.
int CalWidenYear(int year);
// The date moved by n days across month and year ends.
void CalMoveDays(int& month, int& day, int& year, int n);
// The date text "Mmm dd yy" of a date, the day right-aligned.
QString CalMonDYText(int month, int day, int year);
// Reads "Mmm dd yy": month from the first three letters (unknown: January, blank text: 0),
// day from characters 5-6, the year from the last two characters, widened.
void CalParseMonDY(const QString& text, int& month, int& day, int& year);

} // namespace mv
