#pragma once
// The engine's state for the run: the journal and posting month of the command line, the
// work arrays the start-up (engine_start.h) prepares, the matched total, the
// existing-transactions flag, the grid back colour and the texts of the main window's in-grid
// combo boxes; the status text and the brokerage account number the windows share.
#include "data/accounts/account_index.h"
#include "data/accounts/coa_index.h"

#include <QColor>
#include <QString>

#include <vector>

namespace mv {

// ---- Program-wide index arrays the start-up prepares (element 0 holds the count). The
// account index is the AccountIdx module's ActIdxList.
// The payee index in memory, payee numbers in list order.
extern std::vector<qint32> CurPayIdxList;
// The chart index in memory, the five parallel arrays by position.
extern COAIdxArrays CurCOAIdx;

long GetJournalNo();
void SetJournalNo(long journal);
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

// ---- What the windows share.
void SetStatusText(const QString& text);
void ClearStatusText();
QString GetStatusText(); // the last text set
QString GetBrokerAcctNo();
// Sets the current brokerage account number; gives back an empty value.
QString SetBrokerAcctNo(const QString& number);
// The number for display: under 5 characters as it is, else all but the last four
// characters masked ("-", ".", ",", "+", "&", "/" and "#" stay visible).
QString MaskedBrokerAcctNo();

// The state as a new run finds it (ResetTrnEngine, engine_start.h, clears the rest).
void ClearTrnEngineState();

} // namespace mv
