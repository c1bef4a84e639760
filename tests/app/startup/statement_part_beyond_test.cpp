// A fee of 75.00 split 30 / 45 and its 30.00 line booked; then 60.00 booked that day, by hand or
// as a line of a QIF's fee of 75.00. Opened again, the row holds its own 30.00, and the 60.00
// cannot be a part of it (30.00 + 60.00 goes beyond the 75.00): the row names the 30.00 and the
// 45.00 left to book. The rest split off posts: beside the hand booking asking nothing; beside the
// QIF's line, which may be this very fee under another name, the Post names that line as what the
// transaction may be (never as a part with a rest to split) and a tick asks, No the default.
// Beside the 60.00, 10.00 booked by hand fits within the rest and is still named as a part.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 3, 10);
const Trn kFee = {"FEE", -7500, kDay, "FEE-0310", "Account maintenance fee"};

struct BeyondCase {
    const char* what;
    bool fromQif;  // the 60.00 a line of the QIF's 75.00, else booked by hand
    qint64 within; // also booked by hand, within the rest (0: none)
    bool yes;      // the answer to a tick that asks
};
const BeyondCase kBeyond[] = {
    {"ByHand", false, 0, true},
    {"ByHandBesideOneWithin", false, -1000, true},
    {"UnderAnotherNameYes", true, 0, true},
    {"UnderAnotherNameNo", true, 0, false},
};

class PartBeyond : public ContentBooks,
                   public ::testing::WithParamInterface<std::tuple<db::Engine, BeyondCase>> {
protected:
    qint32 HandBooks(qint64 cents) {
        const qint32 next = Newest(2026) + 1;
        Hand().Exec(
            QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                    "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 3, 1, "
                    "0, 0, '%2', 2, %3, 0, 0, 0)")
                .arg(next)
                .arg(kDay.toString("yyyy-MM-dd"), Amount(std::llabs(cents))));
        return next;
    }
    // The statement's row of the amount split in two, and the one line of `post` ticked alone and
    // posted (a tick that asks answered Yes).
    void SplitAndPost(qint64 whole, qint64 post) {
        ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(RowOf(whole, kDay), Amount(-post), Amount(post - whole)));
        const int line = RowOf(post, kDay);
        ASSERT_GT(line, 0) << Boxes().toStdString();
        if (!IsPostChecked(line)) TickAnswering(line, vb::vbYes);
        ASSERT_NO_FATAL_FAILURE(PostOnly([&](int r) { return r == line; }));
        ASSERT_EQ(LiveOn(post, kDay), 1) << Boxes().toStdString();
    }
    static QString Named(qint32 booking, qint64 cents) {
        return QString("transaction %1 of 03/10/2026 for %2").arg(booking).arg(Amount(std::llabs(cents)));
    }
};

TEST_P(PartBeyond, TheRowHoldsItsOwnPartAndTheRest) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 3, 1), QDate(2026, 3, 15)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("fee1", Format::Ofx, {kFee})));
    ASSERT_NO_FATAL_FAILURE(SplitAndPost(kFee.cents, -3000));
    qint32 sixty = 0;
    if (c.fromQif) {
        ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("fee75", Format::Qif, {kFee})));
        ASSERT_NO_FATAL_FAILURE(SplitAndPost(kFee.cents, -6000));
        sixty = BookingOf(-6000, kDay);
    } else {
        sixty = HandBooks(-6000);
    }
    const qint32 within = c.within ? HandBooks(c.within) : 0;

    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("fee2", Format::Ofx, {kFee})));
    const int again = RowOf(kFee.cents, kDay);
    ASSERT_GT(again, 0) << status_.toStdString();
    EXPECT_FALSE(IsPostChecked(again)) << status_.toStdString();
    // The row shows its own 30.00 and the rest; the 60.00 is no part of it.
    for (const char* said : {"in the books for 30.00 already", "45.00 is left to book"})
        EXPECT_TRUE(status_.contains(said)) << said << "\n" << status_.toStdString();
    EXPECT_FALSE(status_.contains(Named(sixty, -6000)) || status_.contains("may be a part"))
        << status_.toStdString();

    // The rest split off, ticked alone: the tick asks nothing.
    const int asks = Me().prompter.Count(kAsks);
    ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(again, "30", "45"));
    const int rest = RowOf(-4500, kDay);
    ASSERT_GT(rest, 0) << Boxes().toStdString();
    for (int r : ProgramUser::ReviewRows())
        if (!IsRowMatched(r) && IsPostChecked(r) != (r == rest)) ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
    EXPECT_EQ(Me().prompter.Count(kAsks), asks) << Boxes().toStdString();
    ASSERT_TRUE(IsPostChecked(rest)) << Boxes().toStdString();
    bool booked = true;
    if (c.fromQif || within) {
        // The Post leaves it out naming what the books may hold of it; a tick then asks.
        answers_.push_back({"no longer checked", vb::vbOK});
        const int boxes = BoxCount();
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        answers_.pop_back();
        const QString refused = Me().prompter.prompts.mid(boxes).join("\n");
        if (within) {
            EXPECT_TRUE(refused.contains(Named(within, c.within) +
                                         ", booked by another user or program and "
                                         "recorded for no statement transaction, may be a "
                                         "part of its statement transaction of 75.00"))
                << refused.toStdString();
            EXPECT_FALSE(refused.contains(Named(sixty, -6000))) << refused.toStdString();
        } else {
            EXPECT_TRUE(refused.contains(Named(sixty, -6000) + ", recorded for a statement transaction") &&
                        refused.contains("may be this transaction"))
                << refused.toStdString();
            EXPECT_FALSE(refused.contains("may be a part") || refused.contains("new split"))
                << refused.toStdString();
        }
        EXPECT_EQ(LiveOn(-4500, kDay), 0) << Boxes().toStdString();
        TickAnswering(rest, c.yes ? vb::vbYes : vb::vbNo);
        EXPECT_EQ(asked_, 1) << Boxes().toStdString();
        int style = 0;
        LastAsked(&style);
        EXPECT_EQ(style & 0x300, vb::vbDefaultButton2);
        EXPECT_EQ(IsPostChecked(rest), c.yes) << Boxes().toStdString();
        booked = c.yes;
    }
    if (booked) {
        const int boxes = BoxCount();
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        const QString told = Me().prompter.prompts.mid(boxes).join("\n");
        EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
        EXPECT_FALSE(told.contains("no longer checked") || told.contains("may be a part"))
            << told.toStdString();
    }
    // The fee's own lines make at most its 75.00; the other bookings are left as they were.
    EXPECT_EQ(LiveOn(-4500, kDay), booked ? 1 : 0) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(-3000, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(-6000, kDay), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kFee.cents, kDay), 0) << Boxes().toStdString();
    if (within) EXPECT_EQ(LiveOn(c.within, kDay), 1) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

INSTANTIATE_TEST_SUITE_P(Cases, PartBeyond,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kBeyond)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                               : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
