// The main transaction window, as the program's start-up made it: empty, then with a real
// statement opened through the engine's loader (File > Open with the file window's choice).
#include "gallery.h"
#include "gallery_main_window.h"

#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "ui/main/frmMVTrn.h"

#include <QAction>
#include <QApplication>
#include <QFile>

namespace {

using gallery::MainWindow;

} // namespace

GALLERY_SHOT(frmMVTrn, "frmMVTrn") {
    mv::frmMVTrn* w = MainWindow();
    if (!w) return nullptr;
    w->setProperty("galleryKeep", true);
    w->resize(1100, 720);
    return w;
}

GALLERY_SHOT(frmMVTrnLoaded, "frmMVTrn-loaded") {
    mv::frmMVTrn* w = MainWindow();
    if (!w) return nullptr;
    w->setProperty("galleryKeep", true);
    const QString statement = ctx.demoDir + QStringLiteral("/investment_medium.ofx");
    // The statement in US dollars, the books' own: one in another currency is refused whole.
    QFile in(ctx.sourceDir + QStringLiteral("/tests/fixtures/ofx/investment_medium.ofx"));
    QFile out(statement);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
    const QByteArray text = in.readAll().replace("<CURDEF>CAD", "<CURDEF>USD");
    if (out.write(text) != text.size()) return nullptr;
    out.close();
    // Stands for the file window's choice until that window is shown here.
    mv::TrnReaderHooks().showFileWindow = [statement] {
        int failed = 0;
        mv::SetTrnFileName(statement, failed);
        mv::SetBrokerId(QStringLiteral("OFX"));
        mv::SetBrokerAcctNo(QStringLiteral("ABC123"));
    };
    w->resize(1100, 720);
    w->show();
    w->mnuFileOpen->setEnabled(true); // the window found no file window at its load
    w->mnuFileOpen->trigger();
    return w;
}

GALLERY_SHOT(frmMVTrnDefaultSize, "frmMVTrn-default-size") {
    // The window at the size it first opens with (no stored position): both grids show rows.
    mv::frmMVTrn* w = MainWindow();
    if (!w) return nullptr;
    w->setProperty("galleryKeep", true);
    w->resize(900, 640);
    w->show();
    return w;
}
