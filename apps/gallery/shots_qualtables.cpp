// The qualifier windows: the Account Qualifier dialog (a typed pattern and a table), the Add
// Qualifier dialog, the qualifier-table editor and the Select Qualifier Table window, over a
// small qualifier-table file of the demo entity.
#include "gallery.h"

#include "qualifiers/acct_qualifier.h"
#include "qualifiers/qual_table_file.h"
#include "qualifiers/windows/frmAcctQual.h"
#include "qualifiers/windows/frmAddQual.h"
#include "qualifiers/windows/frmEditQualTable.h"
#include "qualifiers/windows/frmQualTableList.h"
#include "qualifiers/windows/qual_dialogs.h"
#include "shell/forms.h"
#include "shell/globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

namespace {

// The qualifier windows are set up over shared state that ShotTables prepares: an entity name, a
// table file on disk and a loader for the qualifier list. Each shot calls it first and then
// constructs its window, so the file and loader are in place by the time the window exists.
// Calling it again is harmless to the next shot, as it writes the same tables and installs the
// same loader.
void ShotTables() {
    if (mv::EntityName.trimmed().isEmpty()) mv::EntityName = QStringLiteral("Demo Family");
    QString path, owner;
    mv::GetQualTablePath(path, owner);
    // Each row is a table name followed by four qualifiers; shorter tables are filled up with
    // empty strings, so Banks has two qualifiers and two blanks.
    mv::WriteQualTableFile(path, {{"Brokerage", "JOINT", "IRA", "ROTH", "SEP"},
                                  {"Banks", "CHK", "SAV", "", ""},
                                  {"Kids", "COLLEGE*", "UTMA", "", ""},
                                  {"Retirement", "IRA", "ROTH", "401K", ""}});
    // The loader assigns Items as a whole, so repeated loads do not pile up entries.
    mv::SetQualifierListLoader([](mv::QualifierList& list) {
        list.Items = {QStringLiteral("JOINT"), QStringLiteral("IRA"), QStringLiteral("ROTH"), QStringLiteral("SOLE")};
    });
}

} // namespace

GALLERY_SHOT(frmAcctQual, "frmAcctQual") {
    ShotTables();
    auto* w = new mv::frmAcctQual();
    w->cboQualifier->addItems({QStringLiteral("IRA"), QStringLiteral("JOINT"), QStringLiteral("ROTH")});
    // This pattern is not one of the items. Setting the edit text leaves the list as it is, and it
    // comes after addItems, which can select the first item of an empty combo box.
    w->cboQualifier->setEditText(QStringLiteral("JOINT+/IRA"));
    w->chkAcctQual->setChecked(true);
    return w;
}

GALLERY_SHOT(frmAcctQualTable, "frmAcctQual-table") {
    ShotTables();
    auto* w = new mv::frmAcctQual();
    w->optAcctQual[2]->setChecked(true);
    w->cboTable->addItem(QStringLiteral("Retirement"));
    w->cboTable->setCurrentIndex(0);
    return w;
}

GALLERY_SHOT(frmAddQual, "frmAddQual") {
    ShotTables();
    auto* w = new mv::frmAddQual();
    w->cboAcctQual->addItems({QStringLiteral("IRA"), QStringLiteral("JOINT")});
    w->cboAcctQual->setEditText(QStringLiteral("COLLEGE*"));
    return w;
}

GALLERY_SHOT(frmEditQualTable, "frmEditQualTable") {
    ShotTables();
    // The editor is told its table through this global, so the name must be set before
    // construction. It is cleared right afterwards so that it does not carry over to later
    // windows.
    mv::SetQualTableName(QStringLiteral("Brokerage"));
    auto* w = new mv::frmEditQualTable();
    mv::SetQualTableName(QString());
    return w;
}

GALLERY_SHOT(frmQualTableList, "frmQualTableList") {
    ShotTables();
    // Nothing is handed to this window; its tables have to come from the state ShotTables left.
    auto* w = new mv::frmQualTableList();
    return w;
}
