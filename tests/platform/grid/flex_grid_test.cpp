/*
 * Drives a grid object through its public calls and compares the cells, states and files that come
 * out. Cells are addressed by row and then column, and row 0 is a fixed heading that sorting,
 * number formats and user edits leave alone. Stored text stays apart from what is displayed, and
 * user actions pass through signals whose handlers can cancel them. Saved grids are loaded into a
 * second grid, so nothing can survive merely by staying in memory.
 */
#include "platform/grid/flex_grid.h"
#include "support/planted_link.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vb;

namespace {
// Row and column counts are set before the cells are filled from the nested lists. The caller owns
// the grid returned.
FlexGrid* Make(int rows, int cols, std::initializer_list<std::initializer_list<const char*>> cells) {
    auto* g = new FlexGrid;
    g->SetRows(rows);
    g->SetCols(cols);
    int r = 0;
    for (auto& row : cells) {
        int c = 0;
        for (auto* t : row)
            g->SetTextMatrix(r, c++, t);
        ++r;
    }
    return g;
}
} // namespace

TEST(FlexGrid, CountsAndTextsAndFormats) {
    std::unique_ptr<FlexGrid> g(Make(3, 2, {{"Name", "Amount"}, {"a", "1234.5"}, {"b", "x"}}));
    g->SetFixedCols(0);
    EXPECT_EQ(g->TextMatrix(1, 1), "1234.5");
    // A format changes only what is displayed: the cell still holds "1234.5", which is also what
    // its numeric value is read from. Text that is no number is shown as it stands.
    g->SetColFormat(1, "#,##0.00");
    EXPECT_EQ(g->DisplayText(1, 1), "1,234.50");
    EXPECT_EQ(g->DisplayText(2, 1), "x");
    EXPECT_EQ(g->DisplayText(0, 1), "Amount"); // fixed rows are not formatted
    EXPECT_EQ(g->ValueMatrix(1, 1), 1234.5);
    // Reading outside the grid gives an empty text, not an error.
    EXPECT_EQ(g->TextMatrix(9, 9), "");
    g->SetRows(2);
    EXPECT_EQ(g->Rows(), 2);
}

TEST(FlexGrid, NumberFormats) {
    // "#" leaves out a zero that carries nothing and "0" keeps it, so 0 becomes ".00" in one
    // format and "0.00" in the other. The double nearest to 2.005 lies slightly below it, hence
    // "2.00".
    struct C {
        double v;
        const char* fmt;
        const char* out;
    } cases[] = {{0, "#,###.00", ".00"},  {1234.5, "#,###.00", "1,234.50"},  {-0.5, "#,###.00", "-.50"},
                 {0, "#,##0.00", "0.00"}, {12.3, "#,##0.#########", "12.3"}, {1234567, "0", "1234567"},
                 {2.005, "0.00", "2.00"}};
    for (auto& c : cases)
        EXPECT_EQ(FormatFlexNumber(c.v, c.fmt), c.out) << c.fmt << " " << c.v;
}

TEST(FlexGrid, SelectionAndClip) {
    std::unique_ptr<FlexGrid> g(Make(3, 3, {{"h1", "h2", "h3"}, {"a", "b", "c"}, {"d", "e", "f"}}));
    g->Select(1, 1, 2, 2);
    // Tabs part the cells and a line break parts the rows, with none after the last row.
    EXPECT_EQ(g->Clip(), "b\tc\r\ne\tf");
    // The text is laid out from the selection's top left cell: x at (1,1), y at (1,2), z at (2,1).
    // Its second row is one cell short, which is accepted.
    g->SetClip("x\ty\r\nz");
    EXPECT_EQ(g->TextMatrix(1, 2), "y");
    EXPECT_EQ(g->TextMatrix(2, 1), "z");
}

TEST(FlexGrid, SortOrdersAndStableTies) {
    std::unique_ptr<FlexGrid> g(
        Make(6, 2, {{"k", "id"}, {"10", "a"}, {"9", "b"}, {"10", "c"}, {"apple", "d"}, {"Apple", "e"}}));
    g->SetFixedCols(0);
    // The current column and the end of the column selection are both 0, which makes column 0 the
    // only sort key.
    g->SetRow(1);
    g->SetCol(0);
    g->SetColSel(0);
    g->Sort(flexSortNumericAscending);
    QStringList ids;
    for (int r = 1; r < 6; ++r)
        ids << g->TextMatrix(r, 1);
    // Non-numbers read 0 in a numeric sort; ties keep their order.
    EXPECT_EQ(ids, QStringList({"d", "e", "b", "a", "c"}));
    g->SetRow(1);
    // The rows now read apple, Apple, 9, 10, 10. Compared as text "9" is greater than "10" and
    // letters are greater than digits, so descending order leaves them as they are, ties included.
    g->Sort(flexSortStringNoCaseDescending);
    ids.clear();
    for (int r = 1; r < 6; ++r)
        ids << g->TextMatrix(r, 1);
    EXPECT_EQ(ids, QStringList({"d", "e", "b", "a", "c"}));
    EXPECT_EQ(g->TextMatrix(0, 0), "k"); // the fixed row never moves
}

// The state a cell holds decides its cycle: the three-way values go unchecked, checked, grayed and
// round again, while a plain checked cell flips between two. A cell never given a state has no
// checkbox.
TEST(FlexGrid, CheckStatesThreeWay) {
    FlexGrid g;
    g.SetCellChecked(1, 1, flexTSUnchecked);
    g.ToggleChecked(1, 1);
    EXPECT_EQ(g.CellChecked(1, 1), flexTSChecked);
    g.ToggleChecked(1, 1);
    EXPECT_EQ(g.CellChecked(1, 1), flexTSGrayed);
    g.ToggleChecked(1, 1);
    EXPECT_EQ(g.CellChecked(1, 1), flexTSUnchecked);
    g.SetCellChecked(1, 0, flexChecked);
    g.ToggleChecked(1, 0);
    EXPECT_EQ(g.CellChecked(1, 0), flexUnchecked);
    EXPECT_EQ(g.CellChecked(0, 0), flexNoCheckbox);
}

TEST(FlexGrid, SubtotalsAndOutline) {
    std::unique_ptr<FlexGrid> g(Make(5, 2, {{"Sym", "Amt"}, {"A", "1"}, {"A", "2"}, {"B", "5"}, {"C", "x"}}));
    g->SetFixedCols(0);
    // A total row goes in below each run of equal symbols: the A rows 1 and 2 get row 3, B in row
    // 4 gets row 5, C in row 6 gets row 7. That makes 5 + 3 = 8 rows. The "x" of C adds nothing to
    // its sum.
    g->Subtotal(flexSTSum, 0, 1, "#,##0.00", QColor(), QColor(), true, "Total %s");
    ASSERT_EQ(g->Rows(), 8);
    EXPECT_TRUE(g->IsSubtotal(3));
    EXPECT_EQ(g->TextMatrix(3, 0), "Total A");
    EXPECT_EQ(g->TextMatrix(3, 1), "3.00");
    EXPECT_EQ(g->TextMatrix(5, 1), "5.00");
    EXPECT_EQ(g->TextMatrix(7, 1), "0.00");
    EXPECT_TRUE(g->CellFontBold(3, 1));
    // Level 1 hides the detail rows and keeps the totals; -1 shows everything again.
    g->Outline(1);
    EXPECT_TRUE(g->RowHidden(1));
    EXPECT_FALSE(g->RowHidden(3));
    g->Outline(-1);
    EXPECT_FALSE(g->RowHidden(1));
    // Collapsing a total hides the rows above it that it sums, and leaves the next group open.
    g->SetIsCollapsed(3, true);
    EXPECT_TRUE(g->RowHidden(1) && g->RowHidden(2));
    EXPECT_FALSE(g->RowHidden(4));
    g->Subtotal(flexSTClear);
    EXPECT_EQ(g->Rows(), 5);
}

TEST(FlexGrid, SaveLoadRoundTripWithOddCharacters) {
    QTemporaryDir dir;
    // Each text holds something a file format could trip over: a separator, a quote, a line break,
    // letters beyond ASCII, or nothing at all.
    const QString odd[] = {"comma, here", "quote \" inside", "tab\tin", "line\r\nbreak", "ünï €", ""};
    for (int type : {flexFileCommaText, flexFileTabText, flexFileAll}) {
        SCOPED_TRACE(type);
        FlexGrid g;
        g.SetRows(3);
        g.SetCols(6);
        for (int c = 0; c < 6; ++c)
            g.SetTextMatrix(1, c, odd[c]);
        g.SetTextMatrix(2, 5, "end");
        g.SetColWidth(2, 777);
        g.SetCellChecked(2, 1, flexTSGrayed);
        g.SetRowData(2, "rd");
        QString path = dir.filePath(QString("g%1").arg(type));
        ASSERT_TRUE(g.SaveGrid(path, type, true)) << g.LastError().toStdString();
        FlexGrid h;
        ASSERT_TRUE(h.LoadGrid(path, type, true)) << h.LastError().toStdString();
        // A line break inside a cell that was taken for the end of a row would show here as an
        // extra row.
        EXPECT_EQ(h.Rows(), 3);
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(h.TextMatrix(1, c), odd[c]);
        EXPECT_EQ(h.TextMatrix(2, 5), "end");
        // Width, check state and row data are expected back only from the full format; the two
        // text formats are held to the texts alone.
        if (type == flexFileAll) {
            EXPECT_EQ(h.ColWidth(2), 777);
            EXPECT_EQ(h.CellChecked(2, 1), flexTSGrayed);
            EXPECT_EQ(h.RowData(2).toString(), "rd");
        }
    }
}

TEST(FlexGrid, LoadRejectsForeignFile) {
    QTemporaryDir dir;
    QFile f(dir.filePath("x"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a grid");
    // Closing puts the bytes on disk before the grid opens the file by name.
    f.close();
    FlexGrid g;
    g.SetTextMatrix(1, 1, "kept");
    EXPECT_FALSE(g.LoadGrid(f.fileName(), flexFileAll));
    EXPECT_FALSE(g.LastError().isEmpty());
    // A refused load leaves the cells the grid already had.
    EXPECT_EQ(g.TextMatrix(1, 1), "kept");
}

TEST(FlexGrid, ItemsFindAndMoveWithCancel) {
    FlexGrid g;
    g.SetCols(2);
    g.SetRows(1);
    g.AddItem("x\t1");
    g.AddItem("Y\t2");
    // An item with an index is inserted there and the others are appended, so the rows below the
    // heading are now z, x, Y.
    g.AddItem("z\t3", 1);
    EXPECT_EQ(g.TextMatrix(1, 0), "z");
    EXPECT_EQ(g.FindRow("y", -1, 0), 3);
    // The fourth argument asks for matching case, which "y" fails against "Y"; the answer for no
    // match is -1.
    EXPECT_EQ(g.FindRow("y", -1, 0, true), -1);
    EXPECT_EQ(g.FindRow("Y", 1, 0, true, false), 3);
    bool cancel = true;
    QObject::connect(&g, &FlexGrid::BeforeMoveRow, [&](int, int&, bool& c) { c = cancel; });
    int after = 0;
    QObject::connect(&g, &FlexGrid::AfterMoveRow, [&](int, int&) { ++after; });
    EXPECT_FALSE(g.MoveRow(1, 3));
    cancel = false;
    // Row 1 ends up at index 3, giving x, Y, z. The count of 1 below shows that the cancelled move
    // sent no AfterMoveRow.
    EXPECT_TRUE(g.MoveRow(1, 3));
    EXPECT_EQ(g.TextMatrix(3, 0), "z");
    EXPECT_EQ(after, 1);
    g.RemoveItem(3);
    EXPECT_EQ(g.Rows(), 3);
}

TEST(FlexGrid, EditEventsWithCancel) {
    FlexGrid g;
    g.SetRows(3);
    g.SetCols(3);
    EXPECT_FALSE(g.UserEdit(1, 1, "a")); // not editable
    g.SetEditable(true);
    bool cancelBefore = true, cancelValidate = false;
    int after = 0, changed = 0;
    QObject::connect(&g, &FlexGrid::BeforeEdit, [&](int, int, bool& c) { c = cancelBefore; });
    QObject::connect(&g, &FlexGrid::ValidateEdit, [&](int, int, bool& c) { c = cancelValidate; });
    QObject::connect(&g, &FlexGrid::AfterEdit, [&](int, int) { ++after; });
    QObject::connect(&g, &FlexGrid::CellChanged, [&](int, int) { ++changed; });
    // Either handler can stop an edit: BeforeEdit here, ValidateEdit in the next attempt. Both
    // counts are still 1 after the accepted edit, so the refused ones reported nothing.
    EXPECT_FALSE(g.UserEdit(1, 1, "a"));
    cancelBefore = false;
    cancelValidate = true;
    EXPECT_FALSE(g.UserEdit(1, 1, "a"));
    EXPECT_EQ(g.TextMatrix(1, 1), "");
    cancelValidate = false;
    EXPECT_TRUE(g.UserEdit(1, 1, "a"));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(g.UserEdit(0, 1, "hdr")); // fixed cells take no edit
    bool cancelMove = true;
    QObject::connect(&g, &FlexGrid::BeforeRowColChange, [&](int, int, int, int, bool& c) { c = cancelMove; });
    EXPECT_FALSE(g.MoveCurrentCell(2, 2));
    cancelMove = false;
    EXPECT_TRUE(g.MoveCurrentCell(2, 2));
    EXPECT_EQ(g.Row(), 2);
}

TEST(FlexGrid, BordersOnSelectionWithRepeatFill) {
    FlexGrid g;
    g.SetRows(3);
    g.SetCols(4);
    g.SetFillStyle(flexFillRepeat);
    g.Select(1, 1, 1, 3);
    // With the repeat fill style the border goes to the whole selection, columns 1 to 3 of row 1.
    // The 1 sets the bottom edge; -1 leaves an edge as it was, so the top stays 0.
    g.CellBorder(Qt::black, -1, -1, -1, 1, -1, -1);
    EXPECT_EQ(g.CellBorders(1, 1).bottom, 1);
    EXPECT_EQ(g.CellBorders(1, 3).bottom, 1);
    EXPECT_EQ(g.CellBorders(1, 0).bottom, 0);
    EXPECT_EQ(g.CellBorders(1, 2).top, 0);
}

TEST(FlexGrid, AutoSizeUsesMeasuredWidth) {
    FlexGrid g;
    g.SetRows(3);
    g.SetCols(2);
    g.SetTextMatrix(1, 1, "abc");
    g.SetTextMatrix(2, 1, "abcdef");
    // A fixed 100 per character replaces real font measuring and makes the result exact: the
    // longest text has 6 characters, hence 600 with no margin added.
    g.measureText = [](const QString& t, bool) { return int(t.size()) * 100; };
    g.AutoSize(1);
    EXPECT_EQ(g.ColWidth(1), 600);
}

// A grid saved or loaded under a name another member linked to the user's private file, in the
// household's folder: the save is refused naming the link and leaves the file as it was; the load
// reads nothing of it. Under its own name in the same folder the grid saves and loads.
TEST(FlexGrid, NoSaveOrLoadGoesThroughALinkInASharedFolder) {
    const testsupport::PlantedLink planted("private,rows\r\n");
    for (int type : {flexFileCommaText, flexFileAll}) {
        SCOPED_TRACE(type);
        const QString link = planted.Plant(QString("grid%1.txt").arg(type));
        FlexGrid g;
        g.SetRows(2);
        g.SetCols(2);
        g.SetTextMatrix(1, 1, "saved");
        EXPECT_FALSE(g.SaveGrid(link, type, true));
        EXPECT_TRUE(g.LastError().contains("is a symbolic link")) << g.LastError().toStdString();
        EXPECT_TRUE(planted.Untouched(link));
        FlexGrid h;
        // Loaded as comma text whichever format was saved, since the private file is valid in that
        // form: had the link been followed, "private" would stand in the first cell.
        EXPECT_FALSE(h.LoadGrid(link, flexFileCommaText, true));
        EXPECT_NE(h.TextMatrix(0, 0), "private");

        const QString own = planted.shared + QString("/own%1.txt").arg(type);
        ASSERT_TRUE(g.SaveGrid(own, type, true)) << g.LastError().toStdString();
        // The same grid that was just refused a load must still take a good one.
        ASSERT_TRUE(h.LoadGrid(own, type, true)) << h.LastError().toStdString();
        EXPECT_EQ(h.TextMatrix(1, 1), "saved");
    }
}
