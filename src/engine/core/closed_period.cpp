/*
 * Tells whether a month of CurYear is closed; without a closed-through month, even earlier years
 * stay open.
 */
#include "engine/core/closed_period.h"

#include "shell/globals.h"

namespace mv {

bool IsMonthClosed(int month) {
    const int closedMonth = SysSettings[112];
    const int closedYear = SysSettings[116];
    if (closedMonth <= 0) return false;
    if (CurYear == closedYear) return month <= closedMonth;
    return CurYear < closedYear;
}

} // namespace mv
