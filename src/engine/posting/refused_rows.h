#pragma once
// Rows a posting run left unposted because the books changed under them (a payee or account
// retired, a transaction voided, deleted or changed, a lot sold) or because they could not be
// posted as they stand: each is unticked where it was ticked and the user is told of all of
// them, with the reason, in one box once the run has written everything.
#include <QString>

#include <vector>

namespace mv {

void BeginRefusedRows();
// The row is not posted, for this reason: a ticked row is unticked, a matched row's status
// change ("Clr", "Out") is taken back. The first reason given for a row is kept.
void NoteRowRefused(int row, const QString& reason);
// The lines of one split sale (review rows, in order) are not posted, for this reason: each is
// unticked, and the box tells the sale once, naming its rows.
void NoteSaleRefused(const std::vector<int>& rows, const QString& reason);
// More of why the row was not posted (how the books hold what it would have posted), told after
// its reason; nothing when the row was not refused.
void AddToRowRefusal(int row, const QString& more);
// The row was posted after all (its unit of work was done again and the row stood then).
void ForgetRowRefused(int row);
int RefusedRowCount();
// The box's text ("" when no row was refused).
QString RefusedRowsText();
void TellRefusedRows();

} // namespace mv
