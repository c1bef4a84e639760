#pragma once
// Headless model of the spreadsheet grid control. Cells are addressed (col, row), 1-based;
// row 0 holds the column headers and column 0 the row headers. Properties act on the cell
// at Col/Row, or on the block Col..Col2 x Row..Row2 while BlockMode is on (-1 in Row or Col
// stands for every row or column). Each cell keeps one stored value; its Text is that value
// shown by the cell type (float separators and decimals, dates as mm/dd/yyyy).
#include "platform/grid/grid_cells.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace vb {

// Cell type codes of the control.
enum SpreadCellType : int {
    CellTypeDate = 0,
    CellTypeEdit = 1,
    CellTypeFloat = 2,
    CellTypeInteger = 3,
    CellTypePic = 4,
    CellTypeStaticText = 5,
    CellTypeTime = 6,
    CellTypeButton = 7,
    CellTypeComboBox = 8,
    CellTypePicture = 9,
    CellTypeCheckBox = 10,
};

// Action codes.
enum SpreadAction : int {
    SS_ACTION_ACTIVE_CELL = 0,
    SS_ACTION_GOTO_CELL = 1,
    SS_ACTION_SELECT_BLOCK = 2,
    SS_ACTION_CLEAR = 3,
    SS_ACTION_DELETE_COL = 4,
    SS_ACTION_DELETE_ROW = 5,
    SS_ACTION_INSERT_COL = 6,
    SS_ACTION_INSERT_ROW = 7,
    SS_ACTION_DESELECT_BLOCK = 14,
    SS_ACTION_CLEAR_TEXT = 15,
    SS_ACTION_CLIPBOARD_COPY = 22,
    SS_ACTION_CLIPBOARD_CUT = 23,
    SS_ACTION_CLIPBOARD_PASTE = 24,
    SS_ACTION_SORT = 25,
    SS_ACTION_SMARTPRINT = 32,
};

enum SpreadSortOrder : int { SortOrderNone = 0, SortOrderAscending = 1, SortOrderDescending = 2 };
enum SpreadSortBy : int { SortByRow = 0, SortByCol = 1 };

constexpr int TwipsPerPixel = 15;

// Display attributes of a cell. A field left unset inherits from the column, then the sheet.
struct SpreadCellStyle {
    std::optional<int> cellType;
    std::optional<bool> lock;
    std::optional<bool> fontBold;
    std::optional<QString> fontName;
    std::optional<bool> fontItalic;
    std::optional<double> fontSize; // points
    std::optional<QColor> backColor;
    std::optional<QColor> foreColor;
    std::optional<int> floatDecimals;
    std::optional<QString> floatMin;
    std::optional<QString> floatMax;
    std::optional<bool> floatSeparator;
    std::optional<bool> allowFormulas;
    std::optional<QString> dateMin; // mmddyyyy
    std::optional<QString> dateMax;
    std::optional<long long> intMin;
    std::optional<long long> intMax;
    std::optional<QStringList> comboList;
    std::optional<int> maxEditLen;
    bool operator==(const SpreadCellStyle&) const = default;
};

// The resolved attributes of one cell.
struct SpreadCellInfo {
    int cellType = CellTypeEdit;
    bool lock = false;
    bool fontBold = false;
    QString fontName; // "" and 0: the view's own font
    bool fontItalic = false;
    double fontSize = 0;
    QColor backColor;
    QColor foreColor;
    int floatDecimals = 2;
    QString floatMin = QStringLiteral("-99999999999");
    QString floatMax = QStringLiteral("99999999999");
    bool floatSeparator = false;
    bool allowFormulas = false;
    QString dateMin = QStringLiteral("01011900");
    QString dateMax = QStringLiteral("12312099");
    long long intMin = -99999999;
    long long intMax = 99999999;
    QStringList comboList;
    int maxEditLen = 60;
};

// Printing options of the sheet (the control's Print... properties). Margins in twips.
enum SpreadPrintOrientation : int {
    PrintOrientationDefault = 0,
    PrintOrientationPortrait = 1,
    PrintOrientationLandscape = 2
};
enum SpreadPrintType : int {
    PrintTypeAll = 0,
    PrintTypeCellRange = 1,
    PrintTypeCurrentPage = 2,
    PrintTypePageRange = 3
};
struct SpreadPrintSettings {
    int orientation = PrintOrientationDefault;
    QString abortMsg;
    QString jobName;
    // Header and footer codes: "/l", "/c", "/r" start the left, centre and right parts,
    // "/p" is the page number, "/n" a new line.
    QString header, footer;
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    bool colHeaders = true, rowHeaders = true;
    bool border = true, color = false, grid = true, shadows = true;
    int type = PrintTypeAll;
    int pageStart = 1, pageEnd = 1;
    // Only the rows and columns that hold data.
    bool useDataMax = true;
};

class SpreadGrid : public QObject {
    Q_OBJECT
public:
    explicit SpreadGrid(QObject* parent = nullptr);
    ~SpreadGrid() override;

    // ---- size
    int MaxRows() const { return m_maxRows; }
    void SetMaxRows(int rows);
    int MaxCols() const { return m_maxCols; }
    void SetMaxCols(int cols);
    // The last row that holds any text (0 when none).
    int DataRowCnt() const;
    // A number that changes whenever the shown text of a cell of the column may have changed
    // (its cells written, styles set, rows moved, the sheet resized or reset): callers keep
    // lookups over a column while it stays the same.
    quint64 ColumnStamp(int col) const;
    // A number that changes whenever a row of the column may hold other stored text (its cells
    // written, rows moved, inserted or deleted, the sheet resized or reset); styles, heights and
    // hidden rows leave it. Callers keep lookups over stored values with it.
    quint64 ColumnCellsStamp(int col) const;
    // Whether these columns' data cells and the rows' visibility stand as the last Reset left
    // them (every cell empty, every row shown): no cell of them below the headers written and
    // no row hidden since.
    bool ClearSinceReset(std::initializer_list<int> cols) const;
    // A number that changes whenever a row's data may have changed (set, rows moved, inserted or
    // deleted, the sheet resized or reset); with Serial, which tells this sheet from any other
    // made in the process, callers keep what they read of the rows' data.
    quint64 RowDataStamp() const { return m_rowsStamp + m_rowDataStamp; }
    quint64 Serial() const { return m_serial; }
    int DataColCnt() const;

    // ---- addressing
    int Row() const { return m_row; }
    void SetRow(int row) { m_row = row; }
    int Col() const { return m_col; }
    void SetCol(int col) { m_col = col; }
    int Row2() const { return m_row2; }
    void SetRow2(int row) { m_row2 = row; }
    int Col2() const { return m_col2; }
    void SetCol2(int col) { m_col2 = col; }
    bool BlockMode() const { return m_blockMode; }
    void SetBlockMode(bool on) { m_blockMode = on; }

    // ---- contents of the cell at Col/Row (or every cell of the block)
    QString Text() const { return CellText(m_col, m_row); }
    // False when the cell refuses the text (out of its limits, not a number or a date).
    bool SetText(const QString& text);
    QString Value() const { return CellValue(m_col, m_row); }
    bool SetValue(const QString& value);
    // GetText/SetText of the control, by position.
    bool GetText(int col, int row, QVariant& value) const;
    bool SetText(int col, int row, const QVariant& value);
    // Direct access without moving Col/Row.
    QString CellText(int col, int row) const;
    QString CellValue(int col, int row) const;
    // The value of a number cell, the shown text of any other ("" when empty or out of range):
    // how the engine reads a cell, with the cell's type looked up once.
    QString CellTextOrValue(int col, int row) const;
    // The cell's stored text when it reads as the same number as CellTextOrValue (a number
    // cell's value only pads the stored decimals with zeros), without making the value's text:
    // false when it would not (a rounded or computed value, a date).
    bool CellNumberText(int col, int row, QString& text) const;
    // The number a cell keeps in compact form, as units of 10^-decimals, when CellTextOrValue
    // shows that same number: false for a text, an empty cell, a date, or a value rounded.
    bool CellNumberUnits(int col, int row, qint64& units, int& decimals) const;
    // The whole number a cell keeps in compact form, exactly as its stored text reads (no text
    // is made): false for any other cell.
    bool CellWholeNumber(int col, int row, qint64& value) const;
    // CellTextOrValue without a copy, where it is the cell's stored text: a view of that text
    // (a number kept in compact form is written into `scratch`), valid until the grid changes;
    // false where the shown value is made from the text (a number cell, a date cell holding a
    // stored yyyymmdd).
    bool CellTextView(int col, int row, QStringView& view, std::array<char16_t, 16>& scratch) const;
    // CellText without a copy: as CellTextView, but a stored date is written into `scratch` in
    // its shown form; false only for a number cell.
    bool CellShownView(int col, int row, QStringView& view, std::array<char16_t, 16>& scratch) const;
    // The data rows of each text the column's cells show (CellText), ascending, empty cells left
    // out. For an index of many rows naming few texts (a loader's securities): the cells shown
    // as stored are grouped by their texts' codes, no text hashed or compared for each row.
    QHash<QString, std::vector<int>> RowsOfTexts(int col) const;
    // Stores a value as it is, without the cell type's check (bulk loading).
    void SetCellRaw(int col, int row, const QString& value);
    // One text into the column's cells of the rows, each cell as SetText with Col/Row at it
    // and BlockMode off would write it, a cell that refuses it given it as it is (SetCellRaw).
    // Col and Row are left at the last cell; a column outside the sheet is written nothing. For
    // a loader naming many rows alike: the text is coded once for all its cells.
    void SetTextInRows(int col, const std::vector<int>& rows, const QString& text);
    QString CellRaw(int col, int row) const;
    // True when the cell holds no text.
    bool CellEmpty(int col, int row) const { return CellCode(col, row) == 0; }
    // Asks the processor to fetch the row's cells of the columns and their styles ahead of a
    // pass over many rows in a sorted sheet, whose rows lie scattered in memory. Changes nothing.
    void PrefetchRow(int row, std::initializer_list<int> cols) const;
    // The first step of that, some turns before it: where the row's cells lie.
    void PrefetchRowPlace(int row) const {
        if (row >= 0 && row <= m_maxRows) __builtin_prefetch(&m_rows[size_t(row)]);
    }
    // The stored text of a formula cell, "" when the cell holds none.
    QString Formula() const;
    bool IsFormulaValid(const QString& formula) const;

    // ---- cell types and their limits (block aware)
    int CellType() const { return Info(m_col, m_row).cellType; }
    void SetCellType(int type);
    // The cell type and the lock set at once (one pass over a long block, not two).
    void SetCellTypeAndLock(int type, bool lock);
    int TypeFloatDecimalPlaces() const { return Info(m_col, m_row).floatDecimals; }
    void SetTypeFloatDecimalPlaces(int places);
    QString TypeFloatMin() const { return Info(m_col, m_row).floatMin; }
    void SetTypeFloatMin(const QString& v);
    QString TypeFloatMax() const { return Info(m_col, m_row).floatMax; }
    void SetTypeFloatMax(const QString& v);
    bool TypeFloatSeparator() const { return Info(m_col, m_row).floatSeparator; }
    void SetTypeFloatSeparator(bool on);
    bool AllowUserFormulas() const { return Info(m_col, m_row).allowFormulas; }
    void SetAllowUserFormulas(bool on);
    QString TypeDateMin() const { return Info(m_col, m_row).dateMin; }
    void SetTypeDateMin(const QString& mmddyyyy);
    QString TypeDateMax() const { return Info(m_col, m_row).dateMax; }
    void SetTypeDateMax(const QString& mmddyyyy);
    long long TypeIntegerMin() const { return Info(m_col, m_row).intMin; }
    void SetTypeIntegerMin(long long v);
    long long TypeIntegerMax() const { return Info(m_col, m_row).intMax; }
    void SetTypeIntegerMax(long long v);
    int TypeMaxEditLen() const { return Info(m_col, m_row).maxEditLen; }
    void SetTypeMaxEditLen(int len);
    // Combo box list: items separated by tabs, as the control takes it.
    QString TypeComboBoxList() const { return Info(m_col, m_row).comboList.join('\t'); }
    void SetTypeComboBoxList(const QString& tabSeparated);
    QStringList ComboItems(int col, int row) const { return Info(col, row).comboList; }
    int TypeComboBoxCount() const { return int(Info(m_col, m_row).comboList.size()); }
    int TypeComboBoxIndex() const { return m_comboIndex; }
    void SetTypeComboBoxIndex(int i) { m_comboIndex = i; }
    QString TypeComboBoxString() const;
    void SetTypeComboBoxString(const QString& text); // adds the text to the list
    // Index of the item the cell shows, -1 when none.
    int TypeComboBoxCurSel() const;
    void SetTypeComboBoxCurSel(int index);

    // ---- locks, fonts, colours (block aware)
    bool Lock() const { return Info(m_col, m_row).lock; }
    void SetLock(bool on);
    bool Protect() const { return m_protect; }
    void SetProtect(bool on) { m_protect = on; }
    bool FontBold() const { return Info(m_col, m_row).fontBold; }
    QString FontName() const { return Info(m_col, m_row).fontName; }
    void SetFontName(const QString& name);
    bool FontItalic() const { return Info(m_col, m_row).fontItalic; }
    void SetFontItalic(bool on);
    double FontSize() const { return Info(m_col, m_row).fontSize; }
    void SetFontSize(double points);
    void SetFontBold(bool on);
    QColor BackColor() const { return Info(m_col, m_row).backColor; }
    void SetBackColor(const QColor& c);
    QColor ForeColor() const { return Info(m_col, m_row).foreColor; }
    void SetForeColor(const QColor& c);
    SpreadCellInfo Info(int col, int row) const;
    // The cell type alone (cheaper than Info).
    int CellTypeAt(int col, int row) const;
    bool IsCellLocked(int col, int row) const { return Info(col, row).lock; }

    // ---- hidden rows and columns, widths and heights (twips)
    bool RowHidden() const { return RowHiddenAt(m_row); }
    void SetRowHidden(bool on);
    bool RowHiddenAt(int row) const;
    void SetRowHiddenAt(int row, bool on);
    bool ColHidden() const { return ColHiddenAt(m_col); }
    void SetColHidden(bool on);
    bool ColHiddenAt(int col) const;
    void SetColHiddenAt(int col, bool on);
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int twips);
    // Cell rectangle in twips from the sheet's top left corner; false when out of range.
    bool GetCellPos(int col, int row, int& x, int& y, int& width, int& height) const;
    QVariant RowData(int row) const;
    // The row's data read in place (an empty QVariant for none): the engine asks every row for
    // its marks at each matching.
    const QVariant& RowDataRef(int row) const;
    // The row's data when it is a text, read in place (nullptr for none or another kind).
    const QString* RowDataText(int row) const;
    void SetRowData(int row, const QVariant& v);
    QVariant ColData(int col) const;
    void SetColData(int col, const QVariant& v);

    // ---- active cell and selection
    int ActiveRow() const { return m_activeRow; }
    int ActiveCol() const { return m_activeCol; }
    bool IsBlockSelected() const { return m_selRow > 0 || m_selCol > 0 || m_selAllRows || m_selAllCols; }
    int SelBlockRow() const;
    int SelBlockCol() const;
    int SelBlockRow2() const;
    int SelBlockCol2() const;
    // Called by the view when the user selects a block; -1 for whole rows or columns.
    void SelectBlock(int col, int row, int col2, int row2);
    void ClearSelection();
    int OperationMode() const { return m_operationMode; }
    void SetOperationMode(int mode) { m_operationMode = mode; }
    int SelModeSelCount() const;
    bool SelModeSelected(int row) const;
    void SetSelModeSelected(int row, bool on);
    int TopRow() const { return m_topRow; }
    // Scrolls the views so that the row is the top row shown.
    void SetTopRow(int row) {
        m_topRow = row;
        emit TopRowChanged(row);
    }
    int LeftCol() const { return m_leftCol; }
    void SetLeftCol(int col) {
        m_leftCol = col;
        emit LeftColChanged(col);
    }
    // What the views report after the user scrolled (no signal back to the views).
    void NoteTopLeft(int col, int row) {
        m_leftCol = col;
        m_topRow = row;
    }

    // ---- sorting
    int SortBy() const { return m_sortBy; }
    void SetSortBy(int by) { m_sortBy = by; }
    int SortKey(int i) const;
    void SetSortKey(int i, int col);
    int SortKeyOrder(int i) const;
    void SetSortKeyOrder(int i, int order);
    // Sorts rows Row..Row2 (-1: every data row) by the keys; rows with equal keys keep their order.
    void SortRows(int row1, int row2);
    // Two rows as SortRows orders them by the keys: below 0 when `a` goes first, 0 when the keys
    // are equal. The key columns' types are taken from row 1, as SortRows does for a whole sort.
    int CompareRowsByKeys(int a, int b) const;
    // The data rows become the rows `order` names, in that order (each old row at most once);
    // the rows it does not name are emptied. A few rows put in place among many without
    // sorting them all.
    void RearrangeRows(const std::vector<int>& order);

    // ---- actions, painting, misc
    void SetAction(int action);
    bool ReDraw() const { return m_redraw; }
    void SetReDraw(bool on);
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) {
        m_visible = on;
        emit VisibleChanged(on);
    }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    QString PrintAbortMsg() const { return m_print.abortMsg; }
    void SetPrintAbortMsg(const QString& t) { m_print.abortMsg = t; }
    int PrintOrientation() const { return m_print.orientation; }
    void SetPrintOrientation(int o) { m_print.orientation = o; }
    QString PrintJobName() const { return m_print.jobName; }
    void SetPrintJobName(const QString& t) { m_print.jobName = t; }
    QString PrintHeader() const { return m_print.header; }
    void SetPrintHeader(const QString& t) { m_print.header = t; }
    QString PrintFooter() const { return m_print.footer; }
    void SetPrintFooter(const QString& t) { m_print.footer = t; }
    int PrintMarginLeft() const { return m_print.marginLeft; }
    void SetPrintMarginLeft(int twips) { m_print.marginLeft = twips; }
    int PrintMarginTop() const { return m_print.marginTop; }
    void SetPrintMarginTop(int twips) { m_print.marginTop = twips; }
    int PrintMarginRight() const { return m_print.marginRight; }
    void SetPrintMarginRight(int twips) { m_print.marginRight = twips; }
    int PrintMarginBottom() const { return m_print.marginBottom; }
    void SetPrintMarginBottom(int twips) { m_print.marginBottom = twips; }
    bool PrintColHeaders() const { return m_print.colHeaders; }
    void SetPrintColHeaders(bool on) { m_print.colHeaders = on; }
    bool PrintRowHeaders() const { return m_print.rowHeaders; }
    void SetPrintRowHeaders(bool on) { m_print.rowHeaders = on; }
    bool PrintBorder() const { return m_print.border; }
    void SetPrintBorder(bool on) { m_print.border = on; }
    bool PrintColor() const { return m_print.color; }
    void SetPrintColor(bool on) { m_print.color = on; }
    bool PrintGrid() const { return m_print.grid; }
    void SetPrintGrid(bool on) { m_print.grid = on; }
    bool PrintShadows() const { return m_print.shadows; }
    void SetPrintShadows(bool on) { m_print.shadows = on; }
    int PrintType() const { return m_print.type; }
    void SetPrintType(int t) { m_print.type = t; }
    int PrintPageStart() const { return m_print.pageStart; }
    void SetPrintPageStart(int p) { m_print.pageStart = p; }
    int PrintPageEnd() const { return m_print.pageEnd; }
    void SetPrintPageEnd(int p) { m_print.pageEnd = p; }
    bool PrintUseDataMax() const { return m_print.useDataMax; }
    void SetPrintUseDataMax(bool on) { m_print.useDataMax = on; }
    const SpreadPrintSettings& PrintSettings() const { return m_print; }
    bool EditModeOn() const { return m_editMode; }
    void SetEditModeOn(bool on) { m_editMode = on; }
    // The block as the control's clipboard text: tabs between cells, CR LF after rows.
    QString ClipText(int col, int row, int col2, int row2) const;
    // Inserts or deletes rows (rows below move; MaxRows unchanged, as the control does).
    void InsertRows(int row, int count);
    void DeleteRows(int row, int count);
    // Empties every cell (and styles) and sets the size.
    void Reset();

    // Hooks the views and the desktop layer install: focus, printing, clipboard.
    std::function<void()> onSetFocus;
    // Cells the owner locks by a rule of its own (a row's state the grid does not keep), besides
    // the locks of their styles: read wherever a cell's lock is.
    std::function<bool(int col, int row)> lockRule;
    std::function<bool(SpreadGrid&)> onPrint;
    // The printer every sheet uses when it has no onPrint of its own (set by the toolkit).
    static std::function<bool(SpreadGrid&)> defaultPrint;
    std::function<void(const QString&)> onClipboardText;
    void SetFocus();

    // Raises the events (views and tests call these).
    void RaiseClick(int col, int row) { emit Click(col, row); }
    void RaiseDblClick(int col, int row) { emit DblClick(col, row); }
    void RaiseRightClick(int col, int row) { emit RightClick(col, row); }
    void RaiseKeyDown(int& keyCode, int shift) { emit KeyDown(keyCode, shift); }
    void RaiseKeyPress(int& keyAscii) { emit KeyPress(keyAscii); }
    void RaiseKeyUp(int& keyCode, int shift) { emit KeyUp(keyCode, shift); }
    void RaiseButtonClicked(int col, int row, int state) { emit ButtonClicked(col, row, state); }
    void RaiseColWidthChange(int col1, int col2) { emit ColWidthChange(col1, col2); }
    void RaiseRowHeightChange(int row1, int row2) { emit RowHeightChange(row1, row2); }
    void RaiseTopLeftChange(int oldLeft, int oldTop, int newLeft, int newTop) {
        emit TopLeftChange(oldLeft, oldTop, newLeft, newTop);
    }
    // Moves the active cell, raising LeaveCell; false when a handler cancelled the move.
    bool MoveActiveCell(int col, int row);
    // What the Enter key does (EditEnterAction): 0 nothing (the default), 5 the next cell
    // (the next visible column, then the first visible column of the next row).
    static constexpr int EditEnterActionNone = 0;
    static constexpr int EditEnterActionNext = 5;
    int EditEnterAction() const { return m_editEnterAction; }
    void SetEditEnterAction(int action) { m_editEnterAction = action; }
    // The Enter key under the EditEnterAction; true when it moved the active cell.
    bool EnterKey();
    // A user edit: EditMode on, the new text checked by the cell type, Change, EditMode off.
    // False when the cell is locked or refuses the text.
    bool UserEdit(int col, int row, const QString& text);
    // True when the window hears of refused text itself (EditRefused) and says so by its own
    // rule; otherwise the grid's view tells it and keeps the editor open, and a number typed
    // with more decimals than its cell shows is refused rather than rounded.
    bool RefusalsHandled() const;
    // The message for the text the last user edit refused, then forgotten (empty when none).
    QString TakeRefusal();

    // Writes cells of one row one after another, each as SetText with BlockMode off and Col/Row
    // at the cell writes it, for a loader filling a row at a time: the row's storage is looked
    // up once. Nothing else may change the sheet while a writer is in use.
    class RowWriter {
    public:
        RowWriter(SpreadGrid& grid, int row) : m_grid(grid), m_row(row) {
            if (row <= 0) grid.m_clearUnknown = true; // (its cells are not counted as headers)
        }
        // SetText of the cell; a text the cell refuses is stored as it is when rawIfRefused
        // (SetCellRaw after SetText). False when the cell refused the text.
        bool Put(int col, const QString& text, bool rawIfRefused);

    private:
        void Place(int col, uint32_t code);
        SpreadGrid& m_grid;
        const int m_row;
        uint32_t* m_cells = nullptr; // the row's codes, once it has them
    };

signals:
    void Change(int col, int row);
    void Click(int col, int row);
    void DblClick(int col, int row);
    void RightClick(int col, int row);
    void KeyDown(int& keyCode, int shift);
    void KeyPress(int& keyAscii);
    void KeyUp(int& keyCode, int shift);
    // A check box cell toggled by the user (state 1 checked, 0 clear), after Change.
    void ButtonClicked(int col, int row, int state);
    void ColWidthChange(int col1, int col2);
    // The user dragged a row's lower edge in the row headers.
    void RowHeightChange(int row1, int row2);
    void TopLeftChange(int oldLeft, int oldTop, int newLeft, int newTop);
    void TopRowChanged(int row);
    void LeftColChanged(int col);
    void VisibleChanged(bool visible);
    void LeaveCell(int col, int row, int newCol, int newRow, bool& cancel);
    void EditMode(int col, int row, int mode, bool changeMade);
    // Text the user typed that the cell refuses (not a date or number it takes, or out of its
    // limits): the cell keeps what it held, after EditMode ends.
    void EditRefused(int col, int row, const QString& text);
    // Model notifications for views.
    void CellsChanged(int col, int row, int col2, int row2);
    void LayoutChanged();
    void ActiveCellChanged(int col, int row);

private:
    // The cell's stored text, a number's digits written at the end of `scratch`; false when empty.
    bool StoredView(int col, int row, QStringView& view, std::array<char16_t, 16>& scratch) const;
    static constexpr uint32_t kNoSlot = detail::SlotBlocks<uint32_t>::kNone;
    // A row: where its cells and cell styles lie (kNoSlot: none yet), and its own attributes.
    // Rows move (sorting, inserting, deleting) by moving these few bytes.
    struct RowRec {
        uint32_t cells = kNoSlot;  // slot of m_cellBlocks: a text code per column
        uint32_t styles = kNoSlot; // slot of m_styleBlocks: a style index per column, 0 = none
        int32_t height = -1;
        uint32_t data = 0;         // index + 1 in m_rowData, 0 = none
        bool hidden = false;
        bool selected = false;
    };
    struct ColRec {
        bool hidden = false;
        int width = -1;
        QVariant data;
        SpreadCellStyle style;
    };

    template <typename F> void ApplyStyle(F&& set);
    template <typename F> uint16_t Transition(uint16_t from, const SpreadCellStyle& probe, F& set);
    // One attribute of a cell, resolved as Info resolves it (cell, then column, then sheet).
    template <typename T> T Resolved(int col, int row, std::optional<T> SpreadCellStyle::*field, T fallback) const;
    // The same, without a copy (the attribute as the style keeps it).
    template <typename T>
    const T& ResolvedRef(int col, int row, std::optional<T> SpreadCellStyle::*field, const T& fallback) const;
    const SpreadCellStyle& CellStyle(int col, int row) const { return m_styles[StyleIndex(col, row)]; }
    uint32_t CellCode(int col, int row) const {
        if (row < 0 || row > m_maxRows || col < 0 || col > m_maxCols) return 0;
        const uint32_t slot = m_rows[size_t(row)].cells;
        return slot == kNoSlot || size_t(col) >= m_cellBlocks.Stride() ? 0 : m_cellBlocks.At(slot)[col];
    }
    uint16_t StyleIndex(int col, int row) const {
        const uint32_t slot = m_rows[size_t(row)].styles;
        return slot == kNoSlot || size_t(col) >= m_styleBlocks.Stride() ? 0 : m_styleBlocks.At(slot)[col];
    }
    // The row's style indexes, made when wanted (null when absent and not wanted).
    uint16_t* RowStyles(int row, bool make);
    bool RowHasText(const RowRec& r) const;
    // Gives back what a row holds (its texts, slots and data) and empties it.
    void DropRow(RowRec& r);
    void ReleaseStorageIfEmpty();
    void SetCellStyle(int col, int row, const SpreadCellStyle& s);
    uint16_t Intern(const SpreadCellStyle& s);
    void StyleStampColumns(int c1, int c2); // styles set on cells of columns c1 to c2
    bool AcceptValue(int col, int row, const QString& in, QString& stored) const;
    // The types whose check may refuse a text or store another form of it.
    static bool IsCheckedType(int type) {
        return type == CellTypeFloat || type == CellTypeInteger || type == CellTypeDate || type == CellTypeCheckBox;
    }
    // AcceptValue of a non-empty text in a data cell of a checked type.
    bool AcceptTyped(int col, int row, int type, const QString& in, QString& stored) const;
    // The type and the number and date limits of a column's cells without a style of their
    // own (as the column and the sheet give them), read once while no style changes.
    struct ColumnLimits {
        bool set = false;
        quint64 stamp = 0; // m_layoutStamp they were read at
        int type = CellTypeEdit;
        std::optional<double> floatLo, floatHi;
        int dateLo = -1, dateHi = -1; // yyyymmdd, -1 none
    };
    const ColumnLimits& LimitsOfColumn(int col) const;
    // The same for a number or date cell, giving the stored form's code where it is a number
    // (a plain decimal, a date of digits), without making its text: 1 accepted, 0 refused,
    // -1 for a text AcceptTyped must check. `column`: the column's, for a cell without a style
    // of its own, when the caller has them.
    int AcceptedCode(int col, int row, int type, const QString& in, uint32_t& code,
                     const ColumnLimits* column = nullptr) const;
    QString FormatText(int col, int row, const QString& raw) const;
    void SetOne(int col, int row, const QString& stored);
    // Stores a text's code (the cell takes over the reference).
    void PlaceCode(int col, int row, uint32_t code);
    void Touch(int col, int row, int col2, int row2);
    // The views lay out again now, or when painting is switched back on.
    void Relayout();
    void ResolveBlock(int& c1, int& r1, int& c2, int& r2) const;
    void CopyBlock();

    std::vector<RowRec> m_rows; // index = row, 0..MaxRows
    detail::SlotBlocks<uint32_t> m_cellBlocks;
    detail::SlotBlocks<uint16_t> m_styleBlocks;
    detail::CellTexts m_texts;
    std::vector<QVariant> m_rowData;
    std::vector<uint32_t> m_freeRowData;
    quint64 m_rowDataStamp = 0; // rows' data set
    // Styles set: on every column, and on cells of one column (index = column; only grows).
    quint64 m_stylesStamp = 0;
    std::vector<quint64> m_colStyleStamps;
    quint64 m_serial = 0;
    std::vector<ColRec> m_cols; // index = column, 0..MaxCols
    SpreadCellStyle m_sheetStyle;
    std::vector<SpreadCellStyle> m_styles; // interned; index 0 is the empty style
    struct StyleTransition {
        bool used = false;
        uint16_t from = 0, to = 0;
        SpreadCellStyle probe;
    };
    std::array<StyleTransition, 8> m_transitions;
    size_t m_nextTransition = 0;
    int m_maxRows = 500;
    int m_maxCols = 500;
    // No row below this one holds text: DataRowCnt scans up from here, so filling a
    // pre-sized grid row by row stays linear.
    mutable int m_dataRowBound = 0;
    std::vector<quint64> m_colStamps; // index = column: writes to its cells
    // Since the last Reset, by column: its stamp then and its header cell's writes; a column's
    // data cells stand as Reset left them while its stamp has grown by its header's writes
    // alone (no cost on a data cell's write).
    std::vector<quint64> m_colStampsAtReset, m_colHeaderWrites;
    bool m_clearUnknown = false; // cells moved between columns, or a header row written in bulk
    bool m_rowHiddenSinceReset = false;
    mutable std::vector<ColumnLimits> m_columnLimits; // index = column
    quint64 m_layoutStamp = 0;        // styles, row moves, sizes
    struct ShownDateSlot {
        QString stored, shown;
    };
    mutable std::array<ShownDateSlot, 512> m_shownDates; // FormatText's dates, by stored text
    quint64 m_rowsStamp = 0;          // row moves, inserts, deletes, sizes, columns dropped
    int m_row = 1, m_col = 1, m_row2 = 1, m_col2 = 1;
    bool m_blockMode = false;
    int m_editEnterAction = EditEnterActionNone;
    int m_activeRow = 1, m_activeCol = 1;
    int m_selCol = 0, m_selRow = 0, m_selCol2 = 0, m_selRow2 = 0;
    bool m_selAllRows = false, m_selAllCols = false;
    int m_operationMode = 0;
    int m_comboIndex = 0;
    int m_sortBy = SortByRow;
    std::array<int, 4> m_sortKey{};      // index 1..3
    std::array<int, 4> m_sortKeyOrder{}; // index 1..3
    bool m_redraw = true;
    bool m_pendingRedraw = false;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_protect = true;
    QString m_refusal; // the last user edit's refused text, told
    bool m_editMode = false;
    int m_topRow = 1, m_leftCol = 1;
    SpreadPrintSettings m_print;
};

// Numeric value of an arithmetic formula ("=2*3", "=(1+2)/4"); nullopt when it is not one.
std::optional<double> EvaluateFormula(const QString& formula);

} // namespace vb
