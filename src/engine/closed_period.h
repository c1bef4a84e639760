#pragma once
// The entity's closed period: months of the current year that lie in it.
namespace mv {

// True when the closed-through month (settings slot 112) is above 0 and either the current
// year is the closed-through year (slot 116) and the month is at most that month, or the
// current year lies before the closed-through year.
bool IsMonthClosed(int month);

} // namespace mv
