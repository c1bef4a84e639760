// The existing grid on real books: a journal of 100,000 transactions (MARAVEL_BENCH_BOOK_ROWS
// sets another number) built in a SQLite file or a MariaDB database with what books hold (one
// to three lines, memo lines, payees with and without a "for" text, payee numbers without a
// record, memo payees, thirty accounts, voided rows), read and refreshed through the program's
// own ReadExistingTrnOnce, RefreshExistingTrn and MatchTransactions (with the load's look at the books
// by what each row is, JudgeRowsHeldAtLoad) on the program's
// connection, next to a bare SELECT of the same rows (the transactions joined to their lines)
// through the same connection. BM_ExistingBooks/<engine>/marks runs on books keeping the table
// TransChanges and its triggers (as schema/*.sql make them), BM_ExistingBooks/<engine>/suite on
// books without them (as the suite makes them: the refresh compares digests). Each reports each
// step's median time and its ratio, the median ratio of pairs timed one right after the other
// so that a load that comes and goes weighs on both sides of a pair alike: a first read and a
// bare SELECT; a first read and a block of small refreshes right after it; a refresh of 10,000
// new and the first read before it; matchings after a change and after none:
//   first_read_per_bare_select, refresh_unchanged_per_read, refresh_one_new_per_read,
//   refresh_one_changed_per_read, refresh_10k_new_per_read, matching_after_change_per_unchanged;
// and on SQLite the first refresh after one new transaction of another copy, when the file's
// log was empty at the read (the program just opened the books) and when a checkpoint began the
// log again since, each timed alone against the read before it (the median over a few rounds):
//   refresh_after_open_per_read, refresh_after_log_restart_per_read.
// A message box is an error.
#include "bench_books.h"
#include "bench_support.h"

#include "engine/core/engine_hooks.h"
#include "engine/record/existing_grid.h"
#include "engine/record/rows_held_at_load.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr long kJournal = 5;
// Rounds of a bare SELECT, a first read and, right after it, blocks of small refreshes, each
// block's median against the read just before it (a read takes a second or so).
constexpr int kReadPairs = 15;
// Refreshes in each block: a refresh with nothing changed is one round trip (a third of a
// millisecond), which moves by a fifth from one tenth of a second to the next, and a median of
// a few taken in a few milliseconds moved a ratio by a third; one after a change is a few
// milliseconds, or a quarter of a second where a server's books without the marks are digested
// whole. A count, not a time: the same writes every run leave the file's log the same, and a
// refresh's time follows how much of the table the log holds.
constexpr int kUnchangedPerBlock = 1000;
constexpr int kChangesPerBlock = 40;
constexpr int kDigestedChangesPerBlock = 5;
// Rounds of a first read and a refresh of 10,000 new transactions on top of it.
constexpr int kManyNewRounds = 9;
// Pairs of matchings timed for the ratio of a matching after a change to one after none.
constexpr int kMatchPairs = 41;
// Rounds of the first refresh after the program opened a SQLite file whose log was empty, and
// after a checkpoint began the log again, each timed alone against the first read before it.
constexpr int kLogRounds = 5;

int BookRows() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MARAVEL_BENCH_BOOK_ROWS", &ok);
    return ok && n > 0 ? n : 100000;
}

using bench::Median;
using bench::Seconds;

// Writes transactions first..last of the journal with their lines in one database transaction.
// Many at once go in statements of many rows each: on a server each statement is a round trip,
// and 100,000 transactions row by row took a minute of every case.
class BookWriter {
public:
    explicit BookWriter(db::Connection& c) : c_(c) {}

    void Write(int first, int last) {
        c_.BeginTrans();
        for (int n = first; n <= last; ++n) {
            Transaction(n);
            if (transactions_.size() >= kBatch * kTransactionColumns || lines_.size() >= kBatch * kLineColumns) Flush();
        }
        Flush();
        c_.CommitTrans();
    }
    // Transactions first..last and their lines taken out again.
    void Remove(int first, int last) {
        c_.BeginTrans();
        for (const char* table : {"Distributions", "Transactions"})
            c_.Run(QStringLiteral("DELETE FROM %1 WHERE Entity_No = 1 AND Yr = 2004 AND Trans_No BETWEEN ? AND ?")
                       .arg(QLatin1String(table)),
                   {first, last});
        c_.CommitTrans();
    }
    // A transaction's status and amount changed as a reconcile and an edit of the suite would.
    void Change(int n) {
        c_.Run(QStringLiteral("UPDATE Transactions SET Status = 8, Amount = Amount + 0.01 WHERE Entity_No = 1 AND "
                              "Yr = 2004 AND Trans_No = ?"),
               {n});
    }

private:
    static constexpr int kBatch = 100;
    static constexpr int kTransactionColumns = 9, kLineColumns = 7;

    // The rows kept so far, each table's in one statement of as many rows.
    void Flush() {
        const auto insert = [this](QVariantList& values, int columns, const QString& head, const QString& row) {
            if (values.isEmpty()) return;
            QString sql = head;
            for (qsizetype i = 0; i < values.size() / columns; ++i)
                sql += (i ? QStringLiteral(", ") : QString()) + row;
            c_.RunCached(sql, values);
            values.clear();
        };
        insert(transactions_, kTransactionColumns,
               QStringLiteral("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                              "Trans_Date, Status, Amount, Amt_Currency, Account_No, Dis_No, InvMemo_No) VALUES "),
               QStringLiteral("(1, ?, 2004, ?, ?, ?, ?, ?, ?, ?, '$', ?, 1, 0)"));
        insert(lines_, kLineColumns,
               QStringLiteral("INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, "
                              "Memos, Amount, Amt_Currency, Dis_Ptr) VALUES "),
               QStringLiteral("(1, ?, 2004, ?, ?, ?, ?, ?, '$', ?)"));
    }

    void Transaction(int n) {
        std::mt19937 rng{unsigned(n)};
        const int month = 1 + int(qint64(n) * 12 / 100001) % 12;
        const QDate date(2004, month, 1 + int(rng() % 28));
        const int kind = int(rng() % 3);
        const int check = kind == 0 ? -1 : kind == 1 ? 0 : 1000 + n;
        const int who = int(rng() % 100);
        // Payees, some numbers without a record; memo payees; a few without either.
        const int payNo = who < 65 ? 1 + int(rng() % 305) : who < 95 ? -(1 + int(rng() % 200)) : 0;
        const int status = n % 97 == 0 ? 0 : n % 5 == 0 ? 8 : 2;
        const qint64 cents = 1 + qint64(rng() % 500000);
        const int lines = n % 10 == 0 ? 3 : 1; // a tenth with several distributions
        const bool memo = n % 4 == 0;
        const int account = lines > 1 ? int(kJournal) : 100 + int(rng() % 30);
        transactions_ << n << month << qint64(kJournal) << check << payNo << date.toString(QStringLiteral("yyyy-MM-dd"))
                      << status << double(cents) / 100.0 << account;
        // Lines: the account lines, a memo line after the first when there is one.
        struct L {
            int account;
            QString memo;
            double amount;
        };
        std::vector<L> ls;
        if (lines == 1) {
            ls.push_back({account, QString(), double(cents) / 100.0});
        } else {
            const qint64 part = cents / 3;
            ls.push_back({100 + int(rng() % 30), QString(), double(part) / 100.0});
            ls.push_back({100 + int(rng() % 30), QString(), double(part) / 100.0});
            ls.push_back({100 + int(rng() % 30), QString(), double(cents - 2 * part) / 100.0});
        }
        if (memo) ls.insert(ls.begin() + 1, L{0, QStringLiteral("Memo %1").arg(n % 1000), 0});
        for (size_t i = 0; i < ls.size(); ++i) {
            const int lineNo = int(i) + 1;
            int next = 0;
            if (i + 1 < ls.size()) next = ls[i + 1].account == 0 ? -(lineNo + 1) : lineNo + 1;
            const int disNo = ls[i].account == 0 ? -lineNo : lineNo;
            lines_ << disNo << n << lineNo << ls[i].account << ls[i].memo << ls[i].amount << next;
        }
    }
    db::Connection& c_;
    QVariantList transactions_, lines_;
};

void WriteNames(db::Connection& c) {
    c.BeginTrans();
    for (int a = 100; a < 130; ++a)
        c.Run(QStringLiteral("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code) VALUES "
                             "(1, %1, 'Account %1', %2)")
                  .arg(a)
                  .arg(50000 + a));
    for (int p = 1; p <= 300; ++p)
        c.Run(QStringLiteral("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For) VALUES (1, %1, 'Payee %1', "
                             "'%2')")
                  .arg(p)
                  .arg(p % 3 == 0 ? QStringLiteral("Rent") : QString()));
    for (int m = 1; m <= 200; ++m)
        c.Run(QStringLiteral("INSERT INTO MemoPayees (Entity_No, Memo_Pay_No, Yr, Memo_Pay_Name) VALUES (1, %1, "
                             "2004, 'Shop %1')")
                  .arg(m));
    c.CommitTrans();
}

// The bare baseline: the rows the first read reads, by one SELECT through the same connection,
// each value taken into memory.
double BareSelect() {
    struct Row {
        qint64 values[16];
        QString date, memo;
        double amount, lineAmount;
    };
    std::vector<Row> rows;
    return Seconds([&] {
        QSqlQuery q = mv::SQLConn().Run(
            QStringLiteral("SELECT t.Trans_No, t.Mth, t.Journal_No, t.Check_No, t.Pay_No, t.Trans_Date, t.Status, "
                           "t.Amount, t.Account_No, t.Dis_No, t.InvMemo_No, d.Line_No, d.Account_No, d.Memos, "
                           "d.Amount, d.Dis_Ptr FROM Transactions t LEFT JOIN Distributions d ON d.Entity_No = "
                           "t.Entity_No AND d.Yr = t.Yr AND d.Trans_No = t.Trans_No WHERE t.Entity_No = 1 AND "
                           "t.Yr = 2004 AND t.Journal_No = %1 AND t.Mth >= 1 AND t.Mth <= 12 ORDER BY t.Mth, "
                           "t.Trans_No, d.Line_No")
                .arg(kJournal));
        while (q.next()) {
            Row& r = rows.emplace_back();
            for (int i : {0, 1, 2, 3, 4, 6, 8, 9, 10, 11, 12, 15})
                r.values[i] = q.value(i).toLongLong();
            r.date = q.value(5).toString();
            r.amount = q.value(7).toDouble();
            r.memo = q.value(13).toString();
            r.lineAmount = q.value(14).toDouble();
        }
    });
}

// Refreshes, each after its untimed change, count times; the block's median. Every time is
// also kept in all.
template <typename Change>
double RefreshBlock(int count, Change&& change, std::vector<double>& all) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        change();
        times.push_back(Seconds([] { mv::RefreshExistingTrn(); }));
    }
    all.insert(all.end(), times.begin(), times.end());
    return Median(times);
}

void SetupGrids(int reviewRows) {
    mv::ResetTrnEngineHooks();
    mv::ResetTrnEngine();
    auto& g = mv::ReviewGrid();
    g.Reset();
    g.SetMaxRows(reviewRows + 10);
    g.SetMaxCols(16);
    mv::ExistingGrid().Reset();
    mv::ExistingGrid().SetMaxRows(500);
    mv::SetupBrokerColumns();
    mv::SetupTrnGrid();
    mv::InitTrnEngine(kJournal, 3);
}

// Review rows, half of them a few days from a transaction of the books.
// A matching as a load makes it: the passes over the existing grid, then the look at the books by
// what each row left unpaired is (the record, and the other years' books in one read).
void MatchAtLoad() {
    mv::MatchTransactions(0);
    mv::JudgeRowsHeldAtLoad();
}

void FillReviewRows(int reviewRows, int bookRows) {
    std::mt19937 rng(7);
    for (int row = 1; row <= reviewRows; ++row) {
        const QString id = row % 3 == 0 ? QStringLiteral("Dep") : QStringLiteral("Chg");
        mv::SetTrnCell(mv::ColID, row, id);
        mv::SetTrnCell(mv::ColDate, row,
                       QDate(2004, 1, 1).addDays(int(rng() % 360)).toString(QStringLiteral("MM/dd/yyyy")));
        mv::SetTrnCell(id == QLatin1String("Dep") ? mv::ColDeposit : mv::ColCharge, row,
                       QString::number(double(1 + rng() % 500000) / 100.0, 'f', 2));
        mv::SetTrnCell(mv::ColStatus, row, row % 5 ? "C" : "O");
    }
    (void)bookRows;
}

void BM_ExistingBooks(benchmark::State& state, db::Engine engine, bool marks) {
    if (engine == db::Engine::MariaDB && bench::ServerString().isEmpty()) {
        state.SkipWithError("MARAVEL_TEST_MARIADB names no MariaDB server");
        return;
    }
    const int rows = BookRows();
    bench::NoBoxPrompter boxes;
    bench::BenchDatabase books(engine);
    mv::CheckConnection();
    if (!marks) {
        for (const char* t : {"Trn", "Dis"})
            for (const char* w : {"Ins", "Upd", "Del"})
                mv::SQLConn().Execute(QStringLiteral("DROP TRIGGER TransChanges%1%2").arg(t, w));
        mv::SQLConn().Execute(QStringLiteral("DROP TABLE TransChanges"));
    }
    mv::CurYear = 2004;
    double bare = 0, read = 0, unchanged = 0, oneNew = 0, oneChanged = 0, manyNew = 0, matchUnchanged = 0,
           matchChanged = 0, matchPerUnchanged = 0, readPerBare = 0, manyNewPerRead = 0, unchangedPerRead = 0,
           oneNewPerRead = 0, oneChangedPerRead = 0, openedPerRead = -1, restartedPerRead = -1;
    std::vector<double> openedTimes, restartedTimes;
    for (auto _ : state) {
        state.PauseTiming();
        {
            db::Connection& c = mv::SQLConn();
            WriteNames(c);
            BookWriter(c).Write(1, rows);
        }
        BookWriter writer(mv::SQLConn());
        int next = rows + 1;
        // One untimed round of each first; then rounds of a bare SELECT and a first read, the
        // median of their ratios kept (timed apart, a burst of load on one side moved the ratio
        // by a third between two runs). Each read is followed by blocks of small refreshes, each
        // block's median against that read: nothing changed, one new transaction, one older
        // transaction changed.
        (void)BareSelect();
        SetupGrids(1000);
        mv::ReadExistingTrnOnce();
        const auto firstRead = [] {
            SetupGrids(1000);
            return Seconds([] { mv::ReadExistingTrnOnce(); });
        };
        std::vector<double> bareTimes, readTimes, unchangedTimes, oneNewTimes, oneChangedTimes;
        std::vector<double> readRatios, unchangedRatios, oneNewRatios, oneChangedRatios;
        int changed = 0;
        const int changes = engine == db::Engine::MariaDB && !marks ? kDigestedChangesPerBlock : kChangesPerBlock;
        for (int round = 0; round < kReadPairs; ++round) {
            bareTimes.push_back(BareSelect());
            readTimes.push_back(firstRead());
            const double readNow = readTimes.back();
            readRatios.push_back(readNow / std::max(1e-9, bareTimes.back()));
            bench::WaitForQuietServer();
            mv::RefreshExistingTrn();
            unchangedRatios.push_back(RefreshBlock(
                                          kUnchangedPerBlock, [] {}, unchangedTimes) /
                                      readNow);
            oneNewRatios.push_back(RefreshBlock(
                                       changes,
                                       [&] {
                                           writer.Write(next, next);
                                           ++next;
                                       },
                                       oneNewTimes) /
                                   readNow);
            oneChangedRatios.push_back(RefreshBlock(
                                           changes,
                                           [&] { writer.Change(1000 + 7919 * changed++ % std::max(1, rows - 1000)); },
                                           oneChangedTimes) /
                                       readNow);
        }
        readPerBare = Median(readRatios);
        bare = Median(bareTimes);
        read = Median(readTimes);
        unchanged = Median(unchangedTimes);
        oneNew = Median(oneNewTimes);
        oneChanged = Median(oneChangedTimes);
        unchangedPerRead = Median(unchangedRatios);
        oneNewPerRead = Median(oneNewRatios);
        oneChangedPerRead = Median(oneChangedRatios);
        if (mv::ExistingGrid().DataRowCnt() < rows * 9 / 10) state.SkipWithError("the grid holds too few rows");
        FillReviewRows(1000, rows);
        (void)Seconds(MatchAtLoad);
        // A matching after one change beside one after none, pair by pair (each a few
        // milliseconds: timed alone, two runs gave ratios apart by half).
        std::vector<double> matchUnchangedTimes, changedTimes;
        int change = 0;
        matchPerUnchanged = bench::PairedRatio(
            kMatchPairs,
            [&] {
                writer.Change(2000 + 6007 * change++ % std::max(1, rows - 2000));
                changedTimes.push_back(Seconds(MatchAtLoad));
                return changedTimes.back();
            },
            [&] {
                // Nothing changed: the server's log at rest after the last pair's change, and
                // the grid brought up to it.
                bench::WaitForQuietServer();
                mv::RefreshExistingTrn();
                matchUnchangedTimes.push_back(Seconds(MatchAtLoad));
                return matchUnchangedTimes.back();
            });
        matchUnchanged = Median(matchUnchangedTimes);
        matchChanged = Median(changedTimes);
        // The same 10,000 new on top of books read afresh, round by round (taken out again
        // between rounds), each refresh against the read just before it. Last: a server's purge
        // of the rows taken out moves its log position for a while after, as a change would, and
        // a matching with nothing changed would then digest the books.
        std::vector<double> manyTimes;
        manyNewPerRead = bench::PairedRatio(
            kManyNewRounds,
            [&] {
                writer.Write(next, next + 9999);
                manyTimes.push_back(Seconds([] { mv::RefreshExistingTrn(); }));
                return manyTimes.back();
            },
            [&] {
                // The server's purge of the rows taken out done first: rows it has not purged
                // yet are still walked by a digest.
                if (!manyTimes.empty()) writer.Remove(next, next + 9999);
                bench::WaitForQuietServer();
                return firstRead();
            });
        manyNew = Median(manyTimes);
        next += 10000;
        // A SQLite file's log empty when the grid was read (the program just opened the books,
        // all other copies closed: the last to close copies the log into the file and removes
        // it), or begun again after a checkpoint that copied into the file what the read saw:
        // the first refresh after another copy's one new transaction, alone, against the read.
        if (engine == db::Engine::SQLite) {
            std::vector<double> opened, restarted;
            for (int round = 0; round < kLogRounds; ++round) {
                mv::ResetSQLConnection();
                mv::CheckConnection();
                double readNow = firstRead();
                {
                    db::Connection other;
                    other.Open(books.connect, engine);
                    BookWriter(other).Write(next, next);
                    ++next;
                    opened.push_back(Seconds([] { mv::RefreshExistingTrn(); }));
                    openedTimes.push_back(opened.back());
                    opened.back() /= readNow;
                    // Read with the log holding frames; the other copy's checkpoint copies them
                    // into the file, and its next write begins the log again.
                    readNow = firstRead();
                    QSqlQuery ckpt = other.Run(QStringLiteral("PRAGMA wal_checkpoint(RESTART)"));
                    if (!ckpt.next() || ckpt.value(0).toInt() != 0) state.SkipWithError("the checkpoint was refused");
                    ckpt.finish();
                    BookWriter(other).Write(next, next);
                    ++next;
                    restarted.push_back(Seconds([] { mv::RefreshExistingTrn(); }));
                    restartedTimes.push_back(restarted.back());
                    restarted.back() /= readNow;
                }
            }
            openedPerRead = Median(opened);
            restartedPerRead = Median(restarted);
        }
        state.ResumeTiming();
    }
    if (!boxes.Check(state)) return;
    state.counters["bare_select_ms"] = bare * 1000;
    state.counters["first_read_ms"] = read * 1000;
    state.counters["refresh_unchanged_ms"] = unchanged * 1000;
    state.counters["refresh_one_new_ms"] = oneNew * 1000;
    state.counters["refresh_one_changed_ms"] = oneChanged * 1000;
    state.counters["refresh_10k_new_ms"] = manyNew * 1000;
    state.counters["matching_unchanged_ms"] = matchUnchanged * 1000;
    state.counters["matching_after_change_ms"] = matchChanged * 1000;
    state.counters["first_read_per_bare_select"] = readPerBare;
    state.counters["refresh_unchanged_per_read"] = unchangedPerRead;
    state.counters["refresh_one_new_per_read"] = oneNewPerRead;
    state.counters["refresh_one_changed_per_read"] = oneChangedPerRead;
    state.counters["refresh_10k_new_per_read"] = manyNewPerRead;
    state.counters["matching_after_change_per_unchanged"] = matchPerUnchanged;
    if (openedPerRead >= 0) {
        state.counters["refresh_after_open_ms"] = Median(openedTimes) * 1000;
        state.counters["refresh_after_log_restart_ms"] = Median(restartedTimes) * 1000;
        state.counters["refresh_after_open_per_read"] = openedPerRead;
        state.counters["refresh_after_log_restart_per_read"] = restartedPerRead;
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (auto [engine, name] : {std::pair{db::Engine::SQLite, "SQLite"}, std::pair{db::Engine::MariaDB, "MariaDB"}})
        for (const bool marks : {true, false})
            benchmark::RegisterBenchmark(
                (std::string("BM_ExistingBooks/") + name + (marks ? "/marks" : "/suite")).c_str(),
                [engine = engine, marks](benchmark::State& st) { BM_ExistingBooks(st, engine, marks); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    return bench::RunBenchmarks(argc, argv);
}
