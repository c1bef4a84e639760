#pragma once
// A sell of a security split over the investment accounts that hold it (its lots): the lot
// table refreshed from the account list, narrowed by the account qualifier, shown in the
// Split Sell Security window sorted by the selling method; on OK the review row becomes
// one row per lot sold from, with its quantity, proceeds, tax basis and gains.
#include "ui/toolkit/window_fwd.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace mv {

class frmMVSplitSecActList;

// Columns of a lot: 0..15 as the account list, then 16 Qty to Sell, 17 Proceeds, 18 Gain/Loss.
constexpr int kLotCols = 19;
enum LotCol : int {
    LotName = 0, LotNo = 1, LotClass = 2, LotQualifier = 3, LotSymbol = 4, LotFormat = 5, LotFormatNo = 6,
    LotCOA = 7, LotDateAcq = 8, LotQtyAvailable = 9, LotTaxBasis = 10, LotAvgCost = 11, LotActiveFrom = 12,
    LotActiveTo = 13, LotCostBasis = 14, LotDateSold = 15, LotQtyToSell = 16, LotProceeds = 17, LotGainLoss = 18
};
using SplitSellLot = std::array<QString, kLotCols>;
// One row per account number (0 to the highest).
extern std::vector<SplitSellLot> SplitLots;

// position in: index position of the preselected account (0: look it up from the account
// text); out: the window's last answer. sortMethod 1 FIFO .. 5 No. Shares, 0 none (set to 0
// when the symbol is not found). Result: the account number of the selected lot on OK, else 0.
qint32 SplitSellSecurity(qint32& position, const QString& accountText, const QString& symbol, short& sortMethod);
qint32 RunSplitSellList(const std::vector<qint32>& list, qint32 count, qint32 preselected, const QString& title,
                        const QString& symbol, short& sortMethod);
// Fills the window's lot grid and sets its current row (the steps before it is shown).
void FillSplitSellWindow(frmMVSplitSecActList& window, const std::vector<qint32>& list, qint32 count,
                         qint32 preselected, const QString& title, const QString& symbol, short& sortMethod);

void SortSplitLots(vb::FlexGrid& grid, short method, int& currentRow);
int FirstSplitLotBySort(const vb::FlexGrid& grid, int column, int direction);
// The one symbol test of the found check and of the filter.
bool SplitLotMatchesSymbol(const QString& symId, const QString& symbol);
bool SplitSymbolFound(const vb::FlexGrid& grid, const QString& symbol, bool includeSold);
void FilterSplitLotsBySymbol(vb::FlexGrid& grid, const QString& symbol, bool found, bool includeSold);
void ShowSplitSellTrnFrame(frmMVSplitSecActList& window, int reviewRow);

// ---- Review rows from the lots (the window's grid).
bool SplitLotSkipped(const vb::FlexGrid& grid, int lotRow);
QString SplitLotCell(const vb::FlexGrid& grid, int column, int lotRow);
double SplitLotQtyFraction(const vb::FlexGrid& grid, int lotRow);
double SplitLotTaxBasisSold(const vb::FlexGrid& grid, int lotRow);
qint16 SplitLotPackedDate(const vb::FlexGrid& grid, int column, int lotRow);
// Every lot is checked before the first row is written: "" when all can be written, else
// the reason (nothing is written then).
QString SplitSellLotsProblem(const vb::FlexGrid& grid);
// The quantity and amount of the sell in the review row, as the window shows them.
double SplitSellQty(int reviewRow);
double SplitSellAmount(int reviewRow);
// The last lot the rows are built from (0: none) and, when the lots sell the sell's whole
// quantity, its proceeds in cents: the sale less the others' proceeds, each rounded to cents.
int SplitSellLastLot(const vb::FlexGrid& grid);
std::optional<double> SplitSellRemainderCents(const vb::FlexGrid& grid, double sellQty, double sellAmount);
// caption: the progress window's caption and first line. False (with the message shown)
// when a lot cannot be written; the review grid is then unchanged.
bool BuildSplitSellRows(const vb::FlexGrid& grid, const QString& caption);

// What the books hold already of the sale in a review row, as far as it is this row's (another
// user or copy, or this window, booked part of its statement transaction): the window shares
// out only the rest, and on OK the part booked keeps a row of its own, unticked. The Split
// Transaction window does the same with any row it splits.
struct SaleBookedAlready {
    double amount = 0; // in currency units
    double shares = 0;
    bool Any() const { return amount != 0 || shares > 0; } // amount below 0: booked against it
};
SaleBookedAlready SplitSaleBookedAlready(int reviewRow);
// Why the sale in a review row has nothing to split: the books hold every share of it but not
// its whole amount, and the rest of the amount holds no shares to share out; or they hold more
// shares than it trades ("" when not so).
QString SaleHeldInSharesOnly(int reviewRow);
// The window's line about it ("" when nothing is booked).
QString SaleBookedAlreadyText(const SaleBookedAlready& booked);

// The "Balance" of an account in the current month, in cents (unset: the Balances table).
void SetSplitSellMonthBalanceReader(std::function<double(qint32 account)> reader);

// The window while shown (tests).
frmMVSplitSecActList* ShownSplitSellWindow();
// Forgets the module state (tests).
void ResetSplitSell();

} // namespace mv
