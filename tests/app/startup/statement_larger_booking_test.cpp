// A booking recorded for a transfer of one day under the other kind of name (a FITID, or texts and
// place) and no name this load holds, larger than the like transfers a later download of other
// days gives: it is no part of either row (nothing books beyond its whole), so both come up ticked
// and their Post books them beside it, with no box. Control: a booking smaller than the rows is a
// part either may be: the load names it and leaves both unticked, and a tick on a row asks before
// it is booked.
#include "statement_content.h"

using namespace content;

namespace {

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

const QDate kDay(2026, 3, 7);
const Trn kLarge = {"CREDIT", 250000, kDay, "XFER-A", "Transfer from savings"};
const Trn kSmallish = {"CREDIT", 3000, kDay, "XFER-A", "Transfer from savings"};
const Trn kSmall = {"CREDIT", 7500, kDay, "XFER-B", "Transfer from savings"};
const Trn kOther = {"CREDIT", 4000, kDay, "XFER-C", "Transfer from savings"};

struct LargerCase {
    const char* what;
    Format first, second;
    Trn booked;         // booked from the first download, alone of its look there
    bool part;          // smaller than the rows: a part either may be, asked about at a tick
    bool split = false; // booked as lines of 3,000.00 and -500.00
};
const LargerCase kLarger[] = {
    {"WithIdsThenQif", Format::Ofx, Format::Qif, kLarge, false},
    {"WithIdsThenWithoutIds", Format::Ofx, Format::OfxNoIds, kLarge, false},
    {"WithoutIdsThenWithIds", Format::OfxNoIds, Format::Ofx, kLarge, false},
    {"QifThenWithIds", Format::Qif, Format::Ofx, kLarge, false},
    // Its lines make up its whole, beyond the rows': neither is a part of them.
    {"SplitWithIdsThenQif", Format::Ofx, Format::Qif, kLarge, false, true},
    {"SmallerWithIdsThenQif", Format::Ofx, Format::Qif, kSmallish, true},
    {"SmallerWithoutIdsThenWithIds", Format::OfxNoIds, Format::Ofx, kSmallish, true},
};

class LargerBooking : public ContentBooks,
                      public ::testing::WithParamInterface<std::tuple<db::Engine, LargerCase>> {};

TEST_P(LargerBooking, IsNoPartOfASmallerRow) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("xfer1", c.first, {c.booked})));
    if (c.split) ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(RowOf(c.booked.cents, kDay), "3000", "-500"));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(c.split ? 300000 : c.booked.cents, kDay), 1) << Boxes().toStdString();

    // A later download of other days gives two like transfers of that day, not the first.
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 3, 5), QDate(2026, 3, 20)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("xfer2", c.second, {kSmall, kOther})));
    const int small = RowOf(kSmall.cents, kDay), other = RowOf(kOther.cents, kDay);
    ASSERT_GT(small, 0) << status_.toStdString();
    ASSERT_GT(other, 0) << status_.toStdString();
    const QString named = "transaction 1 of 03/07/2026 for " + QString(c.part ? "30.00" : "2,500.00");
    if (!c.part) {
        // Both booked beside the 2,500.00, ticked at the load, no box naming it as a part.
        EXPECT_TRUE(IsPostChecked(small)) << status_.toStdString();
        EXPECT_TRUE(IsPostChecked(other)) << status_.toStdString();
        const int boxes = BoxCount();
        ASSERT_NO_FATAL_FAILURE(PostAll());
        const QString told = Me().prompter.prompts.mid(boxes).join("\n");
        EXPECT_EQ(PostCountSince(boxes), 2) << Boxes().toStdString();
        EXPECT_FALSE(told.contains("may be a part") || told.contains("may be parts")) << told.toStdString();
        EXPECT_EQ(LiveOn(kSmall.cents, kDay), 1) << Boxes().toStdString();
        EXPECT_EQ(LiveOn(kOther.cents, kDay), 1) << Boxes().toStdString();
        EXPECT_EQ(LiveOn(c.split ? 300000 : c.booked.cents, kDay), 1) << Boxes().toStdString();
        ExpectNoAdviceToPostAgain();
        return;
    }
    // The 30.00 may be a part of either: both come up unticked, the status naming it.
    EXPECT_FALSE(IsPostChecked(small));
    EXPECT_FALSE(IsPostChecked(other));
    EXPECT_TRUE(status_.contains(named + ", recorded for a statement transaction of this account that this "
                                         "statement does not give"))
        << status_.toStdString();
    EXPECT_TRUE(status_.contains("may be a part of its statement transaction of 75.00")) << status_.toStdString();
    // A tick on the 75.00 asks, naming it; told Yes, the 75.00 is booked once, the 40.00 left.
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
    EXPECT_EQ(LiveOn(c.booked.cents, kDay), 1) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, LargerBooking,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kLarger)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });

} // namespace
