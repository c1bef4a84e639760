#pragma once
// The COAIdx table: the order of an entity's chart of accounts, headings and accounts
// together, one row per position; row 0 holds the number of entries in Account_Code. Reads
// by position, writes of one entry, tax code and report section changes, the count, an
// account's position and tax code, the loader into COAIdxArrays with its order check, and
// the insert, remove and move that renumber the chart inside one database transaction.
#include "data/accounts/ordered_index.h"
#include "data/core/row_image.h"

#include <QString>

#include <vector>

namespace mv {

// The chart order in memory: parallel arrays indexed by position; element 0 is row 0, so
// Account_Code[0] is the number of entries n. The loader grows them to n + 1 elements and
// never shrinks them: readers take n from Account_Code[0].
struct COAIdxArrays {
    std::vector<qint32> Account_Code;
    std::vector<qint16> Group_Type;
    std::vector<qint16> Tax_Code;
    std::vector<qint16> Pass;
    std::vector<qint32> Group_No;
};

// One row's values besides its key.
struct COAIdxEntry {
    qint32 Account_Code = 0; // chart number (the count in row 0)
    qint16 Group_Type = 0;   // 1 to 3 headings, 4 and above accounts
    qint16 Tax_Code = 0;
    qint16 Pass = 0;     // report section
    qint32 Group_No = 0; // COA Group_No of a heading, Account_No of an account
};

// 1 Entity_No, 2 Index_No, 3 Account_Code, 4 Tax_Code, 5 Group_Type, 6 Pass, 7 Group_No;
// any other index shows a box and gives "".
QString GRPIDXFieldName(int index);
// "Entity_No = <entity> AND Index_No = <position>"
QString GRPIDXKeyWhere(long entity, qint32 position);

void GRPIDXOpenRead();
void GRPIDXCloseRead();
void GRPIDXOpenWrite();
void GRPIDXCloseWrite();

// Loads the chart order of the current entity. Positions out of order make it load again
// after 1, 2 and 3 seconds, then ask whether to keep being told (kept for the run).
void GRPIDXSQLReadAll(std::vector<qint32>& accountCode, std::vector<qint16>& pass,
                      std::vector<qint32>& groupNo, std::vector<qint16>& taxCode,
                      std::vector<qint16>& groupType);
void GRPIDXSQLReadAll(COAIdxArrays& arrays);
// Set once the user no longer wants the loader's out-of-order message.
// Its "Continue to receive messages?" notes come again (a new run; tests).
void ResetGRPIDXNotes();
bool GRPIDXStopMsgs();

// The row at the position; all 0 when it is missing.
void GRPIDXSQLRead(qint32 position, COAIdxEntry& entry);
bool GRPIDXSQLExist(qint32 position);
// Update when the row exists, else insert; true when the statement ran.
bool GRPIDXSQLWrite(qint32 position, const COAIdxEntry& entry);
bool GRPIDXSQLAdd(qint32 position, const COAIdxEntry& entry);
bool GRPIDXSQLUpdate(qint32 position, const COAIdxEntry& entry);
bool GRPIDXSQLUpdateTaxCode(qint32 position, qint16 taxCode);
bool GRPIDXSQLUpdateTaxCodeRange(qint32 first, qint32 last, qint16 taxCode);
bool GRPIDXSQLUpdateSection(qint32 position, qint16 section);
bool GRPIDXSQLUpdateSectionRange(qint32 first, qint32 last, qint16 section);
// The number of entries (Account_Code of row 0), and whether it differs from `count`.
qint32 GRPIDXSQLCount();
bool GRPIDXCountChanged(qint32 count);
// The position of the account's entry (Group_Type 4 and above), 0 when there is none. A busy
// database is retried after 1, 2 and 3 seconds, then gives 0 without a box.
qint32 GRPIDXSQLFind(qint32 accountNo);
// The tax code of the account's entry, 0 when there is none.
qint16 GRPIDXSQLReadTaxCode(qint32 accountNo);

// The rows from `first` to `last` in one read (rows[i] is position first + i; a missing row
// reads all 0). False when any row is missing.
bool GRPIDXSQLReadRange(qint32 first, qint32 last, std::vector<COAIdxEntry>& rows);
// Writes the row at the position as a change from `read` (the row as read in this unit): only
// the columns whose value in `wanted` differs are set, each only where it still holds its read
// value.
RowWrite GRPIDXSQLUpdateChanged(qint32 position, const COAIdxEntry& read, const COAIdxEntry& wanted);
// A digest of the chart as stored: every row (place, entry, type, code, tax code, section)
// with the name of its account or heading, in one read; 0 before the books are open or when
// the read fails.
quint64 GRPIDXSQLDigest();

// Maintenance. Each tells whether it changed the table; the caller brings its arrays in step
// only then. Positions are not checked against the count: 1 to count + 1 for an insert,
// 1 to count for a move.
// A position of 0 or less waits 1 second and does nothing.
IndexResult GRPIDXAdd(qint32 position, qint32 accountCode, qint16 groupType, qint16 taxCode, qint16 pass,
                      qint32 groupNo);
// An account without an entry waits 1 second and does nothing.
IndexResult GRPIDXDelete(qint32 groupNo);
IndexResult GRPIDXMove(qint32 oldPosition, qint32 newPosition, qint32 accountCode, qint16 groupType,
                       qint16 taxCode, qint16 pass, qint32 groupNo, bool& moved);
IndexResult GRPIDXSQLInsertAt(qint32 position, qint32 accountCode, qint16 groupType, qint16 taxCode,
                              qint16 pass, qint32 groupNo, qint16 shift);
IndexResult GRPIDXSQLRemove(qint32 groupNo, qint16 shift);
IndexResult GRPIDXSQLMove(qint32 newPosition, qint32 accountCode, qint16 groupType, qint16 taxCode,
                          qint16 pass, qint32 groupNo, qint32 oldPosition, bool& moved);
// What the maintenance knows of this table.
const OrderedIndexMember& COAIdxMember();

} // namespace mv
