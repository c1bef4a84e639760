// OFX statements loaded through the loader: the real files, the row shapes of each
// transaction kind, the account matching, the security list and the positions.
#include "download/acct_ids.h"
#include "engine/record/statement_trn_account.h"
#include "reader_support.h"

#include <tuple>

using namespace mv;
using readertest::ReaderTest;

namespace {

const QString kTwoAccounts = QStringLiteral(MARAVEL_SOURCE_DIR "/tests/fixtures/readers/two_accounts.ofx");

struct Security {
    QString symbol, cusip, name, type;
};

class OFXLoadTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        TrnEngineHooks().addSecurity = [this](const QString& s, const QString& c, const QString& n,
                                              const QString& t) {
            securities.push_back({s, c, n, t});
        };
    }
    std::vector<Security> securities;
};

TEST_F(OFXLoadTest, FidelityStatementGivesARowPerTransaction) {
    ASSERT_EQ(Load(Fixture("fidelity.ofx"), "OFX", "1234567890"), 17);
    EXPECT_TRUE(isOFX);
    EXPECT_TRUE(acctFound);
    EXPECT_TRUE(headerSeen);
    // First buy: code by, positive amount, units as given, CUSIP, then the security list.
    EXPECT_EQ(Cell(ColRawAccount, 1), "01234567890");
    EXPECT_EQ(Cell(ColRawCode, 1), "by");
    EXPECT_EQ(Cell(ColRawAmount, 1), "2,571.45");
    EXPECT_EQ(Cell(ColRawDate, 1), "07/20/2012");
    EXPECT_EQ(Cell(ColRawCusip, 1), "458140100");
    EXPECT_EQ(Cell(ColRawSymbol, 1), "INTC");
    EXPECT_EQ(Cell(ColRawName, 1), "INTEL CORP");
    EXPECT_EQ(Cell(ColRawSecType, 1), "stock");
    EXPECT_EQ(Cell(ColRawMarker, 1), "<BUYSTOCK>");
    EXPECT_EQ(Cell(ColRawBroker, 1), "fidelity.com");
    EXPECT_DOUBLE_EQ(CellLeadingNumber(Cell(ColRawQty, 1)), 100);
    // Codes in file order.
    QStringList codes;
    for (int row = 1; row <= 17; ++row)
        codes << Cell(ColRawCode, row);
    EXPECT_EQ(codes.join(','), "by,by,by,by,by,by,by,by,dv,dv,dv,dv,sl,sl,dp,wd,dp");
    // A sale's units become positive; the bank transaction's negative amount is a charge.
    EXPECT_DOUBLE_EQ(CellLeadingNumber(Cell(ColRawQty, 13)), 8);
    EXPECT_EQ(Cell(ColRawAmount, 16), "0.97");
    // The security list's "&amp;" arrives as "&" in the rows and in the symbol store.
    bool spdr = false;
    for (int row = 1; row <= 17; ++row)
        if (Cell(ColRawCusip, row) == "78462F103") {
            EXPECT_EQ(Cell(ColRawName, row), "SPDR S&P 500 ETF TRUST UNIT SER 1 S&P");
            spdr = true;
        }
    EXPECT_TRUE(spdr);
    bool stored = false;
    for (const auto& s : securities)
        if (s.cusip == "78462F103") {
            EXPECT_EQ(s.name, "SPDR S&P 500 ETF TRUST UNIT SER 1 S&P");
            EXPECT_EQ(s.type, "stock");
            stored = true;
        }
    EXPECT_TRUE(stored);
    EXPECT_EQ(GetStmtDateStart(), "20120710000000.000[-4:EDT]");
}

TEST_F(OFXLoadTest, RealInvestmentFilesLoadWithoutQuestions) {
    EXPECT_GT(Load(Fixture("vanguard.ofx"), "OFX", "01234567890"), 0);
    PrepareGrid();
    EXPECT_GT(Load(Fixture("investment_medium.ofx"), "OFX", "ABC123"), 0);
    EXPECT_EQ(prompter.Count("Invalid transaction tag"), 0);
    EXPECT_EQ(prompter.Count("Starting a new OFX"), 0);
}

TEST_F(OFXLoadTest, TwoAccountFilePicksTheMatchingStatement) {
    // 000123-45 in the file is the account 12345.
    ASSERT_EQ(Load(kTwoAccounts, "OFX", "12345"), 6);
    EXPECT_TRUE(acctFound);
    for (int row = 1; row <= 6; ++row)
        EXPECT_EQ(Cell(ColRawAccount, row), "000123-45");
    // The transfer names the other account inside the list: the statement stays on.
    EXPECT_EQ(Cell(ColRawCode, 1), "wd");
    EXPECT_EQ(Cell(ColRawAmount, 1), "75.25");
    EXPECT_EQ(Cell(ColRawMarker, 1), "XFER");
    // REINVEST: a dividend row and a buy row, both positive.
    EXPECT_EQ(Cell(ColRawCode, 2), "dv");
    EXPECT_EQ(Cell(ColRawCode, 3), "by");
    EXPECT_EQ(Cell(ColRawAmount, 2), "100.00");
    EXPECT_EQ(Cell(ColRawAmount, 3), "100.00");
    EXPECT_EQ(Cell(ColRawSecType, 2), "stock");
    EXPECT_EQ(Cell(ColRawMarker, 3), "<REINVEST>");
    EXPECT_EQ(Cell(ColRawDate, 2), "01/06/2005");
    EXPECT_EQ(Cell(ColRawTrade, 2), "01/05/2005");
    EXPECT_EQ(Cell(ColRawComment, 2), "DIV AT&T");
    EXPECT_EQ(Cell(ColRawSymbol, 2), "T");
    EXPECT_EQ(Cell(ColRawName, 2), "AT&T INC");
    // Accrued interest: an extra "in" row with the interest as it came and positive units.
    EXPECT_EQ(Cell(ColRawCode, 4), "by");
    EXPECT_EQ(Cell(ColRawCode, 5), "in");
    EXPECT_EQ(Cell(ColRawAmount, 5), "-12.50");
    EXPECT_DOUBLE_EQ(CellLeadingNumber(Cell(ColRawQty, 5)), 10);
    EXPECT_EQ(Cell(ColRawMarker, 5), "<ACCRDINT>");
    EXPECT_EQ(Cell(ColRawCommission, 5), "0.00");
    // An expense with a negative total (a fee) is a withdrawal.
    EXPECT_EQ(Cell(ColRawCode, 6), "wd");
    EXPECT_EQ(Cell(ColRawAmount, 6), "25.00");
    EXPECT_EQ(GetStmtBalAmt(), "1500.25");
    EXPECT_EQ(GetStmtBalDate(), "20050131");
}

TEST_F(OFXLoadTest, OtherAccountOfTheFileGetsOnlyItsOwnRows) {
    ASSERT_EQ(Load(kTwoAccounts, "OFX", "11122"), 1);
    EXPECT_EQ(Cell(ColRawCusip, 1), "111111111");
    PrepareGrid();
    EXPECT_EQ(Load(kTwoAccounts, "OFX", "999"), 0);
    EXPECT_FALSE(acctFound);
    EXPECT_TRUE(headerSeen);
}

// An expense's total is signed as every OFX amount: negative is money out (foreign tax
// withheld, a fee), positive money in, whatever broker wrote it. Only a total without a sign
// is left to the brokers' known habits.
TEST_F(OFXLoadTest, ExpenseSignIsTheFilesSign) {
    const struct {
        const char* broker;
        const char* total;
        const char* code;
        const char* amount;
    } cases[] = {
        {"example", "-21.89", "wd", "21.89"}, {"Harris", "-21.89", "wd", "21.89"},
        {"example", "25.00", "dp", "25.00"},  {"First Clearing LLC", "25.00", "dp", "25.00"},
        {"example", "0", "dp", "0"},          {"HARRIS", "0", "wd", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.broker) + " " + c.total);
        QString amount = c.total;
        EXPECT_EQ(OFXAggToTrnCode("</INVEXPENSE>", "", amount, "", "", "", "", "", c.broker), c.code);
        EXPECT_EQ(amount, c.amount);
    }
}

// An option's own buy or sell type gives its side; a type it does not know is asked about
// (until the user stops the questions) and taken as the plain buy or sell.
TEST_F(OFXLoadTest, OptionTypesGiveTheirSide) {
    const struct {
        const char* agg;
        const char* optBuy;
        const char* optSell;
        const char* code;
    } cases[] = {
        {"</BUYOPT>", "BUYTOOPEN", "", "by"},    {"</BUYOPT>", "buytoclose", "", "cs"},
        {"</SELLOPT>", "", "SELLTOOPEN", "ss"},  {"</SELLOPT>", "", "selltoclose", "sl"},
        {"</BUYOPT>", "BUY", "", "by"},          {"</BUYOPT>", "XX", "", "by"},
        {"</SELLOPT>", "", "SELL", "sl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.agg) + c.optBuy + c.optSell);
        QString amount = QStringLiteral("100");
        EXPECT_EQ(OFXAggToTrnCode(c.agg, "", amount, "", "", "", c.optBuy, c.optSell, "example"), c.code);
    }
    // The first unknown buy type is asked about; the answer stops the questions for buys only.
    EXPECT_EQ(prompter.Count("Invalid OptBuyType\r\nBUY\r\nAssume Buy"), 1);
    EXPECT_EQ(prompter.Count("Invalid OptBuyType"), 1);
    EXPECT_EQ(prompter.Count("Invalid OptSellType\r\nSELL\r\nAssume Sell"), 1);
}

// Every aggregate that ends an investment transaction is told by its closing tag, in any
// case, and gives its security type and transaction code; a tag that only looks like one
// (another length, an opening tag, a name inside a transaction) ends none.
TEST_F(OFXLoadTest, EachClosingAggregateGivesItsTypeAndCode) {
    const struct {
        const char* tag;
        const char* secType; // (an income's: INTEREST's)
        int code;            // 0: none
    } cases[] = {
        {"</BUYDEBT>", "debt", 3},     {"</BUYMF>", "mf", 3},
        {"</BUYOPT>", "opt", 3},       {"</BUYOTHER>", "other", 3},
        {"</BUYSTOCK>", "stock", 3},   {"</CLOSUREOPT>", "opt", 4},
        {"</INCOME>", "debt", 7},      {"</INVBANKTRAN>", "other", 5},
        {"</INVEXPENSE>", "other", 5}, {"</JRNLFUND>", "other", 5},
        {"</JRNLSEC>", "other", 5},    {"</MARGININTEREST>", "other", 7},
        {"</REINVEST>", "debt", 7},    {"</RETOFCAP>", "stock", 8},
        {"</SELLDEBT>", "debt", 9},    {"</SELLMF>", "mf", 9},
        {"</SELLOPT>", "opt", 9},      {"</SELLOTHER>", "other", 9},
        {"</SELLSTOCK>", "stock", 9},  {"</SPLIT>", "stock", 3},
        {"</TRANSFER>", "other", 3},   {"</buystock>", "stock", 3},
        {"</SellMF>", "mf", 9},        {"</BUYSTOCKS>", "other", 0},
        {"</BUYSTOC>", "other", 0},    {"</SELL>", "other", 0},
        {"</INVTRAN>", "other", 0},    {"<BUYSTOCK>", "other", 0},
        {"<</BUYSTOCK>", "other", 0},  {"BUYSTOCK", "other", 0},
        {"</>", "other", 0},           {"", "other", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(OFXAggToSecType(c.tag, "INTEREST"), c.secType);
        QString amount = QStringLiteral("5");
        const QString code =
            OFXAggToTrnCode(c.tag, "INTEREST", amount, "IN", "", "", "BUYTOOPEN", "SELLTOCLOSE", "example");
        EXPECT_EQ(code, c.code ? TrnCode(c.code) : QString());
        EXPECT_EQ(amount, "5");
    }
    EXPECT_TRUE(prompter.boxes.empty());
}

// The real export's shape: foreign tax withheld written as an expense with a negative total
// loads as a withdrawal of that amount, for an ordinary and a listed broker alike.
TEST_F(OFXLoadTest, NegativeExpenseTotalLoadsAsAWithdrawal) {
    for (const char* broker : {"brokerage.example.com", "Harris"}) {
        SCOPED_TRACE(broker);
        QFile f(QStringLiteral(MARAVEL_FIXTURES_DIR "/shapes/expense_negative_total.ofx"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll().replace("brokerage.example.com", broker);
        PrepareGrid();
        ASSERT_EQ(Load(Write("expense.ofx", text), "OFX", "X1234567"), 2);
        EXPECT_EQ(Cell(ColRawCode, 1), "dv");
        EXPECT_EQ(Cell(ColRawAmount, 1), "145.90");
        EXPECT_EQ(Cell(ColRawCode, 2), "wd");
        EXPECT_EQ(Cell(ColRawAmount, 2), "21.89");
        EXPECT_EQ(Cell(ColRawComment, 2), "FOREIGN TAX WITHHELD");
    }
}

// A cash transaction's signed amount gives its direction whatever its type; an amount of 0.00
// gives none, and its type does: a broker's correction of a booked interest to nothing is that
// deposit. A type that goes either way keeps the withdrawal.
TEST_F(OFXLoadTest, CashTransactionOfNothingGoesTheWayOfItsType) {
    const struct {
        const char* type;
        const char* amount;
        const char* code;
        const char* shown;
    } cases[] = {
        {"INT", "0.00", "dp", "0.00"},     {"CREDIT", "0", "dp", "0.00"},  {"DIV", "-0.00", "dp", "0.00"},
        {"DEP", "0.00", "dp", "0.00"},     {"DIRECTDEP", ".00", "dp", "0.00"},
        {"int", "0.00", "dp", "0.00"},     {"FEE", "0.00", "wd", "0.00"},  {"DEBIT", "0.00", "wd", "0.00"},
        {"XFER", "0.00", "wd", "0.00"},    {"OTHER", "0.00", "wd", "0.00"}, {"ATM", "0.00", "wd", "0.00"},
        {"INT", "2.42", "dp", "2.42"},     {"INT", "-2.42", "wd", "2.42"}, {"DEBIT", "5.00", "dp", "5.00"},
        {"FEE", "-12.00", "wd", "12.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.amount);
        PrepareGrid();
        const QByteArray text = QByteArray("OFXHEADER:100\n<OFX><INVACCTFROM><ACCTID>5</INVACCTFROM><INVTRANLIST>\n"
                                           "<INVBANKTRAN><STMTTRN><TRNTYPE>") +
                                c.type + "<DTPOSTED>20260313<TRNAMT>" + c.amount +
                                "<NAME>Interest on cash balance</STMTTRN><SUBACCTFUND>CASH</INVBANKTRAN>\n"
                                "</INVTRANLIST></OFX>\n";
        ASSERT_EQ(Load(Write("cash.ofx", text), "OFX", "5"), 1);
        EXPECT_EQ(Cell(ColRawCode, 1), c.code);
        EXPECT_EQ(Cell(ColRawAmount, 1), c.shown);
        EXPECT_EQ(Cell(ColRawMarker, 1), c.type);
    }
}

TEST_F(OFXLoadTest, HeaderVersionsAndLinesBeforeTheHeader) {
    const QByteArray body = "<OFX><INVSTMTRS><INVACCTFROM><ACCTID>5</INVACCTFROM><INVTRANLIST>"
                            "<INCOME><INVTRAN><DTTRADE>20050101</INVTRAN><INCOMETYPE>DIV<TOTAL>5</INCOME>"
                            "</INVTRANLIST></INVSTMTRS></OFX>\r\n";
    EXPECT_EQ(Load(Write("a.ofx", "OFXHEADER:100\r\n" + body), "OFX", "5"), 1);
    PrepareGrid();
    EXPECT_EQ(Load(Write("b.ofx", "OFXHEADER: 100\r\n" + body), "OFX", "5"), 1);
    PrepareGrid();
    EXPECT_EQ(Load(Write("c.ofx", "<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n" + body), "OFX", "5"), 1);
    PrepareGrid();
    // A transaction before the header line is never parsed (the file does not start with <OFX>).
    EXPECT_EQ(Load(Write("d.ofx", "<HTML>\r\n" + body + "OFXHEADER:100\r\n"), "OFX", "5"), 0);
    PrepareGrid();
    EXPECT_EQ(Load(Write("e.ofx", "OFXHEADER:102\r\n" + body), "OFX", "5"), 0);
    EXPECT_FALSE(headerSeen);
    EXPECT_EQ(prompter.Count("Invalid OFX Header or invalid OFX version"), 1);
}

// A statement is dated by its server date, else its latest end date: its tags read in any case,
// wherever they stand on their lines, the file written one tag a line or all on one line.
TEST_F(OFXLoadTest, AStatementIsDatedByItsServerDateElseItsEndDate) {
    const struct {
        const char* signOn;
        const char* list;
        const char* date;
        bool oneLine; // also read with the file on one line
    } cases[] = {
        {"<DTSERVER>20260310120000", "<DTSTART>20260101\r\n<DTEND>20260228", "20260310", true},
        {"<STATUS><CODE>0</STATUS><dtserver>20260311<LANGUAGE>ENG", "<DTEND>20260228", "20260311", true},
        {"<LANGUAGE>ENG", "<DTSTART>20260101<DtEnd>20260227", "20260227", true},
        {"<LANGUAGE>ENG", "<DTEND>20260131\r\n<DTEND>20260228\r\n<DTEND>20260115", "20260228", false},
        {"<DTSERVERX>20260310<DT>20260310<DTENDX>20260228", "<DTSTART>20260101", "", true},
        {"</DTSERVER><DTPOSTED>20260101", "<DTSTART>20260101", "", true},
    };
    for (const bool oneLine : {false, true})
        for (const auto& c : cases) {
            if (oneLine && !c.oneLine) continue;
            SCOPED_TRACE(std::string(c.signOn) + " " + c.list + (oneLine ? " (one line)" : ""));
            PrepareGrid();
            ForgetStatementDates();
            QByteArray body =
                QByteArray("<OFX><SIGNONMSGSRSV1><SONRS>\r\n") + c.signOn +
                "\r\n</SONRS></SIGNONMSGSRSV1>\r\n<INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS>"
                "<INVACCTFROM><ACCTID>5</INVACCTFROM>\r\n<INVTRANLIST>" +
                c.list +
                "\r\n<INCOME><INVTRAN><FITID>1<DTTRADE>20260105</INVTRAN><INCOMETYPE>DIV<TOTAL>5"
                "</INCOME>\r\n</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>\r\n";
            if (oneLine) body.replace("\r\n", "");
            ASSERT_EQ(Load(Write("dated.ofx", "OFXHEADER:100\r\n\r\n" + body), "OFX", "5"), 1);
            EXPECT_EQ(LoadStatementDate().toString("yyyyMMdd"), c.date);
        }
    ForgetStatementDates();
}

TEST_F(OFXLoadTest, UtfEightFileIsDecodedAsItsHeaderSays) {
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\"?>\n"
                            "<OFX><INVACCTFROM><ACCTID>5</INVACCTFROM><INVTRANLIST><INCOME><INVTRAN>"
                            "<DTTRADE>20050101<MEMO>Caf\xC3\xA9</INVTRAN><INCOMETYPE>DIV<TOTAL>5</INCOME>"
                            "</INVTRANLIST></OFX>\n";
    ASSERT_EQ(Load(Write("u.ofx", text), "OFX", "5"), 1);
    EXPECT_EQ(Cell(ColRawComment, 1), QString::fromUtf8("Caf\xC3\xA9"));
    PrepareGrid();
    // Without the declaration the bytes are Windows-1252.
    QByteArray sgml =
        "OFXHEADER:100\r\nCHARSET:1252\r\n<OFX><INVACCTFROM><ACCTID>5</INVACCTFROM><INVTRANLIST>"
        "<INCOME><INVTRAN><DTTRADE>20050101<MEMO>Caf\xE9\x80</INVTRAN><INCOMETYPE>DIV<TOTAL>5"
        "</INCOME></INVTRANLIST></OFX>\r\n";
    ASSERT_EQ(Load(Write("w.ofx", sgml), "OFX", "5"), 1);
    EXPECT_EQ(Cell(ColRawComment, 1), QString::fromUtf8("Caf\xC3\xA9\xE2\x82\xAC"));
}

TEST_F(OFXLoadTest, TagSplitAcrossLinesAndManyTagsOnOneLine) {
    // The list opening, its dates and the aggregate end one line; the fields follow.
    const QByteArray text = "OFXHEADER:100\n<OFX><INVACCTFROM><ACCTID>5</INVACCTFROM>\n"
                            "<INVTRANLIST><DTSTART>20050101<DTEND>20050131<BUYSTOCK>\n"
                            "<INVBUY><INVTRAN><DTTRADE>20050103</INVTRAN><UNITS>\n"
                            "100\n<TOTAL>-10</INVBUY></BUYSTOCK></INVTRANLIST></OFX>\n";
    ASSERT_EQ(Load(Write("s.ofx", text), "OFX", "5"), 1);
    EXPECT_DOUBLE_EQ(CellLeadingNumber(Cell(ColRawQty, 1)), 100);
    EXPECT_EQ(prompter.Count("Starting a new OFX transaction"), 0);
}

TEST_F(OFXLoadTest, TruncatedFileDoesNotSpoilTheNextOne) {
    // The first file ends inside a transaction and inside the list.
    const QByteArray cut = "OFXHEADER:100\n<OFX><INVACCTFROM><ACCTID>5</INVACCTFROM><INVTRANLIST>"
                           "<BUYSTOCK><INVBUY><INVTRAN><DTTRADE>20050103\n";
    Load(Write("cut.ofx", cut), "OFX", "5");
    EXPECT_EQ(prompter.Count("incomplete"), 1);
    PrepareGrid();
    // The next file has its transaction list only after a security list of its own.
    const QByteArray next = "OFXHEADER:100\n<OFX><INVACCTFROM><ACCTID>5</INVACCTFROM>"
                            "<INVTRANLIST><INCOME><INVTRAN><DTTRADE>20050101</INVTRAN><INCOMETYPE>DIV"
                            "<TOTAL>5</INCOME></INVTRANLIST></OFX>\n";
    EXPECT_EQ(Load(Write("next.ofx", next), "OFX", "5"), 1);
    EXPECT_EQ(prompter.Count("Starting a new OFX transaction"), 0);
}

TEST_F(OFXLoadTest, TransactionWithoutDateIsSkippedCountedAndTheRestLoads) {
    const QByteArray text = "OFXHEADER:100\n<OFX><INVACCTFROM><ACCTID>5</INVACCTFROM><INVTRANLIST>\n"
                            "<INCOME><INVTRAN><MEMO>NO DATE</INVTRAN><INCOMETYPE>DIV<TOTAL>5</INCOME>\n"
                            "<INCOME><INVTRAN><DTTRADE>20050102</INVTRAN><INCOMETYPE>DIV<TOTAL>6</INCOME>\n"
                            "</INVTRANLIST></OFX>\n";
    ASSERT_EQ(Load(Write("nodate.ofx", text), "OFX", "5"), 1);
    EXPECT_EQ(Cell(ColRawAmount, 1), "6.00");
    EXPECT_EQ(SkippedRecordCount(), 1);
    EXPECT_EQ(prompter.Count("1 transaction(s) without a date were skipped"), 1);
}

TEST_F(OFXLoadTest, PositionsReachThePositionsStore) {
    struct Pos {
        QString acct, cusip;
        OFXPosRecord record;
    };
    std::vector<Pos> rows;
    std::vector<std::pair<QString, OFXPosRecord>> merges;
    auto& h = TrnReaderHooks();
    h.positionTagToField = [](const QString& tag, const QString& value, OFXPosRecord& r) {
        if (tag == "<UNITS>") r[10] = value;
        if (tag == "<TICKER>") r[1] = value;
        if (tag == "<MEMO>") r[7] = value;
    };
    h.addPositionRow = [&](const QString& a, const QString& u, const OFXPosRecord& r) {
        rows.push_back({a, u, r});
    };
    h.mergeSecInfoRow = [&](const QString& u, const OFXPosRecord& r) { merges.emplace_back(u, r); };
    EXPECT_EQ(Load(kTwoAccounts, "OFX", "12345", true), 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].acct, "000123-45");
    EXPECT_EQ(rows[0].cusip, "222222222");
    EXPECT_EQ(rows[0].record[10], "104");
    EXPECT_EQ(rows[1].cusip, "333333333");
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(merges[0].first, "222222222");
    EXPECT_EQ(merges[0].second[1], "T");
    EXPECT_EQ(merges[0].second[14], "STOCK");
    EXPECT_EQ(merges[1].second[14], "DEBT");
}

TEST_F(OFXLoadTest, BankParserPicksTheStatementOfTheAccount) {
    QStringList lines;
    int err = 0;
    QString text;
    ASSERT_TRUE(ReadStatementLines(Fixture("multiple_accounts2.ofx"), lines, err, text));
    SetBrokerAcctNo("9200");
    bool skipped = false, found = false;
    for (const auto& line : lines)
        ParseOFXBankLine(line, skipped, found);
    EXPECT_TRUE(found);
    // The ledger balance of the second statement, not the first one's.
    EXPECT_EQ(GetStmtBalAmt(), "222");
    SetBrokerAcctNo("9100");
    ResetOFXParseState();
    for (const auto& line : lines)
        ParseOFXBankLine(line, skipped, found);
    EXPECT_EQ(GetStmtBalAmt(), "111");
}

TEST_F(OFXLoadTest, BankCheckTakesItsReferenceNumber) {
    const struct {
        const char* ref;
        const char* type;
        const char* check;
    } cases[] = {{"123", "CHECK", "123"}, {"1234567890", "debit", ""}, {"12A", "debit", ""}};
    for (const auto& c : cases) {
        PrepareGrid();
        ResetOFXParseState();
        SetBrokerAcctNo("7");
        bool skipped = false, found = false;
        ParseOFXBankLine(QString("<OFX><ACCTID>7<BANKTRANLIST><STMTTRN><TRNTYPE>debit<DTPOSTED>20050101"
                                 "<TRNAMT>-5<NAME>check<REFNUM>%1<MEMO>a<MEMO2>b</STMTTRN>")
                             .arg(c.ref),
                         skipped, found);
        EXPECT_EQ(Cell(ColRawCode, 1), c.type) << c.ref;
        EXPECT_EQ(Cell(ColRawSymbol, 1), c.check) << c.ref;
        EXPECT_EQ(Cell(ColRawComment, 1), "b");
    }
}

TEST(AcctIds, NumbersCompareInTheirNormalForm) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"000123-45", "12345", true}, {"X-12", "x12", true},  {"12-34 5", "12345", true},
        {"ab.123", "AB123", true},    {"123", "1234", false}, {"0", "000", true},
    };
    for (const auto& [a, b, same] : cases)
        EXPECT_EQ(SameAcctNo(a, b), same) << a << " " << b;
}

TEST(AcctIds, SplitAcctIdsCounts) {
    QStringList ids;
    long count = 0;
    SplitAcctIds("111,222", ids, count);
    EXPECT_EQ(count, 2);
    SplitAcctIds("111\r\n222\r\n", ids, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ids[3], "");
    SplitAcctIds("111 , 222", ids, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ids[1], "111 ");
    EXPECT_EQ(ids[2], "222");
    SplitAcctIds("abc", ids, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ids[1], "abc");
    SplitAcctIds("", ids, count);
    EXPECT_EQ(count, 0);
}

TEST_F(OFXLoadTest, StoredAcctidsListDecides) {
    QFile f(OptionsFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[999]\r\nAcctids=111,222\r\n");
    f.close();
    EXPECT_TRUE(IsCurrentAcctId("222", "999"));
    EXPECT_FALSE(IsCurrentAcctId("999", "999"));
    EXPECT_TRUE(IsCurrentAcctId("12345", "12345"));
}

} // namespace

TEST_F(OFXLoadTest, BankStatementLoadsItsTransactions) {
    // A checking account's statement: every STMTTRN becomes a row, credits positive.
    ASSERT_EQ(Load(Fixture("checking.ofx"), "OFX", "1452687~7"), 3);
    EXPECT_TRUE(acctFound);
    EXPECT_EQ(Cell(ColRawDate, 1), "03/31/2011");
    EXPECT_EQ(Cell(ColRawDate, 2), "04/05/2011");
    EXPECT_NE(Cell(ColRawAmount, 2), Cell(ColRawAmount, 1));
    // Another account's statement stays out.
    ReviewGrid().SetMaxRows(0);
    EXPECT_EQ(Load(Fixture("checking.ofx"), "OFX", "999"), 0);
}
