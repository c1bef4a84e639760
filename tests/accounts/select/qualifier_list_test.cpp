// The qualifiers in use, read from the entity's accounts for the qualifier boxes.
#include "select_fixture.h"

using namespace mv;

namespace {
class QualifierListTest : public selecttest::SelectDbTest {};
} // namespace

TEST_P(QualifierListTest, EachQualifierOnceInTheOrderFirstMet) {
    AddAccounts({{1, "X/A_sld#1"},
                 {2, "Y/A"},
                 {3, "PLAIN"},
                 {4, "W/Joint"},
                 {5, "V/JOINT"},
                 {6, "~Del~OLD/GONE(6)"}});
    QualifierList list;
    LoadAcctQualifierList(list);
    // The sold marker is cut; the account without a qualifier leaves an empty slot that the
    // next new qualifier fills; case counts; deleted accounts are read too.
    ASSERT_EQ(list.Items.size(), size_t(4));
    EXPECT_EQ(list.Items[0], "A");
    EXPECT_EQ(list.Items[1], "Joint");
    EXPECT_EQ(list.Items[2], "JOINT");
    EXPECT_EQ(list.Items[3], "GONE(6)");
}

MARAVEL_DB_ENGINES(QualifierListTest);
