// Shapes of real statements that once loaded wrong, each in a small hand-made file in the
// shape of the real one: values on the line after their tag, a header that names the wrong
// encoding, a file without a header, an unposted file with an extra field, a fixed-column line
// cut short inside its settlement date.
#include "engine/readers/statement_readers.h"
#include "reader_support.h"

using namespace mv;
using readertest::ReaderTest;

namespace {

QString Shape(const char* name) {
    return QStringLiteral(MARAVEL_FIXTURES_DIR "/shapes/") + QString::fromLatin1(name);
}

QByteArray ShapeBytes(const char* name) {
    QFile f(Shape(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

class StatementShapesTest : public ReaderTest {
protected:
    QStringList Column(int col) const {
        QStringList out;
        for (int row = 1; row <= ReviewGrid().DataRowCnt(); ++row)
            out << Cell(col, row);
        return out;
    }
};

// SGML ignores the record end after a tag: "<TRNAMT>", a line break, "-55.00</TRNAMT>" is an
// amount of -55.00. Every value of this bank statement starts on the next line, the account
// number's too.
TEST_F(StatementShapesTest, BankValuesOnTheNextLine) {
    ASSERT_EQ(Load(Shape("bank_values_next_line.ofx"), "OFX", "56789-0"), 3);
    EXPECT_TRUE(acctFound);
    EXPECT_EQ(Column(ColRawCode).join(','), "DEBIT,CREDIT,DEBIT");
    EXPECT_EQ(Column(ColRawAmount).join("|"), "-55.00|1,200.00|-19.90");
    EXPECT_EQ(Column(ColRawDate).join(','), "03/04/2024,03/11/2024,03/20/2024");
    EXPECT_EQ(Column(ColRawComment).join(','), "PAG BOLETO,SALARIO,TARIFA PACOTE");
    EXPECT_EQ(Column(ColRawMarker).join(','), "1001,1002,1003");
    EXPECT_EQ(GetStmtDateStart(), "20240301");
    EXPECT_EQ(GetStmtDateEnd(), "20240331");
    EXPECT_EQ(GetStmtBalAmt(), "1125.10");
    EXPECT_EQ(GetStmtBalDate(), "20240331");
    // No box at all: no skipped rows, no unknown tags (the tear-down fails on any).
}

// The same for an investment statement without end tags: the income types, dates, amounts
// and the account all come from the next line.
TEST_F(StatementShapesTest, InvestmentValuesOnTheNextLine) {
    ASSERT_EQ(Load(Shape("invest_values_next_line.ofx"), "OFX", "INV-778"), 3);
    EXPECT_TRUE(acctFound);
    EXPECT_EQ(Column(ColRawCode).join(','), "dv,in,dv");
    EXPECT_EQ(Column(ColRawAmount).join(','), "12.34,3.21,12.40");
    EXPECT_EQ(Column(ColRawDate).join(','), "01/05/2024,02/05/2024,03/05/2024");
    EXPECT_EQ(Column(ColRawSecType).join(','), "stock,debt,stock");
    EXPECT_EQ(Column(ColRawComment).join(','), "INCOME 1,INCOME 2,INCOME 3");
    EXPECT_EQ(Column(ColRawCusip).join(','), "123456789,123456789,123456789");
    EXPECT_EQ(Column(ColRawBroker).join(','), "broker.example.com,broker.example.com,broker.example.com");
    EXPECT_EQ(GetStmtBalAmt(), "27.95");
    EXPECT_EQ(GetStmtBalDate(), "20240315");
}

// A tag alone at a line's end that has no value (an aggregate's start, an empty memo) takes
// nothing from a next line that starts with a tag, and blank lines between change nothing.
TEST_F(StatementShapesTest, TagsWithoutValueAtALinesEnd) {
    QByteArray text = ShapeBytes("bank_values_next_line.ofx");
    text.replace("<MEMO>\r\nSALARIO</MEMO>", "<MEMO>\r\n<NAME>\r\n\r\n  \r\n ACME LTDA </NAME>");
    text.replace("<STMTTRN>\r\n", "<STMTTRN>\r\n\r\n");
    ASSERT_EQ(Load(Write("empty.ofx", text), "OFX", "56789-0"), 3);
    EXPECT_EQ(Cell(ColRawComment, 2), "");
    EXPECT_EQ(Cell(ColRawName, 2), "ACME LTDA");
    EXPECT_EQ(Column(ColRawAmount).join("|"), "-55.00|1,200.00|-19.90");
}

// Each transaction refused for want of a date is counted once, in the one message at the end.
TEST_F(StatementShapesTest, SkippedCountNamesEveryTransactionOnce) {
    QByteArray bank = ShapeBytes("bank_values_next_line.ofx");
    bank.replace("<DTPOSTED>\r\n20240304</DTPOSTED>", "").replace("<DTPOSTED>\r\n20240320</DTPOSTED>", "");
    ASSERT_EQ(Load(Write("nodate.ofx", bank), "OFX", "56789-0"), 1);
    EXPECT_EQ(prompter.Count("2 transaction(s) without a date were skipped in file:"), 1);
    // A reinvestment (two rows) and a bond with accrued interest (two rows) without dates are
    // two transactions.
    PrepareGrid();
    const QByteArray invest =
        "OFXHEADER:100\r\n\r\n<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVACCTFROM><ACCTID>7"
        "</INVACCTFROM><INVTRANLIST>"
        "<REINVEST><INVTRAN><FITID>1</INVTRAN><SECID><UNIQUEID>1</SECID><INCOMETYPE>DIV<TOTAL>-5"
        "<UNITS>1</REINVEST>"
        "<BUYDEBT><INVBUY><INVTRAN><FITID>2</INVTRAN><SECID><UNIQUEID>2</SECID><UNITS>10<TOTAL>-100"
        "<ACCRDINT>-1.5</INVBUY></BUYDEBT>"
        "<INCOME><INVTRAN><FITID>3<DTTRADE>20240102</INVTRAN><SECID><UNIQUEID>1</SECID><INCOMETYPE>DIV"
        "<TOTAL>5</INCOME>"
        "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>\r\n";
    ASSERT_EQ(Load(Write("nodate2.ofx", invest), "OFX", "7"), 1);
    EXPECT_EQ(prompter.Count("2 transaction(s) without a date were skipped in file:"), 2);
}

// A header that says Windows-1252 over bytes that are UTF-8: the names read as written.
TEST_F(StatementShapesTest, Utf8BytesUnderAWindows1252Header) {
    ASSERT_EQ(Load(Shape("utf8_labelled_1252.ofx"), "OFX", "4455"), 2);
    EXPECT_EQ(Cell(ColRawName, 1), QStringLiteral("ROMÁRIO DA SILVA"));
    EXPECT_EQ(Cell(ColRawName, 2), QStringLiteral("退金"));
    EXPECT_EQ(Cell(ColRawComment, 2), QStringLiteral("Café über"));
    // The same statement truly in Windows-1252 keeps the header's encoding.
    PrepareGrid();
    const QByteArray cp1252 = QString::fromUtf8(ShapeBytes("utf8_labelled_1252.ofx"))
                                  .replace(QStringLiteral("退金"), "X")
                                  .toLatin1();
    ASSERT_EQ(Load(Write("cp1252.ofx", cp1252), "OFX", "4455"), 2);
    EXPECT_EQ(Cell(ColRawName, 1), QStringLiteral("ROMÁRIO DA SILVA"));
    EXPECT_EQ(Cell(ColRawComment, 2), QStringLiteral("Café über"));
}

// The whole file decides, not its first block: UTF-8 early and one Windows-1252 byte far on
// (beyond the blocks the reader decodes at once) is a Windows-1252 file.
TEST_F(StatementShapesTest, OneWindows1252ByteAnywhereKeepsWindows1252) {
    QByteArray text = "AGG1,Caf\xC3\xA9\r\n";
    const QByteArray filler(100, 'x');
    while (text.size() < 700 * 1024)
        text += "AGG1," + filler + "\r\n";
    const QByteArray tail = "AGG1,Caf\xE9 \x80\r\n";
    QStringList lines;
    int err = 0;
    QString errText;
    ASSERT_TRUE(ReadStatementLines(Write("mixed.csv", text + tail), lines, err, errText));
    EXPECT_EQ(lines.first(), QStringLiteral("AGG1,CafÃ©"));
    EXPECT_EQ(lines.last(), QStringLiteral("AGG1,Café €"));
    // Without that byte the file is UTF-8 throughout.
    ASSERT_TRUE(ReadStatementLines(Write("utf8.csv", text + "AGG1,Caf\xC3\xA9 \xE2\x82\xAC\r\n"), lines, err,
                                   errText));
    EXPECT_EQ(lines.first(), QStringLiteral("AGG1,Café"));
    EXPECT_EQ(lines.last(), QStringLiteral("AGG1,Café €"));
}

// A card export that starts at <OFX> (no header) is read as OFX, also after a byte-order mark,
// blank lines or an XML declaration; a file whose first tag is something else is not.
TEST_F(StatementShapesTest, FileWithoutAHeader) {
    const QByteArray card = ShapeBytes("card_without_header.ofx");
    const struct {
        const char* name;
        QByteArray text;
        int rows;
    } cases[] = {
        {"as exported", card, 2},
        {"after a byte-order mark and blank lines", "\xEF\xBB\xBF\r\n  \r\n" + card, 2},
        {"after an XML declaration",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n" + card, 2},
        {"XML declaration on the same line", "<?xml version=\"1.0\"?>" + card, 2},
        {"first tag is another", "<HTML>\r\n" + card, 0},
        {"text first", "Statement of March\r\n" + card, 0},
        // <OFX> alone on its line right before the card statement: it is taken before the
        // statement, not after it (which would clear the statement's period).
        {"without a sign-on",
         QByteArray(card).remove(card.indexOf("<SIGNONMSGSRSV1>"),
                                 card.indexOf("<CREDITCARDMSGSRSV1>") - card.indexOf("<SIGNONMSGSRSV1>")),
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareGrid();
        ASSERT_EQ(Load(Write("card.ofx", c.text), "OFX", "5555-CARD"), c.rows);
        EXPECT_EQ(headerSeen, c.rows > 0);
        if (c.rows == 0) continue;
        EXPECT_EQ(Column(ColRawAmount).join(','), "-42.50,300.00");
        EXPECT_EQ(Column(ColRawComment).join(','), "SUPERMERCADO,PAGAMENTO RECEBIDO");
        EXPECT_EQ(GetStmtBalAmt(), "-742.50");
        EXPECT_EQ(GetStmtDateStart(), "20240301");
        EXPECT_EQ(GetStmtDateEnd(), "20240331");
    }
}

// An unposted file with a seventeenth field on its lines reads their sixteen; a line of eight
// fields still gives its row, and the user is told which line lacks which fields.
TEST_F(StatementShapesTest, UnpostedLinesWithAnExtraOrMissingFields) {
    ASSERT_EQ(Load(Shape("unposted_extra_fields.unp"), "TA", "U-100"), 5);
    EXPECT_EQ(Column(ColRawAmount).join(','), "10.00,20.00,7.50,30.00,40.00");
    EXPECT_EQ(Column(ColRawCode).join(','), "dp,dp,wd,dp,dp");
    EXPECT_EQ(Column(ColRawComment).join(','), "NOTE,NOTE,,NOTE,NOTE");
    EXPECT_EQ(ReviewGrid().CellText(16, 1), "");
    EXPECT_EQ(prompter.Count("Subscript out of range"), 0);
    EXPECT_EQ(prompter.Count("This line has 8 of the 16 fields of an unposted line:"), 1);
    EXPECT_EQ(prompter.Count("on line 3 of file:"), 1);
    EXPECT_EQ(prompter.Count("Missing: fields 9 Qty, 10 Broker, 11 Commission, 12 Trade, 13 *, 14 Comment, "
                             "15 Check#, 16 Match number."),
              1);
}

// A fixed-column line that ends inside its settlement date gets the date box and is counted,
// instead of taking the trade date; a line that ends before the settlement date takes the
// trade date as before.
TEST_F(StatementShapesTest, FixedLineCutInsideItsSettlementDate) {
    ASSERT_EQ(Load(Shape("fixed_settlement_cut.txt"), "TA", "ACCT1"), 3);
    EXPECT_EQ(Column(ColRawAmount).join(','), "10.00,30.00,40.00");
    EXPECT_EQ(Column(ColRawDate).join(','), "03/06/2024,03/11/2024,03/12/2024");
    EXPECT_EQ(prompter.Count("Converting date0307"), 1);
    EXPECT_EQ(prompter.Count("1 transaction(s) without a date were skipped in file:"), 1);
}

} // namespace
