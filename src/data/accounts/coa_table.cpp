/*
 * Reads headings of the COA table for the entity in CurEntityNo, singly or as an ordered scan, and
 * changes single columns. A plain read opens the table module, queries, copies the fields and
 * closes; a scan runs on the caller's recordset from open, through reads until found is 0, to
 * close. An update rests on an image taken with GRPSQLReadImage in the same unit, and the write is
 * checked against the values in it.
 */
#include "data/accounts/coa_table.h"

#include "data/core/field_readers.h"
#include "data/core/row_image.h"
#include "data/core/table_module.h"
#include "platform/vb/vb_runtime.h"
#include "platform/vb/vb_text.h"
#include "shell/globals.h"

namespace mv {

namespace {

const QString kTable = QStringLiteral("COA");

TableModule& Module() {
    static TableModule module(kTable, GRPFieldName);
    return module;
}

ColumnValues KeyOf(qint32 groupNo) {
    return {{GRPFieldName(7), qint64(CurEntityNo)}, {GRPFieldName(1), qint64(groupNo)}};
}

// One column set to a text (none: NULL), over its value in the caller's image (read inside the
// unit that writes, where the caller compared it with what it showed). An image without the
// column rests on nothing and writes nothing. No row: nothing to set.
bool UpdateOne(const QString& column, const QString& text, const RowImage& read) {
    // Tested before found, so an image without the column gives false even when the heading has no
    // row.
    if (!read.Has(column)) return false;
    if (!read.found) return true;
    return WriteChangedColumns(read, {{column, text.isEmpty() ? QVariant() : QVariant(text)}}).Stored();
}

} // namespace

QString GRPFieldName(int index) {
    // Callers pass these positions as numbers, so a new column goes at the end; moving one would
    // redirect reads and updates.
    static const char* const names[] = {nullptr,       "Group_No", "Group_Name", "Account_Code",
                                        "Format_Type", "Tax_Code", "Group_Type", "Entity_No"};
    return ColumnName(names, index, QStringLiteral(" for GRPFieldName$()"));
}

QString GRPKeyWhere(long entity, qint32 groupNo) {
    return KeyWhere({{GRPFieldName(7), entity}, {GRPFieldName(1), groupNo}});
}

void GRPOpenRead() {
    Module().OpenRead();
}
void GRPCloseRead() {
    Module().CloseRead();
}
void GRPOpenWrite() {
    Module().OpenWrite();
}
void GRPCloseWrite() {
    Module().CloseWrite();
}

void GRPSQLRead(qint32 groupNo, GroupRec& rec) {
    GRPOpenRead();
    Module().Query(SelectText(QStringLiteral("*"), kTable, GRPKeyWhere(CurEntityNo, groupNo)));
    GRPSQLReadRow(Module().Rs(), rec);
    GRPCloseRead();
}

// Since found is tested apart from the value, 0 means either no heading or a stored 0; callers
// cannot tell which.
qint16 GRPSQLReadFormatType(qint32 groupNo) {
    const RowImage read = ReadRowImage(kTable, KeyOf(groupNo), {GRPFieldName(4)}, ReadLock::Share);
    return read.found ? qint16(read.Value(GRPFieldName(4)).toInt()) : qint16(0);
}

void GRPSQLReadByCode(qint32& accountCode, GroupRec& rec) {
    GRPOpenRead();
    Module().Query(SelectText(QStringLiteral("*"), kTable,
                              QStringLiteral("Entity_No = ") + QString::number(CurEntityNo) +
                                  QStringLiteral(" AND Account_Code = ") + QString::number(accountCode)));
    GRPSQLReadRow(Module().Rs(), rec);
    accountCode = rec.Account_Code;
    // GRPSQLReadRow leaves Group_No alone, so it is taken here, while the recordset is still open.
    rec.Group_No = SQLGetLong(GRPFieldName(1), Module().Rs());
    GRPCloseRead();
}

void GRPSQLReadRow(RecordsetVar& rs, GroupRec& rec) {
    rec.Group_Name = SQLGetText(GRPFieldName(2), rs);
    rec.Account_Code = SQLGetLong(GRPFieldName(3), rs);
    rec.Group_Type = static_cast<qint16>(SQLGetLong(GRPFieldName(6), rs));
    rec.Format_Type = static_cast<qint16>(SQLGetLong(GRPFieldName(4), rs));
    rec.Tax_Code = static_cast<qint16>(SQLGetLong(GRPFieldName(5), rs));
}

// The indexes must include the column to be changed, such as 2 for GRPSQLUpdateName, or the update
// returns false.
RowImage GRPSQLReadImage(qint32 groupNo, const QList<int>& indexes) {
    QStringList columns;
    for (int i : indexes)
        columns << GRPFieldName(i);
    return ReadRowImage(kTable, KeyOf(groupNo), columns, ReadLock::Update);
}

bool GRPSQLUpdateName(const QString& name, const RowImage& read) {
    return UpdateOne(GRPFieldName(2), vb::Trim(name), read);
}

bool GRPSQLUpdateFormatType(qint16 formatType, const RowImage& read) {
    // The number's text is never empty, so 0 goes to the column as "0" and not as NULL.
    return UpdateOne(GRPFieldName(4), QString::number(formatType), read);
}

bool GRPSQLUpdateTaxCode(qint16 taxCode, const RowImage& read) {
    return UpdateOne(GRPFieldName(5), QString::number(taxCode), read);
}

void GRPSQLRangeOpen(RecordsetVar& rs, short& found) {
    Module().RangeOpen(rs,
                       SelectText(QStringLiteral("*"), kTable,
                                  QStringLiteral("Entity_No = ") + QString::number(CurEntityNo)) +
                           QStringLiteral(" ORDER BY Group_No"),
                       found, QStringLiteral("SQL Group Range Exist Error"));
}

void GRPSQLRangeRead(RecordsetVar& rs, GroupRec& rec, short& found) {
    if (!Module().RangeAtRow(rs, found)) return;
    rec.Group_No = SQLGetLong(GRPFieldName(1), rs);
    GRPSQLReadRow(rs, rec);
    // Moves on only after the fields are copied. found therefore speaks of the row just read, and
    // the end shows on the call after the last row.
    Module().RangeAdvance(rs);
}

void GRPSQLRangeClose(RecordsetVar& rs) {
    Module().RangeClose(rs);
}

// With three headings visit runs three times and the fourth read clears found; with none the loop
// is not entered and the range is still closed.
void ForEachGroupRow(const std::function<void(GroupRec&)>& visit) {
    RecordsetVar rs;
    short found = 0;
    GRPSQLRangeOpen(rs, found);
    while (found) {
        GroupRec rec;
        GRPSQLRangeRead(rs, rec, found);
        // Past the last row nothing was read.
        if (!found) break;
        visit(rec);
    }
    GRPSQLRangeClose(rs);
}

} // namespace mv
