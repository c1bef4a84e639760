#pragma once
// The name search of the account index (ActIdxList) over the Chart of Accounts window's own
// account names: where a name is, or where a new one belongs. It answers for the names the
// window read; the writing paths place and look up names in the index as stored instead
// (ACTIDXSQLReadNamed), since another user may have renamed accounts since.
#include "accounts/chartwin/chart_data.h"
#include "data/accounts/account_index.h"

#include <QString>

namespace mv {

// The position (1..count) of the account of that name in the index (names compared upper-
// cased, trailing blanks ignored), or minus the position where it belongs. Reads only
// positions 1..count; an empty index gives -1. The names come from the window's accounts.
qint32 FindActNameInIdx(const ChartData& data, const ActIdxArray& index, const QString& name);

} // namespace mv
