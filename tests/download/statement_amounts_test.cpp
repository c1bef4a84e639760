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

// An investment statement holding one transaction, in the currency given.
QByteArray OfxInvestment(const QString& transaction, const QString& currency = "USD") {
    return kHeader + kSignOn +
           ("<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n"
            "<INVSTMTRS><DTASOF>20050131<CURDEF>" + currency + "\r\n"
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

// The one reading of an amount, in every OFX and QIF reader: a form that says its number
// otherwise (a sign in parentheses or after it, a currency sign or code of the statement's own,
// thousands separators, a comma as the decimal point) loads exactly as its plain form does, code
// and cells alike; one that cannot be read whole (another currency, a lone comma that may be
// either, nothing at all) refuses its transaction with a box naming the text and the line,
// never a silent 0.00.
TEST_F(StatementAmounts, EveryFormReadsAsItsPlainNumberOrIsRefusedInAnyLocale) {
    struct Case {
        const char* text;
        const char* ofx;      // the plain form an OFX statement means; nullptr: refused
        const char* qif;      // and a QIF file (where "," separates thousands)
        const char* refusal;  // the box's words when refused
    };
    const Case cases[] = {
        {"(12.50)", "-12.50", "-12.50", nullptr},
        {"( 1,234.50 )", "-1234.50", "-1234.50", nullptr},
        {"$12.50", "12.50", "12.50", nullptr},
        {"-$12.50", "-12.50", "-12.50", nullptr},
        {"12.50 USD", "12.50", "12.50", nullptr},
        {"USD -12.50", "-12.50", "-12.50", nullptr},
        {"1.234,56", "1234.56", "1234.56", nullptr},
        {"(1.234,56)", "-1234.56", "-1234.56", nullptr},
        {"12,50", "12.50", nullptr, "is written with a comma that may be the decimal point"},
        // OFX has no thousands separator: commas without a point are no number there.
        {"2,847,251", nullptr, "2847251", "is not a number"},
        {"1,234.5,6", nullptr, nullptr, "is not a number"},
        {"12.50 EUR", nullptr, nullptr, "is in another currency than the statement's (USD):\r\n12.50 EUR\r\non line"},
        {"\u00a312.50", nullptr, nullptr, "is in another currency than the statement's (USD)"},
        {"", nullptr, nullptr, "The amount is empty\r\non line"},
    };
    struct Reader {
        const char* what;
        const char* broker;
        const char* acct;
        bool qif;
        QByteArray (*bytes)(const QString&);
    };
    const Reader readers[] = {{"OFX bank", "OFX", "56789-0", false, OfxBank},
                              {"OFX investment cash", "OFX", "5550", false, OfxInvBank},
                              {"OFX investment expense", "OFX", "5550", false, OfxInvExpense},
                              {"OFX investment buy", "OFX", "5550", false, OfxBuy},
                              {"OFX investment income", "OFX", "5550", false, OfxIncome},
                              {"QIF bank", "QIF", "*", true, Qif}};
    // The row a text gives: its code and its amount cell ("" when refused).
    const auto load = [&](const Reader& r, const QString& text) {
        PrepareGrid();
        ResetMessages();
        const int rows = Load(Write("amount.txt", r.bytes(text)), r.broker, r.acct);
        prompter.Count("undefined QIF Cat"); // a QIF record without a category: not this test's
        return rows == 1 ? Cell(mv::ColRawCode, 1) + " " + Cell(mv::ColRawAmount, 1) : QString::number(rows);
    };
    for (const Reader& r : readers)
        for (const Case& c : cases) {
            const QString text = QString::fromUtf8(c.text);
            SCOPED_TRACE(std::string(r.what) + " [" + c.text + "]");
            const char* plain = r.qif ? c.qif : c.ofx;
            const int boxes = prompter.Count("The amount ");
            const QString row = load(r, text);
            if (plain) {
                EXPECT_EQ(row, load(r, plain));
                EXPECT_EQ(prompter.Count("The amount "), boxes);
            } else {
                EXPECT_EQ(row, "0");
                ASSERT_EQ(prompter.Count("The amount "), boxes + 1);
                EXPECT_TRUE(prompter.boxes.back().contains(c.refusal)) << prompter.boxes.back().toStdString();
                EXPECT_TRUE(prompter.boxes.back().contains("of file:")) << prompter.boxes.back().toStdString();
            }
        }
}

// A statement that declares another currency: its own sign and code are read, the dollar's
// refused, naming the statement's currency. (The pound: a sign the files' one-byte encoding has.)
TEST_F(StatementAmounts, AStatementsOwnCurrencyIsItsDeclaredOne) {
    const struct {
        const char* text;
        bool taken;
    } cases[] = {{"12.50 GBP", true}, {"\u00a3 12.50", true}, {"(\u00a312.50)", true}, {"$12.50", false},
                 {"12.50 USD", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PrepareGrid();
        ResetMessages();
        const int boxes = prompter.Count("is in another currency than the statement's (GBP)");
        const QString transaction = "<INVEXPENSE>" + kInvTran + "<TOTAL>" + QString::fromUtf8(c.text) + "</INVEXPENSE>";
        const int rows = Load(Write("gbp.ofx", OfxInvestment(transaction, "GBP")), "OFX", "5550");
        if (c.taken) {
            ASSERT_EQ(rows, 1);
            EXPECT_DOUBLE_EQ(vb::Val(Cell(mv::ColRawAmount, 1).remove(',')), 12.5);
            EXPECT_EQ(Cell(mv::ColRawCode, 1), QString(c.text).contains('(') ? "wd" : "dp");
        } else {
            EXPECT_EQ(rows, 0);
            EXPECT_EQ(prompter.Count("is in another currency than the statement's (GBP)"), boxes + 1);
        }
    }
    // A bank statement declares its currency as well.
    PrepareGrid();
    QByteArray bank = OfxBank("-12.50 EUR");
    bank.replace("<BANKACCTFROM>", "<CURDEF>EUR<BANKACCTFROM>");
    ASSERT_EQ(Load(Write("bank-eur.ofx", bank), "OFX", "56789-0"), 1);
    EXPECT_DOUBLE_EQ(vb::Val(Cell(mv::ColRawAmount, 1)), -12.5);
    // The next file is read in its own currency again (here none: the books' own).
    PrepareGrid();
    ASSERT_EQ(Load(Write("bank.ofx", OfxBank("$12.50")), "OFX", "56789-0"), 1);
    const int eur = prompter.Count("(EUR)");
    PrepareGrid();
    ASSERT_EQ(Load(Write("bank-usd.ofx", OfxBank("12.50 EUR")), "OFX", "56789-0"), 0);
    EXPECT_EQ(prompter.Count("is in another currency than the statement's (USD)"), 1);
    EXPECT_EQ(prompter.Count("(EUR)"), eur);
}

// An amount the transaction cannot do without, left out or given empty, refuses it; one it can
// do without (a commission, an accrued interest) given empty is none, and no row of its own.
TEST_F(StatementAmounts, AMissingAmountIsRefusedNeverZero) {
    const struct {
        const char* what;
        const char* broker;
        const char* acct;
        QByteArray bytes;
        int rows;
        double amount; // of the first row when loaded
    } cases[] = {
        {"bank transaction without TRNAMT", "OFX", "56789-0",
         kHeader + kSignOn +
             "<BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>56789-0</BANKACCTFROM>\r\n"
             "<BANKTRANLIST><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20050103<FITID>F1<NAME>SHOP</STMTTRN>\r\n"
             "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n",
         0, 0},
        {"cash line without TRNAMT", "OFX", "5550",
         OfxInvestment("<INVBANKTRAN><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20050103<FITID>F1<NAME>SHOP</STMTTRN>"
                       "<SUBACCTFUND>CASH</INVBANKTRAN>"),
         0, 0},
        {"buy with its units given empty", "OFX", "5550",
         OfxInvestment("<BUYSTOCK><INVBUY>" + kInvTran + "<UNITS><TOTAL>-12.00</INVBUY></BUYSTOCK>"), 0, 0},
        {"buy with its commission given empty", "OFX", "5550",
         OfxInvestment("<BUYSTOCK><INVBUY>" + kInvTran + "<UNITS>10<COMMISSION><TOTAL>-12.00</INVBUY></BUYSTOCK>"),
         1, 12},
        {"bond bought with its accrued interest given empty", "OFX", "5550",
         OfxInvestment("<BUYDEBT><INVBUY>" + kInvTran + "<UNITS>10<TOTAL>-30.00</INVBUY><ACCRDINT></BUYDEBT>"), 1,
         30},
        {"QIF bank record without T", "QIF", "*", "!Type:Bank\r\nD01/03/2005\r\nPSHOP\r\nLFood\r\n^\r\n", 0, 0},
        {"QIF investment record with T empty", "QIF", "*",
         "!Type:Invst\r\nD01/03/2005\r\nNDiv\r\nYSEC\r\nT\r\n^\r\n", 0, 0},
        {"QIF bank record with U in place of T", "QIF", "*",
         "!Type:Bank\r\nD01/03/2005\r\nU(1,048.75)\r\nPSHOP\r\nLFood\r\n^\r\n", 1, 1048.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareGrid();
        ResetMessages();
        const int boxes = prompter.Count("is empty\r\non line");
        ASSERT_EQ(Load(Write("missing.txt", c.bytes), c.broker, c.acct), c.rows);
        prompter.Count("undefined QIF Cat");
        if (c.rows == 0) {
            EXPECT_EQ(prompter.Count("is empty\r\non line"), boxes + 1);
        } else {
            EXPECT_EQ(prompter.Count("is empty\r\non line"), boxes);
            EXPECT_DOUBLE_EQ(vb::Val(Cell(mv::ColRawAmount, 1).remove(',')), c.amount);
        }
    }
}

} // namespace

