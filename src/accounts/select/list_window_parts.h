#pragma once
// What the windows that pick from a list (Select Account, the lots of a split sell, the
// qualifier tables) build alike: the grid with its view, and the buttons under it.
#include "ui/toolkit/window_fwd.h"

#include <QFont>
#include <QString>

#include <functional>

namespace mv {

// A grid and its view for a list window: the view is named name, the grid name + "Model".
vb::FlexView* NewListGridView(QWidget* owner, vb::FlexGrid*& grid, const QString& name);

// A list picked by whole rows, one at a time, never edited in place; a header click selects
// nothing (the windows sort by it) and the pointer is followed for the tips.
void SetPickListView(vb::FlexView* view);

// An account list's texts at 8 points of font, as its column widths in twips were designed
// for, shown whole; its rows sized to that font, without row headers.
void SetActListViewFont(vb::FlexView* view, QFont font);

// After a sort made with the drawing held: the first row from first on that matches (first
// when none does) becomes the current row, in the first column, and the grid draws again.
void ReturnToSortedRow(vb::FlexGrid& grid, int first, const std::function<bool(int row)>& matches);

// List button index of a window: named cmdListBox_<index>, with its tip where one is given,
// never made the default by the focus; clicked, it runs click(index).
QPushButton* NewListButton(QWidget* owner, int index, const char* caption, const char* tip,
                           const std::function<void(int index)>& click);

} // namespace mv
