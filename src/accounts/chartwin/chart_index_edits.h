#pragma once
// The name search of the account index (ActIdxList) over the Chart of Accounts window's own
// account names: where a name is, or where a new one belongs. The window's add, rename and
// move paths use it before they write; after a change the window reads everything again.
#include "accounts/chartwin/chart_data.h"
#include "data/accounts/account_index.h"

#include <QString>

namespace mv {

// The position (1..count) of the account of that name in the index (names compared upper-
// cased, trailing blanks ignored), or minus the position where it belongs. Reads only
// positions 1..count; an empty index gives -1. The names come from the window's accounts.
qint32 FindActNameInIdx(const ChartData& data, const ActIdxArray& index, const QString& name);

} // namespace mv
