// Every statement of the demo's download folder, bank and investment, OFX and QIF, taken from
// the program's own start through the file window (the demo broker's dated statement, or the
// QIF firm and File > Open) into the review grid, reviewed and posted into the demo books on
// each database engine.
#include "accounts/chartwin/frmCOA.h"
#include "accounts/select/frmActBox.h"
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/accounts/account_index.h"
#include "data/core/sql_connection.h"
#include "data/transactions/record_wrappers.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/printing.h"
#include "platform/grid/grid_views.h"
#include "platform/ini/profile.h"
#include "platform/vb/vb_number.h"
#include "review/frmMVSum.h"
#include "shell/frmAlertB3.h"
#include "shell/globals.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/scripted.h"
#include "ui/main/frmMVPrices.h"
#include "support/hands.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/dialog_driver.h"
#include "ui/toolkit/frmOptionBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QComboBox>
#include <algorithm>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace mv;

namespace {

struct DemoRow {
    const char* name; // the statement's payee or memo text the row starts with
    const char* code;
    double amount;      // the row's deposit (positive) or charge (negative)
    const char* payee;   // the memo payee the user types
    const char* account; // and the account of the demo chart
    const char* memo;    // the memo the row comes up with (the demo's options: the statement's memo alone)
    const char* symbol;  // the Symbol shown (an income names its security's ticker, which QIF lacks)
};

struct DemoStatement {
    const char* file;
    const char* firm; // empty: the demo broker's dated statement
    const char* loadBox; // the one box the load shows (answered No), or empty
    std::vector<DemoRow> rows;
};

const DemoStatement kStatements[] = {
    {"fx031526.ofx",
     "",
     "",
     {{"Transfer from savings", "dp", 2500.00, "Savings transfer", "Opening Balance Equity", "Deposit", ""},
      {"Interest on cash balance", "dp", 3.17, "Demo Brokerage", "Interest Income", "Interest", ""},
      {"Quarterly dividend", "dv", 42.50, "ACME Corp", "Dividend Income", "Quarterly dividend", "ACME"},
      {"Account maintenance fee", "wd", -12.00, "Demo Brokerage", "Brokerage Fees", "Fee", ""}}},
    {"fx031626.ofx",
     "OFX",
     "",
     {{"City Power and Light", "wd", -64.20, "City Power", "Utilities", "Electricity, February", ""},
      {"Green Valley Grocers", "wd", -125.00, "Green Valley", "Groceries", "Check 1001", ""},
      {"Refund", "dp", 15.00, "Refund", "Groceries", "Returned purchase", ""}}},
    {"demo-checking.qif",
     "QIF",
     "undefined QIF Cat: ",
     {{"Green Valley Grocers", "wd", -48.75, "Green Valley", "Groceries", "Weekly shopping", ""},
      {"City Water Works", "wd", -30.00, "City Water", "Utilities", "Water, February", ""},
      {"Transfer from savings", "dp", 200.00, "Savings transfer", "Opening Balance Equity", "Deposit", ""}}},
    {"demo-brokerage.qif",
     "QIF",
     "",
     {{"ACME Corp", "dv", 18.40, "ACME Corp", "Dividend Income", "Special dividend", ""},
      {"Wire fee", "wd", -5.00, "Demo Brokerage", "Brokerage Fees", "Wire fee", ""}}},
};

struct Param {
    db::Engine engine;
    const char* engineName;
    int statement;
};

class DemoStatements : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (GetParam().engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), GetParam().engine, database_,
                                                            QStringLiteral(MARAVEL_SOURCE_DIR "/tests/fixtures/demo")));
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
    }
    void TearDown() override { programtest::EndProgramRun(); }
    void RunDemoSetup() { programtest::RunDemoSetup(dir_.path(), GetParam().engine, database_.get()); }
    frmMVTrn* Main() const { return programtest::MainWindow(); }
    static double Scalar(const QString& sql) { return programtest::Scalar(sql); }
    int RowOf(const QString& name) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).startsWith(name) || GetTrnCell(ColRawComment, r).startsWith(name) ||
                GetTrnCell(ColMemo, r).startsWith(name))
                return r;
        return 0;
    }
    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
};

} // namespace

TEST_P(DemoStatements, LoadedReviewedAndPosted) {
    const DemoStatement& s = kStatements[GetParam().statement];
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
    chooser.Install();
    const QString path = dir_.filePath("Downloads") + "/" + s.file;
    dialogtest::Driver<frmMVPrices> files;
    files.Then([&](frmMVPrices* w) {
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
    summary.Then([](frmMVSum* w) { w->reject(); }).Then([](frmMVSum* w) { w->reject(); });
    if (!QString(s.loadBox).isEmpty()) prompter.Answer(vb::vbNo);
    ASSERT_TRUE(StartUp("1 3 1 2026 \"qmsqlini=" + dir_.filePath("qmsql.ini") + "\""));
    frmMVTrn* w = Main();
    ASSERT_NE(w, nullptr);
    size_t boxes = 0;
    if (QString(s.loadBox).isEmpty()) {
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
    double net = 0;
    for (const DemoRow& d : s.rows) {
        SCOPED_TRACE(d.name);
        const int row = RowOf(d.name);
        ASSERT_GT(row, 0);
        EXPECT_EQ(GetTrnCell(ColRawCode, row), d.code);
        const QString shown = GetTrnCell(d.amount > 0 ? ColDeposit : ColCharge, row).remove(',');
        EXPECT_DOUBLE_EQ(shown.toDouble(), std::fabs(d.amount));
        EXPECT_EQ(hands::CellShows(w->grdMVTrn, row - 1, ColMemo - 1).trimmed().toStdString(), d.memo);
        EXPECT_EQ(hands::CellShows(w->grdMVTrn, row - 1, ColSymbol - 1).trimmed().toStdString(), d.symbol);
        net += d.amount;
        ASSERT_NO_FATAL_FAILURE(programtest::GiveMemoPayeeAndAccount(w, row, d.payee, d.account));
    }

    // Tools > Save Auto Entry: enabled once the statement is open (every right is held), and
    // refused for a row with a memo payee, the item left unchecked.
    ASSERT_TRUE(w->mnuAutoEntry[1]->isEnabled());
    ASSERT_TRUE(w->mnuAutoEntry[2]->isEnabled());
    const int first = RowOf(s.rows[0].name);
    ReviewGrid().MoveActiveCell(ColPayee, first);
    prompter.Answer(vb::vbOK);
    w->mnuAutoEntry[1]->trigger();
    ASSERT_EQ(prompter.Boxes().size(), boxes + 1);
    EXPECT_EQ(prompter.LastBox().prompt,
              "Automatic Entries are not allowed with Memo Payees.\r\nCannot Save or Null Auto Entry.");
    EXPECT_FALSE(w->mnuAutoEntry[1]->isChecked());
    ++boxes;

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
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(archived));
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoStatements,
                         ::testing::Values(Param{db::Engine::SQLite, "SQLite", 0}, Param{db::Engine::SQLite, "SQLite", 1},
                                           Param{db::Engine::SQLite, "SQLite", 2}, Param{db::Engine::SQLite, "SQLite", 3},
                                           Param{db::Engine::MariaDB, "MariaDB", 0},
                                           Param{db::Engine::MariaDB, "MariaDB", 1},
                                           Param{db::Engine::MariaDB, "MariaDB", 2},
                                           Param{db::Engine::MariaDB, "MariaDB", 3}),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             const QString file = QString(kStatements[info.param.statement].file).replace('.', '_').replace('-', '_');
                             return std::string(info.param.engineName) + "_" + file.toStdString();
                         });

namespace {

// The demo started on its broker's dated statement, every other test of the file's setup kept.
class DemoChartAdd : public DemoStatements {
protected:
    // Rows of an ordered index: the count in row 0 equal to the rows, positions 1..n distinct.
    void ExpectIndexWhole(const QString& table, const QString& countColumn) {
        const double count = Scalar(QString("SELECT %1 FROM %2 WHERE Entity_No = 1 AND Index_No = 0").arg(countColumn, table));
        EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM %1 WHERE Entity_No = 1 AND Index_No > 0").arg(table)), count)
            << table.toStdString();
        EXPECT_EQ(Scalar(QString("SELECT COUNT(DISTINCT Index_No) FROM %1 WHERE Entity_No = 1 AND Index_No BETWEEN 1 AND %2")
                             .arg(table)
                             .arg(count)),
                  count)
            << table.toStdString();
    }
    QStringList Column(const QString& sql) {
        db::Recordset rs(SQLConn());
        rs.Open(sql);
        QStringList values;
        for (; !rs.Eof(); rs.MoveNext())
            values << rs.Value(0).toString().trimmed();
        return values;
    }
};

} // namespace

// A review row whose typed account the books do not know: the add-account question's
// "Chart of Accounts" button opens the chart window, the user adds the account under the
// demo chart's fees category there and closes it; the row then holds the new account, posts to it, and
// the chart and account indexes stay whole and in order.
TEST_P(DemoChartAdd, AnUnknownAccountIsAddedThroughTheChartWindowAndPosted) {
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
    chooser.Install();
    dialogtest::Driver<frmMVPrices> files;
    files.Then([](frmMVPrices* w) { QTest::mouseClick(w->cmdMVPrices[4], Qt::LeftButton); });
    dialogtest::Driver<frmMVSum> summary;
    summary.Then([](frmMVSum* w) { w->reject(); }).Then([](frmMVSum* w) { w->reject(); });
    ASSERT_TRUE(StartUp("1 3 1 2026 \"qmsqlini=" + dir_.filePath("qmsql.ini") + "\""));
    frmMVTrn* w = Main();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(prompter.Boxes().empty());
    QApplication::setActiveWindow(w);
    const int row = RowOf("Account maintenance fee");
    ASSERT_GT(row, 0);
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        UncheckPostRow(r);

    // The payee: a memo payee, as in the statements' road.
    dialogtest::Driver<frmAlertB3> alerts;
    alerts.Then([](frmAlertB3* box) { box->cmdAlertB3[3]->click(); });
    w->SelectReviewRow(row);
    ASSERT_EQ(frmMVTrn::Services().addNewPayee("Demo Brokerage", row), 2);
    SetTrnCell(ColPayee, row, "Demo Brokerage");

    // The account: typed, unknown, and sent to the chart window.
    QString question;
    alerts.Then([&](frmAlertB3* box) {
        question = box->lblAlertB3->text();
        EXPECT_EQ(box->cmdAlertB3[3]->text(), "&Chart of Accounts");
        box->cmdAlertB3[3]->click();
    });
    dialogtest::Driver<frmActBox> actBox;
    QString proposed;
    actBox.Then([&](frmActBox* box) {
        proposed = box->cboActBox->currentText();
        QTest::mouseClick(box->cmdActBox[4], Qt::LeftButton);
    });
    bool charted = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* chart = qobject_cast<frmCOA*>(QApplication::activeModalWidget());
        if (charted || !chart || !chart->isVisible()) return;
        charted = true;
        // The demo chart's fees category.
        QTreeWidgetItem* expenses = nullptr;
        for (QTreeWidgetItemIterator it(chart->tvwCOA); *it; ++it)
            if ((*it)->text(0).trimmed().startsWith("Fees and Charges")) expenses = *it;
        ASSERT_NE(expenses, nullptr);
        chart->tvwCOA->scrollToItem(expenses);
        QTest::mouseClick(chart->tvwCOA->viewport(), Qt::LeftButton, {}, chart->tvwCOA->visualItemRect(expenses).center());
        EXPECT_TRUE(chart->mnuAdd->isEnabled());
        chart->mnuAdd->trigger();
        chart->mnuClose->trigger();
    });
    poll.start();
    QApplication::setActiveWindow(w);
    w->GotoMarkedCell(ReviewGrid(), ColAccount, row);
    ASSERT_EQ(QApplication::focusWidget(), w->cboAccount)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none") << " "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    QTest::keyClicks(w->cboAccount, "Bank Charges");
    QTest::keyClick(w->cboAccount, Qt::Key_Return);
    poll.stop();
    EXPECT_TRUE(charted);
    EXPECT_EQ(alerts.Shown(), 2);
    EXPECT_EQ(actBox.Shown(), 1);
    EXPECT_TRUE(question.contains("Bank Charges")) << question.toStdString();
    EXPECT_EQ(proposed.trimmed(), "Bank Charges");
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.Boxes()[0].prompt.toStdString();

    const double added = Scalar("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'Bank Charges'");
    ASSERT_GT(added, 0);
    const double code = Scalar("SELECT Account_Code FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'Bank Charges'");
    EXPECT_EQ(code, 30100) << "the category's code";
    EXPECT_EQ(GetTrnCell(ColAccount, row), "Bank Charges");
    EXPECT_EQ(vb::Val(GetTrnCell(ColActNo, row)), added);
    EXPECT_EQ(w->cboAccount->currentText(), "Bank Charges");

    // The indexes: whole, the account index in name order, the chart index with the account
    // in the expense section.
    ExpectIndexWhole("AccountIdx", "Account_No");
    ExpectIndexWhole("COAIdx", "Account_Code");
    const QStringList names = Column(
        "SELECT a.Account_Name FROM AccountIdx i JOIN Accounts a ON a.Entity_No = i.Entity_No AND "
        "a.Account_No = i.Account_No WHERE i.Entity_No = 1 AND i.Index_No > 0 ORDER BY i.Index_No");
    EXPECT_TRUE(names.contains("Bank Charges"));
    QStringList upper;
    for (const QString& n : names)
        upper << n.toUpper();
    QStringList sorted = upper;
    sorted.sort();
    EXPECT_EQ(upper.join(", ").toStdString(), sorted.join(", ").toStdString());
    const QStringList codes = Column("SELECT Account_Code FROM COAIdx WHERE Entity_No = 1 AND Index_No > 0 ORDER BY Index_No");
    QStringList inOrder = codes;
    std::sort(inOrder.begin(), inOrder.end(), [](const QString& a, const QString& b) { return a.toLong() < b.toLong(); });
    EXPECT_EQ(codes, inOrder);
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM COAIdx WHERE Entity_No = 1 AND Index_No > 0 AND Group_Type = 4 AND "
                             "Group_No = %1")
                         .arg(added)),
              1);

    // The row is complete and checked for posting; posted alone, to the new account.
    ASSERT_TRUE(IsPostChecked(row));
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        EXPECT_EQ(IsPostChecked(r), r == row) << r;
    prompter.Answer(vb::vbYes);
    w->mnuFilePost->trigger();
    ASSERT_GE(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("Post 1 Transactions for")) << prompter.Boxes()[0].prompt.toStdString();
    // Three rows are left to review: no offer to end the program, the next row is current.
    EXPECT_EQ(prompter.Boxes().size(), 1u) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(ReviewGrid().ActiveRow(), row + 1 <= ReviewGrid().DataRowCnt() ? row + 1 : row - 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1"), 1);
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Account_No = %1").arg(added)), 1);
    EXPECT_NEAR(Scalar(QString("SELECT Balance3 FROM Balances WHERE Entity_No = 1 AND Account_No = %1").arg(added)), 12.00, 0.005);
    EXPECT_NEAR(Scalar("SELECT Balance3 FROM Balances WHERE Entity_No = 1 AND Account_No = 1"), -12.00, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoChartAdd,
                         ::testing::Values(Param{db::Engine::SQLite, "SQLite", 0}, Param{db::Engine::MariaDB, "MariaDB", 0}),
                         [](const ::testing::TestParamInfo<Param>& info) { return std::string(info.param.engineName); });

// A QIF file opened under the OFX firm: the box names the firm it was read as and the button
// that chooses another; the window's caption does not name the refused file over an empty grid.
TEST_P(DemoChartAdd, AQifOpenedUnderTheOfxFirmNamesTheFirmAndLeavesNoCaptionOfIt) {
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
    chooser.Install();
    const QString path = dir_.filePath("Downloads") + "/demo-brokerage.qif";
    dialogtest::Driver<frmMVPrices> files;
    QString firm;
    files.Then([&](frmMVPrices* w) {
        w->SelectFirmById("OFX");
        firm = w->lblBroker->text().trimmed();
        chooser.OpenFile(path);
        w->mnuFileOpen->trigger();
    });
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(StartUp("1 3 1 2026 \"qmsqlini=" + dir_.filePath("qmsql.ini") + "\""));
    ASSERT_FALSE(firm.isEmpty());
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const QString box = prompter.Boxes()[0].prompt;
    EXPECT_TRUE(box.startsWith("Not a valid OFX file for file:\r\n" + path)) << box.toStdString();
    EXPECT_TRUE(box.contains("It was read as an OFX file of the firm chosen, " + firm + ".")) << box.toStdString();
    EXPECT_TRUE(box.contains("choose its firm with the Change Broker... button of the file window"))
        << box.toStdString();
    frmMVTrn* w = Main();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ReviewGrid().DataRowCnt(), 0);
    EXPECT_FALSE(w->windowTitle().contains("demo-brokerage.qif")) << w->windowTitle().toStdString();
}

// Over a statement under review, File > Open of a QIF under the OFX firm is refused with the
// firm's box, and the window stays as it was: the same rows, the same caption.
TEST_P(DemoChartAdd, AFileRefusedForItsKindLeavesTheRowsAndCaptionUnderReview) {
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
    chooser.Install();
    const QString path = dir_.filePath("Downloads") + "/demo-brokerage.qif";
    dialogtest::Driver<frmMVPrices> files;
    files.Then([&](frmMVPrices* w) {
             w->SelectFirmById("QIF");
             chooser.OpenFile(path);
             w->mnuFileOpen->trigger();
         })
        .Then([&](frmMVPrices* w) {
            w->SelectFirmById("OFX");
            chooser.OpenFile(path);
            w->mnuFileOpen->trigger();
        });
    dialogtest::Driver<frmMVSum> summary;
    summary.Then([](frmMVSum* w) { w->reject(); });
    ASSERT_TRUE(StartUp("1 3 1 2026 \"qmsqlini=" + dir_.filePath("qmsql.ini") + "\""));
    frmMVTrn* w = Main();
    ASSERT_NE(w, nullptr);
    const int rows = ReviewGrid().DataRowCnt();
    ASSERT_GT(rows, 0);
    QStringList memos;
    for (int r = 1; r <= rows; ++r)
        memos << GetTrnCell(ColMemo, r);
    const QString title = w->windowTitle();
    ASSERT_TRUE(title.contains("demo-brokerage.qif")) << title.toStdString();
    const size_t before = prompter.Boxes().size();
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(w, "File|" + w->mnuFileOpen->text()));
    ASSERT_EQ(prompter.Boxes().size(), before + 1);
    const QString box = prompter.LastBox().prompt;
    EXPECT_TRUE(box.startsWith("Not a valid OFX file for file:\r\n" + path)) << box.toStdString();
    EXPECT_TRUE(box.contains("choose its firm with the Change Broker... button")) << box.toStdString();
    EXPECT_EQ(ReviewGrid().DataRowCnt(), rows);
    QStringList after;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        after << GetTrnCell(ColMemo, r);
    EXPECT_EQ(after, memos);
    EXPECT_EQ(w->windowTitle().toStdString(), title.toStdString());
}

// With no printer on the system, Print Screen of the main window, the first print of the run,
// offers a PDF file or the preview (Cancel here) as every print command does: never the printer
// error box.
TEST_P(DemoChartAdd, PrintScreenWithoutAPrinterOffersAFileFromTheFirstPrintOn) {
    if (desk::PrinterInstalled()) GTEST_SKIP() << "this system has a printer";
    // A program just started: no print has run yet.
    desk::SetNoPrinterHandler(nullptr);
    InstallProgramHooks();
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
    chooser.Install();
    dialogtest::Driver<frmMVPrices> files;
    files.Then([&](frmMVPrices* w) {
        w->SelectFirmById("QIF");
        chooser.OpenFile(dir_.filePath("Downloads") + "/demo-brokerage.qif");
        w->mnuFileOpen->trigger();
    });
    dialogtest::Driver<frmMVSum> summary;
    summary.Then([](frmMVSum* w) { w->reject(); });
    ASSERT_TRUE(StartUp("1 3 1 2026 \"qmsqlini=" + dir_.filePath("qmsql.ini") + "\""));
    frmMVTrn* w = Main();
    ASSERT_NE(w, nullptr);
    const size_t before = prompter.Boxes().size();
    prompter.Answer(vb::vbCancel);
    ASSERT_TRUE(hands::ClickMenu(w, "File|Print Screen"));
    ASSERT_EQ(prompter.Boxes().size(), before + 1);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("No printer is installed.")) << prompter.LastBox().prompt.toStdString();
    EXPECT_EQ(chooser.Records().size(), 1u) << "only the file window's open";
}

// A QIF statement's rows name no broker: the pane over the grid shows an investment row's
// action, never "Broker:".
TEST_P(DemoChartAdd, AQifRowsPaneNamesItsActionNotABroker) {
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
    chooser.Install();
    const QString path = dir_.filePath("Downloads") + "/demo-brokerage.qif";
    dialogtest::Driver<frmMVPrices> files;
    files.Then([&](frmMVPrices* w) {
        w->SelectFirmById("QIF");
        chooser.OpenFile(path);
        w->mnuFileOpen->trigger();
    });
    dialogtest::Driver<frmMVSum> summary;
    summary.Then([](frmMVSum* w) { w->reject(); });
    ASSERT_TRUE(StartUp("1 3 1 2026 \"qmsqlini=" + dir_.filePath("qmsql.ini") + "\""));
    frmMVTrn* w = Main();
    ASSERT_NE(w, nullptr);
    const struct {
        const char* memo;
        const char* label;
    } rows[] = {{"Special dividend", "Action: Div"}, {"Wire fee", "Action: MiscExp"}};
    for (const auto& r : rows) {
        const int row = RowOf(r.memo);
        ASSERT_GT(row, 0) << r.memo;
        hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
        hands::Settle();
        EXPECT_EQ(w->lblBrokerStmt[9]->text().toStdString(), r.label);
    }
}

// In a household folder (writable by its group) the options are every member's: a statement
// loaded under another firm than the one stored for the account says that every member's next
// start opens the account with it. (A folder of one user's own says nothing of it: the demo's
// QIF statements load with no box.)
TEST_P(DemoChartAdd, AFirmChangedInAHouseholdFolderSaysEveryMembersNextStartTakesIt) {
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                       QFileDevice::WriteGroup | QFileDevice::ExeGroup));
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
    chooser.Install();
    const QString path = dir_.filePath("Downloads") + "/demo-brokerage.qif";
    dialogtest::Driver<frmMVPrices> files;
    files.Then([&](frmMVPrices* w) {
        w->SelectFirmById("QIF");
        chooser.OpenFile(path);
        w->mnuFileOpen->trigger();
    });
    dialogtest::Driver<frmMVSum> summary;
    summary.Then([](frmMVSum* w) { w->reject(); });
    prompter.Answer(vb::vbOK);
    ASSERT_TRUE(StartUp("1 3 1 2026 \"qmsqlini=" + dir_.filePath("qmsql.ini") + "\""));
    ASSERT_NE(Main(), nullptr);
    EXPECT_EQ(ReviewGrid().DataRowCnt(), 2);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const QString told = prompter.Boxes()[0].prompt;
    EXPECT_TRUE(told.startsWith("The firm of brokerage account DEMO-1001 is now QIF, in place of ")) << told.toStdString();
    EXPECT_TRUE(told.contains("the next start of every member of the household opens this account with it"))
        << told.toStdString();
}

// A demo folder made before the chart had categories: the next run gives the chart its
// groups and categories and keeps the accounts; a run on the new chart changes nothing.
TEST_P(DemoChartAdd, AnOlderFlatDemoChartGetsItsCategories) {
    const QString connect = ini::ReadProfileValue("SQL", "Connect", dir_.filePath("qmsql.ini")).value_or(QString());
    ASSERT_FALSE(connect.isEmpty());
    const db::Engine engine = GetParam().engine;
    auto count = [&](const QString& sql) {
        db::Connection c;
        c.Open(connect, engine);
        db::Recordset rs(c);
        rs.Open(sql);
        return rs.Eof() ? -1 : rs.Value(0).toInt();
    };
    {
        db::Connection c;
        c.Open(connect, engine);
        c.Execute("DELETE FROM COA WHERE Entity_No = 1");
        c.Execute("DELETE FROM COAIdx WHERE Entity_No = 1");
        const int headings[][2] = {{1, 1}, {2, 13000}, {3, 20000}, {4, 30000}};
        for (const auto& h : headings)
            c.Execute(QString("INSERT INTO COA (Entity_No, Group_No, Group_Name, Account_Code, Format_Type, Tax_Code, "
                              "Group_Type) VALUES (1, %1, 'H%1', %2, 0, 0, 1)")
                          .arg(h[0])
                          .arg(h[1]));
        const int chart[][3] = {{1, 1, 1},     {1000, 4, 1},  {2000, 4, 2},  {2010, 4, 3},  {13000, 1, 2},
                                {13100, 4, 8}, {20000, 1, 3}, {20100, 4, 4}, {20200, 4, 5}, {30000, 1, 4},
                                {30100, 4, 6}, {30200, 4, 7}, {30300, 4, 9}};
        int index = 0;
        for (const auto& e : chart)
            c.Execute(QString("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, "
                              "Group_No) VALUES (1, %1, %2, 0, %3, 0, %4)")
                          .arg(++index)
                          .arg(e[0])
                          .arg(e[1])
                          .arg(e[2]));
        c.Execute("INSERT INTO COAIdx (Entity_No, Index_No, Account_Code, Tax_Code, Group_Type, Pass, Group_No) "
                  "VALUES (1, 0, 13, 0, 0, 0, 0)");
        c.Execute("UPDATE Accounts SET Account_Desc = 'kept' WHERE Entity_No = 1 AND Account_No = 6");
    }
    const int accounts = count("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1");
    RunDemoSetup();
    EXPECT_EQ(count("SELECT COUNT(*) FROM COA WHERE Entity_No = 1 AND Group_Type = 3"), 7);
    EXPECT_EQ(count("SELECT Account_Code FROM COAIdx WHERE Entity_No = 1 AND Index_No = 0"), 26);
    EXPECT_EQ(count("SELECT COUNT(*) FROM COAIdx WHERE Entity_No = 1 AND Index_No > 0 AND Group_Type = 4"), 9);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1"), accounts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Desc = 'kept'"), 1);
    // A chart the user has changed stays as it is.
    {
        db::Connection c;
        c.Open(connect, engine);
        c.Execute("UPDATE COA SET Group_Name = 'Mine' WHERE Entity_No = 1 AND Group_No = 16");
    }
    RunDemoSetup();
    EXPECT_EQ(count("SELECT COUNT(*) FROM COA WHERE Entity_No = 1 AND Group_Name = 'Mine'"), 1);
}

// The same question answered Yes: the class chooser (Expense), and the account goes into the
// account index at its place by name, so that typing its name again finds it.
TEST_P(DemoChartAdd, AnUnknownAccountAddedByItsClassIsPlacedByName) {
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
    chooser.Install();
    dialogtest::Driver<frmMVPrices> files;
    files.Then([](frmMVPrices* w) { QTest::mouseClick(w->cmdMVPrices[4], Qt::LeftButton); });
    dialogtest::Driver<frmMVSum> summary;
    summary.Then([](frmMVSum* w) { w->reject(); });
    ASSERT_TRUE(StartUp("1 3 1 2026 \"qmsqlini=" + dir_.filePath("qmsql.ini") + "\""));
    frmMVTrn* w = Main();
    ASSERT_NE(w, nullptr);
    const int row = RowOf("Account maintenance fee");
    const int other = RowOf("Interest on cash balance");
    ASSERT_GT(row, 0);
    ASSERT_GT(other, 0);

    dialogtest::Driver<frmAlertB3> alerts;
    alerts.Then([](frmAlertB3* box) { box->cmdAlertB3[1]->click(); });
    dialogtest::Driver<frmOptionBox> classes;
    classes.Then([](frmOptionBox* box) {
        box->optButton[4]->click(); // Expense, the fifth
        box->cmdOptionBox[1]->click();
    });
    QApplication::setActiveWindow(w);
    w->SelectReviewRow(row);
    w->GotoMarkedCell(ReviewGrid(), ColAccount, row);
    ASSERT_EQ(QApplication::focusWidget(), w->cboAccount);
    QTest::keyClicks(w->cboAccount, "Bank Charges");
    QTest::keyClick(w->cboAccount, Qt::Key_Return);
    EXPECT_EQ(alerts.Shown(), 1);
    EXPECT_EQ(classes.Shown(), 1);
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.Boxes()[0].prompt.toStdString();
    const double added = Scalar("SELECT Account_No FROM Accounts WHERE Entity_No = 1 AND Account_Name = 'Bank Charges'");
    ASSERT_GT(added, 0);
    EXPECT_EQ(vb::Val(GetTrnCell(ColActNo, row)), added);
    ExpectIndexWhole("AccountIdx", "Account_No");
    QStringList names;
    for (const QString& n : Column("SELECT a.Account_Name FROM AccountIdx i JOIN Accounts a ON a.Entity_No = i.Entity_No "
                                   "AND a.Account_No = i.Account_No WHERE i.Entity_No = 1 AND i.Index_No > 0 ORDER BY "
                                   "i.Index_No"))
        names << n.toUpper();
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names.join(", ").toStdString(), sorted.join(", ").toStdString());
    // The index in memory too: the name typed into another row is found without a question.
    for (size_t i = 2; i < size_t(ActIdxList.empty() ? 0 : ActIdxList[0] + 1); ++i)
        EXPECT_LE(ACTNameOf(ActIdxList[i - 1]).trimmed().toUpper().toStdString(),
                  ACTNameOf(ActIdxList[i]).trimmed().toUpper().toStdString())
            << i;
    QApplication::setActiveWindow(w);
    w->SelectReviewRow(other);
    w->GotoMarkedCell(ReviewGrid(), ColAccount, other);
    ASSERT_EQ(QApplication::focusWidget(), w->cboAccount);
    QTest::keyClicks(w->cboAccount, "Bank Charges");
    QTest::keyClick(w->cboAccount, Qt::Key_Return);
    EXPECT_EQ(alerts.Shown(), 1);
    EXPECT_EQ(vb::Val(GetTrnCell(ColActNo, other)), added);
}
