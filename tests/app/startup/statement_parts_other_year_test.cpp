// A transfer of 30.00 booked from one download, and a later download under the other kind of name
// giving two like transfers of that day, 75.00 and 40.00: the 30.00 may be a part of either. Booked
// in last year's books and the later download opened in the next year's run, it is asked about as
// in one year's run: the load leaves both unticked, naming it (with its year); a tick asks, No the
// default, and only a Yes books the row, once, its Post refusing nothing. Control: both downloads
// in the one year's run.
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
    // Both come up unticked, the status naming the 30.00 as a possible part of each.
    EXPECT_FALSE(IsPostChecked(small));
    EXPECT_FALSE(IsPostChecked(other));
    EXPECT_TRUE(status_.contains(named + ", recorded for a statement transaction of this account that this "
                                         "statement does not give"))
        << status_.toStdString();
    EXPECT_TRUE(status_.contains("may be a part of its statement transaction of 75.00")) << status_.toStdString();
    EXPECT_TRUE(status_.contains("may be a part of its statement transaction of 40.00")) << status_.toStdString();

    // A tick on the 40.00 asks, No the default: it stays unticked.
    TickAnswering(other, vb::vbNo);
    EXPECT_EQ(asked_, 1) << Boxes().toStdString();
    int style = 0;
    EXPECT_TRUE(LastAsked(&style).contains(named)) << LastAsked().toStdString();
    EXPECT_EQ(style & 0x300, vb::vbDefaultButton2);
    EXPECT_FALSE(IsPostChecked(other));
    // One on the 75.00 asks, naming it; told Yes, its Post books the 75.00 once, refusing nothing,
    // and the 40.00 is left.
    TickAnswering(small, vb::vbYes);
    EXPECT_EQ(asked_, 1) << Boxes().toStdString();
    EXPECT_TRUE(LastAsked().contains(named)) << LastAsked().toStdString();
    EXPECT_TRUE(IsPostChecked(small));
    EXPECT_FALSE(IsPostChecked(other));
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
    EXPECT_FALSE(Me().prompter.prompts.mid(boxes).join("\n").contains("no longer checked")) << Boxes().toStdString();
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
