#include "splits/split_rows.h"

#include "engine/engine_hooks.h"
#include "engine/reader_hooks.h"
#include "engine/review_view.h"
#include "engine/trn_grid.h"
#include "platform/grid/spread_grid.h"
#include "splits/frmMVSplit.h"

#include <cmath>

namespace mv {

namespace {

struct Range {
    int first = 0;
    int count = 0;
};

Range& R() {
    static Range range;
    return range;
}

} // namespace

void SetSplitRowRange(int firstRow, int rowCount) {
    R() = Range{firstRow, rowCount};
}

bool InSplitRowRange(int row) {
    return R().first <= row && row < R().first + R().count;
}

int SplitRowFirst() {
    return R().first;
}

int SplitRowCount() {
    return R().count;
}

void DuplicateReviewRow(int r) {
    vb::SpreadGrid& g = ReviewGrid();
    g.SetMaxRows(g.MaxRows() + 1);
    g.InsertRows(r, 1);
    const int savedCol = g.Col(), savedRow = g.Row();
    for (int col = 1; col <= g.MaxCols(); ++col) {
        const vb::SpreadCellInfo from = g.Info(col, r + 1);
        const vb::SpreadCellInfo to = g.Info(col, r);
        g.SetCol(col);
        g.SetRow(r);
        // Only what differs from the inherited column settings is set on the cell.
        if (to.cellType != from.cellType) g.SetCellType(from.cellType);
        g.SetCellRaw(col, r, g.CellRaw(col, r + 1));
        if (to.backColor != from.backColor) g.SetBackColor(from.backColor);
        if (to.foreColor != from.foreColor) g.SetForeColor(from.foreColor);
        if (to.fontName != from.fontName) g.SetFontName(from.fontName);
        if (to.fontSize != std::round(from.fontSize)) g.SetFontSize(std::round(from.fontSize));
        if (to.fontBold != from.fontBold) g.SetFontBold(from.fontBold);
        if (to.fontItalic != from.fontItalic) g.SetFontItalic(from.fontItalic);
    }
    g.SetCol(savedCol);
    g.SetRow(savedRow);
}

void InstallSplitHooks() {
    TrnEngineHooks().inSplitRowRange = InSplitRowRange;
    TrnReaderHooks().setSplitRowRange = SetSplitRowRange;
    ReviewViewHooks().showSplitWindow = ShowSplitWindow;
}

} // namespace mv
