// Posting 1,000 generated review rows (MARAVEL_BENCH_POST_ROWS=10000 for the full run) into a SQLite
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
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

int Rows() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MARAVEL_BENCH_POST_ROWS", &ok);
    return ok && n > 0 ? n : 1000; // the default run stays under a minute
}
const int kRows = Rows();

QString ServerString() {
    return qEnvironmentVariable("MARAVEL_TEST_MARIADB");
}

// A fresh entity database in a temporary program folder, reached through its qmsql.ini: a
// SQLite file, or a database of its own on the MariaDB server (dropped again at the end).
// One program folder for the whole run: the program keeps its folder once it has looked it up.
QTemporaryDir& ProgramFolder() {
    static QTemporaryDir dir;
    return dir;
}

struct BenchDatabase {
    QTemporaryDir& dir = ProgramFolder();
    db::Engine engine;
    QString mariaName;
    explicit BenchDatabase(db::Engine e) : engine(e) {
        static int serial = 0;
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        QString connect;
        if (engine == db::Engine::SQLite) {
            const QString file = dir.filePath(QStringLiteral("bench%1.db").arg(++serial));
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

// Each engine's cases run in a process of their own (the MariaDB half in a second run of this
// program with MARAVEL_BENCH_ENGINE=MariaDB): the engine's module state is made for one
// database per run.
void RegisterCases(db::Engine engine, const char* name) {
    benchmark::RegisterBenchmark((std::string("BM_PostRows/") + name).c_str(),
                                 [engine](benchmark::State& st) { BM_PostRows(st, engine); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("BM_BareInsert/") + name).c_str(),
                                 [engine](benchmark::State& st) { BM_BareInsert(st, engine); })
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!mariaRun) {
        QProcess maria;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MARAVEL_BENCH_ENGINE", "MariaDB");
        maria.setProcessEnvironment(env);
        maria.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList args;
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        maria.start(QCoreApplication::applicationFilePath(), args);
        maria.waitForFinished(-1);
    }
    return 0;
}
