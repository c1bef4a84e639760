#pragma once
// Edits of the chart index (COAIdxArrays) and the account index (ActIdxList) in memory, made
// in step with the chart tree by the add, rename, move and delete operations of the Chart of
// Accounts window: the search of the account index by name, inserting, removing and moving
// chart rows, removing an account-index entry, and renumbering the node Tags that follows.
// The database side of each change is the caller's.
#include "accounts/chartwin/chart_data.h"
#include "data/accounts/account_index.h"
#include "data/accounts/coa_index.h"

#include <QString>

namespace mv {

class ChartTree;

// The position (1..count) of the account of that name in the index (names compared upper-
// cased, trailing blanks ignored), or minus the position where it belongs. Reads only
// positions 1..count; an empty index gives -1. The names come from the window's accounts.
qint32 FindActNameInIdx(const ChartData& data, const ActIdxArray& index, const QString& name);
// The same for the name held in CurAct; CurAct's number and name are left at the last
// candidate, as the callers expect.
void FindActNameInIdx(const ChartData& data, const ActIdxArray& index, qint32& position);

// Inserts a row after p (p becomes the new row's position): an account row of CurAct.
void InsertChartRowAfter(COAIdxArrays& chart, qint32& p);
// Makes row n an account row of CurAct's account under the nearest category above it;
// categoryPosition receives that category's position (0 and a message when there is none).
void MakeAccountRow(COAIdxArrays& chart, qint32 n, qint32& categoryPosition);
void RemoveChartRow(COAIdxArrays& chart, qint32 n);
void RemoveActIdxEntry(ActIdxArray& index, qint32 n);
// Moves row a to b and brings the moved account's record in step (code, and the category's
// format type when the code changed and the account is not of a sold format).
void MoveChartRow(COAIdxArrays& chart, ChartData& data, qint32 a, qint32 b);

// Tag renumbering of the tree after an insert or removal (step +1 or -1) at p, and after a
// move from a to b.
void ShiftNodeTags(ChartTree& tree, qint32 p, int step);
void RenumberMovedTags(ChartTree& tree, qint32 a, qint32 b);

} // namespace mv
