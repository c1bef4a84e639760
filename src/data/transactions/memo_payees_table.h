#pragma once
// The MemoPayees table: the payee names of a year that transactions carry when their payee is
// not in the payee list (a transaction's Pay_No -n names memo payee n of its year).
#include "data/core/sql_exec.h"

#include <QString>

#include <functional>

namespace mv {

QString MemoPayeeFieldName(int index);
QString MemoPayeeKeyWhere(qint32 entityNo, qint32 year, qint32 number);
void MemoPayeeOpenRead();
void MemoPayeeCloseRead();
void MemoPayeeOpenWrite();
void MemoPayeeCloseWrite();

void MemoPayeeSQLRead(qint32 number, qint32 year, QString& name, RecordsetVar* rs = nullptr,
                      qint16 useRow = 0);
bool MemoPayeeSQLExist(qint32 number, qint32 year);
bool MemoPayeeSQLAdd(qint32 number, const QString& name, qint32 year);
qint32 MAXMemoPayeeNo(qint32 year);
qint32 NextMemoPayeeNo(qint32 year);
// Stores a new memo payee under the next free number of the year and returns that number
// (0 when nothing was stored). Never overwrites another user's memo payee.
qint32 MemoPayeeSQLAddNew(const QString& name, qint32 year);
// The name of memo payee |payNo| of the year; "Memo Payee" when it has none.
QString MemoPayeeName(qint32 payNo, qint32 year, RecordsetVar* rs = nullptr, qint16 useRow = 0);
// Every memo payee of the year with its name as stored, in one read of the table.
void MemoPayeeSQLReadYear(qint32 year, const std::function<void(qint32 number, const QString& name)>& each);

} // namespace mv
