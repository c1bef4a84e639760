// The user-profile store in the household's program folder, as the household's real users sign
// on to it: the account that owns the folder (alice, the household's administrator) keeps the
// store, every member signs on against it, and nothing another member (bob) can do to the folder
// changes anyone's rights or password. Needs root to make the users (support/household_users.h).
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
constexpr long kRightTicked = 220; // a right a new user starts without

long RowOfFunction(long function) {
    for (int r = 0; r < PermissionGrid().Rows(); ++r)
        if (PermissionGrid().TextMatrix(r, 2) == QString::number(function)) return r;
    return -1;
}

// One step of a user, in the user's own process, on the store of the program folder `folder`:
// "make|folder|password" (a new store, ADMIN with that password), "signon|folder|name|password",
// "may|folder|name|password" (signs on and tells whether the user may add under kRightTicked),
// and, signed on as ADMIN: "add|folder|name|password" (adds the user), "tick|folder|name" (gives
// the user that right) or "password|folder|name|password" (sets the user's password), each then
// saved. Prints "ok" (for "may": "ok may" or "ok may not"), or "failed" and the boxes shown.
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
    QString told;
    if (p[0] == "make") {
        SetAdminPassword(p.value(2));
        ok = CreateUserProfiles();
    } else if (p[0] == "signon" || p[0] == "may") {
        const long col = LoadUserProfilesFrom(UserProfileDatPath()) ? FindUserCol(p.value(2)) : 0;
        ok = col > 0 && UserPasswordMatches(col, p.value(3));
        if (ok && p[0] == "may") told = NoPermission(col + 1, kRightTicked) ? " may not" : " may";
    } else if (LoadUserProfilesFrom(UserProfileDatPath())) {
        SetCurUser("ADMIN", FindUserCol("ADMIN"));
        if (p[0] == "add") {
            AddNewUserColumns();
            const long c = EditUserCol();
            SetNewUserRights(c);
            SetUserNameofCol(PermissionGrid(), c, p.value(2));
            SetUserPasswordofCol(PermissionGrid(), c, p.value(3));
        } else if (p[0] == "tick") {
            PermissionGrid().SetCellChecked(int(RowOfFunction(kRightTicked)), int(FindUserCol(p.value(2))) + 1,
                                            vb::flexChecked);
        } else if (p[0] == "password") {
            SetUserPasswordofCol(PermissionGrid(), FindUserCol(p.value(2)), p.value(3));
        }
        ok = SaveUserProfiles();
    }
    QString result = ok ? "ok" + told : "failed";
    for (const auto& box : prompter.Boxes())
        result += " / " + QString(box.prompt).replace("\r\n", " ");
    std::printf("STEP-RESULT:%s\n", result.toUtf8().constData());
}

class HouseholdStore : public testsupport::HouseholdUsers {
protected:
    // The program folder, owned by `owner` (the household's administrator).
    QString ProgramFolder(const char* name, mode_t mode, const QString& groupName, const char* owner = "a") {
        const QString folder = Folder(name, mode, groupName);
        const QString catalogue = folder + "/Userprofile.ini";
        EXPECT_TRUE(QFile::copy(kCatalogue, catalogue));
        EXPECT_EQ(::chmod(QFile::encodeName(catalogue).constData(), 0644), 0);
        EXPECT_EQ(::chown(QFile::encodeName(folder).constData(), Uid(owner), Gid(groupName)), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        return folder;
    }
    static void Contains(const QString& text, const QStringList& parts) {
        for (const QString& part : parts)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in: " << text.toStdString();
    }
};

// The administrator's account makes the store, adds bob, gives him a right and changes its own
// password; bob signs on with each, in any letter case. The store is the household's to read and
// its owner's alone to write (0640), and bob's own save of a change is refused, naming alice.
TEST_F(HouseholdStore, OnlyTheAdministratorsAccountChangesRightsAndPasswords) {
    const QString folder = ProgramFolder("setgid-sticky", 03770, household);
    const QString store = folder + "/qmu2.dat";
    ASSERT_EQ(As("a", "make|" + folder + "|Boss"), "ok");
    EXPECT_EQ(StatOf(store).mode, mode_t(0640));
    EXPECT_EQ(StatOf(store).gid, Gid(household));
    EXPECT_EQ(StatOf(store).uid, Uid("a"));
    EXPECT_EQ(As("b", "signon|" + folder + "|ADMIN|boss"), "ok");

    const QString refused = Step("b", "add|" + folder + "|BOB|tulip");
    Contains(refused, {"failed", "Only " + Member("a") + ", the owner of the folder", "Nothing was saved."});
    EXPECT_EQ(As("b", "signon|" + folder + "|BOB|tulip").rfind("failed", 0), 0u);

    EXPECT_EQ(As("a", "add|" + folder + "|BOB|tulip"), "ok");
    EXPECT_EQ(As("b", "may|" + folder + "|bob|TULIP"), "ok may not");
    EXPECT_EQ(As("a", "tick|" + folder + "|BOB"), "ok");
    EXPECT_EQ(As("b", "may|" + folder + "|BOB|Tulip"), "ok may");
    EXPECT_EQ(As("a", "password|" + folder + "|ADMIN|Chief"), "ok");
    EXPECT_EQ(As("b", "signon|" + folder + "|ADMIN|CHIEF"), "ok");
    EXPECT_EQ(As("b", "signon|" + folder + "|ADMIN|boss").rfind("failed", 0), 0u);
    EXPECT_EQ(StatOf(store).mode, mode_t(0640)) << "a save keeps it its owner's to write";
}

// What bob can do to the folder by hand changes nobody's rights: in the sticky folder he can
// neither write, replace nor remove alice's store. Every store he could have written is refused
// at the sign-on, with a box saying why, instead of being used or taken for no store at all: one
// open to the group's writes (as an earlier version left it), one he made while there was none,
// a link he put in its place, and any store in a folder without the sticky bit, where he could
// have removed or replaced it. A cell he wrote in the clear is never a password.
TEST_F(HouseholdStore, NothingAMemberDoesToTheFolderChangesTheStore) {
    const QString sticky = ProgramFolder("sticky", 03770, household);
    const QString store = sticky + "/qmu2.dat";
    ASSERT_EQ(As("a", "make|" + sticky + "|Boss"), "ok");
    const QByteArray made = [&] {
        QFile f(store);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_FALSE(ByHand("b", "echo forged >> '" + store + "'"));
    EXPECT_FALSE(ByHand("b", "echo forged > '" + sticky + "/mine' && mv -f '" + sticky + "/mine' '" + store + "'"));
    EXPECT_FALSE(ByHand("b", "rm -f '" + store + "'"));
    EXPECT_FALSE(ByHand("b", "mv -f '" + store + "' '" + sticky + "/gone'"));
    QFile now(store);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), made);
    now.close();
    EXPECT_EQ(As("b", "signon|" + sticky + "|ADMIN|boss"), "ok");

    // A store open to the group's writes.
    ASSERT_EQ(::chmod(QFile::encodeName(store).constData(), 0660), 0);
    Contains(Step("b", "signon|" + sticky + "|ADMIN|boss"),
             {"failed", store, "cannot be trusted", "mode 0660", "can be written by other accounts"});
    ASSERT_EQ(::chmod(QFile::encodeName(store).constData(), 0640), 0);

    // bob's own store where there was none; then a link in its place.
    const QString other = ProgramFolder("bobs", 03770, household);
    ASSERT_EQ(::chmod(QFile::encodeName(other).constData(), 03770), 0);
    ASSERT_EQ(As("b", "make|" + other + "|Mine"), "failed / Only " + Member("a").toStdString() +
                                                      ", the owner of the folder " + other.toStdString() +
                                                      ", can change the user profiles: rights and passwords "
                                                      "change only through the administrator's account. "
                                                      "Nothing was saved.");
    ASSERT_TRUE(ByHand("b", "cp '" + store + "' '" + other + "/qmu2.dat' && chmod 640 '" + other + "/qmu2.dat'"));
    Contains(Step("a", "signon|" + other + "|ADMIN|boss"), {"failed", "cannot be trusted", "belongs to " + Member("b")});
    ASSERT_TRUE(ByHand("b", "rm -f '" + other + "/qmu2.dat' && ln -s '" + store + "' '" + other + "/qmu2.dat'"));
    Contains(Step("a", "signon|" + other + "|ADMIN|boss"), {"failed", "cannot be trusted", "not an ordinary file"});

    // A folder without the sticky bit: its store is never used, nor made.
    const QString setgid = ProgramFolder("setgid", 02770, household);
    EXPECT_EQ(As("a", "make|" + setgid + "|Boss").rfind("failed", 0), 0u);
    ASSERT_TRUE(QFile::copy(store, setgid + "/qmu2.dat"));
    ASSERT_EQ(::chown(QFile::encodeName(setgid + "/qmu2.dat").constData(), Uid("a"), Gid(household)), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(setgid + "/qmu2.dat").constData(), 0640), 0);
    Contains(Step("b", "signon|" + setgid + "|ADMIN|boss"),
             {"failed", "cannot be trusted", "lets every member remove or replace", "chmod +t"});
}

// Outside a household folder the store is its owner's only. In a household folder, a store an
// earlier version left owner-only is named to the member who cannot read it (which file, why,
// whose), never taken for an unknown user's name; it opens to the group's reading when its owner
// next signs on.
TEST_F(HouseholdStore, AStoreAMemberCannotReadIsNamedUntilItsOwnerSignsOn) {
    const QString own = ProgramFolder("own", 0700, "users");
    ASSERT_EQ(As("a", "make|" + own + "|Boss"), "ok");
    EXPECT_EQ(StatOf(own + "/qmu2.dat").mode, mode_t(0600));

    const QString shared = ProgramFolder("shared", 03770, household);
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
    EXPECT_EQ(StatOf(store).mode, mode_t(0640));
    EXPECT_EQ(As("b", "signon|" + shared + "|ADMIN|boss"), "ok");
}

} // namespace
