#pragma once
// Headless model of the flexible grid control. Rows and columns are numbered from 0; the
// first FixedRows rows and FixedCols columns are the fixed (header) cells. Widths and heights
// are in twips. Each cell keeps its text; DisplayText shows it through the column's format.
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <vector>

namespace vb {

enum FlexCheck : int {
    flexNoCheckbox = 0,
    flexChecked = 1,
    flexUnchecked = 2,
    flexTSChecked = 3,
    flexTSUnchecked = 4,
    flexTSGrayed = 5,
};

enum FlexSort : int {
    flexSortNone = 0,
    flexSortGenericAscending = 1,
    flexSortGenericDescending = 2,
    flexSortNumericAscending = 3,
    flexSortNumericDescending = 4,
    flexSortStringNoCaseAscending = 5,
    flexSortStringNoCaseDescending = 6,
    flexSortStringAscending = 7,
    flexSortStringDescending = 8,
    flexSortUseColSort = 9,
};

// A column's alignment (the grid's own numbers). Left is the grid's default here.
enum FlexAlignment : int {
    flexAlignLeftCenter = 1,
    flexAlignCenterCenter = 4,
    flexAlignRightCenter = 7,
    flexAlignGeneral = 9, // numbers to the right, other texts to the left
};

enum FlexFileType : int {
    flexFileAll = 0,  // our own whole-grid format (texts, sizes, flags, formats, data)
    flexFileData = 1, // our own format, texts only
    flexFileCommaText = 3,
    flexFileTabText = 4,
    flexFileExcel = 6,
};

enum FlexSubtotalFn : int {
    flexSTNone = 0,
    flexSTClear = 1,
    flexSTSum = 2,
    flexSTCount = 4,
    flexSTAverage = 5,
    flexSTMax = 6,
    flexSTMin = 7,
};

enum FlexFillStyle : int { flexFillSingle = 0, flexFillRepeat = 1 };

// Column data types (the variant type codes).
enum FlexDataType : int {
    flexDTEmpty = 0,
    flexDTShort = 2,
    flexDTLong = 3,
    flexDTSingle = 4,
    flexDTDouble = 5,
    flexDTCurrency = 6,
    flexDTDate = 7,
    flexDTString = 8,
    flexDTBoolean = 11,
    flexDTDecimal = 14,
};

struct FlexBorders {
    int8_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const FlexBorders&) const = default;
};

// A data source the grid reads its data cells from and writes edits back to, instead of
// keeping them: fields are columns after the fixed ones, records rows after the fixed ones,
// all zero-based. Its calls may throw; the errors reach whoever touched the cell.
class FlexDataSource {
public:
    virtual ~FlexDataSource() = default;
    virtual int GetFieldCount() = 0;
    virtual QString GetFieldName(int field) = 0;
    virtual int GetRecordCount() = 0;
    virtual QString GetData(int field, int record) = 0;
    virtual void SetData(int field, int record, const QString& newData) = 0;
};

class FlexGrid : public QObject {
    Q_OBJECT
public:
    explicit FlexGrid(QObject* parent = nullptr);
    ~FlexGrid() override;

    // ---- counts
    int Rows() const { return int(m_rows.size()); }
    void SetRows(int rows);
    int Cols() const { return int(m_cols.size()); }
    void SetCols(int cols);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int n);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int n);

    // ---- bound mode
    // Binds the grid to a source (not owned; nullptr unbinds and keeps the shape): the grid
    // takes one row per record and one column per field after its fixed ones, the field
    // names as the first fixed row's texts, and then reads and writes data cells through it.
    void SetFlexDataSource(FlexDataSource* source);
    FlexDataSource* GetFlexDataSource() const { return m_source; }

    // ---- texts
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    const QString& TextRef(int row, int col) const;
    QString Text() const { return TextMatrix(m_row, m_col); }
    // Sets the current cell, or every cell of the selection with FillStyle repeat.
    void SetText(const QString& text);
    // The text shown: the column's format applied to a numeric text.
    QString DisplayText(int row, int col) const;
    // The numeric value of a cell (0 when it is no number).
    double ValueMatrix(int row, int col) const;
    // Selection as text: tabs between cells, CR LF between rows.
    QString Clip() const;
    void SetClip(const QString& text);
    QString ClipText(int row1, int col1, int row2, int col2) const;

    // ---- current cell and selection
    int Row() const { return m_row; }
    void SetRow(int row);
    int Col() const { return m_col; }
    void SetCol(int col);
    int RowSel() const { return m_rowSel; }
    void SetRowSel(int row) { m_rowSel = row; }
    int ColSel() const { return m_colSel; }
    void SetColSel(int col) { m_colSel = col; }
    void Select(int row1, int col1);
    void Select(int row1, int col1, int row2, int col2);
    int TopRow() const { return m_topRow; }
    void SetTopRow(int row) { m_topRow = row; }
    int LeftCol() const { return m_leftCol; }
    void SetLeftCol(int col) { m_leftCol = col; }
    // Whether the view shows the row or column; the view updates the visible range.
    bool RowIsVisible(int row) const;
    bool ColIsVisible(int col) const;
    void SetVisibleRange(int bottomRow, int rightCol);

    // ---- columns
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    bool ColHidden(int col) const;
    void SetColHidden(int col, bool on);
    QString ColFormat(int col) const;
    void SetColFormat(int col, const QString& fmt);
    QVariant ColData(int col) const;
    void SetColData(int col, const QVariant& v);
    int ColDataType(int col) const;
    void SetColDataType(int col, int type);
    int ColSort(int col) const;
    void SetColSort(int col, int sort);
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int alignment);
    QString ColKey(int col) const;
    void SetColKey(int col, const QString& key);
    int ColIndex(const QString& key) const;
    // "a|b|c" items for an in-cell combo list ("" = free text).
    QString ColComboList(int col) const;
    void SetColComboList(int col, const QString& list);
    bool ColEditable(int col) const;
    void SetColEditable(int col, bool on);

    // ---- rows
    int RowHeight(int row) const;
    void SetRowHeight(int row, int twips);
    bool RowHidden(int row) const;
    void SetRowHidden(int row, bool on);
    QVariant RowData(int row) const;
    void SetRowData(int row, const QVariant& v);
    bool IsSubtotal(int row) const;
    void SetIsSubtotal(int row, bool on);
    int RowOutlineLevel(int row) const;
    void SetRowOutlineLevel(int row, int level);
    bool IsCollapsed(int row) const;
    void SetIsCollapsed(int row, bool collapsed);
    // Shows subtotal rows of levels up to level and their details; -1 shows every row.
    void Outline(int level);

    // ---- cell attributes
    int CellChecked(int row, int col) const;
    void SetCellChecked(int row, int col, int state);
    // Cycles a check cell as a click would: two states, or three for the three-state kind.
    void ToggleChecked(int row, int col);
    bool CellFontBold(int row, int col) const;
    void SetCellFontBold(int row, int col, bool on);
    bool CellFontItalic(int row, int col) const;
    void SetCellFontItalic(int row, int col, bool on);
    QColor CellBackColor(int row, int col) const;
    void SetCellBackColor(int row, int col, const QColor& c);
    QColor CellForeColor(int row, int col) const;
    void SetCellForeColor(int row, int col, const QColor& c);
    FlexBorders CellBorders(int row, int col) const;
    // Border widths for the current cell, or the whole selection with FillStyle repeat;
    // -1 leaves a width unchanged. Inner vertical/horizontal lines go between cells.
    void CellBorder(const QColor& color, int left, int top, int right, int bottom, int vertical,
                    int horizontal);
    int FillStyle() const { return m_fillStyle; }
    void SetFillStyle(int s) { m_fillStyle = s; }

    // ---- grid-wide look
    QColor BackColor() const { return m_backColor; }
    void SetBackColor(const QColor& c) { m_backColor = c; }
    QColor BackColorFixed() const { return m_backColorFixed; }
    void SetBackColorFixed(const QColor& c) { m_backColorFixed = c; }
    QColor BackColorSel() const { return m_backColorSel; }
    void SetBackColorSel(const QColor& c) { m_backColorSel = c; }
    bool Redraw() const { return m_redraw; }
    void SetRedraw(bool on);
    bool Editable() const { return m_editable; }
    void SetEditable(bool on) { m_editable = on; }
    int AutoSizeMode() const { return m_autoSizeMode; }
    void SetAutoSizeMode(int mode) { m_autoSizeMode = mode; }
    // Widens (or narrows) columns col1..col2 to their longest text.
    void AutoSize(int col1, int col2 = -1, bool equal = false, int extraSpace = 0);
    // Text width in twips; the default measures with the application font.
    std::function<int(const QString&, bool bold)> measureText;
    int TextWidthTwips(const QString& text, bool bold = false) const;

    // ---- rows as items
    // Adds a row with tab-separated texts at index (-1: at the end).
    void AddItem(const QString& tabText, int index = -1);
    void RemoveItem(int index);
    // Moves a row, raising BeforeMoveRow (cancel) and AfterMoveRow.
    bool MoveRow(int row, int position);
    // First row from start whose text in col matches; -1 when none.
    int FindRow(const QString& text, int start = -1, int col = 0, bool caseSensitive = false,
                bool fullMatch = true) const;

    // ---- sorting, subtotals
    // Sorts the non-fixed rows Row..RowSel (all when equal) by columns Col..ColSel; stable.
    // The generic orders compare a date column (flexDTDate) by the dates its texts read as.
    void Sort(int order);
    void SortRows(int row1, int row2, const std::vector<std::pair<int, int>>& colOrders);
    // Adds subtotal rows (below each group of like texts in groupOn; -1 for a grand total)
    // with fn of column totalOn. flexSTClear removes every subtotal row.
    void Subtotal(int fn, int groupOn = -1, int totalOn = -1, const QString& format = QString(),
                  const QColor& backColor = QColor(), const QColor& foreColor = QColor(),
                  bool fontBold = false, const QString& caption = QString());

    // ---- files
    bool SaveGrid(const QString& path, int type, bool withFixed = true);
    bool LoadGrid(const QString& path, int type, bool withFixed = true);
    // The same as bytes in memory (not the spreadsheet type): for a caller that writes or
    // reads the file itself.
    bool SaveGridBytes(QByteArray& bytes, int type, bool withFixed = true);
    bool LoadGridBytes(const QByteArray& bytes, int type, bool withFixed = true);
    QString LastError() const { return m_lastError; }
    // Writes the grid as a spreadsheet file (installed by the toolkit, which has the writer).
    static std::function<bool(const FlexGrid&, const QString& path, bool withFixed, QString& error)>
        excelWriter;

    // ---- focus, printing
    std::function<void()> onSetFocus;
    std::function<bool(FlexGrid&, const QString& docName, bool showDialog)> onPrint;
    // The printer every grid uses when it has no onPrint of its own (set by the toolkit).
    static std::function<bool(FlexGrid&, const QString& docName, bool showDialog)> defaultPrint;
    void SetFocus();
    bool PrintGrid(const QString& docName, bool showDialog);

    // ---- events raised by views (and tests)
    void RaiseClick() { emit Click(); }
    void RaiseDblClick() { emit DblClick(); }
    void RaiseKeyDown(int& keyCode, int shift) { emit KeyDown(keyCode, shift); }
    void RaiseKeyPress(int& keyAscii) { emit KeyPress(keyAscii); }
    // Moves the current cell, raising BeforeRowColChange (cancel) then AfterRowColChange.
    bool MoveCurrentCell(int row, int col);
    // A user edit: BeforeEdit (cancel), ValidateEdit (cancel), the text set, AfterEdit.
    bool UserEdit(int row, int col, const QString& text);

signals:
    void Click();
    void DblClick();
    void KeyDown(int& keyCode, int shift);
    void KeyPress(int& keyAscii);
    void BeforeEdit(int row, int col, bool& cancel);
    void ValidateEdit(int row, int col, bool& cancel);
    void AfterEdit(int row, int col);
    void CellChanged(int row, int col);
    void BeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void AfterRowColChange(int oldRow, int oldCol, int newRow, int newCol);
    void LeaveCell();
    void BeforeMoveRow(int row, int& position, bool& cancel);
    void AfterMoveRow(int row, int& position);
    // Model notifications for views.
    void CellsChanged(int row1, int col1, int row2, int col2);
    void LayoutChanged();

private:
    struct CellExtra {
        int8_t checked = 0;
        int8_t bold = -1;
        int8_t italic = 0;
        QColor back, fore;
        FlexBorders borders;
    };
    struct RowRec {
        std::vector<QString> text;    // sized lazily
        std::vector<CellExtra> extra; // empty = none
        QVariant data;
        int height = -1;
        bool hidden = false;
        bool subtotal = false;
        bool collapsed = false;
        int outlineLevel = 0;
    };
    struct ColRec {
        int width = -1;
        bool hidden = false;
        QString format, key, comboList;
        QVariant data;
        int dataType = flexDTEmpty;
        int sort = flexSortNone;
        int alignment = flexAlignLeftCenter;
        bool editable = true;
    };
    CellExtra& Extra(int row, int col);
    const CellExtra* ExtraIf(int row, int col) const;
    void Changed(int r1, int c1, int r2, int c2);
    void Relayout();
    template <typename F> void ForSelection(F&& f);
    bool InRange(int row, int col) const { return row >= 0 && row < Rows() && col >= 0 && col < Cols(); }

    std::vector<RowRec> m_rows;
    std::vector<ColRec> m_cols;
    int m_fixedRows = 1, m_fixedCols = 1;
    int m_row = 1, m_col = 1, m_rowSel = 1, m_colSel = 1;
    int m_topRow = 1, m_leftCol = 1, m_bottomRow = -1, m_rightCol = -1;
    int m_fillStyle = flexFillSingle;
    QColor m_backColor = Qt::white, m_backColorFixed = QColor(0xF0, 0xF0, 0xF0),
           m_backColorSel = QColor(0, 0, 0x80);
    bool m_redraw = true, m_pending = false, m_editable = false;
    int m_autoSizeMode = 0;
    QString m_lastError;
    FlexDataSource* m_source = nullptr;
};

// Whether a text reads as a number: sign, "$", digits with or without thousands commas,
// decimals, exponent, "%" ("-12.50", "+3", "-$1,234.00", "5%").
bool LooksLikeNumber(const QString& text);
// The text as written to a file that a spreadsheet opens: a text starting with "=", "+", "-"
// or "@" that is not a number gets a leading apostrophe, so it stays text there.
QString SpreadsheetSafeText(const QString& text);

// A number shown by a column format: "#,##0.00", "0.00", "#,###.00", "0" and the like
// (decimals from the places after ".", thousands separators when "," appears).
QString FormatFlexNumber(double value, const QString& format);

} // namespace vb
