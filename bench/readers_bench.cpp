// The engine's own broker-file readers on inputs that used to take quadratic time: one CSV
// line of a megabyte of quoted fields (split alone, and loaded through the loader), and a
// fixed-record file whose transaction has 80,000 comment lines. Prints bytes or lines per
// second.
#include "bench_support.h"
#include "engine/core/engine_hooks.h"
#include "engine/readers/statement_readers.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "platform/msgbox/msgbox.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace mv;

namespace {

// No box is expected; one that comes is answered so the run never waits.
class QuietPrompter : public vb::Prompter {
public:
    int ShowMessage(const vb::MessageBoxRequest&) override {
        ++boxes;
        return vb::vbOK;
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest&) override { return std::nullopt; }
    int boxes = 0;
};

QuietPrompter& Prompter() {
    static QuietPrompter p;
    return p;
}

QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
}

void Prepare() {
    vb::SetPrompter(&Prompter());
    qputenv("MARAVEL_PROGRAM_DIR", Dir().path().toUtf8());
    qputenv("MARAVEL_WINDOWS_DIR", Dir().path().toUtf8());
    LoadTrnCodes();
    auto& g = ReviewGrid();
    g.Reset();
    g.SetMaxCols(16);
    SetupBrokerColumns();
}

// A megabyte of quoted fields, each with a comma and a doubled quote inside.
QString QuotedFields(int count) {
    QStringList fields;
    for (int i = 0; i < count; ++i)
        fields << QStringLiteral("\"field,%1 \"\"q\"\" ...\"").arg(i, 5, 10, QLatin1Char('0'));
    return fields.join(QLatin1Char(','));
}

QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = Dir().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
    return path;
}

void BM_SplitQuotedCsvLine(benchmark::State& state) {
    const QString line = QuotedFields(int(state.range(0)));
    for (auto _ : state) {
        const QStringList f = SplitAggregatorLine(line);
        benchmark::DoNotOptimize(f.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * line.size());
}
BENCHMARK(BM_SplitQuotedCsvLine)->Arg(45000)->Unit(benchmark::kMillisecond);

void BM_LoadQuotedCsvLine(benchmark::State& state) {
    Prepare();
    // A transaction whose fields after the comment hold the megabyte.
    QStringList f(38);
    f[1] = "AGG1";
    f[9] = "dividend";
    f[10] = "20050103";
    f[13] = "0";
    f[15] = "\"1,234.50\"";
    const QString line = f.mid(1).join(',') + ',' + QuotedFields(int(state.range(0)));
    const QString path = Write("big.csv", line.toLatin1() + "\r\n");
    SetBrokerId("BAA");
    for (auto _ : state) {
        ReviewGrid().Reset();
        ReviewGrid().SetMaxCols(16);
        bool isOFX = false, found = false, header = false;
        LoadTrnFile(path, "AGG1", false, isOFX, found, header);
        if (ReviewGrid().DataRowCnt() != 1) state.SkipWithError("the line did not load");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * line.size());
}
BENCHMARK(BM_LoadQuotedCsvLine)->Arg(45000)->Unit(benchmark::kMillisecond);

void BM_LoadCommentLines(benchmark::State& state) {
    Prepare();
    const int count = int(state.range(0));
    QByteArray bytes =
        "ACCT1    dv 010305 cs IBM             12.50CASH               0BRK             0 010605 *\r\n";
    for (int i = 0; i < count; ++i)
        bytes += "ACCT1    xc 010305 " + QByteArray::number(i).rightJustified(8, ' ') +
                 " a comment line of a long transaction note\r\n";
    const QString path = Write("comments.txt", bytes);
    SetBrokerId("TA");
    for (auto _ : state) {
        ReviewGrid().Reset();
        ReviewGrid().SetMaxCols(16);
        bool isOFX = false, found = false, header = false;
        LoadTrnFile(path, "ACCT1", false, isOFX, found, header);
        if (ReviewGrid().DataRowCnt() != 1) state.SkipWithError("the file did not load");
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}
// Doubling sizes: lines per second stay flat when the reader is linear.
BENCHMARK(BM_LoadCommentLines)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The grid's colours come from the application's palette.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int status = bench::RunCasesApart(argc, argv); status >= 0) return status;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Prompter().boxes > 0) {
        fprintf(stderr, "%d unexpected box(es)\n", Prompter().boxes);
        return 1;
    }
    return 0;
}
