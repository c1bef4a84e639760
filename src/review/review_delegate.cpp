/*
 * Builds the views of the review grids and draws their cells. The delegate first lets the base
 * class style and paint, then adds right alignment and border lines from what the grid behind the
 * model keeps. Model indexes leave out the fixed rows and columns, so both methods add these
 * counts before asking the grid.
 */
#include "review/review_delegate.h"

#include <QPainter>

namespace mv {

vb::FlexView* NewReviewView(vb::FlexGrid* grid, const QString& name, QWidget* parent) {
    auto* view = new vb::FlexView(grid, parent);
    view->setObjectName(name);
    // The view does not take ownership of a delegate set on it; making the view its parent gets it
    // deleted.
    view->setItemDelegate(new ReviewCellDelegate(view));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    return view;
}

void ReviewCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    vb::GridCellDelegate::initStyleOption(option, index);
    const auto* model = qobject_cast<const vb::FlexTableModel*>(index.model());
    if (!model) return;
    // Columns of amounts and quantities (by their data type) line up on the right; account
    // numbers and identifiers that happen to be digits stay text.
    const int type = model->Grid()->ColDataType(index.column() + model->Grid()->FixedCols());
    const bool numeric = (type >= 2 && type <= 6) || type == 14;
    // Text in a numeric column keeps its default alignment.
    if (numeric && vb::LooksLikeNumber(index.data(Qt::DisplayRole).toString()))
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

void ReviewCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    vb::GridCellDelegate::paint(painter, option, index);
    const auto* model = qobject_cast<const vb::FlexTableModel*>(index.model());
    if (!model) return;
    const vb::FlexGrid* g = model->Grid();
    const vb::FlexBorders b = g->CellBorders(index.row() + g->FixedRows(), index.column() + g->FixedCols());
    if (!b.top && !b.bottom) return;
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::WindowText), 1));
    const QRect r = option.rect;
    // Drawn after the base painting, which would otherwise cover it.
    if (b.top) painter->drawLine(r.left() + 2, r.top(), r.right() - 2, r.top());
    if (b.bottom) painter->drawLine(r.left() + 2, r.bottom(), r.right() - 2, r.bottom());
    painter->restore();
}

} // namespace mv
