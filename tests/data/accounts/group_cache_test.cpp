// The heading read: what it answers from the database, and the retries of its guarded read.
#include "chart_fixture.h"
#include "data/accounts/group_cache.h"
#include "platform/db/db_error.h"
#include "platform/msgbox/msgbox.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;
using charttest::ChartDbTest;

namespace {

class GroupCache : public ChartDbTest {
protected:
    // The name goes into the SQL between single quotes just as given, so it must hold no
    // apostrophe and no %-number that a later arg() would fill in.
    void Heading(int groupNo, const char* name, int code, int format, int tax, int type, long entity = kEntity) {
        Exec(QString("INSERT INTO COA (Group_No,Group_Name,Account_Code,Format_Type,Tax_Code,Group_Type,Entity_No) "
                     "VALUES (%1,'%2',%3,%4,%5,%6,%7)")
                 .arg(groupNo)
                 .arg(name)
                 .arg(code)
                 .arg(format)
                 .arg(tax)
                 .arg(type)
                 .arg(entity));
    }
    // Starts from values that a missing row does not give, so a field the read leaves unset shows
    // up: for number 5 the checks want 0 and an empty name, not -1 and x.
    struct Read {
        qint32 code = -1;
        QString name = "x";
        qint16 type = -1, format = -1, tax = -1;
    };
    Read Get(qint32 groupNo) {
        Read r;
        GRPCacheRead(groupNo, r.code, r.name, r.type, r.format, r.tax);
        return r;
    }
};

TEST_P(GroupCache, AnswersAsStoredAtEachReadAndFollowsTheEntity) {
    Heading(2, "Assets  ", 1000, 1, 0, 1);
    Heading(9, "Office:", 30100, 3, 44, 3);
    Heading(9, "Other entity", 1000, 0, 0, 1, 8);
    Read office = Get(9);
    EXPECT_EQ(office.code, 30100);
    EXPECT_EQ(office.name, "Office:");
    EXPECT_EQ(office.type, 3);
    EXPECT_EQ(office.format, 3);
    EXPECT_EQ(office.tax, 44);
    EXPECT_EQ(Get(2).name, "Assets") << "trailing blanks removed";
    // A number without a row: zeros and an empty name.
    const Read none = Get(5);
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.type, 0);
    // Another copy's change is seen at the next read: nothing is kept in this process.
    Exec("UPDATE COA SET Group_Name='Home Office:', Format_Type=8 WHERE Entity_No=3 AND Group_No=9");
    EXPECT_EQ(Get(9).name, "Home Office:");
    EXPECT_EQ(Get(9).format, 8);
    Heading(40, "New:", 30200, 0, 0, 3);
    EXPECT_EQ(Get(40).name, "New:");
    // Both entities have a heading 9, so the same number must now lead to the other row.
    CurEntityNo = 8;
    EXPECT_EQ(Get(9).name, "Other entity");
    // A negative number is refused with an exception, unlike an unused one such as 5, which reads
    // as zeros.
    EXPECT_THROW(Get(-1), std::out_of_range);
}

// The stored code, format and tax are all nonzero, so the zeros given for a missing row could not
// pass for heading 0.
TEST_P(GroupCache, AHeadingNumberedZeroIsReadLikeAnyOther) {
    Heading(0, "Top:", 500, 2, 7, 1);
    Heading(3, "Cash", 1000, 1, 0, 1);
    const Read top = Get(0);
    EXPECT_EQ(top.name, "Top:");
    EXPECT_EQ(top.code, 500);
    EXPECT_EQ(top.format, 2);
    EXPECT_EQ(top.tax, 7);
    EXPECT_EQ(Get(3).name, "Cash");
}

TEST_P(GroupCache, TheGuardedReadRetriesErrorFiftyTwoQuietlyAndAsksForOthers) {
    testsupport::ScopedPrompter boxes;
    // (failures before the read succeeds, error number, boxes expected)
    struct Case {
        int failures;
        int number;
        size_t boxes;
    };
    // The limit is tried from both sides: kGroupReadRetries failures with 52 pass without a box
    // and one more brings a box, while 3021 brings one at its first failure.
    const Case cases[] = {
        {3, 52, 0},
        {kGroupReadRetries, 52, 0},
        {kGroupReadRetries + 1, 52, 1},
        {1, 3021, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.failures);
        boxes.Clear();
        for (size_t i = 0; i < k.boxes; ++i)
            boxes.Answer(vb::vbRetry);
        int calls = 0;
        // Throws on the first k.failures calls and then returns: with 3 failures, calls 1 to 3
        // throw and call 4 succeeds, so calls ends at 4.
        RetryGroupRead([&] {
            if (++calls <= k.failures) throw db::DbError(k.number, "lost");
        });
        EXPECT_EQ(calls, k.failures + 1);
        ASSERT_EQ(boxes.Boxes().size(), k.boxes);
        if (k.boxes) {
            EXPECT_EQ(boxes.Boxes()[0].buttonsCode(), vb::vbRetryCancel);
        }
    }
    // A real failure: the table is gone until the user has it back and presses Retry.
    Heading(9, "Office:", 30100, 3, 44, 3);
    Exec("ALTER TABLE COA RENAME TO COA_Away");
    vb::MessageBoxRequest shown;
    // Runs fix before the base class gives the scripted answer, so the table has its name back
    // when Retry repeats the read. A second box would try the rename again with COA_Away already
    // gone.
    struct Restore : testsupport::ScopedPrompter {
        std::function<void()> fix;
        int ShowMessage(const vb::MessageBoxRequest& box) override {
            if (fix) fix();
            return ScopedPrompter::ShowMessage(box);
        }
    } restore;
    restore.fix = [&] { Exec("ALTER TABLE COA_Away RENAME TO COA"); };
    restore.Answer(vb::vbRetry);
    qint32 code = 0;
    QString name;
    qint16 format = 0;
    GRPFileRead(9, code, name, format);
    ASSERT_EQ(restore.Boxes().size(), 1u);
    EXPECT_EQ(name, "Office:");
    EXPECT_EQ(format, 3);
    EXPECT_EQ(code, 30100);
}

} // namespace

MARAVEL_DB_ENGINES(GroupCache);
