// A fee the next year's books hold already, posted in the 2027 run from January's download with
// FITIDs (its bank day 01/02/2027), and December's download without FITIDs opened in the 2026 run
// giving it on 12/31/2026, beside a smaller wire fee of 12/31 posted from a QIF. The fee is the
// 2027 booking: it comes up unticked naming that booking, never the wire fee as "a part" of it; a
// tick asks naming the 2027 booking, No the default, and only a Yes books it (once, its Post
// refusing nothing). Controls: without the wire fee, the same; a 5.00 hand booking of 12/31 beside
// a fee the 2027 books do not hold is a possible part as it always was.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kYearEnd(2026, 12, 31), kNextDay(2027, 1, 2);
const Trn kWire = {"FEE", -900, kYearEnd, "", "Wire transfer fee"};
const Trn kTransfer = {"CREDIT", 30000, kYearEnd, "", "Transfer from savings"};
const Trn kJanFee = {"FEE", -1500, kNextDay, "JAN-SVC-0102", "Account maintenance fee"};
const Trn kJanTransfer = {"CREDIT", 120000, QDate(2027, 1, 5), "JAN-XFER-0105", "Transfer from savings"};
const Trn kDecFee = {"FEE", -1500, kYearEnd, "", "Account maintenance fee"};
const Trn kInterest = {"INT", 205, kYearEnd, "", "Interest on cash balance"};

struct FeeCase {
    const char* what;
    bool wire;    // the 9.00 wire fee posted from the QIF in the 2026 run
    bool janFee;  // January's download gives the fee (posted in the 2027 run)
    qint64 hand;  // booked by hand in 2026 on 12/31 (0: none)
};
const FeeCase kFees[] = {
    {"WireFeeBesideNextYearsFee", true, true, 0},
    {"NextYearsFeeAlone", false, true, 0},
    {"HandPartNextYearHoldsNoFee", false, false, -500},
};

class FeeNextYear : public ContentBooks, public ::testing::WithParamInterface<std::tuple<db::Engine, FeeCase>> {};

TEST_P(FeeNextYear, IsHeldAsTheNextYearsBooking) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_TRUE(ini::WritePrivateProfileString("DEMO-1001", "wd--wire transfer fee", "Brokerage Fee",
                                               dir_.filePath("Demo Household.mvo")));
    std::vector<Trn> december = {kTransfer};
    if (c.wire) december.insert(december.begin(), kWire);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, Write("wire", Format::Qif, december)));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(kTransfer.cents, kYearEnd), 1) << Boxes().toStdString();
    ASSERT_EQ(LiveOn(kWire.cents, kYearEnd), c.wire ? 1 : 0) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2027, 1, 1), QDate(2027, 1, 15)));
    std::vector<Trn> january = {kJanTransfer};
    if (c.janFee) january.insert(january.begin(), kJanFee);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2027, 1, Write("jan", Format::Ofx, january)));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(kJanFee.cents, kNextDay), c.janFee ? 1 : 0) << Boxes().toStdString();
    const qint32 janFee = c.janFee ? BookingOf(kJanFee.cents, kNextDay) : 0;

    qint32 hand = 0;
    if (c.hand) {
        hand = Newest(2026) + 1;
        Hand().Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                            "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 12, 1, "
                            "0, 0, '2026-12-31', 2, %2, 0, 0, 0)")
                        .arg(hand)
                        .arg(Amount(std::llabs(c.hand))));
    }

    ASSERT_NO_FATAL_FAILURE(CoverDays(QDate(2026, 12, 1), QDate(2026, 12, 31)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, Write("dec", Format::OfxNoIds, {kDecFee, kInterest})));
    const int fee = RowOf(kDecFee.cents, kYearEnd), interest = RowOf(kInterest.cents, kYearEnd);
    ASSERT_GT(fee, 0) << status_.toStdString();
    ASSERT_GT(interest, 0) << status_.toStdString();
    EXPECT_FALSE(IsPostChecked(fee)) << status_.toStdString();
    EXPECT_TRUE(IsPostChecked(interest)) << status_.toStdString();
    const QString named = c.janFee ? "transaction " + QString::number(janFee) + " of 01/02/2027 for 15.00 in the books of 2027"
                                   : "transaction " + QString::number(hand) + " of 12/31/2026 for 5.00";
    EXPECT_TRUE(status_.contains(named)) << status_.toStdString() << "\n" << named.toStdString();
    // Held as the next year's booking, nothing smaller is offered as a part of it.
    EXPECT_EQ(status_.contains("may be a part"), !c.janFee) << status_.toStdString();
    EXPECT_FALSE(status_.contains("for 9.00")) << status_.toStdString();

    // A tick asks naming that booking alone, No the default: the row stays unticked.
    TickAnswering(fee, vb::vbNo);
    EXPECT_EQ(asked_, 1) << Boxes().toStdString();
    int style = 0;
    const QString asked = LastAsked(&style);
    EXPECT_TRUE(asked.contains(named)) << asked.toStdString();
    EXPECT_FALSE(asked.contains("for 9.00")) << asked.toStdString();
    EXPECT_EQ(style & 0x300, vb::vbDefaultButton2);
    EXPECT_FALSE(IsPostChecked(fee));

    // Told Yes, the Post books it beside what the tick named, once, refusing nothing.
    TickAnswering(fee, vb::vbYes);
    EXPECT_EQ(asked_, 1) << Boxes().toStdString();
    EXPECT_TRUE(IsPostChecked(fee));
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), 2) << Boxes().toStdString();
    EXPECT_FALSE(Me().prompter.prompts.mid(boxes).join("\n").contains("no longer checked")) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kDecFee.cents, kYearEnd), 1) << Boxes().toStdString();
    if (c.hand) EXPECT_EQ(LiveOn(c.hand, kYearEnd), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kInterest.cents, kYearEnd), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kJanFee.cents, kNextDay), c.janFee ? 1 : 0) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(kWire.cents, kYearEnd), c.wire ? 1 : 0) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, FeeNextYear,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kFees)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                              : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
