#pragma once
// The suite's total rows: the Balances rows of account 0 (net worth: every balance-sheet
// account's postings with the opposite sign) and account -1 (net income: the same for income
// and expense accounts). Every amount the posting adds to an account is also taken off the
// total row of its kind, in the same database transaction as the account's own change.
#include <QtGlobal>

namespace mv {

// The total row of an account code: -1 for income and expense codes, 0 for all others.
qint32 TotalsRowOf(qint32 accountCode);

// Subtracts the amount (cents) from months month to 12 of the total row of the account code.
// Nothing for a zero amount. When a month's total would go beyond the largest balance the
// "Verify Balances for account:" warning is shown, nothing is written and the answer is false.
bool PostTotalsRow(double cents, qint32 accountCode, int month);

// The code of an account, from the engine's code cache when it is known there.
qint32 AccountCodeOf(qint32 accountNo);
// The cache forgets the account's code (a new account waiting for its chart place keeps its
// entry): the next AccountCodeOf reads it from the books.
void ForgetAccountCode(qint32 accountNo);

} // namespace mv
