#pragma once
// The existing-transactions grid grdQMTrn: the current year's transactions of the journal,
// one row each, in the review grid's columns 17 to 38, read whole once per run of the program
// and then brought up to what the books hold (other users' work included) before each
// matching, reading only what changed since.
//
// The transactions come from a source the program sets to the transaction table modules;
// tests set records of their own. The source walks the distribution lines of each
// transaction itself and hands them over in walk order.
#include "engine/record/existing_trn_record.h"

#include <QString>

class QObject;

#include <functional>
#include <utility>
#include <vector>

namespace mv {

// The scan of the journal's transactions of the current year, months 1 to 12, ordered by
// month and transaction number. `each` gets every record read (status X included) with the
// count read so far and the total; it returns false to stop the scan.
using ExistingTrnScan = std::function<void(
    long journal, const std::function<bool(const ExistingTrnRecord& record, long read, long total)>& each)>;
void SetExistingTrnScan(ExistingTrnScan scan);
// How the grid read from the books is brought up to date (see ExistingTrnIncrements).
void SetExistingTrnIncrements(ExistingTrnIncrements increments);

// Brings the grid read from the books up to what they hold now, other users' work included:
// the ranges of numbers whose digest changed since the last read are read again and their
// rows put into place among the others (the grid then shows what a whole read would show,
// in the same order). Rows this run posted keep their mark. Nothing happens before the first
// read. Answers true when the grid changed.
bool RefreshExistingTrn();
// Of these transactions the grid shows (each with its row), the numbers of those the books no
// longer hold as shown (voided, deleted, moved to another journal, or of another date, amount or
// kind), read now in one pass; the grid is left as it is. None when the grid was not read from
// the books.
std::vector<long> ExistingTrnsNotAsShown(const std::vector<std::pair<long, int>>& shown);
// Whether the books may have been written since the grid's last read (true where their mark
// cannot tell); false when the grid was not read from the books.
bool ExistingTrnBooksWrittenSinceRead();
// The highest transaction number the books held at the grid's last read (-1 when the grid was
// not read from the books): every transaction numbered up to it is in the grid as it stands.
long ExistingTrnReadUpTo();
// The row of the grid that shows the transaction (0 when none).
int ExistingRowOfTransNo(long transNo);

// A payee renamed, or merged into another: the rows of the existing grid that show it show
// the new name (and number), as a new reading of the books would.
void RenameExistingPayee(long oldPayNo, long newPayNo, const QString& displayName);

// The status letter of a status code ("XVC*O*T*R*E*P*F*", codes above 15 read as "C").
QString ExistingStatusLetter(int status);
// The text of an amount as vb::NumberText writes it, faster for the amounts books hold.
QString ExistingNumberText(double value);

void SetupExistingGrid();
void ReadExistingTrnOnce();
void ReadExistingTrn(long journal);
void FillExistingGrid(long journal);
QString GetExistingCell(int col, int row);
long GetExistingTransNo(int row);
void SetExistingTransNo(int row, long number);
void CopyColWidthToExisting(int col);
void CopyColWidthToNew(int col);
void HideExistingGrid();
void SortExistingGrid();
void SortGrid(QObject* grid);
void GotoLastExistingRow();

} // namespace mv
