// What the books hold of a statement transaction is what the posting recorded when it booked it
// (and what the matching pairs with it whole), never a guess from transaction numbers, payees
// or the time the statement was loaded. One user here, driven through the windows; the other
// copy of the program in a process of its own; the suite's user as a connection of its own.
#include "two_users.h"

#include <QHelpEvent>
#include <QToolTip>

using namespace twousers;

namespace {

const char kFee[] = "Account maintenance fee";
const char kTransfer[] = "Transfer from savings";
const char kRefused[] = "no longer checked:";
// This window's first Post after the other copy's: the statement is the other's archive now.
const char kArchivedByOther[] = "This statement was archived already (by user bob):";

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
    // Books on which the record cannot be made: its name is taken by a view.
    void BooksThatCannotHaveTheRecord() {
        Hand().Exec("DROP TABLE StatementBookings");
        Hand().Exec("CREATE VIEW StatementBookings AS SELECT 1 AS Entity_No");
    }
    // The last box of refused rows this window showed.
    QString LastRefusal() const {
        const QStringList boxes = me_ ? me_->prompter.Named(kRefused) : QStringList();
        return boxes.isEmpty() ? QString() : boxes.last();
    }

    void PartThenWholeOneCopy(db::Engine engine, int which);
    void PartWithAnotherPayee(db::Engine engine);
    void SplitOffersTheRest(db::Engine engine);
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
    const char* told; // what the status says is in the books
    const char* left; // and what is left to book
};
const PartCase kPartCases[] = {
    {kFee, "2026-03-14", -12.00, "7", "5", -7.00, -5.00, false, "in the books for 7.00 already",
     "the rest needs a new split: 5.00 is left to book"},
    {kFee, "2026-03-14", -12.00, "7", "5", -7.00, -5.00, true, "", ""},
    {kTransfer, "2026-03-02", 2500.00, "2000", "500", 2000.00, 500.00, false,
     "in the books for 2,000.00 already", "the rest needs a new split: 500.00 is left to book"},
    {kTransfer, "2026-03-02", 2500.00, "2000", "500", 2000.00, 500.00, true, "", ""},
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
    // The whole row comes up unticked, the status saying what the books hold and what is left.
    const int whole = ProgramUser::RowOfAmount(c.whole);
    const QString loaded = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    if (!c.bothPosted) {
        ASSERT_GT(whole, 0);
        EXPECT_FALSE(IsPostChecked(whole)) << loaded.toStdString();
        EXPECT_TRUE(loaded.startsWith("In the books already, not ticked: ")) << loaded.toStdString();
        for (const char* said : {c.told, "(booked as transaction ", c.left})
            EXPECT_TRUE(loaded.contains(said)) << said << "\n" << loaded.toStdString();
    }
    if (c.bothPosted) {
        EXPECT_LE(whole, 0) << "the whole row shown unmatched though both parts are in the books";
        return;
    }
    // Its tick is refused with the same words.
    ASSERT_NO_FATAL_FAILURE(Me().Tick(whole));
    EXPECT_FALSE(IsPostChecked(whole));
    const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_TRUE(status.startsWith("Transaction cannot be posted: ")) << status.toStdString();
    EXPECT_TRUE(status.contains(c.told) && status.endsWith(QString(c.left) + '.')) << status.toStdString();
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
        const int noneChecked = Me().prompter.Count("No transactions checked to be posted.");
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
            EXPECT_EQ(Me().prompter.Count("No transactions checked to be posted."), noneChecked + 1);
        } else {
            ASSERT_EQ(Me().prompter.Count(kRefused), refused + 1) << Boxes().toStdString();
            EXPECT_TRUE(LastRefusal().contains(c.told)) << LastRefusal().toStdString();
        }
    }
    EXPECT_EQ(Me().prompter.Count(kArchivedByOther), 1) << Boxes().toStdString();
}
TEST_F(BookedRecord, APartWithAnotherPayeeIsCounted_SQLite) {
    PartWithAnotherPayee(db::Engine::SQLite);
}
TEST_F(BookedRecord, APartWithAnotherPayeeIsCounted_MariaDB) {
    PartWithAnotherPayee(db::Engine::MariaDB);
}

// What a tool tip shows when the pointer rests on the widget ("" when none shows).
QString TipOf(QWidget* w) {
    const QPoint at = w->rect().center();
    QTest::mouseMove(w, at);
    QHelpEvent hover(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &hover);
    QApplication::processEvents();
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return tip;
}

// Two copies: the other copy splits the fee 7 / 5 and posts the 7.00. Here the fee's Post? box is
// ticked and refused; the status bar's reason, longer than the bar, shows whole as its tool tip.
// Split Transaction on the fee says what is in the books ("In the books already: 7.00") and
// offers the rest: Remaining 5.00, which Remainder puts on the first line. OK leaves the 7.00 a
// row of its own, unticked, and the 5.00 posts: the books hold the fee whole, once.
void BookedRecord::SplitOffersTheRest(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const double before = DayNet("2026-03-14");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes(QString("split-row %1|7|5").arg(kFee)));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-amount -7"));
    ASSERT_NEAR(DayNet("2026-03-14") - before, -7.00, 0.001);

    frmMVTrn* w = ProgramUser::Main();
    w->resize(640, w->height());
    hands::Settle();
    const int fee = ProgramUser::RowOfAmount(-12.00);
    ASSERT_GT(fee, 0);
    if (IsPostChecked(fee)) Me().Tick(fee);
    Me().Tick(fee);
    EXPECT_FALSE(IsPostChecked(fee));
    const QString reason = hands::LabelShows(w->sbrPanel1);
    ASSERT_TRUE(reason.contains("in the books for 7.00 already")) << reason.toStdString();
    ASSERT_TRUE(reason.endsWith("the rest needs a new split: 5.00 is left to book.")) << reason.toStdString();
    EXPECT_LT(w->sbrPanel1->width(), w->sbrPanel1->fontMetrics().horizontalAdvance(reason))
        << "the reason fits the bar";
    EXPECT_EQ(TipOf(w->sbrPanel1).toStdString(), reason.toStdString());

    bool shown = false;
    QString booked, transaction, remaining;
    hands::WhenShown("frmMVSplit", [&](QWidget* window) {
        shown = true;
        auto* split = static_cast<frmMVSplit*>(window);
        const QLabel* label = window->findChild<QLabel*>("lblBooked");
        booked = label && label->isVisible() ? hands::LabelShows(label) : QString();
        transaction = split->GetSplitText(1, 11);
        remaining = split->GetSplitText(1, 12);
        hands::ClickCell(split->grdSplitView, 0, 0);
        EXPECT_TRUE(hands::ClickButton(window, "cmdMVSplit_4"));
        EXPECT_TRUE(hands::ClickButton(window, "cmdMVSplit_1"));
        if (window->isVisible()) static_cast<QDialog*>(window)->reject();
    });
    hands::ClickCell(w->grdMVTrn, fee - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    hands::Show(w);
    ASSERT_TRUE(shown);
    EXPECT_EQ(booked.toStdString(), "In the books already: 7.00; only the rest is split.");
    EXPECT_EQ(transaction.toStdString(), "12.00");
    EXPECT_EQ(remaining.toStdString(), "5.00");
    const int part = ProgramUser::RowOfAmount(-7.00), rest = ProgramUser::RowOfAmount(-5.00);
    ASSERT_GT(part, 0) << Boxes().toStdString();
    ASSERT_GT(rest, 0) << Boxes().toStdString();
    EXPECT_EQ(ProgramUser::RowOfAmount(-12.00), 0);
    EXPECT_FALSE(IsPostChecked(part));
    ASSERT_TRUE(PostOnly(-5.00)) << Boxes().toStdString();
    EXPECT_NEAR(DayNet("2026-03-14") - before, -12.00, 0.001) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kArchivedByOther), 1) << Boxes().toStdString();
}
TEST_F(BookedRecord, SplitOffersWhatIsNotInTheBooks_SQLite) {
    SplitOffersTheRest(db::Engine::SQLite);
}
TEST_F(BookedRecord, SplitOffersWhatIsNotInTheBooks_MariaDB) {
    SplitOffersTheRest(db::Engine::MariaDB);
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
    // The user's answer: not a part (the tick asks, naming it; Yes).
    Me().prompter.answer = [](const QString& p) {
        return p.contains("Tick it to be posted") && p.contains("2,000.00") ? int(vb::vbYes) : 0;
    };
    ASSERT_TRUE(PostOnly(2500.00));
    Me().prompter.answer = nullptr;
    EXPECT_EQ(Me().prompter.Count(kRefused), refused + 1) << Boxes().toStdString();
    EXPECT_NEAR(DayNet("2026-03-02") - transferBefore, 4500.00, 0.001) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kArchivedByOther), 1) << Boxes().toStdString();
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

// Books without the record's table where it cannot be made (books of an older version, on a
// connection that may not create tables): the posting books as before, and a part booked before
// the statement was opened again is no record's, so the load names it as a possible part of the
// whole, leaving it unticked: its tick asks, and nothing is booked until the user decides.
void BookedRecord::BooksWithoutTheRecord(db::Engine engine) {
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(BooksThatCannotHaveTheRecord());
    const double before = DayNet("2026-03-14");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow(kFee, "7", "5"));
    ASSERT_TRUE(PostOnly(-7.00)) << Boxes().toStdString();
    ASSERT_NEAR(DayNet("2026-03-14") - before, -7.00, 0.001) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
    const QString loaded = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    const int whole = ProgramUser::RowOfAmount(-12.00);
    ASSERT_GT(whole, 0);
    EXPECT_FALSE(IsPostChecked(whole)) << loaded.toStdString();
    EXPECT_TRUE(loaded.contains("for 7.00")) << loaded.toStdString();
    EXPECT_TRUE(loaded.contains("may be a part")) << loaded.toStdString();
    // The tick asks, naming it; No: nothing is booked.
    QString asked;
    Me().prompter.answer = [&asked](const QString& p) {
        if (!p.contains("Tick it to be posted")) return 0;
        asked = p;
        return int(vb::vbNo);
    };
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_TRUE(PostOnly(-12.00));
    Me().prompter.answer = nullptr;
    EXPECT_TRUE(asked.contains("for 7.00")) << Boxes().toStdString();
    EXPECT_FALSE(IsPostChecked(whole));
    EXPECT_NEAR(DayNet("2026-03-14") - before, -7.00, 0.001) << "booked with no word\n"
                                                             << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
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

// A record names its statement transaction only while the statement still says what was booked,
// parts are counted by their signs, and what this program booked is never another's.
namespace {

const char kAddedTable[] = "it has been added";
const char kUnfitTable[] = "is not the record this program keeps";
const char kRecordTable[] =
    "CREATE TABLE StatementBookings (Entity_No INT NOT NULL, Yr INT NOT NULL, Trans_No INT NOT NULL, "
    "Broker_Acct "
    "VARCHAR(64) NOT NULL, Trn_Id VARCHAR(255) NOT NULL, Trn_Date DATE NOT NULL, Trn_Cents BIGINT DEFAULT 0, "
    "Journal_No INT DEFAULT 0, Trans_Date DATE, Cents BIGINT DEFAULT 0, Shares DOUBLE DEFAULT 0, PRIMARY KEY "
    "(Entity_No, Yr, Trans_No))";
const char kPower[] = "City Power and Light";

class BookedRules : public BookedRecord, public ::testing::WithParamInterface<db::Engine> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(GetParam())); }
    // The statement file written from the demo's original with the texts replaced.
    void WriteStatement(const QString& from, const QString& name,
                        const QList<QPair<QString, QString>>& edits) {
        QString text = QString::fromLatin1(Read(dir_.filePath("originals/" + from)));
        ASSERT_FALSE(text.isEmpty());
        for (const auto& [was, now] : edits) {
            ASSERT_TRUE(text.contains(was)) << was.toStdString();
            text.replace(was, now);
        }
        QFile f(Me().Downloads(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
    }
    // The journal's live transaction of the day with this amount (either sign), 0 when none.
    qint64 BookingOf(const QString& day, double amount) {
        const QDate d = QDate::fromString(day, Qt::ISODate);
        return qint64(Hand().Scalar("SELECT COALESCE(MAX(Trans_No), 0)" +
                                    Of(" AND Status > 0 AND Trans_Date >= '" + d.toString("yyyy-MM-dd") +
                                       "' AND Trans_Date < '" + d.addDays(1).toString("yyyy-MM-dd") +
                                       "' AND ABS(ABS(Amount) - " +
                                       QString::number(std::abs(amount), 'f', 2) + ") < 0.005")));
    }
    // The shown rows the matching paired, by their net amounts.
    static QList<double> MatchedShown() {
        QList<double> nets;
        for (int r : ProgramUser::ReviewRows())
            if (!ReviewGrid().RowHiddenAt(r) && IsRowMatched(r))
                nets << TrnCellNumber(ColDeposit, r) - TrnCellNumber(ColCharge, r);
        return nets;
    }
    void LineBesideALinePaired(double other);
};

// Two users, statements that overlap: the other user loads the March 15 statement, splits the fee
// 7 / 5 and posts the 7.00; this user loads a later download that repeats the fee (same FITID).
// Its Post of the fee whole books nothing and its box says truly what the 7.00 is; the user
// splits off the rest and posts it; the other user's 5.00 is then no longer booked.
TEST_P(BookedRules, AFeeRepeatedByAnOverlappingStatementIsNotBookedBeyondItsAmount) {
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fx031526.ofx", "fx032026.ofx",
                                           {{"<DTEND>20260315160000", "<DTEND>20260320160000"},
                                            {"<DTASOF>20260315160000", "<DTASOF>20260320160000"}}));
    const double before = DayNet("2026-03-14");
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes(QString("split-row %1|7|5").arg(kFee)));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-amount -7"));
    ASSERT_NEAR(DayNet("2026-03-14") - before, -7.00, 0.001);

    ASSERT_NO_FATAL_FAILURE(Me().Load("fx032026.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_TRUE(PostOnly(-12.00)) << Boxes().toStdString();
    EXPECT_NEAR(DayNet("2026-03-14") - before, -7.00, 0.001) << "booked beyond its amount\n"
                                                             << Boxes().toStdString();
    const QString told = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    const QString said = Me().prompter.Count(kRefused) > refused ? LastRefusal() : told;
    EXPECT_TRUE(said.contains("7.00")) << said.toStdString();
    EXPECT_FALSE(said.contains("recorded for no statement transaction")) << said.toStdString();
    // The rest split off and posted: the books hold the fee whole.
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow(kFee, "7", "5"));
    ASSERT_TRUE(PostOnly(-5.00)) << Boxes().toStdString();
    EXPECT_NEAR(DayNet("2026-03-14") - before, -12.00, 0.001) << Boxes().toStdString();
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-amount -5"));
    EXPECT_NEAR(DayNet("2026-03-14") - before, -12.00, 0.001) << "the other user's part booked beyond it";
}

// The other user splits the fee of 03/14 7 / 5 and posts the 7.00; this user loads a later
// download that repeats it and gives the next fee of 12.00 a week later. The fee of 03/14 comes up
// unticked, the status naming the booking, what is held and what is left; its tick is refused
// with the same words, and a Post of what the load ticked books the fee of 03/21 alone, nothing
// refused.
TEST_P(BookedRules, AFeeBookedInPartComesUpUntickedAndTheNextFeeIsBooked) {
    if (IsSkipped()) return;
    const QString fee = QStringLiteral("<NAME>Account maintenance fee\r\n<MEMO>Fee\r\n</STMTTRN>\r\n"
                                       "<SUBACCTFUND>CASH\r\n</INVBANKTRAN>\r\n");
    ASSERT_NO_FATAL_FAILURE(WriteStatement(
        "fx031526.ofx", "fx032226.ofx",
        {{"<DTEND>20260315160000", "<DTEND>20260322160000"},
         {"<DTASOF>20260315160000", "<DTASOF>20260322160000"},
         {fee, fee + "<INVBANKTRAN>\r\n<STMTTRN>\r\n<TRNTYPE>FEE\r\n<DTPOSTED>20260321120000.000\r\n"
                     "<TRNAMT>-12.00\r\n<FITID>DEMO-INV-0005\r\n" + fee}}));
    const double before14 = DayNet("2026-03-14"), before21 = DayNet("2026-03-21");
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("prepare"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes(QString("split-row %1|7|5").arg(kFee)));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("post-amount -7"));
    ASSERT_NEAR(DayNet("2026-03-14") - before14, -7.00, 0.001);

    ASSERT_NO_FATAL_FAILURE(Me().Load("fx032226.ofx"));
    const QString loaded = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    int held = 0, next = 0;
    for (int r : ProgramUser::ReviewRows())
        if (!ReviewGrid().RowHiddenAt(r) && std::abs(TrnCellNumber(ColCharge, r) - 12.00) < 0.001)
            (TrnCellDate(ColDate, r) == QDate(2026, 3, 14) ? held : next) = r;
    ASSERT_GT(held, 0);
    ASSERT_GT(next, 0);
    EXPECT_FALSE(IsPostChecked(held)) << loaded.toStdString();
    EXPECT_TRUE(IsPostChecked(next)) << loaded.toStdString();
    EXPECT_TRUE(loaded.startsWith("In the books already, not ticked: ")) << loaded.toStdString();
    for (const char* said : {"in the books for 7.00 already (booked as transaction ", "5.00 is left to book"})
        EXPECT_TRUE(loaded.contains(said)) << said << "\n" << loaded.toStdString();
    EXPECT_FALSE(loaded.contains("03/21/2026")) << loaded.toStdString();

    ASSERT_NO_FATAL_FAILURE(Me().Tick(held));
    const QString ticked = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_FALSE(IsPostChecked(held));
    EXPECT_TRUE(ticked.startsWith("Transaction cannot be posted: ")) << ticked.toStdString();
    EXPECT_TRUE(ticked.contains("in the books for 7.00 already")) << ticked.toStdString();

    const int refused = Me().prompter.Count(kRefused);
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    EXPECT_NEAR(DayNet("2026-03-14") - before14, -7.00, 0.001) << Boxes().toStdString();
    EXPECT_NEAR(DayNet("2026-03-21") - before21, -12.00, 0.001) << Boxes().toStdString();
}

// One copy: City Power's 64.20 posted; the same statement downloaded again says 66.70. The row
// comes up as the 64.20 booked, shown matched with it, and the 2.50 the broker added, a line of its
// own ready to post: its Post books the 2.50 alone with no box, and the grocer's 125.00 beside it
// posts.
TEST_P(BookedRules, ATransactionDownloadedAgainAtAnotherAmountOffersTheDifference) {
    if (IsSkipped()) return;
    const double before = DayNet("2026-03-16");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_TRUE(PostOnly(-64.20)) << Boxes().toStdString();
    ASSERT_NEAR(DayNet("2026-03-16") - before, -64.20, 0.001) << Boxes().toStdString();
    ASSERT_GT(BookingOf("2026-03-16", 64.20), 0);

    QFile::remove(Me().Downloads("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(
        WriteStatement("fx031626.ofx", "fx031626.ofx", {{"<TRNAMT>-64.20", "<TRNAMT>-66.70"}}));
    // Each Post of the corrected download keeps it beside its archive.
    Me().prompter.Expect(
        "This statement was downloaded again after it was archived; the download differs from its archive:");
    ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031626.ofx", false));
    EXPECT_EQ(MatchedShown(), QList<double>{-64.20});
    EXPECT_EQ(ProgramUser::RowOfAmount(-66.70), 0) << "the corrected row shown whole";
    const int difference = ProgramUser::RowOfAmount(-2.50);
    ASSERT_GT(difference, 0) << "the difference is not shown as a line of its own";
    EXPECT_TRUE(GetTrnCell(ColRawName, difference).startsWith(kPower));
    EXPECT_TRUE(IsPostChecked(difference));
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_TRUE(PostOnly(-2.50));
    EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    EXPECT_NEAR(DayNet("2026-03-16") - before, -66.70, 0.001) << Boxes().toStdString();
    // The grocer's row posts too.
    ASSERT_TRUE(PostOnly(-125.00)) << Boxes().toStdString();
    EXPECT_NEAR(DayNet("2026-03-16") - before, -191.70, 0.001) << Boxes().toStdString();
    EXPECT_EQ(LiveWithAmount(125.00), 1.0);
    EXPECT_EQ(LiveWithAmount(66.70), 0.0);
    EXPECT_EQ(LiveWithAmount(2.50), 1.0);
}

// One copy: a statement transaction split into parts of both signs, one part posted alone.
// Ticking the other part in the same window is taken and posts it (the parts end at the amount
// by their signs); opened again with No to the kept rows, the whole row is refused, naming what is
// held, and the kept part posts once the kept rows are loaded.
struct MixedCase {
    const char* name;
    const char* day;
    double whole;
    const char *first, *second; // the split as typed
    double lone, other;         // the nets of the part posted alone and of the other
    const char* held;           // how the box names what is held
};
const MixedCase kMixedCases[] = {
    {kTransfer, "2026-03-02", 2500.00, "3000", "-500", -500.00, 3000.00, "in the books for -500.00 already"},
    {kFee, "2026-03-14", -12.00, "15", "-3", 3.00, -15.00, "in the books for -3.00 already"},
};

TEST_P(BookedRules, AMixedSplitPostedInPartFinishesAndItsWholeRowIsRefused) {
    if (IsSkipped()) return;
    for (const MixedCase& c : kMixedCases) {
        SCOPED_TRACE(c.name);
        const double before = DayNet(c.day);
        ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
        ASSERT_NO_FATAL_FAILURE(Me().SplitRow(c.name, c.first, c.second));
        ASSERT_TRUE(PostOnly(c.lone)) << Boxes().toStdString();
        ASSERT_NEAR(DayNet(c.day) - before, c.lone, 0.001) << Boxes().toStdString();

        // Opened again, No to the kept rows: the whole row shows unticked, and its tick is refused.
        ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
        const int whole = ProgramUser::RowOfAmount(c.whole);
        ASSERT_GT(whole, 0);
        EXPECT_FALSE(IsPostChecked(whole));
        ASSERT_NO_FATAL_FAILURE(Me().Tick(whole));
        EXPECT_FALSE(IsPostChecked(whole));
        const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
        EXPECT_TRUE(status.startsWith("Transaction cannot be posted: ")) << status.toStdString();
        EXPECT_TRUE(status.contains(c.held)) << status.toStdString();

        // Yes to the kept rows: the other part's Post? box takes its tick, and it posts.
        ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", true));
        const int other = ProgramUser::RowOfAmount(c.other);
        ASSERT_GT(other, 0) << Boxes().toStdString();
        if (IsPostChecked(other)) ASSERT_NO_FATAL_FAILURE(Me().Tick(other));
        ASSERT_NO_FATAL_FAILURE(Me().Tick(other));
        EXPECT_TRUE(IsPostChecked(other)) << hands::LabelShows(ProgramUser::Main()->sbrPanel1).toStdString();
        ASSERT_TRUE(PostOnly(c.other)) << Boxes().toStdString();
        EXPECT_NEAR(DayNet(c.day) - before, c.whole, 0.001) << Boxes().toStdString();
    }
}

// The same in one window, no load between: the other part ticked after the lone part's Post.
TEST_P(BookedRules, TheOtherPartOfAMixedSplitIsTakenInTheSameWindow) {
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    for (const MixedCase& c : kMixedCases) {
        SCOPED_TRACE(c.name);
        const double before = DayNet(c.day);
        ASSERT_NO_FATAL_FAILURE(Me().SplitRow(c.name, c.first, c.second));
        ASSERT_TRUE(PostOnly(c.lone)) << Boxes().toStdString();
        const int other = ProgramUser::RowOfAmount(c.other);
        ASSERT_GT(other, 0);
        if (IsPostChecked(other)) ASSERT_NO_FATAL_FAILURE(Me().Tick(other));
        ASSERT_NO_FATAL_FAILURE(Me().Tick(other));
        const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
        EXPECT_TRUE(IsPostChecked(other)) << status.toStdString();
        EXPECT_FALSE(status.startsWith("Transaction cannot be posted")) << status.toStdString();
        ASSERT_TRUE(PostOnly(c.other)) << Boxes().toStdString();
        EXPECT_NEAR(DayNet(c.day) - before, c.whole, 0.001) << Boxes().toStdString();
    }
}

// A split of both signs, one line posted; opened again with No to the kept rows, Tools > Split
// Transaction on the whole row shows what the books hold (beyond the row's amount, or against its
// direction) and the rest as Remaining; Remainder and OK leave that part a row of its own and
// the rest posts: the day holds the statement transaction whole.
struct MixedSplitCase {
    const char* what;
    const char* name;
    const char* day;
    double whole;
    const char *first, *second;
    double lone;                     // the line posted first
    const char *booked, *remaining; // what the Split window shows
};
const MixedSplitCase kMixedSplitCases[] = {
    {"FeeLineBeyondItPosted", kFee, "2026-03-14", -12.00, "15", "-3", -15.00, "In the books already: 15.00; only the rest is split.",
     "-3.00"},
    {"FeeLineAgainstItPosted", kFee, "2026-03-14", -12.00, "15", "-3", 3.00, "In the books already: -3.00; only the rest is split.",
     "15.00"},
    {"TransferLineBeyondItPosted", kTransfer, "2026-03-02", 2500.00, "3000", "-500", 3000.00,
     "In the books already: 3,000.00; only the rest is split.", "-500.00"},
};

class MixedSplitWindow : public BookedRecord,
                         public ::testing::WithParamInterface<std::tuple<db::Engine, int>> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(std::get<0>(GetParam()))); }
};

TEST_P(MixedSplitWindow, ShowsWhatIsHeldAndOffersTheRest) {
    if (IsSkipped()) return;
    // The part posted alone is kept typed from the first load: opened again, that typing is in
    // the books already. The kept part is this window's own write: no box asks about writing
    // over it.
    Me().prompter.Expect("for this transaction was not used: it is in the books already.");
    const MixedSplitCase& c = kMixedSplitCases[std::get<1>(GetParam())];
    const double before = DayNet(c.day);
    ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow(c.name, c.first, c.second));
    ASSERT_TRUE(PostOnly(c.lone)) << Boxes().toStdString();
    ASSERT_NEAR(DayNet(c.day) - before, c.lone, 0.001) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
    frmMVTrn* w = ProgramUser::Main();
    const int row = ProgramUser::RowOfAmount(c.whole);
    ASSERT_GT(row, 0) << Boxes().toStdString();
    bool shown = false;
    QString booked, remaining;
    hands::WhenShown("frmMVSplit", [&](QWidget* window) {
        shown = true;
        auto* split = static_cast<frmMVSplit*>(window);
        const QLabel* label = window->findChild<QLabel*>("lblBooked");
        booked = label && label->isVisible() ? hands::LabelShows(label) : QString();
        remaining = split->GetSplitText(1, 12);
        hands::ClickCell(split->grdSplitView, 0, 0);
        EXPECT_TRUE(hands::ClickButton(window, "cmdMVSplit_4"));
        EXPECT_TRUE(hands::ClickButton(window, "cmdMVSplit_1"));
        if (window->isVisible()) static_cast<QDialog*>(window)->reject();
    });
    hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
    ASSERT_TRUE(hands::ClickMenu(w, "Tools|Split Transaction..."));
    hands::Show(w);
    ASSERT_TRUE(shown);
    EXPECT_EQ(booked.toStdString(), c.booked);
    EXPECT_EQ(remaining.toStdString(), c.remaining);
    const double rest = c.whole - c.lone;
    ASSERT_TRUE(PostOnly(rest)) << Boxes().toStdString();
    EXPECT_NEAR(DayNet(c.day) - before, c.whole, 0.001) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count("Write over them with the transactions shown?"), 0) << Boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, MixedSplitWindow,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Range(0, int(std::size(kMixedSplitCases)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    kMixedSplitCases[std::get<1>(info.param)].what;
                         });

// Books on which the record cannot be made: what this window booked since its load is its own,
// never a possible part of another row. Two charges of one day posted one by one, and a split
// posted in two Posts, all post with no box; the books hold each once.
TEST_P(BookedRules, WithoutTheRecordThisWindowsOwnBookingsAreNoPossibleParts) {
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(BooksThatCannotHaveTheRecord());
    const double day16 = DayNet("2026-03-16"), day14 = DayNet("2026-03-14");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_TRUE(PostOnly(-64.20)) << Boxes().toStdString();
    ASSERT_TRUE(PostOnly(-125.00)) << Boxes().toStdString();
    EXPECT_NEAR(DayNet("2026-03-16") - day16, -189.20, 0.001) << Boxes().toStdString();

    ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow(kFee, "7", "5"));
    ASSERT_TRUE(PostOnly(-7.00)) << Boxes().toStdString();
    ASSERT_TRUE(PostOnly(-5.00)) << Boxes().toStdString();
    EXPECT_NEAR(DayNet("2026-03-14") - day14, -12.00, 0.001) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kRefused), 0) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kAddedTable), 0) << Boxes().toStdString();
}

// Books without the record, on a connection that may create tables: the first Post adds it and
// says so once; what it books is recorded, so a part posted is counted after the statement is
// opened again.
TEST_P(BookedRules, BooksWithoutTheRecordGetItAtTheirFirstPost) {
    if (IsSkipped()) return;
    Hand().Exec("DROP TABLE StatementBookings");
    const double before = DayNet("2026-03-14");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow(kFee, "7", "5"));
    ASSERT_TRUE(PostOnly(-7.00)) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kAddedTable), 1) << Boxes().toStdString();
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM StatementBookings WHERE Cents = -700"), 1.0);

    ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_TRUE(PostOnly(-12.00));
    EXPECT_NEAR(DayNet("2026-03-14") - before, -7.00, 0.001) << Boxes().toStdString();
    const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    const QString said = Me().prompter.Count(kRefused) > refused ? LastRefusal() : status;
    EXPECT_TRUE(said.contains("in the books for 7.00 already")) << said.toStdString();
    EXPECT_EQ(Me().prompter.Count(kAddedTable), 1) << "told again\n" << Boxes().toStdString();
}

// Books without the record; another copy adds it after this one looked (the suite's user here,
// as another copy's first Post would): this copy's Post finds it there, records its booking in it,
// and says nothing of having added it.
TEST_P(BookedRules, ARecordAnotherCopyAddedIsNotSaidToBeAddedHere) {
    if (IsSkipped()) return;
    Hand().Exec("DROP TABLE StatementBookings");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow(kFee, "7", "5"));
    Hand().Exec(kRecordTable);
    ASSERT_TRUE(PostOnly(-7.00)) << Boxes().toStdString();
    EXPECT_EQ(Me().prompter.Count(kAddedTable), 0) << Boxes().toStdString();
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM StatementBookings WHERE Cents = -700"), 1.0);
}

// The fee posted in the 2026 run; the program started in 2027 opens the same statement again.
// Its Post books nothing more, and its box says the books held the fee before the statement was
// loaded (in the books of 2026), never that another user or copy posted it meanwhile.
TEST_P(BookedRules, AStatementPostedLastYearIsNotSaidToBePostedMeanwhileByAnother) {
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    ASSERT_TRUE(PostOnly(-12.00)) << Boxes().toStdString();
    const auto fees = [&] {
        return Hand().Scalar("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Status > 0 AND "
                             "ABS(ABS(Amount) - 12) < 0.005");
    };
    ASSERT_EQ(fees(), 1.0);
    ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
    Me().Restart();
    Hand().Exec("UPDATE Entity SET Year_List = '2025|2026|2027' WHERE Entity_No = 1");
    Me().year = 2027;
    ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
    const int refused = Me().prompter.Count(kRefused);
    if (ProgramUser::RowOfAmount(-12.00) > 0) {
        // Ticked and posted: refused by its Post? box (the status bar says why) or by the Post.
        ASSERT_TRUE(PostOnly(-12.00)) << Boxes().toStdString();
        const QString said = Me().prompter.Count(kRefused) > refused
                                 ? LastRefusal()
                                 : hands::LabelShows(ProgramUser::Main()->sbrPanel1);
        EXPECT_TRUE(said.contains("in the books")) << said.toStdString();
        EXPECT_TRUE(said.contains("in the books of 2026")) << said.toStdString();
        EXPECT_FALSE(said.contains("meanwhile")) << said.toStdString();
        EXPECT_FALSE(said.contains("another user")) << said.toStdString();
    }
    EXPECT_EQ(fees(), 1.0) << Boxes().toStdString();
}

// A table of that name made otherwise (by hand): one box says so, and statements load and post as
// on books without the record, with no other box, however often they are loaded.
struct OtherShape {
    const char* what;
    const char* table;
};
const OtherShape kOtherShapes[] = {
    {"columns missing",
     "CREATE TABLE StatementBookings (Entity_No INT NOT NULL, Yr INT NOT NULL, Trans_No INT NOT "
     "NULL, Note VARCHAR(20))"},
    {"a column never left empty", "CREATE TABLE StatementBookings (Entity_No INT NOT NULL, Yr INT NOT NULL, "
                                  "Trans_No INT NOT NULL, Broker_Acct "
                                  "VARCHAR(64) NOT NULL, Trn_Id VARCHAR(255) NOT NULL, Trn_Date DATE NOT "
                                  "NULL, Trn_Cents BIGINT DEFAULT 0, "
                                  "Journal_No INT DEFAULT 0, Trans_Date DATE, Cents BIGINT DEFAULT 0, Shares "
                                  "DOUBLE DEFAULT 0, Note VARCHAR(20) "
                                  "NOT NULL)"},
};
TEST_P(BookedRules, ARecordTableOfAnotherShapeIsToldOnceAndPostingGoesOn) {
    if (IsSkipped()) return;
    for (const OtherShape& c : kOtherShapes) {
        SCOPED_TRACE(c.what);
        Hand().Exec("DROP TABLE StatementBookings");
        Hand().Exec(c.table);
        Me().prompter.Clear();
        const double before = DayNet("2026-03-14");
        ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
        EXPECT_EQ(Me().prompter.Count(kUnfitTable), 1) << Boxes().toStdString();
        // Posted as on books without the record (shown matched once the books hold it).
        if (const int fee = ProgramUser::RowOfAmount(-12.00); fee > 0) {
            ASSERT_TRUE(PostOnly(-12.00)) << Boxes().toStdString();
            EXPECT_TRUE(IsRowPosted(fee)) << Boxes().toStdString();
            EXPECT_NEAR(DayNet("2026-03-14") - before, -12.00, 0.001) << Boxes().toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
        EXPECT_EQ(ProgramUser::RowOfAmount(-12.00), 0) << "the fee shows matched";
        EXPECT_EQ(Me().prompter.Count(kUnfitTable), 1) << "told again\n" << Boxes().toStdString();
        EXPECT_EQ(Me().prompter.Count(kAddedTable), 0) << Boxes().toStdString();
        EXPECT_EQ(Me().prompter.Count("Error"), 0) << Boxes().toStdString();
        ASSERT_NO_FATAL_FAILURE(Me().Menu("File|mnuFileClose"));
        Me().Restart();
    }
}

// The suite's user changes a recorded part (the 7.00 of the fee split 7 / 5): re-dated by a day,
// or re-amounted. A changed part is a part still: loaded again, the fee comes up unticked, the
// status naming the part as this statement transaction's booking, now of its new date and
// amount; the user's tick is refused, saying the same and that a new booking needs the old one
// voided first, and the Post books nothing of the whole beside it; changed once more, it is told
// again.
struct ChangeCase {
    const char* what;
    const char* set;   // the change, as SQL
    const char* now;   // how the box names the booking now
    const char* again; // a second change
    const char* nowAgain;
};
const ChangeCase kChangeCases[] = {
    {"re-dated", "Trans_Date = '2026-03-15'", "is now of 03/15/2026 for 7.00", "Amount = 6.5",
     "is now of 03/15/2026 for 6.50"},
    {"re-amounted", "Amount = 6", "is now of 03/14/2026 for 6.00", "Trans_Date = '2026-03-13'",
     "is now of 03/13/2026 for 6.00"},
};

TEST_P(BookedRules, ARecordedPartTheSuitesUserChangedIsAskedAbout) {
    if (IsSkipped()) return;
    // The split typed is kept when the statement is opened again; the kept part is this
    // window's own write, so nothing asks about writing over it.
    Me().prompter.Expect("Your changes to the transactions not posted were saved in:");
    for (const ChangeCase& c : kChangeCases) {
        SCOPED_TRACE(c.what);
        const double before = DayNet("2026-03-13") + DayNet("2026-03-14") + DayNet("2026-03-15");
        ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
        ASSERT_NO_FATAL_FAILURE(Me().SplitRow(kFee, "7", "5"));
        ASSERT_TRUE(PostOnly(-7.00)) << Boxes().toStdString();
        const qint64 part = BookingOf("2026-03-14", 7.00);
        ASSERT_GT(part, 0);
        const auto change = [&](const char* set) {
            Hand().Exec(
                QString("UPDATE Transactions SET %1 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %2")
                    .arg(set)
                    .arg(part));
        };
        change(c.set);
        const auto held = [&] {
            return DayNet("2026-03-13") + DayNet("2026-03-14") + DayNet("2026-03-15") - before;
        };
        const double booked = held();

        // Loaded again: the fee comes up unticked, the status naming the part as it is now; the
        // user's tick is refused, told the same, and the Post books nothing.
        ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
        const int fee = ProgramUser::RowOfAmount(-12.00);
        ASSERT_GT(fee, 0);
        EXPECT_FALSE(IsPostChecked(fee));
        const QString named = "transaction " + QString::number(part) + ", booked for 7.00 on 03/14/2026";
        const QString status = hands::LabelShows(programtest::MainWindow()->sbrPanel1);
        EXPECT_TRUE(status.contains(named) && status.contains(c.now)) << status.toStdString();
        const int refused = Me().prompter.Count(kRefused);
        Me().Tick(fee);
        const QString ticked = hands::LabelShows(programtest::MainWindow()->sbrPanel1);
        EXPECT_TRUE(ticked.startsWith("Transaction cannot be posted: ") && ticked.contains(named))
            << ticked.toStdString();
        EXPECT_TRUE(ticked.contains("voided in the suite first")) << ticked.toStdString();
        EXPECT_FALSE(IsPostChecked(fee));
        ASSERT_TRUE(PostOnly(-12.00));
        EXPECT_NEAR(held(), booked, 0.001) << Boxes().toStdString();
        EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();

        // Changed once more, it is told again.
        change(c.again);
        ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
        const QString again = hands::LabelShows(programtest::MainWindow()->sbrPanel1);
        EXPECT_TRUE(again.contains(c.nowAgain)) << again.toStdString();
        EXPECT_FALSE(IsPostChecked(ProgramUser::RowOfAmount(-12.00)));
        EXPECT_EQ(Me().prompter.Count("Write over them with the transactions shown?"), 0) << Boxes().toStdString();
        // The part taken out of the books, for the next case.
        Hand().Exec(
            QString("UPDATE Transactions SET Status = 0 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1")
                .arg(part));
    }
}

// One copy: the transfer of 03/02 split 1,500 / 1,000 and kept; the suite's user books 1,000.00 of
// that day by hand, and the statement opened again with its kept rows shows the 1,000.00 line
// matched with it. The suite's user then books another deposit of that day, 1,200.00, recorded
// for nothing. The Post of the 1,500.00 line books nothing and names the 1,200.00 as a possible
// part, as it does beside no line paired; without that deposit the line posts with no box.
void BookedRules::LineBesideALinePaired(double other) {
    Me().prompter.Expect("Your changes to the transactions not posted were saved in:");
    const double before = DayNet("2026-03-02");
    ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", false));
    ASSERT_NO_FATAL_FAILURE(Me().SplitRow(kTransfer, "1500", "1000"));
    ASSERT_NO_FATAL_FAILURE(HandBooksDeposit("2026-03-02", 1000.00));
    ASSERT_NO_FATAL_FAILURE(OpenAgain("fx031526.ofx", true));
    ASSERT_EQ(MatchedShown(), QList<double>{1000.00}) << Boxes().toStdString();
    if (other != 0) ASSERT_NO_FATAL_FAILURE(HandBooksDeposit("2026-03-02", other));
    const int refused = Me().prompter.Count(kRefused);
    ASSERT_TRUE(PostOnly(1500.00)) << Boxes().toStdString();
    if (other == 0) {
        EXPECT_NEAR(DayNet("2026-03-02") - before, 2500.00, 0.001) << Boxes().toStdString();
        EXPECT_EQ(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
        return;
    }
    EXPECT_NEAR(DayNet("2026-03-02") - before, 1000.00 + other, 0.001) << Boxes().toStdString();
    ASSERT_GT(Me().prompter.Count(kRefused), refused) << Boxes().toStdString();
    const QString said = LastRefusal();
    EXPECT_TRUE(said.contains("for 1,200.00, booked by another user or program and recorded for no statement "
                              "transaction, may be a part of its statement transaction of 2,500.00"))
        << said.toStdString();
}

TEST_P(BookedRules, ALineBesideALinePairedAsksAboutAPossiblePart) {
    if (IsSkipped()) return;
    LineBesideALinePaired(1200.00);
}

TEST_P(BookedRules, ALineBesideALinePairedPostsWithNoOtherBooking) {
    if (IsSkipped()) return;
    LineBesideALinePaired(0);
}

INSTANTIATE_TEST_SUITE_P(Engines, BookedRules, ::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                         [](const ::testing::TestParamInfo<db::Engine>& info) {
                             return std::string(info.param == db::Engine::MariaDB ? "MariaDB" : "SQLite");
                         });

} // namespace
