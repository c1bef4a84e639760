#pragma once
// The review grid grdMVTrn: one downloaded transaction per row, broker columns 1 to 15 as
// the statement reader wrote them, a hidden match number in 16 and the review columns 17 to
// 38 that the audit derives and the user edits; and the existing-transactions grid grdQMTrn
// with the same columns. The engine owns both models; the main window shows them.
#include "platform/grid/spread_grid.h"

#include <QColor>
#include <QString>
#include <QVariant>

namespace mv {

vb::SpreadGrid& ReviewGrid();   // grdMVTrn
vb::SpreadGrid& ExistingGrid(); // grdQMTrn

// Column numbers.
constexpr int ColRawAccount = 1;
constexpr int ColRawCode = 2;
constexpr int ColRawDate = 3;
constexpr int ColRawSecType = 4;
constexpr int ColRawSymbol = 5;
constexpr int ColRawCusip = 6;
constexpr int ColRawAmount = 7;
constexpr int ColRawName = 8;
constexpr int ColRawQty = 9;
constexpr int ColRawBroker = 10;
constexpr int ColRawCommission = 11;
constexpr int ColRawTrade = 12;
constexpr int ColRawMarker = 13;
constexpr int ColRawComment = 14;
constexpr int ColRawCheckNo = 15;
constexpr int ColMatchNo = 16;
constexpr int ColMatch = 17;
constexpr int ColPost = 18;
constexpr int ColID = 19;
constexpr int ColDate = 20;
constexpr int ColPayee = 21;
constexpr int ColPayNo = 22;
constexpr int ColStatus = 23;
constexpr int ColDeposit = 24;
constexpr int ColCharge = 25;
constexpr int ColAccount = 26;
constexpr int ColActNo = 27;
constexpr int ColBuySoldDate = 28;
constexpr int ColQty = 29;
constexpr int ColSymbol = 30;
constexpr int ColMemo = 31;
constexpr int ColTaxBasis = 32;
constexpr int ColCapGainAccount = 33;
constexpr int ColCapGainActNo = 34;
constexpr int ColCapGainAmt = 35;
constexpr int ColUnrealAccount = 36;
constexpr int ColUnrealActNo = 37;
constexpr int ColUnrealAmt = 38;
constexpr int ReviewColCount = 38;

// Width in the grid's character units as twips.
int GridCharsToTwips(int chars);
// The system colours the layout uses.
QColor ButtonFaceColor();
QColor GrayTextColor();
// Alignment of a review column's cells (the grid model keeps none): check boxes centred,
// the Acct# and Pay# columns right-aligned, numbers right-aligned.
Qt::Alignment ReviewColumnAlignment(int col);

// ---- Layout.
void SetupBrokerColumns();
void SetupTrnGrid();
void SetAllowEdit(bool lock);
// Hides (false) or shows (true) the broker columns 1 to 16 of the review grid.
void ShowInvestmentData(bool show);

// A row's Match? box (column 17) is checked. While it is, the row's review columns 19 to 38 are
// locked, whatever locks their cells hold: a matched row shows the books' own transaction.
bool IsMatchCellChecked(const vb::SpreadGrid& g, int row);

// ---- Cell access.
// The cell's text ("" for an empty cell); number cells give their value as plain digits.
QString GetTrnCell(int col, int row);
// A text read from a statement as the column keeps it: names, symbols and accounts are cut to
// the 255 characters of the suite's columns they end in, the same on every database (the
// memo is cut into lines when posted).
QString TrnTextFit(int col, const QString& text);
// The longest text TrnTextFit keeps whole in any column.
inline constexpr int kTrnTextColumnWidth = 255;
// Writes a review cell through the grid writer that reports a refused value.
void SetTrnCell(int col, int row, const QVariant& value);
void CopyTrnCell(int fromCol, int toCol);
void SetRowID(int row, const QString& text);
void SetRowAccountName(int row, const QString& text);
void SetRowActNo(int row, long number);
short GetRowPayNo(int row);
QString GetRowAmount(int row);
double GetRowSignedAmount(int row);
QString GetRowQty(int row);
void SetRowAmount(int row, const QString& amount, const QString& id);
void SetRowQty(int row, const QString& text);
void SetRawAmount(int row, const QString& text);
void SetRawQty(int row, const QString& text);
// Inserts a row at r that copies row r (now r + 1): per column 1 to the last, the cell type,
// text, colours, font name, size (whole points), bold and italic.
void DuplicateReviewRow(int r);
void GreyTrnCell(int col, int row);
void UnGreyTrnCell(int col, int row);
int UnusedAmountCol(int row);
void GreyUnusedAmounts();
void HideTrnRow(int row);
void SetRowDateFromBroker(int row);
void SetRowStatus(int row);
void SetRowDepositFromBroker(int row, double& amount);
void SetRowChargeFromBroker(int row, double& amount);
void SetRowBuySoldDateFromBroker(int row);
void SetRowQtyFromBroker(int row);
void SetRowSymbolFromBroker(int row);
void SetRowMemo(int row);
QString RowMemoText(int row);
void SetRowTaxBasis(int row, double cents);
void SelectCapGainAccountCell(int row);
void SetRowCapGainAccount(int row, const QString& text);
void SetRowCapGainActNo(int row, long number);
void SetRowCapGainAmt(int row, double cents);
void SetRowUnrealAccount(int row, const QString& text);
void SetRowUnrealActNo(int row, long number);
void SetRowUnrealAmt(int row, double cents);
QString FindRememberedPayee(const QString& code, const QString& secType, const QString& rowKey,
                            const QString& name);

// ---- Row helpers.
// Bond types with a positive quantity divided by 1000, option types times 100.
QString ScaleQtyBySecType(const QString& qty, const QString& secType);
QString RowSymbolOrCusip(int row);
// The leading-number value of a cell text.
double CellLeadingNumber(const QString& text);
// The numeric value of a review cell's text (0 when it is no number).
double TrnCellNumber(int col, int row);
// An amount the engine or a statement wrote into the grid ("-1,234.50", "(12.50)"), read in
// that format whatever the desktop's locale; a text that is no such number gives its
// leading number.
double EngineAmountValue(const QString& text);
// Number text with a leading blank for a number that is not negative.
QString SignColumnText(long number);

} // namespace mv
