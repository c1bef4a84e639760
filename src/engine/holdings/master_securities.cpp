/*
 * Reads one named field of a ticker's security by opening a connection, attaching the user file
 * when it is present, running one query over both files and taking the column from the result. The
 * presence tests decide whether a look-up starts and whether the query has a second half. The
 * connection is local to the call, so a file added or removed counts from the next look-up. The
 * attach must come before the query, which names the attached database.
 */
#include "engine/holdings/master_securities.h"

#include "data/core/field_readers.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/folders.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace mv {

namespace {

// The query also returns SectorName, IndustryName and CountryName, but they are not listed here,
// so asking for one of them ends as not found.
const char* const kKnownFields[] = {"Ticker",          "Name",         "TypeCode",       "SectorCode",
                                    "IndustryCode",    "Benchmark",    "Capitalization", "CountryCode",
                                    "State",           "BondRating",   "CouponRate",     "Frequency",
                                    "YieldtoMaturity", "FirstPayment", "MaturityDate"};

bool KnownField(const QString& name) {
    for (const char* f : kKnownFields)
        if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The program folder's file of that name, found regardless of case.
QString ProgramFile(const QString& name) {
    const QDir dir(ProgramDir());
    // The filter ignores case but reads the name as a wildcard pattern, so the loop below still
    // compares whole names.
    const QStringList hits = dir.entryList({name}, QDir::Files | QDir::Hidden);
    for (const QString& hit : hits)
        if (hit.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(hit);
    return dir.filePath(name);
}

bool Present(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// Both halves of the query join the master's Sector, Industry and Country tables, so a user
// security's codes are named from the master too. The joins are LEFT so that a security with a
// missing or unknown code still gives a row, with Null for that name.
QString Part(const QString& alias, const QString& secDb, const QString& master, const QString& ticker) {
    return QStringLiteral("SELECT ") + alias +
           QStringLiteral(
               ".*,es.Sector AS SectorName, i.Industry As IndustryName, c.Country As CountryName FROM "
               "(((") +
           secDb + QStringLiteral(".Securities ") + alias + QStringLiteral(" LEFT JOIN ") + master +
           QStringLiteral(".Sector es ON ") + alias +
           QStringLiteral(".SectorCode=es.SectorCode)  LEFT JOIN ") + master +
           QStringLiteral(".Industry i ON ") + alias +
           QStringLiteral(".IndustryCode=i.IndustryCode)  LEFT JOIN ") + master +
           QStringLiteral(".Country c ON ") + alias + QStringLiteral(".CountryCode=c.CountryCode)  WHERE ") +
           alias + QStringLiteral(".Ticker=") + SQLQuote(ticker);
}

// Abort/Retry/Ignore around a step; false when the user chose Abort.
bool Step(const std::function<void()>& step) {
    // Retry runs the whole step again, so a step must bear being repeated. Ignore returns true
    // although the step stopped at the error, leaving what it had yet to set as it was.
    for (;;) {
        try {
            step();
            return true;
        } catch (const db::DbError& e) {
            const int answer = vb::MsgBox(QStringLiteral("SQL SecSQLReadTextField Error") +
                                              vb::Str(e.Number()) + QStringLiteral("\r\n") + e.Description(),
                                          vb::vbAbortRetryIgnore);
            if (answer == vb::vbRetry) continue;
            return answer != vb::vbAbort;
        }
    }
}

} // namespace

QString MasterSecDBFile() {
    return ProgramFile(QStringLiteral("master_securities.mdb"));
}

QString UserSecDBFile() {
    return ProgramFile(QStringLiteral("user_securities.mdb"));
}

QString MasterSecDBSQLName() {
    return QStringLiteral("main");
}

QString UserSecDBSQLName() {
    return QStringLiteral("user_securities");
}

bool MasterSecDBExists() {
    return Present(MasterSecDBFile());
}

bool UserSecDBExists() {
    return Present(UserSecDBFile());
}

bool SecDBAvailable() {
    return MasterSecDBExists() || UserSecDBExists();
}

QString SecLookupSQL(const QString& ticker, bool withUser) {
    const QString m = MasterSecDBSQLName();
    // SQLite takes one ORDER BY for a whole union, so the combined result is ordered once.
    QString sql = Part(QStringLiteral("s"), m, m, ticker);
    // UNION pairs columns by position, so both Securities tables need the same columns in the same
    // order. It drops only rows equal in every column: a ticker stored in both files under
    // different names gives two rows.
    if (withUser)
        sql = Part(QStringLiteral("u"), UserSecDBSQLName(), m, ticker) + QStringLiteral(" UNION ") + sql;
    return sql + QStringLiteral(" ORDER BY Ticker");
}

void SecSQLReadTextField(const QString& ticker, const QString& fieldName, QString& value, bool& found) {
    value.clear();
    found = false;
    if (!MasterSecDBExists()) return;
    db::Connection conn;
    const bool withUser = UserSecDBExists();
    QString sql;
    try {
        conn.Open(QStringLiteral("Data Source=") + MasterSecDBFile(), db::Engine::SQLite);
        if (withUser)
            conn.Execute(QStringLiteral("ATTACH DATABASE ") + SQLQuote(UserSecDBFile()) +
                         QStringLiteral(" AS ") + UserSecDBSQLName());
        sql = SecLookupSQL(ticker, withUser);
    } catch (const db::DbError& e) {
        vb::MsgBox(QStringLiteral("SQL Query Error") + vb::Str(e.Number()) + QStringLiteral("\r\n") +
                       e.Description(),
                   vb::vbOKOnly);
        return;
    }
    db::Recordset rs(conn);
    try {
        rs.Open(sql + QStringLiteral(";"));
    } catch (const db::DbError& e) {
        vb::MsgBox(QStringLiteral("SQL Query Error") + vb::Str(e.Number()) + QStringLiteral("\r\n") +
                       e.Description() + QStringLiteral("\r\n") + sql,
                   vb::vbOKOnly);
        return;
    }
    long count = 0;
    // The count starts at 0, so an ignored error here ends as not found on the next line.
    if (!Step([&] { count = rs.RecordCount(); })) return;
    if (count < 1) return;
    found = true;
    // Tested before the read, so that a name outside the list never reaches rs.Value.
    if (!KnownField(fieldName)) {
        found = false;
        return;
    }
    Step([&] {
        const QVariant v = rs.Value(fieldName);
        value = v.isNull() ? QString() : v.toString();
    });
}

} // namespace mv
