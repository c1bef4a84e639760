/*
 * Turns what the books hold of a review row's statement transaction into figures and sentences for
 * the windows. BookedAlreadyOfRow takes cents and shares from BookedOfStatementTrn, converts the
 * cents to currency units and works out how much falls on the row itself; PostBoxBookedAlready
 * words that result as a refusal or a note. RowOfPartBooked asks BookedOfStatementTrn directly.
 * Nothing is kept here between calls.
 */
#include "engine/record/booked_notes.h"

#include "engine/record/booked_rows.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_grid.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

QString MoneyText(double amount) {
    return QLocale(QLocale::English).toString(amount, 'f', 2);
}

QString SharesText(double shares) {
    return QLocale(QLocale::English).toString(shares, 'f', QLocale::FloatingPointShortest);
}

// Unsigned whole cents; rounding removes the binary error of the product, so that 0.29 counts as
// 29.
double RowCents(int row) {
    return std::round(std::abs(TrnCellNumber(ColDeposit, row) - TrnCellNumber(ColCharge, row)) * 100);
}

double RowShares(int row) {
    return std::abs(TrnCellNumber(ColQty, row));
}

} // namespace

RowBookedAlready BookedAlreadyOfRow(int row, bool possibleParts) {
    RowBookedAlready out;
    if (row < 1 || row > ReviewGrid().DataRowCnt()) return out;
    const BookedOfTrn held = BookedOfStatementTrn(row, possibleParts);
    out.amount = double(held.cents) / 100;
    out.shares = held.shares;
    out.wholeAmount = double(held.wholeCents) / 100;
    out.wholeShares = held.wholeShares;
    out.refusal = held.refusal;
    out.by = held.by;
    const double cents = RowCents(row), shares = RowShares(row);
    // The bracket is what the other rows account for. With 100.00 whole, a row of 60.00 and 50.00
    // held, the others cover 40.00, so 10.00 falls on this row. A posted or matched row comes back
    // with zeros held, and the test for held cents above 0 then keeps its own amount from being
    // reported.
    const double beyondCents = double(held.cents) - (double(held.wholeCents) - cents);
    const double beyondShares = held.shares - (held.wholeShares - shares);
    // What is held is the row's as the books hold it, beyond the row's amount too (a split of
    // both signs): the row's rest is then against it. A part held against the transaction's
    // direction is the row's whole.
    if (held.cents > 0 && beyondCents > 0.5) out.rowAmount = beyondCents / 100;
    if (held.cents < 0) out.rowAmount = double(held.cents) / 100;
    if (held.shares > 1e-9 && beyondShares > 1e-9) out.rowShares = std::min(beyondShares, shares);
    return out;
}

QString BookedAlreadyText(double amount, double shares) {
    QString text = MoneyText(amount);
    if (shares > 1e-9) text += QStringLiteral(" (") + SharesText(shares) + QStringLiteral(" shares)");
    return text;
}

PostBoxBooked PostBoxBookedAlready(int row) {
    PostBoxBooked out;
    const RowBookedAlready booked = BookedAlreadyOfRow(row);
    if (!booked.Any()) return out;
    const QString held = BookedAlreadyText(booked.amount, booked.shares);
    if (!booked.refusal.isEmpty()) {
        out.refusal = booked.refusal + QLatin1Char('.');
    } else if (booked.rowShares > 0) {
        // Shares decide here even without a refusal from posting: any that fall on this row mean
        // its full quantity no longer fits.
        out.refusal = QStringLiteral("its statement transaction of ") +
                      BookedAlreadyText(booked.wholeAmount, booked.wholeShares) +
                      QStringLiteral(" is in the books for ") + held +
                      QStringLiteral(" already, and this row would book more than the rest.");
    } else {
        out.note = held + QStringLiteral(" of its statement transaction of ") +
                   BookedAlreadyText(booked.wholeAmount, booked.wholeShares) +
                   QStringLiteral(" is in the books already.");
    }
    return out;
}

// Amount and shares must both reach the whole, so 100.00 of 100.00 with 30 of 40 shares is false.
// Without the test for anything held, a 0.00 transaction without shares would count as booked,
// since 0 reaches 0.
bool RowOfPartBooked(int row) {
    if (row < 1 || row > ReviewGrid().DataRowCnt()) return false;
    const BookedOfTrn held = BookedOfStatementTrn(row, true);
    if (!held.refusal.isEmpty()) return true;
    const bool any = held.cents != 0 || held.shares > 1e-9;
    return any && held.cents >= held.wholeCents && held.shares >= held.wholeShares - 1e-9;
}

} // namespace mv
