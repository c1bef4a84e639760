#pragma once
// A table whose numbers cannot be read, though it takes statements: the table is renamed to
// `rows` and a view of its old name fails the read of every row's `number` (on SQLite a text
// that is not JSON, on MariaDB a function that signals). The statements, in their order.
#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

namespace testsupport {

inline QStringList UnreadableNumbers(db::Engine engine, const QString& table, const QString& rows,
                                     const QString& before, const QString& number, const QString& after) {
    QStringList sql{QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, rows)};
    const QString unreadable = engine == db::Engine::SQLite ? QStringLiteral("json(%1 || 'x')").arg(number)
                                                            : QStringLiteral("Unreadable(%1)").arg(number);
    if (engine != db::Engine::SQLite)
        sql << QStringLiteral("CREATE FUNCTION Unreadable(n INT) RETURNS INT DETERMINISTIC BEGIN "
                              "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'the books cannot be read'; RETURN n; END");
    sql << QStringLiteral("CREATE VIEW %1 AS SELECT %2, %3 AS %4%5 FROM %6")
               .arg(table, before, unreadable, number, after.isEmpty() ? QString() : QStringLiteral(", ") + after, rows);
    return sql;
}

} // namespace testsupport
