#pragma once
// File > Post: the ticked review rows of a range become suite transactions, each whole or
// absent (all of a row's writes or none); matched rows marked
// "Clr" or "Out" change the status of their existing transactions; then the statement file
// is archived, the rows not posted are saved as the unposted file and the last posted date
// is recorded.
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace mv {

// True when the run ended by saving the rows left as the unposted file (nothing else saves
// them: a run that posted nothing or was aborted leaves them to be saved).
bool PostTransactions(int firstRow, int lastRow);
void PostMatchedStatus(int row);
void WriteExistingStatus(int existingRow, int row);
void ResetPostTotals(int& count, double& amount);
void PostJournalMonthTotal(int count, double amount, qint32 journal, int month);

// The posting run's lock on the entity, taken first in each of its units (MariaDB; on SQLite
// the write transaction holds the database). Other writes whose checks must not interleave
// with a post (the chart's deletes and moves) take it first in theirs.
void TakePostingLock();

// A failure a row met before it runs alone (in a batch of rows, see below).
struct PostFailure {
    QString description;
    long number = 0;
    bool busy = false;        // a busy or locked database
    bool lostSession = false; // the session went with the row's work
};

// Posts one row in its own database transaction. Busy databases are retried after 1, 2 and
// 3 seconds; any failure rolls the whole row back (the engine's memory with it) and shows
// the "Posting Transactions in Row:" box: Retry posts the row again from a clean start,
// Ignore leaves it unposted, Abort ends the run (answered false). With `first`, the row
// starts as if its first attempt had failed so.
bool PostRowAtomically(int row, qint32 payeeNo, qint32 accountNo, int month, int& monthCount,
                       double& monthAmount, const QString& code, int mode, bool& posted, double& amount,
                       const PostFailure* first = nullptr);

// Rows posted one after the other share one database transaction (one commit, one flush of
// the server's log), up to `rows` rows or `seconds` on the posting clock (vb::Timer),
// whichever comes first, so other users' writes and readers wait only briefly. A row that
// fails or needs a message box undoes the transaction; the rows before it are posted again
// and committed, and then it runs alone as above: no box is ever shown while the batch holds
// its locks, and no row is lost or doubled. Rows are marked posted in the grid only once
// their transaction is committed. rows <= 1 posts every row alone.
struct PostBatchLimits {
    int rows = 100;
    double seconds = 0.2;
};
void SetPostBatchLimits(const PostBatchLimits& limits);
PostBatchLimits GetPostBatchLimits();

// Posted counts and amounts by code index 0..17 of the last run.
struct PostedStats {
    std::array<int, 18> count{};
    std::array<double, 18> amount{};
};
const PostedStats& PostedTrnStats();

} // namespace mv
