// The file selection window on the demo entity (its broker, statement date and dated file),
// and the main window with its toolbar and status bar.
#include "gallery.h"
#include "gallery_main_window.h"

#include "engine/trn_engine.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"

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
