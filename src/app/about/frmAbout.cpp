/*
 * Shows the About window and runs its support buttons. ShowAbout, ShowAboutBox and ShowPriceAbout
 * build the window on the stack, give it picture, text and title, and block in exec. Clicks and
 * letter keys meet in RunButton, the keys by way of eventFilter and HandleKey, so a greyed button
 * is refused on both paths. Closing runs through done, which saves the window position under the
 * same section the constructor loaded it from.
 */
#include "app/about/frmAbout.h"

#include "app/about/about.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/ini_settings.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "shell/window_parts.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/forms_list.h"
#include "users/user_profiles.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

namespace {
const QString kSection = QStringLiteral("About Maravel Prices");
const QString kPriceAboutTitle = QStringLiteral("About Maravel Prices");
} // namespace

// Builds the buttons first, then the layout, then restores the position and greys what this
// machine or user can't use. The title set here is a placeholder that the Show functions replace.
frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    // A fixed dialog without the title bar's buttons: OK (or Esc) closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    SetFormBorderStyle(this, 3);
    SetFontBold(this);

    imaAbout = new QLabel(this);
    imaAbout->setObjectName(QStringLiteral("imaAbout"));
    imaAbout->setFixedSize(32, 32);
    imaAbout->installEventFilter(this);
    fraAbout = new QGroupBox(this);
    fraAbout->setObjectName(QStringLiteral("fraAbout"));
    lblAbout = new QLabel(fraAbout);
    lblAbout->setObjectName(QStringLiteral("lblAbout"));
    lblAbout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblAbout->setTextInteractionFlags(Qt::NoTextInteraction);
    lblAbout->setWordWrap(true);
    auto* inFrame = new QVBoxLayout(fraAbout);
    inFrame->addWidget(lblAbout);
    inFrame->addStretch(1);

    // Slot 0 is a filler, so that a button's index equals the number RunButton switches on.
    const char* const captions[] = {"",       "O&K",           "&System Info...",     "&Print", "&Help",
                                    "QMI on the &Web...", "&Email to QMI...", "Software &Update..."};
    NewCommandButtons(this, cmdAbout, QStringLiteral("cmdAbout"), captions, 1);
    auto* column = new QVBoxLayout;
    for (int i = 1; i <= 7; ++i) {
        cmdAbout[i]->installEventFilter(this);
        connect(cmdAbout[i], &QPushButton::clicked, this, [this, i] { RunButton(i); });
    }
    cmdAbout[1]->setDefault(true);
    // The order on screen differs from the index order: OK, Help, Print, System Info, Web, Update,
    // Email. Moving a button here changes nothing in RunButton.
    for (int i : {1, 4, 3, 2, 5, 7, 6})
        column->addWidget(cmdAbout[i]);
    column->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(imaAbout);
    left->addStretch(1);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addWidget(fraAbout, 1);
    main->addLayout(column);
    // The size is in twips and is divided into pixels; at 15 twips to a pixel it would be 565 by
    // 368.
    setMinimumSize(8475 / TwipsPerPixel, 5520 / TwipsPerPixel);
    InstallFocusFeedback(this, {cmdAbout[1], cmdAbout[2], cmdAbout[3], cmdAbout[4], cmdAbout[5], cmdAbout[6],
                                cmdAbout[7]});

    LoadFormPosition(kSection, this, false, true);
    m_msInfoPath = MsInfoPath();
    // An empty path means there is no System Info program to start, so the button is greyed and
    // RunButton never reaches case 2.
    if (m_msInfoPath.isEmpty())
        DisableCmd(cmdAbout[2]);
    else
        EnableCmd(cmdAbout[2]);
    ApplyAboutRights();
}

frmAbout::~frmAbout() = default;

void frmAbout::SetAboutText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A zero-width space after each slash gives the label a place to wrap a long path. The label's
    // text therefore differs from the text passed in and should not be read back as a path.
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    lblAbout->setText(shown);
}

// Only greys buttons and never enables one again, so it can be called repeatedly, as it is after
// each switch to test mode.
void frmAbout::ApplyAboutRights() {
    if (!MayUpdateSoftware()) DisableCmd(cmdAbout[7]);
    if (!MayEmailSupport()) DisableCmd(cmdAbout[6]);
}

void frmAbout::AboutHelp() {
    // The window title is what selects the help, so the caption set by the Show functions matters
    // here too.
    CallHelp(windowTitle());
}

// Greyed buttons are passed over and keep their caption as it is.
void frmAbout::AboutUnbold() {
    for (int i = 1; i <= 7; ++i)
        if (cmdAbout[i]->isEnabled()) SetCaptionBold(cmdAbout[i], false);
}

void frmAbout::RunButton(int index) {
    // A greyed button does nothing, also through its letter key.
    if (index < 1 || index > 7 || !cmdAbout[index]->isEnabled()) return;
    switch (index) {
    case 1:
        accept();
        return;
    case 2:
        RunProgram(m_msInfoPath, {}, 1, QStringLiteral("System Info"));
        break;
    case 3:
        PrintFormRetry(this);
        break;
    case 4:
        AboutHelp();
        break;
    case 5:
        HelpDeskOnWeb();
        break;
    case 6:
        EmailSupport();
        break;
    case 7: {
        // accept hides the box, but exec can't return until this handler does, so the frmAbout on
        // the caller's stack stays alive while the update window runs.
        accept();
        // The price program's file window is its main window: it stays open for the update.
        if (CurrentProgramKind() == ProgramKind::Prices) {
            SoftwareUpdateFromPrices();
            return;
        }
        // The file-selection window closes first; the update then runs for the main window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMVPrices") && w->isVisible()) w->close();
        SoftwareUpdateFromMain();
        return;
    }
    default:
        return;
    }
    // Reached after buttons 2 to 6, which leave the box open: OK gets the focus back. Cases 1 and
    // 7 return earlier because the box has closed.
    cmdAbout[1]->setFocus();
}

// Returns true when the key was used, also when it belongs to a greyed button. The button letters
// K, S, P, H, W, E and U are tried first; F and T are free of them, and a new caption must keep it
// so.
bool frmAbout::HandleKey(int key) {
    // A button's letter (after "&" in its caption) presses it.
    for (int i = 1; i <= 7; ++i)
        if (AccelLetterOf(cmdAbout[i]->text()).unicode() == key) {
            RunButton(i);
            return true;
        }
    switch (key) {
    case Qt::Key_F:
        ShowFormsList();
        return true;
    case Qt::Key_T:
        SetTestMode();
        ApplyAboutRights();
        return true;
    default:
        return false;
    }
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imaAbout && event->type() == QEvent::MouseButtonPress) {
        SetTestMode();
        ApplyAboutRights();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1) {
            AboutHelp();
            return true;
        }
        // Plain letters work only while a button has the focus. With Ctrl or Alt held the key is
        // left to Qt, so Alt+P still works as the caption's usual shortcut.
        for (int i = 1; i <= 7; ++i)
            if (watched == cmdAbout[i] && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                return HandleKey(key->key()) || QDialog::eventFilter(watched, event);
    }
    return QDialog::eventFilter(watched, event);
}

// Catches F1 when the focus is on a widget that eventFilter does not watch.
void frmAbout::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        AboutHelp();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// OK and Esc both end here, which makes it the one place to save the position. The flag keeps a
// second call from saving again, and the save comes before the base class hides the window.
void frmAbout::done(int result) {
    if (!m_unloaded) {
        m_unloaded = true;
        SaveFormPosition(kSection, this);
    }
    QDialog::done(result);
}

void ShowAbout() {
    QWidget* main = ProgramWindow("frmMVTrn");
    ShowAboutBox(QString(), main ? main->windowIcon() : QApplication::windowIcon());
}

void ShowAboutBox(const QString& valuationDate, const QIcon& picture) {
    frmAbout w(QApplication::activeWindow());
    // A null icon leaves the picture label empty, but a click on it still sets test mode.
    if (!picture.isNull()) w.imaAbout->setPixmap(picture.pixmap(32, 32));
    w.SetAboutText(BuildAboutText(valuationDate));
    w.setWindowTitle("About " + ProgramTitle());
    w.exec();
}

void ShowPriceAbout() {
    // The file window's picture (the price chart of price mode) stands in the box.
    QPixmap picture;
    if (QWidget* window = ProgramWindow("frmMVPrices"))
        if (auto* image = window->findChild<QLabel*>(QStringLiteral("imgMVPrices"))) picture = image->pixmap();
    frmAbout w(QApplication::activeWindow());
    // Scaling keeps the proportions: a 64 by 32 picture becomes 32 by 16.
    if (!picture.isNull()) w.imaAbout->setPixmap(picture.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    w.SetAboutText(BuildPriceAboutText(ValuationDateArg));
    w.setWindowTitle(kPriceAboutTitle);
    w.exec();
}

} // namespace mv
