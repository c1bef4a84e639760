#pragma once
// The COA table: the headings of an entity's chart of accounts (classes, groups and
// categories), read one at a time or as an ordered scan, with three columns that the chart
// window changes. Rows are never added or deleted here; their order is the COAIdx table.
#include "data/core/row_image.h"
#include "data/core/sql_exec.h"

#include <QList>
#include <QString>

#include <functional>

namespace mv {

// One heading as the reads return it.
struct GroupRec {
    qint32 Group_No = 0;
    QString Group_Name;
    qint32 Account_Code = 0;
    qint16 Group_Type = 0;
    qint16 Format_Type = 0;
    qint16 Tax_Code = 0;
};

// 1 Group_No, 2 Group_Name, 3 Account_Code, 4 Format_Type, 5 Tax_Code, 6 Group_Type,
// 7 Entity_No; any other index shows a box and gives "".
QString GRPFieldName(int index);
// "Entity_No = <entity> AND Group_No = <group>"
QString GRPKeyWhere(long entity, qint32 groupNo);

void GRPOpenRead();
void GRPCloseRead();
void GRPOpenWrite();
void GRPCloseWrite();

// The heading's Account_Code, Group_Name, Group_Type, Format_Type and Tax_Code (empty and 0
// when it has no row). rec.Group_No is not touched. Failures of its own steps go to the
// caller as db::DbError.
void GRPSQLRead(qint32 groupNo, GroupRec& rec);
// The heading's Format_Type as stored, held (a locking read on MariaDB) until the unit that
// reads it ends: the accounts that unit makes or moves under the heading take it. 0 when there
// is no such heading.
qint16 GRPSQLReadFormatType(qint32 groupNo);
// The heading with that chart number (the first the database returns when several share
// it): its fields and Group_No; accountCode receives the row's code (0 when there is none).
void GRPSQLReadByCode(qint32& accountCode, GroupRec& rec);
// The current row's Group_Name, Account_Code, Group_Type, Format_Type and Tax_Code.
void GRPSQLReadRow(RecordsetVar& rs, GroupRec& rec);

// The columns (by index) of the heading's row as stored now, read for a write that rests on
// them (on a server the row is held until the unit ends).
RowImage GRPSQLReadImage(qint32 groupNo, const QList<int>& indexes);
// One-column updates of the heading `read` holds, over the column's value in it: true when
// stored (the same value: nothing sent; no row: nothing to set); false when another user
// changed it since, the image does not hold the column, or the statement failed. The name is
// trimmed, and a name of blanks only is stored as NULL.
bool GRPSQLUpdateName(const QString& name, const RowImage& read);
bool GRPSQLUpdateFormatType(qint16 formatType, const RowImage& read);
bool GRPSQLUpdateTaxCode(qint16 taxCode, const RowImage& read);

// Every heading of the current entity in ascending Group_No, on the caller's recordset.
// found is -1 while there is a row to read, else 0.
void GRPSQLRangeOpen(RecordsetVar& rs, short& found);
void GRPSQLRangeRead(RecordsetVar& rs, GroupRec& rec, short& found);
void GRPSQLRangeClose(RecordsetVar& rs);
// Reads the entity's headings in turn, each handed to visit; the range is closed after the
// last row.
void ForEachGroupRow(const std::function<void(GroupRec&)>& visit);

} // namespace mv
