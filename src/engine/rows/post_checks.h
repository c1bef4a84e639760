#pragma once
// Whether a review row may be posted, and how its Post? cell behaves: a check box (ticked =
// to post) or a centred text ("Posted", or on a matched row "Clr", "Out" or " ").
#include "engine/rows/trn_grid.h"

#include <QDate>
#include <QString>

namespace mv {

// A split whose shares come (in part) from a transfer in of the statement that cannot be booked
// until the entity names a transfer clearing account: the split has nothing of them to change at
// its post, so it cannot be posted either; the reason ("" when none).
QString SplitSharesWaitingText(int row);
bool IsValidTrn(int row, bool accountRequired);
// Why the row cannot be checked for posting, in words ("it needs a payee"); "" when it can.
// Shows nothing: the Post? cell's tip tells it.
QString PostRefusalReason(int row, bool accountRequired);
// Read at posting, inside its transaction: why the row's payee (payNo above 0) or account
// (or a sale's gain account) may no longer be booked: not in the payee or account index, or
// retired ("~Del~"); "" when they are live. A number found gone is remembered, so the row's
// Post? tip says why it was not posted.
QString RowPayeeOrAccountGone(int row, qint32 payNo, qint32 accountNo);
// A posting's database transaction begins: each number is read again once in it.
void NewPostingTransaction();
// The check above for the row about to be posted: false (the row unticked) when one is gone.
bool RowPayeeAndAccountLive(int row, qint32 payNo, qint32 accountNo);
// Forgets the numbers found gone (another set of books opened; tests).
void ForgetGonePayeesAndAccounts();
// The row's account was deleted under it (its cell is emptied): the row's refusal names it
// until the row has an account again.
void NoteAccountDeletedUnderRow(int row, const QString& accountName);
bool IsRowToPost(int row);
bool IsPostChecked(int row);
void CheckPostRow(int row);
void UncheckPostRow(int row);
void ResetPostCell(int row);
bool IsSecurityTrnRow(int row);
// A transfer in of shares: code "li", or an OFX transfer in (a buy whose type is "<TRANSFER>").
// Whether the row brings in a spin-off's shares (the statement's words for it: "SPIN", "SPIN-OFF").
bool IsSpinOffRow(int row);
// Why a spin-off's row is not booked (the reason its Post? box stays unticked).
QString SpinOffNeedsParentText();
bool IsTransferInRow(int row);
// A transfer out of shares: code "lo", or an OFX or aggregator transfer out (a sale whose type is
// "<TRANSFER>").
bool IsTransferOutRow(int row);
// The entity's transfer clearing account (settings slot 41; 0: none). Shares moved in or out with
// no money book against it, so a merger's shares out and in net to nothing there and no cash moves.
qint32 TransferClearingAccount();
QString TransferInNeedsClearingText();
// The same for shares moved out for no cash.
QString TransferOutNeedsClearingText();
bool IsOpeningTrnRow(int row);
QString MakeSecActName(int row);

// Posting support shared with the driver.
bool IsRowMatchedForPost(int row); // the matching's answer (false when not set)
void MarkRowPosted(int row);       // Post? becomes the locked text "Posted"
bool IsRowPosted(int row);         // Post? reads "Posted"
// The existing row a posted row was copied to: it stays with its posted row, out of matching.
void MarkExistingRowPosted(int existingRow);
// Another statement under review: the rows this one posted are again rows it may match.
void ForgetExistingRowsPosted();
bool IsExistingRowPosted(int existingRow);
// The date of a review date cell (null when it holds none).
QDate TrnCellDate(int col, int row);

// The check that a return of capital or a transfer books only into its own account's lots: the
// file that owns it sets it as it is linked in (it stands on these checks, not they on it).
using RowCheck = QString (*)(int row);
RowCheck& OwnAccountLotCheck();

} // namespace mv
