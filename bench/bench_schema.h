#pragma once
// The suite's tables made in a benchmark's own database from the project's schema file.
#include "platform/db/connection.h"

#include <QFile>
#include <QString>

namespace bench {

inline void CreateSchema(db::Connection& c, db::Engine engine) {
    QFile schema(engine == db::Engine::SQLite ? QStringLiteral(MARAVEL_SOURCE_DIR "/schema/sqlite.sql")
                                              : QStringLiteral(MARAVEL_SOURCE_DIR "/schema/mariadb.sql"));
    schema.open(QIODevice::ReadOnly);
    QString current;
    for (const QString& raw : QString::fromUtf8(schema.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith("--")) continue;
        current += raw + '\n';
        if (line.endsWith(';')) {
            c.Execute(current.trimmed().chopped(1));
            current.clear();
        }
    }
}

} // namespace bench
