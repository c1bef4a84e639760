// The existing-transactions grid and matching at the sizes real books reach.
//  - BM_ReadExistingTrn/N/presized: reading N existing transactions of the journal into the
//    existing grid (filling, sorting, going to the last row), timed on its own; presized 1 reads
//    them again into a grid already sized by an earlier reading, as the program does after a
//    posting or a change of journal.
//  - BM_MatchTransactions/R/N: matching R downloaded rows against N existing ones spread over
//    one year, as a load makes it: the passes, then the look at the books by what each row left
//    unpaired is (only the matching is timed).
//  - BM_BareSelect/N: the baseline of the reading, the same columns read into memory from a
//    SQLite table by one SELECT.
//  - BM_ReadPerBareSelect/N: the reading against the bare SELECT, timed side by side
//    (read_per_bare_select).
//  - BM_MatchPerRead/R/N: the matching against the reading, timed side by side (match_per_read).
//  - BM_MatchLongWindowPerWeek/R/N: the widest match window against a week's, timed side by
//    side (long_per_week).
// They print rows per second and the case's peak memory; each case runs in a process of its own. MARAVEL_BENCH_DUMP=<folder> writes the
// grids each case ends with, to compare two builds on the same input.
#include "bench_support.h"

#include "engine/core/engine_hooks.h"
#include "engine/record/existing_grid.h"
#include "engine/record/rows_held_at_load.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"

#include <QApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <random>

using namespace mv;

namespace {

QString DateText(int dayOfYear) {
    return QDate(2024, 1, 1).addDays(dayOfYear % 366).toString(QStringLiteral("MM/dd/yyyy"));
}

// N transactions of one year with payees, accounts and memos: a third deposits, a third
// charges, a third checks, a few voided and a few with several distribution lines.
std::vector<ExistingTrnRecord> MakeRecords(int count) {
    std::mt19937 rng(42);
    std::vector<ExistingTrnRecord> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto& t = records[size_t(i)];
        t.transNo = i + 1;
        t.status = i % 97 == 0 ? 0 : 2;
        const int kind = int(rng() % 3);
        t.checkNo = kind == 0 ? -1 : kind == 1 ? 0 : 1000 + i;
        t.dateText = DateText(int(rng() % 366));
        t.amount = double(rng() % 500000) / 100.0;
        t.payeeNo = long(rng() % 400);
        t.payeeName = QStringLiteral("Payee %1").arg(t.payeeNo);
        t.accountNo = i % 11 == 0 ? 5 : 20 + long(rng() % 30);
        t.accountName = QStringLiteral("Account %1").arg(t.accountNo);
        if (i % 4 == 0) {
            ExistingTrnLine memo;
            memo.isMemo = true;
            memo.memoText = QStringLiteral("Memo %1").arg(i % 1000);
            t.lines.push_back(memo);
        }
        ExistingTrnLine line;
        line.accountNo = t.accountNo;
        line.accountName = t.accountName;
        line.amount = t.amount;
        t.lines.push_back(line);
    }
    return records;
}

void UseRecords(const std::vector<ExistingTrnRecord>& records) {
    SetExistingTrnScan([&records](long, const auto& each) {
        long read = 0;
        for (const auto& t : records)
            if (!each(t, ++read, long(records.size()))) return;
    });
}

void SetupGrids(int reviewRows) {
    ResetTrnEngineHooks();
    ResetTrnEngine();
    auto& g = ReviewGrid();
    g.Reset();
    g.SetMaxRows(reviewRows + 10);
    g.SetMaxCols(16);
    ExistingGrid().Reset();
    SetupBrokerColumns();
    SetupTrnGrid();
}

void BM_ReadExistingTrn(benchmark::State& state) {
    const int existingRows = int(state.range(0));
    const bool presized = state.range(1) != 0;
    bench::NoBoxPrompter boxes;
    const auto records = MakeRecords(existingRows);
    SetupGrids(10);
    UseRecords(records);
    const double start = bench::CurrentMemoryMiB();
    bench::ResetPeakMemory();
    for (auto _ : state) {
        // The grid as the program sizes it before the first reading: a few rows, grown as
        // the records come.
        state.PauseTiming();
        ExistingGrid().Reset();
        ExistingGrid().SetMaxRows(presized ? existingRows + 500 : 500);
        SetupTrnGrid();
        state.ResumeTiming();
        ReadExistingTrn(1);
    }
    if (!boxes.Check(state)) return;
    bench::ReportRowsAndMemory(state, double(ExistingGrid().DataRowCnt()), start);
    bench::WriteDump(QStringLiteral("existing_%1_%2.txt").arg(existingRows).arg(presized ? "presized" : "fresh"),
                     [](QTextStream& out) { bench::DumpGrid(ExistingGrid(), out); });
}
BENCHMARK(BM_ReadExistingTrn)
    ->ArgNames({"rows", "presized"})
    ->ArgsProduct({{10000, 30000, 100000, 300000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The baseline of the existing grid's reading: the same N transactions with the columns the
// grid shows, read from a SQLite table into records in memory by one bare SELECT.
class BareTable {
public:
    explicit BareTable(const std::vector<ExistingTrnRecord>& records) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("bare.db")));
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE Existing (Trans_No INTEGER, Status INTEGER, Check_No INTEGER, "
                              "Trans_Date TEXT, Pay_No INTEGER, Payee TEXT, Amount REAL, Account_No INTEGER, "
                              "Account TEXT, Memo TEXT)"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO Existing VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const auto& t : records) {
            q.addBindValue(qint64(t.transNo));
            q.addBindValue(t.status);
            q.addBindValue(qint64(t.checkNo));
            q.addBindValue(t.dateText);
            q.addBindValue(qint64(t.payeeNo));
            q.addBindValue(t.payeeName);
            q.addBindValue(t.amount);
            q.addBindValue(qint64(t.accountNo));
            q.addBindValue(t.accountName);
            q.addBindValue(t.lines.size() > 1 ? t.lines.front().memoText : QString());
            q.exec();
        }
        db.commit();
    }
    ~BareTable() {
        QSqlDatabase::database(QStringLiteral("bare"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    }
    BareTable(const BareTable&) = delete;
    BareTable& operator=(const BareTable&) = delete;

    // Every row read into records; how many.
    size_t Select() const {
        std::vector<ExistingTrnRecord> into;
        QSqlQuery s(QSqlDatabase::database(QStringLiteral("bare"), false));
        s.setForwardOnly(true);
        s.exec(QStringLiteral("SELECT Trans_No, Status, Check_No, Trans_Date, Pay_No, Payee, Amount, "
                              "Account_No, Account, Memo FROM Existing ORDER BY rowid"));
        while (s.next()) {
            ExistingTrnRecord& t = into.emplace_back();
            t.transNo = long(s.value(0).toLongLong());
            t.status = s.value(1).toInt();
            t.checkNo = long(s.value(2).toLongLong());
            t.dateText = s.value(3).toString();
            t.payeeNo = long(s.value(4).toLongLong());
            t.payeeName = s.value(5).toString();
            t.amount = s.value(6).toDouble();
            t.accountNo = long(s.value(7).toLongLong());
            t.accountName = s.value(8).toString();
            const QString memo = s.value(9).toString();
            if (!memo.isEmpty()) t.lines.push_back(ExistingTrnLine{true, memo, 0, QString(), 0});
        }
        return into.size();
    }

private:
    QTemporaryDir m_dir;
};

void BM_BareSelect(benchmark::State& state) {
    const int rows = int(state.range(0));
    const auto records = MakeRecords(rows);
    const BareTable table(records);
    size_t read = 0;
    for (auto _ : state)
        read = table.Select();
    if (read != records.size()) state.SkipWithError("not every row was read");
    state.counters["rows_per_second"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareSelect)->ArgName("rows")->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reading of N (into a grid sized as the program sizes it first) beside the bare SELECT of
// the same N: pairs timed one after the other, the median of their ratios kept
// (read_per_bare_select). Timed in processes of their own, the ratio moved by a factor of three
// between runs on a busy machine.
void BM_ReadPerBareSelect(benchmark::State& state) {
    const int rows = int(state.range(0));
    bench::NoBoxPrompter boxes;
    const auto records = MakeRecords(rows);
    const BareTable table(records);
    SetupGrids(10);
    UseRecords(records);
    const auto read = [] {
        ExistingGrid().Reset();
        ExistingGrid().SetMaxRows(500);
        SetupTrnGrid();
        return bench::Seconds([] { ReadExistingTrn(1); });
    };
    size_t selected = table.Select();
    (void)read();
    std::vector<double> reads, selects;
    double ratio = 0;
    for (auto _ : state) {
        ratio = bench::PairedRatio(
            15,
            [&] {
                reads.push_back(read());
                return reads.back();
            },
            [&] {
                selects.push_back(bench::Seconds([&] { selected = table.Select(); }));
                return selects.back();
            });
    }
    if (!boxes.Check(state)) return;
    if (selected != records.size() || ExistingGrid().DataRowCnt() < rows * 9 / 10)
        state.SkipWithError("not every row was read");
    state.counters["read_per_bare_select"] = ratio;
    state.counters["read_ms"] = bench::Median(reads) * 1000;
    state.counters["bare_select_ms"] = bench::Median(selects) * 1000;
}
BENCHMARK(BM_ReadPerBareSelect)
    ->ArgName("rows")
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Half the review rows duplicate an existing transaction a few days apart, the others are new.
void FillReviewRows(int reviewRows, const std::vector<ExistingTrnRecord>& records) {
    std::mt19937 rng(7);
    for (int row = 1; row <= reviewRows; ++row) {
        if (row % 2 == 0) {
            const auto& t = records[size_t(rng() % records.size())];
            const QString id = t.checkNo < 0 ? "Dep" : t.checkNo == 0 ? "Chg" : QString::number(t.checkNo);
            SetTrnCell(ColID, row, id);
            SetTrnCell(ColDate, row,
                       QDate::fromString(t.dateText, "MM/dd/yyyy").addDays(2).toString("MM/dd/yyyy"));
            SetTrnCell(id == "Dep" ? ColDeposit : ColCharge, row, QString::number(t.amount, 'f', 2));
            if (row % 8 == 0) SetTrnCell(ColMemo, row, QStringLiteral("Memo %1 paid").arg(t.transNo % 1000));
        } else {
            SetTrnCell(ColID, row, row % 3 ? "Chg" : "Dep");
            SetTrnCell(ColDate, row, DateText(int(rng() % 366)));
            SetTrnCell(row % 3 ? ColCharge : ColDeposit, row,
                       QString::number(double(rng() % 500000) / 100.0, 'f', 2));
        }
        SetTrnCell(ColStatus, row, row % 5 ? "C" : "O");
        // The statement's own columns, as a bank statement's reader writes them: the rows'
        // identities (a matching reads them every run) are made of these.
        const QString id = GetTrnCell(ColID, row);
        SetTrnCell(ColRawAccount, row, QStringLiteral("12345"));
        SetTrnCell(ColRawCode, row, id == "Dep" ? QStringLiteral("CREDIT") : id == "Chg" ? QStringLiteral("DEBIT") : QStringLiteral("CHECK"));
        SetTrnCell(ColRawDate, row, GetTrnCell(ColDate, row));
        SetTrnCell(ColRawAmount, row, GetTrnCell(id == "Dep" ? ColDeposit : ColCharge, row));
        SetTrnCell(ColRawName, row, QStringLiteral("Payee %1").arg(row % 300));
        SetTrnCell(ColRawMarker, row, QStringLiteral("FIT%1").arg(row));
        SetTrnCell(ColRawBroker, row, QStringLiteral("example.com"));
    }
    // As a loaded statement is matched: its audit has given each row its place among like ones.
    StampStatementTrnPlaces();
}

// A matching as a load makes it: the statement's rows just written (their data set anew), so that
// nothing a matching keeps of them from the last one stands.
void MatchAtLoad() {
    ReviewGrid().SetRowData(1, ReviewGrid().RowData(1));
    MatchTransactions(0);
    JudgeRowsHeldAtLoad();
}

void MatchRun(benchmark::State& state, int matchDays) {
    const int reviewRows = int(state.range(0));
    const int existingRows = int(state.range(1));
    bench::NoBoxPrompter boxes;
    const auto records = MakeRecords(existingRows);
    SetupGrids(reviewRows);
    if (matchDays > 0) TrnEngineHooks().optionNumber = [matchDays](const QString&) { return matchDays; };
    UseRecords(records);
    ReadExistingTrn(1);
    FillReviewRows(reviewRows, records);
    const double start = bench::CurrentMemoryMiB();
    bench::ResetPeakMemory();
    for (auto _ : state)
        MatchAtLoad();
    if (!boxes.Check(state)) return;
    bench::ReportRowsAndMemory(state, double(reviewRows), start);
    state.counters["matched"] = double(GetLastMatchNo());
    bench::WriteDump(QStringLiteral("match_%1_%2.txt").arg(reviewRows).arg(existingRows), [](QTextStream& out) {
        out << "review\n";
        bench::DumpGrid(ReviewGrid(), out);
        out << "existing\n";
        bench::DumpGrid(ExistingGrid(), out);
    });
}
void BM_MatchTransactions(benchmark::State& state) {
    MatchRun(state, 0);
}
BENCHMARK(BM_MatchTransactions)
    ->Args({1000, 10000})
    ->Args({10000, 10000})
    ->Args({10000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Matching R rows against N beside reading the N into the existing grid, the ratio the speed
// goal names: pairs of one reading (into a grid sized as the program sizes it first) and one
// matching, timed one after the other in this process, and the median of their ratios kept
// (match_per_read). Timed in processes of their own, two short times moved apart with the load.
void BM_MatchPerRead(benchmark::State& state) {
    const int reviewRows = int(state.range(0));
    const int existingRows = int(state.range(1));
    bench::NoBoxPrompter boxes;
    const auto records = MakeRecords(existingRows);
    SetupGrids(reviewRows);
    UseRecords(records);
    ReadExistingTrn(1);
    FillReviewRows(reviewRows, records);
    MatchTransactions(0);
    std::vector<double> reads, matches;
    double ratio = 0;
    for (auto _ : state) {
        ratio = bench::PairedRatio(
            31,
            [&] {
                matches.push_back(bench::Seconds(MatchAtLoad));
                return matches.back();
            },
            [&] {
                ExistingGrid().Reset();
                ExistingGrid().SetMaxRows(500);
                SetupTrnGrid();
                reads.push_back(bench::Seconds([] { ReadExistingTrn(1); }));
                return reads.back();
            });
    }
    if (!boxes.Check(state)) return;
    state.counters["match_per_read"] = ratio;
    state.counters["read_ms"] = bench::Median(reads) * 1000;
    state.counters["match_ms"] = bench::Median(matches) * 1000;
    state.counters["matched"] = double(GetLastMatchNo());
}
BENCHMARK(BM_MatchPerRead)
    ->Args({10000, 100000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The widest window an options file can hold (32,767 days either side): the deposits' pass
// looks only at the days that hold deposits, so it costs about what a week's window does.
void BM_MatchTransactionsLongWindow(benchmark::State& state) {
    MatchRun(state, 32767);
}
BENCHMARK(BM_MatchTransactionsLongWindow)->Args({10000, 100000})->Unit(benchmark::kMillisecond)->UseRealTime();

// The widest window beside the week's, on the same grids: pairs of one matching with each,
// timed one after the other, and the median of their ratios kept (long_per_week). Timed in
// processes of their own, the two moved apart by a fifth between runs on a busy machine.
void BM_MatchLongWindowPerWeek(benchmark::State& state) {
    const int reviewRows = int(state.range(0));
    const int existingRows = int(state.range(1));
    bench::NoBoxPrompter boxes;
    const auto records = MakeRecords(existingRows);
    SetupGrids(reviewRows);
    UseRecords(records);
    ReadExistingTrn(1);
    FillReviewRows(reviewRows, records);
    const auto matchWithin = [](int days) {
        if (days > 0)
            TrnEngineHooks().optionNumber = [days](const QString&) { return days; };
        else
            TrnEngineHooks().optionNumber = nullptr;
        return bench::Seconds([] { MatchTransactions(0); });
    };
    (void)matchWithin(0);
    (void)matchWithin(32767);
    std::vector<double> weeks, longs;
    double ratio = 0;
    for (auto _ : state) {
        ratio = bench::PairedRatio(
            31,
            [&] {
                longs.push_back(matchWithin(32767));
                return longs.back();
            },
            [&] {
                weeks.push_back(matchWithin(0));
                return weeks.back();
            });
    }
    if (!boxes.Check(state)) return;
    state.counters["long_per_week"] = ratio;
    state.counters["week_ms"] = bench::Median(weeks) * 1000;
    state.counters["long_ms"] = bench::Median(longs) * 1000;
}
BENCHMARK(BM_MatchLongWindowPerWeek)
    ->Args({10000, 100000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
