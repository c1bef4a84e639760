// The user-profile store: the catalogue grammar, a store built, saved and loaded, passwords
// kept only as hashes, the checks, the update to a newer catalogue and the editing operations.
#include "support/scripted.h"
#include "users/permission_rules.h"
#include "users/user_profiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mv;

namespace {

const QString kCatalogue = QStringLiteral(MARAVEL_SOURCE_DIR "/tests/fixtures/users/Userprofile.ini");

class UserStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir_.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir_.path().toUtf8());
        ResetUserProfiles();
        ASSERT_TRUE(QFile::copy(kCatalogue, dir_.filePath("Userprofile.ini")));
    }
    void TearDown() override { ResetUserProfiles(); }

    // A store with the administrator (password "Boss") built from the fixture; the fixture's
    // invalid line shows one box.
    void BuildStore(testsupport::ScopedPrompter& prompter) {
        prompter.Answer(vb::vbOK);
        SetAdminPassword("Boss");
        ASSERT_TRUE(CreateUserProfiles());
    }
    int RowOf(long function) {
        vb::FlexGrid& g = PermissionGrid();
        for (int r = 4; r < g.Rows(); ++r)
            if (g.TextMatrix(r, 2).trimmed().toLong() == function) return r;
        return -1;
    }
    int RowNamed(const QString& heading) {
        vb::FlexGrid& g = PermissionGrid();
        for (int r = 4; r < g.Rows(); ++r)
            if (g.TextMatrix(r, 0) == heading) return r;
        return -1;
    }
    // Adds a user (name, password) with the first user's rights; returns the first column.
    long AddUser(const QString& name, const QString& password) {
        AddNewUserColumns();
        const long c = EditUserCol();
        SetUserNameofCol(PermissionGrid(), c, name);
        SetUserPasswordofCol(PermissionGrid(), c, password);
        SetUserDisabledofCol(PermissionGrid(), c, 0);
        return c;
    }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(UserStoreTest, TheCatalogueGrammarBuildsHeadingsFunctionsAndBoxes) {
    testsupport::ScopedPrompter prompter;
    BuildStore(prompter);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Invalid\r\nthis line is wrong");
    vb::FlexGrid& g = PermissionGrid();
    EXPECT_EQ(g.TextMatrix(0, 1), "Function");
    EXPECT_EQ(g.TextMatrix(0, 7), "All");
    EXPECT_EQ(ProfileVersion(g), "3.1"); // the last version line wins, whatever follows "Version"
    EXPECT_EQ(g.TextMatrix(4, 0), "Functions");
    EXPECT_EQ(g.TextMatrix(4, 1), "All Functions");
    // "[Accounts]=400": a heading carrying a number; the other-case "[last updated]" is a heading.
    const int accounts = RowNamed("Accounts");
    ASSERT_GT(accounts, 0);
    EXPECT_TRUE(g.IsSubtotal(accounts));
    EXPECT_EQ(g.RowOutlineLevel(accounts), 1);
    EXPECT_EQ(g.TextMatrix(accounts, 2), "400");
    EXPECT_GT(RowNamed("last updated"), 0);
    EXPECT_EQ(g.RowOutlineLevel(RowNamed("Balances")), 2);
    // Chart=408,1,0,-1,1: View checked, Add unchecked, no Change box, Delete checked, All unchecked.
    const int chart = RowOf(408);
    EXPECT_EQ(g.CellChecked(chart, 3), vb::flexChecked);
    EXPECT_EQ(g.CellChecked(chart, 4), vb::flexUnchecked);
    EXPECT_EQ(g.CellChecked(chart, 5), vb::flexNoCheckbox);
    EXPECT_EQ(g.CellChecked(chart, 6), vb::flexChecked);
    EXPECT_EQ(g.CellChecked(chart, 7), vb::flexUnchecked);
    // Qualifiers=407,1,-1: View checked, no Add box, nothing else, All checked.
    const int qualifiers = RowOf(407);
    EXPECT_EQ(g.CellChecked(qualifiers, 3), vb::flexChecked);
    EXPECT_EQ(g.CellChecked(qualifiers, 4), vb::flexNoCheckbox);
    EXPECT_EQ(g.CellChecked(qualifiers, 5), vb::flexNoCheckbox);
    EXPECT_EQ(g.CellChecked(qualifiers, 7), vb::flexChecked);
    // Prices=504 without values: every box checked.
    for (int c = 3; c <= 7; ++c) EXPECT_EQ(g.CellChecked(RowOf(504), c), vb::flexChecked);
    // Headings follow their groups: an unchecked Add under Accounts unchecks its Add box; an
    // empty group is checked.
    EXPECT_EQ(g.CellChecked(accounts, 4), vb::flexUnchecked);
    EXPECT_EQ(g.CellChecked(accounts, 3), vb::flexChecked);
    EXPECT_EQ(g.CellChecked(RowNamed("Empty Group"), 4), vb::flexChecked);
    EXPECT_EQ(g.CellChecked(4, 4), vb::flexUnchecked);
    // The default user.
    EXPECT_EQ(UserNameofCol(3), "ADMIN");
    EXPECT_EQ(UserDescriptionofCol(3), "Administrator");
    EXPECT_EQ(UserDisabledofCol(3), vb::flexUnchecked);
}

TEST_F(UserStoreTest, ASavedStoreLoadsBackWithHashedPasswordsOnly) {
    testsupport::ScopedPrompter prompter;
    BuildStore(prompter);
    const long anna = AddUser("Anna", "Tulip42");
    SetUserDescriptionofCol(PermissionGrid(), anna, "Clerk");
    SetUserDisabledofCol(PermissionGrid(), anna, 1);
    PermissionGrid().SetCellChecked(RowOf(220), int(anna) + 1, vb::flexUnchecked);
    ASSERT_TRUE(SaveUserProfiles());

    QFile file(UserProfileDatPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("Tulip42"));
    EXPECT_FALSE(bytes.toUpper().contains("TULIP42"));
    EXPECT_FALSE(bytes.contains("Boss"));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    UnloadUserProfiles();
    EXPECT_EQ(FindUserCol("anna"), anna);
    EXPECT_EQ(UserDescriptionofCol(anna), "Clerk");
    EXPECT_EQ(UserDisabledofCol(anna), vb::flexChecked);
    EXPECT_EQ(PermissionGrid().CellChecked(RowOf(220), int(anna) + 1), vb::flexUnchecked);
    EXPECT_TRUE(UserPasswordMatches(anna, "tulip42")); // compared without regard to case
    EXPECT_FALSE(UserPasswordMatches(anna, "Tulip4"));
    EXPECT_TRUE(UserPasswordMatches(3, "BOSS"));
    EXPECT_TRUE(IsHashedPassword(UserPasswordofCol(anna)));
}

// A password cell in the clear is what anybody who could write the file would put there: it is
// never compared (whatever is typed, its own text too), a box says the administrator must set it
// again, and a save never turns it into a password that lets anybody in. Set again, it signs on
// in any letter case.
TEST_F(UserStoreTest, APasswordKeptInTheClearIsRefusedUntilTheAdministratorSetsItAgain) {
    testsupport::ScopedPrompter prompter;
    BuildStore(prompter);
    PermissionGrid().SetColData(3, "Boss");
    ASSERT_TRUE(PermissionGrid().SaveGrid(UserProfileDatPath(), vb::flexFileAll));
    UnloadUserProfiles();
    const size_t before = prompter.Boxes().size();
    for (const char* typed : {"Boss", "boss", "BOSS"}) {
        prompter.Answer(vb::vbOK);
        EXPECT_FALSE(UserPasswordMatches(3, typed)) << typed;
    }
    ASSERT_EQ(prompter.Boxes().size(), before + 3);
    EXPECT_EQ(prompter.Boxes()[before].prompt,
              "The password of the user ADMIN is kept in a form this program does not accept.\r\n\r\n"
              "The administrator must set it again.");
    EXPECT_FALSE(StoredPasswordMatches("Boss", "boss"));
    ASSERT_TRUE(SaveUserProfiles());
    UnloadUserProfiles();
    EXPECT_FALSE(IsHashedPassword(UserPasswordofCol(3))) << "a save makes no password of it";
    prompter.Answer(vb::vbOK);
    EXPECT_FALSE(UserPasswordMatches(3, "boss"));

    SetUserPasswordofCol(PermissionGrid(), 3, "Tulip");
    ASSERT_TRUE(SaveUserProfiles());
    UnloadUserProfiles();
    EXPECT_TRUE(UserPasswordMatches(3, "tULIP"));
}

TEST_F(UserStoreTest, NoStoreIsMadeOrSavedWithoutAnAdministratorPassword) {
    testsupport::ScopedPrompter prompter;
    bool asked = false;
    SetAskAdminPasswordHook([&] {
        asked = true;
        return std::optional<QString>();
    });
    EXPECT_FALSE(CreateUserProfiles());
    EXPECT_TRUE(asked);
    EXPECT_FALSE(UserProfileExists());
    EXPECT_FALSE(UserProfilesLoaded());
}

TEST_F(UserStoreTest, AnEmptyOrDamagedStoreLetsNobodyIn) {
    for (const QByteArray& content : {QByteArray(), QByteArray("{not a store")}) {
        ResetUserProfiles();
        QFile f(UserProfileDatPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        testsupport::ScopedPrompter prompter;
        prompter.Answer(vb::vbAbort);
        EXPECT_TRUE(UserProfileExists());
        EXPECT_EQ(FindUserCol("ADMIN"), 0);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.LastBox().prompt.contains("Loading user profile data from file:"));
        EXPECT_TRUE(NoPermission(8, 208)); // a signed-on user's column is denied, not allowed
        EXPECT_EQ(QFileInfo(UserProfileDatPath()).size(), content.size()); // nothing rebuilt
    }
}

TEST_F(UserStoreTest, AStoreThatDisappearsWhileSignedOnIsNotRebuilt) {
    testsupport::ScopedPrompter prompter;
    BuildStore(prompter);
    const long anna = AddUser("Anna", "pw");
    ASSERT_TRUE(SaveUserProfiles());
    SetCurUser("Anna", anna);
    UnloadUserProfiles();
    ASSERT_TRUE(QFile::remove(UserProfileDatPath()));
    prompter.Answer(vb::vbOK);
    EXPECT_TRUE(NoPermission(CurUserAddCol(), 208));
    EXPECT_TRUE(prompter.LastBox().prompt.contains("is missing."));
    EXPECT_FALSE(UserProfileExists());
}

TEST_F(UserStoreTest, TheChecksFollowTheStore) {
    testsupport::ScopedPrompter prompter;
    BuildStore(prompter);
    vb::FlexGrid& g = PermissionGrid();
    const long bob = AddUser("Bob", "pw");
    // Column 0: allowed, even for a number the store does not know, without a box.
    EXPECT_FALSE(NoPermission(0, 99999));
    EXPECT_FALSE(NoMenuPermission(0, 99999));
    // Chart=408: View checked, Add unchecked, Change has no box.
    EXPECT_FALSE(NoPermission(bob, 408));
    EXPECT_TRUE(NoPermission(bob + 1, 408));
    EXPECT_TRUE(NoPermission(bob + 2, 408)); // no box denies the plain check
    // A View without a box: the menu check allows when Add, Change or Delete is granted.
    g.SetCellChecked(RowOf(408), int(bob), vb::flexNoCheckbox);
    EXPECT_TRUE(NoPermission(bob, 408));
    EXPECT_FALSE(NoMenuPermission(bob, 408)); // Delete is checked
    g.SetCellChecked(RowOf(408), int(bob) + 3, vb::flexUnchecked);
    EXPECT_TRUE(NoMenuPermission(bob, 408));
    // An unknown function is denied with its message.
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    EXPECT_TRUE(NoPermission(bob, 777));
    EXPECT_EQ(prompter.LastBox().prompt,
              "Function 777 not found to set view permission.\r\n\r\nPermission is not allowed.\r\n"
              "Select File | Manage User Profiles | Update to install new permission functions.");
    EXPECT_TRUE(NoMenuPermission(bob, 777));
    EXPECT_EQ(prompter.LastBox().prompt,
              "Function 777 not found to set menu permission.\r\n\r\nPermission is not allowed.\r\n"
              "Update User Profiles to allow permisssion.");
    // Users are found in any case; the current user's columns.
    EXPECT_EQ(FindUserCol("bOB"), bob);
    EXPECT_EQ(FindUserCol("nobody"), 0);
    EXPECT_EQ(CurUserAddCol(), 0);
    SetCurUser("Bob", bob);
    EXPECT_EQ(CurUserAddCol(), bob + 1);
    EXPECT_EQ(CurUserDeleteCol(), bob + 3);
    EXPECT_TRUE(CanAddPayees());
    EXPECT_FALSE(CanAddAccounts());
}

TEST_F(UserStoreTest, DeletingAUserMovesTheLaterUsersWhole) {
    testsupport::ScopedPrompter prompter;
    BuildStore(prompter);
    const long anna = AddUser("Anna", "a1");
    const long carl = AddUser("Carl", "c1");
    SetUserDisabledofCol(PermissionGrid(), carl, 1);
    PermissionGrid().SetCellChecked(RowOf(220), int(carl), vb::flexUnchecked);
    ASSERT_TRUE(SaveUserProfiles());
    SetCurUser("Carl", carl);
    ASSERT_TRUE(DeleteUserColumnsAt(anna));
    EXPECT_EQ(FindUserCol("Carl"), anna);
    EXPECT_EQ(CurUserViewCol(), anna); // the signed-on user is found again by name
    EXPECT_TRUE(UserPasswordMatches(anna, "C1"));
    EXPECT_EQ(UserDisabledofCol(anna), vb::flexChecked);
    EXPECT_EQ(PermissionGrid().CellChecked(RowOf(220), int(anna)), vb::flexUnchecked);
    EXPECT_EQ(PermissionGrid().Cols(), 13);
    UnloadUserProfiles();
    EXPECT_EQ(FindUserCol("Anna"), 0);
    // A signed-on user who was deleted is denied everything from then on.
    ASSERT_TRUE(DeleteUserColumnsAt(FindUserCol("Carl")));
    EXPECT_EQ(CurUserAddCol(), -1);
    EXPECT_TRUE(NoPermission(CurUserAddCol(), 208));
}

TEST_F(UserStoreTest, TheUpdateKeepsEveryUsersRightsByFunctionNumber) {
    testsupport::ScopedPrompter prompter;
    BuildStore(prompter);
    const long bob = AddUser("Bob", "pw");
    PermissionGrid().SetCellChecked(RowOf(220), int(bob), vb::flexUnchecked); // Bob may not see payees
    PermissionGrid().SetCellChecked(RowOf(408), int(bob) + 3, vb::flexUnchecked);
    ASSERT_TRUE(SaveUserProfiles());
    // The new catalogue puts a function before the others, moves 408 and adds 809.
    QFile cat(QDir(dir_.path()).filePath("Userprofile.ini"));
    ASSERT_TRUE(cat.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cat.write("[Last Updated]\r\nVersion=4.0\r\n[New]\r\nAbout=809,1,-1,-1,-1\r\n[Programs]\r\nRun=208,1,1,1,1\r\n"
              "[Payees]\r\nAdd Payees=220,1,1,-1,-1\r\nChart=408,1,0,-1,1\r\n");
    cat.close();
    vb::FlexGrid work;
    ASSERT_TRUE(UpdateUserProfiles(work));
    EXPECT_EQ(ProfileVersion(PermissionGrid()), "4.0");
    EXPECT_EQ(PermissionGrid().CellChecked(RowOf(220), int(bob)), vb::flexUnchecked);
    EXPECT_EQ(PermissionGrid().CellChecked(RowOf(408), int(bob) + 3), vb::flexUnchecked);
    EXPECT_EQ(PermissionGrid().CellChecked(RowOf(408), int(bob)), vb::flexChecked);
    EXPECT_EQ(PermissionGrid().CellChecked(RowOf(809), 3), vb::flexChecked);
    EXPECT_EQ(UserNameofCol(bob), "Bob");
    EXPECT_TRUE(UserPasswordMatches(bob, "pw"));
    EXPECT_EQ(RowOf(402), -1); // functions the catalogue dropped are gone
    EXPECT_TRUE(QFileInfo::exists(UserProfileBakPath()));
}

TEST_F(UserStoreTest, EditRulesKeepARowAndItsHeadingsConsistent) {
    testsupport::ScopedPrompter prompter;
    BuildStore(prompter);
    vb::FlexGrid& g = PermissionGrid();
    const long bob = AddUser("Bob", "pw");
    const int f = int(bob);
    const int payees = RowNamed("Payees");
    const int names = RowOf(221); // Payee Names=221,1,-1,1,1
    // Unchecking View removes everything of the row.
    g.SetCellChecked(names, f, vb::flexUnchecked);
    ApplyPermissionEdit(g, f, names, f, vb::flexUnchecked);
    for (int c : {f, f + 2, f + 3, f + 4}) EXPECT_EQ(g.CellChecked(names, c), vb::flexUnchecked) << c;
    EXPECT_EQ(g.CellChecked(payees, f), vb::flexUnchecked);
    // Checking Delete grants View too; All becomes partial while Change stays off.
    g.SetCellChecked(names, f + 3, vb::flexChecked);
    ApplyPermissionEdit(g, f, names, f + 3, vb::flexChecked);
    EXPECT_EQ(g.CellChecked(names, f), vb::flexChecked);
    EXPECT_TRUE(IsPartial(g, names, f + 4));
    // Checking All on the heading grants every right of its group.
    g.SetCellChecked(payees, f + 4, vb::flexChecked);
    ApplyPermissionEdit(g, f, payees, f + 4, vb::flexChecked);
    for (int c = f; c <= f + 4; ++c) {
        if (g.CellChecked(names, c) != vb::flexNoCheckbox) {
            EXPECT_EQ(g.CellChecked(names, c), vb::flexChecked) << c;
        }
    }
    EXPECT_FALSE(IsPartial(g, names, f + 4));
    // Unchecking a right on a heading leaves every heading above without it.
    g.SetCellChecked(payees, f, vb::flexUnchecked);
    ApplyPermissionEdit(g, f, payees, f, vb::flexUnchecked);
    EXPECT_EQ(g.CellChecked(4, f), vb::flexUnchecked);
    EXPECT_EQ(g.CellChecked(RowOf(220), f), vb::flexUnchecked);
}

TEST(UserPasswords, HashesAreSaltedAndCompareWithoutCase) {
    const QString a = HashUserPassword("Secret");
    const QString b = HashUserPassword("Secret");
    EXPECT_NE(a, b);
    EXPECT_TRUE(StoredPasswordMatches(a, "SECRET"));
    EXPECT_TRUE(StoredPasswordMatches(b, "secret"));
    EXPECT_FALSE(StoredPasswordMatches(a, "Secret "));
    EXPECT_FALSE(StoredPasswordMatches(a, ""));
    EXPECT_FALSE(StoredPasswordMatches("", ""));
    EXPECT_FALSE(StoredPasswordMatches("pbkdf2-sha256$x$y$z", "y"));
    EXPECT_TRUE(HashUserPassword("").isEmpty());
}

// Keys written by another PBKDF2-HMAC-SHA256 (Python's hashlib) over the password in capitals:
// a store written before still opens, whatever computes the key now.
TEST(UserPasswords, AStoredKeyOfTheStandardDerivationMatches) {
    const QString salt = "AQIDBAUGBwgJCgsMDQ4PEA==";
    const struct {
        const char* rounds;
        const char* key;
        const char* typed;
        bool matches;
    } cases[] = {
        {"120000", "Ys8bX6nbUKyg7DcbY8M+wua9rxW3f+2L76wO16IodHE=", "grün-42", true},
        {"120000", "Ys8bX6nbUKyg7DcbY8M+wua9rxW3f+2L76wO16IodHE=", "GRÜN-43", false},
        {"3", "AGd7bG8yVMh37zkoR2HC5J3IOC+UoR/vVWg5hP22bbc=", "Secret", true},
        {"4", "AGd7bG8yVMh37zkoR2HC5J3IOC+UoR/vVWg5hP22bbc=", "Secret", false},
    };
    for (const auto& c : cases) {
        const QString stored = QString("pbkdf2-sha256$%1$%2$%3").arg(c.rounds, salt, c.key);
        EXPECT_EQ(StoredPasswordMatches(stored, QString::fromUtf8(c.typed)), c.matches) << c.rounds << " " << c.typed;
    }
}

TEST_F(UserStoreTest, ACatalogueLineThatIsNoNumberIsRetriedAloneOrSkipped) {
    // A function whose box field is no number between two good ones.
    QFile cat(dir_.filePath("Userprofile.ini"));
    ASSERT_TRUE(cat.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cat.write("[Accounts]=400\r\nInfo=401,1,1\r\nBalances=402,x,1\r\nChart=408,1,0\r\n[Payees]=500\r\nList=501,1\r\n");
    cat.close();
    const QString box = "Error: 13 Type mismatch\r\nAdding Nodes to grid from file:\r\n" + dir_.filePath("Userprofile.ini");
    const struct {
        std::vector<int> answers;
        std::vector<long> functions; // rows built, in order
    } cases[] = {
        // Retry reads the same line again (it fails again), Ignore goes on with the next line.
        {{vb::vbRetry, vb::vbIgnore}, {401, 408, 501}},
        // Abort ends the reading where it failed; the store is built from what was read.
        {{vb::vbAbort}, {401}},
    };
    for (const auto& c : cases) {
        ResetUserProfiles();
        testsupport::ScopedPrompter prompter;
        for (int a : c.answers) prompter.Answer(a);
        SetAdminPassword("Boss");
        ASSERT_TRUE(CreateUserProfiles());
        ASSERT_EQ(prompter.Boxes().size(), c.answers.size());
        for (const auto& b : prompter.Boxes()) EXPECT_EQ(b.prompt, box);
        std::vector<long> functions;
        int accounts = 0;
        vb::FlexGrid& g = PermissionGrid();
        for (int r = 4; r < g.Rows(); ++r) {
            if (g.TextMatrix(r, 0) == "Accounts") ++accounts;
            if (!g.IsSubtotal(r)) functions.push_back(g.TextMatrix(r, 2).trimmed().toLong());
        }
        EXPECT_EQ(functions, c.functions);
        EXPECT_EQ(accounts, 1) << "a retried line never adds the heading again";
    }
}

// Another copy of the program saved the store after this copy read it. Its edits are written
// straight into the file here, as that copy's save leaves it.
TEST_F(UserStoreTest, BoxesAnotherCopyChangedStayBesideTheBoxesThisCopyChanged) {
    testsupport::ScopedPrompter prompter;
    BuildStore(prompter);
    const long bob = AddUser("BOB", "pw");
    ASSERT_TRUE(SaveUserProfiles());
    UnloadUserProfiles();
    ASSERT_TRUE(EnsureUserProfilesLoaded());
    // Two function rows with boxes: one the other copy changes, one this copy changes.
    std::vector<int> rows;
    for (int r = 5; r < PermissionGrid().Rows(); ++r)
        if (!PermissionGrid().IsSubtotal(r) && PermissionGrid().CellChecked(r, int(bob)) != vb::flexNoCheckbox &&
            PermissionGrid().CellChecked(r, int(bob) + 1) != vb::flexNoCheckbox)
            rows.push_back(r);
    ASSERT_GE(rows.size(), 2u);
    const int theirs = rows[0], mine = rows[1];
    const int theirsBefore = PermissionGrid().CellChecked(theirs, int(bob));
    const int mineBefore = PermissionGrid().CellChecked(mine, int(bob) + 1);
    const auto flip = [](int state) { return state == vb::flexChecked ? vb::flexUnchecked : vb::flexChecked; };
    {
        vb::FlexGrid other;
        ASSERT_TRUE(other.LoadGrid(UserProfileDatPath(), vb::flexFileAll));
        other.SetCellChecked(theirs, int(bob), flip(theirsBefore));
        ASSERT_TRUE(other.SaveGrid(UserProfileDatPath(), vb::flexFileAll));
    }
    PermissionGrid().SetCellChecked(mine, int(bob) + 1, flip(mineBefore));
    ASSERT_TRUE(SaveUserProfiles());
    vb::FlexGrid stored;
    ASSERT_TRUE(stored.LoadGrid(UserProfileDatPath(), vb::flexFileAll));
    EXPECT_EQ(stored.CellChecked(theirs, int(bob)), flip(theirsBefore)) << "the other copy's box stays";
    EXPECT_EQ(stored.CellChecked(mine, int(bob) + 1), flip(mineBefore)) << "this copy's box is written";
    EXPECT_EQ(PermissionGrid().CellChecked(theirs, int(bob)), flip(theirsBefore)) << "and shown here";
}

// Two copies find no store and each makes one: the second does not write over the first's.
TEST_F(UserStoreTest, AStoreAnotherCopyMadeMeanwhileIsTakenNotWrittenOver) {
    // The first copy's store, made while this one asks for its administrator's password.
    testsupport::ScopedPrompter prompter;
    BuildStore(prompter);
    AddUser("BOB", "pw");
    ASSERT_TRUE(SaveUserProfiles());
    const QString made = dir_.filePath("made.dat");
    ASSERT_TRUE(QFile::rename(UserProfileDatPath(), made));
    ResetUserProfiles();
    SetAskAdminPasswordHook([&]() -> std::optional<QString> {
        EXPECT_TRUE(QFile::rename(made, UserProfileDatPath()));
        return QString("Other");
    });
    prompter.Answer(vb::vbOK); // the fixture's invalid catalogue line
    ASSERT_TRUE(EnsureUserProfilesLoaded());
    EXPECT_GT(FindUserCol("BOB"), 0) << "the store the other copy made is the one in use";
    vb::FlexGrid stored;
    ASSERT_TRUE(stored.LoadGrid(UserProfileDatPath(), vb::flexFileAll));
    EXPECT_EQ(stored.TextMatrix(1, 8), "BOB");
}
