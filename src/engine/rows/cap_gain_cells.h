#pragma once
// The account check of a review row whose account changed, and the capital-gain columns
// 32 to 38 of a sale (tax basis, capital-gain account and amount, unrealized-gain account
// and amount) with the prompt for an unset capital-gain account; also the date of a review
// date cell and two small helpers of the lot posting.
#include <QString>
#include <QtGlobal>

namespace mv {

// Runs when an account number has been put into a row: for buys and transfers in it sets
// the Buy/Sold Date from the account's acquisition date; for sells, cover shorts and
// transfers out it works out the share of the holding sold and fills the capital-gain cells.
// Sold accounts need the user's confirmation, else the account is taken out of the row.
void CheckSecurityAccount(int row);
// True when the last CheckSecurityAccount ended in Cancel at the more-sold-than-held
// question: the caller puts the row's account back as it was.
bool SaleCheckCancelled();
// Forgets the answer of a sale check asked before: a check that asks nothing leaves none.
void ForgetSaleCheckCancelled();
// Amounts in cents; shown divided by 100.
void SetCapGainCells(int row, long accountNo, qint16 acquired, qint16 sold, double taxBasis, double proceeds,
                     double unrealized);
void SetCapGainAccount(int row, long accountNo, qint16 acquired, qint16 sold);
// A sale row (sl, cs, lo) without a capital-gain Acct# but with an Acct#: the capital-gain
// account by the term from the account's acquisition date to the row's Buy/Sold Date.
void FillMissingCapGainAccount(int row);
// term 1 short, 2 long. Asks to set an unset capital-gain account until the user cancels.
void CapGainAcctPrompt(short term);
// True once the user chose Cancel at the capital-gain account question (kept for the run).
bool CapGainPromptSilenced();
void ResetCapGainPrompt(); // tests

// The packed date of a review date cell; 0 for an empty cell or a text that is no date.
qint16 GetCellPackedDate(int col, int row);
// True for a negative account code other than the "not loaded yet" mark: an account created
// during the posting that still waits for its place in the chart.
bool IsPendingAcctRef(long n);
// A memo line of a posted security transaction. value > 0: a character position in memo
// (1-based) of a 255-character text. Otherwise the quantity line: "Sold Qty" (type 14) for a
// negative number, else "Bought Qty" (type 7), with the date and quantity -value.
void LotMemoFields(long number, qint16 date, double value, const QString& memo, qint16& outDate,
                   qint16& outType, QString& outText, double& outQty);

// Names for the account of a sold lot: the trimmed name with the suffix "_sld" (upper-cased
// unless names keep their case) and a two-character counter "#1" to "#9", "10" to "99", then
// "A0" to "Z9"; a name that already has the suffix gets its counter replaced in place.
// Counters run from 1 to kSoldLotCounters.
constexpr int kSoldLotCounters = 9 + 90 + 26 * 10;
QString SoldLotCounter(int counter);
QString SoldAccountCandidate(const QString& name, int counter);

// Makes CheckSecurityAccount the engine's check of a row whose account changed.
void InstallCapGainHooks();

} // namespace mv
