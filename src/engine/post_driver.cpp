/*
 * Turns the ticked review rows of a range into posted transactions, month by month.
 * PostTransactions drives the run: a matched row goes to PostMatchedStatus, which rewrites the
 * status of existing transactions, while another row is filled, validated, given a mode by its
 * code and handed to PostRowAtomically. That method wraps PostOneTransaction in a database
 * transaction and restores the shared memory (ActIdxList, the code cache, CurAct, CurMonthNo)
 * whenever the writes are rolled back. Row error boxes follow one rule: Retry runs the step again,
 * Ignore goes on, Abort ends the run. Archiving the statement file and saving the unposted rows
 * come after the last month.
 */
#include "engine/post_driver.h"

#include "data/accounts/account_index.h"
#include "data/accounts/balances_table.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/transactions_table.h"
#include "engine/auto_entry.h"
#include "engine/fill_row_account.h"
#include "engine/post_checks.h"
#include "engine/post_one.h"
#include "engine/posting_hooks.h"
#include "engine/security_positions.h"
#include "engine/stmt_context.h"
#include "engine/trn_codes.h"
#include "engine/trn_engine.h"
#include "engine/trn_audit.h"
#include "engine/trn_grid.h"
#include "platform/db/db_error.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/hourglass.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <functional>
#include <vector>

namespace mv {
namespace {

PostedStats gStats;
const QString kCrLf = QStringLiteral("\r\n");

// Hooks may be left unset, and calling an empty std::function throws, so an unset hook answers
// with the fallback here and with false in Flag.
int Option(const std::function<int()>& f, int fallback) {
    return f ? f() : fallback;
}
bool Flag(const std::function<bool()>& f) {
    return f ? f() : false;
}

// Busy and locked databases are waited for; other failures go to the user.
bool IsBusy(const db::DbError& e) {
    return e.Kind() == db::ErrorKind::Busy || e.Number() == -2147217887;
}

// Another poster into the same entity waits here until this row is committed (MariaDB; the
// SQLite transaction takes the database's write lock when it begins).
void TakePostingLock() {
    // The row lock lasts only as long as the transaction that took it, so this has to run after
    // BeginEnclosingTrans and before the row's first read or write.
    if (SQLConn().GetEngine() != db::Engine::MariaDB) return;
    SQLConn().Execute(QStringLiteral("SELECT Entity_No FROM Entity WHERE Entity_No = ") +
                      QString::number(CurEntityNo) + QStringLiteral(" FOR UPDATE"));
}

QString ErrorBoxText(const QString& description, long number, int row) {
    return QStringLiteral("Error: ") + description + QLatin1Char(' ') + vb::Str(static_cast<double>(number)) +
           kCrLf + QStringLiteral("Posting Transactions in Row:") + vb::Str(row);
}

} // namespace

// A reference to the live totals, not a copy: the next run clears them. A run that stops because
// the review grid is empty returns before the clearing, so the figures of the run before it
// remain.
const PostedStats& PostedTrnStats() {
    return gStats;
}

bool PostRowAtomically(int row, qint32 payeeNo, qint32 accountNo, int month, int& monthCount,
                       double& monthAmount, const QString& code, int mode, bool& posted, double& amount) {
    int busyTries = 0;
    int lostTries = 0;
    for (;;) {
        // What the row may change in memory, restored when its writes are rolled back.
        const ActIdxArray idxBefore = ActIdxList;
        const std::vector<long> cacheBefore = ActCodeCache();
        const AccountRec actBefore = CurAct;
        const int monthNoBefore = CurMonthNo;
        // The row is counted in copies. Only finish() hands them back to the caller, so an attempt
        // that is rolled back cannot count a row twice.
        int count = monthCount;
        double total = monthAmount;
        QString description;
        long number = 0;
        bool commitUnknown = false;
        bool lostSession = false;
        int unknownAnswer = 0; // the user's answer when a lost commit was left unresolved
        // Asked when the answer to the commit was lost: is the row's transaction in the books?
        const auto rowIsThere = [&] {
            const PostedRowKey& key = LastPostedRow();
            // A row that posted nothing has nothing to look for and counts as there. Otherwise the
            // key of the row just posted, its amount included, is looked up in the current year.
            return !posted || TRNSQLRowIsThere(CurYear, key.transNo, key.journalNo, key.payNo, key.amount);
        };
        const auto finish = [&] {
            // Reached only when the commit is known to have succeeded, so the existing grid does
            // not show a transaction that was rolled back.
            monthCount = count;
            monthAmount = total;
            if (posted) CopyRowToExisting(row);
            return true;
        };
        try {
            CheckConnection();
            SQLConn().BeginEnclosingTrans();
            TakePostingLock();
            PostOneTransaction(row, payeeNo, accountNo, month, count, total, code, mode, posted, amount);
            // The commit receives the lookup as well, so that a commit whose answer was lost can
            // be settled by what the database holds.
            SQLConn().CommitEnclosingTrans(rowIsThere);
            return finish();
        } catch (const db::DbError& e) {
            description = e.Description();
            number = e.Number();
            commitUnknown = e.Kind() == db::ErrorKind::CommitUnknown;
            lostSession = e.Kind() == db::ErrorKind::LostSession;
            // An empty description is the signal further down to start the row again without
            // asking. The first three busy errors give it; the fourth in a row keeps its text and
            // reaches the box.
            if (IsBusy(e) && busyTries < 3) description.clear();
        } catch (const std::exception& e) {
            description = QString::fromStdString(e.what());
            number = 1004;
        }
        // The session went while the commit's answer was on its way: the row may be in the
        // books. Nothing is posted again until the database has said it is not.
        while (commitUnknown) {
            const int answer = vb::MsgBox(ErrorBoxText(description, number, row), vb::vbAbortRetryIgnore);
            // Ignore and Abort both leave the question open. The answer is kept until the rollback
            // and the restoring of memory below are done, and only then returned.
            if (answer != vb::vbRetry) {
                unknownAnswer = answer;
                break;
            }
            try {
                if (rowIsThere()) return finish();
                commitUnknown = false; // not there: undone with the session, posted again below
                lostSession = true;
                description.clear();
            } catch (const db::DbError& e) {
                // The lookup itself can fail while the database is away. commitUnknown stays true,
                // so the box comes back with the newer error instead of the row being posted on a
                // guess.
                description = e.Description();
                number = e.Number();
            }
        }
        // The session was lost in the middle of the row: the server undid the row's work, and
        // the connection is open again. The row starts again from the beginning.
        const bool lostUnit = !commitUnknown && (SQLConn().UnitLost() || lostSession);
        // Lost sessions have their own allowance of three silent restarts. Unlike busyTries,
        // lostTries is not set back after the box, so once it is used up a further loss in the
        // middle of the row asks the user.
        if (lostUnit && lostTries < 3) description.clear();
        try {
            // A rollback may fail because the session is already gone. The error is swallowed so
            // that memory is still restored and the user still gets the box about the first
            // failure.
            SQLConn().RollbackEnclosingTrans();
        } catch (const db::DbError&) {
        }
        // Memory goes back to where it stood before the attempt. Without this the next attempt, or
        // the next row, would build on account data that the rolled back writes no longer support.
        ActIdxList = idxBefore;
        ActCodeCache() = cacheBefore;
        CurAct = actBefore;
        CurMonthNo = monthNoBefore;
        posted = false;
        // Ignore answers true with posted false, so the run goes on and the caller neither marks
        // nor hides the row; Abort answers false.
        if (unknownAnswer != 0) return unknownAnswer != vb::vbAbort;
        if (lostUnit && description.isEmpty()) {
            ++lostTries;
            continue;
        }
        if (description.isEmpty()) { // busy: wait and start the row again
            ++busyTries;
            vb::DoEvents();
            vb::Pause(busyTries);
            continue;
        }
        // A Retry chosen in the box earns the row a fresh set of waits of 1, 2 and 3.
        busyTries = 0;
        const int answer = vb::MsgBox(ErrorBoxText(description, number, row), vb::vbAbortRetryIgnore);
        if (answer == vb::vbRetry) continue;
        return answer != vb::vbAbort;
    }
}

void ResetPostTotals(int& count, double& amount) {
    count = 0;
    amount = 0;
}

void PostJournalMonthTotal(int count, double amount, qint32 journal, int month) {
    (void)amount;
    (void)month;
    if (count <= 0) return;
    // The journal's Balances were changed with each row, in the row's own unit of work, so a
    // run cut short never leaves the journal out of step with its transactions. Here only the
    // record in memory follows.
    const qint32 saved = CurAct.Account_No;
    // CurAct doubles as the argument of ACTFileRead: account, balance kind and month range are set
    // in it before the call. Only Account_No is put back afterwards, so code that follows must not
    // count on the earlier kind or months.
    CurAct.Account_No = journal;
    CurAct.BalanceKind = 3;
    CurAct.MonthFrom = 0;
    CurAct.MonthTo = 12;
    ACTFileRead();
    CurAct.Account_No = saved;
}

// The last four characters are taken as the extension: "abc.trn" gives "abc.unp". A file that
// already ends in ".un" and one more character gets the ending appended instead, so "abc.unp"
// gives "abc.unp.unp" and "abc.un9" gives "abc.un9.unp". Thus the rows left over from an unposted
// file do not overwrite that file. With no statement file the name is empty.
QString UnpostedFileName() {
    const QString f = GetTrnFileName();
    if (f.isEmpty()) return QString();
    const QString u = f.left(f.size() - 4) + QStringLiteral(".unp");
    if (f.left(f.size() - 1).compare(u.left(u.size() - 1), Qt::CaseInsensitive) == 0)
        return f + QStringLiteral(".unp");
    return u;
}

namespace {

// The run-time error of a failed file step, as close as the file system tells it.
int FileStepError(const QString& source, const QString& target, bool renaming) {
    // The order matters: the specific causes are tested first and the general file access error is
    // what remains. The result is never 0, which the retry loop in ArchiveTrnFile would take for
    // success.
    if (renaming && !QFileInfo::exists(source)) return vb::errFileNotFound;
    if (renaming && QFileInfo::exists(target)) return vb::errFileExists;
    const QFileInfo folder(QFileInfo(renaming ? target : source).absolutePath());
    if (!folder.exists()) return vb::errPathNotFound;
    if (!folder.isWritable()) return vb::errPermissionDenied;
    return vb::errPathFileAccess;
}

} // namespace

void ArchiveTrnFile() {
    const QString old = GetTrnFileName();
    if (old.isEmpty()) return;
    const QString archived = old.left(old.size() - 1) + QLatin1Char('9');
    // The archive name replaces the last character by 9, so "abc.trn" becomes "abc.tr9". A file
    // already named that way must stop here: below, it would be found as the old archive and
    // deleted.
    if (archived == old) return;
    // Repeats the work until it answers 0 or the user stops retrying. The result is vbOK for
    // success, otherwise the Ignore or Abort that was chosen.
    auto step = [&](const std::function<int()>& work, const QString& context) {
        for (;;) {
            const int error = work();
            if (error == 0) return int(vb::vbOK);
            const int answer = vb::MsgBox(QStringLiteral("Error: ") + vb::ErrorDescription(error) +
                                              QLatin1Char(' ') + vb::Str(error) + kCrLf + context,
                                          vb::vbAbortRetryIgnore);
            if (answer != vb::vbRetry) return int(answer);
        }
    };
    // QFile::rename does not overwrite, so an earlier archive has to go first. If its deletion
    // fails and the user chooses Ignore, the rename below is still tried and reports that the
    // target exists.
    if (QFileInfo::exists(archived)) {
        if (step(
                [&] {
                    if (QFile::remove(archived)) return 0;
                    return FileStepError(archived, QString(), false);
                },
                QStringLiteral("while deleting old Broker transaction file") + kCrLf + archived) == vb::vbAbort)
            return;
    }
    const int renamed = step(
        [&] {
            if (QFile::rename(old, archived)) return 0;
            return FileStepError(old, archived, true);
        },
        QStringLiteral("while renaming Broker transaction file  from") + kCrLf + old + QStringLiteral(" to") +
            kCrLf + archived);
    // The program's file name follows only a rename that took place. After Ignore or Abort it
    // still names the file that is on disk.
    if (renamed != vb::vbOK) return;
    int failed = 0;
    SetTrnFileName(archived, failed);
}

namespace {

// The suite transaction behind an existing row takes the review row's status.
void WriteExistingStatusRecord(int existingRow, int row) {
    auto& e = ExistingGrid();
    // Column 15 of the existing grid holds the transaction number. The whole record is read with
    // it because TRNFileWrite takes every field: only the status and its letter are replaced, the
    // others go back as they were read.
    qint32 n = static_cast<qint32>(CellLeadingNumber(e.CellText(15, existingRow)));
    qint32 journal = 0, checkNo = 0, payNo = 0, disNo = 0, accountNo = 0, invMemoNo = 0;
    qint16 date = 0, mth = 0, status = 0;
    QString letter;
    double amount = 0;
    TRNFileRead(n, journal, date, checkNo, payNo, mth, status, letter, disNo, accountNo, amount, invMemoNo);
    QString newLetter = GetTrnCell(ColStatus, row).trimmed();
    status = TrnStatusIndex(newLetter);
    // A refused write becomes an exception, on which PostMatchedStatus rolls back, so the
    // transactions of one match do not end up with different statuses.
    if (!TRNFileWrite(n, journal, date, checkNo, payNo, mth, status, newLetter, disNo, accountNo, amount,
                      invMemoNo))
        throw PostingFailure(QStringLiteral("The status of transaction") + vb::Str(n) +
                             QStringLiteral(" was not written."));
    if (PostingHooks().faultPoint) PostingHooks().faultPoint("status");
}

// The grids follow a written status: the review row is hidden, the existing row shows it.
void ShowExistingStatus(int existingRow, int row) {
    HideTrnRow(row);
    auto& h = PostingHooks();
    if (h.setExistingStatus)
        h.setExistingStatus(existingRow, GetTrnCell(ColStatus, row));
    else
        ExistingGrid().SetCellRaw(ColStatus, existingRow, GetTrnCell(ColStatus, row));
}

int NextExistingByMatchNo(int row, int start) {
    auto& h = PostingHooks();
    // The answer is the first existing row at or after start, or 0 for none. A hook has to keep to
    // that: PostMatchedStatus goes on from the answer plus one, and a row before start would make
    // it loop without end.
    if (h.findExistingByMatchNo) return h.findExistingByMatchNo(row, start);
    const QString match = GetTrnCell(ColMatchNo, row).trimmed();
    auto& e = ExistingGrid();
    // A blank match number finds nothing; otherwise it would pair with every existing row whose
    // match number is blank too.
    for (int r = start; r <= e.MaxRows() && !match.isEmpty(); ++r)
        if (e.CellText(ColMatchNo, r).trimmed() == match) return r;
    return 0;
}

// One step of the run under the driver's trap: Retry runs it again, Ignore goes on, Abort
// ends the run (false).
bool RunStepTrapped(int row, const std::function<void()>& step) {
    // Nothing is rolled back here. A step given to this loop must undo its own work before it
    // throws, as PostMatchedStatus does with its transaction, because Retry runs it again from its
    // start.
    for (;;) {
        QString description;
        long number = 0;
        try {
            step();
            return true;
        } catch (const db::DbError& e) {
            description = e.Description();
            number = e.Number();
        } catch (const std::exception& e) {
            description = QString::fromStdString(e.what());
            number = 1004;
        }
        const int answer = vb::MsgBox(ErrorBoxText(description, number, row), vb::vbAbortRetryIgnore);
        if (answer == vb::vbRetry) continue;
        return answer != vb::vbAbort;
    }
}

} // namespace

void WriteExistingStatus(int existingRow, int row) {
    // The record comes first: if writing it throws, both grids stay as they were. No transaction
    // is opened here, unlike in PostMatchedStatus.
    WriteExistingStatusRecord(existingRow, row);
    ShowExistingStatus(existingRow, row);
}

void PostMatchedStatus(int row) {
    auto& h = PostingHooks();
    // With no isStatusMarked hook set, no row counts as marked and nothing is written.
    if (!(h.isStatusMarked ? h.isStatusMarked(row) : false)) return;
    // All rows of the match are collected before the first write, so the grid search is finished
    // when the transaction begins.
    std::vector<int> rows;
    for (int start = 1;;) {
        const int i = NextExistingByMatchNo(row, start);
        if (i <= 0) break;
        rows.push_back(i);
        start = i + 1;
    }
    if (rows.empty()) return;
    // The statuses of all the existing transactions of the match are written together.
    const bool own = !SQLConn().InEnclosingTrans();
    // Inside a caller's transaction the begin, commit and rollback are left to the caller; the
    // exception still passes through so that it can act on it.
    if (own) {
        CheckConnection();
        SQLConn().BeginEnclosingTrans();
    }
    try {
        for (int i : rows)
            WriteExistingStatusRecord(i, row);
        if (own) SQLConn().CommitEnclosingTrans();
    } catch (...) {
        if (own) {
            try {
                SQLConn().RollbackEnclosingTrans();
            } catch (const db::DbError&) {
            }
        }
        throw;
    }
    // The grids change only after every record is written and, for a transaction opened here,
    // committed. A failure therefore leaves the review row visible and ready for Retry.
    for (int i : rows)
        ShowExistingStatus(i, row);
}

void PostTransactions(int firstRow, int lastRow) {
    auto& g = ReviewGrid();
    auto& h = PostingHooks();
    if (g.DataRowCnt() <= 0) {
        vb::MsgBox(QStringLiteral("No transactions exist to post."));
        return;
    }
    int totalPosted = 0;
    gStats = PostedStats{};
    bool anyTicked = false;
    HourglassOn();
    if (h.progressShow)
        h.progressShow(QStringLiteral("Post Transactions"), QStringLiteral("Posting Transactions"),
                       QString());
    // Each way out after HourglassOn has to call this, or the wait cursor and the progress window
    // would stay.
    auto finish = [&] {
        HourglassOff();
        if (h.progressClose) h.progressClose();
    };
    // With option 2 each row posts into the month of its own date, so all twelve fiscal months are
    // walked and a row without a valid date fits none of them. Otherwise there is one pass, and
    // every ticked row posts into the chosen month whatever its date.
    const bool byRowMonth = Option(h.postMonth, 1) == 2;
    const int firstMonth = byRowMonth ? 1 : GetPostMonthNo();
    const int lastMonth = byRowMonth ? 12 : GetPostMonthNo();
    // Starting from the date already recorded means that posting older rows does not move it back.
    QDate lastPosted = GetLastPostedDate();
    for (int m = firstMonth; m <= lastMonth; ++m) {
        int monthCount = 0;
        double monthAmount = 0;
        ResetPostTotals(monthCount, monthAmount);
        bool monthTicked = false;
        for (int r = firstRow; r <= lastRow; ++r) {
            g.SetRow(r);
            // Posted rows are hidden as the run goes, so a later month's pass does not take them
            // up again.
            if (!g.RowHiddenAt(r)) {
                const QString code = GetTrnCell(ColRawCode, r);
                const int codeIndex = TrnCodeIndex(code);
                const QDate rowDate = TrnCellDate(ColDate, r);
                // Month m is a fiscal month: a row belongs to it by its calendar month.
                const bool inMonth = !byRowMonth || (rowDate.isValid() && rowDate.month() == CalendarMonth(m));
                if (IsRowToPost(r)) {
                    // Set before the month test, so a ticked row that fits no month still keeps
                    // the closing message about nothing being ticked from appearing.
                    anyTicked = true;
                    monthTicked = true;
                    if (IsRowMatchedForPost(r)) {
                        if (inMonth && !RunStepTrapped(r, [r] { PostMatchedStatus(r); })) {
                            finish();
                            return;
                        }
                    } else if (inMonth) {
                        // Filling comes before IsValidTrn and before the account number is read
                        // below, since both need to see the account the filling may have put into
                        // the row.
                        if (Flag(h.autoFillSecName) && !RunStepTrapped(r, [&h, r] {
                                if (h.fillRowAccount)
                                    h.fillRowAccount(r);
                                else
                                    FillRowAccount(r);
                            })) {
                            finish();
                            return;
                        }
                        if (IsValidTrn(r, true)) {
                            const qint32 payNo =
                                static_cast<qint32>(vb::RoundHalfEven(TrnCellNumber(ColPayNo, r)));
                            const qint32 actNo =
                                static_cast<qint32>(vb::RoundHalfEven(TrnCellNumber(ColActNo, r)));
                            // The mode tells PostOneTransaction how to treat the code: 1 for
                            // opening codes, 7 for closing ones, 0 for cash. Comparison is exact,
                            // so a code in none of the lists keeps -1, is announced, and stays
                            // unposted while the run continues.
                            int mode = -1;
                            static const QStringList opening = {"by", "ss", "li"},
                                                     closing = {"sl", "cs", "rc", "lo"},
                                                     cash = {"in", "dv", "dp", "wd", "ai", "pa", "sa"};
                            if (opening.contains(code))
                                mode = 1;
                            else if (closing.contains(code))
                                mode = 7;
                            else if (cash.contains(code))
                                mode = 0;
                            if (mode < 0) {
                                vb::MsgBox(QStringLiteral("Undefine Transaction code: ") + code + kCrLf +
                                           QStringLiteral("Transaction will not be process."));
                            } else {
                                bool posted = false;
                                double amount = 0;
                                if (!PostRowAtomically(r, payNo, actNo, m, monthCount, monthAmount, code,
                                                       mode, posted, amount)) {
                                    // Abort skips everything after the loops: no archive, no
                                    // unposted file, no saved posted date. Rows posted earlier in
                                    // the run stay in the books, as each was committed by itself.
                                    finish();
                                    return;
                                }
                                if (posted) {
                                    if (rowDate.isValid() &&
                                        (!lastPosted.isValid() || rowDate > lastPosted)) {
                                        lastPosted = rowDate;
                                        SetLastPostedDate(rowDate);
                                    }
                                    MarkRowPosted(r);
                                    HideTrnRow(r);
                                    // A withdrawal remembered under a key that ends with its
                                    // own check number is never seen again: forget it.
                                    if (IsWithdrawalRow(r) && PayeeKeyEndsWithID(r)) ForgetRowPayee(r);
                                    // Amounts are added with their sign turned: an amount of -250
                                    // raises the total for its code by 250.
                                    gStats.amount[codeIndex] -= amount;
                                    gStats.count[codeIndex] += 1;
                                    // The percentage is measured against all rows of the range,
                                    // hidden and unticked ones too. Five posted out of rows 1 to
                                    // 20 show 25, and the bar can end below 100.
                                    if (h.progressUpdate)
                                        h.progressUpdate(
                                            vb::Str(monthCount) + QStringLiteral(" transactions posted"),
                                            static_cast<int>(
                                                std::lround(monthCount * 100.0 / (lastRow - firstRow + 1))));
                                }
                            }
                        }
                    }
                }
            }
            SetStatusText(vb::Str(monthCount) + QStringLiteral(" transactions posted"));
        }
        if (monthTicked) {
            // Needed once per month, after its last row; a month with ticked rows but none posted
            // passes a count of 0, which returns at once.
            PostJournalMonthTotal(monthCount, monthAmount, static_cast<qint32>(GetJournalNo()), m);
            SetStatusText(vb::Str(monthCount) + QStringLiteral(" transactions posted"));
            totalPosted += monthCount;
        }
    }
    finish();
    if (!anyTicked) {
        vb::MsgBox(QStringLiteral("No transactions checked to be posted."));
        return;
    }
    SetStatusText(vb::Str(totalPosted) + QStringLiteral(" transactions posted"));
    // Archiving comes first because UnpostedFileName works from the current file name, which a
    // successful rename changes.
    if (Flag(h.renameFile)) ArchiveTrnFile();
    if (h.saveUnposted) h.saveUnposted(UnpostedFileName());
    // The posted date moves only when a row was posted.
    if (totalPosted > 0 && h.savePostedDate && GetLastPostedDate().isValid())
        h.savePostedDate(GetBrokerAcctNo(), GetLastPostedDate().toString(QStringLiteral("MM/dd/yyyy")));
    if (Flag(h.viewTransSummaryAfterPost) && h.viewTransSummary) h.viewTransSummary();
}

} // namespace mv
