// The OFX and QIF readers' amounts: one that is not a number, or beyond the transaction limit,
// refuses its transaction with a box naming the text and the line (never a silent 0.00, which
// means a correction to nothing); a large amount within the limit is taken as given.
#include "reader_support.h"

#include "platform/vb/vb_number.h"

#include <cmath>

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

// An investment statement holding one transaction.
QByteArray OfxInvestment(const QString& transaction) {
    return kHeader + kSignOn +
           ("<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n"
            "<INVSTMTRS><DTASOF>20050131<CURDEF>USD\r\n"
            "<INVACCTFROM><BROKERID>broker.example<ACCTID>5550</INVACCTFROM>\r\n"
            "<INVTRANLIST><DTSTART>20050101<DTEND>20050131\r\n" +
            transaction + "\r\n</INVTRANLIST>\r\n</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>\r\n</OFX>\r\n")
               .toLatin1();
}

const QString kInvTran = "<INVTRAN><FITID>T1<DTTRADE>20050103</INVTRAN>"
                         "<SECID><UNIQUEID>458140100<UNIQUEIDTYPE>CUSIP</SECID>";

// The cash line of an investment statement: its sign turns it into a deposit or a withdrawal.
QByteArray OfxInvBank(const QString& amount) {
    return OfxInvestment("<INVBANKTRAN><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20050103<TRNAMT>" + amount +
                         "<FITID>F1<NAME>SHOP</STMTTRN><SUBACCTFUND>CASH</INVBANKTRAN>");
}

QByteArray OfxInvExpense(const QString& amount) {
    return OfxInvestment("<INVEXPENSE>" + kInvTran + "<TOTAL>" + amount + "</INVEXPENSE>");
}

QByteArray OfxBuy(const QString& amount) {
    return OfxInvestment("<BUYSTOCK><INVBUY>" + kInvTran + "<UNITS>10<TOTAL>" + amount +
                         "</INVBUY><BUYTYPE>BUY</BUYSTOCK>");
}

QByteArray OfxIncome(const QString& amount) {
    return OfxInvestment("<INCOME>" + kInvTran + "<INCOMETYPE>DIV<TOTAL>" + amount + "</INCOME>");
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
        {"-abc", "not a number"},
        {"-12abc", "not a number"},
        {"12abc", "not a number"},
        {"1E14", "too large"},
        {"100000000000000.00", "too large"},
        {"-9000000000010.00", "too large"},
        {"9000000000010.00", "too large"},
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
                              {"OFX investment cash", "OFX", "5550", "cash.ofx", OfxInvBank},
                              {"OFX investment expense", "OFX", "5550", "expense.ofx", OfxInvExpense},
                              {"OFX investment buy", "OFX", "5550", "buy.ofx", OfxBuy},
                              {"OFX investment income", "OFX", "5550", "income.ofx", OfxIncome},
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
                // (A signed reader may write the number turned round, as its plain text.)
                EXPECT_NEAR(std::fabs(vb::Val(Cell(mv::ColRawAmount, 1).remove(','))), std::fabs(vb::Val(c.text)),
                            0.001);
                EXPECT_EQ(prompter.Count(QString("The amount is ")), before);
            }
        }
}

// A quantity that is not a number refuses its transaction as the other readers do, never
// read as its leading digits or as none.
TEST_F(StatementAmounts, QuantitiesAreNumbers) {
    struct Case {
        const char* what;
        const char* broker;
        const char* acct;
        QByteArray bytes;
        const char* text;
    };
    const Case cases[] = {
        {"OFX buy", "OFX", "5550",
         OfxInvestment("<BUYSTOCK><INVBUY>" + kInvTran + "<UNITS>abc<TOTAL>-12.00</INVBUY></BUYSTOCK>"), "abc"},
        {"OFX short sale", "OFX", "5550",
         OfxInvestment("<SELLSTOCK><INVSELL>" + kInvTran + "<UNITS>-5abc<TOTAL>12.00</INVSELL>"
                       "<SELLTYPE>SELLSHORT</SELLSTOCK>"),
         "-5abc"},
        {"OFX bond with accrued interest", "OFX", "5550",
         OfxInvestment("<BUYDEBT><INVBUY>" + kInvTran + "<UNITS>-7abc<TOTAL>-30.00</INVBUY><ACCRDINT>-1.50</BUYDEBT>"),
         "-7abc"},
        {"QIF", "QIF", "*", "!Type:Invst\r\nD01/03/2005\r\nNBuy\r\nYSEC\r\nQ5abc\r\nT12.00\r\n^\r\n", "5abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareGrid();
        ResetMessages();
        const QString named = QString("The quantity is not a number:\r\n") + c.text + "\r\non line ";
        const int before = prompter.Count(named);
        EXPECT_EQ(Load(Write("qty.txt", c.bytes), c.broker, c.acct), 0);
        EXPECT_EQ(prompter.Count(named), before + 1);
    }
}

} // namespace
