#pragma once
// What a lot account's own events make it, re-derived in date order. The events are the
// account's lines as the books hold them (TRNSQLShareChangesAfter's: buys, sales, splits and the
// shares their trades before them add, returns of capital, transfers in and out); a value typed
// in the chart for a month is the month's figure less the month's events, and counts from the
// month's start. Used by a unit's last check for every holding the unit touched.
#include "data/accounts/balances_table.h"
#include "data/transactions/lot_events.h"

#include <vector>

namespace mv {

// A sale of a long holding as its day makes it.
struct DerivedSale {
    size_t event = 0;                   // its index among the events
    double held = 0;                    // shares held on its day before it
    double cost = 0, tax = 0;           // the day's cost and tax basis before it (cents)
    double costShare = 0, taxShare = 0; // its share: round(basis x sold / held), all where it sells all
    bool costOk = false, taxOk = false; // the booked cost (its lot line) and tax basis (its memo) are it
};

// A split's line on a lot (its memo line: "R: before -> after shares").
struct DerivedSplit {
    size_t event = 0;
    double held = 0;     // shares held on its day before it (the day's earlier splits counted)
    bool heldOk = false; // its "before" is the day's holding (a line for a trade's own shares: not judged)
    double whole = 0;    // before x ratio
    double fraction = 0; // whole less after: paid in cash
    // The fraction's share of the cost and tax basis of the day as the split found it: its
    // opening with the day's splits and returns of capital booked before it.
    double costShare = 0, taxShare = 0;
    double tax = 0;                     // that day's tax basis (cents)
    bool costOk = false;                // its lot line took that share of the cost
};

// A return of capital (cash for a change of the basis alone, taking it down or, all of it a gain,
// not at all) as its day makes it.
struct DerivedReturn {
    size_t event = 0;
    double tax = 0; // the day's tax basis before it (cents); on no shares by then, the day's end less it
};

struct DerivedLot {
    std::vector<DerivedSale> sales;
    std::vector<DerivedSplit> splits;
    std::vector<DerivedReturn> returns;
};

// Re-derives one lot account. `h`: its rows as they stand now; `events`: its events booked from
// a month on, in the order of year, month, date and number. Each month opens at its figure less
// its events; the events then apply in date order. A sale takes its day's share of the cost and
// tax basis; the events of its own day other than sales may count before it or not (the books
// keep the order a day's trades were posted in), and the share either way is taken. A split's
// lot holds the day's shares times its ratio less the fraction paid in cash, and the fraction
// takes its share of the basis (CountsBeforeSplitOfItsDay: of the day's changes, its splits and
// returns of capital booked before it count first). Only a long holding is derived: a sale or
// split on a day that holds nothing or is short is left out. `post`: by event, the Post that booked it where known
// (a higher number a later Post; none: one Post). The books' order of a day is its statement's
// within one Post; an event of a later Post dated on a sale's day may have come before the sale,
// and that order counts it before it. An event booked in the year's start (month 0) is of its
// day in January too: a sale of that day may have come before it.
DerivedLot RederiveLot(const HoldingHistory& h, const std::vector<LotEvent>& events,
                       const std::vector<int>& post = {});

} // namespace mv
