/*
 * Shows two kinds of grid in Qt table views. Adapter models translate between model indexes and
 * grid rows and columns, a shared delegate makes the editors, and the views pass keys, clicks,
 * sizes and cell moves to the grid. What the user types goes from the editor through the delegate
 * and the model's setData to the grid, which may refuse it; the spreadsheet view then keeps the
 * editor open and tells why. Signals of the grid run the other way, and flags such as m_applying
 * and m_reverting stop a change the grid asked for from being sent back as the user's.
 */
#include "platform/grid/grid_views.h"

#include <QPointer>
#include <QApplication>
#include <QScopedValueRollback>
#include <QComboBox>
#include <QScrollBar>

#include <QDoubleValidator>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QMouseEvent>
#include <algorithm>
#include <climits>
#include <functional>

namespace vb {

// Gives the Windows virtual key code for a Qt key, or 0 for a key outside the table, for which the
// callers raise no event. Qt's letter and digit keys already have the right values; F5 becomes 112
// + 4 = 116.
int VirtualKeyOf(int k) {
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. It gets the code of Tab, and the shift shows in
    // ShiftStateOf.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

// The bits add up: Shift is 1, Ctrl 2 and Alt 4, so Ctrl+Shift gives 3.
int ShiftStateOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

namespace {

// A cell's colour for the view; a cell without one (an invalid colour) shows the view's own.
QVariant ColourRole(const QColor& colour) {
    return colour.isValid() ? QVariant(colour) : QVariant();
}

} // namespace

// ---- spreadsheet adapter: model row i is grid row i + 1, column j is grid column j + 1

SpreadTableModel::SpreadTableModel(SpreadGrid* grid, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid) {
    // The signal names the column before the row. Positions are clamped because the grid also
    // counts its header row and column, numbered 0: a change in row 0 gives -1, which becomes
    // model row 0. An empty model has no index to clamp to, so it returns first.
    connect(grid, &SpreadGrid::CellsChanged, this, [this](int c1, int r1, int c2, int r2) {
        if (rowCount() == 0 || columnCount() == 0) return;
        emit dataChanged(
            index(std::clamp(r1 - 1, 0, rowCount() - 1), std::clamp(c1 - 1, 0, columnCount() - 1)),
            index(std::clamp(r2 - 1, 0, rowCount() - 1), std::clamp(c2 - 1, 0, columnCount() - 1)));
    });
    connect(grid, &SpreadGrid::LayoutChanged, this, [this] {
        // Only a change of size resets the model: widths, hidden flags and sorted rows keep
        // the views' current cell and selection.
        if (m_shownRows != m_grid->MaxRows() || m_shownCols != m_grid->MaxCols()) {
            beginResetModel();
            m_shownRows = m_grid->MaxRows();
            m_shownCols = m_grid->MaxCols();
            endResetModel();
            return;
        }
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        // The header texts come from the grid's row 0, and dataChanged does not cover headers, so
        // they are announced apart. The max keeps the last section from being -1 when there are no
        // columns.
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
    });
    m_shownRows = grid->MaxRows();
    m_shownCols = grid->MaxCols();
}

// A valid parent means a cell, and cells of a table have no children, so both counts are 0 for it.
int SpreadTableModel::rowCount(const QModelIndex& p) const {
    return p.isValid() ? 0 : m_grid->MaxRows();
}
int SpreadTableModel::columnCount(const QModelIndex& p) const {
    return p.isValid() ? 0 : m_grid->MaxCols();
}

QVariant SpreadTableModel::data(const QModelIndex& i, int role) const {
    int col = i.column() + 1, row = i.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        SpreadCellInfo info = m_grid->Info(col, row);
        // A check box cell shows its mark alone, so its stored "1" or "0" must not appear as text
        // beside it.
        if (info.cellType == CellTypeCheckBox) return QVariant();
        return m_grid->CellText(col, row);
    }
    case Qt::CheckStateRole: {
        if (m_grid->Info(col, row).cellType != CellTypeCheckBox) return QVariant();
        // Just the raw text "1" counts as checked; an empty cell is unchecked.
        return m_grid->CellRaw(col, row) == "1" ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::FontRole: {
        const SpreadCellInfo info = m_grid->Info(col, row);
        // With no font setting of its own the cell returns nothing and the view's font applies.
        // Otherwise the font starts from the base font, so a cell that is merely bold keeps the
        // family and size of its neighbours.
        if (!info.fontBold && !info.fontItalic && info.fontName.isEmpty() && info.fontSize <= 0)
            return QVariant();
        QFont f = m_baseFont;
        if (!info.fontName.isEmpty()) f.setFamily(info.fontName);
        if (info.fontSize > 0) f.setPointSizeF(info.fontSize);
        f.setBold(info.fontBold);
        f.setItalic(info.fontItalic);
        return f;
    }
    case Qt::BackgroundRole:
        return ColourRole(m_grid->Info(col, row).backColor);
    case Qt::ForegroundRole:
        return ColourRole(m_grid->Info(col, row).foreColor);
    case Qt::TextAlignmentRole: {
        int t = m_grid->Info(col, row).cellType;
        if (t == CellTypeFloat || t == CellTypeInteger) return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    case ComboItemsRole:
        return m_grid->ComboItems(col, row);
    case CellTypeRole:
        return m_grid->Info(col, row).cellType;
    case RawTextRole:
        return m_grid->CellText(col, row);
    case MaxEditLenRole: {
        const SpreadCellInfo info = m_grid->Info(col, row);
        // 0 stands for no limit: createEditor sets a maximum length for values above 0.
        return info.cellType == CellTypeEdit ? info.maxEditLen : 0;
    }
    default:
        return QVariant();
    }
}

bool SpreadTableModel::setData(const QModelIndex& i, const QVariant& value, int role) {
    int col = i.column() + 1, row = i.row() + 1;
    if (role == Qt::CheckStateRole) {
        const bool checked = value.toInt() == Qt::Checked;
        // The new state is stored before the click is raised, so a handler that reads the cell
        // finds the state just clicked. An edit the grid turns down raises no click.
        if (!m_grid->UserEdit(col, row, checked ? "1" : "0")) return false;
        m_grid->RaiseButtonClicked(col, row, checked ? 1 : 0);
        return true;
    }
    if (role != Qt::EditRole) return false;
    return m_grid->UserEdit(col, row, value.toString());
}

Qt::ItemFlags SpreadTableModel::flags(const QModelIndex& i) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    SpreadCellInfo info = m_grid->Info(i.column() + 1, i.row() + 1);
    // A lock counts only while the grid's protection is on, whereas a static text is read-only
    // either way.
    bool readOnly = (info.lock && m_grid->Protect()) || info.cellType == CellTypeStaticText;
    if (readOnly) return f;
    // A check box is toggled in place through setData with the check role, so it is not marked
    // editable and no editor opens over it.
    if (info.cellType == CellTypeCheckBox) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant SpreadTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Horizontal) {
        QString t = m_grid->CellText(section + 1, 0);
        if (!t.isEmpty()) return t;
        QString letters;
        // Columns without a header text are lettered A to Z, then AA, AB and so on. There is no
        // letter for zero, hence the n - 1: section 27 starts with n = 28, gives "B" and n = 27 /
        // 26 = 1, then "A", so the header reads "AB".
        for (int n = section + 1; n > 0; n = (n - 1) / 26)
            letters.prepend(QChar('A' + (n - 1) % 26));
        return letters;
    }
    QString t = m_grid->CellText(0, section + 1);
    return t.isEmpty() ? QString::number(section + 1) : t;
}

// ---- flexible grid adapter: the first fixed row and column become the headers

FlexTableModel::FlexTableModel(FlexGrid* grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid) {
    // This grid names the row before the column, the other way round from the spreadsheet. Fixed
    // rows and columns are taken off to get model positions: with one fixed row, a change in grid
    // row 0 gives -1 and is clamped to 0.
    connect(grid, &FlexGrid::CellsChanged, this, [this](int r1, int c1, int r2, int c2) {
        if (rowCount() == 0 || columnCount() == 0) return;
        int fr = m_grid->FixedRows(), fc = m_grid->FixedCols();
        emit dataChanged(
            index(std::clamp(r1 - fr, 0, rowCount() - 1), std::clamp(c1 - fc, 0, columnCount() - 1)),
            index(std::clamp(r2 - fr, 0, rowCount() - 1), std::clamp(c2 - fc, 0, columnCount() - 1)));
        // The changed cells may lie in the fixed row that serves as the header, so the header is
        // refreshed as well.
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    });
    // Any layout change resets this model, which also drops the view's current index, selection
    // and open editors.
    connect(grid, &FlexGrid::LayoutChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int FlexTableModel::rowCount(const QModelIndex& p) const {
    // A grid may have fewer rows than fixed rows; the count then stays at 0 instead of going
    // negative.
    return p.isValid() ? 0 : std::max(0, m_grid->Rows() - m_grid->FixedRows());
}
int FlexTableModel::columnCount(const QModelIndex& p) const {
    return p.isValid() ? 0 : std::max(0, m_grid->Cols() - m_grid->FixedCols());
}

QVariant FlexTableModel::data(const QModelIndex& i, int role) const {
    int row = i.row() + m_grid->FixedRows(), col = i.column() + m_grid->FixedCols();
    switch (role) {
    case Qt::DisplayRole:
        return m_grid->DisplayText(row, col);
    case Qt::EditRole:
    case RawTextRole:
        return m_grid->TextMatrix(row, col);
    case Qt::TextAlignmentRole: {
        Qt::Alignment h = Qt::AlignLeft;
        switch (m_grid->ColAlignment(col)) {
        case flexAlignCenterCenter:
            h = Qt::AlignHCenter;
            break;
        case flexAlignRightCenter:
            h = Qt::AlignRight;
            break;
        // General alignment puts numbers on the right by trying the shown text: "1,234.50" loses
        // its comma, reads as 1234.50 and goes right. An empty text is no number and stays left.
        case flexAlignGeneral: {
            bool number = false;
            QString shown = m_grid->DisplayText(row, col).trimmed();
            shown.remove(QLatin1Char(','));
            shown.toDouble(&number);
            if (number) h = Qt::AlignRight;
            break;
        }
        default:
            break;
        }
        return int(h | Qt::AlignVCenter);
    }
    case Qt::CheckStateRole: {
        switch (m_grid->CellChecked(row, col)) {
        case flexChecked:
        case flexTSChecked:
            return Qt::Checked;
        case flexUnchecked:
        case flexTSUnchecked:
            return Qt::Unchecked;
        case flexTSGrayed:
            return Qt::PartiallyChecked;
        // A cell without a check box must return an empty value; an unchecked state would draw a
        // box in it.
        default:
            return QVariant();
        }
    }
    case Qt::FontRole: {
        const bool bold = m_grid->CellFontBold(row, col), italic = m_grid->CellFontItalic(row, col);
        if (!bold && !italic) return QVariant();
        // The font carries no family or size, so the item delegate fills these in from the view's
        // own font.
        QFont f;
        f.setBold(bold);
        f.setItalic(italic);
        return f;
    }
    case Qt::BackgroundRole:
        return ColourRole(m_grid->CellBackColor(row, col));
    case Qt::ForegroundRole:
        return ColourRole(m_grid->CellForeColor(row, col));
    case ComboItemsRole: {
        QString list = m_grid->ColComboList(col);
        return list.isEmpty() ? QStringList() : list.split('|');
    }
    case CellTypeRole: {
        // A list of choices wins over the data type, so a number column with a list still gets the
        // combo box editor.
        if (!m_grid->ColComboList(col).isEmpty()) return int(CellTypeComboBox);
        int t = m_grid->ColDataType(col);
        // The range test relies on the order of the data type constants: those from flexDTShort to
        // flexDTDouble get the number editor, the rest a plain one.
        return (t >= flexDTShort && t <= flexDTDouble) ? int(CellTypeFloat) : int(CellTypeEdit);
    }
    default:
        return QVariant();
    }
}

bool FlexTableModel::setData(const QModelIndex& i, const QVariant& value, int role) {
    int row = i.row() + m_grid->FixedRows(), col = i.column() + m_grid->FixedCols();
    if (role == Qt::CheckStateRole) {
        if (m_checksLocked) return false;
        // The grid flips its own state, so the value passed in is not used. CellChanged is emitted
        // here on the grid's behalf once the new state is in place.
        m_grid->ToggleChecked(row, col);
        emit m_grid->CellChanged(row, col);
        return true;
    }
    if (role != Qt::EditRole) return false;
    return m_grid->UserEdit(row, col, value.toString());
}

Qt::ItemFlags FlexTableModel::flags(const QModelIndex& i) const {
    int row = i.row() + m_grid->FixedRows(), col = i.column() + m_grid->FixedCols();
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Check boxes do not depend on the grid being editable: m_checksLocked alone turns them off,
    // while text editing needs both the grid and the column to allow it.
    if (!m_checksLocked && m_grid->CellChecked(row, col) != flexNoCheckbox) f |= Qt::ItemIsUserCheckable;
    if (m_grid->Editable() && m_grid->ColEditable(col)) f |= Qt::ItemIsEditable;
    return f;
}

QVariant FlexTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Horizontal) {
        // Without a fixed row the headers stay blank instead of showing Qt's default section
        // numbers.
        if (m_grid->FixedRows() <= 0) return QString();
        // A header of two lines keeps its CR LF in the grid; the header shows two lines.
        QString text = m_grid->DisplayText(0, section + m_grid->FixedCols());
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    return m_grid->FixedCols() > 0 ? m_grid->DisplayText(section + m_grid->FixedRows(), 0) : QString();
}

// ---- editors

namespace {
// Holds the one function that shows refusal messages, shared by the views. It is made on first use
// and stays empty until SetEditRefusalTeller sets it, so a caller must test it before calling.
std::function<void(const QString&)>& RefusalTeller() {
    static std::function<void(const QString&)> tell;
    return tell;
}
// What a number editor's last commit was refused with: the message that tells it.
constexpr const char* kRefusal = "refusal";
// Marks an editor whose refusal has just been shown, so that a second close brought by the same
// key or click does not show it again.
constexpr const char* kTold = "refusalTold";
bool IsNumberEditor(const QWidget* w) {
    // The object name is the only mark of a number editor; createEditor sets it, and the two must
    // stay the same.
    return w && w->objectName() == QLatin1String("GridNumberEditor");
}
} // namespace

void SetEditRefusalTeller(std::function<void(const QString& message)> tell) {
    RefusalTeller() = std::move(tell);
}

// When typing opens a number editor, the view forwards the key that opened it to the editor.
// Selecting the text before that key arrives makes it replace the old number: typing 7 over 125
// gives 7, not 1257. For a view that is not a SpreadView the cast gives null and the event just
// passes on.
bool GridCellDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* view = qobject_cast<SpreadView*>(parent());
        auto* line = qobject_cast<QLineEdit*>(watched);
        if (view && view->TypingStartsEdit() && IsNumberEditor(line)) line->selectAll();
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

// Chooses the editor by the cell type the model reports. The editor is made empty here, and
// setEditorData fills it afterwards.
QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    int type = index.data(CellTypeRole).toInt();
    if (type == CellTypeComboBox) {
        auto* cb = new QComboBox(parent);
        cb->setObjectName("GridComboEditor");
        cb->addItems(index.data(ComboItemsRole).toStringList());
        return cb;
    }
    if (type == CellTypeFloat || type == CellTypeInteger) {
        auto* le = new QLineEdit(parent);
        le->setObjectName("GridNumberEditor");
        le->setAlignment(Qt::AlignRight);
        return le;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Typing stops at the cell's edit length, where the user sees it, rather than the text
    // being cut when the edit ends.
    if (auto* le = qobject_cast<QLineEdit*>(editor); le && index.data(MaxEditLenRole).toInt() > 0)
        le->setMaxLength(index.data(MaxEditLenRole).toInt());
    return editor;
}

void GridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
        // A stored value that is no item of the list stays shown, and stays a choice: opening
        // the list must not put another value in its place.
        const QString stored = index.data(RawTextRole).toString();
        int at = int(cb->findText(stored));
        if (at < 0 && !stored.isEmpty()) {
            cb->insertItem(0, stored);
            at = 0;
        }
        cb->setCurrentIndex(at);
        // The opening position is kept on the editor for setModelData to compare with. An empty
        // value that is not in the list opens at -1, with nothing chosen, and leaving it that way
        // writes nothing.
        cb->setProperty("openedAt", at);
        return;
    }
    if (auto* le = qobject_cast<QLineEdit*>(editor)) {
        QString t = index.data(RawTextRole).toString();
        // Thousands separators are taken out for editing, so "1,234" opens as "1234".
        if (index.data(CellTypeRole).toInt() == CellTypeFloat) t.remove(',');
        le->setText(t);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
        // Only a choice the user made is written: a list opened and left writes nothing.
        if (cb->currentIndex() == cb->property("openedAt").toInt()) return;
        model->setData(index, cb->currentText(), Qt::EditRole);
        return;
    }
    // For a line edit the base class passes the text to the model's setData under the edit role,
    // and so to the grid's UserEdit.
    QStyledItemDelegate::setModelData(editor, model, index);
}

// ---- views

namespace {

// What both views set up alike: the model, editors by cell type, the keys that open an
// editor, and the grid's requests for the focus.
void SetUpGridView(QTableView* view, QAbstractItemModel* model, std::function<void()>& onSetFocus) {
    view->setModel(model);
    view->setItemDelegate(new GridCellDelegate(view));
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    // The grid outlives its views (a window closed and opened again): focus goes to a view
    // only while it exists.
    onSetFocus = [shown = QPointer<QWidget>(view)] {
        if (shown) shown->setFocus();
    };
}

// Raises KeyDown for a key the controls know; `key` is its code as the handlers left it (0
// when the controls know no such key). False when a handler swallowed the key.
template <class Grid>
bool KeyDownPasses(Grid& grid, const QKeyEvent* e, int& key) {
    // The key goes to the handlers by reference, and a handler that sets it to 0 swallows it. A
    // key that VirtualKeyOf does not know raises nothing and passes on to the view.
    key = VirtualKeyOf(e->key());
    if (!key) return true;
    grid.RaiseKeyDown(key, ShiftStateOf(e->modifiers()));
    return key != 0;
}

// Raises KeyPress for a typed character; false when a handler swallowed it.
template <class Grid>
bool KeyPressPasses(Grid& grid, const QKeyEvent* e) {
    // Keys without a printable character, such as arrows or Enter, raise no KeyPress and pass.
    if (e->text().isEmpty() || !e->text()[0].isPrint()) return true;
    int ascii = e->text()[0].unicode();
    grid.RaiseKeyPress(ascii);
    return ascii != 0;
}

} // namespace

SpreadView::SpreadView(SpreadGrid* grid, QWidget* parent)
    : QTableView(parent), m_grid(grid), m_model(new SpreadTableModel(grid, this)) {
    SetUpGridView(this, m_model, grid->onSetFocus);
    // The model connected to LayoutChanged in its constructor, before this line, and Qt calls
    // slots in the order they were connected. So the model has its new size before ApplyLayout
    // sets widths on its columns.
    connect(grid, &SpreadGrid::LayoutChanged, this, &SpreadView::ApplyLayout);
    connect(grid, &SpreadGrid::ActiveCellChanged, this, &SpreadView::SyncActiveCell);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { m_grid->RaiseClick(i.column() + 1, i.row() + 1); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { m_grid->RaiseDblClick(i.column() + 1, i.row() + 1); });
    // A double click on a column header is reported as one on grid row 0.
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { m_grid->RaiseDblClick(section + 1, 0); });
    // A column or row the user sizes keeps that size in the grid, then the grid tells the
    // window; the sizes the view is given itself are not taken back.
    auto userResized = [this](int index, int pixels, void (SpreadGrid::*setSize)(int, int),
                              void (SpreadGrid::*raiseChange)(int, int)) {
        // Sizes set by ApplyLayout come through the same signal and must not be stored as the
        // user's.
        if (m_applying) return;
        m_applying = true;
        const bool redraw = m_grid->ReDraw();
        m_grid->SetReDraw(false); // the view already shows the size
        (m_grid->*setSize)(index, pixels * TwipsPerPixel);
        m_grid->SetReDraw(redraw);
        // The guard and the redraw flag are put back before the change event is raised, so a
        // handler that sizes columns itself works under normal conditions.
        m_applying = false;
        (m_grid->*raiseChange)(index, index);
    };
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [userResized](int section, int, int size) {
                userResized(section + 1, size, &SpreadGrid::SetColWidth, &SpreadGrid::RaiseColWidthChange);
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [userResized](int section, int, int size) {
                userResized(section + 1, size, &SpreadGrid::SetRowHeight, &SpreadGrid::RaiseRowHeightChange);
            });
    connect(grid, &SpreadGrid::TopRowChanged, this, [this](int row) {
        // Rows outside the model are ignored. The scroll aims at the current column, or at the
        // first one when there is no current cell.
        if (row < 1 || row > m_model->rowCount()) return;
        scrollTo(m_model->index(row - 1, std::max(0, currentIndex().column())),
                 QAbstractItemView::PositionAtTop);
    });
    connect(grid, &SpreadGrid::LeftColChanged, this, [this](int col) {
        if (col < 1 || col > m_model->columnCount()) return;
        horizontalScrollBar()->setValue(horizontalHeader()->sectionPosition(col - 1));
    });
    connect(grid, &SpreadGrid::VisibleChanged, this, [this](bool on) { setVisible(on); });
    auto scrolled = [this] {
        // rowAt and columnAt give -1 where there is no cell, which becomes 0 here and ends the
        // handler below. So does a scroll that leaves the same cell in the top left corner.
        const int top = rowAt(0) + 1, left = columnAt(0) + 1;
        const int oldTop = m_grid->TopRow(), oldLeft = m_grid->LeftCol();
        if (top < 1 || left < 1 || (top == oldTop && left == oldLeft)) return;
        // The old corner was read above, before the new one is noted, because the event reports
        // both.
        m_grid->NoteTopLeft(left, top);
        m_grid->RaiseTopLeftChange(oldLeft, oldTop, left, top);
    };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    // The grid may have been laid out before this view existed, and no signal will repeat that, so
    // the layout is fetched once here.
    ApplyLayout();
}

// The model needs the font too, because it builds the fonts of bold, italic or resized cells from
// it.
void SpreadView::SetBaseFont(const QFont& font) {
    setFont(font);
    m_model->SetBaseFont(font);
}

bool SpreadView::IsEditing() const {
    return state() == QAbstractItemView::EditingState;
}

void SpreadView::StartEditing() {
    if (!IsEditing() && currentIndex().isValid()) edit(currentIndex());
}

// Commits the open editor and closes it. The result tells whether the cell is free of an editor:
// true also when none was open, false when the editor stayed because the grid refused the number.
bool SpreadView::StopEditing() {
    if (!IsEditing()) return true;
    // The view's own editor: the cell's, else the one holding the focus (a combo box's line
    // edit is a child of its editor, never an editor of the view).
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) {
        QWidget* w = QApplication::focusWidget();
        // Climbs from the widget with the focus to the direct child of the viewport, since a
        // cell's editor is parented there. If the focus is outside this view the climb ends at
        // null, and there is nothing to stop.
        while (w && w->parentWidget() != viewport())
            w = w->parentWidget();
        editor = w;
    }
    if (!editor) return true;
    // The commit runs the grid's handlers, which may cause the editor to be deleted; the guarded
    // pointer turns null then and is tested before each later use.
    const QPointer<QWidget> held(editor);
    commitData(editor);
    // Committing may restyle the cell and so close its editor: only an editor still open is
    // closed here.
    if (held && IsEditing() && indexWidget(currentIndex()) == editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    return !(held && IsEditing() && indexWidget(currentIndex()) == editor);
}

namespace {
// An editor the view has closed and not yet deleted.
bool Released(std::vector<QPointer<QWidget>>& released, const QWidget* editor) {
    // Deleted editors are dropped from the list first. Their guarded pointers turn null on
    // deletion, so a new editor that happens to get the same address is not mistaken for a
    // released one.
    std::erase_if(released, [](const QPointer<QWidget>& p) { return p.isNull(); });
    return std::any_of(released.begin(), released.end(), [&](const QPointer<QWidget>& p) { return p == editor; });
}
void NoteReleased(std::vector<QPointer<QWidget>>& released, QWidget* editor) {
    if (editor && !Released(released, editor)) released.emplace_back(editor);
}
// A reset model releases every editor of the view at once.
void NoteAllReleased(std::vector<QPointer<QWidget>>& released, QWidget* viewport) {
    // Editors are direct children of the viewport; other children are noted too, which merely puts
    // them in the list.
    for (QWidget* w : viewport->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        NoteReleased(released, w);
}
} // namespace

// The base call runs the delegate, the model's setData and the grid's UserEdit, and the grid keeps
// any refusal for TakeRefusal. A released editor must not write its text again, and nothing is
// committed while a refusal message is on screen.
void SpreadView::commitData(QWidget* editor) {
    if (!editor || Released(m_released, editor) || m_telling) return;
    // Throws away a refusal left by an earlier edit, so the one read after the commit belongs to
    // this text.
    m_grid->TakeRefusal();
    QTableView::commitData(editor);
    const QString refusal = m_grid->TakeRefusal();
    // The refusal travels on the editor itself to closeEditor. An accepted text clears it, and the
    // editor can then close.
    if (IsNumberEditor(editor)) editor->setProperty(kRefusal, refusal.isEmpty() ? QVariant() : QVariant(refusal));
}

bool SpreadView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // The flag is true only during this call, which covers the first key being passed to the new
    // editor; later keys must not select the text again. The rollback restores it on return.
    const QScopedValueRollback<bool> typed(m_typedStart, trigger == AnyKeyPressed && !IsEditing());
    const bool opened = QTableView::edit(index, trigger, event);
    // A check box can be toggled through this call without any editor being made, so the cell is
    // remembered only when a widget is there.
    if (opened && indexWidget(index)) m_editAt = index;
    return opened;
}

void SpreadView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    // The open editor's typed text, put back if the view loads the cell's text over it.
    QPointer<QLineEdit> line;
    QString typed;
    int cursor = 0;
    // The editor's own cell: the current one may have moved already (a click on another cell).
    const QModelIndex at = m_editAt.isValid() && indexWidget(m_editAt) ? QModelIndex(m_editAt) : currentIndex();
    if (IsEditing() && at.isValid() && at.row() >= topLeft.row() && at.row() <= bottomRight.row() &&
        at.column() >= topLeft.column() && at.column() <= bottomRight.column()) {
        QWidget* editor = indexWidget(at);
        line = qobject_cast<QLineEdit*>(editor);
        if (auto* box = qobject_cast<QComboBox*>(editor)) line = box->lineEdit();
        // Text the user has not touched may be replaced by the cell's new text; only typed text is
        // saved.
        if (line && !line->isModified()) line = nullptr;
        if (line) {
            typed = line->text();
            cursor = line->cursorPosition();
        }
    }
    QTableView::dataChanged(topLeft, bottomRight, roles);
    if (line && line->text() != typed) {
        // The text is put back without signals, as nothing new was typed. setText also clears the
        // modified mark, so it is set again below; otherwise the next change of the cell would
        // overwrite the typed text.
        const QSignalBlocker quiet(line);
        line->setText(typed);
        line->setCursorPosition(cursor);
        line->setModified(true);
    }
}

// Closes an editor unless its last commit was refused. In that case the first close shows the
// message and keeps the editor; the refusal is cleared at once, so a later close without a new
// commit, such as Escape, goes through and drops the text.
void SpreadView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (!editor || Released(m_released, editor) || m_telling) return;
    // A number the cell refused stays in its editor, told, for the user to correct or drop.
    if (const QVariant refusal = editor->property(kRefusal); refusal.isValid()) {
        editor->setProperty(kRefusal, QVariant());
        const QPointer<QWidget> held(editor);
        // The ends one key or click brings (the grid's, then the editor's own queued end) tell
        // it once.
        if (editor->property(kTold) != refusal) {
            editor->setProperty(kTold, refusal);
            // The mark is removed once control is back in the event loop. The same wrong number
            // entered again later is therefore told again.
            QMetaObject::invokeMethod(
                editor, [held] { if (held) held->setProperty(kTold, QVariant()); }, Qt::QueuedConnection);
            // The message may take the focus from the editor, which would bring another commit and
            // close; both return at once while this flag is set.
            const QScopedValueRollback<bool> telling(m_telling, true);
            if (RefusalTeller()) RefusalTeller()(refusal.toString());
        }
        // The message can run an event loop of its own, so the editor may be gone or hidden by
        // now.
        if (held && held->isVisible()) held->setFocus();
        return;
    }
    // Noted before the base call, because closing moves the focus and can bring a further commit
    // or close for the same editor.
    NoteReleased(m_released, editor);
    QTableView::closeEditor(editor, hint);
}

void SpreadView::reset() {
    // The editors must be noted while they are still children of the viewport and before the base
    // class releases them.
    NoteAllReleased(m_released, viewport());
    QTableView::reset();
}

void FlexView::commitData(QWidget* editor) {
    // This view has no refusals to show; it just keeps an editor that is already released from
    // writing a second time.
    if (editor && !Released(m_released, editor)) QTableView::commitData(editor);
}

void FlexView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (!editor || Released(m_released, editor)) return;
    NoteReleased(m_released, editor);
    QTableView::closeEditor(editor, hint);
}

void FlexView::reset() {
    // As in SpreadView, this comes before the base call. The model resets on each layout change,
    // so it can happen in the middle of an edit.
    NoteAllReleased(m_released, viewport());
    QTableView::reset();
}

void SpreadView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    // A single selected cell is just the active cell, not a block, so the grid's selection is
    // cleared.
    if (cells.size() <= 1) {
        m_grid->ClearSelection();
        return;
    }
    // The grid holds one rectangle, so scattered cells are widened to the block around them:
    // column 2, row 2 with column 4, row 5 gives columns 2 to 4 and rows 2 to 5. The starting
    // values give way to the first cell.
    int c1 = INT_MAX, r1 = INT_MAX, c2 = 0, r2 = 0;
    for (const QModelIndex& i : cells) {
        c1 = std::min(c1, i.column() + 1);
        c2 = std::max(c2, i.column() + 1);
        r1 = std::min(r1, i.row() + 1);
        r2 = std::max(r2, i.row() + 1);
    }
    m_grid->SelectBlock(c1, r1, c2, r2);
}

void SpreadView::keyReleaseEvent(QKeyEvent* e) {
    int key = VirtualKeyOf(e->key());
    if (key) {
        // As with KeyDown, a handler may set the key to 0, and the view then does not see the
        // release.
        m_grid->RaiseKeyUp(key, ShiftStateOf(e->modifiers()));
        if (key == 0) return;
    }
    QTableView::keyReleaseEvent(e);
}

// Brings widths and hidden flags from the grid into the view. It runs after the model has taken
// the grid's size, since it addresses the model's columns and rows.
void SpreadView::ApplyLayout() {
    m_applying = true;
    // The row header stands for grid column 0, so hiding that column hides the header.
    verticalHeader()->setVisible(!m_grid->ColHiddenAt(0));
    for (int c = 1; c <= m_grid->MaxCols(); ++c) {
        // Only differences are applied, as each call makes the view lay itself out again.
        if (m_grid->ColHiddenAt(c) != isColumnHidden(c - 1)) setColumnHidden(c - 1, m_grid->ColHiddenAt(c));
        const int w = m_grid->ColWidth(c) / TwipsPerPixel;
        if (columnWidth(c - 1) != w) setColumnWidth(c - 1, w);
    }
    for (int r = 1; r <= m_grid->MaxRows(); ++r)
        if (m_grid->RowHiddenAt(r) != isRowHidden(r - 1)) setRowHidden(r - 1, m_grid->RowHiddenAt(r));
    m_applying = false;
    // A model reset leaves the view without a current cell, so the grid's active cell is set again
    // here. m_reverting keeps this from running inside a move that is already being synchronised.
    if (!m_reverting && m_grid->ActiveRow() >= 1 && m_grid->ActiveCol() >= 1) {
        const QModelIndex want = m_model->index(m_grid->ActiveRow() - 1, m_grid->ActiveCol() - 1);
        if (want.isValid() && currentIndex() != want) SyncActiveCell();
    }
}

void SpreadView::SyncActiveCell() {
    // setCurrentIndex calls currentChanged before it returns. The flag tells it that the move came
    // from the grid, so it is not sent back there as a request.
    m_reverting = true;
    const QModelIndex i = m_model->index(m_grid->ActiveRow() - 1, m_grid->ActiveCol() - 1);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    m_reverting = false;
}

// Handles a move in three steps: a refused number sends the view back to its cell, the base class
// commits and closes any other editor, and then the grid is asked to move. The grid has the last
// word and may turn the move down.
void SpreadView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // A number typed that its cell refuses keeps the cell: it is told, and stays as typed.
    if (!m_reverting && IsEditing() && previous.isValid() && current != previous) {
        QWidget* editor = indexWidget(previous);
        if (IsNumberEditor(editor) && !Released(m_released, editor)) {
            commitData(editor);
            if (editor->property(kRefusal).isValid()) {
                // The current cell goes back first, with the flag set so that this nested change
                // asks nothing of the grid. Then closeEditor finds the refusal, shows it and
                // returns the focus to the editor.
                m_reverting = true;
                selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
                m_reverting = false;
                closeEditor(editor, QAbstractItemDelegate::NoHint);
                return;
            }
        }
    }
    // The base class commits the editor of the cell being left, so the grid has the typed text
    // before MoveActiveCell runs its handlers.
    QTableView::currentChanged(current, previous);
    if (m_reverting || !current.isValid()) return;
    int col = current.column() + 1, row = current.row() + 1;
    // A move to the cell that is already active, as after a reset, raises no events.
    if (col == m_grid->ActiveCol() && row == m_grid->ActiveRow()) return;
    if (!m_grid->MoveActiveCell(col, row)) SyncActiveCell();
}

// A right click is only reported to the grid. It does not reach the base class, so it changes
// neither the current cell nor the selection.
void SpreadView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        QModelIndex i = indexAt(e->pos());
        if (i.isValid()) m_grid->RaiseRightClick(i.column() + 1, i.row() + 1);
        return;
    }
    QTableView::mousePressEvent(e);
}

void SpreadView::keyPressEvent(QKeyEvent* e) {
    int key = 0;
    // The handlers come first and may swallow the key or change its code; the Enter test below
    // uses the code as they left it.
    if (!KeyDownPasses(*m_grid, e, key)) return;
    if (key == 13 && m_grid->EditEnterAction() == SpreadGrid::EditEnterActionNext) {
        // The typed text is the cell's before the grid moves on: leaving the cell lets the
        // window restyle it, and a restyled cell would load its old text into the editor.
        if (IsEditing())
            if (QWidget* editor = indexWidget(currentIndex())) {
                commitData(editor);
                // On a refusal the grid must not move on. closeEditor shows the message and leaves
                // the editor open with the typed text.
                if (editor->property(kRefusal).isValid()) {
                    closeEditor(editor, QAbstractItemDelegate::NoHint);
                    return;
                }
            }
        // The grid chooses the next cell, and the view follows when EnterKey reports true.
        if (m_grid->EnterKey()) SyncActiveCell();
        return;
    }
    if (!KeyPressPasses(*m_grid, e)) return;
    QTableView::keyPressEvent(e);
}

FlexView::FlexView(FlexGrid* grid, QWidget* parent)
    : QTableView(parent), m_grid(grid), m_model(new FlexTableModel(grid, this)) {
    SetUpGridView(this, m_model, grid->onSetFocus);
    // Connected after the model's own slot, so the model has been reset before the widths are set.
    connect(grid, &FlexGrid::LayoutChanged, this, &FlexView::ApplyLayout);
    // A column the user sizes with the mouse keeps that width in the grid, where windows save
    // their widths from; the widths the grid gives the view are not read back, so a width in
    // twips never drifts through its pixels.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // Takes only sizes that come while the left button is down, which leaves out those set by
        // code. Hiding a column reports size 0, which must not replace its stored width.
        if (m_applying || !(QApplication::mouseButtons() & Qt::LeftButton) || size <= 0) return;
        // A stretched last section takes the width the view has left, not one the user gave
        // it: keeping that would size the grid from the view, and the view again from the grid.
        QHeaderView* header = horizontalHeader();
        if (header->stretchLastSection()) {
            int lastShown = -1;
            // Walks from the last visual position back to the first section that is not hidden.
            // Visual positions are mapped to logical ones because moved columns make the two
            // differ.
            for (int v = header->count() - 1; v >= 0 && lastShown < 0; --v)
                if (!header->isSectionHidden(header->logicalIndex(v))) lastShown = header->logicalIndex(v);
            if (section == lastShown) return;
        }
        const int col = section + m_grid->FixedCols();
        // A width that already equals the stored one in whole pixels is left alone, so the finer
        // twips value is not rounded away.
        if (col >= m_grid->Cols() || size == m_grid->ColWidth(col) / TwipsPerPixel) return;
        m_grid->SetColWidth(col, size * TwipsPerPixel);
    });
    connect(this, &QAbstractItemView::clicked, this, [this] { m_grid->RaiseClick(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { m_grid->RaiseDblClick(); });
    ApplyLayout();
}

void FlexView::ApplyLayout() {
    // The widths given here are the grid's own: none is read back while they are applied.
    const QScopedValueRollback<bool> applying(m_applying, true);
    int fr = m_grid->FixedRows(), fc = m_grid->FixedCols();
    for (int c = fc; c < m_grid->Cols(); ++c) {
        // A width of 15 twips or less counts as hidden, as does a row height below 16, so 15 hides
        // and 16 shows in both. Columns start after the fixed ones, which the view shows as
        // headers.
        setColumnHidden(c - fc, m_grid->ColHidden(c) || m_grid->ColWidth(c) <= 15);
        setColumnWidth(c - fc, m_grid->ColWidth(c) / TwipsPerPixel);
    }
    for (int r = fr; r < m_grid->Rows(); ++r)
        setRowHidden(r - fr, m_grid->RowHidden(r) || m_grid->RowHeight(r) < 16);
}

// The base call comes first, so an open editor has written its text before the grid moves its
// current cell.
void FlexView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (m_reverting || !current.isValid()) return;
    int row = current.row() + m_grid->FixedRows(), col = current.column() + m_grid->FixedCols();
    if (row == m_grid->Row() && col == m_grid->Col()) return;
    if (!m_grid->MoveCurrentCell(row, col)) {
        // The grid refused the move, so the view returns to the grid's own cell. Without the flag
        // this nested change would be treated as another move by the user.
        m_reverting = true;
        setCurrentIndex(
            m_model->index(m_grid->Row() - m_grid->FixedRows(), m_grid->Col() - m_grid->FixedCols()));
        m_reverting = false;
    }
}

void FlexView::keyPressEvent(QKeyEvent* e) {
    int key = 0;
    // KeyPress is raised only if KeyDown was not swallowed, and the view sees the key only if both
    // passed.
    if (!KeyDownPasses(*m_grid, e, key) || !KeyPressPasses(*m_grid, e)) return;
    QTableView::keyPressEvent(e);
}

} // namespace vb
