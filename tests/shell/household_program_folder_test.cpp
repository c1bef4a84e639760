// Two accounts running one program folder the household shares: the settings files and the copy
// lock a copy makes there are the household group's, so the other account's copy can write its
// settings and take over the lock of a copy that died.
#include "platform/ini/profile.h"
#include "shell/forms.h"
#include "shell/ini_settings.h"
#include "support/groups_to_give.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace mv;

namespace {

TEST(HouseholdProgramFolder, SettingsFilesAndTheCopyLockAreTheGroups) {
    const std::vector<gid_t> groups = testsupport::GroupsToGive(1);
    if (groups.empty()) GTEST_SKIP() << "this account is in no group but its own";
    const gid_t household = groups.front();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    ASSERT_EQ(::chown(folder.constData(), uid_t(-1), household), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0770), 0);
    qputenv("MARAVEL_PROGRAM_DIR", folder);
    qputenv("MARAVEL_WINDOWS_DIR", folder);
    const QString options = dir.filePath("Demo Household.mvo");
    ASSERT_TRUE(
        ini::WritePrivateProfileString("Known", QStringLiteral("Payee1"), QStringLiteral("Grocer"), options));
    WriteChosenSetting(QMWinIniName(), "Maravel", "StatusBar", "1");
    ClaimProgramCopy(dir.path());
    for (const char* name : {"Demo Household.mvo", "QMWIN.INI", ".maravel-copy-0.lock"}) {
        SCOPED_TRACE(name);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(name)).constData(), &st), 0);
        EXPECT_EQ(st.st_gid, household);
        EXPECT_EQ(st.st_mode & 0060, 0060u);
    }
    ClaimProgramCopy(QString());
}

} // namespace
