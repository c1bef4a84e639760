/*
 * Asks for an account by name in a modal box, with buttons to pick from the list, step to the
 * previous or next account and set the qualifier. ShowActBox sets title, text and mode, runs the
 * box and turns m_tag0 into its answer. Buttons and most shortcuts end in ClickButton, and a name
 * picked or typed goes through ActBoxOK, which looks it up and closes the box when it is
 * acceptable. The lookups and the list share the global CurAct, whose name is copied back into the
 * combo box. F1 and F3 are noted on key press and act on release.
 */
#include "accounts/select/frmActBox.h"

#include "accounts/select/act_find.h"
#include "accounts/select/act_list.h"
#include "accounts/select/select_rights.h"
#include "data/transactions/record_wrappers.h"
#include "platform/grid/grid_views.h"
#include "platform/vb/vb_runtime.h"
#include "platform/vb/vb_text.h"
#include "qualifiers/acct_qualifier.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/strings.h"
#include "ui/toolkit/command_buttons.h"

#include <QComboBox>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace mv {

namespace {

const QString kSection = QStringLiteral("ActBox");
const QString kAddCaption = QStringLiteral("Add New Account");
constexpr int kNameWidth = 255;

// The combo box's drop-down opens the Select Account list instead of a list of its own.
class ActBoxCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override {
        if (onDropDown)
            onDropDown();
        else
            QComboBox::showPopup();
    }
};

} // namespace

frmActBox::frmActBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmActBox"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    lblActBox = new QLabel(QStringLiteral(" &Account:"), this);
    lblActBox->setObjectName(QStringLiteral("lblActBox"));
    lblActBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* combo = new ActBoxCombo(this);
    combo->onDropDown = [this] {
        ActBoxList();
        // ActBoxList may already have closed the box through ActBoxOK, so the focus is touched
        // only while it is still open. Going by way of the OK button forces a real focus change:
        // setFocus on a widget that already has the focus sends no event, and the text would not
        // be selected again.
        if (isVisible() && m_tag0.isEmpty()) {
            cmdActBox[4]->setFocus();
            cboActBox->setFocus();
        }
    };
    cboActBox = combo;
    cboActBox->setObjectName(QStringLiteral("cboActBox"));
    cboActBox->setEditable(true);
    cboActBox->setInsertPolicy(QComboBox::NoInsert);
    cboActBox->lineEdit()->setMaxLength(32767); // the 255 limit is the box's own (key press, OK)
    lblActBox->setBuddy(cboActBox);
    lblAcctQual = new QLabel(this);
    lblAcctQual->setObjectName(QStringLiteral("lblAcctQual"));
    const char* captions[] = {"&List...", "&Prev",  "&Qualifier...", "&Next",
                              "O&K ",     "&Close", "&Help",         "&Initial Caps"};
    const char* tips[] = {"Display List of Accounts",
                          "Display Previous Account (Page Up)",
                          "Select by Account Qualifier",
                          "Display Next Account (Page Down)",
                          "",
                          "",
                          "",
                          "Convert New Name so that the First Letter of Each Word is Capitalized"};
    // The position in captions and tips is the button's index, and the cases of ClickButton rely
    // on the same order.
    for (int i = 0; i < 8; ++i) {
        cmdActBox[i] = NewCommandButton(this, QStringLiteral("cmdActBox"), i, captions[i], tips[i]);
        cmdActBox[i]->installEventFilter(this);
        connect(cmdActBox[i], &QPushButton::clicked, this, [this, i] { ClickButton(i); });
    }
    cmdActBox[4]->setDefault(true);
    cmdActBox[7]->hide();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 12, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->addWidget(lblActBox, 0, 0);
    grid->addWidget(cboActBox, 0, 1, 1, 4);
    grid->addWidget(lblAcctQual, 1, 0, 1, 5);
    grid->addWidget(cmdActBox[0], 2, 0);
    grid->addWidget(cmdActBox[1], 2, 1);
    grid->addWidget(cmdActBox[2], 2, 2, 1, 2);
    grid->addWidget(cmdActBox[7], 2, 4);
    grid->addWidget(cmdActBox[3], 3, 1);
    grid->addWidget(cmdActBox[4], 3, 2);
    grid->addWidget(cmdActBox[5], 3, 3);
    grid->addWidget(cmdActBox[6], 3, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(4, 1);
    setTabOrder(cboActBox, cmdActBox[0]);
    // The chain is 0, 1, 2, 7, 3, 4, 5, 6: button 7 sits between Qualifier and Next, as it does in
    // the layout, although its index is the last.
    for (int i : {0, 1, 2, 7, 3, 4, 5})
        setTabOrder(cmdActBox[i], cmdActBox[i == 7 ? 3 : (i == 2 ? 7 : (i == 3 ? 4 : i + 1))]);
    cboActBox->installEventFilter(this);
    cboActBox->lineEdit()->installEventFilter(this);

    SetDesignSize(this, 5790, 2160);
    LoadFormPosition(kSection, this, false, true);
    if (NoViewPermission(kQualifierFunction)) cmdActBox[2]->setEnabled(false);
    InstallFocusFeedback(this, {cmdActBox[0], cmdActBox[1], cmdActBox[2], cmdActBox[3], cmdActBox[4],
                                cmdActBox[5], cmdActBox[6], cmdActBox[7]});
}

frmActBox::~frmActBox() = default;

void frmActBox::SaveActBoxPosition() {
    SaveFormPosition(kSection, this);
}

void frmActBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The title doubles as a switch: this text shows the Initial Caps button here and can select
    // the exact lookup in ActBoxOK. The title must therefore be set before the box is shown, as
    // ShowActBox does.
    if (windowTitle() == kAddCaption) {
        cmdActBox[7]->show();
        cmdActBox[7]->setEnabled(SysSettings[96] != 0);
    }
    cboActBox->setFocus();
    // Called directly because setFocus may bring no focus event that eventFilter accepts, for
    // instance when the focus arrives with the activation of the window.
    ComboGotFocus();
}

// Besides selecting the text, this remembers it in m_focusText, by which StepActBox tells whether
// the user has typed since.
void frmActBox::ComboGotFocus() {
    cboActBox->lineEdit()->selectAll();
    m_focusText = cboActBox->currentText();
}

void frmActBox::SetActBoxQualCaption() {
    lblAcctQual->setText(QStringLiteral("Qualifier ") + EscapeAmpersand(AcctQualCaption()));
}

void frmActBox::ClickButton(int index) {
    switch (index) {
    case 0:
        ActBoxList();
        break;
    case 1:
        StepActBox(-1);
        break;
    case 2:
        ShowAcctQualDialog();
        SetActBoxQualCaption();
        cmdActBox[4]->setFocus();
        break;
    case 3:
        StepActBox(1);
        break;
    case 4:
        ActBoxOK();
        break;
    case 5:
        // The tag is set before done, since ShowActBox reads it afterwards. Closing by the title
        // bar leaves it empty, which gives the same answer 0.
        m_tag0 = QStringLiteral("Cancel");
        done(QDialog::Rejected);
        break;
    case 6:
        CallHelp(QStringLiteral("Select Account"));
        cmdActBox[4]->setFocus();
        break;
    case 7:
        ActBoxInitialCaps();
        break;
    default:
        break;
    }
}

void frmActBox::ActBoxOK() {
    QString text = UCaseByOption(vb::LTrim(cboActBox->currentText()));
    // The box shows names without trailing blanks. When the entry equals the current account's
    // trimmed name, the name as stored is put back, so the lookup gets it with its blanks. The
    // empty test keeps a blank entry from matching a blank current name.
    if (!text.isEmpty() && text == vb::RTrim(CurAct.Account_Name)) text = CurAct.Account_Name;
    // Returning before m_tag0 is set keeps the box open for a correction. VB's Str puts a blank
    // before a positive number, which is why the message text ends at "than" without one.
    if (text.size() > kNameWidth) {
        AlertExclaim(QStringLiteral("Account:\r\n     ") + text +
                     QStringLiteral("\r\nName cannot be longer than") + vb::Str(kNameWidth) +
                     QStringLiteral("."));
        return;
    }
    // The lookups get a copy, so the m_mode tested below is still the one ShowActBox set.
    qint32 mode = m_mode;
    qint32 result = 0;
    // Adding an account: only the exact full name of an account counts as that account.
    if (windowTitle() == kAddCaption && (m_mode == 1 || m_mode == 3))
        result = FindActExact(text, mode);
    else
        result = FindAct(text, mode);
    // Mode 0 demands an account that was found. With any other mode an unknown name closes the box
    // with OK as well, but an empty entry without a result does not: unknown "Smith" stays open in
    // mode 0 and is accepted in mode 1.
    if (result > 0 || (!text.isEmpty() && m_mode != 0)) {
        if (result > 0) cboActBox->setEditText(vb::RTrim(CurAct.Account_Name));
        m_tag0 = QStringLiteral("OK");
        done(QDialog::Accepted);
    }
}

void frmActBox::ActBoxList() {
    qint32 position = 0;
    const qint32 chosen = SelectAct(position, cboActBox->currentText());
    // Done whatever the answer, so that the label shows the present qualifier even when no account
    // was chosen.
    SetActBoxQualCaption();
    if (chosen > 0) {
        cboActBox->setEditText(vb::RTrim(CurAct.Account_Name));
        // The chosen name takes the same path as a typed one, so it is looked up again and the box
        // closes only if ActBoxOK accepts it.
        ActBoxOK();
    }
}

void frmActBox::StepActBox(int direction) {
    const QString text = UCaseByOption(vb::LTrim(cboActBox->currentText()));
    short dir = short(direction);
    qint32 position = 0;
    if (text.isEmpty()) {
        dir = 0;
    } else {
        qint32 result = 0;
        position = FindActbyName(text, result);
        // A step counts as one from the shown account only when the text is still what it was at
        // the last ComboGotFocus, ignoring case. With "Smith" unchanged, Next passes dir 1; after
        // typing "Smi" it passes dir 0, with the wanted direction still in the second argument.
        if (text.toUpper() != UCaseByOption(vb::LTrim(m_focusText)).toUpper()) dir = 0;
    }
    StepQualifiedAct(dir, short(direction), position);
    cboActBox->setEditText(vb::RTrim(CurAct.Account_Name));
    cboActBox->setFocus();
    // Needed even when the combo box already has the focus, as no focus event comes then. It
    // records the new name, so that the next step is again seen as unchanged text.
    ComboGotFocus();
}

void frmActBox::ActBoxInitialCaps() {
    cboActBox->setEditText(ProperCase(cboActBox->currentText()));
}

// True means the key is used up. F1 and F3 are used up with Shift, Ctrl or Alt too, but only the
// plain key is noted for its release.
bool frmActBox::HandleKeyDown(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool plain = !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    switch (e->key()) {
    case Qt::Key_F1:
        if (plain) m_pendingKey.Press(Qt::Key_F1);
        return true;
    case Qt::Key_F3:
        if (plain) m_pendingKey.Press(Qt::Key_F3);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // From a button, Home and End move to the combo box. Inside it they return false, so that
        // the text field moves its cursor.
        if (focusWidget() != cboActBox && focusWidget() != cboActBox->lineEdit()) {
            cboActBox->setFocus();
            return true;
        }
        return false;
    case Qt::Key_PageUp:
        ClickButton(1);
        return true;
    case Qt::Key_PageDown:
        ClickButton(3);
        return true;
    default:
        break;
    }
    KeyDownPrintForm(vb::VirtualKeyOf(e->key()), vb::ShiftStateOf(mods));
    return false;
}

bool frmActBox::eventFilter(QObject* watched, QEvent* event) {
    const bool onCombo = watched == cboActBox || watched == cboActBox->lineEdit();
    // An editable combo box keeps the focus itself and hands focus events to its text field
    // directly, past any filter on the field: watch both. A list popping up or another window
    // taking the focus is no focus change of the box.
    const auto reason = [event] { return static_cast<QFocusEvent*>(event)->reason(); };
    // The event type must be tested first: reason() casts to QFocusEvent, which is valid for focus
    // events only.
    const bool realFocusChange = (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
                                 reason() != Qt::PopupFocusReason && reason() != Qt::ActiveWindowFocusReason;
    if (onCombo && realFocusChange && event->type() == QEvent::FocusIn) {
        LblGotFocus(lblActBox);
        ComboGotFocus();
    } else if (onCombo && realFocusChange && event->type() == QEvent::FocusOut) {
        LblLostFocus(lblActBox);
        cboActBox->lineEdit()->deselect();
    }
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = e->modifiers();
        if (onCombo) {
            if ((mods & Qt::ControlModifier) && e->key() == Qt::Key_Up) {
                StepActBox(-1);
                return true;
            }
            if ((mods & Qt::ControlModifier) && e->key() == Qt::Key_Down) {
                StepActBox(1);
                return true;
            }
            if ((mods & Qt::AltModifier) && e->key() == Qt::Key_Down) {
                // This ends in onDropDown, so Alt+Down opens the account list just as the arrow of
                // the combo box does.
                cboActBox->showPopup();
                return true;
            }
            // The keypad flag is ignored because arrow keys can carry it. Plain Up goes to OK and
            // plain Down to List, instead of stepping through combo box items.
            if (e->key() == Qt::Key_Up && !(mods & ~Qt::KeypadModifier)) {
                cmdActBox[4]->setFocus();
                return true;
            }
            if (e->key() == Qt::Key_Down && !(mods & ~Qt::KeypadModifier)) {
                cmdActBox[0]->setFocus();
                return true;
            }
            if (watched == cboActBox->lineEdit() && !e->text().isEmpty() && e->text().at(0).isPrint() &&
                !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
                // A typed character cancels a noted F1 or F3, so its later release does nothing.
                m_pendingKey.Clear();
                QLineEdit* edit = cboActBox->lineEdit();
                // The 256th character is refused unless it replaces the whole text.
                if (edit->text().size() >= kNameWidth && edit->selectedText() != edit->text()) return true;
                const int key = UCaseKeyByOption(e->text().at(0).unicode());
                // When the option changes the character, the changed one is inserted here,
                // replacing any selection, and the key is used up; otherwise the field would add
                // the original as well. An unchanged character is left to the field.
                if (key != e->text().at(0).unicode()) {
                    edit->insert(QString(QChar(key)));
                    return true;
                }
                return false;
            }
            if (HandleKeyDown(e)) return true;
            return false;
        }
        if (qobject_cast<QPushButton*>(watched)) {
            if (HandleKeyDown(e)) return true;
            const QString text = e->text();
            if (text.size() == 1 && text.at(0).isLetter() &&
                !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
                m_pendingKey.Clear();
                switch (UCaseKeyAscii(text.at(0).unicode())) {
                case 'A':
                    cboActBox->setFocus();
                    break;
                case 'H':
                    ClickButton(6);
                    break;
                case 'L':
                    ClickButton(0);
                    break;
                case 'N':
                    ClickButton(3);
                    break;
                case 'P':
                    cmdActBox[1]->setFocus();
                    break;
                case 'Q':
                    // ClickButton does not look at the button's state, so this test keeps the
                    // letter from opening the qualifier dialog when the constructor has disabled
                    // the button.
                    if (cmdActBox[2]->isEnabled()) ClickButton(2);
                    break;
                default:
                    break;
                }
                // Plain letters are used up whether or not a case matched.
                return true;
            }
        }
    } else if (event->type() == QEvent::KeyRelease) {
        // Releases on the watched widgets are passed on by hand. keyReleaseEvent accepts the event
        // only when a noted key acted, and this acceptance decides whether the release is used up
        // here.
        keyReleaseEvent(static_cast<QKeyEvent*>(event));
        if (static_cast<QKeyEvent*>(event)->isAccepted() &&
            (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 ||
             static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmActBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through the Close button's path so that m_tag0 becomes "Cancel"; QDialog's
        // own handling would leave it empty.
        ClickButton(5);
        return;
    }
    if (HandleKeyDown(event)) return;
    QDialog::keyPressEvent(event);
}

void frmActBox::keyReleaseEvent(QKeyEvent* event) {
    // The first action is help, the second OK. Acting on release means that the key's release has
    // already been seen when another window opens or this one closes.
    if (m_pendingKey.Release(
            event->key(), [this] { ClickButton(6); }, [this] { ActBoxOK(); }))
        event->accept();
    else
        event->ignore();
}

qint32 ShowActBox(const QString& initialText, qint32, const QString& caption, int, int, int, int mode) {
    frmActBox box;
    box.setWindowTitle(caption);
    box.cboActBox->setEditText(vb::RTrim(initialText));
    box.SetMode(mode);
    if (!AcctQualifier.isEmpty()) box.SetActBoxQualCaption();
    box.exec();
    // An answer of 1 does not prove that an account was found, since ActBoxOK also accepts an
    // unknown name when the mode is not 0. The position is saved after OK and Cancel alike.
    const qint32 answer = box.Tag0() == QLatin1String("OK") ? 1 : 0;
    box.SaveActBoxPosition();
    return answer;
}

} // namespace mv
