#pragma once
// Connect strings ("Key=Value;Key=Value"), their masking, and the quoting of names and texts
// for SQL built by the program.
#include "platform/db/db_error.h"

#include <QList>
#include <QPair>
#include <QString>

namespace db {

// The parsed parts of a connect string. Keys are matched without regard to case and blanks
// around them; a value may be wrapped in {braces}, "double" or 'single' quotes, which lets it
// hold ";". Unknown keys (Provider, Driver, Persist Security Info, Option, ...) are kept in
// `pairs` and otherwise ignored.
struct ConnectInfo {
    QString dataSource;                   // "Data Source" or "DBQ": the file database
    QString server;                       // "Server" or "Host"
    int port = 0;                         // "Port"; 0 when absent (the engine's default)
    QString database;                     // "Database" or "Initial Catalog"
    QString user;                         // "UID", "User", "User ID" or "User Name"
    QString password;                     // "PWD", "Password" or "Jet OLEDB:Database Password"
    QString provider;                     // "Provider"
    QString driver;                       // "Driver"
    QList<QPair<QString, QString>> pairs; // every key and value, in order, as written
    bool portInvalid = false;             // "Port" present but not a number 1 to 65535

    // SQLite when a data source is given and no server, MariaDB when a server is given.
    Engine GuessEngine() const;
};

ConnectInfo ParseConnectString(const QString& connectString);

// The text with the value of every password key ("PWD=", "Password=",
// "Jet OLEDB:Database Password=", any case) replaced by "****", each value read as
// ParseConnectString reads it (braces and quotes with their doubled-character escapes). Use
// it for anything shown, traced or reported.
QString MaskPasswords(const QString& text);

// A value as written after "Key=" so that ParseConnectString reads it back unchanged: in
// braces (with "}" doubled) when it holds ";", braces, quotes, "=", control characters or
// blanks at either end; otherwise as it is.
QString QuoteConnectValue(const QString& value);

// A text literal: the text between apostrophes, each apostrophe doubled. Exact on both
// engines because MariaDB connections run with NO_BACKSLASH_ESCAPES.
QString QuoteLiteral(const QString& text);

// A quoted identifier for the engine: `name` for MariaDB, "name" for SQLite, the quote
// character doubled inside, so no name can end its quotes. Throws DbError
// (errCommandFailed) for an empty name or one holding a NUL or line break.
QString QuoteIdentifier(const QString& name, Engine engine);

// True when a name from settings (database, table) holds only letters, digits, "_", "$",
// "-", "." and blanks, is not empty, and is at most 64 characters long.
bool IsPlainName(const QString& name);

} // namespace db
