#pragma once
// The existing-transactions grid's source in the suite's database: the journal's transactions
// of the current year, months 1 to 12, ordered by month and number, each with its payee,
// account, distribution lines in walk order and investment memo.
#include "engine/record/existing_trn_record.h"

#include <QString>

#include <functional>

namespace mv {

// The scan the existing grid uses unless another is set with SetExistingTrnScan.
void ExistingTrnTableScan(
    long journal, const std::function<bool(const ExistingTrnRecord& record, long read, long total)>& each);

// The increments of the same books: their digest and the scan of the transactions numbered
// above a number.
ExistingTrnIncrements ExistingTrnTableIncrements();

// The payee's display name: the name, or "name/for" when the for text is not blank; a
// negative number is the memo payee of the year ("Memo Payee" when blank).
QString PayeeNamebyNo(long payNo, long year);

} // namespace mv
