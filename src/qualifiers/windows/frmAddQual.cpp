/*
 * Runs a modal dialog in which the user types or picks one account qualifier pattern, with an
 * Exclude box, and hands the pattern back to the caller. ShowAddQualDialog drives it: it fills the
 * combo box from a history list, seeds the controls from the filter now in force, runs the dialog
 * and reads the answer. The dialog's own code handles keys, focus and storing the choice through
 * StoreChoice, an override of the QualDialog base. The history list is a static that outlives each
 * dialog, and its DialogShown field keeps a second run from starting inside the first.
 */
#include "qualifiers/windows/frmAddQual.h"

#include "platform/grid/grid_views.h"
#include "qualifiers/acct_qualifier.h"
#include "qualifiers/windows/qual_dialogs.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/strings.h"
#include "ui/toolkit/text_combo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

namespace {
QualifierList& AddQualList() {
    static QualifierList list;
    return list;
}
const QString kSection = QStringLiteral("Add Qualifier");
} // namespace

// Puts back a whole new list, the DialogShown mark included, so it belongs between runs of the
// dialog and not inside one.
void ResetAddQualList() {
    AddQualList() = QualifierList{};
}

frmAddQual::frmAddQual(QWidget* parent) : QualDialog(parent, QStringLiteral("frmAddQual"), kSection) {

    lblAcctQual = new QLabel(QStringLiteral(" &Qualifier:"), this);
    lblAcctQual->setObjectName(QStringLiteral("lblAcctQual"));
    lblAcctQual->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cboAcctQual = NewTextCombo(this, QStringLiteral("cboAcctQual"), lblAcctQual);
    cboAcctQual->setMinimumWidth(3375 / TwipsPerPixel);
    chkAcctQual = new QCheckBox(QStringLiteral("&Exclude"), this);
    chkAcctQual->setObjectName(QStringLiteral("chkAcctQual"));
    const char* captions[] = {"O&K", "Cancel", "&Help", "&Clear", "&Account List..."};
    const char* tips[] = {"", "", "", "Clear Current Qualifier", "Display List of Accounts for Qualifier"};
    MakeButtons(cmdAcctQual, captions, tips);
    SetQualifierControls(cboAcctQual, chkAcctQual);
    chkAcctQual->installEventFilter(this);

    auto* grid = new QGridLayout;
    grid->addWidget(lblAcctQual, 0, 0);
    grid->addWidget(cboAcctQual, 0, 1, 1, 2);
    grid->addWidget(chkAcctQual, 1, 1);
    grid->addWidget(cmdAcctQual[4], 1, 2);
    auto* buttons = new QHBoxLayout;
    // The row reads Clear, OK, Cancel, Help. Button 4, Account List, sits in the grid above.
    for (int i : {3, 0, 1, 2})
        buttons->addWidget(cmdAcctQual[size_t(i)]);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setTabOrder(cboAcctQual, chkAcctQual);
    setTabOrder(chkAcctQual, cmdAcctQual[4]);
    setTabOrder(cmdAcctQual[4], cmdAcctQual[3]);
    setTabOrder(cmdAcctQual[3], cmdAcctQual[0]);
    setTabOrder(cmdAcctQual[0], cmdAcctQual[1]);
    setTabOrder(cmdAcctQual[1], cmdAcctQual[2]);

    m_boxKeys = new QualBoxKeys(cboAcctQual, [this](int key, int) {
        if (key == 38) cmdAcctQual[0]->setFocus();
        if (key == 40) chkAcctQual->setFocus();
    });
    cboAcctQual->installEventFilter(this);
    std::vector<QWidget*> feedback(cmdAcctQual.begin(), cmdAcctQual.end());
    feedback.push_back(chkAcctQual);
    InstallFocusFeedback(this, feedback);

    SetDesignSize(this, 4800, 1680);
    SetFormBorderStyle(this, 3);
    LoadFormPosition(kSection, this, false, true);
    if (!AccountIndexHasAccounts()) cmdAcctQual[4]->setEnabled(false);
    FormLoadStub(this);
}

frmAddQual::~frmAddQual() = default;

void frmAddQual::StoreAddQualChoice() {
    StoreAcctQualPattern(cboAcctQual->currentText(), chkAcctQual->isChecked());
}

void frmAddQual::StoreChoice() {
    StoreAddQualChoice();
}

// True means the key is used up, and eventFilter then stops it. X counts only while the Exclude
// box has the focus.
bool frmAddQual::LetterKey(int key) {
    switch (key) {
    case 'E':
        chkAcctQual->setFocus();
        chkAcctQual->toggle();
        return true;
    case 'Q':
        cboAcctQual->setFocus();
        return true;
    case 'X':
        if (chkAcctQual->hasFocus()) {
            chkAcctQual->toggle();
            return true;
        }
        return false;
    default:
        return QualDialog::LetterKey(key);
    }
}

bool frmAddQual::eventFilter(QObject* watched, QEvent* event) {
    // The combo box is left out because letters pressed there are text; otherwise E or Q would
    // move the focus in the middle of a pattern.
    if (watched != cboAcctQual && FilterLetterKey(event)) return true;
    return QDialog::eventFilter(watched, event);
}

void frmAddQual::JumpToField(bool first) {
    if (first)
        cboAcctQual->setFocus();
    else
        chkAcctQual->setFocus();
}

void frmAddQual::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    cboAcctQual->setFocus();
    // Selecting the text lets the first key typed replace the old pattern. lineEdit() is null when
    // a combo box is not editable.
    if (cboAcctQual->lineEdit()) cboAcctQual->lineEdit()->selectAll();
}

void ShowAddQualDialog(QString& result, QWidget* parent) {
    QualifierList& list = AddQualList();
    if (list.DialogShown) return;
    // Any value but 0 blocks a nested call. Each way out below must set it back to 0, or later
    // calls would return at once.
    list.DialogShown = -1;
    if (QualDialogAlreadyShown(QStringLiteral("frmAddQual"), QStringLiteral("Add Qualifier"))) {
        result.clear();
        list.DialogShown = 0;
        return;
    }
    PrepareQualifierList(list);
    {
        frmAddQual dialog(parent);
        FillQualifierBox(dialog.cboAcctQual, list);
        dialog.cboAcctQual->setEditText(AcctQualifier);
        dialog.chkAcctQual->setChecked(AcctQualExclude() != 0);
        dialog.exec();
        if (dialog.Answer == QLatin1String("OK")) {
            RecordQualifierHistory(dialog.cboAcctQual, list);
            // The result is read from AcctQualifier and not from the box, so the caller gets the
            // pattern as it was stored.
            result = AcctQualifier;
        } else {
            result.clear();
        }
        SaveFormPosition(kSection, &dialog);
    }
    list.DialogShown = 0;
}

} // namespace mv
