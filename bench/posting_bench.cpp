// Posting 10,000 generated review rows (MARAVEL_BENCH_POST_ROWS sets another number) into a
// SQLite database and, when MARAVEL_TEST_MARIADB names a server, into a MariaDB database, next to
// a bare insert of the same number of transaction rows in one transaction, in the same run.
// Each reports rows per second and its peak memory; posting also reports its share of the bare
// insert's rate and its statements per row. BM_PostVsBareInsert runs both nine times,
// alternating, and gives the median of the rounds' shares (what bench/ratios.sh reports). A message box
// is an error. The MariaDB half runs in a child process that gets every flag of this one. MARAVEL_BENCH_DUMP=<folder> writes the books each posting left;
// MARAVEL_BENCH_HELD_BLOCK=1 sends a server's held writes the older way, as one compound block.
#include "bench_books.h"
#include "bench_support.h"

#include "data/accounts/account_index.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_driver.h"
#include "engine/core/posting_hooks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "platform/db/connection.h"
#include "shell/globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

int Rows() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MARAVEL_BENCH_POST_ROWS", &ok);
    return ok && n > 0 ? n : 10000;
}
const int kRows = Rows();

using bench::BenchDatabase;
using bench::ServerString;

void FillRows() {
    // A fresh grid each time: the rows of the last repetition are marked posted.
    auto& g = mv::ReviewGrid();
    g.Reset();
    g.SetMaxCols(16);
    mv::SetupBrokerColumns();
    mv::SetupTrnGrid();
    g.SetMaxRows(kRows);
    mv::ExistingGrid().SetMaxRows(0);
    for (int r = 1; r <= kRows; ++r) {
        mv::SetTrnCell(mv::ColRawCode, r, "dv");
        mv::SetTrnCell(mv::ColID, r, "Dep");
        mv::SetTrnCell(mv::ColDate, r, "03/15/2004");
        mv::SetTrnCell(mv::ColPayee, r, "Payer " + QString::number(r % 50));
        mv::SetTrnCell(mv::ColPayNo, r, "1");
        mv::SetTrnCell(mv::ColStatus, r, "C");
        mv::SetTrnCell(mv::ColDeposit, r, QString::number(1 + (r % 997) / 100.0, 'f', 2));
        mv::SetTrnCell(mv::ColAccount, r, "Dividends");
        mv::SetTrnCell(mv::ColActNo, r, "20");
        mv::SetTrnCell(mv::ColMemo, r, "Dividend " + QString::number(r));
        mv::CheckPostRow(r);
    }
}

// False (the case skipped) when the engine's database is not at hand.
bool EngineAtHand(benchmark::State& state, db::Engine engine) {
    if (engine == db::Engine::MariaDB && ServerString().isEmpty()) {
        state.SkipWithError("MARAVEL_TEST_MARIADB names no MariaDB server");
        return false;
    }
    return true;
}

// Every table of the database, rows sorted, for comparing two builds.
void DumpBooks(const QString& name) {
    bench::WriteDump(name, [](QTextStream& out) {
        const QSqlDatabase db = mv::SQLConn().Handle();
        for (const QString& table : [&] {
                 QStringList t = db.tables();
                 t.sort(Qt::CaseInsensitive);
                 return t;
             }()) {
            QSqlQuery q(db);
            q.exec("SELECT * FROM " + table);
            QStringList rows;
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i)
                    fields << q.record().fieldName(i) + '=' + q.value(i).toString();
                rows << fields.join('|');
            }
            rows.sort();
            out << "table " << table << ' ' << rows.size() << '\n';
            for (const QString& row : rows)
                out << row << '\n';
        }
    });
}

// MARAVEL_BENCH_HELD_BLOCK=1: a server's held writes go as one compound block with the values
// written in, as before they went bound (to compare the books and the speed of both).
void HeldWritesAsAsked() {
    if (qEnvironmentVariableIsSet("MARAVEL_BENCH_HELD_BLOCK")) mv::SQLConn().SetBulkHeldWrites(false);
}

// The bare insert's rate in this run, for the posting's share of it.
double& BareInsertRate() {
    static double rate = 0;
    return rate;
}

void BM_PostRows(benchmark::State& state, db::Engine engine) {
    if (!EngineAtHand(state, engine)) return;
    bench::NoBoxPrompter boxes;
    double seconds = 0;
    double statements = 0;
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<BenchDatabase>(engine);
        mv::ResetPostingHooks();
        mv::InitTrnEngine(5, 3);
        mv::LoadActIdx();
        FillRows();
        if (first) {
            bench::ResetPeakMemory();
            first = false;
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        mv::CheckConnection();
        HeldWritesAsAsked();
        const qint64 statementsBefore = mv::SQLConn().Statements();
        timer.start();
        mv::PostTransactions(1, kRows);
        seconds += double(timer.nsecsElapsed()) / 1e9;
        statements = double(mv::SQLConn().Statements() - statementsBefore);
        state.PauseTiming();
        DumpBooks(QStringLiteral("post_%1.txt").arg(engine == db::Engine::SQLite ? "sqlite" : "mariadb"));
        database.reset();
        state.ResumeTiming();
    }
    if (!boxes.Check(state)) return;
    bench::ReportRowsAndMemory(state, double(kRows), -1);
    // Google Benchmark keeps its own clock to itself: the same span is timed here for the share.
    const double rate = double(kRows) * double(state.iterations()) / std::max(1e-9, seconds);
    if (BareInsertRate() > 0) state.counters["share_of_bare_insert"] = rate / BareInsertRate();
    state.counters["statements_per_row"] = statements / double(kRows);
}

void BM_BareInsert(benchmark::State& state, db::Engine engine) {
    if (!EngineAtHand(state, engine)) return;
    bench::NoBoxPrompter boxes;
    double seconds = 0;
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<BenchDatabase>(engine);
        mv::CheckConnection();
        if (first) {
            bench::ResetPeakMemory();
            first = false;
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        auto& c = mv::SQLConn();
        c.BeginTrans();
        for (int r = 1; r <= kRows; ++r)
            c.Execute(
                QString(
                    "INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                    "Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2004, 3, 5, -2, 1, 2, "
                    "%2, 20, 0, 0)")
                    .arg(r)
                    .arg(1 + (r % 997) / 100.0, 0, 'f', 2));
        c.CommitTrans();
        seconds += double(timer.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    if (!boxes.Check(state)) return;
    bench::ReportRowsAndMemory(state, double(kRows), -1);
    BareInsertRate() = double(kRows) * double(state.iterations()) / std::max(1e-9, seconds);
}

// The bare insert and posting side by side: rounds of each, alternating, in this one process
// (each round on a fresh database); the share is the median over the rounds of the posting's
// rate over the bare insert's just before it, so a slower or busier machine moves both alike.
// On a server each side starts once the server is at rest: the last round's dropped database
// and written log are still being cleared for a second or more after it.
double InsertBare(db::Engine engine) {
    auto database = std::make_unique<BenchDatabase>(engine);
    mv::CheckConnection();
    bench::WaitForQuietServer();
    QElapsedTimer timer;
    timer.start();
    auto& c = mv::SQLConn();
    c.BeginTrans();
    for (int r = 1; r <= kRows; ++r)
        c.Execute(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                          "Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2004, 3, 5, -2, 1, 2, "
                          "%2, 20, 0, 0)")
                      .arg(r)
                      .arg(1 + (r % 997) / 100.0, 0, 'f', 2));
    c.CommitTrans();
    return double(timer.nsecsElapsed()) / 1e9;
}

double PostAll(db::Engine engine, double& statements) {
    auto database = std::make_unique<BenchDatabase>(engine);
    mv::ResetPostingHooks();
    mv::InitTrnEngine(5, 3);
    mv::LoadActIdx();
    FillRows();
    mv::CheckConnection();
    HeldWritesAsAsked();
    bench::WaitForQuietServer();
    const qint64 before = mv::SQLConn().Statements();
    QElapsedTimer timer;
    timer.start();
    mv::PostTransactions(1, kRows);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    statements = double(mv::SQLConn().Statements() - before) / double(kRows);
    return seconds;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_PostVsBareInsert(benchmark::State& state, db::Engine engine) {
    if (!EngineAtHand(state, engine)) return;
    bench::NoBoxPrompter boxes;
    constexpr int kRounds = 9;
    std::vector<double> bare, post;
    double statements = 0, share = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One round of each first, untimed: both start from a heap and caches warmed alike.
        InsertBare(engine);
        PostAll(engine, statements);
        // The share of each round's bare insert rate its posting reached, the median kept.
        share = bench::PairedRatio(
            kRounds,
            [&] {
                bare.push_back(InsertBare(engine));
                return bare.back();
            },
            [&] {
                post.push_back(PostAll(engine, statements));
                return post.back();
            });
        state.ResumeTiming();
    }
    if (!boxes.Check(state)) return;
    state.counters["bare_rows_per_second"] = double(kRows) / std::max(1e-9, Median(bare));
    state.counters["post_rows_per_second"] = double(kRows) / std::max(1e-9, Median(post));
    state.counters["share_of_bare_insert"] = share;
    state.counters["statements_per_row"] = statements;
}

// Each engine's cases run in a process of their own (the MariaDB half in a second run of this
// program with MARAVEL_BENCH_ENGINE=MariaDB): the engine's module state is made for one
// database per run.
void RegisterCases(db::Engine engine, const char* name) {
    // The bare insert first: posting reports its share of the rate just measured.
    benchmark::RegisterBenchmark((std::string("BM_BareInsert/") + name).c_str(),
                                 [engine](benchmark::State& st) { BM_BareInsert(st, engine); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("BM_PostRows/") + name).c_str(),
                                 [engine](benchmark::State& st) { BM_PostRows(st, engine); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("BM_PostVsBareInsert/") + name).c_str(),
                                 [engine](benchmark::State& st) { BM_PostVsBareInsert(st, engine); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool mariaRun = qEnvironmentVariable("MARAVEL_BENCH_ENGINE") == QLatin1String("MariaDB");
    if (mariaRun)
        RegisterCases(db::Engine::MariaDB, "MariaDB");
    else
        RegisterCases(db::Engine::SQLite, "SQLite");
    // Initialize takes the benchmark's own flags out of argv: the child gets them from a copy.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    int status = 0;
    // Without a server the MariaDB half has nothing to measure.
    if (!mariaRun && !ServerString().isEmpty()) {
        QProcess maria;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MARAVEL_BENCH_ENGINE", "MariaDB");
        maria.setProcessEnvironment(env);
        maria.setProcessChannelMode(QProcess::ForwardedChannels);
        maria.start(QCoreApplication::applicationFilePath(), args);
        if (!maria.waitForFinished(-1) || maria.exitStatus() != QProcess::NormalExit || maria.exitCode() != 0)
            status = 1;
    }
    return status;
}
