#include "engine/posting/post_driver.h"
#include "engine/readers/kept_file_names.h"
#include "engine/readers/statement_archive.h"

#include "data/accounts/account_index.h"
#include "data/accounts/balances_table.h"
#include "data/core/posting_lock.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/statement_bookings_table.h"
#include "data/transactions/transactions_table.h"
#include "engine/posting/auto_entry.h"
#include "engine/posting/booked_otherwise.h"
#include "engine/record/booked_rows.h"
#include "engine/record/existing_grid.h"
#include "engine/record/matched_rows_follow.h"
#include "engine/posting/fill_row_account.h"
#include "engine/posting/lot_checks.h"
#include "engine/posting/merger_rows.h"
#include "engine/posting/own_account_lots.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_one.h"
#include "engine/core/posting_hooks.h"
#include "engine/posting/refused_rows.h"
#include "engine/posting/row_additions.h"
#include "engine/record/row_security.h"
#include "engine/rows/security_positions.h"
#include "engine/holdings/sold_record_guard.h"
#include "engine/record/statement_trn.h"
#include "engine/rows/split_rows.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/total_rows.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "engine/holdings/unit_check.h"
#include "engine/readers/unposted_file.h"
#include "platform/db/db_error.h"
#include "platform/files/folder_share.h"
#include "platform/files/shared_file.h"
#include "platform/files/writers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/strings.h"

#include <QDate>
#include <algorithm>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace mv {
namespace {

PostedStats gStats;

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

// What a unit of work wrote for its transactions, read inside it just before its commit where
// the commit's answer can be lost (a server's session; a file database answers every commit).
// `written` receives the transactions and lines that read gave (empty where nothing was read).
QString UnitTextBeforeCommit(const QList<qint32>& transNos, std::vector<TrnWritten>* written = nullptr) {
    if (written) written->clear();
    if (transNos.isEmpty() || SQLConn().GetEngine() != db::Engine::MariaDB) return QString();
    return TRNSQLUnitText(CurYear, transNos, written);
}

// Whether the books hold the unit's own work after a commit whose answer was lost: every row,
// line and memo payee exactly as the unit wrote them. Without a record of what it wrote the
// question has no answer, and the rows are never taken for saved.
bool UnitIsThere(const QList<qint32>& transNos, const QString& before) {
    if (before.isEmpty())
        throw db::DbError(db::errProviderFailure,
                          QStringLiteral("Whether the changes were saved cannot be told. Check them before "
                                         "making them again."),
                          db::ErrorKind::CommitUnknown);
    return TRNSQLUnitText(CurYear, transNos) == before;
}

// The number of a failure that is no database error: the table step's own when it told of
// one, else the run-time error of an application-defined failure.
long FailureNumber(const std::exception& e) {
    if (const auto* failure = dynamic_cast<const PostingFailure*>(&e)) return failure->Number();
    return 1004;
}

QString ErrorBoxText(const QString& description, long number, int row) {
    return QStringLiteral("Error: ") + description + QLatin1Char(' ') + vb::Str(static_cast<double>(number)) +
           kCrLf + QStringLiteral("Posting Transactions in Row:") + vb::Str(row);
}

// The posted row's copy in the existing grid carries its transaction's number, so a new reading
// of the books puts the transaction in its place instead of beside it.
void CopyPostedRowToExisting(int row, qint32 transNo) {
    CopyRowToExisting(row);
    SetExistingTransNo(ExistingGrid().MaxRows(), transNo);
}

// Inside the posting transaction, with its lock held: whether someone booked the row's
// statement transaction while it was under review here (the row is then left unposted).
bool BookedMeanwhile(int row) {
    if (TakeBookedTrnOfRow(row) == 0) return false;
    NoteRowRefused(row, BookedRowReason(row));
    return true;
}

// The rows someone booked meanwhile are matched to their transactions, which the existing grid
// now reads (the box of refused rows named them).
void MatchBookedRows() {
    // A like transaction that took a booking of their look for a posted one is matched too:
    // left unmatched, it would be kept (and asked about) again though the books hold it.
    if (BookedRowCount() <= 0 && !AnyStatementTrnBooked()) return;
    MatchTransactions(0);
    MatchBookedStatementTrns();
    // What the books hold otherwise than the rows made ready here is told with the rows.
    TellBookedOtherwise(RowsFoundBookedByRun());
    // A row the new matching left without a match (its transaction was voided or deleted
    // meanwhile) gets its Post? box back, unticked: the user decides whether it is posted.
    auto& g = ReviewGrid();
    for (int row = 1; row <= g.DataRowCnt(); ++row)
        if (!g.RowHiddenAt(row) && !IsRowPosted(row) && !IsRowMatched(row) &&
            g.CellTypeAt(ColPost, row) != vb::CellTypeCheckBox)
            ResetPostCell(row);
}

// A trade of a holding into the record of the sale that sold it whole: refused (why). Dated (or
// booked) on or before that sale it would change what the sale sold; after it, the record holds
// nothing. The trade is judged by its own date: a buy's Buy/Sold Date may be the account's own
// acquisition date, so a buy counts from the broker's trade date (else the row's date).
QString RowChangesACompleteSale(int row, qint32 accountNo, int month) {
    const QString code = GetTrnCell(ColRawCode, row).trimmed().toLower();
    const bool acquisition = code == QLatin1String("by") || code == QLatin1String("ss") || code == QLatin1String("li");
    const bool disposal = code == QLatin1String("sl") || code == QLatin1String("cs") || code == QLatin1String("lo") ||
                          code == QLatin1String("rc");
    if (!acquisition && !disposal) return QString();
    QDate date = acquisition ? TrnCellDate(ColRawTrade, row) : TrnCellDate(ColBuySoldDate, row);
    if (!date.isValid()) date = TrnCellDate(ColDate, row);
    const bool shares = code != QLatin1String("rc") && std::abs(TrnCellNumber(ColQty, row)) >= 1e-9;
    return SoldRecordRefusal(accountNo, CurYear, month, date, shares ? QStringLiteral("shares") : QStringLiteral("basis"));
}

// Inside the posting transaction, after its lock: why the row may not be booked now, what it
// rests on no longer standing (its payee and account, the lot it sells); "" when it may.
QString RowRefusal(int row, qint32 payNo, qint32 accountNo, int month) {
    if (!RowPayeeAndAccountLive(row, payNo, accountNo)) {
        const QString why = PostRefusalReason(row, true);
        return why.isEmpty() ? QStringLiteral("it cannot be posted as it stands") : why;
    }
    if (QString why = BookedBeyondItsAmount(row, payNo); !why.isEmpty()) return why;
    if (QString why = BookedBeyondItsShares(row); !why.isEmpty()) return why;
    if (QString why = LotSaleRefusal(row, accountNo, month); !why.isEmpty()) return why;
    if (QString why = OwnAccountLotRefusal(row); !why.isEmpty()) return why;
    return RowChangesACompleteSale(row, accountNo, month);
}

// The same, a row refused unticked and told of at the run's end.
bool RowStillPostable(int row, qint32 payNo, qint32 accountNo, int month) {
    const QString why = RowRefusal(row, payNo, accountNo, month);
    if (why.isEmpty()) return true;
    NoteRowRefused(row, why);
    return false;
}

// The row names an account the posting would make (a name without a number).
bool RowNamesNewAccount(int row) {
    return GetTrnCell(ColActNo, row).trimmed().isEmpty() && !GetTrnCell(ColAccount, row).trimmed().isEmpty();
}

// The broker's row of the split sale the review row is a line of: Split Sell writes the rows of
// its lots above the broker's row, which stays right below them. 0 when the row is no such line.
// `heads` is StatementTrnHeads' (empty when no row was split).
int SplitSaleOf(int row, const std::vector<int>& heads) {
    if (row <= 0 || row >= int(heads.size())) return 0;
    const QString code = GetTrnCell(ColRawCode, row).trimmed();
    if (code != QLatin1String("sl") && code != QLatin1String("cs") && code != QLatin1String("lo")) return 0;
    if (!IsSplitAddedRow(row) && !(row > 1 && IsSplitAddedRow(row - 1))) return 0;
    return heads[size_t(row)];
}

// The last row of the rows the row books with, in one unit: a split sale's broker row, a
// merger's last row (0: it books alone).
int UnitHeadOf(int row, const std::vector<int>& heads) {
    int first = 0, last = 0;
    return MergerRowsOf(row, first, last) ? last : SplitSaleOf(row, heads);
}

// Whether the held split of `split` goes before the row: a trade of its security dated after it.
bool SplitComesBefore(int split, int row) {
    const QStringList names = RowSecurityNames(split);
    bool same = false;
    for (const QString& n : RowSecurityNames(row))
        same = same || names.contains(n, Qt::CaseInsensitive);
    const QDate splitDay = TrnCellDate(ColDate, split), day = TrnCellDate(ColDate, row);
    return same && splitDay.isValid() && day.isValid() && day > splitDay;
}

// What posting a row may change in the engine's memory, put back when its writes are undone.
struct EngineMemory {
    ActIdxArray idx = ActIdxList;
    std::vector<long> cache = ActCodeCache();
    AccountRec act = CurAct;
    int monthNo = CurMonthNo;
    void Restore() const {
        ActIdxList = idx;
        ActCodeCache() = cache;
        CurAct = act;
        CurMonthNo = monthNo;
    }
};

// One row to post and, once posted, what the grid and the totals take from it.
struct RowToPost {
    int row = 0;
    qint32 payNo = 0;
    qint32 actNo = 0;
    int month = 0;
    QString code;
    int mode = 0;
    bool posted = false;
    double amount = 0;
    int countAfter = 0; // the month's count with this row
    PostedRowKey key;
};

} // namespace

// Another poster into the same entity waits here until this row is committed (MariaDB; the
// SQLite transaction takes the database's write lock when it begins).
void TakePostingLock() {
    LockEntityPosting();
}

const PostedStats& PostedTrnStats() {
    return gStats;
}

namespace {

// The rows' writes in one database transaction: one row, or the lines of one split sale, which
// are booked together or not at all. Every line is checked inside the unit (with the posting
// lock, so no other poster sells between the check and the writes), then all are written and
// committed once; a line refused rolls every line back and the sale is told once. See
// PostRowAtomically for the boxes, retries and `first`.
bool PostRowsAtomically(std::vector<RowToPost>& rows, int& monthCount, double& monthAmount,
                        const PostFailure* first) {
    const bool sale = rows.size() > 1;
    std::vector<int> rowNos;
    for (const RowToPost& r : rows)
        rowNos.push_back(r.row);
    const int firstRow = rows.front().row;
    int busyTries = 0;
    int lostTries = 0;
    for (;;) {
        // What the rows may change in memory, restored when their writes are rolled back.
        const EngineMemory before;
        int count = monthCount;
        double total = monthAmount;
        QString description;
        long number = 0;
        bool commitUnknown = false;
        bool lostSession = false;
        bool busy = false;
        int unknownAnswer = 0; // the user's answer when a lost commit was left unresolved
        QString unitText;      // what the rows wrote, read before their commit
        QList<qint32> transNos;
        // Asked when the answer to the commit was lost: are the rows' own writes in the books?
        const auto rowsAreThere = [&] { return transNos.isEmpty() || UnitIsThere(transNos, unitText); };
        const auto finish = [&] {
            monthCount = count;
            monthAmount = total;
            for (const RowToPost& r : rows)
                if (r.posted) CopyPostedRowToExisting(r.row, r.key.transNo);
            return true;
        };
        // The rows' writes rolled back: what they changed in memory goes back too.
        const auto undo = [&] {
            try {
                SQLConn().RollbackEnclosingTrans();
            } catch (const db::DbError&) {
            }
            before.Restore();
            for (RowToPost& r : rows) {
                r.posted = false;
                if (sale) ForgetRowSoldByRun(r.row);
            }
            transNos.clear();
            BookedUnitUndone();
        };
        if (first) {
            description = first->description;
            number = first->number;
            lostSession = first->lostSession;
            busy = first->busy;
            if (first->busy && busyTries < 3) description.clear();
            first = nullptr;
        } else try {
            CheckConnection();
            SQLConn().BeginEnclosingTrans();
            NewPostingTransaction();
            BeginUnitWrites();
            TakePostingLock();
            ReadBookedSinceGridRead();
            bool booked = false;
            for (const RowToPost& r : rows)
                booked = BookedMeanwhile(r.row) || booked;
            if (booked) {
                // The lines share one statement transaction: booked meanwhile, none is posted
                // (each told as booked, as a row alone is).
                SQLConn().CommitEnclosingTrans();
                for (RowToPost& r : rows)
                    r.posted = false;
                return true;
            }
            for (RowToPost& r : rows)
                r.posted = false;
            // Each line is checked just before it is written, reading what the lines before it
            // wrote (the first line's check weighs every lot with what all the lines take of it);
            // a line refused rolls back those written. A payee or account deleted since the row
            // took it is not booked.
            for (RowToPost& r : rows) {
                QString refused = RowRefusal(r.row, r.payNo, r.actNo, r.month);
                if (!refused.isEmpty() && !transNos.isEmpty()) {
                    undo();
                    NoteSaleRefused(rowNos, QStringLiteral("row ") + QString::number(r.row) +
                                                QStringLiteral(" of the sale: ") + refused);
                    return true;
                }
                if (!refused.isEmpty()) {
                    // Nothing is written yet: the unit ends as a row refused alone always did.
                    NoteSaleRefused(rowNos, !sale || r.row == firstRow ||
                                                    refused.startsWith(QStringLiteral("Another row of this sale"))
                                                ? refused
                                                : QStringLiteral("row ") + QString::number(r.row) +
                                                      QStringLiteral(" of the sale: ") + refused);
                    SQLConn().CommitEnclosingTrans(rowsAreThere);
                    BookedUnitCommitted();
                    return finish();
                }
                PostOneTransaction(r.row, r.payNo, r.actNo, r.month, count, total, r.code, r.mode, r.posted, r.amount);
                if (!r.posted) {
                    if (!sale) break;
                    // A line that could not be written (an amount beyond the limit): none is.
                    throw PositionRefused(QStringLiteral("row ") + QString::number(r.row) +
                                          QStringLiteral(" of the sale could not be posted"));
                }
                r.key = LastPostedRow();
                r.countAfter = count;
                transNos << r.key.transNo;
                // The lines after it weigh what is left of its lot, not what it takes again.
                if (sale) NoteRowSoldByRun(r.row);
            }
            // The unit's last check of what it wrote, before it commits (a server's read of the
            // unit's text serves it too).
            std::vector<TrnWritten> written;
            unitText = UnitTextBeforeCommit(transNos, &written);
            if (const UnitCheckFault fault = CheckUnitWrites(transNos, &written); fault.Any())
                throw UnitCheckFailed(fault);
            for (const RowToPost& r : rows) {
                if (!r.posted) continue;
                NoteRunPosted(r.key.transNo, r.row);
                NoteRowSoldByRun(r.row);
            }
            if (!transNos.isEmpty()) WriteBookedRecords();
            SQLConn().CommitEnclosingTrans(rowsAreThere);
            BookedUnitCommitted();
            return finish();
        } catch (const UnitCheckFailed& e) {
            // What the rows wrote broke a rule of the books below every check before it: nothing
            // of them is booked, and it is told with the run's other refused rows, naming the row.
            QString why = e.Fault().Text();
            if (sale)
                for (const RowToPost& r : rows)
                    if ((e.Fault().transNo != 0 && r.posted && r.key.transNo == e.Fault().transNo) ||
                        (e.Fault().account != 0 && r.actNo == e.Fault().account)) {
                        why = QStringLiteral("row ") + QString::number(r.row) + QStringLiteral(" of the sale: ") + why;
                        break;
                    }
            undo();
            NoteSaleRefused(rowNos, why);
            return true;
        } catch (const PositionRefused& e) {
            // A row would sell what a later sale holds: nothing of the rows is booked, and it is
            // told with the run's other refused rows.
            undo();
            NoteSaleRefused(rowNos, sale && !e.Why().startsWith(QStringLiteral("row "))
                                        ? QStringLiteral("a row of the sale: ") + e.Why()
                                        : e.Why());
            return true;
        } catch (const db::DbError& e) {
            description = e.Description();
            number = e.Number();
            commitUnknown = e.Kind() == db::ErrorKind::CommitUnknown;
            lostSession = e.Kind() == db::ErrorKind::LostSession;
            busy = IsBusy(e);
            if (IsBusy(e) && busyTries < 3) description.clear();
        } catch (const std::exception& e) {
            description = QString::fromStdString(e.what());
            number = FailureNumber(e);
        }
        // The session went while the commit's answer was on its way: the rows may be in the
        // books. Nothing is posted again until the database has said they are not.
        // Until the database answers, every box says that the rows must be checked.
        const QString unknownText = description;
        while (commitUnknown) {
            const int answer = vb::MsgBox(ErrorBoxText(description, number, firstRow), vb::vbAbortRetryIgnore);
            if (answer != vb::vbRetry) {
                unknownAnswer = answer;
                break;
            }
            try {
                if (rowsAreThere()) {
                    BookedUnitCommitted();
                    return finish();
                }
                commitUnknown = false; // not there: undone with the session, posted again below
                lostSession = true;
                description.clear();
            } catch (const db::DbError& e) {
                description = unknownText + kCrLf + e.Description();
                number = e.Number();
            }
        }
        // The session was lost in the middle of the rows: the server undid their work, and the
        // connection is open again. The rows start again from the beginning.
        const bool lostUnit = !commitUnknown && (SQLConn().UnitLost() || lostSession);
        if (lostUnit && lostTries < 3) description.clear();
        undo();
        if (unknownAnswer != 0) return unknownAnswer != vb::vbAbort;
        if (lostUnit && description.isEmpty()) {
            ++lostTries;
            continue;
        }
        if (description.isEmpty()) { // busy: wait and start the rows again
            ++busyTries;
            vb::DoEvents();
            vb::Pause(busyTries);
            continue;
        }
        busyTries = 0;
        if (busy) {
            // Still busy after the waits: the user decides whether to try again; No leaves the
            // rows unposted and the run goes on.
            const int again = vb::MsgBox(QStringLiteral("Database is currently busy. Trying to save new transaction. (") +
                                             vb::Str(0) + QStringLiteral(")") + kCrLf + QStringLiteral(" Error") +
                                             vb::Str(static_cast<double>(number)) + kCrLf + description + kCrLf +
                                             kCrLf + QStringLiteral("Retry saving transaction? "),
                                         vb::vbYesNo);
            if (again == vb::vbYes) continue;
            return true;
        }
        const int answer = vb::MsgBox(ErrorBoxText(description, number, firstRow), vb::vbAbortRetryIgnore);
        if (answer == vb::vbRetry) continue;
        return answer != vb::vbAbort;
    }
}

} // namespace

bool PostRowAtomically(int row, qint32 payeeNo, qint32 accountNo, int month, int& monthCount,
                       double& monthAmount, const QString& code, int mode, bool& posted, double& amount,
                       const PostFailure* first) {
    std::vector<RowToPost> rows(1);
    RowToPost& r = rows.front();
    r.row = row;
    r.payNo = payeeNo;
    r.actNo = accountNo;
    r.month = month;
    r.code = code;
    r.mode = mode;
    r.amount = amount;
    const bool go = PostRowsAtomically(rows, monthCount, monthAmount, first);
    posted = r.posted;
    if (r.posted) amount = r.amount;
    return go;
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
    CurAct.Account_No = journal;
    CurAct.BalanceKind = 3;
    CurAct.MonthFrom = 0;
    CurAct.MonthTo = 12;
    ACTFileRead();
    CurAct.Account_No = saved;
}

namespace {

// Read inside the unit that writes, with the transaction held: why the status of the existing
// row's transaction may not be written ("" when it stands as the grid shows it).
QString StatusWriteRefusal(int existingRow) {
    return ExistingTrnChangedMeanwhile(existingRow);
}

// The status would make a voided transaction live again: the statement transaction must not be
// in the books under another number meanwhile.
bool StatusWriteMakesLive(const std::vector<int>& existingRows, int row) {
    QString letter = GetTrnCell(ColStatus, row).trimmed();
    if (TrnStatusIndex(letter) < 1) return false;
    for (int i : existingRows)
        if (ExistingGrid().CellRaw(ColStatus, i).trimmed() == QLatin1String("X")) return true;
    return false;
}

// The suite transaction behind an existing row takes the review row's status: only its status,
// and only while it holds the status the grid shows (checked first by StatusWriteRefusal).
void WriteExistingStatusRecord(int existingRow, int row) {
    auto& e = ExistingGrid();
    const qint32 n = static_cast<qint32>(CellLeadingNumber(e.CellText(15, existingRow)));
    TrnHeld held;
    QString newLetter = GetTrnCell(ColStatus, row).trimmed();
    const qint16 status = TrnStatusIndex(newLetter);
    if (!TRNSQLReadHeld(n, held) || (status != held.status && !TRNSQLChangeStatus(n, held.status, status)))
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
    if (h.findExistingByMatchNo) return h.findExistingByMatchNo(row, start);
    const QString match = GetTrnCell(ColMatchNo, row).trimmed();
    auto& e = ExistingGrid();
    for (int r = start; r <= e.MaxRows() && !match.isEmpty(); ++r)
        if (e.CellText(ColMatchNo, r).trimmed() == match) return r;
    return 0;
}

// One step of the run under the driver's trap: Retry runs it again, Ignore goes on, Abort
// ends the run (false).
bool RunStepTrapped(int row, const std::function<void()>& step) {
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
            number = FailureNumber(e);
        }
        const int answer = vb::MsgBox(ErrorBoxText(description, number, row), vb::vbAbortRetryIgnore);
        if (answer == vb::vbRetry) continue;
        return answer != vb::vbAbort;
    }
}

} // namespace

void WriteExistingStatus(int existingRow, int row) {
    if (!StatusWriteRefusal(existingRow).isEmpty()) return;
    WriteExistingStatusRecord(existingRow, row);
    ShowExistingStatus(existingRow, row);
}

void PostMatchedStatus(int row) {
    auto& h = PostingHooks();
    if (!(h.isStatusMarked ? h.isStatusMarked(row) : false)) return;
    std::vector<int> rows;
    for (int start = 1;;) {
        const int i = NextExistingByMatchNo(row, start);
        if (i <= 0) break;
        rows.push_back(i);
        start = i + 1;
    }
    if (rows.empty()) return;
    // The statuses of all the existing transactions of the match are written together, each
    // over the transaction as the grid shows it, or none.
    const bool own = !SQLConn().InEnclosingTrans();
    if (own) {
        CheckConnection();
        SQLConn().BeginEnclosingTrans();
    }
    QString refused;
    try {
        if (own) TakePostingLock();
        for (int i : rows)
            if (refused.isEmpty()) refused = StatusWriteRefusal(i);
        if (refused.isEmpty() && StatusWriteMakesLive(rows, row) && RowBookedElsewhere(row))
            refused = QStringLiteral("its statement transaction is in the books already (booked meanwhile by another "
                                     "user or program), and its voided transaction stays voided");
        if (refused.isEmpty())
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
    if (!refused.isEmpty()) {
        NoteRowRefused(row, QStringLiteral("its status was not written: ") + refused);
        return;
    }
    for (int i : rows)
        ShowExistingStatus(i, row);
}

namespace {

PostBatchLimits gBatchLimits;

// Thrown in place of a box while a batch holds its locks: the row asking for it is undone,
// the batch committed, and the row run again alone, where the box is shown.
struct BoxNeeded {};

// Stands in for the prompter during a run: while a batch is open no box reaches the user.
class BatchPrompter : public vb::Prompter {
public:
    explicit BatchPrompter(const bool& holding) : holding_(holding), inner_(&vb::CurrentPrompter()) {
        previous_ = vb::SetPrompter(this);
    }
    ~BatchPrompter() override { vb::SetPrompter(previous_); }
    BatchPrompter(const BatchPrompter&) = delete;
    BatchPrompter& operator=(const BatchPrompter&) = delete;
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        if (holding_) throw BoxNeeded{};
        return inner_->ShowMessage(box);
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest& box) override {
        if (holding_) throw BoxNeeded{};
        return inner_->ShowInput(box);
    }

private:
    const bool& holding_;
    vb::Prompter* inner_;
    vb::Prompter* previous_ = nullptr;
};

// Rows posted in one database transaction (see PostBatchLimits).
class PostBatch {
public:
    // `committed` is told of each posted row once it is in the books.
    explicit PostBatch(std::function<void(const RowToPost&)> committed) : committed_(std::move(committed)) {}
    ~PostBatch() {
        if (open_) Abandon();
    }
    PostBatch(const PostBatch&) = delete;
    PostBatch& operator=(const PostBatch&) = delete;

    const bool& Holding() const { return open_; }
    // The rows not committed are undone (the run stops).
    void Undo() {
        if (open_) Abandon();
    }

    // Posts the row (false: the user chose Abort).
    bool Post(RowToPost r, int& monthCount, double& monthAmount) {
        if (gBatchLimits.rows <= 1) return PostAlone(r, monthCount, monthAmount, nullptr);
        const EngineMemory before;
        int count = monthCount;
        double total = monthAmount;
        std::optional<PostFailure> failure;
        try {
            if (!open_) {
                CheckConnection();
                SQLConn().BeginEnclosingTrans();
                NewPostingTransaction();
                open_ = true;
                BeginUnitWrites();
                atStart_ = before;
                countAtStart_ = monthCount;
                amountAtStart_ = monthAmount;
                started_ = vb::Timer();
                TakePostingLock();
                ReadBookedSinceGridRead();
            }
            if (BookedMeanwhile(r.row)) return true;
            {
                // The row's writes whose answers are sure travel with the next statement sent: the
                // next row's first read, or the commit, which sends them first on their own. A
                // row is marked posted only once the batch is committed.
                struct HeldWrites {
                    HeldWrites() { SQLConn().AllowHeldWrites(true); }
                    ~HeldWrites() { SQLConn().AllowHeldWrites(false); }
                } held;
                // A payee or account deleted since the row took it is not booked.
                r.posted = false;
                if (RowStillPostable(r.row, r.payNo, r.actNo, r.month))
                    PostOneTransaction(r.row, r.payNo, r.actNo, r.month, count, total, r.code, r.mode, r.posted,
                                       r.amount);
            }
            r.key = LastPostedRow();
            if (r.posted) {
                NoteRunPosted(r.key.transNo, r.row);
                NoteRowSoldByRun(r.row);
            }
            r.countAfter = count;
            monthCount = count;
            monthAmount = total;
            rows_.push_back(r);
            if (int(rows_.size()) >= gBatchLimits.rows || vb::Timer() - started_ >= gBatchLimits.seconds)
                return Commit(monthCount, monthAmount);
            return true;
        } catch (const BoxNeeded&) {
        } catch (const PositionRefused&) {
            // Refused alone, after the rows before it are committed.
        } catch (const db::DbError& e) {
            failure = PostFailure{e.Description(), e.Number(), IsBusy(e), e.Kind() == db::ErrorKind::LostSession};
        } catch (const std::exception& e) {
            failure = PostFailure{QString::fromStdString(e.what()), FailureNumber(e), false, false};
        }
        // A held write that failed (or found no row), this row's or the row's before it, undoes
        // the batch; its rows are posted again together, and should the fault come back at the
        // commit, each alone. This row then runs alone from the start, where each statement is
        // sent at once and meets its fault as it always did.
        const bool heldFailed = SQLConn().HeldWriteFailed();
        if (heldFailed) failure.reset();
        // A step that trapped the loss of the session (or a deadlock) failed for it all the same.
        const bool unitGone = SQLConn().UnitLost() && !heldFailed;
        if (failure && unitGone) failure->lostSession = true;
        // The row's work goes with the whole transaction; the rows before it are posted again
        // (in a new transaction of their own, or each alone when the session went) and
        // committed, and only then the row runs alone, where its box or error is shown.
        before.Restore();
        r.posted = false;
        if (open_ && (!Redo(monthCount, monthAmount, !unitGone) || !Commit(monthCount, monthAmount)))
            return false;
        return PostAlone(r, monthCount, monthAmount, failure ? &*failure : nullptr);
    }

    // Posts the lines of one split sale (false: the user chose Abort): the rows before them are
    // committed first, then the lines are checked, written and committed in a unit of their own,
    // all of them or none.
    bool PostSale(std::vector<RowToPost>& lines, int& monthCount, double& monthAmount) {
        if (lines.size() == 1) return Post(lines.front(), monthCount, monthAmount);
        if (!Commit(monthCount, monthAmount)) return false;
        if (!PostRowsAtomically(lines, monthCount, monthAmount, nullptr)) return false;
        for (const RowToPost& r : lines)
            if (r.posted) committed_(r); // the unit's commit copied them to the existing grid
        return true;
    }

    // Commits the open batch and marks its rows (false: the user chose Abort).
    bool Commit(int& monthCount, double& monthAmount) {
        if (!open_) return true;
        QList<qint32> transNos;
        for (const RowToPost& r : rows_)
            if (r.posted) transNos << r.key.transNo;
        // The batch is one transaction: it is in the books when every row of it is there as it
        // wrote it, lines and memo payees included.
        QString unitText;
        const auto isThere = [&] { return transNos.isEmpty() || UnitIsThere(transNos, unitText); };
        QString description;
        long number = 0;
        bool unknown = false;
        try {
            // The batch's last check of what it wrote: a fault undoes it, and its rows are posted
            // again each alone, where the row that brought the fault is refused and told.
            WriteBookedRecords();
            std::vector<TrnWritten> written;
            unitText = UnitTextBeforeCommit(transNos, &written);
            if (CheckUnitWrites(transNos, &written).Any()) return Redo(monthCount, monthAmount);
            SQLConn().CommitEnclosingTrans(isThere);
            open_ = false;
            Committed();
            return true;
        } catch (const db::DbError& e) {
            description = e.Description();
            number = e.Number();
            unknown = e.Kind() == db::ErrorKind::CommitUnknown;
        } catch (const std::exception& e) {
            description = QString::fromStdString(e.what());
            number = FailureNumber(e);
        }
        // Whether the rows are in the books is not known: nothing is posted again until the
        // database has said they are not.
        if (unknown) {
            open_ = false; // the session is gone, and its locks with it
            const int firstRow = rows_.empty() ? 0 : rows_.front().row;
            // Until the database answers, every box says that the rows must be checked; they
            // stay unposted unless it says they are in the books.
            const QString unknownText = description;
            for (;;) {
                const int answer = vb::MsgBox(ErrorBoxText(description, number, firstRow), vb::vbAbortRetryIgnore);
                if (answer != vb::vbRetry) {
                    Forget(monthCount, monthAmount);
                    return answer != vb::vbAbort;
                }
                try {
                    if (isThere()) {
                        Committed();
                        return true;
                    }
                    break; // undone with the session: posted again below
                } catch (const db::DbError& e) {
                    description = unknownText + kCrLf + e.Description();
                    number = e.Number();
                }
            }
        }
        return Redo(monthCount, monthAmount);
    }

private:
    bool PostAlone(RowToPost& r, int& monthCount, double& monthAmount, const PostFailure* first) {
        if (!PostRowAtomically(r.row, r.payNo, r.actNo, r.month, monthCount, monthAmount, r.code, r.mode, r.posted,
                               r.amount, first))
            return false;
        r.countAfter = monthCount;
        if (r.posted) committed_(r); // the row's own commit copied it to the existing grid
        return true;
    }

    void Committed() {
        BookedUnitCommitted();
        std::vector<RowToPost> rows;
        rows.swap(rows_);
        for (const RowToPost& r : rows) {
            if (!r.posted) continue;
            CopyPostedRowToExisting(r.row, r.key.transNo);
            committed_(r);
        }
    }

    // The transaction is rolled back (if still open) and memory put back to the batch's start.
    void Abandon() {
        try {
            SQLConn().RollbackEnclosingTrans();
        } catch (const db::DbError&) {
        }
        open_ = false;
        atStart_.Restore();
        BookedUnitUndone();
    }
    void Forget(int& monthCount, double& monthAmount) {
        atStart_.Restore();
        BookedUnitUndone();
        monthCount = countAtStart_;
        monthAmount = amountAtStart_;
        rows_.clear();
    }

    // The batch is undone (or the database undid it: a lost session, a deadlock, a failed
    // commit): its rows are posted again, once, together or each alone.
    bool Redo(int& monthCount, double& monthAmount, bool together = false) {
        if (open_) Abandon();
        std::vector<RowToPost> rows;
        rows.swap(rows_);
        Forget(monthCount, monthAmount);
        for (RowToPost& r : rows) {
            r.posted = false;
            if (!(together ? Post(r, monthCount, monthAmount) : PostAlone(r, monthCount, monthAmount, nullptr)))
                return false;
        }
        return true;
    }

    std::function<void(const RowToPost&)> committed_;
    bool open_ = false;
    std::vector<RowToPost> rows_;
    EngineMemory atStart_;
    int countAtStart_ = 0;
    double amountAtStart_ = 0;
    double started_ = 0;
};

} // namespace

void SetPostBatchLimits(const PostBatchLimits& limits) {
    gBatchLimits = limits;
}

PostBatchLimits GetPostBatchLimits() {
    return gBatchLimits;
}

bool PostTransactions(int firstRow, int lastRow) {
    auto& g = ReviewGrid();
    auto& h = PostingHooks();
    if (g.DataRowCnt() <= 0) {
        vb::MsgBox(QStringLiteral("No transactions exist to post."));
        return false;
    }
    int totalPosted = 0;
    gStats = PostedStats{};
    const PostRunScope run;
    // Of like transactions, the one another window took out of the kept file is the one it
    // posted: this run does not take that booking for one of the rows to post.
    NoteTakenOutOfKeptFile(UnpostedFileName());
    // Books made without the record of what each statement transaction booked get it at their
    // first post, where this connection may create tables; the user is told once.
    if (BookingsTableMake())
        vb::MsgBox(
            QStringLiteral("These books had no record of what each statement transaction booked (the table "
                           "StatementBookings); it has been added, and from this post on every booking "
                           "from a statement is recorded with it."),
            vb::vbInformation);
    else if (const QString unfit = BookingsTableUnfitToTell(); !unfit.isEmpty())
        vb::MsgBox(unfit, vb::vbInformation);
    BeginBookedCheck();
    ForgetRowsSoldByRun();
    ForgetAnotherSecurityAnswers();
    BeginRefusedRows();
    bool anyTicked = false;
    ForgetMadeAccounts();
    HourglassOn();
    if (h.progressShow)
        h.progressShow(QStringLiteral("Post Transactions"), QStringLiteral("Posting Transactions"),
                       QString());
    // A security row posts with its own month as the current one; after the run the month is
    // again the one the user chose (the window's and its Month menu's).
    struct ChosenMonth {
        int month = CurMonthNo;
        void Restore() const { CurMonthNo = month; }
        ~ChosenMonth() { Restore(); }
    } chosenMonth;
    // However the run ends, the lot accounts it made for rows it did not book go, after any batch
    // still open is undone (its rows are not booked).
    PostBatch* runBatch = nullptr;
    auto finish = [&] {
        chosenMonth.Restore();
        if (runBatch) runBatch->Undo();
        RemoveAccountsOfRowsNotBooked(); // an account made for a row its unit did not book
        HourglassOff();
        if (h.progressClose) h.progressClose();
        // However the run ends, the rows it refused are told of (they are unticked already),
        // those found in the books shown matched first; a row shown matched whose booking is
        // gone comes back unticked, judged as at a load.
        MatchedRowsFollowBooks();
        MatchBookedRows();
        TellRefusedRows();
        NoteBookedRunTold();
    };
    const bool byRowMonth = Option(h.postMonth, 1) == 2;
    const int firstMonth = byRowMonth ? 1 : GetPostMonthNo();
    const int lastMonth = byRowMonth ? 12 : GetPostMonthNo();
    QDate lastPosted = GetLastPostedDate();
    // A row is shown posted once its transaction is committed.
    const auto rowPosted = [&](const RowToPost& r) {
        const QDate rowDate = TrnCellDate(ColDate, r.row);
        if (rowDate.isValid() && (!lastPosted.isValid() || rowDate > lastPosted)) {
            lastPosted = rowDate;
            SetLastPostedDate(rowDate);
        }
        MarkRowPosted(r.row);
        HideTrnRow(r.row);
        ForgetRowRefused(r.row);
        // A withdrawal remembered under a key that ends with its own check number is never
        // seen again: forget it.
        if (IsWithdrawalRow(r.row) && PayeeKeyEndsWithID(r.row)) ForgetRowPayee(r.row);
        const int codeIndex = TrnCodeIndex(r.code);
        gStats.amount[codeIndex] -= r.amount;
        gStats.count[codeIndex] += 1;
        // The summary's posted figures add up from the audit on, across posting runs.
        if (codeIndex >= 0 && codeIndex < 18) {
            TrnCodeStats().amountPosted[size_t(codeIndex)] -= r.amount;
            if (!IsSplitAddedRow(r.row)) TrnCodeStats().countPosted[size_t(codeIndex)] += 1;
        }
        if (h.progressUpdate)
            h.progressUpdate(vb::Str(r.countAfter) + QStringLiteral(" transactions posted"),
                             static_cast<int>(std::lround(r.countAfter * 100.0 / (lastRow - firstRow + 1))));
    };
    PostBatch batch(rowPosted);
    runBatch = &batch;
    BatchPrompter boxes(batch.Holding());
    // The lines of a split sale are gathered and posted together (PostBatch::PostSale).
    std::vector<int> heads;
    for (int r = firstRow; r <= lastRow && heads.empty(); ++r)
        if (IsSplitAddedRow(r)) heads = StatementTrnHeads();
    for (int m = firstMonth; m <= lastMonth; ++m) {
        int monthCount = 0;
        double monthAmount = 0;
        ResetPostTotals(monthCount, monthAmount);
        bool monthTicked = false;
        // The journal account is read again at each month pass: its code, which names the
        // total row its change goes to, may have been changed meanwhile.
        ForgetAccountCode(static_cast<qint32>(GetJournalNo()));
        // Steps that write on their own or may show a box run with no batch open.
        const auto closeBatch = [&] { return batch.Commit(monthCount, monthAmount); };
        // The lines of the split sale gathered so far (of the broker's row saleHead), and the
        // lines of a sale refused before its unit (one line could not be posted: none is).
        std::vector<RowToPost> saleLines;
        int saleHead = 0;
        std::vector<int> refusedSale;
        int refusedHead = 0;
        QString refusedWhy;
        const auto postSale = [&] {
            std::vector<RowToPost> lines;
            lines.swap(saleLines);
            saleHead = 0;
            return lines.empty() || batch.PostSale(lines, monthCount, monthAmount);
        };
        // A line refused before its unit: the sale's lines gathered, and those to come, go with it.
        const auto refuseSale = [&](int head, int row, const QString& reason) {
            // Each line refused for a cause of its own keeps it in the sale's one entry.
            QString why = reason;
            if (refusedHead == head && !refusedWhy.isEmpty() && !refusedWhy.contains(reason))
                why = refusedWhy + QStringLiteral("; ") + reason;
            if (refusedHead != head) refusedSale.clear();
            refusedHead = head;
            refusedWhy = why;
            for (const RowToPost& line : saleLines)
                refusedSale.push_back(line.row);
            saleLines.clear();
            saleHead = 0;
            refusedSale.push_back(row);
            std::sort(refusedSale.begin(), refusedSale.end());
            NoteSaleRefused(refusedSale, why);
        };
        // A split is held back until the rows of its security dated before it are posted: it
        // changes what the lots hold as its day begins, and a trade dated after it trades the new
        // shares. It is posted before the first such later row, or at the month's end.
        std::vector<RowToPost> heldSplits;
        const auto postHeldSplits = [&](int beforeRow) {
            std::stable_sort(heldSplits.begin(), heldSplits.end(), [](const RowToPost& a, const RowToPost& b) {
                return TrnCellDate(ColDate, a.row) < TrnCellDate(ColDate, b.row);
            });
            for (auto it = heldSplits.begin(); it != heldSplits.end();) {
                if (beforeRow > 0 && !SplitComesBefore(it->row, beforeRow)) {
                    ++it;
                    continue;
                }
                const RowToPost split = *it;
                it = heldSplits.erase(it);
                g.SetRow(split.row);
                if (!batch.Post(split, monthCount, monthAmount)) return false;
            }
            if (beforeRow > 0) g.SetRow(beforeRow);
            return true;
        };
        for (int r = firstRow; r <= lastRow; ++r) {
            g.SetRow(r);
            if (saleHead != 0 && UnitHeadOf(r, heads) != saleHead && !postSale()) {
                finish();
                return false;
            }
            if (!g.RowHiddenAt(r)) {
                const QString code = GetTrnCell(ColRawCode, r);
                // A row without a code the engine posts ("xc", blank, a broker's word) is told
                // of, until the user silences the question.
                if (TrnCodeIndexAsks(code)) {
                    if (!closeBatch()) {
                        finish();
                        return false;
                    }
                    TrnCodeIndex(code);
                }
                const QDate rowDate = TrnCellDate(ColDate, r);
                // Month m is a fiscal month: a row belongs to it by its calendar month.
                const bool inMonth = !byRowMonth || (rowDate.isValid() && rowDate.month() == CalendarMonth(m));
                if (IsRowToPost(r)) {
                    anyTicked = true;
                    monthTicked = true;
                    if (IsRowMatchedForPost(r)) {
                        if (inMonth && (!closeBatch() || !RunStepTrapped(r, [r] { PostMatchedStatus(r); }))) {
                            finish();
                            return false;
                        }
                    } else if (inMonth) {
                        // A row someone booked meanwhile gets no account made for it: asked
                        // before the account step, with no batch open. A split books into the
                        // lots of its security: none is made for the name its row shows. Nor
                        // for a merger's row whose other part is not posted with it: refused.
                        const QString leftOut = MergerPartLeftOut(r);
                        const bool fillsAccount =
                            Flag(h.autoFillSecName) && !IsStockSplitRow(r) && leftOut.isEmpty();
                        if (fillsAccount && RowNamesNewAccount(r)) {
                            if (!closeBatch()) {
                                finish();
                                return false;
                            }
                            ReadBookedSinceGridRead();
                            if (BookedMeanwhile(r)) continue;
                        }
                        if (fillsAccount && (!closeBatch() || !RunStepTrapped(r, [&h, r] {
                                                            if (h.fillRowAccount)
                                                                h.fillRowAccount(r);
                                                            else
                                                                FillRowAccount(r);
                                                        }))) {
                            finish();
                            return false;
                        }
                        // The checks only read the row: when one needs a box, they run again
                        // with the batch committed.
                        bool valid = false;
                        try {
                            valid = leftOut.isEmpty() && IsValidTrn(r, true);
                        } catch (const BoxNeeded&) {
                            if (!closeBatch()) {
                                finish();
                                return false;
                            }
                            valid = IsValidTrn(r, true);
                        }
                        const int head = UnitHeadOf(r, heads);
                        if (const QString part = leftOut.isEmpty() && valid ? MergerPartLeftOut(r) : leftOut;
                            !part.isEmpty()) {
                            refuseSale(head, r, part);
                            valid = false;
                        } else if (!valid && head > 0) {
                            const QString why = PostRefusalReason(r, true);
                            int first = 0, last = 0;
                            const bool merger = MergerRowsOf(r, first, last);
                            refuseSale(head, r,
                                       QStringLiteral("row ") + QString::number(r) +
                                           (merger ? QStringLiteral(" of the merger: ") : QStringLiteral(" of the sale: ")) +
                                           (why.isEmpty() ? QStringLiteral("it cannot be posted as it stands") : why));
                            valid = false;
                        } else if (!valid)
                            NoteRowRefused(r, PostRefusalReason(r, true));
                        if (valid && head > 0 && head == refusedHead) {
                            refuseSale(head, r, QString(refusedWhy));
                            valid = false;
                        }
                        if (valid) {
                            const qint32 payNo =
                                static_cast<qint32>(vb::RoundHalfEven(TrnCellNumber(ColPayNo, r)));
                            const qint32 actNo =
                                static_cast<qint32>(vb::RoundHalfEven(TrnCellNumber(ColActNo, r)));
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
                            // A trade into an account of another security is asked about
                            // before its unit begins, No the default; the unit books it only
                            // while the account holds the security asked about.
                            bool intoAccount = true;
                            if (mode > 0 && !IsStockSplitRow(r)) { // a split books into its lots
                                AnotherSecurityAccount other;
                                try {
                                    other = AccountOfAnotherSecurity(r, actNo, mode);
                                } catch (const BoxNeeded&) {
                                    if (!closeBatch()) {
                                        finish();
                                        return false;
                                    }
                                    other = AccountOfAnotherSecurity(r, actNo, mode);
                                }
                                if (other.Any() && !AnotherSecurityAgreed(r, actNo, other.held)) {
                                    if (!closeBatch()) {
                                        finish();
                                        return false;
                                    }
                                    if (vb::MsgBox(AnotherSecurityQuestion(r, other.name, other.held),
                                                   vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2) ==
                                        vb::vbYes) {
                                        AgreeAnotherSecurity(r, actNo, other.held);
                                    } else {
                                        // No: the row is left unticked, its account taken out.
                                        UncheckPostRow(r);
                                        TakeAnotherSecurityAccountOut(r);
                                        intoAccount = false;
                                        if (head > 0)
                                            refuseSale(head, r,
                                                       QStringLiteral("row ") + QString::number(r) +
                                                           QStringLiteral(" of the sale was not booked into an "
                                                                          "account of another security"));
                                    }
                                }
                            }
                            if (mode < 0) {
                                if (!closeBatch()) {
                                    finish();
                                    return false;
                                }
                                vb::MsgBox(QStringLiteral("Undefine Transaction code: ") + code + kCrLf +
                                           QStringLiteral("Transaction will not be process."));
                                UncheckPostRow(r);
                            } else if (intoAccount) {
                                RowToPost row;
                                row.row = r;
                                row.payNo = payNo;
                                row.actNo = actNo;
                                row.month = m;
                                row.code = code;
                                row.mode = mode;
                                if (mode == 1 && IsStockSplitRow(r)) {
                                    heldSplits.push_back(row);
                                } else if (!postHeldSplits(r)) {
                                    finish();
                                    return false;
                                } else if (head > 0) {
                                    // The sale's lines end at the broker's row (or the range's end).
                                    if (saleHead != head && !postSale()) {
                                        finish();
                                        return false;
                                    }
                                    saleHead = head;
                                    saleLines.push_back(row);
                                    if ((r == head || r == lastRow) && !postSale()) {
                                        finish();
                                        return false;
                                    }
                                } else if (!batch.Post(row, monthCount, monthAmount)) {
                                    finish();
                                    return false;
                                }
                            }
                        }
                    }
                }
            }
            SetStatusText(vb::Str(monthCount) + QStringLiteral(" transactions posted"));
        }
        if (!postSale() || !postHeldSplits(0) || !closeBatch()) {
            finish();
            return false;
        }
        if (monthTicked) {
            PostJournalMonthTotal(monthCount, monthAmount, static_cast<qint32>(GetJournalNo()), m);
            SetStatusText(vb::Str(monthCount) + QStringLiteral(" transactions posted"));
            totalPosted += monthCount;
        }
    }
    finish();
    if (!anyTicked) {
        vb::MsgBox(QStringLiteral("No transactions checked to be posted."));
        return false;
    }
    SetStatusText(vb::Str(totalPosted) + QStringLiteral(" transactions posted"));
    if (Flag(h.renameFile)) ArchiveTrnFile();
    const bool saved = !h.saveUnposted || h.saveUnposted(UnpostedFileName());
    // The posted date moves only when a row was posted.
    if (totalPosted > 0 && h.savePostedDate && GetLastPostedDate().isValid())
        h.savePostedDate(GetBrokerAcctNo(), GetLastPostedDate().toString(QStringLiteral("MM/dd/yyyy")));
    if (Flag(h.viewTransSummaryAfterPost) && h.viewTransSummary) h.viewTransSummary();
    return saved;
}

} // namespace mv
