#pragma once
// How the review windows draw a grid cell: numbers of numeric columns to the right, and the top and bottom
// borders the grid keeps (subtotal overlines, reconcile underlines).
#include "platform/grid/grid_views.h"

namespace mv {

class ReviewCellDelegate : public vb::GridCellDelegate {
public:
    using vb::GridCellDelegate::GridCellDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A read-only view of a review grid, drawn with these cells, its texts never wrapped.
vb::FlexView* NewReviewView(vb::FlexGrid* grid, const QString& name, QWidget* parent);

} // namespace mv
