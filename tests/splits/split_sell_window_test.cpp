// The Split Sell Security window on three lots of a security (and one lot of another), driven
// by the user's hands: the allocation by method, typed quantities, the totals, the answers,
// the filters, the column commands, the keys, the settings, and the review rows a confirmed
// split makes.
#include "accounts/select/select_rights.h"
#include "data/transactions/record_wrappers.h"
#include "engine/core/engine_hooks.h"
#include "engine/review/review_view.h"
#include "engine/review/row_writers.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "options/trn_options.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_rows.h"
#include "splits/split_sell.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "ui/toolkit/spread_helpers.h"
#include "users/user_profiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>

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
        // No books are open here: no journal of an earlier case's run is the engine's.
        ResetTrnEngine();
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
    void TearDown() override {
        AccountSelectRights() = AccountSelectRightsSet();
        LetSelectAccount(0);
        SysSettings.fill(0);
        ResetSplitSell();
        ResetProgramGlobals();
    }
    // Runs the window over lots 1 to n of SplitLots for a sell of the quantity and amount.
    qint32 RunLots(const QString& qty, const QString& amount, const QString& symbol, short method,
                   std::function<void(frmMVSplitSecActList*)> drive) {
        SellRow(qty, amount);
        QTimer::singleShot(0, [drive] {
            if (frmMVSplitSecActList* w = ShownSplitSellWindow(); w && w->isVisible()) return drive(w);
            ADD_FAILURE() << "split sell window not shown";
        });
        std::vector<qint32> list{0};
        for (qint32 n = 1; n < qint32(SplitLots.size()); ++n)
            list.push_back(n);
        const QString title = symbol.isEmpty() ? QString("Split Sell Transaction")
                                               : "Split Sell Transaction - Symbol " + symbol;
        return RunSplitSellList(list, qint32(list.size()) - 1, 1, title, symbol, method);
    }
    static QString Cell(frmMVSplitSecActList* w, int row, int col) { return w->flexActList->TextMatrix(row, col); }
    // What the lot grid shows in a cell (grid row, column).
    static QString Shows(frmMVSplitSecActList* w, int row, int col) {
        return hands::CellShows(w->flexActListView, row - 1, col);
    }
    static QString TotalShows(frmMVSplitSecActList* w, int row, int col) {
        return hands::CellShows(w->flexTotalView, row, col);
    }
    static int RowOf(frmMVSplitSecActList* w, const QString& name) {
        for (int r = 1; r < w->flexActList->Rows(); ++r)
            if (w->flexActList->TextMatrix(r, LotName) == name) return r;
        return -1;
    }
    static QStringList Unhidden(frmMVSplitSecActList* w) {
        QStringList names;
        for (int r = 1; r < w->flexActList->Rows(); ++r)
            if (!w->flexActList->RowHidden(r)) names << w->flexActList->TextMatrix(r, LotName);
        return names;
    }
    // Shown on screen: unhidden and not collapsed.
    static QStringList OnScreen(frmMVSplitSecActList* w) {
        QStringList names;
        for (int r = 1; r < w->flexActList->Rows(); ++r)
            if (!w->flexActListView->isRowHidden(r - 1) && w->flexActListView->rowHeight(r - 1) > 0)
                names << w->flexActList->TextMatrix(r, LotName);
        return names;
    }
    static void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Types into a lot's Qty to Sell cell and ends with Return.
    static void TypeQty(frmMVSplitSecActList* w, int row, const QString& text) {
        hands::TypeIntoCell(w->flexActListView, row - 1, LotQtyToSell, text);
        hands::Settle();
    }
    // The Menu button, then the items of its pop-up by captions ("Show Only|Stocks").
    static bool Menu(frmMVSplitSecActList* w, const QString& path) {
        Click(w->cmdListBox[4]);
        QApplication::processEvents();
        return hands::ClickInPopup(path);
    }
    static void Key(frmMVSplitSecActList* w, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        w->flexActListView->setFocus();
        QTest::keyClick(w->flexActListView, key, mods);
        QApplication::processEvents();
    }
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

// Typing in Qty to Sell: only digits and the point are taken; more than the lot holds is
// refused with the entry kept in the editor; exactly what it holds is taken; OK then checks
// what is left to sell.
TEST_F(SplitSellWindow, TypedEntryAboveAvailableIsRefusedAndRemainingChecked) {
    const int r = SellRow("100", "6000");
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    QString reopened;
    const qint32 answer = Run(
        [&](frmMVSplitSecActList* w) {
            const int c = RowOf(w, "ABC Lot C");
            hands::TypeIntoCell(w->flexActListView, c - 1, LotQtyToSell, "3-5,", Qt::Key_unknown);
            auto* typing = qobject_cast<QLineEdit*>(hands::CellEditor(w->flexActListView));
            ASSERT_NE(typing, nullptr);
            EXPECT_EQ(typing->text(), "35");
            QTest::keyClick(typing, Qt::Key_Return);
            hands::Settle();
            if (QLineEdit* editor = w->QtyEditor()) {
                reopened = editor->text();
                QTest::keyClick(editor, Qt::Key_Escape); // the user gives the entry up
            }
            EXPECT_EQ(Shows(w, c, LotQtyToSell), "");
            TypeQty(w, c, "30"); // exactly the quantity available
            EXPECT_EQ(Shows(w, c, LotQtyToSell), "30");
            EXPECT_EQ(Shows(w, c, LotProceeds), "1,800.00");
            EXPECT_EQ(TotalShows(w, 1, LotQtyToSell), "70");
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

// An entry that reads as no number ("1..2") is refused with a word, on Return and again when
// the pointer leaves it for OK (which then says what is left to sell): nothing is refused
// without a word.
TEST_F(SplitSellWindow, AnEntryThatIsNoNumberIsToldOnReturnAndOnOk) {
    SellRow("100", "6000");
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK).Answer(vb::vbOK).Answer(vb::vbOK);
    Run(
        [&](frmMVSplitSecActList* w) {
            const int a = RowOf(w, "ABC Lot A");
            hands::TypeIntoCell(w->flexActListView, a - 1, LotQtyToSell, "1..2");
            hands::Settle();
            ASSERT_NE(w->QtyEditor(), nullptr) << "the entry comes back to be mended";
            Click(w->cmdListBox[1]);
            hands::Settle();
            EXPECT_TRUE(w->isVisible());
            if (QLineEdit* editor = w->QtyEditor()) QTest::keyClick(editor, Qt::Key_Escape);
            EXPECT_EQ(Shows(w, a, LotQtyToSell), "");
            Click(w->cmdListBox[2]);
        },
        0);
    ASSERT_EQ(prompter.Boxes().size(), 3u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Qty to Sell ( 1..2 ) is not a number.");
    EXPECT_EQ(prompter.Boxes()[1].prompt, "Qty to Sell ( 1..2 ) is not a number.");
    EXPECT_EQ(prompter.Boxes()[2].prompt, "Remaining Qty to Sell is not zero.\r\n100 still left to sell.");
}

// FIFO over the lots in Date Acq order: lots are taken whole until one is needed in part; what
// is left, and whether OK is taken.
TEST_F(SplitSellWindow, FifoAllocationCases) {
    struct Case {
        const char* name;
        std::vector<const char*> held;     // Qty Available of the lots, oldest first
        const char* typed;                 // typed on the lots after FIFO, "|"-separated, or none
        std::vector<const char*> toSell;   // Qty to Sell shown afterwards
        const char* remaining;
        const char* refusal;               // second line of the OK message, or none
    } cases[] = {
        {"three lots", {"60", "70", "30"}, nullptr, {"60", "40", ""}, "0", nullptr},
        {"two whole lots", {"60", "40"}, nullptr, {"60", "40"}, "0", nullptr},
        {"too little held", {"30"}, nullptr, {"30"}, "70", "70 still left to sell."},
        {"typed 5 too many", {"60", "70"}, "60|45", {"60", "45"}, "-5", "-5 still left to sell."},
        // A difference beyond the ninth decimal counts as none.
        {"ninth decimal", {"60.0000000004", "50"}, nullptr, {"60.0000000004", "40"}, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SplitLots.assign(k.held.size() + 1, SplitSellLot{});
        for (size_t i = 0; i < k.held.size(); ++i) {
            const QString date = QString("01/0%1/2020").arg(i + 1);
            SplitLots[i + 1] = Lot(qint32(i + 1), "", "ABC", "", k.held[i], "1,000.00", "10.00");
            SplitLots[i + 1][LotName] = QString("Lot %1").arg(i + 1);
            SplitLots[i + 1][LotDateAcq] = date;
        }
        LetSelectAccount(1);
        testsupport::ScopedPrompter prompter;
        if (k.refusal) prompter.Answer(vb::vbOK);
        const qint32 answer = RunLots("100", "6000", "ABC", 1, [&](frmMVSplitSecActList* w) {
            if (k.typed) {
                const QStringList typed = QString(k.typed).split('|');
                for (int i = 0; i < typed.size(); ++i)
                    TypeQty(w, RowOf(w, QString("Lot %1").arg(i + 1)), typed[i]);
            }
            for (size_t i = 0; i < k.toSell.size(); ++i)
                EXPECT_EQ(Shows(w, RowOf(w, QString("Lot %1").arg(i + 1)), LotQtyToSell), k.toSell[i]) << i;
            if (k.remaining) {
                EXPECT_EQ(TotalShows(w, 1, LotQtyToSell), k.remaining);
            }
            Click(w->cmdListBox[1]);
            if (w->isVisible()) Click(w->cmdListBox[2]);
        });
        if (k.refusal) {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_EQ(prompter.LastBox().prompt, QString("Remaining Qty to Sell is not zero.\r\n") + k.refusal);
            EXPECT_EQ(answer, 0);
        } else {
            EXPECT_TRUE(prompter.Boxes().empty());
            EXPECT_GT(answer, 0) << "OK taken";
        }
        SetupTrnGrid();
    }
}

// Proceeds and Gain/Loss of a lot: nothing sold from a lot that holds something shows .00 in
// black; a lot that holds and sells nothing (sold already) shows no gain or loss, whatever basis
// it still carries; a gain too small to show is still green; a loss is red.
TEST_F(SplitSellWindow, LotAmountsAndTheirColours) {
    SplitLots.assign(5, SplitSellLot{});
    SplitLots[1] = Lot(1, "Tiny Gain", "ABC", "01/01/2020", "1", "9.996", "9.996");
    SplitLots[2] = Lot(2, "Loss Lot", "ABC", "01/02/2020", "1", "20.00", "20.00");
    SplitLots[3] = Lot(3, "Unsold Lot", "ABC", "01/03/2020", "5", "50.00", "10.00");
    SplitLots[4] = Lot(4, "Empty Lot", "ABC", "01/04/2020", "0", "500.00", "0");
    const QColor green(23, 196, 76), red(255, 0, 0), black(Qt::black);
    auto colour = [](frmMVSplitSecActList* w, int row) {
        return w->flexActListView->model()->index(row - 1, LotGainLoss).data(Qt::ForegroundRole).value<QColor>();
    };
    LetSelectAccount(1);
    RunLots("2", "20", "ABC", 1, [&](frmMVSplitSecActList* w) {
        const int tiny = RowOf(w, "Tiny Gain"), loss = RowOf(w, "Loss Lot");
        const int unsold = RowOf(w, "Unsold Lot"), empty = RowOf(w, "Empty Lot");
        EXPECT_EQ(Shows(w, tiny, LotProceeds), "10.00");
        EXPECT_EQ(Shows(w, tiny, LotGainLoss), ".00");
        EXPECT_EQ(colour(w, tiny), green);
        EXPECT_EQ(Shows(w, loss, LotGainLoss), "-10.00");
        EXPECT_EQ(colour(w, loss), red);
        for (int pass = 0; pass < 2; ++pass) { // after the allocation, then after Reset
            EXPECT_EQ(Shows(w, unsold, LotQtyToSell), "");
            EXPECT_EQ(Shows(w, unsold, LotProceeds), ".00");
            EXPECT_EQ(Shows(w, unsold, LotGainLoss), ".00");
            EXPECT_EQ(colour(w, unsold), black);
            EXPECT_EQ(Shows(w, empty, LotGainLoss), ".00");
            EXPECT_EQ(colour(w, empty), black);
            Click(w->cmdTrans[6]);
        }
        EXPECT_EQ(TotalShows(w, 0, LotGainLoss), ".00");
        // Names read from the left; numbers, in the lots and their totals, line up on the right.
        auto horizontal = [](QAbstractItemView* view, int row, int col) {
            return Qt::Alignment(view->model()->index(row, col).data(Qt::TextAlignmentRole).toInt()) &
                   Qt::AlignHorizontal_Mask;
        };
        EXPECT_EQ(horizontal(w->flexActListView, loss - 1, LotName), Qt::AlignLeft);
        EXPECT_EQ(horizontal(w->flexActListView, loss - 1, LotSymbol), Qt::AlignLeft);
        EXPECT_EQ(horizontal(w->flexActListView, loss - 1, LotGainLoss), Qt::AlignRight);
        EXPECT_EQ(horizontal(w->flexActListView, loss - 1, LotDateAcq), Qt::AlignLeft);
        EXPECT_EQ(horizontal(w->flexTotalView, 0, LotGainLoss), Qt::AlignRight);
        EXPECT_EQ(horizontal(w->flexTotalView, 0, LotName), Qt::AlignLeft);
        Click(w->cmdListBox[2]);
    });
}

// A user whose profile does not let them change transactions sees the lots but types nothing
// into them: the keys go nowhere and the quantities stay empty.
TEST_F(SplitSellWindow, WithoutTheChangeRightTheQuantitiesStayAsTheyAre) {
    ResetUserProfiles();
    ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_SOURCE_DIR "/src/users/Userprofile.ini"),
                            dir.filePath("Userprofile.ini")));
    SetAdminPassword("Boss");
    ASSERT_TRUE(CreateUserProfiles());
    AddNewUserColumns();
    const long bob = EditUserCol();
    SetUserNameofCol(PermissionGrid(), bob, "Bob");
    vb::FlexGrid& rights = PermissionGrid();
    for (int r = 4; r < rights.Rows(); ++r)
        if (rights.TextMatrix(r, 2) == "208") rights.SetCellChecked(r, int(bob) + 2, vb::flexUnchecked);
    SetCurUser("Bob", bob);
    ASSERT_TRUE(NoPermission(CurUserChangeCol(), 208));
    SellRow("10", "600");
    Run(
        [](frmMVSplitSecActList* w) {
            const int a = RowOf(w, "ABC Lot A");
            TypeQty(w, a, "10");
            EXPECT_EQ(hands::CellEditor(w->flexActListView), nullptr);
            EXPECT_EQ(Shows(w, a, LotQtyToSell), "");
            Key(w, Qt::Key_Delete);
            EXPECT_EQ(TotalShows(w, 1, LotQtyToSell), "10") << "nothing allotted";
            Click(w->cmdListBox[2]);
        },
        0);
    ResetUserProfiles();
}

// With a method configured the lots are allocated when the window first becomes active; coming
// back to it from another window keeps what the user typed (the allocation is not run again).
TEST_F(SplitSellWindow, ReturningToTheWindowKeepsTypedQuantities) {
    LetSelectAccount(1);
    SellRow("100", "6000");
    Run([](frmMVSplitSecActList* w) {
        const int b = RowOf(w, "ABC Lot B");
        EXPECT_EQ(Shows(w, b, LotQtyToSell), "40");
        TypeQty(w, b, "30");
        // The Find dialog over the window, and back.
        hands::WhenShown("frmFind", [](QWidget* find) {
            hands::TypeIntoField(find->findChild<QWidget*>("cboFind"), "Lot C");
            hands::ClickButton(find, "cmdFind_0");
        });
        Key(w, Qt::Key_F, Qt::ControlModifier);
        hands::Show(w);
        EXPECT_EQ(w->flexActList->Row(), RowOf(w, "ABC Lot C")) << "found";
        EXPECT_EQ(Shows(w, b, LotQtyToSell), "30");
        EXPECT_EQ(TotalShows(w, 1, LotQtyToSell), "10");
        // Reset empties every quantity; LIFO takes the latest lots first.
        Click(w->cmdTrans[6]);
        EXPECT_EQ(TotalShows(w, 1, LotQtyToSell), "100");
        Click(w->cmdTrans[2]);
        EXPECT_EQ(Shows(w, 1, LotName), "ABC Lot C");
        EXPECT_EQ(Shows(w, 1, LotQtyToSell), "30");
        EXPECT_EQ(Shows(w, 2, LotQtyToSell), "70");
        w->close(); // the close box: no answer
    });
    EXPECT_EQ(SplitRowCount(), 0);
    EXPECT_EQ(GetTrnCell(ColAccount, ReviewGrid().ActiveRow()), "") << "closed: the split is cancelled";
}

// A Show Only filter only collapses lots: a collapsed lot keeps its Qty to Sell, counts in the
// totals and the allocation, and becomes a review row on OK.
TEST_F(SplitSellWindow, CollapsedLotsStillCountAndAreWritten) {
    LetSelectAccount(1);
    const int r = SellRow("100", "6000");
    const qint32 answer = Run([](frmMVSplitSecActList* w) {
        Key(w, Qt::Key_2, Qt::ControlModifier); // Liabilities: every lot collapses
        EXPECT_TRUE(OnScreen(w).isEmpty());
        EXPECT_EQ(Unhidden(w), (QStringList{"ABC Lot A", "ABC Lot B", "ABC Lot C"}));
        Click(w->cmdTrans[1]); // FIFO again, over the collapsed lots
        EXPECT_EQ(Cell(w, RowOf(w, "ABC Lot B"), LotQtyToSell), "40");
        EXPECT_EQ(TotalShows(w, 0, LotQtyToSell), "100");
        EXPECT_EQ(TotalShows(w, 0, LotProceeds), "6,000.00");
        Click(w->cmdListBox[1]);
    });
    EXPECT_GT(answer, 0);
    EXPECT_EQ(GetTrnCell(ColAccount, r), "ABC Lot A");
    EXPECT_EQ(GetTrnCell(ColAccount, r + 1), "ABC Lot B");
}

// Keys on the lot grid: Delete empties a Qty to Sell and recomputes, elsewhere it does
// nothing; Home and End go to the first and last unhidden lot; Ctrl+C copies one cell.
TEST_F(SplitSellWindow, GridKeysDeleteHomeEndAndCopy) {
    LetSelectAccount(1);
    SellRow("100", "6000");
    Run([](frmMVSplitSecActList* w) {
        const int a = RowOf(w, "ABC Lot A");
        hands::ClickCell(w->flexActListView, a - 1, LotQtyToSell);
        Key(w, Qt::Key_Delete);
        EXPECT_EQ(Shows(w, a, LotQtyToSell), "");
        EXPECT_EQ(Shows(w, a, LotProceeds), ".00");
        EXPECT_EQ(TotalShows(w, 1, LotQtyToSell), "60");
        EXPECT_EQ(TotalShows(w, 0, LotProceeds), "2,400.00");
        hands::ClickCell(w->flexActListView, a - 1, LotName);
        Key(w, Qt::Key_Delete);
        EXPECT_EQ(Shows(w, a, LotName), "ABC Lot A");
        Key(w, Qt::Key_End);
        EXPECT_EQ(w->flexActList->Row(), RowOf(w, "ABC Lot C")) << "the XYZ lot below is hidden";
        EXPECT_EQ(w->flexActList->Col(), LotQtyToSell);
        Key(w, Qt::Key_Home);
        EXPECT_EQ(w->flexActList->Row(), a);
        hands::ClickCell(w->flexActListView, a - 1, LotName);
        Key(w, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "ABC Lot A");
        Key(w, Qt::Key_Escape);
    });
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

const QString kSection = "Split Sell Security Transaction";

} // namespace

// The window keeps its columns, Include Sold and View choice under its caption at load; a View
// choice answers -3 so that the list is built again with it, and the next window reads it.
TEST_F(SplitSellWindow, SettingsRoundTripAndViewChoiceRefreshes) {
    SellRow("100", "6000");
    const qint32 answer = Run(
        [](frmMVSplitSecActList* w) {
            EXPECT_TRUE(w->flexActListView->isColumnHidden(LotNo)); // hidden by default
            ASSERT_TRUE(Menu(w, "Hide|Qualifer"));
            EXPECT_TRUE(w->flexActListView->isColumnHidden(LotQualifier));
            EXPECT_TRUE(w->flexTotalView->isColumnHidden(LotQualifier)); // the totals follow
            // The user widens Account Name by 20 pixels (3300 twips are 220): the totals follow.
            QHeaderView* header = w->flexActListView->horizontalHeader();
            const int edge = header->sectionViewportPosition(LotName) + header->sectionSize(LotName) - 1;
            hands::Drag(header->viewport(), QPoint(edge, 5), QPoint(edge + 20, 5));
            EXPECT_EQ(w->flexActList->ColWidth(LotName), 3600);
            EXPECT_EQ(w->flexTotalView->columnWidth(LotName), 240);
            ASSERT_TRUE(Menu(w, "Show Only|+ Include Sold"));
            EXPECT_FALSE(Menu(w, "View|Active Accounts Only For Current Year")) << "the checked item is disabled";
            ASSERT_TRUE(Menu(w, "View|All Accounts For All Years"));
        },
        0);
    EXPECT_EQ(answer, -3);
    EXPECT_EQ(Ini(dir.path(), "ColHidden4"), "1");
    EXPECT_EQ(Ini(dir.path(), "ColWidth1"), " 3600");
    EXPECT_EQ(Ini(dir.path(), "ColWidth2"), " 500") << "a hidden column keeps its width";
    EXPECT_EQ(Ini(dir.path(), "IncludeSold"), "0");
    EXPECT_EQ(Ini(dir.path(), "ViewActive"), "3");
    Run(
        [](frmMVSplitSecActList* w) {
            EXPECT_TRUE(w->flexActListView->isColumnHidden(LotQualifier));
            EXPECT_FALSE(w->mnuIncludeSold->isChecked());
            EXPECT_TRUE(w->mnuViewActive[3]->isChecked());
            EXPECT_FALSE(w->mnuViewActive[3]->isEnabled());
            EXPECT_TRUE(w->mnuViewActive[1]->isEnabled());
            Click(w->cmdListBox[2]);
        },
        0);
}

// Stored widths are taken only when one is above 100, and then all of them; a stored hidden
// flag only where there is one.
TEST_F(SplitSellWindow, StoredColumnsCases) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        std::vector<std::pair<int, int>> widths; // column, twips
        std::vector<std::pair<int, bool>> hidden; // column, hidden
    } cases[] = {
        {"no width above 100", {{"ColWidth1", "100"}, {"ColWidth4", "90"}}, {{0, 3300}, {3, 1200}, {8, 1000}}, {}},
        {"only Account Name stored", {{"ColWidth1", "2000"}}, {{0, 2000}, {3, 0}, {16, 0}}, {}},
        {"hidden flags", {{"ColHidden7", "0"}}, {}, {{5, true}, {6, false}, {0, false}}},
    };
    SellRow("100", "6000");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QFile::remove(dir.path() + "/QMWIN.INI");
        for (const auto& [key, value] : k.keys)
            WriteChosenSetting(QMWinIniName(), kSection, key, value);
        Run(
            [&](frmMVSplitSecActList* w) {
                for (const auto& [col, twips] : k.widths)
                    EXPECT_EQ(w->flexActList->ColWidth(col), twips) << col;
                for (const auto& [col, hidden] : k.hidden)
                    EXPECT_EQ(w->flexActListView->isColumnHidden(col), hidden) << col;
                Click(w->cmdListBox[2]);
            },
            0);
    }
}

// A stored View choice outside 1 to 3: the message, and the menu as designed (the first item
// checked, all three enabled).
TEST_F(SplitSellWindow, InvalidStoredViewCases) {
    SellRow("100", "6000");
    for (const char* value : {"0", "4"}) {
        SCOPED_TRACE(value);
        WriteChosenSetting(QMWinIniName(), kSection, "ViewActive", value);
        testsupport::ScopedPrompter prompter;
        prompter.Answer(vb::vbOK);
        Run(
            [](frmMVSplitSecActList* w) {
                EXPECT_TRUE(w->mnuViewActive[1]->isChecked());
                for (int i = 1; i <= 3; ++i)
                    EXPECT_TRUE(w->mnuViewActive[size_t(i)]->isEnabled()) << i;
                Click(w->cmdListBox[2]);
            },
            0);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.LastBox().prompt, QString("Invalid ini settings for View Active ") + value);
    }
}

// The Hide and Sort items: a narrow column is shown at its default width; Show All leaves a
// hidden Account Name hidden; a Sort item toggles the order (generic on dates, numeric on No).
TEST_F(SplitSellWindow, HideShowAllAndSortItems) {
    SellRow("100", "6000");
    WriteChosenSetting(QMWinIniName(), kSection, "ColWidth1", "3300");
    WriteChosenSetting(QMWinIniName(), kSection, "ColWidth4", "50");
    WriteChosenSetting(QMWinIniName(), kSection, "ColHidden1", "1");
    Run(
        [](frmMVSplitSecActList* w) {
            vb::FlexGrid& g = *w->flexActList;
            ASSERT_TRUE(Menu(w, "Hide|Qualifer"));
            EXPECT_EQ(g.ColWidth(LotQualifier), 1200);
            EXPECT_FALSE(w->flexActListView->isColumnHidden(LotQualifier));
            ASSERT_TRUE(Menu(w, "Hide|Show All"));
            EXPECT_TRUE(w->flexActListView->isColumnHidden(LotName)) << "Account Name is left as it is";
            EXPECT_FALSE(w->flexActListView->isColumnHidden(LotNo));
            EXPECT_EQ(g.ColWidth(LotNo), 500);
            const int dateOrders[] = {vb::flexSortGenericAscending, vb::flexSortGenericDescending,
                                      vb::flexSortGenericAscending};
            for (int order : dateOrders) {
                ASSERT_TRUE(Menu(w, "Sort|Date Acq"));
                EXPECT_EQ(g.ColSort(LotDateAcq), order);
            }
            EXPECT_EQ(Shows(w, 1, LotDateAcq), "02/02/2019") << "oldest first";
            for (int order : {vb::flexSortNumericAscending, vb::flexSortNumericDescending}) {
                ASSERT_TRUE(Menu(w, "Sort|Number"));
                EXPECT_EQ(g.ColSort(LotNo), order);
                EXPECT_EQ(g.ColSort(LotDateAcq), vb::flexSortNone);
            }
            EXPECT_EQ(Shows(w, 1, LotNo), "4");
            // A header click sorts by its column and shows the order; a Sort item then reverses it.
            hands::ClickHeader(w->flexActListView, LotQtyAvailable);
            EXPECT_EQ(g.ColSort(LotQtyAvailable), vb::flexSortGenericAscending);
            EXPECT_EQ(g.ColSort(LotNo), vb::flexSortNone);
            EXPECT_EQ(w->flexActListView->horizontalHeader()->sortIndicatorSection(), LotQtyAvailable);
            EXPECT_EQ(Shows(w, 1, LotQtyAvailable), "30");
            ASSERT_TRUE(Menu(w, "Sort|Qty"));
            EXPECT_EQ(g.ColSort(LotQtyAvailable), vb::flexSortGenericDescending);
            EXPECT_EQ(Shows(w, 1, LotQtyAvailable), "500");
            Click(w->cmdListBox[2]);
        },
        0);
    EXPECT_EQ(Ini(dir.path(), "ColWidth4"), " 1200");
    EXPECT_EQ(Ini(dir.path(), "ColHidden2"), "0");
}

// Show Only: Ctrl+N shows only Income and Expense lots though no item offers it; All Classes
// with Include Sold checked shows the lots the caller hid (the View choice), with it unchecked it
// only restores the collapsed rows.
TEST_F(SplitSellWindow, ShowOnlyAndAllClasses) {
    CurYear = 2024;
    SplitLots.assign(5, SplitSellLot{});
    SplitLots[1] = Lot(1, "Held", "", "01/01/2020", "10", "100.00", "10.00");
    SplitLots[1][LotFormatNo] = "7"; // a stock
    SplitLots[2] = Lot(2, "Closed", "", "01/01/2020", "10", "100.00", "10.00");
    SplitLots[2][LotFormatNo] = "7";
    SplitLots[2][LotActiveTo] = "2020"; // inactive in 2024: the caller hides it
    SplitLots[3] = Lot(3, "Fees", "", "", "0", "0", "0");
    SplitLots[3][LotClass] = "Expense";
    SplitLots[4] = Lot(4, "Wages", "", "", "0", "0", "0");
    SplitLots[4][LotClass] = "Income";
    RunLots("10", "100", "", 0, [](frmMVSplitSecActList* w) {
        EXPECT_EQ(OnScreen(w), (QStringList{"Held", "Fees", "Wages"}));
        EXPECT_TRUE(w->mnuShowClasses[3] == nullptr) << "no item for Income & Expenses";
        Key(w, Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(OnScreen(w), (QStringList{"Fees", "Wages"}));
        ASSERT_TRUE(Menu(w, "Show Only|+ Include Sold")); // unchecked: re-applies Ctrl+N
        EXPECT_EQ(OnScreen(w), (QStringList{"Fees", "Wages"}));
        Key(w, Qt::Key_0, Qt::ControlModifier);
        EXPECT_EQ(OnScreen(w), (QStringList{"Held", "Fees", "Wages"})) << "the closed lot stays hidden";
        Key(w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier); // Include Sold checked again
        ASSERT_TRUE(w->mnuIncludeSold->isChecked());
        ASSERT_TRUE(Menu(w, "Show Only|All Classes"));
        EXPECT_EQ(OnScreen(w), (QStringList{"Held", "Closed", "Fees", "Wages"}));
        // Ctrl with Shift is not a Show Only key.
        Key(w, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(OnScreen(w).size(), 4);
        Key(w, Qt::Key_K, Qt::ControlModifier); // Stocks
        EXPECT_EQ(OnScreen(w), (QStringList{"Held", "Closed"}));
        Click(w->cmdListBox[2]);
    });
}

// Letters typed without Ctrl filter nothing; a Show Only key (Ctrl+T, Long-Term Investments,
// which only lot B is) says under the list which filter is on, that the totals still count the
// lots it left out, and how to show them; Ctrl+0 brings every lot back and the line goes.
TEST_F(SplitSellWindow, AShowOnlyFilterSaysItIsOnAndCtrl0ShowsEveryLot) {
    LetSelectAccount(1);
    SplitLots[2][LotFormatNo] = "12"; // a long-term investment
    RunLots("100", "6000", "ABC", 1, [](frmMVSplitSecActList* w) {
        const QStringList all = OnScreen(w);
        ASSERT_EQ(all, (QStringList{"ABC Lot A", "ABC Lot B", "ABC Lot C"}));
        EXPECT_FALSE(w->lblShowOnly->isVisible());
        for (Qt::Key letter : {Qt::Key_T, Qt::Key_D, Qt::Key_N, Qt::Key_B, Qt::Key_S, Qt::Key_U, Qt::Key_O}) {
            Key(w, letter);
            w->cmdListBox[2]->setFocus();
            QTest::keyClick(w->cmdListBox[2], letter);
            QApplication::processEvents();
        }
        EXPECT_EQ(OnScreen(w), all) << "a letter without Ctrl filters nothing";
        EXPECT_FALSE(w->lblShowOnly->isVisible());
        struct Case {
            Qt::Key key;
            const char* line;
            QStringList shown;
        };
        const Case cases[] = {
            {Qt::Key_T,
             "Showing only Long-Term Investments (the totals still count the 2 lots not shown): Ctrl+0 or Show "
             "Only > All Classes shows all",
             {"ABC Lot B"}},
            {Qt::Key_D,
             "Showing only Bonds (the totals still count the 3 lots not shown): Ctrl+0 or Show Only > All Classes "
             "shows all",
             {}},
        };
        for (const Case& c : cases) {
            Key(w, c.key, Qt::ControlModifier);
            EXPECT_EQ(OnScreen(w), c.shown) << c.line;
            EXPECT_TRUE(w->lblShowOnly->isVisible()) << c.line;
            EXPECT_EQ(w->lblShowOnly->text(), c.line);
            EXPECT_EQ(TotalShows(w, 0, LotQtyToSell), "100") << "the lots left out still count";
        }
        Key(w, Qt::Key_0, Qt::ControlModifier);
        EXPECT_EQ(OnScreen(w), all);
        EXPECT_FALSE(w->lblShowOnly->isVisible());
        ASSERT_TRUE(Menu(w, "Show Only|Stocks"));
        EXPECT_TRUE(w->lblShowOnly->text().startsWith("Showing only Stocks (the totals still count the 3 lots"));
        ASSERT_TRUE(Menu(w, "Show Only|All Classes"));
        EXPECT_EQ(OnScreen(w), all);
        EXPECT_FALSE(w->lblShowOnly->isVisible());
        Click(w->cmdListBox[2]);
    });
}

// A symbol no lot holds: " not found", no sorting, every lot of a shown format listed. With
// the symbol found, Include Sold switched off hides the sold lots of it; All Classes with a
// symbol keeps the lots of other securities out.
TEST_F(SplitSellWindow, SymbolNotFoundAndIncludeSold) {
    SplitLots.resize(6);
    SplitLots[5] = Lot(5, "ABC Sold Lot", "ABC", "01/01/2019", "10", "100.00", "10.00");
    SplitLots[5][LotFormatNo] = "48"; // a sold stock
    RunLots("100", "6000", "ZZZ", 1, [](frmMVSplitSecActList* w) {
        EXPECT_EQ(w->windowTitle(), "Split Sell Transaction - Symbol ZZZ not found");
        EXPECT_EQ(OnScreen(w).size(), 5);
        EXPECT_EQ(Shows(w, 1, LotName), "ABC Lot A"); // the list's order
        Click(w->cmdListBox[2]);
    });
    LetSelectAccount(1);
    RunLots("100", "6000", "ABC", 1, [](frmMVSplitSecActList* w) {
        EXPECT_TRUE(OnScreen(w).contains("ABC Sold Lot"));
        const int sold = RowOf(w, "ABC Sold Lot");
        // The oldest lot, first in, is the record of a sale: it has nothing left to sell.
        EXPECT_EQ(Shows(w, sold, LotQtyToSell), "");
        EXPECT_EQ(TotalShows(w, 0, LotQtyToSell), "100");
        Key(w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_FALSE(w->mnuIncludeSold->isChecked());
        EXPECT_EQ(OnScreen(w), (QStringList{"ABC Lot A", "ABC Lot B", "ABC Lot C"}));
        // At the next recomputation the hidden sold lot is left out of every total.
        Click(w->cmdTrans[1]);
        EXPECT_EQ(Cell(w, sold, LotQtyToSell), "");
        EXPECT_EQ(TotalShows(w, 0, LotQtyToSell), "100");
        EXPECT_EQ(Shows(w, RowOf(w, "ABC Lot B"), LotQtyToSell), "40");
        EXPECT_EQ(TotalShows(w, 0, LotProceeds), "6,000.00");
        Key(w, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        Key(w, Qt::Key_0, Qt::ControlModifier);
        EXPECT_FALSE(OnScreen(w).contains("XYZ Lot")) << "another security stays out";
        EXPECT_TRUE(OnScreen(w).contains("ABC Sold Lot"));
        Click(w->cmdListBox[2]);
    });
}

// A sale whose symbol is not found lists every account of a shown format: a quantity typed on
// a row that is no lot of a security is refused naming the row; a lot showing no quantity is
// refused naming the 0 it holds; a record of a sale, naming it. Nothing is taken on any.
TEST_F(SplitSellWindow, AQuantityOnARowThatHoldsNoneIsRefusedSayingWhy) {
    SplitLots.resize(8);
    SplitLots[5] = Lot(5, "Brokerage Cash", "", "", "", "", "");
    SplitLots[5][LotFormatNo] = "2"; // a cash account: no quantity
    SplitLots[6] = Lot(6, "ABC Empty Lot", "ABC", "01/01/2022", "", "", "");
    SplitLots[7] = Lot(7, "ABC Sold Lot", "ABC", "01/01/2019", "10", "100.00", "10.00");
    SplitLots[7][LotFormatNo] = "48"; // a sold stock
    const struct {
        const char* row;
        const char* box;
    } cases[] = {
        {"Brokerage Cash", "Qty to Sell ( 5 ) not taken: Brokerage Cash is not a lot of a security."},
        {"ABC Empty Lot", "Qty to Sell ( 5 ) more than Qty Available ( 0 )"},
        {"ABC Sold Lot", "Qty to Sell ( 5 ) not taken: ABC Sold Lot is the record of a sale and holds nothing to sell."},
    };
    testsupport::ScopedPrompter prompter;
    for (size_t i = 0; i < std::size(cases); ++i)
        prompter.Answer(vb::vbOK);
    RunLots("100", "6000", "ZZZ", 0, [&](frmMVSplitSecActList* w) {
        ASSERT_EQ(w->windowTitle(), "Split Sell Transaction - Symbol ZZZ not found");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.row);
            const int r = RowOf(w, c.row);
            ASSERT_GT(r, 0);
            ASSERT_TRUE(OnScreen(w).contains(c.row));
            TypeQty(w, r, "5");
            if (QLineEdit* editor = w->QtyEditor()) QTest::keyClick(editor, Qt::Key_Escape);
            hands::Settle();
            EXPECT_EQ(Cell(w, r, LotQtyToSell), "");
        }
        EXPECT_EQ(TotalShows(w, 0, LotQtyToSell), "0"); // nothing sold on any
        Click(w->cmdListBox[2]);
    });
    ASSERT_EQ(prompter.Boxes().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(prompter.Boxes()[i].prompt, cases[i].box);
}

// FIFO configured: a sale whose symbol no lot holds lists every security's lots, and the window
// neither sorts them nor puts any quantity on one of them when it first becomes active (OK then
// asks for the whole quantity); only what the user types is sold, and on the lot typed. The
// symbol found, FIFO still allocates over that security's own lots.
TEST_F(SplitSellWindow, ASymbolNotFoundAllocatesNothingOnActivation) {
    LetSelectAccount(1);
    struct Case {
        const char* symbol;
        const char* firstRow;  // the grid's first lot shown
        QStringList allocated; // lots with a Qty to Sell as the window opens
        const char* remaining;
    };
    const Case cases[] = {
        {"ZZZ", "ABC Lot A", {}, "100"},                       // the list's order, nothing put anywhere
        {"ABC", "ABC Lot A", {"ABC Lot A=60", "ABC Lot B=40"}, "0"}, // FIFO over the own lots
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        SplitLots.resize(5);
        SplitLots[1] = Lot(1, "ABC Lot A", "ABC", "01/05/2020", "60", "3,000.00", "50.00");
        SplitLots[2] = Lot(2, "ABC Lot B", "ABC", "03/01/2021", "70", "4,200.00", "60.00");
        SplitLots[3] = Lot(3, "ABC Lot C", "abc", "06/01/2024", "30", "1,200.00", "40.00");
        SplitLots[4] = Lot(4, "XYZ Lot", "XYZ", "02/02/2019", "500", "9,000.00", "18.00");
        ReviewGrid().SetMaxRows(0);
        const bool found = QString(c.symbol) == "ABC";
        testsupport::ScopedPrompter prompter;
        if (!found) prompter.Answer(vb::vbOK);
        QStringList allocated;
        QString first, remaining;
        RunLots("100", "6000", c.symbol, 1, [&](frmMVSplitSecActList* w) {
            first = Cell(w, w->FirstUnhiddenLot(), LotName);
            for (int r = 1; r < w->flexActList->Rows(); ++r)
                if (!Cell(w, r, LotQtyToSell).isEmpty())
                    allocated << Cell(w, r, LotName) + "=" + Cell(w, r, LotQtyToSell);
            remaining = TotalShows(w, 1, LotQtyToSell);
            if (!found) {
                // OK with nothing typed: the whole quantity is still to sell.
                Click(w->cmdListBox[1]);
                ASSERT_TRUE(w->isVisible());
                // What the user types goes where it is typed.
                TypeQty(w, RowOf(w, "XYZ Lot"), "100");
            }
            Click(w->cmdListBox[1]);
        });
        EXPECT_EQ(first.toStdString(), c.firstRow);
        EXPECT_EQ(allocated.join(", ").toStdString(), QStringList(c.allocated).join(", ").toStdString());
        EXPECT_EQ(remaining.toStdString(), c.remaining);
        if (!found) {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_EQ(prompter.LastBox().prompt, "Remaining Qty to Sell is not zero.\r\n100 still left to sell.");
            EXPECT_EQ(GetTrnCell(ColAccount, 1).toStdString(), "XYZ Lot");
            EXPECT_EQ(GetTrnCell(ColQty, 1).remove(',').toDouble(), 100);
        } else {
            EXPECT_TRUE(prompter.Boxes().empty());
            EXPECT_EQ(GetTrnCell(ColAccount, 1).toStdString(), "ABC Lot A");
        }
    }
}

// The answers: Qualifier... (button, its letter, Ctrl+Q) only while the qualifier command is
// enabled; F5 refreshes; Escape cancels; the letter of OK presses it.
TEST_F(SplitSellWindow, AnswersByKeysAndTheQualifierRight) {
    SellRow("100", "6000");
    AccountSelectRights().noPermission = [](long, long function) { return function == 407; };
    Run(
        [](frmMVSplitSecActList* w) {
            EXPECT_FALSE(w->cmdListBox[5]->isEnabled());
            EXPECT_FALSE(w->mnuQualifier->isEnabled());
            Key(w, Qt::Key_Q, Qt::ControlModifier);
            w->cmdListBox[2]->setFocus();
            QTest::keyClick(w->cmdListBox[2], Qt::Key_Q);
            EXPECT_TRUE(w->isVisible()) << "Ctrl+Q and Q do nothing";
            Key(w, Qt::Key_Escape);
        },
        0);
    EXPECT_EQ(ShownSplitSellWindow(), nullptr);
    AccountSelectRights() = AccountSelectRightsSet();
    EXPECT_EQ(Run([](frmMVSplitSecActList* w) { Key(w, Qt::Key_Q, Qt::ControlModifier); }, 0), -1);
    EXPECT_EQ(Run(
                  [](frmMVSplitSecActList* w) {
                      w->cmdListBox[2]->setFocus();
                      QTest::keyClick(w->cmdListBox[2], Qt::Key_Q, Qt::ShiftModifier);
                  },
                  0),
              -1);
    EXPECT_EQ(Run([](frmMVSplitSecActList* w) { Key(w, Qt::Key_F5); }, 0), -3);
    LetSelectAccount(1);
    SellRow("100", "6000");
    EXPECT_EQ(Run(
                  [](frmMVSplitSecActList* w) {
                      w->cmdListBox[2]->setFocus();
                      QTest::keyClick(w->cmdListBox[2], Qt::Key_K);
                  },
                  1),
              1);
}

// The pop-up: the Menu button, the right button on the grid and the context-menu key open it;
// the Hide and Sort checks follow the grid; Income and Expenses are not offered.
TEST_F(SplitSellWindow, PopupMenu) {
    SellRow("100", "6000");
    Run(
        [](frmMVSplitSecActList* w) {
            hands::RightClickCell(w->flexActListView, 0, LotName);
            QApplication::processEvents();
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_EQ(open, w->mnuPopup);
            const QStringList items = hands::PopupShows();
            EXPECT_EQ(items.mid(0, 3), (QStringList{"&Find...\tCtrl+F", "Find &Next\tF3", "Refresh\tF5"}));
            EXPECT_EQ(items.last(), "Use &Qualifier...\tCtrl+Q");
            EXPECT_TRUE(w->mnuHideCol[LotNo]->isChecked());
            EXPECT_FALSE(w->mnuHideCol[LotName]->isChecked());
            const QStringList only = hands::PopupShows(w->mnushowonlymenu);
            EXPECT_FALSE(only.contains("&Income\tCtrl+4"));
            EXPECT_TRUE(only.contains("&Assets\tCtrl+1"));
            EXPECT_TRUE(only.contains("All &Classes\tCtrl+0"));
            EXPECT_TRUE(only.contains("&+ Include Sold\tCtrl++"));
            open->close();
            Key(w, Qt::Key_Menu);
            EXPECT_EQ(QApplication::activePopupWidget(), w->mnuPopup);
            hands::ClickInPopup("Sort|Date Acq");
            ASSERT_TRUE(Menu(w, "Refresh"));
        },
        0);
}

// What the pointer and the focus show: the cell's text over a lot cell too narrow for it, the
// sorting hint over the headers, a list button with the focus in bold, and a method button with
// the focus bold with the frame's caption.
TEST_F(SplitSellWindow, PointerAndFocusFeedback) {
    SplitLots[1][LotName] = "ABC Lot A with a name far too long for its column of the list";
    SellRow("100", "6000");
    Run(
        [](frmMVSplitSecActList* w) {
            const int a = RowOf(w, SplitLots[1][LotName]);
            EXPECT_EQ(hands::TipAt(w->flexActListView, a - 1, LotName), SplitLots[1][LotName]);
            EXPECT_EQ(hands::TipAt(w->flexActListView, a - 1, LotQtyAvailable), "") << "the text fits";
            QWidget* header = w->flexActListView->horizontalHeader()->viewport();
            QHelpEvent onHeader(QEvent::ToolTip, QPoint(5, 5), header->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(header, &onHeader);
            EXPECT_EQ(QToolTip::text(), "Click headers to sort columns.");
            w->cmdTrans[3]->setFocus();
            QApplication::processEvents();
            EXPECT_TRUE(IsCaptionBold(w->cmdTrans[3]));
            EXPECT_TRUE(IsCaptionBold(w->fraTrans));
            w->cmdListBox[1]->setFocus();
            QApplication::processEvents();
            EXPECT_FALSE(IsCaptionBold(w->cmdTrans[3]));
            EXPECT_FALSE(IsCaptionBold(w->fraTrans));
            EXPECT_TRUE(IsCaptionBold(w->cmdListBox[1]));
            Click(w->cmdListBox[2]);
        },
        0);
}

// A quantity still being typed is the lot's before a command of the window's keys runs: Show
// Only (Ctrl+S) rebuilds the rows, and the quantity typed into Lot B stays, counted. Ended with
// Enter first, the same.
TEST_F(SplitSellWindow, AQuantityStillBeingTypedIsTheLotsBeforeACommandRuns) {
    for (const Qt::Key end : {Qt::Key_unknown, Qt::Key_Return}) {
        SCOPED_TRACE(end == Qt::Key_unknown ? "the typing not ended" : "ended with Enter");
        LetSelectAccount(1);
        SellRow("100", "6000");
        Run([end](frmMVSplitSecActList* w) {
            const int b = RowOf(w, "ABC Lot B");
            EXPECT_EQ(Shows(w, b, LotQtyToSell), "40");
            hands::TypeIntoCell(w->flexActListView, b - 1, LotQtyToSell, "30", end);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
            hands::Settle();
            EXPECT_EQ(w->QtyEditor(), nullptr);
            EXPECT_EQ(Shows(w, RowOf(w, "ABC Lot B"), LotQtyToSell), "30");
            EXPECT_EQ(TotalShows(w, 1, LotQtyToSell), "10");
            w->close();
        });
        TearDown();
        SetUp();
    }
}
