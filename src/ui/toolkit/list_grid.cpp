/*
 * Gives list windows their common behaviour over a grid and its view: picking whole rows, tips,
 * find, export, printing and copying. The view counts rows and columns from the first unfixed cell
 * and the grid from its fixed ones, so the tip code adds FixedRows and FixedCols to cross from one
 * to the other. Export and printing run under the hourglass.
 */
#include "ui/toolkit/list_grid.h"

#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/hourglass.h"
#include "ui/toolkit/excel_export.h"
#include "ui/toolkit/find_grid.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QCursor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>

namespace mv {

namespace {
QString CellText(const vb::FlexGrid& grid, int row, int col, ListTipText text) {
    return text == ListTipText::Displayed ? grid.DisplayText(row, col) : grid.TextMatrix(row, col);
}
} // namespace

vb::FlexView* NewPickListView(vb::FlexGrid* grid, QWidget* parent, const QString& name, const QString& tip) {
    // The parent owns the view and deletes it.
    auto* view = new vb::FlexView(grid, parent);
    view->setObjectName(name);
    view->setToolTip(tip);
    SetPickOneRow(view);
    return view;
}

void SetPickOneRow(vb::FlexView* view) {
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A pick list shows its check marks; ticking one would show a state nothing stored.
    view->Model()->SetChecksLocked(true);
}

void InstallListScrollTip(vb::FlexView* view, vb::FlexGrid* grid, ListTipText text) {
    // On the value's change while the box is held: by then the view shows the new top row.
    QScrollBar* bar = view->verticalScrollBar();
    // The grid pointer is kept in the connection, so the grid must live as long as the view can
    // scroll. With the view as context, the connection ends when the view is destroyed.
    QObject::connect(bar, &QScrollBar::valueChanged, view, [view, bar, grid, text] {
        // Scrolling by wheel or keys also changes the value but shows no tip.
        if (!bar->isSliderDown()) return;
        const vb::FlexGrid& g = *grid;
        const int top = view->rowAt(0);
        if (top < 0) return;
        // The first sorted column the user sees; the first shown column when none is sorted.
        int col = g.FixedCols();
        for (int c = g.FixedCols(); c < g.Cols(); ++c)
            if (g.ColSort(c) != vb::flexSortNone) {
                col = c;
                break;
            }
        // With one fixed row, view row 4 is grid row 5.
        QToolTip::showText(QCursor::pos(), CellText(g, top + g.FixedRows(), col, text), view);
    });
}

QString ListGridTip(const vb::FlexView* view, const vb::FlexGrid& g, const QObject* watched,
                    const QPoint& pos, ListTipText text) {
    // With only fixed rows there is nothing to sort or read, so even the header gives no tip.
    if (g.Rows() <= g.FixedRows()) return QString();
    if (watched == view->horizontalHeader()->viewport())
        return QStringLiteral("Click headers to sort columns.");
    if (watched != view->viewport()) return QString();
    // pos must be in the coordinates of the watched viewport, as a help event delivers it.
    const QModelIndex index = view->indexAt(pos);
    if (!index.isValid()) return QString();
    const int row = index.row() + g.FixedRows(), col = index.column() + g.FixedCols();
    const QString cell = CellText(g, row, col, text);
    // The width the column has on screen: the user may have dragged it narrower or wider.
    return g.TextWidthTwips(cell) > view->columnWidth(index.column()) * vb::TwipsPerPixel ? cell : QString();
}

bool ShowListGridTip(vb::FlexView* view, const vb::FlexGrid& grid, const QObject* watched,
                     const QHelpEvent* help, ListTipText text) {
    // Returning false leaves the event to the caller; the two viewports are the only widgets
    // handled here.
    if (watched != view->viewport() && watched != view->horizontalHeader()->viewport()) return false;
    const QString tip = ListGridTip(view, grid, watched, help->pos(), text);
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, view);
    return true;
}

void FindInFlexList(vb::FlexGrid& grid, FlexSearchState& state, bool next) {
    // Find Next goes on from the state of the last search without setting its range again; with an
    // empty text it takes the same path as Find.
    if (next && !state.text.isEmpty()) {
        FindNextInFlex(grid, state, true);
    } else {
        FindFlexRange(grid, state);
        FindInFlex(grid, state, QStringLiteral("Find"), true);
    }
}

void ExportFlexList(vb::FlexGrid& grid) {
    HourglassOn();
    // Redraw stays off while the export works through the grid and comes back on before the
    // hourglass goes.
    grid.SetRedraw(false);
    ExportFlexToExcel(grid, QString());
    grid.SetRedraw(true);
    HourglassOff();
}

void PrintFlexList(vb::FlexGrid& grid, const QString& docName) {
    HourglassOn();
    const bool printed = grid.PrintGrid(docName, true);
    // The hourglass goes first, so the message box does not appear under a wait pointer.
    HourglassOff();
    if (!printed) vb::MsgBox(ErrorNumberText(vb::errPrinter), vb::vbOKOnly);
}

void CopyFlexCell(const vb::FlexGrid& grid, int row, int col) {
    ClipboardClear();
    // The stored text is copied, which may differ from what the cell displays.
    ClipboardSetText(grid.TextMatrix(row, col));
}

} // namespace mv
