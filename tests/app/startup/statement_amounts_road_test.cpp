// Statements whose amounts are written otherwise than plainly, opened through the file window
// (File > Open of the firm's file) in each format the demo's account reads: an OFX download, a
// QIF file, the aggregator's CSV file and a kept file an earlier version wrote. Each amount shows
// in the review grid as the number it is ("(12.50)" a charge of 12.50, "$1,234.50" a deposit of
// 1,234.50, "1.234,56" 1,234.56), and the Post books those numbers on each database engine; one
// that cannot be read whole (another currency, a comma that may be either mark, none at all) is
// refused by a box naming it, the file and the line, and the rest of the statement loads.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/desktop/chooser.h"
#include "platform/grid/grid_views.h"
#include "program_runs.h"
#include "review/frmMVSum.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/dialog_driver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace mv;

namespace {

const char kFixtures[] = MARAVEL_SOURCE_DIR "/tests/fixtures/amounts";

struct AmountRow {
    const char* name;    // the statement's payee text the row starts with
    double amount;       // the deposit (positive) or charge (negative) it shows and books
    const char* account; // the demo chart's account the user gives it
};

struct Refusal {
    const char* name; // the refused transaction's payee text, to find its line
    const char* box;  // what its box says of the amount
};

struct AmountStatement {
    const char* file;
    const char* firm;
    const char* end;           // the line a transaction ends on ("" for the line itself)
    bool categoryBox;          // a QIF file asks once about its records' categories (answered No)
    std::vector<AmountRow> rows;
    std::vector<Refusal> refused;
};

const AmountStatement kStatements[] = {
    {"fxamounts.ofx",
     "OFX",
     "</INVBANKTRAN>",
     false,
     {{"Account maintenance fee", -12.50, "Brokerage Fees"},
      {"Transfer from savings", 1234.50, "Opening Balance Equity"},
      {"Interest on cash balance", 2.42, "Interest Income"},
      {"Wire from checking", 1234.56, "Opening Balance Equity"},
      {"Wire fee", -7.25, "Brokerage Fees"}},
     {{"Card payment abroad", "The amount is in another currency than the statement's (USD):\r\n12.50 EUR\r\n"},
      {"Returned item", "The amount is empty\r\n"}}},
    {"amounts.qif",
     "QIF",
     "^",
     true,
     {{"Account maintenance fee", -12.50, "Brokerage Fees"},
      {"Transfer from savings", 1234.50, "Opening Balance Equity"},
      {"Wire from checking", 1234.56, "Opening Balance Equity"},
      {"Wire fee", -7.25, "Brokerage Fees"}},
     {{"Unclear charge",
       "The amount is written with a comma that may be the decimal point or a thousands separator:\r\n12,34\r\n"},
      {"Returned item", "The amount is empty\r\n"}}},
    {"amounts.csv",
     "BAA",
     "",
     false,
     {{"Account maintenance fee", -12.50, "Brokerage Fees"},
      {"Transfer from savings", 1234.50, "Opening Balance Equity"},
      {"Wire from checking", 1234.56, "Opening Balance Equity"},
      {"Wire fee", -7.25, "Brokerage Fees"}},
     {{"Card payment abroad", "The amount is in another currency than the statement's (USD):\r\n12.50 EUR\r\n"},
      {"Returned item", "The amount is empty\r\n"}}},
    {"kept-amounts.unp",
     "OFX",
     "",
     false,
     {{"Transfer from savings", 1234.50, "Opening Balance Equity"},
      {"Wire to checking", -1234.56, "Opening Balance Equity"},
      {"Interest on cash balance", 2.42, "Interest Income"}},
     {}},
};

struct Param {
    db::Engine engine;
    const char* engineName;
    int statement;
};

class StatementAmountsRoad : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (GetParam().engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(
            programtest::MakeDemoFolder(dir_.path(), GetParam().engine, database_, QString::fromLatin1(kFixtures)));
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
        chooser_.Install();
    }
    void TearDown() override { programtest::EndProgramRun(); }
    QString Downloads(const QString& file) const { return dir_.filePath("Downloads/" + file); }
    // The program started, the firm chosen in the file window and the file opened by its File >
    // Open; the transaction summary after the load (when it loads rows) closed.
    void Open(const QString& firm, const QString& path, bool rows = true) {
        files_.Then([this, firm, path](frmMVPrices* w) {
            w->SelectFirmById(firm);
            chooser_.OpenFile(path);
            w->mnuFileOpen->trigger();
        });
        if (rows) summary_.Then([](frmMVSum* w) { w->reject(); });
        ASSERT_TRUE(StartUp(programtest::DemoCommandLine(dir_.path())));
        ASSERT_NE(programtest::MainWindow(), nullptr);
        hands::Show(programtest::MainWindow());
    }
    // The line of the file the transaction named so ends on (1-based).
    static int LineOf(const QString& path, const QString& name, const QString& end) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return 0;
        const QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n");
        int at = 0;
        while (at < lines.size() && !lines[at].contains(name))
            ++at;
        if (!end.isEmpty())
            while (at < lines.size() && lines[at] != end)
                ++at;
        return at < lines.size() ? at + 1 : 0;
    }
    static int RowOf(const QString& name) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).startsWith(name)) return r;
        return 0;
    }
    // The journal's transactions of this amount (deposits positive).
    static int BookedOf(double amount) {
        return int(programtest::Scalar(
            QString("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND "
                    "ABS(CASE WHEN Check_No < 0 THEN Amount ELSE -Amount END - (%1)) < 0.005")
                .arg(amount, 0, 'f', 2)));
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    desk::ScriptedChooser chooser_;
    dialogtest::Driver<frmMVPrices> files_;
    dialogtest::Driver<frmMVSum> summary_;
};

// The last box's text ("" before any), for a failure's message.
QString LastPrompt(const vb::ScriptedPrompter& prompter) {
    return prompter.Boxes().empty() ? QString() : prompter.LastBox().prompt;
}

} // namespace

// The statement opened: each refusal's box names the amount, the file and its line, in the order
// of the file; the rows the statement gives show their true amounts; each is given a payee and an
// account and the Post books each amount, the cash account moving by their sum.
TEST_P(StatementAmountsRoad, AmountsShowAndBookAsTheNumbersTheyAreInAnyLocale) {
    const AmountStatement& s = kStatements[GetParam().statement];
    testsupport::ScopedPrompter prompter;
    const QString path = Downloads(s.file);
    if (s.categoryBox) prompter.Answer(vb::vbNo);
    for (size_t i = 0; i < s.refused.size(); ++i)
        prompter.Answer(vb::vbOK);
    ASSERT_NO_FATAL_FAILURE(Open(s.firm, path));
    frmMVTrn* w = programtest::MainWindow();
    EXPECT_TRUE(w->windowTitle().endsWith(s.file)) << w->windowTitle().toStdString();

    const size_t first = s.categoryBox ? 1 : 0;
    ASSERT_EQ(prompter.Boxes().size(), first + s.refused.size()) << LastPrompt(prompter).toStdString();
    if (s.categoryBox) EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("undefined QIF Cat: "));
    for (size_t i = 0; i < s.refused.size(); ++i) {
        const Refusal& r = s.refused[i];
        const QString box = prompter.Boxes()[first + i].prompt;
        const int line = LineOf(path, r.name, s.end);
        ASSERT_GT(line, 0) << r.name;
        EXPECT_EQ(box, QString(r.box) + "on line " + QString::number(line) + " of file:\r\n" + path +
                           "\r\n\r\nThe line was not loaded.")
            << box.toStdString();
    }

    ASSERT_EQ(ReviewGrid().DataRowCnt(), int(s.rows.size()));
    double net = 0;
    for (const AmountRow& a : s.rows) {
        SCOPED_TRACE(a.name);
        const int row = RowOf(a.name);
        ASSERT_GT(row, 0);
        const int shows = a.amount > 0 ? ColDeposit : ColCharge, other = a.amount > 0 ? ColCharge : ColDeposit;
        EXPECT_DOUBLE_EQ(hands::CellShows(w->grdMVTrn, row - 1, shows - 1).remove(',').toDouble(),
                         std::fabs(a.amount));
        EXPECT_EQ(hands::CellShows(w->grdMVTrn, row - 1, other - 1).trimmed(), "");
        net += a.amount;
        ASSERT_NO_FATAL_FAILURE(programtest::GiveMemoPayeeAndAccount(w, row, a.name, a.account));
    }

    const size_t before = prompter.Boxes().size();
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    summary_.Then([](frmMVSum* m) { m->reject(); });
    w->mnuFilePost->trigger();
    ASSERT_EQ(prompter.Boxes().size(), before + 2) << LastPrompt(prompter).toStdString();
    EXPECT_TRUE(prompter.Boxes()[before].prompt.startsWith(QString("Post %1 Transactions for").arg(s.rows.size())))
        << prompter.Boxes()[before].prompt.toStdString();
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("All transactions posted.")) << LastPrompt(prompter).toStdString();

    // The books hold each amount once, and the cash account moved by their sum in March.
    EXPECT_EQ(programtest::Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1"),
              s.rows.size());
    for (const AmountRow& a : s.rows)
        EXPECT_EQ(BookedOf(a.amount), 1) << a.name;
    EXPECT_NEAR(programtest::Scalar("SELECT Balance3 FROM Balances WHERE Entity_No = 1 AND Account_No = 1"), net, 0.005);
}

// A kept file an earlier version wrote, one of whose amounts is in another currency: the box names
// it, the file and its line and says none of the file's rows was loaded; no row of it comes up
// (one read as 0.00 would book a correction to nothing), and the file is left as it was, its rows
// kept for the user to mend, through the program's end.
class KeptAmountsRoad : public StatementAmountsRoad {};

TEST_P(KeptAmountsRoad, AKeptFileWithAnAmountThatDoesNotReadLoadsNoneOfItsRows) {
    testsupport::ScopedPrompter prompter;
    const QString path = Downloads("kept-other-currency.unp");
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    ASSERT_NO_FATAL_FAILURE(Open("OFX", path, false));
    ASSERT_EQ(prompter.Boxes().size(), 2u) << LastPrompt(prompter).toStdString();
    EXPECT_EQ(prompter.Boxes()[0].prompt,
              "The amount is in another currency than the statement's (USD):\r\n12.50 EUR\r\non line 2 of file:\r\n" +
                  path + "\r\n\r\nNone of the rows kept in this file was loaded; the file is left as it is.");
    EXPECT_TRUE(prompter.Boxes()[1].prompt.startsWith("No transactions for ")) << prompter.Boxes()[1].prompt.toStdString();
    EXPECT_EQ(ReviewGrid().DataRowCnt(), 0);

    // The window closed (the program's end): the kept rows are still in the file, as they were.
    programtest::MainWindow()->close();
    EXPECT_TRUE(prompter.Boxes().size() == 2u) << LastPrompt(prompter).toStdString();
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    EXPECT_EQ(programtest::Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, StatementAmountsRoad,
    ::testing::Values(Param{db::Engine::SQLite, "SQLite", 0}, Param{db::Engine::SQLite, "SQLite", 1},
                      Param{db::Engine::SQLite, "SQLite", 2}, Param{db::Engine::SQLite, "SQLite", 3},
                      Param{db::Engine::MariaDB, "MariaDB", 0}, Param{db::Engine::MariaDB, "MariaDB", 1},
                      Param{db::Engine::MariaDB, "MariaDB", 2}, Param{db::Engine::MariaDB, "MariaDB", 3}),
    [](const ::testing::TestParamInfo<Param>& info) {
        const QString file = QString(kStatements[info.param.statement].file).replace('.', '_').replace('-', '_');
        return std::string(info.param.engineName) + "_" + file.toStdString();
    });

INSTANTIATE_TEST_SUITE_P(Amounts, KeptAmountsRoad,
                         ::testing::Values(Param{db::Engine::SQLite, "SQLite", 0},
                                           Param{db::Engine::MariaDB, "MariaDB", 0}),
                         [](const ::testing::TestParamInfo<Param>& info) { return std::string(info.param.engineName); });
