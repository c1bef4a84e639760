// The user-profile store in the household's program folder, as the household's real users sign
// on to it: every member reads and writes it, and an account that cannot read it is told which
// file and why. Needs root to make the users; skips without it.
#include "support/household_users.h"
#include "support/scripted.h"
#include "users/user_profiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace mv;

namespace {

const QString kCatalogue = QStringLiteral(MARAVEL_SOURCE_DIR "/src/users/Userprofile.ini");

// One step of a user, in the user's own process, on the store of the program folder `folder`:
// "make|folder|password" (a new store, ADMIN with that password), "signon|folder|name|password"
// or "add|folder|name|password" (signed on as ADMIN, adds the user and saves). Prints "ok", or
// "failed" and the boxes shown.
TEST(HouseholdMember, Step) {
    const QString step = qEnvironmentVariable(testsupport::kHouseholdStepVariable);
    if (step.isEmpty()) GTEST_SKIP() << "runs as a member of the household only";
    const QStringList p = step.split('|');
    qputenv("MARAVEL_PROGRAM_DIR", QFile::encodeName(p.value(1)));
    testsupport::ScopedPrompter prompter;
    for (int i = 0; i < 4; ++i)
        prompter.Answer(vb::vbOK);
    ResetUserProfiles();
    bool ok = false;
    if (p[0] == "make") {
        SetAdminPassword(p.value(2));
        ok = CreateUserProfiles();
    } else if (p[0] == "signon") {
        const long col = LoadUserProfilesFrom(UserProfileDatPath()) ? FindUserCol(p.value(2)) : 0;
        ok = col > 0 && UserPasswordMatches(col, p.value(3));
    } else if (p[0] == "add") {
        if (LoadUserProfilesFrom(UserProfileDatPath())) {
            SetCurUser("ADMIN", FindUserCol("ADMIN"));
            AddNewUserColumns();
            const long c = EditUserCol();
            SetUserNameofCol(PermissionGrid(), c, p.value(2));
            SetUserPasswordofCol(PermissionGrid(), c, p.value(3));
            ok = SaveUserProfiles();
        }
    }
    QString result = ok ? "ok" : "failed";
    for (const auto& box : prompter.Boxes())
        result += " / " + QString(box.prompt).replace("\r\n", " ");
    std::printf("STEP-RESULT:%s\n", result.toUtf8().constData());
}

class HouseholdStore : public testsupport::HouseholdUsers {
protected:
    QString ProgramFolder(const char* name, mode_t mode, const QString& groupName) {
        const QString folder = Folder(name, mode, groupName);
        const QString catalogue = folder + "/Userprofile.ini";
        EXPECT_TRUE(QFile::copy(kCatalogue, catalogue));
        EXPECT_EQ(::chmod(QFile::encodeName(catalogue).constData(), 0644), 0);
        return folder;
    }
};

// In each household folder: alice makes the store, bob signs on as ADMIN and adds himself, alice
// signs on as him. The store is the household's (0660, its group) whoever saved it last.
TEST_F(HouseholdStore, EveryMemberSignsOn) {
    const struct {
        const char* name;
        mode_t mode;
    } cases[] = {{"setgid", 02770}, {"setgid-sticky", 03770}, {"group", 0770}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = ProgramFolder(c.name, c.mode, household);
        const QString store = folder + "/qmu2.dat";
        ASSERT_EQ(As("a", "make|" + folder + "|Boss"), "ok");
        EXPECT_EQ(StatOf(store).mode, mode_t(0660));
        EXPECT_EQ(StatOf(store).gid, Gid(household));
        EXPECT_EQ(As("b", "signon|" + folder + "|ADMIN|boss"), "ok");
        EXPECT_EQ(As("b", "add|" + folder + "|BOB|tulip"), "ok");
        EXPECT_EQ(As("a", "signon|" + folder + "|bob|TULIP"), "ok");
        EXPECT_EQ(StatOf(store).mode, mode_t(0660)) << "bob's save keeps it the household's";
        EXPECT_EQ(StatOf(store).gid, Gid(household));
    }
}

// Outside a household folder the store is its owner's only. In a household folder, a store an
// earlier version left owner-only is named to the member who cannot read it (which file, why,
// whose), never taken for an unknown user's name; it opens to the group when its owner next
// signs on.
TEST_F(HouseholdStore, AStoreAMemberCannotReadIsNamedUntilItsOwnerSignsOn) {
    const QString own = ProgramFolder("own", 0700, "users");
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), Uid("a"), Gid("users")), 0);
    ASSERT_EQ(As("a", "make|" + own + "|Boss"), "ok");
    EXPECT_EQ(StatOf(own + "/qmu2.dat").mode, mode_t(0600));

    const QString shared = ProgramFolder("shared", 02770, household);
    const QString store = shared + "/qmu2.dat";
    ASSERT_EQ(As("a", "make|" + shared + "|Boss"), "ok");
    ASSERT_EQ(::chmod(QFile::encodeName(store).constData(), 0600), 0); // as an earlier version left it
    const QString refused = Step("b", "signon|" + shared + "|ADMIN|boss");
    for (const QString& part :
         {QString("failed"), store, QString("cannot be read by this account (" + Member("b")),
          QString("You have no right to read"), QString(Member("a") + " or an administrator")})
        EXPECT_TRUE(refused.contains(part)) << part.toStdString() << " in: " << refused.toStdString();
    EXPECT_FALSE(refused.contains("is not valid")) << refused.toStdString();
    EXPECT_EQ(As("a", "signon|" + shared + "|ADMIN|boss"), "ok");
    EXPECT_EQ(StatOf(store).mode, mode_t(0660));
    EXPECT_EQ(As("b", "signon|" + shared + "|ADMIN|boss"), "ok");
}

} // namespace
