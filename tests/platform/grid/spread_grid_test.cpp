#include "platform/grid/spread_grid.h"

#include <gtest/gtest.h>

using namespace vb;

namespace {

struct TypeCase {
    const char* name;
    int type;
    QString input;
    bool accepted;
    QString text;
    QString value;
};

void SetColumn(SpreadGrid& g, int col, int type) {
    g.SetRow(-1);
    g.SetCol(col);
    g.SetCol2(col);
    g.SetBlockMode(true);
    g.SetCellType(type);
    g.SetBlockMode(false);
}

} // namespace

TEST(SpreadGrid, TextAndValueByCellType) {
    const TypeCase cases[] = {
        {"edit", CellTypeEdit, "abc", true, "abc", "abc"},
        {"float", CellTypeFloat, "1234.5", true, "1234.50", "1234.50"},
        {"float with commas", CellTypeFloat, "1,234.5", true, "1234.50", "1234.50"},
        {"float word", CellTypeFloat, "abc", false, "", ""},
        {"integer", CellTypeInteger, "42", true, "42", "42"},
        {"integer fraction", CellTypeInteger, "4.5", false, "", ""},
        {"date slashes", CellTypeDate, "1/31/2005", true, "01/31/2005", "20050131"},
        {"date mmddyy", CellTypeDate, "013105", true, "01/31/2005", "20050131"},
        {"date invalid", CellTypeDate, "02/30/2005", false, "", ""},
        {"check", CellTypeCheckBox, "1", true, "1", "1"},
        {"check word", CellTypeCheckBox, "maybe", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadGrid g;
        SetColumn(g, 2, c.type);
        g.SetCol(2);
        g.SetRow(3);
        EXPECT_EQ(g.SetText(c.input), c.accepted);
        EXPECT_EQ(g.Text(), c.text);
        EXPECT_EQ(g.Value(), c.value);
    }
}

TEST(SpreadGrid, FloatSeparatorAndDecimalsAffectTextOnly) {
    SpreadGrid g;
    SetColumn(g, 1, CellTypeFloat);
    g.SetRow(-1);
    g.SetCol(1);
    g.SetCol2(1);
    g.SetBlockMode(true);
    g.SetTypeFloatSeparator(true);
    g.SetTypeFloatDecimalPlaces(3);
    g.SetBlockMode(false);
    g.SetText(1, 1, "-1234567.5");
    EXPECT_EQ(g.CellText(1, 1), "-1,234,567.500");
    EXPECT_EQ(g.CellValue(1, 1), "-1234567.500");
}

TEST(SpreadGrid, DateValueIsYyyymmdd) {
    SpreadGrid g;
    SetColumn(g, 3, CellTypeDate);
    g.SetCol(3);
    g.SetRow(1);
    EXPECT_TRUE(g.SetValue("20240229"));
    EXPECT_EQ(g.Text(), "02/29/2024");
}

TEST(SpreadGrid, ComboListAndCurSel) {
    SpreadGrid g;
    SetColumn(g, 1, CellTypeComboBox);
    g.SetRow(-1);
    g.SetCol(1);
    g.SetCol2(1);
    g.SetBlockMode(true);
    g.SetTypeComboBoxList("Yes\tNo\tMaybe");
    g.SetBlockMode(false);
    g.SetCol(1);
    g.SetRow(2);
    EXPECT_EQ(g.TypeComboBoxCount(), 3);
    g.SetTypeComboBoxIndex(2);
    EXPECT_EQ(g.TypeComboBoxString(), "Maybe");
    g.SetTypeComboBoxCurSel(1);
    EXPECT_EQ(g.Text(), "No");
    EXPECT_EQ(g.TypeComboBoxCurSel(), 1);
    EXPECT_EQ(g.Value(), "1");
}

TEST(SpreadGrid, StylesInheritAndLaterColumnSettingOverridesCells) {
    SpreadGrid g;
    g.SetMaxCols(5);
    g.SetMaxRows(10);
    g.SetCol(2);
    g.SetRow(4);
    g.SetFontBold(true);
    EXPECT_TRUE(g.Info(2, 4).fontBold);
    EXPECT_FALSE(g.Info(2, 5).fontBold);
    // A whole row through -1 in Col.
    g.SetCol(-1);
    g.SetRow(6);
    g.SetLock(true);
    for (int c = 1; c <= 5; ++c)
        EXPECT_TRUE(g.IsCellLocked(c, 6));
    EXPECT_FALSE(g.IsCellLocked(1, 5));
    // A later column setting wins over the earlier cell setting.
    g.SetRow(-1);
    g.SetCol(2);
    g.SetCol2(2);
    g.SetBlockMode(true);
    g.SetFontBold(false);
    g.SetBlockMode(false);
    EXPECT_FALSE(g.Info(2, 4).fontBold);
    // Whole sheet.
    g.SetRow(-1);
    g.SetCol(-1);
    g.SetBlockMode(true);
    g.SetLock(false);
    g.SetBlockMode(false);
    EXPECT_FALSE(g.IsCellLocked(3, 6));
}

TEST(SpreadGrid, HiddenRowsColsAndTwips) {
    SpreadGrid g;
    g.SetMaxCols(4);
    g.SetColWidth(2, 1500);
    g.SetColHiddenAt(3, true);
    g.SetRowHiddenAt(2, true);
    EXPECT_EQ(g.ColWidth(2), 1500);
    EXPECT_EQ(g.ColWidth(1) % TwipsPerPixel, 0);
    int x, y, w, h;
    ASSERT_TRUE(g.GetCellPos(4, 3, x, y, w, h));
    EXPECT_EQ(x, g.ColWidth(0) + g.ColWidth(1) + 1500); // hidden column 3 takes no room
    EXPECT_EQ(y, g.RowHeight(0) + g.RowHeight(1));      // hidden row 2 takes no room
    EXPECT_FALSE(g.GetCellPos(5, 0, x, y, w, h));
}

TEST(SpreadGrid, DataRowCountAndRedrawSwitch) {
    SpreadGrid g;
    EXPECT_EQ(g.DataRowCnt(), 0);
    g.SetText(2, 7, "x");
    g.SetText(1, 3, "y");
    EXPECT_EQ(g.DataRowCnt(), 7);
    int layouts = 0, cells = 0;
    QObject::connect(&g, &SpreadGrid::LayoutChanged, [&] { ++layouts; });
    QObject::connect(&g, &SpreadGrid::CellsChanged, [&] { ++cells; });
    g.SetReDraw(false);
    g.SetText(1, 1, "a");
    g.SetMaxRows(1000);
    EXPECT_EQ(cells + layouts, 0);
    g.SetReDraw(true);
    EXPECT_EQ(layouts, 1);
}

TEST(SpreadGrid, SortByTwoKeysIsStableAndKeepsRowState) {
    SpreadGrid g;
    g.SetMaxCols(3);
    g.SetMaxRows(20);
    SetColumn(g, 2, CellTypeFloat);
    const char* rows[][3] = {
        {"b", "10", "r1"}, {"a", "5", "r2"}, {"b", "2", "r3"}, {"a", "5", "r4"}, {"B", "10", "r5"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            g.SetText(c + 1, r + 1, rows[r][c]);
    g.SetRowHiddenAt(3, true); // r3 stays hidden wherever it goes
    g.SetRowData(3, 33);
    g.SetSortKey(1, 1);
    g.SetSortKeyOrder(1, SortOrderAscending);
    g.SetSortKey(2, 2);
    g.SetSortKeyOrder(2, SortOrderDescending);
    g.SetRow(-1);
    g.SetCol(-1);
    g.SetAction(SS_ACTION_SORT);
    QStringList order;
    for (int r = 1; r <= 5; ++r)
        order << g.CellText(3, r);
    EXPECT_EQ(order, QStringList({"r2", "r4", "r1", "r5", "r3"}));
    EXPECT_TRUE(g.RowHiddenAt(5));
    EXPECT_EQ(g.RowData(5).toInt(), 33);
    EXPECT_EQ(g.DataRowCnt(), 5); // empty rows stay below
}

TEST(SpreadGrid, NumericSortIsNotTextual) {
    SpreadGrid g;
    SetColumn(g, 1, CellTypeFloat);
    for (auto [r, v] : {std::pair{1, "100"}, {2, "9"}, {3, "-5"}, {4, ""}})
        g.SetText(1, r, v);
    g.SetText(2, 4, "keeps row");
    g.SetSortKey(1, 1);
    g.SetSortKeyOrder(1, SortOrderAscending);
    g.SortRows(-1, -1);
    EXPECT_EQ(g.CellRaw(1, 1), "");
    EXPECT_EQ(g.CellRaw(1, 2), "-5");
    EXPECT_EQ(g.CellRaw(1, 4), "100");
}

TEST(SpreadGrid, FormulaCells) {
    EXPECT_EQ(EvaluateFormula("=2*3"), 6.0);
    EXPECT_EQ(EvaluateFormula("= (1+2) / 4"), 0.75);
    EXPECT_FALSE(EvaluateFormula("=2*"));
    EXPECT_FALSE(EvaluateFormula("=1/0"));
    EXPECT_FALSE(EvaluateFormula("2*3"));
    SpreadGrid g;
    SetColumn(g, 1, CellTypeFloat);
    g.SetCol(1);
    g.SetRow(1);
    EXPECT_FALSE(g.SetText("=2*3")); // formulas need AllowUserFormulas
    g.SetAllowUserFormulas(true);
    EXPECT_TRUE(g.SetText("=2*3"));
    EXPECT_EQ(g.Text(), "=2*3");
    EXPECT_EQ(g.Value(), "6");
    EXPECT_EQ(g.Formula(), "=2*3");
}

TEST(SpreadGrid, SelectionActionsAndClipText) {
    SpreadGrid g;
    g.SetMaxCols(3);
    g.SetMaxRows(3);
    g.SetText(1, 1, "a");
    g.SetText(2, 1, "b");
    g.SetText(1, 2, "c");
    QString copied;
    g.onClipboardText = [&](const QString& t) { copied = t; };
    g.SetCol(1);
    g.SetRow(1);
    g.SetCol2(2);
    g.SetRow2(2);
    g.SetAction(SS_ACTION_SELECT_BLOCK);
    EXPECT_TRUE(g.IsBlockSelected());
    EXPECT_EQ(g.SelBlockCol2(), 2);
    g.SetAction(SS_ACTION_CLIPBOARD_COPY);
    EXPECT_EQ(copied, "a\tb\r\nc\t\r\n");
    g.SetAction(SS_ACTION_DESELECT_BLOCK);
    EXPECT_FALSE(g.IsBlockSelected());
    g.SetCol(3);
    g.SetRow(2);
    g.SetAction(SS_ACTION_ACTIVE_CELL);
    EXPECT_EQ(g.ActiveCol(), 3);
    EXPECT_EQ(g.ActiveRow(), 2);
}

TEST(SpreadGrid, InsertAndDeleteRowsKeepMaxRows) {
    SpreadGrid g;
    g.SetMaxRows(3);
    g.SetText(1, 1, "a");
    g.SetText(1, 2, "b");
    g.InsertRows(1, 1);
    EXPECT_EQ(g.CellText(1, 2), "a");
    EXPECT_EQ(g.MaxRows(), 3);
    g.DeleteRows(1, 2);
    EXPECT_EQ(g.CellText(1, 1), "b");
}

TEST(SpreadGrid, EventsWithCancel) {
    SpreadGrid g;
    int changes = 0;
    std::vector<int> modes;
    QObject::connect(&g, &SpreadGrid::Change, [&](int, int) { ++changes; });
    QObject::connect(&g, &SpreadGrid::EditMode, [&](int, int, int mode, bool) { modes.push_back(mode); });
    bool cancelNext = true;
    QObject::connect(&g, &SpreadGrid::LeaveCell,
                     [&](int, int, int, int, bool& cancel) { cancel = cancelNext; });
    EXPECT_FALSE(g.MoveActiveCell(2, 2));
    EXPECT_EQ(g.ActiveRow(), 1);
    cancelNext = false;
    EXPECT_TRUE(g.MoveActiveCell(2, 2));
    EXPECT_EQ(g.ActiveCol(), 2);
    EXPECT_TRUE(g.UserEdit(2, 2, "x"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(modes, (std::vector<int>{1, 0}));
    // Locked cells take no edit; static text neither.
    g.SetCol(2);
    g.SetRow(2);
    g.SetLock(true);
    EXPECT_FALSE(g.UserEdit(2, 2, "y"));
    g.SetCol(3);
    g.SetCellType(CellTypeStaticText);
    EXPECT_FALSE(g.UserEdit(3, 2, "y"));
    EXPECT_EQ(changes, 1);
    int key = 9;
    QObject::connect(&g, &SpreadGrid::KeyDown, [](int& k, int) { k = 0; });
    g.RaiseKeyDown(key, 0);
    EXPECT_EQ(key, 0);
}

TEST(SpreadGrid, FloatCellsReadTypedNumbers) {
    SpreadGrid g;
    g.SetMaxRows(2);
    g.SetMaxCols(1);
    g.SetCol(1);
    g.SetRow(1);
    g.SetCellType(CellTypeFloat);
    struct C {
        const char* typed;
        bool accepted;
        const char* value;
    } cases[] = {
        {"12.5", true, "12.5"}, {"+5", true, "5"},     {".5", true, "0.5"},
        {"5.", true, "5"},      {"1e3", true, "1000"}, {"-1,234.5", true, "-1234.5"},
        {" 12 ", true, "12"},   {"+-5", false, ""},    {"1e", false, ""},
        {"--5", false, ""},     {"abc", false, ""},    {"1e999", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        g.SetText(1, 1, QVariant(QString()));
        EXPECT_EQ(g.SetText(1, 1, QVariant(QString(c.typed))), c.accepted);
        EXPECT_EQ(g.CellRaw(1, 1), QString(c.value));
    }
}
