// The in-memory chart edits: the name search of the account index, inserting, removing and
// moving chart rows, and the Tag renumbering of the tree that goes with them.
#include "accounts/chartwin/ChartWindowBase.h"
#include "accounts/chartwin/chart_index_edits.h"
#include "accounts/chartwin/chart_keys.h"
#include "chart_window_fixture.h"
#include "data/transactions/record_wrappers.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using mv::ChartTree;

namespace {

mv::ChartData Names(const std::vector<QString>& names, mv::ActIdxArray& index) {
    mv::ChartData data;
    index.assign(names.size() + 1, 0);
    index[0] = qint32(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        data.AccountAt(qint32(i) + 10)->name = names[i];
        index[i + 1] = qint32(i) + 10;
    }
    return data;
}

mv::COAIdxArrays Rows(const std::vector<std::array<int, 3>>& rows) { // type, number, code
    mv::COAIdxArrays c;
    c.Account_Code = {qint32(rows.size())};
    c.Group_Type = {0};
    c.Tax_Code = {0};
    c.Pass = {0};
    c.Group_No = {0};
    for (const auto& r : rows) {
        c.Group_Type.push_back(qint16(r[0]));
        c.Group_No.push_back(r[1]);
        c.Account_Code.push_back(r[2]);
        c.Tax_Code.push_back(qint16(r[1] % 7));
        c.Pass.push_back(qint16(r[1] % 3));
    }
    return c;
}

} // namespace

TEST(ChartIndexEdits, NameSearchFindsOrPlacesTheName) {
    mv::ActIdxArray index;
    const mv::ChartData data = Names({"ALPHA", "BETA", "GAMMA"}, index);
    struct Case {
        const char* name;
        qint32 expected;
    } cases[] = {{"beta", 2}, {"Beta ", 2}, {"ALPHAB", -2}, {"ZULU", -4}, {"AARDVARK", -1}, {"gamma", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(mv::FindActNameInIdx(data, index, c.name), c.expected) << c.name;
    mv::ActIdxArray four;
    mv::ChartData data4 = Names({"A", "B", "C", "D"}, four);
    four.resize(5); // nothing beyond the count to read
    EXPECT_EQ(mv::FindActNameInIdx(data4, four, "ZZZ"), -5);
    mv::ActIdxArray empty{0};
    EXPECT_EQ(mv::FindActNameInIdx(data4, empty, "A"), -1);
    // Every name of a longer list is found at its own place, every gap gives its place.
    std::vector<QString> many;
    for (int i = 0; i < 37; ++i)
        many.push_back(QStringLiteral("N%1").arg(i * 2 + 10));
    mv::ActIdxArray manyIndex;
    const mv::ChartData manyData = Names(many, manyIndex);
    for (int i = 0; i < 37; ++i) {
        EXPECT_EQ(mv::FindActNameInIdx(manyData, manyIndex, many[size_t(i)]), i + 1);
        EXPECT_EQ(mv::FindActNameInIdx(manyData, manyIndex, QStringLiteral("N%1").arg(i * 2 + 11)), -(i + 2));
    }
}

TEST(ChartIndexEdits, InsertRemoveAndActIdxEntries) {
    testsupport::ScopedPrompter boxes;
    // class, group, category (code 1100), account 5
    mv::COAIdxArrays c = Rows({{1, 1, 1000}, {2, 2, 1000}, {3, 12, 1100}, {4, 5, 1100}});
    mv::CurAct.Account_No = 9;
    qint32 p = 4;
    mv::InsertChartRowAfter(c, p);
    EXPECT_EQ(p, 5);
    EXPECT_EQ(mv::ChartCount(c), 5);
    EXPECT_EQ(c.Group_No[5], 9);
    EXPECT_EQ(c.Group_Type[5], 4);
    EXPECT_EQ(c.Account_Code[5], 1100);
    EXPECT_EQ(c.Tax_Code[5], c.Tax_Code[3]);
    mv::RemoveChartRow(c, 4);
    EXPECT_EQ(mv::ChartCount(c), 4);
    EXPECT_EQ(c.Group_No[4], 9);
    // A row with no category above it: the message, and the row left as it was.
    mv::COAIdxArrays bare = Rows({{1, 1, 1000}, {4, 5, 1000}});
    boxes.Answer(vb::vbOK);
    qint32 category = -1;
    mv::MakeAccountRow(bare, 2, category);
    EXPECT_EQ(category, 0);
    EXPECT_EQ(boxes.LastBox().prompt, "Did not find account in Group index.");
    EXPECT_EQ(bare.Group_No[2], 5);
    mv::ActIdxArray index{3, 7, 8, 9};
    mv::RemoveActIdxEntry(index, 0);
    EXPECT_EQ(index, (mv::ActIdxArray{3, 7, 8, 9}));
    mv::RemoveActIdxEntry(index, 1);
    EXPECT_EQ(index[0], 2);
    EXPECT_EQ(index[1], 8);
    EXPECT_EQ(index[2], 9);
}

TEST(ChartIndexEdits, TagsFollowMovesAndInserts) {
    mv::ChartTree tree;
    tree.AddNode(QString(), ChartTree::Child, mv::RootNodeKey(), "root", "coa", "coaopen");
    for (int t = 1; t <= 6; ++t) {
        QTreeWidgetItem* n = tree.AddNode(mv::RootNodeKey(), ChartTree::Child, QStringLiteral("A_%1").arg(t),
                                          QString::number(t), "line", "acct");
        ChartTree::SetTag(n, t);
    }
    auto tags = [&] {
        std::vector<long> t;
        for (int i = 2; i <= tree.NodeCount(); ++i)
            t.push_back(ChartTree::Tag(tree.Node(i)));
        return t;
    };
    mv::RenumberMovedTags(tree, 2, 5);
    EXPECT_EQ(tags(), (std::vector<long>{1, 5, 2, 3, 4, 6}));
    mv::RenumberMovedTags(tree, 5, 2);
    EXPECT_EQ(tags(), (std::vector<long>{1, 2, 3, 4, 5, 6}));
    mv::ShiftNodeTags(tree, 4, 1);
    EXPECT_EQ(tags(), (std::vector<long>{1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(ChartTree::Tag(tree.Node(1)), 0) << "the root is never shifted";
    // The tree refuses a key that is taken.
    try {
        tree.AddNode(mv::RootNodeKey(), ChartTree::Child, "A_1", "again", "line", "acct");
        ADD_FAILURE() << "a duplicate key was added";
    } catch (const mv::ChartTreeError& e) {
        EXPECT_EQ(e.Number(), 35602);
    }
}

class ChartMoveTest : public charttest::ChartWindowTest {};

TEST_P(ChartMoveTest, MovingAnAccountToAnotherCategoryTakesItsCodeAndFormat) {
    Seed();
    Exec("UPDATE COA SET Format_Type = 44 WHERE Entity_No = 1 AND Group_No = 13");
    mv::COAIdxArrays chart;
    mv::ChartData data;
    mv::LoadChartDataFromTables(chart, data);
    // CASH (position 4, category Cash and Bank 1100) moves under Securities (1500).
    mv::MoveChartRow(chart, data, 4, 6);
    EXPECT_EQ(chart.Group_No[6], 1);
    EXPECT_EQ(chart.Account_Code[6], 1500);
    EXPECT_EQ(chart.Group_Type[6], 4);
    EXPECT_EQ(chart.Group_No[4], 2) << "the rows between move up";
    mv::CurAct.Account_No = 1;
    mv::CurAct.BalanceKind = 0;
    mv::ACTFileRead();
    EXPECT_EQ(mv::CurAct.Account_Code, 1500);
    EXPECT_EQ(mv::CurAct.Format_Type, 44);
    EXPECT_EQ(data.Account(1).formatType, 44);
    // A sold account keeps its format type.
    mv::MoveChartRow(chart, data, 8, 4); // XYZ Sold (43) up under Cash and Bank
    mv::CurAct.Account_No = 4;
    mv::ACTFileRead();
    EXPECT_EQ(mv::CurAct.Account_Code, 1100);
    EXPECT_EQ(mv::CurAct.Format_Type, 43);
}

MARAVEL_DB_ENGINES(ChartMoveTest);
