#pragma once
// The chart headings (COA rows) of the current entity by group number. Every read goes to the
// books: another copy may give a heading another format or tax code at any time, and a value
// kept in this process would be written into the accounts made under it.
#include "data/accounts/coa_table.h"

#include <functional>

namespace mv {

// The heading's code, name (trailing blanks removed), type, format type and tax code as
// stored now; a number without a row gives zeros and an empty name. A negative number is
// refused (std::out_of_range). Database errors go to the caller.
void GRPCacheRead(qint32 groupNo, qint32& accountCode, QString& groupName, qint16& groupType, qint16& formatType,
                  qint16& taxCode);

// GRPCacheRead without the type and tax code, under its own error handling: error 52 (a
// bad file name or number of the older file layer) is read again at once, up to
// kGroupReadRetries times; any other error shows the file error box, whose Retry reads
// again (its Cancel may end the program).
void GRPFileRead(qint32 groupNo, qint32& accountCode, QString& groupName, qint16& formatType);
constexpr int kGroupReadRetries = 20;
// The error handling of GRPFileRead around any read (tests drive it with failing reads).
void RetryGroupRead(const std::function<void()>& read);

} // namespace mv
