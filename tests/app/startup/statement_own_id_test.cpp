// A statement transaction is known by the ID its statement gives it, investment rows and their
// cash rows included: a later download that lists its rows in another order, under another
// name, with a text the broker corrected, or beside another transaction alike, finds what the
// books hold of it and of nothing else. Any ID the statement may give is kept and recorded, on
// each engine. One user, driven through the windows; the suite's user as a connection of its own.
#include "two_users.h"

#include "engine/rows/post_checks.h"
#include "engine/rows/statement_trn_key.h"

#include <QRegularExpression>

using namespace twousers;

namespace {

const char kFee[] = "Account maintenance fee";
const char kTransfer[] = "Transfer from savings";
const char kRefused[] = "no longer checked:";

// A cash transaction of the demo's statement, as a broker writes it.
QByteArray CashTrn(const char* type, const char* day, const char* amount, const QByteArray& fitId,
                   const char* name, const char* memo) {
    return QByteArray("<INVBANKTRAN>\n<STMTTRN>\n<TRNTYPE>") + type + "\n<DTPOSTED>" + day +
           "120000.000\n<TRNAMT>" + amount + "\n<FITID>" + fitId + "\n<NAME>" + name + "\n<MEMO>" + memo +
           "\n</STMTTRN>\n<SUBACCTFUND>CASH\n</INVBANKTRAN>\n";
}
QByteArray Fee(const QByteArray& fitId, const char* day = "20260314", const char* memo = "Fee") {
    return CashTrn("FEE", day, "-12.00", fitId, kFee, memo);
}
QByteArray Transfer(const char* amount, const QByteArray& fitId) {
    return CashTrn("CREDIT", "20260302", amount, fitId, kTransfer, "Deposit");
}

class StatementOwnId : public TwoUsers {
protected:
    void StartOn(db::Engine engine) {
        ASSERT_NO_FATAL_FAILURE(Start(engine));
        if (IsSkipped()) return;
        // The notices of these statements' loads and Posts; the tests check the rows and books.
        for (const char* told : {"All transactions posted.", "This statement was downloaded again after it was archived",
                                 "were saved in:", "for this transaction was not used: it is in the books already"})
            Me().prompter.Expect(told);
        statement_ = QString::fromLatin1(ReadFile(dir_.filePath("originals/fx031526.ofx")));
        const qsizetype from = statement_.indexOf("<INVBANKTRAN>");
        const qsizetype to = statement_.indexOf("</INVTRANLIST>");
        ASSERT_GT(from, 0);
        ASSERT_GT(to, from);
        head_ = statement_.left(from).toLatin1();
        tail_ = statement_.mid(to).toLatin1();
    }
    static QByteArray ReadFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The demo's statement with these transactions in its list, saved as the download of that
    // name (and as the original a post's archive leaves the test to put back).
    void Download(const QString& name, const QList<QByteArray>& trns) {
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
    // File > Open of the download: No to kept rows when offered.
    void Open(const QString& name) {
        Me().prompter.answer = [](const QString& p) {
            return p.contains("Load them instead") ? int(vb::vbNo) : 0;
        };
        ASSERT_NO_FATAL_FAILURE(Me().Load(name));
        Me().prompter.answer = nullptr;
        ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    }
    // Only these shown, unmatched rows ticked, and File > Post.
    void PostOnly(const std::vector<int>& rows) {
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) &&
                IsPostChecked(r) != (std::find(rows.begin(), rows.end(), r) != rows.end()))
                Me().Tick(r);
        ASSERT_NO_FATAL_FAILURE(Me().Post());
    }
    // The unposted rows of the name: matched ones, or the shown ones not matched.
    static std::vector<int> RowsNamed(const QString& name, bool matched) {
        std::vector<int> rows;
        for (int r : ProgramUser::ReviewRows())
            if ((matched || !ReviewGrid().RowHiddenAt(r)) && IsRowMatched(r) == matched &&
                GetTrnCell(ColRawName, r).startsWith(name))
                rows.push_back(r);
        return rows;
    }
    // The rows' net amounts (deposits up), as the grid shows them.
    static std::vector<double> AmountsOf(const std::vector<int>& rows) {
        std::vector<double> amounts;
        for (int r : rows)
            amounts.push_back(TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r));
        std::sort(amounts.begin(), amounts.end());
        return amounts;
    }
    // What the journal's live transactions of the day add up to (deposits add).
    double DayNet(const QString& day) {
        const QDate d = QDate::fromString(day, Qt::ISODate);
        return Hand().Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN Amount ELSE -Amount END), 0)" +
                             Of(" AND Status > 0 AND Trans_Date >= '" + d.toString("yyyy-MM-dd") +
                                "' AND Trans_Date < '" + d.addDays(1).toString("yyyy-MM-dd") + "'"));
    }
    QString Boxes() const { return me_ ? me_->prompter.prompts.join("\n") : QString(); }
    QString LastRefusal() const {
        const QStringList boxes = me_ ? me_->prompter.Named(kRefused) : QStringList();
        return boxes.isEmpty() ? QString() : boxes.last();
    }

    QString statement_;
    QByteArray head_, tail_;
};

// A download lists a new transfer of 500.00 before the 2,500.00 posted from the earlier one of
// that name (newest first): the 2,500.00 shows matched, the 500.00 not, and posting what shows
// unposted books the 500.00 once.
class StatementOwnIdOnEngine : public StatementOwnId, public ::testing::WithParamInterface<db::Engine> {};

TEST_P(StatementOwnIdOnEngine, ANewTransferListedFirstLeavesThePostedOneMatched) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Download("fx031526.ofx", {Transfer("2500.00", "DEMO-INV-0001")}));
    const double before = DayNet("2026-03-02");
    ASSERT_NO_FATAL_FAILURE(Open("fx031526.ofx"));
    ASSERT_EQ(RowsNamed(kTransfer, false).size(), 1u);
    ASSERT_NO_FATAL_FAILURE(PostOnly(RowsNamed(kTransfer, false)));
    ASSERT_NEAR(DayNet("2026-03-02") - before, 2500.00, 0.001) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(Download(
        "fx031526.ofx", {Transfer("500.00", "DEMO-INV-0090"), Transfer("2500.00", "DEMO-INV-0001")}));
    ASSERT_NO_FATAL_FAILURE(Open("fx031526.ofx"));
    EXPECT_EQ(AmountsOf(RowsNamed(kTransfer, true)), std::vector<double>{2500.00}) << "the one matched";
    const std::vector<int> unposted = RowsNamed(kTransfer, false);
    ASSERT_EQ(AmountsOf(unposted), std::vector<double>{500.00}) << "the one shown unposted";
    ASSERT_NO_FATAL_FAILURE(PostOnly(unposted));
    EXPECT_NEAR(DayNet("2026-03-02") - before, 3000.00, 0.001) << Boxes().toStdString();
    EXPECT_EQ(LiveWithAmount(2500.00), 1);
    EXPECT_EQ(LiveWithAmount(500.00), 1);
}

// The kept file keeps each row's ID (a split's rows their transaction's, any text); loaded back
// from it, the rows carry them again.
TEST_P(StatementOwnIdOnEngine, KeptRowsKeepTheirIds) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Download("fx031526.ofx", {Transfer("2500.00", "DEMO-INV-0001"), Fee("f&1=%")}));
    ASSERT_NO_FATAL_FAILURE(Open("fx031526.ofx"));
    ASSERT_EQ(RowsNamed(kFee, false).size(), 1u);
    ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(RowsNamed(kFee, false)[0], "7", "5"));
    const auto ids = [] {
        QStringList ids;
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r)) ids << ReviewRowOwnId(r);
        ids.sort();
        return ids;
    };
    const QStringList shown{"DEMO-INV-0001", "f&1=%", "f&1=%"};
    ASSERT_EQ(ids(), shown);
    ASSERT_TRUE(hands::ClickMenu(ProgramUser::Main(), "File|mnuFileClose"));
    Me().Restart();
    EXPECT_TRUE(Kept("fx031526").contains("fitid=f%261%3D%25")) << Kept("fx031526").toStdString();
    Me().prompter.answer = [](const QString& p) {
        return p.contains("Load them instead") ? int(vb::vbYes) : 0;
    };
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    Me().prompter.answer = nullptr;
    EXPECT_EQ(ids(), shown);
}

// A transaction split into a deposit and a charge, every line posted; the same statement saved
// under another name comes up with it matched, and a Post books nothing more of it.
struct MixedSplit {
    const char* name;
    const char* day;
    double whole;
    const char *first, *second;
};
const MixedSplit kMixedSplits[] = {
    {kTransfer, "2026-03-02", 2500.00, "3000", "-500"},
    {kFee, "2026-03-14", -12.00, "15", "-3"},
};

class MixedSplitHeld : public StatementOwnId,
                       public ::testing::WithParamInterface<std::tuple<db::Engine, MixedSplit>> {};

TEST_P(MixedSplitHeld, UnderAnotherName) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(
        Download("fx031526.ofx", {Transfer("2500.00", "DEMO-INV-0001"), Fee("DEMO-INV-0004")}));
    const double before = DayNet(c.day);
    ASSERT_NO_FATAL_FAILURE(Open("fx031526.ofx"));
    ASSERT_EQ(RowsNamed(c.name, false).size(), 1u);
    ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(RowsNamed(c.name, false)[0], c.first, c.second));
    ASSERT_EQ(RowsNamed(c.name, false).size(), 2u);
    ASSERT_NO_FATAL_FAILURE(PostOnly(RowsNamed(c.name, false)));
    ASSERT_NEAR(DayNet(c.day) - before, c.whole, 0.001) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(
        Download("fx031526x.ofx", {Transfer("2500.00", "DEMO-INV-0001"), Fee("DEMO-INV-0004")}));
    ASSERT_NO_FATAL_FAILURE(Open("fx031526x.ofx"));
    EXPECT_TRUE(RowsNamed(c.name, false).empty()) << "shown unmatched";
    ASSERT_NO_FATAL_FAILURE(PostOnly(RowsNamed(c.name, false)));
    EXPECT_NEAR(DayNet(c.day) - before, c.whole, 0.001) << Boxes().toStdString();
}

// The edges of an ID: one character; 255 characters of any text; IDs that differ only in case;
// one ID the broker gives to two fees of different days. The fee of `parted` is split 7 + 5
// and its 7 posted; the next download (under another name, its memo corrected, the fees listed
// the other way round) shows every fee: the parted one comes up unticked as booked in part, each
// other one posts whole.
struct IdEdge {
    const char* what;
    QByteArray parted, other; // the fees' IDs (other: "" for none)
    const char* otherDay;     // the other fee's
};
const QByteArray kLongId = QByteArray("Ab&c=d%e f") + QByteArray(245, 'x');
const IdEdge kIdEdges[] = {
    {"one character", "1", "", "20260314"},
    {"one character beside another", "1", "2", "20260314"},
    {"255 characters", kLongId, kLongId.toLower(), "20260314"},
    {"case only", "fee-a", "FEE-A", "20260314"},
    {"one ID for two fees", "DUP", "DUP", "20260312"},
};

class IdEdgeHeld : public StatementOwnId,
                   public ::testing::WithParamInterface<std::tuple<db::Engine, IdEdge>> {};

TEST_P(IdEdgeHeld, AFeeBookedInPartIsKnownByItsIdAlone) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    ASSERT_LE(c.parted.size(), 255);
    QList<QByteArray> first{Fee(c.parted)};
    if (!c.other.isEmpty()) first << Fee(c.other, c.otherDay);
    ASSERT_NO_FATAL_FAILURE(Download("fx031526.ofx", first));
    const auto net = [&] { return DayNet("2026-03-14") + DayNet("2026-03-12"); };
    const double before = net();
    ASSERT_NO_FATAL_FAILURE(Open("fx031526.ofx"));
    int parted = 0; // listed first of the fees of its day
    for (int r : RowsNamed(kFee, false))
        if (!parted && TrnCellDate(ColDate, r) == QDate(2026, 3, 14)) parted = r;
    ASSERT_GT(parted, 0);
    ASSERT_NO_FATAL_FAILURE(Me().SplitRowAt(parted, "7", "5"));
    const int seven = ProgramUser::RowOfAmount(-7.00);
    ASSERT_GT(seven, 0);
    ASSERT_NO_FATAL_FAILURE(PostOnly({seven}));
    ASSERT_NEAR(net() - before, -7.00, 0.001) << Boxes().toStdString();

    // Under another name, the memo corrected, the fees the other way round.
    QList<QByteArray> next{Fee(c.parted, "20260314", "Monthly fee")};
    if (!c.other.isEmpty()) next.prepend(Fee(c.other, c.otherDay, "Monthly fee"));
    ASSERT_NO_FATAL_FAILURE(Download("fx031526y.ofx", next));
    ASSERT_NO_FATAL_FAILURE(Open("fx031526y.ofx"));
    // The parted one comes up unticked, told; a tick on every fee books each other one whole.
    const QString loaded = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_TRUE(loaded.contains("in the books for 7.00 already")) << loaded.toStdString();
    int unticked = 0;
    for (int r : RowsNamed(kFee, false))
        unticked += IsPostChecked(r) ? 0 : 1;
    EXPECT_EQ(unticked, 1) << loaded.toStdString();
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_NO_FATAL_FAILURE(PostOnly(RowsNamed(kFee, false)));
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    EXPECT_NEAR(net() - before, c.other.isEmpty() ? -7.00 : -19.00, 0.001) << Boxes().toStdString();
}

std::string EngineLabel(db::Engine e) {
    return e == db::Engine::SQLite ? "SQLite" : "MariaDB";
}

INSTANTIATE_TEST_SUITE_P(Engines, StatementOwnIdOnEngine,
                         ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const ::testing::TestParamInfo<db::Engine>& info) {
                             return EngineLabel(info.param);
                         });
INSTANTIATE_TEST_SUITE_P(Engines, MixedSplitHeld,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kMixedSplits)),
                         [](const auto& info) {
                             return EngineLabel(std::get<0>(info.param)) + "_" +
                                    (std::get<1>(info.param).whole > 0 ? "Transfer" : "Fee");
                         });
INSTANTIATE_TEST_SUITE_P(Engines, IdEdgeHeld,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kIdEdges)),
                         [](const auto& info) {
                             QString what = QString::fromLatin1(std::get<1>(info.param).what);
                             what.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return EngineLabel(std::get<0>(info.param)) + "_" + what.toStdString();
                         });

} // namespace
