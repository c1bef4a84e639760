#pragma once
// The Address table: postal and contact details that payees point to. Shared by every entity
// (no entity column); the key is Address_No alone.
#include "data/core/row_image.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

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
bool ADRSQLAdd(qint32 addressNo, const AddressText& address);
// The address as stored now, read for a write in the caller's unit (the row is taken on a
// server): `address` gets elements 1 to 14 as ADRSQLRead gives them; found false when none.
RowImage ADRSQLReadForWrite(qint32 addressNo, AddressText& address);
// Stores elements 1 to 14 of `address`: only the texts that differ from `read`, each over its
// value as read (an empty text where NULL was read stands for it); an address not found when
// read is added. True when stored; false when it failed or changed since it was read.
bool ADRSQLWrite(const RowImage& read, qint32 addressNo, const AddressText& address);
// Deletes the address read (ADRSQLReadForWrite) while it holds the values read.
RowWrite ADRSQLDelete(const RowImage& read);
qint32 MAXADRNo();
// A new address under the next free number, with the caller's link step, in one database
// transaction. It only inserts: when another connection took the number meanwhile (duplicate
// key) the transaction is rolled back and run again with the next number, so no one's
// address is ever overwritten. The number stored, or 0 when nothing was (after a message).
// `lockFirst` takes the unit's lock rows (the payee the link goes to) before the number is read.
qint32 ADRSQLAddNew(const AddressText& address, const std::function<bool(qint32)>& link,
                    const std::function<void()>& lockFirst = {});
// Inside a unit that links to the address: whether it is stored now, held on a server until the
// unit ends (a delete of it waits, and then finds it used).
bool ADRSQLExistLocked(qint32 addressNo);
// Deletes the address only when no Payee row of any entity points to it and its name is still
// the one shown, both read under lock inside one transaction. Written: deleted; Nothing: a
// payee uses it; ChangedMeanwhile: deleted or renamed by another user (storedNow holds its
// name as stored now); Failed: the box was shown.
RowWrite ADRSQLDeleteUnused(qint32 addressNo, const QString& shownName);
// The columns of the List of Global Addresses in its column order (0 Address_No, 1 Name ...
// 9 Contact, 10 Phone, 13..16 Misc1..Misc4), 22 names.
QStringList ADRListColumns();
// Every address row in that column order, sorted by the list column given (ascending or
// descending). False when the query failed (after its message).
bool ADRSQLList(int sortColumn, bool descending, std::vector<QStringList>& rows);
qint32 NextADRNo();

} // namespace mv
