// Every statement of the demo's download folder, bank and investment, OFX and QIF, taken from
// the program's own start through the file window (the demo broker's dated statement, or the
// QIF firm and File > Open) into the review grid, reviewed and posted into the demo books on
// each database engine.
#include "data/core/sql_connection.h"
#include "engine/post_checks.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "data/accounts/account_index.h"
#include "data/transactions/record_wrappers.h"
#include "shell/frmAlertB3.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_views.h"
#include "platform/desktop/chooser.h"
#include "review/frmMVSum.h"
#include "shell/startup/program_hooks.h"
#include "shell/startup/startup.h"
#include "support/databases.h"
#include "support/scripted.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/dialog_driver.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace mv;

namespace {

// One expected grid row and what the user types for it. RowOf matches the name as a prefix, so
// within one statement no name may also be the start of another row's text. The sign of the amount
// picks the grid column that is read, and the signed amounts add up to the change expected in the
// journal's balance.
struct DemoRow {
    const char* name; // the statement's payee or memo text the row starts with
    const char* code;
    double amount;      // the row's deposit (positive) or charge (negative)
    const char* payee;   // the memo payee the user types
    const char* account; // and the account of the demo chart
};

// One file of the download folder with the way it is opened. The rows need not follow the grid's
// order, since each is looked up by its text, but their number must equal the rows loaded.
struct DemoStatement {
    const char* file;
    const char* firm; // empty: the demo broker's dated statement
    // Compared as a prefix, so the rest of the message may vary.
    const char* loadBox; // the one box the load shows (answered No), or empty
    std::vector<DemoRow> rows;
};

// Param refers to these entries by position, so inserting or reordering one changes which
// statement each parameter runs. The signed sums, checked against the books at the end, are
// 2533.67, -174.20, 121.25 and 13.40. None is zero, so a missing balance row, which Scalar reads
// as 0, cannot pass.
const DemoStatement kStatements[] = {
    {"fx031526.ofx",
     "",
     "",
     {{"Transfer from savings", "dp", 2500.00, "Savings transfer", "Opening Balance Equity"},
      {"Interest on cash balance", "dp", 3.17, "Demo Brokerage", "Interest Income"},
      {"Quarterly dividend", "dv", 42.50, "ACME Corp", "Dividend Income"},
      {"Account maintenance fee", "wd", -12.00, "Demo Brokerage", "Brokerage Fees"}}},
    {"fx031626.ofx",
     "OFX",
     "",
     {{"City Power and Light", "wd", -64.20, "City Power", "Utilities"},
      {"Green Valley Grocers", "wd", -125.00, "Green Valley", "Groceries"},
      {"Refund", "dp", 15.00, "Refund", "Groceries"}}},
    {"demo-checking.qif",
     "QIF",
     "undefined QIF Cat: ",
     {{"Green Valley Grocers", "wd", -48.75, "Green Valley", "Groceries"},
      {"City Water Works", "wd", -30.00, "City Water", "Utilities"},
      {"Transfer from savings", "dp", 200.00, "Savings transfer", "Opening Balance Equity"}}},
    {"demo-brokerage.qif",
     "QIF",
     "",
     {{"ACME Corp", "dv", 18.40, "ACME Corp", "Dividend Income"}, {"Wire fee", "wd", -5.00, "Demo Brokerage", "Brokerage Fees"}}},
};

struct Param {
    db::Engine engine;
    const char* engineName;
    int statement;
};

class DemoStatements : public ::testing::TestWithParam<Param> {
protected:
    // Builds a complete program folder in a temporary directory, has the separate setup program
    // create the demo books there or in MariaDB, and then installs the hooks that StartUp relies
    // on. A failed ASSERT or a skip here leaves out the test body, but TearDown still runs.
    void SetUp() override {
        if (GetParam().engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        // Set before the setup process starts, because a QProcess inherits the environment as it
        // stands at that moment.
        qputenv("MARAVEL_PROGRAM_DIR", dir_.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir_.path().toUtf8());
        QDir demo(QStringLiteral(MARAVEL_SOURCE_DIR "/demo"));
        ASSERT_TRUE(QFile::copy(demo.filePath("QMWIN.INI"), dir_.filePath("QMWIN.INI")));
        QDir().mkpath(dir_.filePath("Downloads"));
        QDir statements(QStringLiteral(MARAVEL_SOURCE_DIR "/tests/fixtures/demo"));
        // Posting moves the statement to another name, so the test works on copies and the
        // fixtures stay as they are.
        for (const QString& f : statements.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(statements.filePath(f), dir_.filePath("Downloads/" + f)));
        const QString exe = QStringLiteral(MARAVELSQL_EXE);
        ASSERT_TRUE(QFile::copy(QFileInfo(exe).dir().filePath("brokers.ini"), dir_.filePath("brokers.ini")));
        QStringList args;
        if (GetParam().engine == db::Engine::MariaDB) {
            // Kept in a member, not a local, because the database must outlive both the setup
            // process and the whole test.
            database_ = std::make_unique<testsupport::TestDatabase>(db::Engine::MariaDB);
            args << "--mariadb" << database_->ConnectString() << dir_.path()
                 << QStringLiteral(MARAVEL_SOURCE_DIR "/schema/mariadb.sql");
        } else {
            args << dir_.path() << QStringLiteral(MARAVEL_SOURCE_DIR "/schema/sqlite.sql");
        }
        QProcess setup;
        setup.start(QStringLiteral(MARAVEL_DEMO_SETUP_EXE), args);
        // False both when the setup does not finish within 60 seconds and when it could not be
        // started at all. The exit code is only meaningful after this has passed.
        ASSERT_TRUE(setup.waitForFinished(60000));
        ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
    }
    // Hides the windows so that Main, which looks only at visible ones, cannot pick up a leftover.
    // The connection is reset here because the database and the folder are members, destroyed
    // after TearDown returns.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        frmMVTrn::SetExitHandler(nullptr);
        ResetSQLConnection();
    }
    // Finds the window StartUp made by its object name. The result is null when StartUp left no
    // visible main window.
    frmMVTrn* Main() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmMVTrn" && w->isVisible()) return static_cast<frmMVTrn*>(w);
        return nullptr;
    }
    // First column of the first row, or 0 when the query finds no row.
    double Scalar(const QString& sql) {
        db::Recordset rs(SQLConn());
        rs.Open(sql);
        return rs.Eof() ? 0 : rs.Value(0).toDouble();
    }
    // Grid rows count from 1, so 0 can mean not found. Three columns are tried because the
    // statement's text may land in the name, the comment or the memo; the first row that matches
    // wins.
    int RowOf(const QString& name) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).startsWith(name) || GetTrnCell(ColRawComment, r).startsWith(name) ||
                GetTrnCell(ColMemo, r).startsWith(name))
                return r;
        return 0;
    }
    QTemporaryDir dir_;
    // Null for SQLite. Declared after dir_, so it is destroyed before the folder is removed.
    std::unique_ptr<testsupport::TestDatabase> database_;
};

} // namespace

// The file window and the load run inside StartUp, so the chooser, the dialog drivers and the box
// answers are all queued before that call. The grid is then filled in row by row, a refused
// command is tried, the rows are posted, and the books and the download folder are checked.
TEST_P(DemoStatements, LoadedReviewedAndPosted) {
    const DemoStatement& s = kStatements[GetParam().statement];
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
    chooser.Install();
    const QString path = dir_.filePath("Downloads") + "/" + s.file;
    dialogtest::Driver<frmMVPrices> files;
    files.Then([&](frmMVPrices* w) {
        // The dated statement is already offered by the window, so it only needs accepting. For
        // the others the firm is selected first, and the chooser gets its file before File > Open
        // is triggered, because the menu item asks for it at once.
        if (QString(s.firm).isEmpty()) {
            EXPECT_EQ(w->lblFileName[0]->text(), path);
            QTest::mouseClick(w->cmdMVPrices[4], Qt::LeftButton);
            return;
        }
        w->SelectFirmById(s.firm);
        chooser.OpenFile(path);
        w->mnuFileOpen->trigger();
    });
    dialogtest::Driver<frmMVSum> summary;
    // Two summaries are expected by the end of posting, and each is dismissed; the count is
    // checked after the post.
    summary.Then([](frmMVSum* w) { w->reject(); }).Then([](frmMVSum* w) { w->reject(); });
    if (!QString(s.loadBox).isEmpty()) prompter.Answer(vb::vbNo);
    ASSERT_TRUE(StartUp("1 3 1 2026 \"qmsqlini=" + dir_.filePath("qmsql.ini") + "\""));
    frmMVTrn* w = Main();
    ASSERT_NE(w, nullptr);
    // Number of boxes seen so far, used as the index of the next one. With a load box it runs 1,
    // then 2 after the refused auto entry, so the post question is box 2 of 4 in all; without one
    // it is box 1 of 3.
    size_t boxes = 0;
    if (QString(s.loadBox).isEmpty()) {
        // The message after << is evaluated only when the check fails, so indexing box 0 is valid
        // there even though the list is normally empty.
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.Boxes()[0].prompt.toStdString();
    } else {
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith(s.loadBox)) << prompter.Boxes()[0].prompt.toStdString();
        boxes = 1;
    }
    EXPECT_TRUE(w->windowTitle().endsWith(s.file));
    ASSERT_EQ(ReviewGrid().DataRowCnt(), int(s.rows.size()));

    // Each row: the statement's text and amount as loaded; the user gives it a memo payee and
    // types an account of the chart, found by its name, then checks it for posting.
    QApplication::setActiveWindow(w);
    // One answer a row, queued before the loop because the memo payee box opens while the row is
    // being handled.
    dialogtest::Driver<frmAlertB3> memo;
    for (size_t i = 0; i < s.rows.size(); ++i)
        memo.Then([](frmAlertB3* box) { box->cmdAlertB3[3]->click(); });
    double net = 0;
    for (const DemoRow& d : s.rows) {
        SCOPED_TRACE(d.name);
        const int row = RowOf(d.name);
        ASSERT_GT(row, 0);
        EXPECT_EQ(GetTrnCell(ColRawCode, row), d.code);
        const QString shown = GetTrnCell(d.amount > 0 ? ColDeposit : ColCharge, row).remove(',');
        EXPECT_DOUBLE_EQ(shown.toDouble(), std::fabs(d.amount));
        net += d.amount;
        w->SelectReviewRow(row);
        EXPECT_EQ(frmMVTrn::Services().addNewPayee(d.payee, row), 2);
        SetTrnCell(ColPayee, row, d.payee);
        QString typed = d.account;
        // The account found is left in the shared CurAct, which the next lines read, so no other
        // lookup may come between.
        ASSERT_GT(frmMVTrn::Services().findAct(typed), 0);
        EXPECT_EQ(CurAct.Account_Name.trimmed(), d.account);
        int flag = 0;
        AssignRowAccount(row, CurAct.Account_No, CurAct.Account_Name.trimmed(), flag);
        // Cleared first, so that the check mark found afterwards can only come from the key press.
        // The key acts on the active cell of the focused grid, hence the two steps before it.
        UncheckPostRow(row);
        ReviewGrid().MoveActiveCell(ColPost, row);
        w->grdMVTrn->setFocus();
        QTest::keyClick(w->grdMVTrn, Qt::Key_Space);
        EXPECT_TRUE(IsPostChecked(row));
    }
    EXPECT_EQ(memo.Shown(), int(s.rows.size()));

    // Tools > Save Auto Entry: enabled once the statement is open (every right is held), and
    // refused for a row with a memo payee, the item left unchecked.
    ASSERT_TRUE(w->mnuAutoEntry[1]->isEnabled());
    ASSERT_TRUE(w->mnuAutoEntry[2]->isEnabled());
    const int first = RowOf(s.rows[0].name);
    // The command works on the active row, so the cell is moved to one that has a memo payee.
    ReviewGrid().MoveActiveCell(ColPayee, first);
    prompter.Answer(vb::vbOK);
    w->mnuAutoEntry[1]->trigger();
    ASSERT_EQ(prompter.Boxes().size(), boxes + 1);
    EXPECT_EQ(prompter.LastBox().prompt,
              "Automatic Entries are not allowed with Memo Payees.\r\nCannot Save or Null Auto Entry.");
    EXPECT_FALSE(w->mnuAutoEntry[1]->isChecked());
    ++boxes;

    // Answers are used in order: Yes to the post question, No to the offer to exit.
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    w->mnuFilePost->trigger();
    ASSERT_GT(prompter.Boxes().size(), boxes);
    EXPECT_TRUE(prompter.Boxes()[boxes].prompt.startsWith(QString("Post %1 Transactions for").arg(s.rows.size())))
        << prompter.Boxes()[boxes].prompt.toStdString();
    ASSERT_EQ(prompter.Boxes().size(), boxes + 2) << prompter.LastBox().prompt.toStdString();
    // Nothing is left to review: the offer to end the program, declined.
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("All transactions posted.\r\n\r\nExit "));
    EXPECT_EQ(summary.Shown(), 2);

    // The books: one transaction a row on the journal; every account of a row moved.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1"), s.rows.size());
    // The name goes into the SQL between single quotes, so an account name in the table must not
    // contain an apostrophe. An account used by two rows, such as Groceries, is simply checked
    // twice.
    for (const DemoRow& d : s.rows)
        EXPECT_GT(Scalar(QString("SELECT COUNT(*) FROM Balances b JOIN Accounts a ON a.Account_No = b.Account_No "
                                 "AND a.Entity_No = b.Entity_No WHERE a.Account_Name = '%1'")
                             .arg(d.account)),
                  0)
            << d.account;
    // The journal (the brokerage cash) moved by the statement's net amount in March.
    EXPECT_NEAR(Scalar("SELECT Balance3 FROM Balances WHERE Entity_No = 1 AND Account_No = 1"), net, 0.005);
    // Everything was posted: the statement is archived, nothing is left for later.
    const QString archived = path.left(path.size() - 1) + "9";
    // The archived name has its last character replaced by 9: fx031526.ofx becomes fx031526.of9.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(archived));
}

// A new entry in kStatements runs only once it has a Param here for each engine.
INSTANTIATE_TEST_SUITE_P(Demo, DemoStatements,
                         ::testing::Values(Param{db::Engine::SQLite, "SQLite", 0}, Param{db::Engine::SQLite, "SQLite", 1},
                                           Param{db::Engine::SQLite, "SQLite", 2}, Param{db::Engine::SQLite, "SQLite", 3},
                                           Param{db::Engine::MariaDB, "MariaDB", 0},
                                           Param{db::Engine::MariaDB, "MariaDB", 1},
                                           Param{db::Engine::MariaDB, "MariaDB", 2},
                                           Param{db::Engine::MariaDB, "MariaDB", 3}),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // demo-checking.qif on SQLite becomes SQLite_demo_checking_qif.
                             const QString file = QString(kStatements[info.param.statement].file).replace('.', '_').replace('-', '_');
                             return std::string(info.param.engineName) + "_" + file.toStdString();
                         });
