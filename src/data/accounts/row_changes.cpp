/*
 * Turns pairs of read and wanted values into one guarded UPDATE, and reads a row's columns for
 * callers that need them. SameColumnValue drops the pairs that agree; each pair left gives one
 * assignment and one condition on the old value. The database thus checks and writes in a single
 * statement, and the count of rows it touched tells a write from a conflict.
 */
#include "data/accounts/row_changes.h"

#include "data/core/sql_connection.h"
#include "data/core/table_module.h"

#include <QSqlQuery>

#include <cmath>

namespace mv {

namespace {

bool IsNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A plain "=" with NULL on either side is not true, so a column read as NULL would never match its
// own row.
QString NullSafeEqual() {
    return SQLConn().GetEngine() == db::Engine::SQLite ? QStringLiteral(" IS ") : QStringLiteral(" <=> ");
}

} // namespace

bool SameColumnValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    // One numeric side is enough to try numbers, so the text "5.0" equals the number 5; if either
    // fails to convert, both are compared as text.
    if (IsNumber(a) || IsNumber(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        // The tolerance is relative: 100 and 100.00000001 differ by 1e-8, within 1e-7, and count
        // as equal, while 0 equals only 0.
        if (okA && okB) return x == y || std::abs(x - y) <= 1e-9 * std::max(std::abs(x), std::abs(y));
    }
    return a.toString() == b.toString();
}

RowWrite WriteRowChanges(TableModule& module, const QString& keyWhere, const QVariantList& keyValues,
                         const QList<ColumnChange>& changes, const QString& errorPhrase, const QString& object) {
    QStringList sets, criteria;
    QVariantList setValues, criteriaValues;
    for (const ColumnChange& c : changes) {
        if (SameColumnValue(c.read, c.wanted)) continue;
        sets << c.column + QStringLiteral(" = ?");
        setValues << c.wanted;
        criteria << c.column + NullSafeEqual() + QStringLiteral("?");
        criteriaValues << c.read;
    }
    if (sets.isEmpty()) return RowWrite::Nothing;
    const QString sql = QStringLiteral("UPDATE ") + module.Table() + QStringLiteral(" SET ") +
                        sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + keyWhere +
                        QStringLiteral(" AND ") + criteria.join(QStringLiteral(" AND "));
    // Bound by position, so this order must follow the marks in the text: SET, then the key, then
    // the old values.
    const QVariantList params = setValues + keyValues + criteriaValues;
    // Stays -1 unless the statement ran and gave a count, which keeps a failure apart from 0 rows,
    // the conflict.
    qint64 rows = -1;
    const bool ran = module.WriteStep(
        [&] {
            rows = SQLConn().Run(sql, params).numRowsAffected();
            return true;
        },
        errorPhrase, object);
    if (!ran || rows < 0) return RowWrite::Failed;
    return rows == 0 ? RowWrite::ChangedMeanwhile : RowWrite::Written;
}

bool ReadRowValues(const QString& table, const QStringList& columns, const QString& keyWhere,
                   const QVariantList& keyValues, QVariantList& values) {
    // Cleared first, so a missing row leaves the list empty rather than holding an earlier read.
    values.clear();
    QSqlQuery q = SQLConn().Run(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                    QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + keyWhere,
                                keyValues);
    if (!q.next()) return false;
    for (int i = 0; i < columns.size(); ++i)
        values << q.value(i);
    return true;
}

} // namespace mv
