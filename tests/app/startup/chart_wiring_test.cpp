// The start-up gives the main window's "Chart of Accounts..." command the chart window: the
// program started on the demo's books opens it from Tools, on those books.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/summary_closer.h"
#include "ui/main/frmMVTrn.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace mv;

TEST(ChartWiring, TheMainWindowReachesTheChartOfAccountsWindow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<testsupport::TestDatabase> database;
    ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir.path(), db::Engine::SQLite, database));
    frmMVTrn::SetExitHandler([] {});
    InstallProgramHooks();
    // The file window hands over the demo's statement (its own road is walked elsewhere).
    const QString statement = dir.filePath("Downloads/fx031826.ofx");
    TrnReaderHooks().showFileWindow = [statement] {
        int failed = 0;
        SetTrnFileName(statement, failed);
        SetBrokerId("OFX");
        SetBrokerAcctNo("DEMO-1001");
    };
    testsupport::ScopedPrompter prompter;
    testsupport::SummaryCloser summaries;
    ASSERT_TRUE(StartUp(programtest::DemoCommandLine(dir.path())));
    frmMVTrn* w = programtest::MainWindow();
    ASSERT_NE(w, nullptr);
    hands::Show(w);
    QString title;
    QStringList accounts;
    hands::WhenShown("frmCOA", [&](QWidget* chart) {
        title = chart->windowTitle();
        if (auto* tree = chart->findChild<QTreeWidget*>("tvwCOA"))
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                accounts << (*it)->text(0).trimmed();
        EXPECT_TRUE(hands::ClickMenu(chart, "File|Close"));
    });
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|mnuToolsCOA"));
    hands::Settle();
    EXPECT_TRUE(title.startsWith("  Chart of Accounts - ")) << title.toStdString();
    // The chart shows the books the program runs on.
    EXPECT_TRUE(accounts.contains("Demo Brokerage Cash")) << accounts.join(", ").toStdString();
    programtest::EndProgramRun();
}
