// The main window's File > Print New Transactions as its print preview shows the first page:
// the header names the window's title (the statement's path whole) at the left and the date
// and page at the right.
#include "gallery.h"
#include "gallery_main_window.h"

#include "engine/rows/trn_grid.h"
#include "platform/desktop/printing.h"
#include "platform/grid/spread_grid.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/grid_printing.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <memory>

GALLERY_SHOT(frmMVTrnPrintPreview, "frmMVTrn-printpreview") {
    mv::frmMVTrn* w = gallery::MainWindow();
    if (!w) return nullptr;
    w->setProperty("galleryKeep", true);
    const QString folder = ctx.demoDir + QStringLiteral("/gallery-print");
    QDir().mkpath(folder);
    const QString statement = folder + QStringLiteral("/fx031526.ofx");
    QFile::remove(statement);
    QFile::copy(ctx.demoDir + QStringLiteral("/Downloads/fx031526.ofx"), statement);
    if (!gallery::OpenStatementInMainWindow(w, statement, QStringLiteral("DEMO-1001"))) return nullptr;
    static std::unique_ptr<QPrinter> printer;
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // As the program's own preview on a system without a printer: a PDF printer behind it.
    desk::SetPdfOutput(*printer, folder + QStringLiteral("/preview.pdf"));
    QPrintPreviewWidget* preview = nullptr;
    vb::SpreadGrid& grid = mv::ReviewGrid();
    grid.onPrint = [&preview](vb::SpreadGrid& g) {
        preview = new QPrintPreviewWidget(printer.get());
        QObject::connect(preview, &QPrintPreviewWidget::paintRequested,
                         [&g](QPrinter* p) { mv::PrintSpreadOn(g, *p); });
        return true;
    };
    QString frame = w->fraGrd->title();
    w->PrintGrid(grid, w->windowTitle() + QStringLiteral("  ") + frame.remove(QLatin1Char('&')));
    grid.onPrint = nullptr;
    if (!preview) return nullptr;
    preview->resize(1200, 900);
    preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    preview->updatePreview();
    return preview;
}
