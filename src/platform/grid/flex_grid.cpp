/*
 * Holds the cells, columns and rows of a grid in memory and gives the operations on them:
 * selection, sorting, subtotals, outline, clipboard text, files and edits. Reads of cell text go
 * through TextRef and writes through SetTextMatrix, which turn to an attached data source for data
 * cells and to the grid's own rows for the rest. Changes are announced by signals that Changed and
 * Relayout hold back while redraw is off. The fixed rows and columns come first in the same
 * numbering, so the first data row has the number m_fixedRows.
 */
#include "platform/grid/flex_grid.h"

#include "platform/files/own_file.h"
#include "platform/files/shared_file.h"

#include "platform/vb/vb_date.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>

namespace vb {

// These two hooks are shared by all grids. While excelWriter is empty, SaveGrid refuses the Excel
// type with a message; while defaultPrint is empty, a grid without its own onPrint does not print.
std::function<bool(const FlexGrid&, const QString&, bool, QString&)> FlexGrid::excelWriter;
std::function<bool(FlexGrid&, const QString&, bool)> FlexGrid::defaultPrint;

namespace {

const QString kEmpty;
// Sizes are in twips, 15 to a pixel at 96 dots per inch: 64 pixels give 960 and 20 pixels give
// 300. A column or row whose stored size is negative takes these values.
constexpr int kDefaultColWidth = 64 * 15;
constexpr int kDefaultRowHeight = 20 * 15;

std::optional<double> Number(const QString& text) {
    QString t = text.trimmed();
    t.remove(',');
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

} // namespace

bool LooksLikeNumber(const QString& text) {
    static const QRegularExpression number(
        R"(^\s*[+-]?\$?(\d{1,3}(,\d{3})+|\d+)?(\.\d*)?([eE][+-]?\d+)?%?\s*$)");
    // Every part of the pattern is optional, so it also matches an empty text, "+" or "$". Asking
    // for at least one digit rules these out.
    bool digit = false;
    for (QChar c : text)
        if (c.isDigit()) {
            digit = true;
            break;
        }
    return digit && number.match(text).hasMatch();
}

// Puts an apostrophe before text that a spreadsheet would take for a formula, but leaves signed
// numbers alone so that they stay numbers there: "-12.50" is unchanged, "=A1" becomes "'=A1" and
// "-1+2" becomes "'-1+2".
QString SpreadsheetSafeText(const QString& text) {
    if (text.isEmpty()) return text;
    QChar first = text[0];
    if (first != '=' && first != '+' && first != '-' && first != '@') return text;
    if (LooksLikeNumber(text)) return text;
    return "'" + text;
}

namespace {

// Quotes a field of delimited text when it holds the separator, a quote or a line break.
QString QuoteField(const QString& s, QChar sep) {
    if (!s.contains(sep) && !s.contains('"') && !s.contains('\n') && !s.contains('\r')) return s;
    QString q = s;
    // Quotes inside the field are doubled, which ParseDelimited turns back into single ones: say
    // "hi" is written as "say ""hi""".
    q.replace("\"", "\"\"");
    return "\"" + q + "\"";
}

// Splits delimited text into records of fields; quoted fields may hold anything.
std::vector<QStringList> ParseDelimited(const QString& text, QChar sep) {
    std::vector<QStringList> out;
    QStringList rec;
    QString field;
    // The flag any tells that the current record has begun. A line break clears it, so a text
    // ending in a line break yields no extra record, while a blank line in the middle still yields
    // a record with one empty field.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only while the field is still empty; later in an unquoted
        // field it is an ordinary character, so 5" pipe is read as it stands.
        if (c == '"' && field.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == sep) {
            rec << field;
            field.clear();
            any = true;
        } else if (c == '\r' || c == '\n') {
            // The two characters of a Windows line break count as one, otherwise each line would
            // be followed by an empty record.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            rec << field;
            out.push_back(rec);
            rec.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // Takes the last record of a text without a closing line break. Because the separator sets
    // any, "a," still gives two fields, the second one empty.
    if (any || !field.isEmpty()) {
        rec << field;
        out.push_back(rec);
    }
    return out;
}

} // namespace

// Formats by a pattern such as "#,##0.00": each 0 after the point is a decimal that is kept, each
// # one that is dropped when zero, and a comma before the point asks for thousands separators. For
// -1234.5 the digits are "1234.50", the comma goes in at position 1, and the result is
// "-1,234.50".
QString FormatFlexNumber(double value, const QString& format) {
    if (format.isEmpty()) return QString::number(value, 'g', 15);
    int dot = int(format.indexOf('.'));
    QString intPart = dot < 0 ? format : format.left(dot);
    QString fracPart = dot < 0 ? QString() : format.mid(dot + 1);
    int minDec = int(fracPart.count('0'));
    int maxDec = minDec + int(fracPart.count('#'));
    bool separators = intPart.contains(',');
    bool intDigit = intPart.contains('0');
    QString s = QString::number(std::fabs(value), 'f', maxDec);
    // The sign is decided on the rounded digits, so -0.004 with two decimals shows "0.00" and not
    // "-0.00".
    bool neg = value < 0 && s.toDouble() != 0;
    QString whole = s.section('.', 0, 0), frac = s.section('.', 1);
    while (frac.size() > minDec && frac.endsWith('0'))
        frac.chop(1);
    // Without a 0 before the point a zero whole part is left out: 0.5 with "#.##" shows ".5", and
    // 0 with "#" shows nothing.
    if (whole == "0" && !intDigit) whole.clear();
    if (separators)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, ',');
    return (neg ? "-" : "") + whole + (frac.isEmpty() ? QString() : "." + frac);
}

FlexGrid::FlexGrid(QObject* parent) : QObject(parent) {
    m_rows.resize(2);
    m_cols.resize(2);
}

FlexGrid::~FlexGrid() = default;

// While redraw is off no signal goes out and the range is forgotten; SetRedraw(true) later sends
// one LayoutChanged that stands for everything held back.
void FlexGrid::Changed(int r1, int c1, int r2, int c2) {
    if (m_redraw)
        emit CellsChanged(r1, c1, r2, c2);
    else
        m_pending = true;
}

void FlexGrid::Relayout() {
    if (m_redraw)
        emit LayoutChanged();
    else
        m_pending = true;
}

void FlexGrid::SetRedraw(bool on) {
    // This is a plain switch and not a counter: the first SetRedraw(true) ends the suspension
    // however often it was turned off. LoadGridBytes ends with redraw on, whatever it was before.
    m_redraw = on;
    if (on && m_pending) {
        m_pending = false;
        emit LayoutChanged();
    }
}

void FlexGrid::SetRows(int rows) {
    m_rows.resize(size_t(std::max(0, rows)));
    // The current cell and the selection end are pulled back to the last row that is left. In a
    // grid without rows they become -1, which InRange and the loops over a selection have to cope
    // with.
    m_row = std::min(m_row, Rows() - 1);
    m_rowSel = std::min(m_rowSel, Rows() - 1);
    Relayout();
}

void FlexGrid::SetCols(int cols) {
    cols = std::max(0, cols);
    m_cols.resize(size_t(cols));
    for (auto& r : m_rows) {
        // A row's text and extra lists may be shorter than the column count, and readers take what
        // is missing as empty. They are only cut here, so that columns removed and added again do
        // not show their old content.
        if (r.text.size() > size_t(cols)) r.text.resize(size_t(cols));
        if (r.extra.size() > size_t(cols)) r.extra.resize(size_t(cols));
    }
    m_col = std::min(m_col, Cols() - 1);
    m_colSel = std::min(m_colSel, Cols() - 1);
    Relayout();
}

void FlexGrid::SetFixedRows(int n) {
    m_fixedRows = std::clamp(n, 0, Rows());
    Relayout();
}

void FlexGrid::SetFixedCols(int n) {
    m_fixedCols = std::clamp(n, 0, Cols());
    Relayout();
}

void FlexGrid::SetFlexDataSource(FlexDataSource* source) {
    // The old source is detached first, so that a listener reading cells during the layout signals
    // below gets the grid's own rows and not a source that no longer fits the size. Passing null
    // stops here and leaves the row and column counts as they are.
    m_source = nullptr;
    if (!source) {
        emit LayoutChanged();
        return;
    }
    int fields = source->GetFieldCount(), records = source->GetRecordCount();
    int fixedRows = m_fixedRows, fixedCols = m_fixedCols;
    // The grid takes its size from the source: one fixed row and 100 records make 101 rows.
    SetRows(fixedRows + records);
    SetCols(fixedCols + fields);
    m_fixedRows = std::min(fixedRows, Rows());
    m_fixedCols = std::min(fixedCols, Cols());
    if (m_fixedRows > 0)
        for (int f = 0; f < fields; ++f)
            SetTextMatrix(0, m_fixedCols + f, source->GetFieldName(f));
    // Data cells are answered by the source from now on, so the rows' own copies of their text are
    // dropped. The grid calls the source for each read and write of a data cell, so it must stay
    // alive while attached.
    for (int r = m_fixedRows; r < Rows(); ++r)
        m_rows[size_t(r)].text.clear();
    m_source = source;
    emit LayoutChanged();
}

// Returns a reference, so its lifetime matters. For a stored cell it lasts until the row's text
// changes or the rows move; for a source cell it lasts until 16 more source cells have been read
// on this thread, by whichever grid. Copy the string to keep it longer.
const QString& FlexGrid::TextRef(int row, int col) const {
    if (!InRange(row, col)) return kEmpty;
    if (m_source && row >= m_fixedRows && col >= m_fixedCols) {
        // Data cells live in the source; a small ring keeps the answers alive for callers
        // that hold a few references at once (comparisons, copies).
        static thread_local std::array<QString, 16> ring;
        static thread_local size_t next = 0;
        QString& slot = ring[next++ % ring.size()];
        // The source counts fields and records without the fixed part: with one fixed row and one
        // fixed column, cell (3, 2) is field 1 of record 2.
        slot = m_source->GetData(col - m_fixedCols, row - m_fixedRows);
        return slot;
    }
    const auto& t = m_rows[size_t(row)].text;
    return size_t(col) < t.size() ? t[size_t(col)] : kEmpty;
}

QString FlexGrid::TextMatrix(int row, int col) const {
    return TextRef(row, col);
}

void FlexGrid::SetTextMatrix(int row, int col, const QString& text) {
    if (!InRange(row, col)) return;
    if (m_source && row >= m_fixedRows && col >= m_fixedCols) {
        m_source->SetData(col - m_fixedCols, row - m_fixedRows, text);
        Changed(row, col, row, col);
        return;
    }
    auto& t = m_rows[size_t(row)].text;
    if (size_t(col) >= t.size()) {
        // Clearing a cell that was never stored changes nothing, so no storage is made and no
        // signal is sent. Any other text makes the row's list as long as the column count at once.
        if (text.isEmpty()) return;
        t.resize(m_cols.size());
    }
    t[size_t(col)] = text;
    Changed(row, col, row, col);
}

// Calls f for each cell of the selection when the fill style repeats, else for the current cell
// alone. The selection may run in either direction, so its corners are put in order first, and
// cells outside the grid are left out.
template <typename F> void FlexGrid::ForSelection(F&& f) {
    if (m_fillStyle == flexFillRepeat) {
        int r1 = std::min(m_row, m_rowSel), r2 = std::max(m_row, m_rowSel);
        int c1 = std::min(m_col, m_colSel), c2 = std::max(m_col, m_colSel);
        for (int r = std::max(0, r1); r <= r2 && r < Rows(); ++r)
            for (int c = std::max(0, c1); c <= c2 && c < Cols(); ++c)
                f(r, c);
    } else if (InRange(m_row, m_col)) {
        f(m_row, m_col);
    }
}

void FlexGrid::SetText(const QString& text) {
    ForSelection([&](int r, int c) { SetTextMatrix(r, c, text); });
}

QString FlexGrid::DisplayText(int row, int col) const {
    const QString& t = TextRef(row, col);
    // Header rows show their text as stored, even when a title such as "2024" would read as a
    // number. Below them the column's format applies only to text that is a number; other text is
    // shown unchanged.
    if (t.isEmpty() || row < m_fixedRows || col < 0 || col >= Cols()) return t;
    const QString& fmt = m_cols[size_t(col)].format;
    if (fmt.isEmpty()) return t;
    auto d = Number(t);
    return d ? FormatFlexNumber(*d, fmt) : t;
}

double FlexGrid::ValueMatrix(int row, int col) const {
    auto d = Number(TextRef(row, col));
    return d ? *d : 0.0;
}

// Builds clipboard text from the stored cell text, not the formatted one, with tabs between
// columns and line breaks between rows: a block of two by two gives "a\tb\r\nc\td". Hidden rows
// and columns are included.
QString FlexGrid::ClipText(int row1, int col1, int row2, int col2) const {
    if (row1 > row2) std::swap(row1, row2);
    if (col1 > col2) std::swap(col1, col2);
    QString out;
    for (int r = std::max(0, row1); r <= row2 && r < Rows(); ++r) {
        if (r > std::max(0, row1)) out += "\r\n";
        for (int c = std::max(0, col1); c <= col2 && c < Cols(); ++c) {
            if (c > std::max(0, col1)) out += '\t';
            out += TextRef(r, c);
        }
    }
    return out;
}

QString FlexGrid::Clip() const {
    return ClipText(m_row, m_col, m_rowSel, m_colSel);
}

// Spreads tabbed text over the selection from its top left corner. The selection is the limit:
// lines and fields beyond it are dropped, and selected cells the text does not reach keep their
// content.
void FlexGrid::SetClip(const QString& text) {
    int r0 = std::min(m_row, m_rowSel), c0 = std::min(m_col, m_colSel);
    int r1 = std::max(m_row, m_rowSel), c1 = std::max(m_col, m_colSel);
    QStringList lines = text.split(QRegularExpression("\r\n|\r|\n"));
    for (int i = 0; i < lines.size() && r0 + i <= r1; ++i) {
        QStringList f = lines[i].split('\t');
        for (int j = 0; j < f.size() && c0 + j <= c1; ++j)
            SetTextMatrix(r0 + i, c0 + j, f[j]);
    }
}

void FlexGrid::SetRow(int row) {
    // -1 is allowed and means no current row. Setting the row also shrinks the selection to it and
    // sends no signal; MoveCurrentCell is the way that tells listeners.
    if (row < -1 || row >= Rows()) return;
    m_row = m_rowSel = row;
}

void FlexGrid::SetCol(int col) {
    if (col < -1 || col >= Cols()) return;
    m_col = m_colSel = col;
}

void FlexGrid::Select(int row1, int col1) {
    SetRow(row1);
    SetCol(col1);
    // SetRow and SetCol send nothing themselves, so the whole grid is announced here: the old
    // selection has to be redrawn as well as the new one.
    Changed(0, 0, Rows() - 1, Cols() - 1);
}

void FlexGrid::Select(int row1, int col1, int row2, int col2) {
    // A start outside the grid leaves the selection alone, while an end outside it is cut to the
    // last row or column. The end may lie before the start, which is why users of the selection
    // take the smaller and larger of the two.
    if (row1 >= Rows() || col1 >= Cols()) return;
    m_row = row1;
    m_col = col1;
    m_rowSel = std::min(row2, Rows() - 1);
    m_colSel = std::min(col2, Cols() - 1);
    Changed(0, 0, Rows() - 1, Cols() - 1);
}

bool FlexGrid::RowIsVisible(int row) const {
    if (row < m_fixedRows) return true;
    // A negative m_bottomRow means the last visible row is not known, and then each row from the
    // top row down counts as visible. Fixed rows do not scroll and count as visible whatever the
    // range.
    return row >= m_topRow && (m_bottomRow < 0 || row <= m_bottomRow);
}

bool FlexGrid::ColIsVisible(int col) const {
    if (col < m_fixedCols) return true;
    return col >= m_leftCol && (m_rightCol < 0 || col <= m_rightCol);
}

void FlexGrid::SetVisibleRange(int bottomRow, int rightCol) {
    m_bottomRow = bottomRow;
    m_rightCol = rightCol;
}

// ---- columns

int FlexGrid::ColWidth(int col) const {
    if (col < 0 || col >= Cols()) return 0;
    int w = m_cols[size_t(col)].width;
    // Zero is a real width; only a negative one stands for the default. Passing a negative width
    // to SetColWidth therefore puts a column back to its default.
    return w >= 0 ? w : kDefaultColWidth;
}
void FlexGrid::SetColWidth(int col, int twips) {
    // Column -1 means all columns.
    if (col == -1)
        for (auto& c : m_cols)
            c.width = twips;
    else if (col >= 0 && col < Cols())
        m_cols[size_t(col)].width = twips;
    Relayout();
}
bool FlexGrid::ColHidden(int col) const {
    return col >= 0 && col < Cols() && m_cols[size_t(col)].hidden;
}
void FlexGrid::SetColHidden(int col, bool on) {
    if (col >= 0 && col < Cols()) m_cols[size_t(col)].hidden = on;
    Relayout();
}
QString FlexGrid::ColFormat(int col) const {
    return col >= 0 && col < Cols() ? m_cols[size_t(col)].format : QString();
}
void FlexGrid::SetColFormat(int col, const QString& fmt) {
    if (col >= 0 && col < Cols()) m_cols[size_t(col)].format = fmt;
    Changed(0, col, Rows() - 1, col);
}
QVariant FlexGrid::ColData(int col) const {
    return col >= 0 && col < Cols() ? m_cols[size_t(col)].data : QVariant();
}
void FlexGrid::SetColData(int col, const QVariant& v) {
    if (col >= 0 && col < Cols()) m_cols[size_t(col)].data = v;
}
int FlexGrid::ColDataType(int col) const {
    return col >= 0 && col < Cols() ? m_cols[size_t(col)].dataType : 0;
}
void FlexGrid::SetColDataType(int col, int type) {
    if (col >= 0 && col < Cols()) m_cols[size_t(col)].dataType = type;
}
int FlexGrid::ColAlignment(int col) const {
    return col >= 0 && col < Cols() ? m_cols[size_t(col)].alignment : int(flexAlignLeftCenter);
}
void FlexGrid::SetColAlignment(int col, int alignment) {
    if (col < 0 || col >= Cols()) return;
    m_cols[size_t(col)].alignment = alignment;
    Changed(0, col, Rows() - 1, col);
}
int FlexGrid::ColSort(int col) const {
    return col >= 0 && col < Cols() ? m_cols[size_t(col)].sort : 0;
}
void FlexGrid::SetColSort(int col, int sort) {
    if (col >= 0 && col < Cols()) m_cols[size_t(col)].sort = sort;
}
QString FlexGrid::ColKey(int col) const {
    return col >= 0 && col < Cols() ? m_cols[size_t(col)].key : QString();
}
void FlexGrid::SetColKey(int col, const QString& key) {
    if (col >= 0 && col < Cols()) m_cols[size_t(col)].key = key;
}
int FlexGrid::ColIndex(const QString& key) const {
    // Keys are not checked for duplicates when set: the first column that matches, without regard
    // to case, wins. An empty key finds the first column that has none.
    for (int c = 0; c < Cols(); ++c)
        if (m_cols[size_t(c)].key.compare(key, Qt::CaseInsensitive) == 0) return c;
    return -1;
}
QString FlexGrid::ColComboList(int col) const {
    return col >= 0 && col < Cols() ? m_cols[size_t(col)].comboList : QString();
}
void FlexGrid::SetColComboList(int col, const QString& list) {
    if (col >= 0 && col < Cols()) m_cols[size_t(col)].comboList = list;
}
bool FlexGrid::ColEditable(int col) const {
    return col >= 0 && col < Cols() && m_cols[size_t(col)].editable;
}
void FlexGrid::SetColEditable(int col, bool on) {
    if (col >= 0 && col < Cols()) m_cols[size_t(col)].editable = on;
}

// ---- rows

int FlexGrid::RowHeight(int row) const {
    if (row < 0 || row >= Rows()) return 0;
    int h = m_rows[size_t(row)].height;
    return h >= 0 ? h : kDefaultRowHeight;
}
void FlexGrid::SetRowHeight(int row, int twips) {
    if (row == -1)
        for (auto& r : m_rows)
            r.height = twips;
    else if (row >= 0 && row < Rows())
        m_rows[size_t(row)].height = twips;
    Relayout();
}
bool FlexGrid::RowHidden(int row) const {
    return row >= 0 && row < Rows() && m_rows[size_t(row)].hidden;
}
void FlexGrid::SetRowHidden(int row, bool on) {
    if (row >= 0 && row < Rows()) m_rows[size_t(row)].hidden = on;
    Relayout();
}
QVariant FlexGrid::RowData(int row) const {
    return row >= 0 && row < Rows() ? m_rows[size_t(row)].data : QVariant();
}
void FlexGrid::SetRowData(int row, const QVariant& v) {
    if (row >= 0 && row < Rows()) m_rows[size_t(row)].data = v;
}
bool FlexGrid::IsSubtotal(int row) const {
    return row >= 0 && row < Rows() && m_rows[size_t(row)].subtotal;
}
void FlexGrid::SetIsSubtotal(int row, bool on) {
    if (row >= 0 && row < Rows()) m_rows[size_t(row)].subtotal = on;
}
int FlexGrid::RowOutlineLevel(int row) const {
    return row >= 0 && row < Rows() ? m_rows[size_t(row)].outlineLevel : 0;
}
void FlexGrid::SetRowOutlineLevel(int row, int level) {
    if (row >= 0 && row < Rows()) m_rows[size_t(row)].outlineLevel = level;
}
bool FlexGrid::IsCollapsed(int row) const {
    return row >= 0 && row < Rows() && m_rows[size_t(row)].collapsed;
}

void FlexGrid::SetIsCollapsed(int row, bool collapsed) {
    // Only a subtotal row can be collapsed, and it stays visible itself. With subtotals of level 1
    // at rows 5 and 9, collapsing row 9 hides rows 6 to 8 and stops at row 5; deeper subtotals in
    // between are hidden along with the details.
    if (row < 0 || row >= Rows() || !m_rows[size_t(row)].subtotal) return;
    m_rows[size_t(row)].collapsed = collapsed;
    // The detail rows of a subtotal row are the rows above it up to the previous subtotal
    // row of the same or a lower level.
    int level = m_rows[size_t(row)].outlineLevel;
    for (int r = row - 1; r >= m_fixedRows; --r) {
        auto& rec = m_rows[size_t(r)];
        if (rec.subtotal && rec.outlineLevel <= level) break;
        rec.hidden = collapsed;
    }
    Relayout();
}

void FlexGrid::Outline(int level) {
    // Shows the outline down to a level. With level 1, subtotal rows of levels 0 and 1 stay
    // visible, level 2 and all detail rows are hidden, and only the level 1 rows are marked
    // collapsed, since rows of level 0 still show something beneath them. A negative level shows
    // everything.
    for (int r = m_fixedRows; r < Rows(); ++r) {
        auto& rec = m_rows[size_t(r)];
        if (level < 0)
            rec.hidden = false, rec.collapsed = false;
        else if (rec.subtotal)
            rec.hidden = rec.outlineLevel > level, rec.collapsed = rec.outlineLevel == level;
        else
            rec.hidden = true;
    }
    Relayout();
}

// ---- cell attributes

FlexGrid::CellExtra& FlexGrid::Extra(int row, int col) {
    // Does not check the range, so callers must do it first. The first attribute set in a row
    // makes entries for all its columns; plain rows carry none. The reference must not be kept
    // across a change of the rows or columns.
    auto& e = m_rows[size_t(row)].extra;
    if (size_t(col) >= e.size()) e.resize(m_cols.size());
    return e[size_t(col)];
}

const FlexGrid::CellExtra* FlexGrid::ExtraIf(int row, int col) const {
    // Null means either a cell outside the grid or one in a row without stored attributes; the
    // getters answer both with their default and create nothing.
    if (!InRange(row, col)) return nullptr;
    const auto& e = m_rows[size_t(row)].extra;
    return size_t(col) < e.size() ? &e[size_t(col)] : nullptr;
}

int FlexGrid::CellChecked(int row, int col) const {
    auto* e = ExtraIf(row, col);
    return e ? int(e->checked) : int(flexNoCheckbox);
}
void FlexGrid::SetCellChecked(int row, int col, int state) {
    if (!InRange(row, col) || state < 0 || state > flexTSGrayed) return;
    Extra(row, col).checked = int8_t(state);
    Changed(row, col, row, col);
}
void FlexGrid::ToggleChecked(int row, int col) {
    // A two-state box flips. A three-state box goes from cleared to ticked to grey and back to
    // cleared. A cell without a box stays without one.
    switch (CellChecked(row, col)) {
    case flexChecked:
        SetCellChecked(row, col, flexUnchecked);
        break;
    case flexUnchecked:
        SetCellChecked(row, col, flexChecked);
        break;
    case flexTSUnchecked:
        SetCellChecked(row, col, flexTSChecked);
        break;
    case flexTSChecked:
        SetCellChecked(row, col, flexTSGrayed);
        break;
    case flexTSGrayed:
        SetCellChecked(row, col, flexTSUnchecked);
        break;
    default:
        break;
    }
}
bool FlexGrid::CellFontBold(int row, int col) const {
    auto* e = ExtraIf(row, col);
    // Subtotal stores -1 for cells that are not to be bold, so the test is for a positive value
    // and not for any value but zero.
    return e && e->bold > 0;
}
void FlexGrid::SetCellFontBold(int row, int col, bool on) {
    if (!InRange(row, col)) return;
    Extra(row, col).bold = on ? 1 : 0;
    Changed(row, col, row, col);
}
bool FlexGrid::CellFontItalic(int row, int col) const {
    auto* e = ExtraIf(row, col);
    return e && e->italic > 0;
}
void FlexGrid::SetCellFontItalic(int row, int col, bool on) {
    if (!InRange(row, col)) return;
    // Turning italic off where no attributes are stored is already the case, and going on would
    // make a whole row of entries for nothing.
    if (!on && !ExtraIf(row, col)) return;
    Extra(row, col).italic = on ? 1 : 0;
    Changed(row, col, row, col);
}
QColor FlexGrid::CellBackColor(int row, int col) const {
    auto* e = ExtraIf(row, col);
    return e ? e->back : QColor();
}
void FlexGrid::SetCellBackColor(int row, int col, const QColor& c) {
    if (!InRange(row, col)) return;
    Extra(row, col).back = c;
    Changed(row, col, row, col);
}
QColor FlexGrid::CellForeColor(int row, int col) const {
    auto* e = ExtraIf(row, col);
    return e ? e->fore : QColor();
}
void FlexGrid::SetCellForeColor(int row, int col, const QColor& c) {
    if (!InRange(row, col)) return;
    Extra(row, col).fore = c;
    Changed(row, col, row, col);
}
FlexBorders FlexGrid::CellBorders(int row, int col) const {
    auto* e = ExtraIf(row, col);
    return e ? e->borders : FlexBorders();
}

void FlexGrid::CellBorder(const QColor&, int left, int top, int right, int bottom, int vertical,
                          int horizontal) {
    int r1 = m_row, r2 = m_row, c1 = m_col, c2 = m_col;
    if (m_fillStyle == flexFillRepeat) {
        r1 = std::min(m_row, m_rowSel), r2 = std::max(m_row, m_rowSel);
        c1 = std::min(m_col, m_colSel), c2 = std::max(m_col, m_colSel);
    }
    for (int r = std::max(0, r1); r <= r2 && r < Rows(); ++r)
        for (int c = std::max(0, c1); c <= c2 && c < Cols(); ++c) {
            FlexBorders& b = Extra(r, c).borders;
            // The outer widths go only to cells on the edge of the selection. The inner lines are
            // kept once, as the right border of the left cell and the bottom border of the upper
            // one: over columns 2 to 4, vertical sets the right border of 2 and 3, and right that
            // of 4. A negative width leaves a border as it is.
            if (c == c1 && left >= 0) b.left = int8_t(left);
            if (c == c2 && right >= 0) b.right = int8_t(right);
            if (r == r1 && top >= 0) b.top = int8_t(top);
            if (r == r2 && bottom >= 0) b.bottom = int8_t(bottom);
            if (c < c2 && vertical >= 0) b.right = int8_t(vertical);
            if (r < r2 && horizontal >= 0) b.bottom = int8_t(horizontal);
        }
    Changed(r1, c1, r2, c2);
}

int FlexGrid::TextWidthTwips(const QString& text, bool bold) const {
    // A measuring function set on the grid comes first. Without a running GUI application there
    // are no font metrics, so 7 pixels a character are assumed: "abcd" gives 4 * 105 + 120 = 540
    // twips, the 120 being a margin of 8 pixels.
    if (measureText) return measureText(text, bold);
    if (!QGuiApplication::instance()) return int(text.size()) * 7 * 15 + 120;
    QFont f = QGuiApplication::font();
    f.setBold(bold);
    return QFontMetrics(f).horizontalAdvance(text) * 15 + 120;
}

void FlexGrid::AutoSize(int col1, int col2, bool equal, int extraSpace) {
    // A negative second column means the first one alone.
    if (col2 < 0) col2 = col1;
    if (col1 > col2) std::swap(col1, col2);
    int widest = 0;
    std::vector<int> widths;
    for (int c = std::max(0, col1); c <= col2 && c < Cols(); ++c) {
        int w = 0;
        for (int r = 0; r < Rows(); ++r) {
            // The formatted text is measured, since that is what is shown, and header and hidden
            // rows count too. A column without text ends up as wide as extraSpace.
            const QString t = DisplayText(r, c);
            if (!t.isEmpty()) w = std::max(w, TextWidthTwips(t, CellFontBold(r, c)));
        }
        widths.push_back(w + extraSpace);
        widest = std::max(widest, w + extraSpace);
    }
    // The widths were collected for the same clipped range of columns, so both loops must start
    // and stop alike for i to meet the right entry.
    int i = 0;
    for (int c = std::max(0, col1); c <= col2 && c < Cols(); ++c, ++i)
        m_cols[size_t(c)].width = equal ? widest : widths[size_t(i)];
    Relayout();
}

// ---- rows as items

void FlexGrid::AddItem(const QString& tabText, int index) {
    // A negative index, or one beyond the end, appends the row. The fields fill the columns from
    // 0, fixed ones included, and fields beyond the last column are dropped.
    if (index < 0 || index > Rows()) index = Rows();
    RowRec rec;
    QStringList f = tabText.split('\t');
    rec.text.resize(m_cols.size());
    for (int c = 0; c < f.size() && c < Cols(); ++c)
        rec.text[size_t(c)] = f[c];
    m_rows.insert(m_rows.begin() + index, std::move(rec));
    Relayout();
}

void FlexGrid::RemoveItem(int index) {
    if (index < 0 || index >= Rows()) return;
    m_rows.erase(m_rows.begin() + index);
    m_row = std::min(m_row, Rows() - 1);
    m_rowSel = std::min(m_rowSel, Rows() - 1);
    Relayout();
}

bool FlexGrid::MoveRow(int row, int position) {
    if (row < m_fixedRows || row >= Rows()) return false;
    bool cancel = false;
    // Listeners are asked before the target is checked, so they may see a position that is then
    // refused. They answer through cancel, which works only when they run during the signal.
    emit BeforeMoveRow(row, position, cancel);
    if (cancel || position < m_fixedRows || position >= Rows()) return false;
    RowRec rec = std::move(m_rows[size_t(row)]);
    m_rows.erase(m_rows.begin() + row);
    // The position is the row's final number, as the row has already been taken out: moving row 2
    // to 5 brings rows 3 to 5 up by one and puts it at 5. The record moves whole, with its height,
    // data and attributes.
    m_rows.insert(m_rows.begin() + position, std::move(rec));
    Relayout();
    emit AfterMoveRow(row, position);
    return true;
}

int FlexGrid::FindRow(const QString& text, int start, int col, bool caseSensitive, bool fullMatch) const {
    if (col < 0 || col >= Cols()) return -1;
    Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A negative start begins at the first data row, while 0 includes the header rows. The search
    // looks at the stored text, and without fullMatch a cell that begins with the text is enough.
    for (int r = std::max(start < 0 ? m_fixedRows : start, 0); r < Rows(); ++r) {
        const QString& t = TextRef(r, col);
        if (fullMatch ? t.compare(text, cs) == 0 : t.startsWith(text, cs)) return r;
    }
    return -1;
}

// ---- sorting

void FlexGrid::SortRows(int row1, int row2, const std::vector<std::pair<int, int>>& colOrders) {
    if (row1 > row2) std::swap(row1, row2);
    // Fixed rows stay in place even when the range given includes them.
    row1 = std::max(row1, m_fixedRows);
    row2 = std::min(row2, Rows() - 1);
    if (row2 - row1 < 1 || colOrders.empty()) return;
    const size_t n = size_t(row2 - row1 + 1);
    // Numeric keys are worked out once per cell before sorting, as parsing inside the comparison
    // would repeat it many times. The first index follows colOrders, so a column that is no key
    // keeps an unused slot and the others stay aligned.
    std::vector<std::vector<double>> nums(colOrders.size());
    std::vector<std::vector<char>> isNum(colOrders.size());
    for (size_t k = 0; k < colOrders.size(); ++k) {
        nums[k].resize(n);
        isNum[k].resize(n);
        if (colOrders[k].second == flexSortNone) continue; // a column that is no key
        const int col = colOrders[k].first;
        const bool dates = col >= 0 && col < Cols() && ColDataType(col) == flexDTDate;
        for (size_t i = 0; i < n; ++i) {
            const QString& t = TextRef(row1 + int(i), col);
            if (dates) {
                // A date sorts by its day; a text that is no date sorts first.
                auto d = ParseDate(t.trimmed());
                nums[k][i] = d ? double(d->toJulianDay()) : 0.0;
                isNum[k][i] = 1;
                continue;
            }
            // A check box sorts by its state (cleared before grey before ticked), whatever
            // text the cell holds.
            if (const int check = CellChecked(row1 + int(i), col); check != flexNoCheckbox) {
                nums[k][i] = check == flexChecked || check == flexTSChecked ? 2.0 : (check == flexTSGrayed ? 1.0 : 0.0);
                isNum[k][i] = 1;
                continue;
            }
            auto d = Number(t);
            nums[k][i] = d ? *d : 0.0;
            isNum[k][i] = d.has_value();
        }
    }
    std::vector<int> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    // Row numbers are sorted first and the records moved afterwards. The sort is stable, so rows
    // equal in all keys keep their order, and sorting by one column and then by another leaves the
    // first order within equal values.
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        for (size_t k = 0; k < colOrders.size(); ++k) {
            auto [col, order] = colOrders[k];
            if (order == flexSortNone) continue;
            // Relies on how the sort constants are numbered: the ascending ones are odd and the
            // descending ones even. A new constant has to follow this.
            bool desc = order % 2 == 0;
            int cmp = 0;
            // Two references are alive at a time here, well within the 16 that TextRef keeps for
            // source cells.
            const QString& x = TextRef(row1 + a, col);
            const QString& y = TextRef(row1 + b, col);
            // A numeric order compares numbers throughout, with other text counting as 0. A
            // generic order does so only when both cells have a number, so "9" comes before "10",
            // and otherwise compares text without regard to case. The string orders compare the
            // text even in date and check box columns.
            if (order == flexSortNumericAscending || order == flexSortNumericDescending ||
                ((order == flexSortGenericAscending || order == flexSortGenericDescending) &&
                 isNum[k][size_t(a)] && isNum[k][size_t(b)])) {
                double u = nums[k][size_t(a)], v = nums[k][size_t(b)];
                cmp = u < v ? -1 : (u > v ? 1 : 0);
            } else if (order == flexSortStringAscending || order == flexSortStringDescending) {
                cmp = x.compare(y, Qt::CaseSensitive);
            } else {
                cmp = x.compare(y, Qt::CaseInsensitive);
            }
            if (cmp != 0) return desc ? cmp > 0 : cmp < 0;
        }
        return false;
    });
    // All records are taken out before any is put back, because filling the rows directly would
    // overwrite records still to be moved.
    std::vector<RowRec> moved;
    moved.reserve(n);
    for (int i : idx)
        moved.push_back(std::move(m_rows[size_t(row1 + i)]));
    for (size_t i = 0; i < n; ++i)
        m_rows[size_t(row1) + i] = std::move(moved[i]);
    Relayout();
}

void FlexGrid::Sort(int order) {
    int r1 = std::min(m_row, m_rowSel), r2 = std::max(m_row, m_rowSel);
    // A selection of a single row means all data rows.
    if (r1 == r2) r1 = m_fixedRows, r2 = Rows() - 1;
    int c1 = std::min(m_col, m_colSel), c2 = std::max(m_col, m_colSel);
    std::vector<std::pair<int, int>> keys;
    // Each selected column is a key, the leftmost deciding first. With flexSortUseColSort each
    // column brings its own order, and one set to flexSortNone is passed over.
    for (int c = std::max(0, c1); c <= c2 && c < Cols(); ++c)
        keys.push_back({c, order == flexSortUseColSort ? ColSort(c) : order});
    SortRows(r1, r2, keys);
}

// Inserts a total row after each run of neighbouring rows with the same text in groupOn, or one
// grand total at the end when groupOn is negative. Only neighbours form a group, so the rows
// should be sorted by that column first: A 10, A 5, B 7 gives sums of 15 and 7, while A, B, A
// gives three totals. flexSTClear removes the total rows instead.
void FlexGrid::Subtotal(int fn, int groupOn, int totalOn, const QString& format, const QColor& backColor,
                        const QColor& foreColor, bool fontBold, const QString& caption) {
    if (fn == flexSTClear) {
        // Goes from the bottom up, so that erasing a row does not shift those still to be looked
        // at.
        for (int r = Rows() - 1; r >= m_fixedRows; --r)
            if (m_rows[size_t(r)].subtotal) m_rows.erase(m_rows.begin() + r);
        Relayout();
        return;
    }
    if (fn == flexSTNone || totalOn < 0 || totalOn >= Cols()) return;
    auto finish = [&](int at, const QString& key, const std::vector<double>& vals) {
        double v = 0;
        if (fn == flexSTSum || fn == flexSTAverage)
            for (double d : vals)
                v += d;
        if (fn == flexSTAverage && !vals.empty()) v /= double(vals.size());
        if (fn == flexSTCount) v = double(vals.size());
        if (fn == flexSTMax && !vals.empty()) v = *std::max_element(vals.begin(), vals.end());
        if (fn == flexSTMin && !vals.empty()) v = *std::min_element(vals.begin(), vals.end());
        RowRec rec;
        rec.subtotal = true;
        // The grand total has level 0 and a group on column 0 has level 1, so grouping by columns
        // further right gives deeper levels. SetIsCollapsed and Outline depend on this order.
        rec.outlineLevel = groupOn < 0 ? 0 : groupOn + 1;
        rec.text.resize(m_cols.size());
        // Without a caption the row is labelled with the group's text or "Grand Total". In a
        // caption each %s is replaced by the group's text: "Total %s" becomes "Total A".
        QString cap = caption.isEmpty() ? (groupOn < 0 ? QString("Grand Total") : key) : caption;
        cap.replace("%s", key);
        int capCol = groupOn < 0 ? 0 : groupOn;
        // When the label and the total fall in the same column, the total takes the cell.
        if (capCol != totalOn) rec.text[size_t(capCol)] = cap;
        rec.text[size_t(totalOn)] =
            format.isEmpty() ? QString::number(v, 'g', 15) : FormatFlexNumber(v, format);
        rec.extra.resize(m_cols.size());
        for (auto& e : rec.extra) {
            e.back = backColor;
            e.fore = foreColor;
            e.bold = fontBold ? 1 : -1;
        }
        m_rows.insert(m_rows.begin() + at, std::move(rec));
    };
    int r = m_fixedRows;
    std::vector<double> vals;
    QString key;
    bool open = false;
    while (r < Rows()) {
        // Total rows from earlier calls are stepped over: they neither add to a sum nor end a
        // group, so several levels of totals can be built one call after another.
        if (m_rows[size_t(r)].subtotal) {
            ++r;
            continue;
        }
        QString k = groupOn < 0 ? QString() : TextRef(r, groupOn);
        if (open && k != key) {
            // The total goes in at r and pushes the row that began the new group to r + 1. Moving
            // on by one therefore meets that same row again, now with no group open, and it starts
            // the next one.
            finish(r, key, vals);
            ++r;
            vals.clear();
            open = false;
            continue;
        }
        key = k;
        open = true;
        // Text that is no number adds 0 but still counts as a value, for flexSTCount as well as
        // for the average.
        vals.push_back(ValueMatrix(r, totalOn));
        ++r;
    }
    // The last group has no following row to end it. A grand total is written only here, as its
    // group text stays empty throughout; without data rows no group is open and no total is added.
    if (open) finish(Rows(), key, vals);
    Relayout();
}

// ---- files

bool FlexGrid::SaveGrid(const QString& path, int type, bool withFixed) {
    m_lastError.clear();
    // Comes before the choice of type, because the spreadsheet writer is given the path itself and
    // does not pass through the write below.
    if (const QString planted = files::PlantedFileRefusal(path); !planted.isEmpty()) {
        m_lastError = planted;
        return false;
    }
    if (type == flexFileExcel) {
        if (!excelWriter) {
            m_lastError = "No spreadsheet writer is available.";
            return false;
        }
        return excelWriter(*this, path, withFixed, m_lastError);
    }
    QByteArray bytes;
    // The whole content is built before the file is touched, so an unknown type leaves an existing
    // file as it was.
    if (!SaveGridBytes(bytes, type, withFixed)) return false;
    // Whole, through a temporary file; never through a link planted where others may write.
    QString why;
    if (!files::WriteWholeFile(path, bytes, &why)) {
        m_lastError = why;
        return false;
    }
    return true;
}

bool FlexGrid::SaveGridBytes(QByteArray& bytes, int type, bool withFixed) {
    m_lastError.clear();
    bytes.clear();
    // withFixed applies to the two text types only; the saved grid forms below contain every row
    // and column and record how many are fixed.
    int r0 = withFixed ? 0 : m_fixedRows, c0 = withFixed ? 0 : m_fixedCols;
    if (type == flexFileCommaText || type == flexFileTabText) {
        QChar sep = type == flexFileCommaText ? ',' : '\t';
        QString out;
        for (int r = r0; r < Rows(); ++r) {
            for (int c = c0; c < Cols(); ++c) {
                if (c > c0) out += sep;
                const QString& text = TextRef(r, c);
                // A spreadsheet opens comma text: no cell may turn into a formula there.
                out += QuoteField(type == flexFileCommaText ? SpreadsheetSafeText(text) : text, sep);
            }
            out += "\r\n";
        }
        bytes = out.toUtf8();
    } else if (type == flexFileAll || type == flexFileData) {
        QJsonObject o;
        // LoadGridBytes accepts only a file with this marker, so the two must change together.
        o["format"] = "maravel-grid";
        o["version"] = 1;
        o["rows"] = Rows();
        o["cols"] = Cols();
        o["fixedRows"] = m_fixedRows;
        o["fixedCols"] = m_fixedCols;
        QJsonArray cells;
        for (int r = 0; r < Rows(); ++r) {
            QJsonArray row;
            for (int c = 0; c < Cols(); ++c)
                row.append(TextRef(r, c));
            cells.append(row);
        }
        o["cells"] = cells;
        // flexFileData ends with the texts and counts; flexFileAll adds column and row properties.
        // A property survives saving and loading only when it is written here and read back in
        // LoadGridBytes.
        if (type == flexFileAll) {
            QJsonArray cols, rows;
            for (const auto& c : m_cols) {
                QJsonObject j;
                j["width"] = c.width;
                j["hidden"] = c.hidden;
                j["format"] = c.format;
                j["key"] = c.key;
                j["comboList"] = c.comboList;
                j["dataType"] = c.dataType;
                j["sort"] = c.sort;
                j["data"] = QJsonValue::fromVariant(c.data);
                cols.append(j);
            }
            for (int r = 0; r < Rows(); ++r) {
                const auto& rec = m_rows[size_t(r)];
                QJsonObject j;
                j["height"] = rec.height;
                j["hidden"] = rec.hidden;
                j["subtotal"] = rec.subtotal;
                j["level"] = rec.outlineLevel;
                j["data"] = QJsonValue::fromVariant(rec.data);
                QJsonArray checks;
                for (int c = 0; c < Cols(); ++c)
                    checks.append(CellChecked(r, c));
                j["checked"] = checks;
                rows.append(j);
            }
            o["colInfo"] = cols;
            o["rowInfo"] = rows;
        }
        bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    } else {
        m_lastError = "Unknown file type.";
        return false;
    }
    return true;
}

bool FlexGrid::LoadGrid(const QString& path, int type, bool withFixed) {
    m_lastError.clear();
    const files::OwnFileRead read = files::ReadOwnFile(path);
    // A missing file is a failure here, though it carries no error text of its own. The grid is
    // still untouched at this point.
    if (!read.ok || !read.exists) {
        m_lastError = read.exists ? read.error : QStringLiteral("No such file");
        return false;
    }
    return LoadGridBytes(read.content, type, withFixed);
}

bool FlexGrid::LoadGridBytes(const QByteArray& bytes, int type, bool withFixed) {
    m_lastError.clear();
    if (type == flexFileCommaText || type == flexFileTabText) {
        auto recs = ParseDelimited(QString::fromUtf8(bytes), type == flexFileCommaText ? ',' : '\t');
        int r0 = withFixed ? 0 : m_fixedRows, c0 = withFixed ? 0 : m_fixedCols;
        int cols = 0;
        for (const auto& r : recs)
            cols = std::max(cols, int(r.size()));
        // With redraw off, setting thousands of cells ends in one layout signal instead of one
        // signal for each cell.
        SetRedraw(false);
        // The row count becomes exactly the header rows plus the records: one header and three
        // records give four rows. Columns are only added and never removed, so a narrow file keeps
        // the grid's width.
        SetRows(r0 + int(recs.size()));
        SetCols(std::max(Cols(), c0 + cols));
        for (int i = 0; i < int(recs.size()); ++i)
            for (int j = 0; j < int(recs[size_t(i)].size()); ++j)
                SetTextMatrix(r0 + i, c0 + j, recs[size_t(i)][j]);
        SetRedraw(true);
        return true;
    }
    if (type != flexFileAll && type != flexFileData) {
        m_lastError = "Unknown file type.";
        return false;
    }
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    QJsonObject o = doc.object();
    // Checked before anything is cleared, so a file that is refused leaves the grid as it was.
    // Taking the object first does no harm, as a failed parse gives an empty one.
    if (err.error != QJsonParseError::NoError || o["format"].toString() != "maravel-grid") {
        m_lastError = "The file is not a saved grid.";
        return false;
    }
    SetRedraw(false);
    // Clearing before resizing matters: resizing alone would keep the old records with their
    // heights, hidden marks and attributes.
    m_rows.clear();
    m_rows.resize(size_t(std::max(0, o["rows"].toInt())));
    m_cols.clear();
    m_cols.resize(size_t(std::max(0, o["cols"].toInt())));
    // The fixed counts are limited by the new size, so the rows and columns have to be in place
    // first.
    m_fixedRows = std::clamp(o["fixedRows"].toInt(), 0, Rows());
    m_fixedCols = std::clamp(o["fixedCols"].toInt(), 0, Cols());
    QJsonArray cells = o["cells"].toArray();
    // Both the stated size and the array limit the loop: surplus entries are ignored and missing
    // ones stay empty.
    for (int r = 0; r < Rows() && r < cells.size(); ++r) {
        QJsonArray row = cells[r].toArray();
        for (int c = 0; c < Cols() && c < row.size(); ++c)
            SetTextMatrix(r, c, row[c].toString());
    }
    // In a file saved as flexFileData these arrays are missing and come out empty, so the loops do
    // nothing. The content decides this and not the type passed in: a full file loaded as data
    // still brings its layout.
    QJsonArray cols = o["colInfo"].toArray(), rows = o["rowInfo"].toArray();
    for (int c = 0; c < Cols() && c < cols.size(); ++c) {
        QJsonObject j = cols[c].toObject();
        auto& rec = m_cols[size_t(c)];
        // A missing width becomes -1, which stands for the default; 0 would make the column
        // vanish.
        rec.width = j["width"].toInt(-1);
        rec.hidden = j["hidden"].toBool();
        rec.format = j["format"].toString();
        rec.key = j["key"].toString();
        rec.comboList = j["comboList"].toString();
        rec.dataType = j["dataType"].toInt();
        rec.sort = j["sort"].toInt();
        rec.data = j["data"].toVariant();
    }
    for (int r = 0; r < Rows() && r < rows.size(); ++r) {
        QJsonObject j = rows[r].toObject();
        auto& rec = m_rows[size_t(r)];
        rec.height = j["height"].toInt(-1);
        rec.hidden = j["hidden"].toBool();
        rec.subtotal = j["subtotal"].toBool();
        rec.outlineLevel = j["level"].toInt();
        rec.data = j["data"].toVariant();
        // Only cells with a box are given attributes, so that rows without any stay free of them.
        QJsonArray checks = j["checked"].toArray();
        for (int c = 0; c < Cols() && c < checks.size(); ++c)
            if (checks[c].toInt() != flexNoCheckbox) Extra(r, c).checked = int8_t(checks[c].toInt());
    }
    // The current cell becomes the first data cell, or -1 in a direction where the grid is empty.
    // It is set directly, without the signals MoveCurrentCell sends.
    m_row = m_rowSel = std::min(m_fixedRows, Rows() - 1);
    m_col = m_colSel = std::min(m_fixedCols, Cols() - 1);
    SetRedraw(true);
    // SetRedraw sends a signal only when a change was held back. The rows and columns were
    // replaced directly, so a file without cells holds nothing back, and listeners still need to
    // hear of the new size.
    emit LayoutChanged();
    return true;
}

void FlexGrid::SetFocus() {
    if (onSetFocus) onSetFocus();
}

bool FlexGrid::PrintGrid(const QString& docName, bool showDialog) {
    // The grid's own print function goes before the shared one; false comes back when neither is
    // set.
    if (onPrint) return onPrint(*this, docName, showDialog);
    return defaultPrint ? defaultPrint(*this, docName, showDialog) : false;
}

bool FlexGrid::MoveCurrentCell(int row, int col) {
    if (!InRange(row, col)) return false;
    // LeaveCell goes out before listeners can cancel, so it does not promise that the move
    // happens. A move to the cell that is already current sends the signals too. Unlike SetRow,
    // this is the path that keeps listeners informed.
    emit LeaveCell();
    bool cancel = false;
    emit BeforeRowColChange(m_row, m_col, row, col, cancel);
    if (cancel) return false;
    int oldRow = m_row, oldCol = m_col;
    m_row = m_rowSel = row;
    m_col = m_colSel = col;
    emit AfterRowColChange(oldRow, oldCol, row, col);
    return true;
}

bool FlexGrid::UserEdit(int row, int col, const QString& text) {
    // Edits by the user are confined to data cells in an editable column of an editable grid.
    // SetTextMatrix has no such limits, so code can still fill any cell.
    if (!InRange(row, col) || row < m_fixedRows || col < m_fixedCols || !m_editable || !ColEditable(col))
        return false;
    bool cancel = false;
    emit BeforeEdit(row, col, cancel);
    if (cancel) return false;
    // A copy and not a reference, because the next line overwrites the cell and the old text may
    // have to be put back.
    QString old = TextRef(row, col);
    SetTextMatrix(row, col, text);
    // The new text is already in the cell, so a listener checks it by reading the grid. When it
    // cancels, the old text is restored and neither CellChanged nor AfterEdit is sent.
    emit ValidateEdit(row, col, cancel);
    if (cancel) {
        SetTextMatrix(row, col, old);
        return false;
    }
    // CellChanged is sent only when the text differs, but AfterEdit follows every accepted edit,
    // even one that left the text the same.
    if (old != text) emit CellChanged(row, col);
    emit AfterEdit(row, col);
    return true;
}

} // namespace vb
