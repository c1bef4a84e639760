// Payee selection over a large payee list (50,000 payees, MARAVEL_BENCH_PAYEES for another
// size) in a SQLite entity database: the name search with the list table current and with a
// rebuild pending, the exact look-up that adding and renaming use, stepping to the next
// payee, and building the Select list. Each reports searches (or rows) per second; a search
// well under a millisecond keeps typing in the payee box interactive.
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "payees/payee_record.h"
#include "payees/payee_selection.h"
#include "bench_schema.h"
#include "platform/db/connection.h"
#include "shell/globals.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times calls into the mv payee functions against one temporary SQLite database that all cases
// share. The first case to call Db() creates the folder, schema, rows and index, and later calls
// return the same object. Cases also share the process-wide SysSettings and the stale mark on the
// payee list, so what one leaves behind is seen by the next. Registration order therefore matters:
// the growth case enlarges the database for good and has to come last, after the cases that count
// on kPayees rows.
int Payees() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MARAVEL_BENCH_PAYEES", &ok);
    return ok && n > 0 ? n : 50000;
}
// Initialized before main and, being earlier in the same source file, before the BENCHMARK
// registrations below, which pass it to Arg().
const int kPayees = Payees();

// Must give the same text as the SQL that fills Payee: 42 becomes "P000042 Company" here, and
// there substr('00000042', -6, 6) also yields 000042. The two agree for numbers up to 999,999.
QString NameOf(int i) {
    // Spread over the alphabet the way real names are, in index order by number.
    return QStringLiteral("P%1 Company").arg(i, 6, 10, QLatin1Char('0'));
}

// Owns the temporary folder, so the database file lasts as long as the static object in Db().
struct BenchDatabase {
    QTemporaryDir dir;
    BenchDatabase() {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        const QString file = dir.filePath(QStringLiteral("payees.db"));
        QFile(file).open(QIODevice::WriteOnly);
        const QString connect = "Data Source=" + file;
        QFile ini(dir.filePath("qmsql.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(("[SQL]\r\nConnect=" + connect + "\r\nDBType=SQLITE\r\n").toUtf8());
        ini.close();
        db::Connection c;
        c.Open(connect, db::Engine::SQLite);
        bench::CreateSchema(c, db::Engine::SQLite);
        // The recursive query yields 1 to kPayees, so one statement inserts the whole list in a
        // single implicit transaction instead of one commit per payee. PayeePayor cycles through 1
        // to 3 and Set_No through 0 to 6.
        c.Execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, PayeePayor, Set_No) "
                           "SELECT 1, i, 'P' || substr('000000' || i, -6, 6) || ' Company', 1 + i % 3, i % 7 "
                           "FROM n")
                .arg(kPayees));
        c.Execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) SELECT 1, i, i FROM n")
                .arg(kPayees));
        // Index_No 0 is not a list position: its Pay_No holds the highest payee number, which
        // GrowPayees has to update when it adds rows.
        c.Execute(QStringLiteral("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, %1, 0)")
                      .arg(kPayees));
        c.Close();
        // Matches the Entity_No of 1 in the rows inserted above.
        mv::CurEntityNo = 1;
        mv::CurYear = 2024;
        mv::SysSettings[97] = 1;
        mv::LoadPayIdx();
    }
};

BenchDatabase& Db() {
    static BenchDatabase db;
    return db;
}

void BM_FindPayeebyName(benchmark::State& state) {
    Db();
    mv::SysSettings[68] = 0;
    qint32 position = 0;
    mv::FindPayeebyName(NameOf(1), position, 0); // the list table is built once
    int i = 0;
    for (auto _ : state) {
        // Jumps around the list without a random generator, and the result stays within 1 to
        // kPayees. With 50,000 payees it goes 0, 14, 10880: 14 * 7919 + 13 is 110879, the
        // remainder is 10879, plus 1. At 200,000, the largest default size, the product peaks near
        // 1.58 billion and still fits a 32-bit int.
        i = (i * 7919 + 13) % kPayees + 1;
        qint32 in = 0;
        // Nine characters keep all six digits, as in "P000014 C", so the shortened text still fits
        // just one payee.
        benchmark::DoNotOptimize(mv::FindPayeebyName(NameOf(i).left(9), in, 1));
    }
    state.counters["searches_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FindPayeebyNameRebuildPending(benchmark::State& state) {
    Db();
    int i = 0;
    for (auto _ : state) {
        // Inside the timed loop on purpose: marked once before it, only the first search would
        // meet a stale list.
        mv::MarkPayeeListStale(); // a rename or deletion happened: the table is read again
        i = (i * 7919 + 13) % kPayees + 1;
        qint32 in = 0;
        benchmark::DoNotOptimize(mv::FindPayeebyName(NameOf(i), in, 0));
    }
    mv::SysSettings[68] = 0;
    state.counters["searches_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FindPayeeExact(benchmark::State& state) {
    Db();
    mv::SysSettings[68] = 0;
    int i = 0;
    for (auto _ : state) {
        i = (i * 7919 + 13) % kPayees + 1;
        // The added "x" makes a name that no payee has, so each look-up measured is a miss, as
        // when a new name is checked before adding.
        benchmark::DoNotOptimize(mv::FindPayeeExact(NameOf(i) + QStringLiteral("x"), QString()));
    }
    state.counters["lookups_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The exact look-up as the list doubles: payees are added to the bench entity up to each
// size (so this case runs after the others); the time per look-up grows with the logarithm.
void GrowPayees(int size) {
    // Remembers the size reached, because the benchmark library may call a case several times
    // while choosing its iteration count; a repeat with the same size returns at once. The list
    // never shrinks, so sizes must be run in ascending order.
    static int current = kPayees;
    if (size <= current) return;
    db::Connection c;
    c.Open("Data Source=" + Db().dir.filePath(QStringLiteral("payees.db")), db::Engine::SQLite);
    c.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                             "INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, PayeePayor, Set_No) "
                             "SELECT 1, i, 'P' || substr('000000' || i, -6, 6) || ' Company', 1 + i % 3, i % 7 "
                             "FROM n")
                  .arg(current + 1)
                  .arg(size));
    c.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                             "INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) SELECT 1, i, i FROM n")
                  .arg(current + 1)
                  .arg(size));
    // Keeps the index 0 row equal to the new highest payee number before LoadPayIdx runs.
    c.Execute(QStringLiteral("UPDATE PayeeIdx SET Pay_No = %1 WHERE Entity_No = 1 AND Index_No = 0").arg(size));
    c.Close();
    current = size;
    mv::LoadPayIdx();
    // The list table is read again once, with the new payees.
    mv::MarkPayeeListStale();
    mv::SysSettings[68] = 1;
    // The result is dropped: this look-up is made here so that the reread falls outside the
    // caller's timed loop.
    mv::FindPayeeExact(NameOf(1), QString());
    mv::SysSettings[68] = 0;
}

void BM_FindPayeeExactGrowth(benchmark::State& state) {
    Db();
    const int size = int(state.range(0));
    GrowPayees(size);
    mv::SysSettings[68] = 0;
    int i = 0;
    for (auto _ : state) {
        // Uses size rather than kPayees so that the picks reach the added payees too.
        i = (i * 7919 + 13) % size + 1;
        benchmark::DoNotOptimize(mv::FindPayeeExact(NameOf(i) + QStringLiteral("x"), QString()));
    }
    state.counters["lookups_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_StepPayee(benchmark::State& state) {
    Db();
    mv::SysSettings[47] = 0;
    qint32 position = 1;
    for (auto _ : state) {
        // Set to 1 again for every call, while position is declared outside the loop and carries
        // over from step to step.
        qint32 step = 1;
        mv::StepPayee(step, 1, position, 2);
    }
    state.counters["steps_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SelectListFullBuild(benchmark::State& state) {
    Db();
    // The runner only reads the row count and returns 0, so it adds almost nothing to the time and
    // waits for no user.
    mv::SetPayListRunner([](const mv::PayListRequest& r) {
        benchmark::DoNotOptimize(r.rows.size());
        return 0;
    });
    for (auto _ : state) {
        mv::MarkPayeeListStale();
        qint32 position = 1;
        mv::SelectPayeeList(position, 0, QString(), QString());
    }
    // Counts kPayees rows per pass, not the rows the runner received, so the figure holds only
    // while the list has its starting size.
    state.counters["rows_per_second"] =
        benchmark::Counter(double(kPayees) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SelectListReused(benchmark::State& state) {
    Db();
    mv::SetPayListRunner([](const mv::PayListRequest& r) {
        benchmark::DoNotOptimize(r.rows.size());
        return 0;
    });
    qint32 position = 1;
    mv::SysSettings[68] = 1;
    // An untimed first call, so that the loop measures lists requested after one has already been
    // made; nothing in the loop marks the list stale.
    mv::SelectPayeeList(position, 0, QString(), QString());
    int i = 0;
    for (auto _ : state) {
        i = (i * 7919 + 13) % kPayees + 1;
        position = 0;
        mv::SelectPayeeList(position, 0, NameOf(i), QString());
    }
    state.counters["lists_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FindPayeebyName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPayeebyNameRebuildPending)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FindPayeeExact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepPayee)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectListFullBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SelectListReused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPayeeExactGrowth)
    ->ArgName("payees")
    ->Arg(kPayees)
    ->Arg(kPayees * 2)
    ->Arg(kPayees * 4)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Done before returning, while the QApplication still exists and before the static
    // BenchDatabase removes its folder at exit.
    mv::ResetSQLConnection();
    mv::ResetSQLExec();
    return 0;
}
