// Truncated, garbled and oversized statement files: every load ends with rows or a message,
// never a crash or a hang.
#include "reader_support.h"
#include "support/cpu_clock.h"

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
    // Damaged files raise boxes of every kind: a box is no fault here, a crash, a hang or a row
    // that is not whole without a box saying why is.
    void SetUp() override {
        ReaderTest::SetUp();
        prompter.AcceptAnyBox();
    }
    void TearDown() override {}
    // Loads the bytes; the grid holds only whole rows afterwards.
    void LoadBytes(const QByteArray& bytes, const Source& s) {
        SCOPED_TRACE(std::string(s.broker) + " file of " + std::to_string(bytes.size()) + " bytes");
        PrepareGrid();
        m_firstBox = prompter.boxes.size();
        const QString path = Write(QString("fuzz.") + s.name, bytes);
        const int rows = Load(path, s.broker, s.acct);
        ASSERT_LE(rows, ReviewGrid().MaxRows());
        for (int row = 1; row <= rows; ++row)
            ExpectWhole(row);
    }
    // A row the reader gave has what a review row is made of: a date it can be booked on and an
    // amount that reads as a number, a code its type gave; what it lacks, a box named.
    void ExpectWhole(int row) {
        QString cells;
        for (int col = ColRawAccount; col <= ColRawCheckNo; ++col)
            cells += Cell(col, row) + '|';
        SCOPED_TRACE("row " + std::to_string(row) + ": " + cells.toStdString());
        const QString date = Cell(ColRawDate, row);
        if (!QDate::fromString(date, "MM/dd/yyyy").isValid())
            EXPECT_TRUE(BoxOfThisFile("Converting date")) << "a row without a date, and no box said so";
        bool read = false;
        QString amount = Cell(ColRawAmount, row);
        amount.remove(',');
        amount.toDouble(&read);
        EXPECT_TRUE(read) << "a row without an amount: \"" << Cell(ColRawAmount, row).toStdString() << '"';
        if (Cell(ColRawCode, row).trimmed().isEmpty())
            EXPECT_TRUE(BoxOfThisFile("Transaction code:")) << "a row without a code, and no box said so";
    }
    // A box of the file's load holds the text (a kind of box is shown once a file, then counted).
    bool BoxOfThisFile(const QString& part) const {
        for (size_t i = m_firstBox; i < prompter.boxes.size(); ++i)
            if (prompter.boxes[i].contains(part)) return true;
        return false;
    }
    size_t m_firstBox = 0;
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
    const testsupport::CpuClock work;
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
    // Generous bound on the processor time: a quadratic reader would take hours here.
    EXPECT_LT(work.ElapsedMs(), 120000);
}

} // namespace
