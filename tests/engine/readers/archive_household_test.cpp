// The archive of a posted statement in the household's sticky folder, as real members of one group
// meet it: a statement another member put there (open to the group for reading only) cannot be
// renamed by the member who posted it. The box names the file, its owner and mode and what to do,
// with Retry the default; Abort leaves the statement as it was. Its owner archives it with no box.
// Each step runs as a member in a process of its own. Needs root to make the users
// (support/household_users.h).
#include "engine/posting/post_driver.h"
#include "engine/readers/statement_archive.h"
#include "engine/rows/stmt_context.h"
#include "platform/msgbox/msgbox.h"
#include "support/household_users.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <iostream>

using namespace mv;

namespace {

// Answers Abort to a file fault and keeps every box with its buttons.
class AbortingPrompter : public vb::Prompter {
public:
    AbortingPrompter() { previous_ = vb::SetPrompter(this); }
    ~AbortingPrompter() override { vb::SetPrompter(previous_); }
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        const bool retryFirst = (box.style & 0xF00) == vb::vbDefaultButton2;
        boxes << QString(box.prompt).replace("\r\n", " / ") +
                     ((box.style & 7) == vb::vbAbortRetryIgnore ? QString(" [Abort/Retry/Ignore") +
                                                                      (retryFirst ? ", Retry default]" : "]")
                                                                : QString());
        return (box.style & 7) == vb::vbAbortRetryIgnore ? vb::vbAbort : vb::vbOK;
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest&) override { return std::nullopt; }
    QStringList boxes;

private:
    vb::Prompter* previous_ = nullptr;
};

class ArchiveInHousehold : public testsupport::HouseholdUsers {};

} // namespace

// "archive|<path>": the statement posted from path is archived; prints its boxes.
TEST(HouseholdMember, Step) {
    const QString step = qEnvironmentVariable(testsupport::kHouseholdStepVariable);
    if (step.isEmpty()) GTEST_SKIP() << "runs as a member of the household only";
    ASSERT_EQ(step.section('|', 0, 0), "archive");
    AbortingPrompter prompter;
    int failed = 0;
    SetTrnFileName(step.section('|', 1), failed);
    ArchiveTrnFile();
    std::cout << "STEP-RESULT:" << prompter.boxes.join(" // ").toStdString() << std::endl;
}

TEST_F(ArchiveInHousehold, AnotherMembersStatementInTheStickyFolderIsNamedWithItsOwnerAndMode) {
    const QString folder = Folder("Downloads", 03770, household);
    const QString statement = folder + "/fx031526.ofx", archive = folder + "/fx031526.of9";
    const auto put = [&] {
        QFile f(statement);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("OFXHEADER:100\r\n");
        f.close();
        const QByteArray p = QFile::encodeName(statement);
        ASSERT_EQ(::chown(p.constData(), Uid("a"), Gid(household)), 0);
        ASSERT_EQ(::chmod(p.constData(), 0644), 0);
    };
    ASSERT_NO_FATAL_FAILURE(put());
    const std::string told = As("b", "archive|" + statement);
    EXPECT_NE(told.find("The statement file could not be archived: / " + statement.toStdString()), std::string::npos)
        << told;
    EXPECT_NE(told.find("It belongs to " + Member("a").toStdString() + " (mode 0644), and its folder " +
                        folder.toStdString() + " lets only a file's owner rename or remove it."),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("Ask " + Member("a").toStdString() + " (or an administrator) to rename it to / " +
                        archive.toStdString()),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("[Abort/Retry/Ignore, Retry default]"), std::string::npos) << told;
    EXPECT_EQ(told.find("Error:"), std::string::npos) << told;
    EXPECT_TRUE(QFile::exists(statement)) << "Abort leaves the statement as it was";
    EXPECT_FALSE(QFile::exists(archive));
    // Its owner archives it with no box.
    EXPECT_EQ(As("a", "archive|" + statement), "");
    EXPECT_FALSE(QFile::exists(statement));
    EXPECT_TRUE(QFile::exists(archive));
}
