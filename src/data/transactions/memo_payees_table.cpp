/*
 * Reads, adds and numbers the payee names kept per entity and year. Statements are built as text
 * from the column names and run through one shared TableModule, with the entity taken from
 * CurEntityNo and the year from the caller. A lookup copies the name out of the module's recordset
 * before closing it, while the walk over a year uses a recordset of its own. A new payee's number
 * starts from the year's highest plus one.
 */
#include "data/transactions/memo_payees_table.h"

#include "data/core/row_image.h"

#include "data/core/field_readers.h"
#include "data/core/table_module.h"
#include "data/transactions/table_helpers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"
#include "shell/strings.h"

#include <cstdlib>

namespace mv {

namespace {
const QString kTable = QStringLiteral("MemoPayees");
// The null entry makes the indexes start at 1. Statements name columns by these indexes, so moving
// an entry would send values to another column.
const char* const kColumns[] = {nullptr, "Entity_No", "Memo_Pay_No", "Yr", "Memo_Pay_Name"};

TableModule& Module() {
    static TableModule module(kTable, MemoPayeeFieldName);
    return module;
}

QString ForMemoPayee(qint32 number) {
    return QStringLiteral("for memo payee:") + vb::Str(number);
}

// Values stand in the order of the columns: entity, number, year, name. Entity and year pass
// through qint16 and must fit it. Trimming comes before the cut, so blanks at the front take up no
// width.
QString MemoPayeeInsertText(qint32 number, const QString& name, qint32 year) {
    return InsertText(
        kTable, {MemoPayeeFieldName(1), MemoPayeeFieldName(2), MemoPayeeFieldName(3), MemoPayeeFieldName(4)},
        {SQLQuoteInt(static_cast<qint16>(CurEntityNo)), SQLQuoteLong(number),
         SQLQuoteInt(static_cast<qint16>(year)), SQLQuote(name.trimmed().left(255))}); // the column's width
}
} // namespace

QString MemoPayeeFieldName(int index) {
    return ColumnName(kColumns, index, QStringLiteral(" for MemoPayeeFieldName$()"));
}

// Numbers run per year, so a number alone does not name a payee; the year must come with it.
QString MemoPayeeKeyWhere(qint32 entityNo, qint32 year, qint32 number) {
    return KeyWhere(
        {{MemoPayeeFieldName(1), entityNo}, {MemoPayeeFieldName(3), year}, {MemoPayeeFieldName(2), number}});
}

void MemoPayeeOpenRead() {
    Module().OpenRead();
}
void MemoPayeeCloseRead() {
    Module().CloseRead();
}
void MemoPayeeOpenWrite() {
    Module().OpenWrite();
}
void MemoPayeeCloseWrite() {
    Module().CloseWrite();
}

// The messages do not stop the read: the query still runs with the values given. The recordset and
// row arguments are unnamed and unused.
void MemoPayeeSQLRead(qint32 number, qint32 year, QString& name, RecordsetVar*, qint16) {
    if (year < 1)
        vb::MsgBox(QStringLiteral("Invalid ITrnYear=") + vb::Str(year) +
                       QStringLiteral(" in MemoPayeeSQLRead for Memo Payee#") + vb::Str(number),
                   vb::vbOKOnly);
    TableModule& m = Module();
    m.OpenRead();
    if (number < 0) vb::MsgBox(QStringLiteral("Memo Payee <0") + vb::Str(number), vb::vbOKOnly);
    m.Query(SelectText(QStringLiteral("*"), kTable, MemoPayeeKeyWhere(CurEntityNo, year, number)));
    name = SQLGetText(MemoPayeeFieldName(4), m.Rs());
    m.CloseRead();
}

bool MemoPayeeSQLExist(qint32 number, qint32 year) {
    const QString sql =
        SelectText(MemoPayeeFieldName(2), kTable, MemoPayeeKeyWhere(CurEntityNo, year, number));
    if (number < 0) vb::MsgBox(QStringLiteral("MemoPayeeNo < 0:") + vb::Str(number), vb::vbOKOnly);
    return Module().Exists(sql, QStringLiteral("SQL Record Exist Error"), ForMemoPayee(number));
}

// Stores under the number given, without looking whether it is taken; MemoPayeeSQLAddNew is the
// call that finds one.
bool MemoPayeeSQLAdd(qint32 number, const QString& name, qint32 year) {
    TableModule& m = Module();
    return m.WriteStep([&] { return m.Query(MemoPayeeInsertText(number, name, year)); },
                       QStringLiteral("SQL Add Error"), ForMemoPayee(number));
}

qint32 MAXMemoPayeeNo(qint32 year) {
    if (year <= 0)
        vb::MsgBox(QStringLiteral("Invalid ITrnYear=") + vb::Str(year) + QStringLiteral(" in MAXMemoPayeeNo"),
                   vb::vbOKOnly);
    return Module().Aggregate(
        SelectText(QStringLiteral("MAX(") + MemoPayeeFieldName(2) + QStringLiteral(") "), kTable,
                   KeyWhere({{MemoPayeeFieldName(1), CurEntityNo}, {MemoPayeeFieldName(3), year}})),
        QStringLiteral("SQL MAXMemoPayeeNo Error"),
        ForEntityRows(QStringLiteral("MemoPayee"), QStringLiteral("for Year:") + vb::Str(year)));
}

// A highest number of 12 gives 13; gaps below it are not filled. Nothing is reserved, so another
// user may store 13 first.
qint32 NextMemoPayeeNo(qint32 year) {
    return MAXMemoPayeeNo(year) + 1;
}

// The insert text is built from the number handed to the lambda, so it matches the number being
// tried, not the one first proposed.
qint32 MemoPayeeSQLAddNew(const QString& name, qint32 year) {
    return trn::InsertWithNextNumber(
        NextMemoPayeeNo(year), [&](qint32 number) { return MemoPayeeInsertText(number, name, year); },
        [](const QString& sql) { return Module().Write(sql); });
}

void MemoPayeeSQLReadYear(qint32 year, const std::function<void(qint32 number, const QString& name)>& each) {
    RecordsetVar rs;
    bool found = false;
    Module().RangeOpen(rs,
                       SelectText(MemoPayeeFieldName(2) + QStringLiteral(", ") + MemoPayeeFieldName(4), kTable,
                                  QStringLiteral("Entity_No = ") + QString::number(CurEntityNo) +
                                      QStringLiteral(" AND Yr = ") + QString::number(year)),
                       found, QStringLiteral("SQL Memo Payee Names Error"));
    // No rows and a failed opening look alike to the caller: `each` is not called. The statement
    // has no ORDER BY, so the rows come in no set order.
    if (found && rs && rs->IsOpen())
        for (; !rs->Eof(); rs->MoveNext())
            each(SQLGetLong(MemoPayeeFieldName(2), rs), SQLGetText(MemoPayeeFieldName(4), rs));
    CloseTableRS(kTable, rs);
}

// The sign is dropped, so -5 and 5 both read memo payee 5.
QString MemoPayeeName(qint32 payNo, qint32 year, RecordsetVar* rs, qint16 useRow) {
    QString name;
    MemoPayeeSQLRead(std::abs(payNo), year, name, rs, useRow);
    return name.isEmpty() ? QStringLiteral("Memo Payee") : name;
}

} // namespace mv
