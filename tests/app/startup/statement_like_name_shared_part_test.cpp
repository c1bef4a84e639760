// Two transfers of one day with the same texts (2,500.00 and 75.00) booked under the one name of
// the first place of their look: the 2,500.00 from the month without FITIDs, the 75.00 from a
// download of it alone. The month downloaded again without FITIDs gives the 75.00 that place and
// the 2,500.00 corrected to 2,600.00 at the next.
// The Post's check reads the shared name as the load does: the 2,500.00 booking is no booking of
// the 75.00's, and is named among the possible parts of the 2,600.00, which comes up unticked; its
// tick asks, No leaves it unticked and books nothing, and only Yes books it beside.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 3, 7);
const Trn kLarge = {"CREDIT", 250000, kDay, "X-0307-A", "Transfer from savings"};
const Trn kCorrected = {"CREDIT", 260000, kDay, "X-0307-A", "Transfer from savings"};
const Trn kSmall = {"CREDIT", 7500, kDay, "X-0307-B", "Transfer from savings"};

struct PartCase {
    const char* what;
    bool newestFirst; // the download lists the 75.00 before the 2,600.00
    int answer;       // to the 2,600.00's tick
};
const PartCase kParts[] = {{"NewestFirstNo", true, vb::vbNo},
                           {"OldestFirstNo", false, vb::vbNo},
                           {"NewestFirstYes", true, vb::vbYes}};

class LikeNameSharedPart : public ContentBooks,
                           public ::testing::WithParamInterface<std::tuple<db::Engine, PartCase>> {};

TEST_P(LikeNameSharedPart, TheCorrectedOneNamesTheBookingUnderTheSharedName) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    answers_ = {{"Load them instead", vb::vbNo},
                {"Is it a correction of ", vb::vbNo},
                {"Is this statement the newer one?", vb::vbCancel},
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
    const QString large = QString("transaction %1 of 03/07/2026 for 2,500.00").arg(BookingOf(250000, kDay));

    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 3, 1), QDate(2026, 3, 10)));
    const std::vector<Trn> month =
        c.newestFirst ? std::vector<Trn>{kSmall, kCorrected} : std::vector<Trn>{kCorrected, kSmall};
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("xfer-again", Format::OfxNoIds, month)));
    const int row = RowOf(260000, kDay);
    ASSERT_GT(row, 0);
    EXPECT_FALSE(IsPostChecked(row)) << status_.toStdString();
    EXPECT_TRUE(status_.contains(large)) << status_.toStdString();
    TickAnswering(row, c.answer);
    EXPECT_EQ(asked_, 1) << Boxes().toStdString();
    EXPECT_TRUE(LastAsked().contains(large)) << LastAsked().toStdString();
    EXPECT_EQ(IsPostChecked(row), c.answer == vb::vbYes);
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return IsPostChecked(r); }));
    EXPECT_EQ(PostCountSince(boxes), c.answer == vb::vbYes ? 1 : -1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(260000, kDay), c.answer == vb::vbYes ? 1 : 0) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(250000, kDay), 1) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, LikeNameSharedPart,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kParts)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                               : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
