// The aggregates that stand inside a transaction belong to it: an account named there (the
// other side of a transfer) ends neither the transaction nor its statement, and takes neither
// the statement's rows nor its balance. Every such aggregate, inside every kind of
// investment and bank transaction.
#include "reader_support.h"

using namespace mv;
using readertest::kHeader;
using readertest::kSignOn;
using readertest::ReaderTest;

namespace {


// The aggregates the OFX 1.x and 2.x definitions let stand inside a transaction, each with
// the children the definitions give it (SGML: elements without their end tags). Where an
// aggregate names an account, it names OLD77 of other.com.
struct Part {
    const char* name;
    QByteArray text;
};
const Part kParts[] = {
    // Inside an investment transaction.
    {"INVTRAN", "<INVTRAN><FITID>P1<SRVRTID>S1</INVTRAN>"},
    {"SECID", "<SECID><UNIQUEID>458140100<UNIQUEIDTYPE>CUSIP</SECID>"},
    {"INVBUY", "<INVBUY><MARKUP>0<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INVBUY>"},
    {"INVSELL", "<INVSELL><MARKDOWN>0<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INVSELL>"},
    {"CURRENCY", "<CURRENCY><CURRATE>1.0<CURSYM>CAD</CURRENCY>"},
    {"ORIGCURRENCY", "<ORIGCURRENCY><CURRATE>1.0<CURSYM>CAD</ORIGCURRENCY>"},
    {"INVACCTFROM (a transfer's source)", "<INVACCTFROM><BROKERID>other.com<ACCTID>OLD77</INVACCTFROM>"},
    {"INVACCTTO", "<INVACCTTO><BROKERID>other.com<ACCTID>OLD77</INVACCTTO>"},
    {"STMTTRN (inside INVBANKTRAN)", "<STMTTRN><FITID>P2<SIC>6211</STMTTRN>"},
    // Inside a bank transaction (also the one inside INVBANKTRAN).
    {"PAYEE",
     "<PAYEE><NAME>OTHER PAYEE<ADDR1>1 MAIN ST<CITY>SPRINGFIELD<STATE>IL<POSTALCODE>62701<PHONE>5550100</PAYEE>"},
    {"BANKACCTTO", "<BANKACCTTO><BANKID>121000248<ACCTID>OLD77<ACCTTYPE>CHECKING</BANKACCTTO>"},
    {"CCACCTTO", "<CCACCTTO><ACCTID>OLD77</CCACCTTO>"},
    {"IMAGEDATA", "<IMAGEDATA><IMAGETYPE>STATEMENT<IMAGEREF>A1B2<IMAGEREFTYPE>OPAQUE</IMAGEDATA>"},
    {"LOANPMTINFO", "<LOANPMTINFO><PRINAMT>1.00<INTAMT>0.50<ESCRWAMT><ESCRWTOTALAMT>0.25</ESCRWAMT></LOANPMTINFO>"},
    {"ESCRWAMT", "<ESCRWAMT><ESCRWTOTALAMT>0.25<ESCRWTAXAMT>0.25</ESCRWAMT>"},
};

const QByteArray kInvTran = "<INVTRAN><FITID>T1<DTTRADE>20240110</INVTRAN>";
const QByteArray kSecId = "<SECID><UNIQUEID>458140100<UNIQUEIDTYPE>CUSIP</SECID>";
const QByteArray kBuy = "<INVBUY>" + kInvTran + kSecId +
                        "<UNITS>10<UNITPRICE>3<TOTAL>-30.00<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INVBUY>";
const QByteArray kSell = "<INVSELL>" + kInvTran + kSecId +
                         "<UNITS>-10<UNITPRICE>3<TOTAL>30.00<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INVSELL>";

// One transaction of each kind; "@" marks where the aggregate goes: first thing inside it
// (inside the STMTTRN of an INVBANKTRAN), so that everything the transaction holds comes
// after it.
struct Kind {
    const char* name;
    QByteArray text;
    QStringList codes, amounts; // its rows
};
const Kind kInvestmentKinds[] = {
    {"BUYSTOCK", "<BUYSTOCK>@" + kBuy + "<BUYTYPE>BUY</BUYSTOCK>", {"by"}, {"30.00"}},
    {"BUYDEBT", "<BUYDEBT>@" + kBuy + "</BUYDEBT>", {"by"}, {"30.00"}},
    {"BUYMF", "<BUYMF>@" + kBuy + "<BUYTYPE>BUY</BUYMF>", {"by"}, {"30.00"}},
    {"BUYOPT", "<BUYOPT>@" + kBuy + "<OPTBUYTYPE>BUYTOOPEN<SHPERCTRCT>100</BUYOPT>", {"by"}, {"30.00"}},
    {"BUYOTHER", "<BUYOTHER>@" + kBuy + "</BUYOTHER>", {"by"}, {"30.00"}},
    {"SELLSTOCK", "<SELLSTOCK>@" + kSell + "<SELLTYPE>SELL</SELLSTOCK>", {"sl"}, {"30.00"}},
    {"SELLDEBT", "<SELLDEBT>@" + kSell + "<SELLREASON>SELL</SELLDEBT>", {"sl"}, {"30.00"}},
    {"SELLMF", "<SELLMF>@" + kSell + "<SELLTYPE>SELL</SELLMF>", {"sl"}, {"30.00"}},
    {"SELLOPT", "<SELLOPT>@" + kSell + "<OPTSELLTYPE>SELLTOCLOSE<SHPERCTRCT>100</SELLOPT>", {"sl"}, {"30.00"}},
    {"SELLOTHER", "<SELLOTHER>@" + kSell + "</SELLOTHER>", {"sl"}, {"30.00"}},
    {"INCOME", "<INCOME>@" + kInvTran + kSecId + "<INCOMETYPE>DIV<TOTAL>20.00<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INCOME>",
     {"dv"}, {"20.00"}},
    {"REINVEST",
     "<REINVEST>@" + kInvTran + kSecId + "<INCOMETYPE>DIV<TOTAL>-20.00<SUBACCTSEC>CASH<UNITS>2<UNITPRICE>10</REINVEST>",
     {"dv", "by"}, {"20.00", "20.00"}},
    {"TRANSFER",
     "<TRANSFER>@" + kInvTran + kSecId + "<SUBACCTSEC>CASH<UNITS>5<TFERACTION>IN<POSTYPE>LONG</TRANSFER>",
     {"by"}, {"0.00"}},
    {"INVBANKTRAN",
     "<INVBANKTRAN><STMTTRN>@<TRNTYPE>CREDIT<DTPOSTED>20240110<TRNAMT>25.00<FITID>T1<NAME>INTEREST</STMTTRN>"
     "<SUBACCTFUND>CASH</INVBANKTRAN>",
     {"dp"}, {"25.00"}},
    {"CLOSUREOPT",
     "<CLOSUREOPT>@" + kInvTran + kSecId + "<OPTACTION>EXPIRE<UNITS>1<SHPERCTRCT>100<SUBACCTSEC>CASH</CLOSUREOPT>",
     {"cs"}, {"0.00"}},
    {"INVEXPENSE", "<INVEXPENSE>@" + kInvTran + kSecId + "<TOTAL>-5.00<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INVEXPENSE>",
     {"wd"}, {"5.00"}},
    {"JRNLFUND", "<JRNLFUND>@" + kInvTran + "<SUBACCTTO>MARGIN<SUBACCTFROM>CASH<TOTAL>7.00</JRNLFUND>", {"dp"}, {"7.00"}},
    {"JRNLSEC", "<JRNLSEC>@" + kInvTran + kSecId + "<SUBACCTTO>MARGIN<SUBACCTFROM>CASH<UNITS>3</JRNLSEC>", {"dp"},
     {"0.00"}},
    {"MARGININTEREST", "<MARGININTEREST>@" + kInvTran + "<TOTAL>-4.00<SUBACCTFUND>MARGIN</MARGININTEREST>", {"in"},
     {"-4.00"}},
    {"RETOFCAP", "<RETOFCAP>@" + kInvTran + kSecId + "<TOTAL>6.00<SUBACCTSEC>CASH<SUBACCTFUND>CASH</RETOFCAP>", {"rc"},
     {"6.00"}},
    {"SPLIT",
     "<SPLIT>@" + kInvTran + kSecId +
         "<SUBACCTSEC>CASH<OLDUNITS>10<NEWUNITS>20<NUMERATOR>2<DENOMINATOR>1</SPLIT>",
     {"by"}, {"0.00"}},
};

// An investment statement of account 5550: an income before the transaction, one after it,
// and the available cash.
QByteArray InvestmentFile(const QByteArray& transaction) {
    return kHeader + kSignOn +
           "<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n"
           "<INVSTMTRS><DTASOF>20240131<CURDEF>USD\r\n"
           "<INVACCTFROM><BROKERID>broker.example<ACCTID>5550</INVACCTFROM>\r\n"
           "<INVTRANLIST><DTSTART>20240101<DTEND>20240131\r\n"
           "<INCOME><INVTRAN><FITID>I1<DTTRADE>20240105</INVTRAN>" +
           kSecId + "<INCOMETYPE>DIV<TOTAL>11.00<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INCOME>\r\n" + transaction +
           "\r\n<INCOME><INVTRAN><FITID>I2<DTTRADE>20240115</INVTRAN>" + kSecId +
           "<INCOMETYPE>DIV<TOTAL>44.00<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INCOME>\r\n"
           "</INVTRANLIST>\r\n"
           "<INVBAL><AVAILCASH>500.00<MARGINBALANCE>0<SHORTBALANCE>0</INVBAL>\r\n"
           "</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>\r\n</OFX>\r\n";
}

// The bank transactions: in a bank statement's list, in a card statement's list, and after
// its list's end (as one bank exports them). "@" as above.
const QByteArray kBankTran = "<STMTTRN>@<TRNTYPE>DEBIT<DTPOSTED>20240110<TRNAMT>-30.00<FITID>T1<NAME>MIDDLE</STMTTRN>";
struct BankKind {
    const char* name;
    const char *open, *acctFrom, *close; // the statement's message set, account and ends
    bool afterList;
};
const BankKind kBankKinds[] = {
    {"bank statement", "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STMTRS><CURDEF>USD",
     "<BANKACCTFROM><BANKID>1<ACCTID>5550<ACCTTYPE>CHECKING</BANKACCTFROM>", "</STMTRS></STMTTRNRS></BANKMSGSRSV1>",
     false},
    {"card statement", "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1<CCSTMTRS><CURDEF>USD",
     "<CCACCTFROM><ACCTID>5550</CCACCTFROM>", "</CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1>", false},
    {"bank statement, after the list's end", "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STMTRS><CURDEF>USD",
     "<BANKACCTFROM><BANKID>1<ACCTID>5550<ACCTTYPE>CHECKING</BANKACCTFROM>", "</STMTRS></STMTTRNRS></BANKMSGSRSV1>",
     true},
};

QByteArray BankFile(const BankKind& kind, const QByteArray& transaction) {
    QByteArray list = "<BANKTRANLIST><DTSTART>20240101<DTEND>20240131\r\n"
                      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-11.00<FITID>B1<NAME>BEFORE</STMTTRN>\r\n";
    if (kind.afterList) list += "</BANKTRANLIST>\r\n";
    list += transaction + "\r\n<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240115<TRNAMT>44.00<FITID>B2<NAME>AFTER</STMTTRN>\r\n";
    if (!kind.afterList) list += "</BANKTRANLIST>\r\n";
    return kHeader + kSignOn + kind.open + "\r\n" + kind.acctFrom + "\r\n" + list +
           "<LEDGERBAL><BALAMT>500.00<DTASOF>20240131</LEDGERBAL>\r\n" + kind.close + "\r\n</OFX>\r\n";
}

class OFXInnerAggregatesTest : public ReaderTest {
protected:
    int LoadOFX(const QByteArray& bytes, const QString& acct) {
        PrepareGrid();
        return Load(Write(QStringLiteral("inner.ofx"), bytes), QStringLiteral("OFX"), acct);
    }
    static QStringList Column(int col) {
        QStringList out;
        for (int row = 1; row <= ReviewGrid().DataRowCnt(); ++row)
            out << Cell(col, row);
        return out;
    }
    // The file read for its own account gives the rows and the balance; read for the
    // account named inside the transaction it gives nothing.
    void ExpectRead(const QByteArray& file, const QStringList& codes, const QStringList& amounts,
                    const QString& broker) {
        ASSERT_EQ(LoadOFX(file, "5550"), codes.size());
        EXPECT_TRUE(acctFound);
        EXPECT_EQ(Column(ColRawCode), codes);
        EXPECT_EQ(Column(ColRawAmount), amounts);
        EXPECT_EQ(Column(ColRawAccount), QStringList(QList<QString>(codes.size(), "5550")));
        EXPECT_EQ(Column(ColRawBroker), QStringList(QList<QString>(codes.size(), broker)));
        EXPECT_EQ(GetStmtBalAmt(), "500.00");
        EXPECT_EQ(LoadOFX(file, "OLD77"), 0);
        EXPECT_FALSE(acctFound);
        EXPECT_EQ(GetStmtBalAmt(), "");
    }
};

TEST_F(OFXInnerAggregatesTest, EveryAggregateInsideEveryInvestmentTransactionIsPartOfIt) {
    for (const Kind& kind : kInvestmentKinds) {
        const QStringList codes = QStringList{"dv"} + kind.codes + QStringList{"dv"};
        const QStringList amounts = QStringList{"11.00"} + kind.amounts + QStringList{"44.00"};
        {
            SCOPED_TRACE(std::string(kind.name) + " alone");
            ExpectRead(InvestmentFile(QByteArray(kind.text).replace("@", "")), codes, amounts, "broker.example");
        }
        for (const Part& part : kParts) {
            SCOPED_TRACE(std::string(part.name) + " inside " + kind.name);
            ExpectRead(InvestmentFile(QByteArray(kind.text).replace("@", part.text)), codes, amounts,
                       "broker.example");
        }
    }
}

// A split's terms travel in its row: the ratio and the holding before and after in its type, the
// shares it gives in its quantity, and the cash a fraction is paid in as its amount (money in).
TEST_F(OFXInnerAggregatesTest, ASplitsTermsAndItsCashForAFractionAreItsRows) {
    const struct {
        const char* terms;
        const char* marker;
        const char* amount;
    } cases[] = {
        {"<OLDUNITS>25<NEWUNITS>2<NUMERATOR>1<DENOMINATOR>10<FRACCASH>11.00", "<SPLIT> 1/10 units 25>2", "-11.00"},
        {"<OLDUNITS>71<NEWUNITS>106<FRACCASH>30", "<SPLIT> 106/71 units 71>106", "-30.00"},
        {"<OLDUNITS>10<NEWUNITS>20<NUMERATOR>2<DENOMINATOR>1", "<SPLIT> 2/1 units 10>20", "0.00"},
        // No whole share left: the new units of 0 are the statement's too.
        {"<OLDUNITS>4<NEWUNITS>0<NUMERATOR>1<DENOMINATOR>10<FRACCASH>7.12", "<SPLIT> 1/10 units 4>0", "-7.12"},
        // None given: the ratio alone.
        {"<OLDUNITS>4<NUMERATOR>1<DENOMINATOR>10", "<SPLIT> 1/10", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        const QByteArray split = "<SPLIT>" + kInvTran + kSecId + "<SUBACCTSEC>CASH" + c.terms + "</SPLIT>";
        ASSERT_EQ(LoadOFX(InvestmentFile(split), "5550"), 3);
        EXPECT_EQ(Cell(ColRawCode, 2), "by");
        EXPECT_EQ(Cell(ColRawMarker, 2).trimmed(), c.marker);
        EXPECT_EQ(Cell(ColRawAmount, 2), c.amount);
    }
}

TEST_F(OFXInnerAggregatesTest, EveryAggregateInsideEveryBankTransactionIsPartOfIt) {
    const QStringList codes = {"DEBIT", "DEBIT", "CREDIT"};
    const QStringList amounts = {"-11.00", "-30.00", "44.00"};
    for (const BankKind& kind : kBankKinds) {
        {
            SCOPED_TRACE(std::string(kind.name) + " alone");
            ExpectRead(BankFile(kind, QByteArray(kBankTran).replace("@", "")), codes, amounts, "FIRSTBANK");
        }
        for (const Part& part : kParts) {
            // A bank transaction holds no other.
            if (QByteArray(part.name).startsWith("STMTTRN")) continue;
            SCOPED_TRACE(std::string(part.name) + " inside the " + kind.name + "'s transaction");
            ExpectRead(BankFile(kind, QByteArray(kBankTran).replace("@", part.text)), codes, amounts, "FIRSTBANK");
        }
    }
}

} // namespace
