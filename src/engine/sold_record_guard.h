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

// The same for a cost or tax basis typed for the month of the year (cents, signs as stored):
// the sold record holds the basis the sale sold, so a change of it before the sale is refused
// whole too.
QString BasisChangeBeforeCompleteSale(qint32 account, int year, int month, double cost, double tax);

// The same from an account already read (its name, format type and date sold): empty when the
// change leaves its complete sale as it was, else the sale, "<name> was sold whole on <date>".
QString CompleteSaleChanged(const QString& name, qint16 formatType, const QDate& sold, int year, int month,
                            double qty, const QDate& date);

} // namespace mv
