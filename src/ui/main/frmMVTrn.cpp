#include "ui/main/frmMVTrn.h"

#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/ini_settings.h"
#include "shell/program_end.h"
#include "shell/strings.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace mv {

namespace {
const QString kSection = QStringLiteral("Maravel");

frmMVTrn::ExitHandler& Exit() {
    static frmMVTrn::ExitHandler handler;
    return handler;
}

QAction* Item(QMenu* menu, const QString& name, const QString& caption, bool checkable = false) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(checkable);
    return a;
}
} // namespace

void frmMVTrn::SetExitHandler(ExitHandler handler) {
    Exit() = std::move(handler);
}

frmMVTrn::frmMVTrn(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMVTrn");
    setWindowTitle(ProgramTitle());
    resize(800, 560);

    mnuFile = menuBar()->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    mnuFileClose = Item(mnuFile, "mnuFileClose", "&Close");
    mnuFileClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(mnuFileClose, &QAction::triggered, this, &QWidget::close);

    mnuoptions = menuBar()->addMenu("&Options");
    mnuoptions->setObjectName("mnuoptions");
    mnuShowToolbar = Item(mnuoptions, "mnuShowToolBar", "Show Tool &Bar", true);
    mnuToolBarCustomize = Item(mnuoptions, "mnuToolBarCustomize", "Customi&ze Tool Bar...");
    mnuToolBarReset = Item(mnuoptions, "mnuToolBarReset", "R&eset Tool Bar");
    mnuShowStatusBar = Item(mnuoptions, "mnuShowStatusBar", "Sho&w Status Bar", true);
    mnuSoftwareUpdateReminder =
        Item(mnuoptions, "mnuSoftwareUpdateReminder", "Software &Update Reminder", true);
    mnuSoftwareUpdateReminder->setChecked(true);

    Help = menuBar()->addMenu("&Help");
    Help->setObjectName("Help");
    const char* helpCaptions[] = {"&Contents", "&Procedures", "&Troubleshooting", "&Search for Help on...",
                                  "&Index..."};
    for (int i = 1; i <= 5; ++i) {
        mnuHelp[i] = Item(Help, QString("mnuHelp_%1").arg(i), helpCaptions[i - 1]);
        QAction* item = mnuHelp[i];
        connect(item, &QAction::triggered, this, [item] { CallHelp(MenuCaptionText(item)); });
    }
    mnuHelp[2]->setVisible(false);
    mnuHelpQMIontheWeb = Item(Help, "mnuHelpQMIontheWeb", "QMI on the &Web...");
    mnuHelpUpdateSoftware = Item(Help, "mnuHelpUpdateSoftware", "Software &Update...");
    mnuHelpSendEmail = Item(Help, "mnuHelpSendEmail", "Send &E-mail to QMI...");
    mnuHelpAbout = Item(Help, "mnuHelpAbout", "&About...");

    tbrToolbar = addToolBar("Tool Bar");
    tbrToolbar->setObjectName("tbrToolbar");
    statusBar()->setObjectName("sbrStatus");
}

frmMVTrn::~frmMVTrn() = default;

void frmMVTrn::Load() {
    setWindowTitle(ProgramTitle());
    LoadFormPosition(kSection, this, false, true);
    mnuSoftwareUpdateReminder->setChecked(ReadQMWinIniBool(kSection, "SoftwareUpdateReminder", true));
    mnuHelpAbout->setText("&About " + ProgramTitle() + "...");
    const bool statusShown = LoadStatusBarSetting(kSection, "1");
    mnuShowStatusBar->setChecked(statusShown);
    statusBar()->setVisible(statusShown);
}

void frmMVTrn::showEvent(QShowEvent* event) {
    // Shown again after it was unloaded (a start-up that reuses the window): it lives again,
    // so its next close unloads it once more.
    m_unloading = false;
    if (!m_loaded) {
        m_loaded = true;
        Load();
    }
    QMainWindow::showEvent(event);
}

void frmMVTrn::FocusReviewGridIfFilled() {}

void frmMVTrn::ShowWindowHelp() {
    CallHelp(windowTitle());
}

void frmMVTrn::closeEvent(QCloseEvent* event) {
    if (m_unloading) {
        event->accept();
        return;
    }
    m_unloading = true;
    CloseHelp();
    SaveFormPosition(kSection, this);
    SaveStatusBarSetting(kSection, mnuShowStatusBar->isChecked());
    UnloadAllForms(this);
    event->accept();
    if (Exit())
        Exit()();
    else
        ExitProgram();
}

} // namespace mv
