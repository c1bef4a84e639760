// A booking the record holds for one statement transaction is that one's: a later download of
// another transaction of the same amount within the matching's days (a weekly transfer
// downloaded "since the last", a second sale of the same shares for the same amount) is never
// paired with it, and posts. Like transactions of a statement without IDs are named by what the
// record says of them, whatever their order in a later file. A pair the matching makes can be
// undone by the user. One user, driven through the windows; the suite's user as a connection of
// its own.
#include "two_users.h"

#include "engine/rows/post_checks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"

using namespace twousers;

namespace {} // namespace

// Lists of texts print as their texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << "{" << list.join(", ").toStdString() << "}";
}
QT_END_NAMESPACE

namespace {

const char kTransfer[] = "Transfer from savings";
const char kRefused[] = "no longer checked:";

// A cash transaction as a broker writes it (no FITID when `fitId` is empty).
QByteArray CashTrn(const char* amount, const char* day, const QByteArray& fitId) {
    QByteArray t = QByteArray("<INVBANKTRAN>\n<STMTTRN>\n<TRNTYPE>CREDIT\n<DTPOSTED>") + day +
                   "120000.000\n<TRNAMT>" + amount + "\n";
    if (!fitId.isEmpty()) t += "<FITID>" + fitId + "\n";
    return t + "<NAME>" + kTransfer + "\n<MEMO>Deposit\n</STMTTRN>\n<SUBACCTFUND>CASH\n</INVBANKTRAN>\n";
}

// A sale of ACME: `units` shares for the total, commission 5.00.
QByteArray Sale(const char* day, const QByteArray& fitId, int units, const char* total) {
    const double price = (QByteArray(total).toDouble() + 5.0) / units;
    return QByteArray("<SELLSTOCK>\n<INVSELL>\n<INVTRAN>\n<FITID>") + fitId + "\n<DTTRADE>" + day +
           "120000.000\n<MEMO>Sold ACME Corp\n</INVTRAN>\n<SECID>\n<UNIQUEID>000000001\n<UNIQUEIDTYPE>CUSIP\n"
           "</SECID>\n<UNITS>-" +
           QByteArray::number(units) + "\n<UNITPRICE>" + QByteArray::number(price, 'f', 2) +
           "\n<COMMISSION>5.00\n<FEES>0\n<TOTAL>" + total +
           "\n<SUBACCTSEC>CASH\n<SUBACCTFUND>CASH\n</INVSELL>\n<SELLTYPE>SELL\n</SELLSTOCK>\n";
}

class RecordPairs : public TwoUsers {
protected:
    void StartOn(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        // A statement's rows are booked in the run of another year on purpose.
        Me().prompter.postIntoAnotherYear = vb::vbYes;
        // The notices of these statements' loads and Posts; the tests check the rows and books.
        for (const char* told : {"All transactions posted.", "This statement was downloaded again after it was archived",
                                 "were saved in:", "for this transaction was not used: it is in the books already"})
            Me().prompter.Expect(told);
        const QString statement = QString::fromLatin1(Read(dir_.filePath("originals/fx031526.ofx")));
        const qsizetype from = statement.indexOf("<INVBANKTRAN>");
        const qsizetype to = statement.indexOf("</INVTRANLIST>");
        ASSERT_GT(from, 0);
        ASSERT_GT(to, from);
        head_ = statement.left(from).toLatin1();
        tail_ = statement.mid(to).toLatin1();
    }
    // The statement downloaded with these transactions in its list (and kept as the original
    // that a post's archive leaves the test to put back).
    void Download(const QList<QByteArray>& trns, const QString& name = kName) {
        QByteArray ofx = head_;
        for (const QByteArray& t : trns)
            ofx += t;
        ofx += tail_;
        for (const QString& path : {Me().Downloads(name), dir_.filePath("originals/" + name)}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
            f.write(ofx);
        }
    }
    // File > Open of the download (No to kept rows when offered), made ready as the demo's user
    // does (a sale split over its lots).
    void Open() {
        Me().prompter.answer = [](const QString& p) {
            return p.contains("Load them instead") ? int(vb::vbNo) : 0;
        };
        ASSERT_NO_FATAL_FAILURE(Me().Load(kName));
        Me().prompter.answer = nullptr;
        ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    }
    // The shown rows, matched or not, as "amount date" texts in grid order.
    static QStringList Shown(bool matched) {
        QStringList rows;
        for (int r : ProgramUser::ReviewRows())
            if ((matched || !ReviewGrid().RowHiddenAt(r)) && IsRowMatched(r) == matched)
                rows << QString::number(TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r), 'f', 2) +
                            " " + TrnCellDate(ColDate, r).toString("MM/dd");
        return rows;
    }
    // Every shown, unmatched row (of the amount, when given) ticked (the status bar's word on
    // each kept), and File > Post.
    void PostAllShown(const char* only = nullptr) {
        told_.clear();
        for (int r : ProgramUser::ReviewRows()) {
            if (ReviewGrid().RowHiddenAt(r) || IsRowMatched(r)) continue;
            const bool post =
                !only || std::abs(TrnCellNumber(ColDeposit, r) - QByteArray(only).toDouble()) < 0.005;
            if (!post) {
                if (IsPostChecked(r)) ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
                continue;
            }
            // Ticked by the user (again, when the load ticked it): what the status bar says.
            if (IsPostChecked(r)) ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
            ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
            told_ << GetStatusText();
        }
        ASSERT_NO_FATAL_FAILURE(Me().Post());
    }
    // The live deposits of the journal: "amount date" texts, in order.
    QStringList Deposits() {
        QStringList out;
        db::Recordset rs(SQLConn());
        rs.Open("SELECT Amount, Trans_Date" +
                Of(" AND Status > 0 AND Check_No < 0 ORDER BY Trans_Date, Amount"));
        for (; !rs.Eof(); rs.MoveNext()) {
            const QVariant day = rs.Value(1);
            QDate d = day.toDate();
            if (!d.isValid()) d = QDate::fromString(day.toString().left(10), "yyyy-MM-dd");
            out << QString::number(std::abs(rs.Value(0).toDouble()), 'f', 2) + " " + d.toString("MM/dd");
        }
        return out;
    }
    QString Boxes() const { return me_ ? me_->prompter.prompts.join("\n") : QString(); }

    static constexpr const char* kName = "fx031526.ofx";
    QByteArray head_, tail_;
    QStringList told_;
};

// One case: the first download, whose shown rows are posted (those of one amount, when given);
// the next; what the next shows matched and unmatched; and the deposits the books gain from the
// two posts.
struct Redownload {
    const char* what;
    QList<QByteArray> first, next;
    QStringList matched, unmatched, booked;
    const char* firstOnly = nullptr;
};

const Redownload kRedownloads[] = {
    // A weekly transfer downloaded "since the last": the next one is no repeat of the last.
    {"weekly transfer since the last",
     {CashTrn("500.00", "20260406", "XFER-A")},
     {CashTrn("500.00", "20260410", "XFER-B")},
     {},
     {"500.00 04/10"},
     {"500.00 04/06", "500.00 04/10"}},
    // Two weeks since the last: neither is the last one's.
    {"two weekly transfers since the last",
     {CashTrn("500.00", "20260406", "XFER-A")},
     {CashTrn("500.00", "20260413", "XFER-C"), CashTrn("500.00", "20260410", "XFER-B")},
     {},
     {"500.00 04/10", "500.00 04/13"},
     {"500.00 04/06", "500.00 04/10", "500.00 04/13"}},
    // A second sale of 5 shares for 55.00 the next day.
    {"second sale of the same shares",
     {Sale("20260322", "DEMO-INV-1204", 5, "55.00")},
     {Sale("20260323", "DEMO-INV-1205", 5, "55.00")},
     {},
     {"55.00 03/23"},
     {"55.00 03/22", "55.00 03/23"}},
    // Without FITIDs, a new like transfer listed first (newest first): the posted one stays its
    // booking's, the new one is not told that booking is its own.
    {"like transfers without IDs newest first",
     {CashTrn("2500.00", "20260406", "")},
     {CashTrn("500.00", "20260406", ""), CashTrn("2500.00", "20260406", "")},
     {"2500.00 04/06"},
     {"500.00 04/06"},
     {"500.00 04/06", "2500.00 04/06"}},
    // Two like ones posted, the next download lists them the other way round with a third.
    {"two like ones posted, listed the other way round",
     {CashTrn("500.00", "20260406", ""), CashTrn("2500.00", "20260406", "")},
     {CashTrn("300.00", "20260406", ""), CashTrn("2500.00", "20260406", ""),
      CashTrn("500.00", "20260406", "")},
     {"2500.00 04/06", "500.00 04/06"},
     {"300.00 04/06"},
     {"300.00 04/06", "500.00 04/06", "2500.00 04/06"}},
    // Of two like ones the second was posted; the next file lists them the other way round.
    {"the second of two like ones posted, listed first",
     {CashTrn("500.00", "20260406", ""), CashTrn("2500.00", "20260406", "")},
     {CashTrn("2500.00", "20260406", ""), CashTrn("500.00", "20260406", "")},
     {"2500.00 04/06"},
     {"500.00 04/06"},
     {"500.00 04/06", "2500.00 04/06"},
     "2500.00"},
    // Two like ones of one amount posted; the broker corrects one of them: the corrected one is
    // a booked one (the statement holds no more like ones than were booked), offered only its
    // difference, never booked whole beside it.
    {"two like ones posted, one corrected",
     {CashTrn("500.00", "20260406", ""), CashTrn("500.00", "20260406", "")},
     {CashTrn("500.00", "20260406", ""), CashTrn("500.40", "20260406", "")},
     {"500.00 04/06", "500.00 04/06"},
     {"0.40 04/06"},
     {"0.40 04/06", "500.00 04/06", "500.00 04/06"}},
};

class RecordPairsOf : public RecordPairs,
                      public ::testing::WithParamInterface<std::tuple<db::Engine, Redownload>> {};
class RecordPairsOn : public RecordPairs, public ::testing::WithParamInterface<db::Engine> {};

TEST_P(RecordPairsOf, TheRightRowShowsMatchedAndTheOtherPosts) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Download(c.first));
    ASSERT_NO_FATAL_FAILURE(Open());
    const QStringList before = Deposits();
    const auto gained = [&] {
        QStringList now = Deposits();
        for (const QString& d : before)
            now.removeOne(d);
        return now;
    };
    ASSERT_TRUE(Shown(true).isEmpty()) << Shown(true).join(", ").toStdString();
    ASSERT_NO_FATAL_FAILURE(PostAllShown(c.firstOnly));
    ASSERT_EQ(gained().size(), c.firstOnly ? 1 : c.first.size()) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(Download(c.next));
    ASSERT_NO_FATAL_FAILURE(Open());
    QStringList matched = Shown(true), unmatched = Shown(false);
    matched.sort();
    unmatched.sort();
    QStringList wantMatched = c.matched, wantUnmatched = c.unmatched;
    wantMatched.sort();
    wantUnmatched.sort();
    EXPECT_EQ(matched, wantMatched) << "shown matched";
    EXPECT_EQ(unmatched, wantUnmatched) << "shown to post";
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_NO_FATAL_FAILURE(PostAllShown());
    for (const QString& said : told_)
        EXPECT_FALSE(said.contains("cannot be posted") || said.contains("recorded as booked"))
            << said.toStdString();
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    EXPECT_EQ(gained(), c.booked) << Boxes().toStdString();
    EXPECT_TRUE(Shown(false).isEmpty()) << "left unposted: " << Shown(false).join(", ").toStdString();
}

// A row the matching pairs with a booking nobody recorded (the suite's user booked a transfer of
// the amount by hand two days before) can be unpaired: a click on its Match? box clears it, its
// Post? box takes a tick, and the Post books it.
TEST_P(RecordPairsOn, APairCanBeUndoneByAClickOnMatch) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    HandBooksDeposit("2026-04-08", 500.00);
    const double by = LiveWithAmount(500.00);
    ASSERT_NO_FATAL_FAILURE(Download({CashTrn("500.00", "20260410", "XFER-B")}));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(Shown(true), QStringList{"500.00 04/10"}) << "paired with the hand's booking";
    int row = 0;
    for (int r : ProgramUser::ReviewRows())
        if (IsRowMatched(r)) row = r;
    ASSERT_GT(row, 0);
    frmMVTrn* w = ProgramUser::Main();
    // Its Post? cell takes no tick, and says why.
    hands::ClickCell(w->grdMVTrn, row - 1, ColPost - 1);
    hands::Settle();
    EXPECT_FALSE(IsPostChecked(row));
    EXPECT_TRUE(GetStatusText().contains("clear its Match? box")) << GetStatusText().toStdString();
    hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickCellCheckBox(w->grdMVTrn, row - 1, ColMatch - 1)) << "Match? is a box to click";
    hands::Settle();
    EXPECT_FALSE(IsRowMatched(row)) << "unpaired";
    // It took the payee and account of the booking it was paired with (none): the user gives
    // it its own.
    ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, row, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboAccount, row, ColAccount, "Groceries"));
    EXPECT_FALSE(IsRowMatched(row)) << "paired again";
    EXPECT_TRUE(IsPostChecked(row)) << "ticked once it has what a post needs: "
                                    << GetStatusText().toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LiveWithAmount(500.00), by + 1) << Boxes().toStdString();
}

// A click on the Post? cell of a matched row says whether clearing its Match? box can post
// anything: a transfer this program booked from the statement, the statement loaded again, is in
// the books already (its booking named), and clearing Match? would not post it again; one paired
// with a booking the suite's user typed (nobody recorded it for the statement) can be posted as a
// transaction of its own.
TEST_P(RecordPairsOn, AMatchedRowsPostCellSaysWhetherClearingMatchCanPostIt) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    HandBooksDeposit("2026-04-08", 500.00);
    const QList<QByteArray> statement{CashTrn("300.00", "20260406", "XFER-A"),
                                      CashTrn("500.00", "20260410", "XFER-B")};
    ASSERT_NO_FATAL_FAILURE(Download(statement));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(Shown(false), QStringList{"300.00 04/06"});
    ASSERT_NO_FATAL_FAILURE(PostAllShown());
    ASSERT_EQ(LiveWithAmount(300.00), 1) << Boxes().toStdString();
    const int booked = int(Hand().Scalar("SELECT MAX(Trans_No)" +
                                         Of(" AND Status > 0 AND ABS(ABS(Amount) - 300.00) < 0.005")));

    ASSERT_NO_FATAL_FAILURE(Download(statement));
    ASSERT_NO_FATAL_FAILURE(Open());
    QStringList matched = Shown(true);
    matched.sort();
    ASSERT_EQ(matched, (QStringList{"300.00 04/06", "500.00 04/10"})) << Boxes().toStdString();
    const struct {
        double amount;
        QString said;
    } cases[] = {
        {300.00, "Matched transaction is in the books already as transaction " + QString::number(booked) +
                     "; clearing its Match? box would not post it again."},
        {500.00, "Matched transaction will not be posted again; clear its Match? box to post it as a "
                 "transaction of its own."},
    };
    frmMVTrn* w = ProgramUser::Main();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const int row = ReviewRowOfAmount(c.amount);
        ASSERT_GT(row, 0);
        hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
        ClearStatusText();
        hands::ClickCell(w->grdMVTrn, row - 1, ColPost - 1);
        hands::Settle();
        EXPECT_EQ(GetStatusText().toStdString(), c.said.toStdString());
        EXPECT_FALSE(IsPostChecked(row));
        EXPECT_TRUE(IsRowMatched(row));
    }
    EXPECT_EQ(LiveWithAmount(300.00), 1);
}

// Without FITIDs, a transfer split 2,600 / -100 with only the 2,600 posted; the next download
// lists a new like 500.00 transfer first (newest first). The 500.00 is a transaction of its own:
// it shows whole, unmatched, and posts alone; it is never offered the difference between its
// amount and what the like one's part holds.
TEST_P(RecordPairsOn, ANewLikeOneIsNotOfferedTheDifferenceOfAnothersPart) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Download({CashTrn("2500.00", "20260406", "")}));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow(kTransfer, "2600.00", "-100.00"));
    const QStringList before = Deposits();
    ASSERT_NO_FATAL_FAILURE(PostAllShown("2600.00"));
    ASSERT_EQ(Deposits().size(), before.size() + 1) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(
        Download({CashTrn("500.00", "20260406", ""), CashTrn("2500.00", "20260406", "")}));
    ASSERT_NO_FATAL_FAILURE(Open());
    QStringList unmatched = Shown(false);
    unmatched.sort();
    EXPECT_EQ(unmatched, QStringList({"2500.00 04/06", "500.00 04/06"}))
        << "shown to post: " << unmatched.join(", ").toStdString();
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_NO_FATAL_FAILURE(PostAllShown("500.00"));
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    QStringList gained = Deposits();
    for (const QString& d : before)
        gained.removeOne(d);
    EXPECT_EQ(gained, QStringList({"500.00 04/06", "2600.00 04/06"}))
        << gained.join(", ").toStdString() << "\n"
        << Boxes().toStdString();
}

// A transfer booked from a download without FITIDs whose texts are not the OFX's (as a QIF or CSV
// may give them) and, the user asked of that booking and saying Yes, again from one with them; the
// next download gives it beside a new 500.00 like transfer of its day, and the 500.00 is left for
// later (a memo typed, another statement opened). Its kept rows lack only the
// transfer the record holds under both names: the 500.00 posts from them with no box.
TEST_P(RecordPairsOn, AKeptLikeOnePostsBesideOneBookedUnderTwoNames) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(
        Download({CashTrn("2500.00", "20260406", "").replace("<MEMO>Deposit\n", "<MEMO>Deposit received\n")}));
    ASSERT_NO_FATAL_FAILURE(Open());
    const QStringList before = Deposits();
    const auto gained = [&] {
        QStringList now = Deposits();
        for (const QString& d : before)
            now.removeOne(d);
        return now;
    };
    ASSERT_NO_FATAL_FAILURE(PostAllShown());
    ASSERT_NO_FATAL_FAILURE(Download({CashTrn("2500.00", "20260406", "XFER-1")}));
    ASSERT_NO_FATAL_FAILURE(Open());
    // In the books already by what it is: its tick asks, naming the booking; the user says it is
    // another transfer, and it posts.
    const int asked = Me().prompter.Count("Tick it to be posted");
    Me().prompter.answer = [](const QString& p) { return p.contains("Tick it to be posted") ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(PostAllShown());
    Me().prompter.answer = nullptr;
    ASSERT_EQ(Me().prompter.Count("Tick it to be posted"), asked + 1) << Boxes().toStdString();
    ASSERT_EQ(gained(), QStringList({"2500.00 04/06", "2500.00 04/06"})) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(
        Download({CashTrn("500.00", "20260406", "5"), CashTrn("2500.00", "20260406", "XFER-1")}));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(Shown(false), QStringList{"500.00 04/06"}) << Boxes().toStdString();
    int row = 0;
    for (int r : ProgramUser::ReviewRows())
        if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r)) row = r;
    ASSERT_GT(row, 0);
    hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, row - 1, ColMemo - 1, "Left for later");
    hands::Settle();
    // Another statement opened keeps the rows; this one opened again, they are loaded back.
    ASSERT_NO_FATAL_FAILURE(Download({CashTrn("100.00", "20260420", "OTHER-1")}, "fx042026.ofx"));
    Me().prompter.answer = [](const QString& p) { return p.contains("Write over") ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx042026.ofx"));
    Me().prompter.answer = [](const QString& p) {
        return p.contains("Load them instead") ? int(vb::vbYes) : 0;
    };
    ASSERT_NO_FATAL_FAILURE(Me().Load(kName));
    Me().prompter.answer = nullptr;
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_TRUE(GetTrnFileName().endsWith(".unp", Qt::CaseInsensitive)) << Boxes().toStdString();
    ASSERT_EQ(Shown(false), QStringList{"500.00 04/06"}) << Boxes().toStdString();
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_NO_FATAL_FAILURE(PostAllShown("500.00"));
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    EXPECT_EQ(gained(), QStringList({"500.00 04/06", "2500.00 04/06", "2500.00 04/06"}))
        << gained().join(", ").toStdString() << "\n"
        << Boxes().toStdString();
}

// The posting's check honours the record as the matching does: while the next week's download
// is open here, another copy posts the last week's transfer from its own download; this copy's
// Post books the next week's, never taking the other's booking for it.
TEST_P(RecordPairsOn, AnotherCopyPostsTheLastWeekWhileTheNextIsOpenHere) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Download({CashTrn("500.00", "20260406", "XFER-A")}, "fx040726.ofx"));
    ASSERT_NO_FATAL_FAILURE(Download({CashTrn("500.00", "20260410", "XFER-B")}));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(Shown(false), QStringList{"500.00 04/10"});
    const QStringList before = Deposits();
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx040726.ofx"));
    ASSERT_NO_FATAL_FAILURE(PostAllShown());
    QStringList gained = Deposits();
    for (const QString& d : before)
        gained.removeOne(d);
    EXPECT_EQ(gained, (QStringList{"500.00 04/06", "500.00 04/10"})) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kAlreadyBooked), 0) << Boxes().toStdString();
}

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::SQLite ? "SQLite" : "MariaDB";
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordPairsOn, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const ::testing::TestParamInfo<db::Engine>& info) {
                             return EngineLabel(info.param);
                         });
INSTANTIATE_TEST_SUITE_P(Engines, RecordPairsOf,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kRedownloads)),
                         [](const auto& info) {
                             QString what = QString::fromLatin1(std::get<1>(info.param).what);
                             what.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return EngineLabel(std::get<0>(info.param)) + "_" + what.toStdString();
                         });

} // namespace
