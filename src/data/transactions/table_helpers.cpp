/*
 * Reads numbers out of text and inserts rows under the first free number. Numbering does no lookup
 * beforehand: it tries the insert and takes a duplicate-key error as the sign to move up, so it
 * depends on the table having a unique key that includes the number.
 */
#include "data/transactions/table_helpers.h"

#include "data/core/sql_connection.h"
#include "platform/db/recordset.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"

#include <QRegularExpression>

namespace mv::trn {

bool ParseNumberText(const QString& text, double& value) {
    // Commas must group by threes: "1,234.5" is read, "1,23" is not. Since every part is optional,
    // a lone "-" or "E5" matches too and is refused below for its empty digits.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*([+-]?)\s*((?:\d{1,3}(?:,\d{3})+|\d*)(?:\.\d*)?)([eE][+-]?\d{1,3})?\s*$)"));
    const auto m = number.match(text);
    if (!m.hasMatch()) return false;
    QString digits = m.captured(2);
    digits.remove(QLatin1Char(','));
    if (digits.isEmpty() || digits == QLatin1String(".")) return false;
    // The program writes very small and very large numbers with an exponent ("1E-05").
    digits += m.captured(3);
    bool ok = false;
    double v = digits.toDouble(&ok);
    // Out of a double's range, as "1E999"; value stays untouched.
    if (!ok) return false;
    value = m.captured(1) == QLatin1String("-") ? -v : v;
    return true;
}

double NumberFromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    double value = 0;
    if (!ParseNumberText(t, value))
        throw db::DbError(vb::errTypeMismatch, vb::ErrorDescription(vb::errTypeMismatch));
    return value;
}

// Returns 1 when inserted, 0 on a duplicate key, -1 on another database error, logged rather than
// thrown.
int TryInsert(const QString& sql) {
    try {
        CheckConnection();
        if (SQLLogOn()) SQLLog(db::lockOptimistic, sql);
        db::Recordset rs(SQLConn(), db::lockOptimistic);
        rs.Open(SQLAddSemicolon(sql));
        return 1;
    } catch (const db::DbError& e) {
        SQLLogError(0, e);
        return e.Kind() == db::ErrorKind::DuplicateKey ? 0 : -1;
    }
}

// With 7 and 8 taken, a first of 7 returns 9; 0 means failure.
qint32 InsertWithNextNumber(qint32 first, const std::function<QString(qint32)>& insertFor,
                            const std::function<bool(const QString&)>& write) {
    qint32 number = first < 1 ? 1 : first;
    for (int tries = 0; tries < 100000; ++tries, ++number) {
        const QString sql = insertFor(number);
        const int result = TryInsert(sql);
        if (result == 1) return number;
        if (result == 0) continue; // taken meanwhile: the next number up
        // Busy or another failure: the query runner retries and reports it.
        return write(sql) ? number : 0;
    }
    return 0;
}

} // namespace mv::trn
