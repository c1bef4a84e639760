// A statement across a year end: the suite numbers transactions per year, so the December
// interest booked as 2026's transaction N and the January fee booked as 2027's transaction N are
// two bookings. The statement opened again, in either year's run, shows each row matched with its
// own booking only where the year's books hold it, posts what is left once, and never takes one
// year's booking for the other's (its pair, the Post's check, the possible-part question). One
// user, driven through the windows; the suite's user as a connection of its own.
#include "two_users.h"

#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "ui/main/frmMVTrn.h"

using namespace twousers;

namespace {

const char kRefused[] = "no longer checked:";
// A statement downloaded again with other amounts after its first Post archived it.
const char kDiffersFromArchive[] =
    "This statement was downloaded again after it was archived; the download differs from its archive:";
// A kept row's typing for a transaction the books hold already.
const char kTypedNotUsed[] = "for this transaction was not used: it is in the books already.";
const char kAllPosted[] = "All transactions posted.";

// A cash transaction of the brokerage account as its statement gives it (without a FITID when
// given none, as a download that carries no IDs).
QByteArray BankTrn(const char* type, const char* amount, const char* day, const char* fitId,
                   const char* name) {
    return QByteArray("<INVBANKTRAN>\n<STMTTRN>\n<TRNTYPE>") + type + "\n<DTPOSTED>" + day +
           "120000.000\n<TRNAMT>" + amount + (*fitId ? QByteArray("\n<FITID>") + fitId : QByteArray()) +
           "\n<NAME>" + name + "\n</STMTTRN>\n<SUBACCTFUND>CASH\n</INVBANKTRAN>\n";
}
const QByteArray kInterest = BankTrn("INT", "1.25", "20261228", "YE-INT-1228", "Interest on cash balance");
const QByteArray kFee = BankTrn("FEE", "-12.00", "20270105", "YE-FEE-0105", "Account maintenance fee");

// How the books come to hold the two bookings before the statement is opened again.
enum class Books {
    FeeByHand,               // December posted in the 2026 run; the suite's user books the fee in 2027
    BothPosted,              // December posted in the 2026 run, the fee in the 2027 run
    BothPostedFeeVoid,       // the same, then the suite's user voids the fee's booking
    FeeIn2027DecemberByHand, // the fee posted in the 2027 run; the suite's user books December in 2026
    PartByHand, // December posted in the 2026 run; the suite's user books 7.00 of the fee in 2027
};

struct YearCase {
    const char* what;
    Books books;
    int reopenIn;                // the year the program is started in to open the statement again
    bool newestFirst;            // the statement lists the fee before the interest
    QStringList matched;         // the rows shown matched once opened again ("amount mm/dd")
    double fees, interests;      // live bookings of each in the journal, any year, after the Post
    const char* asked = nullptr; // what the fee's tick asks (the load left it unticked)
};

const YearCase kCases[] = {
    {"fee booked by hand under the December booking's number",
     Books::FeeByHand,
     2027,
     false,
     {"-12.00 01/05"},
     1,
     1},
    {"both posted from the statement", Books::BothPosted, 2027, false, {"-12.00 01/05"}, 1, 1},
    {"both posted, newest first", Books::BothPosted, 2027, true, {"-12.00 01/05"}, 1, 1},
    // Only the voided booking's row comes back unmatched and posts, once.
    {"both posted, the fee voided in the books", Books::BothPostedFeeVoid, 2027, false, {}, 1, 1},
    {"the 2026 run with the fee in the books of 2027 and December booked by hand",
     Books::FeeIn2027DecemberByHand,
     2026,
     false,
     {"1.25 12/28"},
     1,
     1},
    {"a part of the fee booked by hand under the December booking's number",
     Books::PartByHand,
     2027,
     false,
     {},
     0,
     1,
     "may be a part"},
};

void PrintTo(const YearCase& c, std::ostream* os) {
    *os << c.what;
}

class YearEndBooks : public TwoUsers {
protected:
    void StartOn(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        // The statements of one year are booked in the run of the other on purpose.
        Me().prompter.postIntoAnotherYear = vb::vbYes;
        // A Post writing a year's first rows before the suite's year end carried it over says so.
        Me().prompter.Expect("has not carried the balances of");
        const QString statement = QString::fromLatin1(Read(dir_.filePath("originals/fx031526.ofx")));
        const qsizetype from = statement.indexOf("<INVBANKTRAN>");
        const qsizetype to = statement.indexOf("</INVTRANLIST>");
        ASSERT_GT(from, 0);
        ASSERT_GT(to, from);
        head_ = statement.left(from).toLatin1();
        tail_ = statement.mid(to).toLatin1();
        Hand().Exec("UPDATE Entity SET Year_List = '2025|2026|2027' WHERE Entity_No = 1");
    }
    // The statement downloaded with these transactions in its list (kept as the original too, which
    // a post's archive leaves the next load to put back).
    void Download(const QList<QByteArray>& trns) {
        QByteArray ofx = head_;
        for (const QByteArray& t : trns)
            ofx += t;
        ofx += tail_;
        for (const QString& path : {Me().Downloads(kName), dir_.filePath(QString("originals/") + kName)}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
            f.write(ofx);
        }
    }
    // The program started in the year (after File > Close of a run), or File > Open in the running
    // one: the statement (No to kept rows when offered).
    void OpenIn(int year, int month = 3) {
        if (ProgramUser::Main() && (Me().year != year || Me().month != month)) {
            ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
            Me().Restart();
        }
        Me().year = year;
        Me().month = month;
        Me().prompter.answer = [](const QString& p) {
            return p.contains("Load them instead") ? int(vb::vbNo) : 0;
        };
        ASSERT_NO_FATAL_FAILURE(Me().Load(kName));
        Me().prompter.answer = nullptr;
    }
    // The live transactions of the journal of this amount (either sign) dated on the day.
    double LiveOn(double amount, const char* day) {
        return Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND "
                             "Status > 0 AND ABS(ABS(Amount) - " +
                             QString::number(amount, 'f', 2) + ") < 0.005 AND Trans_Date >= '" + day +
                             "' AND Trans_Date < '" +
                             QDate::fromString(day, "yyyy-MM-dd").addDays(1).toString("yyyy-MM-dd") + "'");
    }
    // The shown rows matched (or not) as "amount mm/dd", in grid order.
    static QStringList Shown(bool matched) {
        QStringList rows;
        for (int r : ProgramUser::ReviewRows())
            if ((matched || !ReviewGrid().RowHiddenAt(r)) && IsRowMatched(r) == matched)
                rows << QString::number(TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r), 'f', 2) +
                            " " + TrnCellDate(ColDate, r).toString("MM/dd");
        return rows;
    }
    // The shown, unmatched rows ticked (those of the net amount alone, when given), and File > Post.
    void Post(std::optional<double> only = std::nullopt, const QDate& on = {}) {
        for (int r : ProgramUser::ReviewRows()) {
            if (ReviewGrid().RowHiddenAt(r) || IsRowMatched(r)) continue;
            const double net = TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r);
            const bool post =
                (!only || std::abs(net - *only) < 0.005) && (!on.isValid() || TrnCellDate(ColDate, r) == on);
            if (IsPostChecked(r) != post) ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
        }
        ASSERT_NO_FATAL_FAILURE(Me().Post());
    }
    // The live transactions of the journal of this amount (either sign), of any year.
    double Live(double amount) {
        return Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND "
                             "Status > 0 AND ABS(ABS(Amount) - " +
                             QString::number(amount, 'f', 2) + ") < 0.005");
    }
    qint32 Newest(int year) {
        return qint32(Hand().Scalar(
            QString("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = %1")
                .arg(year)));
    }
    // The number the program's next post in the year takes: a transaction of another journal
    // numbered just below it, so that both years give the same number.
    void NextNumberIn(int year, qint32 n) {
        ASSERT_LT(Newest(year), n);
        if (n > 1) HandBooks(year, n - 1, 2, "2027-01-02", 1, 99.00, 1);
    }
    // A transaction the suite's user books, cleared (journal; check number -1 for a deposit, 0 for
    // a charge).
    void HandBooks(int year, qint32 n, qint32 journal, const char* day, int month, double amount,
                   qint32 checkNo) {
        Hand().Exec(
            QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                    "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, %2, %3, %4, "
                    "%5, 0, '%6', 2, %7, 0, 0, 0)")
                .arg(n)
                .arg(year)
                .arg(month)
                .arg(journal)
                .arg(checkNo)
                .arg(day)
                .arg(QString::number(amount, 'f', 2)));
    }
    // Every transaction's status by year and number.
    std::map<std::pair<int, int>, int> Statuses() {
        std::map<std::pair<int, int>, int> out;
        db::Recordset rs(SQLConn());
        rs.Open("SELECT Yr, Trans_No, Status FROM Transactions WHERE Entity_No = 1");
        for (; !rs.Eof(); rs.MoveNext())
            out[{rs.Value(0).toInt(), rs.Value(1).toInt()}] = rs.Value(2).toInt();
        return out;
    }
    // The books made to hold the case's bookings, each of the two years giving the same number.
    void MakeBooks(const YearCase& c) {
        const QList<QByteArray> trns =
            c.newestFirst ? QList<QByteArray>{kFee, kInterest} : QList<QByteArray>{kInterest, kFee};
        ASSERT_NO_FATAL_FAILURE(Download(trns));
        const qint32 n = Newest(2026) + 1;
        if (c.books == Books::FeeIn2027DecemberByHand) {
            ASSERT_NO_FATAL_FAILURE(NextNumberIn(2027, n));
            ASSERT_NO_FATAL_FAILURE(OpenIn(2027));
            ASSERT_NO_FATAL_FAILURE(Post(-12.00));
            ASSERT_EQ(Newest(2027), n) << Boxes().toStdString();
            HandBooks(2026, n, 1, "2026-12-28", 12, 1.25, -1);
            return;
        }
        ASSERT_NO_FATAL_FAILURE(OpenIn(2026));
        ASSERT_NO_FATAL_FAILURE(Post(1.25));
        ASSERT_EQ(Newest(2026), n) << Boxes().toStdString();
        ASSERT_NO_FATAL_FAILURE(NextNumberIn(2027, n));
        switch (c.books) {
        case Books::FeeByHand:
            HandBooks(2027, n, 1, "2027-01-05", 1, 12.00, 0);
            break;
        case Books::PartByHand:
            HandBooks(2027, n, 1, "2027-01-05", 1, 7.00, 0);
            break;
        default:
            ASSERT_NO_FATAL_FAILURE(OpenIn(2027));
            ASSERT_NO_FATAL_FAILURE(Post(-12.00));
            ASSERT_EQ(Newest(2027), n) << Boxes().toStdString();
            if (c.books == Books::BothPostedFeeVoid)
                Hand().Exec(
                    QString("UPDATE Transactions SET Status = 0 WHERE Entity_No = 1 AND Yr = 2027 AND "
                            "Trans_No = %1")
                        .arg(n));
        }
    }
    QString Boxes() const { return me_ ? me_->prompter.prompts.join("\n") : QString(); }

    static constexpr const char* kName = "fx123126.ofx";
    QByteArray head_, tail_;
};

class YearEnd : public YearEndBooks,
                public ::testing::WithParamInterface<std::tuple<db::Engine, YearCase>> {};
class YearEndOn : public YearEndBooks, public ::testing::WithParamInterface<db::Engine> {};

TEST_P(YearEnd, EachRowIsItsOwnYearsBooking) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(MakeBooks(c));
    const double fees = Live(12.00), interests = Live(1.25);
    ASSERT_EQ(interests, 1.0);

    ASSERT_NO_FATAL_FAILURE(OpenIn(c.reopenIn));
    EXPECT_EQ(Shown(true).join(", ").toStdString(), c.matched.join(", ").toStdString()) << "shown matched";
    const auto before = Statuses();
    const int refused = Me().prompter.Count(kRefused);
    // A booking voided since may be posted again: its tick asks, and the user says Yes.
    Me().prompter.answer = [](const QString& p) {
        return p.contains("was voided") && p.contains("Tick it to be posted") ? int(vb::vbYes) : 0;
    };
    ASSERT_NO_FATAL_FAILURE(Post());
    Me().prompter.answer = nullptr;
    EXPECT_EQ(Live(12.00), c.fees) << "fees, " << fees << " before\n" << Boxes().toStdString();
    EXPECT_EQ(Live(1.25), c.interests) << Boxes().toStdString();
    // No status is written over a transaction the statement's rows do not stand for.
    const auto after = Statuses();
    for (const auto& [key, status] : before) {
        const auto it = after.find(key);
        ASSERT_NE(it, after.end()) << key.first << "/" << key.second;
        EXPECT_EQ(it->second, status) << "status of " << key.first << "/" << key.second;
    }
    if (c.asked) {
        const QStringList boxes = Me().prompter.Named("Tick it to be posted");
        ASSERT_FALSE(boxes.isEmpty()) << Boxes().toStdString();
        EXPECT_TRUE(boxes.last().contains(c.asked)) << boxes.last().toStdString();
        EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    }
}

// 7.00 of the fee posted in the 2026 run (2026's transaction 1); in the 2027 run this window posts
// the interest as 2027's transaction 1, then the whole fee is ticked: it is refused, naming the
// part by its year, never as booked by another row of this window.
TEST_P(YearEndOn, APartOfLastYearIsNamedByItsYear) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Download({kInterest, kFee}));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026));
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow("Account maintenance fee", "7", "5"));
    ASSERT_NO_FATAL_FAILURE(Post(-7.00));
    ASSERT_EQ(Live(7.00), 1.0) << Boxes().toStdString();
    const qint32 part = Newest(2026);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2027));
    ASSERT_NO_FATAL_FAILURE(Post(1.25));
    ASSERT_EQ(Newest(2027), part) << "both years give the number\n" << Boxes().toStdString();
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_NO_FATAL_FAILURE(Post(-12.00));
    const QString said = Me().prompter.Count(kRefused) > refused
                             ? Me().prompter.Named(kRefused).last()
                             : hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_TRUE(said.contains("in the books for -7.00 already") ||
                said.contains("in the books for 7.00 already"))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QString("transaction %1 in the books of 2026").arg(part)))
        << said.toStdString();
    EXPECT_FALSE(said.contains("this window")) << said.toStdString();
    EXPECT_EQ(Live(12.00), 0.0) << Boxes().toStdString();
    EXPECT_EQ(Live(7.00), 1.0) << Boxes().toStdString();
}

// Two fees of 12.00 a day apart. The first was posted in the 2026 run as 2026's transaction 1 and
// voided since by the suite's user; in the 2027 run, while the statement is open here, another copy
// books and records the second as 2027's transaction 1. This window's Post of the first books it:
// the other year's record of its number is no claim on 2027's transaction of that number, which
// is the second fee's.
TEST_P(YearEndOn, AVoidedBookingOfLastYearClaimsNoBookingOfThisYear) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    const QByteArray second = BankTrn("FEE", "-12.00", "20270106", "YE-FEE-0106", "Account maintenance fee");
    ASSERT_NO_FATAL_FAILURE(Download({kFee, second}));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026));
    ASSERT_NO_FATAL_FAILURE(Post(-12.00, QDate(2027, 1, 5)));
    const qint32 n = Newest(2026);
    ASSERT_EQ(LiveOn(12.00, "2027-01-05"), 1.0) << Boxes().toStdString();
    Hand().Exec(
        QString("UPDATE Transactions SET Status = 0 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
            .arg(n));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2027));
    ASSERT_EQ(Shown(false).join(", ").toStdString(), "-12.00 01/05, -12.00 01/06");
    ASSERT_EQ(Newest(2027), 0);
    // The other copy's post of the second fee, and its record.
    HandBooks(2027, n, 1, "2027-01-06", 1, 12.00, 0);
    Hand().Exec(
        QString("INSERT INTO StatementBookings (Entity_No, Yr, Trans_No, Broker_Acct, Trn_Id, Trn_Date, "
                "Trn_Cents, Journal_No, Trans_Date, Cents, Shares) SELECT Entity_No, 2027, %1, Broker_Acct, "
                "'F:YE-FEE-0106', '2027-01-06', Trn_Cents, Journal_No, '2027-01-06', Cents, Shares FROM "
                "StatementBookings WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
            .arg(n));
    ASSERT_EQ(Hand().Scalar("SELECT COUNT(*) FROM StatementBookings WHERE Yr = 2027"), 1.0);
    // Its booking voided, the first fee's tick asks; the user posts it again.
    Me().prompter.answer = [](const QString& p) {
        return p.contains("was voided") && p.contains("Tick it to be posted") ? int(vb::vbYes) : 0;
    };
    ASSERT_NO_FATAL_FAILURE(Post(-12.00, QDate(2027, 1, 5)));
    Me().prompter.answer = nullptr;
    EXPECT_EQ(LiveOn(12.00, "2027-01-05"), 1.0) << Boxes().toStdString();
    EXPECT_EQ(LiveOn(12.00, "2027-01-06"), 1.0) << Boxes().toStdString();
}

// The December interest posted in the 2026 run; the program started on 2027 (with the fee
// posted there first, or the year's books empty), the statement downloaded again, its interest as
// booked or corrected. The interest's row shows as in the books: not ticked, the status bar naming
// its booking and year; a corrected amount offers only its difference, ticked. The Post's question
// never promises to book it, and the books keep the one booking (and the difference). Split
// Transaction on it names this user's own post as booked before the statement was loaded. A
// download without FITIDs (as a QIF or CSV of the statement gives it), each transaction known by
// its account, day, amount and texts, is told the same, booked from or opened again. The other way
// round too: the statement booked in the 2027 run (its December row in 2027's books), then opened
// in the 2026 run, with or without FITIDs: the later year's booking is what the books hold of it.
struct NewYearCase {
    const char* what;
    bool feeIn2027;  // the fee posted in the 2027 run before the statement comes back
    const char* now; // the interest the statement gives then
    bool bookedWithIds = true; // the download posted in 2026 gives each transaction its FITID
    bool againWithIds = true;  // and the one opened in 2027
    int bookedIn = 2026;       // the run the interest is posted in
    int againIn = 2027;        // the run the statement is opened again in
};
const NewYearCase kNewYearCases[] = {
    {"AsBookedThisYearEmpty", false, "1.25"},
    {"AsBookedBesideThisYearsFee", true, "1.25"},
    {"CorrectedUpThisYearEmpty", false, "1.45"},
    {"CorrectedDownBesideThisYearsFee", true, "1.05"},
    {"AgainWithoutIdsAsBookedThisYearEmpty", false, "1.25", true, false},
    {"AgainWithoutIdsAsBookedBesideThisYearsFee", true, "1.25", true, false},
    {"AgainWithoutIdsCorrectedUpThisYearEmpty", false, "1.45", true, false},
    {"AgainWithoutIdsCorrectedDownBesideThisYearsFee", true, "1.05", true, false},
    {"BookedWithoutIdsAsBookedThisYearEmpty", false, "1.25", false, true},
    {"BookedWithoutIdsCorrectedUpThisYearEmpty", false, "1.45", false, true},
    {"BookedIn2027AsBooked", false, "1.25", true, true, 2027, 2026},
    {"BookedIn2027CorrectedUp", false, "1.45", true, true, 2027, 2026},
    {"BookedIn2027AgainWithoutIdsAsBooked", false, "1.25", true, false, 2027, 2026},
    {"BookedIn2027AgainWithoutIdsCorrectedDown", false, "1.05", true, false, 2027, 2026},
    {"BookedIn2027WithoutIdsAgainWithIdsAsBooked", false, "1.25", false, true, 2027, 2026},
    {"BookedIn2027WithoutIdsAgainWithIdsCorrectedUp", false, "1.45", false, true, 2027, 2026},
};

class NewYear : public YearEndBooks,
                public ::testing::WithParamInterface<std::tuple<db::Engine, NewYearCase>> {};

TEST_P(NewYear, LastYearsBookingShowsInTheBooks) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    // The statement comes again corrected, its rows typed in an earlier run are in the books
    // already, and a split of a row booked before is refused.
    Me().prompter.Expect(kDiffersFromArchive);
    Me().prompter.Expect(kTypedNotUsed);
    Me().prompter.Expect("booked from a statement before this one was loaded), so it is not split.");
    const auto interest = [](const char* amount, bool withId) {
        return BankTrn("INT", amount, "20261228", withId ? "YE-INT-1228" : "", "Interest on cash balance");
    };
    const auto fee = [](bool withId) {
        return withId ? kFee : BankTrn("FEE", "-12.00", "20270105", "", "Account maintenance fee");
    };
    ASSERT_NO_FATAL_FAILURE(Download({interest("1.25", c.bookedWithIds), fee(c.bookedWithIds)}));
    // The December run of 2026, or January's of 2027.
    const auto runMonth = [](int year) { return year == 2026 ? 12 : 1; };
    ASSERT_NO_FATAL_FAILURE(OpenIn(c.bookedIn, runMonth(c.bookedIn)));
    ASSERT_NO_FATAL_FAILURE(Post(1.25));
    ASSERT_EQ(Live(1.25), 1.0) << Boxes().toStdString();
    const qint32 n = Newest(c.bookedIn);
    if (c.feeIn2027) {
        ASSERT_NO_FATAL_FAILURE(OpenIn(2027));
        ASSERT_NO_FATAL_FAILURE(Post(-12.00));
        ASSERT_EQ(Live(12.00), 1.0) << Boxes().toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(Download({interest(c.now, c.againWithIds), fee(c.againWithIds)}));
    ASSERT_NO_FATAL_FAILURE(OpenIn(c.againIn, runMonth(c.againIn)));

    const double diff = QString(c.now).toDouble() - 1.25;
    int held = 0, offered = 0;
    for (int r : ProgramUser::ReviewRows()) {
        if (TrnCellDate(ColDate, r) != QDate(2026, 12, 28)) continue;
        const double net = TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r);
        if (std::abs(net - 1.25) < 0.005) held = r;
        if (std::abs(diff) > 0.005 && std::abs(net - diff) < 0.005) offered = r;
    }
    ASSERT_GT(held, 0) << "no line of what is held\n" << Boxes().toStdString();
    EXPECT_TRUE(!IsPostChecked(held) || IsRowMatched(held)) << "the booked interest is ticked";
    const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    if (!IsRowMatched(held)) {
        EXPECT_TRUE(
            status.contains(QString("transaction %1 of 12/28/2026 in the books of %2").arg(n).arg(c.bookedIn)))
            << status.toStdString();
        EXPECT_TRUE(status.contains("booked from a statement before this one was loaded")) << status.toStdString();
    }
    if (std::abs(diff) > 0.005) {
        ASSERT_GT(offered, 0) << "the difference is not offered\n" << Boxes().toStdString();
        EXPECT_TRUE(IsPostChecked(offered));
    }

    const int boxes = int(Me().prompter.prompts.size());
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    for (const QString& box : Me().prompter.prompts.mid(boxes)) {
        EXPECT_FALSE(box.contains("Interest on cash balance 1.25: booked in")) << box.toStdString();
        EXPECT_FALSE(box.contains("another user")) << box.toStdString();
    }
    EXPECT_EQ(Live(1.25), 1.0) << Boxes().toStdString();
    if (std::abs(diff) > 0.005) {
        EXPECT_EQ(Live(QString(c.now).toDouble()), 0.0) << Boxes().toStdString();
        EXPECT_EQ(Live(std::abs(diff)), 1.0) << Boxes().toStdString();
        return;
    }
    EXPECT_EQ(Live(12.00), 1.0) << Boxes().toStdString();

    // Split Transaction on the booked interest: not split, and who booked it said truly.
    held = 0;
    for (int r : ProgramUser::ReviewRows())
        if (TrnCellDate(ColDate, r) == QDate(2026, 12, 28) && !IsRowMatched(r)) held = r;
    if (held == 0) return; // shown matched: nothing to split
    bool splitShown = false;
    hands::WhenShown("frmMVSplit", [&](QWidget* window) {
        splitShown = true;
        static_cast<QDialog*>(window)->reject();
    });
    const int before = int(Me().prompter.prompts.size());
    frmMVTrn* w = ProgramUser::Main();
    hands::ClickCell(w->grdMVTrn, held - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    hands::Show(w);
    EXPECT_FALSE(splitShown) << "a booked transaction offered to split";
    const QStringList said = Me().prompter.prompts.mid(before).filter("already in the books");
    ASSERT_EQ(said.size(), 1) << Boxes().toStdString();
    EXPECT_TRUE(said.front().contains(QString("in the books of %1").arg(c.bookedIn))) << said.front().toStdString();
    EXPECT_TRUE(said.front().contains("booked from a statement before this one was loaded"))
        << said.front().toStdString();
    EXPECT_FALSE(said.front().contains("another user")) << said.front().toStdString();
    EXPECT_EQ(said.front().contains("It is shown as matched"), IsRowMatched(held)) << said.front().toStdString();
}

// The December interest booked at 1.25 in one year's run and its correction's 0.20 in the other's,
// so that each year's books hold a part of it: the statement giving 1.45 opened again in either
// run, with or without FITIDs, shows it as in the books (not ticked, its bookings named with their
// years), it cannot be ticked, and the Post books none of it again.
struct SplitYearsCase {
    const char* what;
    int bookedIn, correctedIn, againIn;
    bool againWithIds;
};
const SplitYearsCase kSplitYearsCases[] = {
    {"In2026Then2027OpenedIn2026WithoutIds", 2026, 2027, 2026, false},
    {"In2026Then2027OpenedIn2026WithIds", 2026, 2027, 2026, true},
    {"In2026Then2027OpenedIn2027WithoutIds", 2026, 2027, 2027, false},
    {"In2027Then2026OpenedIn2027WithoutIds", 2027, 2026, 2027, false},
};

class SplitYears : public YearEndBooks,
                   public ::testing::WithParamInterface<std::tuple<db::Engine, SplitYearsCase>> {};

TEST_P(SplitYears, EachYearsPartShowsInTheBooks) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    // The statement comes again corrected; its rows typed in an earlier run are in the books.
    Me().prompter.Expect(kDiffersFromArchive);
    Me().prompter.Expect(kTypedNotUsed);
    const auto statement = [](const char* amount, bool withIds) {
        return QList<QByteArray>{
            BankTrn("INT", amount, "20261228", withIds ? "YE-INT-1228" : "", "Interest on cash balance"),
            BankTrn("FEE", "-12.00", "20261230", withIds ? "YE-FEE-1230" : "", "Account maintenance fee")};
    };
    const auto runMonth = [](int year) { return year == 2026 ? 12 : 1; };
    ASSERT_NO_FATAL_FAILURE(Download(statement("1.25", true)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(c.bookedIn, runMonth(c.bookedIn)));
    ASSERT_NO_FATAL_FAILURE(Post(1.25));
    ASSERT_EQ(Live(1.25), 1.0) << Boxes().toStdString();
    const qint32 first = Newest(c.bookedIn);
    ASSERT_NO_FATAL_FAILURE(Download(statement("1.45", true)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(c.correctedIn, runMonth(c.correctedIn)));
    ASSERT_NO_FATAL_FAILURE(Post(0.20));
    ASSERT_EQ(Live(0.20), 1.0) << Boxes().toStdString();
    const qint32 second = Newest(c.correctedIn);
    ASSERT_NO_FATAL_FAILURE(Download(statement("1.45", c.againWithIds)));
    ASSERT_NO_FATAL_FAILURE(OpenIn(c.againIn, runMonth(c.againIn)));

    int interest = 0;
    for (int r : ProgramUser::ReviewRows())
        if (TrnCellDate(ColDate, r) == QDate(2026, 12, 28)) interest = r;
    ASSERT_GT(interest, 0);
    ASSERT_NEAR(TrnCellNumber(ColDeposit, interest), 1.45, 0.005);
    EXPECT_FALSE(IsRowMatched(interest)) << "matched whole with a part of it";
    EXPECT_FALSE(IsPostChecked(interest)) << "the booked interest is ticked";
    const auto named = [this](qint32 n, int year) {
        return QString("transaction %1 of 12/28/2026").arg(n) +
               (year != Me().year ? QString(" in the books of %1").arg(year) : QString());
    };
    const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_TRUE(status.contains(named(first, c.bookedIn))) << status.toStdString();
    EXPECT_TRUE(status.contains(named(second, c.correctedIn))) << status.toStdString();

    // Ticked by hand, it is refused, each booking named with its year.
    ASSERT_NO_FATAL_FAILURE(Me().Tick(interest));
    EXPECT_FALSE(IsPostChecked(interest));
    const QString refused = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_TRUE(refused.contains("of 1.45 is in the books already")) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QString(" in the books of %1").arg(c.againIn == 2026 ? 2027 : 2026)))
        << refused.toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(Live(1.45), 0.0) << Boxes().toStdString();
    EXPECT_EQ(Live(1.25), 1.0) << Boxes().toStdString();
    EXPECT_EQ(Live(0.20), 1.0) << Boxes().toStdString();
    EXPECT_EQ(Live(12.00), 1.0) << Boxes().toStdString();
}

// The December interest booked at 1.25 in the 2026 run; the statement giving 1.45 open there, its
// difference offered and ticked, while the 2027 run books that 0.20 into 2027's books (its record
// made as that run's Post makes it). This window's Post refuses the line, naming each booking with
// its year: the two books give the same number.
TEST_P(YearEndOn, ADifferenceBookedInTheOtherYearsBooksIsNamedByItsYear) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    // The statement comes again at 1.45; the first Post books all it was given.
    Me().prompter.Expect(kDiffersFromArchive);
    Me().prompter.Expect(kAllPosted);
    const auto statement = [](const char* amount) {
        return QList<QByteArray>{BankTrn("INT", amount, "20261228", "YE-INT-1228", "Interest on cash balance")};
    };
    ASSERT_NO_FATAL_FAILURE(Download(statement("1.25")));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12));
    ASSERT_NO_FATAL_FAILURE(Post(1.25));
    const qint32 n = Newest(2026);
    ASSERT_GT(n, 0) << Boxes().toStdString();
    ASSERT_NO_FATAL_FAILURE(NextNumberIn(2027, n));
    ASSERT_NO_FATAL_FAILURE(Download(statement("1.45")));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12));
    int offered = 0;
    for (int r : ProgramUser::ReviewRows())
        if (!IsRowMatched(r) && std::abs(TrnCellNumber(ColDeposit, r) - 0.20) < 0.005) offered = r;
    ASSERT_GT(offered, 0) << Boxes().toStdString();
    ASSERT_TRUE(IsPostChecked(offered));
    // The other run's Post of the difference, and its record.
    HandBooks(2027, n, 1, "2026-12-28", 12, 0.20, -1);
    Hand().Exec(
        QString("INSERT INTO StatementBookings (Entity_No, Yr, Trans_No, Broker_Acct, Trn_Id, Trn_Date, "
                "Trn_Cents, Journal_No, Trans_Date, Cents, Shares, Stmt_Date) SELECT Entity_No, 2027, %1, "
                "Broker_Acct, Trn_Id, Trn_Date, 145, Journal_No, Trans_Date, 20, Shares, Stmt_Date FROM "
                "StatementBookings WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
            .arg(n));
    ASSERT_EQ(Hand().Scalar("SELECT COUNT(*) FROM StatementBookings WHERE Yr = 2027"), 1.0);
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(Live(0.20), 1.0) << Boxes().toStdString();
    EXPECT_EQ(Live(1.25), 1.0) << Boxes().toStdString();
    ASSERT_GT(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    const QString box = Me().prompter.Named(kRefused).last();
    EXPECT_TRUE(box.contains(QString("transaction %1 of 12/28/2026, ").arg(n)) ||
                box.contains(QString("transaction %1 of 12/28/2026)").arg(n)))
        << "2026's booking named without a year\n" << box.toStdString();
    EXPECT_TRUE(box.contains(QString("transaction %1 of 12/28/2026 in the books of 2027").arg(n))) << box.toStdString();
}

// A statement transaction downloaded across a year end both with FITIDs and without them (as a
// QIF or CSV of the statement gives it), its statements dated by their server: each load, in the
// run of 2026 (December) or of 2027 (January), finds what both years' books hold of it under
// either name. `asked`: the which-is-newer box comes up and is answered so (0: no box);
// `ticked`: the interest rows ticked then; the Post of what is ticked leaves `holds` booked of the
// interest in both years' books together.
struct NamesStep {
    const char* amount;
    const char* served; // yyyyMMdd
    bool withIds;
    int year;
    int asked;
    QList<double> ticked;
    double holds;
};
struct NamesCase {
    const char* what;
    std::vector<NamesStep> steps;
};
const NamesCase kNamesCases[] = {
    // Booked with FITIDs in the 2026 run; the next year's run opens a statement of the same date
    // without them, giving another amount: which is newer is asked. No: nothing is ticked or booked.
    {"SameDateOtherNameNextYearOlder",
     {{"2.42", "20270102", true, 2026, 0, {2.42}, 2.42}, {"2.82", "20270102", false, 2027, vb::vbNo, {}, 2.42}}},
    // Yes: its difference is offered and booked.
    {"SameDateOtherNameNextYearNewer",
     {{"2.42", "20270102", true, 2026, 0, {2.42}, 2.42},
      {"2.82", "20270102", false, 2027, vb::vbYes, {0.40}, 2.82}}},
    {"SameDateOtherNameNextYearOlderSwapped",
     {{"2.42", "20270102", false, 2026, 0, {2.42}, 2.42}, {"2.82", "20270102", true, 2027, vb::vbNo, {}, 2.42}}},
    // Under one name, the booking in the other year's books: asked too.
    {"SameDateOneNameNextYear",
     {{"2.42", "20270102", true, 2026, 0, {2.42}, 2.42}, {"2.82", "20270102", true, 2027, vb::vbNo, {}, 2.42}}},
    // A control: a newer statement under the other name is offered its difference, no box.
    {"NewerOtherNameNextYear",
     {{"2.42", "20270102", true, 2026, 0, {2.42}, 2.42}, {"2.82", "20270105", false, 2027, 0, {0.40}, 2.82}}},
    // Held in both years' books under both names: 2.42 booked with FITIDs in the 2027 run, the
    // 0.40 of a newer statement without them in the 2026 run; a statement newer still (3.22)
    // with FITIDs in the 2026 run offers the rest, 0.40, and books 3.22 in all.
    {"HeldInTwoYearsUnderTwoNames",
     {{"2.42", "20270102", true, 2027, 0, {2.42}, 2.42},
      {"2.82", "20270105", false, 2026, 0, {0.40}, 2.82},
      {"3.22", "20270108", true, 2026, 0, {0.40}, 3.22}}},
    {"HeldInTwoYearsUnderTwoNamesSwapped",
     {{"2.42", "20270102", false, 2027, 0, {2.42}, 2.42},
      {"2.82", "20270105", true, 2026, 0, {0.40}, 2.82},
      {"3.22", "20270108", false, 2026, 0, {0.40}, 3.22}}},
    // A control: one name, one year.
    {"HeldInOneYearUnderOneName",
     {{"2.42", "20270102", true, 2026, 0, {2.42}, 2.42},
      {"2.82", "20270105", true, 2026, 0, {0.40}, 2.82},
      {"3.22", "20270108", true, 2026, 0, {0.40}, 3.22}}},
};

class TwoNames : public YearEndBooks,
                 public ::testing::WithParamInterface<std::tuple<db::Engine, NamesCase>> {};

TEST_P(TwoNames, EachLoadFindsEveryNameInEveryYear) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    // Each step's statement comes again under its other name after the first was archived, and
    // each Post books all it was given.
    Me().prompter.Expect(kDiffersFromArchive);
    Me().prompter.Expect(kAllPosted);
    const char kWhichNewer[] = "Is this statement the newer one?";
    const QDate day(2026, 12, 28);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const NamesStep& s = c.steps[i];
        SCOPED_TRACE(QString("step %1: %2 of %3%4 in the run of %5")
                         .arg(i + 1)
                         .arg(s.amount, s.served, s.withIds ? "" : " without FITIDs")
                         .arg(s.year)
                         .toStdString());
        ASSERT_NO_FATAL_FAILURE(Download(
            {BankTrn("INT", s.amount, "20261228", s.withIds ? "YE-INT-1228" : "", "Interest on cash balance")}));
        for (const QString& path : {Me().Downloads(kName), dir_.filePath(QString("originals/") + kName)}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QString text = QString::fromLatin1(f.readAll());
            f.close();
            text.replace(QRegularExpression("<DTSERVER>\\d{8}"), QString("<DTSERVER>") + s.served);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.toLatin1());
        }
        const int month = s.year == 2026 ? 12 : 1;
        if (ProgramUser::Main() && (Me().year != s.year || Me().month != month)) {
            ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
            Me().Restart();
        }
        Me().year = s.year;
        Me().month = month;
        const int answer = s.asked;
        Me().prompter.answer = [answer](const QString& p) {
            if (p.contains("Load them instead")) return int(vb::vbNo);
            return p.contains("Is this statement the newer one?") ? answer : 0;
        };
        const int asks = Me().prompter.Count(kWhichNewer);
        ASSERT_NO_FATAL_FAILURE(Me().Load(kName));
        Me().prompter.answer = nullptr;
        EXPECT_EQ(Me().prompter.Count(kWhichNewer) - asks, s.asked ? 1 : 0) << Boxes().toStdString();
        QList<double> ticked;
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && TrnCellDate(ColDate, r) == day && IsPostChecked(r))
                ticked << std::round((TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r)) * 100) / 100;
        EXPECT_EQ(ticked, s.ticked) << hands::LabelShows(ProgramUser::Main()->sbrPanel1).toStdString() << "\n"
                                    << Boxes().toStdString();
        // What the program ticked, posted.
        bool any = false;
        for (int r : ProgramUser::ReviewRows())
            any = any || (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r));
        if (any) ASSERT_NO_FATAL_FAILURE(Me().Post());
        const double holds = Hand().Scalar(
            "SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN Amount ELSE -Amount END), 0) FROM Transactions WHERE "
            "Entity_No = 1 AND Journal_No = 1 AND Status > 0 AND Trans_Date >= '2026-12-28' AND Trans_Date < "
            "'2026-12-29'");
        EXPECT_NEAR(holds, s.holds, 0.001) << Boxes().toStdString();
    }
}

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::SQLite ? "SQLite" : "MariaDB";
}

INSTANTIATE_TEST_SUITE_P(Engines, YearEndOn, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const auto& info) { return EngineLabel(info.param); });
INSTANTIATE_TEST_SUITE_P(Engines, NewYear,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kNewYearCases)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });
INSTANTIATE_TEST_SUITE_P(Engines, TwoNames,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kNamesCases)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });
INSTANTIATE_TEST_SUITE_P(Engines, SplitYears,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kSplitYearsCases)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });
INSTANTIATE_TEST_SUITE_P(Engines, YearEnd,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             QString what = QString::fromLatin1(std::get<1>(info.param).what);
                             what.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return EngineLabel(std::get<0>(info.param)) + "_" + what.toStdString();
                         });

} // namespace

