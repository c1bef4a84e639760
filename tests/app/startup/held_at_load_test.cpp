// Rows the books hold say so at the load: a statement transaction whose booking the suite's user
// changed or voided since comes up unticked with its status, out of the Post's question; an edit
// that would tick it says why and leaves it. A changed booking is in the books: the user's tick is
// refused. A voided one may be booked again: the tick asks, and Yes posts it as told. Driven
// through the window on each database engine, with and without FITIDs.
#include "two_users.h"
#include "engine/rows/row_payee_account.h"

#include <QRegularExpression>

using namespace twousers;

namespace {

const char kFee[] = "Account maintenance fee";

// What the suite's user does to the fee's booking before the statement comes back ("": nothing).
struct HeldCase {
    const char* what;
    const char* change;   // the SET of the booking's row
    const char* told;     // what the status bar says of the fee's row at the load
    double heldAfterTick; // the day's net once the tick's Post has run
    bool asks;            // the tick asks (else it is refused)
};
const HeldCase kHeldCases[] = {
    {"ChangedAmount", "Amount = 13", "changed in the books since", -13.00, false},
    {"Voided", "Status = 0", "was voided in the books since", -12.00, true},
    // Its day, amount and payee changed, its account kept: the same booking changed still.
    {"ChangedDayAmountAndPayee", "Amount = 13, Trans_Date = '2026-03-15', Pay_No = 0",
     "changed in the books since", -13.00, false},
};

class HeldAtLoadTest : public TwoUsers,
                       public ::testing::WithParamInterface<std::tuple<db::Engine, bool, int>> {
protected:
    void WriteStatement(const QString& name, bool withoutIds) {
        QString text = QString::fromLatin1(Read(dir_.filePath("originals/fx031526.ofx")));
        ASSERT_FALSE(text.isEmpty());
        if (withoutIds) text.remove(QRegularExpression("<FITID>[^\\n]*\\n"));
        QFile f(Me().Downloads(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toLatin1());
    }
    // The journal's live transactions of the fee's day and the next, added up (deposits add).
    double FeeDaysNet() {
        return Hand().Scalar(
            "SELECT COALESCE(SUM(CASE WHEN Check_No < 0 THEN Amount ELSE -Amount END), 0)" +
            Of(" AND Status > 0 AND Trans_Date >= '2026-03-14' AND Trans_Date < '2026-03-16'"));
    }
    void Open(const QString& file) {
        Me().prompter.answer = [](const QString& p) {
            if (p.contains("Load them instead")) return int(vb::vbNo);
            if (p.contains("Write over")) return int(vb::vbYes);
            return 0;
        };
        ASSERT_NO_FATAL_FAILURE(Me().Load(file));
        Me().prompter.answer = nullptr;
        ASSERT_NO_FATAL_FAILURE(Me().Prepare());
    }
    // The shown, unmatched fee row (0: none).
    static int FeeRow() { return ProgramUser::UnmatchedRow(kFee); }
    // Every shown, unmatched row but `keep` unticked.
    void UntickAllBut(int keep) {
        for (int r : ProgramUser::ReviewRows())
            if (r != keep && !ReviewGrid().RowHiddenAt(r) && !IsRowMatched(r) && IsPostChecked(r))
                Me().Tick(r);
    }
    // The number the last Post question counted ("Post 3 Transactions for Mar?").
    int LastPostCount() {
        const QStringList asked = Me().prompter.Named(QRegularExpression("^Post \\d+ "));
        return asked.isEmpty() ? -1 : asked.last().section(' ', 1, 1).toInt();
    }
    // A payee typed by its number into the row's payee box and Enter: resolving it re-evaluates
    // the row's Post? box.
    void TypePayee(int row) {
        frmMVTrn* w = ProgramUser::Main();
        const int payNo =
            int(Hand().Scalar("SELECT MIN(Pay_No) FROM Payee WHERE Entity_No = 1 AND Pay_No > 0"));
        ASSERT_GT(payNo, 0);
        SetRowPayee(row, QString(), 0);
        hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
        hands::ClickCell(w->grdMVTrn, row - 1, ColPayee - 1);
        ASSERT_TRUE(w->cboPayee->hasFocus());
        hands::Type(w, QString::number(payNo));
        hands::Press(w, Qt::Key_Return);
        hands::ClickCell(w->grdMVTrn, row - 1, ColDate - 1);
        hands::Show(w);
        ASSERT_FALSE(GetTrnCell(ColPayee, row).trimmed().isEmpty()) << "the payee typed was not taken";
    }
};

// The fee posted from the statement; the suite's user changes (or voids) its booking; the
// statement opened again: the fee comes up unmatched and unticked, the status bar says what is
// held and what changed, the Post's question does not count it and posts nothing of it. A payee
// typed on it leaves it unticked and says why; the user's own tick says it and stands, and the
// Post books it without a box after the question. Controls: the interest nobody booked is ticked
// as ever; with nothing changed, the fee comes up matched.
TEST_P(HeldAtLoadTest, ABookingChangedOrVoidedSinceIsToldAtTheLoad) {
    const auto& [engine, withoutIds, index] = GetParam();
    const HeldCase& c = kHeldCases[index];
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const double before = FeeDaysNet();
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fxheld1.ofx", withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxheld1.ofx"));
    const int fee = FeeRow();
    ASSERT_GT(fee, 0);
    UntickAllBut(fee);
    if (!IsPostChecked(fee)) Me().Tick(fee);
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    ASSERT_NEAR(FeeDaysNet() - before, -12.00, 0.001) << Me().prompter.prompts.join("\n").toStdString();

    // Control: nothing changed, the fee comes up matched.
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fxheld2.ofx", withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxheld2.ofx"));
    EXPECT_EQ(FeeRow(), 0) << "a booking held whole is not shown matched";

    const qint32 booking =
        qint32(Hand().Scalar("SELECT MAX(Trans_No)" + Of(" AND Status > 0 AND ABS(Amount - 12) < 0.005")));
    ASSERT_GT(booking, 0);
    Hand().Exec(QString("UPDATE Transactions SET %1 WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %2")
                    .arg(c.change)
                    .arg(booking));
    const double held = FeeDaysNet();
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fxheld3.ofx", withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxheld3.ofx"));
    const int row = FeeRow();
    ASSERT_GT(row, 0) << "the fee is not shown unmatched";
    EXPECT_FALSE(IsPostChecked(row)) << "the fee comes up ticked";
    const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_TRUE(status.contains(c.told)) << status.toStdString();
    EXPECT_TRUE(status.contains("transaction " + QString::number(booking))) << status.toStdString();
    // Control: the interest nobody booked is ticked as ever.
    const int interest = ProgramUser::UnmatchedRow("Interest on cash balance");
    ASSERT_GT(interest, 0);
    EXPECT_TRUE(IsPostChecked(interest));

    // A payee typed on it leaves it unticked and says why at once.
    ASSERT_NO_FATAL_FAILURE(TypePayee(row));
    EXPECT_FALSE(IsPostChecked(row)) << "a payee typed ticked it";
    const QString typed = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_TRUE(typed.contains(c.told)) << typed.toStdString();

    // The Post's question does not count it, and books nothing of it.
    UntickAllBut(0);
    Me().Tick(interest);
    const int refusedBefore = Me().prompter.Count("no longer checked:");
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LastPostCount(), 1) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_NEAR(FeeDaysNet(), held, 0.001);

    // The user's own tick says it: of a changed booking it is refused; of a voided one it asks,
    // naming the booking, and Yes ticks it, and the Post books it with no box after the question.
    ASSERT_EQ(FeeRow(), row);
    const int asked = Me().prompter.Count("Tick it to be posted");
    Me().prompter.answer = [](const QString& p) {
        return p.contains("Tick it to be posted") ? int(vb::vbYes) : 0;
    };
    Me().Tick(row);
    Me().prompter.answer = nullptr;
    EXPECT_EQ(Me().prompter.Count("Tick it to be posted") - asked, c.asks ? 1 : 0);
    ASSERT_EQ(IsPostChecked(row), c.asks) << hands::LabelShows(ProgramUser::Main()->sbrPanel1).toStdString();
    const QString ticked = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_TRUE(ticked.contains(c.told)) << ticked.toStdString();
    if (c.asks) {
        EXPECT_TRUE(Me().prompter.Named("Tick it to be posted").last().contains(
            "transaction " + QString::number(booking)));
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        EXPECT_EQ(LastPostCount(), 1);
    } else {
        EXPECT_TRUE(ticked.contains("voided in the suite first")) << ticked.toStdString();
        ASSERT_NO_FATAL_FAILURE(Me().Post());
    }
    EXPECT_EQ(Me().prompter.Count("no longer checked:"), refusedBefore)
        << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_NEAR(FeeDaysNet() - before, c.heldAfterTick, 0.001)
        << Me().prompter.prompts.join("\n").toStdString();
}

// The fee held at the load (its booking changed or voided since), then that booking deleted by
// the suite's user while the statement is open: the user's tick reads the books as they are now,
// so it neither refuses the row nor asks about the booking gone; the row ticks, and the Post books
// it once.
TEST_P(HeldAtLoadTest, TheTickReadsTheBooksAsTheyAreNow) {
    const auto& [engine, withoutIds, index] = GetParam();
    const HeldCase& c = kHeldCases[index];
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const double before = FeeDaysNet();
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fxnow1.ofx", withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxnow1.ofx"));
    const int fee = FeeRow();
    ASSERT_GT(fee, 0);
    UntickAllBut(fee);
    if (!IsPostChecked(fee)) Me().Tick(fee);
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const qint32 booking =
        qint32(Hand().Scalar("SELECT MAX(Trans_No)" + Of(" AND Status > 0 AND ABS(Amount - 12) < 0.005")));
    ASSERT_GT(booking, 0);
    const QString at = QString(" WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(booking);
    Hand().Exec(QString("UPDATE Transactions SET %1").arg(c.change) + at);
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fxnow2.ofx", withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxnow2.ofx"));
    const int row = FeeRow();
    ASSERT_GT(row, 0);
    ASSERT_FALSE(IsPostChecked(row));
    ASSERT_TRUE(hands::LabelShows(ProgramUser::Main()->sbrPanel1).contains(c.told));

    Hand().Exec("DELETE FROM Distributions" + at);
    Hand().Exec("DELETE FROM Transactions" + at);
    const int asked = Me().prompter.Count("Tick it to be posted");
    Me().Tick(row);
    const QString ticked = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_EQ(Me().prompter.Count("Tick it to be posted"), asked) << "the tick asked of a booking gone";
    ASSERT_TRUE(IsPostChecked(row)) << ticked.toStdString();
    EXPECT_FALSE(ticked.contains("transaction " + QString::number(booking))) << ticked.toStdString();
    UntickAllBut(row);
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LastPostCount(), 1);
    EXPECT_NEAR(FeeDaysNet() - before, -12.00, 0.001) << Me().prompter.prompts.join("\n").toStdString();
}

// The fee posted alone, its booking then deleted by the suite's user, and its number given again:
// to the next statement's charge by the next Post, to a transaction the suite's user booked and
// voided (of another day and amount, or of the fee's own day and amount, no payee and no account),
// or to another charge the suite's user booked by hand (of another day and amount, no payee and no
// account).
// Nothing of the fee is in the books: opened again, it comes up ticked, nothing told of the number,
// and the Post books it once.
class NumberGivenAgain : public HeldAtLoadTest {};

TEST_P(NumberGivenAgain, IsNoChangeOfTheBooking) {
    const auto& [engine, withoutIds, index] = GetParam();
    const bool handVoids = index == 1 || index == 3, handBooks = index == 2;
    // (The voided one of the fee's own day and amount, as the fee's booking voided would be.)
    const QString voidedOn = index == 3 ? "'2026-03-14', 0, 12.00" : "'2026-03-13', 0, 3.17";
    const int voidedCheckNo = index == 3 ? 0 : -1;
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const double before = FeeDaysNet();
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fxagain1.ofx", withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxagain1.ofx"));
    const int fee = FeeRow();
    ASSERT_GT(fee, 0);
    UntickAllBut(fee);
    if (!IsPostChecked(fee)) Me().Tick(fee);
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const qint32 booking = qint32(Hand().Scalar("SELECT MAX(Trans_No) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026"));
    ASSERT_NEAR(Hand().Scalar(QString("SELECT Amount FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND "
                                      "Trans_No = %1")
                                  .arg(booking)),
                12.00, 0.005);
    Hand().Exec(QString("DELETE FROM Distributions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(booking));
    Hand().Exec(QString("DELETE FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(booking));
    if (handBooks) {
        Hand().Exec(
            QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                    "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 3, 1, "
                    "0, 0, '2026-03-20', 2, 7.50, 0, 0, 0)")
                .arg(booking));
    } else if (handVoids) {
        Hand().Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                            "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 3, 1, "
                            "%2, 0, %3, 0, 0, 0)")
                        .arg(booking)
                        .arg(voidedCheckNo)
                        .arg(voidedOn));
    } else {
        // The next statement's power bill, a charge as the fee is, posted alone takes the number.
        ASSERT_NO_FATAL_FAILURE(Open("fx031626.ofx"));
        const int power = ProgramUser::UnmatchedRow("City Power and Light");
        ASSERT_GT(power, 0);
        UntickAllBut(power);
        if (!IsPostChecked(power)) Me().Tick(power);
        ASSERT_NO_FATAL_FAILURE(Me().Post());
        ASSERT_NEAR(Hand().Scalar(QString("SELECT Amount FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND "
                                          "Trans_No = %1")
                                      .arg(booking)),
                    64.20, 0.005)
            << "the power bill did not take the fee's number";
    }
    ASSERT_NEAR(FeeDaysNet(), before, 0.001);

    ASSERT_NO_FATAL_FAILURE(WriteStatement("fxagain3.ofx", withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxagain3.ofx"));
    const int row = FeeRow();
    ASSERT_GT(row, 0) << "the fee is not shown unmatched";
    const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    EXPECT_TRUE(IsPostChecked(row)) << "the fee comes up unticked: " << status.toStdString();
    EXPECT_FALSE(status.contains("transaction " + QString::number(booking))) << status.toStdString();
    // The user's own tick stands too, and asks nothing.
    const int asked = Me().prompter.Count("Tick it to be posted");
    Me().Tick(row);
    Me().Tick(row);
    EXPECT_EQ(Me().prompter.Count("Tick it to be posted"), asked) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_TRUE(IsPostChecked(row)) << hands::LabelShows(ProgramUser::Main()->sbrPanel1).toStdString();
    UntickAllBut(row);
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_NEAR(FeeDaysNet() - before, -12.00, 0.001) << Me().prompter.prompts.join("\n").toStdString();
}

// Records written before the record kept the payee and account each booking was posted to (as an
// earlier version wrote them, or where the program may not add the columns): the fee posted alone,
// then the suite's user changes its booking, or deletes it and books another charge by hand under
// its number (no payee, no account). What the books hold under the number is told from the booking
// changed by the names the fee's row is given (its payee and account) and by the day and amount.
struct OlderCase {
    const char* what;
    const char* change; // the SET of the booking's row; null: deleted, its number given to `given`
    const char* given;  // the day, status and amount of the charge booked by hand under the number
    enum { Ticked, Refused, Asks } comes;
    double heldAfter; // what the Post leaves of the fee's days (deposits add), the question answered Yes
};
const OlderCase kOlderCases[] = {
    // Another day and amount, another payee and account: plainly new, ticked, booked once.
    {"AnotherChargeOfAnotherDay", nullptr, "'2026-03-20', 2, 7.50", OlderCase::Ticked, -12.00},
    // Of the fee's day: the names say another, the day does not; asked, No the default.
    {"AnotherChargeOfItsDay", nullptr, "'2026-03-14', 2, 7.50", OlderCase::Asks, -19.50},
    // A transaction of the fee's day and amount booked and voided by hand (no payee, no account):
    // not the fee's booking voided, which kept the payee and account the row gives.
    {"AVoidedOneOfItsDayAndAmount", nullptr, "'2026-03-14', 0, 12.00", OlderCase::Ticked, -12.00},
    // Control: the fee's booking itself voided (its payee and account kept): asked, Yes books it.
    {"Voided", "Status = 0", nullptr, OlderCase::Asks, -12.00},
    // Controls: the booking re-amounted, or re-dated, re-amounted and given no payee, its account
    // kept: changed in the books since, refused.
    {"ReAmounted", "Amount = 13", nullptr, OlderCase::Refused, -13.00},
    {"ReDatedReAmountedAccountKept", "Amount = 13, Trans_Date = '2026-03-15', Pay_No = 0", nullptr,
     OlderCase::Refused, -13.00},
};

class OlderRecord : public HeldAtLoadTest {};

TEST_P(OlderRecord, ANumberGivenAgainIsToldFromTheBookingChanged) {
    const auto& [engine, withoutIds, index] = GetParam();
    const OlderCase& c = kOlderCases[index];
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const double before = FeeDaysNet();
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fxolder1.ofx", withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxolder1.ofx"));
    const int fee = FeeRow();
    ASSERT_GT(fee, 0);
    UntickAllBut(fee);
    if (!IsPostChecked(fee)) Me().Tick(fee);
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const qint32 booking = qint32(Hand().Scalar("SELECT MAX(Trans_No) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026"));
    ASSERT_NEAR(FeeDaysNet() - before, -12.00, 0.001);
    ASSERT_GT(Hand().Scalar("SELECT COUNT(*) FROM StatementBookings WHERE Pay_No IS NOT NULL"), 0);
    Hand().Exec("UPDATE StatementBookings SET Pay_No = NULL, Account_No = NULL");
    const QString at = QString(" WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(booking);
    if (c.change) {
        Hand().Exec(QString("UPDATE Transactions SET %1").arg(c.change) + at);
    } else {
        Hand().Exec("DELETE FROM Distributions" + at);
        Hand().Exec("DELETE FROM Transactions" + at);
        Hand().Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                            "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 3, 1, "
                            "0, 0, %2, 0, 0, 0)")
                        .arg(booking)
                        .arg(c.given));
    }
    const double held = FeeDaysNet();

    ASSERT_NO_FATAL_FAILURE(WriteStatement("fxolder2.ofx", withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxolder2.ofx"));
    const int row = FeeRow();
    ASSERT_GT(row, 0) << "the fee is not shown unmatched";
    const QString status = hands::LabelShows(ProgramUser::Main()->sbrPanel1);
    const QString named = "transaction " + QString::number(booking);
    EXPECT_EQ(IsPostChecked(row), c.comes == OlderCase::Ticked) << status.toStdString();
    EXPECT_EQ(status.contains(named), c.comes != OlderCase::Ticked) << status.toStdString();
    if (c.comes == OlderCase::Refused) EXPECT_TRUE(status.contains("changed in the books since")) << status.toStdString();

    // The user's tick: on a row ticked already it stands; refused of a booking changed; asked of
    // one in doubt, No leaving it unticked and Yes ticking it.
    const int asked = Me().prompter.Count("Tick it to be posted");
    if (c.comes == OlderCase::Ticked) {
        Me().Tick(row);
        Me().Tick(row);
        EXPECT_TRUE(IsPostChecked(row));
    } else {
        Me().prompter.answer = [](const QString& p) { return p.contains("Tick it to be posted") ? int(vb::vbNo) : 0; };
        Me().Tick(row);
        EXPECT_FALSE(IsPostChecked(row));
        Me().prompter.answer = [](const QString& p) { return p.contains("Tick it to be posted") ? int(vb::vbYes) : 0; };
        Me().Tick(row);
        Me().prompter.answer = nullptr;
        EXPECT_EQ(IsPostChecked(row), c.comes == OlderCase::Asks)
            << hands::LabelShows(ProgramUser::Main()->sbrPanel1).toStdString();
    }
    const int questions = Me().prompter.Count("Tick it to be posted") - asked;
    EXPECT_EQ(questions, c.comes == OlderCase::Asks ? 2 : 0) << Me().prompter.prompts.join("\n").toStdString();
    if (c.comes == OlderCase::Asks) {
        const QStringList questionsAsked = Me().prompter.Named("Tick it to be posted");
        EXPECT_TRUE(!questionsAsked.isEmpty() && questionsAsked.last().contains(named));
    }
    UntickAllBut(row);
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_NEAR(FeeDaysNet() - before, c.heldAfter, 0.001)
        << "held before the Post: " << held - before << "\n" << Me().prompter.prompts.join("\n").toStdString();
}

// The same older record, the fee's booking deleted and its number given to the next statement's
// power bill, booked by hand (no payee, no account) before that statement comes: opened, the power
// bill is shown matched with the booking by hand, as under a record that keeps them (the control),
// and a Post of the rest books nothing of it.
class OlderRecordNumberTaken : public HeldAtLoadTest {};

TEST_P(OlderRecordNumberTaken, TheTransactionThatTookItIsNotBookedAgain) {
    const auto& [engine, withoutIds, index] = GetParam();
    const bool older = index == 0;
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fxtaken1.ofx", withoutIds));
    ASSERT_NO_FATAL_FAILURE(Open("fxtaken1.ofx"));
    const int fee = FeeRow();
    ASSERT_GT(fee, 0);
    UntickAllBut(fee);
    if (!IsPostChecked(fee)) Me().Tick(fee);
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    const qint32 booking = qint32(Hand().Scalar("SELECT MAX(Trans_No) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026"));
    if (older) Hand().Exec("UPDATE StatementBookings SET Pay_No = NULL, Account_No = NULL");
    const QString at = QString(" WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(booking);
    Hand().Exec("DELETE FROM Distributions" + at);
    Hand().Exec("DELETE FROM Transactions" + at);
    Hand().Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                        "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 3, 1, "
                        "0, 0, '2026-03-16', 1, 64.20, 0, 0, 0)")
                    .arg(booking));
    const auto powerBills = [&] {
        return Hand().Scalar("SELECT COUNT(*)" + Of(" AND Status > 0 AND ABS(Amount - 64.20) < 0.005"));
    };
    ASSERT_EQ(powerBills(), 1.0);

    ASSERT_NO_FATAL_FAILURE(Open("fx031626.ofx"));
    int power = 0;
    for (int r : ProgramUser::ReviewRows())
        if (GetTrnCell(ColRawName, r).startsWith("City Power and Light")) power = r;
    ASSERT_GT(power, 0);
    EXPECT_TRUE(IsRowMatched(power)) << RowHeldAtLoadOf(power).why.toStdString();
    EXPECT_FALSE(IsPostChecked(power));
    EXPECT_EQ(ProgramUser::UnmatchedRow("City Power and Light"), 0);
    // The Post of the rows the load ticked books nothing of it.
    const int asked = Me().prompter.Count("Tick it to be posted");
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(powerBills(), 1.0) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_EQ(Me().prompter.Count("Tick it to be posted"), asked);
    // Every row of the statement posted or shown in the books.
    EXPECT_EQ(Me().prompter.Count("All transactions posted."), 1) << Me().prompter.prompts.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, OlderRecordNumberTaken,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Bool(), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, bool, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    (std::get<1>(info.param) ? "WithoutIds_" : "WithIds_") +
                                    (std::get<2>(info.param) == 0 ? "OlderRecord" : "RecordKeepingPayee");
                         });

// The fee paired at the load with a charge the suite's user booked by hand (no payee, no account),
// which takes the booking's empty payee and account; the suite's user then deletes or voids that
// booking while the statement is open. A tick reads the books: the fee comes back unmatched with
// the payee and account a load gives it, not the booking's none; its tick stands, asking nothing,
// and the Post books it once.
class PairedByHand : public HeldAtLoadTest {};

TEST_P(PairedByHand, ABookingGoneGivesTheRowItsLoadPayee) {
    const auto& [engine, voids, index] = GetParam();
    Q_UNUSED(index);
    ASSERT_NO_FATAL_FAILURE(Start(engine));
    if (IsSkipped()) return;
    const double before = FeeDaysNet();
    // What a load gives the fee with nothing of it in the books.
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fxhand1.ofx", false));
    ASSERT_NO_FATAL_FAILURE(Open("fxhand1.ofx"));
    const int fresh = FeeRow();
    ASSERT_GT(fresh, 0);
    const QString payee = GetTrnCell(ColPayee, fresh).trimmed(), account = GetTrnCell(ColAccount, fresh).trimmed();
    ASSERT_FALSE(payee.isEmpty());

    const qint32 booking =
        qint32(Hand().Scalar("SELECT COALESCE(MAX(Trans_No), 0) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026")) + 1;
    const QString at = QString(" WHERE Entity_No = 1 AND Yr = 2026 AND Trans_No = %1").arg(booking);
    Hand().Exec(QString("INSERT INTO Transactions (Entity_No, Trans_No, Yr, Mth, Journal_No, Check_No, Pay_No, "
                        "Trans_Date, Status, Amount, Account_No, Dis_No, InvMemo_No) VALUES (1, %1, 2026, 3, 1, "
                        "0, 0, '2026-03-14', 1, 12.00, 0, 0, 0)")
                    .arg(booking));
    ASSERT_NO_FATAL_FAILURE(WriteStatement("fxhand2.ofx", false));
    ASSERT_NO_FATAL_FAILURE(Open("fxhand2.ofx"));
    ASSERT_EQ(FeeRow(), 0) << "the fee is not paired with the booking by hand";
    int fee = 0;
    for (int r : ProgramUser::ReviewRows())
        if (GetTrnCell(ColRawName, r).startsWith(kFee)) fee = r;
    ASSERT_GT(fee, 0);
    ASSERT_TRUE(IsRowMatched(fee));
    ASSERT_TRUE(GetTrnCell(ColPayee, fee).trimmed().isEmpty()) << "the pair shows the booking's payee";

    if (voids)
        Hand().Exec("UPDATE Transactions SET Status = 0" + at);
    else
        Hand().Exec("DELETE FROM Transactions" + at);
    // A tick reads the books (the interest's, ticked by the load: off and on again).
    const int interest = ProgramUser::UnmatchedRow("Interest on cash balance");
    ASSERT_GT(interest, 0);
    Me().Tick(interest);
    Me().Tick(interest);
    ASSERT_EQ(FeeRow(), fee) << "the fee did not come back unmatched";
    EXPECT_EQ(GetTrnCell(ColPayee, fee).trimmed().toStdString(), payee.toStdString());
    EXPECT_EQ(GetTrnCell(ColAccount, fee).trimmed().toStdString(), account.toStdString());
    const int asked = Me().prompter.Count("Tick it to be posted");
    Me().Tick(fee);
    EXPECT_EQ(Me().prompter.Count("Tick it to be posted"), asked);
    ASSERT_TRUE(IsPostChecked(fee)) << hands::LabelShows(ProgramUser::Main()->sbrPanel1).toStdString();
    UntickAllBut(fee);
    ASSERT_NO_FATAL_FAILURE(Me().Post());
    EXPECT_EQ(LastPostCount(), 1);
    EXPECT_NEAR(FeeDaysNet() - before, -12.00, 0.001) << Me().prompter.prompts.join("\n").toStdString();
    EXPECT_EQ(Hand().Scalar(QString("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Yr = 2026 AND "
                                    "Trans_No >= %1 AND Status > 0 AND Pay_No > 0")
                                .arg(booking)),
              1.0)
        << "the fee was not booked to its payee";
}

INSTANTIATE_TEST_SUITE_P(Cases, PairedByHand,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Bool(), ::testing::Values(0)),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, bool, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    (std::get<1>(info.param) ? "Voided" : "Deleted");
                         });

INSTANTIATE_TEST_SUITE_P(Cases, OlderRecord,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Bool(),
                                            ::testing::Range(0, int(std::size(kOlderCases)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, bool, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    (std::get<1>(info.param) ? "WithoutIds_" : "WithIds_") +
                                    kOlderCases[std::get<2>(info.param)].what;
                         });

INSTANTIATE_TEST_SUITE_P(Cases, HeldAtLoadTest,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Bool(),
                                            ::testing::Range(0, int(std::size(kHeldCases)))),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, bool, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    (std::get<1>(info.param) ? "WithoutIds_" : "WithIds_") +
                                    kHeldCases[std::get<2>(info.param)].what;
                         });

INSTANTIATE_TEST_SUITE_P(Cases, NumberGivenAgain,
                         ::testing::Combine(::testing::Values(db::Engine::SQLite, db::Engine::MariaDB),
                                            ::testing::Bool(), ::testing::Range(0, 4)),
                         [](const ::testing::TestParamInfo<std::tuple<db::Engine, bool, int>>& info) {
                             return std::string(std::get<0>(info.param) == db::Engine::MariaDB ? "MariaDB_"
                                                                                               : "SQLite_") +
                                    (std::get<1>(info.param) ? "WithoutIds_" : "WithIds_") +
                                    (std::get<2>(info.param) == 3   ? "ToAVoidedOneOfItsDayAndAmount"
                                     : std::get<2>(info.param) == 2 ? "ToOneBookedByHand"
                                     : std::get<2>(info.param) == 1 ? "ToAVoidedOne"
                                                                    : "ToTheNextPost");
                         });

} // namespace
