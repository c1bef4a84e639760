// Loading a generated OFX investment statement of 1,000 to 300,000 transactions into the
// review grid through the statement loader, the statement written one tag a line or all on
// one line. Prints transactions per second and the case's peak memory; a message box is an
// error; grid_bytes_per_row is what the filled grid keeps. BM_BareScanOFX is the baseline: the
// same file read and every tag found; BM_LoadOFXVersusScan times the two side by side. Each case
// runs in a process of its own.
// MARAVEL_BENCH_DUMP=<folder> writes the review grid each case ends with.
#include "bench_support.h"

#include "download/broker_directory.h"
#include "download/ofx_parser.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "platform/msgbox/msgbox.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The statement's text; one line when oneLine (every line break dropped).
// The header keeps its lines in both forms.
class StatementFile {
public:
    StatementFile(const QString& path, bool oneLine) : m_file(path), m_oneLine(oneLine) {
        m_file.open(QIODevice::WriteOnly);
        m_file.write("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n");
    }
    void write(const QByteArray& text) {
        if (!m_oneLine) {
            m_file.write(text);
            return;
        }
        QByteArray flat = text;
        flat.replace("\r\n", "");
        m_file.write(flat);
    }

private:
    QFile m_file;
    bool m_oneLine;
};

QString WriteStatement(const QTemporaryDir& dir, int count, bool oneLine) {
    const QString path = dir.filePath(QString("stmt%1_%2.ofx").arg(count).arg(oneLine ? "line" : "lines"));
    StatementFile f(path, oneLine);
    f.write("<OFX>\r\n<INVSTMTMSGSRSV1><INVSTMTTRNRS><"
            "INVSTMTRS>\r\n"
            "<INVACCTFROM><BROKERID>example.com<ACCTID>12345</INVACCTFROM>\r\n<INVTRANLIST>\r\n"
            "<DTSTART>20050101\r\n<DTEND>20051231\r\n");
    for (int i = 0; i < count; ++i) {
        const QByteArray cusip = QByteArray::number(100000000 + i % 50);
        const QByteArray day = QByteArray::number(20050101 + i % 28);
        if (i % 3 == 0)
            f.write(
                "<BUYSTOCK>\r\n<INVBUY>\r\n<INVTRAN>\r\n<FITID>" + QByteArray::number(i) + "\r\n<DTTRADE>" +
                day + "\r\n<MEMO>BOUGHT\r\n</INVTRAN>\r\n<SECID>\r\n<UNIQUEID>" + cusip +
                "\r\n<UNIQUEIDTYPE>CUSIP\r\n</SECID>\r\n<UNITS>10\r\n<UNITPRICE>25.5\r\n<COMMISSION>7.95\r\n"
                "<TOTAL>-262.95\r\n</INVBUY>\r\n<BUYTYPE>BUY\r\n</BUYSTOCK>\r\n");
        else if (i % 3 == 1)
            f.write(
                "<INCOME>\r\n<INVTRAN>\r\n<FITID>" + QByteArray::number(i) + "\r\n<DTTRADE>" + day +
                "\r\n<MEMO>DIVIDEND\r\n</INVTRAN>\r\n<SECID>\r\n<UNIQUEID>" + cusip +
                "\r\n<UNIQUEIDTYPE>CUSIP\r\n</SECID>\r\n<INCOMETYPE>DIV\r\n<TOTAL>12.34\r\n</INCOME>\r\n");
        else
            f.write("<INVBANKTRAN>\r\n<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>" + day +
                    "\r\n<TRNAMT>-5.00\r\n<FITID>" + QByteArray::number(i) +
                    "\r\n<NAME>FEE\r\n</STMTTRN>\r\n<SUBACCTFUND>CASH\r\n</INVBANKTRAN>\r\n");
    }
    f.write(
        "</INVTRANLIST>\r\n</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>\r\n<SECLISTMSGSRSV1><SECLIST>\r\n");
    for (int s = 0; s < 50; ++s)
        f.write("<STOCKINFO><SECINFO><SECID><UNIQUEID>" + QByteArray::number(100000000 + s) +
                "<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>SECURITY " + QByteArray::number(s) +
                " &amp; CO<TICKER>T" + QByteArray::number(s) + "</SECINFO></STOCKINFO>\r\n");
    f.write("</SECLIST></SECLISTMSGSRSV1>\r\n</OFX>\r\n");
    return path;
}

void BM_LoadOFX(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool oneLine = state.range(1) != 0;
    QTemporaryDir dir;
    const QString path = WriteStatement(dir, count, oneLine);
    bench::NoBoxPrompter boxes;
    mv::LoadTrnCodes();
    mv::InstallBrokerDirectoryHooks();
    mv::InstallStatementParsers();
    mv::SetBrokerId("OFX");
    mv::SetBrokerAcctNo("12345");
    auto& g = mv::ReviewGrid();
    // Every case starts from an empty sheet, whatever size the case before it left.
    g.SetMaxRows(0);
    g.Reset();
    // What writing the file left free is given back first: the start is what is in use.
    bench::ResetPeakMemory();
    const double start = bench::CurrentMemoryMiB();
    int rows = 0;
    for (auto _ : state) {
        g.Reset();
        g.SetMaxCols(16);
        mv::SetupBrokerColumns();
        bool isOFX = false, found = false, header = false;
        mv::LoadTrnFile(path, "12345", false, isOFX, found, header);
        rows = g.DataRowCnt();
    }
    if (!boxes.Check(state)) return;
    if (rows != count) state.SkipWithError("not every transaction became a row");
    bench::ReportRowsAndMemory(state, double(count), start);
    // What the filled review grid itself keeps, once the loader's own memory is given back.
    bench::ResetPeakMemory();
    state.counters["grid_bytes_per_row"] = (bench::CurrentMemoryMiB() - start) * 1024.0 * 1024.0 / double(count);
    bench::WriteDump(QStringLiteral("load_%1_%2.txt").arg(count).arg(oneLine ? "line" : "lines"),
                     [&g](QTextStream& out) { bench::DumpGrid(g, out); });
    g.SetMaxRows(0);
    g.Reset();
}

// The baseline of loading: the same file read whole and every tag in it found (its name's
// start and end), nothing kept. The tags found; -1 when the file could not be read.
qint64 ScanTags(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    qint64 found = 0, nameBytes = 0;
    while ((p = static_cast<const char*>(memchr(p, '<', size_t(end - p)))) != nullptr) {
        const char* name = ++p;
        while (p < end && *p != '>' && *p != '<' && *p != '\r' && *p != '\n')
            ++p;
        nameBytes += p - name;
        ++found;
    }
    benchmark::DoNotOptimize(nameBytes);
    return found;
}

void BM_BareScanOFX(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QString path = WriteStatement(dir, count, false);
    qint64 tags = 0;
    for (auto _ : state) {
        tags = ScanTags(path);
        if (tags < 0) {
            state.SkipWithError("the statement could not be read");
            return;
        }
    }
    state.counters["tags"] = double(tags);
    state.counters["rows_per_second"] =
        benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareScanOFX)->ArgName("transactions")->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_LoadOFX)
    ->ArgNames({"transactions", "one_line"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The large statements once each: what the grid keeps after a second loading differs from what
// it keeps after one (the heap's reuse), and the number of loadings a busy machine allowed moved
// the bytes per row by a third between runs.
BENCHMARK(BM_LoadOFX)
    ->ArgNames({"transactions", "one_line"})
    ->ArgsProduct({{100000, 300000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Loading against the bare scan of the same file (BM_BareScanOFX's), timed side by side: each
// iteration times one scan and one loading, one right after the other, and ratio_to_bare_scan
// is the median of their ratios (timed in processes of their own, the two moved apart by a
// factor of three between runs on a busy machine).
void BM_LoadOFXVersusScan(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QString path = WriteStatement(dir, count, false);
    bench::NoBoxPrompter boxes;
    mv::LoadTrnCodes();
    mv::InstallBrokerDirectoryHooks();
    mv::InstallStatementParsers();
    mv::SetBrokerId("OFX");
    mv::SetBrokerAcctNo("12345");
    auto& g = mv::ReviewGrid();
    g.SetMaxRows(0);
    g.Reset();
    std::vector<double> loads, scans, ratios;
    qint64 tags = 0;
    int rows = 0;
    const auto load = [&] {
        g.Reset();
        g.SetMaxCols(16);
        mv::SetupBrokerColumns();
        return bench::Seconds([&] {
            bool isOFX = false, found = false, header = false;
            mv::LoadTrnFile(path, "12345", false, isOFX, found, header);
        });
    };
    // One untimed round of each first: the file in the page cache, the heap grown.
    (void)ScanTags(path);
    (void)load();
    for (auto _ : state) {
        scans.push_back(bench::Seconds([&] { tags = ScanTags(path); }));
        loads.push_back(load());
        rows = g.DataRowCnt();
        ratios.push_back(loads.back() / std::max(1e-9, scans.back()));
    }
    if (!boxes.Check(state)) return;
    if (rows != count) state.SkipWithError("not every transaction became a row");
    state.counters["load_ms"] = bench::Median(loads) * 1000.0;
    state.counters["bare_scan_ms"] = bench::Median(scans) * 1000.0;
    state.counters["ratio_to_bare_scan"] = bench::Median(ratios);
    state.counters["tags"] = double(tags);
    g.SetMaxRows(0);
    g.Reset();
}

BENCHMARK(BM_LoadOFXVersusScan)
    ->ArgName("transactions")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
