// Two transfers of one day with the same texts (2,500.00 and 75.00) downloaded without FITIDs, the
// 2,500.00 booked from the month and the 75.00 from a download of it alone: both bookings carry the
// one name of the first place of their look.
// The month downloaded again without FITIDs, in either order, gives each its own place; whichever
// takes the shared name, the other is still in the books: both come up unticked, the 2,500.00's
// status naming its booking, and the Post books nothing; its tick asks, and only Yes books it
// beside its booking.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 3, 7);
const Trn kLarge = {"CREDIT", 250000, kDay, "X-0307-A", "Transfer from savings"};
const Trn kSmall = {"CREDIT", 7500, kDay, "X-0307-B", "Transfer from savings"};
const char kWhichNewer[] = "Is this statement the newer one?";

struct SharedCase {
    const char* what;
    bool newestFirst; // the month's download lists the 75.00 before the 2,500.00
    bool toldAnother = false; // the 2,500.00 ticked, its question answered Yes
};
const SharedCase kShared[] = {
    {"NewestFirst", true}, {"NewestFirstToldAnother", true, true}, {"OldestFirst", false}};

class LikeNameShared : public ContentBooks,
                       public ::testing::WithParamInterface<std::tuple<db::Engine, SharedCase>> {};

TEST_P(LikeNameShared, EachOfTheMonthIsInTheBooksAlready) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    // Each download covers days of its own; the bank never corrects an amount here.
    answers_ = {{"Load them instead", vb::vbNo},
                {"Is it a correction of ", vb::vbNo},
                {kWhichNewer, vb::vbCancel},
                {"Write over them with the transactions shown?", vb::vbYes},
                {"Exit Maravel?", vb::vbNo}};
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("xfer-small", Format::Csv, {kSmall})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 3, 1), QDate(2026, 3, 8)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("xfer-month", Format::OfxNoIds, {kLarge, kSmall})));
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return RowOf(250000, kDay) == r; }));
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 3, 1), QDate(2026, 3, 9)));
    answers_.push_back({kAsks, vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("xfer-two", Format::OfxNoIds, {kSmall})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    answers_.pop_back();
    ASSERT_EQ(LiveOn(250000, kDay), 1) << Boxes().toStdString();
    ASSERT_EQ(LiveOn(7500, kDay), 2) << Boxes().toStdString();
    const qint32 large = BookingOf(250000, kDay);

    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 3, 1), QDate(2026, 3, 10)));
    const std::vector<Trn> month = c.newestFirst ? std::vector<Trn>{kSmall, kLarge} : std::vector<Trn>{kLarge, kSmall};
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("xfer-again", Format::OfxNoIds, month)));
    for (int r : ProgramUser::ReviewRows())
        if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r))
            EXPECT_FALSE(IsPostChecked(r)) << "row " << r << " " << GetTrnCell(ColDeposit, r).toStdString()
                                           << " comes up ticked\n" << status_.toStdString();
    if (const int row = RowOf(250000, kDay); row > 0)
        EXPECT_TRUE(status_.contains(QString("transaction %1 of 03/07/2026").arg(large))) << status_.toStdString();
    if (c.toldAnother) {
        const int row = RowOf(250000, kDay);
        ASSERT_GT(row, 0);
        TickAnswering(row, vb::vbYes);
        EXPECT_EQ(asked_, 1) << Boxes().toStdString();
        EXPECT_TRUE(IsPostChecked(row)) << hands::LabelShows(ProgramUser::Main()->sbrPanel1).toStdString();
    }
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return IsPostChecked(r); }));
    if (c.toldAnother)
        EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
    else
        EXPECT_LE(PostCountSince(boxes), 0) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(250000, kDay), c.toldAnother ? 2 : 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(7500, kDay), 2) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, LikeNameShared,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kShared)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                               : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
