// The name search of the account index over the chart window's account names.
#include "accounts/chartwin/chart_index_edits.h"

#include <gtest/gtest.h>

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
