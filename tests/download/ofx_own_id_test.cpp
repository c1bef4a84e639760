// Every row an OFX statement gives carries its transaction's FITID beside it, investment rows
// and their cash rows as well as bank rows, whatever its length or text; column 13 keeps what it
// held (an investment row's transaction type). A row the reader adds beside another of the same
// transaction carries that ID and its own code.
#include "reader_support.h"

#include "engine/rows/statement_trn_key.h"

using namespace mv;
using readertest::kHeader;
using readertest::kSignOn;
using readertest::ReaderTest;

namespace {

const QByteArray kSecId = "<SECID><UNIQUEID>458140100<UNIQUEIDTYPE>CUSIP</SECID>";
const QByteArray kLongId = "a&b=c%d;e " + QByteArray(245, 'Z');

QByteArray InvTran(const QByteArray& fitId) {
    return "<INVTRAN>" + (fitId.isNull() ? QByteArray() : "<FITID>" + fitId) + "<DTTRADE>20240110</INVTRAN>";
}

struct Case {
    const char* name;
    QByteArray transaction;
    QStringList ids, markers; // each row's own ID and column 13
};
const Case kCases[] = {
    {"a buy",
     "<BUYSTOCK><INVBUY>" + InvTran("T-1") + kSecId + "<UNITS>10<TOTAL>-30.00</INVBUY></BUYSTOCK>",
     {"T-1"},
     {"<BUYSTOCK>"}},
    {"a cash transaction of one character",
     "<INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240110<TRNAMT>25.00<FITID>7<NAME>IN</STMTTRN></"
     "INVBANKTRAN>",
     {"7"},
     {"CREDIT"}},
    {"a reinvestment",
     "<REINVEST>" + InvTran("R1") + kSecId + "<INCOMETYPE>DIV<TOTAL>-20.00<UNITS>2</REINVEST>",
     {"R1", "R1\x1F"
            "by"},
     {"<REINVEST>", "<REINVEST>"}},
    {"a bond bought with accrued interest",
     "<BUYDEBT><INVBUY>" + InvTran("B1") + kSecId +
         "<UNITS>10<TOTAL>-30.00</INVBUY><ACCRDINT>-1.50</BUYDEBT>",
     {"B1", "B1\x1F"
            "in"},
     {"<BUYDEBT>", "<ACCRDINT>"}},
    {"an ID of 255 characters",
     "<INCOME>" + InvTran(kLongId) + kSecId + "<INCOMETYPE>DIV<TOTAL>5.00</INCOME>",
     {QString::fromLatin1(kLongId)},
     {"<INCOME>"}},
    {"no ID",
     "<INCOME>" + InvTran(QByteArray()) + kSecId + "<INCOMETYPE>DIV<TOTAL>5.00</INCOME>",
     {""},
     {"<INCOME>"}},
};

QByteArray InvestmentFile(const QByteArray& transaction) {
    return kHeader + kSignOn +
           "<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n"
           "<INVSTMTRS><DTASOF>20240131<CURDEF>USD\r\n"
           "<INVACCTFROM><BROKERID>broker.example<ACCTID>5550</INVACCTFROM>\r\n"
           "<INVTRANLIST><DTSTART>20240101<DTEND>20240131\r\n" +
           transaction + "\r\n</INVTRANLIST>\r\n</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>\r\n</OFX>\r\n";
}

class OFXOwnIdTest : public ReaderTest {
protected:
    static QStringList Ids() {
        QStringList ids;
        for (int row = 1; row <= ReviewGrid().DataRowCnt(); ++row) {
            bool given = false;
            ids << ReviewRowOwnId(row, &given);
            EXPECT_TRUE(given) << "row " << row << " carries no field";
        }
        return ids;
    }
    static QStringList Markers() {
        QStringList out;
        for (int row = 1; row <= ReviewGrid().DataRowCnt(); ++row)
            out << Cell(ColRawMarker, row);
        return out;
    }
};

TEST_F(OFXOwnIdTest, EveryInvestmentRowCarriesItsTransactionsId) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PrepareGrid();
        ASSERT_EQ(Load(Write("own.ofx", InvestmentFile(c.transaction)), "OFX", "5550"), c.ids.size());
        EXPECT_EQ(Ids(), c.ids);
        EXPECT_EQ(Markers(), c.markers);
    }
}

// The next transaction's ID is its own: an ID is not carried over to one that gives none.
TEST_F(OFXOwnIdTest, ATransactionWithoutAnIdTakesNoneOfTheOneBefore) {
    PrepareGrid();
    ASSERT_EQ(
        Load(Write("own.ofx", InvestmentFile(kCases[0].transaction + kCases[5].transaction)), "OFX", "5550"),
        2);
    EXPECT_EQ(Ids(), (QStringList{"T-1", ""}));
}

TEST_F(OFXOwnIdTest, ABankRowOfOneCharacterCarriesIt) {
    PrepareGrid();
    const QByteArray file =
        kHeader + kSignOn +
        "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STMTRS><CURDEF>USD\r\n"
        "<BANKACCTFROM><BANKID>1<ACCTID>5550<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n"
        "<BANKTRANLIST><DTSTART>20240101<DTEND>20240131\r\n"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-11.00<FITID>1<NAME>A</STMTTRN>\r\n"
        "</BANKTRANLIST>\r\n</STMTRS></STMTTRNRS></BANKMSGSRSV1>\r\n</OFX>\r\n";
    ASSERT_EQ(Load(Write("bank.ofx", file), "OFX", "5550"), 1);
    EXPECT_EQ(Ids(), QStringList{"1"});
    EXPECT_EQ(Markers(), QStringList{"1"});
}

} // namespace
