#pragma once
// Matching downloaded rows (review grid) with the journal's existing transactions (existing
// grid): pass 1 pairs a row with one existing transaction of the same ID and amount within
// the match window, closest date first, then memo; pass 2 pairs an unmatched deposit with a
// group of existing deposits of one day that add up to it. Matched pairs share a match
// number in column 16 and a checked Match? box; Post? tells the status change to post.
//
// The passes give the marks of a row-by-row scan of the existing grid in grid order, but
// look candidates up in indexes built once per run (pass 1 by ID and amount, pass 2 by ID
// and day), so a run grows with the number of rows rather than their product.
#include <QString>
#include <QtGlobal>

#include <unordered_set>
#include <utility>
#include <vector>

namespace mv {

void MatchTransactions(short showProgress);
void ResetMatches();
bool IsRowMatched(int row);
bool IsExistingRowMatched(int row);
void SetMatchPair(int row, int existingRow, bool newNumber);
void SetMatchedPostStatus(int row, int existingRow);
bool IsStatusChanged(int row);
bool IsExistingStatusChanged(int existingRow);
int MatchedExistingRow(int row);
int NextMatchedExistingRow(int row, int firstExistingRow);
int MatchedReviewRow(int existingRow);
void SetExistingStatus(int existingRow, const QString& status);
void HideReviewRow(int row);
void MarkNoMatch(int row);
// A review row and its existing row paired: Post? becomes the text " ", the count of matched
// pairs rises when counted, and both rows are hidden unless View > Matched Transactions is
// checked.
void MarkPairMatched(int row, int existingRow, bool counted);
// The user cleared the Match? box of a matched review row: no matching pairs its statement
// transaction with those existing transactions again until the next statement is loaded (and
// one the user ticks again is paired again).
void NoteUserUnpaired(int row, bool unpaired);
void ForgetUserUnpaired();
// The pair of this match number is no longer what the books hold (its booking voided or changed
// since): its unposted review rows are shown unmatched, their amounts out of the matched total,
// and its existing rows are free. The review rows unpaired.
std::vector<int> UnpairMatch(const QString& matchNo);
long MatchedPairCount();
void ResetMatchedPairCount();
long GetLastMatchNo();

// Pass 2's rule on one date's unmatched deposits in grid order (their amounts in cents): the
// tails (a deposit and every one after it) as (sum, index of the first), sorted; and the first
// deposit whose tail adds up to the amount, -1 when none.
std::vector<std::pair<qint64, int>> DepositTails(const std::vector<qint64>& cents);
int FirstDepositTailOf(const std::vector<std::pair<qint64, int>>& tails, qint64 target);
// A statement transaction's review rows matched, under one new match number, with the
// existing transactions that book it (what posting found booked in parts or whole).
// `asLoaded`: each review row's Post cell tells the status the statement gives over the books'
// (as the load-time matching writes it); else it is left clear (rows found booked by a post).
void MatchRowsWithExisting(const std::vector<int>& rows, const std::vector<int>& existingRows,
                           bool asLoaded = false);

// The single tests of the passes, as the scan applies them.
bool IsWithinMatchDays(const QString& existingDate, const QString& reviewDate, const QString& id);
// The widest of the matching's windows in days (deposits and charges, checks).
int WidestMatchDays();
// The existing rows whose amount (the deposit, else the charge; whole cents, either direction) is
// one of `wanted`, as the last matching read them: asked once after it (the load's look by content
// that follows), while the existing grid holds the rows it read. False where it cannot tell: the
// caller reads the grid itself. Each row's cells are the caller's to read again.
bool TakeExistingRowsOfCents(const std::unordered_set<qint64>& wanted, std::vector<int>& rows);
bool MemoMatches(const QString& existingMemo, const QString& reviewMemo);
// The amount as the matching compares it: "" for an empty text, else the number (thousands
// separators allowed) rendered "#,##0.00" from whole cents, for both grids alike.
QString MatchAmountText(const QString& text);
// The amount texts of the two grids (Deposit, else Charge; an existing Deposit of 0 counts
// as none where the row holds a charge).
QString ReviewAmountText(int row);
QString ExistingAmountText(int existingRow);

} // namespace mv
