/*
 * Drives SpreadView and FlexView against live grids and checks both directions: what is typed,
 * picked or resized in a view must arrive in the grid as cell contents and signals, and what the
 * grid is told must show in the view. A test fills the grid first, builds the view over it,
 * connects its counters, then acts through the view's model, keys or headers. Addresses differ on
 * each side: SpreadGrid takes column then row from 1, FlexGrid takes row then column with its
 * headings at 0, and model indexes take row then column from 0. So index(0, 1) is CellText(2, 1)
 * in the one and TextMatrix(1, 2) in the other. An edit ended by a key is committed in a queued
 * call, so events are processed before the cell is read.
 */
#include "platform/grid/grid_views.h"
#include "support/hands.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace vb;

TEST(SpreadView, EditRaisesEventsAndKeysReachHandlers) {
    SpreadGrid g;
    g.SetMaxRows(5);
    g.SetMaxCols(3);
    SpreadView v(&g);
    v.resize(400, 300);
    v.show();
    int changes = 0, keys = 0, leaves = 0;
    // Change passes the column first: the edit at index(0, 1) below has to arrive as column 2, row
    // 1.
    QObject::connect(&g, &SpreadGrid::Change, [&](int c, int r) {
        EXPECT_EQ(c, 2);
        EXPECT_EQ(r, 1);
        ++changes;
    });
    // Delete reaches handlers as 46 and not as Qt::Key_Delete, so the view translates key codes
    // before it raises KeyDown.
    QObject::connect(&g, &SpreadGrid::KeyDown, [&](int& k, int) {
        if (k == 46) ++keys;
    });
    QObject::connect(&g, &SpreadGrid::LeaveCell, [&](int, int, int, int, bool&) { ++leaves; });
    ASSERT_TRUE(v.model()->setData(v.model()->index(0, 1), "hello", Qt::EditRole));
    EXPECT_EQ(g.CellText(2, 1), "hello");
    EXPECT_EQ(changes, 1);
    v.setFocus();
    QTest::keyClick(&v, Qt::Key_Delete);
    EXPECT_EQ(keys, 1);
    v.setCurrentIndex(v.model()->index(2, 2));
    EXPECT_EQ(g.ActiveRow(), 3);
    // A lower bound only: any cell change since the connection counts, not just the move to row 3.
    EXPECT_GE(leaves, 1);
}

TEST(SpreadView, LeaveCellCancelKeepsTheActiveCell) {
    SpreadGrid g;
    g.SetMaxRows(5);
    g.SetMaxCols(3);
    SpreadView v(&g);
    v.show();
    v.setCurrentIndex(v.model()->index(0, 0));
    // Connected after the first move, which therefore goes through. From here on each attempt to
    // leave a cell is cancelled.
    QObject::connect(&g, &SpreadGrid::LeaveCell, [](int, int, int, int, bool& cancel) { cancel = true; });
    v.setCurrentIndex(v.model()->index(3, 2));
    EXPECT_EQ(g.ActiveRow(), 1);
    // The grid's refusal has to be undone in the view too. Without this check the view could sit
    // on row index 3 while the grid still has row 1 active.
    EXPECT_EQ(v.currentIndex().row(), 0);
}

TEST(SpreadView, ComboCellListsItsItemsAndLockedCellsAreReadOnly) {
    SpreadGrid g;
    g.SetMaxRows(3);
    g.SetMaxCols(2);
    g.SetCol(1);
    g.SetRow(1);
    g.SetCellType(CellTypeComboBox);
    g.SetTypeComboBoxList("Buy\tSell");
    // Only the column changes, the current row is still 1, so the lock lands on cell (2, 1), which
    // is index(0, 1) in the model.
    g.SetCol(2);
    g.SetLock(true);
    SpreadView v(&g);
    v.show();
    QModelIndex combo = v.model()->index(0, 0);
    v.setCurrentIndex(combo);
    v.edit(combo);
    auto* editor = v.findChild<QComboBox*>("GridComboEditor");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->count(), 2);
    EXPECT_EQ(editor->itemText(1), "Sell");
    EXPECT_FALSE(v.model()->flags(v.model()->index(0, 1)) & Qt::ItemIsEditable);
    // The flag only tells the view not to open an editor; setData has to refuse by itself, because
    // it can be called without asking for the flags.
    EXPECT_FALSE(v.model()->setData(v.model()->index(0, 1), "x", Qt::EditRole));
}

TEST(SpreadView, AComboKeepsAStoredValueOutsideItsListAndWritesOnlyAChoice) {
    SpreadGrid g;
    g.SetMaxRows(3);
    g.SetMaxCols(2);
    g.SetCol(1);
    g.SetRow(1);
    g.SetCellType(CellTypeComboBox);
    g.SetTypeComboBoxList("Buy\tSell");
    // "Hold" is not in the list, yet the cell stores it. The editor must then offer three entries,
    // Buy, Sell and Hold; with only the two listed, it could not show the cell's value and leaving
    // it might overwrite the cell.
    g.SetText(1, 1, "Hold");
    int changes = 0;
    // Connected after the text is stored, so the count holds only what the editor writes.
    QObject::connect(&g, &SpreadGrid::Change, [&changes](int, int) { ++changes; });
    SpreadView v(&g);
    v.show();
    const QModelIndex combo = v.model()->index(0, 0);
    v.setCurrentIndex(combo);
    v.edit(combo);
    auto* editor = v.findChild<QComboBox*>("GridComboEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->currentText(), "Hold") << "the stored value stays shown";
    EXPECT_EQ(editor->count(), 3) << "and stays a choice";
    // Leaving the cell with the list untouched (a click on another cell) writes nothing.
    hands::ClickCell(&v, 1, 0);
    EXPECT_EQ(g.CellText(1, 1), "Hold");
    EXPECT_EQ(changes, 0);
    // A chosen item is written.
    v.setCurrentIndex(combo);
    v.edit(combo);
    // Asks for the widget now open on this index. A search by name, as above, could find the first
    // editor, which may still be waiting for its deletion.
    editor = qobject_cast<QComboBox*>(v.indexWidget(combo));
    ASSERT_NE(editor, nullptr);
    editor->setCurrentIndex(editor->findText("Sell"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Return only queues the commit; read before the events run, the cell would still hold "Hold".
    QApplication::processEvents();
    EXPECT_EQ(g.CellText(1, 1), "Sell");
    EXPECT_EQ(changes, 1);
}

TEST(SpreadView, AnEditCellsEditorTakesNoMoreThanItsEditLength) {
    SpreadGrid g;
    g.SetMaxRows(2);
    g.SetMaxCols(1);
    g.SetCol(1);
    g.SetRow(1);
    g.SetCellType(CellTypeEdit);
    g.SetTypeMaxEditLen(5);
    SpreadView v(&g);
    v.show();
    const QModelIndex cell = v.model()->index(0, 0);
    v.setCurrentIndex(cell);
    v.edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(v.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    // The limit reaches the line edit itself, so a sixth character is stopped while typing and not
    // first at the commit.
    EXPECT_EQ(editor->maxLength(), 5);
}

TEST(SpreadView, HiddenColumnsAndHeaders) {
    SpreadGrid g;
    g.SetMaxRows(3);
    g.SetMaxCols(3);
    g.SetText(2, 0, "Date");
    // Hidden before the view exists, so the view must read the flag when it is built. Row 2 is
    // hidden further down with the view already there, which tests the live update. Column 3 is
    // section 2, row 2 is section 1.
    g.SetColHiddenAt(3, true);
    SpreadView v(&g);
    EXPECT_TRUE(v.isColumnHidden(2));
    EXPECT_EQ(v.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Date");
    // A column with no text in row 0 falls back to its letter: column 1 shows "A", while column 2
    // shows the "Date" given to it.
    EXPECT_EQ(v.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "A");
    g.SetRowHiddenAt(2, true);
    EXPECT_TRUE(v.isRowHidden(1));
}

TEST(FlexView, CheckCellsAndEdits) {
    FlexGrid g;
    g.SetRows(3);
    g.SetCols(3);
    g.SetTextMatrix(0, 1, "Head");
    g.SetCellChecked(1, 1, flexUnchecked);
    g.SetEditable(true);
    // The format changes only what is displayed: "1234" typed into column 2 stays "1234" in
    // TextMatrix and shows as "1,234.00".
    g.SetColFormat(2, "#,##0.00");
    FlexView v(&g);
    v.show();
    auto* m = v.model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Head");
    EXPECT_EQ(m->data(m->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(g.CellChecked(1, 1), flexChecked);
    int after = 0;
    // Connected after the check box was set, so the expected count of 1 covers the text edit
    // alone.
    QObject::connect(&g, &FlexGrid::AfterEdit, [&](int, int) { ++after; });
    EXPECT_TRUE(m->setData(m->index(1, 1), "1234", Qt::EditRole));
    EXPECT_EQ(g.TextMatrix(2, 2), "1234");
    EXPECT_EQ(m->data(m->index(1, 1), Qt::DisplayRole).toString(), "1,234.00");
    EXPECT_EQ(after, 1);
}

namespace {
// The line editor the view has open (closed ones linger until deleted).
QLineEdit* OpenEditor(QWidget& view) {
    // isVisible is false for a child of a window that is not shown, so the view has to be shown
    // before this is called; otherwise an open editor would be missed.
    for (auto* e : view.findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}
} // namespace

// Typing as the user does: the editor opens on the cell, the keys go into it, Enter commits.
TEST(SpreadView, TypingIntoAnEditCellRaisesChangeAndUpdatesTheModel) {
    SpreadGrid g;
    g.SetMaxRows(4);
    g.SetMaxCols(3);
    g.SetCol(2);
    g.SetCol2(2);
    // Row -1 in block mode stands for the whole column, so every cell of column 2 becomes a number
    // cell. Block mode is switched off again so that later settings address a single cell.
    g.SetRow(-1);
    g.SetRow2(-1);
    g.SetBlockMode(true);
    g.SetCellType(CellTypeFloat);
    g.SetBlockMode(false);
    SpreadView v(&g);
    v.resize(400, 300);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    std::vector<std::pair<int, int>> changes;
    QObject::connect(&g, &SpreadGrid::Change, [&](int c, int r) { changes.emplace_back(c, r); });
    struct C {
        int col;
        const char* typed;
        bool accepted;
        const char* stored;
    } cases[] = {{1, "Smith", true, "Smith"}, {2, "12.5", true, "12.5"}, {2, "abc", false, ""}};
    // Each case gets a row of its own, so an expected empty cell, as for "abc" in row 3, is not
    // confused with what an earlier case wrote.
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        changes.clear();
        QModelIndex cell = v.model()->index(row, c.col - 1);
        v.setCurrentIndex(cell);
        v.edit(cell);
        QLineEdit* editor = OpenEditor(v);
        ASSERT_NE(editor, nullptr);
        // Column 2 must open the number editor, known by its object name; the plain editor of
        // column 1 has no name.
        EXPECT_EQ(editor->objectName(), c.col == 2 ? "GridNumberEditor" : "");
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits the editor in a queued call
        // Compares the stored text, not the shown one: a number cell keeps "12.5" as typed but
        // shows it with its decimals, as "12.50".
        EXPECT_EQ(g.CellRaw(c.col, row + 1), QString(c.stored));
        if (c.accepted)
            EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{c.col, row + 1}}));
        else
            EXPECT_TRUE(changes.empty());
        ++row;
    }
}

TEST(SpreadView, LockedCellRefusesTyping) {
    SpreadGrid g;
    g.SetMaxRows(3);
    g.SetMaxCols(2);
    g.SetText(1, 1, "kept");
    g.SetCol(1);
    g.SetRow(1);
    g.SetLock(true);
    SpreadView v(&g);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    int changes = 0;
    QObject::connect(&g, &SpreadGrid::Change, [&](int, int) { ++changes; });
    QModelIndex locked = v.model()->index(0, 0);
    v.setCurrentIndex(locked);
    v.setFocus();
    // The lock is tried on three ways in: an edit asked for by code here, keys typed at the view,
    // and the grid's own UserEdit.
    v.edit(locked);
    EXPECT_EQ(OpenEditor(v), nullptr);
    QTest::keyClicks(&v, "new");
    QTest::keyClick(&v, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.CellText(1, 1), "kept");
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(g.UserEdit(1, 1, "new"));
    // With the sheet unprotected the lock no longer holds.
    g.SetProtect(false);
    // Flags are worked out when asked for, so the same index turns editable without the view being
    // rebuilt.
    EXPECT_TRUE(v.model()->flags(locked) & Qt::ItemIsEditable);
}

TEST(SpreadView, CheckCellTogglesWithTheSpaceKey) {
    SpreadGrid g;
    g.SetMaxRows(3);
    g.SetMaxCols(2);
    g.SetCol(2);
    g.SetRow(1);
    g.SetCellType(CellTypeCheckBox);
    SpreadView v(&g);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    int changes = 0;
    QObject::connect(&g, &SpreadGrid::Change, [&](int c, int r) {
        EXPECT_EQ(c, 2);
        EXPECT_EQ(r, 1);
        ++changes;
    });
    QModelIndex check = v.model()->index(0, 1);
    v.setCurrentIndex(check);
    v.setFocus();
    QTest::keyClick(&v, Qt::Key_Space);
    // The cell starts empty, which counts as unchecked: the first Space stores "1". The second
    // stores "0", not an empty text, and each raises one Change.
    EXPECT_EQ(g.CellValue(2, 1), "1");
    EXPECT_EQ(v.model()->data(check, Qt::CheckStateRole).toInt(), Qt::Checked);
    QTest::keyClick(&v, Qt::Key_Space);
    EXPECT_EQ(g.CellValue(2, 1), "0");
    EXPECT_EQ(changes, 2);
}

TEST(FlexView, TypingRaisesTheEditEventsAndThreeStateChecksCycle) {
    FlexGrid g;
    g.SetRows(3);
    g.SetCols(3);
    g.SetEditable(true);
    g.SetCellChecked(2, 2, flexTSUnchecked);
    FlexView v(&g);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    QStringList events;
    // All three handlers append to one list, so the comparison below checks the order of the
    // events and that none comes twice, not just that they were raised.
    QObject::connect(&g, &FlexGrid::BeforeEdit, [&](int, int, bool&) { events << "before"; });
    QObject::connect(&g, &FlexGrid::CellChanged,
                     [&](int r, int c) { events << QString("changed %1,%2").arg(r).arg(c); });
    QObject::connect(&g, &FlexGrid::AfterEdit, [&](int, int) { events << "after"; });
    QModelIndex cell = v.model()->index(0, 0);
    v.setCurrentIndex(cell);
    v.edit(cell);
    // Taking the first line edit is enough here because this is the first edit in the view, with
    // no closed editor left over.
    auto* editor = v.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "typed");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(1, 1), "typed");
    EXPECT_EQ(events, (QStringList{"before", "changed 1,1", "after"}));
    // Three-state check: unchecked, checked, grayed, unchecked.
    int states[] = {flexTSChecked, flexTSGrayed, flexTSUnchecked};
    for (int expected : states) {
        g.ToggleChecked(2, 2);
        EXPECT_EQ(g.CellChecked(2, 2), expected);
    }
}

TEST(SpreadView, HeaderWidthsSelectionScrollAndFontsReachTheModel) {
    SpreadGrid g;
    g.SetMaxCols(5);
    // Enough rows that the sheet is taller than the 300 pixel window; otherwise row 50 could not
    // be scrolled to the top.
    g.SetMaxRows(200);
    g.SetText(2, 0, "Name");
    SpreadView v(&g);
    v.resize(400, 300);
    v.show();
    // Header double click: row 0 of the column.
    int dblCol = -1, dblRow = -1;
    QObject::connect(&g, &SpreadGrid::DblClick, [&](int c, int r) {
        dblCol = c;
        dblRow = r;
    });
    // Raises the header's own signal instead of simulating the mouse. Section 1 is column 2, and
    // row 0 tells handlers that the heading was hit.
    emit v.horizontalHeader()->sectionDoubleClicked(1);
    EXPECT_EQ(dblCol, 2);
    EXPECT_EQ(dblRow, 0);
    // The user widens a column: the model keeps the width and tells which column.
    int widened = 0;
    QObject::connect(&g, &SpreadGrid::ColWidthChange, [&](int c, int) { widened = c; });
    v.horizontalHeader()->resizeSection(2, 90);
    EXPECT_EQ(widened, 3);
    // The view measures in pixels and the grid in twips, so the 90 pixels are multiplied on their
    // way into the grid.
    EXPECT_EQ(g.ColWidth(3), 90 * TwipsPerPixel);
    // A block selected in the view is the model's block; one cell is none.
    v.selectionModel()->select(QItemSelection(v.Model()->index(1, 1), v.Model()->index(3, 2)),
                               QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(g.IsBlockSelected());
    EXPECT_EQ(g.SelBlockCol(), 2);
    EXPECT_EQ(g.SelBlockRow(), 2);
    EXPECT_EQ(g.SelBlockCol2(), 3);
    EXPECT_EQ(g.SelBlockRow2(), 4);
    v.selectionModel()->select(v.Model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(g.IsBlockSelected());
    // The model scrolls the view; the view's scrolling is reported back.
    g.SetTopRow(50);
    // rowAt takes a pixel position, so 0 asks for the row at the top edge: grid row 50 is model
    // row 49.
    EXPECT_EQ(v.rowAt(0), 49);
    int newTop = 0;
    // Connected after SetTopRow, so newTop can only come from the scroll bar. Its value 0 is
    // reported as row 1, counted from 1 like the grid's rows.
    QObject::connect(&g, &SpreadGrid::TopLeftChange, [&](int, int, int, int top) { newTop = top; });
    v.verticalScrollBar()->setValue(0);
    EXPECT_EQ(newTop, 1);
    EXPECT_EQ(g.TopRow(), 1);
    // A cell's own font name, size and bold.
    g.SetCol(1);
    g.SetRow(1);
    g.SetFontName("Courier");
    g.SetFontSize(14);
    g.SetFontBold(true);
    const QFont f = v.Model()->index(0, 0).data(Qt::FontRole).value<QFont>();
    EXPECT_EQ(f.family(), "Courier");
    EXPECT_EQ(f.pointSizeF(), 14);
    EXPECT_TRUE(f.bold());
    // Hiding the model hides the view.
    g.SetVisible(false);
    EXPECT_FALSE(v.isVisible());
}

// A width the user drags stays in the grid (windows save their widths from there); a width
// the grid gives the view is never read back, so 1000 twips shown as 66 pixels stays 1000.
TEST(FlexView, AColumnTheUserSizesKeepsItsWidthAndGivenWidthsDoNotDrift) {
    FlexGrid g;
    g.SetRows(3);
    g.SetCols(3);
    // 1000 is not a whole number of pixels, so a width read back from the view would come out
    // different; that is how a drift would show.
    g.SetColWidth(1, 1000);
    g.SetColWidth(2, 1000);
    FlexView v(&g);
    v.resize(400, 200);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    EXPECT_EQ(g.ColWidth(1), 1000);
    QHeaderView* header = v.horizontalHeader();
    // The fixed columns have no section in this header, so the grid's column number is lowered by
    // their count.
    const int section = 1 - g.FixedCols();
    const int before = header->sectionSize(section);
    // The last pixel inside the section, where the header takes a press as the start of a resize.
    // With the section at 0 and 66 pixels wide this is 65, and the drag ends at 95.
    const int edge = header->sectionViewportPosition(section) + before - 1;
    const int y = header->height() / 2;
    hands::Drag(header->viewport(), QPoint(edge, y), QPoint(edge + 30, y));
    EXPECT_EQ(header->sectionSize(section), before + 30);
    // After a drag the pixels are what counts: 66 + 30 gives 96 times TwipsPerPixel, and nothing
    // of the former 1000 twips remains.
    EXPECT_EQ(g.ColWidth(1), (before + 30) * TwipsPerPixel);
    EXPECT_EQ(g.ColWidth(2), 1000) << "the column left alone keeps its width";
}

// A key a handler swallows stops there: swallowed at KeyDown it raises no KeyPress, swallowed
// at KeyPress it opens no editor; a key left alone reaches the view and opens the editor.
template <class Grid, class View>
void ExpectSwallowedKeysStop(Grid& g, View& v) {
    v.resize(400, 300);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    v.setCurrentIndex(v.model()->index(0, 0));
    v.setFocus();
    QString pressed;
    // KeyDown carries the key's code, which is the capital 'Q' even though a small 'q' is typed;
    // KeyPress below carries the character itself. Setting either to 0 swallows the key.
    QObject::connect(&g, &Grid::KeyDown, [](int& key, int) {
        if (key == 'Q') key = 0;
    });
    QObject::connect(&g, &Grid::KeyPress, [&](int& ascii) {
        // Recorded before the key is swallowed, so 'w' appears in the text although it never opens
        // an editor.
        pressed += QChar(ascii);
        if (ascii == 'w') ascii = 0;
    });
    // The expected text adds up over the cases, hence "we" for the last. That case has to stay
    // last: it opens an editor, which would then receive the keys that follow.
    struct Case {
        char key;
        const char* pressed;
        bool editing;
    } cases[] = {{'q', "", false}, {'w', "w", false}, {'e', "we", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QTest::keyClick(&v, c.key);
        EXPECT_EQ(pressed, QString(c.pressed));
        // The word template is needed because the type of v depends on a template parameter;
        // without it the angle bracket would be read as a comparison.
        EXPECT_EQ(v.template findChild<QLineEdit*>() != nullptr, c.editing);
    }
}

TEST(SpreadView, KeysSwallowedByHandlersStopThere) {
    SpreadGrid g;
    g.SetMaxRows(3);
    g.SetMaxCols(3);
    SpreadView v(&g);
    ExpectSwallowedKeysStop(g, v);
}

TEST(FlexView, KeysSwallowedByHandlersStopThere) {
    FlexGrid g;
    g.SetRows(3);
    g.SetCols(3);
    // The last case expects an editor to open, so the grid is made editable; the sheet in the test
    // above needs no such switch.
    g.SetEditable(true);
    FlexView v(&g);
    ExpectSwallowedKeysStop(g, v);
}

TEST(SpreadView, AColumnOrRowTheUserSizesKeepsItsSizeAndTellsTheWindow) {
    SpreadGrid g;
    g.SetMaxCols(4);
    g.SetMaxRows(4);
    SpreadView v(&g);
    v.resize(400, 300);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    QStringList told;
    // Both signals name a range, first to last. One resized section gives the same number twice,
    // so section 1 is told as "columns 2-2".
    QObject::connect(&g, &SpreadGrid::ColWidthChange,
                     [&](int c1, int c2) { told << QString("columns %1-%2").arg(c1).arg(c2); });
    QObject::connect(&g, &SpreadGrid::RowHeightChange,
                     [&](int r1, int r2) { told << QString("rows %1-%2").arg(r1).arg(r2); });
    v.horizontalHeader()->resizeSection(1, 90);
    v.verticalHeader()->resizeSection(2, 40);
    EXPECT_EQ(g.ColWidth(2), 90 * TwipsPerPixel);
    EXPECT_EQ(g.RowHeight(3), 40 * TwipsPerPixel);
    EXPECT_EQ(told, (QStringList{"columns 2-2", "rows 3-3"}));
    EXPECT_TRUE(g.ReDraw()) << "painting is on again after the view's change";
    // A size the grid gives the view is not reported back as the user's.
    told.clear();
    g.SetColWidth(3, 1500);
    // The division drops any part of a pixel, as the view can only show whole ones.
    EXPECT_EQ(v.columnWidth(2), 1500 / TwipsPerPixel);
    EXPECT_TRUE(told.isEmpty());
}

namespace {
// A sheet of two-decimal amounts in column 2, row 1 holding 10.00.
void AmountSheet(SpreadGrid& g) {
    g.SetMaxRows(3);
    g.SetMaxCols(3);
    g.SetCol(2);
    g.SetCol2(2);
    g.SetRow(-1);
    g.SetRow2(-1);
    g.SetBlockMode(true);
    g.SetCellType(CellTypeFloat);
    // Set while block mode is still on, so the two decimals hold for the whole column and not for
    // one cell.
    g.SetTypeFloatDecimalPlaces(2);
    g.SetBlockMode(false);
    g.SetText(2, 1, "10.00");
}
} // namespace

// A number the cell refuses is told once and stays in its editor as typed, the cell keeping
// what it held, whichever way the edit ends; Esc then leaves the cell as it was.
TEST(SpreadView, ANumberTheCellRefusesIsToldAndStaysAsTyped) {
    SpreadGrid g;
    AmountSheet(g);
    SpreadView v(&g);
    v.resize(400, 300);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    QStringList told;
    // The function installed here outlives this view and writes to told, a local of this test, so
    // it is taken out again at the end.
    SetEditRefusalTeller([&](const QString& message) { told << message; });
    // Three ways an edit can end. For the last, StopEditing must answer false, which lets a window
    // stop what it was about to do with the refused number.
    const struct {
        const char* how;
        std::function<void()> end;
    } ends[] = {
        {"Enter", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"another cell", [&] { v.setCurrentIndex(v.model()->index(2, 0)); }},
        {"the window's take", [&] { EXPECT_FALSE(v.StopEditing()); }},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.how);
        told.clear();
        v.setCurrentIndex(v.model()->index(0, 1));
        v.setFocus();
        // The focus is asked for again at each key: the first goes to the view and opens the
        // editor, which then has the focus and gets the rest.
        for (char k : std::string("10.0025"))
            QTest::keyClick(QApplication::focusWidget(), k);
        e.end();
        QCoreApplication::processEvents();
        // Exactly one message, even where ending the edit also moves the focus or the current cell
        // and the number could be checked again.
        EXPECT_EQ(told.size(), 1) << told.join("|").toStdString();
        EXPECT_TRUE(told.value(0).contains("Not taken: 10.0025")) << told.value(0).toStdString();
        EXPECT_TRUE(told.value(0).contains("no more than 2 decimals")) << told.value(0).toStdString();
        QLineEdit* editor = OpenEditor(v);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), "10.0025");
        // For the move to another cell this means the view came back to the refused one, keeping
        // the open editor and the current cell together.
        EXPECT_EQ(v.currentIndex(), v.model()->index(0, 1));
        EXPECT_EQ(g.CellText(2, 1), "10.00");
        // Esc closes the editor left open by the refusal, so the next case can start its edit from
        // a settled cell.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(v.IsEditing());
        EXPECT_EQ(g.CellText(2, 1), "10.00");
    }
    // Decimals past those shown are taken when they are zeros; the cell's own limits still hold.
    const struct {
        const char* typed;
        const char* shown;
        bool refused;
    } typed[] = {{"25", "25.00", false}, {"7.5000", "7.50", false}, {"3.456", "10.00", true}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.typed);
        told.clear();
        // Puts the known amount back each time, so that a refusal can be told from the value an
        // earlier case left.
        g.SetText(2, 1, "10.00");
        // Goes straight to the grid with no editor, so the rule about decimals is shown to be the
        // cell's own and not just the editor's.
        EXPECT_EQ(g.UserEdit(2, 1, t.typed), !t.refused);
        EXPECT_EQ(g.CellText(2, 1), t.shown);
    }
    SetEditRefusalTeller(nullptr);
}
