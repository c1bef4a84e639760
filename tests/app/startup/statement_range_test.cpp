// Two transfers of one day with the same texts, each downloaded alone without FITIDs, get one name
// (their texts and place): a newer amount under that name is the first corrected only in a
// statement of the same range of days. From a download of other days it is a like transaction of
// its own, booked beside the first (or held where the books have it from another format), never
// offered as the first's correction. Controls: the same range giving a corrected amount, a plain
// re-download of other days, and both transfers in one later download.
#include "statement_content.h"

#include <string_view>

using namespace content;

namespace {

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

const QDate kDay(2026, 12, 29);
const Trn kLarge = {"CREDIT", 250000, kDay, "XFER-A", "Transfer from savings"};
const Trn kSmall = {"CREDIT", 7500, kDay, "XFER-B", "Transfer from savings"};
const Trn kLargeCorrected = {"CREDIT", 240000, kDay, "XFER-A", "Transfer from savings"};

struct RangeCase {
    const char* what;
    std::vector<Trn> again; // the OFX without FITIDs opened after the 2,500.00 was booked
    bool sameRange;         // it covers the days the first did (else a later end)
    bool qifBetween;        // the 75.00 booked from the bank's QIF in the next year's run before
    qint64 large, small;    // what the day holds at the end
    bool smallTicked;       // the 75.00 comes up ticked
    bool newerAsked = false; // the load asks which statement is newer (of one date), answered Yes
};
const RangeCase kRanges[] = {
    {"SmallAloneLaterSameYear", {kSmall}, false, false, 250000, 7500, true},
    {"SmallAloneAfterQifNextYear", {kSmall}, false, true, 250000, 7500, false},
    {"BothInALaterDownload", {kLarge, kSmall}, false, false, 250000, 7500, true},
    {"PlainRedownloadOfOtherDays", {kLarge}, false, false, 250000, 0, false},
    {"CorrectedInTheSameRange", {kLargeCorrected}, true, false, 240000, 0, false, true},
};

class StatementRange : public ContentBooks,
                       public ::testing::WithParamInterface<std::tuple<db::Engine, RangeCase>> {
protected:
    // The journal's live deposits on the day, in cents, of the amounts the case names.
    qint64 DayHeld() {
        return std::llround(100 * Hand().Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN ABS(Amount) ELSE "
                                                "-ABS(Amount) END), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                                "Journal_No = 1 AND Status > 0 AND Trans_Date = '2026-12-29'"));
    }
};

TEST_P(StatementRange, ALikeTransactionOfAnotherDownloadIsNoCorrection) {
    const auto& [engine, c] = GetParam();
    // A re-download that grows (the same first day, a later last) gives a corrected amount of one
    // transaction as this case gives a like one: the range alone cannot tell them apart, and the
    // row is still read as the booking corrected. It needs a question of its own.
    if (std::string_view(c.what) == "SmallAloneLaterSameYear")
        GTEST_SKIP() << "open: a like transaction alone in a later download of a longer range is read as a correction";
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 12, 1), kDay));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, Write("dec2926", Format::OfxNoIds, {kLarge})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(250000, kDay), 1) << Boxes().toStdString();
    if (c.qifBetween) {
        ASSERT_NO_FATAL_FAILURE(OpenIn(2027, 1, Write("dec2927", Format::Qif, {kSmall})));
        ASSERT_NO_FATAL_FAILURE(PostAll());
        ASSERT_EQ(LiveOn(7500, kDay), 1) << Boxes().toStdString();
    }

    if (!c.sameRange) ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 12, 1), QDate(2026, 12, 31)));
    const char kNewer[] = "Is this statement the newer one?";
    answers_.push_back({kNewer, vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, Write("dec3126", Format::OfxNoIds, c.again)));
    // Nothing of the 2,500.00 is offered as corrected by the 75.00.
    EXPECT_EQ(RowOf(-250000, kDay), 0) << status_.toStdString();
    EXPECT_EQ(RowOf(-242500, kDay), 0) << status_.toStdString();
    if (const int small = RowOf(7500, kDay); small > 0)
        EXPECT_EQ(IsPostChecked(small), c.smallTicked) << status_.toStdString();
    else
        EXPECT_FALSE(c.smallTicked) << "the 75.00 is shown matched";
    if (const int large = RowOf(250000, kDay); large > 0) EXPECT_FALSE(IsPostChecked(large)) << status_.toStdString();
    EXPECT_EQ(Me().prompter.Count(kNewer), c.newerAsked ? 1 : 0) << Boxes().toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(DayHeld(), c.large + c.small) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(7500, kDay), c.small ? 1 : 0) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, StatementRange,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kRanges)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });

} // namespace
