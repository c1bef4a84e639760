#pragma once
// The Address table: postal and contact details that payees point to. Shared by every entity
// (no entity column); the key is Address_No alone.
#include <QString>
#include <QStringList>

namespace mv {

// An address travels as texts indexed like ADRFieldName: elements 1 (Name) to 14 (Misc4).
using AddressText = QStringList;

QString ADRFieldName(int index);
void ADROpenRead();
void ADRCloseRead();
void ADROpenWrite();
void ADRCloseWrite();

bool ADRTableExists();
// Fills elements 1 to 14 and gives the number of rows found (0 or 1); the array is left as
// it was when there is no row or no Address table.
int ADRSQLRead(qint32 addressNo, AddressText& address);
bool ADRSQLExist(qint32 addressNo);
// Each tells whether its statement ran.
bool ADRSQLWrite(qint32 addressNo, const AddressText& address);
bool ADRSQLAdd(qint32 addressNo, const AddressText& address);
bool ADRSQLUpdate(qint32 addressNo, const AddressText& address);
bool ADRSQLDelete(qint32 addressNo);
qint32 MAXADRNo();
qint32 NextADRNo();

} // namespace mv
