#include "data/core/sql_exec.h"

#include "data/core/sql_connection.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_runtime.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/strings.h"

#include <functional>

namespace mv {

namespace {

QString g_openReadTable;

QString DefaultDatabaseName() {
    try {
        return SQLConn().DefaultDatabase();
    } catch (...) {
        return QString();
    }
}

enum class OpenKind { Table, Read, ReadOnly };

void Prepare(OpenKind kind, const QString& table, RecordsetVar& rs) {
    if (kind != OpenKind::Table && table == g_openReadTable) return;
    for (;;) {
        try {
            CheckConnection();
            const db::LockType lock = kind == OpenKind::Table ? db::lockOptimistic : db::lockReadOnly;
            rs = std::make_unique<db::Recordset>(SQLConn(), lock);
            if (kind != OpenKind::Table) g_openReadTable = table;
            if (SQLLogOn()) {
                static const char* words[] = {"OpenTable: ", "OpenTableRead: ", "OpenTableReadOnly: "};
                SQLLog(lock, QString::fromLatin1(words[int(kind)]) + table +
                                 QStringLiteral(" CursorLocation=") + vb::Str(db::cursorServer));
            }
            return;
        } catch (const db::DbError& e) {
            const int answer = vb::MsgBox(ErrorBoxText(QStringLiteral("SQL Open Error"), e,
                                                       QStringLiteral("database:") + DefaultDatabaseName() +
                                                           kCrLf + QStringLiteral("table: ") + table),
                                          vb::vbAbortRetryIgnore);
            if (answer == vb::vbRetry) continue;
            return;
        }
    }
}

bool IsBusy(const db::DbError& e) {
    return e.Number() == db::errProviderFailure && e.Description().contains(QLatin1String(db::kLockedText));
}
} // namespace

void OpenTable(const QString& table, RecordsetVar& rs) {
    Prepare(OpenKind::Table, table, rs);
}
void OpenTableRead(const QString& table, RecordsetVar& rs) {
    Prepare(OpenKind::Read, table, rs);
}
void OpenTableReadOnly(const QString& table, RecordsetVar& rs) {
    Prepare(OpenKind::ReadOnly, table, rs);
}

void CloseTable(const QString& table, RecordsetVar& rs) {
    if (SQLLogOn()) SQLLog(rs ? rs->GetLockType() : 0, QStringLiteral("CloseTable: ") + table);
    if (g_openReadTable == table) g_openReadTable.clear();
    if (rs) {
        try {
            rs->Close();
        } catch (...) {
        }
    }
    rs.reset();
}

QString SQLAddSemicolon(const QString& sql) {
    int i = sql.size() - 1;
    while (i >= 0 && sql[i] == QLatin1Char(' '))
        --i;
    if (i >= 0 && sql[i] == QLatin1Char(';')) return sql;
    return sql + QLatin1Char(';');
}

bool SQLQuery(const QString& sql, RecordsetVar& rs) {
    long errorNumber = 0;
    return SQLQuery(sql, rs, errorNumber, false);
}

namespace {
// What a box shows of a statement: its head, enough to tell which statement failed (a whole
// statement may carry a statement file's texts of any length).
QString StatementHead(const QString& sql) {
    constexpr int kShown = 200;
    return sql.size() > kShown ? sql.left(kShown) + QStringLiteral("...") : sql;
}

// A kept statement as its literal form would read, for the trace and the boxes: each "?" mark
// takes its value (numbers and number texts bare, other texts between apostrophes).
QString KeptStatementText(const QString& sql, const QVariantList& params) {
    QString text;
    text.reserve(sql.size() + 16 * params.size());
    qsizetype next = 0;
    for (const QChar c : sql) {
        if (c != QLatin1Char('?') || next >= params.size()) {
            text += c;
            continue;
        }
        const QVariant& v = params.at(next++);
        if (v.isNull()) {
            text += QStringLiteral("NULL");
            continue;
        }
        const QString value = v.toString();
        bool number = false;
        value.toDouble(&number);
        text += number ? value
                       : QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) +
                             QLatin1Char('\'');
    }
    return text;
}
} // namespace

namespace {
// What a query does after a failure.
enum class QueryNext { AgainWhenBusy, Again, GiveUp };

// A failed query's error: kept in errorNumber and traced. A busy database is tried again up to
// three times with growing pauses, then the user is asked whether to go on trying; any other
// error shows the Abort, Retry, Ignore box (none when quiet). shown gives the statement as the
// trace and the boxes show it.
QueryNext AfterQueryError(const db::DbError& e, int& retries, long& errorNumber, bool quiet,
                          const std::function<const QString&()>& shown) {
    errorNumber = e.Number();
    if (SQLLogOn())
        SQLLog(0, QStringLiteral("SQL Query Error") + vb::Str(e.Number()) + QLatin1Char(' ') + e.Description());
    // A lost unit of work is ended by its owner; its statements fail without a box.
    if (SQLConn().UnitLost()) return QueryNext::GiveUp;
    if (IsBusy(e)) {
        ++retries;
        if (retries <= 3) {
            if (SQLLogOn()) SQLLog(0, vb::Str(retries) + QStringLiteral(" Retry SQL Query ") + shown());
            vb::DoEvents();
            vb::Pause(retries);
            return QueryNext::AgainWhenBusy;
        }
        if (SQLLogOn()) SQLLog(0, QStringLiteral("Abort Retry SQL Query ") + shown());
        NoteReportedDbError(e);
        const int answer =
            vb::MsgBox(QStringLiteral("Database is currently busy.") + kCrLf + QStringLiteral(" Error") +
                           vb::Str(e.Number()) + kCrLf + e.Description() + kCrLf + StatementHead(shown()) +
                           kCrLf + kCrLf + QStringLiteral("Retry? "),
                       vb::vbYesNo);
        if (answer == vb::vbYes) {
            retries = 0;
            return QueryNext::AgainWhenBusy;
        }
        return QueryNext::GiveUp;
    }
    if (quiet) return QueryNext::GiveUp;
    const int answer = vb::MsgBox(
        ErrorBoxText(QStringLiteral("SQL Query Error"), e, kCrLf + StatementHead(SQLAddSemicolon(shown()))),
        vb::vbAbortRetryIgnore);
    return answer == vb::vbRetry ? QueryNext::Again : QueryNext::GiveUp;
}

bool RunQuery(const QString& statement, const KeptStatement* kept, RecordsetVar& rs, long& errorNumber,
              bool quiet) {
    int retries = 0;
    // What the trace and the boxes show: the statement as its literal form reads (built only
    // when shown).
    QString shownText;
    const auto sql = [&]() -> const QString& {
        if (shownText.isEmpty())
            shownText = !kept           ? statement
                        : kept->literal ? kept->literal()
                                        : KeptStatementText(statement, kept->params);
        return shownText;
    };
restart:
    if (statement.trimmed().isEmpty()) {
        vb::MsgBox(QStringLiteral("SQL string was empty"), vb::vbOKOnly);
        return false;
    }
    const int lock = rs ? rs->GetLockType() : db::lockUnspecified;
    for (int step = 0; step < 2;) {
        try {
            if (step == 0) {
                // A fresh recordset replaces the old one, keeping its lock type.
                rs.reset();
                CheckConnection();
                rs = std::make_unique<db::Recordset>(SQLConn(), db::LockType(lock));
                if (SQLLogOn()) SQLLog(lock, sql());
            } else if (kept) {
                rs->OpenKept(statement, kept->params);
            } else {
                rs->Open(SQLAddSemicolon(statement));
            }
            ++step;
        } catch (const db::DbError& e) {
            switch (AfterQueryError(e, retries, errorNumber, quiet, sql)) {
            case QueryNext::AgainWhenBusy:
                goto restart;
            case QueryNext::Again:
                continue;
            case QueryNext::GiveUp:
                // Abort, or Ignore past the failed step: either way the statement did not run.
                return false;
            }
        }
    }
    return true;
}
} // namespace

bool SQLQuery(const QString& sql, RecordsetVar& rs, long& errorNumber, bool quiet) {
    return RunQuery(sql, nullptr, rs, errorNumber, quiet);
}

bool SQLQuery(const QString& sql, const KeptStatement& kept, RecordsetVar& rs, long& errorNumber,
              bool quiet) {
    return RunQuery(sql, &kept, rs, errorNumber, quiet);
}

bool SQLQueryKept(const QString& sql, const QVariantList& params, db::Connection::CachedResult& result,
                  long& errorNumber, bool quiet) {
    int retries = 0;
    for (;;) {
        try {
            CheckConnection();
            if (SQLLogOn()) SQLLog(db::lockUnspecified, KeptStatementText(sql, params));
            result = SQLConn().RunCached(sql, params);
            return true;
        } catch (const db::DbError& e) {
            QString shown;
            const auto shownText = [&]() -> const QString& {
                if (shown.isEmpty()) shown = KeptStatementText(sql, params);
                return shown;
            };
            if (AfterQueryError(e, retries, errorNumber, quiet, shownText) == QueryNext::GiveUp) return false;
        }
    }
}

void RequireRecordset(const RecordsetVar& rs) {
    if (!rs)
        throw db::DbError(db::errObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
}

bool SQLTableExists(const QString& table, db::Connection* conn) {
    try {
        if (!conn) {
            CheckConnection();
            conn = &SQLConn();
        }
        db::Recordset rs(*conn, db::lockOptimistic);
        rs.Open(QStringLiteral("SELECT * FROM ") + table);
        rs.Close();
        return true;
    } catch (...) {
        return false;
    }
}

QString OpenReadTable() {
    return g_openReadTable;
}

void ResetSQLExec() {
    g_openReadTable.clear();
    ResetSQLTrace();
}

} // namespace mv
