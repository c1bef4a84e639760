// The positions store: tags into the record, rows and merges in the positions grid, the
// asset-class portions, and a real statement's positions through the loader.
#include "download/broker_directory.h"
#include "download/ofx_parser.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/readers/trn_loader.h"
#include "review/positions_store.h"
#include "shell/globals.h"
#include "support/scripted.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

// GoogleTest finds this overload through the namespace of QString, the global one, so it must stay
// outside the unnamed namespace below. With it a failed comparison prints readable text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Tests here feed OFX tags one at a time into an OFXPosRecord with PositionTagToField.
// AddPositionRow then turns the record into a grid row, and MergeSecInfoRow spreads a security
// description over the rows with its CUSIP. The grid is shared by all tests, so it is reset before
// each one; row 0 is the header and positions start at row 1.
class PositionsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPositionsStore();
        // The layout a fresh run starts with (the positions window resizes columns).
        SetupPositionsGrid();
        PositionsGrid().SetRows(1);
    }
};

// Takes grid columns, which are not the field numbers used to index a record: field 1, for
// instance, is shown in column 7.
QString At(int row, int col) {
    return PositionsGrid().TextMatrix(row, col);
}

TEST_F(PositionsStoreTest, RowFromAPositionThenMergedSecurity) {
    testsupport::ScopedPrompter prompter;
    OFXPosRecord r;
    PositionTagToField("<HELDINACCT>", "CASH", r);
    PositionTagToField("<UNITS>", "100", r);
    PositionTagToField("<UNITPRICE>", "10", r);
    // The date is taken from the first eight digits and the time is dropped: 20050131120000
    // becomes 01/31/2005.
    PositionTagToField("<DTPRICEASOF>", "20050131120000", r);
    PositionTagToField("<MEMO>", "A", r);
    PositionTagToField("<MEMO2>", "B &amp; C", r);
    // An empty value and an end tag are both accepted quietly; the check at the end of the test
    // finds that no box was raised.
    PositionTagToField("<RATING>", "", r);
    PositionTagToField("</UNITS>", "", r);
    AddPositionRow("ACC", "123", r);
    ASSERT_EQ(PositionsGrid().Rows(), 2);
    EXPECT_EQ(At(1, 0), "1");
    EXPECT_EQ(At(1, 6), "ACC");
    EXPECT_EQ(At(1, 8), "123");
    EXPECT_EQ(At(1, 2), "100");
    EXPECT_EQ(At(1, 4), "01/31/2005");
    EXPECT_EQ(At(1, 13), "B & C");
    EXPECT_EQ(At(1, 12), "");
    // A second position of the same security, then the security description.
    AddPositionRow("ACC", "123", r);
    OFXPosRecord sec;
    PositionTagToField("<SECINFO>", "", sec);
    PositionTagToField("<SECNAME>", "AT&amp;T", sec);
    PositionTagToField("<TICKER>", "A&amp;B", sec);
    PositionTagToField("<UNITPRICE>", "11", sec);
    SetPositionSecType(sec, "STOCK");
    MergeSecInfoRow("123", sec);
    EXPECT_EQ(At(1, 1), "AT&T");
    // The security name has its &amp; decoded, while the ticker is kept as it came.
    EXPECT_EQ(At(1, 7), "A&amp;B");
    // The merge overwrites only what the description supplies: its price 11 replaces 10, but it
    // has no units, so the position keeps its 100.
    EXPECT_EQ(At(1, 3), "11");
    EXPECT_EQ(At(1, 16), "STOCK");
    EXPECT_EQ(At(1, 2), "100");
    // The second position of the security is completed too.
    EXPECT_EQ(At(2, 1), "AT&T");
    EXPECT_EQ(At(2, 16), "STOCK");
    // Unknown security: nothing changes.
    MergeSecInfoRow("999", sec);
    EXPECT_EQ(PositionsGrid().Rows(), 3);
    EXPECT_EQ(prompter.Boxes().size(), 0u);
}

TEST_F(PositionsStoreTest, MutualFundPortions) {
    testsupport::ScopedPrompter prompter;
    // Two answers serve three unknown classes: Yes after ODD, No after STRANGE, and ODDER then
    // raises no box.
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    OFXPosRecord r;
    PositionTagToField("<SECINFO>", "", r);
    PositionTagToField("<MFASSETCLASS>", "", r);
    for (const auto& [cls, pct] : std::vector<std::pair<QString, QString>>{
             {"LARGESTOCK", "60"}, {"largestock", "40"}, {"ODD", "10"}, {"STRANGE", "5"}, {"ODDER", "1"}}) {
        PositionTagToField("<ASSETCLASS>", cls, r);
        PositionTagToField("<PERCENT>", pct, r);
    }
    PositionTagToField("</MFASSETCLASS>", "", r);
    // Class names are matched without regard to case, and a repeated class replaces its percentage
    // instead of adding to it: 60, then 40, leaves 40.
    EXPECT_EQ(r[21], "40");
    // Percentages of unknown classes are summed in field 26, 10 + 5 + 1 = 16, whether or not a box
    // was shown. Field 12 keeps the last unknown name.
    EXPECT_EQ(r[26], "16");
    EXPECT_EQ(r[12], "ODDER");
    // Yes kept the messages coming; No silenced the third.
    EXPECT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("Mutual fund asset class:\r\nODD\r\n"));
}

TEST_F(PositionsStoreTest, FiPortionsStopAtFour) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbNo);
    OFXPosRecord r;
    PositionTagToField("<FIMFASSETCLASS>", "", r);
    for (int i = 1; i <= 5; ++i) {
        PositionTagToField("<FIASSETCLASS>", QString("C%1").arg(i), r);
        PositionTagToField("<PERCENT>", QString::number(i * 10), r);
    }
    EXPECT_EQ(r[27], "C1");
    // Fields 27 to 34 hold four pairs of class and percentage. The fourth percentage is 4 * 10 =
    // 40, and the fifth pair must not overwrite it; its name goes to field 13 instead.
    EXPECT_EQ(r[34], "40");
    EXPECT_EQ(r[13], "C5");
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("Maximum FI mutual fund asset classes exceeded.(4)"));
}

TEST_F(PositionsStoreTest, StrayPercentAndUnusedTagsAsk) {
    testsupport::ScopedPrompter prompter;
    // The two messages are silenced separately. No after the first stray percentage quiets the
    // second one, yet ODDTAG still asks: Yes for x, No for y, nothing for z. That makes three
    // boxes, and the end tag adds none.
    prompter.Answer(vb::vbNo).Answer(vb::vbYes).Answer(vb::vbNo);
    OFXPosRecord r;
    PositionTagToField("<PERCENT>", "5", r);
    PositionTagToField("<PERCENT>", "6", r);
    PositionTagToField("<ODDTAG>", "x", r);
    PositionTagToField("<ODDTAG>", "y", r);
    PositionTagToField("<ODDTAG>", "z", r);
    PositionTagToField("</ODDTAG>", "", r);
    ASSERT_EQ(prompter.Boxes().size(), 3u);
    EXPECT_TRUE(
        prompter.Boxes()[0].prompt.startsWith("Percent not define for Positions Data<PERCENT> with value 5"));
    EXPECT_TRUE(
        prompter.Boxes()[1].prompt.startsWith("Tag not used for Positions Data<ODDTAG> with value x"));
    // Fields run from 1 to 55; a value that was refused must not end up in any of them.
    for (int f = 1; f <= 55; ++f)
        EXPECT_EQ(r[f], "");
}

TEST_F(PositionsStoreTest, LayoutAndHeaders) {
    SetPositionHeaders();
    auto& g = PositionsGrid();
    EXPECT_EQ(g.Cols(), 58);
    EXPECT_EQ(At(0, 1), "Security");
    EXPECT_EQ(At(0, 29), "FI Class 1");
    EXPECT_EQ(At(0, 36), "FI % 4");
    EXPECT_EQ(At(0, 57), "Cur Sym");
    EXPECT_EQ(g.ColFormat(2), "#,###.###");
    EXPECT_EQ(g.ColWidth(0), 576);
    // Fields do not map to columns by a fixed offset: 1 goes to 7, 11 to 5 and 55 to 57. Code that
    // needs a column has to ask this function.
    EXPECT_EQ(PositionFieldColumn(1), 7);
    EXPECT_EQ(PositionFieldColumn(11), 5);
    EXPECT_EQ(PositionFieldColumn(55), 57);
}

TEST_F(PositionsStoreTest, RealStatementPositionsThroughTheLoader) {
    testsupport::ScopedPrompter prompter;
    // The loader reaches the broker directory, the statement parsers and the positions store
    // through what these calls install, so they come before LoadTrnFile.
    LoadTrnCodes();
    InstallBrokerDirectoryHooks();
    InstallStatementParsers();
    InstallPositionsStore();
    SetBrokerId("OFX");
    SetBrokerAcctNo("1234567890");
    bool isOFX = false, found = false, header = false;
    LoadTrnFile(MARAVEL_FIXTURES_DIR "/ofx/fidelity.ofx", "1234567890", true, isOFX, found, header);
    auto& g = PositionsGrid();
    ASSERT_GT(g.Rows(), 1);
    // The detailed checks sit behind a match on the CUSIP, so without this flag the test would
    // pass even if that position were never loaded.
    bool seadrill = false;
    for (int row = 1; row < g.Rows(); ++row) {
        EXPECT_EQ(At(row, 6), "01234567890");
        if (At(row, 8) == "G7945E105") {
            seadrill = true;
            // Units keep the trailing zeros of the statement; they are not reformatted on the way
            // into the cell.
            EXPECT_EQ(At(row, 2), "128.00000");
            EXPECT_EQ(At(row, 1), "SEADRILL LTD USD2");
            EXPECT_EQ(At(row, 16), "STOCK");
            EXPECT_EQ(At(row, 4), "09/08/2012");
        }
    }
    EXPECT_TRUE(seadrill);
}

// Statements made in the tests, read for their positions through the loader.
class PositionsLoadTest : public PositionsStoreTest {
protected:
    void SetUp() override {
        PositionsStoreTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // The options file name is global. It is saved here, pointed into the temporary folder so
        // that a test can write its own options, and put back in TearDown.
        m_options = OptionsFileName;
        OptionsFileName = m_dir.filePath("Test.mvo");
        LoadTrnCodes();
        InstallBrokerDirectoryHooks();
        InstallStatementParsers();
        InstallPositionsStore();
        ResetOFXMessageSwitches();
    }
    void TearDown() override { OptionsFileName = m_options; }

    void LoadPositions(const QByteArray& bytes, const QString& acct) {
        // Dropping back to the header lets one test load several files in turn without rows left
        // from the one before.
        PositionsGrid().SetRows(1);
        const QString path = m_dir.filePath("p.ofx");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes the buffered bytes to disk before the loader opens the same path.
        f.close();
        SetBrokerId("OFX");
        SetBrokerAcctNo(acct);
        bool isOFX = false, found = false, header = false;
        LoadTrnFile(path, acct, true, isOFX, found, header);
    }
    // Each position as CUSIP, symbol, name, security type and option type, one line a row.
    static QString Rows() {
        // A missing option type still leaves its separator, so a stock reads 111111111|AAA|Alpha
        // Inc|STOCK| with a bar at the end.
        QStringList rows;
        for (int row = 1; row < PositionsGrid().Rows(); ++row)
            rows << QStringList{At(row, 8), At(row, 7), At(row, 1), At(row, 16), At(row, 49)}.join('|');
        return rows.join('\n');
    }

    QTemporaryDir m_dir;
    QString m_options;
};

// The blank line ends the header. The OFX element is opened here, and the tests append its end tag
// after their own body.
const QByteArray kHeader = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX>\r\n";

// A small investment statement holding one position of each CUSIP given.
QByteArray PositionsStatement(const char* acct, const QStringList& cusips) {
    // Values carry no end tags, as SGML OFX allows. The message set is closed within the returned
    // text, so statements and security lists can be joined in any order.
    QByteArray s = "<INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><DTASOF>20240628\r\n"
                   "<INVACCTFROM><BROKERID>broker.example<ACCTID>" +
                   QByteArray(acct) + "</INVACCTFROM>\r\n<INVPOSLIST>\r\n";
    for (const QString& cusip : cusips)
        s += "<POSSTOCK><INVPOS><SECID><UNIQUEID>" + cusip.toLatin1() +
             "<UNIQUEIDTYPE>CUSIP</SECID><HELDINACCT>CASH<POSTYPE>LONG<UNITS>10<UNITPRICE>5<MKTVAL>50"
             "<DTPRICEASOF>20240628</INVPOS></POSSTOCK>\r\n";
    s += "</INVPOSLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>\r\n";
    return s;
}

// The kind names the enclosing tag, STOCK giving STOCKINFO. With closed false only that outer end
// tag is left out; SECINFO is still closed.
QByteArray Description(const char* kind, const char* cusip, const char* ticker, const char* name,
                       bool closed = true) {
    return "<" + QByteArray(kind) + "INFO><SECINFO><SECID><UNIQUEID>" + cusip +
           "<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>" + name + "<TICKER>" + ticker + "</SECINFO>" +
           (closed ? "</" + QByteArray(kind) + "INFO>" : QByteArray()) + "\r\n";
}

QByteArray SecList(const QByteArray& descriptions) {
    return "<SECLISTMSGSRSV1><SECLIST>\r\n" + descriptions + "</SECLIST></SECLISTMSGSRSV1>\r\n";
}

// An option's description completes the option's position; the underlying security named
// after its SECINFO keeps its own, whichever comes first in the list.
TEST_F(PositionsLoadTest, AnOptionsDescriptionCompletesTheOptionsPositionOnly) {
    testsupport::ScopedPrompter prompter;
    QFile f(MARAVEL_FIXTURES_DIR "/shapes/option_security_list.ofx");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    const qsizetype stock = file.indexOf("      <STOCKINFO>"), option = file.indexOf("      <OPTINFO>");
    const qsizetype end = file.indexOf("    </SECLIST>");
    // The offsets must be found and in this order, since the splice below cuts the file at them.
    ASSERT_TRUE(stock > 0 && option > stock && end > option);
    // Swaps the two descriptions: the text before the stock, then the option part, then the stock
    // part, then the rest from the end of the list. The positions are untouched, so both files
    // must give the same rows.
    const QByteArray optionFirst =
        file.left(stock) + file.mid(option, end - option) + file.mid(stock, option - stock) + file.mid(end);
    const QStringList rows = {"999999101|XYZ|Xyz Corp|STOCK|", "999999AA1|XYZC50|Xyz Jun 50 Call|OPT|CALL"};
    for (const QByteArray& bytes : {file, optionFirst}) {
        LoadPositions(bytes, "7001");
        EXPECT_EQ(Rows(), rows.join('\n'));
        EXPECT_EQ(At(2, 50), "50.00");
    }
    EXPECT_EQ(prompter.Boxes().size(), 0u);
}

// The security list stands in a message set of its own, after the statements or before
// them: it completes the positions of every statement of the account in the file.
TEST_F(PositionsLoadTest, ASecurityListCompletesThePositionsOfEveryStatementOfItsFile) {
    testsupport::ScopedPrompter prompter;
    {
        QFile options(OptionsFileName);
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        // This section makes 7000 stand for accounts 7001 and 7002, so loading 7000 takes both
        // statements while 7001 takes only the first. The braces close the file before the loader
        // reads it.
        options.write("[7000]\r\nAcctids=7001,7002\r\n");
    }
    const QByteArray list = SecList(Description("STOCK", "111111111", "AAA", "Alpha Inc") +
                                    Description("MF", "222222222", "BBB", "Beta Fund"));
    const QByteArray first = PositionsStatement("7001", {"111111111"});
    // The second statement repeats the CUSIP of the first, so account 7000 gives alpha from the
    // first statement, then beta and alpha from the second. One description has to fill both alpha
    // rows.
    const QByteArray second = PositionsStatement("7002", {"222222222", "111111111"});
    const QString alpha = "111111111|AAA|Alpha Inc|STOCK|", beta = "222222222|BBB|Beta Fund|MF|";
    struct Case {
        const char* name;
        QByteArray body;
        const char* acct;
        QStringList rows;
    };
    // The cases move the list around the statements. Rows follow the order of the positions, so
    // the three cases for 7000 expect the same result, and in the case for 7001 the Beta
    // description adds no row.
    const Case cases[] = {
        {"after both, the first the account's", first + second + list, "7001", {alpha}},
        {"after both, both the account's", first + second + list, "7000", {alpha, beta, alpha}},
        {"before both, both the account's", list + first + second, "7000", {alpha, beta, alpha}},
        {"between them, both the account's", first + list + second, "7000", {alpha, beta, alpha}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPositions(kHeader + c.body + "</OFX>\r\n", c.acct);
        EXPECT_EQ(Rows(), c.rows.join('\n'));
    }
    EXPECT_EQ(prompter.Boxes().size(), 0u);
}

// A description whose end tag is missing ends where the next begins: it keeps its security,
// with the box a position left open gives.
TEST_F(PositionsLoadTest, ADescriptionLeftOpenKeepsItsSecurity) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    const QByteArray body = PositionsStatement("7001", {"111111111", "222222222"}) +
                            SecList(Description("STOCK", "111111111", "AAA", "Alpha Inc", false) +
                                    Description("MF", "222222222", "BBB", "Beta Fund"));
    LoadPositions(kHeader + body + "</OFX>\r\n", "7001");
    // The first security must keep its own name and type: the MFINFO that follows starts a new
    // description and does not write over the open one.
    EXPECT_EQ(Rows(), "111111111|AAA|Alpha Inc|STOCK|\n222222222|BBB|Beta Fund|MF|");
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    // The box names the tag that started too early, then the unfinished security with its CUSIP.
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Starting a new OFX security: <MFINFO>\r\n before finishing another "
                                          "security:\r\n<STOCKINFO>\r\nCUSIP:111111111");
}

} // namespace
