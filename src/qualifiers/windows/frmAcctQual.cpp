/*
 * Runs the dialog that sets the account filter, either from a typed qualifier or from a qualifier
 * table. The two option buttons hold the state: TableSide reads them, and SwitchSide makes the
 * boxes and the Edit button follow. For a table, the box shows just the name, while
 * TableQualifiers holds the joined qualifiers that are stored as the pattern, so code that changes
 * one must keep the other in step. RunAcctQualDialog fills the controls from the stored choice
 * after the constructor has run, and showEvent then sets the focus to match.
 */
#include "qualifiers/windows/frmAcctQual.h"

#include "platform/grid/grid_views.h"
#include "platform/vb/vb_text.h"
#include "qualifiers/acct_qualifier.h"
#include "qualifiers/qual_table_file.h"
#include "qualifiers/windows/frmEditQualTable.h"
#include "qualifiers/windows/frmQualTableList.h"
#include "qualifiers/windows/qual_dialogs.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/strings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace mv {

namespace {
// Static, so the typed qualifiers outlive each dialog, which exists only while it is shown.
QualifierList& AcctQualList() {
    static QualifierList list;
    return list;
}
// Loading and saving the window position both use this name; they must agree for the position to
// be found again.
const QString kSection = QStringLiteral("Account Qualifier");
} // namespace

void ResetAcctQualList() {
    AcctQualList() = QualifierList{};
}

void QualTableCombo::showPopup() {
    // The base class is not called, so Qt's own list never opens. The test matters because calling
    // an empty std::function throws.
    if (onDropDown) onDropDown();
}

frmAcctQual::frmAcctQual(QWidget* parent) : QualDialog(parent, QStringLiteral("frmAcctQual"), kSection) {

    optAcctQual[1] = new QRadioButton(QStringLiteral("&Qualifier:"), this);
    optAcctQual[1]->setToolTip(QStringLiteral("Select Account Qualifier"));
    optAcctQual[2] = new QRadioButton(QStringLiteral("Qualifier &Table:"), this);
    optAcctQual[2]->setToolTip(QStringLiteral("Select Account Qualifier Table"));
    // Index 0 of the array stays null, so code that walks the options names 1 and 2.
    for (int i : {1, 2}) {
        optAcctQual[size_t(i)]->setObjectName(QStringLiteral("optAcctQual_%1").arg(i));
        optAcctQual[size_t(i)]->installEventFilter(this);
    }
    cboQualifier = new QComboBox(this);
    cboQualifier->setObjectName(QStringLiteral("cboAcctQual_1"));
    cboQualifier->setEditable(true);
    cboQualifier->setInsertPolicy(QComboBox::NoInsert);
    cboQualifier->setCompleter(nullptr); // the typed qualifier is stored as typed
    cboQualifier->setMinimumWidth(3375 / TwipsPerPixel);
    cboTable = new QualTableCombo(this);
    cboTable->setObjectName(QStringLiteral("cboAcctQual_2"));
    cboTable->setMinimumWidth(3375 / TwipsPerPixel);
    cboTable->onDropDown = [this] { TableDropDown(); };
    chkAcctQual = new QCheckBox(QStringLiteral("E&xclude"), this);
    chkAcctQual->setObjectName(QStringLiteral("chkAcctQual"));
    chkAcctQual->installEventFilter(this);

    // The position of a caption is the button's index in cmdAcctQual and the number ClickButton
    // receives, so both arrays and the switch there must keep one order.
    const char* captions[] = {"O&K", "Cancel", "&Help", "&Clear", "&Account List...", "&Edit..."};
    const char* tips[] = {"",
                          "",
                          "",
                          "Clear Current Qualifier and Current Qualifier Table",
                          "Display List of Accounts for Qualifier",
                          "Edit List of Tables for Qualifiers"};
    MakeButtons(cmdAcctQual, captions, tips);
    SetQualifierControls(cboQualifier, chkAcctQual);

    auto* grid = new QGridLayout;
    grid->addWidget(optAcctQual[1], 0, 0);
    grid->addWidget(cboQualifier, 0, 1, 1, 2);
    grid->addWidget(optAcctQual[2], 1, 0);
    grid->addWidget(cboTable, 1, 1, 1, 2);
    grid->addWidget(cmdAcctQual[5], 1, 3);
    grid->addWidget(chkAcctQual, 2, 1);
    grid->addWidget(cmdAcctQual[4], 2, 2);
    grid->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    for (int i : {3, 0, 1, 2})
        buttons->addWidget(cmdAcctQual[size_t(i)]);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    QWidget* order[] = {optAcctQual[1], cboQualifier,   optAcctQual[2], cboTable,       cmdAcctQual[5], chkAcctQual,
                        cmdAcctQual[4], cmdAcctQual[3], cmdAcctQual[0], cmdAcctQual[1], cmdAcctQual[2]};
    // setTabOrder links two widgets at a time, so the chain is built from neighbouring pairs,
    // first to last.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    m_boxKeys = new QualBoxKeys(cboQualifier, [this](int key, int) {
        if (key == 38) cmdAcctQual[0]->setFocus();
        if (key == 40) {
            if (optAcctQual[2]->isEnabled())
                optAcctQual[2]->setFocus();
            else
                chkAcctQual->setFocus();
        }
    });
    m_tableKeys = new QualBoxKeys(cboTable, [this](int key, int) {
        if (key == 38) optAcctQual[1]->setFocus();
        if (key == 40) chkAcctQual->setFocus();
        if (key == 39) cmdAcctQual[5]->setFocus();
    });
    // A box shows its option's caption bold while it has the focus.
    cboQualifier->installEventFilter(this);
    cboTable->installEventFilter(this);
    std::vector<QWidget*> feedback(cmdAcctQual.begin(), cmdAcctQual.end());
    feedback.push_back(chkAcctQual);
    InstallFocusFeedback(this, feedback);
    // Changing the option emits toggled twice, off for one button and on for the other; only the
    // on signal switches the side.
    connect(optAcctQual[1], &QRadioButton::toggled, this, [this](bool on) {
        if (on) SwitchSide(1);
    });
    connect(optAcctQual[2], &QRadioButton::toggled, this, [this](bool on) {
        if (on) SwitchSide(2);
    });

    SetDesignSize(this, 6360, 2160);
    LoadFormPosition(kSection, this, false, true);
    if (!AccountIndexHasAccounts()) cmdAcctQual[4]->setEnabled(false);
    // The held list starts as the qualifier in force, so OK on the table side stores the same list
    // again when no other table was picked.
    TableQualifiers = AcctQualifier;
    // Comes after the connections, so checking the button already runs SwitchSide. The direct call
    // below sets the same state again and changes nothing more.
    optAcctQual[1]->setChecked(true);
    SwitchSide(1);
    FormLoadStub(this);
}

frmAcctQual::~frmAcctQual() = default;

bool frmAcctQual::TableSide() const {
    return optAcctQual[2]->isChecked();
}

// Does not touch the option buttons; callers check the right one themselves. It may be repeated
// for the side already active, as Activate does.
void frmAcctQual::SwitchSide(int side) {
    const bool table = side == 2;
    // The box about to be disabled hands its focus to the other one.
    if (table && cboQualifier->hasFocus()) cboTable->setFocus();
    if (!table && cboTable->hasFocus()) cboQualifier->setFocus();
    if (table)
        DisableCbo(cboQualifier);
    else
        EnableCbo(cboQualifier);
    if (table)
        EnableCbo(cboTable);
    else
        DisableCbo(cboTable);
    // Editing tables is offered only on the table side; ClickButton and LetterKey both look at
    // this state before opening the editor.
    cmdAcctQual[5]->setEnabled(table);
}

void frmAcctQual::Activate() {
    if (TableSide()) {
        SetFocusCbo(cboTable);
        SwitchSide(2);
    } else {
        SetFocusCbo(cboQualifier);
        SwitchSide(1);
    }
}

// On the table side the pattern is the list passed in, not the text of the box, which is just the
// table's name.
void frmAcctQual::StoreAcctQualChoice(const QString& heldList) {
    if (TableSide()) {
        SetQualTableName(vb::LTrim(cboTable->currentText()));
        StoreAcctQualPattern(heldList, chkAcctQual->isChecked(), true);
    } else {
        // The empty name marks a typed qualifier: RunAcctQualDialog opens on the qualifier side
        // when no table name is stored.
        SetQualTableName(QString());
        StoreAcctQualPattern(cboQualifier->currentText(), chkAcctQual->isChecked());
    }
}

void frmAcctQual::StoreChoice() {
    StoreAcctQualChoice(TableQualifiers);
}

void frmAcctQual::ClearMore() {
    cboTable->setCurrentIndex(-1);
    // Without this, OK on the table side would still store the qualifiers of the table just
    // cleared from the box.
    TableQualifiers.clear();
}

void frmAcctQual::ClickButton(int index) {
    switch (index) {
    case 5:
        if (!cmdAcctQual[5]->isEnabled()) break;
        ShowEditQualTable(this);
        // Stands as the fallback: the held list keeps this value if the box is empty, the file
        // cannot be read or the table is no longer in it.
        TableQualifiers = AcctQualifier;
        // The held list belongs to the table the box shows, as the editor left it.
        if (!cboTable->currentText().isEmpty()) {
            QString path, owner;
            GetQualTablePath(path, owner);
            QualTableRows rows;
            // Read directly, not through LoadQualTableRows, so a failure here shows no box.
            if (ReadQualTableFile(path, rows) == 0)
                for (const QStringList& row : rows)
                    if (row.front().compare(cboTable->currentText(), Qt::CaseInsensitive) == 0) {
                        TableQualifiers = JoinRowQualifiers(row);
                        break;
                    }
        }
        Activate();
        break;
    default:
        QualDialog::ClickButton(index);
        break;
    }
}

// The name and the list go to the selection window as variables it can change. An empty name on
// return leaves the box and the held list as they were.
void frmAcctQual::TableDropDown() {
    QString name = cboTable->currentText();
    QString list = TableQualifiers;
    SelectQualTable(name, list, this);
    if (!name.isEmpty()) {
        // A box that is not editable can only show one of its items, so the name is added and then
        // selected.
        cboTable->addItem(name);
        cboTable->setCurrentIndex(cboTable->count() - 1);
        TableQualifiers = list;
    }
    // Setting the focus on a widget that already has it sends no event. Going by way of OK gives
    // the table box a new FocusIn, which eventFilter uses to set the caption bold.
    cmdAcctQual[0]->setFocus();
    cboTable->setFocus();
    Activate();
}

bool frmAcctQual::LetterKey(int key) {
    switch (key) {
    case 'E':
        // The key counts as handled even when the button is disabled, so it does not go on to the
        // base class.
        if (cmdAcctQual[5]->isEnabled()) ClickButton(5);
        return true;
    case 'Q':
        optAcctQual[1]->setFocus();
        return true;
    case 'T':
        optAcctQual[2]->setFocus();
        return true;
    case 'X':
        chkAcctQual->setFocus();
        chkAcctQual->toggle();
        return true;
    default:
        return QualDialog::LetterKey(key);
    }
}

// Watches the options, both boxes and the Exclude box. Focus events are looked at but not
// consumed; a double click on an option, and Home, End or a letter key that was handled, end here.
bool frmAcctQual::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool in = event->type() == QEvent::FocusIn;
        if (watched == cboQualifier) SetCaptionBold(optAcctQual[1], in);
        if (watched == cboTable) SetCaptionBold(optAcctQual[2], in);
        for (int i : {1, 2})
            if (watched == optAcctQual[size_t(i)]) {
                SetCaptionBold(optAcctQual[size_t(i)], in);
                const auto reason = static_cast<QFocusEvent*>(event)->reason();
                // Focus set by code or by the window becoming active comes with another reason and
                // only changes the bold caption. Counting it as a choice could switch the side
                // without the user asking.
                const bool byUser = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                    reason == Qt::ShortcutFocusReason || reason == Qt::MouseFocusReason;
                if (in && byUser) {
                    // An option that gets the focus is chosen and hands the focus to its box.
                    optAcctQual[size_t(i)]->setChecked(true);
                    SwitchSide(i);
                    QComboBox* box = i == 1 ? cboQualifier : static_cast<QComboBox*>(cboTable);
                    // Delayed until the present focus event has been dealt with, since moving the
                    // focus inside it would nest one change in another. Naming the box as context
                    // drops the call if the box is destroyed first.
                    QTimer::singleShot(0, box, [box] { SetFocusCbo(box); });
                }
            }
    }
    // Double-clicking an option chooses it and accepts the dialog, as button 0 (OK) does.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == optAcctQual[1] || watched == optAcctQual[2])) {
        ClickButton(0);
        return true;
    }
    // Keys pressed in the two boxes are left out, so letters typed into the qualifier stay text
    // and do not act as shortcuts.
    if (event->type() == QEvent::KeyPress && watched != cboQualifier && watched != cboTable) {
        auto* e = static_cast<QKeyEvent*>(event);
        if ((watched == optAcctQual[1] || watched == optAcctQual[2]) &&
            (e->key() == Qt::Key_Home || e->key() == Qt::Key_End)) {
            // Home picks the first option and End the second; the toggled signal then switches the
            // boxes.
            optAcctQual[e->key() == Qt::Key_Home ? 1 : 2]->setChecked(true);
            return true;
        }
        if (FilterLetterKey(event)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAcctQual::JumpToField(bool first) {
    if (first)
        SetFocusCbo(cboQualifier);
    else
        chkAcctQual->setFocus();
}

void frmAcctQual::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The driver may have changed the side after the constructor, so focus and enabled state are
    // settled when the window appears.
    Activate();
}

void frmAcctQual::resizeEvent(QResizeEvent* event) {
    // The height is held; the boxes take any extra width (the layout stretches them).
    const int height = sizeHint().height();
    // setFixedHeight can itself cause a resize and bring control back here; the test stops that
    // once the limits are right.
    if (minimumHeight() != height || maximumHeight() != height) setFixedHeight(height);
    QDialog::resizeEvent(event);
}

void RunAcctQualDialog() {
    if (QualDialogAlreadyShown(QStringLiteral("frmAcctQual"), QStringLiteral("Account Qualifier"))) return;
    QualifierList& list = AcctQualList();
    // The list is prepared before the dialog exists, because the box is filled from it right after
    // construction.
    PrepareQualifierList(list);
    frmAcctQual dialog(QApplication::activeWindow());
    FillQualifierBox(dialog.cboQualifier, list);
    dialog.chkAcctQual->setChecked(AcctQualExclude() != 0);
    const QString table = GetQualTableName();
    if (!table.isEmpty()) {
        // Runs SwitchSide(2) through the toggled signal, replacing the qualifier side set by the
        // constructor.
        dialog.optAcctQual[2]->setChecked(true);
        dialog.cboTable->addItem(table);
        dialog.cboTable->setCurrentIndex(0);
        // With a table in force, AcctQualifier holds that table's joined list, which was not
        // typed, so the box is left empty.
        dialog.cboQualifier->setEditText(QString());
    } else {
        dialog.cboQualifier->setEditText(AcctQualifier);
    }
    dialog.exec();
    // The dialog is a local object, so its controls can still be read after exec returns. The
    // history changes only on OK, while the position is saved for any answer.
    if (dialog.Answer == QLatin1String("OK")) RecordQualifierHistory(dialog.cboQualifier, list);
    SaveFormPosition(kSection, &dialog);
}

} // namespace mv
