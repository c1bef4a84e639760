#pragma once
// A transaction of the journal as the existing-transactions grid shows it, and what tells the
// grid which of them changed since its last read: what a source of the grid's rows hands over.
#include <QString>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace mv {

struct ExistingTrnLine {
    bool isMemo = false;
    QString memoText;   // memo line
    long accountNo = 0; // account line
    QString accountName;
    double amount = 0;
};

struct ExistingTrnRecord {
    long transNo = 0;
    int status = 0;      // status code; below 1 is "X"
    long checkNo = 0;    // 0 charge, above 0 check, below 0 deposit
    QString dateText;    // "mm/dd/yyyy"
    long payeeNo = 0;    // negative: a memo payee
    QString payeeName;   // display name ("name/for"), or the memo payee's name
    double amount = 0;   // stored amount
    long accountNo = 0;  // Account_No; the journal itself for several distributions
    QString accountName; // the account's name
    std::vector<ExistingTrnLine> lines;
    long invMemoNo = 0;  // InvMemo_No; above 0 when there is an investment memo
    QString invMemoDate; // "mm/dd/yyyy"
    QString invMemoQty;  // quantity as stored ("" when empty)
    int invMemoType = 0;
    QString invMemoText2; // second text (type 7: the symbol)
    double invMemoTaxBasis = 0;
    QString securitySymbol; // an investment's security account's symbol (its first account line)
    int month = 0;          // Mth: with the number, the order of equal rows in the grid
};

// What the books hold of the journal's year in brief (see TRNSQLJournalRangeDigests), per range
// of transaction numbers: how many of the journal's transactions, the highest number among
// them, and a digest of every value of the range's transactions and lines.
struct ExistingTrnRange {
    long long range = 0, count = 0, maxTransNo = 0;
    unsigned long long digest = 0;
    bool operator==(const ExistingTrnRange&) const = default;
};
// The range that stands for the books as a whole (listed first): when its digest changes, every
// transaction is read again.
constexpr long long kExistingTrnWhole = std::numeric_limits<long long>::min();
// How the grid is brought up to date without reading every transaction again: the ranges'
// digests (ranges of `width` numbers, in range order, after the books' whole entry when there is
// one; see kExistingTrnWhole), and a scan of the transactions numbered
// within the given first and last numbers, with the records the full scan gives, in its order.
// The program's source is the suite's database; a grid read from another source
// (SetExistingTrnScan) is never brought up to date.
struct ExistingTrnIncrements {
    long width = 64;
    // A mark that stays the same exactly while nobody changed the books (empty: none is kept).
    std::function<QString()> changeMark;
    std::function<std::vector<ExistingTrnRange>(long journal)> digests;
    std::function<void(long journal, const std::vector<std::pair<long, long>>& numbers,
                       const std::function<bool(const ExistingTrnRecord& record)>& each)>
        scanNumbers;
};

} // namespace mv
