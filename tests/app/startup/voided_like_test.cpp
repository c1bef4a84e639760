// Two like fees of one day (their amount and texts alike, their FITIDs their own) posted; the
// suite's user voids the booking of one. The statement comes back under other names (without
// FITIDs, as a QIF or a CSV): one fee is in the books, the other's booking was voided. Neither
// comes up ticked, nothing is booked without a tick, and the voided one's tick asks, naming it,
// No the default; Yes books it once more, beside the like one's booking.
// Driven through the windows on each engine.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 3, 13);
const std::vector<Trn> kFees = {
    {"FEE", -750, kDay, "FEE-0313-A", "Account maintenance fee"},
    {"FEE", -750, kDay, "FEE-0313-B", "Account maintenance fee"},
};

class VoidedLike : public ContentBooks, public ::testing::WithParamInterface<std::tuple<db::Engine, Format>> {};

TEST_P(VoidedLike, TheVoidedOnesTickAsksAndTheOtherIsInTheBooks) {
    const auto& [engine, again] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("fees0126", Format::Ofx, kFees)));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(-750, kDay), 2) << Boxes().toStdString();
    const qint32 voided = BookingOf(-750, kDay);
    Hand().Exec(QString("UPDATE Transactions SET Status = 0 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
                    .arg(voided));
    ASSERT_EQ(LiveOn(-750, kDay), 1);

    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("fees0226", again, kFees)));
    std::vector<int> rows;
    for (int r : ProgramUser::ReviewRows())
        if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && TrnCellDate(ColDate, r) == kDay) rows.push_back(r);
    ASSERT_EQ(rows.size(), 2u) << Boxes().toStdString();
    for (int r : rows)
        EXPECT_FALSE(IsPostChecked(r)) << r << ": " << status_.toStdString();
    // Nothing ticked: nothing is booked.
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
    EXPECT_EQ(LiveOn(-750, kDay), 1) << Boxes().toStdString();
    // One row's tick asks of the voided booking, naming it; No leaves it.
    int asksVoided = 0;
    for (int r : rows) {
        TickAnswering(r, vb::vbNo);
        EXPECT_FALSE(IsPostChecked(r));
        if (asked_ > 0 && LastAsked().contains(QString("transaction %1 of 03/13/2026").arg(voided)) &&
            LastAsked().contains("was voided"))
            asksVoided = r;
    }
    ASSERT_GT(asksVoided, 0) << Boxes().toStdString();
    // It names the like fee's booking beside it too.
    const qint32 like = qint32(Hand().Scalar("SELECT MIN(Trans_No) FROM Transactions WHERE Entity_No = 1 AND "
                                             "Yr = 2026 AND Journal_No = 1 AND Status > 0 AND Trans_Date >= "
                                             "'2026-03-13' AND Trans_Date < '2026-03-14'"));
    TickAnswering(asksVoided, vb::vbNo);
    EXPECT_TRUE(LastAsked().contains(QString("transaction %1 of 03/13/2026 for 7.50 beside it").arg(like)))
        << LastAsked().toStdString();
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
    EXPECT_EQ(LiveOn(-750, kDay), 1) << Boxes().toStdString();
    // Yes books it once more, beside the like fee's booking.
    TickAnswering(asksVoided, vb::vbYes);
    ASSERT_TRUE(IsPostChecked(asksVoided));
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(-750, kDay), 2) << Boxes().toStdString();
    // Opened again, both are in the books: nothing is ticked or booked.
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("fees0326", again, kFees)));
    for (int r : ProgramUser::ReviewRows())
        if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r)) EXPECT_FALSE(IsPostChecked(r)) << r;
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
    EXPECT_EQ(LiveOn(-750, kDay), 2) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

INSTANTIATE_TEST_SUITE_P(Cases, VoidedLike,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Values(Format::OfxNoIds, Format::Qif, Format::Csv)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + FormatName(std::get<1>(info.param));
                         });

} // namespace
