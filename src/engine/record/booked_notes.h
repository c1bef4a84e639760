#pragma once
// What the windows tell of a statement transaction the books hold in part already: Split Sell
// shares out only the rest, and a Post? box says what is booked (or why it cannot be ticked).
// This is the one place outside posting that asks what the books hold.
#include "engine/record/in_books_notes.h"

#include <QString>

#include <cmath>

namespace mv {

struct RowBookedAlready {
    // What the books hold of the row's statement transaction (an amount against its direction
    // is below 0).
    double amount = 0, shares = 0;
    // The statement transaction whole, as its rows give it.
    double wholeAmount = 0, wholeShares = 0;
    // The part of what is booked that falls on this row: beyond what the statement
    // transaction's other rows leave for it.
    double rowAmount = 0, rowShares = 0;
    // Why the row may not be posted for what is held, as a Post would refuse it ("" when not).
    QString refusal;
    // The bookings that hold it, in words ("as transaction 7"; "" when none is named).
    QString by;
    bool Any() const { return std::abs(amount) >= 0.005 || shares > 1e-9; }
};
// Read now, outside a posting run (amounts in currency units, shares unsigned). `possibleParts`
// counts too the bookings a Post would ask about as parts (a split is made around them; a
// Post? box leaves them to the Post's question).
RowBookedAlready BookedAlreadyOfRow(int row, bool possibleParts = false);

// "2,396.00 (40 shares)", or the amount alone when no shares are booked.
QString BookedAlreadyText(double amount, double shares);

// The Post? box of a row its user ticks: the refusal when what is booked with the row added
// would pass its statement transaction's amount or shares (the box is then unticked); else a
// note of what is booked already ("" when nothing is).
struct PostBoxBooked {
    QString note;
    QString refusal;
};
PostBoxBooked PostBoxBookedAlready(int row);

// Whether the review row stands for what the books hold of its statement transaction already (a
// split around a booked part leaves such a row): the books hold the whole, or a Post of the row
// would be refused for what they hold. Bookings a Post would ask about as parts count too.
bool RowOfPartBooked(int row);

} // namespace mv
