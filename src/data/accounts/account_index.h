#pragma once
// The chart order of the accounts: the AccountIdx table (one row per position per entity,
// position 0 holding the count) and its copy in memory, ActIdxList. This is the reading side
// of the table module: column map, key clause, the read of one position, the count, the
// position of an account, and the loader with its order check.
#include "data/core/sql_exec.h"

#include <QString>

#include <vector>

namespace mv {

// The account index in memory: element 0 the count n, elements 1 to n the account numbers
// in chart order. Empty until first loaded. The loader grows it to n + 1 elements when it is
// smaller and never shrinks it, so elements beyond the count keep what they held.
using ActIdxArray = std::vector<qint32>;
extern ActIdxArray ActIdxList;

// The key by which every account-name comparison orders and matches names: the name in
// capitals, then blank-padded or cut to 255 characters. Capitalising comes first, since a
// capital form may be longer than the name ("Straße" gives "STRASSE").
QString ActNameKey(const QString& name);

// The table's name and its columns.
inline constexpr const char* kAccountIdxTable = "AccountIdx";
QString ACTIDXFieldName(int index); // 1 Entity_No, 2 Account_No, 3 Index_No; else a box and ""
// "Entity_No = <entity> AND Index_No = <position>"
QString ACTIDXKeyWhere(long entity, qint32 position);

// The module's read recordset, opened and closed around each read.
void ACTIDXOpenRead();
void ACTIDXCloseRead();
RecordsetVar& ACTIDXReadRs();

// Account_No of the row at the position of the current entity (0 when there is none);
// position 0 gives the count.
void ACTIDXSQLReadAcct(qint32 position, qint32& account);
qint32 ACTIDXSQLCount();
// The position (above 0) of the account, 0 when it is not in the index.
qint32 ACTIDXSQLFind(qint32 account);

// Fills `list` from the table in position order. Rows out of order make it load again after
// 1, 2 and 3 seconds, then ask whether to keep being told (ActIdxStopMsgs). When the table
// holds fewer rows than its count, the list keeps only the rows read (element 0 becomes
// their number). With wantClone, `clone` (when given) receives a clone of the query's rows.
void ACTIDXSQLReadAll(ActIdxArray& list, RecordsetVar* clone = nullptr, bool wantClone = false);
// ACTIDXSQLReadAll into the program-wide ActIdxList.
void LoadActIdx();

// The stored index in position order with each account's name key (ActNameKey of the name as
// stored), read in one statement: element i for position i, element 0 unused. Units that place
// a name or look one up read it here, never from ActIdxList.
struct NamedActIdx {
    std::vector<qint32> accounts{0};
    std::vector<QString> keys{QString()};
    qint32 Count() const { return qint32(accounts.size()) - 1; }
    // The position of the account, 0 when it is not listed.
    qint32 PositionOf(qint32 account) const;
};
NamedActIdx ACTIDXSQLReadNamed();
// The place a name takes in the index, the account `except` (when listed) left out: the
// position right after every other entry whose key sorts before it. `heldBy` receives the
// other account whose name has the same key (0 when none).
qint32 ACTIDXPlaceOfName(const NamedActIdx& index, const QString& name, qint32 except, qint32& heldBy);
// The place a new account's name takes in the index as stored now (ACTIDXPlaceOfName over
// ACTIDXSQLReadNamed): read inside the unit that adds it, after any change another user made
// since a window read the list.
qint32 ACTIDXSQLPlaceOfNewName(const QString& name, qint32& heldBy);

// A digest of the stored index: the numbers in position order and their names as stored, so
// a cache notices another user's rename or a delete followed by an add, not only a new count.
quint64 ACTIDXSQLDigest();
// The digest read right after ActIdxList was last loaded (0 before the first load).
quint64 ActIdxLoadedDigest();
// True when the stored index is no longer the one ActIdxList was loaded from (its count or
// its digest differs).
bool ActIdxListStale();

// Set once the user no longer wants the loader's out-of-order message; kept for the run.
bool ActIdxStopMsgs();
void SetActIdxStopMsgs(bool stop);

// The highest account number among elements 1 to count of ActIdxList, at least 1 (1 when
// the list is not loaded).
void GetMaxActNoinIdx(qint32& maxNo);
qint32 MaxActNoinIdx();

// The number a new account is created under: the lowest from 2 up that ActIdxList does not
// hold. ActIdxList is read again first when the stored index reports another count (another
// user added or removed an account). In test mode, an index whose highest number is below
// the count of live accounts is reported (it wants rebuilding); the search goes on.
void FirstFreeActNo(qint32& accountNo);

} // namespace mv
