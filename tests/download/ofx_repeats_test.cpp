// A statement repeats its dates, amounts and tags many times over: each row still gets what
// its own transaction says, however many other texts came between two repeats, and a date
// that is no day is asked about for every row that carries it.
#include "reader_support.h"

#include <QDate>

using namespace mv;
using readertest::ReaderTest;

namespace {

class OFXRepeatsTest : public ReaderTest {};

// The day and amount of transaction i: hundreds of each, in an order that comes back to
// each one after many others.
QDate DayOf(int i) {
    return QDate(2005, 1, 1).addDays((i * 7919) % 300);
}
QString AmountOf(int i) {
    return QString::number((i * 37) % 150 + 1) + QStringLiteral(".25");
}

TEST_F(OFXRepeatsTest, EachRowGetsItsOwnDatesAmountsAndCodes) {
    constexpr int kTransactions = 700;
    QByteArray text = "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX>\r\n"
                      "<INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS>\r\n"
                      "<INVACCTFROM><BROKERID>example.com<ACCTID>5</INVACCTFROM>\r\n";
    // Thousands of tags no transaction uses come first, before any transaction tag is seen.
    for (int t = 0; t < 3000; ++t)
        text += "<EXTRA" + QByteArray::number(t) + ">x\r\n";
    text += "<INVTRANLIST>\r\n<DTSTART>20050101\r\n<DTEND>20051231\r\n";
    const auto ymd = [](const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")).toLatin1(); };
    for (int i = 0; i < kTransactions; ++i) {
        const QByteArray amount = AmountOf(i).toLatin1();
        if (i % 2 == 0) {
            // Every fourth transaction is written in lower case.
            QByteArray buy = "<BUYSTOCK>\r\n<INVBUY>\r\n<INVTRAN>\r\n<FITID>" + QByteArray::number(i) +
                             "\r\n<DTTRADE>" + ymd(DayOf(i)) + "\r\n<DTSETTLE>" + ymd(DayOf(i + 1)) +
                             "\r\n</INVTRAN>\r\n<SECID>\r\n<UNIQUEID>100000001\r\n<UNIQUEIDTYPE>CUSIP\r\n"
                             "</SECID>\r\n<UNITS>1\r\n<UNITPRICE>1\r\n<TOTAL>-" +
                             amount + "\r\n</INVBUY>\r\n</BUYSTOCK>\r\n";
            text += i % 4 == 0 ? buy.toLower() : buy;
        } else {
            text += "<INVBANKTRAN>\r\n<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>" + ymd(DayOf(i)) +
                    "\r\n<TRNAMT>-" + amount + "\r\n<FITID>" + QByteArray::number(i) +
                    "\r\n<NAME>FEE\r\n</STMTTRN>\r\n<SUBACCTFUND>CASH\r\n</INVBANKTRAN>\r\n";
        }
    }
    text += "</INVTRANLIST>\r\n</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>\r\n</OFX>\r\n";

    ASSERT_EQ(Load(Write("repeats.ofx", text), "OFX", "5"), kTransactions);
    const QString mdy = QStringLiteral("MM/dd/yyyy");
    for (int i = 0; i < kTransactions; ++i) {
        SCOPED_TRACE(i);
        const int row = i + 1;
        const bool buy = i % 2 == 0;
        // A purchase's negative total and a bank charge's negative amount both load positive.
        EXPECT_EQ(Cell(ColRawAmount, row), AmountOf(i));
        EXPECT_EQ(Cell(ColRawCode, row), buy ? "by" : "wd");
        EXPECT_EQ(Cell(ColRawMarker, row), buy ? "<BUYSTOCK>" : "DEBIT");
        EXPECT_EQ(Cell(ColRawDate, row), DayOf(buy ? i + 1 : i).toString(mdy));
        if (buy) {
            EXPECT_EQ(Cell(ColRawTrade, row), DayOf(i).toString(mdy));
        }
    }
    EXPECT_TRUE(acctFound);
}

TEST_F(OFXRepeatsTest, ADateThatIsNoDayIsCountedForEveryRowThatCarriesIt) {
    QByteArray text = "OFXHEADER:100\n<OFX><INVACCTFROM><ACCTID>5</INVACCTFROM><INVTRANLIST>\n";
    for (const char* day : {"20051301", "20050102", "20051301", "20051301"})
        text += QByteArray("<INCOME><INVTRAN><DTTRADE>") + day +
                "</INVTRAN><INCOMETYPE>DIV<TOTAL>5</INCOME>\n";
    text += "</INVTRANLIST></OFX>\n";
    ASSERT_EQ(Load(Write("noday.ofx", text), "OFX", "5"), 4);
    // The box once, then the file's report counts each row that raised it.
    EXPECT_EQ(prompter.Count("Converting date13012005"), 1);
    EXPECT_EQ(prompter.Count("Converting date: 3 record(s)"), 1);
    EXPECT_EQ(Cell(ColRawDate, 2), "01/02/2005");
}

} // namespace
