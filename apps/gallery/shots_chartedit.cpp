// The Chart of Accounts window on the gallery's household chart: the tree beside the
// editable Account Properties grid, with an account selected.
#include "gallery.h"
#include "gallery_chart.h"

#include "accounts/chartwin/chart_data.h"
#include "accounts/chartwin/frmCOA.h"
#include "data/accounts/account_index.h"
#include "platform/grid/spread_grid.h"
#include "shell/globals.h"

#include <QAction>
#include <QTreeWidgetItem>

GALLERY_SHOT(frmCOA, "frmCOA") {
    // The first element is the count, the rest are the account numbers of the gallery's chart.
    mv::ActIdxList = {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    mv::SetChartLoader(gallery::GalleryChart);
    auto* w = new mv::frmCOA();
    // The loader is in place only while the window is constructed, so later windows do not get the
    // gallery's chart.
    mv::SetChartLoader(nullptr);
    w->resize(1100, 640);
    // Account nodes are keyed by name. If the key is missing, the shot is still made, without this
    // selection.
    if (QTreeWidgetItem* node = w->tvwCOA->NodeByKey(QStringLiteral("A_IBM Stock"))) {
        w->tvwCOA->setCurrentItem(node);
        w->SetCmdEnabled();
    }
    w->grdShowData();
    w->ShowNodeStatus();
    return w;
}

// Same steps as the shot above, but the key holds a number: 9 is the Expenses class, so a class is
// selected instead of an account.
GALLERY_SHOT(frmCOA_class, "frmCOA-class") {
    mv::ActIdxList = {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    mv::SetChartLoader(gallery::GalleryChart);
    auto* w = new mv::frmCOA();
    mv::SetChartLoader(nullptr);
    w->resize(1100, 640);
    if (QTreeWidgetItem* node = w->tvwCOA->NodeByKey(QStringLiteral("F_ 9"))) {
        w->tvwCOA->setCurrentItem(node);
        w->SetCmdEnabled();
    }
    // Runs after the selection, so the grid and the status are filled with the class already
    // current.
    w->grdShowData();
    w->ShowNodeStatus();
    return w;
}
