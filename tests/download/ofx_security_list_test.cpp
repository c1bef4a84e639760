// The security list of an investment statement file names the securities of its rows: an
// option's description names the option (never its underlying security), the list serves
// every statement of its file wherever it stands, and a description left open keeps its
// security.
#include "reader_support.h"

using namespace mv;
using readertest::kHeader;
using readertest::ReaderTest;

namespace {

QByteArray ShapeBytes(const char* name) {
    QFile f(QStringLiteral(MARAVEL_FIXTURES_DIR "/shapes/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The text from the line holding "from" up to the end of the line holding "to".
QByteArray LinesFromTo(const QByteArray& text, const QByteArray& from, const QByteArray& to) {
    const qsizetype start = text.lastIndexOf('\n', text.indexOf(from)) + 1;
    const qsizetype end = text.indexOf('\n', text.indexOf(to, start) + 1) + 1;
    return text.mid(start, end - start);
}

// A small investment statement: one purchase of each CUSIP given.
QByteArray Statement(const char* acct, const QStringList& cusips) {
    QByteArray s = "<INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><DTASOF>20240628\r\n"
                   "<INVACCTFROM><BROKERID>broker.example<ACCTID>" +
                   QByteArray(acct) +
                   "</INVACCTFROM>\r\n"
                   "<INVTRANLIST><DTSTART>20240601<DTEND>20240628\r\n";
    int fitId = 0;
    for (const QString& cusip : cusips)
        s += "<BUYSTOCK><INVBUY><INVTRAN><FITID>" + QByteArray(acct) + QByteArray::number(++fitId) +
             "<DTTRADE>20240603</INVTRAN><SECID><UNIQUEID>" + cusip.toLatin1() +
             "<UNIQUEIDTYPE>CUSIP</SECID><UNITS>10<UNITPRICE>5<TOTAL>-50</INVBUY><BUYTYPE>BUY</BUYSTOCK>\r\n";
    s += "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>\r\n";
    return s;
}

QByteArray Description(const char* kind, const char* cusip, const char* ticker, const char* name,
                       bool closed = true) {
    return "<" + QByteArray(kind) + "INFO><SECINFO><SECID><UNIQUEID>" + cusip +
           "<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>" + name + "<TICKER>" + ticker + "</SECINFO>" +
           (closed ? "</" + QByteArray(kind) + "INFO>" : QByteArray()) + "\r\n";
}

QByteArray SecList(const QByteArray& descriptions) {
    return "<SECLISTMSGSRSV1><SECLIST>\r\n" + descriptions + "</SECLIST></SECLISTMSGSRSV1>\r\n";
}

const QByteArray kOFX = "<OFX>\r\n";
const QByteArray kEnd = "</OFX>\r\n";

class OFXSecurityListTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        TrnEngineHooks().addSecurity = [this](const QString& s, const QString& c, const QString& n,
                                              const QString& t) { securities << s + '|' + c + '|' + n + '|' + t; };
    }
    int LoadOFX(const QByteArray& bytes, const QString& acct) {
        PrepareGrid();
        securities.clear();
        return Load(Write(QStringLiteral("s.ofx"), bytes), QStringLiteral("OFX"), acct);
    }
    // Each row as CUSIP, symbol, name and security type, one line a row.
    static QString Rows() {
        QStringList rows;
        for (int row = 1; row <= ReviewGrid().DataRowCnt(); ++row)
            rows << QStringList{Cell(ColRawCusip, row), Cell(ColRawSymbol, row), Cell(ColRawName, row),
                                Cell(ColRawSecType, row)}
                        .join('|');
        return rows.join('\n');
    }
    QStringList securities;
};

// The option's own SECID stands in its SECINFO; the SECID after it names the underlying
// security, which keeps its own description whichever comes first in the list.
TEST_F(OFXSecurityListTest, AnOptionsDescriptionNamesTheOptionNotItsUnderlying) {
    const QByteArray file = ShapeBytes("option_security_list.ofx");
    const QByteArray stock = LinesFromTo(file, "<STOCKINFO>", "</STOCKINFO>");
    const QByteArray option = LinesFromTo(file, "<OPTINFO>", "</OPTINFO>");
    ASSERT_TRUE(stock.contains("XYZ") && option.contains("XYZC50"));
    QByteArray optionFirst = file;
    optionFirst.replace(stock + option, option + stock);
    ASSERT_NE(optionFirst, file);
    QByteArray oneLine = file;
    const qsizetype body = oneLine.indexOf("<OFX>");
    oneLine = oneLine.left(body) + oneLine.mid(body).replace("\r\n", "").replace("  ", "") + "\r\n";
    // Out of the usual order: the underlying's SECID before the option's SECINFO; and the
    // SECINFO's end tag missing, so that the underlying's SECID stands in it too.
    const QByteArray underlying = LinesFromTo(option, "\n        <SECID>", "\n        </SECID>");
    ASSERT_TRUE(underlying.contains("999999101"));
    QByteArray movedOption = option;
    movedOption.replace(underlying, "").replace("<OPTINFO>\r\n", "<OPTINFO>\r\n" + underlying);
    const QByteArray underlyingFirst = QByteArray(file).replace(option, movedOption);
    const QByteArray secInfoOpen =
        QByteArray(file).replace(option, QByteArray(option).replace("        </SECINFO>\r\n", ""));
    ASSERT_TRUE(underlyingFirst != file && secInfoOpen != file && underlyingFirst != secInfoOpen);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"the stock's description first", file},
        {"the option's description first", optionFirst},
        {"the whole body on one line", oneLine},
        {"the underlying's SECID before the option's SECINFO", underlyingFirst},
        {"the option's SECINFO left open", secInfoOpen},
    };
    const QStringList rows = {"999999101|XYZ|Xyz Corp|stock", "999999AA1|XYZC50|Xyz Jun 50 Call|opt"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LoadOFX(c.bytes, "7001"), 2);
        EXPECT_EQ(Rows(), rows.join('\n'));
        // The purchase of 10 shares stays 10 shares (an option's would count by the contract).
        EXPECT_DOUBLE_EQ(CellLeadingNumber(Cell(ColRawQty, 1)), 10);
        QStringList stored = securities;
        stored.sort();
        EXPECT_EQ(stored.join(';'), "XYZC50|999999AA1|Xyz Jun 50 Call|opt;XYZ|999999101|Xyz Corp|stock");
    }
}

// The security list stands in a message set of its own, after the statements or before
// them: it names the rows of every statement of the account in the file.
TEST_F(OFXSecurityListTest, ASecurityListNamesTheRowsOfEveryStatementOfItsFile) {
    // The brokerage account 7000 has two account ids at the broker.
    {
        QFile options(OptionsFileName);
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("[7000]\r\nAcctids=7001,7002\r\n");
    }
    const QByteArray list = SecList(Description("STOCK", "111111111", "AAA", "Alpha Inc") +
                                    Description("MF", "222222222", "BBB", "Beta Fund"));
    const QByteArray first = Statement("7001", {"111111111"});
    const QByteArray second = Statement("7002", {"222222222", "111111111"});
    const QString alpha = "111111111|AAA|Alpha Inc|stock", beta = "222222222|BBB|Beta Fund|mf";
    struct Case {
        const char* name;
        QByteArray body;
        const char* acct;
        QStringList rows;
    };
    const Case cases[] = {
        {"after both, the first the account's", first + second + list, "7001", {alpha}},
        {"after both, both the account's", first + second + list, "7000", {alpha, beta, alpha}},
        {"before both, both the account's", list + first + second, "7000", {alpha, beta, alpha}},
        {"before both, the second the account's", list + first + second, "7002", {beta, alpha}},
        {"between them, both the account's", first + list + second, "7000", {alpha, beta, alpha}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadOFX(kHeader + kOFX + c.body + kEnd, c.acct);
        EXPECT_EQ(Rows(), c.rows.join('\n'));
        EXPECT_TRUE(securities.contains("AAA|111111111|Alpha Inc|stock"));
    }
}

// A description whose end tag is missing ends where the next begins: it keeps its security,
// and the user is told once, as for a position left open.
TEST_F(OFXSecurityListTest, ADescriptionLeftOpenKeepsItsSecurity) {
    const QByteArray body = Statement("7001", {"111111111", "222222222"}) +
                            SecList(Description("STOCK", "111111111", "AAA", "Alpha Inc", false) +
                                    Description("MF", "222222222", "BBB", "Beta Fund"));
    ASSERT_EQ(LoadOFX(kHeader + kOFX + body + kEnd, "7001"), 2);
    EXPECT_EQ(Rows(), "111111111|AAA|Alpha Inc|stock\n222222222|BBB|Beta Fund|mf");
    ASSERT_EQ(prompter.Count("Starting a new OFX security"), 1);
    EXPECT_EQ(prompter.boxes.back(), "Starting a new OFX security: <MFINFO>\r\n before finishing another "
                                     "security:\r\n<STOCKINFO>\r\nCUSIP:111111111");
}

} // namespace
