#pragma once
// Typed readers of the current row's fields, and the literal builders every SQL text is
// made with. Readers turn no row, empty text, NULL and the placeholder dates into one empty
// value per type and report a failed read in a box.
#include "data/core/sql_exec.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

namespace mv {

QString SQLGetText(const QString& field, RecordsetVar& rs);
double SQLGetDouble(const QString& field, RecordsetVar& rs);
qint32 SQLGetLong(const QString& field, RecordsetVar& rs);
// 0 when the column holds no date or one on or before 1900-01-01.
qint16 SQLGetPackedDate(const QString& field, RecordsetVar& rs);
// The stored calendar date itself; invalid when the column holds no date (as above). Records
// keep it beside the packed date so that a date outside the packed years is written back
// as it was read.
QDate SQLGetFullDate(const QString& field, RecordsetVar& rs);
// A date serial (days since 1899-12-30 with the time as fraction); 0 is the zero date.
double SQLGetDate(const QString& field, RecordsetVar& rs);
// The value itself; NULL gives the 16-bit integer 0.
QVariant SQLGetValue(const QString& field, RecordsetVar& rs);
// The value as text; NULL gives "".
QString SQLGetNumberText(const QString& field, RecordsetVar& rs);

// The readers' conversions of a value fetched otherwise (a row read as it streams): the values
// SQLGetText, SQLGetDouble, SQLGetLong and SQLGetFullDate give for it; a value that is no number
// throws db::DbError as they would report it.
QString TextOfValue(const QVariant& v);
double DoubleOfValue(const QVariant& v);
qint32 LongOfValue(const QVariant& v);
QDate FullDateOfValue(const QVariant& v);

// Whole numbers as the program converts them (halves to the even number). A value that does
// not fit raises the overflow error, which a step's trap reports like any failed read.
qint32 LongOrOverflow(double value);
qint16 IntOrOverflow(double value);

// Literals.
QString SQLQuote(const QString& text);                          // 'O''Neil'
QString SQLSetText(const QString& column, const QString& text); // col=NULL for ""
QString SQLQuoteInt(qint16 value);
QString SQLQuoteLong(qint32 value);
// "." as decimal separator whatever the locale.
QString SQLQuoteDouble(double value);
QString BoolDigit(int value);
QString SQLQuoteBool(int value);
bool IsTrueText(const QString& text);
// yyyy-mm-dd of a date serial.
QString SQLDateText(double serial);
// yyyy-mm-dd of a packed date, "1801-01-01" for 0 or an invalid one. The full year of the
// packed date is kept (2030 to 2079 stay in their century).
QString SQLPackedDateText(qint16 packed);
// The same, but the full date read with the record is written while the packed date still is
// the one it was read as: a record read and written back unchanged keeps every date.
QString SQLPackedDateTextKeeping(qint16 packed, const QDate& stored);
// For records that hold only the packed date: a stored date outside the packed years is
// remembered under the record's key (table, key values, column) when it is read, and written
// back by SQLPackedDateTextFor while the record's packed date is still the one read.
void RememberStoredDate(const QString& key, qint16 packed, const QDate& stored);
QString SQLPackedDateTextFor(const QString& key, qint16 packed);
// SQLGetPackedDate that remembers the stored date under the record's key (made only when needed).
qint16 SQLGetPackedDateKeeping(const QString& field, RecordsetVar& rs, const std::function<QString()>& key);
// True while some date is remembered (a reader then tells every read, so a stale one is dropped).
bool AnyStoredDates();

} // namespace mv
