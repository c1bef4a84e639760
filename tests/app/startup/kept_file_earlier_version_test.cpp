// A kept file as an earlier version wrote it (no byte-order mark; no owner, statement's date,
// FITID, place, typed cells or whole on its lines), holding the lines two users kept of one
// statement's transactions, loaded through the file window and posted on each engine.
#include "statement_content.h"

using namespace content;

namespace {

const QDate kDay(2026, 3, 13);

// What each user kept of the statement's interest: its whole line, or its lines split.
struct EarlierCase {
    const char* what;
    int interests;   // like interests of the day the statement gives
    bool firstSplit; // the first user's lines split 2.00 + 1.11
    int users;       // users whose lines of each interest the file holds
    bool yes;        // the answer to the tick's question of a line that may be a copy
    qint64 books;    // what one Post of every line books of the day
};
// The file cannot tell another user's copy from a like transaction: the second line of a look
// and amount comes up unticked, its tick asks, No the default; the user's Yes books it.
const EarlierCase kEarlier[] = {
    {"TwoUsersWholeLines", 1, false, 2, false, 311},
    {"OneUserSplitTheOtherWhole", 1, true, 2, false, 311},
    {"TwoUsersWholeLinesYes", 1, false, 2, true, 622},
    // Controls: one user's line books the interest, unasked; two like interests of one user, each
    // kept once, book both on the user's word.
    {"OneUsersLine", 1, false, 1, false, 311},
    {"TwoLikeInterestsOfOneUser", 2, false, 1, true, 622},
};

class EarlierKeptFile : public ContentBooks,
                        public ::testing::WithParamInterface<std::tuple<db::Engine, EarlierCase>> {};

// The file holds one transaction's lines of two users: one Post of all of them books at most the
// transaction's whole unless the user says the second is a transaction of its own.
TEST_P(EarlierKeptFile, OnePostBooksAtMostEachTransactionsWhole) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOn(engine));
    if (IsSkipped()) return;
    std::vector<Trn> trns = {{"INT", 311, kDay, "INT-0313", "Interest on cash balance"}};
    if (c.interests > 1) trns.push_back({"INT", 311, kDay, "INT-0313-B", "Interest on cash balance"});
    trns.push_back({"FEE", -1200, QDate(2026, 3, 14), "FEE-0314", "Account maintenance fee"});
    const QString name = Write("int0326", Format::Ofx, trns);
    // The fee posted, the interest kept.
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, name));
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return TrnCellNumber(ColCharge, r) > 0; }));
    const QString kept = Me().Downloads("int0326.unp");
    QList<QByteArray> whole;
    for (const QByteArray& l : Read(kept).split('\n'))
        if (l.contains("Interest on cash balance")) whole << AsEarlierVersionWroteIt(l);
    ASSERT_EQ(whole.size(), c.interests) << Read(kept).toStdString();
    QList<QByteArray> split;
    if (c.firstSplit) {
        answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
        ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, name));
        ASSERT_NO_FATAL_FAILURE(Me().SplitRow("Interest on cash balance", "2", "1.11"));
        answers_.push_back({"File already exists!", vb::vbYes});
        ASSERT_TRUE(hands::ClickMenu(ProgramUser::Main(), "File|mnuFileSave"));
        hands::Settle();
        for (const QByteArray& l : Read(kept).split('\n'))
            if (l.contains("Interest on cash balance")) split << AsEarlierVersionWroteIt(l);
        ASSERT_EQ(split.size(), 2) << Read(kept).toStdString();
        answers_.erase(answers_.begin());
        answers_.pop_back();
    }
    // The file as the earlier version left it: each user's lines, one after the other.
    QByteArray file;
    for (int u = 0; u < c.users; ++u)
        for (const QByteArray& l : (u == 0 && c.firstSplit) ? split : whole)
            file += l + "\r\n";
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
    }
    const auto held = [&] {
        return std::llround(Hand().Scalar("SELECT COALESCE(SUM(Amount), 0) FROM Transactions WHERE Entity_No = 1 AND "
                                          "Journal_No = 1 AND Status > 0 AND Check_No < 0 AND Trans_Date >= "
                                          "'2026-03-13' AND Trans_Date < '2026-03-14'") *
                            100);
    };
    const qint64 before = held();

    answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, name));
    // The line that may be a copy is unticked, the status saying why; its tick asks.
    const bool doubt = c.users > 1 || c.interests > 1;
    int copy = 0;
    for (int r : ProgramUser::ReviewRows())
        if (!IsPostChecked(r)) copy = r;
    EXPECT_EQ(copy != 0, doubt) << status_.toStdString();
    if (doubt) EXPECT_TRUE(status_.contains("another user's copy")) << status_.toStdString();
    const int asked = Me().prompter.Count(kAsks);
    answers_.push_back({kAsks, c.yes ? vb::vbYes : vb::vbNo});
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_EQ(Me().prompter.Count(kAsks) - asked, doubt ? 1 : 0) << Boxes().toStdString();
    if (doubt) {
        int style = 0;
        const QString box = LastAsked(&style);
        EXPECT_TRUE(box.contains("another user's copy")) << box.toStdString();
        EXPECT_EQ(style & 0x300, vb::vbDefaultButton2);
    }
    EXPECT_EQ(held() - before, c.books) << file.toStdString() << "\n" << Boxes().toStdString();
    ExpectNoAdviceToPostAgain();
}

// The kept file holds the interest's line as this version keeps it and another user's copy of it
// as an earlier version wrote it: one Post of both books the interest once, and the copy is told
// another user's copy of the line, not booked from an earlier statement.
class EarlierCopyBesideItsLine : public ContentBooks, public ::testing::WithParamInterface<db::Engine> {};

TEST_P(EarlierCopyBesideItsLine, IsToldBookedByThisPost) {
    ASSERT_NO_FATAL_FAILURE(StartOn(GetParam()));
    if (IsSkipped()) return;
    const std::vector<Trn> trns = {{"INT", 311, kDay, "INT-0313", "Interest on cash balance"},
                                   {"FEE", -1200, QDate(2026, 3, 14), "FEE-0314", "Account maintenance fee"}};
    const QString name = Write("int0326", Format::Ofx, trns);
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, name));
    ASSERT_NO_FATAL_FAILURE(PostOnly([](int r) { return TrnCellNumber(ColCharge, r) > 0; }));
    const QString kept = Me().Downloads("int0326.unp");
    QByteArray file = Read(kept);
    QByteArray copy;
    for (const QByteArray& l : file.split('\n'))
        if (l.contains("Interest on cash balance")) copy = AsEarlierVersionWroteIt(l);
    ASSERT_FALSE(copy.isEmpty()) << file.toStdString();
    if (!file.endsWith('\n')) file += "\r\n";
    file += copy + "\r\n";
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
    }
    answers_.insert(answers_.begin(), {"Load them instead", vb::vbYes});
    ASSERT_NO_FATAL_FAILURE(OpenIn(2026, 3, name));
    int lines = 0;
    for (int r : ProgramUser::ReviewRows())
        if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && GetTrnCell(ColRawName, r).startsWith("Interest"))
            ++lines;
    ASSERT_EQ(lines, 2) << file.toStdString();
    answers_.push_back({"no longer checked", vb::vbOK});
    answers_.push_back({kAsks, vb::vbYes});
    const int boxes = BoxCount();
    ASSERT_NO_FATAL_FAILURE(PostAll());
    EXPECT_EQ(LiveOn(311, kDay), 1) << Boxes().toStdString();
    const QString told = status_ + "\n" + Me().prompter.prompts.mid(boxes).join("\n") + "\n" +
                         hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_FALSE(told.contains("before this one was loaded")) << told.toStdString();
    EXPECT_TRUE(told.contains("another user's copy of that line")) << told.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, EarlierCopyBesideItsLine, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const auto& info) { return std::string(info.param == db::Engine::MariaDB ? "MariaDB" : "SQLite"); });

INSTANTIATE_TEST_SUITE_P(Cases, EarlierKeptFile,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::ValuesIn(kEarlier)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB"
                                                                                                : "SQLite") +
                                    "_" + std::get<1>(info.param).what;
                         });

} // namespace
