/*
 * Opens and holds the program's shared database connection, driven by the settings file that names
 * the server or database file. CheckConnection is the entry point: it loads the trace settings,
 * then OpenConnection walks through numbered steps, asking the user what to do when one fails. The
 * connection text and database type both come from the settings file, whose path GetSQLIniPath
 * settles on each call. The text is read again each time, but the type is cached, so a different
 * settings path has to be chosen before the type is first asked for. The module-level variables
 * are plain globals with no locking.
 */
#include "data/core/sql_connection.h"

#include "data/core/db_version.h"
#include "data/core/posting_lock.h"
#include "data/core/sql_trace.h"
#include "platform/db/connect_string.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_runtime.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "shell/program_end.h"
#include "shell/strings.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace mv {

namespace {
const QString kSection = QStringLiteral("SQL");
// The password the suite's file databases have always carried; a setting may replace it.
const QString kBuiltInPassword = QStringLiteral("7QwrT#)=keLp*u~XZbaf");

// Becomes true through the reference CheckConnection hands to OpenConnection; ResetSQLConnection
// clears it.
bool g_connected = false;
// Empty until a path is set or first needed; GetSQLIniPath then fills in the default and keeps it.
QString g_iniPath;
// Empty means not read yet. Once filled it holds upper-case text, which the exact comparisons with
// "ACCESS" and "MYSQL" rely on.
QString g_dbType;

// The match is exact, so the type must already be upper-cased, as GetDBType does. "ACCESS" selects
// SQLite because Jet files themselves are not opened here, and an unlisted type leaves the choice
// to Auto.
db::Engine EngineOfType(const QString& type) {
    if (type == QLatin1String("MYSQL")) return db::Engine::MariaDB;
    if (type == QLatin1String("ACCESS") || type == QLatin1String("SQLITE")) return db::Engine::SQLite;
    return db::Engine::Auto;
}

// Begins with two line breaks so that it can be appended directly to a message that ends in the
// connection text.
QString ConnectionErrorTail() {
    return kCrLf + kCrLf +
           QStringLiteral(
               "Please start SQL server or correct connection string such as database name or folder "
               "for database.");
}
} // namespace

// Hands out the connection without opening it; callers that need it open go through
// CheckConnection first.
db::Connection& SQLConn() {
    return db::DefaultConnection();
}
// Reports the stored flag and does not ask the server, so a link that drops later still reads as
// connected.
bool SQLConnected() {
    return g_connected;
}

// An empty DBPassword entry counts the same as a missing one. The setting is read on each call, so
// an edit to the file is seen by the next caller.
QString DatabasePassword() {
    const QString value = ReadIni(GetSQLIniPath(), kSection, QStringLiteral("DBPassword"));
    return value.isEmpty() ? kBuiltInPassword : value;
}

QString GetSQLIniPath() {
    if (g_iniPath.isEmpty()) g_iniPath = JoinPath(ProgramDir(), QStringLiteral("qmsql.ini"));
    // A name without a folder is looked for beside the program, not in the current directory:
    // "other.ini" becomes that name under ProgramDir(). The joined path is stored, so this happens
    // once per name.
    if (IsBareFileName(g_iniPath)) g_iniPath = JoinPath(ProgramDir(), g_iniPath);
    const QString local = LocalPath(g_iniPath, ProgramDir());
    // Existence is tested on every call, so a settings file that disappears during the run is
    // noticed at the next read. The message shows the stored path, while callers receive the form
    // LocalPath gives.
    if (!QFileInfo(local).isFile()) {
        vb::MsgBox(QStringLiteral("Unable to find file ") + g_iniPath, vb::vbOKOnly);
        EndProgram();
    }
    return local;
}

// Leaves the cached database type alone, so call it before anything asks GetDBType; a later call
// changes where Connect is read but not the type.
void SetSQLIniPath(const QString& path) {
    g_iniPath = path;
}

// Matches the switch anywhere in the word, so a leading slash or dash does no harm:
// "/qmsqlini=test.ini" splits into "/qmsqlini" and "test.ini", and the second piece becomes the
// path. A word without "=" is still reported as the switch but leaves the path unchanged.
bool ParseSQLIniArg(const QString& word) {
    if (!word.toUpper().contains(QLatin1String("QMSQLINI"))) return false;
    const QStringList pieces = word.split(QLatin1Char('='));
    if (pieces.size() > 1) SetSQLIniPath(StripQuotes(pieces[1]));
    return true;
}

// Reads the Connect key anew so that a corrected settings file takes effect without a restart.
// OpenConnection asks for the text without the password, because it appends the one its own caller
// chose.
QString GetConnectString(bool /*reload*/, bool withPassword) {
    const QString path = GetSQLIniPath();
    QString connect = ReadIni(path, kSection, QStringLiteral("Connect"));
    if (connect.isEmpty()) {
        // The machine name only fills in the sample shown to the user; no connection is attempted
        // with it.
        const QString host = QSysInfo::machineHostName();
        vb::MsgBox(
            QStringLiteral("No Connect string") + kCrLf + kCrLf +
                QStringLiteral("Please reinstall or set SQL connection string in ") + path + kCrLf +
                QStringLiteral("such as:") + kCrLf + QStringLiteral("[SQL]") + kCrLf +
                QStringLiteral("connect=DRIVER={MySQL ODBC 3.51 Driver};Server=") + host +
                QStringLiteral(";UID=root;PWD=;Database=qm001;Persist Security Info=False") + kCrLf +
                QStringLiteral("or for access use:") + kCrLf +
                QStringLiteral("connect=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=qm001.mdb;Persist "
                               "Security Info=False"),
            vb::vbOKOnly | vb::vbCritical);
        EndProgram();
    }
    // Only the file database takes the database password; a server's own PWD must not be
    // overridden by it.
    if (withPassword && GetDBType() == QLatin1String("ACCESS"))
        connect += QLatin1String(kJetPasswordKeyword) + db::QuoteConnectValue(DatabasePassword());
    return connect;
}

// The first answer is kept for the rest of the run, so "mysql" in the file becomes "MYSQL" once
// and later edits to DBType are not seen. A missing value is cached as "ACCESS" too, which keeps
// the warning from appearing on every call.
QString GetDBType() {
    if (!g_dbType.isEmpty()) return g_dbType;
    const QString path = GetSQLIniPath();
    const QString value = ReadIni(path, kSection, QStringLiteral("DBType"));
    if (value.isEmpty()) {
        vb::MsgBox(QStringLiteral("No DBType string") + kCrLf + kCrLf +
                       QStringLiteral("Please reinstall or set SQL DBType string in ") + path + kCrLf +
                       QStringLiteral("such as:") + kCrLf + QStringLiteral("[SQL]") + kCrLf +
                       QStringLiteral("dbtype=access") + kCrLf + kCrLf + QStringLiteral("Assuming ") +
                       QStringLiteral("ACCESS"),
                   vb::vbOKOnly | vb::vbCritical);
        g_dbType = QStringLiteral("ACCESS");
    } else {
        g_dbType = value.toUpper();
    }
    return g_dbType;
}

// Cheap to call before each database access, since it returns at once when connected. The trace
// settings must come first because OpenConnection already writes a trace line. If the open is
// abandoned the flag stays false, and the next call tries again.
void CheckConnection() {
    if (g_connected) return;
    ReadSQLLogSettings(GetSQLIniPath());
    OpenConnection(SQLConn(), g_connected, QString());
}

// Takes a row lock on the current entity, so a second posting for the same entity waits until the
// first one's transaction ends. It needs an open connection and a running transaction; under
// autocommit the lock would be released as soon as the statement finished. Other engines return
// early, as SQLite has no FOR UPDATE clause. A database error passes to the caller.
void LockEntityPosting() {
    if (SQLConn().GetEngine() != db::Engine::MariaDB) return;
    SQLConn().Execute(QStringLiteral("SELECT Entity_No FROM Entity WHERE Entity_No = ") + QString::number(CurEntityNo) +
                      QStringLiteral(" FOR UPDATE"));
}

void OpenConnection(db::Connection& conn, bool& connected, const QString& password) {
    // Chosen once on entry, so each rebuild of the connection text below uses this same password.
    const QString pw = password.isEmpty() ? DatabasePassword() : password;
    const bool passwordTaking = GetDBType() == QLatin1String("ACCESS");
    QString connect;
    float version = 0;
    int probe = 0;
    int busyRetries = 0;
    // Rebuilds the full connection text from the settings file; used for the first attempt and
    // again when the user picks Retry.
    auto assemble = [&] {
        connect = GetConnectString(false, false);
        if (passwordTaking) connect += QLatin1String(kJetPasswordKeyword) + db::QuoteConnectValue(pw);
    };
    // The open as numbered steps, so Retry repeats the failed one and Ignore goes on after it.
    for (int step = 1; step <= 11;) {
        try {
            switch (step) {
            case 1:
                break;
            case 2:
                // Drops any earlier session first, so the same connection object can be opened
                // again.
                conn.Close();
                break;
            case 3:
                assemble();
                break;
            case 4:
                // A Jet (Access) file is told plainly instead of a driver error. The connection
                // reads the file's header itself: a descriptor opened and closed here would give
                // up the record locks this process's other connections hold on the file.
                try {
                    conn.Open(connect, EngineOfType(GetDBType()), ProgramDir());
                } catch (const db::DbError& e) {
                    if (!db::IsJetFileError(e)) throw;
                    vb::MsgBox(QStringLiteral("The database named in ") + GetSQLIniPath() +
                                   QStringLiteral(" is an Access (Jet) file, which cannot be opened here.") +
                                   kCrLf +
                                   QStringLiteral("Convert it to a SQLite database and name that file in the "
                                                  "Connect key."),
                               vb::vbOKOnly | vb::vbCritical);
                    EndProgram();
                    throw;
                }
                break;
            case 5:
                connected = true;
                break;
            case 6:
                // The text may contain a password here; SQLLog masks it before writing.
                if (SQLLogOn()) SQLLog(0, QStringLiteral("OpenConnection: ") + connect);
                break;
            case 7:
                // A nonzero result means there is no password protection to examine, so the open
                // ends here as a success, with `connected` already set.
                if (CheckDBState(GetConnectString(false, false), 0) != 0) return;
                break;
            case 8:
                ReadDBVersion(version);
                break;
            case 9:
                probe = CheckDBState(connect, 0);
                break;
            case 10:
                if (version <= 8.8405f || probe != 0) return;
                break;
            case 11:
                vb::MsgBox(QStringLiteral("The Quenmark database is missing it's security settings.  Please "
                                          "contact customer support for assitance."),
                           vb::vbOKOnly);
                EndProgram();
            }
            // Reached only when the step threw nothing. The handlers below leave `step` alone to
            // repeat it, or raise it themselves to move past it.
            ++step;
        } catch (const db::DbError& e) {
            // Read without the database password and then masked, so no box displays a password.
            const QString shown = db::MaskPasswords(GetConnectString(false, false));
            // The second button is Retry, so pressing Enter repeats the failed step.
            const int style = vb::vbAbortRetryIgnore | vb::vbDefaultButton2 | vb::vbCritical;
            // A database another program is writing to is waited for, as a busy one is
            // everywhere else: after 1, 2 and 3 seconds, then the user is asked.
            if (e.IsBusy()) {
                ++busyRetries;
                if (busyRetries <= 3) {
                    vb::DoEvents();
                    vb::Pause(busyRetries);
                    continue;
                }
                const int answer =
                    vb::MsgBox(QStringLiteral("Database is currently busy.") + kCrLf +
                                   db::ConnectProblemText(db::ConnectProblem::Busy) + kCrLf + kCrLf + shown +
                                   kCrLf + kCrLf + QStringLiteral("Retry? "),
                               vb::vbYesNo | vb::vbExclamation, QStringLiteral("Connection Error"));
                if (answer == vb::vbYes) {
                    // Yes grants a fresh round of three waits, 1 + 2 + 3 = 6 seconds, before the
                    // question returns.
                    busyRetries = 0;
                    continue;
                }
                EndProgram();
            }
            // Another kind of error breaks the run of busy ones, so a later busy state gets its
            // full set of waits.
            busyRetries = 0;
            if (e.Number() == db::errProviderFailure) {
                // What went wrong, in words the user can act on, before the general advice.
                const QString problem = db::ConnectProblemText(e.Problem());
                const int answer = vb::MsgBox(
                    QStringLiteral("Cannot connect to the database server using connection string: ") +
                        kCrLf + shown + (problem.isEmpty() ? QString() : kCrLf + kCrLf + problem) +
                        ConnectionErrorTail(),
                    style, QStringLiteral("Connection Error"));
                if (answer == vb::vbAbort) EndProgram();
                if (answer == vb::vbRetry) {
                    // The user may have corrected the settings file while the box was open;
                    // without this the step would reopen with the old text.
                    assemble();
                    continue;
                }
                ++step;
            } else if (e.Number() == db::errWrongPassword) {
                const int answer = vb::MsgBox(
                    QStringLiteral(
                        "The database has an incorrect password.  Please check your connection string: ") +
                        kCrLf + shown + ConnectionErrorTail(),
                    style, QStringLiteral("Connection Error"));
                // Ignore ends the program here just as Abort does, because no later step can work
                // without a valid password.
                if (answer != vb::vbRetry) EndProgram();
                connect = GetConnectString(false, false);
                if (passwordTaking) connect += QLatin1String(kJetPasswordKeyword) + db::QuoteConnectValue(pw);
            } else {
                // ErrorBoxText also records the error as the last one reported. Abort here returns
                // to the caller with `connected` false instead of ending the program, and Retry
                // falls through with `step` unchanged.
                const int answer = vb::MsgBox(ErrorBoxText(QStringLiteral("Open database error: "), e),
                                              vb::vbAbortRetryIgnore | vb::vbDefaultButton2);
                if (answer == vb::vbAbort) {
                    connected = false;
                    return;
                }
                if (answer == vb::vbIgnore) ++step;
            }
        }
    }
}

int CheckDBState(const QString& /*connectString*/, int /*secondProbe*/) {
    // The probe tells an unprotected Access file (it opens with any password) from a
    // protected one. Only that kind takes a database password; SQLite files and servers
    // have none, so they count as "not such a database".
    return -1;
}

// "qm001.mdb" gives "qm001", while "QM001.MDB" comes back unchanged.
QString StripMdb(const QString& name) {
    return name.endsWith(QLatin1String(".mdb")) ? name.left(name.size() - 4) : name;
}

// With database "qm001.mdb" and table "Entity" the result is `qm001`.`Entity` for MYSQL and
// [qm001].[Entity] otherwise. An empty database gives the quoted table alone. Each part is quoted
// separately, so pass them apart: a dot inside one argument stays part of that name.
QString SQLTableName(const QString& database, const QString& table) {
    const bool mysql = GetDBType() == QLatin1String("MYSQL");
    // Names come from settings and windows: a closing quote inside is doubled (backquotes) or
    // dropped (brackets cannot hold one), so a name can never end its quotes.
    auto quote = [mysql](const QString& name) {
        // The name is copied because replace and remove change the string in place. For example,
        // a`b becomes `a``b`, and a]b becomes [ab].
        if (mysql)
            return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QLatin1String("``")) +
                   QLatin1Char('`');
        return QLatin1Char('[') + QString(name).remove(QLatin1Char(']')) + QLatin1Char(']');
    };
    QString result = quote(table);
    if (!database.isEmpty()) result = quote(StripMdb(database)) + QLatin1Char('.') + result;
    return result;
}

// A failure while closing is swallowed so that the cached state is cleared regardless. The next
// CheckConnection then reads the path, type and trace settings from the start.
void ResetSQLConnection() {
    try {
        SQLConn().Close();
    } catch (...) {
    }
    g_connected = false;
    g_iniPath.clear();
    g_dbType.clear();
}

} // namespace mv
