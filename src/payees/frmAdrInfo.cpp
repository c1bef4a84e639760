/*
 * Lets the user edit the 14 address texts of the current payee and ends with a number telling
 * which button was used. Load fills the fields and keeps a copy in m_shown, Close records the
 * number in m_result, and Store puts the texts and that number into the form. Clicks and keys meet
 * in Press, which either does the work here (help, list, erase) or closes the window with the
 * button's number. The flag m_changed decides whether leaving asks about saving, and m_filling
 * keeps Load's own writes from raising it.
 */
#include "payees/frmAdrInfo.h"

#include "data/transactions/payee_table.h"
#include "payees/address_record.h"
#include "payees/frmListAdr.h"
#include "payees/payee_dialog_keys.h"
#include "payees/payee_maintenance.h"
#include "payees/payee_record.h"
#include "payees/window_observer.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "ui/toolkit/calendar_picker.h"
#include "ui/toolkit/command_buttons.h"
#include "users/user_profiles.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mv {

namespace {

// Load replaces the window title with the form's caption, but the saved window position stays
// filed under this text.
const QString kCaption = QStringLiteral("Info for Name & Address");

// The position in this table is the field number used throughout: 4, 5 and 6 share a line in the
// layout, and 5 is the field whose lower-case letters are raised while typing.
const char* const kLabels[14] = {"Na&me:",
                                 "Compan&y:",
                                 "St&reet (1st line):",
                                 "Str&eet (2nd line):",
                                 "C&ity:",
                                 "&State",
                                 "&Zip:",
                                 "&Optional address line:",
                                 "Phone num&ber:",
                                 "Contact:",
                                 "Miscellaneous #&1:",
                                 "Miscellaneous #&2:",
                                 "Miscellaneous #&3:",
                                 "Miscellaneous #&4:"};

struct ButtonSpec {
    const char* caption;
    const char* tip;
};
// Entry 0 is blank so that the index equals the button number that Press switches on and that
// Close passes on as the result.
const ButtonSpec kButtons[11] = {{"", ""},
                                 {"O&K", ""},
                                 {"Cancel", ""},
                                 {"&Help", ""},
                                 {"&Prev", "Display Previous Payee/Payor (Page Up)"},
                                 {"&Next", "Display next payee/payor (Page Down)"},
                                 {"&List...", "Open List of Global Addresses"},
                                 {"&Change Name...", "Change or Delete Payee/Payor"},
                                 {"Periodic &Transactions...", "Create or Edit Periodic Transactions"},
                                 {"&Automatic Entries...", "Create or edit automatic entries"},
                                 {"&X - Erase All", "Clear All Fields"}};

} // namespace

void SetAdrInfoObserver(std::function<void(frmAdrInfo&)> observer) {
    WindowObserver<frmAdrInfo>() = std::move(observer);
}

frmAdrInfo::frmAdrInfo(QWidget* parent)
    : QDialog(parent),
      m_keys(
          {2, 4, 5}, [this](int i) { Press(i); }, [this] { CallHelpForm(this); }, [this] { Close(1); }) {
    setObjectName(QStringLiteral("frmAdrInfo"));
    setWindowTitle(kCaption);
    auto* top = new QVBoxLayout(this);
    for (int i = 1; i <= 2; ++i) {
        lblPayNam[size_t(i)] = new QLabel(this);
        lblPayNam[size_t(i)]->setObjectName(QStringLiteral("lblPayNam_%1").arg(i));
        top->addWidget(lblPayNam[size_t(i)]);
    }
    lblAddressNo = new QLabel(this);
    lblAddressNo->setObjectName(QStringLiteral("lblAddressNo"));
    top->addWidget(lblAddressNo);
    // This hidden label is the window's store for the address number. The list and the assignment
    // read it back with Val, so an empty text counts as 0, meaning no address.
    lblAdrNo = new QLabel(this);
    lblAdrNo->setObjectName(QStringLiteral("lblAdrNo"));
    lblAdrNo->hide();
    auto* grid = new QGridLayout;
    for (int i = 0; i < 14; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kLabels[i]), this);
        label->setObjectName(QStringLiteral("lblAdrInfo_%1").arg(i));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("txtAdrInfo_%1").arg(i));
        label->setBuddy(field);
        label->installEventFilter(this);
        field->installEventFilter(this);
        lblAdrInfo[size_t(i)] = label;
        txtAdrInfo[size_t(i)] = field;
        // The signal textEdited comes from typing alone, while textChanged also comes from
        // setText. The second one therefore has to look at m_filling, or filling the window would
        // count as an edit.
        connect(field, &QLineEdit::textEdited, this, [this] { m_changed = true; });
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!m_filling) m_changed = true;
        });
    }
    // City, State and Zip share one line; the other fields take a line each.
    int row = 0;
    for (int i = 0; i < 14; ++i) {
        if (i == 4) {
            grid->addWidget(lblAdrInfo[4], row, 0);
            auto* line = new QHBoxLayout;
            line->addWidget(txtAdrInfo[4], 3);
            line->addWidget(lblAdrInfo[5]);
            line->addWidget(txtAdrInfo[5], 1);
            line->addWidget(lblAdrInfo[6]);
            line->addWidget(txtAdrInfo[6], 2);
            grid->addLayout(line, row++, 1);
            // Fields 5 and 6 were placed with field 4, so the counter jumps to 6 and the loop's
            // own step goes on with 7.
            i = 6;
            continue;
        }
        grid->addWidget(lblAdrInfo[size_t(i)], row, 0);
        grid->addWidget(txtAdrInfo[size_t(i)], row++, 1);
    }
    grid->setColumnStretch(1, 1);
    top->addLayout(grid);
    auto* buttons = new QGridLayout;
    // Row and column of each button by its number. The places of 6 to 9 are provisional, as they
    // are laid out again below.
    const int places[11][2] = {{0, 0}, {1, 5}, {1, 6}, {1, 7}, {1, 0}, {1, 1}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 2}};
    for (int i = 1; i <= 10; ++i) {
        QPushButton* b =
            NewCommandButton(this, QStringLiteral("cmdAdrInfo"), i, kButtons[i].caption, kButtons[i].tip);
        b->installEventFilter(this);
        cmdAdrInfo[size_t(i)] = b;
        buttons->addWidget(b, places[i][0], places[i][1], 1, i == 8 || i == 9 ? 2 : 1);
        connect(b, &QPushButton::clicked, this, [this, i] { Press(i); });
    }
    // Button 8 and 9 span two columns: keep them apart.
    buttons->removeWidget(cmdAdrInfo[9]);
    // Row 0 ends up with button 6 in column 0, 7 in column 1, 8 across columns 2 and 3, and 9
    // across columns 4 and 5.
    buttons->addWidget(cmdAdrInfo[9], 0, 4, 1, 2);
    buttons->removeWidget(cmdAdrInfo[6]);
    buttons->addWidget(cmdAdrInfo[6], 0, 0);
    buttons->removeWidget(cmdAdrInfo[7]);
    buttons->addWidget(cmdAdrInfo[7], 0, 1);
    buttons->removeWidget(cmdAdrInfo[8]);
    buttons->addWidget(cmdAdrInfo[8], 0, 2, 1, 2);
    cmdAdrInfo[1]->setDefault(true);
    top->addLayout(buttons);
    LoadFormPosition(kCaption, this, false, true);
    ApplyRights();
}

frmAdrInfo::~frmAdrInfo() = default;

// Rights are only ever taken away here, once, at the end of the constructor. A disabled button is
// also dead to the keys, because Press tests isEnabled before it acts.
void frmAdrInfo::ApplyRights() {
    if (NoPermission(CurUserViewCol(), 221)) cmdAdrInfo[7]->setEnabled(false);
    if (NoPermission(CurUserViewCol(), 222)) cmdAdrInfo[8]->setEnabled(false);
    if (NoPermission(CurUserViewCol(), 223)) cmdAdrInfo[9]->setEnabled(false);
    if (!MayChangeAddresses()) {
        cmdAdrInfo[1]->setEnabled(false);
        cmdAdrInfo[10]->setEnabled(false);
        for (int i = 0; i < 14; ++i) {
            lblAdrInfo[size_t(i)]->setEnabled(false);
            txtAdrInfo[size_t(i)]->setEnabled(false);
        }
    }
}

// The texts go in under m_filling, and m_changed is reset last, so the window starts out unedited.
// Call it before the window is shown.
void frmAdrInfo::Load(const AdrInfoForm& form) {
    m_filling = true;
    setWindowTitle(form.caption);
    lblPayNam[1]->setText(form.lblPayNam1);
    lblPayNam[2]->setText(form.lblPayNam2);
    lblAddressNo->setText(form.lblAddressNo);
    lblAdrNo->setText(form.lblAdrNo);
    for (int i = 0; i < 14; ++i) {
        // A limit of 0 or less means none was given, and 255 is used. The limit is set before the
        // text, so a longer text is cut to it.
        txtAdrInfo[size_t(i)]->setMaxLength(form.maxLength[size_t(i)] > 0 ? form.maxLength[size_t(i)] : 255);
        txtAdrInfo[size_t(i)]->setText(form.fields[size_t(i)]);
        // The copy comes from the form and not from the field, so it holds the full text even
        // where the field's limit cut it.
        m_shown[size_t(i)] = form.fields[size_t(i)];
    }
    m_filling = false;
    m_changed = false;
    m_result = 0;
}

// The texts are handed back as they stand, untrimmed and whatever the result is; it is the result
// that tells the caller what to do with them.
void frmAdrInfo::Store(AdrInfoForm& form) const {
    form.result = m_result;
    for (int i = 0; i < 14; ++i)
        form.fields[size_t(i)] = txtAdrInfo[size_t(i)]->text();
}

// Ends the window with a result number and asks nothing, so a caller that must not lose edits runs
// ConfirmExit first. Clearing m_changed keeps a later exit from asking about the same edits again.
void frmAdrInfo::Close(int result) {
    m_result = result;
    m_changed = false;
    hide();
    if (isModal()) done(result);
}

// True lets the caller close the window itself. The step handed to the prompt is Close(1), the
// same ending as the O&K button, and after a false answer the callers leave the window alone.
bool frmAdrInfo::ConfirmExit() {
    return ConfirmPayeeDialogExit(m_changed, [this] { Close(1); });
}

// Buttons without a case of their own close the window with their number: Next gives Close(5), and
// the caller sees 5 as the result. An unknown number or a disabled button does nothing.
void frmAdrInfo::Press(int index) {
    if (index < 1 || index > 10 || !cmdAdrInfo[size_t(index)]->isEnabled()) return;
    switch (index) {
    case 1: Close(1); break;
    case 2:
        if (ConfirmExit()) Close(0);
        break;
    case 3:
        CallHelpForm(this);
        if (cmdAdrInfo[1]->isEnabled()) cmdAdrInfo[1]->setFocus();
        break;
    case 6: AdrInfoList(); break;
    case 10:
        for (auto* f : txtAdrInfo)
            f->clear();
        // Clearing fields that were already empty sends no signal, so the change is noted by hand.
        m_changed = true;
        break;
    default: Close(index); break;
    }
}

// The list answers through its reference arguments: a word naming the button used and the row it
// was used on. Row 0 means no row was chosen, and then neither Assign nor Copy does anything.
void frmAdrInfo::AdrInfoList() {
    QString word;
    int row = 0;
    qint32 addressNo = qint32(vb::Val(lblAdrNo->text()));
    ShowListAdr(word, row, addressNo);
    const QString upper = word.toUpper();
    if (upper == QStringLiteral("ASSIGN")) {
        if (row > 0) AssignRow(row);
    } else if (upper == QStringLiteral("COPY")) {
        if (row > 0) CopyRow(row);
    } else if (upper != QStringLiteral("CLOSE") && upper != QStringLiteral("CANCEL")) {
        vb::MsgBox(QStringLiteral("Undefined button from List Addresses"), vb::vbOKOnly);
    }
}

// Links the payee to the address in the chosen row. Column 0 holds that address's number; a cell
// without a number reads as 0 and ends the attempt.
void frmAdrInfo::AssignRow(int row) {
    const qint32 newNo = qint32(vb::Val(ListAdrWindow().CellText(row, 0)));
    if (newNo <= 0 || !MayChangeAddresses()) return;
    const qint32 payNo = CurPay.Pay_No;
    qint32 shownNo = std::max<qint32>(qint32(vb::Val(lblAdrNo->text())), 0);
    // Unsaved edits belong to the address shown: they are saved there or discarded first,
    // and the new link is made last so that nothing written afterwards replaces it.
    if (m_changed) {
        const int answer = vb::MsgBox(QStringLiteral("Save changes before exiting?"),
                                      vb::vbYesNoCancel | vb::vbQuestion, QStringLiteral("Maravel Transactions"));
        // Cancel leaves window and link untouched. No goes on to the link without saving, and the
        // edits are dropped when the window closes.
        if (answer == vb::vbCancel) return;
        if (answer == vb::vbYes) {
            qint32 oldNo = qint32(vb::Val(lblAdrNo->text()));
            AddressFields fields;
            for (int i = 0; i < 14; ++i)
                fields[size_t(i)] = txtAdrInfo[size_t(i)]->text().trimmed();
            // A failed save stops here, with the link unchanged and the edits still in the fields.
            // After a good one the number is taken from oldNo, so that the relink compares with
            // the address as saved.
            if (!SaveAdrRec(oldNo, payNo, fields, &m_shown)) return;
            shownNo = oldNo;
        }
    }
    // The link is made only while the payee is live and still linked as shown (or as just saved).
    const PayeeWrite w = RelinkPayeeAddress(payNo, shownNo, newNo);
    // The lists are read again whatever the outcome, even when the link failed and the window
    // stays open.
    LoadAdrPayLists();
    if (w == PayeeWrite::Failed) return;
    Close(0);
}

// Takes over the row's texts but not its number: lblAdrNo stays as it is, so the payee keeps its
// own address record with new contents.
void frmAdrInfo::CopyRow(int row) {
    frmListAdr& list = ListAdrWindow();
    for (int i = 1; i <= 14; ++i)
        txtAdrInfo[size_t(i) - 1]->setText(list.CellText(row, ADRtxttoCol(i)));
    m_changed = true;
}

// A text that reads as a date opens the calendar on the field itself; with any other text the
// calculator is started.
void frmAdrInfo::AdrInfoCalcOrCalendar(int field) {
    QLineEdit* t = txtAdrInfo[size_t(field)];
    if (vb::IsDate(t->text())) CalendarForTextBox(t);
    else RunCalculator();
}

// Numbers outside 0 to 13 go to the nearest end. When the fields are disabled the focus stays
// where it is.
void frmAdrInfo::FocusField(int i) {
    i = qBound(0, i, 13);
    if (txtAdrInfo[size_t(i)]->isEnabled()) txtAdrInfo[size_t(i)]->setFocus();
}

void frmAdrInfo::keyPressEvent(QKeyEvent* e) {
    if (!m_keys.Press(e)) QDialog::keyPressEvent(e);
}

void frmAdrInfo::keyReleaseEvent(QKeyEvent* e) {
    if (!m_keys.Release(e)) QDialog::keyReleaseEvent(e);
}

// Hears events of the fields, their labels and the buttons before the widgets do. True swallows
// the event, and false lets the widget handle it.
bool frmAdrInfo::eventFilter(QObject* watched, QEvent* event) {
    int field = -1;
    for (int i = 0; i < 14; ++i) {
        if (watched == txtAdrInfo[size_t(i)]) field = i;
        if (watched == lblAdrInfo[size_t(i)] && event->type() == QEvent::MouseButtonPress &&
            txtAdrInfo[size_t(i)]->isEnabled()) {
            AdrInfoCalcOrCalendar(i);
            return true;
        }
    }
    if (field >= 0 && event->type() == QEvent::FocusIn) {
        m_keys.FieldEntered(txtAdrInfo[size_t(field)]);
        QFont f = lblAdrInfo[size_t(field)]->font();
        f.setBold(true);
        lblAdrInfo[size_t(field)]->setFont(f);
    }
    if (field >= 0 && event->type() == QEvent::FocusOut) {
        QFont f = lblAdrInfo[size_t(field)]->font();
        f.setBold(false);
        lblAdrInfo[size_t(field)]->setFont(f);
    }
    // Only a key press is handled here; a key release, once the dialog's keys have seen it,
    // goes on to the widget like every other event.
    auto* e = m_keys.KeyPressOf(event);
    if (!e) return QDialog::eventFilter(watched, event);
    // Masking to these three drops the keypad flag, so Enter and the arrows of the number pad
    // count as unmodified keys.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (field >= 0) {
        QLineEdit* t = txtAdrInfo[size_t(field)];
        switch (e->key()) {
        case Qt::Key_Escape:
            m_keys.FieldEscape(t);
            return true;
        case Qt::Key_L:
            if (mods != Qt::AltModifier) break;
            AdrInfoCalcOrCalendar(field);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            // Alt is tested before the step to the next field, so that Alt+Down and Alt+Enter open
            // the calendar or calculator instead of moving on.
            if (mods & Qt::AltModifier) {
                AdrInfoCalcOrCalendar(field);
                return true;
            }
            if (field == 13) cmdAdrInfo[4]->setFocus();
            else FocusField(field + 1);
            return true;
        case Qt::Key_Up:
            if (field == 0) cmdAdrInfo[3]->setFocus();
            else FocusField(field - 1);
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            // Ctrl+Home and Ctrl+End go to the first and last field. Without Ctrl the keys stay
            // with the field and move its cursor.
            if (mods == Qt::ControlModifier) {
                FocusField(e->key() == Qt::Key_Home ? 0 : 13);
                return true;
            }
            return false;
        default: break;
        }
        // A lower-case letter typed in the state field is swallowed and sent again in upper case.
        // The new event passes through this filter too, but its text is no longer lower case, so
        // it goes on to the field.
        if (field == 5 && !e->text().isEmpty() && e->text().at(0).isLower() && mods == Qt::NoModifier) {
            QKeyEvent upper(QEvent::KeyPress, e->key(), e->modifiers(), e->text().toUpper());
            QApplication::sendEvent(t, &upper);
            return true;
        }
        return m_keys.Press(e);
    }
    // A button has the focus.
    if (m_keys.Press(e)) return true;
    // With the focus on a button, plain Home and End lead back to the first and last field.
    if (e->key() == Qt::Key_Home && mods == Qt::NoModifier) {
        FocusField(0);
        return true;
    }
    if (e->key() == Qt::Key_End && mods == Qt::NoModifier) {
        FocusField(13);
        return true;
    }
    // Any other printable key typed on a button is taken: only access keys act.
    if (!e->text().isEmpty() && (mods & ~Qt::ShiftModifier) == Qt::NoModifier && e->text().at(0).isPrint()) {
        m_keys.Clear();
        m_keys.AccessKey(e, {lblAdrInfo.begin(), lblAdrInfo.end()}, {cmdAdrInfo.begin(), cmdAdrInfo.end()}, true);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Closing by the title bar asks like Cancel does and ends with 0, so the caller treats both alike.
void frmAdrInfo::closeEvent(QCloseEvent* event) {
    if (!ConfirmExit()) {
        event->ignore();
        return;
    }
    SaveFormPosition(kCaption, this);
    m_result = 0;
    QDialog::closeEvent(event);
}

void frmAdrInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_result = 0;
    m_changed = false;
}

// Connects the window and the address record functions to the payee maintenance, which reaches
// them through these hooks. Run it before an address dialog is asked for.
void InstallAdrInfoWindow() {
    SetAdrInfoWindow(RunFormWindow<frmAdrInfo, AdrInfoForm>);
    PayeeMaintenance().readAdrRec = [](qint32 addressNo, std::array<QString, 14>& fields) {
        ReadAdrRec(addressNo, fields);
    };
    // The address number is passed on by reference, so a number set during the save gets back to
    // the caller.
    PayeeMaintenance().saveAdrRec = [](qint32& addressNo, qint32 payNo, const std::array<QString, 14>& fields) {
        return SaveAdrRec(addressNo, payNo, fields);
    };
}

} // namespace mv
