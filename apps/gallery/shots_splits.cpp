// The Split Transaction dialog and the Split Sell Security window, each on a sell row of
// its own that is taken out of the review grid again when the window goes (its commands act on
// the row while it is open).
#include "gallery.h"

#include "engine/rows/trn_grid.h"
#include "options/trn_options.h"
#include "platform/grid/spread_grid.h"
#include "splits/frmMVSplit.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_sell.h"
#include "ui/toolkit/spread_helpers.h"

#include <QLabel>

namespace {

// A sell row at the end of the review grid, made active; the returned guard removes it.
struct SellRow {
    // The row is remembered by number, so it stays right only while no row above it is added or
    // removed.
    int row = 0;
    int savedMax = 0, savedCol = 0, savedRow = 0;
    SellRow(const QString& qty, const QString& amount) {
        vb::SpreadGrid& g = mv::ReviewGrid();
        // The columns are set up only if the grid lacks them, and this happens before its state is
        // saved or any cell is written.
        if (g.MaxCols() < mv::ReviewColCount) mv::SetupTrnGrid();
        savedMax = g.MaxRows();
        savedCol = g.ActiveCol();
        savedRow = g.ActiveRow();
        // The first row after the data: with 5 data rows this is row 6, and the grid grows only if
        // it has fewer rows than that.
        row = g.DataRowCnt() + 1;
        if (g.MaxRows() < row) g.SetMaxRows(row);
        auto put = [&](int col, const QString& text) { g.SetText(col, row, text); };
        put(mv::ColRawCode, "sl");
        put(mv::ColID, "Dep");
        put(mv::ColDate, "06/05/2024");
        put(mv::ColBuySoldDate, "06/03/2024");
        put(mv::ColSymbol, "ACME");
        put(mv::ColDeposit, amount);
        put(mv::ColQty, qty);
        mv::SetSpreadActiveCell(g, mv::ColDate, row);
    }
    // Undoes the constructor: the row goes first, then the old row limit returns, and the active
    // cell is restored last, when the grid has its former shape.
    ~SellRow() {
        vb::SpreadGrid& g = mv::ReviewGrid();
        g.DeleteRows(row, 1);
        g.SetMaxRows(savedMax);
        mv::SetSpreadActiveCell(g, savedCol, savedRow);
    }
};

mv::SplitSellLot Lot(qint32 no, const char* name, const char* acquired, const char* qty, const char* basis,
                     const char* avg) {
    // The braces value-initialise the lot, so fields not assigned below keep their empty default.
    mv::SplitSellLot lot{};
    lot[mv::LotName] = name;
    lot[mv::LotNo] = QString::number(no);
    lot[mv::LotClass] = "Asset";
    lot[mv::LotQualifier] = "BROKER1";
    lot[mv::LotSymbol] = "ACME";
    lot[mv::LotFormat] = "Stock";
    lot[mv::LotFormatNo] = "6";
    lot[mv::LotDateAcq] = acquired;
    lot[mv::LotQtyAvailable] = qty;
    lot[mv::LotTaxBasis] = basis;
    lot[mv::LotAvgCost] = avg;
    return lot;
}

} // namespace

GALLERY_SHOT(frmMVSplit, "frmMVSplit") {
    auto* sell = new SellRow("30", "1000.00");
    auto* w = new mv::frmMVSplit;
    // The signal comes from the QObject base destructor, after the window's own destructor has
    // run, so the row exists for the window's whole life. The guard is on the heap because it must
    // outlast this function.
    QObject::connect(w, &QObject::destroyed, [sell] { delete sell; });
    const char* amounts[] = {"333.33", "333.33", "250.00"};
    for (int line = 1; line <= 3; ++line) {
        // Column 1 takes the amount and column 2 the quantity. Three lines of 10 use up all 30
        // shares, while the amounts add up to 916.66 and leave 83.34 of the 1000.00 unassigned.
        w->grdSplit->UserEdit(1, line, amounts[line - 1]);
        w->grdSplit->UserEdit(2, line, "10");
    }
    w->show();
    return w;
}

GALLERY_SHOT(frmMVSplitSecActList, "frmMVSplitSecActList") {
    auto* sell = new SellRow("100", "6000.00");
    // Five entries for four lots: index 0 stays blank so that lots are numbered from 1.
    mv::SplitLots.assign(5, mv::SplitSellLot{});
    // The basis equals quantity times average cost, here 60 times 50.00. No single lot covers the
    // 100 shares sold, the largest being 70, so the sale needs several.
    mv::SplitLots[1] = Lot(1, "ACME 2020-01", "01/05/2020", "60", "3,000.00", "50.00");
    mv::SplitLots[2] = Lot(2, "ACME 2021-03", "03/01/2021", "70", "4,200.00", "60.00");
    mv::SplitLots[3] = Lot(3, "ACME 2024-06", "06/01/2024", "30", "1,200.00", "40.00");
    mv::SplitLots[4] = Lot(4, "ACME 2019-02", "02/02/2019", "45", "3,150.00", "70.00");
    // The selection method is a global setting. It is saved here and put back only after the
    // window has been filled, shown and activated with method 1.
    const short savedMethod = mv::GetSelectAccount();
    mv::LetSelectAccount(1);
    auto* w = new mv::frmMVSplitSecActList;
    QObject::connect(w, &QObject::destroyed, [sell] { delete sell; });
    short method = 1;
    // The index list keeps the blank entry 0, while the count of 4 covers the real lots only.
    mv::FillSplitSellWindow(*w, {0, 1, 2, 3, 4}, 4, 1, "Split Sell Transaction - Symbol ACME", "ACME", method);
    w->resize(1000, 420);
    w->show();
    w->Activate();
    mv::LetSelectAccount(savedMethod);
    return w;
}
