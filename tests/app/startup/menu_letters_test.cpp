// In every menu of the running program's main window each access letter leads to one item, so
// that Alt and the menu's letter, then the item's letter, run that item rather than only moving
// the highlight between two.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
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
        for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1) << menu->title().toStdString() << ": "
                                            << it.value().join(" | ").toStdString();
    }
    EXPECT_GT(menus, 3);
    programtest::EndProgramRun();
}

} // namespace
