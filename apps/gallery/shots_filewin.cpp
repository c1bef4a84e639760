// The file selection window on the demo entity (its broker, statement date and dated file),
// and the main window with its toolbar and status bar after a demo statement was loaded
// through that window.
#include "gallery.h"

#include "engine/reader_hooks.h"
#include "engine/trn_engine.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {

mv::frmMVTrn* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMVTrn")) return static_cast<mv::frmMVTrn*>(w);
    return nullptr;
}

} // namespace

GALLERY_SHOT(frmMVPrices, "frmMVPrices") {
    mv::SetBrokerAcctNo(QStringLiteral("DEMO-1001"));
    auto* w = new mv::frmMVPrices;
    w->resize(440, 520);
    return w;
}

GALLERY_SHOT(frmMVTrnToolbar, "frmMVTrn-toolbar") {
    mv::frmMVTrn* w = MainWindow();
    if (!w) return nullptr;
    w->setProperty("galleryKeep", true);
    // The file window as the user sees it: the demo statement of the day is loaded.
    mv::TrnReaderHooks().showFileWindow = [] {
        QTimer::singleShot(0, [] {
            if (mv::frmMVPrices* f = mv::frmMVPrices::Current()) f->cmdMVPrices[4]->click();
        });
        mv::ShowFileWindow();
    };
    w->resize(1100, 720);
    w->show();
    w->mnuFileOpen->setEnabled(true); // the window found no file window at its load
    w->mnuFileOpen->trigger();
    return w;
}
