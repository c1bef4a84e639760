// Real-world statement shapes that once gave wrong rows: a file with a bank and an
// investment statement, decimal commas, UTF-8 headers, SGML comments, impossible QIF dates,
// and damaged files that raised the same box for every record.
#include "reader_support.h"

#include "engine/rows/review_cells.h"
#include "engine/readers/unposted_file.h"
#include "shell/ini_settings.h"

using namespace mv;
using readertest::kHeader;
using readertest::kSignOn;
using readertest::ReaderTest;

namespace {

const QByteArray kBank =
    "<BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD\r\n"
    "<BANKACCTFROM><BANKID>1<ACCTID>5550<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n"
    "<BANKTRANLIST><DTSTART>20240101<DTEND>20240131\r\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-34.51<FITID>B1<NAME>ELECTRIC</STMTTRN>\r\n"
    "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240106<TRNAMT>100.00<FITID>B2<NAME>DEPOSIT</STMTTRN>\r\n"
    "</BANKTRANLIST><LEDGERBAL><BALAMT>65.49<DTASOF>20240131</LEDGERBAL>\r\n"
    "</STMTRS></STMTTRNRS></BANKMSGSRSV1>\r\n";
const QByteArray kInvest =
    "<INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><DTASOF>20240131\r\n"
    "<INVACCTFROM><BROKERID>broker.example<ACCTID>5550</INVACCTFROM>\r\n"
    "<INVTRANLIST><DTSTART>20240101<DTEND>20240131\r\n"
    "<BUYSTOCK><INVBUY><INVTRAN><FITID>I1<DTTRADE>20240110</INVTRAN><SECID><UNIQUEID>458140100"
    "<UNIQUEIDTYPE>CUSIP</SECID><UNITS>100<UNITPRICE>25.7145<TOTAL>-2571.45</INVBUY>"
    "<BUYTYPE>BUY</BUYSTOCK>\r\n"
    "<INCOME><INVTRAN><FITID>I2<DTTRADE>20240115</INVTRAN><SECID><UNIQUEID>458140100"
    "<UNIQUEIDTYPE>CUSIP</SECID><INCOMETYPE>DIV<TOTAL>12.50</INCOME>\r\n"
    "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>\r\n";
const QByteArray kEnd = "</OFX>\r\n";

QByteArray OneLine(QByteArray text) {
    text.replace("\r\n", "");
    return text;
}

// A whole file's body on one line, its header kept as it is.
QByteArray BodyOnOneLine(const QByteArray& file) {
    const qsizetype body = file.indexOf("<OFX>");
    return file.left(body) + OneLine(file.mid(body));
}

QByteArray ShapeBytes(const char* name) {
    QFile f(QStringLiteral(MARAVEL_FIXTURES_DIR "/shapes/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

class StatementFaultsTest : public ReaderTest {
protected:
    int LoadOFX(const QByteArray& bytes, const QString& acct = QStringLiteral("5550")) {
        PrepareGrid();
        return Load(Write(QStringLiteral("s.ofx"), bytes), QStringLiteral("OFX"), acct);
    }
    QStringList Column(int col) {
        QStringList out;
        for (int row = 1; row <= ReviewGrid().DataRowCnt(); ++row)
            out << Cell(col, row);
        return out;
    }
};

TEST_F(StatementFaultsTest, BankAndInvestmentStatementsOfOneFileBothLoad) {
    struct Case {
        const char* name;
        QByteArray body;
        QStringList codes;
    };
    const QStringList bankFirst = {"DEBIT", "CREDIT", "by", "dv"};
    const QStringList investFirst = {"by", "dv", "DEBIT", "CREDIT"};
    const Case cases[] = {
        {"bank first, many lines", kSignOn + kBank + kInvest + kEnd, bankFirst},
        {"investment first, many lines", kSignOn + kInvest + kBank + kEnd, investFirst},
        {"bank first, one line", OneLine(kSignOn + kBank + kInvest + kEnd), bankFirst},
        {"investment first, one line", OneLine(kSignOn + kInvest + kBank + kEnd), investFirst},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(LoadOFX(kHeader + c.body), 4) << c.name;
        EXPECT_TRUE(acctFound) << c.name;
        EXPECT_EQ(Column(ColRawCode), c.codes) << c.name;
        const int bankRow = c.codes.first() == "DEBIT" ? 1 : 3;
        EXPECT_EQ(Cell(ColRawAmount, bankRow), "-34.51") << c.name;
        EXPECT_EQ(Cell(ColRawBroker, bankRow), "FIRSTBANK") << c.name;
        const int buyRow = bankRow == 1 ? 3 : 1;
        EXPECT_EQ(Cell(ColRawAmount, buyRow), "2,571.45") << c.name;
        EXPECT_EQ(Cell(ColRawCusip, buyRow), "458140100") << c.name;
    }
    // The bank statement alone still loads.
    EXPECT_EQ(LoadOFX(kHeader + kSignOn + kBank + kEnd), 2);
}

TEST_F(StatementFaultsTest, DecimalCommaAmountsPricesAndUnits) {
    QByteArray body = kSignOn + kBank + kInvest + kEnd;
    body.replace("<TRNAMT>-34.51", "<TRNAMT>-34,51");
    body.replace("<TRNAMT>100.00", "<TRNAMT>1000,5");
    body.replace("<TOTAL>-2571.45", "<TOTAL>-2571,45");
    body.replace("<UNITS>100<", "<UNITS>100,25<");
    body.replace("<TOTAL>12.50", "<TOTAL>0,07");
    ASSERT_EQ(LoadOFX(kHeader + body), 4);
    EXPECT_EQ(Cell(ColRawAmount, 1), "-34.51");
    EXPECT_EQ(Cell(ColRawAmount, 2), "1,000.50");
    EXPECT_EQ(Cell(ColRawAmount, 3), "2,571.45");
    EXPECT_DOUBLE_EQ(CellLeadingNumber(Cell(ColRawQty, 3)), 100.25);
    EXPECT_EQ(Cell(ColRawAmount, 4), "0.07");
    EXPECT_EQ(OFXNumberText("-34,51"), "-34.51");
    EXPECT_EQ(OFXNumberText("1,234.56"), "1234.56");
    EXPECT_EQ(OFXNumberText("12.5"), "12.5");
}

TEST_F(StatementFaultsTest, UnicodeHeaderIsReadAsUtf8) {
    QByteArray header = kHeader;
    header.replace("ENCODING:USASCII", "ENCODING:UNICODE\r\nCHARSET:NONE");
    QByteArray body = kSignOn + kBank + kEnd;
    body.replace("<NAME>ELECTRIC", QStringLiteral("<NAME>Café Müller<MEMO>Straße").toUtf8());
    ASSERT_EQ(LoadOFX(header + body), 2);
    EXPECT_EQ(Cell(ColRawName, 1), QStringLiteral("Café Müller"));
    EXPECT_EQ(Cell(ColRawComment, 1), QStringLiteral("Straße"));
}

TEST_F(StatementFaultsTest, SgmlCommentsRaiseNoBox) {
    QByteArray bank = kBank, invest = kInvest;
    bank.replace("<STMTTRN><TRNTYPE>CREDIT",
                 "<!-- <BOGUS>a comment with tags --><STMTTRN><TRNTYPE>CREDIT<!-- one\r\n<MORE>\r\nlines -->");
    invest.replace("<INCOME>", "<!-- <SELLSTOCK> not a transaction --><INCOME>");
    for (const QByteArray& body : {kSignOn + bank + invest + kEnd, OneLine(kSignOn + bank + invest + kEnd)}) {
        ASSERT_EQ(LoadOFX(kHeader + body), 4);
        EXPECT_EQ(Cell(ColRawAmount, 2), "100.00");
        EXPECT_EQ(Cell(ColRawCode, 4), "dv");
    }
    // The reader test's tear-down fails on any box ("Invalid transaction tag", "Starting a
    // new OFX transaction").
}

TEST_F(StatementFaultsTest, ImpossibleQIFDatesAreSkippedCountedAndReported) {
    const QString path = Write(QStringLiteral("bad.qif"),
                               "!Type:Bank\r\nD1/32'24\r\nT5\r\nL_IntInc\r\n^\r\n"
                               "D2/29'23\r\nT6\r\nL_IntInc\r\n^\r\n"
                               "D2/29'24\r\nT7\r\nL_IntInc\r\n^\r\n");
    ASSERT_EQ(Load(path, QStringLiteral("QIF"), QStringLiteral("Q")), 1);
    EXPECT_EQ(Cell(ColRawAmount, 1), "7.00");
    EXPECT_EQ(Cell(ColRawDate, 1), "02/29/2024");
    EXPECT_EQ(SkippedRecordCount(), 2);
    EXPECT_EQ(prompter.Count("2 transaction(s) without a date were skipped in file:"), 1);
}

TEST_F(StatementFaultsTest, ADamagedFileShowsEachBoxOnceAndACount) {
    // Every record has a month 13 and begins before the one before it has ended.
    QByteArray list;
    for (int i = 0; i < 500; ++i)
        list += "<BUYSTOCK><INVBUY><INVTRAN><DTTRADE>20241345</INVTRAN><TOTAL>-1</INVBUY><BUYTYPE>BUY"
                "</BUYSTOCK>\r\n<BUYSTOCK><INVBUY><TOTAL>-2\r\n";
    QByteArray body = kSignOn + kInvest + kEnd;
    body.replace("<BUYSTOCK>", list + "<BUYSTOCK>");
    LoadOFX(kHeader + body);
    EXPECT_EQ(prompter.Count("Converting date13452024"), 1);
    EXPECT_EQ(prompter.Count("Starting a new OFX transaction: <BUYSTOCK>"), 1);
    ASSERT_EQ(prompter.Count("These messages were shown once but concerned several records of file:"), 1);
    const QString report = prompter.boxes.back();
    EXPECT_TRUE(report.contains("Converting date: 500 record(s)")) << report.toStdString();
    EXPECT_TRUE(report.contains("Starting a new OFX transaction: 500 record(s)")) << report.toStdString();
    EXPECT_LE(prompter.boxes.size(), 3u);
}

} // namespace

// QIF withdrawals: a bank payment carries the account's sign (T-48.75), a check its number,
// an investment expense its action; each is a "wd" row whose amount is the charge, so it is
// reviewed and posted as a charge, never as a deposit. The check's ID is its number.
TEST_F(StatementFaultsTest, QIFWithdrawalsAreChargesWhateverTheSignOfTheirAmount) {
    const int bankRows = Load(Write("bank.qif", "!Type:Bank\r\nD03/23/2026\r\nT-48.75\r\nPGrocer\r\n^\r\n"
                                                "D03/24/2026\r\nT-30.00\r\nN1002\r\nPWater\r\n^\r\n"
                                                "D03/25/2026\r\nT200.00\r\nPTransfer\r\n^\r\n"),
                              "QIF", "Q");
    ASSERT_EQ(bankRows, 3);
    const struct {
        const char* code;
        const char* amount;
        const char* id;
        const char* charge;
        const char* deposit;
    } bank[] = {{"wd", "48.75", "Chg", "48.75", ""}, {"wd", "30.00", "1002", "30.00", ""}, {"dp", "200.00", "Dep", "", "200.00"}};
    SetupTrnGrid();
    for (int r = 1; r <= 3; ++r) {
        const auto& e = bank[r - 1];
        SCOPED_TRACE(r);
        EXPECT_EQ(Cell(ColRawCode, r), e.code);
        EXPECT_EQ(Cell(ColRawAmount, r), e.amount);
        int codeIndex = 0;
        double signedAmount = 0;
        DeriveReviewCells(r, e.code, codeIndex, signedAmount);
        EXPECT_EQ(GetTrnCell(ColID, r), e.id);
        EXPECT_EQ(GetTrnCell(ColCharge, r).remove(',').trimmed(), e.charge);
        EXPECT_EQ(GetTrnCell(ColDeposit, r).remove(',').trimmed(), e.deposit);
    }
    // No category: the message about it, asked once per run.
    EXPECT_EQ(prompter.Count("undefined QIF Cat: "), 1);
    PrepareGrid();
    ASSERT_EQ(Load(Write("invst.qif", "!Type:Invst\r\nD03/27/2026\r\nNMiscExp\r\nT-5.00\r\nMWire fee\r\n^\r\n"),
                   "QIF", "Q"),
              1);
    EXPECT_EQ(Cell(ColRawCode, 1), "wd");
    EXPECT_EQ(Cell(ColRawAmount, 1), "5.00");
}

// A bank transaction that stands after its list's closing tag (as one bank's export has it)
// is the statement's all the same; the ledger balance after it still counts.
TEST_F(StatementFaultsTest, ABankTransactionAfterItsListsEndIsRead) {
    QByteArray bank = kBank;
    bank.replace("</BANKTRANLIST>", "</BANKTRANLIST>\r\n<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240131<TRNAMT>-5.25"
                                    "<FITID>B3<NAME>SERVICE FEE</STMTTRN>\r\n");
    for (const QByteArray& body : {kSignOn + bank + kEnd, OneLine(kSignOn + bank + kEnd)}) {
        ASSERT_EQ(LoadOFX(kHeader + body), 3);
        EXPECT_EQ(Column(ColRawAmount), QStringList({"-34.51", "100.00", "-5.25"}));
        EXPECT_EQ(Cell(ColRawName, 3), "SERVICE FEE");
        EXPECT_EQ(GetStmtBalAmt(), "65.49");
    }
}

// A transaction after its list's end whose end tag is missing ends where its statement ends:
// it stays its statement's row, and the next statement's account decides again (its rows
// are never taken for the first account's). The same for a row left open inside the list.
TEST_F(StatementFaultsTest, ATransactionLeftOpenEndsWithItsStatement) {
    const QByteArray file = ShapeBytes("stray_transaction_two_statements.ofx");
    const QByteArray stray = "<NAME>A STRAY FEE\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        QString firstBalance; // the first statement's ledger balance
        bool listOpen;        // a list's end tag is missing too: the file is told incomplete
    };
    const Case cases[] = {
        {"as exported", file, "", false},
        {"on one line", OneLine(file), "", false},
        {"before its statement's balance",
         QByteArray(file).replace(stray, stray + "<LEDGERBAL><BALAMT>87.50<DTASOF>20240131</LEDGERBAL>\r\n"),
         "87.50", false},
        {"left open inside the list",
         QByteArray(file)
             .replace("</BANKTRANLIST>\r\n<STMTTRN>", "<STMTTRN>")
             .replace(stray, stray + "</BANKTRANLIST>"),
         "", false},
        {"left open with its list", QByteArray(file).replace("</BANKTRANLIST>\r\n<STMTTRN>", "<STMTTRN>"), "",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int incomplete = prompter.Count("The statement file is incomplete");
        ASSERT_EQ(LoadOFX(c.bytes, "AAA1"), 2);
        EXPECT_EQ(Column(ColRawName), QStringList({"A ONE", "A STRAY FEE"}));
        EXPECT_EQ(Column(ColRawAmount), QStringList({"-10.00", "-2.50"}));
        EXPECT_EQ(Column(ColRawDate), QStringList({"01/05/2024", "01/31/2024"}));
        EXPECT_EQ(GetStmtBalAmt(), c.firstBalance);
        ASSERT_EQ(LoadOFX(c.bytes, "BBB2"), 2);
        EXPECT_EQ(Column(ColRawName), QStringList({"B ONE", "B TWO"}));
        EXPECT_EQ(Column(ColRawAmount), QStringList({"20.00", "-30.00"}));
        EXPECT_EQ(GetStmtBalAmt(), "190.00");
        EXPECT_EQ(prompter.Count("The statement file is incomplete"), incomplete + (c.listOpen ? 2 : 0));
    }
}

// The same in an investment statement: an income left open, the list's end tag missing, and
// the next statement's purchase stays under its own account.
TEST_F(StatementFaultsTest, AnInvestmentTransactionLeftOpenEndsWithItsStatement) {
    QByteArray first = kInvest, second = kInvest;
    first.replace("<TOTAL>12.50</INCOME>", "<TOTAL>12.50");
    second.replace("<ACCTID>5550", "<ACCTID>7777").replace("<TOTAL>-2571.45", "<TOTAL>-300.00");
    struct Case {
        const char* name;
        QByteArray first;
        bool listOpen;
    };
    const Case cases[] = {
        {"its list closed", first, false},
        {"its list left open", QByteArray(first).replace("</INVTRANLIST>", ""), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int incomplete = prompter.Count("The statement file is incomplete");
        const QByteArray file = kHeader + kSignOn + c.first + second + kEnd;
        ASSERT_EQ(LoadOFX(file), 2);
        EXPECT_EQ(Column(ColRawCode), QStringList({"by", "dv"}));
        EXPECT_EQ(Column(ColRawAmount), QStringList({"2,571.45", "12.50"}));
        ASSERT_EQ(LoadOFX(file, "7777"), 2);
        EXPECT_EQ(Column(ColRawCode), QStringList({"by", "dv"}));
        EXPECT_EQ(Column(ColRawAmount), QStringList({"300.00", "12.50"}));
        EXPECT_EQ(prompter.Count("The statement file is incomplete"), incomplete + (c.listOpen ? 2 : 0));
    }
}

// The unposted file keeps each row's account id as its statement spelled it: the rows come
// back for the account the statement was read for (leading zeros, an id of its list, its own
// number when its list names only others), and for no other.
TEST_F(StatementFaultsTest, UnpostedRowsComeBackForTheAccountTheirStatementWasReadFor) {
    struct Case {
        const char* name;
        QByteArray acctId; // the OFX statement's ACCTID; empty: the reader fixture below instead
        QString account, acctids;
        int rows;
        const char* fixture = "";
        const char* broker = "OFX";
    };
    const Case cases[] = {
        {"leading zeros", "0005550", "5550", "", 2},
        {"an id of the account's list", "0777", "BROKER1", "5550,777", 2},
        // The aggregator and tab-separated files load the account's rows whatever its list
        // names.
        {"the own number, a list of others (aggregator)", "", "AGG1", "111,222", 5, "aggregator.csv", "BAA"},
        {"the own number, a list of others (tab-separated)", "", "MS-123", "111,222", 3, "mspw.txt", "MSPW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteChosenSetting(OptionsFilePath(), c.account, "Acctids", c.acctids);
        QString statement;
        const QString broker = QString::fromLatin1(c.broker);
        if (c.acctId.isEmpty()) {
            statement = QStringLiteral(MARAVEL_FIXTURES_DIR "/readers/") + QString::fromLatin1(c.fixture);
        } else {
            QByteArray body = kSignOn + kBank + kEnd;
            body.replace("<ACCTID>5550", "<ACCTID>" + c.acctId);
            statement = Write("s.ofx", kHeader + body);
        }
        PrepareGrid();
        ASSERT_EQ(Load(statement, broker, c.account), c.rows);
        const QStringList amounts = Column(ColRawAmount);
        const QString unposted = Dir() + "/s.unp";
        ASSERT_TRUE(SaveUnposted(unposted));
        PrepareGrid();
        EXPECT_EQ(Load(unposted, broker, c.account), c.rows);
        EXPECT_EQ(Column(ColRawAmount), amounts);
        PrepareGrid();
        EXPECT_EQ(Load(unposted, broker, "999"), 0);
    }
    // The tab-separated fixture's line without a date, refused when it was first read.
    EXPECT_EQ(prompter.Count("1 transaction(s) without a date were skipped in file:"), 1);
}

// A U+FEFF is a character of the text wherever one of the reader's blocks starts: a QIF
// line that begins with it reads the same at a block's first byte as one byte later.
TEST_F(StatementFaultsTest, AByteOrderMarkInsideTheFileMeansTheSameWhereverABlockStarts) {
    std::vector<QStringList> rows;
    std::vector<std::vector<QString>> boxes;
    for (const int at : {32768, 32769}) {
        SCOPED_TRACE(at);
        QByteArray bytes = "!Type:Bank\r\n";
        // Address lines (read and left aside) fill the file up to the line.
        while (bytes.size() + 80 < at)
            bytes += "A" + QByteArray(77, 'x') + "\r\n";
        bytes += "A" + QByteArray(at - bytes.size() - 3, 'y') + "\r\n";
        ASSERT_EQ(bytes.size(), at);
        bytes += "\xEF\xBB\xBF" + QStringLiteral("PZed Café").toUtf8() + "\r\nT-5.00\r\nD1/2/24\r\n^\r\n";
        ResetMessages();
        const size_t before = prompter.boxes.size();
        PrepareGrid();
        ASSERT_EQ(Load(Write("bom.qif", bytes), "QIF", "Q"), 1);
        QStringList row;
        for (int col = 1; col <= 15; ++col)
            row << Cell(col, 1);
        rows.push_back(row);
        boxes.emplace_back(prompter.boxes.begin() + qsizetype(before), prompter.boxes.end());
    }
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_EQ(boxes[0], boxes[1]);
    prompter.Count(QString()); // whatever the mark's tag asks, it asks it in both places
}

// The encoding an OFX header declares counts however many blank lines stand between it and
// <OFX>: one byte that is no UTF-8 does not make the whole file Windows-1252.
TEST_F(StatementFaultsTest, AnEncodingDeclaredBeforeManyBlankLinesIsSeen) {
    QByteArray header = kHeader;
    header.replace("ENCODING:USASCII", "ENCODING:UTF-8\r\nCHARSET:NONE");
    QByteArray body = kSignOn + kBank + kEnd;
    body.replace("<NAME>ELECTRIC", QStringLiteral("<NAME>Café Müller").toUtf8());
    body.replace("<NAME>DEPOSIT", "<NAME>DEPOSIT<MEMO>Ref \xFF 12");
    for (const int blankLines : {0, 3000, 40000}) {
        SCOPED_TRACE(blankLines);
        QByteArray blanks;
        for (int i = 0; i < blankLines; ++i)
            blanks += "\r\n";
        ASSERT_EQ(LoadOFX(header + blanks + body), 2);
        EXPECT_EQ(Cell(ColRawName, 1), QStringLiteral("Café Müller"));
        EXPECT_EQ(Cell(ColRawComment, 2), QStringLiteral("Ref \uFFFD 12"));
    }
}

// The same wherever the header ends: however many blank lines stand before it, and whatever
// bytes a header longer than one block of the reader holds.
TEST_F(StatementFaultsTest, AnEncodingDeclaredInALongHeaderIsSeen) {
    const QByteArray file = ShapeBytes("utf8_header_stray_byte.ofx");
    const auto blankLines = [](int count) {
        QByteArray blanks;
        for (int i = 0; i < count; ++i)
            blanks += "\r\n";
        return blanks;
    };
    // A header value ending in a no-break space (as an editor leaves it).
    const QByteArray nbsp = "NEWFILEUID:NONE\xC2\xA0\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"as written", file},
        {"3,000 blank lines before the header", blankLines(3000) + file},
        {"40,000 blank lines before the header", blankLines(40000) + file},
        {"blanks and blank lines before the header", QByteArray(5000, ' ') + "\t\n\n\r" + file},
        {"a long header, its encoding after a byte above ASCII",
         QByteArray(file)
             .replace("ENCODING:UTF-8\r\n", "")
             .replace("NEWFILEUID:NONE\r\n", nbsp + blankLines(20000) + "ENCODING:UTF-8\r\n")},
        {"a long header, its encoding before a byte above ASCII",
         QByteArray(file).replace("NEWFILEUID:NONE\r\n", nbsp + blankLines(20000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LoadOFX(c.bytes), 2);
        EXPECT_EQ(Cell(ColRawName, 1), QStringLiteral("Café Müller"));
        EXPECT_EQ(Cell(ColRawComment, 2), QStringLiteral("Ref \uFFFD 12"));
        EXPECT_EQ(GetStmtBalAmt(), "65.49");
    }
}

// A header that says UTF-8 over Windows-1252 bytes (as many brokers send them): the label is
// believed only where the bytes fit it, and these read as Windows-1252.
TEST_F(StatementFaultsTest, AUtf8LabelOverWindows1252BytesIsReadAsWindows1252) {
    QByteArray body = kSignOn + kBank + kEnd;
    body.replace("<NAME>ELECTRIC", "<NAME>Caf\xE9 M\xFCller");
    body.replace("<NAME>DEPOSIT", "<NAME>DEPOSIT<MEMO>Loyer 850\x80");
    const auto sgml = [&](const char* lines) {
        return QByteArray(kHeader).replace("ENCODING:USASCII", lines) + body;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"CHARSET:UTF-8", sgml("ENCODING:USASCII\r\nCHARSET:UTF-8")},
        {"ENCODING:UTF-8", sgml("ENCODING:UTF-8\r\nCHARSET:NONE")},
        {"both", sgml("ENCODING:UTF-8\r\nCHARSET:UTF-8")},
        {"an XML declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n" + body},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LoadOFX(c.bytes), 2);
        EXPECT_EQ(Cell(ColRawName, 1), QStringLiteral("Café Müller"));
        EXPECT_EQ(Cell(ColRawComment, 2), QStringLiteral("Loyer 850€"));
    }
}

// A transfer that names the account its units came from (INVACCTFROM inside the TRANSFER)
// is one transaction of its statement: the transactions after it are the statement's, the
// balance is the statement's own account's, and the account named loads nothing.
TEST_F(StatementFaultsTest, ATransferNamingItsSourceAccountKeepsTheStatementWhole) {
    const QByteArray file = ShapeBytes("transfer_names_source_account.ofx");
    QByteArray withoutSource = file;
    withoutSource.replace("<INVACCTFROM>\r\n<BROKERID>other.com\r\n<ACCTID>OLD77\r\n</INVACCTFROM>\r\n", "");
    ASSERT_NE(withoutSource, file);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"as exported", file},
        {"on one line", BodyOnOneLine(file)},
        {"without the source account", withoutSource},
        // (and a security's description left open: it still names its security)
        {"the last security's description left open", QByteArray(file).replace("</MFINFO>\r\n", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LoadOFX(c.bytes), 4);
        EXPECT_TRUE(acctFound);
        EXPECT_EQ(Column(ColRawCode), QStringList({"dv", "by", "by", "dv"}));
        EXPECT_EQ(Column(ColRawAmount), QStringList({"11.00", "0.00", "30.00", "44.00"}));
        EXPECT_EQ(Column(ColRawAccount), QStringList({"5550", "5550", "5550", "5550"}));
        EXPECT_EQ(Column(ColRawBroker), QStringList(QList<QString>(4, "broker.example")));
        EXPECT_EQ(Cell(ColRawComment, 2), "ROLLOVER IN");
        EXPECT_EQ(Column(ColRawSymbol), QStringList({"INTC", "IDXF", "INTC", "INTC"}));
        EXPECT_EQ(GetStmtBalAmt(), "500.00");
        EXPECT_EQ(LoadOFX(c.bytes, "OLD77"), 0);
        EXPECT_FALSE(acctFound);
        EXPECT_EQ(GetStmtBalAmt(), "");
    }
}

// A transaction still open where its message set or the file ends keeps its row (and the
// file is told incomplete), as one left open where its statement ends does.
TEST_F(StatementFaultsTest, ATransactionLeftOpenAtTheEndOfItsMessageSetOrFileKeepsItsRow) {
    const QByteArray bankTail = "<TRNAMT>100.00<FITID>B2<NAME>DEPOSIT</STMTTRN>\r\n</BANKTRANLIST><LEDGERBAL>"
                                "<BALAMT>65.49<DTASOF>20240131</LEDGERBAL>\r\n</STMTRS></STMTTRNRS>";
    const QByteArray bankOpen = QByteArray(kBank).replace(bankTail, "<TRNAMT>100.00<FITID>B2<NAME>DEPOSIT\r\n");
    const QByteArray investTail = "<TOTAL>12.50</INCOME>\r\n</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS>";
    const QByteArray investOpen = QByteArray(kInvest).replace(investTail, "<TOTAL>12.50\r\n");
    ASSERT_NE(bankOpen, kBank);
    ASSERT_NE(investOpen, kInvest);
    const QByteArray bankOnly = bankOpen.left(bankOpen.indexOf("</BANKMSGSRSV1>"));
    const QByteArray investOnly = investOpen.left(investOpen.indexOf("</INVSTMTMSGSRSV1>"));
    struct Case {
        const char* name;
        QByteArray body;
        bool incomplete;
    };
    const Case cases[] = {
        {"whole", kSignOn + kBank + kInvest + kEnd, false},
        {"a bank transaction open at its message set's end", kSignOn + bankOpen + kInvest + kEnd, true},
        {"a bank transaction open at the file's end", kSignOn + kInvest + bankOnly, true},
        {"an investment transaction open at its message set's end", kSignOn + investOpen + kBank + kEnd, true},
        {"an investment transaction open at the file's end", kSignOn + kBank + investOnly, true},
    };
    for (const auto& c : cases) {
        for (const bool oneLine : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (oneLine ? ", on one line" : ""));
            const int incomplete = prompter.Count("The statement file is incomplete");
            ASSERT_EQ(LoadOFX(kHeader + (oneLine ? OneLine(c.body) : c.body)), 4);
            QStringList amounts = Column(ColRawAmount);
            amounts.sort();
            EXPECT_EQ(amounts, QStringList({"-34.51", "100.00", "12.50", "2,571.45"}));
            EXPECT_EQ(prompter.Count("The statement file is incomplete"), incomplete + (c.incomplete ? 1 : 0));
            if (c.incomplete) {
                EXPECT_TRUE(prompter.boxes.back().contains("4 transaction(s) were read"))
                    << prompter.boxes.back().toStdString();
            }
        }
    }
}

// The position list follows the same rule: a position left open where its statement, its
// message set or the file ends is a row of its statement's account, and the next
// statement's positions stay under their own account.
TEST_F(StatementFaultsTest, APositionLeftOpenEndsWithItsStatement) {
    struct Row {
        QString acct, cusip, units;
    };
    std::vector<Row> rows;
    QStringList merged;
    auto& h = TrnReaderHooks();
    h.positionTagToField = [](const QString& tag, const QString& value, OFXPosRecord& r) {
        if (tag == "<UNITS>") r[10] = value;
        if (tag == "<TICKER>") r[1] = value;
    };
    h.addPositionRow = [&](const QString& a, const QString& u, const OFXPosRecord& r) {
        rows.push_back({a, u, r[10]});
    };
    h.mergeSecInfoRow = [&](const QString& u, const OFXPosRecord& r) { merged << u + " " + r[1] + " " + r[14]; };
    // The hooks point at this test's rows: they go with it, however it ends.
    struct HooksBack {
        ~HooksBack() {
            auto& h = TrnReaderHooks();
            h.positionTagToField = nullptr;
            h.addPositionRow = nullptr;
            h.mergeSecInfoRow = nullptr;
        }
    } hooksBack;
    const QByteArray file = ShapeBytes("transfer_names_source_account.ofx");
    const QByteArray posEnd = "</POSMF>\r\n</INVPOSLIST>\r\n";
    const QByteArray open = QByteArray(file).replace(posEnd, "");
    // A second statement of another account after the first.
    const QByteArray second = "<INVSTMTTRNRS><TRNUID>2<INVSTMTRS><DTASOF>20240131<CURDEF>USD"
                              "<INVACCTFROM><BROKERID>broker.example<ACCTID>7777</INVACCTFROM>"
                              "<INVPOSLIST><POSSTOCK><INVPOS><SECID><UNIQUEID>111111111<UNIQUEIDTYPE>CUSIP</SECID>"
                              "<UNITS>7</INVPOS></POSSTOCK></INVPOSLIST></INVSTMTRS></INVSTMTTRNRS>\r\n";
    const auto withSecond = [&](const QByteArray& bytes) {
        return QByteArray(bytes).replace("</INVSTMTMSGSRSV1>", second + "</INVSTMTMSGSRSV1>");
    };
    // The file cut inside its last position, and the same position open where the message
    // set ends.
    const QByteArray cut = file.left(file.indexOf(posEnd));
    const QByteArray setEnd = cut + file.mid(file.indexOf("</INVSTMTMSGSRSV1>"));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool securities; // the account's security list is read
    };
    const Case cases[] = {
        {"as exported", file, true},
        {"the last position left open", QByteArray(file).replace("</POSMF>\r\n", ""), true},
        {"the last security's description left open",
         QByteArray(file).replace("</MFINFO>\r\n", ""), true},
        {"the last position and its list left open", open, true},
        {"the last position open at its message set's end", setEnd, true},
        {"the last position open at the file's end", cut, false},
        // The security list follows the other account's statement: it is the whole file's.
        {"as exported, another account's statement after it", withSecond(file), true},
        {"left open, another account's statement after it", withSecond(open), true},
    };
    for (const auto& c : cases) {
        for (const bool oneLine : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (oneLine ? ", on one line" : ""));
            rows.clear();
            merged.clear();
            const QByteArray bytes = oneLine ? BodyOnOneLine(c.bytes) : c.bytes;
            Load(Write(QStringLiteral("p.ofx"), bytes), QStringLiteral("OFX"), QStringLiteral("5550"), true);
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0].acct, "5550");
            EXPECT_EQ(rows[0].cusip, "458140100");
            EXPECT_EQ(rows[0].units, "110");
            EXPECT_EQ(rows[1].acct, "5550");
            EXPECT_EQ(rows[1].cusip, "922908363");
            EXPECT_EQ(rows[1].units, "12.5");
            EXPECT_EQ(merged, c.securities ? QStringList({"458140100 INTC STOCK", "922908363 IDXF MF"}) : QStringList());
            if (c.bytes.contains("7777")) {
                rows.clear();
                Load(Write(QStringLiteral("p.ofx"), bytes), QStringLiteral("OFX"), QStringLiteral("7777"), true);
                ASSERT_EQ(rows.size(), 1u);
                EXPECT_EQ(rows[0].acct, "7777");
                EXPECT_EQ(rows[0].units, "7");
            }
        }
    }
}

// A header whose character set is UTF-8 is read as UTF-8 whatever its ENCODING line says,
// even where one byte is no UTF-8; a Windows-1252 header keeps its Windows-1252 bytes.
TEST_F(StatementFaultsTest, ACharacterSetNamedUtf8IsReadAsUtf8) {
    const QByteArray file = ShapeBytes("utf8_header_stray_byte.ofx");
    const QByteArray utf8Header = "ENCODING:UTF-8\r\nCHARSET:NONE\r\n";
    ASSERT_TRUE(file.contains(utf8Header));
    struct Case {
        const char* header;
        QByteArray from, to; // a further change of the body
        QString name, memo;
    };
    const QString utf8Name = QStringLiteral("Café Müller"), utf8Memo = QStringLiteral("Ref \uFFFD 12");
    const Case cases[] = {
        {"ENCODING:USASCII\r\nCHARSET:UTF-8\r\n", "", "", utf8Name, utf8Memo},
        {"ENCODING:USASCII\r\nCHARSET:utf-8\r\n", "", "", utf8Name, utf8Memo},
        {"ENCODING:USASCII\r\nCHARSET: UTF8\r\n", "", "", utf8Name, utf8Memo},
        {"ENCODING:USASCII\r\nCHARSET:65001\r\n", "", "", utf8Name, utf8Memo},
        {"CHARSET:UTF-8\r\n", "", "", utf8Name, utf8Memo},
        {"ENCODING:UTF-8\r\nCHARSET:1252\r\n", "", "", utf8Name, utf8Memo},
        // Windows-1252 bytes under the usual Windows-1252 header.
        {"ENCODING:USASCII\r\nCHARSET:1252\r\n", QStringLiteral("Café Müller").toUtf8(), "Caf\xE9 M\xFCller",
         utf8Name, QStringLiteral("Ref \u00FF 12")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        QByteArray bytes = QByteArray(file).replace(utf8Header, c.header);
        if (!c.from.isEmpty()) bytes.replace(c.from, c.to);
        ASSERT_EQ(LoadOFX(bytes), 2);
        EXPECT_EQ(Cell(ColRawName, 1), c.name);
        EXPECT_EQ(Cell(ColRawComment, 2), c.memo);
    }
}

namespace {

// A memo of two million characters in the second transaction, on many lines and on one: the file
// is refused with one box while it is read, and no row of it is loaded (not even the first).
TEST_F(StatementFaultsTest, AFieldFarLongerThanAnyIsRefusedWhileReading) {
    QByteArray memo = kBank;
    memo.replace("<NAME>DEPOSIT", "<NAME>DEPOSIT<MEMO>" + QByteArray(2 * 1024 * 1024, 'm'));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"many lines", kHeader + kSignOn + memo + kEnd}, {"one line", BodyOnOneLine(kHeader + kSignOn + memo + kEnd)}};
    int boxes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(LoadOFX(c.bytes), 0);
        EXPECT_EQ(prompter.Count("The statement file\r\n" + m_dir.filePath("s.ofx") +
                                 "\r\nholds a line or a field of more than 1048576 characters, far longer than any "
                                 "a statement holds: it is not loaded."),
                  ++boxes);
    }
    // The same statement with an ordinary memo loads both rows.
    QByteArray ordinary = kBank;
    ordinary.replace("<NAME>DEPOSIT", "<NAME>DEPOSIT<MEMO>" + QByteArray(200, 'm'));
    EXPECT_EQ(LoadOFX(kHeader + kSignOn + ordinary + kEnd), 2);
}

} // namespace
