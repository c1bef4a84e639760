// Interest of 3.17 booked under its FITID, then corrected to 0.40 by the same download given again
// (its -2.77 posted for the same record); the bank then gives it as 0.80 under a FITID given anew,
// the download starting on the same first day. The record's bookings net 0.40, of the row's texts:
// the row may be that interest corrected, or a new one like it. It comes up unticked with the
// booking named, its tick asks (No leaves it so), and the Post books nothing of it; told a new
// one beside it (Yes), the Post books it once.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 3, 12);
const Trn kInterest = {"INT", 317, kDay, "INT-A", "Interest on cash balance"};
const Trn kCorrected = {"INT", 40, kDay, "INT-A", "Interest on cash balance"};
const Trn kReissued = {"INT", 80, kDay, "INT-A", "Interest on cash balance"};

class ReissuedCorrection : public ContentBooks, public ::testing::WithParamInterface<db::Engine> {
protected:
    // What the journal's live bookings of the day hold.
    double DayHeld() {
        return double(Hand().Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN Amount ELSE -Amount END), 0) "
                                    "FROM Transactions WHERE Entity_No = 1 AND "
                                    "Journal_No = 1 AND Status > 0 AND Trans_Date >= '2026-03-12' AND "
                                    "Trans_Date < '2026-03-13'"));
    }
};

TEST_P(ReissuedCorrection, TheNewAmountIsAskedAboutAndBooksNothing) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    const double before = DayHeld();
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 3, 1), QDate(2026, 3, 15)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("mar-first", Format::Ofx, {kInterest})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(kInterest.cents, kDay), 1) << Boxes().toStdString();

    // The same download again, the interest corrected: its difference posts.
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 3, 1), QDate(2026, 3, 16)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("mar-corrected", Format::Ofx, {kCorrected})));
    ASSERT_GT(RowOf(kCorrected.cents - kInterest.cents, kDay), 0) << status_.toStdString();
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(kCorrected.cents - kInterest.cents, kDay), 1) << Boxes().toStdString();
    ASSERT_NEAR(DayHeld() - before, 0.40, 0.001) << Boxes().toStdString();

    // From the same first day, the FITID given anew and the amount again corrected.
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 3, 1), QDate(2026, 3, 18)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("mar-reissued", Format::Ofx, {kReissued}, {"INT-A"})));
    const int row = RowOf(kReissued.cents, kDay);
    ASSERT_GT(row, 0) << status_.toStdString();
    EXPECT_FALSE(IsPostChecked(row)) << status_.toStdString();
    const qint32 booked = BookingOf(kInterest.cents, kDay);
    EXPECT_TRUE(status_.contains(QString("transaction %1 of 03/12/2026").arg(booked))) << status_.toStdString();
    TickAnswering(row, vb::vbNo);
    EXPECT_EQ(asked_, 1) << Boxes().toStdString();
    EXPECT_TRUE(LastAsked().contains(QString("transaction %1 of 03/12/2026").arg(booked))) << Boxes().toStdString();
    EXPECT_FALSE(IsPostChecked(row));
    ASSERT_NO_FATAL_FAILURE(PostOnly([row](int r) { return r != row && IsPostChecked(r); }));
    EXPECT_EQ(LiveOn(kReissued.cents, kDay), 0) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kInterest.cents, kDay), 1) << Boxes().toStdString();
    EXPECT_NEAR(DayHeld() - before, 0.40, 0.001) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();

    // Told it is a new interest beside it, the Post books it once, refusing nothing.
    TickAnswering(row, vb::vbYes);
    EXPECT_EQ(asked_, 1) << Boxes().toStdString();
    ASSERT_TRUE(IsPostChecked(row)) << Boxes().toStdString();
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(PostOnly([row](int r) { return r == row; }));
    EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
    EXPECT_TRUE(IsRowPosted(row)) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kReissued.cents, kDay), 1) << Boxes().toStdString();
    EXPECT_NEAR(DayHeld() - before, 1.20, 0.001) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReissuedCorrection, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const auto& info) { return info.param == db::Engine::MariaDB ? "MariaDB" : "SQLite"; });

} // namespace
