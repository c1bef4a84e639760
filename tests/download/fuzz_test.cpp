// Truncated, garbled and oversized statement files: every load ends with rows or a message,
// never a crash or a hang.
#include "reader_support.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

using namespace mv;
using readertest::ReaderTest;

namespace {

const QString kTwoAccounts = QStringLiteral(MARAVEL_SOURCE_DIR "/tests/fixtures/readers/two_accounts.ofx");
const QString kAggregator = QStringLiteral(MARAVEL_SOURCE_DIR "/tests/fixtures/readers/aggregator.csv");

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

const QByteArray kQif = "!Type:Bank\r\nD1/2'05\r\nT-45.00\r\nN1234\r\nPSHOP\r\nL_IntInc\r\n^\r\n"
                        "!Type:Invst\r\nD1/5'05\r\nNBuy\r\nYIBM\r\nQ10\r\nT1000\r\nO9.95\r\n^\r\n";

struct Source {
    const char* name;
    const char* broker;
    const char* acct;
};

class FuzzTest : public ReaderTest {
protected:
    // Damaged files raise boxes of every kind; only crashes and hangs matter here.
    void TearDown() override {}
    // Loads the bytes; the grid holds only whole rows afterwards.
    void LoadBytes(const QByteArray& bytes, const Source& s) {
        PrepareGrid();
        const QString path = Write(QString("fuzz.") + s.name, bytes);
        const int rows = Load(path, s.broker, s.acct);
        EXPECT_GE(rows, 0);
        EXPECT_LE(rows, ReviewGrid().MaxRows());
    }
    void CutAtEvery97th(const QByteArray& whole, const Source& s) {
        for (qsizetype cut = 0; cut < whole.size(); cut += 97)
            LoadBytes(whole.left(cut), s);
        LoadBytes(whole, s);
    }
};

const Source kOFX{"ofx", "OFX", "12345"};
const Source kFidelity{"ofx", "OFX", "1234567890"};
const Source kQIF{"qif", "QIF", "Q"};
const Source kCSV{"csv", "BAA", "*"};

TEST_F(FuzzTest, TruncatedFiles) {
    CutAtEvery97th(ReadAll(kTwoAccounts), kOFX);
    CutAtEvery97th(ReadAll(Fixture("fidelity.ofx")), kFidelity);
    CutAtEvery97th(kQif, kQIF);
    CutAtEvery97th(ReadAll(kAggregator), kCSV);
    // The whole files still load after all the broken ones.
    PrepareGrid();
    EXPECT_EQ(Load(kTwoAccounts, "OFX", "12345"), 6);
}

TEST_F(FuzzTest, RandomBytesAndGarbledStatements) {
    QRandomGenerator random(1234);
    const QByteArray ofx = ReadAll(kTwoAccounts);
    for (int round = 0; round < 20; ++round) {
        QByteArray noise(4096, '\0');
        for (auto& b : noise)
            b = char(random.bounded(256));
        LoadBytes(noise, kOFX);
        LoadBytes("OFXHEADER:100\r\n" + noise, kOFX);
        LoadBytes(noise, kQIF);
        LoadBytes(noise, kCSV);
        // The statement with some bytes overwritten by markup characters.
        QByteArray garbled = ofx;
        for (int i = 0; i < 40; ++i) {
            static const char marks[] = "<>/\r\n&;\"";
            garbled[random.bounded(int(garbled.size()))] = marks[random.bounded(8)];
        }
        LoadBytes(garbled, kOFX);
    }
}

TEST_F(FuzzTest, TenMegabyteSingleLine) {
    QElapsedTimer timer;
    timer.start();
    const QByteArray txn = "<INCOME><INVTRAN><DTTRADE>20050101</INVTRAN><INCOMETYPE>DIV<TOTAL>5</INCOME>";
    QByteArray ofx = "OFXHEADER:100\r\n<OFX><INVACCTFROM><ACCTID>12345</INVACCTFROM><INVTRANLIST>";
    while (ofx.size() < 10 * 1024 * 1024)
        ofx += txn;
    LoadBytes(ofx, kOFX);
    EXPECT_GT(ReviewGrid().DataRowCnt(), 100000);

    QByteArray line(10 * 1024 * 1024, 'x');
    for (qsizetype i = 0; i < line.size(); i += 101)
        line[i] = ',';
    line[0] = 'D';
    LoadBytes(line, kQIF);
    LoadBytes(line, kCSV);
    LoadBytes(QByteArray(10 * 1024 * 1024, '<'), kOFX);
    LoadBytes("OFXHEADER:100\r\n" + QByteArray(10 * 1024 * 1024, '>'), kOFX);
    // Generous bound: a quadratic reader would take hours here.
    EXPECT_LT(timer.elapsed(), 120000);
}

} // namespace
