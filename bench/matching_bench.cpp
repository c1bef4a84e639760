// Matching of downloaded rows against the journal's existing transactions: 10,000 review
// rows against 10,000 and 100,000 existing ones spread over one year. Prints rows per second.
#include "engine/engine_hooks.h"
#include "engine/existing_grid.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "engine/trn_matching.h"

#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <random>

using namespace mv;

namespace {

QString DateText(int dayOfYear) {
    return QDate(2024, 1, 1).addDays(dayOfYear % 366).toString(QStringLiteral("MM/dd/yyyy"));
}

void Load(int reviewRows, int existingRows) {
    ResetTrnEngineHooks();
    ResetTrnEngine();
    auto& g = ReviewGrid();
    g.Reset();
    g.SetMaxRows(reviewRows + 10);
    g.SetMaxCols(16);
    ExistingGrid().Reset();
    ExistingGrid().SetMaxRows(existingRows + 10);
    SetupBrokerColumns();
    SetupTrnGrid();
    std::mt19937 rng(42);
    std::vector<ExistingTrnRecord> records(static_cast<size_t>(existingRows));
    for (int i = 0; i < existingRows; ++i) {
        auto& t = records[size_t(i)];
        t.transNo = i + 1;
        t.status = 2;
        const int kind = int(rng() % 3);
        t.checkNo = kind == 0 ? -1 : kind == 1 ? 0 : 1000 + i;
        t.dateText = DateText(int(rng() % 366));
        t.amount = double(rng() % 500000) / 100.0;
    }
    SetExistingTrnScan([&records](long, const auto& each) {
        long read = 0;
        for (const auto& t : records)
            each(t, ++read, long(records.size()));
    });
    ReadExistingTrn(1);
    // Half the review rows duplicate an existing transaction a few days apart, the others
    // are new.
    for (int row = 1; row <= reviewRows; ++row) {
        if (row % 2 == 0) {
            const auto& t = records[size_t(rng() % size_t(existingRows))];
            const QString id = t.checkNo < 0 ? "Dep" : t.checkNo == 0 ? "Chg" : QString::number(t.checkNo);
            SetTrnCell(ColID, row, id);
            SetTrnCell(ColDate, row,
                       QDate::fromString(t.dateText, "MM/dd/yyyy").addDays(2).toString("MM/dd/yyyy"));
            SetTrnCell(id == "Dep" ? ColDeposit : ColCharge, row, QString::number(t.amount, 'f', 2));
        } else {
            SetTrnCell(ColID, row, row % 3 ? "Chg" : "Dep");
            SetTrnCell(ColDate, row, DateText(int(rng() % 366)));
            SetTrnCell(row % 3 ? ColCharge : ColDeposit, row,
                       QString::number(double(rng() % 500000) / 100.0, 'f', 2));
        }
        SetTrnCell(ColStatus, row, "C");
    }
}

void BM_MatchTransactions(benchmark::State& state) {
    const int reviewRows = int(state.range(0));
    const int existingRows = int(state.range(1));
    Load(reviewRows, existingRows);
    for (auto _ : state)
        MatchTransactions(0);
    state.SetItemsProcessed(state.iterations() * reviewRows);
    state.counters["rows/s"] =
        benchmark::Counter(double(reviewRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MatchTransactions)
    ->Args({1000, 10000})
    ->Args({10000, 10000})
    ->Args({10000, 100000})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
