#pragma once
// A change of a holding dated before the sale that sold it whole.
#include <QDate>
#include <QString>

namespace mv {

// Read inside the caller's unit: empty when a change of `qty` shares booked at the month of the
// year (and dated `date`, when it has one) leaves the account's complete sale as it was; else
// why it is refused, naming the account and the sale's date. A sale that sold the whole holding
// made the account its sold record, which holds what the sale sold: shares added or taken
// before it would change what it sold, so such a change is refused whole rather than written
// into the record.
QString ChangeBeforeCompleteSale(qint32 account, int year, int month, double qty, const QDate& date);

} // namespace mv
