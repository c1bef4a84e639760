// A booking the suite's user made by hand, recorded for no statement transaction, on a row's day
// in its direction and for less than it: it may be a part of the row. The load leaves that row
// unticked, naming the booking as the Post names it; a tick asks, No the default, and only a Yes
// books the row, once, its Post refusing nothing. Controls: a hand booking larger than the row is
// no part of it (all ticked, booked with no box); a like fee a week after the one booked in part
// is ticked and booked.
#include "statement_content.h"

using namespace content;

namespace {

const Trn kTransfer = {"CREDIT", 250000, QDate(2026, 3, 7), "XFER-A", "Transfer from savings"};
const Trn kFee = {"FEE", -1200, QDate(2026, 3, 14), "FEE-A", "Account maintenance fee"};
const Trn kNextFee = {"FEE", -1200, QDate(2026, 3, 21), "FEE-B", "Account maintenance fee"};

struct HandCase {
    const char* what;
    Format format;
    qint64 hand; // the hand booking (deposits up)
    QDate handDay;
    const Trn* part; // the row it may be a part of; none: it is no part of any
};
const HandCase kHand[] = {
    {"TransferOfx", Format::Ofx, 200000, kTransfer.day, &kTransfer},
    {"TransferQif", Format::Qif, 200000, kTransfer.day, &kTransfer},
    {"TransferWithoutIds", Format::OfxNoIds, 200000, kTransfer.day, &kTransfer},
    {"FeeOfx", Format::Ofx, -500, kFee.day, &kFee},
    {"FeeCsv", Format::Csv, -500, kFee.day, &kFee},
    {"LargerThanTheTransfer", Format::Ofx, 300000, kTransfer.day, nullptr},
    {"LargerThanTheFee", Format::Qif, -2000, kFee.day, nullptr},
};

class HandBooked : public ContentBooks {
protected:
    // The suite's user books it in the journal by hand, under the year's next number.
    qint32 HandBooks(qint64 cents, const QDate& day) {
        const qint32 next = Newest(2026) + 1;
        Hand().Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                            "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, %2, 1, "
                            "%3, 0, '%4', 2, %5, 0, 0, 0)")
                        .arg(next)
                        .arg(day.month())
                        .arg(cents > 0 ? -1 : 0)
                        .arg(day.toString("yyyy-MM-dd"), Amount(std::llabs(cents))));
        return next;
    }
};

class HandPart : public HandBooked, public ::testing::WithParamInterface<std::tuple<db::Engine, HandCase>> {};

TEST_P(HandPart, IsToldAtTheLoadAsThePostTellsIt) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const qint32 hand = HandBooks(c.hand, c.handDay);
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 3, 1), QDate(2026, 3, 22)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("hand", c.format, {kTransfer, kFee, kNextFee})));
    const int transfer = RowOf(kTransfer.cents, kTransfer.day), fee = RowOf(kFee.cents, kFee.day),
              next = RowOf(kNextFee.cents, kNextFee.day);
    ASSERT_GT(transfer, 0) << status_.toStdString();
    ASSERT_GT(fee, 0) << status_.toStdString();
    ASSERT_GT(next, 0) << status_.toStdString();
    const int held = c.part == &kTransfer ? transfer : c.part == &kFee ? fee : 0;
    for (int r : {transfer, fee, next})
        EXPECT_EQ(IsPostChecked(r), r != held) << r << "\n" << status_.toStdString();

    if (!held) {
        EXPECT_FALSE(status_.contains("may be a part")) << status_.toStdString();
        const int boxes = BoxCount();
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(PostCountSince(boxes), 3) << Boxes().toStdString();
        EXPECT_FALSE(Me().prompter.prompts.mid(boxes).join("\n").contains("no longer checked")) << Boxes().toStdString();
    } else {
        const auto text = [](qint64 cents) {
            return QLocale(QLocale::English).toString(double(std::llabs(cents)) / 100, 'f', 2);
        };
        const QString named = "transaction " + QString::number(hand) + " of " +
                              c.handDay.toString("MM/dd/yyyy") + " for " + text(c.hand) +
                              ", booked by another user or program and recorded for no statement transaction, "
                              "may be a part of its statement transaction of " + text(c.part->cents);
        EXPECT_TRUE(status_.contains(named)) << status_.toStdString() << "\n" << named.toStdString();
        // A tick asks, No the default: the row stays unticked.
        TickAnswering(held, vb::vbNo);
        EXPECT_EQ(asked_, 1) << Boxes().toStdString();
        int style = 0;
        EXPECT_TRUE(LastAsked(&style).contains("transaction " + QString::number(hand) + " of "))
            << LastAsked().toStdString();
        EXPECT_EQ(style & 0x300, vb::vbDefaultButton2);
        EXPECT_FALSE(IsPostChecked(held));
        // Told Yes, the Post books it beside the others, refusing nothing.
        TickAnswering(held, vb::vbYes);
        EXPECT_EQ(asked_, 1) << Boxes().toStdString();
        EXPECT_TRUE(IsPostChecked(held));
        const int boxes = BoxCount();
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(PostCountSince(boxes), 3) << Boxes().toStdString();
        EXPECT_FALSE(Me().prompter.prompts.mid(boxes).join("\n").contains("no longer checked")) << Boxes().toStdString();
    }
    // Each booked once, the hand booking left as it was.
    EXPECT_EQ(LiveOn(kTransfer.cents, kTransfer.day), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kFee.cents, kFee.day), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kNextFee.cents, kNextFee.day), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(c.hand, c.handDay), 1) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, HandPart,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kHand)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                              : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

// The fee of 03/14 split 7 / 5 in this window, its lines kept; the books then hold a part of it:
// 7.00 booked by hand, or the other user's line of a split of it posted from his copy. The kept
// lines opened again: a line the books hold is shown matched with it and the rest posts; where
// the books hold a part no line makes up (8.00 of a split 8 / 4), neither line can end at the
// fee: both come up unticked with the Post's words, their ticks are refused, and a Post books the
// transfer and the fee of a week later alone.
struct KeptCase {
    const char* what;
    const char* split; // the other user's split and the line he posts (none: 7.00 booked by hand)
    qint64 part;
    bool restBooks; // the 5.00 line books what is left
};
const KeptCase kKept[] = {
    {"ByHand", nullptr, -700, true},
    {"OtherUsersLine", "7|5", -700, true},
    {"OtherUsersLineOfAnotherSplit", "8|4", -800, false},
};

class KeptLines : public HandBooked, public ::testing::WithParamInterface<std::tuple<db::Engine, KeptCase>> {
protected:
    // The shown row of the amount on the fee's day, matched or not (0: none).
    static int LineOf(qint64 cents) {
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && TrnCellDate(ColDate, r) == kFee.day &&
                std::llround((TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r)) * 100) == cents)
                return r;
        return 0;
    }
};

TEST_P(KeptLines, PartlyBookedAreToldAtTheLoad) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 3, 1), QDate(2026, 3, 22)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("kept", Format::Ofx, {kTransfer, kFee, kNextFee})));
    ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(RowOf(kFee.cents, kFee.day), "7", "5"));
    if (!c.split) {
        HandBooks(c.part, kFee.day);
    } else {
        ASSERT_NO_FATAL_FAILURE(OtherDoes("open kept.ofx"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes(QString("split-row Account maintenance fee|") + c.split));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("post-amount " + Amount(c.part)));
    }
    const qint32 part = BookingOf(c.part, kFee.day);
    ASSERT_GT(part, 0);

    answers_.insert(answers_.begin(), {{"Load them instead", vb::vbYes},
                                       {"Your changes to the transactions not posted were saved", vb::vbOK}});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, "kept.ofx"));
    const int seven = LineOf(-700), five = LineOf(-500), next = RowOf(kNextFee.cents, kNextFee.day),
              transfer = RowOf(kTransfer.cents, kTransfer.day);
    ASSERT_GT(seven, 0) << status_.toStdString();
    ASSERT_GT(five, 0) << status_.toStdString();
    ASSERT_GT(next, 0) << status_.toStdString();
    ASSERT_GT(transfer, 0) << status_.toStdString();
    EXPECT_TRUE(IsPostChecked(next)) << status_.toStdString();
    EXPECT_TRUE(IsPostChecked(transfer)) << status_.toStdString();
    EXPECT_FALSE(IsPostChecked(seven) && !IsRowMatched(seven)) << status_.toStdString();
    EXPECT_EQ(IsPostChecked(five), c.restBooks) << status_.toStdString();
    if (!c.restBooks) {
        for (const QString& said : {"its statement transaction of 12.00 is in the books for 8.00 already (booked as "
                                    "transaction " + QString::number(part),
                                    QString("4.00 is left to book")})
            EXPECT_TRUE(status_.contains(said)) << said.toStdString() << "\n" << status_.toStdString();
        // A tick is refused with the same words.
        ASSERT_NO_FATAL_FAILURE(Me().Tick(five));
        EXPECT_FALSE(IsPostChecked(five));
        const QString ticked = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
        EXPECT_TRUE(ticked.startsWith("Transaction cannot be posted: ")) << ticked.toStdString();
        EXPECT_TRUE(ticked.contains("in the books for 8.00 already")) << ticked.toStdString();
    }
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), c.restBooks ? 3 : 2) << Boxes().toStdString();
    EXPECT_FALSE(Me().prompter.prompts.mid(boxes).join("\n").contains("no longer checked")) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(c.part, kFee.day), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(-500, kFee.day), c.restBooks ? 1 : 0) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(c.part == -700 ? -800 : -700, kFee.day), 0) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kFee.cents, kFee.day), 0) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kNextFee.cents, kNextFee.day), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kTransfer.cents, kTransfer.day), 1) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptLines,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kKept)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                              : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
