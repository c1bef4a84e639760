// Finding accounts and filling the Select Account list over 20,000 accounts
// (MARAVEL_BENCH_ACCOUNTS for another size) in a SQLite entity: building the account list
// table from the Accounts table, name searches in the account index, the qualifier filter
// over every name, and filling the window's grid. Each reports items per second.
#include "accounts/select/act_find.h"
#include "accounts/select/act_list.h"
#include "accounts/select/act_list_table.h"
#include "accounts/select/frmActList.h"
#include "data/accounts/account_index.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/transactions/record_wrappers.h"
#include "bench_schema.h"
#include "platform/db/connection.h"
#include "qualifiers/acct_qualifier.h"
#include "shell/globals.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

// An unset, unreadable, zero or negative value falls back to 20,000.
int Accounts() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MARAVEL_BENCH_ACCOUNTS", &ok);
    return ok && n > 0 ? n : 20000;
}
// Read during static initialization, before main runs, so the variable has to be in the
// environment when the program starts.
const int kAccounts = Accounts();

// Builds a name from the account number alone: 7 gives "STOCK 000007/IRA". The number keeps every
// name distinct, and no name holds a quote or a percent sign, so it can go straight into the SQL
// text below.
QString NameOf(int i) {
    static const char* const words[] = {"BROKERAGE", "CHECKING", "DIVIDENDS", "FUND",  "INCOME",
                                        "LOT",       "SAVINGS",  "STOCK",     "TAXES", "UTILITIES"};
    return QStringLiteral("%1 %2/%3")
        .arg(QString::fromLatin1(words[i % 10]))
        .arg(i, 6, 10, QLatin1Char('0'))
        .arg(i % 3 == 0 ? "JOINT" : (i % 3 == 1 ? "IRA" : "SOLE"));
}

// One entity with kAccounts accounts and their index, reached through qmsql.ini.
struct BenchEntity {
    QTemporaryDir dir;
    BenchEntity() {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        const QString file = dir.filePath(QStringLiteral("bench.db"));
        // Leaves an empty file behind, closed as the temporary QFile goes away; SQLite takes a
        // file of no length as an empty database.
        QFile(file).open(QIODevice::WriteOnly);
        const QString connect = "Data Source=" + file;
        QFile ini(dir.filePath("qmsql.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(("[SQL]\r\nConnect=" + connect + "\r\nDBType=SQLITE\r\n").toUtf8());
        // Closing writes the buffered text out, so the settings are complete on disk before
        // LoadActIdx below goes to the books.
        ini.close();
        db::Connection c;
        c.Open(connect, db::Engine::SQLite);
        bench::CreateSchema(c, db::Engine::SQLite);
        // One transaction around all inserts; otherwise SQLite would commit each row by itself and
        // the setup would take far longer.
        c.BeginTrans();
        std::vector<std::pair<QString, int>> byName;
        for (int i = 1; i <= kAccounts; ++i) {
            // Every fifth account gets 20100, the others spread over 1000 to 1899: account 7 gets
            // 1007, account 10 gets 20100.
            const int code = i % 5 == 0 ? 20100 : 1000 + i % 900;
            c.Execute(
                QStringLiteral("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, "
                               "Format_Type, Account_Desc, Qty, Tax_Basis, Date_Acquired) VALUES "
                               "(1, %1, '%2', %3, 7, 'SYM%4', %5, %6, '2001-03-01')")
                    .arg(i)
                    .arg(NameOf(i))
                    .arg(code)
                    .arg(i % 400)
                    .arg(i % 17 * 10)
                    .arg(i * 3.25));
            // The name is paired with its account number, so sorting by name carries the number
            // along.
            byName.emplace_back(NameOf(i).toUpper(), i);
        }
        std::sort(byName.begin(), byName.end());
        // The row with Index_No 0 holds the number of accounts in Account_No, not an account.
        c.Execute(QStringLiteral("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, 0)")
                      .arg(kAccounts));
        // Positions start at 1 because 0 is taken by the count. At the default size "BROKERAGE
        // 000010/IRA" sorts first, so account 10 gets Index_No 1.
        for (size_t p = 0; p < byName.size(); ++p)
            c.Execute(
                QStringLiteral("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, %1, %2)")
                    .arg(byName[p].second)
                    .arg(p + 1));
        c.CommitTrans();
        c.Close();
        // The current entity must match the Entity_No 1 of the rows above, and is set before the
        // index is loaded.
        mv::CurEntityNo = 1;
        mv::CurYear = 2004;
        mv::CurMonthNo = 3;
        mv::LoadActIdx();
    }
    // The body runs before the member dir is destroyed, so the program's connections are reset
    // while the database file still exists.
    ~BenchEntity() {
        mv::ResetSQLConnection();
        mv::ResetSQLExec();
    }
};

// Built on the first call and shared by all cases. Each case calls it ahead of its timed loop, so
// the inserts are never part of a measurement.
BenchEntity& Entity() {
    static BenchEntity entity;
    return entity;
}

void BM_BuildActListTable(benchmark::State& state) {
    Entity();
    for (auto _ : state) {
        // Dropping the list in each iteration gives EnsureActList a table to build every time;
        // without it only the first pass would do the work.
        mv::InvalidateActList();
        mv::EnsureActList();
    }
    state.counters["accounts_per_second"] =
        benchmark::Counter(double(kAccounts) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FindActbyName(benchmark::State& state) {
    Entity();
    mv::EnsureActList();
    // The fixed seed makes each run of the case search for the same sequence of names.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(1, kAccounts);
    int finds = 0;
    for (auto _ : state) {
        // The typed head of a name and its qualifier part, as a user types it.
        const QString name = NameOf(pick(random));
        // For "STOCK 000007/IRA" the space is at 5, so the first 12 characters, "STOCK 000007",
        // are kept and the text becomes "STOCK 000007/IR".
        const QString typed =
            name.left(name.indexOf(' ') + 7) + QStringLiteral("/") + name.section('/', 1).left(2);
        qint32 result = 0;
        benchmark::DoNotOptimize(mv::FindActbyName(typed, result));
        ++finds;
    }
    state.counters["finds_per_second"] = benchmark::Counter(double(finds), benchmark::Counter::kIsRate);
}

void BM_QualifierOverAllNames(benchmark::State& state) {
    Entity();
    mv::EnsureActList();
    for (auto _ : state) {
        int passed = 0;
        // Accounts were numbered from 1 without gaps, so the loop counter serves directly as the
        // row in ActListTable.
        for (qint32 a = 1; a <= kAccounts; ++a) {
            // Starts at 1 again for each name, so the outcome for one name cannot carry over to
            // the next.
            short flag = 1;
            mv::NamePassesQualifier(mv::ActListTable[size_t(a)][0], QStringLiteral("JOINT+/[I]RA"), 0, flag);
            passed += flag;
        }
        benchmark::DoNotOptimize(passed);
    }
    state.counters["accounts_per_second"] =
        benchmark::Counter(double(kAccounts) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FillSelectAccountList(benchmark::State& state) {
    Entity();
    mv::EnsureActList();
    // Takes kAccounts + 1 entries: the count in slot 0 and then one entry for each account.
    std::vector<qint32> list(mv::ActIdxList.begin(), mv::ActIdxList.begin() + kAccounts + 1);
    for (auto _ : state) {
        mv::SetActBoxCaption(QStringLiteral("Select Investment"));
        // A new window per iteration, so its construction and destruction are timed along with the
        // fill.
        mv::frmActList window;
        // Position and method are set afresh in each iteration, so every fill starts from the same
        // values; at the default size the position is 10000.
        qint32 position = kAccounts / 2;
        short method = 1;
        mv::FillActListWindow(window, mv::ActListTable, list, kAccounts, position,
                              QStringLiteral("Select Investment - Symbol SYM7"), QStringLiteral("SYM7"),
                              method);
        benchmark::DoNotOptimize(window.flexActList->Row());
    }
    state.counters["accounts_per_second"] =
        benchmark::Counter(double(kAccounts) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// UseRealTime bases the timing and the rate counters on wall-clock time instead of the CPU time of
// the thread.
BENCHMARK(BM_BuildActListTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindActbyName)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QualifierOverAllNames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillSelectAccountList)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // Qt chooses its platform when QApplication is constructed, so this must come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
