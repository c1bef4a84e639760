#pragma once
// What the benchmark programs share: a prompter under which any message box is an error, the
// peak memory of one case, and dumps of what a case produced (MARAVEL_BENCH_DUMP names a
// folder) so that two builds can be compared on the same large input.
#include "platform/grid/spread_grid.h"
#include "platform/msgbox/msgbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The middle value (the upper middle of an even count; 0 for none).
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Seconds one call of step takes.
template <typename F>
double Seconds(F&& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e9;
}

// A ratio of two short times moves with whatever else the machine does: the two are timed
// side by side, a pair at a time, and the median of the pairs' ratios is kept, so that a load
// that comes and goes weighs on both sides of a pair alike and an unlucky pair is outvoted.
template <typename Top, typename Bottom>
double PairedRatio(int pairs, Top&& top, Bottom&& bottom) {
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        const double b = bottom();
        const double t = top();
        ratios.push_back(t / std::max(1e-9, b));
    }
    return Median(ratios);
}

// Boxes are errors in a benchmark: nobody is there to answer them, and a case that raises
// one does not measure what it claims to. The box is recorded and left the way that ends an
// operation; the case reports it through Check.
class NoBoxPrompter : public vb::Prompter {
public:
    NoBoxPrompter() { m_previous = vb::SetPrompter(this); }
    ~NoBoxPrompter() override { vb::SetPrompter(m_previous); }
    NoBoxPrompter(const NoBoxPrompter&) = delete;
    NoBoxPrompter& operator=(const NoBoxPrompter&) = delete;

    int ShowMessage(const vb::MessageBoxRequest& box) override {
        m_boxes << box.prompt;
        const auto buttons = box.buttons();
        for (int answer : {vb::vbCancel, vb::vbAbort, vb::vbNo})
            for (int b : buttons)
                if (b == answer) return answer;
        return vb::vbOK;
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest& box) override {
        m_boxes << box.prompt;
        return std::nullopt;
    }
    // False (and the case marked as failed) when a box came up.
    bool Check(benchmark::State& state) const {
        if (m_boxes.isEmpty()) return true;
        state.SkipWithError(("a message box came up: " + m_boxes.first().simplified()).toStdString().c_str());
        return false;
    }

private:
    QStringList m_boxes;
    vb::Prompter* m_previous = nullptr;
};

inline double StatusKiB(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// The peak resident memory is measured per case: freed memory goes back to the system and
// the kernel's high-water mark is set back to the current size when a case starts.
inline void ResetPeakMemory() {
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}
inline double PeakMemoryMiB() {
    return StatusKiB("VmHWM:") / 1024.0;
}
inline double CurrentMemoryMiB() {
    return StatusKiB("VmRSS:") / 1024.0;
}

// Rows per second, peak memory in MiB and, when startMiB is the memory in use before the rows
// were made (not negative), the peak's growth per row in bytes.
inline void ReportRowsAndMemory(benchmark::State& state, double rowsPerIteration, double startMiB) {
    state.counters["rows_per_second"] =
        benchmark::Counter(rowsPerIteration * double(state.iterations()), benchmark::Counter::kIsRate);
    const double peak = PeakMemoryMiB();
    state.counters["peak_MiB"] = peak;
    if (rowsPerIteration > 0 && startMiB >= 0)
        state.counters["peak_bytes_per_row"] = (peak - startMiB) * 1024.0 * 1024.0 / rowsPerIteration;
}

// The dump folder, empty when no dumps are wanted.
inline QString DumpFolder() {
    return qEnvironmentVariable("MARAVEL_BENCH_DUMP");
}

inline void WriteDump(const QString& name, const std::function<void(QTextStream&)>& write) {
    const QString folder = DumpFolder();
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QSaveFile f(QDir(folder).filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return;
    QTextStream out(&f);
    write(out);
    out.flush();
    f.commit();
}

// Every cell of a grid as the program reads it (stored text, shown text, value and the cell's
// resolved attributes) with each row's hidden flag.
inline void DumpGrid(const vb::SpreadGrid& g, QTextStream& out) {
    const int rows = g.DataRowCnt();
    out << "rows " << rows << " cols " << g.MaxCols() << '\n';
    for (int r = 1; r <= rows; ++r) {
        out << "row " << r << (g.RowHiddenAt(r) ? " hidden" : "") << '\n';
        for (int c = 0; c <= g.MaxCols(); ++c) {
            const vb::SpreadCellInfo i = g.Info(c, r);
            const QString& raw = g.CellRaw(c, r);
            if (raw.isEmpty() && i.cellType == vb::CellTypeEdit && !i.lock && !i.fontBold && !i.foreColor.isValid() &&
                !i.backColor.isValid())
                continue;
            out << ' ' << c << " [" << raw << "] [" << g.CellText(c, r) << "] [" << g.CellValue(c, r) << "] t"
                << i.cellType << (i.lock ? " L" : "") << (i.fontBold ? " B" : "")
                << (i.foreColor.isValid() ? " f" + i.foreColor.name() : QString())
                << (i.backColor.isValid() ? " b" + i.backColor.name() : QString()) << '\n';
        }
    }
}

// Runs every selected case in a process of its own, so that no case inherits the heap, the
// caches or the grids an earlier case left (a case measured alone and after others gave times
// apart by a factor of ten). The parent lists the cases its flags select and runs this program
// once for each, with the same flags and a filter naming only that case; it returns the exit
// status. In a case's own process (or when only listing) it returns -1: go on and run.
// MARAVEL_BENCH_SAME_PROCESS=1 runs them all in one process as before.
inline int RunCasesApart(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("MARAVEL_BENCH_CASE") || qEnvironmentVariableIsSet("MARAVEL_BENCH_SAME_PROCESS"))
        return -1;
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith(QLatin1String("--benchmark_list_tests"))) return -1;
        args << a;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MARAVEL_BENCH_CASE"), QStringLiteral("1"));
    QProcess list;
    list.setProcessEnvironment(env);
    list.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    list.start(QCoreApplication::applicationFilePath(), args << QStringLiteral("--benchmark_list_tests=true"));
    args.removeLast();
    if (!list.waitForFinished(-1) || list.exitCode() != 0) return 1;
    int status = 0;
    for (const QByteArray& line : list.readAllStandardOutput().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (name.isEmpty()) continue;
        // The filter is an extended regular expression: only its own special characters escaped.
        QString pattern;
        for (const QChar c : name) {
            if (QStringLiteral(".[]{}()*+?^$|\\").contains(c)) pattern += QLatin1Char('\\');
            pattern += c;
        }
        QProcess one;
        one.setProcessEnvironment(env);
        one.setProcessChannelMode(QProcess::ForwardedChannels);
        one.start(QCoreApplication::applicationFilePath(),
                  QStringList(args) << QStringLiteral("--benchmark_filter=^") + pattern + QLatin1Char('$'));
        if (!one.waitForFinished(-1) || one.exitStatus() != QProcess::NormalExit || one.exitCode() != 0) status = 1;
    }
    return status;
}

// The end of every benchmark program's main: each case apart (RunCasesApart), or the cases this
// process runs; the exit status.
inline int RunBenchmarks(int argc, char** argv) {
    if (const int status = RunCasesApart(argc, argv); status >= 0) return status;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
