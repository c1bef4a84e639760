/*
 * Judges whether the books hold a statement transaction whole or only in parts, by its cents and,
 * where those are zero, by the share count its grid rows add up to.
 */
#include "engine/record/shares_held.h"

#include "engine/rows/trn_grid.h"
#include "platform/vb/vb_number.h"
#include "shell/numbers.h"

#include <cmath>

namespace mv {

// Quantities add with their signs before the absolute value, so rows of 10 and -10 give 0, which
// HoldsItsShares takes as no shares to check.
double BookedUnitsOfTrn(int head, const std::vector<int>& rows) {
    if (GetTrnCell(ColRawSymbol, head).trimmed().isEmpty()) return 0;
    double shares = 0;
    for (int r : rows) {
        QString qty = GetTrnCell(ColRawQty, r).trimmed();
        qty.remove(QLatin1Char(','));
        if (!qty.isEmpty()) shares += CellLeadingNumber(qty);
    }
    return std::abs(CellLeadingNumber(
        ScaleQtyBySecType(vb::NumberText(std::abs(shares)), GetTrnCell(ColRawSecType, head).trimmed())));
}

bool HoldsItsShares(int head, const std::vector<int>& rows, qint64 cents, double held) {
    if (cents != 0) return true;
    const double whole = BookedUnitsOfTrn(head, rows);
    // Holding more than the whole passes too; a shortfall must reach the tolerance to fail.
    return whole < 1e-9 || std::abs(held) > whole - kShareTolerance;
}

bool HeldWhole(qint64 heldCents, double heldShares, qint64 cents, int head, const std::vector<int>& rows) {
    return heldCents == cents && HoldsItsShares(head, rows, cents, heldShares);
}

bool HeldInParts(const std::vector<StatementBooking>& counted, qint64 held, qint64 whole, int head,
                 const std::vector<int>& rows) {
    if (counted.size() > 1 && held != whole) return true;
    double shares = 0;
    for (const StatementBooking& r : counted)
        shares += std::abs(r.shares);
    // A nonzero whole makes HoldsItsShares true, so a lone booking with other cents is not in
    // parts.
    return !counted.empty() && held == 0 && !HoldsItsShares(head, rows, whole, shares);
}

} // namespace mv
