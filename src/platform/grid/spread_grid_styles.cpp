// The spreadsheet grid model's cell styles: interned styles per cell and the setters that
// change the active cell or block.
#include "platform/grid/spread_grid.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace vb {

namespace {

// Resets in s every field that probe sets.
void ClearFields(SpreadCellStyle& s, const SpreadCellStyle& probe) {
    // Only the presence of a probe field counts, not its value: a probe with lock set to false
    // clears lock too. A style field left out of this list would survive a sheet or column setter
    // and go on hiding the new default.
    if (probe.cellType) s.cellType.reset();
    if (probe.lock) s.lock.reset();
    if (probe.fontBold) s.fontBold.reset();
    if (probe.fontName) s.fontName.reset();
    if (probe.fontItalic) s.fontItalic.reset();
    if (probe.fontSize) s.fontSize.reset();
    if (probe.backColor) s.backColor.reset();
    if (probe.foreColor) s.foreColor.reset();
    if (probe.floatDecimals) s.floatDecimals.reset();
    if (probe.floatMin) s.floatMin.reset();
    if (probe.floatMax) s.floatMax.reset();
    if (probe.floatSeparator) s.floatSeparator.reset();
    if (probe.allowFormulas) s.allowFormulas.reset();
    if (probe.dateMin) s.dateMin.reset();
    if (probe.dateMax) s.dateMax.reset();
    if (probe.intMin) s.intMin.reset();
    if (probe.intMax) s.intMax.reset();
    if (probe.comboList) s.comboList.reset();
    if (probe.maxEditLen) s.maxEditLen.reset();
}

// An unset optional leaves out as it was, which is what lets Merge stack several layers on one
// result.
template <typename T> void Take(T& out, const std::optional<T>& in) {
    if (in) out = *in;
}

// Overlays the set fields of s on i. Callers go from the widest layer to the narrowest, so the
// narrowest one that sets a field wins.
void Merge(SpreadCellInfo& i, const SpreadCellStyle& s) {
    Take(i.cellType, s.cellType);
    Take(i.lock, s.lock);
    Take(i.fontBold, s.fontBold);
    Take(i.fontName, s.fontName);
    Take(i.fontItalic, s.fontItalic);
    Take(i.fontSize, s.fontSize);
    Take(i.backColor, s.backColor);
    Take(i.foreColor, s.foreColor);
    Take(i.floatDecimals, s.floatDecimals);
    Take(i.floatMin, s.floatMin);
    Take(i.floatMax, s.floatMax);
    Take(i.floatSeparator, s.floatSeparator);
    Take(i.allowFormulas, s.allowFormulas);
    Take(i.dateMin, s.dateMin);
    Take(i.dateMax, s.dateMax);
    Take(i.intMin, s.intMin);
    Take(i.intMax, s.intMax);
    Take(i.comboList, s.comboList);
    Take(i.maxEditLen, s.maxEditLen);
}

} // namespace

// Counts a style change for each column from c1 to c2, both included, after clamping to the sheet.
// With m_maxCols 10, a call for 8 to 20 stamps 8, 9 and 10.
void SpreadGrid::StyleStampColumns(int c1, int c2) {
    c1 = std::max(c1, 0);
    c2 = std::min(c2, m_maxCols);
    if (c2 < c1) return;
    // The stamps grow on demand, so the list may be shorter than the sheet has columns.
    if (m_colStyleStamps.size() < size_t(c2) + 1) m_colStyleStamps.resize(size_t(c2) + 1);
    for (int c = c1; c <= c2; ++c)
        ++m_colStyleStamps[size_t(c)];
}

// Returns the index of a style equal to s, appending it if there is none. Equal styles thus share
// one index, and comparing indexes is enough to compare styles. The search is linear, which is why
// ApplyStyle avoids it for each cell.
uint16_t SpreadGrid::Intern(const SpreadCellStyle& s) {
    for (size_t i = 0; i < m_styles.size(); ++i)
        if (m_styles[i] == s) return uint16_t(i);
    m_styles.push_back(s);
    return uint16_t(m_styles.size() - 1);
}

// Gives the row's array of style indexes, one per column from 0. Without make, the result is null
// for a row that has no block, and the stride may be narrower than the sheet, so callers compare
// the column with Stride() first.
uint16_t* SpreadGrid::RowStyles(int row, bool make) {
    RowRec& r = m_rows[size_t(row)];
    if (r.styles == kNoSlot) {
        if (!make) return nullptr;
        r.styles = m_styleBlocks.Alloc(size_t(m_maxCols) + 1);
    } else if (make && m_styleBlocks.Stride() < size_t(m_maxCols) + 1) {
        // The stride is common to the blocks, so columns added since the last allocation are made
        // room for here, before a write.
        m_styleBlocks.Restride(size_t(m_maxCols) + 1);
    }
    return m_styleBlocks.At(r.styles);
}

void SpreadGrid::SetCellStyle(int col, int row, const SpreadCellStyle& s) {
    ++m_layoutStamp;
    StyleStampColumns(col, col);
    uint16_t idx = Intern(s);
    // Index 0 counts as no style of the cell's own, so a row without a block is not given one just
    // to store it.
    uint16_t* st = RowStyles(row, idx != 0);
    if (!st) return;
    // A column past the stride has no entry yet. Index 0 needs none; for another index the blocks
    // are widened and st is fetched again, as the old pointer may no longer hold.
    if (size_t(col) >= m_styleBlocks.Stride()) {
        if (idx == 0) return;
        m_styleBlocks.Restride(size_t(m_maxCols) + 1);
        st = RowStyles(row, true);
    }
    st[col] = idx;
}

// Looks in the cell, then the column, then the sheet, and takes the first type set, the same
// precedence as Info but without merging the other fields. A row of -1 skips the cell and gives
// the column's type.
int SpreadGrid::CellTypeAt(int col, int row) const {
    if (row >= 0 && row <= m_maxRows && col >= 0 && col <= m_maxCols) {
        const auto& s = CellStyle(col, row);
        if (s.cellType) return *s.cellType;
    }
    if (col >= 0 && col <= m_maxCols && m_cols[size_t(col)].style.cellType)
        return *m_cols[size_t(col)].style.cellType;
    return m_sheetStyle.cellType.value_or(CellTypeEdit);
}

// Builds the effective style in the order sheet, column, cell. With font size 10 on the sheet, 12
// on the column and none on the cell, the result is 12. A col or row out of range just leaves out
// the layers that need it.
SpreadCellInfo SpreadGrid::Info(int col, int row) const {
    SpreadCellInfo i;
    Merge(i, m_sheetStyle);
    if (col >= 0 && col <= m_maxCols) Merge(i, m_cols[size_t(col)].style);
    if (row >= 0 && row <= m_maxRows && col >= 0 && col <= m_maxCols) Merge(i, CellStyle(col, row));
    // The rule can only add a lock, even over a cell whose style sets lock to false. Row 0 and
    // column 0 are not put to it.
    if (!i.lock && lockRule && row > 0 && col > 0 && lockRule(col, row)) i.lock = true;
    return i;
}

// The style a setter makes of an interned style. Windows and the engine set the same few
// attributes cell by cell over whole grids, so the last transitions are remembered instead of
// copying and interning a style for every cell.
template <typename F> uint16_t SpreadGrid::Transition(uint16_t from, const SpreadCellStyle& probe, F& set) {
    // The probe holds the values the setter writes, so the same start index and an equal probe
    // must lead to the same result. The used flag keeps a blank slot from matching.
    for (const auto& t : m_transitions)
        if (t.used && t.from == from && t.probe == probe) return t.to;
    // Works on a copy: interned styles are shared by index, so changing one in place would restyle
    // other cells.
    SpreadCellStyle s = m_styles[from];
    set(s);
    const uint16_t to = Intern(s);
    auto& slot = m_transitions[m_nextTransition];
    // The slots are filled in a ring, so a full table gives up its oldest entry.
    m_nextTransition = (m_nextTransition + 1) % m_transitions.size();
    slot.used = true;
    slot.from = from;
    slot.probe = probe;
    slot.to = to;
    return to;
}

// Applies one setter to the active cell, block, column or sheet. The setter first runs on an empty
// probe, which shows the fields it writes. A -1 stands for all columns or rows: m_col 3 with m_row
// -1 changes column 3's default, while -1 in both changes the sheet's.
template <typename F> void SpreadGrid::ApplyStyle(F&& set) {
    ++m_layoutStamp;
    SpreadCellStyle probe;
    set(probe);
    int c1 = m_blockMode ? m_col : m_col, c2 = m_blockMode ? m_col2 : m_col;
    int r1 = m_row, r2 = m_blockMode ? m_row2 : m_row;
    bool allCols = c1 == -1 || c2 == -1;
    bool allRows = r1 == -1 || r2 == -1;
    if (allCols)
        ++m_stylesStamp;
    else
        StyleStampColumns(std::min(c1, c2), std::max(c1, c2));
    if (allRows && allCols) {
        set(m_sheetStyle);
        // The new sheet value shows only where no narrower layer sets the same field, so those
        // fields are cleared from columns and cells. Their other fields stay.
        for (auto& c : m_cols)
            ClearFields(c.style, probe);
        for (int r = 0; r <= m_maxRows; ++r)
            for (size_t c = 0; m_rows[size_t(r)].styles != kNoSlot && c < m_styleBlocks.Stride() &&
                               c <= size_t(m_maxCols);
                 ++c) {
                SpreadCellStyle s = CellStyle(int(c), r);
                ClearFields(s, probe);
                SetCellStyle(int(c), r, s);
            }
    } else if (allRows) {
        // The block's ends may come in either order, and the clamp keeps the index into m_cols in
        // range.
        if (c1 > c2) std::swap(c1, c2);
        c1 = std::max(c1, 0), c2 = std::min(c2, m_maxCols);
        for (int c = c1; c <= c2; ++c) {
            set(m_cols[size_t(c)].style);
            for (int r = 0; r <= m_maxRows; ++r)
                if (m_rows[size_t(r)].styles != kNoSlot && size_t(c) < m_styleBlocks.Stride()) {
                    // Clears just the fields now set on the column, so the cell inherits them;
                    // rows without a block or entry have nothing to clear.
                    SpreadCellStyle s = CellStyle(c, r);
                    ClearFields(s, probe);
                    SetCellStyle(c, r, s);
                }
        }
    } else {
        int cc1, rr1, cc2, rr2;
        ResolveBlock(cc1, rr1, cc2, rr2);
        // No style index equals -1, so the first cell always asks Transition. After that, a run of
        // cells with the same style reuses lastTo.
        int lastFrom = -1;
        uint16_t lastTo = 0;
        // The rows of a sorted sheet lie scattered in memory: over a long block each row's
        // styles are fetched some rows ahead of their reading.
        constexpr int kAhead = 16;
        // The first column must lie within the stride, or the prefetch address would fall outside
        // the row's block.
        const bool ahead = rr2 - rr1 > kAhead && size_t(cc1) < m_styleBlocks.Stride();
        for (int r = rr1; r <= rr2; ++r) {
            if (ahead && r + kAhead <= rr2)
                if (const uint32_t slot = m_rows[size_t(r + kAhead)].styles; slot != kNoSlot)
                    __builtin_prefetch(m_styleBlocks.At(slot) + cc1);
            for (int c = cc1; c <= cc2; ++c) {
                const uint16_t from = StyleIndex(c, r);
                if (from != lastFrom) {
                    lastFrom = from;
                    lastTo = Transition(from, probe, set);
                }
                const uint16_t to = lastTo;
                // Skipping unchanged cells before RowStyles keeps rows without styles from getting
                // a block for nothing.
                if (to == from) continue;
                uint16_t* st = RowStyles(r, true);
                if (size_t(c) >= m_styleBlocks.Stride()) {
                    m_styleBlocks.Restride(size_t(m_maxCols) + 1);
                    st = RowStyles(r, true);
                }
                st[c] = to;
            }
        }
    }
    Touch(1, 1, m_maxCols, m_maxRows);
}

// Like the setters below, hands ApplyStyle a lambda that runs on the probe and on many styles, so
// it must only write fixed values and not depend on what s held.
void SpreadGrid::SetCellType(int type) {
    ApplyStyle([&](SpreadCellStyle& s) { s.cellType = type; });
}
void SpreadGrid::SetTypeFloatDecimalPlaces(int places) {
    ApplyStyle([&](SpreadCellStyle& s) { s.floatDecimals = places; });
}
void SpreadGrid::SetTypeFloatMin(const QString& v) {
    ApplyStyle([&](SpreadCellStyle& s) { s.floatMin = v; });
}
void SpreadGrid::SetTypeFloatMax(const QString& v) {
    ApplyStyle([&](SpreadCellStyle& s) { s.floatMax = v; });
}
void SpreadGrid::SetTypeFloatSeparator(bool on) {
    ApplyStyle([&](SpreadCellStyle& s) { s.floatSeparator = on; });
}
void SpreadGrid::SetAllowUserFormulas(bool on) {
    ApplyStyle([&](SpreadCellStyle& s) { s.allowFormulas = on; });
}
void SpreadGrid::SetTypeDateMin(const QString& v) {
    ApplyStyle([&](SpreadCellStyle& s) { s.dateMin = v; });
}
void SpreadGrid::SetTypeDateMax(const QString& v) {
    ApplyStyle([&](SpreadCellStyle& s) { s.dateMax = v; });
}
void SpreadGrid::SetTypeIntegerMin(long long v) {
    ApplyStyle([&](SpreadCellStyle& s) { s.intMin = v; });
}
void SpreadGrid::SetTypeIntegerMax(long long v) {
    ApplyStyle([&](SpreadCellStyle& s) { s.intMax = v; });
}
void SpreadGrid::SetTypeMaxEditLen(int len) {
    ApplyStyle([&](SpreadCellStyle& s) { s.maxEditLen = len; });
}
void SpreadGrid::SetTypeComboBoxList(const QString& tabSeparated) {
    // Splitting an empty string would give one empty item, so the empty list is made explicitly.
    QStringList items = tabSeparated.isEmpty() ? QStringList() : tabSeparated.split('\t');
    ApplyStyle([&](SpreadCellStyle& s) { s.comboList = items; });
}
void SpreadGrid::SetCellTypeAndLock(int type, bool lock) {
    // Setting both fields in one lambda takes a single pass over the selection.
    ApplyStyle([&](SpreadCellStyle& s) {
        s.cellType = type;
        s.lock = lock;
    });
}
void SpreadGrid::SetLock(bool on) {
    ApplyStyle([&](SpreadCellStyle& s) { s.lock = on; });
}
void SpreadGrid::SetFontName(const QString& name) {
    ApplyStyle([&](SpreadCellStyle& s) { s.fontName = name; });
}

void SpreadGrid::SetFontItalic(bool on) {
    ApplyStyle([&](SpreadCellStyle& s) { s.fontItalic = on; });
}

void SpreadGrid::SetFontSize(double points) {
    ApplyStyle([&](SpreadCellStyle& s) { s.fontSize = points; });
}

void SpreadGrid::SetFontBold(bool on) {
    ApplyStyle([&](SpreadCellStyle& s) { s.fontBold = on; });
}
void SpreadGrid::SetBackColor(const QColor& c) {
    ApplyStyle([&](SpreadCellStyle& s) { s.backColor = c; });
}
void SpreadGrid::SetForeColor(const QColor& c) {
    ApplyStyle([&](SpreadCellStyle& s) { s.foreColor = c; });
}

// An index outside the active cell's list gives an empty string.
QString SpreadGrid::TypeComboBoxString() const {
    QStringList items = Info(m_col, m_row).comboList;
    return m_comboIndex >= 0 && m_comboIndex < items.size() ? items[m_comboIndex] : QString();
}

// Extends the list in effect at the active cell, inherited or not, and writes the whole result to
// the selection. In a block, each cell's own list is replaced by this one.
void SpreadGrid::SetTypeComboBoxString(const QString& text) {
    QStringList items = Info(m_col, m_row).comboList;
    items << text;
    ApplyStyle([&](SpreadCellStyle& s) { s.comboList = items; });
}

// Finds the selection by comparing the cell's raw text with the items; text that is not in the
// list gives -1.
int SpreadGrid::TypeComboBoxCurSel() const {
    return int(Info(m_col, m_row).comboList.indexOf(CellRaw(m_col, m_row)));
}

// Stores the chosen item's text as the cell's value. Only the active cell changes, even in block
// mode, and an index outside the list changes nothing.
void SpreadGrid::SetTypeComboBoxCurSel(int index) {
    QStringList items = Info(m_col, m_row).comboList;
    if (index < 0 || index >= items.size()) return;
    if (m_row >= 0 && m_row <= m_maxRows && m_col >= 0 && m_col <= m_maxCols) {
        SetOne(m_col, m_row, items[index]);
        Touch(m_col, m_row, m_col, m_row);
    }
}

} // namespace vb
