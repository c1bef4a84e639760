#pragma once
// The chart headings (COA rows) of the current entity, read once and kept by group number:
// the chart window looks up the category a new account goes under here. The cache follows
// the current entity and database and is dropped after a heading is renamed; other changes to a heading's
// format or tax code are not seen until then.
#include "data/accounts/coa_table.h"

#include <functional>

namespace mv {

// The heading's code, name (trailing blanks removed), type, format type and tax code. Loads
// the cache first when it was loaded for another entity or never. A number within the cache
// without a row gives zeros and an empty name; a number above it (a heading added since the
// load) is read from the database without being kept. A negative number is refused
// (std::out_of_range). Database errors go to the caller.
void GRPCacheRead(qint32 groupNo, qint32& accountCode, QString& groupName, qint16& groupType, qint16& formatType,
                  qint16& taxCode);
// Reads every heading of the current entity into the cache.
void GRPCacheLoad();
// The next read loads the cache again.
void GRPCacheReset();
// Whether the cache holds the current entity's headings (tests).
bool GRPCacheLoaded();

// GRPCacheRead without the type and tax code, under its own error handling: error 52 (a
// bad file name or number of the older file layer) is read again at once, up to
// kGroupReadRetries times; any other error shows the file error box, whose Retry reads
// again (its Cancel may end the program).
void GRPFileRead(qint32 groupNo, qint32& accountCode, QString& groupName, qint16& formatType);
constexpr int kGroupReadRetries = 20;
// The error handling of GRPFileRead around any read (tests drive it with failing reads).
void RetryGroupRead(const std::function<void()>& read);

} // namespace mv
