#pragma once
// The Memos table: the investment memo of a suite transaction (the holding side of a
// purchase, type 7, or a sale, type 14). Tax bases cross this module in whole cents; the date
// as a date serial.
#include "data/core/sql_exec.h"

#include <QString>

namespace mv {

QString MEMFieldName(int index);
QString MEMKeyWhere(qint32 entityNo, qint32 year, qint32 memoNo);
void MEMOpenRead();
void MEMCloseRead();
void MEMOpenWrite();
void MEMCloseWrite();

bool MEMSQLExist(qint32 year, qint32 memoNo);
qint32 MAXMEMNo(qint32 year);

// Its "Continue to receive messages?" notes come again (a new run; tests).
void ResetMemoTypeNotes();
void MEMInvTransSQLRead(qint32 memoNo, double& invDate, qint32& memoPtr, qint16& memoType, QString& memo,
                        double& taxBasis, QString& symbol, double& qty, RecordsetVar* rs = nullptr,
                        qint16 useRow = 0);
void MEMInvTransSQLReadwithYear(qint32 year, qint32 memoNo, double& invDate, qint32& memoPtr,
                                qint16& memoType, QString& memo, double& taxBasis, QString& symbol,
                                double& qty, RecordsetVar* rs = nullptr, qint16 useRow = 0);
bool MEMInvTransSQLWrite(qint32 memoNo, double invDate, qint32 memoPtr, qint16 memoType, const QString& memo,
                         double taxBasis, const QString& symbol, double qty);
bool MEMInvTransSQLWritewithYear(qint32 year, qint32 memoNo, double invDate, qint32 memoPtr, qint16 memoType,
                                 const QString& memo, double taxBasis, const QString& symbol, double qty);
bool MEMSQLAdd(qint32 year, qint32 memoNo, double invDate, qint32 memoPtr, qint16 memoType,
               const QString& memo, double taxBasis, const QString& symbol, double qty);
bool MEMSQLUpdate(qint32 year, qint32 memoNo, double invDate, qint32 memoPtr, qint16 memoType,
                  const QString& memo, double taxBasis, const QString& symbol, double qty);

// Stores a new memo under the next free number of the year (the year's largest plus one, or
// the next one up when another user took it meanwhile) and returns that number; 0 when the
// row could not be stored. Never overwrites a memo.
qint32 MEMSQLAddNew(qint32 year, double invDate, qint32 memoPtr, qint16 memoType, const QString& memo,
                    double taxBasis, const QString& symbol, double qty);

// The tax basis (cents) of a "Tax Basis <amount>" memo text, or of a bare amount; 0 otherwise.
double TaxBasisFromMemo(const QString& text);
// Type 7: the text; type 14: "Tax Basis " and the amount as "#,##0.00"; otherwise "".
QString TaxBasisMemoText(qint16 memoType, const QString& text, double taxBasis);

} // namespace mv
