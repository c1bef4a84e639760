/*
 * Decides whether the transaction now under a recorded booking's number is still that booking.
 * NumberNowOf gives the verdict from the record's then and now values and the payee and account of
 * the review row; ClaimsItsNumber and AddChangedSince act on it, and NumberInDoubtText words the
 * undecided ones. Throughout, a payee or account of 0 means unknown and cannot count as a match or
 * as a difference.
 */
#include "engine/record/number_given_again.h"

#include "engine/rows/statement_trn_key.h"
#include "engine/rows/trn_grid.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"

#include <QLocale>
#include <QStringList>

#include <cstdlib>

namespace mv {

// The typed marks are column numbers joined by dots. They are split and compared whole, so column
// 1 is not found inside 12.
qint32 KnownAccountOfRow(int head) {
    const QString typed = ReviewRowTyped(head);
    if (typed == kTypedUnknown) return 0;
    const QStringList cols = typed.split(QLatin1Char('.'));
    if (cols.contains(QString::number(ColPayee)) || cols.contains(QString::number(ColAccount)) ||
        cols.contains(QString::number(ColActNo)))
        return 0;
    return static_cast<qint32>(vb::RoundHalfEven(TrnCellNumber(ColActNo, head)));
}

// The tests run in order, and one agreeing name is enough for Booking. Take a record of 100.00 on
// 01/05 with both names known and differing: now 80.00 on 02/10 it is Another, but still 100.00 on
// 02/10 it is InDoubt. Amounts are compared without their sign, so a flipped sign alone is no
// change.
NumberNow NumberNowOf(const StatementBooking& r, qint32 rowPayee, qint32 rowAccount) {
    // The table read it already where the record keeps the booking's payee and account.
    if (r.lookKept) return NumberNow::Booking;
    // The payee or the account the row gives kept: the booking changed.
    if ((rowPayee > 0 && r.nowPayNo == rowPayee) || (rowAccount > 0 && r.nowAccountNo == rowAccount))
        return NumberNow::Booking;
    // Of another day and amount too, to another payee and account than the row gives: another
    // transaction. (Booked to a payee typed at the Post, the booking re-dated or re-amounted alone
    // reads so; it is asked about.)
    if (rowPayee > 0 && rowAccount > 0 && r.nowDate != r.date && std::llabs(r.nowCents) != std::llabs(r.cents))
        return NumberNow::Another;
    return NumberNow::InDoubt;
}

// Both day and amount must differ; a change in just one of them leaves the number with its
// booking.
bool NumberMayBeGivenAgain(const StatementBooking& r) {
    return !r.lookKept && !r.held && r.inJournal && r.nowDate != r.date && std::llabs(r.nowCents) != std::llabs(r.cents);
}

// One agreeing name, or one unknown, keeps the void as the booking's own; both must be known and
// differ to reject it. A record that is not voided gives false.
bool VoidedAsBooked(const StatementBooking& r, qint32 rowPayee, qint32 rowAccount) {
    if (!r.voided || r.lookKept) return r.voided;
    return !(rowPayee > 0 && rowAccount > 0 && r.nowPayNo != rowPayee && r.nowAccountNo != rowAccount);
}

// InDoubt still claims the number; it is given up when the verdict is Another.
bool ClaimsItsNumber(const StatementBooking& r, qint32 rowPayee, qint32 rowAccount) {
    return !NumberMayBeGivenAgain(r) || NumberNowOf(r, rowPayee, rowAccount) != NumberNow::Another;
}

void AddChangedSince(const StatementBooking& r, qint32 rowPayee, qint32 rowAccount,
                     std::vector<StatementBooking>& changed, std::vector<StatementBooking>& inDoubt) {
    const NumberNow now = NumberNowOf(r, rowPayee, rowAccount);
    if (now == NumberNow::Booking) changed.push_back(r);
    if (now == NumberNow::InDoubt) inDoubt.push_back(r);
}

// Amounts show without sign, so -12345 cents reads "123.45", and the year is named when it is not
// the current one. The closing words switch between singular and plural by the number of bookings.
QString NumberInDoubtText(const std::vector<StatementBooking>& inDoubt) {
    const auto money = [](qint64 cents) {
        return QLocale(QLocale::English).toString(double(std::llabs(cents)) / 100.0, 'f', 2);
    };
    const auto day = [](const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); };
    QStringList said;
    for (const StatementBooking& r : inDoubt)
        said << QStringLiteral("transaction ") + QString::number(r.transNo) +
                    (r.year != CurYear ? QStringLiteral(" in the books of ") + QString::number(r.year) : QString()) +
                    QStringLiteral(", booked for ") + money(r.cents) + QStringLiteral(" on ") + day(r.date) +
                    QStringLiteral(" for this statement transaction, is now of ") + day(r.nowDate) +
                    QStringLiteral(" for ") + money(r.nowCents);
    const bool one = inDoubt.size() == 1;
    return said.join(QStringLiteral(", ")) +
           QStringLiteral("; the record keeps no payee or account to tell whether ") +
           (one ? QStringLiteral("it is that booking") : QStringLiteral("they are those bookings")) +
           QStringLiteral(" changed since or another transaction given ") +
           (one ? QStringLiteral("its number") : QStringLiteral("their numbers")) +
           QStringLiteral(" after a delete: a tick asks before the row is posted");
}

} // namespace mv
