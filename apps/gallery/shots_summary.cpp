// The Transaction Summary and the Positions window on a real brokerage statement opened
// through the main window's File > Open (the file window's choice stands in for the user).
#include "gallery.h"
#include "gallery_main_window.h"

#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "review/frmMVPositions.h"
#include "review/frmMVSum.h"
#include "review/trn_summary.h"
#include "ui/main/frmMVTrn.h"

#include <QAction>
#include <QApplication>
#include <QFile>

namespace {

using gallery::MainWindow;

// Opens the statement once for both shots; the summary after the load is left for the shot.
bool OpenStatement(const gallery::Context& ctx) {
    static bool opened = false;
    if (opened) return true;
    mv::frmMVTrn* w = MainWindow();
    if (!w) return false;
    w->setProperty("galleryKeep", true);
    const QString statement = ctx.demoDir + QStringLiteral("/fidelity.ofx");
    QFile::remove(statement);
    QFile::copy(ctx.sourceDir + QStringLiteral("/tests/fixtures/ofx/fidelity.ofx"), statement);
    opened = gallery::OpenStatementInMainWindow(w, statement, QStringLiteral("1234567890"));
    return opened;
}

} // namespace

GALLERY_SHOT(frmMVSum, "frmMVSum") {
    if (!OpenStatement(ctx)) return nullptr;
    if (!mv::FillTrnSummary(mv::TrnCodeStats(), mv::GetTrnCell(mv::ColRawBroker, 1), mv::TrnSummaryDateRange()))
        return nullptr;
    mv::frmMVSum* w = mv::SummaryForm(); // its own first size, as a new user sees it
    return w;
}

GALLERY_SHOT(frmMVPositions, "frmMVPositions") {
    if (!OpenStatement(ctx)) return nullptr;
    mv::ShowPositions();
    mv::frmMVPositions* w = mv::PositionsFormIfLoaded();
    if (w) w->resize(1000, 360);
    return w;
}
