#pragma once
// A sold record is closed for good: the account a sale sold whole keeps what the sale sold, and
// no change of its holding (shares, cost, tax basis, a return of capital) is written into it.
#include <QDate>
#include <QString>

namespace mv {

// Where a change stands to the complete sale of an account (its format type and date sold as
// read): the account is no sold record; the change is dated on or before the sale's day, or
// booked in a month before the sale's (a change without a day counts from its month's start, so
// one of the sale's own month is on or before it); or it comes after the sale.
enum class SaleSide { None, OnOrBefore, After };
SaleSide SideOfCompleteSale(qint16 formatType, const QDate& sold, int year, int month, const QDate& date);

// "<name> was sold whole on <mm/dd/yyyy>".
QString CompleteSaleText(const QString& name, const QDate& sold);

// Read inside the caller's unit: "" when the account is no sold record; else why a change of its
// `what` ("shares", "basis", "cost", "tax basis"), booked at the month of the year and dated
// `date` (invalid: counted from the month's start), is refused, naming the sale. On or before
// the sale it would change what the sale sold; after it, the record holds nothing to change, and
// a new holding goes into a lot of its own.
QString SoldRecordRefusal(qint32 account, int year, int month, const QDate& date, const QString& what);

// The same refusal from an account already read.
QString SoldRecordRefusal(const QString& name, qint16 formatType, const QDate& sold, int year, int month,
                          const QDate& date, const QString& what);

} // namespace mv
