/*
 * Exchanges requests with a server and tests whether it can be reached, through one HTTP client
 * that the window makes when first needed. NetworkForm hands out a single shared window, so its
 * callers share that client too. GetData and TestNetwork therefore set the host and their own
 * time-out before connecting, and TestNetwork and CancelRequest cancel unfinished work before they
 * disconnect. NetworkTest shows the test's result in the label, and TestNetworkBox then opens the
 * window as a modal dialog.
 */
#include "app/about/FrmNetwork.h"

#include "app/about/software_update.h"
#include "platform/http/http_client.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/window_parts.h"
#include "ui/toolkit/command_buttons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace mv {

namespace {

FrmNetwork::ClientFactory& Factory() {
    static FrmNetwork::ClientFactory factory;
    return factory;
}

// QPointer becomes null by itself when the window is destroyed elsewhere, so NetworkForm makes a
// new one instead of returning a dangling reference.
QPointer<FrmNetwork>& Instance() {
    static QPointer<FrmNetwork> instance;
    return instance;
}

} // namespace

// HttpClient1 asks the factory only while the window has no client, so a window that already made
// one keeps it until UnloadNetworkForm.
void FrmNetwork::SetClientFactory(ClientFactory factory) {
    Factory() = std::move(factory);
}

FrmNetwork& NetworkForm() {
    if (!Instance()) Instance() = new FrmNetwork();
    return *Instance();
}

// References obtained earlier from NetworkForm are invalid after this; the next call makes a new
// window with a new client.
void UnloadNetworkForm() {
    delete Instance().data();
    Instance() = nullptr;
}

FrmNetwork::FrmNetwork(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmNetwork"));
    setWindowTitle(QStringLiteral("Network Connection Test"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QApplication::windowIcon());
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    Image1->setFixedSize(32, 32);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    SetFontBold(Label1);
    const char* const captions[] = {"O&K", "&Help"};
    const char* const tips[] = {"Close About Window", "Help"};
    NewCommandButtons(this, cmdNet, QStringLiteral("cmdNet"), captions, 0, tips);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : cmdNet) {
        button->installEventFilter(this);
        buttons->addWidget(button);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(Label1, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);
    setMinimumWidth(4290 / TwipsPerPixel);
    connect(cmdNet[0], &QPushButton::clicked, this, [this] { accept(); });
    connect(cmdNet[1], &QPushButton::clicked, this, [this] {
        ShowHelpTopic(this, UpdHelpFilePath, QStringLiteral("Testing Your Network Connection"));
    });
    InstallFocusFeedback(this, {cmdNet[0], cmdNet[1]});
}

// Defined here because the header only forward-declares HttpSession, and unique_ptr needs the
// complete type to delete it.
FrmNetwork::~FrmNetwork() = default;

net::HttpSession& FrmNetwork::HttpClient1() {
    if (!m_http) m_http = Factory() ? Factory()() : std::make_unique<net::HttpClient>();
    return *m_http;
}

void FrmNetwork::SetHost(const QString& hostName) {
    net::HttpSession& http = HttpClient1();
    // "host:port" names a port; the host alone takes the default HTTPS port.
    QString host = hostName.trimmed();
    int port = 0;
    const qsizetype colon = host.lastIndexOf(':');
    // "host:8443" becomes host "host" and port 8443. With port 70000, or with nothing before the
    // colon, the text stays whole and the port 0. A ']' marks a bracketed IPv6 address, whose
    // colons are not port separators.
    if (colon > 0 && !host.contains(']')) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (ok && p > 0 && p < 65536) {
            port = p;
            host = host.left(colon);
        }
    }
    http.SetSecure(true);
    http.SetHost(host);
    http.SetRemotePort(port);
}

// For a POST, param is the body; for a GET, it follows "?" exactly as given, so the caller must
// already have encoded it. Failures come back as text in place of a reply, not as an exception or
// a flag.
QString FrmNetwork::GetData(const QString& hostName, const QString& script, const QString& param,
                            const QString& method) {
    net::HttpSession& http = HttpClient1();
    SetHost(hostName);
    http.SetTimeout(std::chrono::seconds(kDataTimeoutSeconds));
    int code = http.Connect();
    if (code != 0) return net::UnableToContactText(code);
    const QString verb = method.toLower();
    if (verb == QLatin1String("post")) {
        http.AddRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
        code = http.Post(script, param.toUtf8());
    } else if (verb == QLatin1String("get")) {
        code = http.Get(script + "?" + param);
    } else {
        code = 0;
    }
    QByteArray result;
    // Code 26032 is let through like 0, and the reply is read.
    if (code != 0 && code != 26032) {
        http.Disconnect();
        return net::UnableToContactText(code);
    }
    QByteArray piece;
    // The bytes are joined first and decoded once at the end, since a multi-byte UTF-8 character
    // may straddle two 1024-byte pieces.
    while (http.Read(piece, 1024) > 0)
        result += piece;
    http.Disconnect();
    return QString::fromUtf8(result);
}

// No request is sent: true means that a connection was made, not that a script there would answer.
bool FrmNetwork::TestNetwork(const QString& hostName) {
    net::HttpSession& http = HttpClient1();
    if (http.State() > 1) http.Cancel();
    http.Disconnect();
    SetHost(hostName);
    http.SetTimeout(std::chrono::seconds(kTestTimeoutSeconds));
    const int code = http.Connect();
    http.Disconnect();
    return code == 0;
}

void FrmNetwork::CancelRequest() {
    net::HttpSession& http = HttpClient1();
    if (http.State() > 1) http.Cancel();
    http.Disconnect();
}

void FrmNetwork::NetworkTest(const QString& hostName) {
    m_host = hostName;
    Label1->setStyleSheet(QStringLiteral("color: black;"));
    Label1->setText(QStringLiteral("Testing"));
    if (TestNetwork(hostName)) {
        Label1->setStyleSheet(QStringLiteral("color: rgb(0, 64, 0);"));
        Label1->setText(UpdProductName + " detected a network connection.");
    } else {
        Label1->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        Label1->setText(UpdProductName + " detected a network problem.\r\nCheck your network connection settings.");
    }
}

// The test finishes before exec, so the dialog opens with the result already in the label.
void FrmNetwork::TestNetworkBox(const QString& hostName) {
    NetworkTest(hostName);
    exec();
}

// The bare letters K and H work while one of the two buttons has the focus, without Alt. Returning
// true keeps the key from also reaching the button.
bool FrmNetwork::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == cmdNet[0] || watched == cmdNet[1])) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_K) {
            cmdNet[0]->click();
            return true;
        }
        if (key == Qt::Key_H) {
            cmdNet[1]->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace mv
