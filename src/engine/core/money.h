#pragma once
// Money compared as whole cents: two amounts are equal when they round to the same number
// of cents, so sums built up in floating point never miss an equal amount by a fraction.
#include <QtGlobal>

namespace mv {

// Dollars as whole cents, halves away from zero.
qint64 WholeCents(double dollars);
// An amount already in cents rounded to a whole cent, halves away from zero.
qint64 RoundCents(double cents);
bool SameMoney(double dollarsA, double dollarsB);
bool IsZeroMoney(double dollars);
// True when |cents| does not exceed the limit (both in cents), compared in whole cents.
bool WithinLimit(double cents, double limitCents);

} // namespace mv
