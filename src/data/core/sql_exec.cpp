#include "data/core/sql_exec.h"

#include "data/core/data_files.h"
#include "data/core/sql_connection.h"
#include "platform/db/connect_string.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_runtime.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"

#include <QFile>
#include <QFileInfo>

namespace mv {

namespace {
const QString CRLF = QStringLiteral("\r\n");

QString g_openReadTable;
bool g_logOn = false;
QString g_logFileName;
qint32 g_traceCounter = 0;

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
            const int answer =
                vb::MsgBox(QStringLiteral("SQL Open Error") + vb::Str(e.Number()) + CRLF + e.Description() +
                               CRLF + QStringLiteral("database:") + DefaultDatabaseName() + CRLF +
                               QStringLiteral("table: ") + table,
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

bool SQLQuery(const QString& sql, RecordsetVar& rs, long& errorNumber, bool quiet) {
    int retries = 0;
restart:
    if (sql.trimmed().isEmpty()) {
        vb::MsgBox(QStringLiteral("SQL string was empty"), vb::vbOKOnly);
        return false;
    }
    const int lock = rs ? rs->GetLockType() : db::lockUnspecified;
    const QString text = SQLAddSemicolon(sql);
    for (int step = 0; step < 2;) {
        try {
            if (step == 0) {
                // A fresh recordset replaces the old one, keeping its lock type.
                rs.reset();
                CheckConnection();
                rs = std::make_unique<db::Recordset>(SQLConn(), db::LockType(lock));
                if (SQLLogOn()) SQLLog(lock, sql);
            } else {
                rs->Open(text);
            }
            ++step;
        } catch (const db::DbError& e) {
            errorNumber = e.Number();
            if (SQLLogOn())
                SQLLog(0, QStringLiteral("SQL Query Error") + vb::Str(e.Number()) + QLatin1Char(' ') +
                              e.Description());
            // A lost unit of work is ended by its owner; its statements fail without a box.
            if (SQLConn().UnitLost()) return false;
            if (IsBusy(e)) {
                ++retries;
                if (retries <= 3) {
                    if (SQLLogOn()) SQLLog(0, vb::Str(retries) + QStringLiteral(" Retry SQL Query ") + sql);
                    vb::DoEvents();
                    vb::Pause(retries);
                    goto restart;
                }
                if (SQLLogOn()) SQLLog(0, QStringLiteral("Abort Retry SQL Query ") + sql);
                const int answer =
                    vb::MsgBox(QStringLiteral("Database is currently busy.") + CRLF +
                                   QStringLiteral(" Error") + vb::Str(e.Number()) + CRLF + e.Description() +
                                   CRLF + sql + CRLF + CRLF + QStringLiteral("Retry? "),
                               vb::vbYesNo);
                if (answer == vb::vbYes) {
                    retries = 0;
                    goto restart;
                }
                return false;
            }
            if (quiet) return false;
            const int answer = vb::MsgBox(QStringLiteral("SQL Query Error") + vb::Str(e.Number()) + CRLF +
                                              e.Description() + CRLF + CRLF + text,
                                          vb::vbAbortRetryIgnore);
            if (answer == vb::vbRetry) continue;
            // Abort, or Ignore past the failed step: either way the statement did not run.
            return false;
        }
    }
    return true;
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

void ReadSQLLogSettings() {
    const QString path = GetSQLIniPath();
    g_logOn = BoolFromIni(ReadIni(path, QStringLiteral("SQL"), QStringLiteral("SQLLogON")));
    g_logFileName = ReadIni(path, QStringLiteral("SQL"), QStringLiteral("SQLLogFile")).toUpper();
}

bool SQLLogOn() {
    return g_logOn;
}
QString SQLLogFileName() {
    return g_logFileName;
}
QString OpenReadTable() {
    return g_openReadTable;
}

void SQLLog(int lockType, const QString& text) {
    const QString file = g_logFileName.isEmpty() ? DataLogFSpec() : g_logFileName;
    ++g_traceCounter;
    const QString when = vb::FormatDateTime(vb::Now(), QStringLiteral("General Date")).value_or(QString());
    const QString line = when + QLatin1Char(',') + vb::Str(g_traceCounter) + QStringLiteral(", ") +
                         vb::Str(static_cast<long long>(CurEntityNo)) + QStringLiteral(", Locktype=") +
                         vb::Str(lockType) + QStringLiteral(", ") + db::MaskPasswords(text);
    WriteLogLine(file, line, true);
}

bool WriteLogLine(const QString& path, const QString& text, bool append) {
    const QString local = LocalPath(path);
    for (;;) {
        QFile f(local);
        const bool existed = f.exists();
        QIODevice::OpenMode mode = QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate);
        int error = 0;
        if (!f.open(mode)) {
            error =
                f.error() == QFileDevice::PermissionsError ? vb::errPermissionDenied : vb::errPathFileAccess;
        } else {
            // The trace may hold table contents: only its owner may read it.
            if (!existed) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const QByteArray bytes = vb::ToCp1252(text + CRLF);
            if (f.write(bytes) != bytes.size() || !f.flush()) error = vb::errDeviceIO;
            f.close();
        }
        if (error == 0) return true;
        const int answer = vb::MsgBox(QStringLiteral("Error:") + vb::ErrorDescription(error) +
                                          vb::Str(error) + QStringLiteral(" writing log file ") + path,
                                      vb::vbAbortRetryIgnore);
        if (answer != vb::vbRetry) return false;
    }
}

void ResetSQLExec() {
    g_openReadTable.clear();
    g_logOn = false;
    g_logFileName.clear();
    g_traceCounter = 0;
}

} // namespace mv
