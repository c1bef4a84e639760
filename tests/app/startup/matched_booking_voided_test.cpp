// A statement opened again shows its transactions matched with their bookings; the suite's user
// (or another copy) then voids one of those bookings while the rows are under review. Wherever the
// window asks the books again (a click on the matched row's Post? cell, another row's tick, the
// Transaction Summary, the Post) the row follows them: no longer shown matched, unticked, and its
// tick asks of the voided booking, No the default; only Yes books it again. Through the windows on
// each engine.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kFeeDay(2026, 3, 13);
const QDate kTransferDay(2026, 3, 10);
const QDate kInterestDay(2026, 3, 20);
const Trn kFee = {"FEE", -750, kFeeDay, "FEE-0313", "Account maintenance fee"};
const Trn kTransfer = {"CREDIT", 50000, kTransferDay, "XFER-0310", "Transfer from savings"};
const Trn kInterest = {"INT", 242, kInterestDay, "INT-0320", "Interest on cash balance"};

// Where the window asks the books again after the void.
enum class Asks { ClickOnItsPostCell, AnotherRowsTick, Summary, Post };

struct VoidCase {
    const char* name;
    Asks asks;
};

const VoidCase kCases[] = {
    {"ClickOnItsPostCell", Asks::ClickOnItsPostCell},
    {"AnotherRowsTick", Asks::AnotherRowsTick},
    {"Summary", Asks::Summary},
    {"Post", Asks::Post},
};

// The review row of the amount on the day, matched or not (0: none).
int AnyRowOf(qint64 cents, const QDate& day) {
    for (int r : ProgramUser::ReviewRows())
        if (TrnCellDate(ColDate, r) == day &&
            std::llround((TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r)) * 100) == cents)
            return r;
    return 0;
}

class MatchedBookingVoided : public ContentBooks,
                             public ::testing::WithParamInterface<std::tuple<db::Engine, VoidCase>> {};

TEST_P(MatchedBookingVoided, TheRowFollowsTheBooksAndAsksBeforeBookingAgain) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("void0126", Format::Ofx, {kTransfer, kFee})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(-750, kFeeDay), 1) << Boxes().toStdString();
    ASSERT_EQ(LiveOn(50000, kTransferDay), 1) << Boxes().toStdString();

    // Opened again with a new transaction: the two booked ones are shown matched.
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("void0226", Format::Ofx, {kTransfer, kFee, kInterest})));
    const int fee = AnyRowOf(-750, kFeeDay), transfer = AnyRowOf(50000, kTransferDay);
    const int interest = AnyRowOf(242, kInterestDay);
    ASSERT_GT(fee, 0);
    ASSERT_GT(transfer, 0);
    ASSERT_GT(interest, 0);
    ASSERT_TRUE(IsRowMatched(fee));
    ASSERT_TRUE(IsRowMatched(transfer));
    ASSERT_FALSE(IsRowMatched(interest));

    const qint32 voided = BookingOf(-750, kFeeDay);
    Hand().Exec(QString("UPDATE Transactions SET Status = 0 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
                    .arg(voided));
    ASSERT_EQ(LiveOn(-750, kFeeDay), 0);

    frmMVTrn* w = ProgramUser::Main();
    switch (c.asks) {
    case Asks::ClickOnItsPostCell:
        hands::ClickCell(w->grdMVTrn, fee - 1, ColPost - 1);
        hands::Show(w);
        EXPECT_TRUE(hands::LabelShows(w->sbrPanel1).contains("no longer in the books"))
            << hands::LabelShows(w->sbrPanel1).toStdString();
        break;
    case Asks::AnotherRowsTick:
        if (IsPostChecked(interest)) ASSERT_NO_FATAL_FAILURE(Me().Tick(interest));
        ASSERT_NO_FATAL_FAILURE(Me().Tick(interest));
        break;
    case Asks::Summary: {
        dialogtest::Driver<frmMVSum> summary;
        summary.Then([](frmMVSum* s) { s->reject(); });
        hands::Show(w);
        ASSERT_TRUE(hands::ClickMenu(w, "View|mnuViewTransSummary"));
        hands::Show(w);
        break;
    }
    case Asks::Post:
        // The new interest is posted; the fee is not booked again without the user's word.
        ASSERT_NO_FATAL_FAILURE(PostOnly([&](int r) { return r == interest; }));
        EXPECT_EQ(LiveOn(242, kInterestDay), 1) << Boxes().toStdString();
        EXPECT_EQ(LiveOn(-750, kFeeDay), 0) << Boxes().toStdString();
        break;
    }
    // The fee is no longer shown matched, nor ticked; the transfer still is.
    EXPECT_FALSE(IsRowMatched(fee));
    EXPECT_FALSE(ReviewGrid().RowHiddenAt(fee));
    EXPECT_FALSE(IsPostChecked(fee));
    EXPECT_TRUE(IsRowMatched(transfer));
    EXPECT_EQ(RowOf(-750, kFeeDay), fee);

    // Its tick asks of the voided booking, naming it; No leaves it unticked and nothing booked.
    TickAnswering(fee, vb::vbNo);
    EXPECT_EQ(asked_, 1) << Boxes().toStdString();
    EXPECT_TRUE(LastAsked().contains(QString("transaction %1 of 03/13/2026").arg(voided)) &&
                LastAsked().contains("was voided"))
        << LastAsked().toStdString();
    EXPECT_FALSE(IsPostChecked(fee));
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
    EXPECT_EQ(LiveOn(-750, kFeeDay), 0) << Boxes().toStdString();
    // Yes books it once.
    TickAnswering(fee, vb::vbYes);
    ASSERT_TRUE(IsPostChecked(fee));
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(-750, kFeeDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(50000, kTransferDay), 1) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

// The suite's user changes the matched booking instead (its amount or its day): the row is no
// longer shown matched with it either, and nothing of it is booked beside the changed booking.
struct ChangeCase {
    const char* name;
    const char* edit; // %1: the booking's number
};

const ChangeCase kChanges[] = {
    {"ReAmounted", "UPDATE Transactions SET Amount = Amount * 2 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1"},
    {"ReDated", "UPDATE Transactions SET Trans_Date = '2026-03-16' WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1"},
};

class MatchedBookingChanged : public ContentBooks,
                              public ::testing::WithParamInterface<std::tuple<db::Engine, ChangeCase>> {};

TEST_P(MatchedBookingChanged, TheRowIsNoLongerShownMatchedAndBooksNothingBesideIt) {
    const auto& [engine, change] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("chg0126", Format::Ofx, {kTransfer, kFee})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("chg0226", Format::Ofx, {kTransfer, kFee})));
    const int fee = AnyRowOf(-750, kFeeDay), transfer = AnyRowOf(50000, kTransferDay);
    ASSERT_GT(fee, 0);
    ASSERT_TRUE(IsRowMatched(fee));
    ASSERT_TRUE(IsRowMatched(transfer));
    const qint32 changed = BookingOf(-750, kFeeDay);
    Hand().Exec(QString(change.edit).arg(changed));
    const QString live = "SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Status > 0";
    const double before = Hand().Scalar(live);

    frmMVTrn* w = ProgramUser::Main();
    {
        dialogtest::Driver<frmMVSum> summary;
        summary.Then([](frmMVSum* s) { s->reject(); });
        hands::Show(w);
        ASSERT_TRUE(hands::ClickMenu(w, "View|mnuViewTransSummary"));
        hands::Show(w);
    }
    EXPECT_FALSE(IsRowMatched(fee)) << change.name;
    EXPECT_FALSE(IsPostChecked(fee));
    EXPECT_TRUE(IsRowMatched(transfer));
    // Its tick does not stand, and the Post books nothing beside the changed booking.
    ASSERT_NO_FATAL_FAILURE(Me().Tick(fee));
    EXPECT_FALSE(IsPostChecked(fee)) << hands::LabelShows(w->sbrPanel1).toStdString();
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
    EXPECT_EQ(Hand().Scalar(live), before) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchedBookingChanged,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kChanges)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) +
                                    (std::get<0>(info.param) == db::Engine::MariaDB ? "_MariaDB" : "_SQLite");
                         });

INSTANTIATE_TEST_SUITE_P(Cases, MatchedBookingVoided,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) +
                                    (std::get<0>(info.param) == db::Engine::MariaDB ? "_MariaDB" : "_SQLite");
                         });

} // namespace
