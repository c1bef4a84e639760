// The file selection window on the demo entity (its broker, statement date and dated file),
// and the main window with its toolbar and status bar.
#include "gallery.h"
#include "gallery_main_window.h"

#include "engine/rows/trn_engine.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/toolbar_model.h"

#include <QApplication>

namespace {

using gallery::MainWindow;

} // namespace

GALLERY_SHOT(frmMVPrices, "frmMVPrices") {
    mv::SetBrokerAcctNo(QStringLiteral("DEMO-1001"));
    auto* w = new mv::frmMVPrices;
    w->resize(440, 520);
    return w;
}

GALLERY_SHOT(frmMVTrnToolbar, "frmMVTrn-toolbar") {
    // The main window with its toolbar and status bar (the loaded statement is frmMVTrn-loaded).
    mv::frmMVTrn* w = MainWindow();
    if (!w) return nullptr;
    w->setProperty("galleryKeep", true);
    w->resize(1100, 720);
    w->show();
    return w;
}

// Every button the main window offers, on its toolbar at once: each has a picture.
GALLERY_SHOT(frmMVTrnToolbarAll, "frmMVTrn-toolbar-all") {
    mv::frmMVTrn* w = MainWindow();
    if (!w) return nullptr;
    w->setProperty("galleryKeep", true);
    w->Toolbar->ApplyButtonList(mv::JoinTBList(w->Toolbar->TBKeys), true, true);
    w->resize(2300, 300);
    w->show();
    return w;
}

// The same for the file window's toolbar.
GALLERY_SHOT(frmMVPricesToolbarAll, "frmMVPrices-toolbar-all") {
    mv::SetBrokerAcctNo(QStringLiteral("DEMO-1001"));
    auto* w = new mv::frmMVPrices;
    w->resize(760, 520);
    // The window builds its toolbar when it is first shown.
    w->show();
    w->Toolbar->ApplyButtonList(mv::JoinTBList(w->Toolbar->TBKeys), true, true);
    w->setMinimumWidth(760);
    w->resize(760, 520);
    return w;
}
