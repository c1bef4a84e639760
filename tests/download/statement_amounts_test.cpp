// The OFX and QIF readers' amounts: one that is not a number, or beyond the transaction limit,
// refuses its transaction with a box naming the text and the line (never a silent 0.00, which
// means a correction to nothing); a large amount within the limit is taken as given.
#include "reader_support.h"

namespace {

using readertest::kHeader;
using readertest::kSignOn;

QByteArray OfxBank(const QString& amount) {
    return kHeader + kSignOn +
           ("<BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>56789-0</BANKACCTFROM>\r\n"
            "<BANKTRANLIST><DTSTART>20050101<DTEND>20050131\r\n"
            "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20050103<TRNAMT>" +
            amount +
            "<FITID>F1<NAME>SHOP</STMTTRN>\r\n"
            "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n")
               .toLatin1();
}

QByteArray Qif(const QString& amount) {
    return ("!Type:Bank\r\nD01/03/2005\r\nT" + amount + "\r\nPSHOP\r\n^\r\n").toLatin1();
}

class StatementAmounts : public readertest::ReaderTest {};

TEST_F(StatementAmounts, AreNumbersWithinTheTransactionLimit) {
    struct Case {
        const char* text;
        const char* refused; // "not a number", "too large"; nullptr: taken as given
    };
    const Case cases[] = {
        {"-12.00", nullptr},
        {"abc", "not a number"},
        {"12abc", "not a number"},
        {"1E14", "too large"},
        {"100000000000000.00", "too large"},
        {"-9000000000010.00", "too large"},
        {"-8999999999999.99", nullptr},
    };
    struct Reader {
        const char* what;
        const char* broker;
        const char* acct;
        const char* file;
        QByteArray (*bytes)(const QString&);
    };
    const Reader readers[] = {{"OFX bank", "OFX", "56789-0", "bank.ofx", OfxBank},
                              {"QIF", "QIF", "*", "bank.qif", Qif}};
    for (const Reader& r : readers)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(r.what) + " " + c.text);
            PrepareGrid();
            ResetMessages();
            const QString named = QString("The amount is ") + (c.refused ? c.refused : "") + ":\r\n" + c.text +
                                  "\r\non line ";
            const int before = prompter.Count(QString("The amount is ")), namedBefore = prompter.Count(named);
            const int rows = Load(Write(r.file, r.bytes(c.text)), r.broker, r.acct);
            // A QIF record without a category is asked about (its code assumed): not this test's.
            prompter.Count("undefined QIF Cat");
            if (c.refused) {
                EXPECT_EQ(rows, 0);
                EXPECT_EQ(prompter.Count(named), namedBefore + 1);
                EXPECT_EQ(prompter.Count(QString("The amount is ")), before + 1);
            } else {
                ASSERT_EQ(rows, 1);
                EXPECT_EQ(Cell(mv::ColRawAmount, 1).remove(',').remove('-'), QString(c.text).remove('-'));
                EXPECT_EQ(prompter.Count(QString("The amount is ")), before);
            }
        }
}

} // namespace
