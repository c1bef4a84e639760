// The Chart of Accounts window with a pop-up open: the Tax Code drop-down of the current grid
// row, the year list of a category row in the Folders view, and the tree's pop-up menu on an account.
#include "gallery.h"
#include "gallery_chart.h"

#include "accounts/chartwin/chart_data.h"
#include "accounts/chartwin/frmCOA.h"
#include "data/accounts/account_index.h"
#include "platform/grid/grid_views.h"
#include "platform/grid/spread_grid.h"
#include "shell/globals.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidgetItem>

namespace {

// The window on the gallery's chart, shown, with the Brokerage accounts in the grid and IBM
// Stock selected in the tree.
mv::frmCOA* BrokerageChart() {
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
    w->activateWindow();
    QApplication::processEvents();
    return w;
}

// Makes the grid cell (view row and column) current, opens its drop-down and returns the
// shot of the window with the list hanging below the cell; null (the window deleted) when the
// cell gives no drop-down.
QWidget* WithCellDropDown(mv::frmCOA* w, int row, int col) {
    vb::SpreadView* view = w->grdAcctView;
    const QModelIndex cell = view->model()->index(row, col);
    view->setFocus(Qt::MouseFocusReason);
    view->setCurrentIndex(cell);
    view->scrollTo(cell);
    QApplication::processEvents();
    view->StartEditing();
    QApplication::processEvents();
    auto* combo = qobject_cast<QComboBox*>(view->indexWidget(view->currentIndex()));
    if (!combo) {
        delete w;
        return nullptr;
    }
    combo->showPopup();
    QApplication::processEvents();
    // The offscreen screen is narrower than the window: the list is pushed back to the left of
    // its cell. On a desktop it hangs below the cell, as here.
    QWidget* list = combo->view()->window();
    list->move(combo->mapToGlobal(QPoint(0, combo->height())));
    return gallery::WithPopup(w, list);
}

} // namespace

GALLERY_SHOT(frmCOA_taxcode, "frmCOA-taxcode") {
    // IBM Stock's row (2) becomes current in Tax Code (column 6) and its drop-down opens.
    return WithCellDropDown(BrokerageChart(), 1, 5);
}

GALLERY_SHOT(frmCOA_popup, "frmCOA-popup") {
    mv::frmCOA* w = BrokerageChart();
    QTreeWidgetItem* node = w->tvwCOA->currentItem();
    if (!node) {
        delete w;
        return nullptr;
    }
    // A right click on the selected account opens the menu under the pointer.
    QWidget* viewport = w->tvwCOA->viewport();
    const QPoint at = w->tvwCOA->visualItemRect(node).center();
    QCursor::setPos(viewport->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QApplication::processEvents();
    return gallery::WithPopup(w, w->PopupTreeMenu());
}

GALLERY_SHOT(frmCOA_activefrom, "frmCOA-activefrom") {
    mv::frmCOA* w = BrokerageChart();
    // The entity's years as the Entity row lists them (the demo entity keeps none).
    w->YearChoiceList = QStringLiteral(" \t2024\t2025\t2026\t2027");
    // Wide enough for the category names beside the year.
    w->resize(1400, 640);
    QApplication::processEvents();
    // Folders view of Current Assets: its categories are the rows; Cash and Bank's Active From
    // (column 13) becomes the current cell and its year list opens.
    w->mnuViewAccounts[3]->trigger();
    if (QTreeWidgetItem* node = w->tvwCOA->NodeByKey(QStringLiteral("G_ 2"))) {
        w->tvwCOA->setCurrentItem(node);
        w->SetCmdEnabled();
        w->ShowNodeStatus();
    }
    w->grdShowData();
    return WithCellDropDown(w, 0, 12);
}
