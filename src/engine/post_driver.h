#pragma once
// File > Post: the ticked review rows of a range become suite transactions, each in one
// database transaction of its own (all of a row's writes or none); matched rows marked
// "Clr" or "Out" change the status of their existing transactions; then the statement file
// is archived, the rows not posted are saved as the unposted file and the last posted date
// is recorded.
#include <QString>

#include <array>

namespace mv {

void PostTransactions(int firstRow, int lastRow);
void PostMatchedStatus(int row);
void WriteExistingStatus(int existingRow, int row);
void ResetPostTotals(int& count, double& amount);
void PostJournalMonthTotal(int count, double amount, qint32 journal, int month);
QString UnpostedFileName();
void ArchiveTrnFile();

// Posts one row in its own database transaction. Busy databases are retried after 1, 2 and
// 3 seconds; any failure rolls the whole row back (the engine's memory with it) and shows
// the "Posting Transactions in Row:" box: Retry posts the row again from a clean start,
// Ignore leaves it unposted, Abort ends the run (answered false).
bool PostRowAtomically(int row, qint32 payeeNo, qint32 accountNo, int month, int& monthCount,
                       double& monthAmount, const QString& code, int mode, bool& posted, double& amount);

// Posted counts and amounts by code index 0..17 of the last run.
struct PostedStats {
    std::array<int, 18> count{};
    std::array<double, 18> amount{};
};
const PostedStats& PostedTrnStats();

} // namespace mv
