#pragma once
// Look-up of one security by ticker in the master securities database master_securities.mdb
// and the optional user securities database user_securities.mdb of the program folder. Both
// are SQLite files of the shape of schema/securities_sqlite.sql, read on a connection of
// their own (never the suite's): the master is the connection's main database and the user
// file is attached to it. Nothing here writes to either file.
#include <QString>

namespace mv {

QString MasterSecDBFile();
QString UserSecDBFile();
// The names the query uses for each database: "main" and the attached "user_securities".
QString MasterSecDBSQLName();
QString UserSecDBSQLName();
// Present: the file exists and is longer than 0 bytes.
bool MasterSecDBExists();
bool UserSecDBExists();
bool SecDBAvailable();

// The SQL of the look-up (the ticker goes in only as a quoted literal).
QString SecLookupSQL(const QString& ticker, bool withUser);

// The named field of the ticker's security as text (Null reads as ""). found is false when
// the master database is absent, no row matched, or the field is not one of the fifteen
// Securities columns.
void SecSQLReadTextField(const QString& ticker, const QString& fieldName, QString& value, bool& found);

} // namespace mv
