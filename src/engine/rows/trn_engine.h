#pragma once
// The engine's state for the run: the journal and posting month of the command line, the
// work arrays it prepares at start-up, the matched total, the existing-transactions flag,
// the grid back colour and the texts of the main window's in-grid combo boxes; and the
// row services the windows share (status text, brokerage account number, payee and account
// of a row, the broker columns shown or hidden).
#include "data/accounts/account_index.h"
#include "data/accounts/coa_index.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace mv {

// ---- Program-wide index arrays the start-up prepares (element 0 holds the count). The
// account index is the AccountIdx module's ActIdxList.
// The payee index in memory, payee numbers in list order.
extern std::vector<qint32> CurPayIdxList;
// The chart index in memory, the five parallel arrays by position.
extern COAIdxArrays CurCOAIdx;

// Replacements for the table modules the start-up reads (PayeeIdx, AccountIdx, the highest
// account number); tests set fakes. Unset, the table modules themselves are read.
struct TrnEngineLoaders {
    std::function<void(std::vector<qint32>& list)> payIdxReadAll; // PAYIDXSQLReadAll
    std::function<void(std::vector<qint32>& list)> actIdxReadAll; // ACTIDXSQLReadAll
    std::function<long()> maxActNo;                               // MAXACTNo
};
TrnEngineLoaders& EngineLoaders();

// Start-up of the engine, once per run, after the entity is read.
void InitTrnEngine(long journal, int month);

long GetJournalNo();
int GetPostMonthNo();
void SetPostMonthNo(int month);
// Work array by account number for the accounts the posting creates (0..MAXACTNo).
std::vector<long>& NewActCodeList();
// Account codes by account number (0..MAXACTNo), -32767 = unknown until loaded.
std::vector<long>& ActCodeCache();
constexpr long kUnknownActCode = -32767;

double GetMatchedTotal();
void SetMatchedTotal(double total);
void AddToMatchedTotal(double amount);
bool GetExistingTrnRead();
void SetExistingTrnRead(int flag);
void SetGridBackColor(const QColor& color);
QColor GetGridBackColor(); // black (0) before any SetGridBackColor
void SetPayeeComboText(const QString& text);
QString GetPayeeComboText();
void SetAccountComboText(const QString& text);
QString GetAccountComboText();

// ---- Row services.
void SetStatusText(const QString& text);
void ClearStatusText();
QString GetStatusText(); // the last text set
QString GetBrokerAcctNo();
// Sets the current brokerage account number; gives back an empty value.
QString SetBrokerAcctNo(const QString& number);
// The number for display: under 5 characters as it is, else all but the last four
// characters masked ("-", ".", ",", "+", "&", "/" and "#" stay visible).
QString MaskedBrokerAcctNo();
// Hides (false) or shows (true) the broker columns 1 to 16 of the review grid.
void ShowInvestmentData(bool show);
// Writes a review cell through the grid writer that reports a refused value.
void SetTrnCell(int col, int row, const QVariant& value);
void SetRowPayee(int row, const QString& name, long number);
void SetRowAccount(int row, const QString& name, long number);
// Puts the given account (the current account record) into the row unless it is the
// journal ("Account cannot be journal."); flag is set to 0.
void AssignRowAccount(int row, long accountNo, const QString& accountName, int& flag);

// Resets the whole engine state (tests).
void ResetTrnEngine();

} // namespace mv
