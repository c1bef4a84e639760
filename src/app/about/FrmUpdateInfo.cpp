/*
 * Runs the software update window: it asks the server for the latest version, compares it with the
 * caller's, and starts the installed updater if the user agrees. PrepareUpdateInfo stores the
 * product details and starts a timer; when that fires, Timer1_Timer tests the connection, fetches
 * the reply and passes it to ShowUpdateReply, which shows the result or closes the window with an
 * error. The user's answer goes back to the server through SendReport. m_replyShown and m_reported
 * together tell closeEvent whether an answer is still owed.
 */
#include "app/about/FrmUpdateInfo.h"

#include "app/about/FrmNetwork.h"
#include "app/about/software_update.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_date.h"
#include "shell/files.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "shell/window_parts.h"
#include "ui/toolkit/FrmPrint.h"
#include "ui/toolkit/command_buttons.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace mv {

namespace {

// The wait before the server check. PrepareUpdateInfo reads it when it starts the timer, so a new
// value counts from the next preparation on.
std::chrono::milliseconds& CheckDelay() {
    static std::chrono::milliseconds delay{200};
    return delay;
}

void SetColour(QLabel* label, int r, int g, int b) {
    label->setStyleSheet(QStringLiteral("color: rgb(%1, %2, %3);").arg(r).arg(g).arg(b));
}

} // namespace

void FrmUpdateInfo::SetCheckDelay(std::chrono::milliseconds delay) {
    CheckDelay() = delay;
}

FrmUpdateInfo::FrmUpdateInfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmUpdateInfo"));
    setWindowTitle(QStringLiteral("Software Update"));
    setWindowIcon(QApplication::windowIcon());
    setSizeGripEnabled(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAutoFillBackground(true);
    Label1->setStyleSheet(QStringLiteral("background: white;"));
    // Label1 serves as the white band across the top: the icon is its child and is placed by a
    // layout of its own.
    Image1 = new QLabel(Label1);
    Image1->setObjectName(QStringLiteral("Image1"));
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_BrowserReload);
    Image1->setPixmap(icon.pixmap(32, 32));
    Label1->setMinimumHeight(44);
    auto* band = new QHBoxLayout(Label1);
    band->setContentsMargins(6, 4, 6, 4);
    band->addWidget(Image1);
    band->addStretch(1);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("background: black; color: white; font-weight: bold; font-size: 12pt;"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Frame1 = NewGroupBox("Frame1", QStringLiteral("Update Information"), this);
    Frame1->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    Text1 = new QPlainTextEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgb(255, 255, 192); font-weight: normal; }"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* inFrame = new QVBoxLayout(Frame1);
    inFrame->addWidget(Text1);
    Label3 = new QLabel(QStringLiteral("Checking for latest update."), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);
    SetFontBold(Label3);
    chkUpdate = new QCheckBox(QStringLiteral("Software &Update Reminder"), this);
    chkUpdate->setObjectName(QStringLiteral("chkUpdate"));

    const char* const captions[] = {"&Yes", "&No", "&Print...", "&Help", "&Cancel"};
    NewCommandButtons(this, cmdUpdInfo, QStringLiteral("cmdUpdInfo"), captions, 0);
    // The filter lets single letters work on a focused button; eventFilter holds the key list.
    for (QPushButton* button : cmdUpdInfo)
        button->installEventFilter(this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkUpdate);
    bottom->addStretch(1);
    // No and Cancel share a place: only one of them is ever shown.
    for (int i : {0, 1, 4, 2, 3})
        bottom->addWidget(cmdUpdInfo[i]);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 6);
    main->setSpacing(6);
    main->addWidget(Label1);
    main->addWidget(lblTitle);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(7, 0, 7, 0);
    body->addWidget(Label2);
    body->addWidget(Frame1, 1);
    body->addWidget(Label3);
    body->addLayout(bottom);
    main->addLayout(body, 1);
    setMinimumSize(7000 / TwipsPerPixel, 5000 / TwipsPerPixel);
    // The size hint wins where it is larger, so wide captions or fonts do not cut the contents
    // off.
    resize(qMax(7710 / TwipsPerPixel, sizeHint().width()), qMax(5430 / TwipsPerPixel, sizeHint().height()));

    Timer1 = new QTimer(this);
    // Single shot: one preparation leads to one server check.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(cmdUpdInfo[0], &QPushButton::clicked, this, [this] { Yes(); });
    connect(cmdUpdInfo[1], &QPushButton::clicked, this, [this] { NoOrCancel(); });
    connect(cmdUpdInfo[4], &QPushButton::clicked, this, [this] { NoOrCancel(); });
    connect(cmdUpdInfo[2], &QPushButton::clicked, this, [this] { PrintInfo(); });
    connect(cmdUpdInfo[3], &QPushButton::clicked, this, [this] { Help(); });
    // clicked fires for the user's action and not for setChecked, so filling in the box in
    // PrepareUpdateInfo does not write the setting back. On is stored as -1, off as 0.
    connect(chkUpdate, &QCheckBox::clicked, this, [](bool checked) { UpdReminderOn = checked ? -1 : 0; });
    std::vector<QWidget*> feedback(cmdUpdInfo.begin(), cmdUpdInfo.end());
    feedback.push_back(chkUpdate);
    InstallFocusFeedback(this, feedback);
}

FrmUpdateInfo::~FrmUpdateInfo() = default;

QString FrmUpdateInfo::ProductName() const {
    return m_overrideName.isEmpty() ? ProductNameFromCode(m_code) : m_overrideName;
}

// Does everything but show the window. The timer is started here but can fire only once an event
// loop runs, so under ShowUpdateInfo the blocking server check comes after exec has begun and the
// "Please wait" text can appear first.
void FrmUpdateInfo::PrepareUpdateInfo(QWidget* oForm, const QString& prodCode, const QString& prodVersion,
                                      const QString& prodMode, const QString& overrideProductName) {
    m_caller = oForm;
    m_code = prodCode;
    m_version = prodVersion;
    m_mode = prodMode;
    m_overrideName = overrideProductName;
    const QString name = ProductName();
    lblTitle->setText(" Software Update for " + name + " " + prodVersion + " - " + RunModeName(prodMode));
    chkUpdate->setChecked(UpdReminderOn == -1);
    Label2->setText("Stay current with the latest " + name + " program features and enhancements!" + kCrLf +
                    "Software Update enables you to" + " update your currently licensed copy of " + name + " " +
                    prodVersion);
    Text1->setPlainText(QStringLiteral("Please wait while software update connects to the update server..."));
    Timer1->setInterval(int(CheckDelay().count()));
    Timer1->start();
    SetColour(Label3, 0, 0, 0);
    // Yes and No stay hidden until a good reply arrives; ShowUpdateReply then shows them and hides
    // Cancel.
    cmdUpdInfo[0]->setVisible(false);
    cmdUpdInfo[1]->setVisible(false);
}

void FrmUpdateInfo::ShowUpdateInfo(QWidget* oForm, const QString& prodCode, const QString& prodVersion,
                                   const QString& prodMode, const QString& overrideProductName) {
    PrepareUpdateInfo(oForm, prodCode, prodVersion, prodMode, overrideProductName);
    exec();
}

// Returns the date the next reminder counts from; keeping it is the caller's job. The date comes
// back unchanged when the reminder is off, the date is invalid or fewer than 90 calendar days have
// passed: 89 days do nothing, 90 open the window. Once the window has been shown the result is the
// current time, whatever the user answered.
double FrmUpdateInfo::UpdateReminder(QWidget* oForm, double dtReminderDate) {
    m_caller = oForm;
    const QDateTime now = vb::Now();
    const QDate from = vb::SerialToDate(dtReminderDate);
    if (UpdReminderOn == 0 || !from.isValid() || from.daysTo(now.date()) < 90) return dtReminderDate;
    ShowUpdateInfo(oForm, UpdProductCode, UpdateVersionTextPlain(QStringLiteral(".")), RunModeCode(), QString());
    return vb::DateTimeToSerial(now);
}

void FrmUpdateInfo::Timer1_Timer() {
    Timer1->stop();
    m_reply.clear();
    const QString host = UpdateServerHost();
    // The test has a shorter time-out than the request, 3 seconds against 5, so an unreachable
    // server is noticed sooner and gets its own message.
    if (!NetworkForm().TestNetwork(host)) {
        vb::MsgBox("Connection to update server failed." + kCrLf + "Check your network settings and try again." +
                       kCrLf + "update server maybe be offline for maintenance.",
                   vb::vbExclamation | vb::vbOKOnly, windowTitle());
        m_reported = true; // nothing to report: the server was not reached
        reject();
        return;
    }
    m_reply = NetworkForm().GetData(host, UpdateCheckScript(), UpdateCheckBody(m_code, m_mode),
                                    QStringLiteral("POST"));
    ShowUpdateReply();
}

void FrmUpdateInfo::ShowUpdateReply() {
    const UpdateReply reply = ParseUpdateReply(m_reply);
    // A good reply and a usable one are separate tests: the first supplies m_latest and the Yes
    // and No buttons, the second decides between the version text and the error path.
    m_replyGood = reply.good;
    if (reply.good) {
        m_latest = reply.latest;
        cmdUpdInfo[4]->setVisible(false);
        cmdUpdInfo[0]->setVisible(true);
        cmdUpdInfo[1]->setVisible(true);
        cmdUpdInfo[0]->setFocus();
    }
    const QString name = ProductName();
    if (UpdateReplyUsable(reply)) {
        // From here on, closing the window counts as an answer, which closeEvent reports.
        m_replyShown = true;
        // This has to follow the switch of buttons above, because CompareVersions gives the focus
        // only to a button that is not hidden.
        CompareVersions();
        Text1->setPlainText(QString("You are using version:        " + m_version + kCrLf +
                                    "Latest available version :    " + m_latest + kCrLf + kCrLf + "---------- " +
                                    name + " " + m_latest + " Update Information ----------" + kCrLf + reply.info)
                                .replace(kCrLf, QStringLiteral("\n")));
        return;
    }
    Text1->setPlainText(QString(reply.info).replace(kCrLf, QStringLiteral("\n")));
    SetColour(Label3, 255, 0, 0);
    Label3->setText(QStringLiteral("Software Update Error."));
    vb::MsgBox("Error retrieving update information for " + name + kCrLf +
                   "Contact QM for more information on updates for this product." + kCrLf + kCrLf + reply.info,
               vb::vbExclamation | vb::vbOKOnly, windowTitle());
    // Marked as reported so that closing after an error sends no answer to the server.
    m_reported = true;
    reject();
}

// Shows a given reply as if the server had sent it. The timer is stopped first, or the pending
// check would replace this reply with its own.
void FrmUpdateInfo::ShowReplyText(const QString& reply) {
    Timer1->stop();
    m_reply = reply;
    ShowUpdateReply();
}

// A negative order means the caller's version is older, and the focus goes to Yes. For a newer or
// equal version it goes to No, so a careless key press does not start a download.
void FrmUpdateInfo::CompareVersions() {
    const int order = CompareVersionTexts(m_version, m_latest);
    QPushButton* focus = nullptr;
    if (order < 0) {
        SetColour(Label3, 255, 0, 0);
        Label3->setText(
            QStringLiteral("You have an older version. Do you want to continue with the software update?"));
        focus = cmdUpdInfo[0];
    } else if (order > 0) {
        SetColour(Label3, 0, 64, 0);
        Label3->setText(
            QStringLiteral("You have a newer version. Would you like to download the latest update anyway?"));
        focus = cmdUpdInfo[1];
    } else {
        SetColour(Label3, 0, 0, 255);
        Label3->setText(
            QStringLiteral("You have the same version. Would you like to download the latest update anyway?"));
        focus = cmdUpdInfo[1];
    }
    // isVisibleTo asks whether the button would show once the window does, so the focus can be set
    // even before the window is on screen.
    if (focus->isVisibleTo(this)) focus->setFocus();
}

// The flag is set before the request and stays set if that fails: the reply is ignored and
// closeEvent does not send the answer again. The call waits for the exchange to end, so a caller
// that closes the window afterwards is held up by a slow server.
void FrmUpdateInfo::SendReport(bool downloaded) {
    m_reported = true;
    NetworkForm().GetData(UpdateServerHost(), UpdateReportScript(),
                          UpdateReportBody(vb::Now(), m_version, m_latest, downloaded), QStringLiteral("POST"));
}

// The order matters: the updater is started first, then the report is sent, this window is closed,
// the hook runs, the forms are unloaded and the caller is closed last. A missing updater or a
// failed start returns early and leaves the window open for another try.
void FrmUpdateInfo::Yes() {
    if (!cmdUpdInfo[0]->isVisible()) return;
    const QString package = UpdatePackageName(m_code, m_mode == QLatin1String("t"));
    if (UpdaterExePath.isEmpty() || FileState(UpdaterExePath) < 1) {
        vb::MsgBox("ERROR: File Not Found." + kCrLf + kCrLf + "     File: " + UpdaterExePath + kCrLf + kCrLf +
                       "Reinstall application or contact " + "Quenmark, Inc." + " for support",
                   vb::vbExclamation | vb::vbOKOnly, QStringLiteral("File Not Found"));
        return;
    }
    // The updater installed with the program, never anything the server sent. The server
    // hears "taken" only once the updater really runs.
    if (RunProgram(UpdaterExePath, {package}, 1, QStringLiteral("Software Update")) == 0) return;
    SendReport(true);
    m_updaterStarted = true;
    // A local copy, so nothing is read from this object after the forms are unloaded. It becomes
    // null if the caller is destroyed on the way, which the last line checks.
    QPointer<QWidget> caller = m_caller;
    accept();
    if (m_beforeClosingAll) m_beforeClosingAll();
    UnloadAllForms(caller);
    if (caller) caller->close();
}

// No and Cancel both report "not downloaded" before the window closes.
void FrmUpdateInfo::NoOrCancel() {
    SendReport(false);
    reject();
}

// Prints the text box as it stands, so before a reply arrives that is the waiting text. If the
// time cannot be formatted, the footer carries an empty one.
void FrmUpdateInfo::PrintInfo() {
    FrmPrint& print = PrintForm();
    print.SetHeader("Latest Software Update Information for " + ProductName());
    const QString now = vb::FormatDateTime(vb::Now(), QStringLiteral("General Date")).value_or(QString());
    print.SetFooter("Printed: " + now + "||Page %d");
    print.PrintData(Text1->toPlainText(), QString());
}

void FrmUpdateInfo::Help() {
    ShowHelpTopic(this, UpdHelpFilePath, QStringLiteral("Receiving Software Updates"));
}

// Letters act only while one of the five buttons has the focus; in the text box or on the check
// box they keep their normal use. Y and N are swallowed even while their buttons are hidden,
// whereas C and Esc answer at any stage.
bool FrmUpdateInfo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        bool onButton = false;
        for (QPushButton* b : cmdUpdInfo)
            onButton = onButton || watched == b;
        if (onButton) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_C:
            case Qt::Key_Escape:
                NoOrCancel();
                return true;
            case Qt::Key_Y:
                if (cmdUpdInfo[0]->isVisible()) Yes();
                return true;
            case Qt::Key_N:
                if (cmdUpdInfo[1]->isVisible()) NoOrCancel();
                return true;
            case Qt::Key_P:
                PrintInfo();
                return true;
            case Qt::Key_H:
                Help();
                return true;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmUpdateInfo::keyPressEvent(QKeyEvent* event) {
    // Esc away from the buttons presses nothing.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handling would reject the dialog on Esc, closing it without a report;
        // accepting the event here prevents that.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmUpdateInfo::closeEvent(QCloseEvent* event) {
    // The close box answers like Cancel once the server's reply is shown.
    if (m_replyShown && !m_reported) SendReport(false);
    // Stopping the timer keeps a check that has not yet started from running after the window is
    // closed.
    Timer1->stop();
    QDialog::closeEvent(event);
}

} // namespace mv
