#pragma once
// Notes of statement transactions found in the books while the rows were read or matched, kept
// for the status bar and the Split boxes. They rest on the review grid alone, so that both the
// matching and the windows' notes can use them.
#include <QString>

#include <cstddef>

namespace mv {

// Forget the notes below. A matching found statement transactions held whole by bookings of
// another year's books, which no row of this year's existing grid stands for: their rows were
// left unticked, and the status bar names each booking and its year once the statement is shown.
void ForgetBookedInAnotherYear();
void NoteBookedInAnotherYear(int row, const QString& bookings);
// Rows left unticked as the books hold their statement transaction otherwise than this
// statement gives it (a newer statement's amount, or a booking to void): why, told the same way.
void NoteNotTicked(int row, const QString& why);
// That note taken back (the row judged again).
void ForgetNotTicked(int row, const QString& why);
// The status text ("" when no row was noted since the last Forget).
QString InBooksNotTickedText();

// Split Transaction on a row whose statement transaction was found booked since the existing grid
// was read: why, as the Post's box of refused rows would say it (noted by that check), and the
// box that tells the split is not made. `matched`: its rows are shown matched now.
void NoteBookedSinceReadReason(const QString& reason);
QString NotSplitText(bool sale, bool matched);

// How a refusal for what the books hold of a statement transaction ends: what is left to book
// (`left` "" when nothing is) and how. Where every share of a trade is booked, the rest of its
// amount holds no shares that a new split could take.
QString RestLeftToBookText(const QString& left, size_t bookings, bool everyShareBooked);
// What the books holding parts of a trade that trade every share of it call for (the words
// after "if so, "): the rest of its amount by hand; or, past its shares, nothing more of it
// until those bookings are corrected or voided.
QString EveryShareBookedText(double wholeShares, double partShares, bool severalBookings);
// After what the books hold of a trade's shares, short of a row's: the rest needs a new split;
// or, past its shares, nothing more of it until those bookings are corrected or voided.
QString SharesHeldRestText(double wholeShares, double heldShares, bool severalBookings);

} // namespace mv
