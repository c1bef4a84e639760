#pragma once
// The maintenance side of the AccountIdx table: inserting an account at a position, removing
// it and moving it, each renumbering the rows behind the change inside one database
// transaction. Each call tells whether it changed the table; ActIdxList is the caller's to
// bring in step, and only then.
#include "data/accounts/ordered_index.h"

namespace mv {

// A position of 0 or less waits 1 second and does nothing.
IndexResult ACTIDXAdd(qint32 position, qint32 account);
// An account not in the index waits 1 second and does nothing.
IndexResult ACTIDXDelete(qint32 account);
// `moved` is set by the position check: true when the account no longer stood at
// oldPosition (nothing is written then).
IndexResult ACTIDXMove(qint32 oldPosition, qint32 newPosition, qint32 account, bool& moved);

IndexResult ACTIDXSQLInsertAt(qint32 position, qint32 account, qint16 shift);
IndexResult ACTIDXSQLRemove(qint32 account, qint16 shift);
IndexResult ACTIDXSQLMove(qint32 newPosition, qint32 account, qint32 oldPosition, bool& moved);

// What the maintenance knows of this table.
const OrderedIndexMember& AccountIdxMember();

} // namespace mv
