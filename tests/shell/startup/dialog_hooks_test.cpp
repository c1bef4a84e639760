/*
 * Installs the program's hooks, opens the forms list with its answer queued beforehand, and checks
 * that the selection list names a dialog that was created and titled but not shown.
 */
#include "shell/startup/program_hooks.h"
#include "ui/toolkit/dialog_driver.h"
#include "ui/toolkit/forms_list.h"
#include "ui/toolkit/frmListbox.h"

#include <QListWidget>
#include <QPushButton>

using namespace mv;

TEST(DialogHooks, TheStartUpShowsTheFormsListInTheSelectionList) {
    dialogtest::Folders folders;
    InstallProgramHooks();
    QDialog other;
    other.setWindowTitle("Ledger");
    dialogtest::Driver<frmListbox> d;
    d.Then([](frmListbox* w) {
        EXPECT_EQ(w->windowTitle(), "Forms Collection");
        EXPECT_FALSE(w->lstListBox->findItems("Ledger", Qt::MatchExactly).isEmpty());
        w->cmdListBox[1]->click();
    });
    ShowFormsList();
}
