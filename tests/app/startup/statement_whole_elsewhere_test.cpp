// A booking the record holds as the whole of another statement transaction (a fee of 12.00 booked
// from the OFX, recorded for the fee) is no part of a grocery of 61.20 of that day the same
// account's QIF gives: the grocery comes up ticked and its first Post books it, no box naming the
// fee. So too where the grocery is opened in the next year's run, the fee in the books of the
// year before. (A booking of the row's payee at another amount may be it corrected, and is still asked
// about: see the larger booking's tests.) Beside a part of another row of that day, only that row
// is held at the load.
#include "statement_content.h"

using namespace content;

namespace {

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

const QDate kDay(2026, 12, 30);
const Trn kFee = {"FEE", -1200, kDay, "FEE-1230", "Account maintenance fee"};
const Trn kGrocery = {"DEBIT", -6120, kDay, "POS-1230", "Green Valley Grocers"};

struct WholeCase {
    const char* what;
    Format first, second;
    bool feeAgain; // the second file gives the fee too
    bool nextYear; // the second file opened in the 2027 run
};
const WholeCase kWhole[] = {
    {"OfxThenQif", Format::Ofx, Format::Qif, false, false},
    {"OfxThenQifWithTheFee", Format::Ofx, Format::Qif, true, false},
    {"OfxThenWithoutIds", Format::Ofx, Format::OfxNoIds, false, false},
    {"QifThenOfx", Format::Qif, Format::Ofx, false, false},
    {"OfxThenQifNextYear", Format::Ofx, Format::Qif, false, true},
    {"QifThenOfxNextYear", Format::Qif, Format::Ofx, false, true},
};

class WholeElsewhere : public ContentBooks,
                       public ::testing::WithParamInterface<std::tuple<db::Engine, WholeCase>> {};

TEST_P(WholeElsewhere, IsNoPartOfAnotherAmount) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, Write("fee1", c.first, {kFee})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(kFee.cents, kDay), 1) << Boxes().toStdString();

    std::vector<Trn> second{kGrocery};
    if (c.feeAgain) second.insert(second.begin(), kFee);
    ASSERT_NO_FATAL_FAILURE(OpenIn(c.nextYear ? 2027 : 2026, c.nextYear ? 1 : 12, Write("month2", c.second, second)));
    const int row = RowOf(kGrocery.cents, kDay);
    ASSERT_GT(row, 0) << status_.toStdString();
    EXPECT_TRUE(IsPostChecked(row)) << status_.toStdString();
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const QString told = Me().prompter.prompts.mid(boxes).join("\n");
    EXPECT_FALSE(told.contains("may be a part") || told.contains("may be parts")) << told.toStdString();
    EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kGrocery.cents, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kFee.cents, kDay), 1) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

// The same day also holds a transfer of 30.00 booked from the OFX, a part the QIF's transfer of
// 75.00 may be: that row comes up unticked, the status naming the 30.00 alone, while the grocery
// beside the fee comes up ticked; the Post books the grocery, asking nothing, and the 75.00 stays
// out of the books.
class WholeBesideAPart : public ContentBooks, public ::testing::WithParamInterface<db::Engine> {};

TEST_P(WholeBesideAPart, OnlyThePartHoldsItsRow) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    const Trn part = {"CREDIT", 3000, kDay, "XFER-A", "Transfer from savings"};
    const Trn transfer = {"CREDIT", 7500, kDay, "XFER-B", "Transfer from savings"};
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, Write("fee1", Format::Ofx, {kFee, part})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(kFee.cents, kDay), 1) << Boxes().toStdString();
    ASSERT_EQ(LiveOn(part.cents, kDay), 1) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, Write("month2", Format::Qif, {kGrocery, transfer})));
    const int grocery = RowOf(kGrocery.cents, kDay), held = RowOf(transfer.cents, kDay);
    ASSERT_GT(grocery, 0) << status_.toStdString();
    ASSERT_GT(held, 0) << status_.toStdString();
    EXPECT_TRUE(IsPostChecked(grocery)) << status_.toStdString();
    EXPECT_FALSE(IsPostChecked(held)) << status_.toStdString();
    EXPECT_TRUE(status_.contains("for 30.00, recorded for a statement transaction of this account that this statement "
                                 "does not give"))
        << status_.toStdString();
    EXPECT_TRUE(status_.contains("may be a part of its statement transaction of 75.00")) << status_.toStdString();
    EXPECT_FALSE(status_.contains("for 12.00")) << status_.toStdString();
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
    const QString told = Me().prompter.prompts.mid(boxes).join("\n");
    EXPECT_FALSE(told.contains("may be a part") || told.contains(kAsks)) << told.toStdString();
    EXPECT_EQ(LiveOn(kGrocery.cents, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(transfer.cents, kDay), 0) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kFee.cents, kDay), 1) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Engines, WholeBesideAPart, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const auto& info) { return EngineLabel(info.param); });

INSTANTIATE_TEST_SUITE_P(Cases, WholeElsewhere,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kWhole)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });

} // namespace
