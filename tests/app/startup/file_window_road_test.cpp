// The whole road by hand on the demo entity, from the program's own start: the demo setup
// makes the books and settings, the start-up opens the main window, the file window comes up
// with the demo's broker and statement date, Load hands the statement to the engine, the
// user gives each row its payee and account in the review grid's boxes, checks them and
// posts. The books then hold the transactions and balances, the statement is archived and
// the row left unposted is kept in the unposted file.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/core/sql_connection.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_views.h"
#include "platform/grid/spread_grid.h"
#include "review/frmMVSum.h"
#include "shell/frmAlertB3.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/scripted.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/dialog_driver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace mv;

namespace {

struct RoadEngine {
    db::Engine engine;
    const char* name;
};

class FileWindowRoad : public ::testing::TestWithParam<RoadEngine> {
protected:
    void SetUp() override {
        if (GetParam().engine == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB))
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), GetParam().engine, database_));
        frmMVTrn::SetExitHandler([this] { ++exits_; });
        InstallProgramHooks();
    }
    void TearDown() override { programtest::EndProgramRun(); }
    frmMVTrn* Main() const { return programtest::MainWindow(); }
    static double Scalar(const QString& sql) { return programtest::Scalar(sql); }
    // The row of the review grid whose payee text (from the statement) starts with text.
    int RowOf(const QString& name) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).startsWith(name) || GetTrnCell(ColRawComment, r).startsWith(name))
                return r;
        return 0;
    }
    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    int exits_ = 0;
};

} // namespace

TEST_P(FileWindowRoad, ADemoStatementIsChosenLoadedReviewedAndPosted) {
    testsupport::ScopedPrompter prompter;
    // The file window: the demo broker and the statement date are there at once, the file
    // label names the dated statement of the download folder, and Load takes it.
    dialogtest::Driver<frmMVPrices> files;
    files.Then([this](frmMVPrices* w) {
        EXPECT_EQ(w->windowTitle(), "Select Maravel File");
        EXPECT_EQ(w->lblBroker->text(), "(any other OFX/QFX broker)");
        EXPECT_EQ(w->txtMVPrices[0]->text(), "Mar 15 26");
        EXPECT_EQ(w->lblFileName[0]->text(), dir_.filePath("Downloads") + "/fx031526.ofx");
        EXPECT_TRUE(w->cmdMVPrices[4]->isEnabled());
        EXPECT_TRUE(w->lblBrokerageActNum->text().endsWith("1001"));
        QTest::mouseClick(w->cmdMVPrices[4], Qt::LeftButton);
    });
    // The transaction summary shows after the load and after the posting; the user closes it.
    dialogtest::Driver<frmMVSum> summary;
    summary.Then([](frmMVSum* s) { s->reject(); }).Then([](frmMVSum* s) { s->reject(); });
    ASSERT_TRUE(StartUp("1 3 1 2026 \"qmsqlini=" + dir_.filePath("qmsql.ini") + "\""));
    EXPECT_EQ(files.Shown(), 1);
    frmMVTrn* w = Main();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(exits_, 0);
    EXPECT_TRUE(prompter.Boxes().empty()) << prompter.Boxes()[0].prompt.toStdString();
    ASSERT_EQ(ReviewGrid().DataRowCnt(), 4);
    EXPECT_TRUE(w->windowTitle().endsWith("fx031526.ofx"));
    EXPECT_EQ(GetTrnDateFrom(), "031526");

    // The toolbar carries the default buttons; Post waits for a checked row.
    EXPECT_EQ(w->tbrToolbar->Layout(), QStringList({"Post", "Open", "Split", "Options", "Help", "Close"}));

    // Three rows get a memo payee and an account of the chart; the fee stays for later.
    QApplication::setActiveWindow(w);
    struct Pick {
        const char* statement;
        const char* payee;
        const char* account;
        long accountNo;
    } picks[] = {
        {"Transfer from savings", "Savings transfer", "Opening Balance Equity", 8},
        {"Interest on cash balance", "Demo Brokerage", "Interest Income", 5},
        {"Quarterly dividend", "ACME Corp", "Dividend Income", 4},
    };
    dialogtest::Driver<frmAlertB3> memo;
    for (int i = 0; i < 3; ++i)
        memo.Then([](frmAlertB3* box) {
            EXPECT_TRUE(box->lblAlertB3->text().contains("is not in the payee or payor list."));
            box->cmdAlertB3[3]->click(); // "&Memo payee"
        });
    for (const Pick& p : picks) {
        const int row = RowOf(p.statement);
        ASSERT_GT(row, 0) << p.statement;
        w->SelectReviewRow(row);
        // The typed payee is not in the payee list: the offer to add it, answered with a
        // memo payee, puts the text into the row.
        ASSERT_TRUE(frmMVTrn::Services().addNewPayee);
        EXPECT_EQ(frmMVTrn::Services().addNewPayee(p.payee, row), 2);
        SetTrnCell(ColPayee, row, p.payee);
        SetTrnCell(ColAccount, row, p.account);
        SetTrnCell(ColActNo, row, QString::number(p.accountNo));
        UncheckPostRow(row);
        ReviewGrid().MoveActiveCell(ColPost, row);
        w->grdMVTrn->setFocus();
        QTest::keyClick(w->grdMVTrn, Qt::Key_Space);
        EXPECT_TRUE(IsPostChecked(row)) << p.statement;
    }
    EXPECT_EQ(memo.Shown(), 3);
    const int fee = RowOf("Account maintenance fee");
    ASSERT_GT(fee, 0);
    UncheckPostRow(fee);

    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    w->mnuFilePost->trigger();
    ASSERT_GE(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Post 3 Transactions for Mar?");

    // The books: three transactions in March, the accounts' balances moved.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1"), 3);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Transactions WHERE Mth = 3"), 3);
    EXPECT_EQ(summary.Shown(), 2);
    EXPECT_DOUBLE_EQ(Scalar("SELECT SUM(Amount) FROM Transactions"), 2500.00 + 3.17 + 42.50);
    EXPECT_GT(Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND Account_No = 1"), 0);
    EXPECT_GT(Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND Account_No = 4"), 0);
    // The statement is archived and the fee row kept for a later run.
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("Downloads/fx031526.ofx")));
    EXPECT_TRUE(QFileInfo::exists(dir_.filePath("Downloads/fx031526.of9")));
    QFile unposted(dir_.filePath("Downloads/fx031526.unp"));
    ASSERT_TRUE(unposted.open(QIODevice::ReadOnly));
    const QByteArray kept = unposted.readAll();
    EXPECT_TRUE(kept.contains("Account maintenance fee"));
    EXPECT_FALSE(kept.contains("Quarterly dividend"));
}

INSTANTIATE_TEST_SUITE_P(Engines, FileWindowRoad,
                         ::testing::Values(RoadEngine{db::Engine::SQLite, "SQLite"},
                                           RoadEngine{db::Engine::MariaDB, "MariaDB"}),
                         [](const ::testing::TestParamInfo<RoadEngine>& info) { return std::string(info.param.name); });
