#pragma once
// The one judge of a change of a holding by day. Whatever brings the change (a sale, split or
// not, a cover, a buy, a short sale, a Qty typed in the chart), it is judged inside the unit
// that writes it against the holding's days: the holding on the change's day (its month's
// figure less the month's trades dated after that day; a value typed for a month counts from
// the month's start), then every trade after it one by one, every later month and year, and the
// Accounts row. A long holding stays at zero or above, and a short one at zero or below, on
// every one of them; the side is the holding's on the change's day, before the change (a day
// holding nothing takes the change's own side). A change that fails is refused whole, naming
// the later trade (or month) it collides with.
//
// How a path calls it: ApplyPositionChange (the one writer) judges every PositionChange it gets
// by its `day`, `shares`/`closes` and `later`, so a path that writes through it is judged
// without more. A path that wants the answer before it writes anything (a return of capital, a
// chart edit asking first) calls HoldingDayRefusal(account, year, month, DayChange) inside its
// unit: one read of the holding and, where the change can cross zero, one statement for the
// later trades.
#include "data/accounts/balances_table.h"

#include <QDate>
#include <QString>

#include <vector>

namespace mv {

// A change of a holding's shares on its day.
struct DayChange {
    QDate day;           // invalid: the month's start (a value typed for the month)
    double shares = 0;   // shares added, signs as stored (a sale out of a long holding: below zero)
    bool closes = false; // a complete sale: the day's holding goes to zero (`shares` unused)
};

// The account's trades dated after `day` (invalid: every trade of the month) booked in the
// year's month or later, in date order: one statement.
std::vector<HoldingChange> HoldingTradesAfter(qint32 account, int year, int month, const QDate& day);

// Whether judging `shares` added at the month needs the later trades: a buy into a holding that
// is nowhere short from the month before on cannot take any day past zero.
bool DayChangeNeedsTrades(const HoldingHistory& h, int year, int month, double shares);

// Why the change may not be made to the holding `h` (read in the unit) at the year's month,
// given the trades after its day (`later`, HoldingTradesAfter's); "" when it may.
QString HoldingDayRefusal(const HoldingHistory& h, int year, int month, const DayChange& change,
                          const std::vector<HoldingChange>& later);

// The same, reading the holding and (where needed) the later trades in the caller's unit.
QString HoldingDayRefusal(qint32 account, int year, int month, const DayChange& change);

// A sale of more than its day holds is the holding's complete sale only when nothing is held or
// traded after the day: what is (naming the first later trade or month that holds shares); ""
// when nothing is.
QString HeldAfterDayRefusal(const HoldingHistory& h, int year, int month, const QDate& day,
                            const std::vector<HoldingChange>& later);

} // namespace mv
