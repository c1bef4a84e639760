// The review grid at its largest: 100k rows of 40 columns filled, then sorted on three keys
// (also at 25k to 200k rows, doubling, to show how the sort grows).
#include "bench_support.h"
#include "platform/grid/spread_grid.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCols = 40;

void Fill(vb::SpreadGrid& g, int rows) {
    g.SetReDraw(false);
    g.SetMaxCols(kCols);
    g.SetMaxRows(rows);
    g.SetRow(-1);
    g.SetCol(7);
    g.SetCol2(7);
    g.SetBlockMode(true);
    g.SetCellType(vb::CellTypeFloat);
    g.SetBlockMode(false);
    // Texts are built the cheap way a loader builds them, so the model's own cost shows.
    QString colText[kCols + 1], codes[17];
    for (int c = 1; c <= kCols; ++c)
        colText[c] = QString::number(c);
    for (int k = 0; k < 17; ++k)
        codes[k] = QStringLiteral("code") + QString::number(k);
    for (int r = 1; r <= rows; ++r) {
        const QString prefix = QLatin1Char('r') + QString::number(r) + QLatin1Char('c');
        for (int c = 1; c <= kCols; ++c) {
            if (c == 7)
                g.SetText(c, r, QString::number((r * 7919) % 100000 / 100.0));
            else if (c == 2)
                g.SetText(c, r, codes[r % 17]);
            else
                g.SetCellRaw(c, r, prefix + colText[c]);
        }
    }
}

void BM_FillGrid(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        vb::SpreadGrid g;
        Fill(g, rows);
        benchmark::DoNotOptimize(g.DataRowCnt());
    }
    state.counters["rows_per_second"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SortThreeKeys(benchmark::State& state) {
    const int rows = int(state.range(0));
    vb::SpreadGrid g;
    Fill(g, rows);
    int order = vb::SortOrderAscending;
    for (auto _ : state) {
        g.SetSortKey(1, 2);
        g.SetSortKeyOrder(1, order);
        g.SetSortKey(2, 7);
        g.SetSortKeyOrder(2, vb::SortOrderDescending);
        g.SetSortKey(3, 1);
        g.SetSortKeyOrder(3, vb::SortOrderAscending);
        g.SetRow(-1);
        g.SetCol(-1);
        g.SetAction(vb::SS_ACTION_SORT);
        order = order == vb::SortOrderAscending ? vb::SortOrderDescending : vb::SortOrderAscending;
    }
    state.counters["rows_per_second"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_FillGrid)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Doubling sizes: the time per row stays flat (n log n) when the sort keeps to its order.
BENCHMARK(BM_SortThreeKeys)
    ->Arg(1000)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
