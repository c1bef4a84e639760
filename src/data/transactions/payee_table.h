#pragma once
// The Payee table: the payees and payors of an entity, read and written with their
// automatic-entry lines, the reservation of new payee numbers, scans in number order and the
// link from a payee to a global address.
#include "data/core/row_image.h"
#include "data/core/sql_exec.h"
#include "data/transactions/payee_lines_table.h"

#include <QString>

#include <functional>
#include <vector>

namespace mv {

QString PAYFieldName(int index);
QString PAYKeyWhere(qint32 entityNo, qint32 payNo);
void PAYOpenRead();
void PAYCloseRead();
void PAYOpenWrite();
void PAYCloseWrite();

// The payee record's fields in their order: number, name, for text, payee/payor, MD, how
// often, two fields the table does not hold (read as 0 and -1), interval, due date, set,
// lines flag, and the four line arrays.
void PAYSQLRead(qint32& payNo, QString& payName, QString& payFor, qint16& payeePayor, qint16& md,
                qint16& howOften, qint16& field7, qint16& field8, qint16& howOftenNo, qint16& dueDate,
                qint16& setNo, qint16& linesFlag, PayAEActions& actions, PayAEAccounts& accounts,
                PayAEAmounts& amounts, PayAEMemos& memos, RecordsetVar* rs = nullptr, qint16 useRow = 0);
// The payee's row and lines as read for a write over them.
struct PayeeImage {
    RowImage row;                // the Payee columns the record holds
    std::vector<RowImage> lines; // the PayeeAE rows, in Line_No order
};
// Reads the record as PAYSQLRead does (always with its lines), keeping what was read; on a
// server the row and its lines are taken with `lock` (inside the unit that writes them).
PayeeImage PAYSQLReadForWrite(qint32 payNo, QString& payName, QString& payFor, qint16& payeePayor, qint16& md,
                              qint16& howOften, qint16& howOftenNo, qint16& dueDate, qint16& setNo,
                              PayAEActions& actions, PayAEAccounts& accounts, PayAEAmounts& amounts,
                              PayAEMemos& memos, ReadLock lock = ReadLock::Update);
// Writes the fields and lines that differ from `read`, each over its value as read: a field
// or line another user changed meanwhile is not written over (ChangedMeanwhile, nothing of
// the row written); nothing differs, nothing is sent.
RowWrite PAYSQLUpdate(const PayeeImage& read, const QString& payName, const QString& payFor, qint16 payeePayor,
                      qint16 md, qint16 howOften, qint16 howOftenNo, qint16 dueDate, qint16 setNo,
                      const PayAEActions& actions, const PayAEAccounts& accounts, const PayAEAmounts& amounts,
                      const PayAEMemos& memos);
bool PAYSQLExist(qint32 payNo);
bool PAYSQLAdd(qint32 payNo, const QString& payName, const QString& payFor, qint16 payeePayor, qint16 md,
               qint16 howOften, qint16 field7, qint16 field8, qint16 howOftenNo, qint16 dueDate, qint16 setNo,
               qint16 linesFlag, const PayAEActions& actions, const PayAEAccounts& accounts,
               const PayAEAmounts& amounts, const PayAEMemos& memos);
qint32 MAXPAYNo();
// Reserves a payee number: the one passed when it is free, else the entity's largest plus
// one (or the next free one above). The row holds the number, name and for text. 0 when the
// user gave up; nothing is stored then.
void PAYSQLAddNew(qint32& payNo, const QString& payName, const QString& payFor);

void PAYSQLRangeOpen(RecordsetVar& rs, qint16& found);
void PAYSQLRangeRead(RecordsetVar& rs, qint32& payNo, QString& payName, QString& payFor, qint16& payeePayor,
                     qint16& md, qint16& howOften, qint16& howOftenNo, qint16& dueDate, qint16& setNo,
                     qint16& found);
void PAYSQLRangeClose(RecordsetVar& rs);

// The payee's address link set to `addressNo` over the link as read (0: none), which the caller
// read in its unit; a link another user changed since comes back as ChangedMeanwhile.
RowWrite PAYSQLUpdateAddressNo(qint32 payNo, qint32 readAddressNo, qint32 addressNo);
// The address number the payee of the current entity is linked to as stored now (0: none).
// False when there is no such payee; a failure is thrown (read inside the unit that writes).
bool PAYSQLReadAddressNo(qint32 payNo, qint32& addressNo);
// Lists (element 0 the count, 1 to count the rows) the entity's payees with an address.
void PAYSQLReadAddressed(std::vector<qint32>& addressList, std::vector<qint32>& payeeList);
qint32 PAYSQLCountForAddress(qint32 addressNo);
// Lists the payees of every entity that use the address.
void PAYSQLListForAddress(qint32 addressNo, std::vector<qint16>& entityList, std::vector<qint32>& payeeList);
// The payee's stored name ("" when there is no such payee) and whether the payee index lists
// it, read in one statement of the current entity. False when the statement failed.
bool PAYSQLReadListed(qint32 payNo, QString& payName, bool& listed);
// The same inside a unit of work that books on the payee: on a server the payee's row is locked
// until the unit ends and its name read as last committed, so a retirement that came first is
// seen and one that comes later waits (SQLite's write transaction holds the whole file). On a
// server a failure is thrown (a busy database is the caller's to wait for).
bool PAYSQLReadListedLocked(qint32 payNo, QString& payName, bool& listed);
void PAYSQLReadNameInEntity(qint32 payNo, qint16 entityNo, QString& payName, QString& payFor);
// Every payee of the entity with its name and for text, in one read of the table.
void PAYSQLReadAllNames(qint16 entityNo,
                        const std::function<void(qint32 payNo, const QString& payName, const QString& payFor)>& each);

} // namespace mv
