/*
 * Makes updates and deletes rest on a row as it was read: the values read go into the WHERE
 * clause, and a statement that matches no row means that somebody stored something else. The row
 * is then read again so that the caller can show what changed. Parameters are bound by position,
 * so the helpers append to one shared list in the order their placeholders stand in the text. The
 * writer of the last conflict sits in a static that the next write clears, so its message has to
 * be built before another write starts.
 */
#include "data/core/row_image.h"

#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "platform/files/writers.h"
#include "shell/rows_written.h"
#include "shell/strings.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace mv {

// Key values are joined in the order given, so Payees with 1 and 6 becomes Payees|1|6; the same
// key listed in another order is another name.
QString RowName(const QString& table, const ColumnValues& key) {
    QStringList parts{table.trimmed()};
    for (const auto& [column, value] : key)
        parts << value.toString();
    return parts.join(QLatin1Char('|'));
}

QString RowName(const RowImage& read) {
    return RowName(read.table, read.key);
}

namespace {
bool OnServer() {
    CheckConnection();
    return SQLConn().GetEngine() == db::Engine::MariaDB;
}

// The null-safe compare of the engine: NULL matches NULL.
QString SameAs() {
    // With a plain = a column read as NULL would never match its own row, and each write resting
    // on it would look like a conflict.
    return OnServer() ? QStringLiteral(" <=> ?") : QStringLiteral(" IS ?");
}

// Needs at least one key column, since callers put the text right after WHERE. The compare is a
// plain =, so a NULL key value selects no row.
QString KeyText(const ColumnValues& key, QVariantList& params) {
    QStringList parts;
    for (const auto& [column, value] : key) {
        parts << column + QStringLiteral(" = ?");
        params << value;
    }
    return parts.join(QStringLiteral(" AND "));
}

// An invalid date: a column read as holding no date (the readers give none before 1900).
bool IsNoDate(const QVariant& v) {
    return v.typeId() == QMetaType::QDate && !v.toDate().isValid();
}

// A date as the engine compares it: SQLite keeps dates as texts, which may carry a time.
QVariant EngineValue(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate && !OnServer()) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v;
}

// The key, then each column's compare with its value as read.
QString RestingWhere(const RowImage& read, const QStringList& compared, QVariantList& params) {
    QString where = KeyText(read.key, params);
    const QString same = SameAs();
    for (const QString& column : compared) {
        // Value gives null for a column that was not read; comparing with that would refuse the
        // write wherever the column is filled.
        if (!read.Has(column)) continue;
        const QVariant value = read.Value(column);
        if (IsNoDate(value)) {
            // Read as no date: stored as NULL or as a date before 1900.
            where += QStringLiteral(" AND (") + column + QStringLiteral(" IS NULL OR ") + column +
                     QStringLiteral(" < ?)");
            // The 1801-01-01 that WriteChangedColumns stores for no date lies below this bound
            // too, so a cleared date still matches at the next write.
            params << EngineValue(QDate(1900, 1, 1));
            continue;
        }
        // A null value converts to 0 and takes this branch as well, so for a link column NULL, 0
        // and -1 count as the same stored state.
        if (read.links.contains(column, Qt::CaseInsensitive) && value.toLongLong() <= 0) {
            where += QStringLiteral(" AND (") + column + QStringLiteral(" IS NULL OR ") + column +
                     QStringLiteral(" <= 0)");
            continue;
        }
        // Only floating-point values are compared by the cent: 12.341 and 12.344 both round to
        // 1234 and match, while 12.35 gives 1235 and refuses the write. ROUND of NULL is NULL, so
        // an amount set to NULL meanwhile matches nothing.
        if ((value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) &&
            IsMoneyColumn(read.table, column)) {
            // Money to the cent as stored: the books hold whole cents, and a stored
            // 1000.0000000000001 (a sum's residue) is the 1000.00 the caller showed; any other cent
            // is another value. Rates, factors, prices and quantities go exactly as stored below.
            where += QStringLiteral(" AND ROUND(") + column + QStringLiteral(" * 100) = ROUND(? * 100)");
            params << value.toDouble();
            continue;
        }
        // On SQLite, date() cuts a stored 2024-03-05 10:30:00 down to 2024-03-05, the text
        // EngineValue binds. Without it the time part would make an untouched row look changed.
        const bool date = value.typeId() == QMetaType::QDate && !OnServer();
        where += QStringLiteral(" AND ") + (date ? QStringLiteral("date(") + column + QLatin1Char(')') : column) + same;
        params << EngineValue(value);
    }
    return where;
}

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

// Runs a write that rests on the row read; the row as stored now when it touched no row.

QString& LastConflictWriter() {
    static QString writer;
    return writer;
}

// The write arrives with its changed and wanted columns filled in and goes back with the result
// added, so a conflict still tells what the caller meant to store.
RowWrite RunResting(const RowImage& read, const QString& sql, const QVariantList& params, RowWrite write) {
    db::Connection::CachedResult result;
    long errorNumber = 0;
    if (!SQLQueryKept(sql, params, result, errorNumber, false)) {
        write.result = RowWrite::Failed;
        return write;
    }
    if (result.rowsAffected > 0) {
        NoteRowWritten(RowName(read));
        write.result = RowWrite::Written;
        return write;
    }
    // Who changed it, when another copy on these settings recorded writing it.
    LastConflictWriter() = CopyThatWroteRows({RowName(read)}, read.readAt);
    // The same columns are read again so that ColumnsChangedSince can set the two images side by
    // side. A row that is gone comes back with found false and is still a ChangedMeanwhile.
    QStringList columns;
    for (const auto& [column, value] : read.values)
        columns << column;
    bool ran = true;
    write.storedNow = ReadRowImage(read.table, read.key, columns, ReadLock::None, &ran);
    // A second read that failed says nothing about the row; reporting ChangedMeanwhile then would
    // make the row look deleted.
    write.result = ran ? RowWrite::ChangedMeanwhile : RowWrite::Failed;
    return write;
}
} // namespace

bool IsMoneyColumn(const QString& table, const QString& column) {
    // The amounts of money the suite's tables keep, by column (months numbered on Balances).
    static const QStringList kMoney{QStringLiteral("Payment"),   QStringLiteral("Balance"),
                                    QStringLiteral("Budget"),    QStringLiteral("Cost"),
                                    QStringLiteral("Tax"),       QStringLiteral("Cost_Basis"),
                                    QStringLiteral("Tax_Basis"), QStringLiteral("Proceeds")};
    QString name = column.trimmed();
    const QString t = table.trimmed();
    // Month columns of Balances lose their number before the lookup, so Payment12 is found as
    // Payment. On other tables the digits stay, and Payment12 is not money there.
    if (t.compare(QLatin1String("Balances"), Qt::CaseInsensitive) == 0)
        while (!name.isEmpty() && name.back().isDigit())
            name.chop(1);
    // Amount is money on these two tables alone, which is why it is not in kMoney; none of the
    // kMoney names count here.
    if (t.compare(QLatin1String("Transactions"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Distributions"), Qt::CaseInsensitive) == 0)
        return name.compare(QLatin1String("Amount"), Qt::CaseInsensitive) == 0;
    if (t.compare(QLatin1String("Balances"), Qt::CaseInsensitive) != 0 &&
        t.compare(QLatin1String("Accounts"), Qt::CaseInsensitive) != 0 &&
        t.compare(QLatin1String("Memos"), Qt::CaseInsensitive) != 0)
        return false;
    return kMoney.contains(name, Qt::CaseInsensitive);
}

QString LockingClause(ReadLock lock) {
    if (lock == ReadLock::None || !OnServer()) return QString();
    return lock == ReadLock::Update ? QStringLiteral(" FOR UPDATE") : QStringLiteral(" LOCK IN SHARE MODE");
}

QString LockingRead(const QString& select, ReadLock lock) {
    return select + LockingClause(lock);
}

void LockRows(const QString& table, const ColumnValues& key) {
    if (!OnServer() || key.isEmpty()) return;
    QVariantList params;
    const QString where = KeyText(key, params);
    // One key column is enough to select, as the statement is run for its row locks and the result
    // is not used.
    SQLConn().Run(QStringLiteral("SELECT ") + key.front().first + QStringLiteral(" FROM ") + table +
                      QStringLiteral(" WHERE ") + where + QStringLiteral(" FOR UPDATE"),
                  params);
}

// A column read as NULL and a column not read both give null here; Has tells them apart.
QVariant RowImage::Value(const QString& column) const {
    for (const auto& [name, value] : values)
        if (name.compare(column, Qt::CaseInsensitive) == 0) return value;
    return QVariant();
}

bool RowImage::Has(const QString& column) const {
    for (const auto& [name, value] : values)
        if (name.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

RowImage ReadRowImage(const QString& table, const ColumnValues& key, const QStringList& columns, ReadLock lock,
                      bool* ran) {
    RowImage image;
    image.table = table;
    image.key = key;
    // Taken before the query runs, so that a write recorded while the query is under way still
    // counts as later than the read.
    image.readAt = QDateTime::currentMSecsSinceEpoch();
    QVariantList params;
    const QString what = columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", "));
    const QString sql = LockingRead(QStringLiteral("SELECT ") + what + QStringLiteral(" FROM ") + table +
                                        QStringLiteral(" WHERE ") + KeyText(key, params),
                                    lock);
    db::Connection::CachedResult result;
    long errorNumber = 0;
    const bool ok = SQLQueryKept(sql, params, result, errorNumber, false);
    if (ran) *ran = ok;
    if (!ok || result.rows.empty()) return image;
    image.found = true;
    // Only the first row is kept, so the key has to select a single row.
    const std::vector<QVariant>& row = result.rows.front();
    // Names come from the result and not from the columns asked for, which is what makes SELECT *
    // work.
    for (size_t i = 0; i < row.size() && i < size_t(result.columns.size()); ++i)
        image.values << qMakePair(result.columns.at(qsizetype(i)), row[i]);
    return image;
}

bool SameValue(const QVariant& a, const QVariant& b) {
    // Has to come before the null test, which would call a NULL and an invalid date different
    // although both mean no date.
    if (IsNoDate(a) || IsNoDate(b)) {
        const auto none = [](const QVariant& v) { return v.isNull() || !v.toDate().isValid() || v.toDate().year() < 1900; };
        return none(a) && none(b);
    }
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    // One number is enough to compare by value: the text 12.50 equals 12.5. A text that does not
    // convert falls through to the compares below.
    if (IsNumber(a) || IsNumber(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        if (okA && okB) return x == y;
    }
    // Valid dates can mean no date too: 1801-01-01 equals 1850-06-30 here, but differs from
    // 2024-03-05.
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate) {
        const QDate x = a.toDate(), y = b.toDate();
        const auto none = [](const QDate& d) { return !d.isValid() || d.year() < 1900; };
        return none(x) || none(y) ? none(x) && none(y) : x == y;
    }
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}

RowWrite WriteChangedColumns(const RowImage& read, const ColumnValues& wanted, const QStringList& restsOn) {
    RowWrite write;
    // Cleared first, so that a write that sends nothing or fails does not leave an earlier
    // conflict's writer to be named.
    LastConflictWriter().clear();
    QStringList sets;
    QVariantList params;
    for (const auto& [column, value] : wanted) {
        if (read.Has(column) && SameValue(read.Value(column), value)) continue;
        write.changed << column;
        write.wanted << qMakePair(column, value);
        sets << column + QStringLiteral(" = ?");
        // No date is stored as the table's mark for none.
        params << EngineValue(IsNoDate(value) ? QVariant(QDate(1801, 1, 1)) : value);
    }
    if (write.changed.isEmpty()) return write;
    // Without a row read there is nothing to rest on, so no statement is sent; storedNow stays not
    // found, which the message lines show as deleted.
    if (!read.found) {
        write.result = RowWrite::ChangedMeanwhile;
        return write;
    }
    // Changed columns are compared as well as set. Two users who edit different columns of a row
    // can both store, unless one lists the other's column in restsOn; two who edit the same column
    // conflict.
    QStringList compared = write.changed;
    for (const QString& column : restsOn)
        if (!compared.contains(column, Qt::CaseInsensitive)) compared << column;
    // params already holds the SET values; the key and the compared values are appended after
    // them, as SET stands before WHERE in the statement.
    const QString where = RestingWhere(read, compared, params);
    return RunResting(read,
                      QStringLiteral("UPDATE ") + read.table + QStringLiteral(" SET ") +
                          sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where,
                      params, write);
}

RowWrite DeleteReadRow(const RowImage& read, const QStringList& restsOn) {
    RowWrite write;
    LastConflictWriter().clear();
    if (!read.found) {
        write.result = RowWrite::ChangedMeanwhile;
        return write;
    }
    QVariantList params;
    // With restsOn empty the key alone decides, and the row is deleted whatever its other columns
    // hold by now.
    const QString where = RestingWhere(read, restsOn, params);
    return RunResting(read, QStringLiteral("DELETE FROM ") + read.table + QStringLiteral(" WHERE ") + where, params,
                      write);
}

QStringList ColumnsChangedSince(const RowImage& read, const RowImage& storedNow, const QStringList& columns) {
    QStringList changed;
    // When the row is gone, each column asked about counts as changed, so the user sees all the
    // values lost.
    for (const QString& column : columns)
        if (!storedNow.found || !SameValue(read.Value(column), storedNow.Value(column))) changed << column;
    return changed;
}

QStringList ChangedMeanwhileLines(const RowImage& read, const RowImage& storedNow, const QStringList& columns,
                                  const std::function<QString(const QString&)>& label,
                                  const std::function<QString(const QString&, const QVariant&)>& text,
                                  const ColumnValues& yours) {
    const auto shownText = [&](const QString& column, const QVariant& v) {
        return text ? text(column, v) : v.toString();
    };
    QStringList lines;
    for (const QString& column : ColumnsChangedSince(read, storedNow, columns)) {
        // The word deleted bypasses the caller's text function, which is given column values only.
        QString line = (label ? label(column) : column) + QStringLiteral(": stored now ") +
                       (storedNow.found ? shownText(column, storedNow.Value(column)) : QStringLiteral("deleted")) +
                       QStringLiteral(", shown ") + shownText(column, read.Value(column));
        // The value dropped is said too, so that the user can give it again.
        for (const auto& [c, v] : yours)
            if (c.compare(column, Qt::CaseInsensitive) == 0)
                line += QStringLiteral(", yours ") + shownText(column, v) + QStringLiteral(" (not saved)");
        lines << line;
    }
    return lines;
}

QString ChangedMeanwhileBy(const QStringList& rows, qint64 since) {
    // Without rows, since is not used: the writer was looked up at the conflict itself, with the
    // time that image was read.
    const QString writer = rows.isEmpty() ? LastConflictWriter() : CopyThatWroteRows(rows, since);
    return files::ByWhom(writer, files::Unknown::User);
}

QString ChangedSinceReadWords(const QStringList& rows, qint64 since) {
    return QStringLiteral("was changed ") + ChangedMeanwhileBy(rows, since) +
           QStringLiteral(" since this window read it:");
}

// Passes no rows on, so it names the writer found by the last write. With no lines, only the list
// is left out.
QString ChangedMeanwhileText(const QString& what, const QStringList& lines) {
    return what + kCrLf + ChangedSinceReadWords() + kCrLf +
           (lines.isEmpty() ? QString() : lines.join(kCrLf) + kCrLf) + QStringLiteral("Nothing was changed.");
}

} // namespace mv
