#pragma once
// Date texts of the user interface: the nine-character "Mmm dd yy" form of every date box
// ("Jan 31 96", the day right-aligned, nine blanks for no date), the six-digit "mmddyy"
// form, separated month-first dates ("01/31/96", "1-31-1996"), the key filter of a date
// box and the validation of a typed date.
//
// The "system" date parser here is the fixed month-first reader of the platform layer with
// its two-digit-year window (0 to 29 are 2000 to 2029); a month and day without a year are
// taken in the current year. The system short-date form is "m/d/yyyy". The user's locale is
// never consulted.
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace mv {

// The fiscal-month string: the twelve abbreviations in fiscal-year order followed by a
// four-digit year ("JanFebMarAprMayJunJulAugSepOctNovDec1999" until the start-up sets the
// entity's own). Its last two characters complete a date typed without a year.
QString DateFiscalMonths();
// Installs the source of the fiscal-month string (an empty function restores the default).
void SetDateFiscalMonthsSource(std::function<QString()> source);
// Days of the month at fiscal position 1 to 12 (February 28); 0 outside.
int FiscalDaysInMonth(int fiscalMonth);
// Characters 3i + 1 to 3i + 3 of the fiscal-month string followed by three blanks.
QString FiscalMonthAbbr(int index);

// The system's date parser and writer.
std::optional<QDate> SystemParseDate(const QString& text);
QString SystemShortDate(const QDate& date); // m/d/yyyy

// Separated dates: month at 1-2, day at 4-5, year the last two characters.
QString NormalizeMDY(const QString& text);
QString ZeroPadMDY(const QString& text);
QString MDYToShortDate(const QString& text);
QString MDYTextToMonDY(const QString& text);
QString MDYToMonDY(const QString& text);
// Six-digit mmddyy.
QString MMDDYYToMonDY(const QString& text);
// Any date text the system parser accepts; nine blanks for a text that is no date.
QString DateToMonDY(const QString& text);
// "mmddyy" of a date text, six blanks when the text is no date.
QString DateToMMDDYY(const QString& text);
bool IsDashedMDY(const QString& text);

// The date text moved by days; a text that is no date comes back unchanged.
QString DateStepText(int days, const QString& text);
// The same on a date box: the box's whole text is selected afterwards.
void DateStep(int days, QLineEdit* box);
// Key filter of a date box: keyAscii becomes 0 when the key is consumed.
void DateKeyPress(int& keyAscii, QLineEdit* box);
// The pure form of the filter: the character to pass on (0 when consumed) and the step in
// days the key asks for (0 for none).
int DateKeyFilter(int keyAscii, const QString& text, bool wholeTextSelected, int& stepDays);

// Validates and completes a typed date. True when valid; the text is rewritten in the
// "Mmm dd yy" form either way. An invalid date shows "Invalid date:" with an example.
bool ValidateMonDY(QString& text);

// Weekday (0 Sunday to 6 Saturday) of the first of a month of the proleptic Gregorian
// calendar: the month grid of the calendar picker starts there.
int FirstWeekdayOfMonth(int month, int year);

} // namespace mv
