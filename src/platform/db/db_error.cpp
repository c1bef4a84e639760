#include "platform/db/db_error.h"

#include "platform/db/connect_string.h"

#include <QSet>
#include <ostream>

namespace db {

DbError::DbError(int number, const QString& description, ErrorKind kind, const QString& nativeCode,
                 const QString& nativeText)
    : number_(number), description_(MaskPasswords(description)), kind_(kind), nativeCode_(nativeCode),
      nativeText_(MaskPasswords(nativeText)) {
    what_ = QStringLiteral("%1 %2").arg(number_).arg(description_).toStdString();
}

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
    static const char* const names[] = {
        "Other",       "Busy",         "DuplicateKey", "CannotConnect", "WrongPassword", "NoCurrentRecord",
        "NoSuchField", "NotUpdatable", "RowNotFound",  "Closed",        "State"};
    const auto i = static_cast<size_t>(kind);
    return os << (i < sizeof names / sizeof *names ? names[i] : "?");
}

namespace {

// The layer's own description first (what callers compare), then the engine's words.
QString Describe(const QString& text, Engine engine, const QString& code, const QString& native) {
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
    const int primary = code & 0xFF;
    if (primary == 5 || primary == 6) return ErrorKind::Busy; // SQLITE_BUSY, SQLITE_LOCKED
    if (primary == 19) {                                      // SQLITE_CONSTRAINT
        if (code == 1555 || code == 2067 || text.contains(QLatin1String("UNIQUE constraint failed")) ||
            text.contains(QLatin1String("PRIMARY KEY must be unique")) ||
            text.contains(QLatin1String("is not unique")))
            return ErrorKind::DuplicateKey;
        return ErrorKind::Other;
    }
    // SQLITE_CANTOPEN, SQLITE_NOTADB, SQLITE_PERM, SQLITE_AUTH
    if (primary == 14 || primary == 26 || primary == 3 || primary == 23) return ErrorKind::CannotConnect;
    if (stage == ErrorStage::Connect) return ErrorKind::CannotConnect;
    return ErrorKind::Other;
}

ErrorKind MariaDBKind(ErrorStage stage, int code) {
    static const QSet<int> busy{1205, 1213, 1689}; // lock wait timeout, deadlock, lock aborted
    static const QSet<int> duplicate{1062, 1022, 1586, 1557, 1169}; // duplicate entry / key
    static const QSet<int> password{1045, 1698};                    // access denied (password)
    static const QSet<int> connect{1049, 1044, 1040, 1129, 1130, 1203, 2002, 2003,
                                   2005, 2006, 2012, 2013, 2026, 2047, 2055, 2059};
    if (busy.contains(code)) return ErrorKind::Busy;
    if (duplicate.contains(code)) return ErrorKind::DuplicateKey;
    if (password.contains(code)) return ErrorKind::WrongPassword;
    if (connect.contains(code)) return ErrorKind::CannotConnect;
    if (stage == ErrorStage::Connect) return ErrorKind::CannotConnect;
    return ErrorKind::Other;
}

} // namespace

DbError MapNativeError(Engine engine, ErrorStage stage, const QString& nativeCode,
                       const QString& nativeText) {
    bool ok = false;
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
    case ErrorKind::WrongPassword:
        number = errWrongPassword;
        text = QStringLiteral("Cannot open the database: the user name or password is not valid.");
        break;
    default:
        number = errCommandFailed;
        text = QStringLiteral("The statement failed.");
        break;
    }
    return DbError(number, Describe(text, engine, nativeCode.trimmed(), MaskPasswords(nativeText)), kind,
                   nativeCode.trimmed(), nativeText.trimmed());
}

} // namespace db
