#pragma once
// Table access for the table modules: preparing a module's recordset, running SQL with the
// busy retries (traced and told as data/core/sql_trace.h says).
#include "data/core/sql_trace.h"
#include "platform/db/recordset.h"

#include <QString>

#include <functional>
#include <memory>

namespace mv {

// A recordset variable: holds nothing or one recordset.
using RecordsetVar = std::unique_ptr<db::Recordset>;

// Throws the closed-object error where a query left no recordset (the step's trap reports it).
void RequireRecordset(const RecordsetVar& rs);

// Prepares an updatable recordset (optimistic lock) in the variable; no SQL runs yet.
void OpenTable(const QString& table, RecordsetVar& rs);
inline void OpenTableRS(const QString& table, RecordsetVar& rs) {
    OpenTable(table, rs);
}
// Prepares a read-only recordset; does nothing when `table` is still remembered as open for
// reading.
void OpenTableRead(const QString& table, RecordsetVar& rs);
// The same with its own trace text, for scans on a caller's recordset.
void OpenTableReadOnly(const QString& table, RecordsetVar& rs);
// Closes and releases the recordset; never reports.
void CloseTable(const QString& table, RecordsetVar& rs);
inline void CloseTableRS(const QString& table, RecordsetVar& rs) {
    CloseTable(table, rs);
}

// Runs `sql` into a new recordset in the variable (same lock type as the one it replaces).
// A locked database is retried after 1, 2 and 3 seconds, then the user is asked. Other
// failures show the "SQL Query Error" box unless `quiet`. `errorNumber` receives the number
// of each failure. Returns true when the statement ran.
bool SQLQuery(const QString& sql, RecordsetVar& rs, long& errorNumber, bool quiet = false);
bool SQLQuery(const QString& sql, RecordsetVar& rs);

// A statement a long run repeats with other values: "?" marks in its text take `params`, and
// the connection keeps it prepared, so the engine compiles it once. `literal`, when set, gives
// the statement as its literal form reads, for the trace and the boxes (else the marks are
// filled in with the values).
struct KeptStatement {
    QVariantList params;
    std::function<QString()> literal;
};
// SQLQuery for a kept statement: the same busy retries, boxes and trace.
bool SQLQuery(const QString& sql, const KeptStatement& kept, RecordsetVar& rs, long& errorNumber,
              bool quiet = false);

// The same for a statement a long run repeats with other values: `sql` has "?" marks for
// `params` and is kept prepared on the program's connection, so the engine compiles it once.
// The rows (or the number of rows affected) land in `result`. Busy retries, boxes and the
// trace are those of SQLQuery.
bool SQLQueryKept(const QString& sql, const QVariantList& params, db::Connection::CachedResult& result,
                  long& errorNumber, bool quiet = false);

// The text followed by ";" unless its last non-blank character already is one.
QString SQLAddSemicolon(const QString& sql);
// True when "SELECT * FROM <table>" opens (on `conn`, or on the program's connection).
bool SQLTableExists(const QString& table, db::Connection* conn = nullptr);

// The table remembered as open for reading ("" when none).
QString OpenReadTable();
// Forgets the trace settings, the counter and the remembered table (tests).
void ResetSQLExec();

} // namespace mv
