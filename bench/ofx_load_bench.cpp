// Loading a generated OFX investment statement of 1,000 to 100,000 transactions into the
// review grid through the statement loader; prints transactions per second.
#include "download/broker_directory.h"
#include "download/ofx_parser.h"
#include "engine/stmt_context.h"
#include "engine/trn_codes.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "engine/trn_loader.h"
#include "platform/msgbox/msgbox.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Answers every box without showing it (the generated file raises none).
class SilentPrompter : public vb::Prompter {
public:
    int ShowMessage(const vb::MessageBoxRequest&) override { return vb::vbNo; }
    std::optional<QString> ShowInput(const vb::InputBoxRequest&) override { return std::nullopt; }
};

QString WriteStatement(const QTemporaryDir& dir, int count) {
    const QString path = dir.filePath(QString("stmt%1.ofx").arg(count));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX>\r\n<INVSTMTMSGSRSV1><INVSTMTTRNRS><"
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
    QTemporaryDir dir;
    const QString path = WriteStatement(dir, count);
    SilentPrompter prompter;
    vb::SetPrompter(&prompter);
    mv::LoadTrnCodes();
    mv::InstallBrokerDirectoryHooks();
    mv::InstallStatementParsers();
    mv::SetBrokerId("OFX");
    mv::SetBrokerAcctNo("12345");
    int rows = 0;
    for (auto _ : state) {
        auto& g = mv::ReviewGrid();
        g.Reset();
        g.SetMaxCols(16);
        mv::SetupBrokerColumns();
        bool isOFX = false, found = false, header = false;
        mv::LoadTrnFile(path, "12345", false, isOFX, found, header);
        rows = g.DataRowCnt();
    }
    vb::SetPrompter(nullptr);
    if (rows != count) state.SkipWithError("not every transaction became a row");
    state.counters["transactions_per_second"] =
        benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LoadOFX)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
