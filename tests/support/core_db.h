#pragma once
// A test database reached the way the program reaches it: through a qmsql.ini in a
// temporary program folder, with the database core's state reset around each test.
#include "support/databases.h"

#include <QTemporaryDir>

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
    // "SQLITE" or "MYSQL".
    QString DBTypeText() const;

private:
    QTemporaryDir dir_;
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
