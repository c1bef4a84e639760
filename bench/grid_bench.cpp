// The review grid at its largest: 100k rows of 38 columns filled, then sorted on two keys.
#include "platform/grid/spread_grid.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kCols = 38;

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
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            if (c == 7)
                g.SetText(c, r, QString::number((r * 7919) % 100000 / 100.0));
            else if (c == 2)
                g.SetText(c, r, QString("code%1").arg(r % 17));
            else
                g.SetCellRaw(c, r, QString("r%1c%2").arg(r).arg(c));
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

void BM_SortTwoKeys(benchmark::State& state) {
    const int rows = int(state.range(0));
    vb::SpreadGrid g;
    Fill(g, rows);
    int order = vb::SortOrderAscending;
    for (auto _ : state) {
        g.SetSortKey(1, 2);
        g.SetSortKeyOrder(1, order);
        g.SetSortKey(2, 7);
        g.SetSortKeyOrder(2, vb::SortOrderDescending);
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
BENCHMARK(BM_SortTwoKeys)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
