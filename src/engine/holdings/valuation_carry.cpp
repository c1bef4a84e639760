/*
 * Reads the holding once under an update lock, finds the date that bounds the carry, then walks
 * the later years' rows, writing each year's changed months in one go. A later valuation met on
 * the way ends the walk with success, so the Accounts row is reached only when no month stopped
 * it.
 */
#include "engine/holdings/valuation_carry.h"

#include "data/accounts/accounts_table.h"
#include "data/accounts/balances_table.h"

#include <algorithm>

namespace mv {
namespace {

// A month holding a later valuation than the reference ends the carry (no reference: any date).
bool HoldsLater(const HoldingPosition& p, const QDate& reference) {
    return p.evalDate.isValid() && (!reference.isValid() || p.evalDate > reference);
}

void Take(HoldingPosition& p, const std::optional<double>& price, const std::optional<QDate>& date) {
    if (price) p.price = *price;
    if (date) p.evalDate = *date;
}

} // namespace

bool CarryTypedValuation(qint32 account, int year, int month, std::optional<double> price,
                         std::optional<QDate> date, const QDate& cleared) {
    if (!price && !date) return true;
    month = std::clamp(month, 0, 12);
    const HoldingHistory h = BALSQLReadHolding(account, year, ReadLock::Update);
    const HoldingYear* own = h.Year(year);
    if (!h.holds || !own) return true;
    // A typed date sets the bound even when a price comes with it; an emptied one falls back to
    // `cleared`. If the bound is invalid too, the first dated month stops the carry.
    const QDate reference = !date ? own->months[size_t(month)].evalDate : date->isValid() ? *date : cleared;
    // The year's own months are only tested, not written; for month 12 there are none to test.
    for (int m = month + 1; m <= 12; ++m)
        if (HoldsLater(own->months[size_t(m)], reference)) return true;
    for (const HoldingYear& y : h.years) {
        if (y.year <= year) continue;
        ColumnValues wanted;
        bool stopped = false;
        for (int m = 0; m <= 12 && !stopped; ++m) {
            HoldingPosition p = y.months[size_t(m)];
            if (HoldsLater(p, reference)) {
                stopped = true;
                break;
            }
            Take(p, price, date);
            wanted << BALSQLPositionValues(m, p);
        }
        // Months before the stop are still written: a later date in month 3 leaves months 0 to 2
        // changed. A stop at month 0 writes nothing.
        if (!wanted.isEmpty() && !BALSQLWriteChanges(y.image, wanted).Stored()) return false;
        if (stopped) return true;
    }
    // The Accounts row is the latest year's December: it takes the valuation the carry reached.
    if (HoldsLater(h.accountRow, reference)) return true;
    const RowImage held = ACTSQLReadImage(account, {17, 18});
    if (!held.found) return false;
    QList<QPair<int, QVariant>> wanted;
    if (date) wanted.append({17, QVariant(*date)});
    if (price) wanted.append({18, QVariant(*price)});
    return ACTSQLWriteChanges(held, wanted).Stored();
}

} // namespace mv
