// The chart windows at the size of a large household or small business: a chart of 5,000
// accounts (5 classes, 50 groups, 500 categories) built into the tree and listed whole in the
// Account Properties grid (the root in the Accounts view), as a load or refresh does it.
#include "accounts/chartwin/chart_data.h"
#include "accounts/chartwin/coasel.h"
#include "accounts/chartwin/frmCOASel.h"
#include "data/accounts/account_index.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <benchmark/benchmark.h>

namespace {

// Fills the chart as parallel arrays, with a parent's row ahead of its children's. Groups and
// accounts are numbered separately, each from 1. All accounts asked for are made only when the
// size is a multiple of 500, since each of the 50 groups gets a whole number of categories with
// ten accounts each.
void MakeChart(int accounts, mv::COAIdxArrays& chart, mv::ChartData& data) {
    chart = mv::COAIdxArrays{};
    data = mv::ChartData{};
    // Appends to all five arrays at once; leaving one out would shift its entries against the
    // others.
    auto add = [&](int type, int number, int code) {
        chart.Account_Code.push_back(code);
        chart.Group_Type.push_back(qint16(type));
        chart.Tax_Code.push_back(0);
        chart.Pass.push_back(1);
        chart.Group_No.push_back(number);
    };
    // The root takes slot 0; its code is replaced by the row count at the end.
    add(0, 0, 0);
    const int categories = std::max(1, accounts / 10);
    int group = 0, account = 0;
    for (int cls = 0; cls < 5; ++cls) {
        const int classCode = cls == 0   ? 1000
                              : cls == 1 ? 10000
                              : cls == 2 ? 13000
                              : cls == 3 ? 20000
                                         : 30000;
        add(1, ++group, classCode);
        data.SetGroup(group, QStringLiteral("Class %1").arg(cls), 0);
        for (int g = 0; g < 10; ++g) {
            add(2, ++group, classCode);
            data.SetGroup(group, QStringLiteral("Group %1").arg(group), 0);
            // 5,000 accounts make 500 categories and so 10 per group; 1,000 accounts make 2 per
            // group.
            for (int c = 0; c < categories / 50; ++c) {
                // Class code 1000 with g = 2 and c = 3 gives 1024. Codes stay distinct up to ten
                // categories per group; beyond that c % 10 repeats them.
                const int code = classCode + 10 * g + c % 10 + 1;
                add(3, ++group, code);
                data.SetGroup(group, QStringLiteral("Category %1").arg(group), 0);
                for (int a = 0; a < 10 && account < accounts; ++a) {
                    add(4, ++account, code);
                    mv::AccountInfo& info = *data.AccountAt(account);
                    info.name = QStringLiteral("Account %1").arg(account);
                    info.accountCode = code;
                    info.startBalance = account * 101.0;
                    info.currentBalance = account * 103.0;
                }
            }
        }
    }
    // Slot 0 holds the index of the last row: 5 + 50 + 500 + 5000 = 5555 for 5,000 accounts.
    chart.Account_Code[0] = qint32(chart.Account_Code.size() - 1);
    // The account index has the same form, with its count in slot 0; the remaining entries stay
    // zero.
    mv::ActIdxList.assign(size_t(account) + 1, 0);
    mv::ActIdxList[0] = account;
}

// Answers each message box with its default and cancels each input box, so a run never waits for a
// user.
class Quiet : public vb::Prompter {
public:
    int ShowMessage(const vb::MessageBoxRequest& box) override { return box.defaultAnswer(); }
    std::optional<QString> ShowInput(const vb::InputBoxRequest&) override { return std::nullopt; }
};

void BM_LoadTreeAndGrid(benchmark::State& state) {
    const int accounts = int(state.range(0));
    mv::COAIdxArrays chart;
    mv::ChartData data;
    MakeChart(accounts, chart, data);
    // The loader holds references to this function's chart and data and hands out copies, so every
    // load starts from the same unchanged chart.
    mv::SetChartLoader([&](mv::COAIdxArrays& c, mv::ChartData& d) {
        c = chart;
        d = data;
    });
    // Clears the shared selection state, so the second size does not start with what the first one
    // left.
    mv::COASel() = mv::COASelState{};
    mv::frmCOASel window;
    for (auto _ : state) {
        window.LoadChart();
        window.tvwCOA->setCurrentItem(window.tvwCOA->Node(1));
        window.grdShowData();
        benchmark::DoNotOptimize(window.FilledRows());
    }
    // Checked once after the loop: a run that listed too few or too many rows is reported as an
    // error.
    if (window.FilledRows() != accounts) state.SkipWithError("not every account was listed");
    // The loader must be removed before chart and data go out of scope, as it refers to both.
    mv::SetChartLoader(nullptr);
    state.counters["accounts_per_second"] =
        benchmark::Counter(double(accounts) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadTreeAndGrid)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Both folders point to the empty temporary one and are set before any window is made.
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    mv::CurYear = 2026;
    mv::CurMonthNo = 3;
    // Static, so the prompter outlives every case that may call it through the pointer.
    static Quiet quiet;
    vb::SetPrompter(&quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
