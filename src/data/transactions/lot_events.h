#pragma once
// The events of lot accounts as the books hold them, for a re-derivation of what they make each
// lot: each share change with the tax basis it moved and each split's memo line.
#include "data/transactions/transactions_table.h"

#include <QString>

#include <vector>

namespace mv {

struct LotEvent : TrnShareChange {
    // The tax basis it moved (cents, signs as the line's): a sale's is its memo's Tax Basis, any
    // other's its line's amount.
    double tax = 0;
    bool sale = false; // a trade that took shares off (memo type 14), not a split's line
    double amount = 0; // its transaction's amount (cents): a return of capital's cash
    QString splitMemo; // a split's line: its memo line ("2 for 1: 200 -> 400 shares")
};

// The trades of `accounts` (none: every account holding shares) booked in the year's month or
// later and dated after `after` in that month, in the order of year, month, date, number and
// line. One statement.
std::vector<LotEvent> TRNSQLLotEventsAfter(int year, int month, const QDate& after,
                                           const std::vector<qint32>& accounts);

} // namespace mv
