#pragma once
// The database side of the Chart of Accounts window's edits. Each change that touches more
// than one row (add, rename with its index move, move, delete, starting balance with its
// net-worth offset) runs as one enclosing database transaction: the positions the window
// loaded are checked again inside it, and any refusal or failure rolls the whole change back.
// The window brings its memory in step only after a call reports success.
#include "accounts/chartwin/chart_data.h"
#include "data/accounts/account_index.h"
#include "data/accounts/coa_index.h"
#include "data/accounts/holding_writes.h"

#include <QString>

#include <functional>

namespace mv {

enum class ChartEditResult {
    Done,
    Refused,  // a rule said no (a message was shown); nothing written
    Moved,    // the chart changed in the database since it was loaded; nothing written
    Failed,   // a database step failed; rolled back
    Changed,  // the stored value is no longer the one the window showed; nothing written
};

// Runs the body as one enclosing database transaction: Done commits, anything else (or a
// throw) rolls the whole body back. An error raised inside is shown with Abort, Retry and
// Ignore, naming `what` ("Adding account") and the phase it stopped in; Retry runs the whole
// body again, the other answers leave it undone (Failed).
ChartEditResult ChartInOneTransaction(const QString& what, const std::function<ChartEditResult()>& body);
// The phase the running change is in (shown by its error box).
void ChartPhase(const QString& phase);
// CRLF, "Forms loaded:" and the number of loaded windows.
QString FormsLoadedText();
// "Error:" and the number, the error's text, CRLF, `where`, then FormsLoadedText(); Abort,
// Retry and Ignore. Returns the answer.
int ChartErrorBox(int number, const QString& text, const QString& where);

// False when another user changed the chart or the account index since the window loaded
// `chart` (their stored counts differ from the loaded ones).
bool ChartIsCurrent(const COAIdxArrays& chart);
// True when the stored chart row at p still holds what the window loaded there.
bool ChartRowStillAt(const COAIdxArrays& chart, qint32 p);
// The same for every row from `from` to `to` (one read).
bool ChartRowsStillAt(const COAIdxArrays& chart, qint32 from, qint32 to);

// The nearest category row at or above p (0 when none).
qint32 CategoryAtOrAbove(const COAIdxArrays& chart, qint32 p);

// A new account named `name` in the row after `after` (a category or an account row): the
// Accounts row (the category's code and format, Active From the current year), its place in
// AccountIdx by name (found in the index as stored, inside the unit), and its COAIdx row.
// accountNo receives the number used.
ChartEditResult ChartAddAccount(const COAIdxArrays& chart, const ChartData& data, qint32 after,
                                const QString& name, qint32& accountNo);

// Renames the account of row p; `name` is already converted. Inside the unit: the stored name
// must still be the one the window shows (else Changed, nothing written, `storedName` the name
// stored now); the name must be free among the stored names; the account's place and its new
// place are found in the index as stored. The checked AccountIdx move is made before the name
// is written; a duplicate name is refused with its box.
ChartEditResult ChartRenameAccount(const COAIdxArrays& chart, const ChartData& data, qint32 p,
                                   const QString& name, QString* storedName = nullptr);

// Moves the account row p so that it lands at q (the target row as the drag-and-drop and
// Move Up/Down compute it); a change of category code takes the code, tax code, section and
// (unless sold) the category's format type. Accounts never move across major classes except
// equity to liability and back.
ChartEditResult ChartMoveAccount(const COAIdxArrays& chart, const ChartData& data, qint32 p, qint32 q);
// Whether an account of code `from` may go to a category of code `to`.
bool MayMoveBetweenCodes(qint32 from, qint32 to);

// Sorts the account rows at `positions` (one category's, as the window shows them) by their
// accounts' names as stored when the unit runs: the rows take their entries in that order.
// The rows are checked to be unchanged in the database first; a row that keeps its entry is
// not written. Refused when they are in order already (nothing written).
ChartEditResult ChartSortAccountRows(const COAIdxArrays& chart, std::vector<qint32> positions);

// The delete rules (boxes included, confirmation asked); true when the delete may go on.
bool CheckDeleteAccount(const COAIdxArrays& chart, const ChartData& data, qint32 p);
// Marks the account of row p deleted ("~Del~" name with its number), removes its COAIdx and
// AccountIdx rows and carries its budget to account -1; the entity settings that name it as
// stored now are cleared. Changed (nothing written, `storedName` the name stored now) when
// another user renamed the account since the window showed it.
ChartEditResult ChartDeleteAccount(const COAIdxArrays& chart, const ChartData& data, qint32 p,
                                   QString* storedName = nullptr);
// The deleted-name form of a name and an account number.
QString DeletedActName(const QString& name, qint32 accountNo);

// A digest of the chart as stored: every COAIdx row (place, entry, type, code, tax code,
// section) with the name of its account or heading, in one read.
quint64 StoredChartDigest();
// ChartIsCurrent, and the stored chart still has the digest read when the window loaded
// (another user's rename, re-sort or tax code leaves the counts as they were).
bool ChartIsFresh(const COAIdxArrays& chart, quint64 loadedDigest);

// Whether the value of grid column `col` (5, 13 to 25: the account's own properties) is the
// same in a and b (money to the cent, dates and years as shown).
bool SameAccountValue(int col, const AccountInfo& a, const AccountInfo& b);
// Copies the value of grid column `col` from `from` into `to`.
void CopyAccountValue(int col, const AccountInfo& from, AccountInfo& to);
// Writes the value of grid column `col` that `typed` holds for the account of row p, as a
// change from `shown` (what the window read). Inside the unit: the row must still hold the
// account (else Moved) and the account be live, and the stored value must still be the shown
// one (else Changed); then only that value is written, and a Cost, Tax basis, Qty or Price
// carries into the later months by the difference from the stored value. Refused when
// `typed` holds the shown value (nothing to write). `stored` receives the account as stored
// when the unit ended (Done and Changed).
// `written` (when given) receives what a Price, Entry Date, Cost, Tax basis or Qty wrote in
// every month, year and the Accounts row (empty unless Done).
ChartEditResult ChartWriteAccountValue(const COAIdxArrays& chart, qint32 p, int col, const AccountInfo& shown,
                                       const AccountInfo& typed, AccountInfo& stored,
                                       HoldingWrites* written = nullptr);
// Takes back what an edit of the account of row p wrote (`writes`), in one unit: Changed, and
// nothing written, when any of it holds another value by now (`stored` receives the account as
// stored when the unit ended, Done and Changed; `differs` what holds another value).
ChartEditResult ChartTakeBackAccountValue(const COAIdxArrays& chart, qint32 p, const HoldingWrites& writes,
                                          AccountInfo& stored,
                                          std::vector<TakeBackDifference>* differs = nullptr);
// The tax code (col 6) or section (col 8) of chart row p, written as a change from the value
// the window read there (`shown`): Changed when the stored one is another by now (`stored`
// receives it), Moved when the row no longer holds its entry, Refused when value is shown.
ChartEditResult ChartWriteRowCode(const COAIdxArrays& chart, qint32 p, int col, qint16 shown, qint16 value,
                                  qint16& stored);

// An account's starting balance (month 0) and the balance of the current month, in cents,
// signed as the window shows them.
struct StartingBalance {
    double start = 0;
    double current = 0;
};
// Stores newValue (dollars, to whole cents) as the starting balance of the account of row p:
// the difference from oldValue, the value the window showed, goes to months 0..12 of the
// account and the opposite to the net-worth account 0. Changed (nothing written) when the
// stored starting balance is no longer oldValue; Refused when nothing changed, or (with the
// limit message) when either account would pass the largest allowed balance. `stored` receives
// the account's balances as stored when the unit ended (Done and Changed).
ChartEditResult ChartChangeStartingBalance(const COAIdxArrays& chart, qint32 p, double oldValue,
                                           double newValue, StartingBalance& stored);

} // namespace mv
