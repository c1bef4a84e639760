// What the books hold of a statement transaction is what the posting recorded when it booked it
// (and what the matching pairs with it whole), never a guess from transaction numbers, payees
// or the time the statement was loaded. One user here, driven through the windows; the other
// copy of the program in a process of its own; the suite's user as a connection of its own.
#include "two_users.h"

using namespace twousers;

namespace {

const char kFee[] = "Account maintenance fee";
const char kTransfer[] = "Transfer from savings";
const char kRefused[] = "no longer checked:";

class BookedRecord : public TwoUsers {
protected:
    // What the journal's live transactions of the day add up to (deposits add).
    double DayNet(const QString& day) {
        const QDate d = QDate::fromString(day, Qt::ISODate);
        return Hand().Scalar("SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN Amount ELSE -Amount END), 0)" +
                             Of(" AND Status > 0 AND Trans_Date >= '" + d.toString("yyyy-MM-dd") +
                                "' AND Trans_Date < '" + d.addDays(1).toString("yyyy-MM-dd") + "'"));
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
    // File > Open of the statement again, answering the offer of the kept rows.
    void OpenAgain(const QString& file, bool keptRows) {
        Me().prompter.answer = [keptRows](const QString& p) {
            return p.contains("Load them instead") ? int(keptRows ? vb::vbYes : vb::vbNo) : 0;
        };
        ASSERT_NO_FATAL_FAILURE(Me().Load(file));
        Me().prompter.answer = nullptr;
        ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    }
    // The suite's user deletes the year's newest transaction (and its lines).
    void HandDeletesNewest() {
        const qint64 newest =
            qint64(Hand().Scalar("SELECT MAX(Trans_No) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026"));
        ASSERT_GT(newest, 0);
        Hand().Exec(QString("DELETE FROM Distributions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
                        .arg(newest));
        Hand().Exec(QString("DELETE FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
                        .arg(newest));
    }
    // The suite's user books a deposit in the journal by hand, under the year's next number.
    void HandBooksDeposit(const QString& day, double amount) {
        const qint64 next =
            qint64(Hand().Scalar(
                "SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026")) +
            1;
        Hand().Exec(
            QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                    "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 3, 1, "
                    "-1, 0, "
                    "'%2', 2, %3, 0, 0, 0)")
                .arg(next)
                .arg(day, QString::number(amount, 'f', 2)));
    }
    QString Boxes() const { return me_ ? me_->prompter.prompts.join("\n") : QString(); }
    // The last box of refused rows this window showed.
    QString LastRefusal() const {
        const QStringList boxes = me_ ? me_->prompter.prompts.filter(kRefused) : QStringList();
        return boxes.isEmpty() ? QString() : boxes.last();
    }

    void PartThenWholeOneCopy(db::Engine engine, int which);
    void PartWithAnotherPayee(db::Engine engine);
    void NumberGivenAgainHidesNoPart(db::Engine engine);
    void AnotherStatementsTransactionIsNoPart(db::Engine engine);
    void BooksWithoutTheRecord(db::Engine engine);
    void SplitIntoADepositAndAChargePosts(db::Engine engine);
};

// One copy: a statement transaction split in two, one part (or both) posted; File > Open of the
// statement again with No to the kept rows shows it whole and unbooked as loaded. Its Post
// books nothing beyond its amount: a part booked leaves the whole row refused, saying how much
// is in the books; both parts booked bring it up matched with them. Opened again with Yes to
// the kept rows, the part left posts, and the books hold it whole.
struct PartCase {
    const char* name;
    const char* day;
    double whole;
    const char *first, *second; // the split as typed
    double firstNet, secondNet;
    bool bothPosted;
    const char* told; // what the box says is in the books
};
const PartCase kPartCases[] = {
    {kFee, "2026-03-14", -12.00, "7", "5", -7.00, -5.00, false, "in the books for 7.00 already"},
    {kFee, "2026-03-14", -12.00, "7", "5", -7.00, -5.00, true, ""},
    {kTransfer, "2026-03-02", 2500.00, "2000", "500", 2000.00, 500.00, false,
     "in the books for 2,000.00 already"},
    {kTransfer, "2026-03-02", 2500.00, "2000", "500", 2000.00, 500.00, true, ""},
};

void BookedRecord::PartThenWholeOneCopy(db::Engine engine, int which) {
    const PartCase& c = kPartCases[which];
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const double before = DayNet(c.day);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow(c.name, c.first, c.second));
    ASSERT_TRUE(PostOnly(c.firstNet)) << Boxes().toStdString();
    if (c.bothPosted) ASSERT_TRUE(PostOnly(c.secondNet)) << Boxes().toStdString();
    const double booked = c.firstNet + (c.bothPosted ? c.secondNet : 0);
    ASSERT_NEAR(DayNet(c.day) - before, booked, 0.001) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
    const int refused = Me().prompter.Count(kRefused);
    const bool shown = PostOnly(c.whole);
    EXPECT_NEAR(DayNet(c.day) - before, booked, 0.001) << "booked beyond its amount\n"
                                                       << Boxes().toStdString();
    if (c.bothPosted) {
        EXPECT_FALSE(shown) << "the whole row shown unmatched though both parts are in the books";
        return;
    }
    ASSERT_TRUE(shown);
    ASSERT_EQ(Me().prompter.Count(kRefused), refused + 1) << Boxes().toStdString();
    EXPECT_TRUE(LastRefusal().contains(c.told)) << LastRefusal().toStdString();
    // The kept part is what is left to book: it posts, and the books hold the whole.
    ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", true));
    ASSERT_TRUE(PostOnly(c.secondNet)) << Boxes().toStdString();
    EXPECT_NEAR(DayNet(c.day) - before, c.whole, 0.001) << Boxes().toStdString();
}

class BookedRecordOneCopy : public BookedRecord,
                            public ::testing::WithParamInterface<std::tuple<db::Engine, int>> {};

TEST_P(BookedRecordOneCopy, APartBookedIsCountedAfterTheStatementIsOpenedAgain) {
    PartThenWholeOneCopy(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BookedRecordOneCopy,
    ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB), ::testing::Range(0, 4)),
    [](const ::testing::TestParamInfo<std::tuple<db::Engine, int>>& info) {
        const PartCase& c = kPartCases[std::get<1>(info.param)];
        return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_" : "SQLite_") +
               (c.name == kFee ? "Fee" : "Transfer") + (c.bothPosted ? "BothParts" : "OnePart");
    });

// Two copies: the other copy splits the statement transaction, gives one part another payee
// (City Power) and posts that part alone; this window's Post of the transaction whole is refused,
// saying how much is in the books, and the books hold the part only.
void BookedRecord::PartWithAnotherPayee(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    struct Case {
        const char* name;
        const char* day;
        double whole;
        const char *first, *second;
        double part;
        const char* told;
    };
    const Case cases[] = {
        {kFee, "2026-03-14", -12.00, "7", "5", -7.00, "in the books for 7.00 already"},
        {kTransfer, "2026-03-02", 2500.00, "2000", "500", 2000.00, "in the books for 2,000.00 already"},
    };
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = DayNet(c.day);
        ASSERT_NO_FATAL_FAILURE(OtherDoes(QString("split-row %1|%2|%3").arg(c.name, c.first, c.second)));
        ASSERT_NO_FATAL_FAILURE(OtherDoes(QString("payee-amount %1|City Power").arg(c.part)));
        ASSERT_NO_FATAL_FAILURE(OtherDoes(QString("post-amount %1").arg(c.part)));
        ASSERT_NEAR(DayNet(c.day) - before, c.part, 0.001);
        const int refused = Me().prompter.Count(kRefused);
        ASSERT_TRUE(PostOnly(c.whole));
        EXPECT_NEAR(DayNet(c.day) - before, c.part, 0.001) << "booked beyond its amount\n"
                                                           << Boxes().toStdString();
        // The refusal comes at the Post? box when the row is ticked (the status bar names what is
        // booked), or, for a row ticked already, in the Post's box.
        const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
        if (Me().prompter.Count(kRefused) == refused) {
            EXPECT_FALSE(IsPostChecked(ProgramUser::RowOfAmount(c.whole)));
            EXPECT_TRUE(status.startsWith("Transaction cannot be posted: ")) << status.toStdString();
            EXPECT_TRUE(status.contains(c.told)) << status.toStdString();
        } else {
            ASSERT_EQ(Me().prompter.Count(kRefused), refused + 1) << Boxes().toStdString();
            EXPECT_TRUE(LastRefusal().contains(c.told)) << LastRefusal().toStdString();
        }
    }
}
TEST_F(BookedRecord, APartWithAnotherPayeeIsCounted_SQLite) {
    PartWithAnotherPayee(db::Engine::SQLite);
}
TEST_F(BookedRecord, APartWithAnotherPayeeIsCounted_MariaDB) {
    PartWithAnotherPayee(db::Engine::MariaDB);
}

// Two copies and the suite's hand. After this window's load the suite's user deletes the year's
// newest transaction, and the other copy posts both parts of the fee (7.00 + 5.00), the first
// taking the deleted number: this window's own 7.00 part is not posted, it is in the books. Then
// the suite's user deletes the newest again and books a 2,000.00 part of the transfer by hand
// under the number given again: this window's Post of the transfer whole names it as a possible
// part and books nothing; the user decides it is not one, ticks the row again, and it posts.
void BookedRecord::NumberGivenAgainHidesNoPart(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(OtherPostsTheRefund()); // the year's newest, as this window reads the books
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow(kFee, "7", "5"));
    const double feeBefore = DayNet("2026-03-14");
    ASSERT_NO_FATAL_FAILURE(HandDeletesNewest());
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes(QString("split-row %1|7|5").arg(kFee)));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-amount -7"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-amount -5"));
    ASSERT_NEAR(DayNet("2026-03-14") - feeBefore, -12.00, 0.001);
    ASSERT_TRUE(PostOnly(-7.00));
    EXPECT_NEAR(DayNet("2026-03-14") - feeBefore, -12.00, 0.001) << "booked beyond its amount\n"
                                                                 << Boxes().toStdString();

    const double transferBefore = DayNet("2026-03-02");
    ASSERT_NO_FATAL_FAILURE(HandDeletesNewest());
    ASSERT_NO_FATAL_FAILURE(HandBooksDeposit("2026-03-02", 2000.00));
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_TRUE(PostOnly(2500.00));
    EXPECT_NEAR(DayNet("2026-03-02") - transferBefore, 2000.00, 0.001) << "booked with no word\n"
                                                                       << Boxes().toStdString();
    ASSERT_EQ(Me().prompter.Count(kRefused), refused + 1) << Boxes().toStdString();
    EXPECT_TRUE(LastRefusal().contains("for 2,000.00")) << LastRefusal().toStdString();
    EXPECT_TRUE(LastRefusal().contains("may be a part")) << LastRefusal().toStdString();
    // The user's answer: not a part.
    ASSERT_TRUE(PostOnly(2500.00));
    EXPECT_EQ(Me().prompter.Count(kRefused), refused + 1) << Boxes().toStdString();
    EXPECT_NEAR(DayNet("2026-03-02") - transferBefore, 4500.00, 0.001) << Boxes().toStdString();
}
TEST_F(BookedRecord, ANumberGivenAgainHidesNoPart_SQLite) {
    NumberGivenAgainHidesNoPart(db::Engine::SQLite);
}
TEST_F(BookedRecord, ANumberGivenAgainHidesNoPart_MariaDB) {
    NumberGivenAgainHidesNoPart(db::Engine::MariaDB);
}

// Two copies: this window loads the March 15 statement; the other copy posts the March 18 one,
// whose own "Interest on cash balance" of 1.25 comes 7 days after this statement's 3.17 with the
// same payee. This window's Post of its 3.17 goes through with no box, and the books hold it.
void BookedRecord::AnotherStatementsTransactionIsNoPart(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    const double before = DayNet("2026-03-13");
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post fx031826.ofx"));
    ASSERT_NEAR(DayNet("2026-03-20"), 1.25, 0.001) << "the other statement's interest is in the books";
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_TRUE(PostOnly(3.17));
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    EXPECT_NEAR(DayNet("2026-03-13") - before, 3.17, 0.001) << Boxes().toStdString();
}
TEST_F(BookedRecord, AnotherStatementsTransactionIsNoPart_SQLite) {
    AnotherStatementsTransactionIsNoPart(db::Engine::SQLite);
}
TEST_F(BookedRecord, AnotherStatementsTransactionIsNoPart_MariaDB) {
    AnotherStatementsTransactionIsNoPart(db::Engine::MariaDB);
}

} // namespace

// Books whose administrator has not added the record's table (books of an older version): the
// posting books as before, and a part booked earlier is no record's, so the Post of the whole
// after the statement is opened again names it as a possible part and books nothing until the
// user decides.
void BookedRecord::BooksWithoutTheRecord(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    Hand().Exec("DROP TABLE StatementBookings");
    const double before = DayNet("2026-03-14");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow(kFee, "7", "5"));
    ASSERT_TRUE(PostOnly(-7.00)) << Boxes().toStdString();
    ASSERT_NEAR(DayNet("2026-03-14") - before, -7.00, 0.001) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_TRUE(PostOnly(-12.00));
    EXPECT_NEAR(DayNet("2026-03-14") - before, -7.00, 0.001) << "booked with no word\n"
                                                             << Boxes().toStdString();
    ASSERT_EQ(Me().prompter.Count(kRefused), refused + 1) << Boxes().toStdString();
    EXPECT_TRUE(LastRefusal().contains("for 7.00")) << LastRefusal().toStdString();
    EXPECT_TRUE(LastRefusal().contains("may be a part")) << LastRefusal().toStdString();
}
TEST_F(BookedRecord, BooksWithoutTheRecordAskAboutAPartBookedBefore_SQLite) {
    BooksWithoutTheRecord(db::Engine::SQLite);
}
TEST_F(BookedRecord, BooksWithoutTheRecordAskAboutAPartBookedBefore_MariaDB) {
    BooksWithoutTheRecord(db::Engine::MariaDB);
}

// The transfer of 2,500.00 split into 3,000.00 and -500.00 and posted: the books hold a deposit
// of 3,000.00 and a charge of 500.00, 2,500.00 net, with no box; opened again, it is matched.
void BookedRecord::SplitIntoADepositAndAChargePosts(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const double before = DayNet("2026-03-02");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow(kTransfer, "3000", "-500"));
    const int refused = Me().prompter.Count(kRefused);
    for (int r : ProgramUser::ReviewRows())
        if (!ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) &&
            IsPostChecked(r) != GetTrnCell(ColRawName, r).startsWith(kTransfer))
            Me().Tick(r);
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    EXPECT_NEAR(DayNet("2026-03-02") - before, 2500.00, 0.001) << Boxes().toStdString();
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*)" +
                            Of(" AND Status > 0 AND Trans_Date >= '2026-03-02' AND Trans_Date < "
                               "'2026-03-03' AND ((Check_No < 0 AND ABS(Amount - 3000) < 0.005) OR "
                               "(Check_No >= 0 AND ABS(Amount - 500) < 0.005))")),
              2.0)
        << Boxes().toStdString();
    ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
    EXPECT_EQ(ProgramUser::UnmatchedRow(kTransfer), 0) << "the books hold the transfer";
}
TEST_F(BookedRecord, ASplitIntoADepositAndAChargePosts_SQLite) {
    SplitIntoADepositAndAChargePosts(db::Engine::SQLite);
}
TEST_F(BookedRecord, ASplitIntoADepositAndAChargePosts_MariaDB) {
    SplitIntoADepositAndAChargePosts(db::Engine::MariaDB);
}
