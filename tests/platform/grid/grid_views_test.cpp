#include "platform/grid/grid_views.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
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
    QObject::connect(&g, &SpreadGrid::Change, [&](int c, int r) {
        EXPECT_EQ(c, 2);
        EXPECT_EQ(r, 1);
        ++changes;
    });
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
    EXPECT_GE(leaves, 1);
}

TEST(SpreadView, LeaveCellCancelKeepsTheActiveCell) {
    SpreadGrid g;
    g.SetMaxRows(5);
    g.SetMaxCols(3);
    SpreadView v(&g);
    v.show();
    v.setCurrentIndex(v.model()->index(0, 0));
    QObject::connect(&g, &SpreadGrid::LeaveCell, [](int, int, int, int, bool& cancel) { cancel = true; });
    v.setCurrentIndex(v.model()->index(3, 2));
    EXPECT_EQ(g.ActiveRow(), 1);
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
    EXPECT_FALSE(v.model()->setData(v.model()->index(0, 1), "x", Qt::EditRole));
}

TEST(SpreadView, HiddenColumnsAndHeaders) {
    SpreadGrid g;
    g.SetMaxRows(3);
    g.SetMaxCols(3);
    g.SetText(2, 0, "Date");
    g.SetColHiddenAt(3, true);
    SpreadView v(&g);
    EXPECT_TRUE(v.isColumnHidden(2));
    EXPECT_EQ(v.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Date");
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
    g.SetColFormat(2, "#,##0.00");
    FlexView v(&g);
    v.show();
    auto* m = v.model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Head");
    EXPECT_EQ(m->data(m->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(g.CellChecked(1, 1), flexChecked);
    int after = 0;
    QObject::connect(&g, &FlexGrid::AfterEdit, [&](int, int) { ++after; });
    EXPECT_TRUE(m->setData(m->index(1, 1), "1234", Qt::EditRole));
    EXPECT_EQ(g.TextMatrix(2, 2), "1234");
    EXPECT_EQ(m->data(m->index(1, 1), Qt::DisplayRole).toString(), "1,234.00");
    EXPECT_EQ(after, 1);
}
