// Two transfers of one day with the same texts (2,500.00 and 75.00). The 75.00 is booked from one
// download (an OFX with FITIDs, or one without them, or the QIF), and the same day comes again in
// the other kind: its 75.00 shows in the books already, the user ticks it and says it is another
// transaction (booked twice, as told), and leaves the 2,500.00 unposted. That statement's kept
// row of 2,500.00, opened in the other year's run, is alone of its day there: the other year's
// booking of 75.00 under the other kind of name pairs with the 75.00 booked under this statement's
// own kind, never with the 2,500.00 as a correction of it. The 2,500.00 comes up ticked, nothing
// asks, and the Post books it once: the day holds 2,500.00 beside the 75.00s.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 12, 29);
const Trn kLarge = {"CREDIT", 250000, kDay, "DEC-X-A", "Transfer from savings"};
const Trn kSmall = {"CREDIT", 7500, kDay, "DEC-X-B", "Transfer from savings"};

struct KeptCase {
    const char* what;
    Format first, second; // the 75.00 is booked from the first; the 2,500.00 kept from the second
    int bookedIn, keptIn; // the years of the runs that book from both, and that open the kept row
};
const KeptCase kKept[] = {
    {"WithoutIdsThenWithIds", Format::OfxNoIds, Format::Ofx, 2026, 2027},
    {"QifThenWithIds", Format::Qif, Format::Ofx, 2026, 2027},
    {"WithIdsThenWithoutIds", Format::Ofx, Format::OfxNoIds, 2026, 2027},
    {"WithIdsThenCsv", Format::Ofx, Format::Csv, 2026, 2027},
    {"WithoutIdsThenWithIdsBookedNextYear", Format::OfxNoIds, Format::Ofx, 2027, 2026},
    {"WithIdsThenQifBookedNextYear", Format::Ofx, Format::Qif, 2027, 2026},
};

class LikePlaceKept : public ContentBooks,
                      public ::testing::WithParamInterface<std::tuple<db::Engine, KeptCase>> {
protected:
    // The run of the year that holds the day (December of 2026, January of 2027).
    void OpenInYear(int year, const QString& file) {
        ASSERT_NO_FATAL_FAILURE(OpenIn(year, year == 2026 ? 12 : 1, file));
    }
    // The day's live bookings, net (deposits up), in any year.
    qint64 DayHolds() {
        return std::llround(Hand().Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN ABS(Amount) ELSE "
                                          "-ABS(Amount) END), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                          "Journal_No = 1 AND Status > 0 AND Trans_Date >= '2026-12-29' AND "
                                          "Trans_Date < '2026-12-30'") *
                            100);
    }
};

TEST_P(LikePlaceKept, TheKeptOtherAmountIsNewBesideTheOtherYearsBooking) {
    const KeptCase& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(StartOn(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    CoverDays(QDate(2026, 12, 15), QDate(2026, 12, 31));
    answers_.push_back({"Your changes to the transactions not posted were saved in", vb::vbOK});
    ASSERT_NO_FATAL_FAILURE(OpenInYear(c.bookedIn, Write("dec1", c.first, {kSmall, kLarge})));
    int small = RowOf(7500, kDay);
    ASSERT_GT(small, 0) << status_.toStdString();
    ASSERT_NO_FATAL_FAILURE(PostOnly([&](int r) { return r == small; }));
    ASSERT_EQ(LiveOn(7500, kDay), 1) << Boxes().toStdString();

    // The other kind, of both in the other order: the 75.00 in the books already, told another.
    const QString second = Write("dec2", c.second, {kLarge, kSmall});
    ASSERT_NO_FATAL_FAILURE(OpenInYear(c.bookedIn, second));
    small = RowOf(7500, kDay);
    ASSERT_GT(small, 0) << status_.toStdString();
    ASSERT_FALSE(IsPostChecked(small)) << status_.toStdString();
    TickAnswering(small, vb::vbYes);
    ASSERT_TRUE(IsPostChecked(small)) << status_.toStdString();
    ASSERT_NO_FATAL_FAILURE(PostOnly([&](int r) { return r == small; }));
    ASSERT_EQ(LiveOn(7500, kDay), 2) << Boxes().toStdString();
    ASSERT_EQ(LiveOn(250000, kDay), 0) << Boxes().toStdString();

    answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(OpenInYear(c.keptIn, second));
    const int large = RowOf(250000, kDay);
    ASSERT_GT(large, 0) << status_.toStdString();
    EXPECT_TRUE(IsPostChecked(large)) << status_.toStdString();
    for (int r : ProgramUser::ReviewRows())
        if (r != large && !ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r))
            ADD_FAILURE() << "row " << r << " offered: " << GetTrnCell(ColDeposit, r).toStdString();
    const int posted = BoxCount();
    ASSERT_NO_FATAL_FAILURE(PostOnly([&](int r) { return r == large; }));
    EXPECT_EQ(PostCountSince(posted), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(250000, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(7500, kDay), 2) << Boxes().toStdString();
    EXPECT_EQ(DayHolds(), 265000) << Boxes().toStdString();
    for (const char* asked : {"Is this statement the newer one?", "Is it a correction of ", kAsks})
        EXPECT_EQ(Me().prompter.prompts.mid(boxes).filter(asked).size(), 0) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, LikePlaceKept,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kKept)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                               : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
