/*
 * Builds the modal window in which a user replaces a password, and passes what was typed to the
 * exchange functions together with an HTTP session borrowed from the opener. The opener writes the
 * broker and user name into the second label of each pair before running the window, because those
 * label texts are what gets sent. An event filter on the three boxes drives their focus,
 * highlighting and keys. A successful change closes the window with accept; otherwise it stays
 * open. The opener learns the outcome from the password-changed flag, not from the dialog's
 * result.
 */
#include "download/windows/frmOFXChgPW.h"

#include "download/ofx_download.h"
#include "download/ofx_exchange.h"
#include "download/windows/field_rows.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/window_parts.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/dialog_keys.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

namespace {
const QString kSection = QStringLiteral("Change Password");

void ShowChangePasswordHelp() {
    CallHelp(QStringLiteral("Change Password"));
}
} // namespace

// The session is kept by reference, so it must outlive this window. The opener passes its own
// client, which it owns for longer than the dialog runs.
frmOFXChgPW::frmOFXChgPW(net::HttpSession& http, QWidget* parent) : QDialog(parent), m_http(http) {
    setObjectName(QStringLiteral("frmOFXChgPW"));
    setWindowTitle(QStringLiteral("Change Password"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetFormBorderStyle(this, 3);

    lblBrokerid[0] = new QLabel(QStringLiteral("Broker:"), this);
    lblBrokerid[1] = new QLabel(this);
    lblUserName[0] = new QLabel(QStringLiteral("User Name:"), this);
    lblUserName[1] = new QLabel(this);
    for (int i = 0; i < 2; ++i) {
        lblBrokerid[i]->setObjectName(QStringLiteral("lblBrokerid_%1").arg(i));
        lblUserName[i]->setObjectName(QStringLiteral("lblUserName_%1").arg(i));
    }
    SetFontBold(lblBrokerid[1]);
    SetFontBold(lblUserName[1]);

    const char* captions[] = {"Existing &Password:", "&New Password:", "&Re-enter New Password:"};
    for (int i = 0; i < 3; ++i) {
        lblChgPW[i] = new QLabel(QString::fromLatin1(captions[i]), this);
        lblChgPW[i]->setObjectName(QStringLiteral("lblChgPW_%1").arg(i));
        txtChgPW[i] = new QLineEdit(this);
        txtChgPW[i]->setObjectName(QStringLiteral("txtChgPW_%1").arg(i));
        txtChgPW[i]->setEchoMode(QLineEdit::Password);
        txtChgPW[i]->setToolTip(QStringLiteral("Password or PIN"));
        lblChgPW[i]->setBuddy(txtChgPW[i]);
        txtChgPW[i]->installEventFilter(this);
    }
    fraChgFrom = NewGroupBox("fraChgFrom", QStringLiteral("Change &From"), this);
    AddFieldRows(new QGridLayout(fraChgFrom), {{lblChgPW[0], txtChgPW[0]}});
    fraChgTo = NewGroupBox("fraChgTo", QStringLiteral("Change &To"), this);
    AddFieldRows(new QGridLayout(fraChgTo), {{lblChgPW[1], txtChgPW[1]}, {lblChgPW[2], txtChgPW[2]}});
    // The boxes of both frames line up.
    const int labelWidth = lblChgPW[2]->sizeHint().width();
    // The re-enter caption is the longest of the three, so its width is enough for the labels in
    // both group boxes.
    for (auto* l : lblChgPW)
        l->setMinimumWidth(labelWidth);

    const char* const buttons[] = {"O&K", "&Cancel", "&Help"};
    NewCommandButtons(this, cmdChgPw, QStringLiteral("cmdChgPw"), buttons, 0);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : cmdChgPw)
        row->addWidget(button);
    auto* head = new QGridLayout;
    AddFieldRows(head, {{lblBrokerid[0], lblBrokerid[1]}, {lblUserName[0], lblUserName[1]}});
    head->setColumnStretch(1, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(head);
    main->addWidget(fraChgFrom);
    main->addWidget(fraChgTo);
    main->addLayout(row);
    // The layout holds the dialog at its size hint, so the user cannot resize it.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdChgPw[0], &QPushButton::clicked, this, [this] { ConfirmPasswordChange(); });
    connect(cmdChgPw[1], &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdChgPw[2], &QPushButton::clicked, this, ShowChangePasswordHelp);
    InstallFocusFeedback(this, {cmdChgPw[0], cmdChgPw[1], cmdChgPw[2]});

    LoadFormPosition(kSection, this, false, true);
    // The flag is shared beyond this window. Clearing it here keeps an earlier change from being
    // taken for a new one when the user cancels this time.
    SetPwdChanged(false);
}

frmOFXChgPW::~frmOFXChgPW() = default;

void frmOFXChgPW::done(int result) {
    // OK, Cancel and the title bar's close all end in done; the flag makes sure the position is
    // saved only once.
    if (!m_unloaded) {
        m_unloaded = true;
        SaveFormPosition(kSection, this);
    }
    QDialog::done(result);
}

void frmOFXChgPW::ConfirmPasswordChange() {
    // OK cannot be pressed again while the change is asked about and sent.
    cmdChgPw[0]->setEnabled(false);
    // The mv:: prefix is needed, since the member of the same name hides the free function.
    // FocusBox is an index into txtChgPW, 0 to 2, with a negative value meaning that focus stays
    // where it is.
    const OFXPinChangeResult r = mv::ConfirmPasswordChange(
        m_http, lblBrokerid[1]->text(), lblUserName[1]->text(), txtChgPW[0]->text(), txtChgPW[1]->text(),
        txtChgPW[2]->text());
    cmdChgPw[0]->setEnabled(true);
    if (r.FocusBox >= 0) txtChgPW[r.FocusBox]->setFocus();
    if (r.Changed) accept();
}

// Sends the passwords given by the caller instead of those in the boxes, and moves no focus
// afterwards.
void frmOFXChgPW::SendPinChange(const QString& existing, const QString& newPassword) {
    cmdChgPw[0]->setEnabled(false);
    const OFXPinChangeResult r =
        mv::SendPinChange(m_http, lblBrokerid[1]->text(), lblUserName[1]->text(), existing, newPassword);
    cmdChgPw[0]->setEnabled(true);
    if (r.Changed) accept();
}

bool frmOFXChgPW::eventFilter(QObject* watched, QEvent* event) {
    int box = -1;
    for (int i = 0; i < 3; ++i)
        if (watched == txtChgPW[i]) box = i;
    // Only the three password boxes get the handling below; events of other watched objects go
    // straight to the base class.
    if (box < 0) return QDialog::eventFilter(watched, event);
    QGroupBox* frame = box == 0 ? fraChgFrom : fraChgTo;
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool in = event->type() == QEvent::FocusIn;
        SetCaptionBold(lblChgPW[box], in);
        SetCaptionBold(frame, in);
        if (in) txtChgPW[box]->selectAll();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Down, Return and Enter move 0 to 1, 1 to 2 and 2 to the OK button; Up from box 0 also
        // lands on OK. Return therefore never submits from a box, and returning true keeps the key
        // from reaching the dialog.
        QWidget* next = box < 2 ? static_cast<QWidget*>(txtChgPW[box + 1]) : cmdChgPw[0];
        QWidget* previous = box > 0 ? static_cast<QWidget*>(txtChgPW[box - 1]) : cmdChgPw[0];
        if (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
            next->setFocus();
            return true;
        }
        if (key == Qt::Key_Up) {
            previous->setFocus();
            return true;
        }
        if (key == Qt::Key_F1) {
            ShowChangePasswordHelp();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmOFXChgPW::keyPressEvent(QKeyEvent* event) {
    if (TakeHelpOrEnterKey(event, ShowChangePasswordHelp)) return;
    QDialog::keyPressEvent(event);
}

} // namespace mv
