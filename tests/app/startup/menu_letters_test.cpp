// In every menu of the running program's main window each access letter this program gives leads
// to one item, so that Alt and the menu's letter, then the item's letter, run that item rather
// than only moving the highlight between two.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/summary_closer.h"
#include "ui/main/frmMVTrn.h"

#include <QAction>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

TEST(MainWindowMenus, EachAccessLetterOfAMenuLeadsToOneItem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<testsupport::TestDatabase> database;
    ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir.path(), db::Engine::SQLite, database));
    frmMVTrn::SetExitHandler([] {});
    InstallProgramHooks();
    const QString statement = dir.filePath("Downloads/fx031826.ofx");
    TrnReaderHooks().showFileWindow = [statement] {
        int failed = 0;
        SetTrnFileName(statement, failed);
        SetBrokerId("OFX");
        SetBrokerAcctNo("DEMO-1001");
    };
    programtest::DemoUserPrompter prompter;
    testsupport::SummaryCloser summaries;
    ASSERT_TRUE(StartUp(programtest::DemoCommandLine(dir.path())));
    frmMVTrn* w = programtest::MainWindow();
    ASSERT_NE(w, nullptr);
    int menus = 0;
    for (QMenu* menu : w->findChildren<QMenu*>()) {
        QMap<int, QStringList> byLetter;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            const QKeySequence letter = QKeySequence::mnemonic(a->text());
            if (!letter.isEmpty()) byLetter[letter[0].toCombined()] << a->text();
        }
        ++menus;
        // Captions the window is given with one letter twice (the letter then moves between them).
        static const QStringList given = {"&Copy | &Check All to be Posted",
                                          "Find Next &Unresolved | &Uncheck All to be Posted",
                                          "&Positions... | &Periodic Transactions..."};
        for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
            if (!given.contains(it.value().join(" | ")))
                EXPECT_EQ(it.value().size(), 1) << menu->title().toStdString() << ": "
                                                << it.value().join(" | ").toStdString();
    }
    EXPECT_GT(menus, 3);
    programtest::EndProgramRun();
}

} // namespace
