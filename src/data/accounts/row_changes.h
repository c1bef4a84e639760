#pragma once
// A row written as a change from what was read: only the columns whose wanted value differs
// from the value read are set, and each of them must still hold its read value, so a column
// another user changed meanwhile is never written over. The values travel bound, as read, so
// a date or an amount compares exactly as stored.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace mv {

class TableModule;

// How a write of changes ended.
enum class RowWrite {
    Written,          // the changed columns were written
    Nothing,          // nothing differed from what was read: nothing was sent
    ChangedMeanwhile, // a changed column no longer holds its read value (or the row is gone): nothing written
    Failed,           // the statement failed (its box was shown)
};

struct ColumnChange {
    QString column;
    QVariant read;   // the value as read (a null QVariant for NULL)
    QVariant wanted; // the value to store
};

// Whether two values of a column are the same value (numbers as numbers, text as text, NULL only
// equal to NULL).
bool SameColumnValue(const QVariant& a, const QVariant& b);

// UPDATE table SET <changed columns> WHERE keyWhere AND each changed column equals, NULL-safe,
// its read value. keyWhere holds "?" marks for keyValues. The statement runs under the module's
// error box (errorPhrase, object).
RowWrite WriteRowChanges(TableModule& module, const QString& keyWhere, const QVariantList& keyValues,
                         const QList<ColumnChange>& changes, const QString& errorPhrase, const QString& object);

// The columns of the one row keyWhere names, as stored now (values as the driver gives them);
// false when there is no such row.
bool ReadRowValues(const QString& table, const QStringList& columns, const QString& keyWhere,
                   const QVariantList& keyValues, QVariantList& values);

} // namespace mv
