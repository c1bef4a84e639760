// The review columns derived from a row's broker columns, code by code.
#include "engine/core/engine_hooks.h"
#include "engine/rows/review_cells.h"
#include "engine/review/row_writers.h"
#include "engine/rows/trn_grid.h"
#include "platform/vb/vb_number.h"
#include "shell/globals.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {
int RowWith(const QString& code, const QString& amount, const QString& secType = "cs",
            const QString& checkNo = "", const QString& qty = "10") {
    const int row = BeginTrnRow();
    auto put = [&](int col, const QString& text) { ReviewGrid().SetText(col, row, text); };
    put(ColRawCode, code);
    put(ColRawDate, "01/05/2024");
    put(ColRawTrade, "01/03/2024");
    put(ColRawSecType, secType);
    put(ColRawSymbol, "ABC");
    put(ColRawCusip, "123456789");
    put(ColRawAmount, amount);
    put(ColRawQty, qty);
    put(ColRawCheckNo, checkNo);
    return row;
}
} // namespace

TEST(DeriveReviewCells, CodeTable) {
    ResetProgramGlobals();
    ReviewGrid().Reset(); // rows an earlier test left would shift the new ones
    SetupTrnGrid();
    SysSettings[44] = 77;
    TrnEngineHooks().accountName = [](long n) { return n == 77 ? QString("Unrealized Gain") : QString(); };
    struct Case {
        const char* code;
        const char* amount;
        const char* secType;
        const char* check;
        int index;
        const char* id;
        const char* deposit;
        const char* charge;
        double signedAmount;
    } cases[] = {
        {"by", "150.25", "cs", "", 3, "Chg", "", "150.25", -150.25},
        {"sl", "99.5", "cs", "", 9, "Dep", "99.5", "", 99.5},
        {"li", "40", "cs", "", 16, "Chg", "", "0", 0},
        {"lo", "40", "cs", "", 17, "Dep", "0", "", 0},
        {"dv", "12", "cs", "", 6, "Dep", "12", "", 12},
        {"dv", "-12", "cs", "", 6, "Chg", "", "12", -12},
        {"pa", "30", "cs", "", 14, "Chg", "", "30", -30},
        {"pa", "-30", "cs", "", 14, "Dep", "30", "", 30},
        {"dp", "500", "ex", "", 5, "Chg", "", "500", -500},
        {"dp", "500", "cs", "", 5, "Dep", "500", "", 500},
        {"wd", "75", "cs", " 0042 ", 11, "42", "", "75", -75},
        {"wd", "75", "cs", "", 11, "Chg", "", "75", -75},
        {"rc", "8", "cs", "", 8, "Dep", "8", "", 8},
        {"xx", "8", "cs", "", 13, "", "", "", 0},
        // Amounts as statements write them: groups, parentheses; negative broker amounts of the
        // security and cash codes go to the other column instead of vanishing.
        {"dv", "(1,250.00)", "cs", "", 6, "Chg", "", "1250", -1250},
        {"in", "1,250.75", "cs", "", 7, "Dep", "1250.75", "", 1250.75},
        {"dp", "-500", "cs", "", 5, "Chg", "", "500", -500},
        {"sl", "-99.5", "cs", "", 9, "Chg", "", "99.5", -99.5},
    };
    for (const auto& c : cases) {
        const int row = RowWith(c.code, c.amount, c.secType, c.check);
        int index = -1;
        double amount = 1;
        DeriveReviewCells(row, c.code, index, amount);
        SCOPED_TRACE(std::string(c.code) + " " + c.amount);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(GetTrnCell(ColID, row), c.id);
        // Amount cells show their value with two decimals: compare the numbers, and emptiness.
        auto same = [](const QString& cell, const char* expected) {
            if (QString(expected).isEmpty()) return cell.trimmed().isEmpty();
            return !cell.trimmed().isEmpty() && vb::Val(QString(cell).remove(',')) == vb::Val(expected);
        };
        EXPECT_TRUE(same(GetTrnCell(ColDeposit, row), c.deposit))
            << GetTrnCell(ColDeposit, row).toStdString();
        EXPECT_TRUE(same(GetTrnCell(ColCharge, row), c.charge)) << GetTrnCell(ColCharge, row).toStdString();
        EXPECT_DOUBLE_EQ(amount, c.signedAmount);
    }
    // A sale: trade date, quantity, symbol and the capital-gain defaults.
    const int sale = RowWith("sl", "99.5");
    int index = 0;
    double amount = 0;
    DeriveReviewCells(sale, "sl", index, amount);
    EXPECT_EQ(GetTrnCell(ColBuySoldDate, sale), "01/03/2024");
    EXPECT_EQ(vb::Val(GetTrnCell(ColQty, sale)), 10);
    EXPECT_EQ(GetTrnCell(ColSymbol, sale), "ABC");
    EXPECT_EQ(GetTrnCell(ColUnrealAccount, sale), "Unrealized Gain");
    EXPECT_EQ(vb::Val(GetTrnCell(ColUnrealActNo, sale)), 77);
    // A receipt of shares: quantity 0.
    const int receipt = RowWith("rc", "8");
    DeriveReviewCells(receipt, "rc", index, amount);
    EXPECT_EQ(vb::Val(GetTrnCell(ColQty, receipt)), 0);
    TrnEngineHooks().accountName = nullptr;
}

// An income row names its security in Symbol, as the statement pane does (the ticker, else
// the CUSIP); the cell stays greyed, posting the income does not use it. A deposit has none.
TEST(DeriveReviewCells, IncomeRowsShowTheirSecurity) {
    ResetProgramGlobals();
    ReviewGrid().Reset();
    SetupTrnGrid();
    const struct {
        const char* code;
        const char* symbol;
        const char* cusip;
        const char* shown;
    } cases[] = {
        {"dv", "ACME", "000000001", "ACME"}, {"dv", "", "000000001", "000000001"}, {"in", "BOND1", "", "BOND1"},
        {"ai", "BOND1", "", "BOND1"},        {"pa", "BOND1", "", "BOND1"},         {"sa", "BOND1", "", "BOND1"},
        {"dp", "ACME", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.symbol);
        const int row = RowWith(c.code, "12");
        ReviewGrid().SetText(ColRawSymbol, row, c.symbol);
        ReviewGrid().SetText(ColRawCusip, row, c.cusip);
        int index = 0;
        double amount = 0;
        DeriveReviewCells(row, c.code, index, amount);
        EXPECT_EQ(GetTrnCell(ColSymbol, row).trimmed().toStdString(), c.shown);
        EXPECT_TRUE(GetTrnCell(ColQty, row).trimmed().isEmpty());
        EXPECT_EQ(ReviewGrid().Info(ColSymbol, row).backColor, ButtonFaceColor());
    }
}

TEST(DeriveReviewCells, UnknownCodeIsReportedForEveryRow) {
    ResetProgramGlobals();
    ReviewGrid().Reset(); // rows an earlier test left would shift the new ones
    SetupTrnGrid();
    // "xc" and an unknown code: one box per row, this procedure's own.
    for (const QString code : {"zz", "xc"}) {
        testsupport::ScopedPrompter prompter;
        prompter.Answer(vb::vbOK);
        const int row = RowWith(code, "5");
        int index = -1;
        double amount = 3;
        DeriveReviewCells(row, code, index, amount);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(amount, 0);
        ASSERT_EQ(prompter.Boxes().size(), 1u) << code.toStdString();
        EXPECT_EQ(prompter.LastBox().prompt, "Undefine Transaction code: " + code + "\r\non row:" +
                                                 QString(" %1").arg(row) + "\r\nTransaction will not be process.");
    }
}
