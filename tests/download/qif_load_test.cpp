// QIF files through the loader: sections, records and the row shapes of bank and
// investment records.
#include "reader_support.h"

using namespace mv;
using readertest::ReaderTest;

namespace {

class QIFLoadTest : public ReaderTest {
protected:
    int LoadQIF(const QByteArray& text) { return Load(Write("f.qif", text), "QIF", "QACCT"); }
};

TEST_F(QIFLoadTest, BankRecordWithYearMarkAndCheckNumber) {
    ASSERT_EQ(LoadQIF("!Type:Bank\r\nD1/2'05\r\nT-45.00\r\nN1234\r\nPSHOP\r\nL_DivInc\r\n^\r\n"), 1);
    EXPECT_EQ(Cell(ColRawAccount, 1), "QACCT");
    EXPECT_EQ(Cell(ColRawDate, 1), "01/02/2005");
    // A numbered withdrawal in a Bank section is "wd" with the number as its symbol; its
    // amount is the charge, without the account's sign.
    EXPECT_EQ(Cell(ColRawAmount, 1), "45.00");
    EXPECT_EQ(Cell(ColRawCode, 1), "wd");
    EXPECT_EQ(Cell(ColRawSymbol, 1), "1234");
    EXPECT_EQ(Cell(ColRawCusip, 1), "1234");
    EXPECT_EQ(Cell(ColRawName, 1), "SHOP");
    EXPECT_EQ(Cell(ColRawBroker, 1), "Bank_DivInc");
    EXPECT_EQ(Cell(ColRawComment, 1), "_DivInc");
}

TEST_F(QIFLoadTest, RecordTable) {
    const struct {
        const char* text;
        int rows;
        const char* code;
        const char* amount;
        const char* symbol;
    } cases[] = {
        // A trailing minus moves to the front; "12.50 -" keeps its form.
        {"!Type:Bank\nD01/02/05\nT12.50-\nL_IntInc\n^\n", 1, "in", "-12.50", ""},
        {"!Type:Bank\nD01/02/05\nT5\nL_DIVINC\n^\n", 1, "dv", "5.00", ""},
        // Six digits or a word in N: the category's code.
        {"!Type:Bank\nD01/02/05\nT-5\nN123456\nL_IntInc\n^\n", 1, "in", "-5.00", ""},
        {"!Type:Bank\nD01/02/05\nT-5\nNATM\nL_IntInc\n^\n", 1, "in", "-5.00", ""},
        // No header at all: one accepted section with an empty type.
        {"D01/02/05\nT-5\nN77\nL_IntInc\n^\n", 1, "wd", "5.00", "77"},
        // A record without "^" at the end of the file is not passed on.
        {"!Type:Bank\nD01/02/05\nT5\nL_IntInc\n", 0, "", "", ""},
        // A lower-case tag is its upper-case tag.
        {"!Type:Bank\nd01/02/05\nt5\nl_IntInc\n^\n", 1, "in", "5.00", ""},
        // Category lists give no record and no question.
        {"!Type:Cat\nNFood\nDFood costs\n^\n", 0, "", "", ""},
    };
    for (const auto& c : cases) {
        PrepareGrid();
        const size_t boxes = prompter.boxes.size();
        ASSERT_EQ(LoadQIF(c.text), c.rows) << c.text;
        if (c.rows == 0) {
            EXPECT_EQ(prompter.boxes.size(), boxes) << c.text;
            continue;
        }
        EXPECT_EQ(Cell(ColRawCode, 1), c.code) << c.text;
        EXPECT_EQ(Cell(ColRawAmount, 1), c.amount) << c.text;
        EXPECT_EQ(Cell(ColRawSymbol, 1), c.symbol) << c.text;
    }
}

TEST_F(QIFLoadTest, CardSectionIsAskedAboutAndSkipped) {
    ASSERT_EQ(LoadQIF("!Type:CCard\nD01/02/05\nT-5\n^\n!Type:Bank\nD01/03/05\nT-6\nL_IntInc\n^\n"), 1);
    EXPECT_EQ(Cell(ColRawAmount, 1), "-6.00");
    EXPECT_EQ(prompter.Count("QIF Type: CCard not valid with Maravel."), 1);
}

TEST_F(QIFLoadTest, AccountBlockThenInvestmentRecords) {
    const QByteArray text =
        "!Account\nNBrokerage\nTInvst\n^\n!Type:Invst\nD1/5'05\nNBuy\nYIBM\nQ10\nT1000\nO9.95\n"
        "MBought\n^\nD1/6'05\nNRtrnCap\nYIBM\nQ10\nT50\n^\nD1/7'05\nNOddAction\nT1\n^\n";
    ASSERT_EQ(LoadQIF(text), 3);
    EXPECT_EQ(Cell(ColRawCode, 1), "by");
    EXPECT_EQ(Cell(ColRawName, 1), "IBM");
    EXPECT_DOUBLE_EQ(CellLeadingNumber(Cell(ColRawQty, 1)), 10);
    EXPECT_EQ(Cell(ColRawCommission, 1), "9.95");
    EXPECT_EQ(Cell(ColRawBroker, 1), "Buy");
    EXPECT_EQ(Cell(ColRawComment, 1), "Bought");
    // A return of capital carries no shares.
    EXPECT_EQ(Cell(ColRawCode, 2), "rc");
    EXPECT_DOUBLE_EQ(CellLeadingNumber(Cell(ColRawQty, 2)), 0);
    EXPECT_EQ(Cell(ColRawCode, 3), "xx");
    EXPECT_EQ(prompter.Count("undefined QIF Action: OddAction"), 1);
}

TEST_F(QIFLoadTest, UndefinedCategoryAskedUntilDeclined) {
    ASSERT_EQ(LoadQIF("!Type:Bank\nD01/02/05\nT5\n^\nD01/03/05\nT6\n^\n"), 2);
    EXPECT_EQ(Cell(ColRawCode, 1), "dp");
    // The answer "No" silenced the second one.
    EXPECT_EQ(prompter.Count("undefined QIF Cat: "), 1);
}

TEST_F(QIFLoadTest, RecordWithoutDateIsSkippedAndTheRestLoads) {
    ASSERT_EQ(LoadQIF("!Type:Bank\nT5\nL_IntInc\n^\nD01/03/05\nT6\nL_IntInc\n^\n"), 1);
    EXPECT_EQ(Cell(ColRawAmount, 1), "6.00");
    EXPECT_EQ(SkippedRecordCount(), 1);
    EXPECT_EQ(prompter.Count("1 transaction(s) without a date were skipped in file:"), 1);
}

TEST(QIFField, NextQIFFieldReadsTagAndValue) {
    QString tag, value;
    int next = 0;
    NextQIFField("Tabc  ", 1, tag, value, next);
    EXPECT_EQ(tag, "T");
    EXPECT_EQ(value, "abc  ");
    NextQIFField("p x \t\nDy", 1, tag, value, next);
    EXPECT_EQ(tag, "P");
    EXPECT_EQ(value, " x ");
    EXPECT_EQ(next, 7);
    EXPECT_EQ(FixQIFYearMark("1/2'05"), "1/2/05");
}

} // namespace
