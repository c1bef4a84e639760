// A transfer of 30.00 booked from one download, and a later download under the other kind of name
// giving two like transfers of that day, 75.00 and 40.00: the 30.00 may be a part of either. Booked
// in last year's books and the later download opened in the next year's run, it is asked about as
// in one year's run: the Post names it (with its year) and books neither beside it, and a tick on
// the 75.00 asks before it is booked. Control: both downloads in the one year's run.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 12, 30);
const Trn kBooked = {"CREDIT", 3000, kDay, "XFER-A", "Transfer from savings"};
const Trn kSmall = {"CREDIT", 7500, kDay, "XFER-B", "Transfer from savings"};
const Trn kOther = {"CREDIT", 4000, kDay, "XFER-C", "Transfer from savings"};

struct PartCase {
    const char* what;
    Format first, second;
    int runYear, runMonth; // of the later download's run
};
const PartCase kParts[] = {
    {"WithIdsThenQifNextYear", Format::Ofx, Format::Qif, 2027, 1},
    {"WithoutIdsThenWithIdsNextYear", Format::OfxNoIds, Format::Ofx, 2027, 1},
    {"WithIdsThenQifSameYear", Format::Ofx, Format::Qif, 2026, 12},
    {"WithoutIdsThenWithIdsSameYear", Format::OfxNoIds, Format::Ofx, 2026, 12},
};

class PartOtherYear : public ContentBooks,
                      public ::testing::WithParamInterface<std::tuple<db::Engine, PartCase>> {};

TEST_P(PartOtherYear, IsAskedAboutAsInItsOwnYear) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 12, 20), QDate(2026, 12, 31)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, Write("xfer1", c.first, {kBooked})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(kBooked.cents, kDay), 1) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 12, 29), QDate(2027, 1, 10)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(c.runYear, c.runMonth, Write("xfer2", c.second, {kSmall, kOther})));
    const int small = RowOf(kSmall.cents, kDay), other = RowOf(kOther.cents, kDay);
    ASSERT_GT(small, 0) << status_.toStdString();
    ASSERT_GT(other, 0) << status_.toStdString();
    const QString named = QString("transaction 1 of 12/30/2026 for 30.00") +
                          (c.runYear != 2026 ? " in the books of 2026" : "");
    answers_.push_back({"were not posted and are no longer checked", vb::vbOK});
    int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(PostAll());
    const QString told = Me().prompter.prompts.mid(boxes).join("\n");
    EXPECT_TRUE(told.contains(named + ", recorded for a statement transaction of this account that this "
                                      "statement does not give"))
        << told.toStdString();
    EXPECT_TRUE(told.contains("may be a part of its statement transaction of 75.00")) << told.toStdString();
    EXPECT_EQ(LiveOn(kSmall.cents, kDay), 0) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kOther.cents, kDay), 0) << Boxes().toStdString();

    // A tick on the 75.00 asks, naming it; told Yes, the 75.00 is booked, the 40.00 left.
    ASSERT_EQ(RowOf(kSmall.cents, kDay), small);
    TickAnswering(small, vb::vbYes);
    EXPECT_EQ(asked_, 1) << Boxes().toStdString();
    EXPECT_TRUE(LastAsked().contains(named)) << LastAsked().toStdString();
    EXPECT_TRUE(IsPostChecked(small));
    EXPECT_FALSE(IsPostChecked(other));
    boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kSmall.cents, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kOther.cents, kDay), 0) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kBooked.cents, kDay), 1) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, PartOtherYear,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kParts)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                              : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
