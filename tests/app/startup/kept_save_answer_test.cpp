// What File > Save Unposted Transactions... says it wrote when another window of the user (or
// another user) kept rows of the same statement meanwhile: the rows written as this window shows
// them are counted, and the transactions left as the other window changed them are named apart,
// so that a save never reports a row as saved that it kept the other way.
#include "two_users.h"

using namespace twousers;

namespace {

struct SaveCase {
    const char* name;
    const char* otherLogin;  // the other copy's account: mine (another window) or another user's
    const char* otherRow;    // the row the other copy types on and saves, after my load
    const char* myRow;       // the row I type on before my save
    int answer;              // my answer to "Write over them with the transactions shown?"
    int asked;               // how often I am asked it
    const char* greenValley; // my user's memo on Green Valley in the kept file after my save
    const char* status;      // the end of my save's status text (after the kept file's path)
};

const SaveCase kSaveCases[] = {
    // Only the other window changed Green Valley: kept as it left it, unasked, and said so.
    {"another window changed another row", kMyLogin, "Green Valley", "City Power", 0, 0, "there",
     " with 2 Transactions. 1 transaction kept as changed in another window or an earlier run of user anna."},
    // Both changed Green Valley: No keeps the other window's, and the answer says so.
    {"both changed the row, No", kMyLogin, "Green Valley", "Green Valley", vb::vbNo, 1, "there",
     " with 2 Transactions. 1 transaction kept as changed in another window or an earlier run of user anna."},
    // Yes writes mine: every row as shown.
    {"both changed the row, Yes", kMyLogin, "Green Valley", "Green Valley", vb::vbYes, 1, "here",
     " with 3 Transactions."},
    // Another user's rows are hers: my rows are all written as shown, nothing asked.
    {"another user changed the row", kOtherLogin, "Green Valley", "Green Valley", 0, 0, "here",
     " with 3 Transactions."},
};

class TwoCopiesSaving : public TwoUsers, public ::testing::WithParamInterface<SaveCase> {};

} // namespace

TEST_P(TwoCopiesSaving, MySaveSaysWhichRowsItWroteAsShownAndWhichItLeftAsTheOtherWindowChangedThem) {
    const SaveCase& c = GetParam();
    {
        ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
        otherLogin_ = c.otherLogin;
        SetKeptRowsOwner(kMyLogin);
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "kept: power"));
        ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
        ASSERT_TRUE(Kept("fx031626").contains(Encoded("kept: power")));

        ASSERT_NO_FATAL_FAILURE(OtherDoes("keep-mine"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes(QString("open fx031626.ofx")));
        ASSERT_NO_FATAL_FAILURE(OtherDoes(QString("type %1|there").arg(c.otherRow)));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("save"));
        ASSERT_TRUE(Kept("fx031626").contains(Encoded("there")));

        ASSERT_NO_FATAL_FAILURE(Me().TypeMemo(c.myRow, "here"));
        Me().prompter.Clear();
        Me().prompter.answer = [&c](const QString& p) {
            if (p.startsWith("File already exists!")) return int(vb::vbYes);
            return p.contains("Write over them with the transactions shown?") ? c.answer : 0;
        };
        ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
        EXPECT_EQ(Me().prompter.Count("Write over them with the transactions shown?"), c.asked)
            << Me().prompter.prompts.join("\n").toStdString();
        const QString status = GetStatusText();
        EXPECT_TRUE(status.startsWith("Saved Unposted Transactions to file:") && status.endsWith(c.status))
            << status.toStdString();
        // My user's Green Valley line holds the memo the case says.
        QString mine;
        for (const QString& line : Kept("fx031626").split("\r\n"))
            if (line.contains("Green Valley") && line.contains("owner=" + QString(kMyLogin))) mine = line;
        EXPECT_TRUE(mine.contains(Encoded(c.greenValley))) << mine.toStdString();
        // The row I typed on and the other changed alone both keep their memos.
        EXPECT_TRUE(Kept("fx031626").contains(Encoded("here")) || QString(c.greenValley) == "there")
            << Kept("fx031626").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoCopiesSaving, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                             QString name = info.param.name;
                             name.replace(QRegularExpression("[^A-Za-z]+"), "_");
                             return name.toStdString();
                         });

namespace {

// The other window of my user posts the refund, its Post holding a box (its question whether
// to post, or its question about a row we both changed, asked with the kept file let go) while
// I type on Green Valley and save. My save meets the file as it is then; the other window's
// Post counts the rows again when it writes, and asks about Green Valley there (it answers
// Yes: its own memo is written, on its word).
struct PostBoxCase {
    const char* name;
    db::Engine engine;
    const char* held; // the box of the other window's Post held open while I save
    bool iSavedFirst; // I kept a memo on Green Valley before its Post (so its question names it)
    int otherAsked;   // how often the other window is asked about rows changed on both sides
};

const PostBoxCase kPostBoxCases[] = {
    {"question to post, SQLite", db::Engine::SQLite, "Post ", false, 1},
    {"question to post, MariaDB", db::Engine::MariaDB, "Post ", false, 1},
    {"question about the row, SQLite", db::Engine::SQLite, "Write over them", true, 2},
    {"question about the row, MariaDB", db::Engine::MariaDB, "Write over them", true, 2},
};

class SavingWhileTheOtherPosts : public TwoUsers, public ::testing::WithParamInterface<PostBoxCase> {};

} // namespace

TEST_P(SavingWhileTheOtherPosts, MySaveWritesMyMemoAndTheirPostAsksAboutItBeforeWritingOverIt) {
    const PostBoxCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.engine));
    otherLogin_ = kMyLogin;
    SetKeptRowsOwner(kMyLogin);
    Me().prompter.answer = [](const QString& p) {
        if (p.contains("Load them instead")) return int(vb::vbYes);
        return p.startsWith("File already exists!") ? int(vb::vbYes) : 0;
    };
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "kept: power"));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("type Green Valley|there"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    if (c.iSavedFirst) {
        ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("Green Valley", "here first"));
        ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    }
    const double balance = JournalBalance();

    Other().Send(QString("hold %1|post-row Refund").arg(c.held));
    const QString held = Other().Answer();
    ASSERT_TRUE(held.startsWith("box")) << held.toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("Green Valley", "here"));
    Me().prompter.Clear();
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    EXPECT_EQ(Me().prompter.Count("Write over them"), 0) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_TRUE(GetStatusText().endsWith(" with 3 Transactions.")) << GetStatusText().toStdString();
    EXPECT_TRUE(Kept("fx031626").contains(Encoded("here") + "&")) << Kept("fx031626").toStdString();

    Other().Send("go");
    const QString done = Other().Answer();
    ASSERT_TRUE(done.startsWith("ok") && done.endsWith("; count 1")) << done.toStdString();
    EXPECT_NEAR(JournalBalance(), balance + 15.00, 0.001) << "the refund is posted";
    EXPECT_EQ(OtherWasAsked("Green Valley Grocers 125.00"), c.otherAsked);
    const QString kept = Kept("fx031626");
    EXPECT_TRUE(kept.contains(Encoded("there")))
        << "written on the other window's Yes: " << kept.toStdString();
    EXPECT_FALSE(kept.contains(Encoded("here"))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(Encoded("kept: power"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains("\"Refund\"")) << kept.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, SavingWhileTheOtherPosts, ::testing::ValuesIn(kPostBoxCases),
                         [](const ::testing::TestParamInfo<PostBoxCase>& info) {
                             QString name = info.param.name;
                             name.replace(QRegularExpression("[^A-Za-z]+"), "_");
                             return name.toStdString();
                         });

namespace {

// Window B (this one) keeps a memo on City Power; window A (the other copy, of the same user)
// loads it with the statement and makes its rows ready; B posts the refund alone. A types its
// memo on Green Valley, leaves the refund unchecked and posts City Power: its run tells that
// what was typed on the refund was not used (it is in the books). While that box is open, B types
// on Green Valley and saves: nothing of A's is in the file yet, so B's memo is written unasked.
// A's run then writes the rows it keeps, merged with B's save: Green Valley, changed on both
// sides, is asked about in A, and A's answer decides which memo is kept.
struct RunSaveCase {
    const char* name;
    db::Engine engine;
    bool otherWritesOver;    // A's answer to "Write over them with the transactions shown?"
    const char* greenValley; // the memo kept on Green Valley at the end
};

const RunSaveCase kRunSaveCases[] = {
    {"Yes, SQLite", db::Engine::SQLite, true, "mine: green valley"},
    {"No, SQLite", db::Engine::SQLite, false, "other: green valley"},
    {"Yes, MariaDB", db::Engine::MariaDB, true, "mine: green valley"},
    {"No, MariaDB", db::Engine::MariaDB, false, "other: green valley"},
};

class SavingWhileTheOthersRunTells : public TwoUsers, public ::testing::WithParamInterface<RunSaveCase> {};

} // namespace

TEST_P(SavingWhileTheOthersRunTells, TheRunWritesItsRowsAfterItsBoxAndAsksAboutARowSavedMeanwhile) {
    const RunSaveCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.engine));
    otherLogin_ = kMyLogin;
    SetKeptRowsOwner(kMyLogin);
    Me().prompter.answer = [](const QString& p) {
        return p.startsWith("File already exists!") ? int(vb::vbYes) : 0;
    };
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "kept: power"));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    // A's answer to a row changed on both sides: Yes ("open-yes" leaves it so), or No.
    if (!c.otherWritesOver) ASSERT_NO_FATAL_FAILURE(OtherDoes("keep-mine"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes(c.otherWritesOver ? "open-yes fx031626.ofx" : "open fx031626.ofx"));
    ASSERT_EQ(OtherWasAsked("Load them instead"), 1);
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));

    const double balance = JournalBalance();
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    const int refund = ProgramUser::RowNamed("Refund");
    ASSERT_GT(refund, 0);
    for (int r : ProgramUser::ReviewRows())
        if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r) != (r == refund))
            ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    ASSERT_TRUE(IsRowPosted(refund));
    ASSERT_NEAR(JournalBalance(), balance + 15.00, 0.001);

    ASSERT_NO_FATAL_FAILURE(OtherDoes("type Green Valley|mine: green valley"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("tick-only City Power"));
    Other().Send("hold was not used|post-loaded");
    const QString held = Other().Answer();
    ASSERT_TRUE(held.startsWith("box") && held.contains("Refund 15.00")) << held.toStdString();

    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("Green Valley", "other: green valley"));
    Me().prompter.Clear();
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    EXPECT_EQ(Me().prompter.Count("Write over them"), 0) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_TRUE(Kept("fx031626").contains(Encoded("other: green valley"))) << Kept("fx031626").toStdString();

    Other().Send("go");
    const QString done = Other().Answer();
    ASSERT_TRUE(done.startsWith("ok")) << done.toStdString();
    EXPECT_NEAR(JournalBalance(), balance + 15.00 - 64.20, 0.001) << "City Power is posted, the refund once";
    EXPECT_EQ(OtherWasAsked("Green Valley Grocers 125.00"), 1);
    EXPECT_EQ(OtherWasAsked("was not used"), 1) << "told once";
    const QString kept = Kept("fx031626");
    EXPECT_TRUE(kept.contains(Encoded(c.greenValley))) << kept.toStdString();
    EXPECT_EQ(kept.count("Green Valley"), 1) << kept.toStdString();
    EXPECT_FALSE(kept.contains("City Power")) << "posted: " << kept.toStdString();
    EXPECT_FALSE(kept.contains("\"Refund\"")) << "in the books: " << kept.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, SavingWhileTheOthersRunTells, ::testing::ValuesIn(kRunSaveCases),
                         [](const ::testing::TestParamInfo<RunSaveCase>& info) {
                             QString name = info.param.name;
                             name.replace(QRegularExpression("[^A-Za-z]+"), "_");
                             return name.toStdString();
                         });
