/*
 * Keeps a tree of permission check boxes consistent after one box is edited. Each row has a block
 * of five columns starting at f: four single rights and, at f + 4, a summary of them.
 * ApplyPermissionEdit settles the edited row, pushes the change down to the rows under a heading,
 * then refreshes headings above and finally the root. A partial state is an unchecked box whose
 * text is "*", so box and text must change together.
 */
#include "users/permission_rules.h"

#include "users/user_profiles.h"

namespace mv {

namespace {

constexpr int kRootRow = 4;

bool HasBox(const vb::FlexGrid& g, int row, int col) {
    return col < g.Cols() && row < g.Rows() && g.CellChecked(row, col) != vb::flexNoCheckbox;
}

// Sets a box (only where there is one) and clears its partial mark.
void SetBox(vb::FlexGrid& g, int row, int col, int state) {
    if (!HasBox(g, row, col)) return;
    g.SetCellChecked(row, col, state);
    g.SetTextMatrix(row, col, QString());
}

bool IsNode(const vb::FlexGrid& g, int row) {
    return row >= 0 && row < g.Rows() && g.IsSubtotal(row);
}

// Settles one row after column c became v. With f = 2, checking column 4 also checks column 2, and
// with 3 and 5 still off the summary in column 6 turns partial. Unchecking column 2 clears 2 to 6,
// as the other rights depend on the first.
void RowRules(vb::FlexGrid& g, int f, int x, int c, int v) {
    const int all = f + 4;
    if (c == all) {
        for (int k = f; k < all; ++k) SetBox(g, x, k, v);
        return;
    }
    if (v == vb::flexChecked && c != f && g.CellChecked(x, f) == vb::flexUnchecked) SetBox(g, x, f, vb::flexChecked);
    if (c == f && v == vb::flexUnchecked) {
        for (int k = f; k <= all; ++k) SetBox(g, x, k, vb::flexUnchecked);
        return;
    }
    if (g.CellChecked(x, all) != v || IsPartial(g, x, all))
        SummaryCell(g, x, all, {{x, f}, {x, f + 1}, {x, f + 2}, {x, f + 3}});
}

// The row of a node's last direct child (the node itself when it has none).
int LastDirectChild(const vb::FlexGrid& g, int node) {
    const int end = HeadingGroupEnd(g, node);
    int last = node;
    for (int r = node + 1; r <= end; ++r)
        if (ParentHeading(g, r) == node) last = r;
    return last;
}

// Reads rows down to the last direct child only; if that child is a heading, its own box already
// stands for the rows beneath it.
void ParentSummary(vb::FlexGrid& g, int f, int x) {
    const int p = ParentHeading(g, x);
    if (p < 0) return;
    const int last = LastDirectChild(g, p);
    for (int col = f; col <= f + 4; ++col) {
        std::vector<std::pair<int, int>> cells;
        for (int r = p + 1; r <= last; ++r) cells.emplace_back(r, col);
        SummaryCell(g, p, col, cells);
    }
}

void RootSummary(vb::FlexGrid& g, int f) {
    for (int col = f; col <= f + 4; ++col) {
        std::vector<std::pair<int, int>> cells;
        for (int r = kRootRow + 1; r < g.Rows(); ++r) cells.emplace_back(r, col);
        SummaryCell(g, kRootRow, col, cells);
    }
}

} // namespace

bool IsPartial(const vb::FlexGrid& g, int row, int col) {
    return g.CellChecked(row, col) == vb::flexUnchecked && g.TextMatrix(row, col) == QLatin1String("*");
}

// A partial cell counts as both on and off, so a single one makes the target partial. Cells
// without a box are skipped, and if none remain the target is unchecked.
void SummaryCell(vb::FlexGrid& g, int row, int target, const std::vector<std::pair<int, int>>& cells) {
    if (!HasBox(g, row, target)) return;
    bool on = false, off = false;
    for (const auto& [r, c] : cells) {
        const int state = g.CellChecked(r, c);
        if (state == vb::flexNoCheckbox) continue;
        if (state == vb::flexChecked || IsPartial(g, r, c)) on = true;
        if (state == vb::flexUnchecked) off = true;
    }
    if (on && off) {
        g.SetCellChecked(row, target, vb::flexUnchecked);
        g.SetTextMatrix(row, target, QStringLiteral("*"));
    } else {
        SetBox(g, row, target, on ? vb::flexChecked : vb::flexUnchecked);
    }
}

// The cell must already hold v, because the summaries read it from the grid.
void ApplyPermissionEdit(vb::FlexGrid& g, int f, int r, int c, int v) {
    if (f <= 0 || r <= 3) return;
    const int all = f + 4;
    // The edited cell itself is no longer partial.
    g.SetTextMatrix(r, c, QString());
    RowRules(g, f, r, c, v);

    std::vector<int> columns;
    if (c == all || (c == f && v == vb::flexUnchecked))
        for (int k = f; k <= all; ++k) columns.push_back(k);
    else
        columns.push_back(c);

    if (IsNode(g, r)) {
        g.SetTextMatrix(r, c, QString());
        const int end = HeadingGroupEnd(g, r);
        for (int x = r + 1; x <= end; ++x)
            for (int k : columns) SetBox(g, x, k, v);
        if (v == vb::flexChecked) {
            for (int x = r + 1; x <= end; ++x) RowRules(g, f, x, c, v);
            ParentSummary(g, f, r);
        } else {
            for (int x = r + 1; x <= end; ++x) {
                g.SetCellChecked(x, all, vb::flexUnchecked);
                g.SetTextMatrix(x, all, QString());
            }
            // Every heading above loses the right too (a partial one keeps its mark).
            for (int p = ParentHeading(g, r); p >= kRootRow; p = ParentHeading(g, p)) {
                if (c == all) {
                    for (int k = f; k <= all; ++k)
                        if (HasBox(g, p, k)) g.SetCellChecked(p, k, vb::flexUnchecked);
                } else {
                    if (HasBox(g, p, c)) g.SetCellChecked(p, c, vb::flexUnchecked);
                    if (HasBox(g, p, all)) g.SetCellChecked(p, all, vb::flexUnchecked);
                }
            }
        }
        RootSummary(g, f);
        return;
    }
    const int parent = ParentHeading(g, r);
    if (parent < 0) return;
    // The nearer heading goes first, since the next one up reads its result.
    ParentSummary(g, f, r);
    ParentSummary(g, f, parent);
    RootSummary(g, f);
}

// A negative level shows everything. With level 2, headings up to level 2 appear, but plain rows
// only under headings of level 0 or 1; the 1000 keeps plain rows from passing the heading test.
void ShowOutlineLevel(vb::FlexGrid& g, int level) {
    g.SetRedraw(false);
    for (int r = kRootRow; r < g.Rows(); ++r) {
        const int rowLevel = IsNode(g, r) ? g.RowOutlineLevel(r) : 1000;
        const bool shown = level < 0 || rowLevel <= level ||
                           (!IsNode(g, r) && ParentHeading(g, r) >= 0 && g.RowOutlineLevel(ParentHeading(g, r)) < level);
        g.SetRowHidden(r, !shown);
    }
    g.SetRedraw(true);
}

} // namespace mv
