/*
 * Builds and runs the dialog that edits one payee's schedule. Load copies a PerTransForm into the
 * widgets, the user's keys and clicks end up in Press, and Store copies the widgets back into the
 * form. The outcome travels in the "Tag" property of cmdPerTrans[1], which Result reads: 0 for a
 * cancel, otherwise the number of the button that closed the window. PerTransOK is the gate for
 * every exit that keeps the entries, while ConfirmExit guards Cancel and the close box. m_code
 * remembers the selected option so its count box can be switched, and m_filling keeps the code's
 * own writes from setting m_changed.
 */
#include "payees/frmPerTrans.h"

#include "payees/how_often.h"
#include "payees/pay_set_range.h"
#include "payees/payee_dialog_keys.h"
#include "payees/payee_record.h"
#include "payees/window_observer.h"
#include "platform/msgbox/msgbox.h"
#include "shell/alerts.h"
#include "shell/date_texts.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/number_entry.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "ui/toolkit/calendar_picker.h"
#include "ui/toolkit/command_buttons.h"
#include "users/user_profiles.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace mv {

namespace {

// Also the key under which the window position is loaded and saved, so it must stay fixed even
// though Load puts another title on the window.
const QString kCaption = QStringLiteral("Periodic Transactions");

// The index is the how-often code itself: the radio button at 5, "&Month(s):", is stored as
// howOften 5. Reordering the texts would change the meaning of stored schedules and of the
// HowOftenHasCount test.
const char* const kOptions[8] = {"I&rregular",          "&Day(s):",   "&Week(s):",       "&1st/15th",
                                 "1&5th/End of Month", "&Month(s):", "&End of Months:", "&Year(s):"};
// The row is the button number that Press switches on and Result hands back. Row 0 is a
// placeholder because the buttons count from 1.
const char* const kButtons[11][2] = {{"", ""},
                                     {"&Prev", "Display Previous Payee/Payor (Page Up)"},
                                     {"&Change Name...", "Change or Delete Payee/Payor"},
                                     {"&Next", "Display Next Payee/Payor (Page Down)"},
                                     {"&Automatic Entries...", "Create or Edit Automatic Entries"},
                                     {"O&K", ""},
                                     {"Cancel", ""},
                                     {"&Help", ""},
                                     {"Ca&lendar", "Open Calendar"},
                                     {"Address &Info...", "Enter or Edit Address Information"},
                                     {"Print", "Print this Window"}};

} // namespace

// One observer is held per window type, so a second call replaces the first and an empty function
// removes it.
void SetPerTransObserver(std::function<void(frmPerTrans&)> observer) {
    WindowObserver<frmPerTrans>() = std::move(observer);
}

// The key helper gets callbacks that capture this before any widget exists. That works because
// they run only on later key events, when the constructor has filled the button array.
frmPerTrans::frmPerTrans(QWidget* parent)
    : QDialog(parent),
      m_keys(
          {6, 1, 3}, [this](int i) { Press(i); }, [this] { CallHelpForm(this); }, [this] { PerTransOK(); }) {
    setObjectName(QStringLiteral("frmPerTrans"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        lblPerTrans[size_t(i)] = new QLabel(this);
        lblPerTrans[size_t(i)]->setObjectName(QStringLiteral("lblPerTrans_%1").arg(i));
    }
    lblPerTrans[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblPerTrans[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Plain text keeps Qt from reading a loaded text with angle brackets as rich text.
    lblPerTrans[1]->setTextFormat(Qt::PlainText);
    lblPerTrans[3]->setTextFormat(Qt::PlainText);
    head->addWidget(lblPerTrans[0], 0, 0);
    head->addWidget(lblPerTrans[1], 0, 1);
    head->addWidget(lblPerTrans[2], 1, 0);
    head->addWidget(lblPerTrans[3], 1, 1);
    head->setColumnStretch(1, 1);
    top->addLayout(head);

    auto* fields = new QGridLayout;
    lblPerTrans[4]->setText(QStringLiteral("Next Due Da&te:"));
    lblPerTrans[5]->setText(QStringLiteral("Set Num&ber:"));
    txtDate = new QLineEdit(this);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    txtSetNum = new QLineEdit(QStringLiteral("  0"), this);
    txtSetNum->setObjectName(QStringLiteral("txtSetNum"));
    txtSetNum->setAlignment(Qt::AlignRight);
    lblPerTrans[4]->setBuddy(txtDate);
    lblPerTrans[5]->setBuddy(txtSetNum);
    fields->addWidget(lblPerTrans[4], 0, 0);
    fields->addWidget(txtDate, 0, 1);
    fields->addWidget(lblPerTrans[5], 1, 0);
    fields->addWidget(txtSetNum, 1, 1);
    fraHowOften = new QGroupBox(QStringLiteral("How Often"), this);
    fraHowOften->setObjectName(QStringLiteral("fraHowOften"));
    auto* opts = new QGridLayout(fraHowOften);
    for (int i = 0; i < 8; ++i) {
        auto* opt = new QRadioButton(QString::fromLatin1(kOptions[i]), fraHowOften);
        opt->setObjectName(QStringLiteral("optHowOften_%1").arg(i));
        opt->installEventFilter(this);
        optHowOften[size_t(i)] = opt;
        opts->addWidget(opt, i, 0);
        // Codes without a count keep a null slot in txtHowOften, so each use of that array by code
        // has to test the pointer or HowOftenHasCount first.
        if (HowOftenHasCount(qint16(i))) {
            auto* box = new QLineEdit(QStringLiteral("1"), fraHowOften);
            box->setObjectName(QStringLiteral("txtHowOften_%1").arg(i));
            box->setAlignment(Qt::AlignRight);
            box->setMaxLength(4);
            // Boxes start disabled; SelectOption enables the one that belongs to the chosen code.
            box->setEnabled(false);
            box->setMaximumWidth(60);
            box->installEventFilter(this);
            txtHowOften[size_t(i)] = box;
            opts->addWidget(box, i, 1);
            // textChanged also fires for setText, so m_filling has to be set around writes that
            // are not the user's.
            connect(box, &QLineEdit::textChanged, this, [this] {
                if (!m_filling) m_changed = true;
            });
        }
        // clicked fires for the user and for click(), but not for setChecked. Load can therefore
        // select an option through SelectOption without marking the form changed.
        connect(opt, &QRadioButton::clicked, this, [this, i] {
            m_changed = true;
            SelectOption(i);
        });
    }
    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch(1);
    middle->addLayout(left, 1);
    middle->addWidget(fraHowOften);
    top->addLayout(middle);
    for (QLineEdit* f : {txtDate, txtSetNum}) {
        f->installEventFilter(this);
        connect(f, &QLineEdit::textChanged, this, [this] {
            if (!m_filling) m_changed = true;
        });
    }
    auto* buttons = new QGridLayout;
    // Row and column for each button number, with entry 0 unused. Button 5 (O&K) starts the second
    // row at {1, 0}, and button 9 (Address Info) ends the first at {0, 4}.
    const int places[11][2] = {{0, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 4}, {1, 4}};
    for (int i = 1; i <= 10; ++i) {
        QPushButton* b =
            NewCommandButton(this, QStringLiteral("cmdPerTrans"), i, kButtons[i][0], kButtons[i][1]);
        b->installEventFilter(this);
        cmdPerTrans[size_t(i)] = b;
        buttons->addWidget(b, places[i][0], places[i][1]);
        connect(b, &QPushButton::clicked, this, [this, i] { Press(i); });
    }
    cmdPerTrans[5]->setDefault(true);
    top->addLayout(buttons);
    LoadFormPosition(kCaption, this, false, true);
    // Gives Result a defined answer of 0 before any button has been pressed.
    cmdPerTrans[1]->setProperty("Tag", QStringLiteral("0"));
    // Must come after all widgets are made, since it disables them through their pointers.
    ApplyRights();
}

frmPerTrans::~frmPerTrans() = default;

// Missing view rights only grey single buttons. A missing change right disables O&K, the calendar
// and the entry fields, but leaves Prev and Next usable. Disabling the group box covers its radio
// buttons and count boxes too, and a later setEnabled(true) on a box inside it has no effect while
// the group is disabled.
void frmPerTrans::ApplyRights() {
    if (NoPermission(CurUserViewCol(), 221)) cmdPerTrans[2]->setEnabled(false);
    if (NoPermission(CurUserViewCol(), 223)) cmdPerTrans[4]->setEnabled(false);
    if (NoPermission(CurUserViewCol(), 228)) cmdPerTrans[9]->setEnabled(false);
    m_mayChange = !NoPermission(CurUserChangeCol(), 222);
    if (!m_mayChange) {
        for (QWidget* w : std::initializer_list<QWidget*>{cmdPerTrans[5], cmdPerTrans[8], txtDate, lblPerTrans[4],
                                                          txtSetNum, lblPerTrans[5], fraHowOften})
            w->setEnabled(false);
    }
}

// Moves the enabled count box along with the selection. Going from 1 to 5 disables box 1, enables
// box 5 and checks option 5; going from 1 to 3 only disables box 1, as code 3 has none. The code
// must be 0 to 7, because it indexes the arrays unchecked.
void frmPerTrans::SelectOption(int code) {
    if (m_code >= 0 && m_code < 8 && txtHowOften[size_t(m_code)] && m_code != code)
        txtHowOften[size_t(m_code)]->setEnabled(false);
    if (txtHowOften[size_t(code)]) txtHowOften[size_t(code)]->setEnabled(true);
    optHowOften[size_t(code)]->setChecked(true);
    m_code = code;
}

// The texts are written twice, into the field and into its "Tag" property. The tag is the baseline
// PerTransChanged compares with later.
void frmPerTrans::Load(const PerTransForm& form) {
    m_filling = true;
    setWindowTitle(form.caption);
    for (int i = 0; i < 4; ++i)
        lblPerTrans[size_t(i)]->setText(form.lblPerTrans[size_t(i)]);
    txtDate->setText(form.txtDate);
    txtDate->setProperty("Tag", form.txtDate);
    txtSetNum->setText(form.txtSetNum);
    txtSetNum->setProperty("Tag", form.txtSetNum);
    // A code outside 0 to 7 falls back to 0, irregular, which keeps the array accesses below in
    // range.
    const int code = form.howOften >= 0 && form.howOften < 8 ? form.howOften : 0;
    m_code = code;
    SelectOption(code);
    if (txtHowOften[size_t(code)]) {
        txtHowOften[size_t(code)]->setText(form.countText);
        txtHowOften[size_t(code)]->setProperty("Tag", form.countText);
    }
    m_filling = false;
    // Cleared last, so the form counts as untouched from here until the user edits something.
    m_changed = false;
    cmdPerTrans[1]->setProperty("Tag", QStringLiteral("0"));
}

// If no option is checked, code keeps the value the caller passed in, and that value then indexes
// txtHowOften, so callers must preset it to 0 to 7. The count is rounded to a whole number; in the
// default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
void frmPerTrans::GetHowOften(qint16& code, qint16& count) const {
    for (int i = 0; i < 8; ++i)
        if (optHowOften[size_t(i)]->isChecked()) {
            code = qint16(i);
            break;
        }
    count = txtHowOften[size_t(code)] ? qint16(std::nearbyint(ValEdit(txtHowOften[size_t(code)]->text()))) : 1;
}

void frmPerTrans::Store(PerTransForm& form) const {
    form.result = Result();
    form.txtDate = txtDate->text();
    form.txtSetNum = txtSetNum->text();
    // The form's own code goes in as the fallback for GetHowOften.
    qint16 code = form.howOften, count = 1;
    GetHowOften(code, count);
    form.howOften = code;
    form.howOftenNo = count;
}

int frmPerTrans::Result() const {
    return cmdPerTrans[1]->property("Tag").toString().toInt();
}

// Compares texts with the loaded baseline, so a value typed and then put back counts as unchanged
// here although m_changed stays set. A count box that Load did not fill has no tag, and its "1"
// against an empty text counts as a change.
bool frmPerTrans::PerTransChanged(int code) const {
    if (txtSetNum->text() != txtSetNum->property("Tag").toString()) return true;
    if (txtDate->text() != txtDate->property("Tag").toString()) return true;
    if (txtHowOften[size_t(code)] &&
        txtHowOften[size_t(code)]->text() != txtHowOften[size_t(code)]->property("Tag").toString())
        return true;
    return false;
}

// Codes without a count pass at once. A refused count puts the focus back in its box.
bool frmPerTrans::ValidateHowOftenText(int code) {
    if (!HowOftenHasCount(qint16(code))) return true;
    int count = int(std::nearbyint(ValEdit(txtHowOften[size_t(code)]->text())));
    if (ValidHowOftenCount(code, count)) return true;
    txtHowOften[size_t(code)]->setFocus();
    return false;
}

// Returns true only after every check has passed and the window is hidden; on false the window
// stays open for correction.
bool frmPerTrans::PerTransOK() {
    // The keyboard can call this without the button, so the disabled state set by ApplyRights has
    // to be honoured here as well.
    if (!cmdPerTrans[5]->isEnabled()) return false;
    QString date = txtDate->text();
    const bool good = ValidateMonDY(date);
    if (good) {
        // The checked date is written back in the form the check left it, without that counting as
        // a user's edit.
        m_filling = true;
        txtDate->setText(date);
        m_filling = false;
    }
    qint16 code = qint16(m_code), count = 1;
    GetHowOften(code, count);
    if (!ValidDueDate(date, code)) {
        txtDate->setFocus();
        return false;
    }
    if (!ValidateHowOftenText(code)) return false;
    if (ValidSetNumText(this) == 0) return false;
    // The date's own result is tested last: the other checks have had their turn, and a refused
    // date still stops the exit.
    if (!good) return false;
    // A field that still has the focus loses it here, so its focus-out handling in eventFilter
    // runs while the window is visible.
    cmdPerTrans[5]->setFocus();
    // The question comes only when the texts differ from the loaded ones; any answer but 1 leaves
    // the window open.
    if (PerTransChanged(code) && AlertOKCancel(QStringLiteral("Is this entry complete?")) != 1) return false;
    cmdPerTrans[1]->setProperty("Tag", QStringLiteral("5"));
    hide();
    m_changed = false;
    if (isModal()) done(5);
    return true;
}

bool frmPerTrans::ConfirmExit() {
    // Hands over the changed flag together with PerTransOK as the way to keep the entries, so
    // keeping them on exit goes through the same checks as the button.
    return ConfirmPayeeDialogExit(m_changed, [this] { PerTransOK(); });
}

void frmPerTrans::Press(int index) {
    // Key handling calls Press directly, where Qt does not block a disabled button, so the test is
    // made here.
    if (index < 1 || index > 10 || !cmdPerTrans[size_t(index)]->isEnabled()) return;
    switch (index) {
    case 6:
        if (ConfirmExit()) {
            cmdPerTrans[1]->setProperty("Tag", QStringLiteral("0"));
            hide();
            if (isModal()) done(0);
        }
        break;
    case 7:
        CallHelpForm(this);
        cmdPerTrans[5]->setFocus();
        break;
    case 8: CalendarForTextBox(txtDate); break;
    case 10:
        PrintFormRetry(this);
        cmdPerTrans[5]->setFocus();
        break;
    // With Next (3), PerTransOK first leaves 5 in the tag, which is then replaced by 3. This is in
    // time for a modal caller, because exec() returns only after this handler has finished.
    default:
        // A user who may only view the schedule steps and switches with nothing to check
        // (nothing is stored for them).
        if (index != 5 && !m_mayChange) {
            cmdPerTrans[1]->setProperty("Tag", QString::number(index));
            hide();
            m_changed = false;
            if (isModal()) done(index);
            break;
        }
        // Prev, Change Name, Next, Automatic Entries, OK and Address Info: the checks of OK
        // first; the window closes with the button's number only when they pass.
        if (PerTransOK()) cmdPerTrans[1]->setProperty("Tag", QString::number(index));
        break;
    }
}

void frmPerTrans::keyPressEvent(QKeyEvent* e) {
    // The key helper goes first; QDialog's own handling of Escape and Enter sees only what it
    // leaves.
    if (!m_keys.Press(e)) QDialog::keyPressEvent(e);
}

void frmPerTrans::keyReleaseEvent(QKeyEvent* e) {
    if (!m_keys.Release(e)) QDialog::keyReleaseEvent(e);
}

// Installed on the fields, options and buttons, it does two jobs: checking a field as the focus
// leaves it, and routing key presses before the widget gets them. Returning true swallows the key,
// false lets the widget have it.
bool frmPerTrans::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && event->type() == QEvent::FocusIn) m_keys.FieldEntered(field);
    // The visibility test keeps the checks from running when the focus is lost because the window
    // is being hidden.
    if (field && event->type() == QEvent::FocusOut && isVisible() && m_keys.FieldChanged(field)) {
        if (field == txtDate) {
            QString date = field->text();
            if (ValidateMonDY(date)) {
                field->setText(date);
            } else {
                m_keys.FieldRestore(field);
                // Focus is taken back only while this window is active, so switching to another
                // window is not fought.
                if (QApplication::activeWindow() == this) field->setFocus();
            }
        } else if (field == txtSetNum) {
            ValidSetNumText(this);
        } else {
            // The remaining fields are count boxes, and the one in use belongs to m_code.
            ValidateHowOftenText(m_code);
        }
    }
    // Only a key press is handled here; a key release, once the dialog's keys have seen it,
    // goes on to the widget like every other event.
    auto* e = m_keys.KeyPressOf(event);
    if (!e) return QDialog::eventFilter(watched, event);
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (field) {
        switch (e->key()) {
        case Qt::Key_Escape:
            m_keys.FieldEscape(field);
            return true;
        case Qt::Key_Up:
            // Up leads from the date to O&K and from any other field to the date; with Alt the key
            // is swallowed.
            if (mods & Qt::AltModifier) return true;
            (field == txtDate ? static_cast<QWidget*>(cmdPerTrans[5]) : txtDate)->setFocus();
            return true;
        case Qt::Key_Down:
            // Alt+Down opens the calendar from the date field only. Plain Down goes from the date
            // to the set number, and from any other field to Prev.
            if (field == txtDate && (mods & Qt::AltModifier)) {
                CalendarForTextBox(txtDate);
                return true;
            }
            (field == txtDate ? static_cast<QWidget*>(txtSetNum) : cmdPerTrans[1])->setFocus();
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Alt with Left or Right jumps from a field to the selected option, and the option
            // branch below jumps back to the date. Without Alt the key goes to the field to move
            // its cursor.
            if (mods & Qt::AltModifier) {
                optHowOften[size_t(m_code)]->setFocus();
                return true;
            }
            return false;
        default: break;
        }
        if (m_keys.Press(e)) return true;
        if (!e->text().isEmpty()) {
            m_keys.Clear();
            // The upper-case copy is only for the key checks, which report a refused key as 0. An
            // accepted key reaches the field as it was typed.
            int key = e->text().at(0).toUpper().unicode();
            if (field == txtDate) {
                DateKeyPress(key, field);
            } else {
                NumericTxtKeyPress(key, field, field == txtSetNum ? 4 : 3);
            }
            if (key == 0) return true;
        }
        return false;
    }
    if (auto* opt = qobject_cast<QRadioButton*>(watched)) {
        Q_UNUSED(opt);
        if (e->key() == Qt::Key_Home || e->key() == Qt::Key_End) {
            const int code = e->key() == Qt::Key_Home ? 0 : 7;
            optHowOften[size_t(code)]->setFocus();
            // click() rather than setChecked, so the clicked handler runs, marks the change and
            // switches the count box. Home picks code 0 and End code 7.
            optHowOften[size_t(code)]->click();
            return true;
        }
        if ((e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) && (mods & Qt::AltModifier)) {
            txtDate->setFocus();
            return true;
        }
    }
    // Fields have already returned above, so this point is reached for options and buttons only.
    if (m_keys.Press(e)) return true;
    // The two field labels only: the payee's name shown in the others may hold an '&'.
    if (m_keys.AccessKey(e, {lblPerTrans[4], lblPerTrans[5]}, {cmdPerTrans.begin(), cmdPerTrans.end()},
                         false))
        return true;
    return QDialog::eventFilter(watched, event);
}

// A refused exit ignores the event and the window stays open. Otherwise the tag goes back to 0, so
// closing by the title bar reads as a cancel.
void frmPerTrans::closeEvent(QCloseEvent* event) {
    if (!ConfirmExit()) {
        event->ignore();
        return;
    }
    SaveFormPosition(kCaption, this);
    cmdPerTrans[1]->setProperty("Tag", QStringLiteral("0"));
    QDialog::closeEvent(event);
}

// Registers the runner instantiated for this window and its form type, which lets the drivers open
// it through the hook.
void InstallPerTransWindow() {
    SetPerTransWindow(RunFormWindow<frmPerTrans, PerTransForm>);
}

} // namespace mv
