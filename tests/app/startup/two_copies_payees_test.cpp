// Two copies of the program on the demo's books, each driven through its windows: this one in
// this process, the other this test program run again as a child (the disabled case at the
// end) that takes its steps one line at a time. While a payee window of one copy is open the
// other renames, deletes or merges its payee, deletes an account, or renames another payee;
// the window then writes only what its user changed, index places and names come from the
// books, and the loaded rows follow what the other copy retired. A seeded walk crosses the
// Automatic Entries, Periodic Transactions and Change Name windows with the other copy's
// renames, deletes and merges and checks every stored payee against its own model.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/rows/post_checks.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "payees/payee_maintenance.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/desktop/chooser.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "payee_window.h"
#include "program_runs.h"
#include "support/databases.h"
#include "support/hands.h"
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
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>

using namespace mv;

namespace {

using Answers = programtest::DemoUserPrompter;

using twocopies::Copy;

class OtherCopy : public testsupport::StepCopy {
public:
    explicit OtherCopy(const QString& dir)
        : StepCopy("DISABLED_PayeesOtherCopy.Steps", {{"MARAVEL_PAYEES_COPY_DIR", dir}}, "payees-copy: ") {}
};

struct EngineParam {
    db::Engine engine;
    const char* name;
};

class TwoCopiesBase : public ::testing::Test {
protected:
    virtual db::Engine Engine() const = 0;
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
        if (!other_) other_ = std::make_unique<OtherCopy>(dir_.path());
        return *other_;
    }
    // The other copy's step; its answer (with the boxes it showed).
    QString OtherDoes(const QString& step) {
        const QString answer = Other().Do(step);
        EXPECT_TRUE(answer.startsWith("ok")) << step.toStdString() << ": " << answer.toStdString();
        return answer;
    }
    // The books read through a connection of the suite's own.
    programtest::SuiteHand& Hand() {
        if (!hand_) hand_ = std::make_unique<programtest::SuiteHand>(dir_.path());
        return *hand_;
    }
    QString Text(const QString& sql) {
        auto c = Connection();
        db::Recordset rs(*c);
        rs.Open(sql);
        return rs.Eof() ? QString() : rs.Value(0).toString().trimmed();
    }
    std::unique_ptr<db::Connection> Connection() {
        if (Engine() == db::Engine::MariaDB) return database_->OpenConnection();
        auto c = std::make_unique<db::Connection>();
        c->Open("Data Source=" + dir_.filePath("maravel-demo.db"), db::Engine::SQLite);
        return c;
    }
    long PayeeNo(const QString& name) {
        return long(Hand().Scalar("SELECT Pay_No FROM Payee WHERE Entity_No = 1 AND Pay_Name = '" + name + "'"));
    }
    QString NameOf(long payNo) {
        return Text(QString("SELECT Pay_Name FROM Payee WHERE Entity_No = 1 AND Pay_No = %1").arg(payNo));
    }
    bool Listed(long payNo) {
        return Hand().Scalar(QString("SELECT COUNT(*) FROM PayeeIdx WHERE Entity_No = 1 AND Index_No > 0 AND "
                                     "Pay_No = %1").arg(payNo)) > 0;
    }
    // The listed payees' names in index order, and whether that is name order (trimmed, any
    // case, then the for text).
    QStringList IndexNames() {
        QStringList names;
        auto c = Connection();
        db::Recordset rs(*c);
        rs.Open("SELECT p.Pay_Name, p.Pay_For FROM PayeeIdx i JOIN Payee p ON p.Entity_No = i.Entity_No AND "
                "p.Pay_No = i.Pay_No WHERE i.Entity_No = 1 AND i.Index_No > 0 ORDER BY i.Index_No");
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString forText = rs.Value(1).toString().trimmed();
            names << rs.Value(0).toString().trimmed() + (forText.isEmpty() ? QString() : "/" + forText);
        }
        return names;
    }
    static bool InNameOrder(const QStringList& names) {
        for (int i = 1; i < names.size(); ++i) {
            const auto key = [](const QString& n) {
                return std::pair{n.section('/', 0, 0).trimmed().toUpper(), n.section('/', 1).trimmed().toUpper()};
            };
            if (key(names[i]) < key(names[i - 1])) return false;
        }
        return true;
    }
    // The payee's automatic-entry lines as stored.
    QString Lines(long payNo) {
        QStringList lines;
        auto c = Connection();
        db::Recordset rs(*c);
        rs.Open(QString("SELECT Line_No, Pay_Action, Account_No, Amount FROM PayeeAE WHERE Entity_No = 1 AND "
                        "Pay_No = %1 ORDER BY Line_No").arg(payNo));
        for (; !rs.Eof(); rs.MoveNext())
            lines << QString("%1:%2:%3:%4").arg(rs.Value(0).toInt()).arg(rs.Value(1).toInt()).arg(rs.Value(2).toInt())
                         .arg(rs.Value(3).toDouble());
        return lines.join(' ');
    }

    QTemporaryDir dir_;
    std::unique_ptr<testsupport::TestDatabase> database_;
    std::unique_ptr<Copy> me_;
    std::unique_ptr<OtherCopy> other_;
    std::unique_ptr<programtest::SuiteHand> hand_;
};

class TwoCopiesPayees : public TwoCopiesBase, public ::testing::WithParamInterface<EngineParam> {
protected:
    db::Engine Engine() const override { return GetParam().engine; }
};

// While this copy shows a payee in Automatic Entries or Periodic Transactions, the other copy
// renames it, deletes it or merges it into another; O&K (or Next) without an edit writes
// nothing: the other copy's change stands, a retired payee stays retired and unlisted.
TEST_P(TwoCopiesPayees, AWindowLeftWithoutEditsWritesNothingOverTheOtherCopysChange) {
    // A window left by its own O&K on a payee the other copy took away says it changed nothing.
    Me().prompter.Expect("is no longer in the payee index: another user deleted or merged it.");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    const struct {
        const char* payee;
        const char* button;   // the Info window's button to the window worked in
        const char* leave;    // how it is left: its O&K or Next
        const char* newName;  // the other copy's: a new name, "" to delete, another's name to merge
        bool retired;
    } cases[] = {
        {"City Power", "cmdAdrInfo_9", "cmdAutoEntry_8", "City Power Co", false},
        {"Brokerage Fee", "cmdAdrInfo_8", "cmdPerTrans_5", "", true},
        {"Savings Transfer", "cmdAdrInfo_9", "cmdAutoEntry_8", "Cash Interest", true},
        {"ACME Corp", "cmdAdrInfo_8", "cmdPerTrans_5", "Cash Interest", true},
        {"Green Valley Grocers", "cmdAdrInfo_8", "cmdPerTrans_3", "GV Grocers", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.payee) + " left with " + c.leave);
        const long payNo = PayeeNo(c.payee);
        ASSERT_GT(payNo, 0);
        const QString lines = Lines(payNo);
        ASSERT_NO_FATAL_FAILURE(Me().InPayeeWindow(c.payee, c.button, [&](QWidget* w, const std::function<void()>& again) {
            OtherDoes(QString("payee-name %1|%2").arg(c.payee, c.newName));
            again();
            EXPECT_TRUE(hands::ClickButton(w, c.leave));
        }));
        const QString stored = NameOf(payNo);
        if (c.retired) {
            EXPECT_TRUE(stored.startsWith("~Del~")) << stored.toStdString();
            EXPECT_FALSE(Listed(payNo));
        } else {
            EXPECT_EQ(stored.toStdString(), c.newName);
            EXPECT_TRUE(Listed(payNo));
        }
        EXPECT_EQ(Lines(payNo).toStdString(), lines.toStdString());
        EXPECT_TRUE(InNameOrder(IndexNames())) << IndexNames().join(", ").toStdString();
    }
}

// An edit lands on the payee as stored now: the set number typed is stored under the name the
// other copy gave meanwhile; typed for a payee the other copy deleted meanwhile, nothing is
// written and one box says so.
TEST_P(TwoCopiesPayees, AnEditIsWrittenAloneOntoThePayeeAsStoredNow) {
    // The set number typed is complete: answered OK.
    Me().prompter.Expect("Is this entry complete?");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    const struct {
        const char* payee;
        const char* newName; // the other copy's meanwhile ("" deletes)
        bool stored;
    } cases[] = {{"City Power", "City Power Co", true}, {"Brokerage Fee", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payee);
        const long payNo = PayeeNo(c.payee);
        ASSERT_GT(payNo, 0);
        const int boxes = Me().prompter.Count("another user");
        ASSERT_NO_FATAL_FAILURE(Me().InPayeeWindow(c.payee, "cmdAdrInfo_8", [&](QWidget* w, const std::function<void()>& again) {
            auto* set = w->findChild<QLineEdit*>("txtSetNum");
            ASSERT_NE(set, nullptr);
            hands::TypeIntoField(set, "7");
            OtherDoes(QString("payee-name %1|%2").arg(c.payee, c.newName));
            again();
            EXPECT_TRUE(hands::ClickButton(w, "cmdPerTrans_5"));
        }));
        const double setNo =
            Hand().Scalar(QString("SELECT Set_No FROM Payee WHERE Entity_No = 1 AND Pay_No = %1").arg(payNo));
        if (c.stored) {
            EXPECT_EQ(setNo, 7.0);
            EXPECT_EQ(NameOf(payNo).toStdString(), c.newName);
            EXPECT_TRUE(Listed(payNo));
        } else {
            EXPECT_EQ(setNo, 0.0);
            EXPECT_TRUE(NameOf(payNo).startsWith("~Del~")) << NameOf(payNo).toStdString();
            EXPECT_FALSE(Listed(payNo));
            EXPECT_EQ(Me().prompter.Count("another user"), boxes + 1) << Me().prompter.prompts.join("\n").toStdString();
        }
    }
}

// The other copy renamed City Power before this copy's window read it; then another program sets
// its set number, while this window has 7 typed there: the box names the writer of that change
// (nobody this copy can name), not the other copy whose write came before the read, and shows the
// number kept and the one dropped.
TEST_P(TwoCopiesPayees, TheEditBoxNamesWhoChangedThePayeeSinceTheWindowReadIt) {
    // The set number typed is complete: answered OK; the box about the change is read below.
    Me().prompter.Expect("Is this entry complete?");
    Me().prompter.Expect("was changed by another user since this window read it:");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    OtherDoes("payee-name City Power|City Power Co");
    const long payNo = PayeeNo("City Power Co");
    ASSERT_GT(payNo, 0);
    const int boxes = int(Me().prompter.prompts.size());
    ASSERT_NO_FATAL_FAILURE(
        Me().InPayeeWindow("City Power Co", "cmdAdrInfo_8", [&](QWidget* w, const std::function<void()>& again) {
            auto* set = w->findChild<QLineEdit*>("txtSetNum");
            ASSERT_NE(set, nullptr);
            hands::TypeIntoField(set, "7");
            Hand().Exec(QString("UPDATE Payee SET Set_No = 5 WHERE Entity_No = 1 AND Pay_No = %1").arg(payNo));
            again();
            EXPECT_TRUE(hands::ClickButton(w, "cmdPerTrans_5"));
        }));
    EXPECT_EQ(Hand().Scalar(QString("SELECT Set_No FROM Payee WHERE Entity_No = 1 AND Pay_No = %1").arg(payNo)), 5.0);
    const QStringList told = Me().prompter.prompts.mid(boxes).filter("since this window read it");
    ASSERT_EQ(told.size(), 1) << Me().prompter.prompts.mid(boxes).join("\n").toStdString();
    EXPECT_TRUE(told[0].contains("was changed by another user since this window read it:")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("stored now 5, shown 0, yours 7 (not saved)")) << told[0].toStdString();
}

// Info for Name & Address writes only the fields typed, onto the address as stored now: the
// other copy's change of another field stands; O&K without edits writes nothing.
TEST_P(TwoCopiesPayees, TheAddressWindowWritesOnlyTheFieldsTyped) {
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    const long payNo = PayeeNo("City Power");
    ASSERT_GT(payNo, 0);
    OtherDoes("address City Power|2|1 Old St");
    const QString address = QString("SELECT %1 FROM Address WHERE Address_No = (SELECT Address_No FROM Payee WHERE "
                                    "Entity_No = 1 AND Pay_No = %2)");
    const QString street = address.arg("Street").arg(payNo), phone = address.arg("Phone").arg(payNo);
    ASSERT_EQ(Text(street).toStdString(), "1 Old St");
    // A phone number typed while the other copy changes the street.
    ASSERT_NO_FATAL_FAILURE(Me().InPayeeWindow("City Power", "", [&](QWidget* w, const std::function<void()>& again) {
        hands::TypeIntoField(w->findChild<QLineEdit*>("txtAdrInfo_8"), "555-0101");
        OtherDoes("address City Power|2|2 New St");
        again();
        EXPECT_TRUE(hands::ClickButton(w, "cmdAdrInfo_1"));
    }));
    EXPECT_EQ(Text(street).toStdString(), "2 New St");
    EXPECT_EQ(Text(phone).toStdString(), "555-0101");
    // Nothing typed: the other copy's street stands.
    ASSERT_NO_FATAL_FAILURE(Me().InPayeeWindow("City Power", "", [&](QWidget* w, const std::function<void()>& again) {
        OtherDoes("address City Power|2|3 Last St");
        again();
        EXPECT_TRUE(hands::ClickButton(w, "cmdAdrInfo_1"));
    }));
    EXPECT_EQ(Text(street).toStdString(), "3 Last St");
    EXPECT_EQ(Text(phone).toStdString(), "555-0101");
}

// The other copy renames a payee in place while this copy's delete of it is inside its unit:
// the rename waits (a server) or finds the file busy (SQLite), then finds it retired and is
// refused with a box; the payee stays retired and out of the index.
TEST_P(TwoCopiesPayees, ARenameInsideTheOtherCopysDeleteIsRefused) {
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    const long payNo = PayeeNo("Savings Transfer");
    ASSERT_GT(payNo, 0);
    std::unique_ptr<db::Connection> look;
    if (database_) look = database_->OpenConnection();
    const auto otherWaitsForALock = [&] {
        if (!look) return true;
        db::Recordset rs(*look);
        rs.Open("SELECT COUNT(*) FROM information_schema.INNODB_TRX t JOIN information_schema.PROCESSLIST p ON "
                "p.ID = t.trx_mysql_thread_id WHERE t.trx_state = 'LOCK WAIT' AND p.DB = DATABASE()");
        return !rs.Eof() && rs.Value(0).toInt() > 0;
    };
    QString answer;
    bool sent = false;
    PayeeMaintenance().beforeCommit = [&] {
        if (sent) return;
        sent = true;
        Other().Send("payee-name Savings Transfer|Savings Renamed");
        answer = Other().Answer([&] { return !otherWaitsForALock(); });
    };
    ASSERT_NO_FATAL_FAILURE(programtest::ChangePayeeName(Copy::Main(), Me().prompter, "Savings Transfer", ""));
    PayeeMaintenance().beforeCommit = nullptr;
    ASSERT_TRUE(sent);
    if (answer.isEmpty()) answer = Other().Answer();
    ASSERT_TRUE(answer.startsWith("ok")) << answer.toStdString();
    EXPECT_TRUE(NameOf(payNo).startsWith("~Del~")) << NameOf(payNo).toStdString() << "; " << answer.toStdString();
    EXPECT_FALSE(Listed(payNo));
    // (SQLite: the other copy may find it gone already when it looks it up.)
    EXPECT_TRUE(answer.contains("no longer in the payee index") || answer.contains("was not stored") ||
                answer.contains("not found"))
        << answer.toStdString();
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Payee WHERE Entity_No = 1 AND Pay_Name = 'Savings Renamed'"), 0.0);
}

// This copy deletes a payee and renames another to the end of the alphabet; the other copy,
// whose payee windows were not used since its statement loaded, then renames a third: the
// index stays in name order.
TEST_P(TwoCopiesPayees, ARenameByACopyWithAnOldPictureKeepsTheIndexInNameOrder) {
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(programtest::ChangePayeeName(Copy::Main(), Me().prompter, "Savings Transfer", ""));
    ASSERT_NO_FATAL_FAILURE(programtest::ChangePayeeName(Copy::Main(), Me().prompter, "Green Valley Grocers", "Zeta 02"));
    OtherDoes("payee-name Brokerage Fee|Kestrel 03b");
    OtherDoes("payee-name City Power|Alder 04");
    const QStringList names = IndexNames();
    EXPECT_TRUE(InNameOrder(names)) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("Kestrel 03b") && names.contains("Zeta 02") && names.contains("Alder 04"))
        << names.join(", ").toStdString();
}

// The other copy renames a payee; this copy, which read its names before, finds it by the new
// name typed in a review row: no "not found", no second payee of that name.
TEST_P(TwoCopiesPayees, APayeeTheOtherCopyRenamedIsFoundByItsNewNameInAReviewRow) {
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    const long payNo = PayeeNo("Green Valley Grocers");
    ASSERT_GT(payNo, 0);
    OtherDoes("payee-name Green Valley Grocers|Kestrel 01");
    frmMVTrn* w = Copy::Main();
    int row = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawName, r).startsWith("Green Valley")) row = r;
    ASSERT_GT(row, 0);
    bool asked = false;
    // "not found": Add, then O&K in the new payee's window, as the user did.
    hands::WhenShown("frmAlertB3", [&](QWidget* box) {
        asked = true;
        hands::WhenShown("frmChgPayName", [](QWidget* add) { EXPECT_TRUE(hands::ClickButton(add, "cmdChgPayName_8")); });
        EXPECT_TRUE(hands::ClickButton(box, "cmdAlertB3_1"));
    });
    ASSERT_NO_FATAL_FAILURE(programtest::TypeIntoBox(w, w->cboPayee, row, ColPayee, "Kestrel 01"));
    hands::Settle();
    EXPECT_FALSE(asked) << "the renamed payee was not found";
    EXPECT_EQ(GetTrnCell(ColPayNo, row).trimmed().toLong(), payNo);
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Payee WHERE Entity_No = 1 AND Pay_Name = 'Kestrel 01'"), 1.0);
}

// The same in the payee windows: Info for Name & Address finds the payee by the name the other
// copy gave it, and Change Name renames that payee.
TEST_P(TwoCopiesPayees, APayeeTheOtherCopyRenamedIsFoundByItsNewNameInThePayeeWindows) {
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031626.ofx"));
    const long payNo = PayeeNo("Green Valley Grocers");
    ASSERT_GT(payNo, 0);
    OtherDoes("payee-name Green Valley Grocers|Kestrel 01");
    ASSERT_NO_FATAL_FAILURE(programtest::ChangePayeeName(Copy::Main(), Me().prompter, "Kestrel 01", "Kestrel 01b"));
    EXPECT_EQ(NameOf(payNo).toStdString(), "Kestrel 01b");
    EXPECT_EQ(Hand().Scalar("SELECT COUNT(*) FROM Payee WHERE Entity_No = 1 AND Pay_Name LIKE 'Kestrel%'"), 1.0);
    EXPECT_TRUE(InNameOrder(IndexNames())) << IndexNames().join(", ").toStdString();
}

// This copy was started before the other deleted Groceries in its chart; the statement it
// loads then has the grocer's row on no account, not ticked, and one box tells why.
TEST_P(TwoCopiesPayees, ARowOnAnAccountTheOtherCopyDeletedComesUpEmptyAndUnticked) {
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
    ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
    OtherDoes("delete-account Groceries");
    ASSERT_GT(Hand().Scalar("SELECT COUNT(*) FROM Accounts WHERE Entity_No = 1 AND Account_Name LIKE '~Del~Groceries%'"),
              0.0);
    const int before = Me().prompter.Count("deleted or merged since this window read its lists");
    ASSERT_NO_FATAL_FAILURE(Me().Load("fx031626.ofx"));
    int row = 0;
    for (int r = 1; r <= ReviewGrid().DataRowCnt(); ++r)
        if (!ReviewGrid().RowHiddenAt(r) && GetTrnCell(ColRawName, r).startsWith("Green Valley")) row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(GetTrnCell(ColAccount, row).trimmed().toStdString(), "");
    EXPECT_EQ(GetTrnCell(ColActNo, row).trimmed().toStdString(), "");
    EXPECT_FALSE(IsPostChecked(row));
    EXPECT_EQ(Me().prompter.Count("deleted or merged since this window read its lists"), before + 1) << Me().prompter.prompts.join("\n").toStdString();
}

// ---- the walk ----

// The model's payee: what every stored field must be.
struct ModelPayee {
    QString name;
    int setNo = 0;
    bool live = true;
    QString lines; // the automatic-entry lines as first read; no step of the walk changes them
};

class TwoCopiesPayeesWalk : public TwoCopiesBase,
                            public ::testing::WithParamInterface<std::tuple<EngineParam, quint32>> {
protected:
    db::Engine Engine() const override { return std::get<0>(GetParam()).engine; }
    std::map<long, ModelPayee> model;
    std::set<long> withTransactions; // never deleted by the walk (a delete is refused)

    void ReadStart() {
        auto c = Connection();
        db::Recordset rs(*c);
        rs.Open("SELECT p.Pay_No, p.Pay_Name, p.Set_No FROM PayeeIdx i JOIN Payee p ON p.Entity_No = i.Entity_No "
                "AND p.Pay_No = i.Pay_No WHERE i.Entity_No = 1 AND i.Index_No > 0");
        for (; !rs.Eof(); rs.MoveNext())
            model[long(rs.Value(0).toLongLong())] = {rs.Value(1).toString().trimmed(), rs.Value(2).toInt(), true, {}};
        for (auto& [no, p] : model) {
            p.lines = Lines(no);
            if (Hand().Scalar(QString("SELECT COUNT(*) FROM Transactions WHERE Entity_No = 1 AND Pay_No = %1").arg(no)) > 0)
                withTransactions.insert(no);
        }
    }
    std::vector<long> Live() const {
        std::vector<long> live;
        for (const auto& [no, p] : model)
            if (p.live) live.push_back(no);
        return live;
    }
    long LiveNamed(const QString& name) const {
        for (const auto& [no, p] : model)
            if (p.live && p.name.trimmed().toUpper() == name.trimmed().toUpper()) return no;
        return 0;
    }
    // Every payee as the model says; the index in name order; no two live payees of one name.
    void Check(const QString& step) {
        SCOPED_TRACE(step.toStdString());
        const QStringList names = IndexNames();
        EXPECT_TRUE(InNameOrder(names)) << names.join(", ").toStdString();
        std::set<QString> seen;
        for (const QString& n : names)
            EXPECT_TRUE(seen.insert(n.toUpper()).second) << "two payees named " << n.toStdString();
        for (const auto& [no, p] : model) {
            SCOPED_TRACE("payee " + std::to_string(no) + " " + p.name.toStdString());
            const QString stored = NameOf(no);
            if (p.live) {
                EXPECT_EQ(stored.toStdString(), p.name.toStdString());
                EXPECT_TRUE(Listed(no));
            } else {
                EXPECT_TRUE(stored.startsWith("~Del~")) << stored.toStdString();
                EXPECT_FALSE(Listed(no));
            }
            EXPECT_EQ(Hand().Scalar(QString("SELECT Set_No FROM Payee WHERE Entity_No = 1 AND Pay_No = %1").arg(no)),
                      double(p.setNo));
            EXPECT_EQ(Lines(no).toStdString(), p.lines.toStdString());
        }
    }
    // The other copy's change of payee `no` by its rules: a new name renames it, one another
    // live payee has merges it into that one, none deletes it.
    void OtherChanges(long no, const QString& newName) {
        const QString answer = OtherDoes(QString("payee-name %1|%2").arg(model[no].name, newName));
        Apply(no, newName);
        (void)answer;
    }
    void Apply(long no, const QString& newName) {
        if (newName.isEmpty()) {
            model[no].live = false;
            return;
        }
        const long other = LiveNamed(newName);
        if (other != 0 && other != no) {
            model[no].live = false;
            return;
        }
        model[no].name = newName;
    }
    QString FreshName(QRandomGenerator& rng) {
        static const QStringList words = {"Alder", "Brook", "Kestrel", "Marsh", "Zeta", "Aspen", "Heron"};
        for (;;) {
            const QString n = words[int(rng.bounded(words.size()))] + QString(" %1").arg(rng.bounded(100), 2, 10, QChar('0'));
            if (!LiveNamed(n)) return n;
        }
    }
    // What the other copy does to the payee this copy works on: nothing, a rename, a merge into
    // another live payee, or (no transactions) a delete.
    QString OthersName(QRandomGenerator& rng, long no) {
        const int what = int(rng.bounded(4));
        if (what == 1) {
            std::vector<long> others;
            for (long n : Live())
                if (n != no) others.push_back(n);
            if (!others.empty()) return model[others[rng.bounded(quint32(others.size()))]].name;
        }
        if (what == 2 && !withTransactions.count(no)) return "";
        return FreshName(rng);
    }

    void Walk(quint32 seed, int steps) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        QRandomGenerator rng(seed);
        // A payee window left by its O&K after the other copy renamed its payee says it changed
        // nothing.
        Me().prompter.Expect("was changed in your other window since this window read it:");
        ASSERT_NO_FATAL_FAILURE(OtherDoes("open fx031526.ofx"));
        ASSERT_NO_FATAL_FAILURE(Me().Load("fx031526.ofx"));
        ReadStart();
        for (int step = 0; step < steps; ++step) {
            const std::vector<long> live = Live();
            if (live.size() < 3) break;
            const long no = live[rng.bounded(quint32(live.size()))];
            const QString name = model[no].name;
            const int what = int(rng.bounded(4));
            const bool meanwhile = rng.bounded(2) == 0;
            QString told;
            if (what == 0) { // the other copy alone
                const QString n = OthersName(rng, no);
                told = QString("other renames %1 to '%2'").arg(name, n);
                OtherChanges(no, n);
            } else if (what == 1) { // Automatic Entries, O&K without edits
                QString n = meanwhile ? OthersName(rng, no) : QString();
                told = QString("automatic entries of %1, O&K; meanwhile '%2'").arg(name, meanwhile ? n : "-");
                ASSERT_NO_FATAL_FAILURE(Me().InPayeeWindow(name, "cmdAdrInfo_9", [&](QWidget* w, const std::function<void()>& again) {
                    if (meanwhile) OtherChanges(no, n);
                    again();
                    EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
                }));
            } else if (what == 2) { // Periodic Transactions: a set number typed, or none
                const bool edit = rng.bounded(2) == 0;
                const int setNo = int(rng.bounded(1, 9));
                QString n = meanwhile ? OthersName(rng, no) : QString();
                told = QString("periodic of %1, set %2; meanwhile '%3'").arg(name, edit ? QString::number(setNo) : "-",
                                                                               meanwhile ? n : "-");
                ASSERT_NO_FATAL_FAILURE(Me().InPayeeWindow(name, "cmdAdrInfo_8", [&](QWidget* w, const std::function<void()>& again) {
                    if (edit) hands::TypeIntoField(w->findChild<QLineEdit*>("txtSetNum"), QString::number(setNo));
                    if (meanwhile) OtherChanges(no, n);
                    again();
                    EXPECT_TRUE(hands::ClickButton(w, "cmdPerTrans_5"));
                }));
                // The set number is written when the payee is still live and the field as read.
                if (edit && model[no].live) model[no].setNo = setNo;
            } else { // Change Name: a new name, or the other copy's change first
                const QString mine = FreshName(rng);
                QString n = meanwhile ? OthersName(rng, no) : QString();
                told = QString("change name of %1 to %2; meanwhile '%3'").arg(name, mine, meanwhile ? n : "-");
                ASSERT_NO_FATAL_FAILURE(programtest::ChangePayeeName(Copy::Main(), Me().prompter, name, mine, [&] {
                    if (meanwhile) OtherChanges(no, n);
                }));
                // Written only over the name as read, on a payee still live.
                if (!meanwhile) Apply(no, mine);
            }
            Check(QString("step %1: %2").arg(step).arg(told));
            if (HasFailure()) {
                std::cout << "the walk failed at step " << step << " (" << told.toStdString() << "), seed " << seed
                          << "\n";
                return;
            }
        }
    }
};

TEST_P(TwoCopiesPayeesWalk, PayeeWindowsAndTheOtherCopyKeepEveryPayeeAsTheModelSays) {
    Walk(std::get<1>(GetParam()), 10);
}

const EngineParam kEngines[] = {{db::Engine::SQLite, "SQLite"}, {db::Engine::MariaDB, "MariaDB"}};
INSTANTIATE_TEST_SUITE_P(Engines, TwoCopiesPayees, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Seeds, TwoCopiesPayeesWalk,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::Values(83u, 1202u)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace

// The other copy: the program on the folder the parent names, taking its steps from standard
// input: "open <statement>", "payee-name <payee>|<new name>" (empty: delete; another payee's
// name: merge) and "delete-account <name>". Each answer tells the boxes the step showed.
TEST(DISABLED_PayeesOtherCopy, Steps) {
    const QString dir = qEnvironmentVariable("MARAVEL_PAYEES_COPY_DIR");
    ASSERT_FALSE(dir.isEmpty());
    Copy copy(dir);
    testsupport::AnswerSteps("payees-copy: ", [&](const QString& step) {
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
                // "address <payee>|<field>|<text>": the text typed into the Info window's
                // field, O&K.
                ASSERT_NO_FATAL_FAILURE(copy.InPayeeWindow(
                    arg.section('|', 0, 0), "", [&](QWidget* w, const std::function<void()>& again) {
                        auto* field = w->findChild<QLineEdit*>("txtAdrInfo_" + arg.section('|', 1, 1));
                        ASSERT_NE(field, nullptr);
                        hands::TypeIntoField(field, arg.section('|', 2));
                        again();
                        EXPECT_TRUE(hands::ClickButton(w, "cmdAdrInfo_1"));
                    }));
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
