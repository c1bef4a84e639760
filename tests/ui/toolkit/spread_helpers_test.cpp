/*
 * Calls the spreadsheet helpers on small grids and reads the result back from the cells, keys and
 * settings of the grid. Clipboard and key strokes go through the Hooks table, which HookGuard
 * points at its own fields, so nothing reaches the real desktop. Helpers that ask or report do so
 * through message boxes, so a ScopedPrompter must hold the answers before the call. Cells are
 * addressed by column first, then row.
 */
#include "shell/number_entry.h"
#include "ui/toolkit/spread_helpers.h"
#include "ui/toolkit/toolkit_hooks.h"

#include "shell/globals.h"
#include "support/scripted.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace mv;
using vb::SpreadGrid;

namespace {
// Records what the helpers put on the clipboard or send as keys. The hooks hold this object's
// address, so it has to live as long as they are used, and its destructor puts the defaults back.
struct HookGuard {
    QString clipboard;
    QStringList sent;
    HookGuard() {
        // Hooks not replaced below start from their defaults, whatever ran before.
        ResetToolkitHooks();
        Hooks().clipboardClear = [this] { clipboard.clear(); };
        Hooks().clipboardSetText = [this](const QString& t) { clipboard = t; };
        Hooks().sendKeys = [this](const QString& k) { sent << k; };
    }
    ~HookGuard() { ResetToolkitHooks(); }
};
} // namespace

TEST(SpreadHelpers, FloatColumnLimits) {
    SpreadGrid g;
    SetColTypeFloat(g, 2, true, 2);
    // Block mode has to be off again, or the caller's next cell setting would apply to a whole
    // block.
    EXPECT_FALSE(g.BlockMode());
    struct C {
        const char* in;
        bool ok;
    } cases[] = {
        {"-2000000009.99", true}, {"2000000009.99", true}, {"2000000010", false}, {"-2000000010", false}};
    for (auto& c : cases)
        EXPECT_EQ(g.SetText(2, 5, c.in), c.ok) << c.in;
    // The second value was the last one accepted; the two after it lie a cent beyond the limits.
    EXPECT_EQ(g.CellText(2, 5), "2,000,000,009.99"); // refused values leave the cell as it was
    g.SetCol(2);
    g.SetRow(9);
    // The setting is read from the current cell, so column and row are chosen first. Row 9 was not
    // touched before, which shows that the type holds for the whole column.
    EXPECT_TRUE(g.AllowUserFormulas());
}

// A date cell takes the dates the books' packed dates hold: 1980 to 2079.
TEST(SpreadHelpers, DateColumnLimits) {
    SpreadGrid g;
    SetColTypeDate(g, 3);
    EXPECT_TRUE(g.SetText(3, 1, "01/01/1980"));
    EXPECT_TRUE(g.SetText(3, 1, "12/31/2079"));
    // The refused dates go to row 2, which has held nothing yet, so an empty cell at the end
    // proves that none got in. Two of them lie one day outside the range.
    for (const char* refused : {"12/31/1979", "01/01/2080", "01/15/1975", "12/31/1929"})
        EXPECT_FALSE(g.SetText(3, 2, refused)) << refused;
    EXPECT_EQ(g.CellText(3, 2), "");
}

TEST(SpreadHelpers, ColumnTypesIgnoreNonPositiveColumns) {
    SpreadGrid g;
    SetColTypeStatic(g, 0);
    // Elsewhere -1 can stand for all columns, as in the bold test below, so ignoring it here keeps
    // one call from changing the whole sheet.
    SetColTypeInteger(g, -1);
    EXPECT_EQ(g.Info(1, 1).cellType, vb::CellTypeEdit);
    SetColTypeStatic(g, 4);
    EXPECT_TRUE(IsSpreadCellReadOnly(g, 4, 7));
    SetColTypeEdit(g, 4);
    EXPECT_FALSE(IsSpreadCellReadOnly(g, 4, 7));
}

TEST(SpreadHelpers, LocksAndShadesAndBold) {
    SpreadGrid g;
    LockSpreadCell(g, 2, 3);
    EXPECT_TRUE(IsSpreadCellReadOnly(g, 2, 3));
    EXPECT_FALSE(IsSpreadCellReadOnly(g, 2, 4));
    LockSpreadCol(g, 5);
    EXPECT_TRUE(IsSpreadCellReadOnly(g, 5, 100));
    LockSpreadCol(g, 0);
    LockSpread(g);
    EXPECT_TRUE(IsSpreadCellReadOnly(g, 9, 9));
    EXPECT_FALSE(g.BlockMode());
    ShadeSpreadCol(g, 2);
    EXPECT_EQ(g.Info(2, 50).backColor, Spread3DLightColor());
    EXPECT_FALSE(g.Info(3, 50).backColor.isValid());
    ShadeSpreadCell(g, 3, 4);
    EXPECT_EQ(g.Info(3, 4).backColor, Spread3DLightColor());
    // Column -1 makes the whole row bold, checked at columns 1 and 7. Row -2 has no such meaning
    // and changes nothing.
    SetSpreadCellBold(g, -1, 6, true);
    EXPECT_TRUE(g.Info(1, 6).fontBold && g.Info(7, 6).fontBold);
    SetSpreadCellBold(g, 2, -2, true); // out of bounds: nothing
    EXPECT_FALSE(g.Info(2, 7).fontBold);
}

TEST(SpreadHelpers, ActiveCellAndGoto) {
    SpreadGrid g;
    int focus = 0;
    g.onSetFocus = [&] { ++focus; };
    SetSpreadActiveCell(g, 3, 4);
    EXPECT_EQ(g.ActiveCol(), 3);
    EXPECT_EQ(focus, 0);
    // Column 0 is refused outright: the active row stays at 4 and the focus is not asked for.
    GotoSpreadCell(g, 0, 5);
    EXPECT_EQ(g.ActiveRow(), 4);
    GotoSpreadCell(g, 2, 5);
    EXPECT_EQ(g.ActiveRow(), 5);
    EXPECT_EQ(focus, 1);
    g.SetVisible(false);
    // A hidden grid is not given the focus, so the count stays at 1.
    GotoSpreadCell(g, 2, 6);
    EXPECT_EQ(focus, 1);
}

TEST(SpreadHelpers, CellValues) {
    SpreadGrid g;
    SetColTypeFloat(g, 1, false, 2);
    g.SetText(1, 1, "=2*3");
    g.SetText(1, 2, "12.5");
    // SetCellRaw puts the text in as it is. The unfinished formula, the word and the empty cell
    // then all read as 0 instead of raising an error.
    g.SetCellRaw(1, 3, "=2*");
    g.SetCellRaw(2, 1, "word");
    EXPECT_EQ(GetSpreadCellValue(g, 1, 1), 6.0);
    EXPECT_EQ(GetSpreadCellValue(g, 1, 2), 12.5);
    EXPECT_EQ(GetSpreadCellValue(g, 1, 3), 0.0);
    EXPECT_EQ(GetSpreadCellValue(g, 2, 1), 0.0);
    EXPECT_EQ(GetSpreadCellValue(g, 1, 9), 0.0);
    EXPECT_EQ(GetSpreadText(g, 1, 2), "12.50");
}

TEST(SpreadHelpers, ComboCurSel) {
    SpreadGrid g;
    g.SetCol(1);
    g.SetRow(1);
    g.SetCellType(vb::CellTypeComboBox);
    g.SetTypeComboBoxList("Buy\tSell\tHold");
    // The blanks are trimmed before the list is searched, so this finds Sell and the cell is
    // rewritten without them.
    g.SetCellRaw(1, 1, " Sell ");
    SetSpreadComboCurSel(g, 1, 1);
    EXPECT_EQ(g.CellText(1, 1), "Sell");
    g.SetCellRaw(1, 1, "Other");
    SetSpreadComboCurSel(g, 1, 1);
    EXPECT_EQ(g.CellText(1, 1), "Buy"); // no match selects item 0
}

TEST(SpreadHelpers, SortOnColumnKeys) {
    SpreadGrid g;
    g.SetMaxCols(4);
    for (int r = 1; r <= 3; ++r)
        g.SetText(1, r, QString::number(4 - r));
    // Starts with column 2 descending, then 3 ascending, then 4. Sorting on column 1 puts it in
    // front and moves these back by one place, each with its own order.
    g.SetSortKey(1, 2);
    g.SetSortKeyOrder(1, 2);
    g.SetSortKey(2, 3);
    g.SetSortKeyOrder(2, 1);
    g.SetSortKey(3, 4);
    // Another column: first key ascending, old keys pushed down.
    SortSpreadOnCol(g, 1, 0);
    EXPECT_EQ(g.SortKey(1), 1);
    EXPECT_EQ(g.SortKeyOrder(1), 1);
    EXPECT_EQ(g.SortKey(2), 2);
    EXPECT_EQ(g.SortKeyOrder(2), 2);
    EXPECT_EQ(g.SortKey(3), 3);
    EXPECT_EQ(g.CellText(1, 1), "1");
    // Same column again: toggled, other keys kept.
    SortSpreadOnCol(g, 1, 0);
    // Order 0 means toggle when the column is already the first key: 1 becomes 2, and the top cell
    // changes from 1 to 3.
    EXPECT_EQ(g.SortKeyOrder(1), 2);
    EXPECT_EQ(g.SortKey(2), 2);
    EXPECT_EQ(g.CellText(1, 1), "3");
    // Order 2 on the first key sorts descending whatever the current order.
    SortSpreadOnCol(g, 1, 2);
    EXPECT_EQ(g.SortKeyOrder(1), 2);
    SortSpreadOnCol(g, 1, 1);
    EXPECT_EQ(g.SortKeyOrder(1), 1);
    EXPECT_EQ(g.CellText(1, 1), "1");
}

TEST(SpreadHelpers, PrintSetsAbortMessage) {
    SpreadGrid g;
    QString printed;
    g.onPrint = [&](SpreadGrid& s) {
        // The message is read while printing is under way, so it must have been set before the
        // print started.
        printed = s.PrintAbortMsg();
        return true;
    };
    PrintSpread(g, "Account Properties");
    EXPECT_EQ(printed, "Account Properties");
}

TEST(SpreadHelpers, TabKeyToEnter) {
    HookGuard h;
    // Bit 30 of data marks a key that was already down, and bit 31 a release. Both are swallowed
    // without sending anything, so one press of Tab makes one move.
    struct C {
        qint32 data;
        int shift;
        bool cancel;
        QStringList sent;
    } cases[] = {
        {0x000F0001, 0, true, {"{Enter}"}}, {0x000F0001, 1, true, {"{LEFT}"}},
        {0x400F0001, 0, true, {}},         // repeat of a held key
        {qint32(0xC00F0001), 0, true, {}}, // release
        {0x000F0001, 2, false, {}},        // Ctrl+Tab passes
        {0x000F0001, 4, false, {}},        // Alt+Tab passes
    };
    for (auto& c : cases) {
        // The guard is shared by all cases, so earlier keys are cleared first.
        h.sent.clear();
        bool cancel = false;
        TabKeyToEnter(c.data, c.shift, cancel);
        EXPECT_EQ(cancel, c.cancel);
        EXPECT_EQ(h.sent, c.sent);
    }
}

TEST(SpreadHelpers, CopyWholeSheetWithoutSelection) {
    HookGuard h;
    testsupport::ScopedPrompter p;
    SpreadGrid g;
    g.SetMaxRows(2);
    g.SetMaxCols(2);
    g.SetText(1, 1, "a");
    g.SetText(2, 2, "d");
    p.Answer(vb::vbOK);
    CopySpreadToClipboard(g);
    EXPECT_EQ(p.LastBox().prompt, "Copy to Clipboard?");
    EXPECT_EQ(p.LastBox().style, vb::vbOKCancel | vb::vbQuestion);
    EXPECT_EQ(p.LastBox().title, ProgramTitle());
    // Tabs part the columns and each row ends in a line break, empty cells included: row 1 is "a"
    // and nothing, row 2 nothing and "d".
    EXPECT_EQ(h.clipboard, "a\t\r\n\td\r\n");
    // A selection the helper may need for copying the whole sheet must not be left behind; one
    // made by the user stays, as the next test shows.
    EXPECT_FALSE(g.IsBlockSelected());
}

TEST(SpreadHelpers, CopyUserSelectionKeepsIt) {
    HookGuard h;
    testsupport::ScopedPrompter p;
    SpreadGrid g;
    g.SetText(2, 2, "x");
    g.SelectBlock(2, 2, 2, 2);
    p.Answer(vb::vbOK);
    CopySpreadToClipboard(g);
    EXPECT_EQ(p.LastBox().prompt, "Copy selected text to Clipboard?");
    EXPECT_EQ(h.clipboard, "x\r\n");
    EXPECT_TRUE(g.IsBlockSelected());
    p.Answer(vb::vbCancel);
    h.clipboard = "untouched";
    CopySpreadToClipboard(g);
    EXPECT_EQ(h.clipboard, "untouched");
}

TEST(SpreadHelpers, SelectionInRowModes) {
    SpreadGrid g;
    g.SetOperationMode(3);
    g.SetSelModeSelected(2, true);
    EXPECT_FALSE(SpreadHasSelection(g)); // one row counts as none
    g.SetSelModeSelected(4, true);
    EXPECT_TRUE(SpreadHasSelection(g));
    // In mode 0 the marked rows no longer count, although they were not unmarked.
    g.SetOperationMode(0);
    EXPECT_FALSE(SpreadHasSelection(g));
}

TEST(SpreadHelpers, ThousandsStripped) {
    HookGuard h;
    EXPECT_EQ(StripThousands("1,234,567.50"), "1234567.50");
    CopyWithoutThousands("1,234.50");
    EXPECT_EQ(h.clipboard, "1234.50");
    // With a period as separator the comma is the decimal sign and must survive, so the separator
    // is read from the hook and not fixed.
    Hooks().thousandSeparator = [] { return QString("."); };
    EXPECT_EQ(StripThousands("1.234,50"), "1234,50");
}

TEST(SpreadHelpers, ComboWidths) {
    QComboBox combo;
    combo.resize(20, 20);
    combo.addItem("A rather long account name");
    FitComboToText(combo);
    int fitted = combo.width();
    EXPECT_GT(fitted, 20);
    combo.setCurrentIndex(-1);
    FitComboToText(combo); // never narrows
    EXPECT_EQ(combo.width(), fitted);
    SpreadGrid g;
    // 1500 twips at 15 to the pixel give the 100 pixels expected below.
    g.SetColWidth(2, 1500);
    SetComboWidthToCol(combo, g, 2);
    EXPECT_EQ(combo.width(), 100);
}

TEST(SpreadHelpers, ComboWidthErrorOffersRetry) {
    testsupport::ScopedPrompter p;
    QComboBox combo;
    combo.resize(50, 20);
    SpreadGrid g;
    g.SetMaxCols(3);
    // Column 7 lies outside the three columns, so Retry fails in the same way and asks again;
    // Abort ends it with the combo still 50 wide.
    p.Answer(vb::vbRetry).Answer(vb::vbAbort);
    SetComboWidthToCol(combo, g, 7);
    ASSERT_EQ(p.Boxes().size(), 2u);
    EXPECT_TRUE(p.LastBox().prompt.startsWith("Error: 380 "));
    EXPECT_TRUE(p.LastBox().prompt.endsWith("\r\nError setting width of combo box to  0 for column  7"));
    EXPECT_EQ(p.LastBox().buttonsCode(), vb::vbAbortRetryIgnore);
    EXPECT_EQ(combo.width(), 50);
}
