#pragma once
// A test database reached the way the program reaches it: through a qmsql.ini in a
// temporary program folder, with the database core's state reset around each test.
#include "support/databases.h"

#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class CoreDbTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The temporary program folder (MARAVEL_PROGRAM_DIR and MARAVEL_WINDOWS_DIR point here).
    QString ProgramFolder() const { return dir_.path(); }
    // Rewrites qmsql.ini with the given extra [SQL] lines after Connect and DBType.
    void WriteSettings(const QString& extraLines = QString(), bool withConnect = true, bool withType = true);
    // Runs SQL on the test database directly (outside the code under test).
    void Exec(const QString& sql);
    // While it lives, Exec runs each statement through one connection of the test's, each still
    // committed on its own, instead of opening one a statement (most of a seeding's time): for a
    // run of statements with nothing of the program's between them.
    class OneConnection {
    public:
        explicit OneConnection(CoreDbTest& test);
        ~OneConnection();
        OneConnection(const OneConnection&) = delete;
        OneConnection& operator=(const OneConnection&) = delete;

    private:
        CoreDbTest& test_;
        bool owner_ = false;
    };
    // "SQLITE" or "MYSQL".
    QString DBTypeText() const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<db::Connection> oneConnection_;
};

// For a test that holds a lock on purpose and counts the program's retries on a fake clock: the
// program's server session, open or opened later, waits for no lock, as SQLite's busy timeout of
// 0 does, so no retry waits a real second. The fixture puts the wait back at its end.
void ProgramWaitsForNoLock();

// For a test whose program waits for another user's unit held before its commit and then goes
// on: while the object lives, the program's server session, open or opened later, waits 30
// seconds for a row lock, as the SQLite side's busy timeout lets it, so a holder slow to see the
// wait on a busy machine never turns that wait into a busy refusal. The wait before comes back
// when it goes.
class ProgramWaitsLongForLocks {
public:
    ProgramWaitsLongForLocks();
    ~ProgramWaitsLongForLocks();
    ProgramWaitsLongForLocks(const ProgramWaitsLongForLocks&) = delete;
    ProgramWaitsLongForLocks& operator=(const ProgramWaitsLongForLocks&) = delete;

private:
    int before_;
};

// Outside an EndProgramCatcher, a program end during a test fails that test (and throws
// mv::ProgramEnded) instead of ending the whole test process unseen. The test main sets it.
void FailOnUnexpectedProgramEnd();

// Makes mv::EndProgram throw mv::ProgramEnded for the life of the object.
class EndProgramCatcher {
public:
    EndProgramCatcher();
    ~EndProgramCatcher();
};

} // namespace testsupport
