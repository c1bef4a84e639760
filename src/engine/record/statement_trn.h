#pragma once
// The statement transaction a review row came from. A split (over lots in the Split Sell
// window, or in Tools > Split Transaction...) shares one statement transaction out over
// several rows: each keeps the texts the statement gave it (account, code, dates, security,
// name, the FITID or the broker file's marker, memo) and takes its own amount and quantity.
// Posting decides "already in the books" for all the rows of one statement transaction
// together, so a transaction one copy split and another booked whole (or in other parts) is
// never booked twice.
#include <QString>

#include <set>
#include <vector>

namespace mv {

struct StatementTrnKey;

// For each review row (index 1..DataRowCnt; index 0 unused) the row that stands for its
// statement transaction: the broker's own row a split left below the rows it added, else the
// row itself. The grouping is the kept file's (ReviewRowTrnKeys): look-alike rows no split
// added are transactions of their own, told apart by their place.
std::vector<int> StatementTrnHeads();
// The same of the rows' keys as ReviewRowTrnKeys gives them (a matching reads them once).
std::vector<int> StatementTrnHeads(const std::vector<StatementTrnKey>& keys);
// Of kept rows, the heads of lines an earlier version wrote (no statement's date on them) beside
// this version's lines of their key: another user's copies, no like transactions of their own.
std::set<int> EarlierCopyHeads(const std::vector<int>& heads, const std::vector<StatementTrnKey>& keys);

} // namespace mv
