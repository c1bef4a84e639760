#pragma once
// The one judge of a change of a holding by day. Whatever brings the change (a sale, split or
// not, a cover, a buy, a short sale, a return of capital, a Qty typed in the chart or its undo),
// it is judged inside the unit that writes it against the holding's days: the end of the
// change's day (every trade of that day counted, in whatever order they were booked; a value
// typed for a month counts from the month's first day), then the end of every later day that
// holds a trade, every later month and year, and the Accounts row. A long holding stays at zero
// or above, and a short one at zero or below, on every one of them; the side is the holding's at
// the end of the change's day, before the change (a day holding nothing takes the change's own
// side). A change of the basis alone (a return of capital) needs shares held at the end of its
// day, and no change may leave such a later trade's day holding nothing. A change that fails is
// refused whole, naming the later trade (or month) it collides with.
//
// How a path calls it: ApplyPositionChange (the one writer) judges every PositionChange it gets
// by its `day`, `shares`/`closes` and `later`, so a path that writes through it is judged
// without more. A path that wants the answer before it writes anything (a chart edit or its undo
// asking first) calls HoldingDayRefusal(account, year, month, DayChange) inside its unit: one
// read of the holding and, where the change moves shares or the basis alone, one statement for
// the later trades.
#include "data/accounts/balances_table.h"

#include <QDate>
#include <QString>

#include <vector>

namespace mv {

// A change of a holding's shares on its day.
struct DayChange {
    QDate day;              // invalid: the month's start (a value typed for the month)
    double shares = 0;      // shares added, signs as stored (a sale out of a long holding: below zero)
    bool closes = false;    // a complete sale: the day's holding goes to zero (`shares` unused)
    bool basisOnly = false; // a trade of the basis alone (a return of capital): its day must hold shares
    // A split's: the side of the holding it scales (1 long, -1 short). It opens no position: a day
    // it leaves past zero from that side is refused even where the day ends holding nothing.
    double side = 0;
    // A trade's or a split's: a sale booked after its day took its share of the basis without it,
    // and refuses a change that would make that share another (a buy, a return of capital, a split;
    // a sale's own change keeps the basis per share).
    bool reprices = false;
    double cost = 0, basis = 0; // the cost and tax basis added in cents, signs as stored
};

// The account's trades dated after `day` (invalid: every trade of the month) booked in the
// year's month or later, in date order: one statement.
std::vector<HoldingChange> HoldingTradesAfter(qint32 account, int year, int month, const QDate& day);

// Whether the change is judged against the later trades: one that moves shares, closes the
// holding, changes its basis alone, or reprices it taking basis out (a split's fraction paid in
// cash); a day inside a month can hold what no month's end shows.
bool DayChangeNeedsTrades(const HoldingHistory& h, const DayChange& change);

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

// The last line's judgement of a holding as a unit of work left it (`after`, read once the unit
// wrote; `later`: its trades dated after the change's day, HoldingTradesAfter's): from the end
// of the change's day on, no point passed zero from the side the holding was on before the
// unit's changes of that day (`unitShares`: what they added together); a change of the basis
// alone stood on shares and left none of a later one's days without; a complete sale has
// nothing held or traded after it. "" when so.
QString HoldingLeftRefusal(const HoldingHistory& after, int year, int month, const DayChange& change,
                           double unitShares, const std::vector<HoldingChange>& later);

// For tests of the units' last check: while true, ApplyPositionChange writes a change without
// judging it by day (a fault below the ordinary checks).
bool& SkipDayJudgement();

} // namespace mv
