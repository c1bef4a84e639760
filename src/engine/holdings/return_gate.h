#pragma once
// A sale dated before a return of capital booked after its day takes its share of the basis that
// return stood on: told before anything is written, in the words of the unit's last check.
#include "data/accounts/balances_table.h"

#include <QDate>
#include <QString>

#include <vector>

namespace mv {

// Why a sale of `sold` shares on `day` out of the long holding `h` (holding `onDay` at the end of
// that day, before the sale) may not be booked: a later return of capital that took its day's
// basis within it would stand on less than it took (`later`: HoldingTradesAfter's). "" when none.
// A return that took all its day's basis (it may have booked a gain) is left to the unit's check.
QString ReturnStandsOnLessRefusal(const HoldingHistory& h, int year, int month, const QDate& day, double sold,
                                  double onDay, const std::vector<HoldingChange>& later);

} // namespace mv
