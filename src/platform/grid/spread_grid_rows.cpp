// The spreadsheet grid model's rows and columns (hidden, sized, with data), its selection and
// the actions on the active cell or block: what a window does to the sheet around its cells.
#include "platform/grid/spread_grid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaMethod>

#include <algorithm>
#include <utility>

namespace vb {

namespace {

// Keeps one record for each row and column, with index 0 for the headers and 1 up to m_maxRows or
// m_maxCols for the sheet, so both arrays hold one entry more than the maximum. Setters change the
// records and then call Relayout or Touch, so the view learns of the change afterwards. SetAction
// is the command entry: it works on the cell or block already placed in m_col, m_row, m_col2 and
// m_row2, so those must be set first. Typed input comes through UserEdit, which checks a value
// before storing it, and EnterKey moves on through MoveActiveCell, where a listener can veto the
// move.
constexpr int kDefaultColWidth = 64 * TwipsPerPixel;
constexpr int kDefaultRowHeight = 20 * TwipsPerPixel;
constexpr int kHeaderColWidth = 40 * TwipsPerPixel;

} // namespace

// ---- rows and columns

void SpreadGrid::SetRowHidden(bool on) {
    int c1, r1, c2, r2;
    ResolveBlock(c1, r1, c2, r2);
    // Indexes without a check, so the range from ResolveBlock has to lie within the records; with
    // r1 above r2 nothing is hidden and the flag below stays as it was.
    for (int r = r1; r <= r2; ++r)
        m_rows[size_t(r)].hidden = on;
    // Showing rows again does not lower this flag; in the code here only Reset does, so it means a
    // row may be hidden, not that one is.
    if (on && r1 <= r2) m_rowHiddenSinceReset = true;
    Relayout();
}

bool SpreadGrid::RowHiddenAt(int row) const {
    return row >= 0 && row <= m_maxRows && m_rows[size_t(row)].hidden;
}

void SpreadGrid::SetRowHiddenAt(int row, bool on) {
    if (row < 0 || row > m_maxRows) return;
    m_rows[size_t(row)].hidden = on;
    if (on) m_rowHiddenSinceReset = true;
    Relayout();
}

void SpreadGrid::SetColHidden(bool on) {
    int c1, r1, c2, r2;
    ResolveBlock(c1, r1, c2, r2);
    for (int c = c1; c <= c2; ++c)
        m_cols[size_t(c)].hidden = on;
    Relayout();
}

bool SpreadGrid::ColHiddenAt(int col) const {
    return col >= 0 && col <= m_maxCols && m_cols[size_t(col)].hidden;
}

void SpreadGrid::SetColHiddenAt(int col, bool on) {
    if (col < 0 || col > m_maxCols) return;
    m_cols[size_t(col)].hidden = on;
    Relayout();
}

int SpreadGrid::ColWidth(int col) const {
    if (col < 0 || col > m_maxCols) return 0;
    int w = m_cols[size_t(col)].width;
    // A negative stored width means none was set, and the default then depends on whether this is
    // the header column. A stored 0 is a real width and is returned as such.
    return w >= 0 ? w : (col == 0 ? kHeaderColWidth : kDefaultColWidth);
}

void SpreadGrid::SetColWidth(int col, int twips) {
    // Column -1 stands for all sheet columns; the header column 0 keeps its width and has to be
    // set by its own number. Negative widths become 0, since storing them would bring back the
    // default instead.
    if (col == -1) {
        for (int c = 1; c <= m_maxCols; ++c)
            m_cols[size_t(c)].width = std::max(0, twips);
    } else if (col >= 0 && col <= m_maxCols) {
        m_cols[size_t(col)].width = std::max(0, twips);
    }
    Relayout();
}

int SpreadGrid::RowHeight(int row) const {
    if (row < 0 || row > m_maxRows) return 0;
    int h = m_rows[size_t(row)].height;
    return h >= 0 ? h : kDefaultRowHeight;
}

void SpreadGrid::SetRowHeight(int row, int twips) {
    if (row == -1) {
        for (int r = 1; r <= m_maxRows; ++r)
            m_rows[size_t(r)].height = std::max(0, twips);
    } else if (row >= 0 && row <= m_maxRows) {
        m_rows[size_t(row)].height = std::max(0, twips);
    }
    Relayout();
}

// Gives the cell's place in twips relative to the scrolled view: the header is counted, then the
// visible columns from m_leftCol and rows from m_topRow. With default widths, m_leftCol 3 and col
// 4, x is 40 + 64 = 104 pixels' worth of twips. A hidden cell still returns true, with a width or
// height of 0; false means only that the cell is outside the sheet.
bool SpreadGrid::GetCellPos(int col, int row, int& x, int& y, int& width, int& height) const {
    if (col < 0 || col > m_maxCols || row < 0 || row > m_maxRows) return false;
    x = 0;
    y = 0;
    for (int c = 0; c < col; ++c)
        if (!ColHiddenAt(c) && (c == 0 || c >= m_leftCol)) x += ColWidth(c);
    for (int r = 0; r < row; ++r)
        if (!RowHiddenAt(r) && (r == 0 || r >= m_topRow)) y += RowHeight(r);
    width = ColHiddenAt(col) ? 0 : ColWidth(col);
    height = RowHiddenAt(row) ? 0 : RowHeight(row);
    return true;
}

QVariant SpreadGrid::RowData(int row) const {
    if (row < 0 || row > m_maxRows) return QVariant();
    // The record holds the entry's index plus one, so that 0 can mean the row has no data.
    const uint32_t at = m_rows[size_t(row)].data;
    return at != 0 ? m_rowData[at - 1] : QVariant();
}
// Spares the copy RowData makes. The reference leads into the stored entry, or to a shared invalid
// value when there is none, so a later SetRowData on the same row changes what the holder sees.
const QVariant& SpreadGrid::RowDataRef(int row) const {
    static const QVariant none;
    if (row < 0 || row > m_maxRows) return none;
    const uint32_t at = m_rows[size_t(row)].data;
    return at != 0 ? m_rowData[at - 1] : none;
}
// Points at the string inside the stored value, or is null when the row has no data or data of
// another type. It must go through RowDataRef, as a pointer into RowData's copy would dangle on
// return.
const QString* SpreadGrid::RowDataText(int row) const {
    if (row < 0 || row > m_maxRows || m_rows[size_t(row)].data == 0) return nullptr;
    const QVariant& data = RowDataRef(row);
    return data.typeId() == QMetaType::QString ? static_cast<const QString*>(data.constData()) : nullptr;
}
void SpreadGrid::SetRowData(int row, const QVariant& v) {
    if (row < 0 || row > m_maxRows) return;
    uint32_t& at = m_rows[size_t(row)].data;
    if (at == 0) {
        // An invalid value on a row without data takes no entry. On a row that has one, the entry
        // is kept and overwritten with the invalid value.
        if (!v.isValid()) return;
        if (!m_freeRowData.empty()) {
            // The free list holds plain indexes while the record holds index plus one: a free 4 is
            // stored as 5 and read back as m_rowData[4].
            at = m_freeRowData.back() + 1;
            m_freeRowData.pop_back();
        } else {
            m_rowData.emplace_back();
            at = uint32_t(m_rowData.size());
        }
    }
    m_rowData[at - 1] = v;
    ++m_rowDataStamp;
}
QVariant SpreadGrid::ColData(int col) const {
    return col >= 0 && col <= m_maxCols ? m_cols[size_t(col)].data : QVariant();
}
void SpreadGrid::SetColData(int col, const QVariant& v) {
    if (col >= 0 && col <= m_maxCols) m_cols[size_t(col)].data = v;
}

// ---- selection

void SpreadGrid::SelectBlock(int col, int row, int col2, int row2) {
    m_selAllCols = col == -1;
    m_selAllRows = row == -1;
    // The corners may come in either order. Whole-column and whole-row selections are put in after
    // this step, because min would otherwise leave the -1 as the lower bound.
    m_selCol = std::min(col, col2), m_selCol2 = std::max(col, col2);
    m_selRow = std::min(row, row2), m_selRow2 = std::max(row, row2);
    if (m_selAllCols) m_selCol = 1, m_selCol2 = m_maxCols;
    if (m_selAllRows) m_selRow = 1, m_selRow2 = m_maxRows;
    // The whole sheet is touched, not just the new block, because the cells of the previous
    // selection change too.
    Touch(1, 1, m_maxCols, m_maxRows);
}

void SpreadGrid::ClearSelection() {
    m_selCol = m_selRow = m_selCol2 = m_selRow2 = 0;
    m_selAllCols = m_selAllRows = false;
    Touch(1, 1, m_maxCols, m_maxRows);
}

// The four SelBlock getters fall back to the active cell when no block is selected, and give -1
// for a direction selected whole, the same mark SelectBlock takes.
int SpreadGrid::SelBlockRow() const {
    if (!IsBlockSelected()) return m_activeRow;
    return m_selAllRows ? -1 : m_selRow;
}
int SpreadGrid::SelBlockCol() const {
    if (!IsBlockSelected()) return m_activeCol;
    return m_selAllCols ? -1 : m_selCol;
}
int SpreadGrid::SelBlockRow2() const {
    if (!IsBlockSelected()) return m_activeRow;
    return m_selAllRows ? -1 : m_selRow2;
}
int SpreadGrid::SelBlockCol2() const {
    if (!IsBlockSelected()) return m_activeCol;
    return m_selAllCols ? -1 : m_selCol2;
}

// Counts the rows' own selected flags, which are separate from the block selection: ClearSelection
// leaves them alone. Each call walks all rows.
int SpreadGrid::SelModeSelCount() const {
    int n = 0;
    for (int r = 1; r <= m_maxRows; ++r)
        if (m_rows[size_t(r)].selected) ++n;
    return n;
}
bool SpreadGrid::SelModeSelected(int row) const {
    return row >= 1 && row <= m_maxRows && m_rows[size_t(row)].selected;
}
void SpreadGrid::SetSelModeSelected(int row, bool on) {
    if (row >= 1 && row <= m_maxRows) m_rows[size_t(row)].selected = on;
    Touch(1, row, m_maxCols, row);
}

// ---- actions

void SpreadGrid::SetAction(int action) {
    switch (action) {
    case SS_ACTION_ACTIVE_CELL:
    case SS_ACTION_GOTO_CELL:
        if (m_row >= 0 && m_col >= 0) {
            m_activeRow = m_row;
            m_activeCol = m_col;
            // Going to a cell always brings its row to the top, while activating it scrolls only
            // when the row lies above the view. Row 0 is the header, so the top row never goes
            // below 1. Unlike MoveActiveCell, no LeaveCell is emitted here, so nobody can veto the
            // change.
            if (action == SS_ACTION_GOTO_CELL || m_row < m_topRow) m_topRow = std::max(1, m_row);
            emit ActiveCellChanged(m_col, m_row);
        }
        break;
    case SS_ACTION_SELECT_BLOCK:
        SelectBlock(m_col, m_row, m_col2, m_row2);
        break;
    case SS_ACTION_DESELECT_BLOCK:
        ClearSelection();
        break;
    case SS_ACTION_CLEAR:
    case SS_ACTION_CLEAR_TEXT: {
        int c1, r1, c2, r2;
        bool block = m_blockMode;
        // Block mode is forced on just for ResolveBlock, so that clearing covers the block
        // whatever the caller's mode is, and is put back at once.
        m_blockMode = true;
        ResolveBlock(c1, r1, c2, r2);
        m_blockMode = block;
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) {
                SetOne(c, r, QString());
                if (action == SS_ACTION_CLEAR) SetCellStyle(c, r, SpreadCellStyle());
            }
        Touch(c1, r1, c2, r2);
        break;
    }
    case SS_ACTION_INSERT_ROW:
        InsertRows(m_row, 1);
        break;
    case SS_ACTION_DELETE_ROW:
        DeleteRows(m_row, 1);
        break;
    case SS_ACTION_INSERT_COL:
    case SS_ACTION_DELETE_COL: {
        if (m_col < 1 || m_col > m_maxCols) break;
        // Cells beyond the block's stride or the last column must not be touched, so the shorter
        // of the two limits the shift.
        const size_t width = std::min(m_cellBlocks.Stride(), size_t(m_maxCols) + 1);
        for (auto& r : m_rows) {
            if (r.cells != kNoSlot && size_t(m_col) < width) {
                uint32_t* cells = m_cellBlocks.At(r.cells);
                if (action == SS_ACTION_INSERT_COL) {
                    // With width 6 and m_col 2, the text of cell 5 is released as it falls off the
                    // end, cells 2 to 4 move to 3 to 5, and cell 2 becomes 0. Releasing must come
                    // first, as the shift overwrites the handle, and without the zero two cells
                    // would hold the same text. The copy runs backward because the ranges overlap
                    // to the right.
                    m_texts.Release(cells[width - 1]);
                    std::copy_backward(cells + m_col, cells + width - 1, cells + width);
                    cells[m_col] = 0;
                } else {
                    m_texts.Release(cells[m_col]);
                    std::copy(cells + m_col + 1, cells + width, cells + m_col);
                    cells[width - 1] = 0;
                }
            }
            // Style blocks are given back instead of being shifted, and kNoSlot keeps the row from
            // using the freed block.
            if (r.styles != kNoSlot) {
                m_styleBlocks.Free(r.styles);
                r.styles = kNoSlot;
            }
        }
        ++m_layoutStamp;
        ++m_rowsStamp;
        // Cells moved between columns: none is known clear any longer.
        m_clearUnknown = true;
        // One record goes in and one comes out, so m_cols keeps its m_maxCols + 1 entries.
        if (action == SS_ACTION_INSERT_COL) {
            m_cols.insert(m_cols.begin() + m_col, ColRec());
            m_cols.pop_back();
        } else {
            m_cols.erase(m_cols.begin() + m_col);
            m_cols.emplace_back();
        }
        Relayout();
        break;
    }
    case SS_ACTION_CLIPBOARD_COPY:
    case SS_ACTION_CLIPBOARD_CUT:
        CopyBlock();
        if (action == SS_ACTION_CLIPBOARD_CUT) {
            for (int r = std::max(1, m_selRow); r <= m_selRow2; ++r)
                for (int c = std::max(1, m_selCol); c <= m_selCol2; ++c)
                    if (!IsCellLocked(c, r)) SetOne(c, r, QString());
            Touch(1, 1, m_maxCols, m_maxRows);
        }
        break;
    case SS_ACTION_SORT: {
        int r1 = m_row, r2 = m_row2;
        // Row -1 asks for the whole sheet, so the end row is then passed as -1 too, whatever
        // m_row2 holds.
        if (m_sortBy == SortByRow) SortRows(r1 == -1 ? -1 : r1, r1 == -1 ? -1 : r2);
        break;
    }
    case SS_ACTION_SMARTPRINT:
        // The instance's own handler takes the place of the shared default; with neither set, the
        // action does nothing.
        if (onPrint)
            onPrint(*this);
        else if (defaultPrint)
            defaultPrint(*this);
        break;
    default:
        break;
    }
}

void SpreadGrid::CopyBlock() {
    int c1 = m_activeCol, r1 = m_activeRow, c2 = m_activeCol, r2 = m_activeRow;
    if (IsBlockSelected()) c1 = m_selCol, r1 = m_selRow, c2 = m_selCol2, r2 = m_selRow2;
    QString text = ClipText(c1, r1, c2, r2);
    // A host that sets onClipboardText receives the text instead of the system clipboard.
    if (onClipboardText)
        onClipboardText(text);
    else if (auto* cb = QGuiApplication::clipboard())
        cb->setText(text);
}

// Cells are parted by tabs and each row, the last one too, ends in CR LF: a block of a, b over c,
// d gives "a\tb\r\nc\td\r\n". Bounds are cut to the sheet, headers included.
QString SpreadGrid::ClipText(int col, int row, int col2, int row2) const {
    QString out;
    for (int r = std::max(0, row); r <= std::min(row2, m_maxRows); ++r) {
        for (int c = std::max(0, col); c <= std::min(col2, m_maxCols); ++c) {
            if (c > col) out += '\t';
            out += CellText(c, r);
        }
        out += "\r\n";
    }
    return out;
}

void SpreadGrid::SetReDraw(bool on) {
    m_redraw = on;
    // However many changes were held back while drawing was off, a single LayoutChanged goes out,
    // and none if nothing was pending.
    if (on && m_pendingRedraw) {
        m_pendingRedraw = false;
        emit LayoutChanged();
    }
}

// The sheet keeps its size: rows pushed past the end are lost. With m_maxRows 10, row 9 and count
// 5, the count becomes 2, rows 9 and 10 are dropped, and two blank rows take their place. DropRow
// has to run before the resize, which discards the records.
void SpreadGrid::InsertRows(int row, int count) {
    if (row < 1 || row > m_maxRows || count < 1) return;
    count = std::min(count, m_maxRows - row + 1);
    for (int r = m_maxRows - count + 1; r <= m_maxRows; ++r)
        DropRow(m_rows[size_t(r)]);
    m_rows.insert(m_rows.begin() + row, size_t(count), RowRec());
    m_rows.resize(size_t(m_maxRows) + 1);
    // Rows from the insertion point on moved down by count, so the bound follows them, up to the
    // last row.
    if (m_dataRowBound >= row) m_dataRowBound = std::min(m_maxRows, m_dataRowBound + count);
    ++m_layoutStamp;
    ++m_rowsStamp;
    Relayout();
}

void SpreadGrid::DeleteRows(int row, int count) {
    if (row < 1 || row > m_maxRows || count < 1) return;
    count = std::min(count, m_maxRows - row + 1);
    for (int r = row; r < row + count; ++r)
        DropRow(m_rows[size_t(r)]);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    // Blank records fill up the end, so the row count stays. m_dataRowBound may stay as well: rows
    // only moved up, so a bound that held before still holds.
    m_rows.resize(size_t(m_maxRows) + 1);
    ++m_layoutStamp;
    ++m_rowsStamp;
    Relayout();
}

void SpreadGrid::Reset() {
    // The rows' blocks and texts' entries stay allocated for the next filling.
    for (auto& r : m_rows)
        DropRow(r);
    m_rows.assign(size_t(m_maxRows) + 1, RowRec());
    m_dataRowBound = 0;
    // Column stamps are not set back but remembered, so later values can be compared with those at
    // the reset.
    m_colStampsAtReset = m_colStamps;
    m_colHeaderWrites.assign(m_colHeaderWrites.size(), 0);
    m_clearUnknown = false;
    m_rowHiddenSinceReset = false;
    ++m_layoutStamp;
    ++m_rowsStamp;
    m_cols.assign(size_t(m_maxCols) + 1, ColRec());
    m_styles.assign(1, SpreadCellStyle());
    for (auto& t : m_transitions)
        t.used = false;
    m_sheetStyle = SpreadCellStyle();
    ClearSelection();
    m_activeRow = m_activeCol = 1;
    ReleaseStorageIfEmpty();
    if (m_redraw) emit LayoutChanged();
}

void SpreadGrid::SetFocus() {
    if (onSetFocus) onSetFocus();
}

bool SpreadGrid::MoveActiveCell(int col, int row) {
    bool cancel = false;
    // The cancel flag is read as soon as emit returns, so a listener must be connected directly
    // for its veto to count. The active cell still has its old value while it runs.
    emit LeaveCell(m_activeCol, m_activeRow, col, row, cancel);
    if (cancel) return false;
    m_activeCol = col;
    m_activeRow = row;
    emit ActiveCellChanged(col, row);
    return true;
}

// Goes to the next visible column, wrapping to column 1 of the next row. With three columns,
// column 3 hidden and the active cell in column 2 of row 4, it lands on column 1 of row 5. False
// means that the action is off, the last row is finished, or the move was vetoed.
bool SpreadGrid::EnterKey() {
    if (m_editEnterAction != EditEnterActionNext || m_maxCols < 1 || m_maxRows < 1) return false;
    int col = m_activeCol, row = std::max(1, m_activeRow);
    // The step limit ends the search when all columns are hidden, instead of running through every
    // remaining row.
    for (int step = 0; step < m_maxCols * 2; ++step) {
        if (++col > m_maxCols) {
            col = 1;
            if (row >= m_maxRows) return false;
            ++row;
        }
        if (!ColHiddenAt(col)) return MoveActiveCell(col, row);
    }
    return false;
}

namespace {
// A number typed with more decimals than its cell shows would be kept other than it is seen:
// decimals past the shown ones must be zeros.
bool MoreDecimalsThanShown(const QString& typed, int places) {
    const QString t = typed.trimmed();
    if (t.startsWith(QLatin1Char('='))) return false;
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    for (qsizetype i = dot + 1; i < t.size() && t[i].isDigit(); ++i)
        if (i - dot > places && t[i] != QLatin1Char('0')) return true;
    return false;
}
// Says what was typed and what the cell takes.
QString RefusalMessage(const SpreadCellInfo& i, const QString& typed) {
    const QString takes = i.cellType == CellTypeInteger
                              ? QStringLiteral("a whole number from %1 to %2").arg(i.intMin).arg(i.intMax)
                              : QStringLiteral("a number from %1 to %2, with no more than %3 decimals")
                                    .arg(i.floatMin, i.floatMax)
                                    .arg(i.floatDecimals);
    // The typed text is joined with + and not put in through arg, so a "%1" in it stays as typed.
    return QStringLiteral("Not taken: ") + typed + QStringLiteral("\r\n\r\nThe cell takes ") + takes +
           QStringLiteral(". Correct it, or press Esc to keep what the cell held.");
}
} // namespace

// Tells UserEdit whether a listener deals with refusals itself; if so, the grid prepares no
// message and leaves out its own check on decimals.
bool SpreadGrid::RefusalsHandled() const {
    return isSignalConnected(QMetaMethod::fromSignal(&SpreadGrid::EditRefused));
}

// Hands the message over and empties it, so one refusal is not reported twice.
QString SpreadGrid::TakeRefusal() {
    return std::exchange(m_refusal, QString());
}

bool SpreadGrid::UserEdit(int col, int row, const QString& text) {
    // Cleared before any early return, so a message from an earlier edit cannot be taken for this
    // one's.
    m_refusal.clear();
    if (row < 1 || row > m_maxRows || col < 1 || col > m_maxCols) return false;
    SpreadCellInfo i = Info(col, row);
    // A lock counts only while the sheet is protected. This return and the one above come before
    // any signal, so such an edit is turned down without EditMode or EditRefused.
    if ((i.lock && m_protect) || i.cellType == CellTypeStaticText) return false;
    QString typed = text;
    if (i.cellType == CellTypeEdit && i.maxEditLen > 0) typed = typed.left(i.maxEditLen);
    m_editMode = true;
    emit EditMode(col, row, 1, false);
    QString stored;
    const bool own = RefusalsHandled();
    // With floatDecimals 2 and no listener, "3.149" is refused even if AcceptValue takes it; with
    // a listener, AcceptValue alone decides.
    bool ok = AcceptValue(col, row, typed, stored) &&
              (own || i.cellType != CellTypeFloat || !MoreDecimalsThanShown(typed, i.floatDecimals));
    // Compared in stored form, so retyping the same value succeeds but writes nothing and emits no
    // Change.
    bool changed = ok && stored != CellRaw(col, row);
    if (changed) {
        SetOne(col, row, stored);
        Touch(col, row, col, row);
    }
    // Edit mode is closed before Change or EditRefused goes out, so their listeners find the edit
    // finished and the new value, if any, already stored.
    m_editMode = false;
    emit EditMode(col, row, 0, changed);
    if (changed) emit Change(col, row);
    if (!ok && !own && (i.cellType == CellTypeFloat || i.cellType == CellTypeInteger))
        m_refusal = RefusalMessage(i, typed);
    if (!ok) emit EditRefused(col, row, typed);
    return ok;
}

} // namespace vb
