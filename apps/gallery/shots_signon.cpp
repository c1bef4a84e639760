// The OFX Signon and Change Password windows, the About box, the Software Update window and
// the network test dialog.
#include "gallery.h"

#include "app/about/FrmNetwork.h"
#include "app/about/FrmUpdateInfo.h"
#include "app/about/about.h"
#include "app/about/frmAbout.h"
#include "app/about/software_update.h"
#include "download/secret_store.h"
#include "download/windows/frmOFXChgPW.h"
#include "download/windows/frmOFXComm.h"
#include "engine/core/engine_hooks.h"
#include "platform/http/http_client.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

// The signon, password, about, update and network windows are put into fixed states without any
// exchange with a server being started here. Signon builds the window that two shots share: it
// first swaps in a password store held in memory and a fixed broker, then constructs and fills the
// window. Those two shots differ in which frames they switch on. The remaining shots build their
// own windows, and some set application-wide values first.
mv::frmOFXComm* Signon() {
    // No desktop password store in the gallery.
    mv::SetOFXSecretStore(std::make_unique<mv::MemorySecretStore>());
    mv::TrnEngineHooks().fileWindowBroker = [] { return QStringLiteral("Banc of America Online Investing"); };
    auto* w = new mv::frmOFXComm();
    w->txtOFXComm[1]->setText(QStringLiteral("jsmith"));
    w->txtOFXComm[2]->setText(QStringLiteral("s3cret"));
    // One account number per line.
    w->txtOFXComm3->setPlainText(QStringLiteral("1111-2222\n3333-4444"));
    w->chkOFXComm[1]->setChecked(true);
    w->resize(560, 460);
    return w;
}

} // namespace

GALLERY_SHOT(frmOFXComm, "frmOFXComm") {
    mv::frmOFXComm* w = Signon();
    w->ToggleSignonFrames(false);
    return w;
}

GALLERY_SHOT(frmOFXComm_data, "frmOFXComm-data") {
    mv::frmOFXComm* w = Signon();
    // True switches to the data side of the window, whose date fields and output box are filled
    // next.
    w->ToggleSignonFrames(true);
    // A one-digit day is padded with a space, so both dates are nine characters long.
    w->txtOFXComm[4]->setText(QStringLiteral("Dec  1 23"));
    w->txtOFXComm[5]->setText(QStringLiteral("Dec 31 23"));
    // The file name agrees with the rest of the window: 2222 ends the first account number, and
    // 20231201 and 20231231 are the two dates above.
    w->txtOutput->setPlainText(QStringLiteral("Connecting to server: ofx.bofaonlineinvest.invalid\nOFX downloaded to "
                                              "file:\n/home/user/Statements/BAOI_2222_20231201_20231231.ofx"));
    return w;
}

GALLERY_SHOT(frmOFXChgPW, "frmOFXChgPW") {
    // Static, so that the client outlives this function along with the window that was constructed
    // with it.
    static net::HttpClient client;
    auto* w = new mv::frmOFXChgPW(client);
    w->lblBrokerid[1]->setText(QStringLiteral("Banc of America Online Investing"));
    w->lblUserName[1]->setText(QStringLiteral("jsmith"));
    w->txtChgPW[0]->setText(QStringLiteral("s3cret"));
    return w;
}

GALLERY_SHOT(frmAbout, "frmAbout") {
    // The version belongs to the whole application and is set before the About text is built.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.0.12"));
    auto* w = new mv::frmAbout();
    w->imaAbout->setPixmap(w->style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    w->SetAboutText(mv::BuildAboutText(QString()));
    w->setWindowTitle(QStringLiteral("About Maravel Transactions"));
    return w;
}

GALLERY_SHOT(FrmUpdateInfo, "FrmUpdateInfo") {
    mv::UpdReminderOn = -1;
    auto* w = new mv::FrmUpdateInfo();
    w->PrepareUpdateInfo(nullptr, QStringLiteral("mv"), QStringLiteral("9.0.012"), QStringLiteral("x"), QString());
    // The reply is passed in as text. Its lines end in CR LF: first one that starts with a
    // semicolon, then the version number, then the notes.
    w->ShowReplyText(QStringLiteral("; latest release\r\n9.0.014\r\nFaster statement loading.\r\nNew brokers in the "
                                    "directory.\r\nFixes to the price download.\r\n"));
    return w;
}

GALLERY_SHOT(FrmUpdateInfo_waiting, "FrmUpdateInfo-waiting") {
    mv::UpdReminderOn = 0;
    auto* w = new mv::FrmUpdateInfo();
    w->PrepareUpdateInfo(nullptr, QStringLiteral("mv"), QStringLiteral("9.0.012"), QStringLiteral("t"), QString());
    // Stopped straight after the preparation, so that no later tick can move the window out of its
    // waiting state.
    w->Timer1->stop();
    return w;
}

GALLERY_SHOT(FrmNetwork, "FrmNetwork") {
    // The product name is a global, set before the window is constructed.
    mv::UpdProductName = QStringLiteral("Maravel");
    auto* w = new mv::FrmNetwork();
    w->Label1->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    w->Label1->setText(QStringLiteral("Maravel detected a network problem.\r\nCheck your network connection settings."));
    return w;
}
