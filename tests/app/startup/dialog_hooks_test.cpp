/*
 * Runs the start-up's hook installation, then opens two dialogs through the entry points the
 * program calls, to show that the hooks reach the real windows. Each test queues its driver step
 * before opening the dialog, since the step has to press the button while the dialog is up.
 */
#include "accounts/chartwin/chart_data.h"
#include "app/startup/program_hooks.h"
#include "qualifiers/acct_qualifier.h"
#include "qualifiers/windows/frmAcctQual.h"
#include "qualifiers/windows/qual_dialogs.h"
#include "ui/toolkit/dialog_driver.h"
#include "ui/toolkit/forms_list.h"
#include "ui/toolkit/frmListbox.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

using namespace mv;

TEST(DialogHooks, TheStartUpShowsTheFormsListInTheSelectionList) {
    dialogtest::Folders folders;
    InstallProgramHooks();
    // Never shown: existing with a title must be enough to get it listed.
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

// The qualifier commands of the account lists and the chart windows open the Account
// Qualifier dialog that the start-up installs; the chart windows read the same filter.
TEST(DialogHooks, TheStartUpInstallsTheAccountQualifierDialog) {
    dialogtest::Folders folders;
    InstallProgramHooks();
    ResetAcctQualifier();
    SetQualifierListLoader([](QualifierList& list) { list.Items = {QStringLiteral("JOINT")}; });
    dialogtest::Driver<frmAcctQual> d;
    d.Then([](frmAcctQual* w) {
        // Typed with a slash and in lower case; the filter must come out as the pattern JOINT and
        // the caption /JOINT.
        w->cboQualifier->setEditText(QStringLiteral("/joint"));
        w->cmdAcctQual[0]->click();
    });
    ASSERT_TRUE(ChartQualifier().showDialog);
    ChartQualifier().showDialog();
    EXPECT_EQ(ChartQualifier().pattern(), QStringLiteral("JOINT"));
    EXPECT_EQ(ChartQualifier().caption(), QStringLiteral("/JOINT"));
    EXPECT_TRUE(ChartQualifier().passes(QStringLiteral("CASH/JOINT")));
    EXPECT_FALSE(ChartQualifier().passes(QStringLiteral("CASH/SOLE")));
    // The part after the slash is returned trimmed, whatever filter is set.
    EXPECT_EQ(ChartQualifier().qualifierOfName(QStringLiteral("CASH/ IRA ")), QStringLiteral("IRA"));
    EXPECT_EQ(ChartQualifier().exclude(), 0);
    // The filter outlives the dialog, so it is cleared for later tests.
    ResetAcctQualifier();
}
