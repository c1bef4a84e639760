#pragma once
// The audit after a statement loads: every row with a known code gets its review cells,
// remembered payee, status, memo and Post? box; and the payee assignment of review rows
// with the remembered-payee keys they are stored under.
#include <QString>

#include <QSet>

#include <array>

namespace mv {

// Per-code statistics, indexed by code number 0 to 17.
struct TrnCodeStatsSet {
    std::array<int, 18> countLoaded{};
    std::array<double, 18> amountLoaded{};
    std::array<int, 18> countPosted{};
    std::array<double, 18> amountPosted{};
    // The statement transactions (by key) another copy booked while this load's rows were under
    // review, found so by a Post's or a save's check: shown matched, they are posted.
    QSet<QString> bookedElsewhere;
};
TrnCodeStatsSet& TrnCodeStats();
// What the summary shows: the statistics with the rows another copy booked since the audit (not
// posted here) counted as posted.
TrnCodeStatsSet SummaryTrnCodeStats();
// The matched total less those of them shown matched: they are counted as posted, not matched.
double SummaryMatchedTotal();
// The stop flag of the invalid-code messages (never cleared during a run).
bool& InvalidCodeMessagesStopped();

bool IsTrnCode(const QString& code);
void AuditTransactions();
// The summary after a load (when the main window asks for it): after the audit and the
// matching, so it shows the rows as they stand.
void ViewSummaryAfterLoad();
// After a save of the options: payees, default status and (when a memo option changed) memos
// of the review rows brought in line with them.
void ApplyOptionsToRows(bool memosChanged);

// A statement row just split into rowCount review rows from firstRow on (the broker's own row
// last): the rows the split added are marked. The summary keeps counting the broker's
// transactions: an added row is neither one loaded nor one posted, its amount counts.
void MarkSplitRows(int firstRow, int rowCount);
int SplitAddedRowCount();
// Puts the row's saved typed cells (its row data) back and forgets them; a row a split added
// is marked so again.
void RestoreTypedCells(int row);

// ---- Remembered-payee keys of a row
// Symbol, else CUSIP, else Name (digits removed when strip), then the options' comment part;
// lower-cased when asked.
QString RowPayeeKey(int row, bool lowerCase, bool stripDigits);
QString PayeeKeyWithCode(int row, const QString& rowKey);
QString RowPayeeFullKey(int row);    // digits stripped as the StripDigits option says
QString RowPayeeFullKeyRaw(int row); // digits kept
void StoreRowPayee(int row);
void RemoveRowPayeeKeys(int row);
void ForgetRowPayee(int row);
void RememberRowPayee(int row);
void PropagateRowPayee(int row);
// Puts the current payee into the row with the account of its automatic-entry lines.
void AssignRowPayee(int row);
// A row whose payee and account cells are cleared given them again as a load gives them: the payee
// remembered for its texts, with its account, and the proposed name of an opening's account.
void GiveRowLoadPayee(int row);

// For an unmatched row without Acct# that opens a position: the proposed name of its new
// security account in Account when AutoFillSecName and one of the CreateSecName options are
// on, else Account cleared.
void ProposeSecActName(int row);

// Resets the audit's run state (tests).
void ResetTrnAudit();

} // namespace mv
