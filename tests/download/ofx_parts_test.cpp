// A long OFX line is read in parts cut before its tags, so that a statement written on one line
// is never held whole. Wherever the cuts fall, the rows, the statement's period and balance,
// the securities and the message boxes are those of reading each line whole.
#include "reader_support.h"

using namespace mv;
using readertest::ReaderTest;

namespace {

// What one load leaves behind.
struct Outcome {
    QStringList grid; // every cell's text, row by row
    QString start, end, balDate, balAmt;
    bool acctFound = false, headerSeen = false;
    std::vector<QString> boxes;
    QStringList securities;
};

class OFXPartsTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        TrnEngineHooks().addSecurity = [this](const QString& s, const QString& c, const QString& n,
                                              const QString& t) { m_securities << s + '|' + c + '|' + n + '|' + t; };
    }
    void TearDown() override {
        OFXPartLength() = m_partLength;
        prompter.Count(QString()); // compared between the loads
        ReaderTest::TearDown();
    }

    Outcome LoadInParts(const QString& path, const QString& acct, qsizetype partLength) {
        OFXPartLength() = partLength;
        PrepareGrid();
        m_securities.clear();
        const size_t boxesBefore = prompter.boxes.size();
        Load(path, "OFX", acct);
        Outcome o;
        const auto& g = ReviewGrid();
        for (int row = 1; row <= g.DataRowCnt(); ++row) {
            QStringList cells;
            for (int col = 1; col <= g.MaxCols(); ++col)
                cells << g.CellText(col, row);
            o.grid << cells.join('|');
        }
        o.start = GetStmtDateStart();
        o.end = GetStmtDateEnd();
        o.balDate = GetStmtBalDate();
        o.balAmt = GetStmtBalAmt();
        o.acctFound = acctFound;
        o.headerSeen = headerSeen;
        o.boxes.assign(prompter.boxes.begin() + qsizetype(boxesBefore), prompter.boxes.end());
        o.securities = m_securities;
        return o;
    }

    // Loads whole, then in parts of several lengths, and compares.
    void ExpectPartsReadAsWhole(const QString& path, const QString& acct, int minRows) {
        const Outcome whole = LoadInParts(path, acct, qsizetype(1) << 40);
        EXPECT_GE(whole.grid.size(), minRows);
        for (qsizetype length : {1, 2, 7, 30, 113, 1000}) {
            SCOPED_TRACE(length);
            const Outcome parts = LoadInParts(path, acct, length);
            EXPECT_EQ(parts.grid, whole.grid);
            EXPECT_EQ(parts.start, whole.start);
            EXPECT_EQ(parts.end, whole.end);
            EXPECT_EQ(parts.balDate, whole.balDate);
            EXPECT_EQ(parts.balAmt, whole.balAmt);
            EXPECT_EQ(parts.acctFound, whole.acctFound);
            EXPECT_EQ(parts.headerSeen, whole.headerSeen);
            EXPECT_EQ(parts.boxes, whole.boxes);
            EXPECT_EQ(parts.securities, whole.securities);
        }
    }

    // The file's body (after its header) on one line.
    QString OneLine(const QString& name, const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        const qsizetype body = bytes.indexOf("<OFX>");
        QByteArray flat = bytes.mid(body);
        flat.replace("\r", "").replace("\n", "");
        return Write(name, bytes.left(body) + flat + "\r\n");
    }

private:
    qsizetype m_partLength = OFXPartLength();
    QStringList m_securities;
};

TEST_F(OFXPartsTest, RealStatementsOnOneLine) {
    const struct {
        const char* file;
        const char* acct;
        int rows;
    } cases[] = {
        {"fidelity.ofx", "1234567890", 17},
        {"vanguard.ofx", "01234567890", 1},
        {"investment_medium.ofx", "ABC123", 1},
        {"checking.ofx", "1452687~7", 3},
        {"multiple_accounts2.ofx", "9200", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ExpectPartsReadAsWhole(Fixture(c.file), c.acct, c.rows);
        ExpectPartsReadAsWhole(OneLine(QString("flat_") + c.file, Fixture(c.file)), c.acct, c.rows);
    }
    ExpectPartsReadAsWhole(OneLine("two.ofx", QStringLiteral(MARAVEL_SOURCE_DIR "/tests/fixtures/readers/two_accounts.ofx")),
                           "12345", 6);
}

// Statements whose values start on the line after their tag: a value line cut into parts (the
// parts of length 1 and 2 cut "-55.00</TRNAMT>" before its end tag) reads as the whole line.
TEST_F(OFXPartsTest, ValuesOnTheNextLineReadAsWhole) {
    const auto shape = [](const char* name) {
        return QStringLiteral(MARAVEL_FIXTURES_DIR "/shapes/") + QString::fromLatin1(name);
    };
    ExpectPartsReadAsWhole(shape("bank_values_next_line.ofx"), "56789-0", 3);
    ExpectPartsReadAsWhole(shape("invest_values_next_line.ofx"), "INV-778", 3);
    ExpectPartsReadAsWhole(shape("card_without_header.ofx"), "5555-CARD", 2);
}

// A transaction whose end tag is missing ends with its statement wherever the cuts fall, and
// the next statement's rows stay its own.
TEST_F(OFXPartsTest, ATransactionLeftOpenReadsAsWhole) {
    const QString path = QStringLiteral(MARAVEL_FIXTURES_DIR "/shapes/stray_transaction_two_statements.ofx");
    const QString flat = OneLine("flat_stray.ofx", path);
    for (const char* acct : {"AAA1", "BBB2"}) {
        SCOPED_TRACE(acct);
        ExpectPartsReadAsWhole(path, acct, 2);
        ExpectPartsReadAsWhole(flat, acct, 2);
    }
}

// The places where reading a line in parts could go wrong, each on a long line: a bank and an
// investment statement switching on one line, comments over a cut, tags in lower case, values
// with tabs and decimal commas, a tag whose value comes on the next line, a last "<" alone.
TEST_F(OFXPartsTest, AwkwardLinesReadAsWhole) {
    const QByteArray header = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n";
    const QByteArray bank =
        "<BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>555</BANKACCTFROM><BANKTRANLIST>"
        "<DTSTART>20050101<DTEND>20050131"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20050105<TRNAMT>-12,50<FITID>b1<NAME>CHECK<REFNUM>77</STMTTRN>"
        "<stmttrn><trntype>credit<dtposted>20050106<trnamt>40.00<fitid>b2<memo>pay\tday</stmttrn>"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>100.5<DTASOF>20050131</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1>";
    const QByteArray invest =
        "<INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><DTASOF>20050131<INVACCTFROM><BROKERID>b.com<ACCTID>555"
        "</INVACCTFROM><INVTRANLIST><DTSTART>20050101<DTEND>20050131"
        "<BUYSTOCK><INVBUY><INVTRAN><FITID>1<DTTRADE>20050103<MEMO>BUY <!-- a comment < with > marks -->IBM"
        "</INVTRAN><SECID><UNIQUEID>459200101<UNIQUEIDTYPE>CUSIP</SECID><UNITS>10<UNITPRICE>80,5"
        "<COMMISSION>5<TOTAL>-810</INVBUY><BUYTYPE>BUY</BUYSTOCK>"
        "<INCOME><INVTRAN><FITID>2<DTTRADE>20050110<MEMO>DIV\t\tIBM</INVTRAN><SECID><UNIQUEID>459200101"
        "<UNIQUEIDTYPE>CUSIP</SECID><INCOMETYPE>DIV<TOTAL>7.25</INCOME>"
        "</INVTRANLIST><INVBAL><AVAILCASH>12.00</INVBAL></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>"
        "<SECLISTMSGSRSV1><SECLIST><STOCKINFO><SECINFO><SECID><UNIQUEID>459200101<UNIQUEIDTYPE>CUSIP"
        "</SECID><SECNAME>IBM &amp; CO<TICKER>IBM</SECINFO></STOCKINFO></SECLIST></SECLISTMSGSRSV1>";
    const struct {
        const char* name;
        QByteArray body;
        int rows;
    } cases[] = {
        {"bank then investment on one line", "<OFX>" + bank + invest + "</OFX>\r\n", 3},
        {"investment then bank on one line", "<OFX>" + invest + bank + "</OFX>\r\n", 3},
        // (The line's last value keeps its inner tab: it tells whether that value ended a line.)
        {"the investment statement's last value right before the bank statement",
         "<OFX>" + invest.left(invest.indexOf("12.00</INVBAL>")) + "12\t.00" + bank.left(bank.indexOf("<LEDGERBAL>")) +
             "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n",
         3},
        {"bank statement closing a line", "<OFX>" + invest + "\r\n" + bank + "\r\n" + invest + "</OFX>\r\n", 5},
        {"a tag at a line's end takes the next line's text",
         "<OFX>" + invest.left(invest.indexOf("<MEMO>") + 6) + "\r\n" + invest.mid(invest.indexOf("<MEMO>") + 6) +
             "</OFX>\r\n",
         2},
        {"a doubled \"<\"", "<OFX>" + QByteArray(invest).replace("<MEMO>DIV", "<MEMO>DIV<<X>") + "</OFX>\r\n", 2},
        {"a last \"<\" alone and no \">\"", "<OFX>" + invest + "<\r\n<FOO" + "\r\n", 2},
        {"a long value line after a tag that ends a line",
         "<OFX>" + invest.left(invest.indexOf("<TOTAL>-810") + 7) + "\r\n  -8\t10  " +
             invest.mid(invest.indexOf("<TOTAL>-810") + 11) + "</OFX>\r\n",
         2},
        {"a value line without a tag, after blank lines",
         "<OFX>" + invest.left(invest.indexOf("<MEMO>DIV") + 6) + "\r\n\r\n   \r\n DIV IBM \r\n" +
             invest.mid(invest.indexOf("<MEMO>DIV") + 13) + "</OFX>\r\n",
         2},
        {"a tag without value right before a bank statement on the next line",
         "<OFX>" + invest.left(invest.indexOf("<INVTRANLIST>") + 13) + "\r\n" + bank +
             invest.mid(invest.indexOf("<INVTRANLIST>") + 13) + "</OFX>\r\n",
         3},
        {"a comment over several lines", "<OFX>" + invest.left(300) + "<!-- one\r\ntwo < three\r\n-->" +
                                             invest.mid(300) + "</OFX>\r\n",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPartsReadAsWhole(Write("awkward.ofx", header + c.body), "555", c.rows);
    }
}

// Positions come through the position parser, in parts too.
TEST_F(OFXPartsTest, PositionsInPartsReachTheStoreAsWhole) {
    QStringList seen;
    auto& h = TrnReaderHooks();
    h.positionTagToField = [](const QString& tag, const QString& value, OFXPosRecord& r) {
        if (tag == "<UNITS>") r[10] = value;
        if (tag == "<TICKER>") r[1] = value;
    };
    h.addPositionRow = [&seen](const QString& acct, const QString& cusip, const OFXPosRecord& r) {
        seen << acct + '|' + cusip + '|' + r[10];
    };
    h.mergeSecInfoRow = [&seen](const QString& cusip, const OFXPosRecord& r) { seen << cusip + '|' + r[1]; };
    const QString path = OneLine("pos.ofx", Fixture("fidelity.ofx"));
    QStringList whole;
    for (qsizetype length : {qsizetype(1) << 40, qsizetype(1), qsizetype(29), qsizetype(400)}) {
        seen.clear();
        OFXPartLength() = length;
        PrepareGrid();
        Load(path, "OFX", "1234567890", true);
        if (whole.isEmpty())
            whole = seen;
        else
            EXPECT_EQ(seen, whole) << length;
    }
    EXPECT_FALSE(whole.isEmpty());
    h.positionTagToField = nullptr;
    h.addPositionRow = nullptr;
    h.mergeSecInfoRow = nullptr;
}

} // namespace
