#pragma once
// The PayeeIdx table: the order in which an entity's payees are listed. Row 0 holds the
// number of payees, rows 1 to n the payees in order without gaps.
#include "data/accounts/ordered_index.h"

#include <QString>

#include <vector>

namespace mv {

// Element i holds the Pay_No at position i, element 0 the count.
using PayIdxList = std::vector<qint32>;

QString PAYIDXFieldName(int index);
QString PAYIDXKeyWhere(qint32 entityNo, qint32 position);
void PAYIDXOpenRead();
void PAYIDXCloseRead();

// Loads the whole list, checking that the positions are in order (a list that is being
// renumbered by another user is read again after 1, 2 and 3 seconds).
// Its "Continue to receive messages?" notes come again (a new run; tests).
void ResetPayIdxNotes();
void PAYIDXSQLReadAll(PayIdxList& list);
qint32 PAYIDXSQLReadPay(qint32 position);
qint32 PAYIDXSQLCount();
// The payee's position, 0 when it is not listed.
qint32 PAYIDXSQLFind(qint32 payNo);
// The same inside a unit that changes the index, after the index's lock row: on a server a
// locking read, so the position is the one stored now, not the unit's snapshot of it (a place
// decided from another rename's past lists one payee twice and another nowhere). A failure is
// thrown to the unit.
qint32 PAYIDXSQLFindLocked(qint32 payNo);
// A digest of the listed payees (their places, numbers, names and for texts), read in one
// statement with their count: a copy that kept the index and the names in memory sees another
// copy's renames and deletes by it, not only a new count.
quint64 PAYIDXSQLDigest(qint32& count);
// Inside a unit that decides places in the index: on a server the count row is locked until
// the unit ends, so two copies placing payees take turns and each reads what the other wrote
// (SQLite's write transaction holds the whole file).
void PAYIDXSQLLockCount();

// Maintenance (renumbering inside one database transaction). Adding at position 0 or less
// and deleting a payee that is not listed wait one second and change nothing.
const OrderedIndexMember& PayeeIdxMember();
IndexResult PAYIDXAdd(qint32 position, qint32 payNo);
IndexResult PAYIDXDelete(qint32 payNo);
IndexResult PAYIDXMove(qint32 oldPosition, qint32 newPosition, qint32 payNo, bool& moved);
IndexResult PAYIDXSQLInsertAt(qint32 position, qint32 payNo, qint16 shift);
IndexResult PAYIDXSQLRemove(qint32 payNo, qint16 shift);
IndexResult PAYIDXSQLMove(qint32 newPosition, qint32 payNo, qint32 oldPosition, bool& moved);

} // namespace mv
