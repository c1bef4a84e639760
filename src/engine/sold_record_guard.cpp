/*
 * Decides whether a change to a holding comes before the sale that sold it whole, and words the
 * refusal. The two checks by account number read the account through CompleteSaleOfAccount, which
 * hands its fields to CompleteSaleChanged for the comparison. An empty text means no objection.
 */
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
    // A fiscal year bears the calendar year it begins in. If it begins in October, 11/2023 is
    // month 2 of 2023 and 03/2024 is month 6 of 2023.
    int month = 1;
    for (int m = 1; m <= 12; ++m)
        if (CalendarMonth(m) == date.month()) month = m;
    return {date.month() >= CalendarMonth(1) ? date.year() : date.year() - 1, month};
}

// The sale a change of the account (booked at the month of the year, dated `date` when it has
// one) comes before, read in the caller's unit; empty when none.
QString CompleteSaleOfAccount(qint32 account, int year, int month, const QDate& date) {
    if (account <= 0) return QString();
    const RowImage row = ACTSQLReadImage(account, {3, 10, 12});
    if (!row.found) return QString();
    // The quantity 1 only gets past the zero test: both callers have already ruled out an empty
    // change, and the size is not used otherwise.
    return CompleteSaleChanged(TextOfValue(row.Value(ACTFieldName(3))),
                               qint16(LongOfValue(row.Value(ACTFieldName(10)))),
                               FullDateOfValue(row.Value(ACTFieldName(12))), year, month, 1, date);
}

QString Refusal(const QString& sale, const QString& what) {
    if (sale.isEmpty()) return QString();
    return sale + QStringLiteral(": a change of its ") + what +
           QStringLiteral(" before that sale would change what the sale sold, so nothing of it is written (to "
                          "make it, reverse the sale first)");
}

} // namespace

QString CompleteSaleChanged(const QString& name, qint16 formatType, const QDate& sold, int year, int month,
                            double qty, const QDate& date) {
    if (std::abs(qty) < 1e-9 || !IsSoldFt(formatType) || !sold.isValid()) return QString();
    const auto [saleYear, saleMonth] = FiscalMonthOf(sold);
    // Either test is enough. For a sale on 06/15, a change booked in the same month but dated
    // 06/10 is caught by its date; an undated one in that month passes.
    const bool bookedBefore = year < saleYear || (year == saleYear && month < saleMonth);
    const bool datedBefore = date.isValid() && date < sold;
    if (!bookedBefore && !datedBefore) return QString();
    return name.trimmed() + QStringLiteral(" was sold whole on ") + sold.toString(QStringLiteral("MM/dd/yyyy"));
}

QString ChangeBeforeCompleteSale(qint32 account, int year, int month, double qty, const QDate& date) {
    if (std::abs(qty) < 1e-9) return QString();
    return Refusal(CompleteSaleOfAccount(account, year, month, date), QStringLiteral("shares"));
}

QString BasisChangeBeforeCompleteSale(qint32 account, int year, int month, double cost, double tax) {
    if (std::abs(cost) < 1e-9 && std::abs(tax) < 1e-9) return QString();
    // A typed basis has no date, so only its month counts. When cost and tax basis both change,
    // the text names the cost.
    return Refusal(CompleteSaleOfAccount(account, year, month, QDate()),
                   std::abs(cost) >= 1e-9 ? QStringLiteral("cost") : QStringLiteral("tax basis"));
}

} // namespace mv
