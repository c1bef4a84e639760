/*
 * Readies the program's global state for database tests and puts it back afterwards. Set-up points
 * the program at the test's directory and writes a settings file there, so the program opens the
 * test database by itself, apart from the connections the fixture opens for its own SQL. Guards
 * here adjust the lock wait, share one connection, or turn a program end into an exception.
 */
#include "support/core_db.h"

#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "platform/db/db_error.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/program_end.h"

#include <QFile>

namespace testsupport {

void ProgramWaitsForNoLock() {
    db::SetMariaDBLockWait(0);
    db::Connection& c = mv::SQLConn();
    if (c.IsOpen() && c.GetEngine() == db::Engine::MariaDB) c.SetLockWaitTimeout(0);
}

namespace {

// Sets the stored wait and, when the program's connection is already open on MariaDB, that
// connection's own wait too.
void ProgramLockWait(int seconds) {
    db::SetMariaDBLockWait(seconds);
    db::Connection& c = mv::SQLConn();
    if (c.IsOpen() && c.GetEngine() == db::Engine::MariaDB) c.SetLockWaitTimeout(seconds);
}

} // namespace

ProgramWaitsLongForLocks::ProgramWaitsLongForLocks() : before_(db::MariaDBLockWait()) {
    ProgramLockWait(30);
}

ProgramWaitsLongForLocks::~ProgramWaitsLongForLocks() {
    // An exception leaving a destructor would terminate the whole test program, so a database
    // error becomes a test failure instead.
    try {
        ProgramLockWait(before_);
    } catch (const db::DbError& e) {
        ADD_FAILURE() << "the program's lock wait was not put back: " << e.Description().toStdString();
    }
}

void CoreDbTest::SetUp() {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it must be
    // checked here.
    if (IsSkipped() || HasFatalFailure()) return;
    qputenv("MARAVEL_PROGRAM_DIR", dir_.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir_.path().toUtf8());
    mv::ResetProgramGlobals();
    mv::ResetSQLConnection();
    mv::ResetSQLExec();
    // The program opens the database from its settings, not from the test's connection.
    db::DefaultConnection().Close();
    WriteSettings();
}

void CoreDbTest::TearDown() {
    // A start-up or an entity read turns the tables to the entity's fiscal calendar, and
    // sets the program's globals (the program kind, entity, journal, month).
    mv::ResetCalendar();
    mv::ResetProgramGlobals();
    mv::ResetSQLConnection();
    mv::ResetSQLExec();
    DbTest::TearDown();
}

QString CoreDbTest::DBTypeText() const {
    return GetParam() == db::Engine::MariaDB ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE");
}

// Rewrites the file from scratch on each call; leaving out Connect or DBType gives a test
// incomplete settings.
void CoreDbTest::WriteSettings(const QString& extraLines, bool withConnect, bool withType) {
    QFile f(dir_.path() + QStringLiteral("/qmsql.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString text = QStringLiteral("[SQL]\r\n");
    if (withConnect)
        text += QStringLiteral("Connect=") + const_cast<CoreDbTest*>(this)->Database().ConnectString() +
                QStringLiteral("\r\n");
    if (withType) text += QStringLiteral("DBType=") + DBTypeText() + QStringLiteral("\r\n");
    text += extraLines;
    f.write(text.toUtf8());
}

void CoreDbTest::Exec(const QString& sql) {
    // Without a OneConnection guard alive, each call opens a connection of its own and drops it on
    // return.
    if (oneConnection_) {
        oneConnection_->Execute(sql);
        return;
    }
    auto conn = Database().OpenConnection();
    conn->Execute(sql);
}

CoreDbTest::OneConnection::OneConnection(CoreDbTest& test) : test_(test) {
    // A nested guard finds the connection already there and does not become owner, so only the
    // guard that opened it closes it.
    if (test_.oneConnection_) return;
    test_.oneConnection_ = test_.Database().OpenConnection();
    owner_ = true;
}

CoreDbTest::OneConnection::~OneConnection() {
    if (owner_) test_.oneConnection_.reset();
}

EndProgramCatcher::EndProgramCatcher() {
    // Throwing unwinds out of the code that asked to end, back to a test that can catch
    // ProgramEnded.
    mv::SetEndProgramHandler([] { throw mv::ProgramEnded{}; });
}

void FailOnUnexpectedProgramEnd() {
    mv::SetEndProgramHandler([] {
        ADD_FAILURE() << "the program ended (status " << mv::LastEndProgramStatus() << ") inside a test";
        throw mv::ProgramEnded{};
    });
}

EndProgramCatcher::~EndProgramCatcher() {
    // Installs the failing handler, not whichever stood before the catcher.
    FailOnUnexpectedProgramEnd();
}

} // namespace testsupport
