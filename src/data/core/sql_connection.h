#pragma once
// The one connection to the suite's database and its settings file "qmsql.ini" ([SQL]
// Connect, DBType, SQLLogON, SQLLogFile, DBPassword). Opened lazily by the first table open
// and kept until the process ends.
#include "platform/db/connection.h"

#include <QString>

namespace mv {

// The connection every table module works on.
db::Connection& SQLConn();
bool SQLConnected();

// Opens the connection once (reading the trace settings first).
void CheckConnection();
// Opens `conn` from the settings file; an empty password selects the database password of
// the settings (built-in default). Sets `connected` when the open step passed.
void OpenConnection(db::Connection& conn, bool& connected, const QString& password);

// [SQL] Connect, read afresh on every call; with `withPassword` and a password-taking
// database (DBType ACCESS), followed by the password keyword and the database password.
QString GetConnectString(bool reload, bool withPassword);
// [SQL] DBType upper-cased, read once ("ACCESS" with a warning when missing).
QString GetDBType();
// The settings file's full path; ends the program when the file does not exist.
QString GetSQLIniPath();
void SetSQLIniPath(const QString& path);
// True when the command-line word is the settings-file switch ("qmsqlini=<path>", any case).
bool ParseSQLIniArg(const QString& word);

// Password probe: -1 when the database refuses a wrong password or is not a password-taking
// file database; 0 when it accepted two different wrong passwords.
int CheckDBState(const QString& connectString, int secondProbe);

// The quoted table name for SQL text: `db`.`table` for MYSQL, [db].[table] otherwise.
QString SQLTableName(const QString& database, const QString& table);
// The name without a trailing ".mdb" (exact case).
QString StripMdb(const QString& name);

// The database password the settings give ([SQL] DBPassword); the historical built-in value
// when the key is absent.
QString DatabasePassword();
inline constexpr const char* kJetPasswordKeyword = ";Jet OLEDB:Database Password=";

// Forgets the connection, the cached type and the settings path (tests, and a fresh start).
void ResetSQLConnection();

} // namespace mv
