// Two users, or two windows of one user, keeping rows of one statement in its kept file.
#include "two_users.h"

using namespace twousers;

// Both users keep rows of one statement: the other's load names whose rows the kept file
// holds, the other's Post asks nothing about mine and keeps them, and rows now in the books are
// kept for nobody; my next load brings my rows back, not the other's.
TEST_F(TwoUsers, TwoUsersRowsOfOneStatementAreKeptApart) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "Anna: meter read twice"));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    ASSERT_TRUE(Kept("fx031626").contains(Encoded("Anna: meter read twice")));
    const double balance = JournalBalance();

    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    EXPECT_EQ(OtherWasAsked("with the changes of user anna, were saved in:"), 1);
    ASSERT_NO_FATAL_FAILURE(OtherDoes("type Green Valley|Bob: check 1001"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-row Refund"));
    EXPECT_EQ(OtherWasAsked("Write over them"), 0);
    EXPECT_EQ(OtherWasAsked(kAlreadyBooked), 0);
    EXPECT_NEAR(JournalBalance(), balance + 15.00, 0.001) << "the refund is posted";
    const QString kept = Kept("fx031626");
    EXPECT_TRUE(kept.contains(Encoded("Anna: meter read twice"))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(Encoded("Bob: check 1001"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains("\"Refund\"")) << "the refund is in the books: " << kept.toStdString();

    Me().prompter.answer = [](const QString& p) {
        return p.contains("Load them instead") ? int(vb::vbYes) : 0;
    };
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.of9"));
    EXPECT_EQ(Me().prompter.Count("with your changes, were saved in:"), 1);
    EXPECT_EQ(GetTrnCell(ColMemo, ProgramUser::RowNamed("City Power")).trimmed().toStdString(),
              "Anna: meter read twice");
    EXPECT_NE(GetTrnCell(ColMemo, ProgramUser::RowNamed("Green Valley")).trimmed().toStdString(),
              "Bob: check 1001");
    EXPECT_EQ(ProgramUser::RowNamed("Refund"), 0) << "not offered again as not posted";
}

// Two windows of one user (two copies under one system account, no profiles) with one
// statement: each Post and close keeps the other window's rows of each transaction it did not
// change itself, asks nothing, and keeps no row the other window posted.
TEST_F(TwoUsers, TwoWindowsOfOneUserKeepEachOthersRows) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    otherLogin_ = kMyLogin;
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "Window one: meter read twice"));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    const double balance = JournalBalance();

    ASSERT_NO_FATAL_FAILURE(OtherDoes("type Green Valley|Window two: check 1001"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-row Refund"));
    EXPECT_EQ(OtherWasAsked("Write over them"), 0);
    EXPECT_NEAR(JournalBalance(), balance + 15.00, 0.001) << "the refund is posted";
    QString kept = Kept("fx031626");
    EXPECT_TRUE(kept.contains(Encoded("Window one: meter read twice"))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(Encoded("Window two: check 1001"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains("\"Refund\"")) << "the refund is in the books: " << kept.toStdString();

    // This window changes its own row again and closes: the other window's row stays, and the
    // refund this window still shows as not posted is not kept again.
    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "Window one: second note"));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
    EXPECT_EQ(Me().prompter.Count("Write over them"), 0);
    kept = Kept("fx031626");
    EXPECT_TRUE(kept.contains(Encoded("Window one: second note"))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(Encoded("Window two: check 1001"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains("\"Refund\"")) << kept.toStdString();
    EXPECT_EQ(kept.count("\r\n"), 2) << kept.toStdString();
    // The other window's Post took the statement to the archive: this window's close says so.
    EXPECT_EQ(Me().prompter.Count("The statement file is no longer there:"), 1);
}

// Both windows loaded the statement before any kept file was written. The other window posts
// the refund; this window, which never read the kept file, closes: the refund it still shows is
// not kept again (the file's rows of this user lack it: it was posted there), nothing is asked,
// and the other window's memo stays.
TEST_F(TwoUsers, AWindowThatNeverReadTheKeptFileDoesNotKeepARowTheOtherPosted) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    otherLogin_ = kMyLogin;
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("type Green Valley|Window two: check 1001"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-row Refund"));
    ASSERT_FALSE(Kept("fx031626").contains("\"Refund\"")) << Kept("fx031626").toStdString();

    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "Window one: meter read twice"));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
    EXPECT_EQ(Me().prompter.Count("Write over them"), 0) << Me().prompter.prompts.join("\n").toStdString();
    const QString kept = Kept("fx031626");
    EXPECT_FALSE(kept.contains("\"Refund\"")) << "the refund is in the books: " << kept.toStdString();
    EXPECT_TRUE(kept.contains(Encoded("Window one: meter read twice"))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(Encoded("Window two: check 1001"))) << kept.toStdString();
    // The other window's Post took the statement to the archive: this window's close says so.
    EXPECT_EQ(Me().prompter.Count("The statement file is no longer there:"), 1);
}

// Two windows changed one row: File > Save Unposted Transactions... asks about it as File >
// Close does ("Write over them with the transactions shown?"), and No keeps the other window's.
TEST_F(TwoUsers, FileSaveAsksAboutARowBothWindowsChangedAsCloseDoes) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    otherLogin_ = kMyLogin;
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("type City Power|Window two: meter"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("save"));
    ASSERT_TRUE(Kept("fx031626").contains(Encoded("Window two: meter")));

    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "Window one: meter"));
    Me().prompter.answer = [](const QString& p) {
        return p.startsWith("File already exists!") ? int(vb::vbYes) : 0;
    };
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    EXPECT_EQ(Me().prompter.Count("Write over them with the transactions shown?"), 1)
        << Me().prompter.prompts.join("\n").toStdString();
    const QString kept = Kept("fx031626");
    EXPECT_TRUE(kept.contains(Encoded("Window two: meter"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains(Encoded("Window one: meter"))) << kept.toStdString();
}

// The other window of this user kept a memo for the refund; this window posts the refund: the
// memo is not used, and this user is told so once, with the row.
namespace {
class MemoKeptElsewhere : public TwoUsers, public ::testing::WithParamInterface<db::Engine> {};
} // namespace

TEST_P(MemoKeptElsewhere, AMemoKeptElsewhereForARowPostedHereIsToldOnce) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    otherLogin_ = kMyLogin;
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("type Refund|Window two: the kettle"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("save"));
    ASSERT_TRUE(Kept("fx031626").contains(Encoded("Window two: the kettle")));

    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    const int refund = ProgramUser::RowNamed("Refund");
    for (int r : ProgramUser::ReviewRows())
        if (r != refund && !ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r))
            ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const QStringList& boxes = Me().prompter.prompts;
    EXPECT_EQ(Me().prompter.Count("was not used"), 1) << boxes.join("\n").toStdString();
    for (const QString& box : boxes)
        if (box.contains("was not used")) EXPECT_TRUE(box.contains(" Refund ")) << box.toStdString();
    EXPECT_FALSE(Kept("fx031626").contains("\"Refund\"")) << Kept("fx031626").toStdString();
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
    EXPECT_EQ(Me().prompter.Count("was not used"), 1) << "told once";
    // Neither the Post nor the close asks whether to write over the other window's row of the
    // refund: the Post books it, and the kept file is written without it.
    EXPECT_EQ(Me().prompter.Count("changed here, was also changed since in another window"), 0)
        << boxes.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, MemoKeptElsewhere, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         ::testsupport::EngineParamName);

// A statement with two fees alike in every text: Anna keeps a memo on the second; Bob posts the
// first. Anna's memo stays kept, and her next load brings it back on the fee left.
TEST_F(TwoUsers, AnotherUsersPostOfOneOfTwoLikeFeesKeepsMyMemoOnTheOther) {
    ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
    for (const QString& where : {"Downloads", "originals"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_FIXTURES_DIR "/kept/fx032126.ofx"),
                                dir_.filePath(where + "/fx032126.ofx")));
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx032126.ofx"));
    std::vector<int> fees;
    for (int r : ProgramUser::ReviewRows())
        if (GetTrnCell(ColRawName, r).startsWith("Account maintenance fee")) fees.push_back(r);
    ASSERT_EQ(fees.size(), 2u);
    hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, fees[1] - 1, ColMemo - 1, "Anna: second fee");
    hands::Settle();
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    ASSERT_TRUE(Kept("fx032126").contains(Encoded("Anna: second fee")));
    const double balance = JournalBalance();

    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx032126.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-row Account maintenance fee"));
    ASSERT_NEAR(JournalBalance(), balance - 7.50, 0.001) << "one fee is posted";
    EXPECT_TRUE(Kept("fx032126").contains(Encoded("Anna: second fee"))) << Kept("fx032126").toStdString();

    Me().prompter.answer = [](const QString& p) {
        return p.contains("Load them instead") ? int(vb::vbYes) : 0;
    };
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx032126.of9"));
    EXPECT_EQ(Me().prompter.Count("with your changes, were saved in:"), 1);
    const int fee = ProgramUser::RowNamed("Account maintenance fee");
    ASSERT_GT(fee, 0) << "the fee left is offered";
    EXPECT_EQ(GetTrnCell(ColMemo, fee).trimmed().toStdString(), "Anna: second fee");
}

// Two fees alike to the books: alike in every text, or in every text but the FITID (which the
// books do not keep). One booking is one statement transaction's: the other fee is ready to
// post while the books hold one such fee, and is matched once they hold two.
// The cases: the statement, and which fee I post first (0 the first, 1 the second).
class TwoUsersLikeFees : public TwoUsers, public ::testing::WithParamInterface<std::tuple<const char*, int>> {
protected:
    static QString File() { return std::get<0>(GetParam()); }
    static int FirstPosted() { return std::get<1>(GetParam()); }
    void StartWithTheStatement() {
        ASSERT_NO_FATAL_FAILURE(Start(db::Engine::SQLite));
        for (const QString& where : {"Downloads", "originals"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_FIXTURES_DIR "/kept/") + File(),
                                    dir_.filePath(where + "/" + File())));
        SetKeptRowsOwner(kMyLogin);
    }
    QString Archived() const { return File().chopped(1) + "9"; }
    static double Fees() {
        return Scalar(
            "SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND Status > 0 AND "
            "Check_No >= 0 AND ABS(Amount - 7.5) < 0.001");
    }
    // The review rows of the fee, posted here or not, hidden or not.
    static std::vector<int> FeeRows() {
        std::vector<int> rows;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).startsWith("Account maintenance fee")) rows.push_back(r);
        return rows;
    }
    // The row alone is checked and posted.
    void PostOnly(int row) {
        for (int r : ProgramUser::ReviewRows())
            if (r != row && !ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r))
                ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
        if (!IsPostChecked(row)) ASSERT_NO_FATAL_FAILURE(Me().Tick(row));
        ASSERT_TRUE(IsPostChecked(row));
        ASSERT_NO_FATAL_FAILURE(Me().Post());
    }
};

// The other window posts one fee (either) while I look at both, and its save takes that fee
// out of the kept file. To the books one fee is like the other: the booking is taken as the fee
// the file lost, so my Post of the other books it, and my Post of that one is refused, the books
// holding both. (Without the kept file's word, order of place would give the booking to the first
// fee, and my Post of the first would be refused though the other window posted the second.)
TEST_P(TwoUsersLikeFees, TheFeeLeftIsBookedAfterTheOtherWindowPostedOneAndThatOneIsNotBookedAgain) {
    ASSERT_NO_FATAL_FAILURE(StartWithTheStatement());
    // The other window's Post archived the statement before mine.
    Me().prompter.Expect("This statement was archived already (in your other window):");
    otherLogin_ = kMyLogin;
    ASSERT_NO_FATAL_FAILURE(Me().Load(File()));
    const std::vector<int> fees = FeeRows();
    ASSERT_EQ(fees.size(), 2u);
    for (int r : fees)
        ASSERT_FALSE(IsRowMatched(r));
    const int postedThere = fees[size_t(FirstPosted())], left = fees[size_t(1 - FirstPosted())];
    const double before = Fees();
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open " + File()));
    ASSERT_EQ(Other()
                  .Do(QString("post-nth Account maintenance fee|%1").arg(FirstPosted() + 1))
                  .section("; count ", 1)
                  .toStdString(),
              "1");
    ASSERT_EQ(Fees(), before + 1);

    ASSERT_NO_FATAL_FAILURE(PostOnly(left));
    EXPECT_EQ(Me().prompter.Count(kAlreadyBooked), 0) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_TRUE(IsRowPosted(left));
    EXPECT_EQ(Fees(), before + 2) << "the fee left is booked";

    if (!IsRowMatched(postedThere)) ASSERT_NO_FATAL_FAILURE(PostOnly(postedThere));
    EXPECT_FALSE(IsRowPosted(postedThere));
    EXPECT_TRUE(IsRowMatched(postedThere));
    EXPECT_EQ(Fees(), before + 2) << "the fee posted there is not booked twice";
}

// I type a memo on the fee the other window posted, then post the other fee: my Post takes the
// booking as the fee posted there and shows it matched, so my memo is not used. I am told so,
// once, naming the fee; it had been dropped in silence (the row was not one I posted, so the box
// of rows found in the books did not name it).
TEST_P(TwoUsersLikeFees, AMemoOnTheFeeTheOtherWindowPostedIsToldNotUsedWhenMyPostShowsItMatched) {
    ASSERT_NO_FATAL_FAILURE(StartWithTheStatement());
    // The other window's Post archived the statement before mine.
    Me().prompter.Expect("This statement was archived already (in your other window):");
    otherLogin_ = kMyLogin;
    ASSERT_NO_FATAL_FAILURE(Me().Load(File()));
    const std::vector<int> fees = FeeRows();
    ASSERT_EQ(fees.size(), 2u);
    const int postedThere = fees[size_t(FirstPosted())], left = fees[size_t(1 - FirstPosted())];
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open " + File()));
    ASSERT_EQ(Other()
                  .Do(QString("post-nth Account maintenance fee|%1").arg(FirstPosted() + 1))
                  .section("; count ", 1)
                  .toStdString(),
              "1");
    hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, postedThere - 1, ColMemo - 1,
                         "Anna: on the fee posted there");
    hands::Settle();

    ASSERT_NO_FATAL_FAILURE(PostOnly(left));
    EXPECT_TRUE(IsRowPosted(left));
    EXPECT_TRUE(IsRowMatched(postedThere));
    EXPECT_EQ(Me().prompter.Count(kAlreadyBooked), 0);
    QStringList told;
    for (const QString& p : Me().prompter.prompts)
        if (p.contains("was not used")) told << p;
    ASSERT_EQ(told.size(), 1) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_EQ(Me().prompter.Count("Write over them"), 0)
        << Me().prompter.prompts.join("\n----\n").toStdString();
    EXPECT_TRUE(told[0].contains("What was typed here")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("Account maintenance fee")) << told[0].toStdString();
    EXPECT_FALSE(Kept(File().chopped(4)).contains(Encoded("Anna: on the fee posted there")));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
    EXPECT_EQ(Me().prompter.Count("was not used"), 1) << "told once";
}

// I post one fee and keep a memo on the other. Loaded again from the kept file, the other is
// ready to post while the books hold one fee (where the books cannot tell which fee they hold,
// once its tick's question is answered Yes); once the other user posted it from the statement,
// the fees come up matched.
TEST_P(TwoUsersLikeFees, AKeptLikeFeeIsReadyWhileTheBooksHoldOneAndMatchedWhenTheyHoldTwo) {
    ASSERT_NO_FATAL_FAILURE(StartWithTheStatement());
    // The kept fee is saved at the close; once the other user posted it, what I typed for it is
    // in the books already.
    Me().prompter.Expect("Your changes to the transactions not posted were saved in:");
    Me().prompter.Expect("What was typed in your kept rows for this transaction was not used: it is in the books already.");
    ASSERT_NO_FATAL_FAILURE(Me().Load(File()));
    std::vector<int> fees = FeeRows();
    ASSERT_EQ(fees.size(), 2u);
    const int kept = fees[size_t(1 - FirstPosted())];
    hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, kept - 1, ColMemo - 1, "Anna: second fee");
    hands::Settle();
    const double before = Fees();
    ASSERT_NO_FATAL_FAILURE(PostOnly(fees[size_t(FirstPosted())]));
    ASSERT_EQ(Fees(), before + 1);
    ASSERT_TRUE(Kept(File().chopped(4)).contains(Encoded("Anna: second fee")));

    Me().prompter.answer = [](const QString& p) {
        return p.contains("Load them instead") ? int(vb::vbYes) : 0;
    };
    ASSERT_NO_FATAL_FAILURE(Me().Load(Archived()));
    fees = FeeRows();
    ASSERT_EQ(fees.size(), 1u);
    EXPECT_EQ(GetTrnCell(ColMemo, fees[0]).trimmed().toStdString(), "Anna: second fee");
    EXPECT_FALSE(IsRowMatched(fees[0])) << "the one fee in the books is the first's";
    // Like fees of one amount the books cannot tell apart: under FITIDs, the one booked is recorded
    // under a name these rows do not hold, and the kept fee comes up unticked, its tick asking;
    // Yes makes it ready.
    if (!IsPostChecked(fees[0])) {
        const int asked = Me().prompter.Count("Tick it to be posted");
        Me().prompter.answer = [](const QString& p) {
            return p.contains("Tick it to be posted") ? int(vb::vbYes) : 0;
        };
        ASSERT_NO_FATAL_FAILURE(Me().Tick(fees[0]));
        Me().prompter.answer = nullptr;
        EXPECT_EQ(Me().prompter.Count("Tick it to be posted"), asked + 1);
    }
    EXPECT_TRUE(IsPostChecked(fees[0]));

    // The other user's statement shows the fee I posted matched by its record, whichever of the
    // like fees it was, and the other ready.
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open " + Archived()));
    ASSERT_EQ(Other()
                  .Do(QString("post-nth Account maintenance fee|%1").arg(2 - FirstPosted()))
                  .section("; count ", 1)
                  .toStdString(),
              "1");
    ASSERT_EQ(Fees(), before + 2);
    // The statement itself (No to my kept rows): both fees come up matched.
    Me().prompter.answer = [](const QString& p) {
        return p.contains("Load them instead") ? int(vb::vbNo) : 0;
    };
    ASSERT_NO_FATAL_FAILURE(Me().Load(Archived()));
    ASSERT_EQ(FeeRows().size(), 2u);
    for (int r : FeeRows()) {
        EXPECT_TRUE(IsRowMatched(r)) << "the books hold both fees";
        EXPECT_FALSE(IsPostChecked(r));
    }
}

// I keep a memo on one fee; the other window posts the other fee (the books held none) and
// takes it out of the kept file. My save must take the fee gone from the file as the one booked:
// the fee I typed on stays kept with its memo, and comes back ready to post. (Counting the one
// booking as the first fee's by place dropped both fees from the file when the second was posted.)
TEST_P(TwoUsersLikeFees, MySaveKeepsTheFeeLeftWhenTheOtherWindowPostedTheOtherAndTookItOut) {
    ASSERT_NO_FATAL_FAILURE(StartWithTheStatement());
    otherLogin_ = kMyLogin;
    ASSERT_NO_FATAL_FAILURE(Me().Load(File()));
    std::vector<int> fees = FeeRows();
    ASSERT_EQ(fees.size(), 2u);
    const int left = fees[size_t(1 - FirstPosted())];
    hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, left - 1, ColMemo - 1, "Anna: fee left");
    hands::Settle();
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    const QString base = File().chopped(4);
    const auto feeLines = [&] { return Kept(base).count("Account maintenance fee"); };
    ASSERT_EQ(feeLines(), 2);
    const double before = Fees();

    ASSERT_NO_FATAL_FAILURE(OtherDoes("open " + File()));
    ASSERT_EQ(Other()
                  .Do(QString("post-nth Account maintenance fee|%1").arg(FirstPosted() + 1))
                  .section("; count ", 1)
                  .toStdString(),
              "1");
    ASSERT_EQ(Fees(), before + 1);
    ASSERT_EQ(feeLines(), 1) << Kept(base).toStdString();
    ASSERT_TRUE(Kept(base).contains(Encoded("Anna: fee left")));

    Me().prompter.answer = [](const QString& p) {
        return p.startsWith("File already exists!") ? int(vb::vbYes) : 0;
    };
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    EXPECT_EQ(feeLines(), 1) << "the fee left stays kept\n" << Kept(base).toStdString();
    EXPECT_TRUE(Kept(base).contains(Encoded("Anna: fee left"))) << Kept(base).toStdString();
    EXPECT_EQ(Me().prompter.Count("was not used"), 0) << Me().prompter.prompts.join("\n").toStdString();

    Me().prompter.answer = [](const QString& p) {
        return p.contains("Load them instead") ? int(vb::vbYes) : 0;
    };
    ASSERT_NO_FATAL_FAILURE(
        Me().Load(QFileInfo::exists(dir_.filePath("Downloads/" + File())) ? File() : Archived()));
    fees = FeeRows();
    ASSERT_EQ(fees.size(), 1u);
    EXPECT_EQ(GetTrnCell(ColMemo, fees[0]).trimmed().toStdString(), "Anna: fee left");
    EXPECT_FALSE(IsRowMatched(fees[0])) << "the books hold the other fee only";
    EXPECT_EQ(Fees(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, TwoUsersLikeFees,
    ::testing::Combine(::testing::Values("fx032126.ofx", "fx032226.ofx"), ::testing::Values(0, 1)),
    [](const ::testing::TestParamInfo<std::tuple<const char*, int>>& info) {
        return std::string(std::get<0>(info.param) == std::string("fx032126.ofx") ? "WithFitIds"
                                                                                  : "WithoutFitIds") +
               (std::get<1>(info.param) == 0 ? "_FirstPostedFirst" : "_SecondPostedFirst");
    });

// Another user posts the second of two like fees while I look at both, and I type a memo on the
// first. The second fee's booking is recorded as its own, so to me too it is the second fee's,
// whatever place a like fee has: my save keeps the first fee with my memo and not the second,
// and my Post of the first books it with the memo. (Bookings taken by the like fees' places gave
// it to the first fee: the save dropped my memo as not used and kept the fee in the books, and
// the Post refused the fee the books do not hold.)
// The cases: the engine, the statement (like fees with FITIDs, and alike in every text), and
// the step (0: File > Save; 1: the Post of the first fee).
class TwoUsersOtherPostedTheSecondLikeFee
    : public TwoUsers,
      public ::testing::WithParamInterface<std::tuple<db::Engine, const char*, int>> {};

TEST_P(TwoUsersOtherPostedTheSecondLikeFee, TheBookingIsTheSecondFeesForMeToo) {
    const auto [engine, file, step] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    // Bob's Post archived the statement before mine.
    Me().prompter.Expect("This statement was archived already (by user bob):");
    const QString statement = file, base = statement.chopped(4);
    for (const QString& where : {"Downloads", "originals"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(MARAVEL_FIXTURES_DIR "/kept/") + statement,
                                dir_.filePath(where + "/" + statement)));
    SetKeptRowsOwner(kMyLogin);
    const auto fees = [] {
        std::vector<int> rows;
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).startsWith("Account maintenance fee")) rows.push_back(r);
        return rows;
    };
    const auto feesBooked = [] {
        return Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Journal_No = 1 AND Status > 0 AND "
                      "Check_No >= 0 AND ABS(Amount - 7.5) < 0.001");
    };
    ASSERT_NO_FATAL_FAILURE(Me().Load(statement));
    const std::vector<int> shown = fees();
    ASSERT_EQ(shown.size(), 2u);
    const double before = feesBooked();

    ASSERT_NO_FATAL_FAILURE(OtherDoes("open " + statement));
    ASSERT_EQ(Other().Do("post-nth Account maintenance fee|2").section("; count ", 1).toStdString(), "1");
    ASSERT_EQ(feesBooked(), before + 1);

    hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, shown[0] - 1, ColMemo - 1, "Anna: first fee");
    hands::Settle();
    if (step == 0) {
        Me().prompter.answer = [](const QString& p) {
            return p.startsWith("File already exists!") ? int(vb::vbYes) : 0;
        };
        ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
        QStringList mine;
        for (const QString& line : Kept(base).split("\r\n"))
            if (line.contains("Account maintenance fee") && line.contains(QString("owner=") + kMyLogin)) mine << line;
        ASSERT_EQ(mine.size(), 1) << "my fee not in the books is kept, once\n" << Kept(base).toStdString();
        EXPECT_TRUE(mine[0].contains(Encoded("Anna: first fee"))) << mine[0].toStdString();
        EXPECT_EQ(Me().prompter.Count("was not used"), 0) << Me().prompter.prompts.join("\n").toStdString();
    } else {
        for (int r : ProgramUser::ReviewRows())
            if (r != shown[0] && !IsRowMatched(r) && IsPostChecked(r)) ASSERT_NO_FATAL_FAILURE(Me().Tick(r));
        if (!IsPostChecked(shown[0])) ASSERT_NO_FATAL_FAILURE(Me().Tick(shown[0]));
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(Me().prompter.Count(kAlreadyBooked), 0) << Me().prompter.prompts.join("\n").toStdString();
        EXPECT_TRUE(IsRowPosted(shown[0]));
        EXPECT_EQ(feesBooked(), before + 2) << "the first fee is booked";
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Distributions WHERE Entity_No = 1 AND Memos = 'Anna: first fee'"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, TwoUsersOtherPostedTheSecondLikeFee,
    ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                       ::testing::Values("fx032126.ofx", "fx032226.ofx"), ::testing::Values(0, 1)),
    [](const ::testing::TestParamInfo<std::tuple<db::Engine, const char*, int>>& info) {
        return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_" : "SQLite_") +
               (std::get<1>(info.param) == std::string("fx032126.ofx") ? "WithFitIds" : "WithoutFitIds") +
               (std::get<2>(info.param) == 0 ? "_Save" : "_Post");
    });

namespace {

struct TypingAtSave {
    const char* name;
    db::Engine engine;
    const char* otherLogin; // nullptr: no other copy
    Qt::Key end;            // how my typing ends before the save (Key_unknown: it does not)
};

const TypingAtSave kTypingAtSave[] = {
    {"my other window posted, SQLite", db::Engine::SQLite, kMyLogin, Qt::Key_unknown},
    {"my other window posted, MariaDB", db::Engine::MariaDB, kMyLogin, Qt::Key_unknown},
    {"another user posted, SQLite", db::Engine::SQLite, kOtherLogin, Qt::Key_unknown},
    {"my other window posted, Enter first", db::Engine::SQLite, kMyLogin, Qt::Key_Return},
    {"no other window", db::Engine::SQLite, nullptr, Qt::Key_unknown},
};

class MemoTypedAtSave : public TwoUsers, public ::testing::WithParamInterface<TypingAtSave> {};

} // namespace

// A memo being typed (its cell's editor still open) when the other window of my user, or another
// user, has just posted a row of the statement, then File > Save: the memo is the row's, shown and
// saved in the kept file. The same memo ended with Enter first, and the same save with no other
// window, keep it alike.
TEST_P(MemoTypedAtSave, AMemoBeingTypedIsSavedAfterTheOtherWindowPostedARow) {
    const TypingAtSave& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.engine));
    otherLogin_ = c.otherLogin ? c.otherLogin : kMyLogin;
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    if (c.otherLogin) {
        ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    }
    const int power = ProgramUser::RowNamed("City Power");
    ASSERT_GT(power, 0);
    hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, power - 1, ColMemo - 1, "typed: meter read twice", c.end);
    if (c.otherLogin) ASSERT_NO_FATAL_FAILURE(OtherDoes("post-row Refund"));
    Me().prompter.answer = [](const QString& p) { return p.startsWith("File already exists!") ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    EXPECT_EQ(GetTrnCell(ColMemo, ProgramUser::RowNamed("City Power")).trimmed().toStdString(),
              "typed: meter read twice");
    EXPECT_TRUE(Kept("fx031626").contains(Encoded("typed: meter read twice"))) << Kept("fx031626").toStdString();
    EXPECT_TRUE(GetStatusText().startsWith("Saved Unposted Transactions to file:"))
        << GetStatusText().toStdString() << "\n"
        << Me().prompter.prompts.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoTypedAtSave, ::testing::ValuesIn(kTypingAtSave),
                         [](const ::testing::TestParamInfo<TypingAtSave>& info) {
                             QString name = info.param.name;
                             name.replace(QRegularExpression("[^A-Za-z]+"), "_");
                             return name.toStdString();
                         });

namespace {

// The other copy of my user posts one row of the statement while my memo on Green Valley, the
// middle row, is being typed (or just before it is typed): the row itself, the one above it or
// the one below it (the rows below move up in the other copy's grid).
struct OtherPostsBeside {
    const char* name;
    db::Engine engine;
    const char* posted; // the row the other copy posts
    bool typedFirst;    // my typing started before the other's post
};

const OtherPostsBeside kOtherPostsBeside[] = {
    {"the row above, SQLite", db::Engine::SQLite, "City Power", true},
    {"the row above, MariaDB", db::Engine::MariaDB, "City Power", true},
    {"the row below, SQLite", db::Engine::SQLite, "Refund", true},
    {"the row below, MariaDB", db::Engine::MariaDB, "Refund", true},
    {"the row typed, SQLite", db::Engine::SQLite, "Green Valley", true},
    {"the row typed, MariaDB", db::Engine::MariaDB, "Green Valley", true},
    {"the row above before my typing, SQLite", db::Engine::SQLite, "City Power", false},
    {"the row above before my typing, MariaDB", db::Engine::MariaDB, "City Power", false},
    {"the row below before my typing, MariaDB", db::Engine::MariaDB, "Refund", false},
};

class MemoTypedBesideAPost : public TwoUsers, public ::testing::WithParamInterface<OtherPostsBeside> {};

} // namespace

// My memo, left in its cell's editor, then File > Save: the memo stays on its own row, shown and
// kept, whichever row the other copy posted; a row posted there is told as not used here, with
// the memo still shown.
TEST_P(MemoTypedBesideAPost, TheMemoStaysOnItsRowAndIsSaved) {
    const OtherPostsBeside& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.engine));
    otherLogin_ = kMyLogin;
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    const QString memo = "typed: second look";
    const auto type = [&] {
        const int row = ProgramUser::RowNamed("Green Valley");
        ASSERT_GT(row, 0);
        hands::ReplaceInCell(ProgramUser::Main()->grdMVTrn, row - 1, ColMemo - 1, memo, Qt::Key_unknown);
        ASSERT_TRUE(ProgramUser::Main()->grdMVTrn->IsEditing());
    };
    if (c.typedFirst) ASSERT_NO_FATAL_FAILURE(type());
    ASSERT_EQ(Other().Do(QString("post-row ") + c.posted).section("; count ", 1).section(';', 0, 0).toStdString(), "1");
    if (!c.typedFirst) ASSERT_NO_FATAL_FAILURE(type());
    Me().prompter.answer = [](const QString& p) { return p.startsWith("File already exists!") ? int(vb::vbYes) : 0; };
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    const QString boxes = Me().prompter.prompts.join("\n");
    int green = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (GetTrnCell(ColRawName, r).startsWith("Green Valley")) green = r;
    ASSERT_GT(green, 0);
    EXPECT_EQ(GetTrnCell(ColMemo, green).trimmed().toStdString(), memo.toStdString()) << boxes.toStdString();
    for (const char* other : {"City Power", "Refund"})
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (GetTrnCell(ColRawName, r).startsWith(other))
                EXPECT_NE(GetTrnCell(ColMemo, r).trimmed().toStdString(), memo.toStdString()) << other;
    if (QString(c.posted) == "Green Valley") {
        EXPECT_EQ(Me().prompter.Count("What was typed here for this transaction was not used"), 1) << boxes.toStdString();
        EXPECT_FALSE(Kept("fx031626").contains(Encoded(memo))) << Kept("fx031626").toStdString();
    } else {
        EXPECT_TRUE(Kept("fx031626").contains(Encoded(memo))) << Kept("fx031626").toStdString();
        EXPECT_EQ(Me().prompter.Count("not used"), 0) << boxes.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoTypedBesideAPost, ::testing::ValuesIn(kOtherPostsBeside),
                         [](const ::testing::TestParamInfo<OtherPostsBeside>& info) {
                             QString name = info.param.name;
                             name.replace(QRegularExpression("[^A-Za-z]+"), "_");
                             return name.toStdString();
                         });

// One window saves a memo, opens the statement again without its kept rows and types once more:
// the kept rows are its own write, so the close writes over them unasked. When the other window
// changed a row in the file after that write, the close still asks about that row alone (No
// keeps the other window's).
class OwnKeptWrite : public TwoUsers, public ::testing::WithParamInterface<std::tuple<db::Engine, bool>> {};

TEST_P(OwnKeptWrite, TheWindowsOwnWriteIsNotAskedAboutAndAnotherWindowsChangeIs) {
    const bool otherChanges = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(Start(std::get<0>(GetParam())));
    if (IsSkipped()) return;
    otherLogin_ = kMyLogin;
    SetKeptRowsOwner(kMyLogin);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "Mine: meter"));
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileSave"));
    ASSERT_TRUE(Kept("fx031626").contains(Encoded("Mine: meter")));

    Me().prompter.answer = [](const QString& p) { return p.contains("Load them instead") ? int(vb::vbNo) : 0; };
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    if (otherChanges) {
        ASSERT_NO_FATAL_FAILURE(OtherDoes("type Refund|Other: refund"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("keep-mine"));
        ASSERT_NO_FATAL_FAILURE(OtherDoes("save"));
        ASSERT_TRUE(Kept("fx031626").contains(Encoded("Other: refund")));
    }
    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("City Power", "Mine again: meter"));
    ASSERT_NO_FATAL_FAILURE(Me().TypeMemo("Refund", "Mine: refund"));
    Me().prompter.Expect("Your changes to the transactions not posted were saved in:");
    QStringList asked;
    Me().prompter.answer = [&asked](const QString& p) {
        if (!p.contains("Write over them with the transactions shown?")) return 0;
        asked << p;
        return int(vb::vbNo);
    };
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
    const QString kept = Kept("fx031626");
    EXPECT_TRUE(kept.contains(Encoded("Mine again: meter"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains(Encoded("Mine: meter"))) << kept.toStdString();
    if (!otherChanges) {
        EXPECT_TRUE(asked.isEmpty()) << asked.join("\n").toStdString();
        EXPECT_TRUE(kept.contains(Encoded("Mine: refund"))) << kept.toStdString();
        return;
    }
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("1 transaction of this statement")) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains("Refund")) << asked[0].toStdString();
    EXPECT_FALSE(asked[0].contains("City Power")) << asked[0].toStdString();
    EXPECT_TRUE(kept.contains(Encoded("Other: refund"))) << kept.toStdString();
    EXPECT_FALSE(kept.contains(Encoded("Mine: refund"))) << kept.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, OwnKeptWrite,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, bool>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB" : "SQLite") +
                                    (std::get<1>(info.param) ? "_OtherWindowChangedARow" : "_AloneInTheFile");
                         });
