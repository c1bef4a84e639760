/*
 * Exercises the program start in widening steps: parsing of the command line, range checks on its
 * four numbers, the refusals that open no window, full starts against a database, sign-on, and the
 * log of message boxes. A line goes from words to numbers, then through the range check, and then
 * on to the entity, the user's rights and the main window. Scripted prompters answer the boxes and
 * record them, so a test can check both the outcome and what was shown. The hooks in Startup(),
 * the calendar values and the window list are shared by the whole process, so tests set or clear
 * what they depend on.
 */
#include "app/startup/startup.h"
#include "data/core/sql_connection.h"
#include "platform/msgbox/msgbox.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/frmAlertB3.h"
#include "shell/program_end.h"
#include "support/core_db.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/main/frmMVTrn.h"
#include "engine/rows/engine_start.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace mv;

namespace {

// Filters by visibility because QApplication also lists top-level widgets that exist but are
// hidden, such as windows an earlier test has put away.
QList<QWidget*> VisibleWindows() {
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) shown << w;
    return shown;
}

// The numbers start at -1, a value no case of the word table expects, so a field the parser leaves
// unwritten shows up as a mismatch instead of passing as 0.
struct Parsed {
    int error = 0;
    long journal = -1;
    int month = -1;
    long entity = -1;
    int year = -1;
    QString user, password;
    bool given = false;
};

Parsed Parse(const QString& line) {
    // The parser returns an error number and fills the other fields by reference, so after an
    // error the number and the given flag are what the tests look at.
    Parsed p;
    p.error = ParseCmdLineParams(line, p.journal, p.month, p.entity, p.year, p.user, p.password, p.given);
    return p;
}

// The leading blank belongs to the text: the usage box is the program's base name followed
// directly by this tail, and the range boxes end with it too.
const QString kUsageTail = QStringLiteral(" Journal# Month# Entity# Year");

} // namespace

// Runs each line through the parser and compares the fields. Missing words fall back to month 1
// and to 0 for the other numbers, so "5" yields journal 5, month 1, entity 0, year 0 and counts as
// not given.
TEST(CommandLine, WordsArereadByTheirPositions) {
    struct Case {
        const char* line;
        long journal;
        int month;
        long entity;
        int year;
        const char* user;
        const char* password;
        bool given;
        const char* iniPath; // the settings path taken, or nullptr
    };
    // The numbers are read leniently: "12abc" gives 12, "2.5" gives 2 and "4.5" gives 4. The fifth
    // word is the user and the sixth the encoded password, so YWJjMTIz arrives as abc123. With /t
    // in the user's place both user and password stay empty. Quotes keep blanks inside one word,
    // as in "Anna Lee" and the path with "p q".
    const Case cases[] = {
        {"", 0, 1, 0, 0, "", "", false, nullptr},
        {"5", 5, 1, 0, 0, "", "", false, nullptr},
        {"qmsqlini=%D/x/q.ini", 0, 1, 0, 0, "", "", false, "%D/x/q.ini"},
        {"5 3 2 2010", 5, 3, 2, 2010, "", "", true, nullptr},
        // The settings switch takes no position, wherever it stands.
        {"5 3 2 2010 QMSQLINI=%D/x/q.ini", 5, 3, 2, 2010, "", "", true, "%D/x/q.ini"},
        {"5 3 qmsqlini=%D/x/q.ini 2 2010 anna", 5, 3, 2, 2010, "anna", "", true, "%D/x/q.ini"},
        {"5 qmsqlini=%D/x/q.ini", 5, 1, 0, 0, "", "", false, "%D/x/q.ini"},
        {"5 3 2 2010 /t any qmsqlini=%D/y/s.ini", 5, 3, 2, 2010, "", "", true, "%D/y/s.ini"},
        {"qmsqlini=%D/z/q.ini 5 3 2 2010", 5, 3, 2, 2010, "", "", true, "%D/z/q.ini"},
        {"12abc 3 2.5 2010", 12, 3, 2, 2010, "", "", true, nullptr},
        {"5 3 2 2010 anna YWJjMTIz", 5, 3, 2, 2010, "anna", "abc123", true, nullptr},
        {"5 3 2 2010 \"Anna Lee\" YWJjMTIz \"qmsqlini=%D/p q/s.ini\"", 5, 3, 2, 2010, "Anna Lee", "abc123",
         true, "%D/p q/s.ini"},
        {"4.5 3 2 2010", 4, 3, 2, 2010, "", "", true, nullptr},
    };
    testsupport::ScopedPrompter prompter;
    QTemporaryDir dir;
    // %D stands for the temporary folder in the table, since its path is known only at run time.
    auto here = [&](const char* text) { return QString(text).replace("%D", dir.path()); };
    // These names must match the %D paths of the table, so that each settings switch there points
    // to an existing file. The folders are made first because opening a QFile for writing does not
    // create them.
    for (const char* name : {"x/q.ini", "y/s.ini", "z/q.ini", "p q/s.ini"}) {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The settings path is kept outside the parsed result, so it is cleared before each line;
        // otherwise a path taken from an earlier line could satisfy the check below.
        ResetSQLConnection();
        const Parsed p = Parse(here(c.line));
        EXPECT_EQ(p.error, 0);
        EXPECT_EQ(p.journal, c.journal);
        EXPECT_EQ(p.month, c.month);
        EXPECT_EQ(p.entity, c.entity);
        EXPECT_EQ(p.year, c.year);
        EXPECT_EQ(p.user, here(c.user));
        EXPECT_EQ(p.password, c.password);
        EXPECT_EQ(p.given, c.given);
        // Lines without a settings switch say nothing about the path. Both sides are cleaned so
        // that differences in spelling, such as doubled separators, do not count.
        if (c.iniPath) {
            EXPECT_EQ(QDir::cleanPath(GetSQLIniPath()), QDir::cleanPath(here(c.iniPath)));
        }
    }
}

// Error 13 is a type mismatch and 6 an overflow. Letters alone fail as a month, although "12abc"
// passes as a journal. The entity 99999 overflows although a C++ long would hold it, so its limit
// is narrower than the type of the variable.
TEST(CommandLine, AMonthOfLettersIsATypeMismatchAndHugeNumbersOverflow) {
    EXPECT_EQ(Parse("5 abc 2 2010").error, 13);
    // The flag must stay false after an error: a start that goes on after Ignore then ends in the
    // usage box instead of using half-read numbers.
    EXPECT_FALSE(Parse("5 abc 2 2010").given);
    EXPECT_EQ(Parse("5 3 99999 2010").error, 6);
    EXPECT_EQ(Parse("99999999999 3 2 2010").error, 6);
}

// A double ends near 1.8e308, so both 1e400 and 310 nines are beyond it. A failed conversion that
// yields 0 would pass for a real number, for example journal 0, which the range check accepts.
// 1e400 is tried in all four positions.
TEST(CommandLine, NumbersTooLargeForADoubleOverflowInsteadOfBecomingZero) {
    const QString digits310(310, '9');
    for (const QString& line : {QString("1e400 3 2 2010"), QString("5 1e400 2 2010"), QString("5 3 1e400 2010"),
                                QString("5 3 2 1e400"), digits310 + " 3 2 2010", "5 " + digits310 + " 2 2010"}) {
        // Cuts the trace to 40 characters, as some of the lines hold a number of 310 digits.
        SCOPED_TRACE(line.left(40).toStdString());
        EXPECT_EQ(Parse(line).error, 6);
    }
}

// An empty answer means the numbers are acceptable; otherwise the text names the word at fault.
// The accepted ranges are month 1 to 12 and year 1980 to 2079, with the entity at least 1 and the
// journal at least 0. Journal 0 is thus valid while entity 0 is not.
TEST(CommandLine, NumbersOutsideTheirRangesAreNamed) {
    struct Case {
        long journal;
        int month;
        long entity;
        int year;
        const char* word; // the word the problem names, or nullptr when there is none
    };
    // The first three rows sit on the accepted edges, such as month 12 with entity 1 and year
    // 1980; 1979 and 2080 are the nearest refused years. Each refused row has a single number out
    // of range, so the word expected is unambiguous.
    const Case cases[] = {
        {5, 1, 2, 2010, nullptr},    {5, 12, 1, 1980, nullptr},  {0, 3, 2, 2079, nullptr},
        {5, 12, 0, 2010, "entity"},  {5, 3, 2, 0, "year"},       {5, 3, 2, 1, "year"},
        {5, 3, 2, 1979, "year"},     {5, 3, 2, 2080, "year"},    {5, 0, 2, 2010, "month"},
        {5, 13, 2, 2010, "month"},   {5, -10, 2, 2010, "month"}, {5, 1000, 2, 2010, "month"},
        {-1, 3, 2, 2010, "journal"}, {5, 3, -2, 2010, "entity"}, {5, 3, 2, -1, "year"},
        {5, 3, 2, 32000, "year"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.journal << ' ' << c.month << ' ' << c.entity << ' ' << c.year);
        const QString problem = CommandLineRangeProblem(c.journal, c.month, c.entity, c.year);
        if (!c.word) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.contains(c.word)) << problem.toStdString();
        }
    }
}

// A refused line must produce one critical box and a false result, with no window shown and the
// engine not started.
TEST(StartUp, NumbersOutsideTheirRangesAreRefusedBeforeAnythingIsRead) {
    QTemporaryDir dir;
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    bool engineStarted = false;
    // The hooks outlive a test, so all are emptied before the one of interest is set.
    Startup() = StartupHooks{};
    Startup().InitTrnEngine = [&](long&, int&) { engineStarted = true; };
    // "5 3" leaves entity and year at 0, yet it gets a range box, whereas a lone "7" is treated as
    // no parameters at all.
    for (const char* line : {"5 -10 2 2010", "5 0 2 2010", "5 13 2 2010", "-5 3 2 2010", "5 3 0 2010", "5 3 2 1",
                             "5 3"}) {
        SCOPED_TRACE(line);
        // A new prompter for each line makes the count of one box apply to that line alone.
        testsupport::ScopedPrompter prompter;
        prompter.Answer(vb::vbOK);
        EXPECT_FALSE(StartUp(line));
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.LastBox().prompt.contains("on the command line is"));
        EXPECT_TRUE(prompter.LastBox().prompt.endsWith(kUsageTail));
        EXPECT_EQ(prompter.LastBox().icon(), vb::MsgIcon::Critical);
        EXPECT_TRUE(VisibleWindows().isEmpty());
    }
    EXPECT_FALSE(engineStarted);
    // The engine hook refers to a local variable of this test, so it must be removed before that
    // variable goes out of scope.
    Startup() = StartupHooks{};
}

// An argument with a blank is quoted as a whole, switch name included, which is the form the
// parser reads back as a single word.
TEST(CommandLine, ArgumentsBecomeOneLineWithQuotedBlanks) {
    EXPECT_EQ(CommandLineFromArguments({"1", "3", "qmsqlini=/a b/q.ini"}), "1 3 \"qmsqlini=/a b/q.ini\"");
}

class StartUpWithoutWords : public ::testing::TestWithParam<const char*> {};

// A lone journal number or a lone settings switch counts as no parameters, just like an empty
// line. The box is opened without a title, so the title checked here is the default one.
TEST_P(StartUpWithoutWords, ShowsTheUsageAndNoWindow) {
    QTemporaryDir dir;
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    EXPECT_FALSE(StartUp(GetParam()));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const auto& box = prompter.LastBox();
    EXPECT_EQ(box.prompt, "No parameters passed.\r\n" + ProgramBaseName() + kUsageTail);
    EXPECT_FALSE(box.titleGiven);
    EXPECT_EQ(box.title, "Maravel Transactions");
    EXPECT_EQ(box.buttons(), std::vector<int>{vb::vbOK});
    EXPECT_EQ(box.icon(), vb::MsgIcon::None);
    EXPECT_TRUE(VisibleWindows().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Lines, StartUpWithoutWords, ::testing::Values("", "7", "qmsqlini=qmsql.ini"));

// Retry parses the same line again and meets the same error, so the trap box appears twice. Ignore
// goes on with nothing given, which leads to the usage box as the third.
TEST(StartUp, AMonthOfLettersShowsTheTrapBoxAndIgnoreLeadsToTheUsage) {
    QTemporaryDir dir;
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbRetry).Answer(vb::vbIgnore).Answer(vb::vbOK);
    EXPECT_FALSE(StartUp("5 abc 2 2010 user cGFzc3dvcmQ="));
    ASSERT_EQ(prompter.Boxes().size(), 3u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Error:  13\r\nType mismatch");
    EXPECT_EQ(prompter.Boxes()[0].buttons(), (std::vector<int>{vb::vbAbort, vb::vbRetry, vb::vbIgnore}));
    EXPECT_EQ(prompter.Boxes()[1].prompt, prompter.Boxes()[0].prompt);
    EXPECT_TRUE(prompter.Boxes()[2].prompt.startsWith("No parameters passed."));
    // The line carries a password word, and none of the boxes may repeat it in readable form.
    for (const auto& b : prompter.Boxes())
        EXPECT_FALSE(b.prompt.contains("password")) << b.prompt.toStdString();
}

// One answer is enough here: Abort ends the start with false at once, while Ignore would have
// brought up a second box.
TEST(StartUp, AbortInTheTrapBoxEndsWithoutUsage) {
    QTemporaryDir dir;
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbAbort);
    EXPECT_FALSE(StartUp("5 abc 2 2010"));
    EXPECT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(VisibleWindows().isEmpty());
}

// ---- On a database ----

class StartUpOnDatabase : public testsupport::CoreDbTest {
protected:
    // The base fixture may skip or fail when it prepares the database; the hooks and the exit
    // handler are then left alone.
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Startup() = StartupHooks{};
        // Counts exits in place of the normal exit handling, so a test can close the main window
        // and go on with its checks.
        frmMVTrn::SetExitHandler([this] { ++exits; });
    }
    // Windows are hidden, not closed, because closing the main window runs the exit handler. That
    // handler refers to this fixture and has to be removed before the fixture is destroyed. Hiding
    // also lets the next test start with no visible windows.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        frmMVTrn::SetExitHandler(nullptr);
        Startup() = StartupHooks{};
        CoreDbTest::TearDown();
    }
    // Quotes in the name are doubled for SQL. Name and calendar go in through one arg call, which
    // replaces both in a single pass, so a percent sign with a digit inside the name is not taken
    // for a placeholder.
    void AddEntity(int number, const QString& name, const QString& calendar) {
        Exec(QString("INSERT INTO Entity (Entity_No, Entity_Name, Calendar) VALUES (%1, '%2', '%3')")
                 .arg(number)
                 .arg(QString(name).replace("'", "''"), calendar));
    }
    // The switch is quoted as a whole because the program folder may contain blanks.
    QString Line(const QString& words) const {
        return words + " \"qmsqlini=" + ProgramFolder() + "/qmsql.ini\"";
    }
    // Looks among the visible windows, so a main window that was created but not shown gives null
    // just as a missing one does.
    frmMVTrn* ShownMainWindow() {
        for (QWidget* w : VisibleWindows())
            if (auto* m = dynamic_cast<frmMVTrn*>(w)) return m;
        return nullptr;
    }
    int exits = 0;
};

// Follows one complete start from the line to the window. The entity name is trimmed for display,
// but the options file name keeps the outer blanks and turns the slash and the colon into
// underscores.
TEST_P(StartUpOnDatabase, ReadsTheEntityFormsTheOptionsFileAndShowsTheMainWindow) {
    AddEntity(2, " Smith/Jones: Trust ", "AprMayJunJulAugSepOctNovDecJanFebMar2025");
    testsupport::ScopedPrompter prompter;
    long journal = 0;
    int month = 0;
    // The hook takes its arguments by reference; copying them shows that the engine is handed the
    // journal and month of the command line.
    Startup().InitTrnEngine = [&](long& j, int& m) {
        journal = j;
        month = m;
    };
    bool indexLoaded = false;
    Startup().LoadAccountIndex = [&] { indexLoaded = true; };

    ASSERT_TRUE(StartUp(Line("5 3 2 2010")));
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(CurJournalNo, 5);
    EXPECT_EQ(CurMonthNo, 3);
    EXPECT_EQ(CurEntityNo, 2);
    EXPECT_EQ(CurYear, 2010);
    EXPECT_EQ(journal, 5);
    EXPECT_EQ(month, 3);
    EXPECT_TRUE(indexLoaded);
    EXPECT_EQ(EntityName, "Smith/Jones: Trust");
    EXPECT_EQ(OptionsFileName, " Smith_Jones_ Trust .mvo");
    EXPECT_EQ(OptionsFilePath(), ProgramFolder() + "/ Smith_Jones_ Trust .mvo");
    EXPECT_EQ(EscChar, QString(QChar(27)));
    EXPECT_EQ(SysSettings[62], 75);
    // Month names are laid out in fields of 12 characters, beginning with the first fiscal month.
    // The day counts are indexed from 1 in the same order, so index 1 is April with 30 days and
    // index 11 is February with 28.
    EXPECT_TRUE(MonthNames.startsWith("April       May         "));
    EXPECT_EQ(DaysInMonth[1], 30);
    EXPECT_EQ(DaysInMonth[11], 28);

    frmMVTrn* main = ShownMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), "Maravel Transactions");
    EXPECT_EQ(VisibleWindows().size(), 1);

    // The exit handler must run exactly once for one close.
    main->close();
    EXPECT_EQ(exits, 1);
}

// Two boxes appear: one for the missing row, and one because without the row there is no valid
// calendar either. The start still succeeds, and the empty entity name leaves just the extension
// as the options file name.
TEST_P(StartUpOnDatabase, AMissingEntityRowKeepsTheDefaultCalendarAndGoesOn) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    ASSERT_TRUE(StartUp(Line("1 1 9 2026")));
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("No Entity Record for Entity#= 9"));
    EXPECT_TRUE(prompter.Boxes()[1].prompt.contains("is not valid"));
    EXPECT_EQ(FiscalMonths, kDefaultCalendar);
    EXPECT_TRUE(MonthNames.startsWith("January     February    "));
    EXPECT_EQ(OptionsFileName, ".mvo");
    EXPECT_NE(ShownMainWindow(), nullptr);
}

// Three months instead of twelve make the calendar unusable as a whole, so the default replaces
// all of it. Index 2 is then February with 28 days; in the stored text the second month would have
// been May. The entity name is still taken from the row.
TEST_P(StartUpOnDatabase, ADamagedCalendarKeepsTheDefaultAndSaysSo) {
    AddEntity(3, "Farm", "AprMayJun2025");
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(StartUp(Line("1 1 3 2026")));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "The entity's calendar \"AprMayJun2025\" is not valid.\r\n\r\n"
                                         "The months January to December are used.");
    EXPECT_EQ(FiscalMonths, kDefaultCalendar);
    EXPECT_EQ(DaysInMonth[2], 28);
    EXPECT_EQ(EntityName, "Farm");
}

// UserProfileExists is left unset, so the user words of the line must not lead to a user lookup.
TEST_P(StartUpOnDatabase, WithoutAUserStoreNoSignOnIsAsked) {
    AddEntity(2, "Farm", "JanFebMarAprMayJunJulAugSepOctNovDec2026");
    testsupport::ScopedPrompter prompter;
    bool asked = false;
    Startup().FindUserCol = [&](const QString&) {
        asked = true;
        return 0L;
    };
    ASSERT_TRUE(StartUp(Line("5 3 2 2010 /t xyz")));
    EXPECT_FALSE(asked);
    EXPECT_TRUE(prompter.Boxes().empty());
}

// The /t in the user's place leaves the name empty, hence the blank line in the message. A lookup
// result of 0 means no such user. The catcher turns the end of the program into an exception the
// test can expect.
TEST_P(StartUpOnDatabase, AnUnknownUserIsRefusedAndTheProgramEnds) {
    AddEntity(2, "Farm", "JanFebMarAprMayJunJulAugSepOctNovDec2026");
    testsupport::ScopedPrompter prompter;
    testsupport::EndProgramCatcher catcher;
    prompter.Answer(vb::vbOK);
    Startup().UserProfileExists = [] { return true; };
    Startup().FindUserCol = [](const QString&) { return 0L; };
    EXPECT_THROW(StartUp(Line("5 3 2 2010 /t c2VjcmV0")), ProgramEnded);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt,
              "User name:\r\n\r\nis not valid.\r\n\r\nTry again using a valid user name.");
    EXPECT_FALSE(prompter.LastBox().prompt.contains("secret"));
    EXPECT_EQ(prompter.LastBox().title, "Maravel Transactions");
    EXPECT_EQ(ShownMainWindow(), nullptr);
}

// The sign-on itself succeeds, so the missing run right is what stops the start, and the main
// window must not have appeared by then.
TEST_P(StartUpOnDatabase, AUserWithoutTheRunRightIsStoppedBeforeTheWindow) {
    AddEntity(2, "Farm", "JanFebMarAprMayJunJulAugSepOctNovDec2026");
    testsupport::ScopedPrompter prompter;
    testsupport::EndProgramCatcher catcher;
    prompter.Answer(vb::vbOK);
    Startup().UserProfileExists = [] { return true; };
    Startup().FindUserCol = [](const QString& u) {
        return u.compare("ANNA", Qt::CaseInsensitive) == 0 ? 8L : 0L;
    };
    Startup().UserPasswordMatches = [](long, const QString& p) { return p.toUpper() == "SECRET"; };
    Startup().CurUserAddCol = [] { return 9L; };
    // Denies just the add column, 9, for function 208. The box therefore appears only if the start
    // asks for exactly that pair.
    Startup().NoPermission = [](long column, long function) { return column == 9 && function == 208; };
    EXPECT_THROW(StartUp(Line("5 3 2 2010 anna c2VjcmV0")), ProgramEnded);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt,
              "User does not have permission to run Maravel Transactions\r\n\r\n"
              "The right missing: Add of \"Maravel Transactions\" (function 208) under Programs in "
              "File > Manage User Profiles.\r\n\r\n"
              "Request user profile for this user to be changed by Administrator.");
    EXPECT_EQ(ShownMainWindow(), nullptr);
}

// Records which menu items are switched, in which order and under which right, after a sign-on
// that passes.
TEST_P(StartUpOnDatabase, ASignedOnUserGetsTheMenuRightsOfTheMainWindow) {
    AddEntity(2, "Farm", "JanFebMarAprMayJunJulAugSepOctNovDec2026");
    testsupport::ScopedPrompter prompter;
    QString current;
    long currentCol = 0;
    std::vector<std::pair<long, QString>> switched;
    Startup().UserProfileExists = [] { return true; };
    Startup().FindUserCol = [](const QString& u) {
        return u.compare("ANNA", Qt::CaseInsensitive) == 0 ? 8L : 0L;
    };
    Startup().UserPasswordMatches = [](long, const QString& p) { return p.toUpper() == "SECRET"; };
    Startup().SetCurUser = [&](const QString& u, long c) {
        current = u;
        currentCol = c;
    };
    Startup().CurUserViewCol = [] { return 8L; };
    Startup().CurUserAddCol = [] { return 9L; };
    Startup().CurUserChangeCol = [] { return 10L; };
    Startup().NoPermission = [](long, long) { return false; };
    // Packs function and column into one number, which stays unambiguous for columns below 100:
    // 80110 is function 801 in column 10, the change column, and 70108 is function 701 in column
    // 8, the view column.
    Startup().EnableMenuButtonbyPermission = [&](long column, QAction* item, long function, QToolBar* bar,
                                                 const QString& key) {
        EXPECT_NE(bar, nullptr);
        EXPECT_TRUE(key.isEmpty());
        switched.emplace_back(function * 100 + column, item->objectName());
    };
    ASSERT_TRUE(StartUp(Line("5 3 2 2010 Anna U0VDUkVU"))); // "SECRET": passwords compare upper-cased
    // The user lookup ignores case, but the name is kept as typed on the line, together with the
    // column the lookup returned.
    EXPECT_EQ(current, "Anna");
    EXPECT_EQ(currentCol, 8);
    const std::vector<std::pair<long, QString>> expected = {
        {70108, "mnuShowToolBar"},        {70608, "mnuToolBarCustomize"},
        {70708, "mnuToolBarReset"},       {72508, "mnuSoftwareUpdateReminder"},
        {80110, "mnuHelpUpdateSoftware"}, {80208, "mnuHelpSendEmail"},
        {80908, "mnuHelpAbout"},
    };
    // The lists are compared in order, so moving a call or adding a menu item to the start needs a
    // change here too.
    EXPECT_EQ(switched, expected);
    EXPECT_NE(ShownMainWindow(), nullptr);
}

// The accepted pair comes first; each refusal after it breaks one condition: empty password, empty
// name, unknown user, wrong password. The upper-casing is done by the hook in this test.
TEST(SignOn, NeedsNameAndPasswordAndAKnownUser) {
    Startup() = StartupHooks{};
    Startup().FindUserCol = [](const QString& u) {
        return u.compare("bob", Qt::CaseInsensitive) == 0 ? 3L : 0L;
    };
    Startup().UserPasswordMatches = [](long, const QString& p) { return p.toUpper() == "PW"; };
    EXPECT_TRUE(ValidateSignOn("BOB", "PW"));
    EXPECT_FALSE(ValidateSignOn("bob", ""));
    EXPECT_FALSE(ValidateSignOn("", "pw"));
    EXPECT_FALSE(ValidateSignOn("eve", "pw"));
    EXPECT_FALSE(ValidateSignOn("bob", "pw2"));
    // A disabled profile cannot sign on, whatever its password.
    Startup().UserDisabled = [](long column) { return column == 3; };
    // Repeats the pair accepted above, so the disabled column is the one thing that can cause the
    // refusal.
    EXPECT_FALSE(ValidateSignOn("BOB", "PW"));
}

MARAVEL_DB_ENGINES(StartUpOnDatabase);

// With the box log asked for, the program's own question windows are logged as its boxes are
// (the add-payee question with its third button is one of them).
TEST(BoxLog, TheProgramsOwnQuestionWindowsAreLoggedToo) {
    qputenv("MARAVEL_BOX_LOG", "1");
    // Turning on the log changes the current prompter, so the earlier one is kept and put back
    // after the question.
    vb::Prompter* before = &vb::CurrentPrompter();
    ASSERT_TRUE(LogBoxesWhenAsked("maravelsql"));
    // The click has to be arranged beforehand, because ShowAlertB3 does not return until the
    // window has been answered.
    hands::WhenShown("frmAlertB3", [](QWidget* box) { EXPECT_TRUE(hands::ClickButton(box, "Cancel")); });
    testing::internal::CaptureStderr();
    const int answer = ShowAlertB3(QStringLiteral("Payee or Payor:\r\nSmith\r\nis not in the payee or payor list.\r\n\r\n"
                                                  "Add new payee or payor?"),
                                   QStringLiteral("&Memo payee"));
    // The captured text is taken before the checks, so the capture has ended even if one of them
    // fails.
    const std::string log = testing::internal::GetCapturedStderr();
    vb::SetPrompter(before);
    qunsetenv("MARAVEL_BOX_LOG");
    // Cancel is reported as 2.
    EXPECT_EQ(answer, 2);
    EXPECT_NE(log.find("maravelsql: box: "), std::string::npos) << log;
    // The log puts a box on one line by writing each line break as a slash between blanks; the
    // empty line in the question leaves two slashes with nothing but blanks between them.
    EXPECT_NE(log.find(": Payee or Payor: / Smith / is not in the payee or payor list. /  / Add new payee or payor?"),
              std::string::npos)
        << log;
}
