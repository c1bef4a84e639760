#pragma once
// Dates as the classic runtime handled them, with fixed rules: serial day numbers (day 0 is
// 30 December 1899), month-first reading with English month names and an explicit two-digit
// year window, and the classic date patterns. The system locale is never consulted.
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace vb {

// Serial numbers: whole days since 1899-12-30, the time of day as the fraction. Before day 0
// the fraction still counts forward from midnight (-1.25 is 1899-12-29 06:00).
double DateToSerial(const QDate& date);
QDate SerialToDate(double serial);
double DateTimeToSerial(const QDateTime& dateTime);
QDateTime SerialToDateTime(double serial);

// The two-digit year window of the platform's date conversion: 0 to 29 are 2000 to 2029,
// 30 to 99 are 1930 to 1999.
constexpr int DefaultYearPivot = 30;
// yy below pivot -> 2000 + yy; otherwise 1900 + yy. Years of three or four digits unchanged.
int WidenYear(int yy, int pivot = DefaultYearPivot);

// DateSerial: a two-digit year widened by the default window; months and days outside
// their range roll over into the neighbouring months and years (month 13 is January of the
// next year, day 0 the last day of the month before). Invalid QDate when out of range.
QDate DateSerial(int year, int month, int day);

// Reads a date written month first: "Jan  5 04", "Jan 05 2004", "January 5, 2004",
// "1/5/04", "01-05-2004", "1.5.2004"; or year first when the first number has four digits
// ("2004-01-05"); or "5 Jan 2004". A two-digit year is widened with the pivot. A time of day
// after the date ("10:30", "10:30:15 PM") is accepted and ignored by ParseDate. Nothing else
// is a date: no locale rules, no guessing of day-first forms.
std::optional<QDate> ParseDate(const QString& text, int pivot = DefaultYearPivot);
std::optional<QDateTime> ParseDateTime(const QString& text, int pivot = DefaultYearPivot);
inline bool IsDate(const QString& text, int pivot = DefaultYearPivot) {
    return ParseDate(text, pivot).has_value();
}

// English month names, 1 to 12 ("Jan", "January"); "" outside.
QString MonthAbbrev(int month);
QString MonthName(int month);

// A date in a classic date pattern: d dd ddd dddd, m mm mmm mmmm, y (day of year), yy yyyy,
// q, w, ww, h hh, n nn, s ss (m after h is minutes), AM/PM am/pm A/P a/p; "/" "-" "." ","
// ":" and blanks are shown as they are, as are "quoted" texts and "\x". Named patterns:
// "Short Date" (m/d/yyyy), "Medium Date" (d-mmm-yy), "Long Date" (dddd, mmmm d, yyyy),
// "General Date" (short date, and the time when there is one), "Short Time" (hh:nn),
// "Medium Time" (hh:nn AM/PM), "Long Time" (h:nn:ss AM/PM). A letter that is none of these
// makes the pattern invalid: nullopt.
std::optional<QString> FormatDateTime(const QDateTime& value, const QString& pattern);
std::optional<QString> FormatDate(const QDate& date, const QString& pattern);

} // namespace vb
