/*
 * Turns the numeric codes and words of SQLite and MariaDB into one engine-neutral DbError.
 * MapNativeError is the way in: it parses the code, has SQLiteKind or MariaDBKind choose the
 * ErrorKind, derives the error number and the layer's own sentence from that kind, and lets
 * Describe append the engine's words. A ConnectProblem is then attached from a second, separate
 * table, so kind and problem are decided independently and a new code may need an entry in both.
 * Nothing here keeps state between calls.
 */
#include "platform/db/db_error.h"

#include "platform/db/connect_string.h"

#include <QSet>
#include <ostream>

namespace db {

// Both texts are masked on the way in, so whoever builds the error cannot leave a connect string's
// passwords in them by forgetting to mask. The native code is stored as given.
DbError::DbError(int number, const QString& description, ErrorKind kind, const QString& nativeCode,
                 const QString& nativeText)
    : number_(number), description_(MaskPasswords(description)), kind_(kind), nativeCode_(nativeCode),
      nativeText_(MaskPasswords(nativeText)) {
    // Built from the masked member, not the raw argument. The description goes in last, so a "%1"
    // inside an engine's message stays as it is and is not taken for a placeholder.
    what_ = QStringLiteral("%1 %2").arg(number_).arg(description_).toStdString();
}

// Auto falls out of the switch to the neutral word "database", which then also stands in
// Describe's parentheses when the engine was not settled.
QString EngineName(Engine engine) {
    switch (engine) {
    case Engine::SQLite:
        return QStringLiteral("SQLite");
    case Engine::MariaDB:
        return QStringLiteral("MariaDB");
    case Engine::Auto:
        break;
    }
    return QStringLiteral("database");
}

std::ostream& operator<<(std::ostream& os, Engine engine) {
    return os << EngineName(engine).toStdString();
}

std::ostream& operator<<(std::ostream& os, ErrorKind kind) {
    // Indexed by the enumerator's value, so the order here must follow the declaration of
    // ErrorKind; a kind inserted in the middle of the enum shifts every later name.
    static const char* const names[] = {
        "Other",       "Busy",         "DuplicateKey", "CannotConnect", "WrongPassword", "NoCurrentRecord",
        "NoSuchField", "NotUpdatable", "RowNotFound",  "Closed",        "State",         "LostSession",
        "CommitUnknown"};
    const auto i = static_cast<size_t>(kind);
    // A value past the end of the table prints "?" instead of reading beyond it.
    return os << (i < sizeof names / sizeof *names ? names[i] : "?");
}

// Advice to show to the user, with no path, server name or engine code in it. None gives a null
// string, so a caller can test for empty.
QString ConnectProblemText(ConnectProblem problem) {
    switch (problem) {
    case ConnectProblem::None:
        break;
    case ConnectProblem::Busy:
        return QStringLiteral("The database is busy: another program is writing to it. Wait a moment and "
                              "try again.");
    case ConnectProblem::Missing:
        return QStringLiteral("The database does not exist. Check the folder and name of the database in "
                              "the connection string.");
    case ConnectProblem::NotADatabase:
        return QStringLiteral("The file is not a database, or it is damaged. Check that the connection "
                              "string names the right file, or restore the database from a backup.");
    case ConnectProblem::Permission:
        return QStringLiteral("You do not have permission to read and write the database file or its "
                              "folder. Ask the owner of the file to give you access.");
    case ConnectProblem::DiskFull:
        return QStringLiteral("The disk that holds the database is full. Free some space on it and try "
                              "again.");
    case ConnectProblem::Unreachable:
        return QStringLiteral("The database server does not answer. Check that it is running and that "
                              "the server name and port are right.");
    }
    return QString();
}

namespace {

// The layer's own description first (what callers compare), then the engine's words.
QString Describe(const QString& text, Engine engine, const QString& code, const QString& native) {
    // With SQLite, code 19 and a native text this gives "The statement failed. (SQLite 19: ...)".
    // When code and native text are both empty, the parentheses are left out altogether.
    QString d = text;
    if (!code.isEmpty() || !native.isEmpty()) {
        d += QStringLiteral(" (") + EngineName(engine);
        if (!code.isEmpty()) d += QLatin1Char(' ') + code;
        if (!native.isEmpty()) d += QStringLiteral(": ") + native.trimmed();
        d += QLatin1Char(')');
    }
    return d;
}

ErrorKind SQLiteKind(ErrorStage stage, int code, const QString& text) {
    // SQLite keeps the primary code in the low byte of an extended one: 2067 is 8 * 256 + 19, so
    // it counts as 19. The -1 passed for an unreadable code becomes 255, which matches none of the
    // cases below.
    const int primary = code & 0xFF;
    if (primary == 5 || primary == 6) return ErrorKind::Busy; // SQLITE_BUSY, SQLITE_LOCKED
    if (primary == 19) {                                      // SQLITE_CONSTRAINT
        // The two extended codes are a primary key and a unique violation. The texts cover a plain
        // 19, which does not say which constraint failed.
        if (code == 1555 || code == 2067 || text.contains(QLatin1String("UNIQUE constraint failed")) ||
            text.contains(QLatin1String("PRIMARY KEY must be unique")) ||
            text.contains(QLatin1String("is not unique")))
            return ErrorKind::DuplicateKey;
        // Other constraints, such as NOT NULL (1299) or a foreign key (787), are no duplicates and
        // stay Other.
        return ErrorKind::Other;
    }
    // SQLITE_CANTOPEN, SQLITE_NOTADB, SQLITE_PERM, SQLITE_AUTH
    if (primary == 14 || primary == 26 || primary == 3 || primary == 23) return ErrorKind::CannotConnect;
    // While opening, any code not settled above means the open failed; the same code from a
    // statement is only Other.
    if (stage == ErrorStage::Connect) return ErrorKind::CannotConnect;
    return ErrorKind::Other;
}

// Works on the low byte too, so extended codes land with their primary one: 1032 is 4 * 256 + 8
// and gives Permission.
ConnectProblem SQLiteProblem(int code) {
    switch (code & 0xFF) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return ConnectProblem::Busy;
    case 13: // SQLITE_FULL
        return ConnectProblem::DiskFull;
    case 26: // SQLITE_NOTADB
    case 11: // SQLITE_CORRUPT
        return ConnectProblem::NotADatabase;
    case 3: // SQLITE_PERM
    case 8: // SQLITE_READONLY
    case 23: // SQLITE_AUTH
        return ConnectProblem::Permission;
    case 14: // SQLITE_CANTOPEN
        return ConnectProblem::Missing;
    default:
        return ConnectProblem::None;
    }
}

// Server codes are compared whole, since they have no extended form. A code not listed gives None,
// and the error then carries only its kind.
ConnectProblem MariaDBProblem(int code) {
    switch (code) {
    case 1049: // unknown database
        return ConnectProblem::Missing;
    case 1044: // access denied to the database
        return ConnectProblem::Permission;
    case 1021: // disk full
        return ConnectProblem::DiskFull;
    case 2002:
    case 2003:
    case 2005:
    case 2006:
    case 2013:
        return ConnectProblem::Unreachable;
    default:
        return ConnectProblem::None;
    }
}

// The session is gone: the server went away, the connection dropped or was killed, or the
// server's idle time-out ended it.
bool IsLostSessionCode(int code) {
    // 2006, 2013 and 2055 come from the client library, 1927 and 4031 from the server.
    return code == 2006 || code == 2013 || code == 2055 || code == 1927 || code == 4031;
}

// The order of the tests matters because the sets overlap with the lost-session codes: 2006, 2013
// and 2055 are in both.
ErrorKind MariaDBKind(ErrorStage stage, int code) {
    static const QSet<int> busy{1205, 1213, 1689}; // lock wait timeout, deadlock, lock aborted
    static const QSet<int> duplicate{1062, 1022, 1586, 1557, 1169}; // duplicate entry / key
    static const QSet<int> password{1045, 1698};                    // access denied (password)
    static const QSet<int> connect{1049, 1044, 1040, 1129, 1130, 1203, 2002, 2003,
                                   2005, 2006, 2012, 2013, 2026, 2047, 2055, 2059};
    if (busy.contains(code)) return ErrorKind::Busy;
    // Must come before the connect set. A 2013 from a statement is a LostSession, which can be
    // answered by reopening; the same 2013 during an open had no session to lose and falls through
    // to CannotConnect.
    if (stage == ErrorStage::Statement && IsLostSessionCode(code)) return ErrorKind::LostSession;
    if (duplicate.contains(code)) return ErrorKind::DuplicateKey;
    if (password.contains(code)) return ErrorKind::WrongPassword;
    if (connect.contains(code)) return ErrorKind::CannotConnect;
    if (stage == ErrorStage::Connect) return ErrorKind::CannotConnect;
    return ErrorKind::Other;
}

} // namespace

// The kind is settled first and everything else follows from it, so number and sentence agree for
// the same kind on either engine.
DbError MapNativeError(Engine engine, ErrorStage stage, const QString& nativeCode,
                       const QString& nativeText) {
    bool ok = false;
    // An empty or non-numeric code leaves ok false and code 0. The stage then decides the kind,
    // and no ConnectProblem is looked up further down.
    const int code = nativeCode.trimmed().toInt(&ok);
    ErrorKind kind = ErrorKind::Other;
    if (engine == Engine::SQLite)
        kind = SQLiteKind(stage, ok ? code : -1, nativeText);
    else if (engine == Engine::MariaDB)
        kind = ok ? MariaDBKind(stage, code)
                  : (stage == ErrorStage::Connect ? ErrorKind::CannotConnect : ErrorKind::Other);
    else if (stage == ErrorStage::Connect)
        kind = ErrorKind::CannotConnect;

    int number = errCommandFailed;
    QString text;
    switch (kind) {
    case ErrorKind::Busy:
        number = errProviderFailure;
        text = QString::fromLatin1(kLockedText) + QStringLiteral(" by another user.");
        break;
    case ErrorKind::DuplicateKey:
        number = errProviderFailure;
        text = QStringLiteral("The change was not made because it would create duplicate values in the "
                              "index, primary key or relationship.");
        break;
    case ErrorKind::CannotConnect:
        number = errProviderFailure;
        text = QStringLiteral("Cannot open the database.");
        break;
    case ErrorKind::LostSession:
        number = errProviderFailure;
        text = QStringLiteral("The connection to the database server was lost.");
        break;
    case ErrorKind::WrongPassword:
        number = errWrongPassword;
        text = QStringLiteral("Cannot open the database: the user name or password is not valid.");
        break;
    // Takes Other and any kind the mappers do not produce.
    default:
        number = errCommandFailed;
        text = QStringLiteral("The statement failed.");
        break;
    }
    // The native text is passed twice: inside the description for people to read, and on its own,
    // with the bare code, for callers that examine it.
    DbError e(number, Describe(text, engine, nativeCode.trimmed(), MaskPasswords(nativeText)), kind,
              nativeCode.trimmed(), nativeText.trimmed());
    if (ok) {
        if (engine == Engine::SQLite) {
            // A full disk may show at any statement; the other problems only matter at the open.
            const ConnectProblem p = SQLiteProblem(code);
            // A statement failing with 13 is therefore kind Other yet carries DiskFull, while a 5
            // from a statement is Busy by kind alone.
            if (p == ConnectProblem::DiskFull || stage == ErrorStage::Connect) e.WithProblem(p);
        } else if (engine == Engine::MariaDB && stage == ErrorStage::Connect) {
            // Only at the open: a statement's 2006 is already told by its LostSession kind and
            // gets no Unreachable.
            e.WithProblem(MariaDBProblem(code));
        }
    }
    return e;
}

} // namespace db
