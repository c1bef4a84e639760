#pragma once
// The calendar picker: a modal month calendar on which the user picks a day, behind any
// "Mmm dd yy" date box, and on today's date from the main window.
#include "ui/toolkit/calendar_dates.h"

#include <QString>

class QComboBox;
class QLineEdit;

namespace mv {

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

} // namespace mv
