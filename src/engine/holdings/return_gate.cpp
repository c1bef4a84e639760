#include "engine/holdings/return_gate.h"

#include "data/accounts/accounts_table.h"
#include "shell/numbers.h"
#include "shell/strings.h"

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

constexpr double kEps = 1e-9;

QString DateText(const QDate& d) {
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

QString Money(double cents) {
    return FormatCents(cents).trimmed();
}

} // namespace

QString ReturnStandsOnLessRefusal(const HoldingHistory& h, int year, int month, const QDate& day, double sold,
                                  double onDay, const std::vector<HoldingChange>& later) {
    if (!h.holds || !day.isValid() || onDay < kEps || sold < kEps) return QString();
    // The sale's share of its day's basis, as its day holds it.
    const double basis = h.OnDay(year, month, &later).tax;
    const double share = sold > onDay - kEps ? basis : std::round(basis * sold / onDay);
    if (share < 0.5) return QString();
    for (const HoldingChange& t : later) {
        if (!t.day.isValid() || t.day <= day) continue;
        // A sale or split between takes its own share: the unit's last check re-derives those.
        if (t.split || t.change.qty < -kEps) return QString();
        const bool returned = std::abs(t.change.qty) < kEps && t.change.tax <= -0.5;
        if (!returned) continue;
        // The return's day as the books hold it: the month's figure less its later days' trades.
        HoldingPosition end = h.At(t.year, t.month);
        for (const HoldingChange& o : later)
            if (o.year == t.year && o.month == t.month && o.day.isValid() && o.day > t.day)
                end.tax -= o.change.tax;
        const double taken = -t.change.tax, before = end.tax + taken, with = before - share;
        // Within its day's basis as booked, and beyond it with the sale.
        if (taken > before - 1.01 || taken - with <= 1.01) continue;
        return NullsToBlanks(ReadAccountRow(h.account).name).trimmed() +
               QStringLiteral(": the return of capital of ") + DateText(t.day) + QStringLiteral(" (") +
               Money(taken) + QStringLiteral("), transaction ") + QString::number(t.transNo) +
               QStringLiteral(", is booked after this change and took its share of the basis without it: ") +
               Money(taken) + QStringLiteral(" where its day's basis is now ") + Money(with) +
               QStringLiteral(
                   ". To book this change, void that return of capital in the books, book this change, "
                   "then post the return of capital again");
    }
    return QString();
}

} // namespace mv
