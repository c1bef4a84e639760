// Two copies of the program on the demo's books, each driven through its windows: this one in
// this process, the other this test program run again as a child (the disabled case at the
// end) that takes its steps one line at a time. The writes here rest on a record this copy read
// earlier: a payee's address link, an account's payment amount shown on a Payment Amount line,
// the payees and accounts of rows loaded before the other copy retired them, the rate and limit
// an automatic-entry line's dialog shows, an address in the List of Global Addresses, and the
// payee index a rename moves a payee in.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "payees/frmListAdr.h"
#include "payees/payee_maintenance.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/desktop/chooser.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "payee_window.h"
#include "program_runs.h"
#include "support/core_db.h"
#include "support/databases.h"
#include "support/hands.h"
#include "support/held_writer.h"
#include "support/step_copy.h"
#include "two_copies.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/dialog_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace mv;
using namespace twocopies;

namespace {

struct EngineParam {
    db::Engine engine;
    const char* name;
};

class TwoCopiesLinks : public ::testing::TestWithParam<EngineParam> {
protected:
    db::Engine Engine() const { return GetParam().engine; }
    void SetUp() override {
        if (Engine() == db::Engine::MariaDB && !testsupport::TestDatabase::Available(db::Engine::MariaDB)) {
            if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << "MARAVEL_TEST_MARIADB is not set";
            GTEST_SKIP() << "MARAVEL_TEST_MARIADB is not set";
        }
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NO_FATAL_FAILURE(programtest::MakeDemoFolder(dir_.path(), Engine(), database_));
        QDir().mkpath(dir_.filePath("originals"));
        for (const QString& f : QDir(dir_.filePath("Downloads")).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(dir_.filePath("Downloads/" + f), dir_.filePath("originals/" + f)));
    }
    void TearDown() override {
        ResetPayeeMaintenanceHooks();
        other_.reset();
        hand_.reset();
        me_.reset();
        programtest::EndProgramRun();
    }
    Copy& Me() {
        if (!me_) me_ = std::make_unique<Copy>(dir_.path());
        return *me_;
    }
    OtherCopy& Other() {
        if (!other_) other_ = std::make_unique<OtherCopy>(dir_.path(), otherLogin_);
        return *other_;
    }
    QString otherLogin_; // the system account the other copy runs under ("": this test's)
    QString OtherDoes(const QString& step) {
        const QString answer = Other().Do(step);
        EXPECT_TRUE(answer.startsWith("ok")) << step.toStdString() << ": " << answer.toStdString() << "\n"
                                             << Other().Output().right(4000).toStdString();
        return answer;
    }
    programtest::SuiteHand& Hand() {
        if (!hand_) hand_ = std::make_unique<programtest::SuiteHand>(dir_.path());
        return *hand_;
    }
    long PayeeNo(const QString& name) {
        return long(Hand().Scalar("SELECT Pay_No FROM Payee WHERE Entity_No = 1 AND Pay_Name = '" + name + "'"));
    }
    long AddressOf(long payNo) {
        return long(
            Hand().Scalar(QString("SELECT Address_No FROM Payee WHERE Entity_No = 1 AND Pay_No = %1").arg(payNo)));
    }
    // A third automatic-entry line (Line_No 2) on the payee: the action on the account, no amount.
    void AddThirdLine(long payNo, long account, int action) {
        Hand().Exec(
            QString("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Amount) "
                    "VALUES (1, %1, 2, %2, %3, 0)")
                .arg(payNo)
                .arg(account)
                .arg(action));
    }
    double AddressesHolding(const QString& street) {
        return Hand().Scalar("SELECT COUNT(*) FROM Address WHERE Street = '" + street + "' OR Phone = '" + street + "'");
    }
    double Payment(long account) {
        return Hand().Scalar(
            QString("SELECT COALESCE(MAX(Payment), 0) FROM Balances WHERE Entity_No = 1 AND Account_No = %1 AND Yr = 2026")
                .arg(account));
    }
    // The first shown row whose statement name starts with the text.
    static int RowOf(const QString& rawName) {
        for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
            if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawName, r).startsWith(rawName)) return r;
        return 0;
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    std::unique_ptr<Copy> me_;
    std::unique_ptr<OtherCopy> other_;
    std::unique_ptr<programtest::SuiteHand> hand_;
};

// While this copy's Info for Name & Address window shows a payee, the other copy deletes the
// payee, gives it an address, or moves it to another address. O&K then writes nothing over
// that: no address is linked to a retired payee, the other copy's link stands, and one box says
// what is stored now.
TEST_P(TwoCopiesLinks, AnAddressIsLinkedOnlyToALivePayeeStillLinkedAsShown) {
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    const struct {
        const char* payee;
        const char* before;  // the other copy's step before this copy's window reads the payee
        int field;           // this copy's: the field typed (-1: Erase All, which unassigns)
        const char* typed;
        const char* during;  // the other copy's steps while the window is open (";" between)
        const char* box;     // a part of the one box this copy shows
        bool linkedByOther;  // the payee ends on the address the other copy linked (else none)
    } cases[] = {
        // A new address for a payee the other copy deleted meanwhile.
        {"Brokerage Fee", "", 2, "10 Mine St", "payee-name Brokerage Fee|", "no longer in the payee index", false},
        // A new address for a payee the other copy gave one meanwhile.
        {"City Power", "", 2, "11 Mine St", "address City Power|2|21 Other St", "stored now", true},
        // An address typed over, for a payee the other copy moved to another address.
        {"ACME Corp", "address ACME Corp|2|22 Other St", 8, "12 Mine St",
         "unassign ACME Corp;address ACME Corp|2|23 Other St", "stored now", true},
        // An address unassigned, for a payee the other copy moved to another address.
        {"Green Valley Grocers", "address Green Valley Grocers|2|24 Other St", -1, "",
         "unassign Green Valley Grocers;address Green Valley Grocers|2|25 Other St", "stored now", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payee);
        const long payNo = PayeeNo(c.payee);
        ASSERT_GT(payNo, 0);
        if (*c.before) OtherDoes(c.before);
        const long shown = AddressOf(payNo);
        long others = 0;
        const int boxes = Me().prompter.Count(c.box);
        ASSERT_NO_FATAL_FAILURE(Me().TypeAddress(c.payee, c.field, c.typed, [&] {
            for (const QString& step : QString(c.during).split(';'))
                OtherDoes(step);
            others = AddressOf(payNo);
        }));
        if (c.linkedByOther) {
            EXPECT_GT(others, 0);
            EXPECT_NE(others, shown);
        }
        EXPECT_EQ(AddressOf(payNo), c.linkedByOther ? others : 0);
        if (*c.typed) EXPECT_EQ(AddressesHolding(c.typed), 0.0);
        EXPECT_EQ(Me().prompter.Count(c.box), boxes + 1) << Me().prompter.prompts.join("\n").toStdString();
    }
}

// A Payment Amount line shows its account's payment amount. While this copy's Automatic Entries
// window shows it, the other copy stores another: this copy's O&K then writes nothing over it,
// whether the line was left as read or typed over (that one with a box saying what is stored
// now); typed with nobody else writing, the amount is stored in the account's signs.
TEST_P(TwoCopiesLinks, APaymentAmountIsWrittenOnlyOverThePaymentShown) {
    const struct {
        const char* payee;
        long account;
        double sign; // as the books keep the account's payment
    } lines[] = {{"City Power", 7, 1}, {"Savings Transfer", 8, -1}};
    for (const auto& l : lines) {
        const long payNo = PayeeNo(l.payee);
        ASSERT_GT(payNo, 0);
        AddThirdLine(payNo, l.account, 35);
    }
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    const struct {
        const char* typed;  // this copy's ("": left as read)
        const char* other;  // the other copy's, meanwhile ("": none)
        double stored;      // the payment amount stored after, as shown
        bool box;
    } cases[] = {
        {"55", "40", 40, true},
        {"", "25", 25, false},
        {"60", "", 60, false},
    };
    for (const auto& l : lines) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(l.payee) + " typed " + c.typed + " other " + c.other);
            const int boxes = Me().prompter.Count("Payment Amount of");
            ASSERT_NO_FATAL_FAILURE(Me().TypeAutoEntryAmount(l.payee, 3, c.typed, [&] {
                if (*c.other) OtherDoes(QString("payment %1|3|%2").arg(l.payee, c.other));
            }));
            EXPECT_NEAR(Payment(l.account), l.sign * c.stored, 0.001);
            EXPECT_EQ(Me().prompter.Count("Payment Amount of"), boxes + (c.box ? 1 : 0))
                << Me().prompter.prompts.join("\n").toStdString();
            EXPECT_EQ(Hand().Scalar(QString("SELECT COUNT(*) FROM PayeeAE WHERE Entity_No = 1 AND Pay_No = %1 AND "
                                            "Pay_Action = 35 AND Amount = 0")
                                        .arg(PayeeNo(l.payee))),
                      1.0);
        }
    }
}

// Another user's payment for a Payment Amount line's account is held before its commit while
// this copy's O&K stores the amount typed over the one shown: the unit reads the payment under
// lock, so it waits for that commit, finds the payment changed and writes nothing over it (one
// box); a payment changed by less than a cent is the one shown, and the typed amount is stored.
TEST_P(TwoCopiesLinks, APaymentAnotherUserHoldsIsWaitedForAndNotWrittenOver) {
    const long payNo = PayeeNo("City Power");
    ASSERT_GT(payNo, 0);
    AddThirdLine(payNo, 7, 35);
    if (Hand().Scalar("SELECT COUNT(*) FROM Balances WHERE Entity_No = 1 AND Account_No = 7 AND Yr = 2026") == 0)
        Hand().Exec("INSERT INTO Balances (Entity_No, Account_No, Yr, Payment) VALUES (1, 7, 2026, 0)");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    testsupport::ProgramWaitsLongForLocks waits;
    const QString connect =
        Engine() == db::Engine::MariaDB ? database_->ConnectString() : "Data Source=" + dir_.filePath("maravel-demo.db");
    const struct {
        double before;      // stored and shown
        const char* held;   // the other user's payment, held before its commit
        double stored;      // after
        bool box;
    } cases[] = {
        {10, "40", 40, true},
        {10, "10.01", 10.01, true},
        {20, "20.001", 55, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        Hand().Exec(QString("UPDATE Balances SET Payment = %1 WHERE Entity_No = 1 AND Account_No = 7 AND Yr = 2026")
                        .arg(c.before));
        ASSERT_NEAR(Payment(7), c.before, 0.0001);
        const int boxes = Me().prompter.Count("Payment Amount of");
        std::unique_ptr<testsupport::HeldWriter> held;
        ASSERT_NO_FATAL_FAILURE(Me().TypeAutoEntryAmount("City Power", 3, "55", [&] {
            held = std::make_unique<testsupport::HeldWriter>(
                connect, Engine(),
                QStringList{QString("UPDATE Balances SET Payment = %1 WHERE Entity_No = 1 AND Account_No = 7 AND "
                                    "Yr = 2026")
                                .arg(c.held)});
        }));
        ASSERT_TRUE(held);
        held->Release();
        EXPECT_EQ(held->Error(), "");
        if (Engine() == db::Engine::MariaDB) EXPECT_TRUE(held->SawAWait()) << "the O&K never waited";
        held.reset();
        EXPECT_NEAR(Payment(7), c.stored, 0.0001);
        EXPECT_EQ(Me().prompter.Count("Payment Amount of"), boxes + (c.box ? 1 : 0))
            << Me().prompter.prompts.join("\n").toStdString();
    }
}

// A "Remaining Amount x Factor" line keeps its factor to the nine decimals the window shows: a
// factor typed within a hundredth of the one shown is stored, and O&K says nothing; one the
// other copy stored meanwhile, however close to the one shown, is not written over (one box).
TEST_P(TwoCopiesLinks, AFactorIsStoredAndComparedToItsNineDecimals) {
    const long payNo = PayeeNo("City Power");
    ASSERT_GT(payNo, 0);
    // The books keep a line's amount over 100 (a factor of 0.0725 as 0.000725).
    AddThirdLine(payNo, 7, 64);
    const auto factor = [&] {
        return Hand().Scalar(
                   QString("SELECT Amount FROM PayeeAE WHERE Entity_No = 1 AND Pay_No = %1 AND Line_No = 2")
                       .arg(payNo)) *
               100;
    };
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    const struct {
        double before;     // stored and shown
        const char* typed; // this copy's ("": left as read)
        const char* other; // the other copy's, meanwhile ("": none)
        double stored;     // after
        bool box;
    } cases[] = {
        {0.0725, "0.0735", "", 0.0735, false},
        {1.0, "1.004", "", 1.004, false},
        {0.333333333, "0.3333", "", 0.3333, false},
        {2.5, "2.50001", "", 2.50001, false},
        {0.5, "0.500000001", "", 0.500000001, false},
        {0.0725, "0.0735", "0.0726", 0.0726, true},
        {0.0725, "0.09", "0.072500001", 0.072500001, true},
        {0.0725, "", "0.0726", 0.0726, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed ") + c.typed + " other " + c.other);
        Hand().Exec(
            QString("UPDATE PayeeAE SET Amount = %1 WHERE Entity_No = 1 AND Pay_No = %2 AND Line_No = 2")
                .arg(QString::number(c.before / 100, 'g', 17))
                .arg(payNo));
        const int boxes = Me().prompter.Count("since this window read it");
        const int all = int(Me().prompter.prompts.size());
        ASSERT_NO_FATAL_FAILURE(Me().TypeAutoEntryAmount("City Power", 3, c.typed, [&] {
            if (*c.other) OtherDoes(QString("payment City Power|3|%1").arg(c.other));
        }));
        EXPECT_NEAR(factor(), c.stored, 1e-12);
        EXPECT_EQ(Me().prompter.Count("since this window read it"), boxes + (c.box ? 1 : 0))
            << Me().prompter.prompts.join("\n").toStdString();
        if (!c.box)
            EXPECT_EQ(int(Me().prompter.prompts.size()), all)
                << Me().prompter.prompts.join("\n").toStdString();
    }
}

// While this copy's Automatic Entries shows City Power's lines, the other copy (a second copy of
// this same user, or user bob's) stores another factor on line 3; this copy's O&K with its own
// factor there writes nothing, and its one box names who changed the line: "your other window",
// or user bob.
TEST_P(TwoCopiesLinks, TheAutomaticEntryBoxNamesWhoChangedTheLine) {
    const long payNo = PayeeNo("City Power");
    ASSERT_GT(payNo, 0);
    AddThirdLine(payNo, 7, 64);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    const struct {
        const char* login; // the other copy's account ("": this test's)
        const char* other; // its factor, meanwhile
        const char* said;
    } cases[] = {
        {"", "0.0726", "was changed in your other window since this window read it:"},
        {"bob", "0.0727", "was changed by user bob since this window read it:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        other_.reset();
        otherLogin_ = c.login;
        ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
        const int boxes = int(Me().prompter.prompts.size());
        ASSERT_NO_FATAL_FAILURE(Me().TypeAutoEntryAmount(
            "City Power", 3, "0.09", [&] { OtherDoes(QString("payment City Power|3|%1").arg(c.other)); }));
        const QStringList told = Me().prompter.prompts.mid(boxes);
        ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
        EXPECT_TRUE(told.first().contains(c.said)) << told.first().toStdString();
        Me().prompter.Count(c.said);
        EXPECT_NEAR(
            Hand().Scalar(QString("SELECT Amount FROM PayeeAE WHERE Entity_No = 1 AND Pay_No = %1 AND "
                                  "Line_No = 2")
                              .arg(payNo)) *
                100,
            QString(c.other).toDouble(), 1e-12)
            << "the other copy's factor stays";
    }
}

// Rows this copy loaded before the other copy merged a payee away, or deleted an account, follow
// once this copy reads its lists again (opening the payee or account list of a row): the cell
// is emptied, the row unticked, and one box names it; rows on other payees keep theirs.
TEST_P(TwoCopiesLinks, LoadedRowsFollowTheOtherCopysRetirementsWhenTheListsAreReadAgain) {
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    frmMVTrn* w = Copy::Main();
    const int grocer = RowOf("Green Valley");
    const int power = RowOf("City Power");
    ASSERT_GT(grocer, 0);
    ASSERT_GT(power, 0);
    ASSERT_FALSE(GetTrnCell(ColActNo, grocer).trimmed().isEmpty());
    ASSERT_FALSE(GetTrnCell(ColPayNo, power).trimmed().isEmpty());
    const struct {
        const char* step;    // the other copy's
        int row;             // the row that loses a cell
        int numberCol, nameCol;
        int listCol;         // the cell of the other row whose list is opened (F4)
        const char* list;    // that list's window
    } cases[] = {
        {"delete-account Groceries", grocer, ColActNo, ColAccount, ColAccount, "frmActList"},
        {"payee-name City Power|Cash Interest", power, ColPayNo, ColPayee, ColPayee, "frmPayList"},
    };
    // Nobody records who retired it: the user's own other window is not called another user.
    const char* const kLostSaid = "was deleted or merged since this window read its lists (in your other window, "
                                  "or by another user or program):";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const int other = c.row == grocer ? power : grocer;
        // The row is ticked for posting as loaded, then the other copy retires what it names.
        if (!IsPostChecked(c.row)) hands::ClickCellCheckBox(w->grdMVTrn, c.row - 1, ColPost - 1);
        ASSERT_TRUE(IsPostChecked(c.row));
        const QString otherPayee = GetTrnCell(ColPayee, other);
        OtherDoes(c.step);
        const int boxes = Me().prompter.Count(kLostSaid);
        bool listed = false;
        hands::WhenShown(c.list, [&](QWidget* list) {
            listed = true;
            EXPECT_TRUE(hands::ClickButton(list, "Cancel"));
        });
        hands::Show(w);
        hands::ClickCell(w->grdMVTrn, other - 1, c.listCol - 1);
        ASSERT_TRUE((c.listCol == ColPayee ? w->cboPayee : w->cboAccount)->hasFocus());
        hands::Press(w, Qt::Key_F4);
        hands::Settle();
        EXPECT_TRUE(listed);
        EXPECT_EQ(GetTrnCell(c.nameCol, c.row).trimmed().toStdString(), "");
        EXPECT_EQ(GetTrnCell(c.numberCol, c.row).trimmed().toStdString(), "");
        EXPECT_FALSE(IsPostChecked(c.row));
        EXPECT_EQ(GetTrnCell(ColPayee, other).toStdString(), otherPayee.toStdString());
        EXPECT_EQ(Me().prompter.Count(kLostSaid), boxes + 1)
            << Me().prompter.prompts.join("\n").toStdString();
        EXPECT_EQ(Me().prompter.Count("another user deleted"), 0);
    }
}

// A line of action 24 ("Rate w/Balance  Limit") opens the rate and limit dialog. While this
// copy's dialog is up, the other copy stores a rate and a limit through its own. This copy's O&K
// then writes only what its user typed, onto what the dialog showed: left untouched, nothing (the
// other copy's values stand); a limit typed, the limit alone beside the other copy's rate; a rate
// typed over the other copy's rate, nothing, and one box says what is stored now.
TEST_P(TwoCopiesLinks, TheRateDialogWritesOnlyWhatWasTypedOverWhatItShowed) {
    const long payNo = PayeeNo("City Power");
    ASSERT_GT(payNo, 0);
    AddThirdLine(payNo, 7, 24);
    Hand().Exec("UPDATE Entity SET User_Amt3 = 0, User_Amt4 = 0 WHERE Entity_No = 1");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    const struct {
        const char* rate;       // typed in this copy's dialog ("": left as shown)
        const char* limit;
        const char* otherRate;  // the other copy's, meanwhile
        const char* otherLimit;
        double storedRate, storedLimit; // after (the limit in cents)
        const char* box;        // a part of the one box this copy shows ("": none)
        const char* who = "";   // who the box says changed it
        const char* byHand = nullptr; // the suite's change meanwhile, in place of the other copy's
        const char* before = nullptr; // the other copy's rate, stored before this copy's dialog read
    } cases[] = {
        {"", "", "7", "1234.00", 7, 123400, ""},
        {"", "500.00", "8", "", 8, 50000, ""},
        {"6", "", "9", "2000.00", 9, 200000,
         "Tax #1 Rate %: stored now 9.00000 %, shown 8.00000 %, yours 6.00000 % (not saved)",
         "was changed in your other window since this window read it:"},
        // A change of a thousandth of a percent is a change.
        {"6", "", "9.004", "", 9.004, 200000,
         "Tax #1 Rate %: stored now 9.00400 %, shown 9.00000 %, yours 6.00000 % (not saved)",
         "was changed in your other window since this window read it:"},
        // The other copy's write came before the dialog read: the change met is the suite's, and
        // the box does not name the other window for it.
        {"6", "", "", "", 12, 200000,
         "Tax #1 Rate %: stored now 12.00000 %, shown 5.00000 %, yours 6.00000 % (not saved)",
         "was changed by another user since this window read it:",
         "UPDATE Entity SET User_Amt3 = 12 WHERE Entity_No = 1", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed ") + c.rate + "|" + c.limit + " other " + c.otherRate + "|" + c.otherLimit);
        if (c.before) OtherDoes(QString("rates City Power|3|24|%1|").arg(c.before));
        const int boxes = Me().prompter.Count("Rate w/Balance  Limit:");
        ASSERT_NO_FATAL_FAILURE(Me().TypeAutoEntryRates("City Power", 3, "24", c.rate, c.limit, [&] {
            if (c.byHand)
                Hand().Exec(c.byHand);
            else
                OtherDoes(QString("rates City Power|3|24|%1|%2").arg(c.otherRate, c.otherLimit));
        }));
        EXPECT_DOUBLE_EQ(Hand().Scalar("SELECT User_Amt3 FROM Entity WHERE Entity_No = 1"), c.storedRate);
        EXPECT_DOUBLE_EQ(Hand().Scalar("SELECT User_Amt4 FROM Entity WHERE Entity_No = 1"), c.storedLimit);
        EXPECT_EQ(Me().prompter.Count("Rate w/Balance  Limit:"), boxes + (*c.box ? 1 : 0))
            << Me().prompter.prompts.join("\n").toStdString();
        if (*c.box) {
            EXPECT_EQ(Me().prompter.Count(c.box), 1) << Me().prompter.prompts.join("\n").toStdString();
            EXPECT_TRUE(Me().prompter.prompts.last().contains(c.who)) << Me().prompter.prompts.last().toStdString();
            EXPECT_TRUE(Me().prompter.prompts.last().endsWith("Nothing was changed."));
        }
    }
}

// Assign in the List of Global Addresses links the payee to the address clicked; when the other
// copy deleted that address while the list was up, Assign is refused with one box and the payee
// keeps its link (no link to a number a new address would take again).
TEST_P(TwoCopiesLinks, AssignIsRefusedForAnAddressTheOtherCopyDeletedWhileTheListWasUp) {
    const long first = long(Hand().Scalar("SELECT COALESCE(MAX(Address_No), 0) FROM Address")) + 1;
    for (long n : {first, first + 1})
        Hand().Exec(QString("INSERT INTO Address (Address_No, Name) VALUES (%1, 'Shared Office %1')").arg(n));
    const long payNo = PayeeNo("City Power");
    ASSERT_GT(payNo, 0);
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    const struct {
        long address;
        bool deletedMeanwhile;
    } cases[] = {{first, true}, {first + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deletedMeanwhile ? "deleted meanwhile" : "still there");
        const long before = AddressOf(payNo);
        const int boxes = Me().prompter.Count("was changed by another user since this window read it");
        ASSERT_NO_FATAL_FAILURE(Me().InAddressList("City Power", c.address, [&](frmListAdr* list) {
            if (c.deletedMeanwhile) OtherDoes(QString("delete-address ACME Corp|%1").arg(c.address));
            EXPECT_TRUE(hands::ClickButton(list, "cmdListAdr_0"));
        }));
        EXPECT_EQ(Hand().Scalar(QString("SELECT COUNT(*) FROM Address WHERE Address_No = %1").arg(c.address)),
                  c.deletedMeanwhile ? 0.0 : 1.0);
        EXPECT_EQ(AddressOf(payNo), c.deletedMeanwhile ? before : c.address);
        EXPECT_EQ(Me().prompter.Count("was changed by another user since this window read it"),
                  boxes + (c.deletedMeanwhile ? 1 : 0))
            << Me().prompter.prompts.join("\n").toStdString();
        if (c.deletedMeanwhile)
            EXPECT_TRUE(Me().prompter.prompts.last().contains("Address: stored now deleted"))
                << Me().prompter.prompts.last().toStdString();
    }
}

// This copy types a new address for a payee that has none in its Info for Name & Address window
// while another user links the payee to an address (one stored before, or one that user adds in
// the same unit) and holds that before its commit: O&K waits for it, then stores nothing, the
// other user's link stands and one box says what is stored now.
TEST_P(TwoCopiesLinks, ANewAddressLeavesALinkAnotherUserHeldBeforeItsCommit) {
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    testsupport::ProgramWaitsLongForLocks waits;
    const QString connect = Engine() == db::Engine::MariaDB ? database_->ConnectString()
                                                            : "Data Source=" + dir_.filePath("maravel-demo.db");
    const struct {
        const char* payee;
        bool addedInTheUnit; // the other user's address is inserted in the held unit
        const char* typed;
    } cases[] = {
        {"City Power", false, "13 Mine St"},
        {"Brokerage Fee", true, "14 Mine St"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payee);
        const long payNo = PayeeNo(c.payee);
        ASSERT_GT(payNo, 0);
        ASSERT_EQ(AddressOf(payNo), 0);
        const long theirs = long(Hand().Scalar("SELECT COALESCE(MAX(Address_No), 0) FROM Address")) + 1;
        const QString insert = QString("INSERT INTO Address (Address_No, Name, Street) VALUES (%1, 'Theirs', "
                                       "'%1 Other St')")
                                   .arg(theirs);
        if (!c.addedInTheUnit) Hand().Exec(insert);
        QStringList held;
        if (c.addedInTheUnit) held << insert;
        held << QString("UPDATE Payee SET Address_No = %1 WHERE Entity_No = 1 AND Pay_No = %2").arg(theirs).arg(payNo);
        const QString told = QString("Address number: stored now %1, shown none").arg(theirs);
        const int boxes = Me().prompter.Count(told);
        std::unique_ptr<testsupport::HeldWriter> other;
        ASSERT_NO_FATAL_FAILURE(Me().TypeAddress(c.payee, 2, c.typed, [&] {
            other = std::make_unique<testsupport::HeldWriter>(connect, Engine(), held);
        }));
        ASSERT_NE(other, nullptr);
        other->Release();
        EXPECT_EQ(other->Error(), "");
        if (Engine() == db::Engine::MariaDB) EXPECT_TRUE(other->SawAWait()) << "O&K never waited";
        EXPECT_EQ(AddressOf(payNo), theirs);
        EXPECT_EQ(AddressesHolding(c.typed), 0.0);
        EXPECT_EQ(Hand().Scalar(QString("SELECT COUNT(*) FROM Address WHERE Address_No = %1 AND Name = 'Theirs'")
                                    .arg(theirs)),
                  1.0);
        EXPECT_EQ(Me().prompter.Count(told), boxes + 1) << Me().prompter.prompts.join("\n").toStdString();
    }
}

// This copy renames a payee while the other copy renames another meanwhile (while this copy's
// Change Name window is up), the other's move shifting the place of this copy's payee: the
// payee index then lists every payee once, in name order.
TEST_P(TwoCopiesLinks, RenamesInBothCopiesKeepEveryPayeeListedOnceInNameOrder) {
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    const QString listed = "FROM PayeeIdx WHERE Entity_No = 1 AND Index_No > 0";
    const double count = Hand().Scalar("SELECT COUNT(*) " + listed);
    const double numbers = Hand().Scalar("SELECT SUM(Pay_No) " + listed);
    ASSERT_GT(count, 3.0);
    ASSERT_EQ(Hand().Scalar("SELECT COUNT(DISTINCT Pay_No) " + listed), count);
    const struct {
        const char* mine;
        const char* myName;
        const char* others;
        const char* otherName;
    } cases[] = {
        // The other's payee leaves from before this copy's, both going to the end.
        {"Green Valley Grocers", "Zulu 01", "Brokerage Fee", "Zeta 02"},
        // The other's payee comes from after this copy's to before it, both going to the top.
        {"City Power", "Aardvark 03", "Savings Transfer", "Abacus 04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mine) + " and " + c.others);
        const long mine = PayeeNo(c.mine), others = PayeeNo(c.others);
        ASSERT_GT(mine, 0);
        ASSERT_GT(others, 0);
        ASSERT_NO_FATAL_FAILURE(programtest::ChangePayeeName(Copy::Main(), Me().prompter, c.mine, c.myName, [&] {
            OtherDoes(QString("payee-name %1|%2").arg(c.others, c.otherName));
        }));
        EXPECT_EQ(PayeeNo(c.myName), mine);
        EXPECT_EQ(PayeeNo(c.otherName), others);
        // The same payees, each at one place of its own.
        EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) " + listed), count);
        EXPECT_EQ(Hand().Scalar("SELECT COUNT(DISTINCT Pay_No) " + listed), count);
        EXPECT_EQ(Hand().Scalar("SELECT COUNT(DISTINCT Index_No) " + listed), count);
        EXPECT_EQ(Hand().Scalar("SELECT SUM(Pay_No) " + listed), numbers);
        // No listed payee after one whose name comes later.
        EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM PayeeIdx a JOIN Payee pa ON pa.Entity_No = a.Entity_No AND "
                                "pa.Pay_No = a.Pay_No JOIN PayeeIdx b ON b.Entity_No = a.Entity_No AND "
                                "b.Index_No > a.Index_No JOIN Payee pb ON pb.Entity_No = b.Entity_No AND "
                                "pb.Pay_No = b.Pay_No WHERE a.Entity_No = 1 AND a.Index_No > 0 AND "
                                "UPPER(TRIM(pb.Pay_Name)) < UPPER(TRIM(pa.Pay_Name))"),
                  0.0);
    }
}

const EngineParam kEngines[] = {{db::Engine::SQLite, "SQLite"}, {db::Engine::MariaDB, "MariaDB"}};
INSTANTIATE_TEST_SUITE_P(Engines, TwoCopiesLinks, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The other copy: the program on the folder the parent names, taking its steps from standard
// input: "open <statement>", "payee-name <payee>|<new name>" (empty: delete; another payee's
// name: merge), "address <payee>|<field>|<text>", "unassign <payee>",
// "payment <payee>|<line>|<amount>", "rates <payee>|<line>|<action>|<rate>|<limit>" (""
// leaves a field as shown), "delete-address <payee>|<address number>" (from the list opened
// in that payee's Info window) and "delete-account <name>". Each answer tells the boxes the
// step showed.
TEST(DISABLED_LinksOtherCopy, Steps) {
    const QString dir = qEnvironmentVariable("MARAVEL_LINKS_COPY_DIR");
    ASSERT_FALSE(dir.isEmpty());
    Copy copy(dir);
    testsupport::AnswerSteps("links-copy: ", [&](const QString& step) {
        const QString word = step.section(' ', 0, 0), arg = step.section(' ', 1);
        const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const int boxesBefore = int(copy.prompter.prompts.size());
        [&] {
            if (word == "open") {
                ASSERT_NO_FATAL_FAILURE(copy.Load(arg));
            } else if (word == "payee-name") {
                ASSERT_NO_FATAL_FAILURE(programtest::ChangePayeeName(Copy::Main(), copy.prompter, arg.section('|', 0, 0),
                                                                     arg.section('|', 1)));
            } else if (word == "address") {
                ASSERT_NO_FATAL_FAILURE(
                    copy.TypeAddress(arg.section('|', 0, 0), arg.section('|', 1, 1).toInt(), arg.section('|', 2)));
            } else if (word == "unassign") {
                ASSERT_NO_FATAL_FAILURE(copy.TypeAddress(arg, -1, QString()));
            } else if (word == "payment") {
                ASSERT_NO_FATAL_FAILURE(copy.TypeAutoEntryAmount(arg.section('|', 0, 0), arg.section('|', 1, 1).toInt(),
                                                                 arg.section('|', 2)));
            } else if (word == "rates") {
                ASSERT_NO_FATAL_FAILURE(copy.TypeAutoEntryRates(arg.section('|', 0, 0), arg.section('|', 1, 1).toInt(),
                                                                arg.section('|', 2, 2), arg.section('|', 3, 3),
                                                                arg.section('|', 4, 4)));
            } else if (word == "delete-address") {
                ASSERT_NO_FATAL_FAILURE(copy.DeleteAddress(arg.section('|', 0, 0), arg.section('|', 1).toLong()));
            } else if (word == "delete-account") {
                ASSERT_NO_FATAL_FAILURE(copy.DeleteAccount(arg));
            } else {
                ADD_FAILURE() << "unknown step " << step.toStdString();
            }
        }();
        const bool failed =
            ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > failuresBefore;
        QString boxes = copy.prompter.prompts.mid(boxesBefore).join(" || ");
        boxes.replace("\r\n", " / ");
        return QString(failed ? "failed " : "ok ") + step + "; boxes: " + boxes;
    });
}
