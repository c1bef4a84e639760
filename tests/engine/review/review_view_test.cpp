// How the grids look and follow the active row: highlights that spare greyed cells, the
// statement pane's captions, subtotals of like rows, the pop-up menu's items and the month.
#include "engine/review/review_view.h"

#include "engine/posting/post_one.h"

#include "engine/rows/engine_start.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "shell/globals.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {

// Both grids are reached through functions and outlive a test, so SetUp rebuilds them: the review
// grid starts with six rows and the existing grid with none.
class ReviewView : public ::testing::Test {
protected:
    void SetUp() override {
        // No database here: every list the engine loads comes from these.
        EngineLoaders().actIdxReadAll = [](std::vector<qint32>& l) { l.assign(1, 0); };
        // Leaves the list as it was handed in, so the engine gets no payee entries from here.
        EngineLoaders().payIdxReadAll = [](std::vector<qint32>&) {};
        EngineLoaders().maxActNo = [] { return 50L; };
        InitTrnEngine(5, 3);
        // The highlight test takes this white as the colour a cell goes back to once its row is no
        // longer active.
        SetGridBackColor(QColor(255, 255, 255));
        ReviewGrid().Reset();
        ExistingGrid().Reset();
        SetupTrnGrid();
        ReviewGrid().SetMaxRows(6);
        ExistingGrid().SetMaxRows(0);
    }
    // The id picks the amount's column: "Dep" writes to ColDeposit and anything else to ColCharge,
    // with the other column left alone. An empty symbol or quantity is skipped, so it does not
    // clear text already in the cell.
    static void Row(int r, const QString& code, const QString& id, const QString& date, const QString& amount,
                    const QString& symbol = QString(), const QString& qty = QString()) {
        SetTrnCell(ColRawCode, r, code);
        SetTrnCell(ColID, r, id);
        SetTrnCell(ColDate, r, date);
        SetTrnCell(id == "Dep" ? ColDeposit : ColCharge, r, amount);
        if (!symbol.isEmpty()) SetTrnCell(ColSymbol, r, symbol);
        if (!qty.isEmpty()) SetTrnCell(ColQty, r, qty);
    }
};

} // namespace

// A run is made of neighbouring rows with the same code and date. From row 4 it reaches up to row
// 2 and down to row 5, giving 10 + 20 + 30 = 60.00 for 3 rows. Row 1 ends it by its code and row 6
// by its date.
TEST_F(ReviewView, SubtotalAddsTheRunOfLikeRowsAroundTheActiveRow) {
    Row(1, "by", "Chg", "03/01/2026", "5");
    Row(2, "dv", "Dep", "03/02/2026", "10");
    Row(3, "dv", "Dep", "03/02/2026", "99"); // hidden: passed over, does not break the run
    Row(4, "dv", "Dep", "03/02/2026", "20");
    Row(5, "dv", "Dep", "03/02/2026", "30");
    Row(6, "dv", "Dep", "03/03/2026", "40");
    ReviewGrid().SetRowHiddenAt(3, true);
    EXPECT_EQ(SubtotalText(ReviewGrid(), 4, false, false), "Transaction subtotal is:\r\n"
                                                           "     60.00\r\n"
                                                           "     for  3 Dividend Income transactions\r\n"
                                                           "     on 03/02/2026.");
    // The first of its kind with another date below: a single row.
    EXPECT_EQ(SubtotalText(ReviewGrid(), 6, false, false),
              "Transaction subtotal is:\r\n     40.00\r\n     for  1 Dividend Income transaction\r\n"
              "     on 03/03/2026.");
    // By symbol, a quantity line and the symbol.
    SetTrnCell(ColSymbol, 2, "IBM");
    SetTrnCell(ColSymbol, 4, "IBM");
    // The symbol now counts as part of the likeness, so row 5 drops out and rows 2 and 4 leave 10
    // + 20 = 30.00. Row 4 alone has a quantity, hence the 2.5.
    SetTrnCell(ColSymbol, 5, "XOM");
    SetTrnCell(ColQty, 4, "2.5");
    EXPECT_EQ(SubtotalText(ReviewGrid(), 4, true, false), "Transaction subtotal is:\r\n"
                                                          "     30.00\r\n"
                                                          "     for Qty of 2.5\r\n"
                                                          "     for  2 Dividend Income transactions\r\n"
                                                          "     on 03/02/2026\r\n"
                                                          "     for symbol IBM.");
    // SubtotalTrn shows its text in a box, so the answer has to be queued before the call.
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    SubtotalTrn(ReviewGrid(), 4, true, false);
    EXPECT_EQ(prompter.LastBox().title, "Subtotal by Symbol");
    // With no rows left, row 1 does not exist, and the box says so instead of giving a subtotal.
    ReviewGrid().SetMaxRows(0);
    prompter.Answer(vb::vbOK);
    SubtotalTrn(ReviewGrid(), 1, false, false);
    EXPECT_EQ(prompter.LastBox().prompt, "No more transactions.");
}

TEST_F(ReviewView, PopupItemsFollowTheSelection) {
    auto& g = ReviewGrid();
    for (int r = 1; r <= 6; ++r)
        Row(r, "dv", "Dep", "03/02/2026", "1");
    // A block runs from column c1, row r1 to column c2, row r2. A total needs several rows in
    // amount or quantity columns: Deposit to Charge qualifies, a block starting at Status does
    // not, nor does a single cell. Sorting needs a block one column wide, even if it is one cell.
    const struct {
        int c1, r1, c2, r2;
        bool total, sort;
    } cases[] = {
        {ColDeposit, 3, ColDeposit, 5, true, true}, {ColDeposit, 3, ColCharge, 5, true, false},
        {ColStatus, 3, ColCharge, 5, false, false}, {ColDeposit, 3, ColDeposit, 3, false, true},
        {ColPayee, 2, ColPayee, 4, false, true},    {ColQty, 1, ColQty, 6, true, true},
    };
    for (const auto& c : cases) {
        // The menu state is worked out from the grid's current selection, so the block must be
        // selected first.
        g.SelectBlock(c.c1, c.r1, c.c2, c.r2);
        const GridPopupState s = SetGridPopupMenu(g);
        EXPECT_EQ(s.total, c.total) << c.c1 << "," << c.r1 << "-" << c.c2 << "," << c.r2;
        EXPECT_EQ(s.sort, c.sort) << c.c1 << "," << c.r1 << "-" << c.c2 << "," << c.r2;
    }
}

TEST_F(ReviewView, HighlightSparesGreyCellsAndFollowsTheMatchedPartner) {
    Row(1, "dv", "Dep", "03/02/2026", "10");
    Row(2, "mf", "Chg", "03/02/2026", "3");
    // Greying has to come before the colour is read below. Row 1 is a deposit, so its Charge cell
    // is the unused one.
    GreyUnusedAmounts();
    // Read from the grid and not written as a constant, so the test holds for whatever shade the
    // engine uses.
    const QColor grey = ReviewGrid().Info(ColCharge, 1).backColor;
    HiliteNewRow(1);
    EXPECT_EQ(ReviewGrid().Info(ColDate, 1).backColor, HighlightColor());
    EXPECT_EQ(ReviewGrid().Info(ColCharge, 1).backColor, grey);
    HiliteNewRow(2);
    EXPECT_EQ(ReviewGrid().Info(ColDate, 1).backColor, QColor(255, 255, 255));
    EXPECT_EQ(ReviewGrid().Info(ColCharge, 1).backColor, grey);
    EXPECT_EQ(HighlightedNewRow(), 2);
    // A matched pair: the existing partner is highlighted too, and moving on clears it.
    auto& e = ExistingGrid();
    // The partner sits in row 2 while the review row is 1, so a lookup by row number instead of
    // match number would fail here.
    e.SetMaxRows(2);
    e.SetCellRaw(ColMatchNo, 2, "4");
    e.SetCellRaw(ColMatch, 2, "1");
    SetTrnCell(ColMatchNo, 1, "4");
    SetTrnCell(ColMatch, 1, "1");
    HiliteNewRow(1);
    EXPECT_EQ(HighlightedExistingRow(), 2);
    EXPECT_EQ(e.Info(ColDate, 2).backColor, HighlightColor());
    // Row 2 has no match number, so the highlighted existing row goes back to 0, meaning none.
    HiliteNewRow(2);
    EXPECT_EQ(HighlightedExistingRow(), 0);
    EXPECT_NE(e.Info(ColDate, 2).backColor, HighlightColor());
}

TEST_F(ReviewView, StatementPaneCaptions) {
    SetTrnCell(ColRawCode, 1, "by");
    // The security type picks the label for the quantity: "debt" gives Face Value here, and "opt"
    // gives Contracts further down, both in caption 8.
    SetTrnCell(ColRawSecType, 1, "debt");
    SetTrnCell(ColRawQty, 1, "10000");
    SetTrnCell(ColRawAmount, 1, "0");
    SetTrnCell(ColRawCommission, 1, "0");
    SetTrnCell(ColRawSymbol, 1, "T 2 1/2");
    SetTrnCell(ColRawName, 1, "cash");
    auto c = BrokerStmtCaptions(1);
    EXPECT_EQ(c[8], "Face Value: 10,000");
    // A zero amount still shows as .00, while caption 10 stays empty.
    EXPECT_EQ(c[6], "Amount: .00");
    EXPECT_EQ(c[10], "");
    EXPECT_EQ(c[5], "Symbol: T 2 1/2");
    EXPECT_TRUE(c[11].startsWith("Name: "));
    SetTrnCell(ColRawSecType, 1, "opt");
    SetTrnCell(ColRawQty, 1, "3");
    EXPECT_EQ(BrokerStmtCaptions(1)[8], "Contracts: 3");
    // Without a quantity the whole caption goes, label included.
    SetTrnCell(ColRawQty, 1, "");
    EXPECT_EQ(BrokerStmtCaptions(1)[8], "");
    // Row 0 stands for no active row, and its captions are blank rather than labels without
    // values.
    for (const QString& caption : BrokerStmtCaptions(0))
        EXPECT_TRUE(caption.isEmpty());
}

TEST_F(ReviewView, MonthsWrapAndTheCheckMoves) {
    // Thirteen places let months 1 to 12 be used as indexes directly; place 0 is not used.
    std::array<bool, 13> checks{};
    ReviewViewHooks().checkMonthItem = [&](int m, bool on) { checks[size_t(m)] = on; };
    CurMonthNo = 1;
    // Set by hand because no month change has gone through the hook yet; the first move must clear
    // it.
    checks[1] = true;
    // SelectMonth takes the month by reference and writes the wrapped value back: 0 becomes 12,
    // and 13 becomes 1.
    int m = 0;
    SelectMonth(m);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(CurMonthNo, 12);
    EXPECT_EQ(GetPostMonthNo(), 12);
    EXPECT_FALSE(checks[1]);
    EXPECT_TRUE(checks[12]);
    m = 13;
    SelectMonth(m);
    EXPECT_EQ(m, 1);
    EXPECT_TRUE(checks[1]);
    EXPECT_FALSE(checks[12]);
    // The hook holds a reference to the local array, so it must be dropped before the test
    // returns, or a later month change would write to a dead variable.
    ResetReviewViewHooks();
}

TEST_F(ReviewView, ARowCopiedToTheExistingGridTakesTheLastRowsFontAndColours) {
    Row(1, "dv", "Dep", "03/02/2026", "10");
    auto& e = ExistingGrid();
    e.SetMaxRows(1);
    // The style calls below name no cell; they act on the active one, so column and row are set
    // first.
    e.SetCol(17);
    e.SetRow(1);
    e.SetFontName("Courier");
    e.SetFontSize(13);
    e.SetFontItalic(true);
    e.SetFontBold(true);
    e.SetForeColor(QColor(0, 0, 128));
    CopyRowToExisting(1);
    ASSERT_EQ(e.MaxRows(), 2);
    // Column 17 is where the style was set; the date column and the last column show that it
    // spreads across the new row.
    for (int col : {17, ColDate, ReviewColCount}) {
        const auto info = e.Info(col, 2);
        EXPECT_EQ(info.fontName, "Courier") << col;
        EXPECT_EQ(info.fontSize, 13) << col;
        EXPECT_TRUE(info.fontItalic) << col;
        EXPECT_TRUE(info.fontBold) << col;
        EXPECT_EQ(info.foreColor, QColor(0, 0, 128)) << col;
    }
    EXPECT_EQ(e.CellText(ColDate, 2), "03/02/2026");
}
