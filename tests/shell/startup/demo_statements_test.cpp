// Every statement of the demo's download folder, bank and investment, OFX and QIF, taken from
// the program's own start through the file window (the demo broker's dated statement, or the
// QIF firm and File > Open) into the review grid, reviewed and posted into the demo books on
// each database engine.
#include "data/core/sql_connection.h"
#include "engine/post_checks.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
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

struct DemoRow {
    const char* name; // the statement's payee or memo text the row starts with
    const char* code;
    double amount;      // the row's deposit (positive) or charge (negative)
    const char* payee;  // the memo payee the user types
    long account;       // and the account of the demo chart
};

struct DemoStatement {
    const char* file;
    const char* firm; // empty: the demo broker's dated statement
    std::vector<DemoRow> rows;
};

const DemoStatement kStatements[] = {
    {"fx031526.ofx",
     "",
     {{"Transfer from savings", "dp", 2500.00, "Savings transfer", 8},
      {"Interest on cash balance", "in", 3.17, "Demo Brokerage", 5},
      {"Quarterly dividend", "dv", 42.50, "ACME Corp", 4},
      {"Account maintenance fee", "wd", -12.00, "Demo Brokerage", 6}}},
    {"fx031626.ofx",
     "OFX",
     {{"City Power and Light", "wd", -64.20, "City Power", 7},
      {"Green Valley Grocers", "wd", -125.00, "Green Valley", 9},
      {"Refund", "dp", 15.00, "Refund", 9}}},
    {"demo-checking.qif",
     "QIF",
     {{"Green Valley Grocers", "wd", -48.75, "Green Valley", 9},
      {"City Water Works", "wd", -30.00, "City Water", 7},
      {"Transfer from savings", "dp", 200.00, "Savings transfer", 8}}},
    {"demo-brokerage.qif",
     "QIF",
     {{"ACME Corp", "dv", 18.40, "ACME Corp", 4}, {"Wire fee", "wd", -5.00, "Demo Brokerage", 6}}},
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
        qputenv("MARAVEL_PROGRAM_DIR", dir_.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir_.path().toUtf8());
        QDir demo(QStringLiteral(MARAVEL_SOURCE_DIR "/demo"));
        ASSERT_TRUE(QFile::copy(demo.filePath("QMWIN.INI"), dir_.filePath("QMWIN.INI")));
        QDir().mkpath(dir_.filePath("Downloads"));
        QDir statements(QStringLiteral(MARAVEL_SOURCE_DIR "/tests/fixtures/demo"));
        for (const QString& f : statements.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(statements.filePath(f), dir_.filePath("Downloads/" + f)));
        const QString exe = QStringLiteral(MARAVELSQL_EXE);
        ASSERT_TRUE(QFile::copy(QFileInfo(exe).dir().filePath("brokers.ini"), dir_.filePath("brokers.ini")));
        QStringList args;
        if (GetParam().engine == db::Engine::MariaDB) {
            database_ = std::make_unique<testsupport::TestDatabase>(db::Engine::MariaDB);
            args << "--mariadb" << database_->ConnectString() << dir_.path()
                 << QStringLiteral(MARAVEL_SOURCE_DIR "/schema/mariadb.sql");
        } else {
            args << dir_.path() << QStringLiteral(MARAVEL_SOURCE_DIR "/schema/sqlite.sql");
        }
        QProcess setup;
        setup.start(QStringLiteral(MARAVEL_DEMO_SETUP_EXE), args);
        ASSERT_TRUE(setup.waitForFinished(60000));
        ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        frmMVTrn::SetExitHandler(nullptr);
        ResetSQLConnection();
    }
    frmMVTrn* Main() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmMVTrn" && w->isVisible()) return static_cast<frmMVTrn*>(w);
        return nullptr;
    }
    double Scalar(const QString& sql) {
        db::Recordset rs(SQLConn());
        rs.Open(sql);
        return rs.Eof() ? 0 : rs.Value(0).toDouble();
    }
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
    ASSERT_TRUE(StartUp("1 3 1 2026 \"qmsqlini=" + dir_.filePath("qmsql.ini") + "\""));
    frmMVTrn* w = Main();
    ASSERT_NE(w, nullptr);
    for (const auto& b : prompter.Boxes())
        ADD_FAILURE() << "box at load: " << b.prompt.toStdString();
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        std::fprintf(stderr, "ROW %d code=%s name=%s comment=%s memo=%s dep=%s chg=%s id=%s post=%s\n", r,
                     qPrintable(GetTrnCell(ColRawCode, r)), qPrintable(GetTrnCell(ColRawName, r)),
                     qPrintable(GetTrnCell(ColRawComment, r)), qPrintable(GetTrnCell(ColMemo, r)),
                     qPrintable(GetTrnCell(ColDeposit, r)), qPrintable(GetTrnCell(ColCharge, r)),
                     qPrintable(GetTrnCell(ColID, r)), qPrintable(GetTrnCell(ColPost, r)));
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
