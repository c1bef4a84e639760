#pragma once
// The entity's fiscal calendar: month tables in fiscal order (month 1 is the first month of
// the fiscal year) and the conversions to calendar months and year labels.
#include <QString>

#include <array>

namespace mv {

// The calendar text: twelve three-letter month names in fiscal order, then a year.
extern QString FiscalMonths;
// Twelve full month names of 12 characters each, in fiscal order.
extern QString MonthNames;
// Days of fiscal month k (element 0 is 0; February always 28) and their running sums.
extern std::array<int, 13> DaysInMonth;
extern std::array<int, 13> CumDays;

inline const char* const kDefaultCalendar = "JanFebMarAprMayJunJulAugSepOctNovDec1999";

// Sets the calendar text to the default and DaysInMonth to calendar order (start-up).
void ResetCalendar();
void BuildMonthNames(QString& names);
void RotateMonths(std::array<int, 13>& table, int shift);
void BuildCumDays();
int CalendarMonth(int fiscalMonth);
QString FiscalYearLabel(const QString& calendar);
int MonthAccelPos(const QString& caption);

// True for a calendar text this program can use: twelve month abbreviations in order from
// any starting month, followed by a four-digit year.
bool IsValidCalendar(const QString& calendar);
// Turns the tables to the entity's calendar (steps of the start-up entity read). A text that
// is not a valid calendar keeps the default calendar and says so; false then.
bool ApplyEntityCalendar(const QString& calendar);

} // namespace mv
