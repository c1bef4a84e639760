// Posting 2,000 generated review rows (MARAVEL_BENCH_POST_ROWS=10000 for the full run) into a SQLite
// database and, when MARAVEL_TEST_MARIADB names a server, into a MariaDB database, each row in
// its own database transaction, next to a bare insert of the same number of transaction rows
// in one transaction. All report rows per second.
#include "data/accounts/account_index.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "engine/post_checks.h"
#include "engine/post_driver.h"
#include "engine/posting_hooks.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "platform/db/connection.h"
#include "shell/globals.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

int Rows() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MARAVEL_BENCH_POST_ROWS", &ok);
    return ok && n > 0 ? n : 2000; // the default run stays under a minute
}
const int kRows = Rows();

QString ServerString() {
    return qEnvironmentVariable("MARAVEL_TEST_MARIADB");
}

// A fresh entity database in a temporary program folder, reached through its qmsql.ini: a
// SQLite file, or a database of its own on the MariaDB server (dropped again at the end).
struct BenchDatabase {
    QTemporaryDir dir;
    db::Engine engine;
    QString mariaName;
    explicit BenchDatabase(db::Engine e) : engine(e) {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        QString connect;
        if (engine == db::Engine::SQLite) {
            const QString file = dir.filePath("bench.db");
            QFile(file).open(QIODevice::WriteOnly);
            connect = "Data Source=" + file;
        } else {
            mariaName = QStringLiteral("maravel_bench_%1").arg(QCoreApplication::applicationPid());
            db::Connection server;
            server.Open(ServerString(), db::Engine::MariaDB);
            server.Execute("DROP DATABASE IF EXISTS " + mariaName);
            server.Execute("CREATE DATABASE " + mariaName);
            connect = ServerString() + ";Database=" + mariaName;
        }
        QFile ini(dir.filePath("qmsql.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(("[SQL]\r\nConnect=" + connect +
                   "\r\nDBType=" + (engine == db::Engine::SQLite ? "SQLITE" : "MYSQL") + "\r\n")
                      .toUtf8());
        ini.close();
        db::Connection c;
        c.Open(connect, engine);
        QFile schema(engine == db::Engine::SQLite ? QStringLiteral(MARAVEL_SOURCE_DIR "/schema/sqlite.sql")
                                                  : QStringLiteral(MARAVEL_SOURCE_DIR "/schema/mariadb.sql"));
        schema.open(QIODevice::ReadOnly);
        QString current;
        for (const QString& raw : QString::fromUtf8(schema.readAll()).split('\n')) {
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith("--")) continue;
            current += raw + '\n';
            if (line.endsWith(';')) {
                c.Execute(current.trimmed().chopped(1));
                current.clear();
            }
        }
        c.Execute("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (1, 'Bench')");
        c.Execute("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
                  "VALUES (1, 5, 'Broker Cash', 1000, 44)");
        c.Execute("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
                  "VALUES (1, 20, 'Dividends', 20100, 0)");
        c.Execute("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 2, 0)");
        c.Execute("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 5, 1)");
        c.Execute("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 20, 2)");
        c.Close();
        mv::CurEntityNo = 1;
        mv::CurYear = 2004;
        mv::CurMonthNo = 3;
    }
    ~BenchDatabase() {
        mv::ResetSQLConnection();
        mv::ResetSQLExec();
        if (!mariaName.isEmpty()) {
            db::Connection server;
            server.Open(ServerString(), db::Engine::MariaDB);
            server.Execute("DROP DATABASE IF EXISTS " + mariaName);
        }
    }
};

void FillRows() {
    mv::SetupTrnGrid();
    auto& g = mv::ReviewGrid();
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

void BM_PostRows(benchmark::State& state, db::Engine engine) {
    if (!EngineAtHand(state, engine)) return;
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<BenchDatabase>(engine);
        mv::ResetPostingHooks();
        mv::InitTrnEngine(5, 3);
        mv::LoadActIdx();
        FillRows();
        state.ResumeTiming();
        mv::PostTransactions(1, kRows);
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    state.counters["rows_per_second"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_BareInsert(benchmark::State& state, db::Engine engine) {
    if (!EngineAtHand(state, engine)) return;
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<BenchDatabase>(engine);
        mv::CheckConnection();
        state.ResumeTiming();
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
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    state.counters["rows_per_second"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_PostRows, SQLite, db::Engine::SQLite)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BareInsert, SQLite, db::Engine::SQLite)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PostRows, MariaDB, db::Engine::MariaDB)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BareInsert, MariaDB, db::Engine::MariaDB)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
