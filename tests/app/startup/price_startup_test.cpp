// The price program's start-up: its command line (the valuation-date word, the settings
// file, the entity), the program-wide values it sets, its window in price mode, and the
// whole road of a prompted valuation date into the named entity's row.
#include "app/startup/price_startup.h"

#include "data/core/data_files.h"
#include "data/core/sql_connection.h"
#include "platform/desktop/chooser.h"
#include "platform/vb/vb_clock.h"
#include "prices/price_update.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "support/core_db.h"
#include "support/scripted.h"
#include "ui/main/frmMVPrices.h"
#include "ui/toolkit/frmEditBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mv;

namespace {
// The settings file a command line names stays the session's: the next test starts without it.
struct KeepSQLIniPath {
    // The destructor runs however the test body is left, also when a failed ASSERT returns early.
    ~KeepSQLIniPath() { ResetSQLConnection(); }
};
} // namespace

// The flag tells whether the line holds more than one word, not whether a valuation date was
// found. With "031726" and then a settings word it is 1 although the second result is empty, while
// a settings word alone gives 0.
TEST(PriceCommandLine, TheSecondWordIsTheValuationDateAndTheSettingsWordIsTakenOut) {
    const KeepSQLIniPath keep;
    QTemporaryDir dir;
    // The space in the name makes the quotes in the cases matter: unquoted, the settings word
    // would fall into two words.
    const QString ini = dir.filePath("my qmsql.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const struct {
        QString line;
        const char* first;
        const char* second;
        int flag;
        bool setsIni;
    } cases[] = {
        {"", "", "", 0, false},
        {"031726", "031726", "", 0, false},
        {"1 031726", "1", "031726", 1, false},
        {"1 Mar-17 extra words", "1", "Mar-17", 1, false},
        {"1 2 \"qmsqlini=" + ini + "\"", "1", "2", 1, true},
        {"\"qmsqlini=" + ini + "\" 031726", "", "031726", 1, true},
        // The settings word is never the valuation date, wherever it stands.
        {"031726 \"qmsqlini=" + ini + "\"", "031726", "", 1, true},
        {"\"QMSQLINI=" + ini + "\"", "", "", 0, true},
    };
    for (const auto& c : cases) {
        // Clears the path the case before may have set, so that it cannot pass for this case's.
        ResetSQLConnection();
        // No case expects these starting values, so a result the parser leaves unset shows as a
        // failure.
        QString first = "x", second = "x";
        int flag = -5;
        ParseCommandLine(c.line, first, second, flag);
        EXPECT_EQ(first, c.first) << c.line.toStdString();
        EXPECT_EQ(second, c.second) << c.line.toStdString();
        EXPECT_EQ(flag, c.flag) << c.line.toStdString();
        if (c.setsIni) {
            EXPECT_EQ(GetSQLIniPath(), ini) << c.line.toStdString();
        }
    }
}

// A third word wins over the setting: word 3 with setting 5 gives 3. A third word that is no
// usable number gives 0 and a problem, without falling back to the setting, as "abc" with setting
// 5 shows. With neither word nor setting the entity is 0 and there is no problem to report.
TEST(PriceCommandLine, TheEntityComesFromTheThirdWordElseFromTheSettings) {
    const KeepSQLIniPath keep;
    QTemporaryDir dir;
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    // A settings word in third place does not count as the entity, so that case takes 5 from the
    // setting. 99999999999 is all digits but above 2147483647, the largest 32-bit number, and must
    // be refused.
    const struct {
        const char* line;
        const char* key; // "EntityNo" of "Maravel Prices"
        long entity;
        bool problem;
    } cases[] = {
        {"1 031726 3", "", 3, false},        {"1 031726 3", "5", 3, false},  {"1 031726", "5", 5, false},
        {"1 031726 qmsqlini=x.ini", "5", 5, false}, {"", "", 0, false},          {"1 031726", "", 0, false},
        {"1 031726 abc", "5", 0, true},      {"1 031726 0", "", 0, true},    {"1 031726 -2", "", 0, true},
        {"1 031726 99999999999", "", 0, true}, {"1 031726", "two", 0, true},
    };
    for (const auto& c : cases) {
        // Written for every case, the empty value too, so that no case reads the key of the one
        // before.
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "EntityNo", c.key);
        QString problem;
        EXPECT_EQ(PriceEntityNumber(c.line, problem), c.entity) << c.line << " / " << c.key;
        EXPECT_EQ(!problem.isEmpty(), c.problem) << c.line << " / " << c.key;
    }
}

namespace {

class PriceStart : public ::testing::Test {
protected:
    void SetUp() override {
        // Both folder variables name the temporary folder before the setting is written and the
        // hooks are installed.
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
        ASSERT_TRUE(QFile::copy(MARAVEL_SOURCE_DIR "/src/download/brokers.ini", dir.filePath("brokers.ini")));
        InstallPriceProgramHooks();
        // Assigned after the hooks are installed, so that this counter is the one in force. It
        // holds the fixture's address, which is why TearDown puts in a fresh set of services.
        frmMVPrices::Services().endProgram = [this] { ++ended; };
    }
    void TearDown() override {
        // The window goes before the services it uses are replaced. In the test where the start is
        // stopped there is no window, and deleting null does nothing.
        delete frmMVPrices::Current();
        frmMVPrices::Services() = frmMVPrices::ServicesSet();
        ResetProgramGlobals();
    }
    QTemporaryDir dir;
    int ended = 0;
};

} // namespace

TEST_F(PriceStart, TheWindowOpensInPriceModeWithTheCommandLinesValues) {
    testsupport::ScopedPrompter prompter;
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    // A year starting in April 2026 is left in the global, so that the check below proves the
    // start sets the calendar itself. The expected year is 1999, which is no leap year, hence the
    // 28 days of February.
    FiscalMonths = "AprMayJunJulAugSepOctNovDecJanFebMar2026";
    ASSERT_TRUE(PriceStartUp("1 Mar-17-26 2"));
    QDir::setCurrent(before);
    EXPECT_EQ(ValuationDateArg, "Mar-17-26"); // as typed
    EXPECT_EQ(CurEntityNo, 2);
    EXPECT_EQ(CurrentProgramKind(), ProgramKind::Prices);
    EXPECT_EQ(FiscalMonths, "JanFebMarAprMayJunJulAugSepOctNovDec1999");
    EXPECT_EQ(DaysInMonth[2], 28);
    // The price import file is the program folder's, whatever the current folder was.
    EXPECT_EQ(QFileInfo(PriceImportFilePath()).absoluteFilePath(), QDir(dir.path()).filePath("APR2.PRN"));
    frmMVPrices* w = frmMVPrices::Current();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsPriceMode());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    // Status texts of the update land in the window's first panel.
    ShowStatusText("Pricing  3 symbol ACME");
    EXPECT_EQ(w->sbrPanel1->text(), "Pricing  3 symbol ACME");
    w->mnuFileClose->trigger();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(PriceStart, AnEntityWordThatIsNoNumberStopsTheStart) {
    testsupport::ScopedPrompter prompter;
    // Queued beforehand, because the box is shown and answered inside PriceStartUp.
    prompter.Answer(vb::vbOK);
    EXPECT_FALSE(PriceStartUp("1 031726 Smith"));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith(
        "The entity number on the command line is Smith; it must be a whole number above 0."));
    EXPECT_EQ(frmMVPrices::Current(), nullptr);
    EXPECT_EQ(CurEntityNo, 0);
}

namespace {

class PricePromptedDate : public testsupport::CoreDbTest {
protected:
    // Reads through a connection of its own, so it sees what is stored and not what the program
    // holds in memory. The entity's row must exist; an empty date comes back as the word NULL.
    QString EvalDate(long entity) {
        auto conn = Database().OpenConnection();
        db::Recordset rs(*conn);
        rs.Open("SELECT Last_Eval_Date FROM Entity WHERE Entity_No = " + QString::number(entity));
        if (rs.IsNull("Last_Eval_Date")) return "NULL";
        return rs.Value("Last_Eval_Date").toDate().toString(Qt::ISODate);
    }
};

} // namespace

// The valuation date typed at the prompt lands on the entity of the command line, never on
// entity 0 or another one, and the prices are written.
TEST_P(PricePromptedDate, LandsOnTheEntityOfTheCommandLine) {
    // Entities 0 and 1 are there to catch a wrong choice: 0 is the number when no entity is named,
    // and 1 is also the first word of the command line used below.
    Exec("INSERT INTO Entity (Entity_No) VALUES (0)");
    Exec("INSERT INTO Entity (Entity_No) VALUES (1)");
    Exec("INSERT INTO Entity (Entity_No) VALUES (3)");
    testsupport::ScopedPrompter prompter;
    // The clock stands one day after the date that is typed, so a date taken from the clock would
    // fail the checks.
    vb::FakeClock clock{QDateTime(QDate(2026, 3, 18), QTime(9, 0))};
    desk::ScriptedChooser chooser;
    chooser.Install();
    chooser.OpenFile(std::nullopt);
    WriteChosenSetting(QMWinIniName(), "Maravel Prices", "SoftwareUpdateReminder", "0");
    const QString statement = ProgramFolder() + "/prices.pri";
    {
        QFile f(statement);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("EQACME         42.17        ACME CORP\r\n");
    }
    ASSERT_TRUE(QFile::copy(MARAVEL_SOURCE_DIR "/src/download/brokers.ini", ProgramFolder() + "/brokers.ini"));
    InstallPriceProgramHooks();
    int ended = 0;
    frmMVPrices::Services().endProgram = [&] { ++ended; };
    ASSERT_TRUE(PriceStartUp("1 031726 3 qmsqlini=" + ProgramFolder() + "/qmsql.ini"));
    frmMVPrices* w = frmMVPrices::Current();
    ASSERT_NE(w, nullptr);
    w->lblFileName[0]->setText(statement);
    // The menu action below does not return until the load is over, so the date box has to be
    // answered from inside its own event loop. The timer looks for a visible box every
    // millisecond, types the date and clicks.
    QTimer answer;
    answer.setInterval(1);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = dynamic_cast<frmEditBox*>(top); box && box->isVisible()) {
                box->txtEditField[0]->setText("Mar 17 26");
                box->cmdEditBox[1]->click();
            }
    });
    answer.start();
    prompter.Answer(vb::vbOK); // what was written
    w->mnuFileLoad->trigger();
    answer.stop();
    // One typed date is followed through three forms: "Mar 17 26" is stored as 2026-03-17, kept by
    // the program as 031726 and written to the import file as 260317.
    EXPECT_EQ(EvalDate(3), "2026-03-17");
    EXPECT_EQ(EvalDate(0), "NULL");
    EXPECT_EQ(EvalDate(1), "NULL");
    EXPECT_EQ(GetEvaluationDate(), "031726");
    QFile written(PriceImportFilePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "\"ACME\", 42.17 ,260317, 6 ,\"ACME CORP\"\r\n");
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "1 price written to the price import file:\r\n" + PriceImportFilePath() +
                                              "\r\n\r\nValuation date: Mar 17 26"
                                              "\r\n1 price dated Mar 17 26 (the valuation date)");
    EXPECT_EQ(prompter.Boxes()[0].title, "Maravel Prices");
    // The endProgram service refers to the local counter, so the window and then the services are
    // cleared before the test returns.
    delete w;
    frmMVPrices::Services() = frmMVPrices::ServicesSet();
}

MARAVEL_DB_ENGINES(PricePromptedDate);
