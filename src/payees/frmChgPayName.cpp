/*
 * Shows a modal window that edits a payee's name, For text and kind and tells the caller through a
 * number how it was left. ShowChgPayName checks the right to add, lets FillChgPayName load the
 * window, runs it and reads result and fields back before the window is destroyed. The window
 * keeps its state in Tag properties: the mode on the first label, the result on the List button,
 * the starting texts on the two edit boxes. OkCheck judges the edited texts against those, while
 * Activate clears the result whenever the window is shown or activated, unless m_checking says one
 * of its own prompts is open. Keys from the child controls and from the window itself meet in
 * HandleKey.
 */
#include "payees/frmChgPayName.h"

#include "payees/payee_record.h"
#include "payees/payee_selection.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/frmAlertB3.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "ui/toolkit/command_buttons.h"
#include "users/user_profiles.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace mv {

namespace {
const QString kFive = QStringLiteral("     ");
// Also the key under which the window's position is loaded and saved. It stays the same for a new
// payee, although FillChgPayName then gives the window another title.
const QString kSection = QStringLiteral("Change or Delete Payee/Payor Name");

// Old and new texts both pass through here before they are compared, so a difference in outer
// blanks alone is no change. ShowChgPayName applies the same two steps, so the caller gets the
// text that was checked.
QString Norm(const QString& text) {
    return ProperByOption(text.trimmed());
}

} // namespace

// Builds the controls and wires them; the texts come later from FillChgPayName. Array indexes
// matter beyond this constructor: a button's index is also its result code, and an option's index
// is the payee kind.
frmChgPayName::frmChgPayName(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChgPayName"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(kSection);
    for (int i = 0; i < 6; ++i) {
        lblChgPayName[i] = new QLabel(this);
        lblChgPayName[i]->setObjectName(QStringLiteral("lblChgPayName_%1").arg(i));
    }
    for (int i : {0, 2, 4, 5})
        lblChgPayName[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Plain text keeps a name that looks like markup from being drawn as rich text.
    lblChgPayName[1]->setTextFormat(Qt::PlainText);
    lblChgPayName[3]->setTextFormat(Qt::PlainText);
    lblChgPayName[4]->setText(QStringLiteral("Ne&w Name:"));
    lblChgPayName[5]->setText(QStringLiteral("&For:"));
    txtPayName = new QLineEdit(this);
    txtPayName->setObjectName(QStringLiteral("txtPayName"));
    txtPayFor = new QLineEdit(this);
    txtPayFor->setObjectName(QStringLiteral("txtPayFor"));
    txtPayName->setMinimumWidth(4200 / TwipsPerPixel);
    // The buddies give the marked letters in the captions a target, so Alt+W reaches the name
    // field.
    lblChgPayName[4]->setBuddy(txtPayName);
    lblChgPayName[5]->setBuddy(txtPayFor);
    SetTxtMaxLength(txtPayName, 255);
    SetTxtMaxLength(txtPayFor, 255);
    fraType = new QGroupBox(QStringLiteral("Type"), this);
    fraType->setObjectName(QStringLiteral("fraType"));
    auto* typeLayout = new QVBoxLayout(fraType);
    const char* kinds[4] = {"", "Pay&ee", "Pay&or", "Pa&yee/Payor"};
    for (int k = 1; k <= 3; ++k) {
        optPayType[k] = new QRadioButton(QString::fromLatin1(kinds[k]), fraType);
        optPayType[k]->setObjectName(QStringLiteral("optPayType_%1").arg(k));
        optPayType[k]->installEventFilter(this);
        typeLayout->addWidget(optPayType[k]);
        connect(optPayType[k], &QRadioButton::clicked, this, [this, k] { m_rememberedKind = k; });
    }

    struct B {
        const char* caption;
        const char* tip;
    };
    // Slot 0 is a filler that lets the index match the button number. The letter after each & is
    // read again by HandleKey, so a changed caption also changes the key that works without Alt.
    const B buttons[13] = {
        {"", ""},
        {"&List...", "Display List of Payees/Payors"},
        {"&Prev", "Display Previous Payee/Payor (Page Up)"},
        {"Periodic &Transactions...", "Create or Edit Periodic Transactions"},
        {"Address &Info...", "Enter or Edit Address Information"},
        {"&Delete", "Delete Current Payee/Payor"},
        {"&Next", "Display Next Payee/Payor (Page Down)"},
        {"&Automatic Entries...", "Create or Edit Automatic Entries"},
        {"O&K", ""},
        {"Cancel", ""},
        {"&Help", ""},
        {"P&rint", "Print this Window"},
        {"Initial &Caps", "Convert New Name and for/from so that First Letter of Each Word is Capitalized"}};
    std::vector<QWidget*> feedback;
    for (int i = 1; i <= 12; ++i) {
        cmdChgPayName[i] =
            NewCommandButton(this, QStringLiteral("cmdChgPayName"), i, buttons[i].caption, buttons[i].tip);
        cmdChgPayName[i]->installEventFilter(this);
        feedback.push_back(cmdChgPayName[i]);
    }
    cmdChgPayName[8]->setDefault(true);
    connect(cmdChgPayName[1], &QPushButton::clicked, this, [this] { ListCommand(); });
    // These buttons leave the window through the same check as OK, each with its own number. Edits
    // are therefore judged first, and the caller learns from the result which button was used, for
    // example 7 for Automatic Entries.
    for (int i : {2, 3, 4, 6, 7, 8})
        connect(cmdChgPayName[i], &QPushButton::clicked, this, [this, i] { OkCheck(i); });
    connect(cmdChgPayName[5], &QPushButton::clicked, this, [this] { DeleteCommand(); });
    connect(cmdChgPayName[9], &QPushButton::clicked, this, [this] { CancelCommand(); });
    connect(cmdChgPayName[10], &QPushButton::clicked, this, [this] {
        CallHelpForm(this);
        SetFocusCmd(cmdChgPayName[8]);
    });
    connect(cmdChgPayName[11], &QPushButton::clicked, this, [this] {
        PrintFormRetry(this);
        SetFocusCmd(cmdChgPayName[8]);
    });
    connect(cmdChgPayName[12], &QPushButton::clicked, this, [this] {
        txtPayName->setText(ProperCase(txtPayName->text()));
        txtPayFor->setText(ProperCase(txtPayFor->text()));
    });
    connect(txtPayName, &QLineEdit::textChanged, this, [this] { ApplyButtonRules(); });
    txtPayName->installEventFilter(this);
    txtPayFor->installEventFilter(this);

    auto* top = new QGridLayout;
    top->addWidget(lblChgPayName[0], 0, 0);
    top->addWidget(lblChgPayName[1], 0, 1);
    top->addWidget(lblChgPayName[2], 1, 0);
    top->addWidget(lblChgPayName[3], 1, 1);
    top->addWidget(lblChgPayName[4], 2, 0);
    top->addWidget(txtPayName, 2, 1);
    top->addWidget(lblChgPayName[5], 3, 0);
    top->addWidget(txtPayFor, 3, 1);
    // The Type frame reaches into a last, stretching row: the fields stay at the top beside it.
    top->addWidget(fraType, 0, 2, 5, 1);
    top->setRowStretch(4, 1);
    top->setColumnStretch(1, 1);
    auto* grid = new QGridLayout;
    // Commands in four columns: List, Prev, Next, Delete; the dialogs; the window's own.
    const int order[12] = {1, 2, 6, 5, 3, 7, 4, 12, 8, 9, 10, 11};
    // Fills row by row, four to a row: i = 5 picks button 7 and puts it in row 1, column 1.
    for (int i = 0; i < 12; ++i)
        grid->addWidget(cmdChgPayName[order[i]], i / 4, i % 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    InstallFocusFeedback(this, feedback);
    cmdChgPayName[1]->setProperty("Tag", QStringLiteral("0"));
    LoadFormPosition(kSection, this, false, true);
}

// The child widgets still exist here, as QObject deletes them later in the base destructor. The
// position is kept whichever way the window was left.
frmChgPayName::~frmChgPayName() {
    SaveFormPosition(kSection, this);
}

// Below 1 the window changes or deletes the current payee; from 1 up it takes a new one, and
// exactly 1 also makes OkCheck ask before adding.
void frmChgPayName::SetMode(int mode) {
    lblChgPayName[0]->setProperty("Tag", QString::number(mode));
}

int frmChgPayName::Mode() const {
    return lblChgPayName[0]->property("Tag").toInt();
}

// 0 means cancelled; otherwise it is the number of the button that ended the window. It is
// separate from QDialog's own accepted or rejected code, which ShowChgPayName does not read.
int frmChgPayName::Result() const {
    return cmdChgPayName[1]->property("Tag").toInt();
}

void frmChgPayName::SetResult(int code) {
    cmdChgPayName[1]->setProperty("Tag", QString::number(code));
}

// Falls back to 3, Payee/Payor, when no option is checked, the same default FillChgPayName uses
// for a kind outside 1 to 3.
int frmChgPayName::SelectedKind() const {
    for (int k = 1; k <= 3; ++k)
        if (optPayType[k]->isChecked()) return k;
    return 3;
}

// Runs at show and at each return to the window. Without the m_checking test, closing a prompt
// would reactivate the window and wipe the result in the middle of a check. The Initial Caps
// button is set before ApplyButtonRules because the rules may disable it again for a user without
// the right to change.
void frmChgPayName::Activate() {
    if (m_checking) return;
    SetResult(0);
    m_rememberedKind = CurPay.PayeePayor >= 1 && CurPay.PayeePayor <= 3 ? CurPay.PayeePayor : 3;
    cmdChgPayName[12]->setEnabled(SysSettings[97] != 0);
    ApplyButtonRules();
}

// Called on activation and on each edit of the name. Buttons that need a payee follow whether the
// name box has text, and three of them also need a view right. The change and delete rights are
// applied as disabling only, so nothing here turns those controls back on.
void frmChgPayName::ApplyButtonRules() {
    const bool named = !txtPayName->text().isEmpty();
    cmdChgPayName[2]->setEnabled(named);
    cmdChgPayName[6]->setEnabled(named);
    cmdChgPayName[3]->setEnabled(named && !NoPermission(CurUserViewCol(), 222));
    cmdChgPayName[7]->setEnabled(named && !NoPermission(CurUserViewCol(), 223));
    cmdChgPayName[4]->setEnabled(named && !NoPermission(CurUserViewCol(), 228));
    if (NoPermission(CurUserChangeCol(), 221)) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 cmdChgPayName[8], cmdChgPayName[1], cmdChgPayName[12], txtPayName, txtPayFor,
                 lblChgPayName[4], lblChgPayName[5], fraType, optPayType[1], optPayType[2], optPayType[3]})
            w->setEnabled(false);
    }
    if (NoPermission(CurUserDeleteCol(), 221)) cmdChgPayName[5]->setEnabled(false);
}

// Stores 8 as the result; when OkCheck was started by another button, its Done object replaces
// that number afterwards. The result must be set before the window closes, since the caller reads
// it as soon as exec returns.
void frmChgPayName::Accept() {
    SetFocusCmd(cmdChgPayName[8]);
    SetResult(8);
    if (Mode() == 1) SetFocusTxt(txtPayName);
    hide();
    done(QDialog::Accepted);
}

// Checks the edited texts and either closes the window, hands over to the delete or list command,
// or returns with the window still open. The argument is the button that asked, or 0 when a
// function key did.
void frmChgPayName::OkCheck(int button) {
    ++m_checking;
    // The destructor runs on every return path, so the counter is always balanced and the button
    // number is written last. Page Down, for example, passes 6: Accept stores 8, then this turns
    // it into 6. With button 0 the 8 from Accept stays.
    struct Done {
        frmChgPayName* w;
        int button;
        ~Done() {
            --w->m_checking;
            // The button that started the check is the answer, whatever the check decided.
            if (button != 0) w->SetResult(button);
        }
    } done{this, button};
    const QString newName = Norm(txtPayName->text());
    const QString newFor = Norm(txtPayFor->text());
    const int mode = Mode();
    // ShowChgPayName splits a name at a slash, and one in first place would leave nothing for the
    // name part.
    if (newName.startsWith(QLatin1Char('/'))) {
        AlertExclaim(QStringLiteral("Name:") + kCrLf + kFive + newName + kCrLf +
                     QStringLiteral("Name cannot start with a slash(/)!"));
        return;
    }
    if (newName.size() > 255) {
        AlertExclaim(QStringLiteral("Name:") + kCrLf + kFive + newName + kCrLf +
                     QStringLiteral("Name cannot be longer than 255."));
        return;
    }
    if (newFor.size() > 255) {
        AlertExclaim(QStringLiteral("Name:") + kCrLf + kFive + newFor + kCrLf +
                     QStringLiteral("For cannot be longer than 255."));
        return;
    }
    // Mode 1 asks before adding a named payee, and any answer but yes keeps the window open.
    // Higher modes accept without a question.
    if (mode >= 1) {
        if (!newName.isEmpty() && mode == 1) {
            const int answer = AlertYesNoCancel(QStringLiteral("Add new payee/payor:") + kCrLf + kFive +
                                                PayeeDisplayName(newName, newFor));
            if (answer != 1) return;
        }
        Accept();
        return;
    }
    // The comparison is with the texts the window was filled with, not with CurPay, which the list
    // command may have moved to another payee.
    const QString oldName = Norm(txtPayName->property("Tag").toString());
    const QString oldFor = Norm(txtPayFor->property("Tag").toString());
    if (!newName.isEmpty()) {
        if (newName == oldName && newFor == oldFor) {
            Accept();
            return;
        }
        // Answer 1 accepts the change and 3, the extra List button, opens the payee list instead.
        // Any other answer returns to the fields with the edits intact.
        const int answer = ShowAlertB3(QStringLiteral("Change payee/payor name from:") + kCrLf + kFive +
                                           EscapeAmpersand(PayeeDisplayName(oldName, oldFor)) + kCrLf +
                                           QStringLiteral("to:") + kCrLf + kFive +
                                           EscapeAmpersand(PayeeDisplayName(newName, newFor)) + kCrLf + kCrLf,
                                       QStringLiteral("&List..."));
        if (answer == 1)
            Accept();
        else if (answer == 3)
            ListCommand();
        return;
    }
    // In change mode an emptied name is taken as a wish to delete. If the Delete button is
    // disabled, the old texts are put back and the user is told why.
    if (cmdChgPayName[5]->isEnabled()) {
        DeleteCommand();
        return;
    }
    txtPayName->setText(oldName);
    txtPayFor->setText(oldFor);
    vb::MsgBox(QStringLiteral("Permission does not allow this user to delete payees.") + kCrLf + kCrLf +
                   QStringLiteral("Request user profile for this user to be changed by Administrator."),
               vb::vbOKOnly);
}

// The button's enabled state carries the delete right, so it is tested here as well for calls from
// OkCheck. Nothing is deleted in this method: it asks, stores 5 and closes, which leaves the work
// to the caller.
void frmChgPayName::DeleteCommand() {
    if (!cmdChgPayName[5]->isEnabled()) return;
    // The question names the payee by the starting texts, whatever has since been typed in the
    // boxes.
    const QString oldName = Norm(txtPayName->property("Tag").toString());
    const QString oldFor = Norm(txtPayFor->property("Tag").toString());
    // A counter rather than a flag, because OkCheck may already hold it: it goes from 1 to 2 here
    // and back to 1, so Activate stays blocked until the outer check ends.
    ++m_checking;
    const int answer =
        AlertYesNoCancel(QStringLiteral("Delete Payee/Payor") + kCrLf + PayeeDisplayName(oldName, oldFor));
    --m_checking;
    if (answer != 1) return;
    SetResult(5);
    hide();
    done(QDialog::Accepted);
}

// A choice in the list replaces both edit boxes but leaves their Tags alone. A following OK
// therefore still compares with the starting name and asks about a change from that one to the
// chosen one.
void frmChgPayName::ListCommand() {
    qint32 position = 0;
    ++m_checking;
    const qint32 r = SelectPayeeList(position, 0, txtPayName->text(), txtPayFor->text());
    --m_checking;
    if (r >= 1) {
        txtPayName->setText(RTrim(CurPay.Pay_Name));
        txtPayFor->setText(RTrim(CurPay.Pay_For));
    }
}

void frmChgPayName::CancelCommand() {
    SetResult(0);
    hide();
    done(QDialog::Rejected);
}

// Qt's own ways of dismissing a dialog end here, so they also leave a result of 0.
void frmChgPayName::reject() {
    CancelCommand();
}

void frmChgPayName::closeEvent(QCloseEvent* event) {
    SetResult(0);
    QDialog::closeEvent(event);
}

void frmChgPayName::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Activate();
}

// The visibility test keeps activation changes from resetting the result while the window is
// hidden, as it is once a command has closed it.
void frmChgPayName::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) Activate();
    QDialog::changeEvent(event);
}

// Returns true when the key is used up; false lets Qt handle it as usual. The watched object tells
// which control had the key, and is the window itself when the call comes from keyPressEvent. The
// tests run in order, so Escape, paging and the function keys come before the rules for single
// controls.
bool frmChgPayName::HandleKey(QObject* watched, QKeyEvent* event) {
    const auto mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int key = event->key();
    const bool inText = watched == txtPayName || watched == txtPayFor;
    int option = 0;
    for (int k = 1; k <= 3; ++k)
        if (watched == optPayType[k]) option = k;
    bool onButton = false;
    for (int i = 1; i <= 12; ++i)
        if (watched == cmdChgPayName[i]) onButton = true;
    if (!event->text().isEmpty()) m_fnKey.Clear();
    if (key == Qt::Key_Escape) {
        // The first Escape in an edited box brings back the text it had when it got the focus. The
        // texts are then equal, so a second Escape cancels the window.
        if (inText) {
            auto* box = static_cast<QLineEdit*>(watched);
            if (box->text() != m_focusText) {
                box->setText(m_focusText);
                return true;
            }
        }
        CancelCommand();
        return true;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        OkCheck(key == Qt::Key_PageUp ? 2 : 6);
        return true;
    }
    // The press is merely noted; eventFilter acts when the key is released.
    if ((key == Qt::Key_F1 || key == Qt::Key_F3) && !ctrl && !alt && !shift) {
        m_fnKey.Press(key);
        return true;
    }
    if (option && !alt && (key == Qt::Key_Home || key == Qt::Key_End)) {
        SetFocusOpt(optPayType[key == Qt::Key_Home ? 1 : 3]);
        return true;
    }
    if ((key == Qt::Key_Home || key == Qt::Key_End) && HomeEndJumpsField(vb::ShiftStateOf(mods))) {
        SetFocusTxt(key == Qt::Key_Home ? txtPayName : txtPayFor);
        return true;
    }
    // Alt with either arrow switches between the edit boxes and the Type options. The way in goes
    // to the remembered kind, the way back always to the name box.
    if (alt && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        if (inText) {
            SetFocusOpt(optPayType[m_rememberedKind]);
            return true;
        }
        if (option) {
            SetFocusTxt(txtPayName);
            return true;
        }
    }
    if (watched == txtPayName && !alt) {
        if (key == Qt::Key_Up) {
            SetFocusCmd(cmdChgPayName[8]);
            return true;
        }
        if (key == Qt::Key_Down) {
            SetFocusTxt(txtPayFor);
            return true;
        }
    }
    if (watched == txtPayFor && !alt) {
        if (key == Qt::Key_Up) {
            SetFocusTxt(txtPayName);
            return true;
        }
        if (key == Qt::Key_Down) {
            // List is hidden for a new payee, so the focus then moves on to Periodic Transactions.
            SetFocusCmd(cmdChgPayName[1]->isVisible() ? cmdChgPayName[1] : cmdChgPayName[3]);
            return true;
        }
    }
    if (inText) {
        auto* box = static_cast<QLineEdit*>(watched);
        const QString text = event->text();
        // Typing into a full box beeps unless the whole text is selected: with 255 characters and
        // 255 selected the key replaces them all, with none selected it is refused. Backspace and
        // keys without printable text, such as Enter, pass.
        if (key != Qt::Key_Backspace && !text.isEmpty() && text.at(0).isPrint() &&
            box->text().size() >= 255 && box->selectedText().size() != 255) {
            BeepOnce();
            return true;
        }
    }
    // On a button or option a plain letter works like its Alt combination. Typing t finds the T
    // after the & in "Periodic &Transactions..." and clicks button 3. Cancel has no & and is
    // skipped, and a space matches no caption, so it still presses the focused button.
    if ((onButton || option) && !ctrl && !alt && event->text().size() == 1 && event->text().at(0).isPrint()) {
        const QChar letter = QChar(UCaseKeyAscii(event->text().at(0).unicode()));
        for (int i = 1; i <= 12; ++i) {
            const QString caption = cmdChgPayName[i]->text();
            const int amp = int(caption.indexOf(QLatin1Char('&')));
            if (cmdChgPayName[i]->isVisible() && amp >= 0 && amp + 1 < caption.size() &&
                caption.at(amp + 1).toUpper() == letter) {
                // A match on a disabled button uses up the key without doing anything.
                if (cmdChgPayName[i]->isEnabled()) cmdChgPayName[i]->click();
                return true;
            }
        }
        // F and W stand for the two edit boxes, whose marked letters are on labels and so are not
        // found by the loop over the buttons.
        if (letter == QLatin1Char('F')) {
            SetFocusTxt(txtPayFor);
            return true;
        }
        if (letter == QLatin1Char('W')) {
            SetFocusTxt(txtPayName);
            return true;
        }
    }
    return false;
}

// Sees the events of the edit boxes, options and buttons before they do. Keys go to HandleKey,
// function keys are carried out at release, and focus changes drive the bold captions and the text
// that Escape restores.
bool frmChgPayName::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        if (HandleKey(watched, static_cast<QKeyEvent*>(event))) return true;
    } else if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // One of the two actions is help, the other a check with button 0, which keeps the result
        // Accept stores.
        if (m_fnKey.TakeRelease(key, [this] { CallHelpForm(this); }, [this] { OkCheck(0); })) return true;
    } else if (event->type() == QEvent::FocusIn && (watched == txtPayName || watched == txtPayFor)) {
        auto* box = static_cast<QLineEdit*>(watched);
        m_focusText = box->text();
        SetCaptionBold(lblChgPayName[watched == txtPayName ? 4 : 5], true);
        // Selecting is put off until the current event is done, because the mouse press that gave
        // the focus would otherwise clear the selection. With the box as context, the call is
        // dropped if the box is destroyed first.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (event->type() == QEvent::FocusOut && (watched == txtPayName || watched == txtPayFor)) {
        auto* box = static_cast<QLineEdit*>(watched);
        SetCaptionBold(lblChgPayName[watched == txtPayName ? 4 : 5], false);
        box->deselect();
    } else if (event->type() == QEvent::FocusIn) {
        for (int k = 1; k <= 3; ++k)
            if (watched == optPayType[k]) OptGotFocus(optPayType[k]);
    } else if (event->type() == QEvent::FocusOut) {
        for (int k = 1; k <= 3; ++k)
            if (watched == optPayType[k]) OptLostFocus(optPayType[k]);
    }
    return QDialog::eventFilter(watched, event);
}

void frmChgPayName::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(this, event)) return;
    QDialog::keyPressEvent(event);
}

// The window is not its own event filter, so it passes its releases through the same code to
// complete a noted function key.
void frmChgPayName::keyReleaseEvent(QKeyEvent* event) {
    if (eventFilter(this, event)) return;
    QDialog::keyReleaseEvent(event);
}

// Loads the window and returns its title. The upper lines show the payee in CurPay, while the edit
// boxes and the checked option take the caller's values.
QString FillChgPayName(frmChgPayName& window, int mode, const QString& name, const QString& forText,
                       qint16 kind) {
    QString caption;
    window.SetMode(mode);
    const qint16 curKind = CurPay.PayeePayor;
    if (mode < 1) {
        caption = QStringLiteral("Change or Delete Payee/Payor Name");
        window.lblChgPayName[0]->setText(PayeeTypeName(curKind) + QStringLiteral(": "));
        window.lblChgPayName[2]->setText(ForFromLabel(curKind) + QStringLiteral(": "));
        window.lblChgPayName[1]->setText(RTrim(CurPay.Pay_Name));
        window.lblChgPayName[3]->setText(RTrim(CurPay.Pay_For) + ParenNumber(CurPay.Pay_No));
        for (int i : {0, 1, 2, 3}) window.lblChgPayName[i]->show();
    } else {
        caption = QStringLiteral("New Payee/Payor");
        // A new payee has no current name to show: its lines take no room above the fields.
        for (int i : {0, 1, 2, 3}) {
            window.lblChgPayName[i]->clear();
            window.lblChgPayName[i]->hide();
        }
        // List, Prev, Delete and Next need an existing payee. Hiding them also takes their letters
        // out of HandleKey, which skips invisible buttons.
        for (int i : {1, 2, 5, 6})
            window.cmdChgPayName[i]->setVisible(false);
    }
    window.setWindowTitle(caption);
    window.lblChgPayName[5]->setText(QStringLiteral("&") + ForFromLabel(curKind) + QStringLiteral(":"));
    window.txtPayName->setText(RTrim(name));
    // The Tag keeps the starting text for OkCheck and DeleteCommand, so it must be set together
    // with the box.
    window.txtPayName->setProperty("Tag", RTrim(name));
    window.txtPayFor->setText(RTrim(forText));
    window.txtPayFor->setProperty("Tag", RTrim(forText));
    window.optPayType[kind >= 1 && kind <= 3 ? kind : 3]->setChecked(true);
    return caption;
}

// Runs the window and writes name, For text and kind back when the result is 1 or more; on a
// cancel or a refusal these three keep the caller's values. The hourglass is switched off before
// either modal box opens.
void ShowChgPayName(int mode, QString& name, QString& forText, qint16& kind, QString& caption,
                    qint16& result) {
    HourglassOn();
    if (mode >= 1 && !CanAddPayees()) {
        HourglassOff();
        vb::MsgBox(QStringLiteral("Permission does not allow this user to add new payees.") + kCrLf + kCrLf +
                       QStringLiteral("Request user profile for this user to be changed by Administrator."),
                   vb::vbOKOnly);
        result = 0;
        return;
    }
    frmChgPayName window;
    caption = FillChgPayName(window, mode, name, forText, kind);
    HourglassOff();
    window.exec();
    result = qint16(window.Result());
    if (result < 1) return;
    QString newName = ProperByOption(window.txtPayName->text().trimmed());
    // A slash inside the name separates name and For text: in "Smith/Rent" it is at 5, giving
    // "Smith" and "Rent", and the For box is ignored. Without a slash the search gives -1 and both
    // boxes are used.
    const int slash = int(newName.indexOf(QLatin1Char('/')));
    if (slash >= 1) {
        forText = newName.mid(slash + 1);
        name = newName.left(slash);
    } else {
        name = newName;
        forText = ProperByOption(window.txtPayFor->text().trimmed());
    }
    kind = qint16(window.SelectedKind());
}

} // namespace mv
