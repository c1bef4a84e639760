#pragma once
// The Transactions table: one suite transaction per row (entity, year, number), with its
// month, journal, check number, payee, date, status, amount, account, first distribution line
// and investment memo. Amounts cross this module in whole cents, dates as packed dates.
#include "data/core/sql_exec.h"

#include <QDate>
#include <QList>
#include <QString>

namespace mv {

// "XVC*O*T*R*E*P*F*": the letter of status s is character s + 1.
inline constexpr const char* kTrnStatusLetters = "XVC*O*T*R*E*P*F*";
QString TrnStatusLetter(qint16 status);

QString TRNFieldName(int index);
QString TRNKeyWhere(qint32 entityNo, qint32 year, qint32 transNo);
void TRNOpenRead();
void TRNCloseRead();
void TRNOpenWrite();
void TRNCloseWrite();

// Reads one row of CurYear by its key (or, with useRow -1 and a recordset, from a copy of
// the caller's recordset at its current row). A missing row reads as zeros, letter "X".
void TRNSQLRead(qint32& transNo, qint32& journalNo, qint16& transDate, qint32& checkNo, qint32& payNo,
                qint16& mth, qint16& status, QString& statusLetter, qint32& disNo, qint32& accountNo,
                double& amount, qint32& invMemoNo, RecordsetVar* rs = nullptr, qint16 useRow = 0);
void TRNSQLReadwithYear(qint32 year, qint32& transNo, qint32& journalNo, qint16& transDate, qint32& checkNo,
                        qint32& payNo, qint16& mth, qint16& status, QString& statusLetter, qint32& disNo,
                        qint32& accountNo, double& amount, qint32& invMemoNo, RecordsetVar* rs = nullptr,
                        qint16 useRow = 0);
bool TRNSQLExist(qint32 year, qint32 transNo);
// Everything the books hold for these transactions of the year, as one text: their rows,
// their distribution and memo lines, their memo payees and investment memos, every column.
// Taken inside a unit of work before its commit and again after a commit whose answer was
// lost, equal texts say the books hold this unit's own work: the numbers alone cannot, as
// another poster takes the same numbers once the unit was undone. Asked straight of the
// database: a failure throws db::DbError and is never taken for an answer.
QString TRNSQLUnitText(qint32 year, const QList<qint32>& transNos);

// Writes one row (update when it exists, else insert). Transaction number 0 is never
// written: it is what a failed reservation gives. True when the row was stored.
bool TRNSQLWrite(qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo, qint32 payNo, qint16 mth,
                 qint16 status, const QString& statusLetter, qint32 disNo, qint32 accountNo, double amount,
                 qint32 invMemoNo);
bool TRNSQLWritewithYear(qint32 year, qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo,
                         qint32 payNo, qint16 mth, qint16 status, const QString& statusLetter, qint32 disNo,
                         qint32 accountNo, double amount, qint32 invMemoNo);
bool TRNSQLAdd(qint32 year, qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo, qint32 payNo,
               qint16 mth, qint16 status, qint32 disNo, qint32 accountNo, double amount, qint32 invMemoNo);
bool TRNSQLUpdate(qint32 year, qint32 transNo, qint32 journalNo, qint16 transDate, qint32 checkNo,
                  qint32 payNo, qint16 mth, qint16 status, qint32 disNo, qint32 accountNo, double amount,
                  qint32 invMemoNo);

qint32 MAXTRNNo();
// Reserves the next number of the year by storing a row that holds only the key; 0 (and
// nothing stored) when the user gives up. Without `storeRow` nothing is stored: see
// ReserveNextTransNo.
void TRNSQLAddNew(qint32 year, qint32& transNo, bool storeRow = true);
qint32 GetNextTransNo();
// The next number for a transaction the caller writes whole (TRNSQLWrite) later in the same
// database transaction: no row is stored for it now, and the write adds the row with one
// insert instead of an insert of the key and an update. The number holds while the caller's
// enclosing transaction does (it holds the write lock, or the posting lock on a server).
// Outside an enclosing transaction it is GetNextTransNo.
qint32 ReserveNextTransNo();

// Scans on the caller's recordset.
void TRNSQLMonthRangeOpen(qint16 firstMonth, qint16 lastMonth, qint32 journalNo, qint32 payNo,
                          RecordsetVar& rs, bool& found);
void TRNSQLPayeeRangeOpen(qint32 journalNo, qint32 payNo, RecordsetVar& rs, bool& found);
void TRNSQLRangeQuery(qint16 firstMonth, qint16 lastMonth, qint32 year, qint32 journalNo, qint32 payNo,
                      int orderColumn1, int orderColumn2, RecordsetVar& rs, bool& found);
void TRNSQLRangeNext(RecordsetVar& rs, qint32& transNo, qint32& journalNo, qint16& transDate, qint32& checkNo,
                     qint32& payNo, qint16& mth, qint16& status, QString& statusLetter, qint32& disNo,
                     qint32& accountNo, double& amount, qint32& invMemoNo, bool& found);
void TRNSQLRangeRead(RecordsetVar& rs, qint16& year, qint32& transNo, qint32& journalNo, qint16& transDate,
                     qint32& checkNo, qint32& payNo, qint16& mth, qint16& status, QString& statusLetter,
                     qint32& disNo, qint32& accountNo, double& amount, qint32& invMemoNo, bool& found);
void TRNSQLRangeClose(RecordsetVar& rs);

// A journal's transactions of the current year, months 1 to 12, in brief: how many there are,
// the highest number and a sum over every row's values that moves when a row is added, removed
// or changed; the same for the rows numbered up to `upToTransNo`. One aggregate query, so a
// reader can tell whether what it read earlier still stands without reading it again.
struct TrnJournalDigest {
    qint64 count = 0;
    qint64 maxTransNo = 0;
    qint64 sum = 0;
    qint64 countUpTo = 0;
    qint64 sumUpTo = 0;
};
TrnJournalDigest TRNSQLJournalDigest(qint32 journalNo, qint32 upToTransNo);
// The journal's transactions of the current year, months 1 to 12, numbered above
// `afterTransNo`, in number order (read with TRNSQLRangeNext).
void TRNSQLJournalAfterOpen(qint32 journalNo, qint32 afterTransNo, RecordsetVar& rs, bool& found);

// The journal's transactions of the current year, months 1 to 12, dated from `from` to `to`
// (both included), in number order (read with TRNSQLRangeNext).
void TRNSQLJournalDatedOpen(qint32 journalNo, const QDate& from, const QDate& to, RecordsetVar& rs, bool& found);

// One transaction of the current year as the books hold it now, read inside the caller's unit
// of work and kept from other writers until the unit ends (a server's row lock; the file
// database's unit holds its write lock from its start). False when the books hold no such row.
struct TrnHeld {
    qint32 journalNo = 0;
    qint16 transDate = 0; // packed
    qint32 checkNo = 0;
    qint16 status = 0;
    double amount = 0; // cents
};
bool TRNSQLReadHeld(qint32 transNo, TrnHeld& held);
// Writes the status of a transaction of the current year that still holds `fromStatus`, and
// nothing else; never adds a row. True when a row was changed.
bool TRNSQLChangeStatus(qint32 transNo, qint16 fromStatus, qint16 toStatus);

qint32 TRNSQLCountForAct(qint32 accountNo);
void ACTUseCount(qint32 accountNo, qint32& count);
bool TRNSQLReplacePayee(qint32 oldPayNo, qint32 newPayNo);

} // namespace mv
