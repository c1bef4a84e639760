#pragma once
// The calendar picker: a modal month calendar on which the user picks a day, behind any
// "Mmm dd yy" date box, and on today's date from the main window.
#include <QColor>
#include <QString>

class QComboBox;
class QLineEdit;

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

// Month 1 to 12, day 1 to 31 and year not negative, else today; a year below 100 widened
// (0..39 -> 2000s, 40..99 -> 1900s). True and the chosen date on OK; false and the
// arguments unchanged on Cancel or when the window is closed.
bool ShowCalendar(short& month, short& day, short& year);
// The calendar on the box's "Mmm dd yy" date; OK writes the chosen date back. The focus goes
// to the box either way.
void CalendarForTextBox(QLineEdit* box);
void CalendarForTextBox(QComboBox* box);
// A click on a field's label: the calendar when the field holds a date, the calculator
// otherwise.
void CalendarOrCalculator(QComboBox* field);

// The calendar on today's date; the answer is ignored.
void ShowCalendarToday();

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
