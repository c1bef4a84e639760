/*
 * Builds a modal sign-on dialog and hands back what was typed in it. AskUserSignOn creates the
 * dialog, fills in the earlier name, runs it and reads the two fields after OK. The window
 * position is loaded at the end of the constructor and stored on OK or in closeEvent, under the
 * same caption key.
 */
#include "users/frmUserSignOn.h"

#include "shell/forms.h"
#include "shell/globals.h"
#include "ui/toolkit/command_buttons.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mv {

namespace {
// Part of the title and also the key for both saving and loading the position, so the two calls
// must keep sharing it.
const QString kCaption = QStringLiteral("Sign On");
} // namespace

frmUserSignOn::frmUserSignOn(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUserSignOn"));
    setWindowTitle(ProgramTitle() + QStringLiteral(" - ") + kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    const char* labels[] = {"", "&User Name:", "Pass&word:"};
    // Slot 0 of the arrays stays null; index 1 lands in grid row 0.
    for (int i = 1; i <= 2; ++i) {
        lblSignOn[i] = new QLabel(QString::fromLatin1(labels[i]), this);
        lblSignOn[i]->setObjectName(QStringLiteral("lblSignOn_%1").arg(i));
        txtSignOn[i] = new QLineEdit(this);
        txtSignOn[i]->setObjectName(QStringLiteral("txtSignOn_%1").arg(i));
        lblSignOn[i]->setBuddy(txtSignOn[i]);
        grid->addWidget(lblSignOn[i], i - 1, 0);
        grid->addWidget(txtSignOn[i], i - 1, 1);
    }
    txtSignOn[2]->setEchoMode(QLineEdit::Password);
    txtSignOn[1]->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
    const char* captions[] = {"", "O&K", "&Cancel"};
    const char* tips[] = {"", "Sign on with this user name and password", "End the program without signing on"};
    auto* row = new QHBoxLayout;
    NewCommandButtons(this, cmdSignOn, QStringLiteral("cmdSignOn"), captions, 1, tips);
    row->addStretch();
    for (int i = 1; i <= 2; ++i)
        row->addWidget(cmdSignOn[i]);
    cmdSignOn[1]->setDefault(true);
    grid->addLayout(row, 2, 0, 1, 2);
    // accept() hides the dialog without running closeEvent, so the position has to be saved here
    // first.
    connect(cmdSignOn[1], &QPushButton::clicked, this, [this] {
        SaveFormPosition(kCaption, this);
        accept();
    });
    connect(cmdSignOn[2], &QPushButton::clicked, this, [this] { reject(); });
    LoadFormPosition(kCaption, this, false, true);
}

frmUserSignOn::~frmUserSignOn() = default;

void frmUserSignOn::closeEvent(QCloseEvent* event) {
    SaveFormPosition(kCaption, this);
    QDialog::closeEvent(event);
}

// Both arguments are written only after OK; on Cancel the caller keeps its old values. The name
// loses surrounding blanks, while the password is taken exactly as typed, since blanks may belong
// to it.
bool AskUserSignOn(QString& userName, QString& password) {
    frmUserSignOn dialog;
    dialog.txtSignOn[1]->setText(userName);
    // A name typed before: the password is what was wrong.
    (userName.isEmpty() ? dialog.txtSignOn[1] : dialog.txtSignOn[2])->setFocus();
    if (dialog.exec() != QDialog::Accepted) return false;
    userName = dialog.txtSignOn[1]->text().trimmed();
    password = dialog.txtSignOn[2]->text();
    return true;
}

} // namespace mv
