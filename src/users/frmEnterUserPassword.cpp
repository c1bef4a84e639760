/*
 * Asks for the administrator's password twice and hands it over only when both entries agree.
 * AskAdminPassword runs the dialog modally; OK() checks the fields, calls SetAdminPassword, marks
 * the handover and accepts, after which the caller reads the text from the hidden dialog. Cancel,
 * Esc and closing the window end without a handover, so the caller gets nullopt. Each of these
 * exits saves the window position first.
 */
#include "users/frmEnterUserPassword.h"

#include "platform/msgbox/msgbox.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/strings.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/dialog_keys.h"
#include "users/user_profiles.h"
#include "users/users_windows.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mv {

namespace {
// Serves as window title, help topic and the key under which the window position is kept, so
// changing the text also changes where the position is looked up.
const QString kCaption = QStringLiteral("Create Admin Password");
} // namespace

frmEnterUserPassword::frmEnterUserPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEnterUserPassword"));
    setWindowTitle(kCaption);
    // CustomizeWindowHint with only the title hint leaves out the close button, so the user leaves
    // through OK, Cancel or the keyboard.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* grid = new QGridLayout(this);
    // Element 0 is a filler, because fields and buttons are numbered from 1; field 1 therefore
    // goes to grid row 0.
    const char* labels[] = {"", "Pass&word:", "&Verify Password:"};
    for (int i = 1; i <= 2; ++i) {
        lblPassword[i] = new QLabel(QString::fromLatin1(labels[i]), this);
        lblPassword[i]->setObjectName(QStringLiteral("lblPassword_%1").arg(i));
        txtPassword[i] = new QLineEdit(this);
        txtPassword[i]->setObjectName(QStringLiteral("txtPassword_%1").arg(i));
        txtPassword[i]->setEchoMode(QLineEdit::Password);
        lblPassword[i]->setBuddy(txtPassword[i]);
        txtPassword[i]->installEventFilter(this);
        grid->addWidget(lblPassword[i], i - 1, 0);
        grid->addWidget(txtPassword[i], i - 1, 1);
    }
    const char* captions[] = {"", "O&K", "&Cancel", "&Help"};
    const char* tips[] = {"", "Save This User's Profile", "Do Not Save Changes to this User's Profile",
                          "Get Help on Editing User's Profiles"};
    auto* row = new QHBoxLayout;
    NewCommandButtons(this, cmdPassword, QStringLiteral("cmdPassword"), captions, 1, tips);
    for (int i = 1; i <= 3; ++i)
        row->addWidget(cmdPassword[i]);
    cmdPassword[1]->setDefault(true);
    grid->addLayout(row, 2, 0, 1, 2);
    connect(cmdPassword[1], &QPushButton::clicked, this, [this] { OK(); });
    connect(cmdPassword[2], &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdPassword[3], &QPushButton::clicked, this, [] { CallHelp(kCaption); });
    InstallFocusFeedback(this, {cmdPassword[1], cmdPassword[2], cmdPassword[3]});
    InstallPrintFormKey(this);
    LoadFormPosition(kCaption, this, false, true);
}

frmEnterUserPassword::~frmEnterUserPassword() = default;

// Checks run in field order and stop at the first failure. Focus is moved before each message box,
// so the user is back in the field to correct once the box closes. The dialog stays open on
// failure.
bool frmEnterUserPassword::OK() {
    const QString password = txtPassword[1]->text();
    const QString verify = txtPassword[2]->text();
    if (password.isEmpty()) {
        SetFocusTxt(txtPassword[1]);
        vb::MsgBox(QStringLiteral("No Password entered") + kCrLf + kCrLf + QStringLiteral("Enter a password."),
                   vb::vbOKOnly);
        return false;
    }
    if (verify.isEmpty()) {
        SetFocusTxt(txtPassword[2]);
        vb::MsgBox(QStringLiteral("Verify Password not entered.") + kCrLf + kCrLf +
                       QStringLiteral("Enter the password again to verify."),
                   vb::vbOKOnly);
        return false;
    }
    // Letter case is ignored here: "Secret" and "SECRET" match, and the first field's text is what
    // gets handed over, as typed.
    if (password.toUpper() != verify.toUpper()) {
        SetFocusTxt(txtPassword[1]);
        vb::MsgBox(QStringLiteral("Passwords entered are not the same.") + kCrLf + kCrLf +
                       QStringLiteral("Enter the same password again to verify."),
                   vb::vbOKOnly);
        return false;
    }
    SetAdminPassword(password);
    m_handedOver = true;
    SaveFormPosition(kCaption, this);
    accept();
    return true;
}

bool frmEnterUserPassword::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 1; i <= 2; ++i) {
        if (watched != txtPassword[i]) continue;
        // Up from Verify goes to Password, and up from Password wraps to Help; down runs Password,
        // Verify, OK.
        const auto up = [this, i] {
            if (i == 2) SetFocusTxt(txtPassword[1]);
            else SetFocusCmd(cmdPassword[3]);
        };
        const auto down = [this, i] {
            if (i == 1) SetFocusTxt(txtPassword[2]);
            else SetFocusCmd(cmdPassword[1]);
        };
        if (LabelledFieldEvent(txtPassword[i], lblPassword[i], event, m_focusText, up, down)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmEnterUserPassword::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        CallHelp(kCaption);
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmEnterUserPassword::reject() {
    SaveFormPosition(kCaption, this);
    QDialog::reject();
}

void frmEnterUserPassword::closeEvent(QCloseEvent* event) {
    // QDialog::closeEvent rejects a visible dialog, so closing it counts as Cancel.
    SaveFormPosition(kCaption, this);
    QDialog::closeEvent(event);
}

std::optional<QString> AskAdminPassword() {
    frmEnterUserPassword dialog;
    // Both tests must hold: the dialog was accepted and OK() got as far as the handover.
    if (dialog.exec() != QDialog::Accepted || !dialog.HandedOver()) return std::nullopt;
    return dialog.txtPassword[1]->text();
}

} // namespace mv
