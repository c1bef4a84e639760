// A household member with a downloads folder of her own keeps rows of a statement; another
// member, in his own folder on the same books, posts some of them. His save cannot reach her
// kept file: her next load takes out what the books hold, and offers only the rest.
#include "two_users.h"

using namespace twousers;

namespace {

struct BookedElsewhereCase {
    const char* name;
    const char* memoRow;   // the row Anna types a memo on before she closes
    const char* bobPosts;  // the step Bob's copy takes
    bool offered;          // whether Anna is still offered her kept rows
    bool toldNotUsed;      // whether she is told her memo was not used
};

void PrintTo(const BookedElsewhereCase& c, std::ostream* os) {
    *os << c.name;
}

const BookedElsewhereCase kBookedElsewhere[] = {
    {"TheRefundAloneTypedOnAnother", "City Power", "post-row Refund", true, false},
    {"TheRefundTypedOn", "Refund", "post-row Refund", true, true},
    {"EveryRow", "City Power", "post fx031626.ofx", false, true},
};

// Bob's own folder: his settings name the same books, his Downloads the demo's statements.
class BobsOwnFolder : public TwoUsers {
protected:
    QString BobsFolder() {
        const QString bob = bobDir_.path();
        QDir().mkpath(bob + "/Downloads");
        for (const char* f : {"qmsql.ini", "QMWIN.INI", "brokers.ini"})
            EXPECT_TRUE(QFile::copy(dir_.filePath(f), bob + "/" + f)) << f;
        for (const QString& f : QDir(dir_.filePath("originals")).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(dir_.filePath("originals/" + f), bob + "/Downloads/" + f));
        return bob;
    }
    // Anna keeps the statement's rows with a memo typed on one, and closes.
    void AnnaKeepsTheRows(const char* memoRow) {
        SetKeptRowsOwner(kMyLogin);
        Me().prompter.Expect("Your changes to the transactions not posted were saved in:");
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().TypeMemo(memoRow, "Anna: typed"));
        ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
        Me().Restart();
        SetKeptRowsOwner(kMyLogin);
        ASSERT_TRUE(Kept("fx031626").contains("\"Refund\""));
    }
    // Bob, in his own folder, opens the statement and takes a step on it.
    void BobPosts(const QString& post) {
        const double refunds = LiveWithAmount(15.00);
        {
            OtherUser bob(BobsFolder(), kOtherLogin);
            for (const QString& step : {QString("open fx031626.ofx"), QString("prepare"), post}) {
                const QString answer = bob.Do(step);
                ASSERT_TRUE(answer.startsWith("ok")) << step.toStdString() << ": " << answer.toStdString();
            }
        }
        ASSERT_EQ(LiveWithAmount(15.00), refunds + 1) << "Bob's post booked the refund";
    }
    QTemporaryDir bobDir_;
};

class KeptRowsBookedElsewhere
    : public BobsOwnFolder,
      public ::testing::WithParamInterface<std::tuple<db::Engine, BookedElsewhereCase>> {};
class KeptFileBookedElsewhere : public BobsOwnFolder, public ::testing::WithParamInterface<db::Engine> {};

} // namespace

TEST_P(KeptRowsBookedElsewhere, HerNextLoadOffersOnlyWhatTheBooksDoNotHold) {
    const auto& [engine, c] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    ASSERT_NO_FATAL_FAILURE(AnnaKeepsTheRows(c.memoRow));
    ASSERT_NO_FATAL_FAILURE(BobPosts(c.bobPosts));

    int offers = 0;
    Me().prompter.answer = [&offers](const QString& p) {
        if (!p.contains("Load them instead")) return 0;
        ++offers;
        return int(vb::vbYes);
    };
    const int toldBefore = Me().prompter.Count("What was typed in your kept rows for");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    EXPECT_EQ(offers, c.offered ? 1 : 0);
    const QString kept = Kept("fx031626");
    EXPECT_FALSE(kept.contains("\"Refund\"")) << "the refund is in the books: " << kept.toStdString();
    EXPECT_EQ(Me().prompter.Count("What was typed in your kept rows for") - toldBefore, c.toldNotUsed ? 1 : 0)
        << Me().prompter.prompts.join("\n").toStdString();
    for (const QString& box : Me().prompter.prompts)
        if (box.contains("What was typed in your kept rows for"))
            EXPECT_TRUE(box.contains("posted by user bob")) << box.toStdString();
    if (!c.offered) {
        EXPECT_FALSE(QFileInfo::exists(Me().Downloads("fx031626.unp"))) << kept.toStdString();
        return;
    }
    // What the books do not hold stays, as she kept it; the refund is not offered as unposted.
    EXPECT_EQ(ProgramUser::RowNamed("Refund"), 0);
    for (int r : ProgramUser::ReviewRows())
        EXPECT_FALSE(GetTrnCell(ColRawName, r).startsWith("Refund")) << "row " << r;
    ASSERT_GT(ProgramUser::RowNamed("City Power"), 0);
    ASSERT_GT(ProgramUser::RowNamed("Green Valley"), 0);
    EXPECT_TRUE(kept.contains("City Power")) << kept.toStdString();
    if (!c.toldNotUsed)
        EXPECT_EQ(GetTrnCell(ColMemo, ProgramUser::RowNamed("City Power")).trimmed().toStdString(), "Anna: typed");
}

INSTANTIATE_TEST_SUITE_P(
    Engines, KeptRowsBookedElsewhere,
    ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB), ::testing::ValuesIn(kBookedElsewhere)),
    [](const ::testing::TestParamInfo<std::tuple<db::Engine, BookedElsewhereCase>>& info) {
        return std::string(std::get<1>(info.param).name) +
               (std::get<0>(info.param) == db::Engine::MariaDB ? "_MariaDB" : "_SQLite");
    });

// Anna chooses the kept file itself in the file window after Bob posted every row of it: she is
// told nothing is left to load, and the statement she had open stays.
TEST_P(KeptFileBookedElsewhere, ChosenItselfSaysNothingIsLeftToLoad) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    ASSERT_NO_FATAL_FAILURE(AnnaKeepsTheRows("City Power"));
    ASSERT_NO_FATAL_FAILURE(BobPosts("post fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().OpenLoadingNothing("fx031626.unp"));
    EXPECT_EQ(Me().prompter.Count("Every transaction kept in:"), 1) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_EQ(Me().prompter.Count("What was typed in your kept rows for"), 1);
    EXPECT_FALSE(QFileInfo::exists(Me().Downloads("fx031626.unp")));
    ASSERT_NE(ProgramUser::Main(), nullptr);
    EXPECT_TRUE(ProgramUser::Main()->windowTitle().endsWith("fx031526.ofx"))
        << ProgramUser::Main()->windowTitle().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, KeptFileBookedElsewhere, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         ::testsupport::EngineParamName);
