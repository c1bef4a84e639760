/*
 * Runs the sign-on window, which shows one of two views: a setup view for user name, password and
 * account ids, and a data view with a read-only summary, the date range and Retrieve. Load fills
 * the boxes from the stored settings and picks the view; from then on the boxes hold the current
 * values, and FormFromBoxes gathers them for validating, saving and retrieving. OK in the setup
 * view stores the sign-on data, while the dates are stored when the window closes. Retrieving,
 * listing accounts and changing the password share one HTTP client, created on first use. Progress
 * arrives through a global sink that must be cleared before the window is gone.
 */
#include "download/windows/frmOFXComm.h"

#include "download/broker_directory.h"
#include "download/ofx_download.h"
#include "download/ofx_exchange.h"
#include "download/windows/field_rows.h"
#include "download/windows/frmOFXChgPW.h"
#include "download/windows/signon_windows.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/trn_engine.h"
#include "platform/desktop/chooser.h"
#include "platform/http/http_client.h"
#include "platform/msgbox/msgbox.h"
#include "shell/date_texts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/window_parts.h"
#include "ui/toolkit/calendar_picker.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/dialog_keys.h"
#include "ui/toolkit/list_box.h"
#include "users/user_profiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace mv {

namespace {

const QString kSection = QStringLiteral("Signon");

// A static inside the function is built on first call, so a factory can be set at any time, even
// during static initialisation elsewhere. All windows share it.
frmOFXComm::ClientFactory& Factory() {
    static frmOFXComm::ClientFactory factory;
    return factory;
}

// One of the window's two views: a bare frame, named as the window's code knows it.
QFrame* NewViewFrame(const char* name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

// The buttons down the right side of a frame, kept to its top.
QVBoxLayout* ButtonColumn(std::initializer_list<QPushButton*> buttons) {
    auto* column = new QVBoxLayout;
    for (QPushButton* b : buttons)
        column->addWidget(b);
    // The stretch takes up the spare height below the buttons; without it they would spread over
    // the whole frame.
    column->addStretch(1);
    return column;
}

// Tab goes from each control to the next one given.
void SetTabChain(std::initializer_list<QWidget*> controls) {
    // Links neighbouring pairs, so ten controls give nine links. The list needs at least one
    // control, because the loop looks one past the current item before it stops.
    for (auto it = controls.begin(); it + 1 != controls.end(); ++it)
        QWidget::setTabOrder(*it, *(it + 1));
}

// The row that fills a frame edge to edge.
QHBoxLayout* FrameRow(QFrame* frame) {
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

// Affects only windows that have not yet created their client; one already made is kept. Passing
// an empty factory brings back the standard client.
void frmOFXComm::SetClientFactory(ClientFactory factory) {
    Factory() = std::move(factory);
}

// Build must run first, since Load writes into the widgets it creates.
frmOFXComm::frmOFXComm(QWidget* parent) : QDialog(parent) {
    Build();
    Load();
}

// The sink's lambda holds this window's pointer. Unload clears it on a normal close; this covers a
// window destroyed without passing through done.
frmOFXComm::~frmOFXComm() {
    SetOFXProgressSink(nullptr);
}

// Creates the client on the first request and returns the same one afterwards, so the exchanges
// started from this window, including those of the password window, run over one session. A
// factory's client that is not a net::HttpClient gets no event handler.
net::HttpSession& frmOFXComm::HttpClient1() {
    if (!m_http) {
        m_http = Factory() ? Factory()() : NewOFXHttpClient();
        // The client's event text is kept for the exchange's failure messages.
        if (auto* client = dynamic_cast<net::HttpClient*>(m_http.get()))
            client->SetEventHandler([](const QString& text) { SetHttpEventText(text); });
    }
    return *m_http;
}

// Creates every widget once and wires it up; later code only shows, hides, fills or enables them.
// The array indexes tie things together: label i names text box i for 1 to 5, and a button's index
// is the case number in OnButton.
void frmOFXComm::Build() {
    setObjectName(QStringLiteral("frmOFXComm"));
    setWindowTitle(QStringLiteral("Signon Data"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    lblBroker = new QLabel(this);
    lblBroker->setObjectName(QStringLiteral("lblBroker"));
    QFont bold = lblBroker->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblBroker->setFont(bold);

    const char* labelCaptions[] = {"&User Name:", "&User Name:", "&Password:", "&Account Number:",
                                   "Date &From:", "Date &To:",   "&Password:", "&Account Number:"};
    // Labels 0, 6 and 7 belong to the summary in the data view, which is why their captions repeat
    // those of labels 1 to 3.
    for (int i = 0; i < 8; ++i) {
        lblOFXComm[i] = new QLabel(QString::fromLatin1(labelCaptions[i]), this);
        lblOFXComm[i]->setObjectName(QStringLiteral("lblOFXComm_%1").arg(i));
    }
    for (int i = 1; i <= 3; ++i) {
        lblSignon[i] = new QLabel(this);
        lblSignon[i]->setObjectName(QStringLiteral("lblSignon_%1").arg(i));
        lblSignon[i]->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    lblSignon[3]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSignon[3]->setMinimumHeight(lblSignon[3]->fontMetrics().lineSpacing() * 3);

    // Index 3 is left out because the account ids need several lines and so have a QPlainTextEdit
    // of their own. Code that goes from a box number to a widget must treat 3 separately.
    for (int i : {1, 2, 4, 5}) {
        txtOFXComm[i] = new QLineEdit(this);
        txtOFXComm[i]->setObjectName(QStringLiteral("txtOFXComm_%1").arg(i));
    }
    txtOFXComm3 = new QPlainTextEdit(this);
    txtOFXComm3->setObjectName(QStringLiteral("txtOFXComm_3"));
    // Otherwise Tab would be typed into the id list instead of moving to the next control.
    txtOFXComm3->setTabChangesFocus(true);
    // Room for three lines of ids plus 12 pixels: with a line spacing of 16 the box is 60 pixels
    // high.
    txtOFXComm3->setFixedHeight(txtOFXComm3->fontMetrics().lineSpacing() * 3 + 12);
    txtOFXComm[1]->setToolTip(QStringLiteral("User name or id"));
    txtOFXComm[2]->setToolTip(QStringLiteral("Password or PIN"));
    txtOFXComm[2]->setEchoMode(QLineEdit::Password);
    txtOFXComm3->setToolTip(QStringLiteral("Account numbers or ids"));
    for (int i : {4, 5}) {
        txtOFXComm[i]->setToolTip(QStringLiteral("Optional date range"));
        lblOFXComm[i]->setToolTip(QStringLiteral("Optional date range"));
        txtOFXComm[i]->setMaxLength(20);
    }
    lblOFXComm[1]->setBuddy(txtOFXComm[1]);
    lblOFXComm[2]->setBuddy(txtOFXComm[2]);
    lblOFXComm[3]->setBuddy(txtOFXComm3);
    lblOFXComm[4]->setBuddy(txtOFXComm[4]);
    lblOFXComm[5]->setBuddy(txtOFXComm[5]);

    chkOFXComm[1] = new QCheckBox(QStringLiteral("Remember User &Name"), this);
    chkOFXComm[1]->setToolTip(QStringLiteral("Select to remember or not remember User Name"));
    chkOFXComm[2] = new QCheckBox(QStringLiteral("Remember Pass&word"), this);
    chkOFXComm[2]->setToolTip(QStringLiteral("Select to remember or not remember Password"));
    for (int i : {1, 2})
        chkOFXComm[i]->setObjectName(QStringLiteral("chkOFXComm_%1").arg(i));

    // The empty entry at index 0 is a placeholder, so that captions and tips line up with buttons
    // 1 to 9.
    const char* const captions[] = {"", "O&K", "&Cancel", "&Help", "Chan&ge Password...", "&List Account Numbers...",
                                    "Change &Sign On...", "&Retrieve ", "&Close", "&Help"};
    const char* const tips[] = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                "Request list of account numbers for this user name",
                                "Change setup for username or password", "Dowload data for this account number",
                                nullptr, nullptr};
    NewCommandButtons(this, cmdOFXComm, QStringLiteral("cmdOFXComm"), captions, 1, tips);
    // The view's access keys lead to the one control of the view.
    for (int i : {0, 6, 7})
        lblOFXComm[i]->setBuddy(cmdOFXComm[6]);

    // The data frame: the sign-on data as it stands, the date range and Retrieve.
    fraSignonData = NewViewFrame("fraSignonData", this);
    fraSignon = NewGroupBox("fraSignon", QStringLiteral("Sign On"), fraSignonData);
    auto* signonGrid = new QGridLayout(fraSignon);
    // Adding a widget to a frame's layout also makes it a child of that frame, so hiding the frame
    // later hides the labels and buttons created above with the window as parent.
    AddFieldRows(signonGrid, {{lblOFXComm[0], lblSignon[1]}, {lblOFXComm[6], lblSignon[2]}});
    signonGrid->addWidget(lblOFXComm[7], 2, 0, Qt::AlignTop);
    signonGrid->addWidget(lblSignon[3], 2, 1);
    signonGrid->addWidget(cmdOFXComm[6], 3, 1, Qt::AlignRight);
    signonGrid->setColumnStretch(1, 1);
    auto* dates = new QGridLayout;
    AddFieldRows(dates, {{lblOFXComm[4], txtOFXComm[4]}, {lblOFXComm[5], txtOFXComm[5]}});
    dates->setColumnStretch(2, 1);
    auto* dataLeft = new QVBoxLayout;
    dataLeft->addWidget(fraSignon);
    dataLeft->addLayout(dates);
    auto* dataRow = FrameRow(fraSignonData);
    dataRow->addLayout(dataLeft, 1);
    dataRow->addLayout(ButtonColumn({cmdOFXComm[7], cmdOFXComm[8], cmdOFXComm[9]}));

    // The setup frame: user name, password and account ids, with what goes with them.
    fraSignonSetup = NewViewFrame("fraSignonSetup", this);
    fraUser = NewGroupBox("fraUser", QStringLiteral("Signon"), fraSignonSetup);
    auto* userGrid = new QGridLayout(fraUser);
    userGrid->addWidget(lblOFXComm[1], 0, 0);
    userGrid->addWidget(txtOFXComm[1], 0, 1);
    userGrid->addWidget(chkOFXComm[1], 0, 2);
    userGrid->addWidget(lblOFXComm[2], 1, 0);
    userGrid->addWidget(txtOFXComm[2], 1, 1);
    userGrid->addWidget(chkOFXComm[2], 1, 2);
    userGrid->addWidget(cmdOFXComm[4], 2, 2);
    userGrid->addWidget(lblOFXComm[3], 3, 0, Qt::AlignTop);
    userGrid->addWidget(txtOFXComm3, 3, 1);
    userGrid->addWidget(cmdOFXComm[5], 3, 2, Qt::AlignTop);
    userGrid->setColumnStretch(1, 1);
    auto* setupRow = FrameRow(fraSignonSetup);
    setupRow->addWidget(fraUser, 1);
    setupRow->addLayout(ButtonColumn({cmdOFXComm[1], cmdOFXComm[2], cmdOFXComm[3]}));

    txtOutput = new QPlainTextEdit(this);
    txtOutput->setObjectName(QStringLiteral("txtOutput"));
    txtOutput->setReadOnly(true);
    txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOutput->setMinimumHeight(txtOutput->fontMetrics().lineSpacing() * 5);

    // Both views sit in the same grid cell, so they take each other's place. ToggleSignonFrames
    // must keep exactly one of them visible.
    auto* frames = new QGridLayout;
    frames->addWidget(fraSignonData, 0, 0);
    frames->addWidget(fraSignonSetup, 0, 0);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lblBroker);
    main->addLayout(frames);
    main->addWidget(txtOutput, 1);

    SetTabChain({txtOFXComm[1], chkOFXComm[1], txtOFXComm[2], chkOFXComm[2], cmdOFXComm[4], txtOFXComm3,
                 cmdOFXComm[5], cmdOFXComm[1], cmdOFXComm[2], cmdOFXComm[3]});
    // Each view has its own chain, because the controls of the other one are hidden.
    SetTabChain({cmdOFXComm[6], txtOFXComm[4], txtOFXComm[5], cmdOFXComm[7], cmdOFXComm[8], cmdOFXComm[9]});

    // The lambda copies i, so each button reports its own number after the loop has ended.
    for (int i = 1; i <= 9; ++i)
        connect(cmdOFXComm[i], &QPushButton::clicked, this, [this, i] { OnButton(i); });
    // The two date labels are watched as well as the boxes, since a click on them opens the
    // calendar.
    for (QWidget* w : std::initializer_list<QWidget*>{txtOFXComm[1], txtOFXComm[2], txtOFXComm3, txtOFXComm[4],
                                                      txtOFXComm[5], chkOFXComm[1], chkOFXComm[2],
                                                      lblOFXComm[4], lblOFXComm[5]})
        w->installEventFilter(this);
    std::vector<QWidget*> feedback;
    for (int i = 1; i <= 9; ++i)
        feedback.push_back(cmdOFXComm[i]);
    feedback.push_back(chkOFXComm[1]);
    feedback.push_back(chkOFXComm[2]);
    InstallFocusFeedback(this, feedback);
    SetDesignSize(this, 7500, 6600);
}

// Order matters here: the boxes must be filled before the last line validates them to choose the
// view. The account number is kept in m_brokerAcctNo because saving later needs the same settings
// section that was loaded.
void frmOFXComm::Load() {
    LoadFormPosition(kSection, this, false, true);
    ClearOFXProgress();
    SetOFXProgressSink([this](const QString& line) { ShowProgressLine(line); });

    const auto& hooks = TrnEngineHooks();
    // Without the hook the broker name is empty and loading goes on with that.
    const QString brokerName = hooks.fileWindowBroker ? hooks.fileWindowBroker() : QString();
    m_brokerAcctNo = GetBrokerAcctNo();
    SignonForm form;
    LoadSignonSettings(form, m_memory, brokerName, m_brokerAcctNo);
    BoxesFromForm(form);

    // Changing the sign-on needs only the user's right; changing the password also needs a broker
    // that allows it. RetrieveOFX later passes on the state of button 4 as PwdChangeEnabled.
    const bool mayChange = !NoPermission(CurUserChangeCol(), ProgramRightId());
    cmdOFXComm[4]->setEnabled(AllowsOFXPwdChange(brokerName) && mayChange);
    cmdOFXComm[6]->setEnabled(mayChange);
    // The data view opens only when user name, password and account number are all filled. A
    // password that was not remembered therefore leads to the setup view, and no message is shown
    // for it.
    ToggleSignonFrames(ValidateSignonFields(false));
}

void frmOFXComm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Initial focus is set on the first showing only, so hiding and showing the window again does
    // not move the user's place. Unload resets the flag.
    if (m_activated) return;
    SetFocusFirstEmpty();
    m_activated = true;
}

// Checks the boxes in the order they are filled in. With nothing empty, Retrieve gets the focus if
// the data view is up; in the setup view the focus is left alone. isVisibleTo asks about the
// frame's own state, so the answer does not depend on the dialog already being on screen.
void frmOFXComm::SetFocusFirstEmpty() {
    if (txtOFXComm[1]->text().isEmpty())
        txtOFXComm[1]->setFocus();
    else if (txtOFXComm[2]->text().isEmpty())
        txtOFXComm[2]->setFocus();
    else if (txtOFXComm3->toPlainText().isEmpty())
        txtOFXComm3->setFocus();
    else if (fraSignonData->isVisibleTo(this))
        cmdOFXComm[7]->setFocus();
}

// OK after a retrieval, Cancel, Close and the title bar all end here, and m_unloaded keeps the
// saving from running twice.
void frmOFXComm::done(int result) {
    if (!m_unloaded) Unload();
    QDialog::done(result);
}

// Stores the window position and the dates only. User name, password and account ids are written
// by AcceptSignonSetup, so edits to them that end in Cancel are not stored.
void frmOFXComm::Unload() {
    m_unloaded = true;
    const SettingsBoxScope box; // one box for every key another copy changed meanwhile
    SaveFormPosition(kSection, this);
    SaveSignonDates(FormFromBoxes(), m_memory);
    SetOFXProgressSink(nullptr);
    m_activated = false;
}

// The form uses CR LF between ids, which is what SplitAcctIds splits at, while the text box gives
// a bare LF: "111\n222" becomes "111\r\n222". BoxesFromForm does the reverse, and the two must
// stay in step.
SignonForm frmOFXComm::FormFromBoxes() const {
    SignonForm form;
    form.Caption = windowTitle();
    form.BrokerLabel = lblBroker->text();
    form.UserName = txtOFXComm[1]->text();
    form.Password = txtOFXComm[2]->text();
    form.AcctNumbers = txtOFXComm3->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    form.DateFrom = txtOFXComm[4]->text();
    form.DateTo = txtOFXComm[5]->text();
    form.RememberUserName = chkOFXComm[1]->isChecked();
    form.RememberPassword = chkOFXComm[2]->isChecked();
    // Either date box would do, as BoxesFromForm enables or disables both together.
    form.DatesEnabled = txtOFXComm[4]->isEnabled();
    return form;
}

void frmOFXComm::BoxesFromForm(const SignonForm& form) {
    lblBroker->setText(form.BrokerLabel);
    txtOFXComm[1]->setText(form.UserName);
    txtOFXComm[2]->setText(form.Password);
    // A copy is taken because replace changes the string in place and the form is const.
    QString ids = form.AcctNumbers;
    txtOFXComm3->setPlainText(ids.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    txtOFXComm[4]->setText(form.DateFrom);
    txtOFXComm[5]->setText(form.DateTo);
    chkOFXComm[1]->setChecked(form.RememberUserName);
    chkOFXComm[2]->setChecked(form.RememberPassword);
    for (int i : {4, 5}) {
        if (form.DatesEnabled)
            EnableTxt(txtOFXComm[i]);
        else
            DisableTxt(txtOFXComm[i]);
        lblOFXComm[i]->setEnabled(form.DatesEnabled);
    }
}

// The title set here is more than decoration: Help uses it as its topic, and it goes into the
// caption of saved and retrieved forms.
void frmOFXComm::ToggleSignonFrames(bool showData) {
    fraSignonData->setVisible(showData);
    fraSignonSetup->setVisible(!showData);
    if (!showData) {
        setWindowTitle(QStringLiteral("Signon Setup"));
        return;
    }
    setWindowTitle(QStringLiteral("Signon Data"));
    // The summary labels are copies and do not follow the boxes, so they are refreshed each time
    // the data view is shown. The password appears as one star per character: four characters give
    // "****".
    lblSignon[1]->setText(txtOFXComm[1]->text());
    lblSignon[2]->setText(QString(txtOFXComm[2]->text().size(), QLatin1Char('*')));
    lblSignon[3]->setText(txtOFXComm3->toPlainText());
}

bool frmOFXComm::ValidateSignonFields(bool showMessages) {
    // The number reported for the blank box matches the text box index: 1 user name, 2 password, 3
    // account ids. Focus moves only when messages are on, so the silent check in Load leaves it
    // alone.
    int blank = 0;
    const bool ok = mv::ValidateSignonFields(FormFromBoxes(), showMessages, &blank);
    if (!ok && showMessages) {
        if (blank == 3)
            txtOFXComm3->setFocus();
        else if (blank > 0)
            txtOFXComm[blank]->setFocus();
    }
    return ok;
}

// Saving comes before the check, so what was entered is stored even when a blank box then keeps
// the setup view open.
void frmOFXComm::AcceptSignonSetup() {
    SaveSignonSettings(FormFromBoxes(), m_memory, lblBroker->text(), m_brokerAcctNo);
    if (!ValidateSignonFields(true)) return;
    ToggleSignonFrames(true);
    // The date boxes are disabled for brokers without a date range; the focus then goes straight
    // to Retrieve.
    if (txtOFXComm[4]->isEnabled())
        txtOFXComm[4]->setFocus();
    else
        cmdOFXComm[7]->setFocus();
}

void frmOFXComm::OnButton(int index) {
    switch (index) {
    case 1:
        AcceptSignonSetup();
        break;
    // Cancel of the setup view and Close of the data view both end the whole window; Cancel does
    // not return to the data view.
    case 2:
    case 8:
        reject();
        break;
    case 3:
    case 9:
        Help();
        break;
    case 4:
        ShowChangePassword();
        break;
    case 5:
        ListOFXAcctNumbers();
        break;
    case 6:
        ToggleSignonFrames(false);
        txtOFXComm[1]->setFocus();
        break;
    case 7:
        RetrieveOFX();
        break;
    default:
        break;
    }
}

void frmOFXComm::Help() {
    CallHelp(windowTitle());
}

QString frmOFXComm::PathfromFileName(const QString& path) const {
    return mv::PathfromFileName(path);
}

QString frmOFXComm::AskOFXSaveFile(const QString& proposed) {
    // The request log goes to the current folder of the exchange: keep it as it was.
    const QString current = QDir::currentPath();
    QString name = proposed;
    // Replaces the last four characters, taken to be a dot and a three-letter extension:
    // "acct.txt" becomes "acct.ofx". Names of four characters or fewer stay as they are. The new
    // name is also put into the shared download record before the user has answered the dialog.
    if (name.size() > 4) {
        name = name.left(name.size() - 4) + ".ofx";
        LastOFXDownload().FileName = name;
    }
    desk::FileDialogRequest request;
    request.title = QStringLiteral("Download Statement to OFX File");
    request.filter = QStringLiteral("OFX Files (*.ofx)|*.ofx|All Files (*.*)|*.*");
    request.initialDir = PathfromFileName(name);
    request.fileName = name;
    request.defaultExt = QStringLiteral("ofx");
    // A Help button, and a chosen file is replaced without a question.
    request.helpContext = 90103;
    request.confirmOverwrite = false;
    const std::optional<desk::FileDialogAnswer> answer = desk::CurrentChooser().ChooseSaveFile(request);
    // Restored whether a file was chosen or not. A cancelled dialog is reported to the caller as
    // an empty path.
    QDir::setCurrent(current);
    return answer ? answer->path : QString();
}

// The line passed in is not used: the box is refilled with the whole progress text each time, then
// scrolled to the bottom so that the newest line can be seen.
void frmOFXComm::ShowProgressLine(const QString& /*line*/) {
    QString text = OFXProgressText();
    txtOutput->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    txtOutput->verticalScrollBar()->setValue(txtOutput->verticalScrollBar()->maximum());
}

// Collects the input, lets RetrieveOFXStatement do the exchange and then acts on its result. The
// checks run from input errors to success, and the early returns keep the window open with the
// focus where the user has to correct something.
void frmOFXComm::RetrieveOFX() {
    OFXRetrieveInput in;
    in.BrokerName = lblBroker->text();
    in.BrokerId = SelectedBrokerId();
    const SignonForm form = FormFromBoxes();
    in.UserName = form.UserName;
    in.Password = form.Password;
    in.AcctNumbers = form.AcctNumbers;
    in.DateFrom = form.DateFrom;
    in.DateTo = form.DateTo;
    in.PwdChangeEnabled = cmdOFXComm[4]->isEnabled();
    in.Caption = windowTitle();

    QPushButton* retrieve = cmdOFXComm[7];
    // Handed to the exchange as a callback, so the file is asked for at the moment the exchange
    // decides. Retrieve is disabled only once a file is chosen, and repaint shows that at once
    // instead of waiting for the event loop.
    auto choose = [this, retrieve](const QString& proposed) {
        const QString file = AskOFXSaveFile(proposed);
        if (!file.isEmpty()) {
            // Nothing can be pressed twice while the exchange runs.
            retrieve->setEnabled(false);
            repaint();
        }
        return file;
    };
    const OFXRetrieveResult r = RetrieveOFXStatement(HttpClient1(), in, choose);
    // Done for every outcome, before any of the returns below, so the button cannot stay disabled.
    retrieve->setEnabled(true);

    // User name, password and account ids can only be edited in the setup view, so that view has
    // to be shown before one of its boxes can take the focus.
    if (r.BlankBox > 0) {
        ToggleSignonFrames(false);
        if (r.BlankBox == 3)
            txtOFXComm3->setFocus();
        else
            txtOFXComm[r.BlankBox]->setFocus();
        return;
    }
    if (!r.InvalidField.isEmpty()) {
        // "Date From" selects box 4; any other field name is taken as the end date, box 5.
        txtOFXComm[r.InvalidField == QLatin1String("Date From") ? 4 : 5]->setFocus();
        return;
    }
    // Only a statement that was written whole reaches the file-selection window.
    if (!r.FileName.isEmpty()) {
        if (const auto& hand = TrnEngineHooks().setFileWindowFile) hand(r.FileName);
    }
    // This comes before the test of Good, so a requested password change keeps the window open
    // even after a good retrieval.
    if (r.ChangePassword) {
        ShowChangePassword();
        return;
    }
    if (r.Good) accept();
}

void frmOFXComm::ListOFXAcctNumbers() {
    QPushButton* list = cmdOFXComm[5];
    // Disabled for the length of the request, so that a second one cannot be started from the
    // button.
    list->setEnabled(false);
    const OFXAcctListResult r = mv::ListOFXAcctNumbers(HttpClient1(), lblBroker->text(), txtOFXComm[1]->text(),
                                                       txtOFXComm[2]->text(), windowTitle());
    list->setEnabled(true);
    if (!r.EmptyField.isEmpty()) {
        txtOFXComm[r.EmptyField == QLatin1String("User Name") ? 1 : 2]->setFocus();
        return;
    }
    if (!r.Ok) return;
    // Item 0 is a heading, and the ids are taken from index 1 on, so item numbers equal id
    // indexes. With three entries in Ids, the list holds the heading and Ids[1] and Ids[2], and
    // order is 0, 1, 2.
    QStringList items{QStringLiteral("Select Account Number")};
    std::vector<long> order{0};
    for (std::size_t i = 1; i < r.Ids.size(); ++i) {
        items << r.Ids[i];
        order.push_back(long(i));
    }
    short width = 30;
    short topRow = 5;
    short bottomRow = 0;
    const short chosen = ShowListBox(items, order, long(r.Ids.size()) - 1, 1, width, topRow, 40, bottomRow);
    // A result of 0 or one outside the list leaves the box unchanged. A valid choice replaces the
    // whole text, including several ids typed before.
    if (chosen >= 1 && chosen < items.size()) txtOFXComm3->setPlainText(items[int(order[chosen])]);
}

// Reached from the button and from a retrieval that asks for a new password, so either view may be
// showing. A user name is required, because the change is sent for the name in the box.
void frmOFXComm::ShowChangePassword() {
    if (txtOFXComm[1]->text().isEmpty()) {
        vb::MsgBox(QStringLiteral("Must enter User Name before changing password."), vb::vbOKOnly, ProgramTitle());
        if (!fraSignonSetup->isVisibleTo(this)) ToggleSignonFrames(false);
        txtOFXComm[1]->setFocus();
        return;
    }
    frmOFXChgPW change(HttpClient1(), this);
    // Both labels must be set before exec, since the password window reads the broker and user
    // name back from them when it sends the change.
    change.lblUserName[1]->setText(txtOFXComm[1]->text());
    change.lblBrokerid[1]->setText(lblBroker->text());
    change.exec();
    // The window's constructor cleared this flag, so true here means that the password was changed
    // during this exec. The old password is then useless and is removed from the box; the user has
    // to type the new one.
    if (!GetPwdChanged()) return;
    txtOFXComm[2]->clear();
    // The emptied password box is typed into in the setup frame; the data frame would still
    // show the old password's stars.
    if (!fraSignonSetup->isVisibleTo(this)) ToggleSignonFrames(false);
    txtOFXComm[2]->setFocus();
}

// Returns null for anything but the five text boxes. The focus handling relies on this to skip
// other watched widgets, such as the date labels.
QLabel* frmOFXComm::LabelOf(QWidget* box) const {
    if (box == txtOFXComm[1]) return lblOFXComm[1];
    if (box == txtOFXComm[2]) return lblOFXComm[2];
    if (box == txtOFXComm3) return lblOFXComm[3];
    if (box == txtOFXComm[4]) return lblOFXComm[4];
    if (box == txtOFXComm[5]) return lblOFXComm[5];
    return nullptr;
}

// The date boxes lie outside the group box of the setup view, so they have no frame caption to
// highlight.
QGroupBox* frmOFXComm::FrameOf(QWidget* box) const {
    if (box == txtOFXComm[4] || box == txtOFXComm[5]) return nullptr;
    return fraUser;
}

// Gives the watched boxes, check boxes and date labels their shared behaviour. Returning true ends
// the event here; a break passes it on, so focus events still reach the widget after the captions
// have changed.
bool frmOFXComm::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == lblOFXComm[4] || watched == lblOFXComm[5]) {
            QLineEdit* box = txtOFXComm[watched == lblOFXComm[4] ? 4 : 5];
            if (box->isEnabled()) CalendarForTextBox(box);
            // The click is consumed even when the date box is disabled, but the calendar opens
            // only for an enabled one.
            return true;
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const bool in = event->type() == QEvent::FocusIn;
        // Check boxes have no separate label, so only the caption of their group box turns bold.
        if (watched == chkOFXComm[1] || watched == chkOFXComm[2]) {
            SetCaptionBold(fraUser, in);
            break;
        }
        if (QLabel* label = LabelOf(widget)) {
            SetCaptionBold(label, in);
            SetCaptionBold(FrameOf(widget), in);
            if (in) {
                if (auto* line = qobject_cast<QLineEdit*>(widget)) line->selectAll();
                if (widget == txtOFXComm3) txtOFXComm3->selectAll();
            }
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1) {
            Help();
            return true;
        }
        const bool alt = key->modifiers() & Qt::AltModifier;
        if (watched == txtOFXComm[1] && key->key() == Qt::Key_Down) {
            chkOFXComm[1]->setFocus();
            return true;
        }
        // Up and Down follow the order user name, its check box, password, its check box. Up from
        // the password therefore goes to the user name's check box, not to the user name.
        if (watched == txtOFXComm[2]) {
            if (key->key() == Qt::Key_Down) {
                chkOFXComm[2]->setFocus();
                return true;
            }
            if (key->key() == Qt::Key_Up) {
                chkOFXComm[1]->setFocus();
                return true;
            }
        }
        if (watched == txtOFXComm[4] || watched == txtOFXComm[5]) {
            const bool from = watched == txtOFXComm[4];
            QLineEdit* box = txtOFXComm[from ? 4 : 5];
            // Down goes from the start date to the end date and from there to Retrieve. With Alt
            // held, the calendar also opens, for the box the key was pressed in, although the
            // focus has already moved on.
            if (key->key() == Qt::Key_Down) {
                (from ? static_cast<QWidget*>(txtOFXComm[5]) : cmdOFXComm[7])->setFocus();
                if (alt) CalendarForTextBox(box);
                return true;
            }
            if (key->key() == Qt::Key_Up) {
                if (from) {
                    // Change Sign On is disabled for users without the right to change; the focus
                    // then goes round to the Help button.
                    if (!SetFocusIfEnabled(cmdOFXComm[6])) cmdOFXComm[9]->setFocus();
                } else {
                    txtOFXComm[4]->setFocus();
                }
                return true;
            }
            const QString text = key->text();
            // Only single characters typed without Ctrl or Alt go to the date handling, so
            // shortcuts such as Ctrl+C still reach the box. A zero in ascii after the call means
            // the key is used up and must not be typed as well.
            if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                int ascii = text.at(0).unicode();
                DateKeyPress(ascii, box);
                if (ascii == 0) return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmOFXComm::keyPressEvent(QKeyEvent* event) {
    // Stopping Enter here keeps QDialog from pressing a button for it. Other keys go on to
    // QDialog, so Escape still closes the window through reject.
    if (TakeHelpOrEnterKey(event, [this] { Help(); })) return;
    QDialog::keyPressEvent(event);
}

} // namespace mv
