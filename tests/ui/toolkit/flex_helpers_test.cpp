/*
 * Exercises the grid helpers on small in-memory grids: hidden rows and columns, text and
 * spreadsheet output, selection and clipboard, sizing, totals, borders, cell moves, sort orders
 * and stored layouts. Many tests start from the grid that Fill builds, call one helper, then read
 * back the grid, a file in a temporary folder or the recorded message boxes. Clipboard and
 * settings go through process-wide hooks, which HookGuard redirects into its own members. Where a
 * helper is expected to raise a box, the answer is queued on a ScopedPrompter before the call.
 */
#include "shell/alerts.h"
#include "ui/toolkit/excel_export.h"
#include "ui/toolkit/flex_helpers.h"
#include "ui/toolkit/flex_cells.h"
#include "ui/toolkit/toolkit_hooks.h"

#include "support/planted_link.h"
#include "support/scripted.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace mv;
using vb::FlexGrid;

namespace {

// Keeps clipboard and settings in memory for the life of one test. The hooks are global and their
// lambdas capture this, so the destructor has to reset them; otherwise a later test would call
// into a destroyed guard.
struct HookGuard {
    QString clipboard;
    std::map<QString, QString> ini;
    HookGuard() {
        ResetToolkitHooks();
        Hooks().clipboardClear = [this] { clipboard.clear(); };
        Hooks().clipboardSetText = [this](const QString& t) { clipboard = t; };
        // Entries are stored under "section|key", so tests can seed or inspect them directly, as
        // in ini["Users|ColWidth1"]. A key that is absent reads as an empty string.
        Hooks().readQMWinIni = [this](const QString& s, const QString& k) {
            auto it = ini.find(s + "|" + k);
            return it == ini.end() ? QString() : it->second;
        };
        Hooks().writeQMWinIni = [this](const QString& s, const QString& k, const QString& v) {
            ini[s + "|" + k] = v;
            return true;
        };
    }
    ~HookGuard() { ResetToolkitHooks(); }
};

// A 3 x 4 grid: header row, fixed column 0 with row titles.
void Fill(FlexGrid& g, int fixedCols) {
    g.SetRows(3);
    g.SetCols(4);
    g.SetFixedCols(fixedCols);
    const char* cells[3][4] = {{"#", "Name", "Qty", "Note"}, {"1", "ab", "10", "x"}, {"2", "cd", "20", "y"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            g.SetTextMatrix(r, c, cells[r][c]);
}

// Uses EXPECT because gtest's ASSERT macros cannot return from a function that yields a value. If
// the open fails the test is marked failed and the result is empty.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

// The limit is 15 for both widths and heights: 15 counts as hidden, 16 as visible. The hidden flag
// is enough by itself, as column 2 shows when it is 900 wide.
TEST(FlexHelpers, HiddenRules) {
    FlexGrid g;
    g.SetRows(3);
    g.SetCols(3);
    g.SetColWidth(1, 16);
    g.SetColWidth(2, 15);
    EXPECT_FALSE(IsFlexColHidden(g, 1));
    EXPECT_TRUE(IsFlexColHidden(g, 2));
    g.SetColWidth(2, 900);
    g.SetColHidden(2, true);
    EXPECT_TRUE(IsFlexColHidden(g, 2));
    g.SetRowHeight(1, 15);
    g.SetRowHeight(2, 16);
    EXPECT_TRUE(IsFlexRowHidden(g, 1));
    EXPECT_FALSE(IsFlexRowHidden(g, 2));
    // Just a single fixed column is passed over as row titles. With none, or with two, the data
    // starts at column 0.
    EXPECT_EQ(FirstFlexDataCol(0), 0);
    EXPECT_EQ(FirstFlexDataCol(1), 1);
    EXPECT_EQ(FirstFlexDataCol(2), 0);
}

// The ending picks the form, whatever its letter case and even without a dot, as "acsv" shows: csv
// gives quoted cells with commas, txt quoted cells with tabs, the others bare cells with spaces.
// The "#" column is left out only where fixedCols is 1.
TEST(FlexHelpers, WriteFlexTextForms) {
    QTemporaryDir dir;
    struct C {
        const char* name;
        int fixedCols;
        QByteArray expected;
    } cases[] = {
        {"a.csv", 1, "\"Name\",\"Qty\",\"Note\"\r\n\"ab\",\"10\",\"x\"\r\n\"cd\",\"20\",\"y\"\r\n"},
        {"a.TXT", 1, "\"Name\"\t\"Qty\"\t\"Note\"\r\n\"ab\"\t\"10\"\t\"x\"\r\n\"cd\"\t\"20\"\t\"y\"\r\n"},
        {"a.PRN", 2, "# Name Qty Note\r\n1 ab 10 x\r\n2 cd 20 y\r\n"},
        {"noext", 0, "# Name Qty Note\r\n1 ab 10 x\r\n2 cd 20 y\r\n"},
        {"acsv", 1, "\"Name\",\"Qty\",\"Note\"\r\n\"ab\",\"10\",\"x\"\r\n\"cd\",\"20\",\"y\"\r\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlexGrid g;
        Fill(g, c.fixedCols);
        QString path = dir.filePath(c.name);
        WriteFlexText(path, g);
        EXPECT_EQ(ReadAll(path), c.expected);
    }
}

TEST(FlexHelpers, WriteFlexTextSkipsHiddenAndDoublesQuotes) {
    QTemporaryDir dir;
    FlexGrid g;
    Fill(g, 1);
    // Covers three things in one cell: inner quotes are doubled, the comma stays inside the quoted
    // cell, and é comes out as the single byte E9 instead of a two-byte UTF-8 sequence.
    g.SetTextMatrix(1, 1, "say \"hi\", é");
    g.SetRowHidden(2, true);
    g.SetColWidth(2, 15);
    QString path = dir.filePath("b.csv");
    WriteFlexText(path, g);
    QByteArray expected = "\"Name\",\"Note\"\r\n\"say \"\"hi\"\", \xE9\",\"x\"\r\n";
    EXPECT_EQ(ReadAll(path), expected);
    // Header row of height 15 is left out; a visible row with every column hidden is empty.
    g.SetRowHeight(0, 15);
    g.SetColHidden(1, true);
    g.SetColHidden(3, true);
    WriteFlexText(path, g);
    EXPECT_EQ(ReadAll(path), QByteArray("\r\n"));
}

// A failed open must end in one box naming the path, not in an exception or silence.
TEST(FlexHelpers, WriteFlexTextFailureShowsMessage) {
    testsupport::ScopedPrompter p;
    FlexGrid g;
    Fill(g, 1);
    p.Answer(vb::vbOK);
    WriteFlexText("/nonexistent-folder/x.csv", g);
    ASSERT_EQ(p.Boxes().size(), 1u);
    EXPECT_TRUE(p.LastBox().prompt.endsWith("Writing file:\r\n     /nonexistent-folder/x.csv"));
}

TEST(FlexHelpers, SaveFlexGridAsByExtension) {
    QTemporaryDir dir;
    // Has to run before the .xls save below, which goes through the installed writer.
    InstallFlexExcelWriter();
    FlexGrid g;
    Fill(g, 2);
    // The colour and the two fixed columns are set to unusual values so that the checks after the
    // .xls save can tell whether the export left the grid's look as it found it.
    g.SetBackColor(Qt::red);
    ASSERT_TRUE(SaveFlexGridAs(dir.filePath("t.TXT"), g));
    EXPECT_TRUE(ReadAll(dir.filePath("t.TXT")).startsWith("#\tName\tQty\tNote\r\n"));
    ASSERT_TRUE(SaveFlexGridAs(dir.filePath("t.csv"), g));
    EXPECT_TRUE(ReadAll(dir.filePath("t.csv")).startsWith("#,Name,Qty,Note\r\n"));
    ASSERT_TRUE(SaveFlexGridAs(dir.filePath("t.xls"), g));
    // "PK" is the signature that opens a zip archive, so the workbook is a zip-based package even
    // though the name ends in .xls.
    EXPECT_TRUE(ReadAll(dir.filePath("t.xls")).startsWith("PK"));
    EXPECT_EQ(g.FixedCols(), 2);
    EXPECT_EQ(g.BackColor(), QColor(Qt::red));
    ASSERT_TRUE(SaveFlexGridAs(dir.filePath("t.prn"), g));
    EXPECT_TRUE(ReadAll(dir.filePath("t.prn")).startsWith("# Name Qty Note\r\n"));
}

TEST(FlexHelpers, SelectionCopyAndSelectAll) {
    HookGuard h;
    FlexGrid g;
    Fill(g, 1);
    // One cell is not reported as a selection, yet copying still puts its text on the clipboard
    // and leaves the selection where it was.
    g.Select(1, 2);
    EXPECT_FALSE(FlexHasSelection(g));
    CopyFlexSelection(g);
    EXPECT_EQ(h.clipboard, "10");
    EXPECT_EQ(g.RowSel(), 1);
    g.Select(1, 1, 2, 2);
    EXPECT_TRUE(FlexHasSelection(g));
    CopyFlexSelection(g);
    // Tabs part the cells and CR LF parts the rows, with no line break after the last row.
    EXPECT_EQ(h.clipboard, "ab\t10\r\ncd\t20");
    SelectAllFlex(g);
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.ColSel(), 3);
    // The start column follows the rule of FirstFlexDataCol: 1 with one fixed column, 0 with two.
    g.SetFixedCols(2);
    SelectAllFlex(g);
    EXPECT_EQ(g.Col(), 0);
    int r1, r2, c1, c2;
    // Selected backwards, from the bottom right to the top left. GetFlexSelBlock puts the bounds
    // in ascending order, while GetFlexSelCols keeps the anchor first, so it gives 3 and then 1.
    g.Select(2, 3, 1, 1);
    GetFlexSelBlock(g, r1, r2, c1, c2);
    EXPECT_EQ(std::vector<int>({r1, r2, c1, c2}), std::vector<int>({1, 2, 1, 3}));
    GetFlexSelCols(g, c1, c2);
    EXPECT_EQ(c1, 3);
    EXPECT_EQ(c2, 1);
}

TEST(FlexHelpers, HideAndShowColumns) {
    FlexGrid g;
    Fill(g, 1);
    // Makes text width predictable: 100 units a character, whatever the font or the bold flag.
    g.measureText = [](const QString& t, bool) { return int(t.size()) * 100; };
    g.SetColWidth(2, 0); // already hidden
    // The column range is given high to low on purpose; both ends must still be hidden. Hiding
    // works by setting the width to 0, and redraw must be on again afterwards.
    HideFlexCols(g, 3, 1, true);
    EXPECT_EQ(g.ColWidth(1), 0);
    EXPECT_EQ(g.ColWidth(3), 0);
    EXPECT_TRUE(g.Redraw());
    g.SetColHidden(2, true);
    HideFlexCols(g, 2, 2, false);
    EXPECT_FALSE(g.ColHidden(2));
    EXPECT_EQ(g.ColWidth(2), 330); // "Qty" 300 autosized, times 1.1
}

TEST(FlexHelpers, AutoSizeRounding) {
    FlexGrid g;
    g.SetRows(2);
    g.SetCols(2);
    g.SetTextMatrix(1, 1, "x");
    // Widths get a tenth added and are rounded to whole units: 1005 becomes 1105.5 and then 1106,
    // where plain truncation would give 1105.
    for (auto [w, expected] : {std::pair{1000, 1100}, {1005, 1106}}) {
        // The init-capture copies w, since C++17 does not let a lambda capture a structured
        // binding by its plain name.
        g.measureText = [w = w](const QString&, bool) { return w; };
        AutoSizeFlexCol(g, 1);
        EXPECT_EQ(g.ColWidth(1), expected);
    }
}

TEST(FlexHelpers, TotalsOfSelection) {
    testsupport::ScopedPrompter p;
    FlexGrid g;
    Fill(g, 1);
    // The currency sign and the thousands comma must be read past: 10 + 1,234.5 gives 1,244.50.
    g.SetTextMatrix(2, 2, "$1,234.5");
    g.SetRowHidden(2, true); // hidden cells count
    g.Select(1, 2, 2, 2);
    p.Answer(vb::vbOK);
    TotalFlexSelection(g, "Total");
    EXPECT_EQ(p.LastBox().prompt, "Total is 1,244.50");
    EXPECT_EQ(p.LastBox().title, "Total");
    // Column 1 holds "ab" and "cd", which add nothing. A zero total is shown without a leading
    // zero.
    g.Select(1, 1, 2, 1);
    p.Answer(vb::vbOK);
    TotalFlexSelection(g, "Total");
    EXPECT_EQ(p.LastBox().prompt, "Total is .00");
}

TEST(FlexHelpers, PrintGoesThroughTheGridsPrinter) {
    testsupport::ScopedPrompter p;
    FlexGrid g;
    QString doc;
    bool answer = true;
    // Stands in for a real printer. Returning false plays a failed print, which PrintFlexGrid must
    // turn into a box with the text of error 482; returning true shows no box.
    g.onPrint = [&](FlexGrid&, const QString& d, bool dialog) {
        doc = d;
        EXPECT_TRUE(dialog);
        return answer;
    };
    PrintFlexGrid(g, "Addresses");
    EXPECT_EQ(doc, "Addresses");
    answer = false;
    p.Answer(vb::vbOK);
    PrintFlexGrid(g, "Addresses");
    EXPECT_EQ(p.LastBox().prompt, ErrorNumberText(482));
}

TEST(FlexHelpers, UnderlinesAndSubtotalOverlines) {
    FlexGrid g;
    Fill(g, 1);
    // Tabs separate the cells, so only column 2 of the new row 3 gets a value. An overline needs a
    // subtotal row, a filled cell and column data 1 together.
    g.AddItem("\t\t30\t");
    g.SetIsSubtotal(3, true);
    g.SetColData(2, 1);
    OverlineFlexSubtotals(g, true);
    EXPECT_EQ(g.CellBorders(3, 2).top, 1);
    EXPECT_EQ(g.CellBorders(3, 1).top, 0); // empty cell
    EXPECT_EQ(g.CellBorders(3, 3).top, 0); // column data not 1
    UnderlineFlexRow(g, 1, 1, 3, true);
    EXPECT_EQ(g.CellBorders(1, 3).bottom, 1);
    // The fill style must be back at single once the underline is drawn, or later cell settings
    // would spread over the whole selection.
    EXPECT_EQ(g.FillStyle(), vb::flexFillSingle);
    ClearFlexUnderlines(g);
    EXPECT_EQ(g.CellBorders(1, 3).bottom, 0);
}

TEST(FlexHelpers, CopyTransposeSwap) {
    FlexGrid a, b;
    Fill(a, 1);
    b.SetRows(1);
    b.SetCols(1);
    // Copies column 1 of a into column 2 of b. The 1 x 1 target grows to 3 x 3 to make room.
    CopyFlexColumn(a, b, 1, 2, 0, 0);
    EXPECT_EQ(b.Rows(), 3);
    EXPECT_EQ(b.Cols(), 3);
    EXPECT_EQ(b.TextMatrix(2, 2), "cd");
    // The last argument shifts the target rows down by one: "Name" lands in row 1 and "ab" in row
    // 2, while "cd" would need row 3, which b does not have.
    CopyFlexColumn(a, b, 1, 0, 0, 1); // the last row would fall off the end
    EXPECT_EQ(b.TextMatrix(2, 0), "ab");
    FlexGrid t;
    TransposeFlexGrid(a, t);
    EXPECT_EQ(t.Rows(), 4);
    EXPECT_EQ(t.Cols(), 3);
    // Row and column trade places, so this is cell (1, 3) of a.
    EXPECT_EQ(t.TextMatrix(3, 1), "x");
    SwapFlexCells(a, 1, 1, 2, 3);
    EXPECT_EQ(a.TextMatrix(1, 1), "y");
    EXPECT_EQ(a.TextMatrix(2, 3), "ab");
    SwapFlexCells(a, 3, 1, 1, 1); // row equal to the row count
    EXPECT_EQ(a.TextMatrix(1, 1), "y");
}

// In these cases the type picks a pair of orders: 1 and 2 for types 8 and 11, 3 and 4 for types 2
// to 5. An odd current order leads to the even one of the pair, and zero or an even order to the
// odd one, so 3 with type 8 gives 2.
TEST(FlexHelpers, NextSortOrder) {
    struct C {
        int cur, type, next;
    } cases[] = {{1, 5, 4}, {3, 8, 2}, {0, 2, 3}, {2, 8, 1}, {4, 3, 3}, {3, 4, 4}, {0, 11, 1}};
    for (auto& c : cases)
        EXPECT_EQ(NextFlexSortOrder(c.cur, c.type), c.next) << c.cur << "," << c.type;
}

TEST(FlexHelpers, NearestVisibleRow) {
    FlexGrid g;
    g.SetRows(5);
    EXPECT_EQ(NearestVisibleFlexRow(g, 2), 2);
    g.SetRowHidden(2, true);
    g.SetRowHidden(3, true);
    g.SetRowHidden(4, true);
    // Nothing below row 2 is visible, so the search turns upwards.
    EXPECT_EQ(NearestVisibleFlexRow(g, 2), 1);
    g.SetRowHidden(1, true);
    EXPECT_EQ(NearestVisibleFlexRow(g, 3), 0);
    g.SetRowHeight(4, 0);
    g.SetRowHidden(4, false); // only the flag counts
    // Rows 0 and 4 are equally far from row 2; the lower one on the screen wins. Its height of 0
    // is ignored here, unlike in IsFlexRowHidden.
    EXPECT_EQ(NearestVisibleFlexRow(g, 2), 4);
    FlexGrid empty;
    empty.SetRows(0);
    EXPECT_EQ(NearestVisibleFlexRow(empty, 0), 0);
}

TEST(FlexHelpers, LayoutPersistence) {
    HookGuard h;
    FlexGrid g;
    g.SetRows(4);
    g.SetCols(3);
    g.SetColWidth(0, 1440);
    g.SetColSort(1, 2);
    SaveFlexLayout("Users", g, 0, 2);
    // Key numbers start at 1, so column 0 is stored as ColWidth1. Numbers are written with a
    // leading blank in the sign's place.
    EXPECT_EQ(h.ini["Users|ColWidth1"], " 1440");
    EXPECT_EQ(h.ini["Users|ColSort2"], " 2");

    // One unit on the last width decides whether the stored widths are taken: 0, 90, 100 leaves
    // the grid as it was, 0, 90, 101 is applied, the zero width included.
    struct C {
        QStringList widths;
        bool applied;
    } cases[] = {{{"0", "90", "100"}, false}, {{"0", "90", "101"}, true}};
    for (auto& c : cases) {
        FlexGrid t;
        t.SetRows(2);
        t.SetCols(3);
        h.ini.clear();
        for (int i = 0; i < 3; ++i)
            h.ini["S|ColWidth" + QString::number(i + 1)] = c.widths[i];
        h.ini["S|ColSort2"] = "8";
        // The result tells whether a sort was restored, not whether widths were: it is false in
        // both cases, since the stored order 8 is not taken.
        EXPECT_FALSE(LoadFlexLayout("S", t, 0, 2));
        EXPECT_EQ(t.ColWidth(0) == 0, c.applied);
        EXPECT_EQ(t.ColWidth(2) == 101, c.applied);
    }
    FlexGrid s;
    s.SetRows(4);
    s.SetCols(2);
    s.SetTextMatrix(1, 1, "b");
    s.SetTextMatrix(2, 1, "c");
    s.SetTextMatrix(3, 1, "a");
    h.ini.clear();
    // Order 1 sorts ascending, so the data rows "b", "c", "a" come back with "a" first, below the
    // header row.
    h.ini["S|ColSort2"] = "1";
    EXPECT_TRUE(LoadFlexLayout("S", s, 0, 1));
    EXPECT_EQ(s.TextMatrix(1, 1), "a");
    EXPECT_EQ(s.ColSort(1), 1);
    EXPECT_GT(s.ColWidth(0), 0); // no stored widths: left as they were
}

TEST(FlexHelpers, LayoutPersistsInQMWinIni) {
    QTemporaryDir dir;
    // Both folders point at the temporary one, so the settings file is created and read there and
    // not in the user's own.
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    ResetToolkitHooks(); // the real QMWIN.INI
    FlexGrid g;
    Fill(g, 1);
    // Shown as the file holds it (nothing), then changed.
    EXPECT_FALSE(LoadFlexLayout("Users", g, 1, 2));
    g.SetColWidth(1, 1440);
    g.SetColWidth(2, 900);
    g.SetColSort(2, 4);
    SaveFlexLayout("Users", g, 1, 2);
    // Reads the raw file so that the section, the one-based key and the leading blank are checked
    // independently of LoadFlexLayout, which could hide a mistake made in both directions.
    QByteArray ini = ReadAll(dir.filePath("QMWIN.INI"));
    EXPECT_TRUE(ini.contains("[Users]")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("ColWidth2= 1440")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("ColSort3= 4")) << ini.toStdString();
    FlexGrid back;
    Fill(back, 1);
    EXPECT_TRUE(LoadFlexLayout("Users", back, 1, 2));
    EXPECT_EQ(back.ColWidth(1), 1440);
    EXPECT_EQ(back.ColWidth(2), 900);
    EXPECT_EQ(back.ColSort(2), 4);
}

// A list written as text under a name another member linked to the user's private file, in the
// household's folder: nothing is written through the link, and the box names it.
TEST(FlexHelpers, WriteFlexTextNeverWritesThroughALink) {
    const testsupport::PlantedLink planted;
    for (const char* name : {"list.csv", "list.TXT", "list.PRN"}) {
        SCOPED_TRACE(name);
        const QString link = planted.Plant(name);
        FlexGrid g;
        Fill(g, 1);
        // Created anew for each name, so the count of one box below covers this pass alone.
        testsupport::ScopedPrompter prompter;
        prompter.Answer(vb::vbOK);
        WriteFlexText(link, g);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.LastBox().prompt.contains("Writing file:\r\n     " + link));
        EXPECT_TRUE(prompter.LastBox().prompt.contains("is a symbolic link")) << prompter.LastBox().prompt.toStdString();
        EXPECT_TRUE(planted.Untouched(link));
    }
}
