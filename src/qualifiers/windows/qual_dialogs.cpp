/*
 * Supplies the working parts that the qualifier dialogs share. A QualifierList is rebuilt when the
 * entity changes, fills the combo box, and takes the box's entries back as history. QualBoxKeys
 * handles the keys inside such a box, while QualDialog handles the buttons and the keys typed
 * elsewhere and brings them together in ClickButton. OK and Cancel end in Finish, which sets
 * Answer and, for OK, has the derived dialog store its choice. The list loader and the account
 * picker can each be replaced through a setter.
 */
#include "qualifiers/windows/qual_dialogs.h"

#include "accounts/select/act_list.h"
#include "data/accounts/account_index.h"
#include "data/transactions/record_wrappers.h"
#include "platform/grid/grid_views.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "ui/toolkit/command_buttons.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace mv {

namespace {
// A static inside the function is created on first use, so a loader can be set at any point of
// startup. An empty one means LoadAcctQualifierList is used.
std::function<void(QualifierList&)>& ListLoader() {
    static std::function<void(QualifierList&)> loader;
    return loader;
}
} // namespace

void SetQualifierListLoader(std::function<void(QualifierList&)> loader) {
    ListLoader() = std::move(loader);
}

bool QualDialogAlreadyShown(const QString& objectName, const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible()) {
            AlertInfo(title + QStringLiteral(" dialog box is already displayed"));
            return true;
        }
    return false;
}

// Slot 0 of Items is reserved, so Count is always one less than the size: three loaded qualifiers
// give four slots and Count 3. A loader must append and leave slot 0 in place.
void PrepareQualifierList(QualifierList& list) {
    if (list.ForEntity != EntityName) {
        list.ForEntity = EntityName;
        list.Count = 0;
        list.Items.assign(1, QString());
        if (ListLoader())
            ListLoader()(list);
        else
            LoadAcctQualifierList(list);
        list.Count = short(list.Items.size() - 1);
    } else {
        // Same entity: only the size is brought back in line with Count, and the remembered
        // entries stay.
        list.Items.resize(size_t(list.Count) + 1);
    }
}

void FillQualifierBox(QComboBox* box, const QualifierList& list) {
    QStringList items;
    for (const QString& item : list.Items)
        items.append(item);
    FillCboFromArray(box, items);
    // Sorts only the box's own copy; the list keeps its history order.
    box->model()->sort(0);
}

void RecordQualifierHistory(QComboBox* box, QualifierList& list) {
    // Makes room when the box holds more entries than the list: with Count 4 and six box entries,
    // Count becomes 6 and Items seven blank slots. Blanking loses nothing that the box still
    // holds, as the history is then written from the box.
    if (box->count() > int(list.Items.size()) - 1) {
        list.Count = short(box->count());
        list.Items.assign(size_t(list.Count) + 1, QString());
    }
    PushComboHistory(box, AcctQualifier, list.Items);
    list.Count = short(list.Items.size() - 1);
}

bool AccountIndexHasAccounts() {
    return ActIdxList.size() > 1;
}

// The box becomes the parent and deletes this object with itself. Make the box editable first, as
// its line edit is picked up only here.
QualBoxKeys::QualBoxKeys(QComboBox* box, std::function<void(int, int)> moveFocus)
    : QObject(box), m_box(box), m_moveFocus(std::move(moveFocus)) {
    box->installEventFilter(this);
    if (box->lineEdit()) box->lineEdit()->installEventFilter(this);
}

bool QualBoxKeys::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        TextAtFocus = m_box->currentText();
        if (m_box->lineEdit()) m_box->lineEdit()->selectAll();
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        ListDropped = false;
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* e = static_cast<QKeyEvent*>(event);
    const bool alt = e->modifiers() & Qt::AltModifier;
    const bool anyMod = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (e->key() == Qt::Key_Escape) {
        // The first Escape undoes the typing; once the text matches again, the next one goes on to
        // the window.
        if (m_box->currentText() != TextAtFocus) {
            m_box->setEditText(TextAtFocus);
            return true;
        }
        return false; // the window cancels
    }
    // While ListDropped is set, Up and Down are left to the open list. This class clears the flag
    // on focus loss but never sets it.
    if (e->key() == Qt::Key_Up && !ListDropped && !anyMod) {
        m_moveFocus(38, 0);
        return true;
    }
    if (e->key() == Qt::Key_Down && !ListDropped && !alt && !anyMod) {
        m_moveFocus(40, 0);
        return true;
    }
    if (e->key() == Qt::Key_Right && !anyMod && !m_box->isEditable()) {
        m_moveFocus(39, 0);
        return true;
    }
    const QString text = e->text();
    if (m_box->lineEdit() && text.size() == 1 && text.at(0).isPrint() && !(e->modifiers() & Qt::ControlModifier)) {
        const int upper = UCaseKeyByOption(text.at(0).unicode());
        // Only a character that changes is replaced by hand; others take the normal route. The
        // insert overwrites selected text, so the first letter typed after the box gets the focus
        // replaces the old entry.
        if (upper != text.at(0).unicode()) {
            m_box->lineEdit()->insert(QString(QChar(upper)));
            return true;
        }
    }
    return false;
}

namespace {
AccountPicker& Picker() {
    static AccountPicker picker;
    return picker;
}
} // namespace

void SetQualAccountPicker(AccountPicker picker) {
    Picker() = std::move(picker);
}

// A picker that has been set takes over completely. Otherwise an account number below 1 means none
// was chosen, and qualifier is left as it was.
bool PickQualifierFromAccount(QString& qualifier) {
    if (Picker()) return Picker()(qualifier);
    qint32 position = 0;
    const qint32 account = SelectAct(position, QString());
    if (account < 1) return false;
    qualifier = QualifierFromActName(CurAct.Account_Name);
    return true;
}

QualDialog::QualDialog(QWidget* parent, const QString& objectName, const QString& title) : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
}

// Needs at least one button, and a caption and a tip for each. It also sets m_ok, which Help and
// Clear use to return the focus, so call it before the dialog can be used.
void QualDialog::MakeButtons(std::span<QPushButton*> buttons, const char* const captions[],
                             const char* const tips[]) {
    for (int i = 0; i < int(buttons.size()); ++i) {
        QPushButton* b = NewCommandButton(this, QStringLiteral("cmdAcctQual"), i, captions[i], tips[i]);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, i] { ClickButton(i); });
        buttons[size_t(i)] = b;
    }
    buttons[0]->setDefault(true);
    m_ok = buttons[0];
}

// The pointers are only borrowed. Clear and Account List... use them without a null check, so they
// must be set before either button can be clicked.
void QualDialog::SetQualifierControls(QComboBox* box, QCheckBox* exclude) {
    m_box = box;
    m_exclude = exclude;
}

void QualDialog::ClickButton(int index) {
    switch (index) {
    case 0:
        Finish(true, [this] { StoreChoice(); });
        break;
    case 1:
        Finish(false);
        break;
    case 2:
        CallHelpForm(this);
        m_ok->setFocus();
        break;
    case 3:
        m_box->setEditText(QString());
        ClearMore();
        m_exclude->setChecked(false);
        m_ok->setFocus();
        break;
    case 4: {
        // The account list shows the accounts of what the dialog holds so far.
        StoreChoice();
        QString qualifier;
        // A disabled box keeps its text even when an account was picked.
        if (PickQualifierFromAccount(qualifier) && m_box->isEnabled()) {
            m_box->setEditText(qualifier);
            if (m_box->isVisible()) m_box->setFocus();
        }
        break;
    }
    default:
        break;
    }
}

// Expects upper case, which FilterLetterKey provides. False lets the key go on to the control.
bool QualDialog::LetterKey(int key) {
    switch (key) {
    case 'C':
        ClickButton(3);
        return true;
    case 'H':
        ClickButton(2);
        return true;
    case 'K':
        ClickButton(0);
        return true;
    default:
        return false;
    }
}

// Answer is set before store runs, and done comes last because it ends exec: the caller must find
// the choice already stored.
void QualDialog::Finish(bool ok, const std::function<void()>& store) {
    hide();
    Answer = ok ? QStringLiteral("OK") : QStringLiteral("Cancel");
    if (ok && store) store();
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

bool QualDialog::FilterLetterKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* e = static_cast<QKeyEvent*>(event);
    const QString text = e->text();
    if ((e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || text.size() != 1 ||
        !text.at(0).isLetter())
        return false;
    // Drops a function key that is still held, so its release does not act on top of the letter.
    m_fKey.Clear();
    return LetterKey(UCaseKeyAscii(text.at(0).unicode()));
}

void QualDialog::keyPressEvent(QKeyEvent* event) {
    const int shift = vb::ShiftStateOf(event->modifiers());
    if (event->key() == Qt::Key_Escape) {
        ClickButton(1);
        return;
    }
    if ((event->key() == Qt::Key_F1 || event->key() == Qt::Key_F3) && shift == 0) {
        // The press is only noted here; keyReleaseEvent carries out the action.
        m_fKey.Press(event->key());
        return;
    }
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && HomeEndJumpsField(shift)) {
        JumpToField(event->key() == Qt::Key_Home);
        return;
    }
    KeyDownPrintForm(vb::VirtualKeyOf(event->key()), shift);
    QDialog::keyPressEvent(event);
}

void QualDialog::keyReleaseEvent(QKeyEvent* event) {
    if (!m_fKey.Release(
            event->key(), [this] { ClickButton(2); }, [this] { ClickButton(0); }))
        QDialog::keyReleaseEvent(event);
}

void QualDialog::closeEvent(QCloseEvent* event) {
    // An answer that Finish has already given is kept; only a window closed without one counts as
    // cancelled.
    if (Answer.isEmpty()) Answer = QStringLiteral("Cancel");
    QDialog::closeEvent(event);
}

} // namespace mv
