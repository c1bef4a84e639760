#pragma once
// One connection to the suite's database over Qt SQL: SQLite for the file database named by
// "Data Source=", MariaDB/MySQL over TCP for "Server=". Every failure throws db::DbError.
#include "platform/db/connect_string.h"
#include "platform/db/db_error.h"

#include <QSqlDatabase>
#include <QString>

class QSqlError;

namespace db {

class Connection {
public:
    Connection();
    ~Connection(); // closes; an open transaction is rolled back
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the database the connect string names. `engine` Auto takes SQLite when the string
    // has "Data Source" and no "Server". A relative data source is taken against `baseDir`
    // (empty: the current folder); "\" in it counts as "/". The SQLite file must exist (an
    // empty file is a new database) and be a SQLite database; anything else is CannotConnect.
    // MariaDB sessions run with sql_mode STRICT_TRANS_TABLES, ERROR_FOR_DIVISION_BY_ZERO,
    // NO_ENGINE_SUBSTITUTION, NO_BACKSLASH_ESCAPES (ANSI_QUOTES off), utf8mb4, found-rows
    // counting, and a lock wait of 1 second; SQLite ones with a busy timeout of 0 and foreign
    // keys on. The program's own retry loops do the waiting.
    void Open(const QString& connectString, Engine engine = Engine::Auto, const QString& baseDir = {});
    void Close();
    bool IsOpen() const;

    Engine GetEngine() const { return engine_; }
    // The database the connection works in: MariaDB's database name, SQLite's file path.
    QString DefaultDatabase() const;
    // The connect string as given to Open, with passwords masked.
    QString ConnectionStringMasked() const { return MaskPasswords(connectString_); }

    // Runs a statement that returns no rows; returns the number of rows it affected
    // (rows matched, for MariaDB updates too). A trailing ";" is accepted.
    qint64 Execute(const QString& sql);

    // Transactions. SQLite takes the write lock at BeginTrans (BEGIN IMMEDIATE), so a
    // transaction that would wait for another writer fails at once with a Busy error.
    // Nesting is refused (errObjectOpen); commit or rollback without one is errNoTransaction.
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return inTransaction_; }
    // An enclosing transaction for a unit of work made of several modules' steps: while it is
    // open, BeginTrans, CommitTrans and RollbackTrans work on savepoints inside it, so the
    // steps' own transactions commit or roll back with the whole unit.
    void BeginEnclosingTrans();
    void CommitEnclosingTrans();
    void RollbackEnclosingTrans();
    bool InEnclosingTrans() const { return enclosing_; }

    // MariaDB: seconds a statement waits for a row lock before failing as Busy (1 to
    // 1073741824). SQLite: the busy timeout in milliseconds is always 0; ignored.
    void SetLockWaitTimeout(int seconds);

    // The Qt handle, for code that needs Qt SQL directly (models). Valid while open.
    QSqlDatabase Handle() const;

    // Maps the last Qt error of this connection (used by Recordset).
    DbError MapError(const QSqlError& error, ErrorStage stage) const;

private:
    void OpenSQLite(const ConnectInfo& info, const QString& baseDir);
    void OpenMariaDB(const ConnectInfo& info);
    void ExecSetup(const QString& sql);

    QString name_;
    QString connectString_;
    QString filePath_;
    QString database_;
    Engine engine_ = Engine::Auto;
    bool inTransaction_ = false;
    bool enclosing_ = false;
    int savepoints_ = 0;
};

// The process's own connection (the one the program's data layer works on). Tests and code
// that need a second, independent connection create a Connection of their own.
Connection& DefaultConnection();

} // namespace db
