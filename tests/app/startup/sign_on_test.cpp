// Signing on at start-up against the real user-profile store, through the program's own hooks:
// who may start the program, and the menu rights that follow the signed-on user.
#include "app/startup/program_hooks.h"
#include "app/startup/sign_on_secret.h"
#include "app/startup/startup.h"
#include "engine/readers/reader_hooks.h"
#include "platform/grid/flex_grid.h"
#include "shell/base64.h"
#include "shell/program_end.h"
#include "support/core_db.h"
#include "support/hands.h"
#include "support/plain_user.h"
#include "support/scripted.h"
#include "ui/main/frmMVTrn.h"
#include "users/frmUserSignOn.h"
#include "users/user_profiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mv;

namespace {

class SignOnWithStore : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
        // No file window: the start-up leaves the main window without a statement.
        TrnReaderHooks().showFileWindow = nullptr;
        ResetUserProfiles();
        Exec("INSERT INTO Entity (Entity_No, Entity_Name, Calendar, Active_Month, Start_Month, End_Month) "
             "VALUES (1, 'Demo Household', 'JanFebMarAprMayJunJulAugSepOctNovDec2026', 3, 1, 12)");
        ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_SOURCE_DIR "/src/users/Userprofile.ini"),
                                QDir(ProgramFolder()).filePath("Userprofile.ini")));
        // The store: ADMIN, Anna (everything but About), Dora (disabled), Carl (may not run it).
        SetAdminPassword("Boss");
        ASSERT_TRUE(CreateUserProfiles());
        vb::FlexGrid& g = PermissionGrid();
        const auto add = [&](const QString& name, const QString& password, bool disabled) {
            AddNewUserColumns();
            const long c = EditUserCol();
            SetUserNameofCol(g, c, name);
            SetUserPasswordofCol(g, c, password);
            SetUserDisabledofCol(g, c, disabled ? 1 : 0);
            return c;
        };
        const long anna = add("Anna", "tulip", false);
        add("Dora", "tulip", true);
        const long carl = add("Carl", "tulip", false);
        for (int r = 4; r < g.Rows(); ++r) {
            if (g.TextMatrix(r, 2) == "809") g.SetCellChecked(r, int(anna), vb::flexUnchecked);
            if (g.TextMatrix(r, 2) == "208") g.SetCellChecked(r, int(carl) + 1, vb::flexUnchecked);
        }
        ASSERT_TRUE(SaveUserProfiles());
        ResetUserProfiles(); // the program starts with nothing in memory
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        frmMVTrn::SetExitHandler(nullptr);
        ResetUserProfiles();
        CoreDbTest::TearDown();
    }
    QString Line(const QString& user, const QString& password) const {
        return "1 3 1 2026 " + user + " " + Base64Encode(password) + " \"qmsqlini=" + ProgramFolder() +
               "/qmsql.ini\"";
    }
    frmMVTrn* ShownMainWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<frmMVTrn*>(w); m && m->isVisible()) return m;
        return nullptr;
    }
};

} // namespace

TEST_P(SignOnWithStore, OnlyAKnownEnabledUserWithTheRunRightGetsIn) {
    const struct {
        const char* user;
        const char* password;
        const char* refusal; // the start of the box that ends the program, or null
    } cases[] = {
        {"anna", "wrong", "User name:\r\nanna\r\nis not valid."},
        {"nobody", "tulip", "User name:\r\nnobody\r\nis not valid."},
        {"Dora", "tulip", "User name:\r\nDora\r\nis not valid."},
        {"Carl", "TULIP", "User does not have permission to run Maravel Transactions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        ResetUserProfiles();
        testsupport::ScopedPrompter prompter;
        testsupport::EndProgramCatcher catcher;
        prompter.Answer(vb::vbOK);
        EXPECT_THROW(StartUp(Line(c.user, c.password)), ProgramEnded);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith(c.refusal)) << prompter.LastBox().prompt.toStdString();
        EXPECT_FALSE(prompter.LastBox().prompt.contains("tulip"));
    }
}

TEST_P(SignOnWithStore, TheSignedOnUsersRightsSetTheMenus) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp(Line("ANNA", "Tulip")));
    EXPECT_EQ(CurUserName(), "ANNA");
    EXPECT_EQ(CurUserViewCol(), 8);
    frmMVTrn* w = ShownMainWindow();
    ASSERT_NE(w, nullptr);
    auto* about = w->findChild<QAction*>("mnuHelpAbout");
    auto* email = w->findChild<QAction*>("mnuHelpSendEmail");
    ASSERT_NE(about, nullptr);
    ASSERT_NE(email, nullptr);
    EXPECT_FALSE(about->isEnabled());
    EXPECT_TRUE(email->isEnabled());
    // Only the administrator manages the user profiles.
    auto* manage = w->findChild<QAction*>("mnuManageUserProfiles");
    ASSERT_NE(manage, nullptr);
    EXPECT_FALSE(manage->isEnabled());
    EXPECT_TRUE(prompter.Boxes().empty());
}

// The command line without a user word (as the demo's run command starts the program): the
// sign-on window asks; a wrong password is refused and the window asks again with the name
// kept; the right one lets the user in with his rights.
TEST_P(SignOnWithStore, WithoutAUserWordTheSignOnWindowAsksUntilTheUserGetsIn) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK); // the refusal of the wrong password
    int shown = 0;
    QString nameOffered;
    const auto type = [](QWidget* w, const QString& name, const QString& password) {
        auto* dialog = static_cast<frmUserSignOn*>(w);
        if (!name.isNull()) {
            hands::ClickWidget(dialog->txtSignOn[1]);
            hands::Type(dialog, name);
        }
        hands::ClickWidget(dialog->txtSignOn[2]);
        hands::Type(dialog, password);
        hands::Press(dialog, Qt::Key_Return);
    };
    // Each sign-on window is a new one: the first gets a wrong password, the second the
    // right one (any letter case).
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = dynamic_cast<frmUserSignOn*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d->property("answered").toBool()) return;
        d->setProperty("answered", true);
        if (++shown == 1) {
            EXPECT_EQ(d->windowTitle(), "Maravel Transactions - Sign On");
            EXPECT_EQ(d->txtSignOn[2]->echoMode(), QLineEdit::Password);
            type(d, "anna", "wrong");
        } else {
            nameOffered = d->txtSignOn[1]->text();
            type(d, QString(), "TULIP");
        }
    });
    poll.start();
    ASSERT_TRUE(StartUp("1 3 1 2026 \"qmsqlini=" + ProgramFolder() + "/qmsql.ini\""));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(nameOffered, "anna");
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("User name:\r\nanna\r\nis not valid."));
    EXPECT_EQ(CurUserName(), "anna");
    EXPECT_EQ(CurUserViewCol(), 8);
    ASSERT_NE(ShownMainWindow(), nullptr);
    EXPECT_FALSE(ShownMainWindow()->findChild<QAction*>("mnuHelpAbout")->isEnabled());
}

TEST_P(SignOnWithStore, CancellingTheSignOnWindowEndsTheProgramWithoutAWord) {
    testsupport::ScopedPrompter prompter;
    testsupport::EndProgramCatcher catcher;
    hands::WhenShown("frmUserSignOn", [](QWidget* w) { hands::ClickButton(w, "cmdSignOn_2"); });
    EXPECT_THROW(StartUp("1 3 1 2026 \"qmsqlini=" + ProgramFolder() + "/qmsql.ini\""), ProgramEnded);
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(ShownMainWindow(), nullptr);
    EXPECT_EQ(CurUserViewCol(), 0);
}

// A store this account cannot read (open to nobody but a write by its owner): one box names the
// file, why and whose it is, and the program ends. Nobody is asked for a name that would then be
// called unknown, again and again. Run by root, it runs as a plain user, to whom the rights apply.
TEST_P(SignOnWithStore, AStoreThisAccountCannotReadIsNamedAndNobodyIsAsked) {
    if (testsupport::RanAsPlainUser()) return;
    const QByteArray store = QFile::encodeName(UserProfileDatPath());
    ASSERT_EQ(::chmod(store.constData(), 0200), 0);
    const passwd* self = ::getpwuid(::geteuid());
    ASSERT_NE(self, nullptr);
    const QString owner = QString::fromLocal8Bit(self->pw_name);
    testsupport::ScopedPrompter prompter;
    testsupport::EndProgramCatcher catcher;
    prompter.Answer(vb::vbOK);
    int shown = 0;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = dynamic_cast<frmUserSignOn*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d->property("answered").toBool()) return;
        d->setProperty("answered", true);
        if (++shown == 1) {
            hands::ClickWidget(d->txtSignOn[1]);
            hands::Type(d, "anna");
            hands::ClickWidget(d->txtSignOn[2]);
            hands::Type(d, "tulip");
            hands::Press(d, Qt::Key_Return);
        } else {
            hands::ClickButton(d, "cmdSignOn_2");
        }
    });
    poll.start();
    EXPECT_THROW(StartUp("1 3 1 2026 \"qmsqlini=" + ProgramFolder() + "/qmsql.ini\""), ProgramEnded);
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const QString box = prompter.LastBox().prompt;
    for (const QString& part : {UserProfileDatPath(), QString("cannot be read by this account"),
                                QString("You have no right to read"), owner + " or an administrator"})
        EXPECT_TRUE(box.contains(part)) << part.toStdString() << " in: " << box.toStdString();
    EXPECT_EQ(ShownMainWindow(), nullptr);
    EXPECT_EQ(CurUserViewCol(), 0);
}

// The password by the environment, with the user word alone on the command line: the right one
// signs on (in any letter case), a wrong one is refused; either way the variable is gone once
// read, and a password word on the command line still comes first.
TEST_P(SignOnWithStore, ThePasswordComesByTheEnvironmentAndLeavesIt) {
    const QString line = "1 3 1 2026 ANNA \"qmsqlini=" + ProgramFolder() + "/qmsql.ini\"";
    {
        testsupport::ScopedPrompter prompter;
        testsupport::EndProgramCatcher catcher;
        prompter.Answer(vb::vbOK);
        qputenv(kSignOnPasswordVariable, "wrong");
        EXPECT_THROW(StartUp(line), ProgramEnded);
        EXPECT_FALSE(qEnvironmentVariableIsSet(kSignOnPasswordVariable));
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith("User name:\r\nANNA\r\nis not valid."));
    }
    ResetUserProfiles();
    {
        testsupport::ScopedPrompter prompter;
        qputenv(kSignOnPasswordVariable, "TULIP");
        ASSERT_TRUE(StartUp(line));
        EXPECT_EQ(CurUserName(), "ANNA");
        EXPECT_FALSE(qEnvironmentVariableIsSet(kSignOnPasswordVariable));
        EXPECT_TRUE(prompter.Boxes().empty());
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    ResetUserProfiles();
    {
        testsupport::ScopedPrompter prompter;
        qputenv(kSignOnPasswordVariable, "wrong");
        ASSERT_TRUE(StartUp(Line("anna", "Tulip")));
        EXPECT_EQ(CurUserName(), "anna");
        EXPECT_FALSE(qEnvironmentVariableIsSet(kSignOnPasswordVariable));
    }
}

MARAVEL_DB_ENGINES(SignOnWithStore);

namespace {

// The process's own argument memory, as /proc/<pid>/cmdline shows it to every local account.
QByteArray OwnCommandLine() {
    QFile f("/proc/self/cmdline");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy of this test program started with the suite's words, the password word among them:
// it wipes the word as the program does once it has read it, and prints its command line.
TEST(SignOnPasswordWord, Wipe) {
    if (qEnvironmentVariableIsEmpty("MARAVEL_WIPE_STEP")) GTEST_SKIP() << "runs as a copy of the program only";
    // main's own argv: the strings lie one after another from the start of the argument memory.
    QFile stat("/proc/self/stat");
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    char* start = reinterpret_cast<char*>(fields.value(45).toULongLong());
    char* end = reinterpret_cast<char*>(fields.value(46).toULongLong());
    ASSERT_TRUE(start && end > start);
    std::vector<char*> argv;
    for (char* p = start; p < end; p += std::strlen(p) + 1) argv.push_back(p);
    WipeSignOnPasswordArgument(int(argv.size()), argv.data());
    std::printf("CMDLINE:%s\n", OwnCommandLine().replace('\0', ' ').constData());
}

} // namespace

TEST(SignOnPasswordWord, IsGoneFromTheCommandLineOnceRead) {
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MARAVEL_WIPE_STEP", "1");
    copy.setProcessEnvironment(env);
    const QString word = Base64Encode("Tulip");
    copy.start(QCoreApplication::applicationFilePath(),
               {"1", "3", "\"qmsqlini=/nowhere/qmsql.ini\"", "1", "2026", "ANNA", word,
                "--gtest_filter=SignOnPasswordWord.Wipe"});
    ASSERT_TRUE(copy.waitForFinished(60000));
    const QString out = QString::fromUtf8(copy.readAllStandardOutput());
    const QString shown = out.section("CMDLINE:", 1).section('\n', 0, 0);
    ASSERT_FALSE(shown.isEmpty()) << out.toStdString();
    EXPECT_FALSE(shown.contains(word)) << shown.toStdString();
    for (const QString& kept : {QString("2026 ANNA "), QString("qmsqlini=/nowhere"), QString("--gtest_filter")})
        EXPECT_TRUE(shown.contains(kept)) << kept.toStdString() << " in: " << shown.toStdString();
}
