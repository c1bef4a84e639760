// What the record holds of a statement transaction when the statement comes back otherwise: a
// part booked under one ID is asked about when the transaction comes back under another ID (a
// bank giving new IDs) or without IDs (a QIF or CSV of the same statement), never booked beside
// in silence; and an amount the broker corrected offers only its difference, as a line of its
// own, ready to post. Driven through the windows on each database engine; the other copy of the
// program in a process of its own where it posts meanwhile.
#include "engine/rows/stmt_context.h"
#include "two_users.h"

#include <numeric>

#include <QRegularExpression>

using namespace twousers;

namespace {

const char kRefused[] = "no longer checked:";
// The question a tick asks of a row the books may hold already.
const char kTickAsks[] = "Tick it to be posted";
const char kInterest[] = "Interest on cash balance";
const char kWhichNewer[] = "Is this statement the newer one?";

class BookedParts : public TwoUsers {
protected:
    // The demo's statement written under another name, its texts replaced, and without its
    // FITIDs when asked.
    void WriteStatement(const QString& from, const QString& name, const QList<QPair<QString, QString>>& edits,
                        bool withoutIds = false, bool noOwnDate = false) {
        QString text = QString::fromLatin1(Read(dir_.filePath("originals/" + from)));
        ASSERT_FALSE(text.isEmpty());
        for (const auto& [was, now] : edits) {
            ASSERT_TRUE(text.contains(was)) << was.toStdString();
            text.replace(was, now);
        }
        if (withoutIds) text.remove(QRegularExpression("<FITID>[^\\n]*\\n"));
        // A statement that gives no date of its own: no server date, no end date.
        if (noOwnDate) text.remove(QRegularExpression("<(DTSERVER|DTEND)>[^\\n]*\\n"));
        QFile f(Me().Downloads(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toLatin1());
    }
    // What the journal's live transactions of the day add up to (deposits add).
    double DayNet(const QString& day) {
        const QDate d = QDate::fromString(day, Qt::ISODate);
        return Hand().Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN Amount ELSE -Amount END), 0)" +
                             Of(" AND Status > 0 AND Trans_Date >= '" + d.toString("yyyy-MM-dd") +
                                "' AND Trans_Date < '" + d.addDays(1).toString("yyyy-MM-dd") + "'"));
    }
    // March of the journal's account in Balances, and of every account together (double entry
    // keeps that one where it was).
    double JournalMarch() {
        return Hand().Scalar("SELECT COALESCE(SUM(Balance3), 0) FROM Balances WHERE Entity_No = 1 AND Yr = "
                             "2026 AND Account_No = 1");
    }
    double AllMarch() {
        return Hand().Scalar(
            "SELECT COALESCE(SUM(Balance3), 0) FROM Balances WHERE Entity_No = 1 AND Yr = 2026");
    }
    // Only the shown, unmatched row of the net amount ticked, and File > Post; false when no
    // such row is shown.
    bool PostOnly(double amount) {
        const int target = ProgramUser::RowOfAmount(amount);
        if (target <= 0) return false;
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r) != (r == target))
                Me().Tick(r);
        if (!IsPostChecked(target)) Me().Tick(target);
        Me().Post();
        return true;
    }
    // File > Open of the statement (the program started on it first), answering the offer of the
    // kept rows.
    // `newer`: the answer to whether the statement is the newer of two of one date (0: Yes).
    // `kEnter`: the box's default button.
    static constexpr int kEnter = -1;
    void Open(const QString& file, bool keptRows = false, int newer = 0) {
        Me().prompter.answer = [this, keptRows, newer](const QString& p) {
            if (p.contains("Load them instead")) return int(keptRows ? vb::vbYes : vb::vbNo);
            if (p.contains("Write over")) return int(vb::vbYes);
            if (p.contains(kWhichNewer) && newer == kEnter) {
                // Enter presses the default button: the second of Yes and No where the box says so.
                const int style = Me().prompter.styles.last();
                EXPECT_EQ(style & 7, int(vb::vbYesNo));
                return int((style & 0xF00) == vb::vbDefaultButton2 ? vb::vbNo : vb::vbYes);
            }
            if (p.contains(kWhichNewer)) return newer;
            return 0;
        };
        ASSERT_NO_FATAL_FAILURE(Me().Load(file));
        loadStatus_ = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
        Me().prompter.answer = nullptr;
        ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    }
    QString loadStatus_; // the status bar once the last statement opened is shown
    QString Boxes() const { return me_ ? me_->prompter.prompts.join("\n") : QString(); }
    // The questions a tick asks of a row the books may hold are answered Yes (the user's word that
    // the bookings it names are another transaction's).
    void AnswerTickQuestionsYes() {
        const auto previous = Me().prompter.answer;
        Me().prompter.answer = [previous](const QString& p) {
            if (p.contains(kTickAsks)) return int(vb::vbYes);
            return previous ? previous(p) : 0;
        };
    }
    // The shown row of the net amount comes up unticked, the status bar saying each text.
    void ExpectHeldAtLoad(double net, const QStringList& texts) {
        const int row = ProgramUser::RowOfAmount(net);
        ASSERT_GT(row, 0) << net;
        EXPECT_FALSE(IsPostChecked(row)) << net;
        for (const QString& text : texts)
            EXPECT_TRUE(loadStatus_.contains(text)) << "status: " << loadStatus_.toStdString();
    }
    QString LastRefusal() const {
        const QStringList boxes = me_ ? me_->prompter.Named(kRefused) : QStringList();
        return boxes.isEmpty() ? QString() : boxes.last();
    }
    // The shown rows the matching paired, by their net amounts.
    static QList<double> MatchedShown(const QString& name) {
        QList<double> nets;
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && IsRowMatched(r) && GetTrnCell(ColRawName, r).startsWith(name))
                nets << std::round((TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r)) * 100) / 100;
        return nets;
    }
    // The shown rows not matched of the statement name, by their net amounts.
    static QList<double> OpenShown(const QString& name) {
        QList<double> nets;
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) &&
                GetTrnCell(ColRawName, r).startsWith(name))
                nets << std::round((TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r)) * 100) / 100;
        return nets;
    }
};

// ---- A part booked under one ID, the transaction back under another or without IDs.

struct PartCase {
    const char* what;
    const char* statement;
    const char* name;
    const char* day;
    double whole;                          // its net, deposits up
    const char *first, *second;            // the split as typed
    std::vector<double> posted;            // the nets of the lines posted
    QList<QPair<QString, QString>> idEdit; // its FITID given anew (none: the statement without FITIDs)
    bool keptRows = false;                 // that statement's rows kept at once, and loaded back
};

const PartCase kPartCases[] = {
    {"FeeNewId",
     "fx031526.ofx",
     "Account maintenance fee",
     "2026-03-14",
     -12.00,
     "7",
     "5",
     {-7.00},
     {{"<FITID>DEMO-INV-0004", "<FITID>DEMO-INV-0004-R"}}},
    {"FeeWithoutIds", "fx031526.ofx", "Account maintenance fee", "2026-03-14", -12.00, "7", "5", {-7.00}, {}},
    {"PowerNewId",
     "fx031626.ofx",
     "City Power and Light",
     "2026-03-16",
     -64.20,
     "40",
     "24.20",
     {-40.00},
     {{"<FITID>DEMO-BANK-0001", "<FITID>DEMO-BANK-0001-R"}}},
    {"PowerWithoutIds",
     "fx031626.ofx",
     "City Power and Light",
     "2026-03-16",
     -64.20,
     "40",
     "24.20",
     {-40.00},
     {}},
    {"GrocerOnePartWithoutIds",
     "fx031626.ofx",
     "Green Valley Grocers",
     "2026-03-16",
     -125.00,
     "100",
     "25",
     {-100.00},
     {}},
    {"GrocerBothPartsNewId",
     "fx031626.ofx",
     "Green Valley Grocers",
     "2026-03-16",
     -125.00,
     "100",
     "25",
     {-100.00, -25.00},
     {{"<FITID>DEMO-BANK-0002", "<FITID>DEMO-BANK-0002-R"}}},
    // Lines of both signs, one beyond the whole.
    {"FeeBothSignsWithoutIds",
     "fx031526.ofx",
     "Account maintenance fee",
     "2026-03-14",
     -12.00,
     "15",
     "-3",
     {-15.00, 3.00},
     {}},
    // The kept rows lack none of their statement's transactions alike to it: a booking under a
    // name they do not hold is no other transaction's of that statement.
    {"FeeNewIdFromKeptRows",
     "fx031526.ofx",
     "Account maintenance fee",
     "2026-03-14",
     -12.00,
     "7",
     "5",
     {-7.00},
     {{"<FITID>DEMO-INV-0004", "<FITID>DEMO-INV-0004-R"}},
     true},
    {"PowerWholeWithoutIdsFromKeptRows",
     "fx031626.ofx",
     "City Power and Light",
     "2026-03-16",
     -64.20,
     "40",
     "24.20",
     {-40.00, -24.20},
     {},
     true},
};

class PartUnderAnotherId : public BookedParts,
                           public ::testing::WithParamInterface<std::tuple<db::Engine, int>> {};

// The statement transaction split, one line or both posted; the statement opened again under a
// new FITID for it, or without FITIDs and with texts not the OFX's (as a QIF or CSV may give them:
// of the same texts the record names it by them). The load tells it in the books already, or each
// line posted a possible part of it, and leaves it unticked; its tick asks, naming them, and is
// answered No: the Post books nothing, and Transactions and Balances hold only what was posted
// before.
TEST_P(PartUnderAnotherId, APartBookedUnderAnotherIdIsAskedAbout) {
    const PartCase& c = kPartCases[std::get<1>(GetParam())];
    ASSERT_NO_FATAL_FAILURE(Start(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    const double before = DayNet(c.day);
    ASSERT_NO_FATAL_FAILURE(Open(c.statement));
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow(c.name, c.first, c.second));
    double booked = 0;
    for (double part : c.posted) {
        ASSERT_TRUE(PostOnly(part)) << Boxes().toStdString();
        booked += part;
    }
    ASSERT_NEAR(DayNet(c.day) - before, booked, 0.001) << Boxes().toStdString();

    const QString named = QString("<NAME>") + c.name +
                          (Read(dir_.filePath(QString("originals/") + c.statement)).contains("\r\n") ? "\r\n" : "\n") +
                          "<MEMO>";
    ASSERT_NO_FATAL_FAILURE(WriteStatement(
        c.statement, "fxagain.ofx",
        c.idEdit.isEmpty() ? QList<QPair<QString, QString>>{{named, named + "Paid: "}} : c.idEdit,
        c.idEdit.isEmpty()));
    ASSERT_NO_FATAL_FAILURE(Open("fxagain.ofx"));
    if (c.keptRows) {
        // A memo typed, another statement opened keeps these rows; they are loaded back.
        ASSERT_NO_FATAL_FAILURE(Me().TypeMemo(c.name, "Left for later"));
        const int saved = Me().prompter.Count("were saved in:");
        ASSERT_NO_FATAL_FAILURE(Open(c.statement));
        EXPECT_GT(Me().prompter.Count("were saved in:"), saved) << "the rows kept, and where";
        Me().prompter.Expect("were saved in:"); // and again at each switch after
        ASSERT_NO_FATAL_FAILURE(Open("fxagain.ofx", true));
        ASSERT_TRUE(GetTrnFileName().endsWith(".unp", Qt::CaseInsensitive)) << Boxes().toStdString();
    }
    const double journal = JournalMarch(), all = AllMarch();
    const int refused = Me().prompter.Count(kRefused), asked = Me().prompter.Count(kTickAsks);
    const int noneTicked = Me().prompter.Count("No transactions checked to be posted.");
    const double posted = std::accumulate(c.posted.begin(), c.posted.end(), 0.0);
    const bool wholeHeld = std::abs(posted - c.whole) < 0.005;
    const int row = ProgramUser::RowOfAmount(c.whole);
    ASSERT_GT(row, 0) << Boxes().toStdString();
    EXPECT_FALSE(IsPostChecked(row));
    if (!wholeHeld)
        EXPECT_TRUE(loadStatus_.contains(c.posted.size() == 1 ? "may be a part" : "may be parts"))
            << "status: " << loadStatus_.toStdString();
    ASSERT_TRUE(PostOnly(c.whole)) << "the transaction is not shown unmatched whole\n"
                                   << Boxes().toStdString();
    EXPECT_NEAR(DayNet(c.day) - before, booked, 0.001) << "booked beside its parts with no word\n"
                                                       << Boxes().toStdString();
    EXPECT_NEAR(JournalMarch(), journal, 0.001);
    EXPECT_NEAR(AllMarch(), all, 0.001);
    // The tick answered No, the Post finds nothing ticked.
    ASSERT_GT(Me().prompter.Count(kTickAsks), asked) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count("No transactions checked to be posted."), noneTicked + 1);
    const QString box = Me().prompter.Named(kTickAsks).last();
    EXPECT_EQ(Me().prompter.styles[Me().prompter.prompts.lastIndexOf(box)] & 0x300, vb::vbDefaultButton2);
    if (!wholeHeld) {
        EXPECT_TRUE(box.contains(c.posted.size() == 1 ? "may be a part" : "may be parts")) << box.toStdString();
        EXPECT_TRUE(box.contains("that this statement does not give")) << box.toStdString();
    }
    for (double part : c.posted)
        EXPECT_TRUE(box.contains(" for " + QString::number(std::abs(part), 'f', 2))) << box.toStdString();
    EXPECT_FALSE(box.contains("another user or program")) << box.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, PartUnderAnotherId,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Range(0, int(std::size(kPartCases)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    kPartCases[std::get<1>(info.param)].what;
                         });

// ---- An amount the broker corrected.

// The statement of the 15th with its interest of 3.17 given as the amount.
QList<QPair<QString, QString>> InterestOf(const char* amount) {
    return {{"<TRNAMT>3.17", QString("<TRNAMT>") + amount}};
}

// One step of a case: the statement of that interest opened (Yes or No to the kept rows); the
// line the window offers ready to post (its net, 0: none), split when asked and one line posted
// alone, or posted; what the day holds then.
struct CorrectionStep {
    const char* interest;
    bool keptRows;
    double offered;
    const char *first, *second; // the offered line split so ("": not split)
    double posted;              // the net posted
    double holds;               // the day's net after the step
};
struct CorrectionCase {
    const char* what;
    std::vector<CorrectionStep> steps;
};

const CorrectionCase kCorrectionCases[] = {
    // 2.42 booked; 2.82 offers 0.40, then 3.22 offers 0.40 again.
    {"TwiceCorrected",
     {{"2.42", false, 2.42, "", "", 2.42, 2.42},
      {"2.82", false, 0.40, "", "", 0.40, 2.82},
      {"3.22", false, 0.40, "", "", 0.40, 3.22}}},
    // The 0.40 of 2.82 split 20.29 / -19.89 and the 20.29 posted; the statement of 3.22 then
    // offers what makes it up, -19.49.
    {"SplitPostedOverTwoSessions",
     {{"2.42", false, 2.42, "", "", 2.42, 2.42},
      {"2.82", false, 0.40, "20.29", "-19.89", 20.29, 22.71},
      {"3.22", false, -19.49, "", "", -19.49, 3.22}}},
    // The same, the next session on the kept rows of 2.82: its -19.89 line finishes it.
    {"SplitFinishedFromTheKeptRows",
     {{"2.42", false, 2.42, "", "", 2.42, 2.42},
      {"2.82", false, 0.40, "20.29", "-19.89", 20.29, 22.71},
      {"2.82", true, -19.89, "", "", -19.89, 2.82}}},
};

class CorrectedAmount : public BookedParts,
                        public ::testing::WithParamInterface<std::tuple<db::Engine, int>> {};

// Each statement opened in its turn (File > Open keeps the rows left): a booked interest comes up matched
// with what is held and the difference as a line of its own, ticked; its Post books it with no box, and the
// day holds what the statement says (Transactions and Balances).
TEST_P(CorrectedAmount, ACorrectedAmountOffersItsDifference) {
    const CorrectionCase& c = kCorrectionCases[std::get<1>(GetParam())];
    ASSERT_NO_FATAL_FAILURE(Start(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    const QString day = "2026-03-13";
    const double before = DayNet(day), journalBefore = JournalMarch(), allBefore = AllMarch();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const CorrectionStep& s = c.steps[i];
        SCOPED_TRACE(QString("step %1: interest %2").arg(i + 1).arg(s.interest).toStdString());
        const QString file = QString("fxint%1.ofx").arg(QString(s.interest).remove('.'));
        ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", file, InterestOf(s.interest)));
        ASSERT_NO_FATAL_FAILURE(Open(file, s.keptRows));
        EXPECT_EQ(OpenShown(kInterest), QList<double>{s.offered})
            << "matched: "
            << QStringList([&] {
                   QStringList l;
                   for (double m : MatchedShown(kInterest))
                       l << QString::number(m);
                   return l;
               }())
                   .join(' ')
                   .toStdString();
        const int offered = ProgramUser::RowOfAmount(s.offered);
        ASSERT_GT(offered, 0);
        EXPECT_TRUE(IsPostChecked(offered))
            << "ready to post: " << hands::LabelShows(ProgramUser::Main()->sbrPanel1).toStdString();
        if (*s.first) ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(offered, s.first, s.second));
        const int refused = Me().prompter.Count(kRefused);
        ASSERT_TRUE(PostOnly(s.posted)) << Boxes().toStdString();
        EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
        EXPECT_NEAR(DayNet(day) - before, s.holds, 0.001) << Boxes().toStdString();
        EXPECT_NEAR(JournalMarch() - journalBefore, s.holds, 0.001);
        EXPECT_NEAR(AllMarch(), allBefore, 0.001);
    }
    EXPECT_EQ(Me().prompter.Count("recorded as booked for"), 0) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, CorrectedAmount,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Range(0, int(std::size(kCorrectionCases)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    kCorrectionCases[std::get<1>(info.param)].what;
                         });

// ---- Each statement transaction's whole is the amount its newest statement gives.

// One step: the statement of the 15th with that interest, served on that day, opened (Yes or No
// to its kept rows); the interest rows it shows unmatched (their nets) and whether they are
// ticked; the row of that net split when asked, and the line of `posted` posted alone (0: only
// the fee of the 14th, the rows left kept); what the day holds then. `told`: what the status
// bar says after the load (each text in it); `refused`: the interest row's Post? box ticked by
// hand is refused, the status bar saying the same.
struct AccountStep {
    const char* interest;
    const char* served; // yyyyMMdd
    bool keptRows;
    QList<double> shown;
    bool ticked;
    const char *first, *second;
    double posted;
    double holds;
    QStringList told{};
    bool refused = false;
    // The user's answer to which statement of one date is newer (0: Yes); whether it is asked at
    // this load, and the amount it names as booked before.
    int newer = 0;
    bool asked = false;
    const char* booked = "";
    // Before the load: the record's statement dates, and the kept rows' date, taken away (as
    // versions before them kept none).
    bool undated = false;
    bool reissued = false;   // the bank re-issued the interest's FITID
    bool withoutIds = false; // this statement without FITIDs (a QIF or CSV of it)
    bool voids = false;      // the suite's user voids the interest's bookings before it is opened
    bool postsZero = false;  // the interest row of 0.00 posted alone (a booking of 0.00)
    // This statement of the other kind than the case's others: without FITIDs where they have
    // them, with them where they have none (the transaction's other name).
    bool flips = false;
    bool keptUndated = false; // before the load, only the kept rows' date taken away (the record keeps its)
    bool noOwnDate = false;   // this statement gives no date of its own (as a QIF or CSV of it)
    bool enter = false;       // the question of which is newer answered with Enter (its default button)
};
struct AccountCase {
    const char* what;
    std::vector<AccountStep> steps;
};

const AccountCase kAccountCases[] = {
    // The interest of 2.42 left unposted, the newer statement's 2.82 booked; the older file opened
    // again ticks nothing and shows the row in the books; a statement newer still (3.22) is offered
    // its difference.
    {"OlderFileAfterANewerOne",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 0, 0},
      {"2.82", "20260320", false, {2.82}, true, "", "", 2.82, 2.82},
      {"2.42", "20260315", false, {}, false, "", "", 0, 2.82, {"a newer statement (of 03/20/2026)", "2.82"}},
      {"3.22", "20260325", false, {0.40}, true, "", "", 0.40, 3.22}}},
    // The older statement's rows kept unposted, the newer one's amount booked, the kept rows
    // loaded back: they book nothing of it.
    {"OlderKeptRowsAfterANewerOne",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 0, 0},
      {"2.82", "20260320", false, {2.82}, true, "", "", 2.82, 2.82},
      {"2.42", "20260315", true, {}, false, "", "", 0, 2.82, {"a newer statement (of 03/20/2026)", "2.82"}}}},
    // A control: a newer statement lower than what is booked is offered its difference.
    {"NewerLowerStatement",
     {{"2.82", "20260315", false, {2.82}, true, "", "", 2.82, 2.82},
      {"2.42", "20260320", false, {-0.40}, true, "", "", -0.40, 2.42}}},
    // A difference line kept from an older offer: the newer statement's difference booked since,
    // the kept line is no part of what is left, and books nothing.
    {"KeptDifferenceFromAnOlderOffer",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 2.42, 2.42},
      {"2.82", "20260320", false, {0.40}, true, "", "", 0, 2.42},
      {"3.22", "20260325", false, {0.80}, true, "", "", 0.80, 3.22},
      {"2.82", "20260320", true, {}, false, "", "", 0, 3.22, {"a newer statement (of 03/25/2026)", "3.22"}}}},
    // Held in two parts (2.42 and 0.40); a newer statement gives the first part's amount, 2.42:
    // that part is no whole of it, and the statement is offered its difference.
    {"NewerStatementOfAnEarlierPartsAmount",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 2.42, 2.42},
      {"2.82", "20260320", false, {0.40}, true, "", "", 0.40, 2.82},
      {"2.42", "20260325", false, {-0.40}, true, "", "", -0.40, 2.42}}},
    // A difference line offered beside what was held then (0.80 of 3.22 beside 2.42) kept; an
    // older statement's difference booked since (2.82, newer than the booking): the kept line,
    // loaded back, is the rest of its own statement's 3.22, offered as what is left now, 0.40.
    {"KeptDifferenceAfterAnOlderStatementBooked",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 2.42, 2.42},
      {"3.22", "20260325", false, {0.80}, true, "", "", 0, 2.42},
      {"2.82", "20260320", false, {0.40}, true, "", "", 0.40, 2.82},
      {"3.22", "20260325", true, {0.40}, true, "", "", 0.40, 3.22}}},
    // The interest split 1.21 + 1.21 and one line booked, the other kept; the statement
    // downloaded again that day (another file, "2.420" in it; it comes up unticked, 1.21 of it in
    // the books) split so too, and its line booked.
    // The kept line, loaded back, is a line of that 2.42, held whole now: it books nothing and
    // asks nothing (were it asked, Yes would book -1.21 back from the whole).
    {"KeptLineOfASplitHeldWholeSince",
     {{"2.42", "20260315", false, {2.42}, true, "1.21", "1.21", 1.21, 1.21},
      {"2.420", "20260315", false, {2.42}, false, "1.21", "1.21", 1.21, 2.42},
      {.interest = "2.42", .served = "20260315", .keptRows = true, .shown = {}, .ticked = false, .first = "",
       .second = "", .posted = 0, .holds = 2.42, .newer = vb::vbYes}}},
    // A deposit of 100.00 split 30 + 70 and the 30 booked; the next statement gives it as 70.00
    // (what is left by coincidence): it is a correction, offered as what makes the books 70.00.
    {"CorrectionEqualToTheRest",
     {{"100.00", "20260315", false, {100.00}, true, "30", "70", 30.00, 30.00},
      {"70.00", "20260320", false, {40.00}, true, "", "", 40.00, 70.00}}},
    // The interest of 2.42 booked; the next statement gives it as 0.00: nothing is ticked or
    // booked, and the booking the user must void is named after the load and by its Post? box.
    {"CorrectionToNothing",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 2.42, 2.42},
      {"0.00", "20260320", false, {0.00}, false, "", "", 0, 2.42,
       {"of 03/13/2026, 2.42: the statement now gives 0.00", "void it in the books"}, true}}},
    // The 0.00 statement's rows kept (its fee posted) and loaded back: told again, and refused.
    {"CorrectionToNothingKeptThenLoaded",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 2.42, 2.42},
      {"0.00", "20260320", false, {0.00}, false, "", "", 0, 2.42,
       {"of 03/13/2026, 2.42: the statement now gives 0.00", "void it in the books"}},
      {"0.00", "20260320", true, {0.00}, false, "", "", 0, 2.42,
       {"of 03/13/2026, 2.42: the statement now gives 0.00", "void it in the books"}, true}}},
    // The interest booked under a name the 0.00 statement does not give (its FITID re-issued since,
    // or booked from the statement without FITIDs): the only booking of its day that no transaction
    // of this load names is taken for its own and named, at the load and again when the rows kept
    // (the fee posted) are loaded back, and nothing is ticked or booked.
    {"CorrectionToNothingReissuedKeptThenLoaded",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 2.42, 2.42},
      {"0.00", "20260320", false, {0.00}, false, "", "", 0, 2.42,
       {"of 03/13/2026, 2.42: the statement now gives 0.00", "void it in the books"}, false, 0, false, "", false, true},
      {"0.00", "20260320", true, {0.00}, false, "", "", 0, 2.42,
       {"of 03/13/2026, 2.42: the statement now gives 0.00", "void it in the books"}, true, 0, false, "", false, true}}},
    {"CorrectionToNothingBookedWithoutIdsKeptThenLoaded",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 2.42, 2.42, {}, false, 0, false, "", false, false, true},
      {"0.00", "20260320", false, {0.00}, false, "", "", 0, 2.42,
       {"of 03/13/2026, 2.42: the statement now gives 0.00", "void it in the books"}},
      {"0.00", "20260320", true, {0.00}, false, "", "", 0, 2.42,
       {"of 03/13/2026, 2.42: the statement now gives 0.00", "void it in the books"}, true}}},
    // Two statements of one date give the interest otherwise: the user is asked which is newer
    // before anything is ticked. Yes: its difference is offered and posted; a statement of a
    // later date after it is not asked about and is offered its own difference.
    {"SameDateTakenAsNewer",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 2.42, 2.42},
      {"2.82", "20260315", false, {0.40}, true, "", "", 0.40, 2.82, {}, false, vb::vbYes, true, "2.42"},
      {"3.22", "20260320", false, {0.40}, true, "", "", 0.40, 3.22}}},
    // No: it is the older one, books nothing and shows the row in the books; the statement of
    // the booked amount opened again is not asked about.
    {"SameDateTakenAsOlder",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 2.42, 2.42},
      {"2.82", "20260315", false, {}, false, "", "", 0, 2.42, {"a newer statement (of 03/15/2026)", "2.42"}, false,
       vb::vbNo, true, "2.42"},
      {"2.42", "20260315", false, {}, false, "", "", 0, 2.42}}},
    // The statement's rows kept, another statement's amount booked; neither the record nor the
    // kept rows dated: asked too.
    {"NeitherDated",
     {{"2.82", "20260315", false, {2.82}, true, "", "", 0, 0},
      {"2.42", "20260316", false, {2.42}, true, "", "", 2.42, 2.42},
      {"2.82", "20260315", true, {0.40}, true, "", "", 0.40, 2.82, {}, false, vb::vbYes, true, "2.42", true}}},
    // The booking named to void voided by the suite's user, the 0.00 then posted (a booking of
    // 0.00, holding nothing); a statement newer still gives 0.40: its row stands for the whole
    // still, and its Post books the 0.40.
    // The same with the 0.00 booked from the statement without FITIDs: the older statement that
    // gave 2.42 under its FITID, opened again, is older than that 0.00 booked under the other name
    // and books nothing.
    {"CorrectionToNothingVoidedThenOlderOpened",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 2.42, 2.42},
      {"0.00", "20260320", false, {0.00}, false, "", "", 0, 2.42,
       {"of 03/13/2026, 2.42: the statement now gives 0.00", "void it in the books"}},
      {"0.00", "20260322", false, {0.00}, true, "", "", 0, 0, {}, false, 0, false, "", false, false, true, true, true},
      {"2.42", "20260315", false, {}, false, "", "", 0, 0, {"a newer statement (of 03/22/2026)", "0.00"}}}},
    // The rows of a statement kept by an earlier version (no date on its lines); a statement of
    // a later date booked since: the kept rows are older than that booking and book nothing.
    {"KeptRowsOfAnEarlierVersionAfterADatedBooking",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 0, 0},
      {"2.82", "20260331", false, {2.82}, true, "", "", 2.82, 2.82},
      {.interest = "2.42", .served = "20260315", .keptRows = true, .shown = {}, .ticked = false, .first = "",
       .second = "", .posted = 0, .holds = 2.82, .told = {"a newer statement (of 03/31/2026)", "2.82"},
       .keptUndated = true}}},
    // An older statement of the date of the one booked, reopened, the question answered with
    // Enter: No, and nothing of it is ticked or booked.
    {"SameDateReopenedEnterBooksNothing",
     {{"2.82", "20260315", false, {2.82}, true, "", "", 2.82, 2.82},
      {.interest = "2.42", .served = "20260315", .keptRows = false, .shown = {}, .ticked = false, .first = "",
       .second = "", .posted = 0, .holds = 2.82, .told = {"a newer statement (of 03/15/2026)", "2.82"},
       .asked = true, .booked = "2.82", .enter = true}}},
    // A statement that gives no date of its own (a QIF or CSV of the same range), opened after the
    // dated one was booked: which is newer is asked, never judged by its transactions' dates. Yes
    // offers its difference; a dated statement after its booking is asked about again (a date
    // against no date tells nothing), Yes offering its own difference.
    {"NoOwnDateTakenAsNewer",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 2.42, 2.42},
      {.interest = "2.82", .served = "20260315", .keptRows = false, .shown = {0.40}, .ticked = true, .first = "",
       .second = "", .posted = 0.40, .holds = 2.82, .newer = vb::vbYes, .asked = true, .booked = "2.42",
       .noOwnDate = true},
      {.interest = "3.22", .served = "20260320", .keptRows = false, .shown = {0.40}, .ticked = true, .first = "",
       .second = "", .posted = 0.40, .holds = 3.22, .newer = vb::vbYes, .asked = true, .booked = "2.82"}}},
    // No (Enter): nothing of it is booked.
    {"NoOwnDateTakenAsOlder",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 2.42, 2.42},
      {.interest = "2.82", .served = "20260315", .keptRows = false, .shown = {}, .ticked = false, .first = "",
       .second = "", .posted = 0, .holds = 2.42, .asked = true, .booked = "2.42", .noOwnDate = true,
       .enter = true}}},
    // The interest of 3.88 left unposted (the fee alone posted) from a statement of the other kind
    // (without FITIDs where the case has them, or with them where it has none); the broker's 0.00
    // in a newer statement posted (a booking of 0.00, holding nothing). The older statement opened
    // again, its file or its kept rows, books nothing of it: the 0.00 is recorded under both its
    // names. A statement newer still gives 0.40: that is booked.
    {"ZeroPostedUnderTheOtherNameThenOlderOpened",
     {{"3.88", "20260316", false, {3.88}, true, "", "", 0, 0, {}, false, 0, false, "", false, false, false, false,
       false, true},
      {"0.00", "20260320", false, {0.00}, true, "", "", 0, 0, {}, false, 0, false, "", false, false, false, false,
       true},
      {"3.88", "20260316", false, {}, false, "", "", 0, 0, {"a newer statement (of 03/20/2026)", "0.00"}, false, 0,
       false, "", false, false, false, false, false, true},
      {"3.88", "20260316", true, {}, false, "", "", 0, 0, {"a newer statement (of 03/20/2026)", "0.00"}, false, 0,
       false, "", false, false, false, false, false, true},
      {"0.40", "20260325", false, {0.40}, true, "", "", 0.40, 0.40}}},
    // The interest booked from a statement of the other kind; a newer one corrects it: its
    // difference is offered and booked, whichever name each gave it.
    {"CorrectedUnderTheOtherName",
     {{"2.42", "20260316", false, {2.42}, true, "", "", 2.42, 2.42, {}, false, 0, false, "", false, false, false, false,
       false, true},
      {"2.82", "20260320", false, {0.40}, true, "", "", 0.40, 2.82},
      {"2.42", "20260316", false, {}, false, "", "", 0, 2.82, {"a newer statement (of 03/20/2026)", "2.82"}, false, 0,
       false, "", false, false, false, false, false, true}}},
    // A control: the same under one name throughout.
    {"ZeroPostedThenOlderOpened",
     {{"3.88", "20260316", false, {3.88}, true, "", "", 0, 0},
      {"0.00", "20260320", false, {0.00}, true, "", "", 0, 0, {}, false, 0, false, "", false, false, false, false,
       true},
      {"3.88", "20260316", false, {}, false, "", "", 0, 0, {"a newer statement (of 03/20/2026)", "0.00"}},
      {"3.88", "20260316", true, {}, false, "", "", 0, 0, {"a newer statement (of 03/20/2026)", "0.00"}}}},
    {"CorrectionToNothingVoidedThenGivenAgain",
     {{"2.42", "20260315", false, {2.42}, true, "", "", 2.42, 2.42},
      {"0.00", "20260320", false, {0.00}, false, "", "", 0, 2.42,
       {"of 03/13/2026, 2.42: the statement now gives 0.00", "void it in the books"}},
      {"0.00", "20260322", false, {0.00}, true, "", "", 0, 0, {}, false, 0, false, "", false, false, false, true, true},
      {"0.40", "20260325", false, {0.40}, true, "", "", 0.40, 0.40}}},
};

class StatementAccount : public BookedParts,
                         public ::testing::WithParamInterface<std::tuple<db::Engine, bool, int>> {};

// Each statement opened in its turn, with or without FITIDs: what it shows unmatched, ticked or not, and what
// its Post leaves in the books (Transactions and Balances) follow the newest statement's amount.
TEST_P(StatementAccount, TheBooksFollowTheNewestStatement) {
    const auto& [engine, withoutIds, index] = GetParam();
    const AccountCase& c = kAccountCases[index];
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const QString day = "2026-03-13";
    const double before = DayNet(day), journalBefore = JournalMarch(), allBefore = AllMarch();
    double fees = 0, voided = 0; // a void leaves the balances to the suite: they keep what it held
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const AccountStep& s = c.steps[i];
        if (s.voids) {
            voided += DayNet(day) - before;
            Hand().Exec("UPDATE Transactions SET Status = 0 WHERE Entity_No = 1 AND Yr = 2026 AND Journal_No = 1 "
                        "AND Status > 0 AND Trans_Date >= '" + day + "' AND Trans_Date < '2026-03-14'");
        }
        SCOPED_TRACE(QString("step %1: interest %2 of %3").arg(i + 1).arg(s.interest, s.served).toStdString());
        const QString file = QString("fx%1s%2.ofx").arg(QString(s.interest).remove('.'), QString(s.served).mid(4));
        ASSERT_NO_FATAL_FAILURE(WriteStatement(
            "fx031526.ofx", file,
            InterestOf(s.interest) +
                QList<QPair<QString, QString>>{{"<DTSERVER>20260315", QString("<DTSERVER>") + s.served}} +
                (s.reissued ? QList<QPair<QString, QString>>{{"<FITID>DEMO-INV-0003", "<FITID>DEMO-INV-0003-R1"}}
                            : QList<QPair<QString, QString>>{}),
            (withoutIds || s.withoutIds) != s.flips, s.noOwnDate));
        if (s.keptUndated) {
            QFile kept(Me().Downloads(QString(file).replace(".ofx", ".unp")));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << kept.fileName().toStdString();
            QByteArray text = kept.readAll();
            kept.close();
            const QByteArray was = text;
            text.replace(QByteArray("&dated=") + QByteArray(s.served), QByteArray());
            ASSERT_NE(text, was) << "kept rows without their date";
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
            kept.write(text);
        }
        if (s.undated) {
            Hand().Exec("UPDATE StatementBookings SET Stmt_Date = NULL");
            QFile kept(Me().Downloads(QString(file).replace(".ofx", ".unp")));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << kept.fileName().toStdString();
            QByteArray text = kept.readAll();
            kept.close();
            const QByteArray was = text;
            text.replace(QByteArray("&dated=") + QByteArray(s.served), QByteArray());
            ASSERT_NE(text, was) << "kept rows without their date";
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
            kept.write(text);
        }
        const int asks = Me().prompter.Count(kWhichNewer);
        ASSERT_NO_FATAL_FAILURE(Open(file, s.keptRows, s.enter ? kEnter : s.newer));
        if (s.keptRows) ASSERT_TRUE(GetTrnFileName().endsWith(".unp", Qt::CaseInsensitive)) << Boxes().toStdString();
        EXPECT_EQ(Me().prompter.Count(kWhichNewer) - asks, s.asked ? 1 : 0) << Boxes().toStdString();
        if (s.asked && Me().prompter.Count(kWhichNewer) > asks) {
            // One box, naming the transaction and both amounts.
            const QString box = Me().prompter.Named(kWhichNewer).last();
            for (const QString& text : {QString(kInterest), QString("booked ") + s.booked,
                                        QString("this statement ") + s.interest})
                EXPECT_TRUE(box.contains(text)) << box.toStdString();
        }
        EXPECT_EQ(OpenShown(kInterest), s.shown) << Boxes().toStdString();
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && GetTrnCell(ColRawName, r).startsWith(kInterest))
                EXPECT_EQ(IsPostChecked(r), s.ticked) << "row " << r;
        const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
        for (const QString& text : s.told)
            EXPECT_TRUE(status.contains(text)) << "status: " << status.toStdString();
        if (*s.first) ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(ProgramUser::RowOfAmount(s.shown.front()), s.first, s.second));
        if (s.refused) {
            // Its Post? box ticked by hand stays clear and says which booking to void.
            const int row = ProgramUser::RowOfAmount(s.shown.front());
            ASSERT_GT(row, 0);
            ASSERT_NO_FATAL_FAILURE(Me().Tick(row));
            EXPECT_FALSE(IsPostChecked(row));
            const QString refusal = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
            EXPECT_TRUE(refusal.startsWith("Transaction cannot be posted: ")) << refusal.toStdString();
            for (const QString& text : s.told)
                EXPECT_TRUE(refusal.contains(text)) << refusal.toStdString();
        }
        // Nothing of the interest posted: the fee of the 14th alone is, and the rows left are kept.
        const double post = s.posted != 0 || s.postsZero ? s.posted
                            : ProgramUser::RowOfAmount(-12.00) > 0 ? -12.00
                                                                   : 0;
        if (post != 0 || s.postsZero) {
            const int refused = Me().prompter.Count(kRefused);
            ASSERT_TRUE(PostOnly(post)) << Boxes().toStdString();
            EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
            if (s.posted == 0 && !s.postsZero) fees += 12.00;
        }
        EXPECT_NEAR(DayNet(day) - before, s.holds, 0.001) << Boxes().toStdString();
        EXPECT_NEAR(JournalMarch() - journalBefore, s.holds - fees + voided, 0.001);
        EXPECT_NEAR(AllMarch(), allBefore, 0.001);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StatementAccount,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Bool(), ::testing::Range(0, int(std::size(kAccountCases)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, bool, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    (std::get<1>(info.param) ? "WithoutIds_" : "WithIds_") +
                                    kAccountCases[std::get<2>(info.param)].what;
                         });

// One kept file holding the lines of two statements (two windows, or two downloads of one name
// over different ranges, kept their rows into it): each line keeps its own statement's date. The
// interest line of the statement of the 15th, against 2.82 booked from the statement of the
// 20th, books nothing though the file's other lines are of the 25th; a Post of another line
// writes every line back with the date it had. With or without FITIDs.
class KeptLinesOfTwoStatements : public BookedParts,
                                 public ::testing::WithParamInterface<std::tuple<db::Engine, bool>> {
protected:
    // The date each kept line carries, by its statement's cells (its first 16 fields).
    static QMap<QString, QString> DatesKept(const QString& path) {
        QMap<QString, QString> dates;
        QFile kept(path);
        EXPECT_TRUE(kept.open(QIODevice::ReadOnly)) << path.toStdString();
        const QRegularExpression dated("dated=(\\d{8})");
        for (const QByteArray& line : kept.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            const QRegularExpressionMatch m = dated.match(text);
            if (m.hasMatch()) dates.insert(text.split("\",\"").mid(0, 16).join('|'), m.captured(1));
        }
        return dates;
    }
    static QString InterestDate(const QMap<QString, QString>& dates) {
        for (auto it = dates.cbegin(); it != dates.cend(); ++it)
            if (it.key().contains(kInterest)) return it.value();
        return {};
    }
};

TEST_P(KeptLinesOfTwoStatements, EachLineIsJudgedAndSavedByItsOwnStatementsDate) {
    const auto& [engine, withoutIds] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const QString day = "2026-03-13";
    const double before = DayNet(day);
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "brokerage.ofx", InterestOf("2.42"), withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("brokerage.ofx"));
    ASSERT_TRUE(PostOnly(-12.00)) << Boxes().toStdString();
    const QString kept = Me().Downloads("brokerage.unp");
    ASSERT_EQ(InterestDate(DatesKept(kept)), "20260315");
    ASSERT_NO_FATAL_FAILURE(WriteStatement(
        "fx031526.ofx", "newer.ofx",
        InterestOf("2.82") + QList<QPair<QString, QString>>{{"<DTSERVER>20260315", "<DTSERVER>20260320"}},
        withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("newer.ofx"));
    ASSERT_TRUE(PostOnly(2.82)) << Boxes().toStdString();
    ASSERT_NEAR(DayNet(day) - before, 2.82, 0.001);
    // The file's first other line (the transfer) as a download of the 25th kept it.
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = f.readAll().split('\n');
        f.close();
        int others = 0;
        for (QByteArray& line : lines)
            if (!line.contains(kInterest) && line.contains("dated=20260315") && others++ == 0)
                line.replace("dated=20260315", "dated=20260325");
        ASSERT_GE(others, 2);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join('\n'));
    }
    const QMap<QString, QString> before2 = DatesKept(kept);
    // Downloaded again (the Post archived it): its kept rows are offered.
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "brokerage.ofx", InterestOf("2.42"), withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("brokerage.ofx", true));
    ASSERT_TRUE(GetTrnFileName().endsWith(".unp", Qt::CaseInsensitive)) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kWhichNewer), 0) << Boxes().toStdString();
    // No line of the difference: the interest row shows as in the books.
    EXPECT_EQ(OpenShown(kInterest), QList<double>{}) << Boxes().toStdString();
    EXPECT_EQ(ProgramUser::RowOfAmount(-0.40), 0);
    const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_TRUE(status.contains("a newer statement (of 03/20/2026)")) << status.toStdString();
    // The transfer posted: the file is written again, each line left with its own date (the
    // interest's is no longer kept: the books hold its transaction).
    ASSERT_TRUE(PostOnly(2500.00)) << Boxes().toStdString();
    EXPECT_NEAR(DayNet(day) - before, 2.82, 0.001) << Boxes().toStdString();
    const QMap<QString, QString> after = DatesKept(kept);
    EXPECT_FALSE(after.isEmpty());
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        EXPECT_EQ(it.value(), before2.value(it.key())) << it.key().toStdString();
}

// A control: a kept file of one statement, loaded and written again, keeps its date.
TEST_P(KeptLinesOfTwoStatements, AKeptFileOfOneStatementKeepsItsDate) {
    const auto& [engine, withoutIds] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "brokerage.ofx", InterestOf("2.42"), withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("brokerage.ofx"));
    ASSERT_TRUE(PostOnly(-12.00)) << Boxes().toStdString();
    const QString kept = Me().Downloads("brokerage.unp");
    // Downloaded again (the Post archived it): its kept rows are offered.
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "brokerage.ofx", InterestOf("2.42"), withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("brokerage.ofx", true));
    ASSERT_TRUE(GetTrnFileName().endsWith(".unp", Qt::CaseInsensitive)) << Boxes().toStdString();
    EXPECT_TRUE(IsPostChecked(ProgramUser::RowOfAmount(2.42)));
    ASSERT_TRUE(PostOnly(2500.00)) << Boxes().toStdString();
    const QMap<QString, QString> after = DatesKept(kept);
    EXPECT_GT(after.size(), 1);
    EXPECT_EQ(InterestDate(after), "20260315");
    for (const QString& date : after)
        EXPECT_EQ(date, "20260315");
}

INSTANTIATE_TEST_SUITE_P(Engines, KeptLinesOfTwoStatements,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, bool>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    (std::get<1>(info.param) ? "WithoutIds" : "WithIds");
                         });

// The interest and the fee both booked from a statement, and both given otherwise by another
// statement of its date: one box names each, and No leaves both in the books as booked.
class SameDateStatements : public BookedParts, public ::testing::WithParamInterface<db::Engine> {};

TEST_P(SameDateStatements, OneBoxNamesEachTransaction) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    if (IsSkipped()) return;
    const char kFee[] = "Account maintenance fee";
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "fxboth1.ofx", InterestOf("2.42")));
    ASSERT_NO_FATAL_FAILURE(Open("fxboth1.ofx"));
    ASSERT_TRUE(PostOnly(2.42)) << Boxes().toStdString();
    ASSERT_TRUE(PostOnly(-12.00)) << Boxes().toStdString();
    const double interest = DayNet("2026-03-13"), fee = DayNet("2026-03-14");
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "fxboth2.ofx",
                                           InterestOf("2.82") + QList<QPair<QString, QString>>{
                                                                    {"<TRNAMT>-12.00", "<TRNAMT>-15.00"}}));
    ASSERT_NO_FATAL_FAILURE(Open("fxboth2.ofx", false, vb::vbNo));
    ASSERT_EQ(Me().prompter.Count(kWhichNewer), 1) << Boxes().toStdString();
    const QString box = Me().prompter.Named(kWhichNewer).last();
    for (const QString& text : {QString("These transactions"), QString(kInterest), QString("booked 2.42"),
                                QString("this statement 2.82"), QString(kFee), QString("booked -12.00"),
                                QString("this statement -15.00")})
        EXPECT_TRUE(box.contains(text)) << box.toStdString();
    EXPECT_EQ(OpenShown(kInterest), QList<double>{}) << Boxes().toStdString();
    EXPECT_EQ(OpenShown(kFee), QList<double>{}) << Boxes().toStdString();
    Me().Post();
    EXPECT_NEAR(DayNet("2026-03-13"), interest, 0.001);
    EXPECT_NEAR(DayNet("2026-03-14"), fee, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Engines, SameDateStatements, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const ::testing::TestParamInfo<db::Engine>& info) {
                             return std::string(info.param == db::Engine::MariaDB ? "MariaDB" : "SQLite");
                         });

// The statements without FITIDs (as a QIF or CSV gives them): the difference of a corrected
// amount posted, then changed in the books by the suite's user (re-amounted, re-dated); the
// broker corrects the amount once more: what its Post books is asked about first, the changed
// booking named, and nothing is booked until the user decides.
struct ChangedDifference {
    const char* what;
    const char* change; // what the suite's user sets on the difference's booking
    double changedTo;   // that booking's amount then
};
const ChangedDifference kChangedDifferences[] = {
    {"ReAmounted", "Amount = 0.31", 0.31},
    {"ReAmountedToNothing", "Amount = 0", 0},
    {"ReDated", "Trans_Date = '2026-03-15'", 0.40},
};

class CorrectedDifferenceChanged : public BookedParts,
                                   public ::testing::WithParamInterface<std::tuple<db::Engine, int>> {};

TEST_P(CorrectedDifferenceChanged, TheChangedBookingIsNamedBeforeAnythingIsBooked) {
    const ChangedDifference& c = kChangedDifferences[std::get<1>(GetParam())];
    ASSERT_NO_FATAL_FAILURE(Start(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    const QString day = "2026-03-13";
    const double before = DayNet(day);
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "fxint242.ofx", InterestOf("2.42"), true));
    ASSERT_NO_FATAL_FAILURE(Open("fxint242.ofx"));
    ASSERT_TRUE(PostOnly(2.42)) << Boxes().toStdString();
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "fxint282.ofx", InterestOf("2.82"), true));
    ASSERT_NO_FATAL_FAILURE(Open("fxint282.ofx"));
    ASSERT_TRUE(PostOnly(0.40)) << Boxes().toStdString();
    ASSERT_NEAR(DayNet(day) - before, 2.82, 0.001) << Boxes().toStdString();
    const qint32 difference =
        qint32(Hand().Scalar("SELECT MAX(Trans_No)" + Of(" AND Status > 0 AND ABS(Amount - 0.40) < 0.005")));
    ASSERT_GT(difference, 0);
    Hand().Exec(QString("UPDATE Transactions SET %1 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %2")
                    .arg(c.change)
                    .arg(difference));
    const double held = 2.42 + (std::string(c.change).find("Date") == std::string::npos ? c.changedTo : 0);

    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "fxint322.ofx", InterestOf("3.22"), true));
    ASSERT_NO_FATAL_FAILURE(Open("fxint322.ofx"));
    const QList<double> open = OpenShown(kInterest);
    ASSERT_EQ(open.size(), 1) << Boxes().toStdString();
    const double journal = JournalMarch(), all = AllMarch();
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_TRUE(PostOnly(open.front())) << Boxes().toStdString();
    EXPECT_NEAR(DayNet(day) - before, held, 0.001) << "booked with no word of the changed booking\n"
                                                   << Boxes().toStdString();
    EXPECT_NEAR(JournalMarch(), journal, 0.001);
    EXPECT_NEAR(AllMarch(), all, 0.001);
    ASSERT_EQ(Me().prompter.Count(kRefused), refused + 1) << Boxes().toStdString();
    const QString box = LastRefusal();
    EXPECT_TRUE(box.contains("transaction " + QString::number(difference))) << box.toStdString();
    EXPECT_TRUE(box.contains("changed in the books since")) << box.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, CorrectedDifferenceChanged,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Range(0, int(std::size(kChangedDifferences)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    kChangedDifferences[std::get<1>(info.param)].what;
                         });

// An amount the broker corrected, the transaction back under another name as well (a FITID given
// anew, or a download without FITIDs whose texts are not the OFX's, as a QIF or CSV may give them):
// the booking of the old amount is asked about before the new one is booked beside it. (Of the same
// texts, a download with FITIDs and one without name it alike: StatementAccount.)
struct RenamedCorrection {
    const char* what;
    bool firstWithoutIds;
    const char* now;                       // the corrected interest
    QList<QPair<QString, QString>> idEdit; // its FITID given anew (none: the statement without FITIDs)
};
const RenamedCorrection kRenamedCorrections[] = {
    {"WithoutIdsOtherTextsThenWithThem",
     true,
     "3.57",
     {{"<NAME>Interest on cash balance\r\n<MEMO>Interest\r\n", "<NAME>Interest on cash balance\r\n<MEMO>Interest paid\r\n"}}},
    {"IdGivenAnewAndLess", false, "2.77", {{"<FITID>DEMO-INV-0003", "<FITID>DEMO-INV-0003-R"}}},
};

class CorrectedUnderAnotherId : public BookedParts,
                                public ::testing::WithParamInterface<std::tuple<db::Engine, int>> {};

TEST_P(CorrectedUnderAnotherId, TheOldBookingIsAskedAbout) {
    const RenamedCorrection& c = kRenamedCorrections[std::get<1>(GetParam())];
    ASSERT_NO_FATAL_FAILURE(Start(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    const QString day = "2026-03-13";
    const double before = DayNet(day);
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "fxfirst.ofx", {}, c.firstWithoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxfirst.ofx"));
    ASSERT_TRUE(PostOnly(3.17)) << Boxes().toStdString();
    ASSERT_NEAR(DayNet(day) - before, 3.17, 0.001) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(
        WriteStatement("fx031526.ofx", "fxnow.ofx", InterestOf(c.now) + c.idEdit, !c.firstWithoutIds && c.idEdit.isEmpty()));
    ASSERT_NO_FATAL_FAILURE(Open("fxnow.ofx"));
    // Named at the load, it is the user's to decide: unticked, the status naming it; its tick
    // asks, naming it, No the default, and nothing is booked.
    ASSERT_NO_FATAL_FAILURE(ExpectHeldAtLoad(QString(c.now).toDouble(), {" for 3.17", "that this statement does not give"}));
    const double journal = JournalMarch(), all = AllMarch();
    const int refused = Me().prompter.Count(kRefused);
    int asked = Me().prompter.Count(kTickAsks);
    const int noneTicked = Me().prompter.Count("No transactions checked to be posted.");
    ASSERT_TRUE(PostOnly(QString(c.now).toDouble())) << Boxes().toStdString();
    EXPECT_NEAR(DayNet(day) - before, 3.17, 0.001) << "booked beside the old amount with no word\n"
                                                    << Boxes().toStdString();
    EXPECT_NEAR(JournalMarch(), journal, 0.001);
    EXPECT_NEAR(AllMarch(), all, 0.001);
    ASSERT_GT(Me().prompter.Count(kTickAsks), asked) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count("No transactions checked to be posted."), noneTicked + 1);
    const QString box = Me().prompter.Named(kTickAsks).last();
    EXPECT_TRUE(box.contains(" for 3.17")) << box.toStdString();
    EXPECT_TRUE(box.contains("that this statement does not give")) << box.toStdString();
    // Yes, and it posts once, the Post refusing nothing.
    asked = Me().prompter.Count(kTickAsks);
    AnswerTickQuestionsYes();
    ASSERT_TRUE(PostOnly(QString(c.now).toDouble())) << Boxes().toStdString();
    ASSERT_EQ(Me().prompter.Count(kTickAsks), asked + 1) << Boxes().toStdString();
    EXPECT_TRUE(Me().prompter.Named(kTickAsks).last().contains(" for 3.17")) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    EXPECT_NEAR(DayNet(day) - before, 3.17 + QString(c.now).toDouble(), 0.001) << Boxes().toStdString();
}

// The interest of 3.17 booked; the broker gives it as 0.00 under another name than it was booked
// under: nothing of it is ticked, and its booking is named to void, after the load and by its Post?
// box ticked by hand, as under its own name.
struct RenamedToNothing {
    const char* what;
    bool firstWithoutIds, nowWithoutIds;
    QList<QPair<QString, QString>> idEdit; // its FITID given anew
};
const RenamedToNothing kRenamedToNothing[] = {
    {"WithIdsThenWithout", false, true, {}},
    {"WithoutIdsThenWithThem", true, false, {}},
    {"IdGivenAnew", false, false, {{"<FITID>DEMO-INV-0003", "<FITID>DEMO-INV-0003-R"}}},
};

class CorrectedToNothingUnderAnotherName : public BookedParts,
                                           public ::testing::WithParamInterface<std::tuple<db::Engine, int>> {};

TEST_P(CorrectedToNothingUnderAnotherName, TheBookingIsNamedToVoid) {
    const RenamedToNothing& c = kRenamedToNothing[std::get<1>(GetParam())];
    ASSERT_NO_FATAL_FAILURE(Start(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    const QString day = "2026-03-13";
    const double before = DayNet(day);
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "fxfirst.ofx", {}, c.firstWithoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxfirst.ofx"));
    ASSERT_TRUE(PostOnly(3.17)) << Boxes().toStdString();
    ASSERT_NEAR(DayNet(day) - before, 3.17, 0.001) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(
        WriteStatement("fx031526.ofx", "fxnow.ofx", InterestOf("0.00") + c.idEdit, c.nowWithoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxnow.ofx"));
    const QStringList told = {"of 03/13/2026, 3.17: the statement now gives 0.00", "void it in the books"};
    const int row = ProgramUser::RowOfAmount(0.00);
    ASSERT_GT(row, 0) << Boxes().toStdString();
    EXPECT_EQ(GetTrnCell(ColRawCode, row), "dp");
    EXPECT_FALSE(IsPostChecked(row));
    const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    for (const QString& text : told)
        EXPECT_TRUE(status.contains(text)) << "status: " << status.toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().Tick(row));
    EXPECT_FALSE(IsPostChecked(row));
    const QString refusal = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    for (const QString& text : told)
        EXPECT_TRUE(refusal.contains(text)) << refusal.toStdString();
    EXPECT_NEAR(DayNet(day) - before, 3.17, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Cases, CorrectedToNothingUnderAnotherName,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Range(0, int(std::size(kRenamedToNothing)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    kRenamedToNothing[std::get<1>(info.param)].what;
                         });

// Two payments of one day booked under their FITIDs; the statement again without them (of texts
// not the OFX's, as a QIF or CSV may give them), one amount corrected. Each row's question names
// its own booking only: the corrected one's booking went to its payee, not to the other row's.
class CorrectedBesideAnother : public BookedParts, public ::testing::WithParamInterface<db::Engine> {};

TEST_P(CorrectedBesideAnother, EachRowIsAskedAboutItsOwnBookingOnly) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    if (IsSkipped()) return;
    const QString day = "2026-03-16";
    const double before = DayNet(day);
    ASSERT_NO_FATAL_FAILURE(Open("fx031626.ofx"));
    ASSERT_TRUE(PostOnly(-64.20)) << Boxes().toStdString();
    ASSERT_TRUE(PostOnly(-125.00)) << Boxes().toStdString();
    ASSERT_NEAR(DayNet(day) - before, -189.20, 0.001) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031626.ofx", "fxpower.ofx",
                                           {{"<TRNAMT>-64.20", "<TRNAMT>-66.20"},
                                            {"<MEMO>Electricity, February", "<MEMO>Paid: Electricity, February"},
                                            {"<MEMO>Check 1001", "<MEMO>Paid: Check 1001"}},
                                           true));
    ASSERT_NO_FATAL_FAILURE(Open("fxpower.ofx"));
    const int refused = Me().prompter.Count(kRefused);
    // The grocer's payment, of its booking's day and amount, is in the books already, and the
    // power's booking may be a part of its corrected payment: both come up unticked, and each
    // tick asks (answered No), naming its own booking only.
    for (const auto& [net, own, other] : {std::tuple{-66.20, " for 64.20", " for 125.00"},
                                          std::tuple{-125.00, " for 125.00", " for 64.20"}}) {
        const int row = ProgramUser::RowOfAmount(net);
        ASSERT_GT(row, 0) << net;
        EXPECT_FALSE(IsPostChecked(row)) << net;
        const int asked = Me().prompter.Count(kTickAsks);
        Me().Tick(row);
        EXPECT_FALSE(IsPostChecked(row)) << net;
        ASSERT_EQ(Me().prompter.Count(kTickAsks), asked + 1) << Boxes().toStdString();
        const QString question = Me().prompter.Named(kTickAsks).last();
        EXPECT_TRUE(question.contains(own)) << question.toStdString();
        EXPECT_FALSE(question.contains(other)) << question.toStdString();
    }
    // The Post books what else is ticked, nothing of that day, refusing nothing.
    Me().Post();
    EXPECT_NEAR(DayNet(day) - before, -189.20, 0.001) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, CorrectedBesideAnother, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const ::testing::TestParamInfo<db::Engine>& info) {
                             return std::string(info.param == db::Engine::MariaDB ? "MariaDB" : "SQLite");
                         });

INSTANTIATE_TEST_SUITE_P(Cases, CorrectedUnderAnotherId,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Range(0, int(std::size(kRenamedCorrections)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    kRenamedCorrections[std::get<1>(info.param)].what;
                         });

// Like transactions: transfers of 500.00 of one day from one payee, each posted under its FITID.
// The next download gives one of them corrected, under a FITID given anew or without FITIDs (the
// other then shown matched with its own booking, or not). The corrected row's Post books nothing
// beside both: the booking its old name holds is asked about, since no transaction of this load
// without a booking of its own can be it. Alone, such a transaction is asked about alike.
struct LikeCorrection {
    const char* what;
    int transfers; // like ones in the statement
    const char* now; // the last one's corrected amount
    bool newId;      // its FITID given anew (else the statement without FITIDs)
};
const LikeCorrection kLikeCorrections[] = {
    {"OneOfTwoUnderANewId", 2, "500.40", true},
    {"OneOfTwoWithoutIds", 2, "500.40", false},
    {"OneOfTwoLessWithoutIds", 2, "499.60", false},
    {"LoneUnderANewId", 1, "500.40", true},
};

// Transfers of 500.00 of one day in place of the refund; the last of them of that amount under
// that FITID.
QString Transfers(int count, const char* last, const char* lastId) {
    QString out;
    for (int i = 1; i <= count; ++i)
        out += QString("%1<TRNTYPE>CREDIT\n<DTPOSTED>20260317120000.000\n<TRNAMT>%2\n<FITID>%3\n"
                       "<NAME>Transfer from savings\n<MEMO>Transfer")
                   .arg(i == 1 ? "" : "\n</STMTTRN>\n<SUBACCTFUND>CASH\n</INVBANKTRAN>\n<INVBANKTRAN>\n<STMTTRN>\n")
                   .arg(i == count ? last : "500.00")
                   .arg(i == count ? QString(lastId) : QString("XFER-%1").arg(i));
    return out;
}
const char kRefund[] = "<TRNTYPE>CREDIT\n<DTPOSTED>20260317120000.000\n<TRNAMT>15.00\n<FITID>DEMO-BANK-0003\n"
                       "<NAME>Refund\n<MEMO>Returned purchase";

class LikeOneCorrected : public BookedParts,
                         public ::testing::WithParamInterface<std::tuple<db::Engine, int>> {};

TEST_P(LikeOneCorrected, TheOldBookingIsAskedAboutBeforeTheCorrectedOneIsBookedBesideIt) {
    const LikeCorrection& c = kLikeCorrections[std::get<1>(GetParam())];
    ASSERT_NO_FATAL_FAILURE(Start(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    const QString day = "2026-03-17";
    const QString lastId = QString("XFER-%1").arg(c.transfers);
    ASSERT_NO_FATAL_FAILURE(
        WriteStatement("fx031626.ofx", "fxxfer.ofx", {{kRefund, Transfers(c.transfers, "500.00", lastId.toLatin1())}}));
    const double before = DayNet(day);
    ASSERT_NO_FATAL_FAILURE(Open("fxxfer.ofx"));
    for (int i = 0; i < c.transfers; ++i)
        ASSERT_TRUE(PostOnly(500.00)) << Boxes().toStdString();
    const double booked = 500.00 * c.transfers;
    ASSERT_NEAR(DayNet(day) - before, booked, 0.001) << Boxes().toStdString();

    // Without FITIDs, of texts not the OFX's (as a QIF or CSV may give them): of the same texts the
    // record names each by them.
    QString again = Transfers(c.transfers, c.now, (lastId + "-R").toLatin1());
    if (!c.newId) again.replace("<MEMO>Transfer", "<MEMO>Transfer in");
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031626.ofx", "fxxfer2.ofx", {{kRefund, again}}, !c.newId));
    ASSERT_NO_FATAL_FAILURE(Open("fxxfer2.ofx"));
    const double now = QString(c.now).toDouble();
    ASSERT_NO_FATAL_FAILURE(ExpectHeldAtLoad(now, {" for 500.00", "that this statement does not give"}));
    const int refused = Me().prompter.Count(kRefused), asked = Me().prompter.Count(kTickAsks);
    ASSERT_TRUE(PostOnly(now)) << "the corrected transfer is not shown unmatched\n" << Boxes().toStdString();
    EXPECT_NEAR(DayNet(day) - before, booked, 0.001) << "booked beside both with no word\n"
                                                     << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    ASSERT_GT(Me().prompter.Count(kTickAsks), asked) << Boxes().toStdString();
    Me().prompter.Count("No transactions checked to be posted.");
    const QString box = Me().prompter.Named(kTickAsks).last();
    EXPECT_TRUE(box.contains(" for 500.00")) << box.toStdString();
    EXPECT_TRUE(box.contains("that this statement does not give")) << box.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, LikeOneCorrected,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Range(0, int(std::size(kLikeCorrections)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    kLikeCorrections[std::get<1>(info.param)].what;
                         });

class CorrectedMeanwhile : public BookedParts, public ::testing::WithParamInterface<db::Engine> {};

// This window has the statement of 3.22 open when the other copy posts the interest from the
// statement of 2.42. The Post of the 3.22 whole is refused, saying in numbers what it would
// make of the transaction and what is left; ticked again, the box says so at once and stays
// unticked, and a Post books nothing more: the books hold 2.42.
TEST_P(CorrectedMeanwhile, ARetickBeyondTheAmountIsToldInNumbers) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    if (IsSkipped()) return;
    const QString day = "2026-03-13";
    const double before = DayNet(day);
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "fxint322.ofx", InterestOf("3.22")));
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "fxint242.ofx", InterestOf("2.42")));
    ASSERT_NO_FATAL_FAILURE(Open("fxint322.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fxint242.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-amount 2.42"));
    ASSERT_NEAR(DayNet(day) - before, 2.42, 0.001);

    const int refused = Me().prompter.Count(kRefused);
    ASSERT_TRUE(PostOnly(3.22)) << Boxes().toStdString();
    EXPECT_NEAR(DayNet(day) - before, 2.42, 0.001) << "booked beside its booking\n" << Boxes().toStdString();
    ASSERT_EQ(Me().prompter.Count(kRefused), refused + 1) << Boxes().toStdString();
    const QString box = LastRefusal();
    for (const char* told : {"in the books for 2.42 already", "would make it 5.64", "0.80 is left to book"})
        EXPECT_TRUE(box.contains(told)) << told << "\n" << box.toStdString();

    const int row = ProgramUser::RowOfAmount(3.22);
    ASSERT_GT(row, 0);
    ASSERT_FALSE(IsPostChecked(row));
    ASSERT_NO_FATAL_FAILURE(Me().Tick(row));
    const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_FALSE(IsPostChecked(row)) << status.toStdString();
    EXPECT_TRUE(status.startsWith("Transaction cannot be posted: ")) << status.toStdString();
    EXPECT_TRUE(status.contains("would make it 5.64")) << status.toStdString();
    ASSERT_TRUE(PostOnly(3.22)) << Boxes().toStdString();
    EXPECT_NEAR(DayNet(day) - before, 2.42, 0.001) << "booked beside its booking\n" << Boxes().toStdString();
}

class ReissuedAndCorrectedKept : public BookedParts, public ::testing::WithParamInterface<db::Engine> {};

// The interest of 3.17 booked; the next statement gives it as 3.57 under a FITID the bank issued
// anew. Another payee typed on its row, the rows kept and loaded back: the booking of 3.17 under
// the other name is asked about at the load and the tick as it is for a row whose payee the load
// gave, never booked beside in silence (the books would hold 6.74 for 3.57).
TEST_P(ReissuedAndCorrectedKept, APayeeTypedOnAKeptRowHidesNoBookingUnderAnotherName) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    if (IsSkipped()) return;
    const QString day = "2026-03-13";
    const double before = DayNet(day);
    ASSERT_NO_FATAL_FAILURE(Open("fx031526.ofx"));
    ASSERT_TRUE(PostOnly(3.17)) << Boxes().toStdString();
    ASSERT_NEAR(DayNet(day) - before, 3.17, 0.001) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(WriteStatement(
        "fx031526.ofx", "fxreissued.ofx",
        InterestOf("3.57") + QList<QPair<QString, QString>>{{"<FITID>DEMO-INV-0003", "<FITID>DEMO-INV-0003-R1"}}));
    ASSERT_NO_FATAL_FAILURE(Open("fxreissued.ofx"));
    const int row = ProgramUser::RowOfAmount(3.57);
    ASSERT_GT(row, 0);
    ASSERT_NO_FATAL_FAILURE(
        programtest::TypeIntoBox(ProgramUser::Main(), ProgramUser::Main()->cboPayee, row, ColPayee, "Demo Brokerage"));
    ASSERT_NO_FATAL_FAILURE(Open("fx031526.ofx"));
    EXPECT_EQ(Me().prompter.Count("fxreissued.unp"), 1) << "the payee typed is kept, and the program says where";
    ASSERT_NO_FATAL_FAILURE(Open("fxreissued.ofx", true));
    ASSERT_TRUE(GetTrnFileName().endsWith(".unp", Qt::CaseInsensitive)) << Boxes().toStdString();
    ASSERT_EQ(GetTrnCell(ColPayee, ProgramUser::RowOfAmount(3.57)).trimmed(), "Demo Brokerage");

    ASSERT_NO_FATAL_FAILURE(ExpectHeldAtLoad(3.57, {"for 3.17", "may be a part"}));
    const int refused = Me().prompter.Count(kRefused), asked = Me().prompter.Count(kTickAsks);
    ASSERT_TRUE(PostOnly(3.57)) << Boxes().toStdString();
    EXPECT_NEAR(DayNet(day) - before, 3.17, 0.001) << "booked beside its booking\n" << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    ASSERT_GT(Me().prompter.Count(kTickAsks), asked) << Boxes().toStdString();
    Me().prompter.Count("No transactions checked to be posted.");
    const QString box = Me().prompter.Named(kTickAsks).last();
    EXPECT_TRUE(box.contains("for 3.17")) << box.toStdString();
    EXPECT_TRUE(box.contains("may be a part")) << box.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ReissuedAndCorrectedKept,
                         ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const ::testing::TestParamInfo<db::Engine>& info) {
                             return std::string(info.param == db::Engine::MariaDB ? "MariaDB" : "SQLite");
                         });

INSTANTIATE_TEST_SUITE_P(Engines, CorrectedMeanwhile,
                         ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const ::testing::TestParamInfo<db::Engine>& info) {
                             return std::string(info.param == db::Engine::MariaDB ? "MariaDB" : "SQLite");
                         });

} // namespace

// The interest booked, its booking re-amounted by the suite's user, the broker's 0.00 in a newer
// statement (with FITIDs, or without them where the booking has them): the 0.00 is never booked
// beside the changed booking in silence. Under the FITID the booking was recorded with, or the
// texts-and-place name its record carries beside it, the load tells it: the changed booking is in
// the books, the row comes up unticked and a tick is refused, saying what changed.
class ZeroAfterAChange : public BookedParts, public ::testing::WithParamInterface<std::tuple<db::Engine, bool>> {};

TEST_P(ZeroAfterAChange, TheChangedBookingIsNamedBeforeTheZeroIsBooked) {
    const auto& [engine, withoutIds] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "fxint242.ofx", InterestOf("2.42")));
    ASSERT_NO_FATAL_FAILURE(Open("fxint242.ofx"));
    ASSERT_TRUE(PostOnly(2.42)) << Boxes().toStdString();
    const qint32 booked =
        qint32(Hand().Scalar("SELECT MAX(Trans_No)" + Of(" AND Status > 0 AND ABS(Amount - 2.42) < 0.005")));
    ASSERT_GT(booked, 0);
    Hand().Exec(QString("UPDATE Transactions SET Amount = 2.31 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
                    .arg(booked));
    ASSERT_NO_FATAL_FAILURE(WriteStatement(
        "fx031526.ofx", "fxint000.ofx",
        InterestOf("0.00") + QList<QPair<QString, QString>>{{"<DTSERVER>20260315", "<DTSERVER>20260320"}},
        withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxint000.ofx"));
    const auto namesTheChange = [&](const QString& text) {
        return text.contains("transaction " + QString::number(booked)) &&
               text.contains("changed in the books since");
    };
    const int zero = ProgramUser::RowOfAmount(0.00);
    ASSERT_GT(zero, 0);
    // Under the FITID or under the texts-and-place name its record carries beside it, the load
    // finds the booking its own.
    EXPECT_FALSE(IsPostChecked(zero)) << "the 0.00 ticked beside the changed booking";
    const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_TRUE(namesTheChange(status)) << status.toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().Tick(zero));
    const QString ticked = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_TRUE(ticked.startsWith("Transaction cannot be posted: ") && namesTheChange(ticked)) << ticked.toStdString();
    EXPECT_TRUE(ticked.contains("voided in the suite first")) << ticked.toStdString();
    EXPECT_FALSE(IsPostChecked(zero));
    const double held = DayNet("2026-03-13");
    const qint32 newest = qint32(Hand().Scalar("SELECT MAX(Trans_No)" + Of("")));
    PostOnly(0.00);
    EXPECT_NEAR(DayNet("2026-03-13"), held, 0.001);
    EXPECT_EQ(qint32(Hand().Scalar("SELECT MAX(Trans_No)" + Of(""))), newest) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ZeroAfterAChange,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, bool>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    (std::get<1>(info.param) ? "WithoutIds" : "WithIds");
                         });
