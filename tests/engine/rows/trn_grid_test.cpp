/*
 * Checks the review grid, where broker data sits in the left columns and the transactions to be
 * posted are built in the columns to its right. The layout calls set headers, types, limits and
 * locks, so they must run before cells are written. Row functions then read the broker cells of a
 * row and fill its review cells, choosing the deposit or charge column by sign and ID. The grid is
 * shared, so the fixture resets it for each test. Other tests cover quantity scaling, remembered
 * payees, locale handling, the Enter key and the spread view.
 */
#include "engine/core/engine_hooks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"

#include "platform/grid/grid_views.h"
#include "platform/vb/vb_number.h"
#include "support/scripted.h"

#include <QLocale>
#include <QTest>
#include <QMap>
#include <gtest/gtest.h>

using namespace mv;

namespace {

// Rebuilds the shared grid in the order the layout needs: reset, size, broker columns, then review
// columns. The white background keeps a normal cell distinguishable from a greyed one.
class ReviewGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTrnEngineHooks();
        SetGridBackColor(QColor(Qt::white));
        auto& g = ReviewGrid();
        g.Reset();
        g.SetMaxRows(20);
        g.SetMaxCols(16);
        SetupBrokerColumns();
        SetupTrnGrid();
    }
    // A broker row: code, date, security type, symbol, CUSIP, amount, name, qty, trade date.
    void BrokerRow(int row, const QString& code, const QString& date, const QString& type,
                   const QString& symbol, const QString& cusip, const QString& amount, const QString& qty,
                   const QString& trade = {}) {
        // Writes the raw cells directly and runs no row function, so a test controls which review
        // cells are derived. The account number is the same in each row.
        auto& g = ReviewGrid();
        g.SetText(ColRawAccount, row, "12345678");
        g.SetText(ColRawCode, row, code);
        g.SetText(ColRawDate, row, date);
        g.SetText(ColRawSecType, row, type);
        g.SetText(ColRawSymbol, row, symbol);
        g.SetText(ColRawCusip, row, cusip);
        g.SetText(ColRawAmount, row, amount);
        g.SetText(ColRawQty, row, qty);
        g.SetText(ColRawTrade, row, trade);
    }
    // Greying is visible only as a background colour, so an unused amount cell is recognised by
    // the button face colour.
    bool Greyed(int col, int row) { return ReviewGrid().Info(col, row).backColor == ButtonFaceColor(); }
};

} // namespace

TEST_F(ReviewGridTest, LayoutOfAllColumns) {
    auto& g = ReviewGrid();
    // The fixture asks for 16 columns, and the review layout adds 22 after them.
    EXPECT_EQ(g.MaxCols(), 38);
    struct C {
        int col;
        const char* header;
        int type;
        bool locked;
        int width;
    } cases[] = {
        {1, "Account", vb::CellTypeStaticText, false, 7},
        {3, "Date", vb::CellTypeDate, true, 8},
        {7, "Amount", vb::CellTypeFloat, true, 9},
        {9, "Qty", vb::CellTypeFloat, true, 9},
        {13, "*", vb::CellTypeStaticText, false, 1},
        {14, "Comment", vb::CellTypeStaticText, false, 20},
        {15, "Check#", vb::CellTypeStaticText, false, 6},
        {17, "Match?", vb::CellTypeCheckBox, false, 5},
        {18, "Post?", vb::CellTypeCheckBox, false, 7}, // room for "Posted"
        {19, "ID", vb::CellTypeStaticText, true, 5},
        {20, "Date", vb::CellTypeDate, true, 10}, // the existing grid's four-digit years
        {21, "Payee/Payor", vb::CellTypeStaticText, false, 20},
        {22, "Pay#", vb::CellTypeStaticText, false, 4},
        {23, "Status", vb::CellTypeStaticText, true, 3},
        {24, "Deposit", vb::CellTypeFloat, true, 11},
        {25, "Charge", vb::CellTypeFloat, true, 11},
        {26, "Account", vb::CellTypeStaticText, false, 25},
        {27, "Acct#", vb::CellTypeStaticText, false, 4},
        {28, "Buy/Sold Date", vb::CellTypeDate, true, 8},
        {29, "Qty", vb::CellTypeFloat, true, 10},
        {30, "Symbol", vb::CellTypeEdit, true, 6},
        {31, "Memo", vb::CellTypeEdit, false, 20},
        {32, "Tax Basis", vb::CellTypeFloat, true, 11},
        {33, "Cap Gain Account", vb::CellTypeStaticText, false, 25},
        {35, "Cap Gain Amt", vb::CellTypeFloat, true, 11},
        {36, "Unrealized Account", vb::CellTypeStaticText, false, 25},
        {37, "Acct#", vb::CellTypeStaticText, false, 4},
        {38, "Unrealized Amt", vb::CellTypeFloat, true, 11},
    };
    // Row 0 holds the headers and row 5 stands for a data row, since type and lock are set for
    // whole columns. Widths are given in characters and compared in twips.
    for (const auto& c : cases) {
        EXPECT_EQ(g.CellText(c.col, 0), c.header) << c.col;
        EXPECT_EQ(g.CellTypeAt(c.col, 5), c.type) << c.col;
        EXPECT_EQ(g.IsCellLocked(c.col, 5), c.locked) << c.col;
        EXPECT_EQ(g.ColWidth(c.col), GridCharsToTwips(c.width)) << c.col;
    }
    EXPECT_EQ(g.CellText(16, 0), "match#");
    EXPECT_TRUE(g.ColHiddenAt(16));
    EXPECT_FALSE(g.ColHiddenAt(15));
    // The broker's quantity keeps nine decimals and the review quantity four, so a value can lose
    // digits when it is carried across.
    EXPECT_EQ(g.Info(9, 3).floatDecimals, 9);
    EXPECT_EQ(g.Info(29, 3).floatDecimals, 4);
    EXPECT_TRUE(g.Info(24, 3).floatSeparator);
    // Deposit starts at 0 because its direction comes from the column it is in. Capital gains can
    // be losses, so that column allows the same size below zero.
    EXPECT_EQ(g.Info(24, 3).floatMin, "0");
    EXPECT_EQ(g.Info(24, 3).floatMax, "9000000000009.99");
    EXPECT_EQ(g.Info(35, 3).floatMin, "-9000000000009.99");
    EXPECT_EQ(g.Info(31, 3).maxEditLen, 260);
    EXPECT_EQ(g.Info(1, 4).foreColor, GrayTextColor());
    EXPECT_EQ(g.Info(14, 4).foreColor, GrayTextColor());
    EXPECT_NE(g.Info(15, 4).foreColor, GrayTextColor());
    EXPECT_EQ(ReviewColumnAlignment(17), Qt::AlignCenter);
    EXPECT_TRUE(ReviewColumnAlignment(27) & Qt::AlignRight);
    // Limits hold: a negative deposit is refused.
    EXPECT_FALSE(g.SetText(ColDeposit, 2, "-5"));
    EXPECT_TRUE(g.SetText(ColCapGainAmt, 2, "-5"));
}

TEST_F(ReviewGridTest, AllowEditUnlocksTheMarkedColumns) {
    auto& g = ReviewGrid();
    // The argument is the lock state, not the permission: false unlocks the marked columns and
    // true locks them again.
    SetAllowEdit(false);
    for (int col : {19, 20, 23, 24, 25, 28, 29, 30, 32, 35, 38})
        EXPECT_FALSE(g.IsCellLocked(col, 3)) << col;
    EXPECT_TRUE(g.IsCellLocked(3, 3)); // broker columns keep their lock
    SetAllowEdit(true);
    for (int col : {19, 20, 23, 24, 25, 28, 29, 30, 32, 35, 38})
        EXPECT_TRUE(g.IsCellLocked(col, 3)) << col;
    // Columns outside the marked set stay open while the others are locked, so accounts, payees
    // and memos can still be changed.
    for (int col : {17, 18, 21, 22, 26, 27, 31, 33, 34, 36, 37})
        EXPECT_FALSE(g.IsCellLocked(col, 3)) << col;

    // The menu's check decides the lock at layout time.
    TrnEngineHooks().allowEditChecked = [] { return true; };
    SetupTrnGrid();
    EXPECT_FALSE(g.IsCellLocked(ColDeposit, 3));
}

TEST_F(ReviewGridTest, MatchNumbersAreClearedByLayout) {
    auto& g = ReviewGrid();
    // Running the layout again discards old match numbers, so it must not be repeated while
    // matches are still needed.
    g.SetText(ColMatchNo, 4, "7");
    SetupTrnGrid();
    EXPECT_EQ(GetTrnCell(ColMatchNo, 4), "");
}

TEST_F(ReviewGridTest, ExistingGridGetsTheReviewLayout) {
    bool read = false;
    // The layout itself triggers the read of existing transactions, so the hook has to be set
    // before SetupTrnGrid.
    TrnEngineHooks().readExistingTrnOnce = [&] { read = true; };
    SetupTrnGrid();
    EXPECT_TRUE(read);
    auto& q = ExistingGrid();
    EXPECT_EQ(q.MaxCols(), 38);
    // Both grids share column numbers, which lets the same constants address either one. The 16
    // broker columns exist in this grid too but are hidden.
    for (int c = 1; c <= 16; ++c)
        EXPECT_TRUE(q.ColHiddenAt(c)) << c;
    EXPECT_EQ(q.CellText(18, 0), " ");
    EXPECT_EQ(q.CellText(21, 0), "Payee/Payor");
    EXPECT_EQ(q.CellTypeAt(17, 2), vb::CellTypeCheckBox);
    EXPECT_EQ(q.CellTypeAt(24, 2), vb::CellTypeFloat);
    EXPECT_EQ(q.ColWidth(26), ReviewGrid().ColWidth(26));
    // Existing transactions are for viewing, so every column is locked, including those that the
    // review grid leaves open.
    for (int c = 1; c <= 38; ++c)
        EXPECT_TRUE(q.IsCellLocked(c, 2)) << c;
}

TEST_F(ReviewGridTest, SetRowAmountSignCases) {
    // The ID gives the normal direction: "Dep" uses Deposit, and "Chg" or a check number uses
    // Charge. An amount that is not above zero moves to the other column as its size and turns the
    // ID. Parentheses mean negative, so "(12.50)" with "Chg" becomes a 12.50 deposit with "Dep".
    // Zero turns as well, and 0.004 behaves like zero because it rounds to 0.00.
    struct C {
        const char* amount;
        const char* id;
        const char* deposit;
        const char* charge;
        const char* idAfter;
    } cases[] = {
        {"12.50", "Dep", "12.50", "", "Dep"},     {"-12.50", "Dep", "", "12.50", "Chg"},
        {"12.50", "Chg", "", "12.50", "Chg"},     {"(12.50)", "Chg", "12.50", "", "Dep"},
        {"40.00", "1234", "", "40.00", "1234"},   {"0", "Dep", "", "0.00", "Chg"},
        {"0", "Chg", "0.00", "", "Dep"},          {"0.004", "Dep", "", "0.00", "Chg"},
        {"-1234.5", "Dep", "", "1234.50", "Chg"},
    };
    int row = 1;
    for (const auto& c : cases) {
        // The ID is written first so that the check of the ID column can tell a kept value from a
        // turned one.
        SetRowID(row, c.id);
        SetRowAmount(row, c.amount, c.id);
        EXPECT_EQ(GetTrnCell(ColDeposit, row), c.deposit) << c.amount << " " << c.id;
        EXPECT_EQ(GetTrnCell(ColCharge, row), c.charge) << c.amount << " " << c.id;
        EXPECT_EQ(GetTrnCell(ColID, row), c.idAfter) << c.amount << " " << c.id;
        // One of the two amount cells is used and the other must be greyed, and UnusedAmountCol
        // has to name that greyed one.
        const bool usesDeposit = QString(c.deposit).size() > 0;
        EXPECT_EQ(Greyed(ColDeposit, row), !usesDeposit) << c.amount;
        EXPECT_EQ(Greyed(ColCharge, row), usesDeposit) << c.amount;
        EXPECT_EQ(UnusedAmountCol(row), usesDeposit ? ColCharge : ColDeposit);
        ++row;
    }
    // Deposits count as positive and charges as negative. Row 2 holds 12.50 in Charge and
    // therefore gives -12.5, while GetRowAmount returns the size without a sign.
    EXPECT_EQ(GetRowSignedAmount(1), 12.5);
    EXPECT_EQ(GetRowSignedAmount(2), -12.5);
    EXPECT_EQ(GetRowSignedAmount(9), -1234.5);
    EXPECT_EQ(GetRowAmount(2), "12.50");
    // The stored value is "1234.50"; the thousands separator appears only in the displayed text.
    EXPECT_EQ(ReviewGrid().CellText(ColCharge, 9), "1,234.50");
}

TEST_F(ReviewGridTest, BrokerColumnsFillTheReviewColumns) {
    // Each row leaves something out on purpose: row 1 has no symbol, row 2 no broker date, and row
    // 3 no trade date and a symbol made of blanks.
    BrokerRow(1, "by", "03/01/1996", "gb", "", "912828AB", "5000", "5000", "02/27/1996");
    BrokerRow(2, "by", "", "cl", "XYZ", "", "300", "3", "02/28/1996");
    BrokerRow(3, "sl", "03/04/1996", "cs", "   ", "CUSIP3", "2.5", "2.50");
    BrokerRow(4, "by", "03/05/1996", "gb", "T", "", "1", "-5000");
    for (int row = 1; row <= 4; ++row) {
        // The two dates stand in for each other. The date column prefers the broker date and the
        // buy/sold column the trade date, so one missing date still fills both.
        SetRowDateFromBroker(row);
        SetRowBuySoldDateFromBroker(row);
        SetRowQtyFromBroker(row);
        SetRowSymbolFromBroker(row);
    }
    EXPECT_EQ(GetTrnCell(ColDate, 1), "03/01/1996");
    EXPECT_EQ(GetTrnCell(ColDate, 2), "02/28/1996"); // no broker date: the trade date
    EXPECT_EQ(GetTrnCell(ColBuySoldDate, 1), "02/27/1996");
    EXPECT_EQ(GetTrnCell(ColBuySoldDate, 3), "03/04/1996"); // no trade date: the broker date
    EXPECT_EQ(GetRowQty(1), "5.0000");                      // bond: 5000 / 1000
    EXPECT_EQ(GetRowQty(2), "300.0000");                    // call option: 3 x 100
    EXPECT_EQ(GetRowQty(3), "2.5000");
    EXPECT_EQ(ReviewGrid().CellText(ColQty, 2), "300.0000");
    EXPECT_EQ(GetTrnCell(ColSymbol, 1), "912828AB");
    EXPECT_EQ(GetTrnCell(ColSymbol, 2), "XYZ");
    EXPECT_EQ(GetTrnCell(ColSymbol, 3), "CUSIP3"); // a blank symbol gives the CUSIP
    // A negative bond quantity is not scaled, and the Qty column refuses it.
    EXPECT_EQ(ScaleQtyBySecType("-5000", "gb"), "-5000");
}

TEST(ScaleQtyBySecType, ByCode) {
    // Bond types are divided by 1000 and option types multiplied by 100, so "7" of "cv" gives
    // 0.007 and "3" of "cl" gives 300. Other types return the text untouched, which is why "2.50"
    // keeps its last zero. The type must match in case: "GB" is not scaled.
    struct C {
        const char* qty;
        const char* type;
        const char* out;
    } cases[] = {{"5000", "gb", "5"},    {"2500", "debt", "2.5"}, {"0", "mb", "0"},
                 {"3", "cl", "300"},     {"2", "opt", "200"},     {"1.5", "pt", "150"},
                 {"2.50", "cs", "2.50"}, {"5000", "GB", "5000"},  {"-100", "zt", "-100"},
                 {"7", "cv", "0.007"}};
    for (const auto& c : cases)
        EXPECT_EQ(ScaleQtyBySecType(c.qty, c.type), c.out) << c.qty << " " << c.type;
}

TEST_F(ReviewGridTest, NumberWritersAndAccountNumbers) {
    // Positive numbers and zero get a leading blank where a minus would stand, so comparisons with
    // cell text must allow for it.
    SetRowActNo(1, 120);
    SetRowCapGainActNo(1, -5);
    SetRowUnrealActNo(1, 0);
    EXPECT_EQ(GetTrnCell(ColActNo, 1), " 120");
    EXPECT_EQ(GetTrnCell(ColCapGainActNo, 1), "-5");
    EXPECT_EQ(GetTrnCell(ColUnrealActNo, 1), " 0");
    // These amounts are whole cents: 123456 becomes 1234.56, -2550 becomes -25.50, and 5 needs the
    // leading zeros of 0.05.
    SetRowTaxBasis(1, 123456);
    SetRowCapGainAmt(1, -2550);
    SetRowUnrealAmt(1, 5);
    EXPECT_EQ(GetTrnCell(ColTaxBasis, 1), "1234.56");
    EXPECT_EQ(ReviewGrid().CellText(ColTaxBasis, 1), "1,234.56");
    EXPECT_EQ(GetTrnCell(ColCapGainAmt, 1), "-25.50");
    EXPECT_EQ(GetTrnCell(ColUnrealAmt, 1), "0.05");
    // Reading a number back accepts the leading blank, and an empty cell counts as 0.
    ReviewGrid().SetText(ColPayNo, 1, " 42");
    EXPECT_EQ(GetRowPayNo(1), 42);
    ReviewGrid().SetText(ColPayNo, 2, "");
    EXPECT_EQ(GetRowPayNo(2), 0);
    // Selecting moves the grid's current cell, which changes what later row-relative calls act on.
    SelectCapGainAccountCell(3);
    EXPECT_EQ(ReviewGrid().Col(), ColCapGainAccount);
    EXPECT_EQ(ReviewGrid().Row(), 3);
    SetRowCapGainAccount(3, "Gains");
    SetRowUnrealAccount(3, "Unrealized");
    SetRowAccountName(3, "Cash");
    EXPECT_EQ(GetTrnCell(ColCapGainAccount, 3), "Gains");
    EXPECT_EQ(GetTrnCell(ColUnrealAccount, 3), "Unrealized");
    // CopyTrnCell takes no row, it works on the current one, so the row must be set first.
    ReviewGrid().SetRow(3);
    CopyTrnCell(ColAccount, ColMemo);
    EXPECT_EQ(GetTrnCell(ColMemo, 3), "Cash");
}

TEST_F(ReviewGridTest, DepositAndChargeFromBroker) {
    BrokerRow(1, "dp", "03/01/1996", "", "", "", "125.5", "");
    BrokerRow(2, "wd", "03/01/1996", "", "", "", "80", "");
    // The amount comes back through this reference. Deposits return as positive and charges as
    // negative, so the broker's 80 in row 2 gives -80.
    double amount = 1;
    SetRowDepositFromBroker(1, amount);
    EXPECT_EQ(amount, 125.5);
    EXPECT_TRUE(Greyed(ColCharge, 1));
    SetRowChargeFromBroker(2, amount);
    EXPECT_EQ(amount, -80);
    EXPECT_TRUE(Greyed(ColDeposit, 2));
    // With no broker amount the reference is set to 0, replacing the -80 left by the previous
    // call.
    BrokerRow(3, "dp", "03/01/1996", "", "", "", "", "");
    SetRowDepositFromBroker(3, amount);
    EXPECT_EQ(amount, 0);
}

// A negative broker amount cannot stand in an amount column: it goes into the other column
// as its size with the ID turned, so it is still in the review grid and the signed amount
// is the broker's.
TEST_F(ReviewGridTest, NegativeBrokerAmountsMoveToTheOtherColumn) {
    // No answers are queued, since moving the amount must not need a message box.
    testsupport::ScopedPrompter prompter;
    BrokerRow(1, "dp", "03/01/1996", "", "", "", "-125.5", "");
    BrokerRow(2, "wd", "03/01/1996", "", "", "", "-1,080.25", "");
    SetRowID(1, "Dep");
    SetRowID(2, "Chg");
    double amount = 0;
    // The returned amount keeps the sign: -125.5 stays negative although the grid now shows 125.50
    // under Charge.
    SetRowDepositFromBroker(1, amount);
    EXPECT_EQ(amount, -125.5);
    EXPECT_EQ(GetTrnCell(ColDeposit, 1), "");
    EXPECT_EQ(GetTrnCell(ColCharge, 1), "125.50");
    EXPECT_EQ(GetTrnCell(ColID, 1), "Chg");
    EXPECT_TRUE(Greyed(ColDeposit, 1));
    EXPECT_FALSE(Greyed(ColCharge, 1));
    EXPECT_EQ(GetRowSignedAmount(1), -125.5);
    // A charge of -1,080.25 is money coming in, so it returns as +1080.25 and lands in Deposit.
    // The grouping comma does not stop the reading.
    SetRowChargeFromBroker(2, amount);
    EXPECT_EQ(amount, 1080.25);
    EXPECT_EQ(GetTrnCell(ColDeposit, 2), "1080.25");
    EXPECT_EQ(GetTrnCell(ColCharge, 2), "");
    EXPECT_EQ(GetTrnCell(ColID, 2), "Dep");
    EXPECT_EQ(GetRowSignedAmount(2), 1080.25);
}

// Numbers the engine and the statements wrote into the grid are read in their own format,
// whatever the desktop's locale (the ctest run "InAnyLocale" also runs under de_DE.UTF-8).
TEST_F(ReviewGridTest, EngineAmountsReadInAnyLocale) {
    // If the environment asks for German, make sure it really took effect; otherwise the run would
    // pass without testing a decimal comma.
    if (qgetenv("LC_ALL") == "de_DE.UTF-8") {
        ASSERT_EQ(QLocale::system().decimalPoint(), ",") << "the German locale is not installed";
    }
    // The default locale belongs to the whole process, so it is kept here and put back at the end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    testsupport::ScopedPrompter prompter; // an "Invalid number" box fails the test
    // In German the comma marks decimals and the point groups thousands, so "1,234.50" would be
    // misread under the desktop's rules. The check number 1001 is replaced by "Dep" when its
    // negative amount turns into a deposit.
    struct C {
        const char* amount;
        const char* id;
        const char* deposit;
        const char* charge;
        const char* idAfter;
    } cases[] = {
        {"-12.50", "Dep", "", "12.50", "Chg"},        {"-1,234.50", "Dep", "", "1,234.50", "Chg"},
        {"(100.00)", "Chg", "100.00", "", "Dep"},     {"(1,234.56)", "1001", "1,234.56", "", "Dep"},
        {"1,234.50", "Dep", "1234.5", "", "Dep"},
    };
    int row = 1;
    for (const auto& c : cases) {
        SetRowID(row, c.id);
        SetRowAmount(row, c.amount, c.id);
        // Emptiness and numeric value are compared, not text, because the expected strings differ
        // in grouping and decimals, as in "1234.5" for "1,234.50".
        EXPECT_EQ(GetTrnCell(ColDeposit, row).isEmpty(), QString(c.deposit).isEmpty()) << c.amount;
        EXPECT_EQ(GetTrnCell(ColCharge, row).isEmpty(), QString(c.charge).isEmpty()) << c.amount;
        const QString shown = GetTrnCell(QString(c.deposit).isEmpty() ? ColCharge : ColDeposit, row);
        EXPECT_EQ(EngineAmountValue(shown), EngineAmountValue(QString(c.deposit).isEmpty() ? c.charge : c.deposit))
            << c.amount;
        EXPECT_EQ(GetTrnCell(ColID, row), c.idAfter) << c.amount;
        ++row;
    }
    EXPECT_EQ(GetRowSignedAmount(2), -1234.5);
    BrokerRow(10, "wd", "03/01/1996", "", "", "", "-12.50", "");
    double amount = 0;
    SetRowChargeFromBroker(10, amount);
    EXPECT_EQ(amount, 12.5);
    // The reader also takes exponent form and a minus written after the number.
    EXPECT_EQ(EngineAmountValue("1E-05"), 0.00001);
    EXPECT_EQ(EngineAmountValue("12.50-"), -12.5);
    QLocale::setDefault(before);
}

// The broker layout makes Enter move to the next cell, past hidden columns and on to the
// next row; a grid without that setting leaves Enter alone.
TEST_F(ReviewGridTest, EnterMovesToTheNextCell) {
    auto& g = ReviewGrid();
    EXPECT_EQ(g.EditEnterAction(), vb::SpreadGrid::EditEnterActionNext);
    vb::SpreadView view(&g);
    view.show();
    // Column 18 is hidden, so Enter from 17 must land on 19 in the same row.
    g.MoveActiveCell(17, 2);
    g.SetColHiddenAt(18, true);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(g.ActiveCol(), 19);
    EXPECT_EQ(g.ActiveRow(), 2);
    // From the last column Enter wraps to row 3. The target must be a visible column, as the
    // layout already hides column 16.
    g.MoveActiveCell(g.MaxCols(), 2);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(g.ActiveRow(), 3);
    EXPECT_FALSE(g.ColHiddenAt(g.ActiveCol()));
    // A grid that never had the broker layout reports the key as not handled.
    vb::SpreadGrid plain;
    plain.SetMaxRows(3);
    plain.SetMaxCols(3);
    EXPECT_FALSE(plain.EnterKey());
}

TEST_F(ReviewGridTest, GreyUnusedAmountsOnOneRow) {
    SetRowID(1, "Dep");
    // Clears any grey from the charge cell first, so the check below can succeed only through
    // GreyUnusedAmounts.
    UnGreyTrnCell(ColCharge, 1);
    GreyUnusedAmounts();
    EXPECT_TRUE(Greyed(ColCharge, 1));
    EXPECT_FALSE(Greyed(ColDeposit, 1));
    EXPECT_FALSE(Greyed(ColDeposit, 2)); // past the filled rows nothing changes
    HideTrnRow(1);
    EXPECT_TRUE(ReviewGrid().RowHiddenAt(1));
}

TEST_F(ReviewGridTest, StatusAndMemoFromOptions) {
    // A name missing from the map reads as false, so all options start switched off and are turned
    // on one by one.
    QMap<QString, bool> flags;
    TrnEngineHooks().optionFlag = [&](const QString& n) { return flags.value(n); };
    TrnEngineHooks().optionStatus = [] { return QStringLiteral("C"); };
    BrokerRow(1, "dv", "03/01/1996", "cs", "", "CUSIP1", "10", "");
    ReviewGrid().SetText(ColRawName, 1, " Acme Corp ");
    ReviewGrid().SetText(ColRawComment, 1, " Quarterly ");
    SetRowStatus(1);
    EXPECT_EQ(GetTrnCell(ColStatus, 1), "C");
    EXPECT_EQ(RowMemoText(1), "");
    flags["MemosfromName"] = true;
    EXPECT_EQ(RowMemoText(1), "Acme Corp");
    // With all three sources on, the parts are trimmed and joined by single blanks in a fixed
    // order: comment, name, symbol. The row has no symbol, so its CUSIP fills that place.
    flags["MemosfromComments"] = true;
    flags["MemosfromSymbols"] = true;
    SetRowMemo(1);
    EXPECT_EQ(GetTrnCell(ColMemo, 1), "Quarterly Acme Corp CUSIP1");
}

TEST(FindRememberedPayee, KeysInOrder) {
    ResetTrnEngineHooks();
    QStringList asked;
    QMap<QString, QString> store;
    // Records each key before answering, so the test sees the search order as well as the result.
    TrnEngineHooks().rememberedPayee = [&](const QString& key) {
        asked << key;
        return store.value(key);
    };
    // Keys run from the most specific to the plain code, and an empty answer moves on to the next.
    // The symbol is put in lower case while the name keeps its own. The name key is tried for "mf"
    // but not for "cs".
    EXPECT_EQ(FindRememberedPayee("dv", "mf", "VFIAX", "Index Fund"), "");
    EXPECT_EQ(asked, (QStringList{"dv-mf-vfiax", "dv-mf-Index Fund", "dv-mf", "dv"}));
    asked.clear();
    EXPECT_EQ(FindRememberedPayee("dv", "cs", "ABC", "Name"), "");
    EXPECT_EQ(asked, (QStringList{"dv-cs-abc", "dv-cs", "dv"}));
    // Both a name key and a type key are stored for "mn"; the name key must win because it is
    // asked first.
    store["dv-mn-Muni Fund"] = "Muni Payee";
    store["dv-mn"] = "Type Payee";
    EXPECT_EQ(FindRememberedPayee("dv", "mn", "X", "Muni Fund"), "Muni Payee");
    store["dv"] = "Code Payee";
    // "cs" has no entry of its own and does not use the name, so the search falls through to "dv".
    EXPECT_EQ(FindRememberedPayee("dv", "cs", "X", "Muni Fund"), "Code Payee");
}

TEST_F(ReviewGridTest, ShownInASpreadView) {
    BrokerRow(1, "by", "03/01/1996", "cs", "ABC", "", "100", "10");
    SetRowDateFromBroker(1);
    SetRowAmount(1, "100", "Chg");
    // False hides the 16 broker columns and leaves the review columns showing.
    ShowInvestmentData(false);
    vb::SpreadView view(&ReviewGrid());
    auto* model = view.model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->columnCount(), 38);
    // The model counts from 0 and the grid from 1: model column 20 is grid column 21, and model
    // row 0 is grid row 1.
    EXPECT_EQ(model->headerData(20, Qt::Horizontal, Qt::DisplayRole).toString(), "Payee/Payor");
    EXPECT_EQ(model->headerData(17, Qt::Horizontal, Qt::DisplayRole).toString(), "Post?");
    // The ID passed was "Chg", so the amount is found under Charge, grid column 25.
    EXPECT_EQ(model->data(model->index(0, 24), Qt::DisplayRole).toString(), "100.00");
    EXPECT_EQ(model->data(model->index(0, 19), Qt::DisplayRole).toString(), "03/01/1996");
    for (int c = 0; c < 16; ++c)
        EXPECT_TRUE(view.isColumnHidden(c)) << c;
    EXPECT_FALSE(view.isColumnHidden(16));
    EXPECT_FALSE(view.isColumnHidden(37));
    // Showing the broker data reveals all of it, including the match number column that the layout
    // had hidden.
    ShowInvestmentData(true);
    EXPECT_FALSE(ReviewGrid().ColHiddenAt(1));
    EXPECT_FALSE(ReviewGrid().ColHiddenAt(16));
}
