#include "engine/sold_record_guard.h"

#include "data/accounts/accounts_table.h"
#include "data/accounts/format_classes.h"
#include "data/core/field_readers.h"
#include "shell/calendar.h"

#include <cmath>

namespace mv {
namespace {

// The fiscal year and month (1-12) a calendar date falls in, as the program's years count them.
std::pair<int, int> FiscalMonthOf(const QDate& date) {
    int month = 1;
    for (int m = 1; m <= 12; ++m)
        if (CalendarMonth(m) == date.month()) month = m;
    return {date.month() >= CalendarMonth(1) ? date.year() : date.year() - 1, month};
}

} // namespace

QString ChangeBeforeCompleteSale(qint32 account, int year, int month, double qty, const QDate& date) {
    if (account <= 0 || std::abs(qty) < 1e-9) return QString();
    const RowImage row = ACTSQLReadImage(account, {3, 10, 12});
    if (!row.found) return QString();
    const qint16 ft = qint16(LongOfValue(row.Value(ACTFieldName(10))));
    if (!IsSoldFt(ft)) return QString();
    const QDate sold = FullDateOfValue(row.Value(ACTFieldName(12)));
    if (!sold.isValid()) return QString();
    const auto [saleYear, saleMonth] = FiscalMonthOf(sold);
    const bool bookedBefore = year < saleYear || (year == saleYear && month < saleMonth);
    const bool datedBefore = date.isValid() && date < sold;
    if (!bookedBefore && !datedBefore) return QString();
    return TextOfValue(row.Value(ACTFieldName(3))).trimmed() + QStringLiteral(" was sold whole on ") +
           sold.toString(QStringLiteral("MM/dd/yyyy")) +
           QStringLiteral(": a change of its shares before that sale would change what the sale sold, so "
                          "nothing of it is written (to make it, reverse the sale first)");
}

} // namespace mv
