// The Chart of Accounts window while an account is dragged: the category under the pointer
// highlighted as the drop place.
#include "gallery.h"
#include "gallery_chart.h"

#include "accounts/chartwin/chart_data.h"
#include "accounts/chartwin/frmCOA.h"
#include "data/accounts/account_index.h"
#include "shell/globals.h"

#include <QTreeWidgetItem>

GALLERY_SHOT(frmCOA_drag, "frmCOA-drag") {
    mv::ActIdxList = {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    mv::SetChartLoader(gallery::GalleryChart);
    auto* w = new mv::frmCOA();
    mv::SetChartLoader(nullptr);
    w->resize(1100, 640);
    if (QTreeWidgetItem* node = w->tvwCOA->NodeByKey(QStringLiteral("A_IBM Stock"))) {
        w->tvwCOA->setCurrentItem(node);
        w->SetCmdEnabled();
    }
    w->grdShowData();
    w->ShowNodeStatus();
    w->show();
    // The pointer over the Cash and Bank category.
    for (int i = 1; i <= w->tvwCOA->NodeCount(); ++i) {
        QTreeWidgetItem* node = w->tvwCOA->Node(i);
        if (node->text(0) == QLatin1String("Cash and Bank"))
            w->TreeDragOver(w->tvwCOA->visualItemRect(node).center());
    }
    return w;
}
