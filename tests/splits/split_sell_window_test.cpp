// The Split Sell Security window on three lots of a security (and one lot of another): the
// allocation by method, typed quantities, the totals, the answers, the filters, and the
// review rows a confirmed split makes.
#include "data/transactions/record_wrappers.h"
#include "engine/engine_hooks.h"
#include "engine/review_view.h"
#include "engine/row_writers.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "options/trn_options.h"
#include "platform/grid/grid_views.h"
#include "shell/globals.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_rows.h"
#include "splits/split_sell.h"
#include "support/scripted.h"
#include "ui/toolkit/spread_helpers.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace mv;

namespace {

constexpr int kHeldFt = 6; // a held stock

SplitSellLot Lot(qint32 no, const char* name, const char* sym, const char* acquired, const char* qty,
                 const char* basis, const char* avg) {
    SplitSellLot lot{};
    lot[LotName] = name;
    lot[LotNo] = QString::number(no);
    lot[LotClass] = "Asset";
    lot[LotSymbol] = sym;
    lot[LotFormatNo] = QString::number(kHeldFt);
    lot[LotDateAcq] = acquired;
    lot[LotQtyAvailable] = qty;
    lot[LotTaxBasis] = basis;
    lot[LotAvgCost] = avg;
    return lot;
}

class SplitSellWindow : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        ResetProgramGlobals();
        ResetTrnEngineHooks();
        ResetReviewViewHooks();
        ResetSplitSell();
        SetupTrnGrid();
        SetSplitRowRange(0, 0);
        CurMonthNo = 6;
        SysSettings[44] = 77;
        SysSettings[63] = 61;
        SysSettings[64] = 62;
        auto& h = TrnEngineHooks();
        h.accountName = [](long n) {
            switch (n) {
            case 61: return QString("ST Gain");
            case 62: return QString("LT Gain");
            case 77: return QString("Unrealized Gain");
            default: return QString("Lot %1").arg(n);
            }
        };
        h.accountTaxCode = [](long) { return short(0); };
        SetSplitSellMonthBalanceReader([](qint32 account) { return account * 100000.0; });
        LetSelectAccount(0);
        SplitLots.resize(5);
        SplitLots[1] = Lot(1, "ABC Lot A", "ABC", "01/05/2020", "60", "3,000.00", "50.00");
        SplitLots[2] = Lot(2, "ABC Lot B", "ABC", "03/01/2021", "70", "4,200.00", "60.00");
        SplitLots[3] = Lot(3, "ABC Lot C", "abc", "06/01/2024", "30", "1,200.00", "40.00");
        SplitLots[4] = Lot(4, "XYZ Lot", "XYZ", "02/02/2019", "500", "9,000.00", "18.00");
    }
    // The sell row of the review grid, active.
    int SellRow(const QString& qty, const QString& amount) {
        const int row = BeginTrnRow();
        auto put = [&](int col, const QString& text) { ReviewGrid().SetText(col, row, text); };
        put(ColRawCode, "sl");
        put(ColID, "Dep");
        put(ColDate, "06/05/2024");
        put(ColBuySoldDate, "06/03/2024");
        put(ColSymbol, "ABC");
        put(ColDeposit, amount);
        put(ColRawAmount, amount);
        put(ColQty, qty);
        put(ColRawQty, qty);
        put(ColMemo, "sold");
        SetSpreadActiveCell(ReviewGrid(), ColDate, row);
        return row;
    }
    qint32 Run(std::function<void(frmMVSplitSecActList*)> drive, short method = 1) {
        QTimer::singleShot(0, [drive] {
            if (frmMVSplitSecActList* w = ShownSplitSellWindow(); w && w->isVisible()) return drive(w);
            ADD_FAILURE() << "split sell window not shown";
        });
        const std::vector<qint32> list{0, 1, 2, 3, 4};
        return RunSplitSellList(list, 4, 1, "Split Sell Transaction - Symbol ABC", "ABC", method);
    }
    static QString Cell(frmMVSplitSecActList* w, int row, int col) { return w->flexActList->TextMatrix(row, col); }
    static int RowOf(frmMVSplitSecActList* w, const QString& name) {
        for (int r = 1; r < w->flexActList->Rows(); ++r)
            if (w->flexActList->TextMatrix(r, LotName) == name) return r;
        return -1;
    }
    static void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    static double Num(int col, int row) { return GetTrnCell(col, row).remove(',').toDouble(); }
    QTemporaryDir dir;
};

TEST_F(SplitSellWindow, FifoOverThreeLotsAndTheRowsItMakes) {
    LetSelectAccount(1); // FIFO, applied when the window first becomes active
    const int r = SellRow("100", "6000");
    const int below = BeginTrnRow();
    ReviewGrid().SetText(ColMemo, below, "next");
    SetSpreadActiveCell(ReviewGrid(), ColDate, r);
    const qint32 answer = Run([](frmMVSplitSecActList* w) {
        EXPECT_EQ(w->windowTitle(), "Split Sell Transaction - Symbol ABC");
        EXPECT_EQ(w->lblTrans[7]->text(), "100");
        EXPECT_EQ(w->lblTrans[8]->text(), "60.00");
        EXPECT_EQ(w->lblTrans[9]->text(), "6,000.00");
        EXPECT_TRUE(w->flexActList->RowHidden(RowOf(w, "XYZ Lot"))); // another security
        const int a = RowOf(w, "ABC Lot A"), b = RowOf(w, "ABC Lot B"), c = RowOf(w, "ABC Lot C");
        EXPECT_LT(a, b);
        EXPECT_LT(b, c);
        EXPECT_EQ(Cell(w, a, LotQtyToSell), "60");
        EXPECT_EQ(Cell(w, b, LotQtyToSell), "40");
        EXPECT_EQ(Cell(w, c, LotQtyToSell), "");
        // Nothing sold from C: no proceeds and no gain or loss.
        EXPECT_EQ(Cell(w, c, LotProceeds), ".00");
        EXPECT_EQ(Cell(w, c, LotGainLoss), ".00");
        EXPECT_EQ(Cell(w, b, LotProceeds), "2,400.00");
        EXPECT_EQ(Cell(w, b, LotGainLoss), ".00"); // 2,400 less 40/70 of 4,200
        EXPECT_EQ(w->flexTotal->TextMatrix(0, LotQtyToSell), "100");
        EXPECT_EQ(w->flexTotal->TextMatrix(1, LotQtyToSell), "0");
        EXPECT_EQ(w->flexTotal->TextMatrix(0, LotQtyAvailable), "160");
        EXPECT_EQ(w->flexTotal->TextMatrix(0, LotProceeds), "6,000.00");
        Click(w->cmdListBox[1]);
    });
    EXPECT_EQ(answer, 1); // the current lot, A
    EXPECT_EQ(GetTrnCell(ColAccount, r), "ABC Lot A");
    EXPECT_EQ(GetTrnCell(ColAccount, r + 1), "ABC Lot B");
    EXPECT_DOUBLE_EQ(Num(ColQty, r), 60);
    EXPECT_DOUBLE_EQ(Num(ColQty, r + 1), 40);
    EXPECT_DOUBLE_EQ(Num(ColDeposit, r), 3600);
    EXPECT_DOUBLE_EQ(Num(ColDeposit, r + 1), 2400);
    EXPECT_DOUBLE_EQ(Num(ColTaxBasis, r), 3000);
    EXPECT_DOUBLE_EQ(Num(ColTaxBasis, r + 1), 2400);
    EXPECT_DOUBLE_EQ(Num(ColCapGainAmt, r), 600);
    EXPECT_DOUBLE_EQ(Num(ColCapGainAmt, r + 1), 0);
    EXPECT_EQ(GetTrnCell(ColCapGainAccount, r), "LT Gain");
    // Unrealized: the month balance (lot 1: 1,000.00) less the basis sold.
    EXPECT_DOUBLE_EQ(Num(ColUnrealAmt, r), 1000 - 3000);
    EXPECT_EQ(GetTrnCell(ColMemo, r + 1), "sold");
    EXPECT_EQ(GetTrnCell(ColMemo, r + 2), "next");
    EXPECT_EQ(SplitRowFirst(), r);
    EXPECT_EQ(SplitRowCount(), 2);
}

TEST_F(SplitSellWindow, ThreeLotsBecomeRowsABCWithGainCells) {
    LetSelectAccount(1);
    const int r = SellRow("160", "8000");
    Run([](frmMVSplitSecActList* w) { Click(w->cmdListBox[1]); });
    const char* names[] = {"ABC Lot A", "ABC Lot B", "ABC Lot C"};
    const double gains[] = {3000 - 3000, 3500 - 4200, 1500 - 1200};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetTrnCell(ColAccount, r + i), names[i]) << i;
        EXPECT_DOUBLE_EQ(Num(ColCapGainAmt, r + i), gains[i]) << i;
        EXPECT_FALSE(GetTrnCell(ColCapGainAccount, r + i).isEmpty()) << i;
        EXPECT_DOUBLE_EQ(Num(ColActNo, r + i), i + 1) << i;
    }
    EXPECT_EQ(GetTrnCell(ColCapGainAccount, r + 2), "ST Gain"); // held under a year
    EXPECT_EQ(SplitRowCount(), 3);
}

TEST_F(SplitSellWindow, TypedEntryAboveAvailableIsRefusedAndRemainingChecked) {
    const int r = SellRow("100", "6000");
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    QString reopened;
    const qint32 answer = Run(
        [&](frmMVSplitSecActList* w) {
            const int c = RowOf(w, "ABC Lot C");
            auto* view = w->findChild<QAbstractItemView*>("flexActList");
            const QModelIndex index = view->model()->index(c - 1, LotQtyToSell);
            view->setFocus();
            view->setCurrentIndex(index);
            view->edit(index);
            auto* typing = view->findChild<QLineEdit*>("QtyToSellEditor");
            ASSERT_NE(typing, nullptr);
            QTest::keyClicks(typing, "3-5,"); // only digits and the point are taken
            EXPECT_EQ(typing->text(), "35");
            QTest::keyClick(typing, Qt::Key_Return);
            QApplication::processEvents();
            QApplication::processEvents();
            if (QLineEdit* editor = w->QtyEditor()) {
                reopened = editor->text();
                QTest::keyClick(editor, Qt::Key_Escape); // the user gives the entry up
            }
            EXPECT_EQ(Cell(w, c, LotQtyToSell), "");
            // Exactly the quantity available is taken.
            ASSERT_TRUE(w->flexActList->UserEdit(c, LotQtyToSell, "30"));
            EXPECT_EQ(Cell(w, c, LotQtyToSell), "30");
            EXPECT_EQ(Cell(w, c, LotProceeds), "1,800.00");
            EXPECT_EQ(w->flexTotal->TextMatrix(1, LotQtyToSell), "70");
            Click(w->cmdListBox[1]); // refused: 70 still to sell
            EXPECT_TRUE(w->isVisible());
            Click(w->cmdListBox[2]);
        },
        0);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Qty to Sell ( 35 ) more than Qty Available ( 30 )");
    EXPECT_EQ(reopened, "35");
    EXPECT_EQ(prompter.Boxes()[1].prompt, "Remaining Qty to Sell is not zero.\r\n70 still left to sell.");
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(GetTrnCell(ColAccount, r), ""); // cancelled: the row is untouched
    EXPECT_DOUBLE_EQ(Num(ColQty, r), 100);
}

TEST_F(SplitSellWindow, AllocationOnlyOnFirstActivationAndAllClassesKeepsOtherSecurityOut) {
    LetSelectAccount(1);
    SellRow("100", "6000");
    Run([](frmMVSplitSecActList* w) {
        const int b = RowOf(w, "ABC Lot B");
        ASSERT_TRUE(w->flexActList->UserEdit(b, LotQtyToSell, "30"));
        w->Activate(); // back from a message box or the Find dialog
        EXPECT_EQ(Cell(w, b, LotQtyToSell), "30");
        EXPECT_EQ(w->flexTotal->TextMatrix(1, LotQtyToSell), "10");
        // All Classes with Include Sold checked: the XYZ lot stays out.
        ASSERT_TRUE(w->mnuIncludeSold->isChecked());
        QTest::keyClick(w->findChild<QWidget*>("flexActList"), Qt::Key_0, Qt::ControlModifier);
        EXPECT_TRUE(w->flexActList->RowHidden(RowOf(w, "XYZ Lot")));
        EXPECT_FALSE(w->flexActList->RowHidden(RowOf(w, "ABC Lot C")));
        // Reset empties every quantity; LIFO takes the latest lots first.
        Click(w->cmdTrans[6]);
        EXPECT_EQ(w->flexTotal->TextMatrix(1, LotQtyToSell), "100");
        Click(w->cmdTrans[2]);
        EXPECT_EQ(Cell(w, 1, LotName), "ABC Lot C");
        EXPECT_EQ(Cell(w, 1, LotQtyToSell), "30");
        EXPECT_EQ(Cell(w, 2, LotQtyToSell), "70");
        w->close(); // the close box: no answer
    });
    EXPECT_EQ(SplitRowCount(), 0);
}

TEST_F(SplitSellWindow, SymbolMatcherIsOneForFoundAndFilter) {
    struct Case {
        const char* symId;
        const char* symbol;
        bool match;
    } cases[] = {{"ABC", "abc", true}, {" abc ", "ABC", true}, {"XYZ", "ABC,XYZ", true},
                 {"ABCD", "ABC", false}, {"AB1", "AB[0-9]", true}};
    for (const Case& c : cases)
        EXPECT_EQ(SplitLotMatchesSymbol(c.symId, c.symbol), c.match) << c.symId << " " << c.symbol;
}

// A lot that cannot be shared (nothing held) stops the whole split before any row changes.
TEST_F(SplitSellWindow, SplitIsAllOrNothing) {
    const int r = SellRow("100", "6000");
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    vb::FlexGrid grid;
    grid.SetCols(kLotCols);
    grid.SetRows(3);
    const SplitSellLot lots[] = {Lot(1, "ABC Lot A", "ABC", "01/05/2020", "60", "3,000.00", "50"),
                                 Lot(2, "ABC Lot Z", "ABC", "01/05/2020", "0", "0", "0")};
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < kLotCols; ++c)
            grid.SetTextMatrix(i + 1, c, lots[i][size_t(c)]);
    grid.SetTextMatrix(1, LotQtyToSell, "60");
    grid.SetTextMatrix(1, LotProceeds, "3,600.00");
    grid.SetTextMatrix(2, LotQtyToSell, "40");
    grid.SetTextMatrix(2, LotProceeds, "2,400.00");
    EXPECT_FALSE(BuildSplitSellRows(grid, "Split"));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Nothing is held in ABC Lot Z to sell.");
    EXPECT_EQ(GetTrnCell(ColAccount, r), "");
    EXPECT_DOUBLE_EQ(Num(ColQty, r), 100);
    EXPECT_TRUE(ReviewGrid().ReDraw());
    EXPECT_EQ(SplitRowCount(), 0);
}

} // namespace

namespace {

QString Ini(const QString& dir, const QString& key) {
    QFile f(dir + "/QMWIN.INI");
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n");
    bool in = false;
    for (const QString& line : lines) {
        if (line.startsWith('[')) in = line == "[Split Sell Security Transaction]";
        else if (in && line.startsWith(key + "=")) return line.mid(key.size() + 1);
    }
    return QString();
}

} // namespace

// The window keeps its columns, Include Sold and View choice under its caption at load;
// a View choice answers -3 so that the list is built again with it.
TEST_F(SplitSellWindow, SettingsRoundTripAndViewChoiceRefreshes) {
    SellRow("100", "6000");
    const qint32 answer = Run(
        [](frmMVSplitSecActList* w) {
            EXPECT_TRUE(w->flexActList->ColHidden(LotNo)); // hidden by default
            w->HideColumn(LotQualifier);
            EXPECT_TRUE(w->flexTotal->ColHidden(LotQualifier)); // the totals follow
            w->mnuIncludeSold->trigger();
            w->mnuViewActive[3]->trigger();
        },
        0);
    EXPECT_EQ(answer, -3);
    EXPECT_EQ(Ini(dir.path(), "ColHidden4"), "1");
    EXPECT_EQ(Ini(dir.path(), "ColWidth1"), " 3300");
    EXPECT_EQ(Ini(dir.path(), "IncludeSold"), "0");
    EXPECT_EQ(Ini(dir.path(), "ViewActive"), "3");
    frmMVSplitSecActList again;
    EXPECT_TRUE(again.flexActList->ColHidden(LotQualifier));
    EXPECT_FALSE(again.mnuIncludeSold->isChecked());
    EXPECT_TRUE(again.mnuViewActive[3]->isChecked());
    EXPECT_FALSE(again.mnuViewActive[3]->isEnabled());
}

// A symbol no lot holds: " not found", no sorting, every lot of a shown format listed. With
// the symbol found, Include Sold switched off hides the sold lots of it.
TEST_F(SplitSellWindow, SymbolNotFoundAndIncludeSold) {
    SplitLots.resize(6);
    SplitLots[5] = Lot(5, "ABC Sold Lot", "ABC", "01/01/2019", "10", "100.00", "10.00");
    SplitLots[5][LotFormatNo] = "48"; // a sold stock
    SellRow("100", "6000");
    const std::vector<qint32> list{0, 1, 2, 3, 4, 5};
    short method = 1;
    {
        frmMVSplitSecActList w;
        FillSplitSellWindow(w, list, 5, 1, "Split Sell Transaction - Symbol ZZZ", "ZZZ", method);
        EXPECT_EQ(w.windowTitle(), "Split Sell Transaction - Symbol ZZZ not found");
        EXPECT_EQ(method, 0);
        for (int r = 1; r <= 5; ++r)
            EXPECT_FALSE(w.flexActList->RowHidden(r)) << r;
        EXPECT_EQ(w.flexActList->TextMatrix(1, LotName), "ABC Lot A"); // the list's order
    }
    method = 1;
    frmMVSplitSecActList w;
    FillSplitSellWindow(w, list, 5, 1, "Split Sell Transaction - Symbol ABC", "ABC", method);
    EXPECT_EQ(method, 1);
    const int sold = RowOf(&w, "ABC Sold Lot");
    EXPECT_FALSE(w.flexActList->RowHidden(sold));
    w.mnuIncludeSold->trigger();
    EXPECT_TRUE(w.flexActList->RowHidden(sold));
    EXPECT_TRUE(w.flexActList->RowHidden(RowOf(&w, "XYZ Lot")));
    EXPECT_FALSE(w.flexActList->RowHidden(RowOf(&w, "ABC Lot C")));
}
