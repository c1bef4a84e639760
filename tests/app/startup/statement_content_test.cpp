// A statement transaction is known by what it is as well as by the names its statement gives it:
// a booking of its journal on its day, of its direction and amount (and check number), in any
// year's books, that no name of the load accounts for keeps its row unticked at the load, the
// status naming the booking; a tick asks once, naming it, No the default, and only Yes books it.
// Driven through the windows on each engine: a FITID the bank re-issued, like transfers loaded
// with and without FITIDs, the same month as OFX, QIF and CSV, bookings the suite's user changed,
// re-dated or voided.
#include "two_users.h"

#include "engine/rows_owner.h"
#include "platform/ini/profile.h"

#include <QRegularExpression>

using namespace twousers;

namespace {

struct Trn {
    const char* type; // the OFX transaction type
    qint64 cents;     // deposits up
    QDate day;
    const char* fitId; // as the bank first gave it
    const char* name;
    int checkNo = 0;
};

enum class Format { Ofx, OfxNoIds, Qif, Csv };

const char* FormatName(Format f) {
    switch (f) {
    case Format::Ofx:
        return "Ofx";
    case Format::OfxNoIds:
        return "OfxWithoutIds";
    case Format::Qif:
        return "Qif";
    case Format::Csv:
        return "Csv";
    }
    return "";
}

QString Amount(qint64 cents) {
    return QString::number(double(cents) / 100, 'f', 2);
}


const char kAsks[] = "Tick it to be posted";

class ContentBooks : public TwoUsers {
protected:
    void StartOn(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        const QString statement = QString::fromLatin1(Read(dir_.filePath("originals/fx031526.ofx")));
        const qsizetype from = statement.indexOf("<INVBANKTRAN>");
        const qsizetype to = statement.indexOf("</INVTRANLIST>");
        ASSERT_GT(from, 0);
        ASSERT_GT(to, from);
        head_ = statement.left(from).toLatin1();
        tail_ = statement.mid(to).toLatin1();
        Hand().Exec("UPDATE Entity SET Year_List = '2025|2026|2027' WHERE Entity_No = 1");
        // The payees remembered for the rows of a QIF or CSV of the account's statements (they
        // name no security type), as for its OFX rows.
        const QString options = dir_.filePath("Demo Household.mvo");
        for (const auto& [key, payee] : std::vector<std::pair<QString, QString>>{
                 {"dp--transfer from savings", "Savings Transfer"},
                 {"dp--interest on cash balance", "Cash Interest"},
                 {"wd--account maintenance fee", "Brokerage Fee"},
                 {"wd--city power and light", "City Power"},
                 {"wd--green valley grocers", "Green Valley Grocers"},
                 {"wd--1002", "Green Valley Grocers"},
                 {"wd--1003", "City Power"}})
            ASSERT_TRUE(ini::WritePrivateProfileString("DEMO-1001", key, payee, options));
        // Every box is answered as the case says; one it does not expect fails it.
        Me().prompter.answer = [this](const QString& p) { return Answer(p); };
    }
    void TearDown() override {
        if (me_) me_->prompter.answer = nullptr;
        TwoUsers::TearDown();
    }

    // The statement of these transactions in the format, written as `base` with the format's
    // extension (and kept as the original, which a post's archive leaves the next load to put
    // back). `reissued`: the FITIDs the bank gave anew.
    QString Write(const QString& base, Format format, const std::vector<Trn>& trns,
                  const std::set<QString>& reissued = {}) {
        QByteArray text;
        QString name = base;
        switch (format) {
        case Format::Ofx:
        case Format::OfxNoIds: {
            name += ".ofx";
            text = head_;
            for (const Trn& t : trns) {
                QByteArray fitId;
                if (format == Format::Ofx)
                    fitId = QByteArray("\n<FITID>") + t.fitId + (reissued.count(t.fitId) ? "-R1" : "");
                text += QByteArray("<INVBANKTRAN>\n<STMTTRN>\n<TRNTYPE>") + t.type + "\n<DTPOSTED>" +
                        t.day.toString("yyyyMMdd").toLatin1() + "120000.000\n<TRNAMT>" + Amount(t.cents).toLatin1() +
                        fitId + (t.checkNo ? "\n<CHECKNUM>" + QByteArray::number(t.checkNo) : QByteArray()) +
                        "\n<NAME>" + t.name + "\n<MEMO>" + t.name + "\n</STMTTRN>\n<SUBACCTFUND>CASH\n</INVBANKTRAN>\n";
            }
            text += tail_;
            break;
        }
        case Format::Qif:
            name += ".qif";
            text = "!Type:Bank\n";
            for (const Trn& t : trns)
                text += "D" + t.day.toString("MM/dd/yyyy").toLatin1() + "\nT" + Amount(t.cents).toLatin1() + "\n" +
                        (t.checkNo ? "N" + QByteArray::number(t.checkNo) + "\n" : QByteArray()) + "P" + t.name +
                        "\nM" + t.name + "\n^\n";
            break;
        case Format::Csv:
            name += ".csv";
            for (const Trn& t : trns) {
                QStringList f(38);
                f[1] = "DEMO-1001";
                f[9] = t.checkNo ? "check" : t.cents < 0 ? "withdrawal" : "deposit";
                f[10] = t.day.toString("yyyyMMdd");
                f[12] = "0";
                f[13] = "0";
                f[15] = Amount(t.cents);
                f[36] = t.name;
                f[37] = t.name;
                text += f.mid(1).join(',').toLatin1() + "\r\n";
            }
            break;
        }
        for (const QString& path : {Me().Downloads(name), dir_.filePath("originals/" + name)}) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
            f.write(text);
        }
        return name;
    }
    // The program started in the year and month (after File > Close of a run), or File > Open in
    // the running one: the statement, as the firm of its format.
    void OpenIn(int year, int month, const QString& file) {
        if (ProgramUser::Main() && (Me().year != year || Me().month != month)) {
            ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
            Me().Restart();
        }
        Me().year = year;
        Me().month = month;
        Me().firm = file.endsWith(".qif") ? "QIF" : file.endsWith(".csv") ? "BAA" : "OFX";
        ASSERT_NO_FATAL_FAILURE(Me().Load(file));
        status_ = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
        if (qEnvironmentVariableIsSet("MARAVEL_TRACE_ROWS"))
            for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
                fprintf(stderr, "row %d: %s code=%s id=%s dep=%s chg=%s payee=%s acct=%s post=%d matched=%d tip=%s\n", r,
                        qPrintable(GetTrnCell(ColRawName, r)), qPrintable(GetTrnCell(ColRawCode, r)),
                        qPrintable(GetTrnCell(ColID, r)), qPrintable(GetTrnCell(ColDeposit, r)),
                        qPrintable(GetTrnCell(ColCharge, r)), qPrintable(GetTrnCell(ColPayee, r)),
                        qPrintable(GetTrnCell(ColAccount, r)), int(IsPostChecked(r)), int(IsRowMatched(r)),
                        qPrintable(PostRefusalReason(r, true)));
    }
    // The boxes the case expects: the first answer whose text the box holds; the Post's question
    // is answered Yes and its "nothing ticked" with OK.
    int Answer(const QString& prompt) {
        for (const auto& [text, answer] : answers_)
            if (prompt.contains(text)) return answer;
        if (prompt.split('\n').last().trimmed().startsWith("Post ")) return vb::vbYes;
        if (prompt.startsWith("No transactions checked to be posted.")) return vb::vbOK;
        ADD_FAILURE() << "a box the case does not expect: " << prompt.toStdString();
        return vb::vbNo;
    }
    // The shown review row not posted or matched of the amount and day (0: none).
    static int RowOf(qint64 cents, const QDate& day) {
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && TrnCellDate(ColDate, r) == day &&
                std::llround((TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r)) * 100) == cents)
                return r;
        return 0;
    }
    // Every shown row not in the books ticked as `post` says, then File > Post.
    void PostOnly(const std::function<bool(int)>& post) {
        for (int r : ProgramUser::ReviewRows()) {
            if (ReviewGrid().RowHiddenAt(r) || IsRowMatched(r)) continue;
            if (IsPostChecked(r) != post(r)) ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
        }
        ASSERT_NO_FATAL_FAILURE(Me().Post());
    }
    void PostAll() {
        ASSERT_NO_FATAL_FAILURE(PostOnly([](int) { return true; }));
    }
    // The journal's live bookings of the amount (either direction) on the day, in any year.
    int LiveOn(qint64 cents, const QDate& day) {
        return int(Hand().Scalar(
            "SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND Status > 0 AND "
            "ABS(ABS(Amount) - " +
            Amount(std::llabs(cents)) + ") < 0.005 AND " + (cents < 0 ? "Check_No >= 0" : "Check_No < 0") +
            " AND Trans_Date >= '" + day.toString("yyyy-MM-dd") + "' AND Trans_Date < '" +
            day.addDays(1).toString("yyyy-MM-dd") + "'"));
    }
    qint32 Newest(int year) {
        return qint32(Hand().Scalar(
            QString("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = %1").arg(year)));
    }
    // The number of the booking of the amount on the day (the newest, 0: none).
    qint32 BookingOf(qint64 cents, const QDate& day) {
        return qint32(Hand().Scalar("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                    "Journal_No = 1 AND ABS(ABS(Amount) - " +
                                    Amount(std::llabs(cents)) + ") < 0.005 AND Trans_Date >= '" +
                                    day.toString("yyyy-MM-dd") + "' AND Trans_Date < '" +
                                    day.addDays(1).toString("yyyy-MM-dd") + "'"));
    }
    // The Post? box of the row clicked; whatever box it asks is answered `answer`. What the
    // status bar says then.
    QString TickAnswering(int row, int answer) {
        answers_.push_back({kAsks, answer});
        const int before = Me().prompter.Count(kAsks);
        EXPECT_NO_FATAL_FAILURE(Me().Tick(row));
        answers_.pop_back();
        asked_ = Me().prompter.Count(kAsks) - before;
        return hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    }
    // The last box that asked of a tick, with its style.
    QString LastAsked(int* style = nullptr) const {
        for (qsizetype i = me_->prompter.prompts.size() - 1; i >= 0; --i)
            if (me_->prompter.prompts[i].contains(kAsks)) {
                if (style) *style = me_->prompter.styles[i];
                return me_->prompter.prompts[i];
            }
        return QString();
    }
    // No box or status said to tick a row and post it again.
    void ExpectNoAdviceToPostAgain() {
        for (const QString& p : me_->prompter.prompts)
            EXPECT_FALSE(p.contains("post it again")) << p.toStdString();
        EXPECT_FALSE(hands::LabelShows(ProgramUser::Main()->sbrPanel1).contains("post it again"));
    }
    // The number the last Post question since box `from` counted ("Post 3 Transactions for Mar?";
    // -1 none).
    int PostCountSince(int from) {
        const QStringList asked =
            me_->prompter.prompts.mid(from).filter(QRegularExpression("(^|\\n)Post \\d+ "));
        if (asked.isEmpty()) return -1;
        return asked.last().split('\n').last().section(' ', 1, 1).toInt();
    }
    int BoxCount() const { return int(me_->prompter.prompts.size()); }
    QString Boxes() const { return me_ ? me_->prompter.prompts.join("\n---\n") : QString(); }

    QByteArray head_, tail_;
    std::vector<std::pair<QString, int>> answers_{
        {"Load them instead", vb::vbNo}, {"Exit Maravel?", vb::vbNo}, {"undefined QIF Cat", vb::vbNo}};
    QString status_; // the status bar once the statement is shown
    int asked_ = 0;  // how often the last tick asked
};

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
// be booked again: the tick asks, and Yes books it once.
struct ChangeCase {
    const char* what;
    const char* set;   // the SET of the booking's row
    const char* told;  // what the tick's status says
    bool voided;
};
const ChangeCase kChanges[] = {
    {"ReAmounted", "Amount = 8", "void", false},
    {"ReDated", "Trans_Date = '2026-02-11'", "void", false},
    {"OtherAccount", "Account_No = 7", "in the books already", false},
    {"Voided", "Status = 0", "was voided", true},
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

    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 2, Write("feb0226", Format::Ofx, feb)));
    const int row = RowOf(-750, day);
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

// Two statements of December of one date, one with FITIDs giving the interest as 1.63, one
// without giving 2.03. The 1.63 is posted in the 2026 run; the 2.03 opened in the 2027 run asks
// which statement is newer, and Yes books the difference there. The 1.63 statement opened again
// in the 2026 run asks again (its date tells nothing): No books nothing, and the books keep 2.03.
TEST_P(ContentOn, AnOlderStatementOfOneDateAcrossTheYearsAsksBeforeItBooks) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    const QDate day(2026, 12, 28);
    const auto interest = [&](qint64 cents) {
        return std::vector<Trn>{{"INT", cents, day, "DEC-INT-1228", "Interest on cash balance"}};
    };
    const auto held = [&] {
        return std::llround(Hand().Scalar("SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                          "Journal_No = 1 AND Status > 0 AND Check_No < 0 AND Trans_Date >= "
                                          "'2026-12-28' AND Trans_Date < '2026-12-29'") *
                            100);
    };
    const QString first = Write("dec0126", Format::Ofx, interest(163));
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, first));
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(held(), 163) << Boxes().toStdString();

    const char kNewer[] = "Is this statement the newer one?";
    answers_.insert(answers_.begin(), {kNewer, vb::vbYes});
    const int newerBefore = Me().prompter.Count(kNewer);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2027, 1, Write("dec0226", Format::OfxNoIds, interest(203))));
    ASSERT_EQ(Me().prompter.Count(kNewer), newerBefore + 1) << Boxes().toStdString();
    ASSERT_NO_FATAL_FAILURE(PostAll());
    ASSERT_EQ(held(), 203) << Boxes().toStdString();

    answers_.front() = {kNewer, vb::vbNo};
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 12, first));
    EXPECT_EQ(Me().prompter.Count(kNewer), newerBefore + 2) << "the user was never asked which is newer\n"
                                                           << Boxes().toStdString();
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_EQ(held(), 203) << Boxes().toStdString();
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
