// The Transaction Summary window on a real statement loaded and audited through the engine:
// the code rows, hidden rows, the "Invalid" row, subtotals and Total; regrouping by dragging
// and by the popup's Move Row After; the popup's enabling; keys and buttons.
#include "data/transactions/record_wrappers.h"
#include "platform/desktop/clipboard.h"
#include "shell/forms.h"
#include "summary_support.h"
#include "support/scripted.h"

#include "platform/desktop/printing.h"
#include "engine/rows/engine_start.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QPrinter>
#include <QLabel>
#include <QMenu>

using namespace mv;
using namespace summarytest;

namespace {

class SummaryWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The matched total, the journal and the globals another test left would show in the
        // reconcile lines.
        ResetProgramGlobals();
        ResetTrnEngine();
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        OptionsFileName = dir.filePath("Test.mvo");
        CurMonthNo = 3;
        CurJournalNo = 1000; // an asset journal
        // The journal's balance of the month: 1,000.00.
        TrnEngineHooks().readAccountPeriods = [](long) {
            CurAct.Balance.fill(0);
            CurAct.Balance[3] = 100000;
        };
    }
    void TearDown() override {
        ResetTrnEngine();
        ResetProgramGlobals();
    }
    QTemporaryDir dir;
    testsupport::ScopedPrompter prompter;
};

double Num(const vb::FlexGrid& g, int row, int col) {
    return g.ValueMatrix(row, col);
}

TEST_F(SummaryWindow, StatementRowsBySubtotalsAndTotal) {
    ASSERT_EQ(LoadAndAudit(Fixture("fidelity.ofx")), 17);
    EntityName = "Smith <b>&</b> Sons";
    InstallTrnSummaryHooks();
    WithSummary([&](frmMVSum& w) {
        auto& g = w.Grid();
        EXPECT_EQ(w.windowTitle(), "Maravel Transactions Summary");
        // Title lines: statement and entity texts shown as they are, the number masked.
        EXPECT_EQ(w.lblRecTitle[2]->text(), "Smith <b>&</b> Sons");
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(w.lblRecTitle[size_t(i)]->textFormat(), Qt::PlainText);
        EXPECT_EQ(w.lblRecTitle[3]->text(), "Maravel Transactions Summary");
        EXPECT_EQ(w.lblRecTitle[4]->text(), "fidelity.com Brokerage Account Number: XXXXXX7890");
        EXPECT_EQ(w.lblRecTitle[5]->text(), "Month: Mar for Date Range: 7/10/2012 - 9/8/2012");
        EXPECT_TRUE(w.lblRecTitle[6]->text().startsWith("Account: "));
        // Header texts and the hidden key column.
        EXPECT_EQ(g.TextMatrix(0, 3), "Number\r\nfrom Broker");
        EXPECT_EQ(g.TextMatrix(0, 7), "Number\r\n Not Posted");
        EXPECT_TRUE(g.ColHidden(1));
        EXPECT_EQ(w.flexMVSum->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                  "Number\nfrom Broker");
        // Code rows in display order; rows of codes the statement lacks are hidden.
        const struct {
            const char* desc;
            int count;
        } rows[] = {{"Deposit", 2}, {"Withdrawal", 1}, {"Dividend Income", 4}, {"Interest Income", 0},
                    {"Buy", 8},     {"Sell", 2},       {"Uncoded", 0}};
        for (const auto& r : rows) {
            const int row = RowOf(g, r.desc);
            ASSERT_GT(row, 0) << r.desc;
            EXPECT_EQ(Num(g, row, 3), r.count) << r.desc;
            EXPECT_EQ(g.RowHidden(row), r.count == 0) << r.desc;
            EXPECT_FALSE(g.IsSubtotal(row));
        }
        EXPECT_EQ(RowOf(g, "Invalid"), -1);
        // Nothing posted: the posted columns are zero, the not-posted ones equal the loaded.
        const int buy = RowOf(g, "Buy");
        EXPECT_EQ(g.DisplayText(buy, 5), "");
        EXPECT_EQ(g.TextMatrix(buy, 6), "0.00");
        EXPECT_EQ(g.TextMatrix(buy, 8), g.TextMatrix(buy, 4));
        EXPECT_EQ(g.DisplayText(RowOf(g, "Interest Income"), 3), "");
        // Subtotals: 3 (deposits, withdrawals), 4 (income), 10 (buys and sells), and the last
        // group with no rows hidden; the Total row after them.
        const int sub1 = SubtotalBelow(g, 1), sub2 = SubtotalBelow(g, sub1 + 1), sub3 = SubtotalBelow(g, sub2 + 1),
                  sub4 = SubtotalBelow(g, sub3 + 1), total = SubtotalBelow(g, sub4 + 1);
        EXPECT_EQ(sub1, 3);
        EXPECT_EQ(g.TextMatrix(sub1, 2), "Subtotal");
        EXPECT_EQ(Num(g, sub1, 3), 3);
        EXPECT_NEAR(Num(g, sub1, 4), Num(g, 1, 4) + Num(g, 2, 4), 0.001);
        EXPECT_EQ(Num(g, sub2, 3), 4);
        EXPECT_EQ(Num(g, sub3, 3), 10);
        EXPECT_TRUE(g.RowHidden(sub4));
        EXPECT_FALSE(g.RowHidden(sub1));
        EXPECT_EQ(g.TextMatrix(total, 2), "Total");
        EXPECT_EQ(total, GetLastSummaryRow());
        EXPECT_EQ(Num(g, total, 3), 17);
        double sum = 0;
        for (int r = 1; r < total; ++r)
            if (!g.IsSubtotal(r)) sum += Num(g, r, 8);
        EXPECT_NEAR(Num(g, total, 8), sum, 0.001);
        EXPECT_TRUE(g.CellFontBold(sub1, 2));
        EXPECT_TRUE(g.CellFontBold(total, 8));
        // Subtotal figures carry a line over them; code rows none.
        EXPECT_EQ(g.CellBorders(sub1, 4).top, 1);
        EXPECT_EQ(g.CellBorders(1, 4).top, 0);
        // The reconcile lines follow the Total row.
        EXPECT_EQ(g.TextMatrix(total + 2, 2), "Balance (Quenmark)");
        EXPECT_EQ(g.TextMatrix(total + 2, 8), "1,000.00");
    });
}

// A buy split into three review rows (two added above the broker's own) is still one of
// the broker's transactions: the Buy count stays, the amount is the split rows' sum, and no
// row is left over as "Invalid".
TEST_F(SummaryWindow, ASplitRowStaysOneOfTheBrokersTransactions) {
    ASSERT_EQ(LoadAndAudit(Fixture("fidelity.ofx")), 17);
    InstallTrnSummaryHooks();
    int buy = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt() && !buy; ++r)
        if (GetTrnCell(ColRawCode, r).trimmed() == "by") buy = r;
    ASSERT_GT(buy, 0);
    auto& g = ReviewGrid();
    for (int i = 0; i < 2; ++i) {
        g.SetMaxRows(g.MaxRows() + 1);
        g.InsertRows(buy, 1);
        for (int col = 1; col <= g.MaxCols(); ++col)
            g.SetCellRaw(col, buy, g.CellRaw(col, buy + 1));
    }
    MarkSplitRows(buy, 3);
    ASSERT_EQ(g.DataRowCnt(), 19);
    WithSummary([&](frmMVSum& w) {
        auto& s = w.Grid();
        EXPECT_EQ(Num(s, RowOf(s, "Buy"), 3), 8);
        EXPECT_EQ(RowOf(s, "Invalid"), -1);
        EXPECT_EQ(Num(s, GetLastSummaryRow(), 3), 17);
    });
}

TEST_F(SummaryWindow, RowsNoCodeCountedMakeTheInvalidRowWithItsOwnSubtotal) {
    // Two rows whose code is none of the engine's: "Invalid Transaction Code:" once, then
    // silenced.
    prompter.Answer(vb::vbNo);
    ASSERT_EQ(LoadAndAudit(Fixture("fidelity.ofx"),
                           [] {
                               SetTrnCell(ColRawCode, 5, QStringLiteral("zz"));
                               SetTrnCell(ColRawCode, 6, QStringLiteral("zz"));
                           }),
              17);
    InstallTrnSummaryHooks();
    WithSummary([&](frmMVSum& w) {
        auto& g = w.Grid();
        const int invalid = RowOf(g, "Invalid");
        ASSERT_GT(invalid, 0);
        EXPECT_FALSE(g.RowHidden(invalid));
        EXPECT_EQ(g.TextMatrix(invalid, 1), " 4");
        EXPECT_EQ(g.TextMatrix(invalid, 3), "2");
        EXPECT_EQ(g.TextMatrix(invalid, 4), "0.00");
        EXPECT_EQ(g.TextMatrix(invalid, 5), "");
        // Its own group: a subtotal directly below it, then the Total of all 17 rows.
        EXPECT_TRUE(g.IsSubtotal(invalid - 1));
        EXPECT_TRUE(g.IsSubtotal(invalid + 1));
        EXPECT_EQ(Num(g, invalid + 1, 3), 2);
        EXPECT_EQ(g.TextMatrix(invalid + 2, 2), "Total");
        EXPECT_EQ(Num(g, invalid + 2, 3), 17);
    });
}

TEST_F(SummaryWindow, DraggingInterestIncomeUnderDepositMovesItsFiguresAndKeepsTheTotal) {
    ASSERT_EQ(LoadAndAudit(EditedCopy(dir, "fidelity.ofx", "<INCOMETYPE>DIV", "<INCOMETYPE>INTEREST")), 17);
    InstallTrnSummaryHooks();
    WithSummary([&](frmMVSum& w) {
        auto& g = w.Grid();
        const int interest = RowOf(g, "Interest Income");
        ASSERT_EQ(Num(g, interest, 3), 1);
        const double amount = Num(g, interest, 4);
        EXPECT_NE(amount, 0);
        const int sub1 = SubtotalBelow(g, 1), sub2 = SubtotalBelow(g, sub1 + 1);
        const double group1 = Num(g, sub1, 4), group2 = Num(g, sub2, 4);
        const int total = GetLastSummaryRow();
        QStringList totalRow;
        for (int c = 3; c <= 8; ++c)
            totalRow << g.TextMatrix(total, c);
        const QString difference = g.TextMatrix(g.Rows() - 1, 8);
        // Dropped on Withdrawal: it lands directly under Deposit.
        DragRow(w, interest, 2);
        EXPECT_EQ(g.TextMatrix(2, 2), "Interest Income");
        EXPECT_EQ(g.TextMatrix(2, 1), g.TextMatrix(1, 1));
        const int newSub1 = SubtotalBelow(g, 1), newSub2 = SubtotalBelow(g, newSub1 + 1);
        EXPECT_EQ(newSub1, 4);
        EXPECT_EQ(Num(g, newSub1, 3), 4);
        EXPECT_NEAR(Num(g, newSub1, 4), group1 + amount, 0.001);
        EXPECT_EQ(Num(g, newSub2, 3), 3);
        EXPECT_NEAR(Num(g, newSub2, 4), group2 - amount, 0.001);
        EXPECT_EQ(GetLastSummaryRow(), total);
        QStringList after;
        for (int c = 3; c <= 8; ++c)
            after << g.TextMatrix(GetLastSummaryRow(), c);
        EXPECT_EQ(after, totalRow);
        EXPECT_EQ(g.TextMatrix(total + 2, 2), "Balance (Quenmark)");
        EXPECT_EQ(g.TextMatrix(g.Rows() - 1, 8), difference);
        // A subtotal row, the Total row and a reconcile line do not drag; a drop on the Total
        // row leaves the row in place.
        const QString before = g.TextMatrix(newSub1, 2);
        DragRow(w, newSub1, 1);
        EXPECT_EQ(g.TextMatrix(newSub1, 2), before);
        DragRow(w, total + 2, 1);
        EXPECT_EQ(g.TextMatrix(1, 2), "Deposit");
        DragRow(w, 1, total);
        EXPECT_EQ(g.TextMatrix(1, 2), "Deposit");
        EXPECT_EQ(g.TextMatrix(GetLastSummaryRow(), 2), "Total");
    });
}

TEST_F(SummaryWindow, MoveRowAfterAboveASubtotalGivesTheRowASubtotalOfItsOwn) {
    ASSERT_EQ(LoadAndAudit(Fixture("fidelity.ofx")), 17);
    InstallTrnSummaryHooks();
    WithSummary([&](frmMVSum& w) {
        auto& g = w.Grid();
        const int dividend = RowOf(g, "Dividend Income");
        const int sell = RowOf(g, "Sell");
        ASSERT_GT(sell, dividend);
        // Select the Dividend Income row and open the popup on it.
        w.flexMVSum->setCurrentIndex(w.flexMVSum->model()->index(dividend - 1, 1));
        QTest::mouseClick(w.flexMVSum->viewport(), Qt::RightButton, Qt::NoModifier,
                          w.flexMVSum->visualRect(w.flexMVSum->currentIndex()).center());
        EXPECT_TRUE(w.mnuPU->isVisible());
        EXPECT_TRUE(w.mnuPUMoveRow->isEnabled());
        EXPECT_FALSE(w.mnuPUTotal->isEnabled());
        // An item for every row above the Total row, hidden and subtotal rows too.
        for (int i = 1; i < GetLastSummaryRow(); ++i) {
            EXPECT_TRUE(w.mnuPURow[size_t(i)]->isVisible());
            EXPECT_EQ(w.mnuPURow[size_t(i)]->text(), g.TextMatrix(i, 2));
        }
        w.mnuPU->hide();
        w.mnuPURow[size_t(sell)]->trigger();
        // Below Sell, above its subtotal: a group of its own after the buys and sells.
        const int moved = RowOf(g, "Dividend Income");
        EXPECT_EQ(moved, RowOf(g, "Sell") + 2);
        EXPECT_EQ(g.TextMatrix(moved, 1), "Subtotal");
        EXPECT_TRUE(g.IsSubtotal(moved - 1));
        EXPECT_EQ(Num(g, moved - 1, 3), 10); // buys and sells keep their subtotal
        EXPECT_TRUE(g.IsSubtotal(moved + 1));
        EXPECT_EQ(Num(g, moved + 1, 3), 4);
        // On a subtotal row the command is off; with a block selected Total is on.
        w.flexMVSum->setCurrentIndex(w.flexMVSum->model()->index(moved + 1 - 1, 1));
        w.PreparePopup();
        EXPECT_FALSE(w.mnuPUMoveRow->isEnabled());
        w.flexMVSum->selectionModel()->setCurrentIndex(w.flexMVSum->model()->index(0, 2),
                                                       QItemSelectionModel::ClearAndSelect);
        w.flexMVSum->selectionModel()->select(
            QItemSelection(w.flexMVSum->model()->index(0, 2), w.flexMVSum->model()->index(1, 2)),
            QItemSelectionModel::Select);
        w.PreparePopup();
        EXPECT_TRUE(w.mnuPUTotal->isEnabled());
        EXPECT_FALSE(w.mnuPUMoveRow->isEnabled());
    });
}

TEST_F(SummaryWindow, MoveRowMenuOffersEveryRowAboveTheTotalBeyondTwentyFive) {
    ASSERT_EQ(LoadAndAudit(Fixture("fidelity.ofx")), 17);
    InstallTrnSummaryHooks();
    WithSummary([&](frmMVSum& w) {
        auto& g = w.Grid();
        // More regrouped rows than the original menu had room for.
        for (int i = 0; i < 12; ++i)
            g.AddItem(QStringLiteral("\tx%1\tExtra %1").arg(i), 1);
        SetLastSummaryRow(GetLastSummaryRow() + 12);
        ASSERT_GT(GetLastSummaryRow(), 30);
        w.flexMVSum->setCurrentIndex(w.flexMVSum->model()->index(0, 1));
        w.PreparePopup();
        const int last = GetLastSummaryRow() - 1;
        ASSERT_GE(int(w.mnuPURow.size()), last + 1);
        EXPECT_TRUE(w.mnuPURow[size_t(last)]->isVisible());
        EXPECT_TRUE(w.mnuPURow[size_t(last)]->isEnabled());
        EXPECT_EQ(w.mnuPURow[size_t(last)]->text(), g.TextMatrix(last, 2));
        EXPECT_EQ(w.mnuPURow[26]->text(), g.TextMatrix(26, 2));
    });
}

TEST_F(SummaryWindow, CopyTotalAndButtonKeys) {
    ASSERT_EQ(LoadAndAudit(Fixture("fidelity.ofx")), 17);
    InstallTrnSummaryHooks();
    WithSummary([&](frmMVSum& w) {
        auto& g = w.Grid();
        const int buy = RowOf(g, "Buy");
        w.flexMVSum->setCurrentIndex(w.flexMVSum->model()->index(buy - 1, 2));
        QTest::keyClick(w.flexMVSum, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "8");
        QApplication::clipboard()->setText("kept");
        QTest::keyClick(w.flexMVSum, Qt::Key_C);
        QTest::keyClick(w.flexMVSum, Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "kept");
        // Copy All selects the whole grid and leaves the clipboard alone.
        w.mnuPUCopyAll->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), "kept");
        EXPECT_EQ(g.Row(), 0);
        EXPECT_EQ(g.RowSel(), g.Rows() - 1);
        EXPECT_EQ(g.ColSel(), g.Cols() - 1);
        // Total of a block.
        g.Select(RowOf(g, "Deposit"), 3, RowOf(g, "Withdrawal"), 3);
        prompter.Answer(vb::vbOK);
        w.mnuPUTotal->trigger();
        ASSERT_FALSE(prompter.Boxes().empty());
        EXPECT_EQ(prompter.Boxes().back().prompt, "Total is 3.00");
        // K on a focused button closes the window.
        w.cmdMVSum[3]->setFocus();
        QTest::keyClick(w.cmdMVSum[3], Qt::Key_K);
        EXPECT_FALSE(w.isVisible());
    });
}

TEST_F(SummaryWindow, NoTransactionsHidesEveryRowAndKeepsTheReconcile) {
    ReviewGrid().Reset();
    TrnCodeStats() = TrnCodeStatsSet();
    LoadTrnCodes();
    InstallTrnSummaryHooks();
    WithSummary([&](frmMVSum& w) {
        auto& g = w.Grid();
        const int total = GetLastSummaryRow();
        EXPECT_EQ(RowOf(g, "Invalid"), -1);
        for (int r = 1; r <= total; ++r)
            EXPECT_TRUE(g.RowHidden(r)) << r;
        EXPECT_EQ(g.TextMatrix(total + 4, 2), "- Match Transactions");
        EXPECT_EQ(g.TextMatrix(total + 4, 8), ".00");
        EXPECT_EQ(g.TextMatrix(total + 5, 8), "1,000.00");
    });
}

TEST_F(SummaryWindow, PrintKeepsTheGridAsItWas) {
    ASSERT_EQ(LoadAndAudit(Fixture("fidelity.ofx")), 17);
    InstallTrnSummaryHooks();
    const QString pdf = dir.filePath("summary.pdf");
    desk::SetPrinterFactory([pdf] {
        auto p = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        desk::SetPdfOutput(*p, pdf);
        return p;
    });
    WithSummary([&](frmMVSum& w) {
        auto& g = w.Grid();
        w.flexMVSum->setCurrentIndex(w.flexMVSum->model()->index(0, 2));
        const QColor fixed = g.BackColorFixed();
        QTest::mouseClick(w.cmdMVSum[3], Qt::LeftButton);
        EXPECT_TRUE(QFileInfo(pdf).size() > 0);
        EXPECT_EQ(g.BackColorFixed(), fixed);
        EXPECT_TRUE(w.flexMVSum->showGrid());
        EXPECT_EQ(g.Row(), 1);
        EXPECT_EQ(g.Col(), 3);
        EXPECT_TRUE(w.cmdMVSum[1]->isVisible());
    });
    desk::SetPrinterFactory(nullptr);
}

} // namespace
