// A statement transaction is known by what it is as well as by the names its statement gives it:
// a booking of its journal on its day, of its direction and amount (and check number), in any
// year's books, that no name of the load accounts for keeps its row unticked at the load, the
// status naming the booking; a tick asks once, naming it, No the default, and only Yes books it.
// Driven through the windows on each engine: a FITID the bank re-issued, like transfers loaded
// with and without FITIDs, the same month as OFX, QIF and CSV, bookings the suite's user changed,
// re-dated or voided.
#include "statement_content.h"

using namespace content;

namespace {

class ContentOn : public ContentBooks, public ::testing::WithParamInterface<db::Engine> {};

const QDate kDecInt(2026, 12, 28), kDecFee(2026, 12, 30);
const std::vector<Trn> kDecember = {
    {"INT", 242, kDecInt, "DEC-INT-1228", "Interest on cash balance"},
    {"FEE", -1200, kDecFee, "DEC-FEE-1230", "Account maintenance fee"},
};

// December posted in its own year's run; the statement downloaded again and opened in the next
// year's: with the fee's FITID re-issued, the fee is in the books already under another name,
// unticked, its status naming the booking (its number, day, amount, year and poster), out of
// the Post's question; a tick asks, naming it, No the default; No leaves it, Yes books it. The
// controls: the plain re-download and one without FITIDs book nothing either.
struct NextYearCase {
    const char* what;
    Format again;
    bool reissued;
    bool asks; // the fee's tick asks (else it is refused: held whole under its own names)
};
const NextYearCase kNextYear[] = {
    {"ReissuedFitId", Format::Ofx, true, true},
    {"PlainRedownload", Format::Ofx, false, false},
    {"WithoutFitIds", Format::OfxNoIds, false, false},
};

class NextYear : public ContentBooks,
                 public ::testing::WithParamInterface<std::tuple<db::Engine, NextYearCase>> {};

TEST_P(NextYear, AFeeBookedLastYearIsNotBookedAgainInSilence) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const QString first = Write("dec1226", Format::Ofx, kDecember);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, first));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(-1200, kDecFee), 1) << Boxes().toStdString();
    ASSERT_EQ(LiveOn(242, kDecInt), 1) << Boxes().toStdString();
    const qint32 fee = BookingOf(-1200, kDecFee);

    const QString again = Write("dec1227", c.again, kDecember, c.reissued ? std::set<QString>{"DEC-FEE-1230"}
                                                                          : std::set<QString>{});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2027, 1, again));
    const int row = RowOf(-1200, kDecFee);
    ASSERT_GT(row, 0) << "the fee is not shown unmatched";
    EXPECT_FALSE(IsPostChecked(row)) << "the fee comes up ticked: " << status_.toStdString();
    if (c.asks) {
        EXPECT_TRUE(status_.contains(QString("transaction %1 of 12/30/2026").arg(fee))) << status_.toStdString();
        EXPECT_TRUE(status_.contains("in the books of 2026")) << status_.toStdString();
        EXPECT_TRUE(status_.contains("12.00")) << status_.toStdString();
        EXPECT_TRUE(status_.contains("posted by " + KeptRowsOwner())) << status_.toStdString();
    }
    // Nothing ticked: the Post books nothing.
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
    EXPECT_EQ(LiveOn(-1200, kDecFee), 1) << Boxes().toStdString();

    // A tick asks once, naming the booking, No the default; No leaves it unticked.
    const QString no = TickAnswering(row, vb::vbNo);
    EXPECT_FALSE(IsPostChecked(row)) << no.toStdString();
    if (!c.asks) {
        EXPECT_EQ(asked_, 0) << Boxes().toStdString();
        ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
        EXPECT_EQ(LiveOn(-1200, kDecFee), 1) << Boxes().toStdString();
        ExpectNoAdviceToPostAgain();
        return;
    }
    EXPECT_EQ(asked_, 1) << Boxes().toStdString();
    int style = 0;
    const QString box = LastAsked(&style);
    EXPECT_TRUE(box.contains(QString("transaction %1 of 12/30/2026").arg(fee))) << box.toStdString();
    EXPECT_TRUE(box.contains("in the books of 2026")) << box.toStdString();
    EXPECT_EQ(style & 7, vb::vbYesNo);
    EXPECT_EQ(style & 0x300, vb::vbDefaultButton2);
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
    EXPECT_EQ(LiveOn(-1200, kDecFee), 1) << Boxes().toStdString();
    // Yes is the user's word: the fee is ticked, counted and booked once more.
    const QString yes = TickAnswering(row, vb::vbYes);
    EXPECT_EQ(asked_, 1);
    ASSERT_TRUE(IsPostChecked(row)) << yes.toStdString();
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(-1200, kDecFee), 2) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(242, kDecInt), 1) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

// Two transfers of one day and look, of 2,500.00 and 75.00, booked from a download under one
// name (without FITIDs, or with them) and opened under the other, in the next year's run or the
// same: each is in the books already, paired amount by amount, its status naming its own
// booking; the Post's question counts neither and the books keep 2,575.00. The control: only the
// 2,500.00 booked, the 75.00 comes up ticked and is booked once.
const QDate kJuly(2026, 7, 7);
const std::vector<Trn> kTransfers = {
    {"CREDIT", 250000, kJuly, "XFER-0707-A", "Transfer from savings"},
    {"CREDIT", 7500, kJuly, "XFER-0707-B", "Transfer from savings"},
};
struct LikeCase {
    const char* what;
    Format booked, again;
    int againIn; // the year of the run that opens it again
    bool bothBooked = true;
};
const LikeCase kLikes[] = {
    {"WithoutIdsThenWithIdsNextYear", Format::OfxNoIds, Format::Ofx, 2027},
    {"WithIdsThenWithoutIdsNextYear", Format::Ofx, Format::OfxNoIds, 2027},
    {"WithoutIdsThenWithIdsSameYear", Format::OfxNoIds, Format::Ofx, 2026},
    {"WithIdsThenWithoutIdsSameYear", Format::Ofx, Format::OfxNoIds, 2026},
    {"OnlyTheLargerBookedNextYear", Format::OfxNoIds, Format::Ofx, 2027, false},
};

class LikeTransfers : public ContentBooks,
                      public ::testing::WithParamInterface<std::tuple<db::Engine, LikeCase>> {};

TEST_P(LikeTransfers, EachIsPairedWithItsOwnBookingByAmount) {
    const db::Engine engine = std::get<0>(GetParam());
    const LikeCase c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 7, Write("jul0726", c.booked, kTransfers)));
    ASSERT_NO_FATAL_FAILURE(PostOnly([&](int r) {
        return c.bothBooked || std::llround(TrnCellNumber(ColDeposit, r) * 100) == 250000;
    }));
    ASSERT_EQ(LiveOn(250000, kJuly), 1) << Boxes().toStdString();
    ASSERT_EQ(LiveOn(7500, kJuly), c.bothBooked ? 1 : 0) << Boxes().toStdString();
    const qint32 large = BookingOf(250000, kJuly), small = BookingOf(7500, kJuly);

    ASSERT_NO_FATAL_FAILURE(OpenIn(c.againIn, c.againIn == 2026 ? 7 : 1, Write("jul0727", c.again, kTransfers)));
    const int r1 = RowOf(250000, kJuly), r2 = RowOf(7500, kJuly);
    const bool told = c.againIn != 2026 || c.bothBooked;
    if (r1 > 0) {
        EXPECT_FALSE(IsPostChecked(r1)) << status_.toStdString();
        EXPECT_TRUE(status_.contains(QString("transaction %1 of 07/07/2026").arg(large))) << status_.toStdString();
    }
    if (c.bothBooked) {
        ASSERT_GT(r2, 0) << "the 75.00 is shown matched";
        EXPECT_FALSE(IsPostChecked(r2)) << status_.toStdString();
        EXPECT_TRUE(status_.contains(QString("transaction %1 of 07/07/2026").arg(small))) << status_.toStdString();
    } else {
        ASSERT_GT(r2, 0);
        EXPECT_TRUE(IsPostChecked(r2)) << status_.toStdString();
    }
    (void)told;
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), c.bothBooked ? -1 : 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(250000, kJuly), 1) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(7500, kJuly), 1) << Boxes().toStdString();
    if (c.bothBooked && r2 > 0) {
        // The 75.00's tick names its own booking, not the 2,500.00's.
        TickAnswering(r2, vb::vbNo);
        EXPECT_EQ(asked_, 1) << Boxes().toStdString();
        const QString box = LastAsked();
        EXPECT_TRUE(box.contains(QString("transaction %1 of 07/07/2026").arg(small))) << box.toStdString();
        EXPECT_FALSE(box.contains(QString("transaction %1 of").arg(large))) << box.toStdString();
        EXPECT_FALSE(IsPostChecked(r2));
    }
    ExpectNoAdviceToPostAgain();
}

// One bank month (checks 1002 and 1003, check 1002 returned, a transfer, a payroll deposit: a net
// of +660.00) posted from one format and loaded next in another, in either order: every row is in
// the books already, none ticked, and the Post books nothing; no box advises posting it again.
const std::vector<Trn> kMarch = {
    {"CHECK", -8250, QDate(2026, 3, 3), "CHK-1002", "Green Valley Grocers", 1002},
    {"CHECK", -104000, QDate(2026, 3, 4), "CHK-1003", "City Power and Light", 1003},
    {"CREDIT", 8250, QDate(2026, 3, 9), "RET-1002", "Transfer from savings"},
    {"CREDIT", 50000, QDate(2026, 3, 11), "XFER-0311", "Transfer from savings"},
    {"CREDIT", 120000, QDate(2026, 3, 12), "PAY-0312", "Interest on cash balance"},
};

class OtherFormat : public ContentBooks,
                    public ::testing::WithParamInterface<std::tuple<db::Engine, Format, Format>> {};

TEST_P(OtherFormat, TheSameMonthIsInTheBooksAlready) {
    const auto& [engine, booked, again] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("one0326", booked, kMarch)));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    for (const Trn& t : kMarch)
        ASSERT_EQ(LiveOn(t.cents, t.day), 1) << Amount(t.cents).toStdString() << "\n" << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("two0326", again, kMarch)));
    for (const Trn& t : kMarch) {
        const int row = RowOf(t.cents, t.day);
        if (row == 0) continue; // shown matched with its booking
        EXPECT_FALSE(IsPostChecked(row)) << Amount(t.cents).toStdString() << ": " << status_.toStdString();
        EXPECT_TRUE(status_.contains(QString("transaction %1 of ").arg(BookingOf(t.cents, t.day))))
            << Amount(t.cents).toStdString() << ": " << status_.toStdString();
    }
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), -1) << Boxes().toStdString();
    for (const Trn& t : kMarch)
        EXPECT_EQ(LiveOn(t.cents, t.day), 1) << Amount(t.cents).toStdString() << "\n" << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

// In one year's run: the fee's FITID re-issued and the like transfers under the other name come
// up unticked and the Post's question counts only the interest nobody booked.
TEST_P(ContentOn, RowsHeldUnderAnotherNameAreNotCountedInThePost) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    const QDate day(2026, 3, 7);
    const std::vector<Trn> trns = {
        {"CREDIT", 250000, day, "X-A", "Transfer from savings"},
        {"CREDIT", 7500, day, "X-B", "Transfer from savings"},
        {"FEE", -1200, QDate(2026, 3, 14), "FEE-0314", "Account maintenance fee"},
    };
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("mar0126", Format::OfxNoIds, {trns[0], trns[1]})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("mar0226", Format::Ofx, {trns[2]})));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(LiveOn(-1200, QDate(2026, 3, 14)), 1);

    std::vector<Trn> again = trns;
    again.push_back({"INT", 317, QDate(2026, 3, 13), "INT-0313", "Interest on cash balance"});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, Write("mar0326", Format::Ofx, again, {"FEE-0314"})));
    for (const Trn& t : trns) {
        const int row = RowOf(t.cents, t.day);
        if (row > 0) EXPECT_FALSE(IsPostChecked(row)) << Amount(t.cents).toStdString();
    }
    const int interest = RowOf(317, QDate(2026, 3, 13));
    ASSERT_GT(interest, 0);
    EXPECT_TRUE(IsPostChecked(interest));
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
    for (const Trn& t : again)
        EXPECT_EQ(LiveOn(t.cents, t.day), 1) << Amount(t.cents).toStdString() << "\n" << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

// February's fee of 7.50 posted; the suite's user changes its booking (the amount, the day or
// the account) or voids it. The statement opened again: the fee comes up unticked; a changed
// booking is in the books, so neither an account typed nor a tick books it again, and the status
// says what changed and that a new booking needs the old one voided first. A voided booking may
// be booked again: the tick asks, and Yes books it once, whatever names the statement gives it
// when it comes back (without FITIDs, as a QIF or a CSV, dated its own day a day or a weekend
// before the OFX's).
struct ChangeCase {
    const char* what;
    const char* set;   // the SET of the booking's row
    const char* told;  // what the tick's status says
    bool voided;
    Format again = Format::Ofx; // the statement opened again
    int shift = 0;              // the days its date moves in it
};
const ChangeCase kChanges[] = {
    {"ReAmounted", "Amount = 8", "void", false},
    {"ReDated", "Trans_Date = '2026-02-11'", "void", false},
    {"OtherAccount", "Account_No = 7", "in the books already", false},
    {"Voided", "Status = 0", "was voided", true},
    {"VoidedThenWithoutIds", "Status = 0", "was voided", true, Format::OfxNoIds},
    {"VoidedThenQif", "Status = 0", "was voided", true, Format::Qif},
    {"VoidedThenCsv", "Status = 0", "was voided", true, Format::Csv},
    {"VoidedThenQifADayEarlier", "Status = 0", "was voided", true, Format::Qif, -1},
    {"VoidedThenCsvAWeekendEarlier", "Status = 0", "was voided", true, Format::Csv, -3},
};

class ChangedBooking : public ContentBooks,
                       public ::testing::WithParamInterface<std::tuple<db::Engine, ChangeCase>> {};

TEST_P(ChangedBooking, IsInTheBooksUnlessVoided) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const QDate day(2026, 2, 10);
    const std::vector<Trn> feb = {{"FEE", -750, day, "FEB-FEE", "Account maintenance fee"}};
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 2, Write("feb0126", Format::Ofx, feb)));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    const qint32 booking = BookingOf(-750, day);
    ASSERT_GT(booking, 0) << Boxes().toStdString();
    Hand().Exec(QString("UPDATE Transactions SET %1 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %2")
                    .arg(c.set)
                    .arg(booking));
    const auto fees = [&] {
        return Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND "
                             "Status > 0 AND Check_No >= 0");
    };
    const double before = fees();

    std::vector<Trn> back = feb;
    back[0].day = day.addDays(c.shift);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 2, Write("feb0226", c.again, back)));
    const int row = RowOf(-750, back[0].day);
    if (row == 0) {
        // Shown matched with its booking (re-dated within the match days, or held as booked): in
        // the books, so nothing is posted.
        ASSERT_FALSE(c.voided) << "a voided booking is shown matched";
        ASSERT_NO_FATAL_FAILURE(PostAll());
        EXPECT_EQ(fees(), before) << Boxes().toStdString();
        return;
    }
    EXPECT_FALSE(IsPostChecked(row)) << status_.toStdString();
    EXPECT_TRUE(status_.contains(QString("transaction %1").arg(booking))) << status_.toStdString();
    const QString said = TickAnswering(row, c.voided ? vb::vbNo : vb::vbYes);
    EXPECT_FALSE(IsPostChecked(row)) << said.toStdString();
    EXPECT_TRUE(said.contains(c.told)) << said.toStdString();
    EXPECT_EQ(asked_, c.voided ? 1 : 0) << Boxes().toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(fees(), before) << Boxes().toStdString();
    if (c.voided) {
        TickAnswering(row, vb::vbYes);
        ASSERT_TRUE(IsPostChecked(row));
        const int boxes = BoxCount();
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(PostCountSince(boxes), 1) << Boxes().toStdString();
        EXPECT_EQ(fees(), before + 1) << Boxes().toStdString();
        // Booked again, it is in the books: opened once more, it comes up unticked and is not
        // asked about as voided.
        const int voidedBefore = Me().prompter.Count("was voided");
        ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 2, Write("feb0326", c.again, back)));
        const int again = RowOf(-750, back[0].day);
        if (again > 0) EXPECT_FALSE(IsPostChecked(again)) << status_.toStdString();
        EXPECT_FALSE(status_.contains("was voided")) << status_.toStdString();
        ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return false; }));
        EXPECT_EQ(fees(), before + 1) << Boxes().toStdString();
        EXPECT_EQ(Me().prompter.Count("was voided"), voidedBefore) << Boxes().toStdString();
    }
    ExpectNoAdviceToPostAgain();
}

// The fee of 12.00 split 7.00 + 5.00 and only the 7.00 posted; the suite's user re-dates that
// booking. A re-dated part is a part still: the statement opened again with its kept 5.00 line
// books the 5.00 and no more; without it, the fee's whole row is not booked beside the part.
class RedatedPart : public ContentBooks, public ::testing::WithParamInterface<std::tuple<db::Engine, bool>> {};

TEST_P(RedatedPart, IsStillAPartOfItsWhole) {
    const auto& [engine, keptYes] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    const QDate day(2026, 3, 14);
    const std::vector<Trn> fee = {{"FEE", -1200, day, "FEE-0314", "Account maintenance fee"}};
    const QString name = Write("fee0326", Format::Ofx, fee);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, name));
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow("Account maintenance fee", "7", "5"));
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return std::llround(TrnCellNumber(ColCharge, r) * 100) == 700; }));
    const qint32 part = BookingOf(-700, day);
    ASSERT_GT(part, 0) << Boxes().toStdString();
    Hand().Exec(QString("UPDATE Transactions SET Trans_Date = '2026-03-13' WHERE Entity_No = 1 AND Yr = 2026 AND "
                        "Trans_No = %1")
                    .arg(part));
    const auto held = [&] {
        return Hand().Scalar("SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND "
                             "Journal_No = 1 AND Status > 0 AND Check_No >= 0 AND Trans_Date >= '2026-03-13' AND "
                             "Trans_Date < '2026-03-15'");
    };
    ASSERT_NEAR(held(), 7.00, 0.001);

    answers_.insert(answers_.begin(), {"Load them instead", keptYes ? vb::vbYes : vb::vbNo});
    // The rest's tick asks, naming the changed part; the user books the rest.
    answers_.push_back({kAsks, vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, name));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_NEAR(held(), keptYes ? 12.00 : 7.00, 0.001) << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

// Two users across the upgrade: the statement's interest of 3.11 kept unposted by the other
// user's earlier version (no owner, FITID or statement's date on its line, so every user loads
// it) and, split 2.00 + 1.11, by this user as this version keeps it. The kept file holds the
// interest's lines twice over; one Post of all of them books the interest once: the lines of one
// transaction post at most its whole.
TEST_P(ContentOn, KeptLinesOfAnEarlierVersionFromTwoUsersPostAtMostTheWhole) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    const QDate day(2026, 3, 13);
    const std::vector<Trn> trns = {
        {"INT", 311, day, "INT-0313", "Interest on cash balance"},
        {"FEE", -1200, QDate(2026, 3, 14), "FEE-0314", "Account maintenance fee"},
    };
    const QString name = Write("int0326", Format::Ofx, trns);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, name));
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return TrnCellNumber(ColCharge, r) > 0; }));
    const QString kept = Me().Downloads("int0326.unp");
    QByteArray whole;
    for (const QByteArray& l : Read(kept).split('\n'))
        if (l.contains("Interest on cash balance")) whole = l.trimmed();
    ASSERT_FALSE(whole.isEmpty()) << Read(kept).toStdString();
    // The other user's line as the earlier version wrote it: no owner, FITID or statement's date.
    const qsizetype marks = whole.lastIndexOf(",\"");
    QStringList pairs = QString::fromUtf8(whole.mid(marks + 2, whole.size() - marks - 3)).split('&');
    pairs.removeIf([](const QString& p) {
        return p.startsWith("owner=") || p.startsWith("dated=") || p.startsWith("fitid=") || p.startsWith("typed=") ||
               p.isEmpty();
    });
    static const QRegularExpression dated("&?dated=\\d*");
    const QByteArray earlier =
        QString::fromUtf8(whole.left(marks + 2)).remove(dated).toUtf8() + pairs.join('&').toUtf8() + "\"";
    // This user splits it and leaves the lines for later.
    answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, name));
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow("Interest on cash balance", "2", "1.11"));
    answers_.push_back({"File already exists!", vb::vbYes});
    ASSERT_TRUE(hands::ClickMenu(ProgramUser::Main(), "File|mnuFileSave"));
    hands::Settle();
    QByteArray text = Read(kept);
    ASSERT_EQ(text.count("\"dp\",\"03/13/2026\""), 2) << text.toStdString();
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write((text.endsWith('\n') ? QByteArray() : QByteArray("\r\n")) + earlier + "\r\n");
    f.close();
    const auto held = [&] {
        return std::llround(Hand().Scalar("SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                          "Journal_No = 1 AND Status > 0 AND Check_No < 0 AND Trans_Date >= "
                                          "'2026-03-13' AND Trans_Date < '2026-03-14'") *
                            100);
    };
    const qint64 before = held();

    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, name));
    // A line beyond the whole is refused, saying what the books hold.
    answers_.push_back({"no longer checked:", vb::vbOK});
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_EQ(held() - before, 311) << Read(kept).toStdString() << "\n" << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::MariaDB ? "MariaDB" : "SQLite";
}

INSTANTIATE_TEST_SUITE_P(Engines, ContentOn, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const auto& info) { return EngineLabel(info.param); });
INSTANTIATE_TEST_SUITE_P(Cases, NextYear,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kNextYear)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });
INSTANTIATE_TEST_SUITE_P(Cases, LikeTransfers,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kLikes)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });
INSTANTIATE_TEST_SUITE_P(Cases, OtherFormat,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Values(Format::Ofx, Format::Qif, Format::Csv),
                                            ::testing::Values(Format::Ofx, Format::Qif, Format::Csv)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" +
                                    FormatName(std::get<1>(info.param)) + "Then" + FormatName(std::get<2>(info.param));
                         });
INSTANTIATE_TEST_SUITE_P(Cases, RedatedPart,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_KeptRestLoaded" : "_StatementAgain");
                         });
INSTANTIATE_TEST_SUITE_P(Cases, ChangedBooking,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kChanges)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });

} // namespace
