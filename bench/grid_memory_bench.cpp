// What the review and existing grids hold per row, and reading the existing transactions from
// the tables against a bare query of the same columns, in one run (the figures are ratios and
// bytes, which no machine changes).
//  - BM_ExistingGridMemory/rows:N: N existing transactions read into the existing grid from
//    records in memory; grid_bytes_per_row is what the grid holds afterwards per row.
//  - BM_ReviewGridMemory/rows:N: N review rows with their broker and review columns written;
//    grid_bytes_per_row as above.
//  - BM_ReadExistingFromTables/rows:N: the existing grid read from a SQLite entity of N
//    transactions of the journal, and in the same iteration a bare SELECT of the columns the
//    grid shows (joined) into a vector; ratio_to_bare_select is the first time over the second.
// MARAVEL_BENCH_DUMP=<folder> writes the grids the cases end with.
#include "bench_support.h"

#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "engine/core/engine_hooks.h"
#include "engine/record/existing_grid.h"
#include "engine/record/existing_trn_scan.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "bench_schema.h"
#include "platform/db/connection.h"
#include "shell/globals.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <malloc.h>

#include <random>

using namespace mv;

namespace {

// Bytes the allocator has handed out and not had back.
double BytesInUse() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

QString DateText(int dayOfYear) {
    return QDate(2024, 1, 1).addDays(dayOfYear % 366).toString(QStringLiteral("MM/dd/yyyy"));
}

// The same transactions as the matching benchmark: a third deposits, a third charges, a third
// checks, a few voided, a quarter with a memo line.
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

void EmptyGrids() {
    ResetTrnEngineHooks();
    ResetTrnEngine();
    for (vb::SpreadGrid* g : {&ReviewGrid(), &ExistingGrid()}) {
        g->SetMaxRows(0);
        g->Reset();
    }
    malloc_trim(0);
}

void LayOutGrids(int reviewRows, int existingRows) {
    auto& g = ReviewGrid();
    g.SetMaxRows(reviewRows);
    g.SetMaxCols(16);
    ExistingGrid().SetMaxRows(existingRows);
    SetupBrokerColumns();
    SetupTrnGrid();
}

void BM_ExistingGridMemory(benchmark::State& state) {
    const int rows = int(state.range(0));
    bench::NoBoxPrompter boxes;
    const auto records = MakeRecords(rows);
    SetExistingTrnScan([&records](long, const auto& each) {
        long read = 0;
        for (const auto& t : records)
            if (!each(t, ++read, long(records.size()))) return;
    });
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EmptyGrids();
        const double before = BytesInUse();
        LayOutGrids(10, 500);
        state.ResumeTiming();
        ReadExistingTrn(1);
        state.PauseTiming();
        held = BytesInUse() - before;
        state.ResumeTiming();
    }
    if (!boxes.Check(state)) return;
    const int read = ExistingGrid().DataRowCnt();
    state.counters["grid_bytes_per_row"] = held / double(read);
    state.counters["rows_per_second"] =
        benchmark::Counter(double(read) * double(state.iterations()), benchmark::Counter::kIsRate);
    bench::WriteDump(QStringLiteral("existing_memory_%1.txt").arg(rows),
                     [](QTextStream& out) { bench::DumpGrid(ExistingGrid(), out); });
    EmptyGrids();
}
// One reading each: the number of readings a busy machine allowed moved the bytes per row by a
// sixth between runs (the heap's reuse).
BENCHMARK(BM_ExistingGridMemory)
    ->ArgName("rows")
    ->Arg(100000)
    ->Arg(300000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A row as the review leaves it: the statement's broker columns, and the review columns the
// audit and the user fill (check boxes, ID, date, payee, status, amount, account, memo).
void FillReviewRow(int row, std::mt19937& rng) {
    auto& g = ReviewGrid();
    const auto set = [&](int col, const QString& text) { g.SetCellRaw(col, row, text); };
    const int kind = int(rng() % 3);
    const QString amount = QString::number(double(rng() % 500000) / 100.0, 'f', 2);
    const QString day = QString::number(20240101 + int(rng() % 28));
    set(ColRawAccount, QStringLiteral("12345"));
    set(ColRawCode, kind == 0 ? QStringLiteral("by") : kind == 1 ? QStringLiteral("dv") : QStringLiteral("wd"));
    set(ColRawDate, day);
    set(ColRawSecType, QStringLiteral("stock"));
    set(ColRawSymbol, QStringLiteral("T%1").arg(rng() % 50));
    set(ColRawCusip, QString::number(100000000 + rng() % 50));
    set(ColRawAmount, amount);
    set(ColRawName, QStringLiteral("SECURITY %1 & CO").arg(rng() % 50));
    set(ColRawQty, QStringLiteral("10"));
    set(ColRawBroker, QStringLiteral("example.com"));
    set(ColRawCommission, QStringLiteral("7.95"));
    set(ColRawTrade, day);
    set(ColRawComment, QStringLiteral("BOUGHT"));
    set(ColMatch, QStringLiteral("0"));
    set(ColPost, QStringLiteral("1"));
    set(ColID, kind == 0 ? QStringLiteral("Dep") : kind == 1 ? QStringLiteral("Chg") : QString::number(1000 + row));
    set(ColDate, day);
    const long payee = long(rng() % 400);
    set(ColPayee, QStringLiteral("Payee %1").arg(payee));
    set(ColPayNo, QString::number(payee));
    set(ColStatus, QStringLiteral("C"));
    set(kind == 0 ? ColDeposit : ColCharge, amount);
    const long account = 20 + long(rng() % 30);
    set(ColAccount, QStringLiteral("Account %1").arg(account));
    set(ColActNo, QString::number(account));
    if (row % 4 == 0) set(ColMemo, QStringLiteral("Memo %1").arg(row % 1000));
}

void BM_ReviewGridMemory(benchmark::State& state) {
    const int rows = int(state.range(0));
    bench::NoBoxPrompter boxes;
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EmptyGrids();
        const double before = BytesInUse();
        LayOutGrids(rows, 10);
        state.ResumeTiming();
        std::mt19937 rng(7);
        for (int row = 1; row <= rows; ++row)
            FillReviewRow(row, rng);
        state.PauseTiming();
        held = BytesInUse() - before;
        state.ResumeTiming();
    }
    if (!boxes.Check(state)) return;
    state.counters["grid_bytes_per_row"] = held / double(rows);
    state.counters["rows_per_second"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    EmptyGrids();
}
BENCHMARK(BM_ReviewGridMemory)->ArgName("rows")->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the tables

constexpr long kJournal = 5;

// A SQLite entity of `count` transactions of journal 5 in 2024, with the payees, accounts and
// distribution lines (a memo line before the account line for a quarter of them) they name.
// One program folder for the whole run: the program keeps its folder once it has looked it up.
QTemporaryDir& ProgramFolder() {
    static QTemporaryDir dir;
    return dir;
}

struct EntityFile {
    QTemporaryDir& dir = ProgramFolder();
    QString file;
    explicit EntityFile(int count) {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        file = dir.filePath(QStringLiteral("entity%1.db").arg(count));
        QFile(file).open(QIODevice::WriteOnly);
        const QString connect = "Data Source=" + file;
        QFile ini(dir.filePath("qmsql.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(("[SQL]\r\nConnect=" + connect + "\r\nDBType=SQLITE\r\n").toUtf8());
        ini.close();
        db::Connection c;
        c.Open(connect, db::Engine::SQLite);
        bench::CreateSchema(c, db::Engine::SQLite);
        const QString numbers =
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
        c.Execute(numbers.arg(400) +
                  "INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor) "
                  "SELECT 1, i - 1, 'Payee ' || (i - 1), CASE WHEN i % 5 = 0 THEN 'Rent' ELSE '' END, 1 FROM n");
        c.Execute(numbers.arg(50) +
                  "INSERT INTO Accounts (Entity_No, Account_No, Account_Name) "
                  "SELECT 1, i, 'Account ' || i FROM n");
        c.Execute(numbers.arg(count) +
                  "INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                  "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) "
                  "SELECT 1, i, 2024, CAST(strftime('%m', date('2024-01-01', '+' || (i * 7919 % 366) || "
                  "' days')) AS INTEGER), 5, CASE i % 3 WHEN 0 THEN -1 WHEN 1 THEN 0 ELSE 1000 + i END, "
                  "i * 31 % 400, date('2024-01-01', '+' || (i * 7919 % 366) || ' days'), "
                  "CASE WHEN i % 97 = 0 THEN 0 ELSE 2 END, (i * 104729 % 500000) / 100.0, "
                  "CASE WHEN i % 11 = 0 THEN 5 ELSE 20 + i % 30 END, CASE WHEN i % 4 = 0 THEN -1 ELSE 1 END, 0 "
                  "FROM n");
        // The memo line first where there is one, then the account line.
        c.Execute(numbers.arg(count) +
                  "INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, Memos, "
                  "Amount, Dis_Ptr) SELECT 1, -1, 2024, i, 1, 0, 'Memo ' || (i % 1000), 0, 2 FROM n "
                  "WHERE i % 4 = 0");
        c.Execute(numbers.arg(count) +
                  "INSERT INTO Distributions (Entity_No, Dis_No, Yr, Trans_No, Line_No, Account_No, Memos, "
                  "Amount, Dis_Ptr) SELECT 1, CASE WHEN i % 4 = 0 THEN 2 ELSE 1 END, 2024, i, "
                  "CASE WHEN i % 4 = 0 THEN 2 ELSE 1 END, 20 + i % 30, '', (i * 104729 % 500000) / 100.0, 0 "
                  "FROM n");
        c.Close();
        CurEntityNo = 1;
        CurYear = 2024;
    }
    ~EntityFile() {
        ResetSQLConnection();
        ResetSQLExec();
        QFile::remove(file);
    }
};

// What a bare query of the grid's columns gives, kept in memory.
struct BareRow {
    qint64 transNo, status, checkNo, payNo, accountNo, lineNo, lineAccountNo;
    QString date, payName, payFor, accountName, memo, lineAccountName;
    double amount, lineAmount;
};

size_t BareSelect(const QString& file, std::vector<BareRow>& rows) {
    rows.clear();
    size_t count = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral(
            "SELECT t.Trans_No, t.Status, t.Check_No, t.Trans_Date, t.Pay_No, p.Pay_Name, p.Pay_For, t.Amount, "
            "t.Account_No, a.Account_Name, d.Line_No, d.Account_No, d.Memos, d.Amount, da.Account_Name "
            "FROM Transactions t LEFT JOIN Payee p ON p.Entity_No = t.Entity_No AND p.Pay_No = t.Pay_No "
            "LEFT JOIN Accounts a ON a.Entity_No = t.Entity_No AND a.Account_No = t.Account_No "
            "LEFT JOIN Distributions d ON d.Entity_No = t.Entity_No AND d.Yr = t.Yr AND d.Trans_No = t.Trans_No "
            "LEFT JOIN Accounts da ON da.Entity_No = d.Entity_No AND da.Account_No = d.Account_No "
            "WHERE t.Entity_No = 1 AND t.Yr = 2024 AND t.Journal_No = 5 ORDER BY t.Mth, t.Trans_No, d.Line_No"));
        while (q.next()) {
            rows.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                            q.value(4).toLongLong(), q.value(8).toLongLong(), q.value(10).toLongLong(),
                            q.value(11).toLongLong(), q.value(3).toString(), q.value(5).toString(),
                            q.value(6).toString(), q.value(9).toString(), q.value(12).toString(),
                            q.value(14).toString(), q.value(7).toDouble(), q.value(13).toDouble()});
            ++count;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return count;
}

void BM_ReadExistingFromTables(benchmark::State& state) {
    const int count = int(state.range(0));
    bench::NoBoxPrompter boxes;
    EntityFile entity(count);
    SetExistingTrnScan(ExistingTrnTableScan);
    std::vector<BareRow> bare;
    double readSeconds = 0, bareSeconds = 0;
    size_t bareRows = 0;
    for (auto _ : state) {
        EmptyGrids();
        LayOutGrids(10, 500);
        QElapsedTimer t;
        t.start();
        ReadExistingTrn(kJournal);
        readSeconds += double(t.nsecsElapsed()) / 1e9;
        t.restart();
        bareRows = BareSelect(entity.file, bare);
        bareSeconds += double(t.nsecsElapsed()) / 1e9;
    }
    if (!boxes.Check(state)) return;
    const double n = double(state.iterations());
    state.counters["read_ms"] = readSeconds / n * 1000.0;
    state.counters["bare_select_ms"] = bareSeconds / n * 1000.0;
    state.counters["ratio_to_bare_select"] = readSeconds / bareSeconds;
    state.counters["rows"] = double(ExistingGrid().DataRowCnt());
    state.counters["bare_rows"] = double(bareRows);
    bench::WriteDump(QStringLiteral("existing_tables_%1.txt").arg(count),
                     [](QTextStream& out) { bench::DumpGrid(ExistingGrid(), out); });
    EmptyGrids();
    SetExistingTrnScan(ExistingTrnTableScan);
}
BENCHMARK(BM_ReadExistingFromTables)
    ->ArgName("rows")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
