/*
 * Turns floating-point amounts into whole cents and compares them there.
 */
#include "engine/core/money.h"

#include <cmath>

namespace mv {

qint64 RoundCents(double cents) {
    return static_cast<qint64>(std::llround(cents));
}

qint64 WholeCents(double dollars) {
    // Scale through a decimal text's precision so 0.285 (really 0.28499...) gives 29 cents.
    const double scaled = dollars * 100.0;
    // Six decimals of a cent survive: 28.499999999999996 becomes 28.5 and then 29, while 28.4999
    // stays under the half and gives 28.
    const double nudged = std::nearbyint(scaled * 1e6) / 1e6;
    return RoundCents(nudged);
}

bool SameMoney(double dollarsA, double dollarsB) {
    return WholeCents(dollarsA) == WholeCents(dollarsB);
}

bool IsZeroMoney(double dollars) {
    return WholeCents(dollars) == 0;
}

// Both sides are rounded, so 50.4 is within a limit of 50.
bool WithinLimit(double cents, double limitCents) {
    const qint64 c = RoundCents(cents);
    return (c < 0 ? -c : c) <= RoundCents(limitCents);
}

} // namespace mv
