// Two transfers of one day with the same texts, each downloaded alone without FITIDs, get one name
// (their texts and place). A newer amount under that name from a statement of another range of days
// may be the first corrected (a re-download that grows gives it so) or a like transaction alone in
// its download: the row comes up unticked, its status naming the booking, and a tick asks which;
// Cancel, the default, books nothing. Controls: the same range giving a corrected amount, a plain
// re-download of other days, and both transfers in one later download.
#include "statement_content.h"

using namespace content;

namespace {

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

const QDate kDay(2026, 12, 29);
const Trn kLarge = {"CREDIT", 250000, kDay, "XFER-A", "Transfer from savings"};
const Trn kSmall = {"CREDIT", 7500, kDay, "XFER-B", "Transfer from savings"};
const Trn kLargeCorrected = {"CREDIT", 240000, kDay, "XFER-A", "Transfer from savings"};
const Trn kSmallTwin = {"CREDIT", 7500, kDay, "XFER-C", "Transfer from savings"};
const QDate kWeekBefore(2026, 12, 22);
const Trn kSmallWeekBefore = {"CREDIT", 7500, kWeekBefore, "XFER-D", "Transfer from savings"};

struct RangeCase {
    const char* what;
    std::vector<Trn> again; // the OFX without FITIDs opened after the 2,500.00 was booked
    bool sameRange;         // it covers the days the first did (else a later end)
    bool qifBetween;        // the 75.00 booked from the bank's QIF in the next year's run before
    qint64 large, small;    // what the day holds at the end
    bool smallTicked;       // the 75.00 comes up ticked
    bool newerAsked = false; // the load asks which statement is newer (of one date), answered Yes
    int which = 0; // the 75.00 held, asked at its tick whether it corrects the 2,500.00: the answer
    bool kept = false; // the later download's rows kept unposted first, then loaded from the kept file
    qint64 weekBefore = 0; // what the week before holds at the end
    bool older = false; // the 2,500.00's statement dated after the later download's
};
const RangeCase kRanges[] = {
    // Told a new transaction, it is booked whole beside the 2,500.00; told a correction, the
    // difference is booked (the day holds the 75.00); Cancel books nothing.
    {"SmallAloneLaterSameYear", {kSmall}, false, false, 250000, 7500, false, false, vb::vbNo},
    {"SmallAloneLaterTakenForACorrection", {kSmall}, false, false, 7500, 0, false, false, vb::vbYes},
    {"SmallAloneLaterLeft", {kSmall}, false, false, 250000, 0, false, false, vb::vbCancel},
    // Kept unposted (the like one of the week before unticked, a change kept), its rows are judged
    // as their load judged them.
    {"SmallAloneLaterKept", {kSmall, kSmallWeekBefore}, false, false, 250000, 7500, false, false, vb::vbNo, true,
     7500},
    // Two genuine like transfers of one day in one later download, and a like one of the week
    // before: booked with no question.
    {"TwoLikeOnesInALaterDownload", {kSmall, kSmallTwin}, false, false, 250000, 15000, true},
    {"LikeOneAWeekBefore", {kSmallWeekBefore}, false, false, 250000, 0, false, false, 0, false, 7500},
    {"SmallAloneAfterQifNextYear", {kSmall}, false, true, 250000, 7500, false},
    {"BothInALaterDownload", {kLarge, kSmall}, false, false, 250000, 7500, true},
    {"PlainRedownloadOfOtherDays", {kLarge}, false, false, 250000, 0, false},
    {"CorrectedInTheSameRange", {kLargeCorrected}, true, false, 240000, 0, false, true},
    // Of a statement dated before the booking's, asked the same: a new transaction is booked whole;
    // a correction books nothing, the newer statement standing.
    {"SmallAloneInAnOlderStatement", {kSmall}, false, false, 250000, 7500, false, false, vb::vbNo, false, 0, true},
    {"SmallAloneInAnOlderStatementTakenForACorrection", {kSmall}, false, false, 250000, 0, false, false, vb::vbYes,
     false, 0, true},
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
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 12, 1), kDay));
    const QByteArray head = head_;
    if (c.older) head_.replace("<DTSERVER>20261229", "<DTSERVER>20270104");
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, Write("dec2926", Format::OfxNoIds, {kLarge})));
    head_ = head;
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
    const QString again = Write("dec3126", Format::OfxNoIds, c.again);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, again));
    if (c.kept) {
        // A Post of none keeps the rows; the statement opened again loads them.
        answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
        answers_.push_back({"Your changes to the transactions not posted were saved in", vb::vbOK});
        ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
        ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, again));
        ASSERT_EQ(Me().prompter.Count("Load them instead"), 1) << Boxes().toStdString();
    }
    // Nothing of the 2,500.00 is offered as corrected by the 75.00.
    EXPECT_EQ(RowOf(-250000, kDay), 0) << status_.toStdString();
    EXPECT_EQ(RowOf(-242500, kDay), 0) << status_.toStdString();
    if (const int small = RowOf(7500, kDay); small > 0)
        EXPECT_EQ(IsPostChecked(small), c.smallTicked) << status_.toStdString();
    else
        EXPECT_FALSE(c.smallTicked) << "the 75.00 is shown matched";
    if (const int large = RowOf(250000, kDay); large > 0) EXPECT_FALSE(IsPostChecked(large)) << status_.toStdString();
    EXPECT_EQ(Me().prompter.Count(kNewer), c.newerAsked ? 1 : 0) << Boxes().toStdString();
    if (c.weekBefore) EXPECT_TRUE(IsPostChecked(RowOf(7500, kWeekBefore))) << status_.toStdString();
    const char kWhich[] = "Is it a correction of transaction ";
    if (c.which) {
        // Held at the load, naming the booking; the tick asks, Cancel the default.
        const int small = RowOf(7500, kDay);
        ASSERT_GT(small, 0) << status_.toStdString();
        EXPECT_TRUE(status_.contains("may be a correction of transaction ")) << status_.toStdString();
        EXPECT_TRUE(status_.contains("of 12/29/2026 for 2,500.00")) << status_.toStdString();
        answers_.push_back({kWhich, c.which});
        ASSERT_NO_FATAL_FAILURE(Me().Tick(small));
        ASSERT_EQ(Me().prompter.Count(kWhich), 1) << Boxes().toStdString();
        EXPECT_EQ(Me().prompter.styles.back() & 0xF00, int(vb::vbDefaultButton3)) << Boxes().toStdString();
        EXPECT_TRUE(Me().prompter.prompts.back().contains(c.older ? "nothing of this row is booked" : "-2,425.00"))
            << Boxes().toStdString();
        const QString told = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
        if (c.which == vb::vbCancel || (c.which == vb::vbYes && c.older)) {
            EXPECT_EQ(RowOf(-242500, kDay), 0) << told.toStdString();
            EXPECT_FALSE(IsPostChecked(small)) << told.toStdString();
        } else if (c.which == vb::vbNo) {
            EXPECT_TRUE(IsPostChecked(small)) << told.toStdString();
            EXPECT_TRUE(told.contains("a new transaction beside transaction ")) << told.toStdString();
        } else {
            // The row offers the difference, the 2,500.00 held shown matched.
            const int rest = RowOf(-242500, kDay);
            ASSERT_GT(rest, 0) << told.toStdString();
            EXPECT_TRUE(IsPostChecked(rest)) << told.toStdString();
            EXPECT_TRUE(told.contains("as its correction")) << told.toStdString();
        }
    }
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(Me().prompter.Count(kWhich), c.which ? 1 : 0) << Boxes().toStdString();
    EXPECT_EQ(DayHeld(), c.large + c.small) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(7500, kDay), c.small / 7500) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(7500, kWeekBefore), c.weekBefore / 7500) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, StatementRange,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kRanges)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });

} // namespace
