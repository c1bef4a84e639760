#pragma once
#include <QtGlobal>

namespace mv {

// Takes out an account that was made for a row the Post then did not book: the account row, its
// place in the account index and the chart, and its balances rows, in one unit of its own, and
// only while nothing uses it (no line or transaction on it in any year, every balance and
// position 0). False, with nothing changed, when it is in use, when a unit is open already, or
// when the database refused.
bool ACTSQLRemoveUnused(qint32 account);

} // namespace mv
