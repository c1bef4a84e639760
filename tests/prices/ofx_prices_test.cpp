// Prices out of an OFX statement's positions and security list.
#include "data/core/data_files.h"
#include "prices/ofx_prices.h"
#include "prices/price_update.h"
#include "support/scripted.h"
#include "qstring_print.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

// Positions first, then the security list; each aggregate on its own line.
const char* const kStatement[] = {
    "<OFX>",
    "<INVSTMTRS><DTASOF>20040131",
    "<INVPOSLIST>",
    // A position without ticker: the security list gives ticker and name, and its price
    // replaces the position's.
    "<POSSTOCK><INVPOS><SECID><UNIQUEID>459200101<UNIQUEIDTYPE>CUSIP</SECID>"
    "<UNITPRICE>80<DTPRICEASOF>20040130</INVPOS></POSSTOCK>",
    // A position whose security-list entry has no price keeps its own price and date.
    "<POSMF><INVPOS><SECID><UNIQUEID>922908108<UNIQUEIDTYPE>CUSIP</SECID>"
    "<UNITPRICE>110,25<DTPRICEASOF>20040130120000.000[-5:EST]</INVPOS></POSMF>",
    // A bond: listed under its unique id even though it has a ticker.
    "<POSDEBT><INVPOS><SECID><UNIQUEID>912828AA1<UNIQUEIDTYPE>CUSIP</SECID>"
    "<UNITPRICE>99.5<DTPRICEASOF>20040130</INVPOS></POSDEBT>",
    // No unique id inside a SECID: not recorded.
    "<POSSTOCK><INVPOS><UNIQUEID>LOOSE<TICKER>LOOSE<UNITPRICE>5<DTPRICEASOF>20040130</INVPOS></POSSTOCK>",
    "</INVPOSLIST>",
    "</INVSTMTRS>",
    "<SECLIST>",
    "<stockinfo><secinfo><secid><uniqueid>459200101<uniqueidtype>CUSIP</secid>"
    "<secname>INTL BUSINESS MACHINES &amp; CO<ticker>IBM<unitprice>85.25<dtasof>20040130</secinfo></stockinfo>",
    "<MFINFO><SECINFO><SECID><UNIQUEID>922908108<UNIQUEIDTYPE>CUSIP</SECID>"
    "<SECNAME>VANGUARD 500 INDEX<TICKER>VFINX</SECINFO></MFINFO>",
    "<DEBTINFO><SECINFO><SECID><UNIQUEID>912828AA1<UNIQUEIDTYPE>CUSIP</SECID>"
    "<SECNAME>US TREASURY NOTE<TICKER>T 4 01/15/09</SECINFO></DEBTINFO>",
    // No date anywhere: kept in the table, listed, never written.
    "<OTHERINFO><SECINFO><SECID><UNIQUEID>OTH1<UNIQUEIDTYPE>OTHER</SECID>"
    "<SECNAME>PRIVATE FUND<UNITPRICE>12</SECINFO></OTHERINFO>",
    "</SECLIST>",
    "</OFX>",
};

const QByteArray kExpected = "\"IBM\", 85.25 ,040130, 12 ,\"INTL BUSINESS MACHINES & CO\"\r\n"
                             "\"VFINX\", 110.25 ,040130, 12 ,\"VANGUARD 500 INDEX\"\r\n"
                             "\"912828AA1\", 99.5 ,040130, 12 ,\"US TREASURY NOTE\"\r\n";

class OfxPrices : public ::testing::Test {
protected:
    void SetUp() override {
        FSpec[49] = dir.filePath("APR2.PRN");
        OFXPriceResize(0);
        ResetOfxPriceReader();
        UnpricedListHook() = [this](const QStringList& items, long count) { listed = items.mid(1, int(count)); };
    }
    void TearDown() override { UnpricedListHook() = nullptr; }
    QByteArray Convert(const QByteArray& content, QString& date) {
        const QString path = dir.filePath("statement.ofx");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        int result = -7;
        UpdatePriceFile("OFX", date, path, 0, result);
        QFile out(FSpec[49]);
        return result == 0 && out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray("<nothing>");
    }
    QTemporaryDir dir;
    testsupport::ScopedPrompter prompter;
    QStringList listed;
};

} // namespace

TEST_F(OfxPrices, PositionsAndSecurityListMergeByUniqueId) {
    QByteArray perLine, oneLine;
    for (const char* line : kStatement) {
        perLine += QByteArray(line) + "\r\n";
        oneLine += line;
    }
    // Several tags on one line and one aggregate per line read alike.
    for (const QByteArray& content : {perLine, oneLine}) {
        QString date = "010904";
        EXPECT_EQ(Convert(content, date), kExpected);
        EXPECT_EQ(OFXPriceCount(), 4);
        // The security with no date is not written, and the list says so.
        EXPECT_EQ(listed, QStringList{"OTH1 - Invalid Date OTH1 PRIVATE FUND"});
        // The last security read with a date above 0 gives the valuation date; the one
        // without a date does not undo it.
        EXPECT_EQ(date, content == perLine ? "013004" : "010904");
    }
}

// An option's description names the option by the SECID in its SECINFO; the SECID after it
// names the underlying security, whose price it never takes.
TEST_F(OfxPrices, AnOptionsPriceStaysTheOptions) {
    QFile f(MARAVEL_FIXTURES_DIR "/shapes/option_security_list.ofx");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString date = "010904";
    EXPECT_EQ(Convert(f.readAll(), date), "\"XYZ\", 49 ,240628, 12 ,\"Xyz Corp\"\r\n"
                                          "\"XYZC50\", 1.75 ,240628, 12 ,\"Xyz Jun 50 Call\"\r\n");
    EXPECT_EQ(OFXPriceCount(), 2);
}

TEST_F(OfxPrices, ReaderOutputsDescribeTheLastSecurityCompleted) {
    int flag = 7;
    QString symbol = "x", name = "y";
    double price = -1, date = -1;
    ReadOfxPrices("<SECLIST><STOCKINFO><SECID><UNIQUEID>1</SECID><TICKER>A<UNITPRICE>2<DTASOF>20040105</STOCKINFO>"
                  "<STOCKINFO><SECID><UNIQUEID>2</SECID><TICKER>B<SECNAME>Bee</STOCKINFO>",
                  flag, symbol, price, date, name);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(symbol, "B");
    EXPECT_EQ(price, 0);
    EXPECT_EQ(date, 0);
    EXPECT_EQ(name, "Bee");
    // A line that starts a security but does not end it clears only the flag.
    ReadOfxPrices("<MFINFO><SECID><UNIQUEID>3", flag, symbol, price, date, name);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(symbol, "B");
    // A line without a tag changes nothing.
    ReadOfxPrices("no tags here", flag, symbol, price, date, name);
    EXPECT_EQ(flag, 0);
}

TEST(OfxPriceTable, KeepsNonEmptyValuesAndStaysBounded) {
    OFXPriceResize(0);
    OFXPriceAddOrUpdate("", "NOID", 1, 40105, "n"); // no unique id: never recorded
    EXPECT_EQ(OFXPriceCount(), 0);
    OFXPriceAddOrUpdate("A", "A1", 5, 40105, "first");
    OFXPriceAddOrUpdate("B", "B1", 6, 40105, "second");
    OFXPriceAddOrUpdate("a", "lower", 7, 40106, "case counts");
    OFXPriceAddOrUpdate("A", "", 0, 40107, "");
    QString id, symbol, name;
    double price = 0, date = 0;
    OFXPriceGet(1, id, symbol, price, date, name);
    EXPECT_EQ(symbol, "A1");
    EXPECT_EQ(price, 5);
    EXPECT_EQ(date, 40107);
    EXPECT_EQ(name, "first");
    EXPECT_EQ(OFXPriceCount(), 3);
    // Shrinking forgets the dropped entries: B comes back as a new last entry.
    OFXPriceResize(1);
    OFXPriceAddOrUpdate("B", "B2", 8, 40108, "again");
    EXPECT_EQ(OFXPriceCount(), 2);
    OFXPriceGet(2, id, symbol, price, date, name);
    EXPECT_EQ(symbol, "B2");

    // The table holds at most 32767 entries; further ids are left out without harm.
    OFXPriceResize(0);
    for (int i = 1; i <= OFXPriceMax + 5; ++i)
        OFXPriceAddOrUpdate(QString::number(i), "S", 1, 40105, "n");
    EXPECT_EQ(OFXPriceCount(), OFXPriceMax);
    OFXPriceAddOrUpdate("1", "", 2, 0, "");
    OFXPriceGet(1, id, symbol, price, date, name);
    EXPECT_EQ(price, 2);
}

TEST(OfxPriceDates, EightDigitDatesGiveTheirYymmdd) {
    const struct {
        const char* text;
        const char* yymmdd;
    } cases[] = {
        {"20040105", "040105"},
        {"20040105120000.000[-5:EST]", "040105"},
        {"19991231", "991231"},
        {"040105", "040105"},
        {"", ""},
        {"2004", "04"},
        {"ABCDEFGH", "CDEFGH"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OfxDateToYYMMDD(c.text), c.yymmdd) << c.text;
}
