#pragma once
// Thin Qt views over the grid models: they show a model and turn the user's clicks, keys,
// cell moves and edits into the model's events. Windows handle the events on the models.
#include "platform/grid/flex_grid.h"
#include "platform/grid/spread_grid.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QStyledItemDelegate>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <vector>

namespace vb {

// Windows key code of a Qt key (letters, digits, Tab 9, Enter 13, Esc 27, arrows 37-40,
// Insert 45, Delete 46, F1 112 ...); 0 when there is none.
int VirtualKeyOf(int qtKey);
// Shift state as the controls report it: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftStateOf(Qt::KeyboardModifiers mods);

class SpreadTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SpreadTableModel(SpreadGrid* grid, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    SpreadGrid* Grid() const { return m_grid; }
    // The font cells with a font of their own start from (the view's).
    void SetBaseFont(const QFont& font) { m_baseFont = font; }

private:
    SpreadGrid* m_grid;
    QFont m_baseFont;
    int m_shownRows = 0, m_shownCols = 0;
};

class FlexTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FlexTableModel(FlexGrid* grid, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    FlexGrid* Grid() const { return m_grid; }
    // A list that only shows check marks: the user cannot tick or clear them.
    void SetChecksLocked(bool locked) { m_checksLocked = locked; }

private:
    FlexGrid* m_grid;
    bool m_checksLocked = false;
};

// Editors by cell type: a combo box with the cell's items, a number box for float and
// integer cells, a line edit otherwise. Check boxes toggle in place.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    // The first key of an edit begun by typing replaces what a number cell showed.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Tells the user that a number typed into a cell was not taken (the program shows its box;
// nothing is told until one is set). The editor stays open with the typed text either way.
void SetEditRefusalTeller(std::function<void(const QString& message)> tell);

// Roles the delegate reads.
enum GridRole : int { ComboItemsRole = Qt::UserRole + 1, CellTypeRole, RawTextRole, MaxEditLenRole };

class SpreadView : public QTableView {
    Q_OBJECT
public:
    explicit SpreadView(SpreadGrid* grid, QWidget* parent = nullptr);
    SpreadGrid* Grid() const { return m_grid; }
    SpreadTableModel* Model() const { return m_model; }
    // Selects the model's active cell in the view.
    void SyncActiveCell();
    // The grid's font; cells with a font of their own start from it.
    void SetBaseFont(const QFont& font);
    // The cell editor: open, opened, closed keeping the typed text.
    bool IsEditing() const;
    void StartEditing();
    // False when the editor stays open: its number cell refused the typed text (told).
    bool StopEditing();
    using QTableView::edit;
    // True while the key that began an edit by typing reaches the new editor.
    bool TypingStartsEdit() const { return m_typedStart; }

protected:
    // A cell's editor that the view has already closed (the grid moved on at Enter, before
    // the editor's own queued end of edit came; a reset model) is no longer the view's: its
    // late commit and close are dropped, the text having been taken when the view closed it.
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void reset() override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // A cell whose editor holds typed text keeps the text when the cell is restyled or
    // refreshed meanwhile (a scroll, a layout): the cell's old text is not loaded over it.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* e) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void ApplyLayout();
    SpreadGrid* m_grid;
    SpreadTableModel* m_model;
    bool m_reverting = false;
    std::vector<QPointer<QWidget>> m_released; // editors closed, until they are gone
    bool m_applying = false;
    bool m_typedStart = false;
    QPersistentModelIndex m_editAt; // the cell the editor was opened on
    bool m_telling = false; // a refusal's box is open: the editor's leaving takes nothing
};

class FlexView : public QTableView {
    Q_OBJECT
public:
    explicit FlexView(FlexGrid* grid, QWidget* parent = nullptr);
    FlexGrid* Grid() const { return m_grid; }
    FlexTableModel* Model() const { return m_model; }

protected:
    // As in SpreadView: a late end of edit of an editor already closed is dropped.
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void reset() override;
    void keyPressEvent(QKeyEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void ApplyLayout();
    FlexGrid* m_grid;
    FlexTableModel* m_model;
    bool m_reverting = false;
    std::vector<QPointer<QWidget>> m_released; // editors closed, until they are gone
    bool m_applying = false; // the grid's layout is being applied to the view
};

} // namespace vb
