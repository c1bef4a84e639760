// The positions store: tags into the record, rows and merges in the positions grid, the
// asset-class portions, and a real statement's positions through the loader.
#include "download/broker_directory.h"
#include "download/ofx_parser.h"
#include "engine/reader_hooks.h"
#include "engine/stmt_context.h"
#include "engine/trn_codes.h"
#include "engine/trn_engine.h"
#include "engine/trn_loader.h"
#include "review/positions_store.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class PositionsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPositionsStore();
        // The layout a fresh run starts with (the positions window resizes columns).
        SetupPositionsGrid();
        PositionsGrid().SetRows(1);
    }
};

QString At(int row, int col) {
    return PositionsGrid().TextMatrix(row, col);
}

TEST_F(PositionsStoreTest, RowFromAPositionThenMergedSecurity) {
    testsupport::ScopedPrompter prompter;
    OFXPosRecord r;
    PositionTagToField("<HELDINACCT>", "CASH", r);
    PositionTagToField("<UNITS>", "100", r);
    PositionTagToField("<UNITPRICE>", "10", r);
    PositionTagToField("<DTPRICEASOF>", "20050131120000", r);
    PositionTagToField("<MEMO>", "A", r);
    PositionTagToField("<MEMO2>", "B &amp; C", r);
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
    EXPECT_EQ(At(1, 7), "A&amp;B");
    EXPECT_EQ(At(1, 3), "11");
    EXPECT_EQ(At(1, 16), "STOCK");
    EXPECT_EQ(At(1, 2), "100");
    EXPECT_EQ(At(2, 1), "");
    // Unknown security: nothing changes.
    MergeSecInfoRow("999", sec);
    EXPECT_EQ(PositionsGrid().Rows(), 3);
    EXPECT_EQ(prompter.Boxes().size(), 0u);
}

TEST_F(PositionsStoreTest, MutualFundPortions) {
    testsupport::ScopedPrompter prompter;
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
    EXPECT_EQ(r[21], "40");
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
    EXPECT_EQ(r[34], "40");
    EXPECT_EQ(r[13], "C5");
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.startsWith("Maximum FI mutual fund asset classes exceeded.(4)"));
}

TEST_F(PositionsStoreTest, StrayPercentAndUnusedTagsAsk) {
    testsupport::ScopedPrompter prompter;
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
    EXPECT_EQ(PositionFieldColumn(1), 7);
    EXPECT_EQ(PositionFieldColumn(11), 5);
    EXPECT_EQ(PositionFieldColumn(55), 57);
}

TEST_F(PositionsStoreTest, RealStatementPositionsThroughTheLoader) {
    testsupport::ScopedPrompter prompter;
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
    bool seadrill = false;
    for (int row = 1; row < g.Rows(); ++row) {
        EXPECT_EQ(At(row, 6), "01234567890");
        if (At(row, 8) == "G7945E105") {
            seadrill = true;
            EXPECT_EQ(At(row, 2), "128.00000");
            EXPECT_EQ(At(row, 1), "SEADRILL LTD USD2");
            EXPECT_EQ(At(row, 16), "STOCK");
            EXPECT_EQ(At(row, 4), "09/08/2012");
        }
    }
    EXPECT_TRUE(seadrill);
}

} // namespace
