#pragma once
// Errors of the database layer. Native errors of SQLite and MariaDB are mapped to the error
// numbers the program's messages and retry rules test, keeping the native code and text.
#include <QString>
#include <exception>
#include <iosfwd>
#include <string>

namespace db {

// Error numbers raised by the database layer (32-bit, as the program's callers compare them).
enum DbErrorNumber : int {
    // No current row: the recordset stands before its first or after its last row, or the row
    // was deleted. Counts as busy in the transaction frames.
    errNoCurrentRecord = 3021,
    // An argument out of range (an absolute position that is no row).
    errInvalidArgument = 3001,
    // The recordset's lock type (or missing update table) does not allow the change.
    errNotUpdatable = 3251,
    // No field of that name in the recordset.
    errItemNotFound = 3265,
    // The operation needs an open recordset or connection.
    errObjectClosed = 3704,
    // The operation needs a closed object (opening what is open, nested transaction).
    errObjectOpen = 3705,
    // Provider failure: cannot connect, record locked ("Could not update; currently locked"),
    // duplicate key. The description tells them apart.
    errProviderFailure = -2147467259, // 0x80004005
    // Authentication failure: wrong user name or password.
    errWrongPassword = -2147217843, // 0x80040E4D
    // The statement was refused (syntax, unknown table or column, constraint, type).
    errCommandFailed = -2147217900, // 0x80040E14
    // A multiple-step operation failed (a value could not be stored).
    errMultipleStep = -2147217887, // 0x80040E21
    // The row of a keyed update or delete no longer exists.
    errRowNotFound = -2147217864, // 0x80040E38
    // Transaction commanded in the wrong state (commit or rollback without a transaction).
    errNoTransaction = -2147168242, // 0x8004D00E
};

// Which kind of failure an error is, for callers that must tell them apart without reading texts.
enum class ErrorKind {
    Other,
    Busy,          // locked by another connection; retrying may succeed
    DuplicateKey,  // a key or unique index already holds the value
    CannotConnect, // server not reachable, database or file missing, not a database file
    WrongPassword, // the server refused the user name or password
    NoCurrentRecord,
    NoSuchField,
    NotUpdatable,
    RowNotFound,
    Closed,
    State,       // transaction or open/close state
    LostSession, // the server session ended (restart, network, idle time-out, killed); reopened
    CommitUnknown, // the session was lost during a commit: whether it committed is not known
};

// Why a database could not be opened, in terms the user can act on.
enum class ConnectProblem {
    None,
    Busy,         // another program holds the database locked; waiting may help
    Missing,      // the file (or the server's database) does not exist
    NotADatabase, // the file is not a database, or is damaged
    Permission,   // the user may not read or write the file or its folder
    DiskFull,     // no space left for the database or its journal
    Unreachable,  // the server does not answer
};

// The words for a connect problem shown to the user ("" for None): what is wrong and what to do.
QString ConnectProblemText(ConnectProblem problem);

// Description texts that the program's retry rules and messages compare against.
inline constexpr const char* kLockedText = "Could not update; currently locked";

class DbError : public std::exception {
public:
    DbError(int number, const QString& description, ErrorKind kind = ErrorKind::Other,
            const QString& nativeCode = {}, const QString& nativeText = {});

    // The mapped error number (errProviderFailure, errWrongPassword, ...).
    int Number() const { return number_; }
    // The full description: the layer's text followed by the engine, native code and text.
    const QString& Description() const { return description_; }
    ErrorKind Kind() const { return kind_; }
    // The engine's own error code ("1062", "5") and text, empty for errors of the layer itself.
    const QString& NativeCode() const { return nativeCode_; }
    const QString& NativeText() const { return nativeText_; }
    bool IsBusy() const { return kind_ == ErrorKind::Busy; }
    ConnectProblem Problem() const { return problem_; }
    DbError& WithProblem(ConnectProblem problem) {
        problem_ = problem;
        return *this;
    }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString description_;
    ErrorKind kind_;
    QString nativeCode_;
    QString nativeText_;
    ConnectProblem problem_ = ConnectProblem::None;
    std::string what_;
};

enum class Engine { Auto, SQLite, MariaDB };

// Where a native error arose: opening the connection or running a statement.
enum class ErrorStage { Connect, Statement };

// Maps an engine's native error to the layer's error. Passwords in the native text are masked.
DbError MapNativeError(Engine engine, ErrorStage stage, const QString& nativeCode, const QString& nativeText);

// Name of the engine as shown in descriptions ("SQLite", "MariaDB").
QString EngineName(Engine engine);

// Engine names and error kinds in streams (test messages and listings).
std::ostream& operator<<(std::ostream& os, Engine engine);
std::ostream& operator<<(std::ostream& os, ErrorKind kind);

} // namespace db
