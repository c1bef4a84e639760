/*
 * Makes and styles the grids and buttons of windows that pick from a list. NewListGridView creates
 * the grid before the view that displays it, both with the owner window as parent, and the two Set
 * functions then adjust that view. ReturnToSortedRow closes a sort that its caller began with
 * drawing off.
 */
#include "accounts/select/list_window_parts.h"

#include "platform/grid/flex_grid.h"
#include "platform/grid/grid_views.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/list_grid.h"

#include <QHeaderView>
#include <QPushButton>

namespace mv {

vb::FlexView* NewListGridView(QWidget* owner, vb::FlexGrid*& grid, const QString& name) {
    grid = new vb::FlexGrid(owner);
    grid->setObjectName(name + QStringLiteral("Model"));
    auto* view = new vb::FlexView(grid, owner);
    view->setObjectName(name);
    return view;
}

void SetPickListView(vb::FlexView* view) {
    SetPickOneRow(view);
    view->horizontalHeader()->setSectionsClickable(true);
    view->horizontalHeader()->setHighlightSections(false);
    view->setMouseTracking(true);
}

void SetActListViewFont(vb::FlexView* view, QFont font) {
    font.setPointSize(8);
    view->setFont(font);
    view->horizontalHeader()->setFont(font);
    view->setTextElideMode(Qt::ElideNone);
    view->verticalHeader()->hide();
    // Taken from the view's metrics after the font is set; earlier, the rows would get the height
    // of the old font.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->setMinimumHeight(120);
}

// If several rows match, the first wins. An empty grid has nothing to search, and first is still
// set as the row.
void ReturnToSortedRow(vb::FlexGrid& grid, int first, const std::function<bool(int row)>& matches) {
    int row = first;
    for (int r = first; r < grid.Rows(); ++r)
        if (matches(r)) {
            row = r;
            break;
        }
    grid.SetRow(row);
    grid.SetCol(0);
    grid.SetRedraw(true);
}

QPushButton* NewListButton(QWidget* owner, int index, const char* caption, const char* tip,
                           const std::function<void(int index)>& click) {
    QPushButton* button = NewCommandButton(owner, QStringLiteral("cmdListBox"), index, caption, tip);
    QObject::connect(button, &QPushButton::clicked, owner, [click, index] { click(index); });
    return button;
}

} // namespace mv
