#pragma once
// What the benchmarks on real books share: a fresh entity database in a temporary program
// folder, on SQLite or on the MariaDB server MARAVEL_TEST_MARIADB names, reached the way the
// program reaches its books (through qmsql.ini). Needs MARAVEL_SOURCE_DIR (the schema).
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "bench_schema.h"
#include "platform/db/connection.h"
#include "shell/globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <cstdio>

namespace bench {

inline QString ServerString() {
    return qEnvironmentVariable("MARAVEL_TEST_MARIADB");
}

// A fresh entity database in a temporary program folder, reached through its qmsql.ini: a
// SQLite file, or a database of its own on the MariaDB server (dropped again at the end).
// One program folder for the whole run: the program keeps its folder once it has looked it up.
inline QTemporaryDir& ProgramFolder() {
    static QTemporaryDir dir;
    return dir;
}

struct BenchDatabase {
    QTemporaryDir& dir = ProgramFolder();
    db::Engine engine;
    QString mariaName;
    QString connect; // the connect string that opens these books
    explicit BenchDatabase(db::Engine e) : engine(e) {
        static int serial = 0;
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        if (engine == db::Engine::SQLite) {
            const QString file = dir.filePath(QStringLiteral("bench%1.db").arg(++serial));
            QFile(file).open(QIODevice::WriteOnly);
            connect = "Data Source=" + file;
        } else {
            mariaName = QStringLiteral("maravel_bench_%1").arg(QCoreApplication::applicationPid());
            db::Connection server;
            server.Open(ServerString(), db::Engine::MariaDB);
            db::DropServerDatabase(server, mariaName);
            server.Execute("CREATE DATABASE " + mariaName);
            connect = ServerString() + ";Database=" + mariaName;
        }
        QFile ini(dir.filePath("qmsql.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(("[SQL]\r\nConnect=" + connect +
                   "\r\nDBType=" + (engine == db::Engine::SQLite ? "SQLITE" : "MYSQL") + "\r\n")
                      .toUtf8());
        ini.close();
        db::Connection c;
        c.Open(connect, engine);
        bench::CreateSchema(c, engine);
        c.Execute("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (1, 'Bench')");
        c.Execute("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
                  "VALUES (1, 5, 'Broker Cash', 1000, 44)");
        c.Execute("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
                  "VALUES (1, 20, 'Dividends', 20100, 0)");
        c.Execute("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 2, 0)");
        c.Execute("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 5, 1)");
        c.Execute("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 20, 2)");
        c.Close();
        mv::CurEntityNo = 1;
        mv::CurYear = 2004;
        mv::CurMonthNo = 3;
    }
    ~BenchDatabase() {
        mv::ResetSQLConnection();
        mv::ResetSQLExec();
        if (!mariaName.isEmpty()) {
            // A database left behind costs space, not a result: never an exception out of here.
            try {
                db::Connection server;
                server.Open(ServerString(), db::Engine::MariaDB);
                db::DropServerDatabase(server, mariaName);
            } catch (const db::DbError& e) {
                std::fprintf(stderr, "could not drop %s: %s\n", qPrintable(mariaName), e.what());
            }
        }
    }
};

// Waits until the server's log has stood still for 200 ms (10 s at most). A server's purge and
// background writes go on for a while after a change or a dropped database: a refresh on books
// without the marks takes them for a change of its own, and a step timed right after them
// shares the machine with them. Nothing to wait for on a file.
inline void WaitForQuietServer() {
    db::Connection& c = mv::SQLConn();
    if (c.GetEngine() != db::Engine::MariaDB) return;
    QString last;
    int same = 0;
    QElapsedTimer waited;
    waited.start();
    while (same < 4 && waited.elapsed() < 10000) {
        QSqlQuery q = c.Run(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Innodb_lsn_current'"));
        const QString lsn = q.next() ? q.value(1).toString() : QString();
        same = !lsn.isEmpty() && lsn == last ? same + 1 : 0;
        last = lsn;
        QThread::msleep(50);
    }
}

} // namespace bench
