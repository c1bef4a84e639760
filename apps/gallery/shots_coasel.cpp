// The Chart of Accounts Selection window on a household chart made for the gallery (the demo
// entity has no chart of its own): five classes, their groups and categories, a dozen accounts.
#include "gallery.h"
#include "gallery_chart.h"

#include "accounts/chartwin/chart_data.h"
#include "accounts/chartwin/coasel.h"
#include "accounts/chartwin/frmCOASel.h"
#include "data/accounts/account_index.h"
#include "platform/grid/spread_grid.h"
#include "shell/globals.h"

#include <QAction>
#include <QTreeWidgetItem>

GALLERY_SHOT(frmCOASel, "frmCOASel") {
    mv::ActIdxList = {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    mv::SetChartLoader(gallery::GalleryChart);
    mv::COASel() = mv::COASelState{};
    mv::LetCOASelSingle(false);
    auto* w = new mv::frmCOASel();
    mv::SetChartLoader(nullptr);
    w->resize(1100, 640);
    if (QTreeWidgetItem* node = w->tvwCOA->NodeByKey(QStringLiteral("C_ 13"))) {
        w->tvwCOA->setCurrentItem(node);
        w->ToggleNodeSelection(node);
    }
    w->grdShowData();
    w->ShowNodeStatus();
    return w;
}

GALLERY_SHOT(frmCOASel_folders, "frmCOASel-folders") {
    mv::ActIdxList = {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    mv::SetChartLoader(gallery::GalleryChart);
    mv::COASel() = mv::COASelState{};
    mv::LetCOASelSingle(true);
    auto* w = new mv::frmCOASel();
    mv::SetChartLoader(nullptr);
    w->resize(1100, 640);
    if (QTreeWidgetItem* node = w->tvwCOA->NodeByKey(QStringLiteral("F_ 1"))) w->tvwCOA->setCurrentItem(node);
    w->mnuViewAccounts[3]->trigger();
    w->ShowNodeStatus();
    return w;
}
