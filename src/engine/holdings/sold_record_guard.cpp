/*
 * Decides whether a change may be written to an account that a sale may have closed, and words the
 * refusal. The account-number form reads the row and hands its values to the other form, which
 * places the change against the sale. A change on either side of the sale is refused, each with
 * its own reason; an account that is no sold record gives an empty text.
 */
#include "engine/holdings/sold_record_guard.h"

#include "data/accounts/accounts_table.h"
#include "data/accounts/format_classes.h"
#include "data/core/field_readers.h"
#include "shell/calendar.h"

#include <utility>

namespace mv {
namespace {

// The fiscal year and month (1-12) a calendar date falls in, as the program's years count them.
std::pair<int, int> FiscalMonthOf(const QDate& date) {
    int month = 1;
    for (int m = 1; m <= 12; ++m)
        if (CalendarMonth(m) == date.month()) month = m;
    // A fiscal year bears the calendar year it starts in. If CalendarMonth(1) is 7 and
    // CalendarMonth(9) is 3, a day in March 2024 gives {2023, 9} and one in July 2024 gives {2024,
    // 1}.
    return {date.month() >= CalendarMonth(1) ? date.year() : date.year() - 1, month};
}

} // namespace

SaleSide SideOfCompleteSale(qint16 formatType, const QDate& sold, int year, int month, const QDate& date) {
    if (!IsSoldFt(formatType) || !sold.isValid()) return SaleSide::None;
    const std::pair<int, int> sale = FiscalMonthOf(sold);
    const std::pair<int, int> booked{year, month};
    if (booked < sale) return SaleSide::OnOrBefore;
    // Without a day the change counts from its month's start: in the sale's month, before its day.
    if (!date.isValid()) return booked == sale ? SaleSide::OnOrBefore : SaleSide::After;
    // Here the change is booked in the sale's month or later, and its day decides: for a sale on
    // 03/15, a change dated 03/15 is on or before it and one dated 03/16 is after.
    return date <= sold ? SaleSide::OnOrBefore : SaleSide::After;
}

QString CompleteSaleText(const QString& name, const QDate& sold) {
    return name.trimmed() + QStringLiteral(" was sold whole on ") + sold.toString(QStringLiteral("MM/dd/yyyy"));
}

QString SoldRecordRefusal(const QString& name, qint16 formatType, const QDate& sold, int year, int month,
                          const QDate& date, const QString& what) {
    switch (SideOfCompleteSale(formatType, sold, year, month, date)) {
    case SaleSide::None:
        return QString();
    case SaleSide::OnOrBefore:
        return CompleteSaleText(name, sold) + QStringLiteral(": a change of its ") + what +
               QStringLiteral(" on or before that sale would change what the sale sold, so nothing of it is "
                              "written (to make it, reverse the sale first)");
    case SaleSide::After:
        break;
    }
    return CompleteSaleText(name, sold) + QStringLiteral(": its record keeps what that sale sold and holds nothing "
                                                         "since, so a change of its ") +
           what + QStringLiteral(" after that sale is not written (a new holding goes into a lot account of its own)");
}

QString SoldRecordRefusal(qint32 account, int year, int month, const QDate& date, const QString& what) {
    if (account <= 0) return QString();
    // Columns 3, 10 and 12 serve below as the name, format type and date sold.
    const RowImage row = ACTSQLReadImage(account, {3, 10, 12});
    if (!row.found) return QString();
    return SoldRecordRefusal(TextOfValue(row.Value(ACTFieldName(3))), qint16(LongOfValue(row.Value(ACTFieldName(10)))),
                             FullDateOfValue(row.Value(ACTFieldName(12))), year, month, date, what);
}

} // namespace mv
