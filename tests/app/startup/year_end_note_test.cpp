// The first start on a year whose balances the suite's year end has not carried over yet says
// so once, naming what the balances then hold; a year carried over, or told before, says nothing.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/rows/post_checks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/record/trn_matching.h"
#include "options/trn_options.h"
#include "platform/files/writers.h"
#include "platform/grid/grid_views.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/summary_closer.h"
#include "ui/main/frmMVTrn.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

struct NoteEngine {
    db::Engine engine;
    const char* name;
};

class YearEndNote : public ::testing::TestWithParam<NoteEngine> {
protected:
    void SetUp() override {
        if (GetParam().engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), GetParam().engine, database_));
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
        const QString statement = dir_.filePath("Downloads/fx031826.ofx");
        TrnReaderHooks().showFileWindow = [statement] {
            int failed = 0;
            SetTrnFileName(statement, failed);
            SetBrokerId("OFX");
            SetBrokerAcctNo("DEMO-1001");
        };
    }
    void TearDown() override { programtest::EndProgramRun(); }
    // The demo's first ACME lot, which its books hold through 2026.
    int Lot() {
        programtest::SuiteHand suite(dir_.path());
        return int(suite.Scalar("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'ACME Corp Lot 2024'"));
    }
    // The suite's row of 2027 for the lot: opening on `opening`, a movement of 2027 of -129.00
    // from January on.
    void Book2027(double opening) {
        programtest::SuiteHand suite(dir_.path());
        QString columns = "INSERT INTO Balances (Entity_No, Account_No, Yr";
        QString values = QString("VALUES (1, %1, 2027").arg(Lot());
        for (int m = 0; m <= 12; ++m) {
            columns += QString(", Balance%1").arg(m);
            values += QString(", %1").arg(m == 0 ? opening : opening - 129.0, 0, 'f', 2);
        }
        suite.Exec(columns + ") " + values + ")");
    }
    // The demo brokerage's cash (account 1) ended 2026 holding 500.00 in every month.
    void CashEnded2026At500() {
        programtest::SuiteHand suite(dir_.path());
        ASSERT_EQ(suite.Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_No = 1 AND "
                               "Account_Name = 'Demo Brokerage Cash'"),
                  1);
        suite.Exec("DELETE FROM Balances WHERE Entity_No = 1 AND Account_No = 1 AND Yr = 2026");
        QString columns = "INSERT INTO Balances (Entity_No, Account_No, Yr", values = "VALUES (1, 1, 2026";
        for (int m = 0; m <= 12; ++m) {
            columns += QString(", Balance%1").arg(m);
            values += ", 500";
        }
        suite.Exec(columns + ") " + values + ")");
    }
    double Closing2026() {
        programtest::SuiteHand suite(dir_.path());
        return suite.Scalar(
            QString("SELECT Balance12 FROM Balances WHERE Entity_No = 1 AND Account_No = %1 AND Yr = 2026").arg(Lot()));
    }
    // The program started on March of the year; the boxes it showed.
    QStringList Start(int year) {
        testsupport::ScopedPrompter prompter;
        testsupport::SummaryCloser summaries;
        prompter.Answer(vb::vbOK).Answer(vb::vbOK);
        const QString line = programtest::DemoCommandLine(dir_.path()).replace("1 3 1 2026", QString("1 3 1 %1").arg(year));
        EXPECT_TRUE(StartUp(line));
        QStringList shown;
        for (const auto& box : prompter.Boxes())
            shown << box.prompt;
        programtest::EndProgramRun();
        return shown;
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
};

TEST_P(YearEndNote, TheFirstStartOfAYearNotCarriedOverSaysSoOnce) {
    Book2027(0);
    const QStringList first = Start(2027);
    ASSERT_EQ(first.size(), 1) << first.join("\n---\n").toStdString();
    EXPECT_TRUE(first[0].startsWith("The Quenmark year end has not carried the balances of 2026 into 2027 yet:"));
    // It names what the balances hold: where 2026 ended, and 2027's own start.
    EXPECT_TRUE(first[0].contains(
        QString("ACME Corp Lot 2024: 2026 ended at %1, 2027 starts at 0.00").arg(QLocale(QLocale::English).toString(Closing2026(), 'f', 2))))
        << first[0].toStdString();
    // Told once: the next start says nothing; neither does a start on 2026.
    EXPECT_TRUE(Start(2027).isEmpty());
    EXPECT_TRUE(Start(2026).isEmpty());
}

// The window settings of a household folder are every member's: a member told does not silence
// the note for the next, who is told once in turn.
TEST_P(YearEndNote, EachMemberOfAHouseholdIsToldOnce) {
    Book2027(0);
    struct Member {
        ~Member() { files::SetSignedOnUser(QString()); }
    } member;
    const char* const note = "The Quenmark year end has not carried the balances of 2026 into 2027 yet:";
    for (const char* name : {"anna", "bert"}) {
        SCOPED_TRACE(name);
        files::SetSignedOnUser(name);
        const QStringList first = Start(2027);
        ASSERT_EQ(first.size(), 1) << first.join("\n---\n").toStdString();
        EXPECT_TRUE(first[0].startsWith(note)) << first[0].toStdString();
    }
    for (const char* name : {"anna", "bert"}) {
        SCOPED_TRACE(name);
        files::SetSignedOnUser(name);
        EXPECT_TRUE(Start(2027).isEmpty());
    }
}

// The new year's run starts before any of its rows exist: nothing to say yet. Its first Post
// writes the year's first rows: the note comes after it, once, and not again at the next start.
TEST_P(YearEndNote, APostThatWritesTheYearsFirstRowsSaysSoOnce) {
    const char* const note = "The Quenmark year end has not carried the balances of 2026 into 2027 yet:";
    // The brokerage's cash ended 2026 holding 500.00: the interest's Post starts its 2027 row.
    ASSERT_NO_FATAL_FAILURE(CashEnded2026At500());
    {
        programtest::DemoUserPrompter prompter;
        prompter.postIntoAnotherYear = vb::vbYes; // the statement's March 2026 rows, booked in 2027
        testsupport::SummaryCloser summaries;
        const QString line = programtest::DemoCommandLine(dir_.path()).replace("1 3 1 2026", "1 3 1 2027");
        ASSERT_TRUE(StartUp(line));
        ASSERT_EQ(prompter.Count(note), 0) << prompter.prompts.join("\n---\n").toStdString();
        frmMVTrn* w = programtest::MainWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(hands::ClickMenu(w, "File|mnuFilePost"));
        hands::Show(w);
        {
            programtest::SuiteHand suite(dir_.path());
            ASSERT_GT(suite.Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND Yr = 2027"), 0)
                << prompter.prompts.join("\n---\n").toStdString();
        }
        ASSERT_EQ(prompter.Count(note), 1) << prompter.prompts.join("\n---\n").toStdString();
        const QStringList told = prompter.prompts.filter(note);
        EXPECT_TRUE(told[0].contains("Demo Brokerage Cash: 2026 ended at 500.00, 2027 starts at ")) << told[0].toStdString();
        // The lot the Post did not touch has no row of 2027 yet: it starts the year at nothing,
        // and is named too (told once, it would never be named).
        EXPECT_TRUE(told[0].contains(QString("ACME Corp Lot 2024: 2026 ended at %1, 2027 starts at 0.00")
                                         .arg(QLocale(QLocale::English).toString(Closing2026(), 'f', 2))))
            << told[0].toStdString();
        programtest::EndProgramRun();
    }
    EXPECT_TRUE(Start(2027).isEmpty());
}

// A security row the options post on leaving it is a Post too: the year's first rows it writes
// bring the same note, once.
TEST_P(YearEndNote, ARowPostedOnLeavingItSaysSoOnce) {
    const char* const note = "The Quenmark year end has not carried the balances of 2026 into 2027 yet:";
    // The brokerage's cash ended 2026 holding 500.00: the buy's Post starts its 2027 row.
    ASSERT_NO_FATAL_FAILURE(CashEnded2026At500());
    programtest::DemoUserPrompter prompter;
    prompter.postIntoAnotherYear = vb::vbYes; // the statement's March 2026 row, booked in 2027
    testsupport::SummaryCloser summaries;
    const QString line = programtest::DemoCommandLine(dir_.path()).replace("1 3 1 2026", "1 3 1 2027");
    ASSERT_TRUE(StartUp(line));
    LetAutoPostInvTrans(true);
    frmMVTrn* w = programtest::MainWindow();
    ASSERT_NE(w, nullptr);
    hands::Show(w);
    // The statement's buy, given the broker as payee.
    int row = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt() && row == 0; ++r)
        if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && GetTrnCell(ColRawCode, r).trimmed() == "by")
            row = r;
    ASSERT_GT(row, 0) << "no buy on the statement";
    ASSERT_LT(row, ReviewGrid().DataRowCnt());
    programtest::TypeIntoBox(w, w->cboPayee, row, ColPayee, "Demo Brokerage");
    CheckPostRow(row);
    ASSERT_TRUE(PostRefusalReason(row, !GetAutoFillSecName()).isEmpty()) << PostRefusalReason(row, !GetAutoFillSecName()).toStdString();
    hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
    ASSERT_EQ(prompter.Count(note), 0);
    hands::Press(w, Qt::Key_Down);
    hands::Settle();
    ASSERT_TRUE(IsRowPosted(row)) << prompter.prompts.join("\n---\n").toStdString();
    EXPECT_EQ(prompter.Count(note), 1) << prompter.prompts.join("\n---\n").toStdString();
    programtest::EndProgramRun();
}

TEST_P(YearEndNote, AYearCarriedOverSaysNothing) {
    // The suite's year end: every asset and liability opens 2027 where it ended 2026.
    {
        programtest::SuiteHand suite(dir_.path());
        QString columns = "INSERT INTO Balances (Entity_No, Account_No, Yr", values = "SELECT p.Entity_No, p.Account_No, 2027";
        for (int m = 0; m <= 12; ++m) {
            columns += QString(", Balance%1").arg(m);
            values += ", p.Balance12";
        }
        suite.Exec(columns + ") " + values +
                   " FROM Balances p JOIN Accounts a ON a.Entity_No = p.Entity_No AND a.Account_No = p.Account_No "
                   "WHERE p.Entity_No = 1 AND p.Yr = 2026 AND p.Account_No > 0 AND a.Account_Code < 13000");
    }
    EXPECT_TRUE(Start(2027).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, YearEndNote,
                         ::testing::Values(NoteEngine{db::Engine::SQLite, "SQLite"},
                                           NoteEngine{db::Engine::MariaDB, "MariaDB"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
