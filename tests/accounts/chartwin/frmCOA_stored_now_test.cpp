// The chart's moves, sorts, adds and deletes rest on the rows as stored when they write, not on
// what this window read: another copy of the program (a process of its own) gives an account a
// tax code and a section, renames it or points a setting at it, or a writer outside the program
// holds its change uncommitted while this window's change waits for it; whatever it did stays.
#include "coa_two_copies_fixture.h"

#include "data/accounts/account_index.h"
#include "shell/globals.h"
#include "support/held_writer.h"

#include <chrono>

using coatest::Answers;
using coatest::COATwoCopiesTest;

namespace {

// A writer outside the program that has written and not committed. It commits once this
// window's unit waits for its rows (a server shows the wait), when Release is called (a unit
// refused as busy on SQLite releases it while it waits to try again), or after five seconds (on
// SQLite).
class HeldWriter : public testsupport::HeldWriter {
public:
    HeldWriter(const testsupport::TestDatabase& database, const QStringList& statements)
        : testsupport::HeldWriter(database, statements, std::chrono::seconds(5)) {}
    ~HeldWriter() {
        if (waits_) waits_->during = nullptr;
    }
    // Commits while the program waits to try again.
    void CommitWhileTheProgramWaits(testsupport::ProgramWaitsTakeNoTime& waits) {
        waits_ = &waits;
        waits.during = [this] { Release(); };
    }

private:
    testsupport::ProgramWaitsTakeNoTime* waits_ = nullptr;
};

class COAStoredNowTest : public COATwoCopiesTest {
protected:
    qlonglong TaxOf(int account) {
        return Value(QString("SELECT Tax_Code FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No=%1").arg(account));
    }
    qlonglong SectionOf(int account) {
        return Value(QString("SELECT Pass FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No=%1").arg(account));
    }
    qlonglong PositionOf(int account) {
        return Value(QString("SELECT Index_No FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No=%1").arg(account));
    }
    // A unit refused as busy (SQLite) waits before it tries again: the held writer commits
    // meanwhile. A read that waited past the server's lock wait on a busy machine lets it
    // commit at the box, then tries again.
    void RetryOnceHeldWriterCommits(Answers& boxes, HeldWriter& writer) {
        writer.CommitWhileTheProgramWaits(*waits);
        boxes.answer = [&writer](const QString& prompt) {
            if (!prompt.contains("Error")) return 0;
            writer.Release();
            return int(vb::vbRetry);
        };
    }
};

// The other copy gives an account a tax code and a section; this window, which read the chart
// before, moves the account one place up or down, or sorts its category (the other
// copy's change made before the click or while "Sort all accounts in category" is up): the
// account keeps the tax code and section stored with it, and its neighbour keeps its own.
TEST_P(COAStoredNowTest, MovesAndSortsKeepTheTaxCodeAndSectionAnotherCopyGave) {
    struct Case {
        const char* how;
        const char* account; // the account the other copy changes
        int number;
        bool unsorted;        // Savings/JOINT stands before CASH
        bool whileAsked;      // the other copy changes it while the question is up
    };
    const Case cases[] = {
        {"Chart|Move Up", "Savings/JOINT", 2, false, false},
        {"Chart|Move Down", "CASH", 1, false, false},
        {"Chart|Sort", "Savings/JOINT", 2, true, false},
        {"Chart|Sort", "Savings/JOINT", 2, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.how) + (k.whileAsked ? " (while asked)" : ""));
        Fresh();
        if (k.unsorted) {
            OtherSwapsRows(4, 5);
            ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("reload"));
        }
        Answers boxes;
        boxes.yesTo << "Sort all accounts in category:";
        auto& w = OpenEdit();
        hands::Show(&w);
        const QString tax = w.BalanceTaxCodeChoices.split('\t').last().trimmed();
        qlonglong theirs = 0; // the tax code the other copy stored
        auto otherGives = [&] {
            ASSERT_NO_FATAL_FAILURE(OtherCopyDoes(QString("type 6|%1|%2").arg(k.account, tax)));
            ASSERT_NO_FATAL_FAILURE(OtherCopyDoes(QString("type 8|%1|%2").arg(k.account, mv::SectionName(3))));
            theirs = TaxOf(k.number);
        };
        const qlonglong before = PositionOf(k.number);
        // The account is chosen first: a click on a node of a chart changed meanwhile reloads it.
        Click(mv::AccountNodeKey(k.account));
        if (!k.whileAsked) ASSERT_NO_FATAL_FAILURE(otherGives());
        if (k.whileAsked)
            boxes.answer = [&](const QString& prompt) {
                if (prompt.startsWith("Sort all accounts in category:")) otherGives();
                return 0;
            };
        ASSERT_TRUE(hands::ClickMenu(&w, k.how));
        hands::Settle();
        ASSERT_NE(theirs, 0) << "the other copy's tax code\n" << Copy().Output().toStdString();
        EXPECT_EQ(TaxOf(k.number), theirs) << boxes.All().toStdString();
        EXPECT_NE(PositionOf(k.number), before) << boxes.All().toStdString();
        EXPECT_EQ(SectionOf(k.number), 3) << boxes.All().toStdString();
        const int neighbour = 3 - k.number;
        EXPECT_EQ(TaxOf(neighbour), 0);
        EXPECT_EQ(SectionOf(neighbour), 1);
        EXPECT_TRUE(boxes.prompts.filter("Error").isEmpty()) << boxes.All().toStdString();
        ExpectIndexWhole("COAIdx", "Account_Code");
    }
}

// A writer outside the program gives Cash and Bank a tax code and a section while the "Add New
// Account" box is up; the account added under it takes them as stored.
TEST_P(COAStoredNowTest, ANewAccountTakesItsCategorysTaxCodeAndSectionAsStored) {
    Fresh();
    Answers boxes;
    auto& w = OpenEdit();
    hands::Show(&w);
    Click("C_ 12");
    acts.Then([this](mv::frmActBox* box) {
        other->Run("UPDATE COAIdx SET Tax_Code=7, Pass=3 WHERE Entity_No=1 AND Index_No=3");
        box->cboActBox->setEditText("Petty Cash");
        QTest::mouseClick(box->cmdActBox[4], Qt::LeftButton);
    });
    edit->mnuAdd->trigger();
    hands::Settle();
    const qlonglong number = Value("SELECT Account_No FROM Accounts WHERE Entity_No=1 AND Account_Name='PETTY CASH'");
    ASSERT_GT(number, 0) << boxes.All().toStdString();
    EXPECT_EQ(TaxOf(int(number)), 7);
    EXPECT_EQ(SectionOf(int(number)), 3);
    EXPECT_EQ(Value(QString("SELECT Account_Code FROM Accounts WHERE Entity_No=1 AND Account_No=%1").arg(number)), 1100);
    ExpectIndexWhole("COAIdx", "Account_Code");
}

// The other copy renames Groceries while "Delete account: Groceries?" is up: the account keeps
// its new name and its places, and one box gives both names.
TEST_P(COAStoredNowTest, ADeleteOfAnAccountRenamedWhileAskedIsToldAndChangesNothing) {
    Fresh();
    Answers boxes;
    auto& w = OpenEdit();
    hands::Show(&w);
    Click(mv::AccountNodeKey("Groceries"));
    boxes.answer = [&](const QString& prompt) {
        if (prompt.startsWith("Delete account:"))
            [&] { ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("rename " + mv::AccountNodeKey("Groceries") + "|Zoo Supplies")); }();
        return prompt.startsWith("Delete account:") ? int(vb::vbYes) : 0;
    };
    ASSERT_TRUE(hands::ClickMenu(&w, "Chart|Delete"));
    hands::Settle();
    EXPECT_EQ(Name(8), "ZOO SUPPLIES") << boxes.All().toStdString();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM AccountIdx WHERE Entity_No=1 AND Index_No>0 AND Account_No=8"), 1);
    EXPECT_EQ(PositionOf(8), 25);
    ASSERT_FALSE(boxes.prompts.isEmpty());
    EXPECT_TRUE(boxes.prompts.last().contains("Stored now: ZOO SUPPLIES")) << boxes.All().toStdString();
    EXPECT_TRUE(boxes.prompts.last().contains("Nothing was changed.")) << boxes.All().toStdString();
    ExpectIndexWhole("COAIdx", "Account_Code");
}

// Deleting Opening Balance clears the settings that name it in the Entity row as stored, not
// as this copy remembers them: a setting another copy pointed at Salary keeps Salary, and one
// that names Opening Balance only in the row is cleared; this copy then remembers the row.
TEST_P(COAStoredNowTest, ADeleteClearsTheSettingsThatNameTheAccountAsStored) {
    struct Case {
        const char* column;
        int slot;
        short remembered; // this copy's memory
        int stored;       // the Entity row, set by the other copy
        int after;
    };
    const Case cases[] = {
        {"Transfer_Clr_ActNo", 41, 6, 7, 7},
        {"Cap_Gain_Long_ActNo", 64, 0, 6, 0},
        {"Unreal_Gain_ActNo", 44, 6, 6, 0},
    };
    const auto saved = mv::SysSettings;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.column);
        Fresh();
        mv::SysSettings = saved;
        mv::SysSettings[size_t(k.slot)] = k.remembered;
        other->Run(QString("UPDATE Entity SET %1=%2 WHERE Entity_No=1").arg(k.column).arg(k.stored));
        Answers boxes;
        boxes.yesTo << "Delete account:";
        auto& w = OpenEdit();
        hands::Show(&w);
        Click(mv::AccountNodeKey("Opening Balance"));
        ASSERT_TRUE(hands::ClickMenu(&w, "Chart|Delete"));
        hands::Settle();
        ASSERT_EQ(Name(6), "~Del~Opening Balance(6)") << boxes.All().toStdString();
        EXPECT_EQ(Value(QString("SELECT %1 FROM Entity WHERE Entity_No=1").arg(k.column)), k.after);
        EXPECT_EQ(mv::SysSettings[size_t(k.slot)], k.after);
    }
    mv::SysSettings = saved;
}

// A writer outside the program has written and not committed when this window's change
// begins; it commits while the change waits. The change rests on what it committed: a move to
// another category keeps the description just set; a delete refuses an account that now holds
// a balance; a typed Cost or starting balance over a value changed meanwhile is refused with
// both values, and typed again is stored as typed.
TEST_P(COAStoredNowTest, AChangeWaitsForAWriterHeldBeforeItsCommitAndRestsOnWhatItCommitted) {
    struct Case {
        const char* what;
        QStringList held;
    };
    QStringList costs, start;
    for (int m = 3; m <= 12; ++m)
        costs << QString("UPDATE Balances SET Cost%1=150 WHERE Entity_No=1 AND Yr=2026 AND Account_No=3").arg(m);
    for (int m = 0; m <= 12; ++m)
        start << QString("UPDATE Balances SET Balance%1=Balance%1+1000 WHERE Entity_No=1 AND Yr=2026 AND Account_No=1").arg(m)
              << QString("UPDATE Balances SET Balance%1=Balance%1-1000 WHERE Entity_No=1 AND Yr=2026 AND Account_No=0").arg(m);
    const Case cases[] = {
        {"move to another category", {"UPDATE Accounts SET Account_Desc='their note' WHERE Entity_No=1 AND Account_No=2"}},
        {"delete", {"UPDATE Balances SET Balance3=50 WHERE Entity_No=1 AND Yr=2026 AND Account_No=8"}},
        {"Cost", costs},
        {"starting balance", start},
    };
    for (const Case& k : cases) {
        const QString what = k.what;
        SCOPED_TRACE(k.what);
        Fresh();
        QString set;
        for (int m = 3; m <= 12; ++m)
            set += QString("%1Cost%2=100").arg(m > 3 ? "," : "").arg(m);
        Exec(QString("UPDATE Balances SET %1 WHERE Entity_No=1 AND Yr=2026 AND Account_No=3").arg(set));
        Answers boxes;
        if (what == "delete") boxes.yesTo << "Delete account:";
        auto& w = OpenEdit();
        hands::Show(&w);
        Click(what == "Cost" ? "C_ 13" : "C_ 12");
        ElapseGridTimer();
        if (what == "delete") Click(mv::AccountNodeKey("Groceries"));
        if (what == "move to another category") Click(mv::AccountNodeKey("Savings/JOINT"));
        const double worth = Balance0(0);
        HeldWriter writer(Database(), k.held);
        ASSERT_EQ(writer.Error(), "");
        RetryOnceHeldWriterCommits(boxes, writer);
        if (what == "move to another category") {
            Drag(mv::AccountNodeKey("Savings/JOINT"), "C_ 13");
        } else if (what == "delete") {
            ASSERT_TRUE(hands::ClickMenu(&w, "Chart|Delete"));
        } else if (what == "Cost") {
            ASSERT_NO_FATAL_FAILURE(TypeInCell(20, RowOfAccount(3), "200"));
        } else {
            ASSERT_NO_FATAL_FAILURE(TypeInCell(3, RowOfAccount(1), "300"));
        }
        hands::Settle();
        writer.Release();
        ASSERT_EQ(writer.Error(), "");
        if (what == "move to another category") {
            EXPECT_EQ(Text("SELECT Account_Desc FROM Accounts WHERE Entity_No=1 AND Account_No=2"), "their note")
                << boxes.All().toStdString();
            EXPECT_EQ(Value("SELECT Account_Code FROM Accounts WHERE Entity_No=1 AND Account_No=2"), 1500);
            EXPECT_EQ(Value("SELECT Account_Code FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No=2"), 1500);
            continue;
        }
        if (what == "delete") {
            EXPECT_EQ(Name(8), "Groceries") << boxes.All().toStdString();
            EXPECT_EQ(PositionOf(8), 25);
            ASSERT_FALSE(boxes.prompts.isEmpty());
            EXPECT_TRUE(boxes.prompts.last().startsWith("Balances are not zero.")) << boxes.All().toStdString();
            continue;
        }
        const bool cost = what == "Cost";
        const QString months =
            cost ? "SELECT Cost3, Cost4, Cost5, Cost12 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=3"
                 : "SELECT Balance0, Balance3, Balance12 FROM Balances WHERE Entity_No=1 AND Yr=2026 AND Account_No=1";
        EXPECT_EQ(Row(months).toStdString(), cost ? "150|150|150|150" : "1250.5|1501|1000") << boxes.All().toStdString();
        ASSERT_FALSE(boxes.prompts.isEmpty());
        EXPECT_TRUE(boxes.prompts.last().contains(cost ? "Stored now: 150.00" : "Stored now: 1,250.50"))
            << boxes.All().toStdString();
        // Typed again over what the window now shows, it is stored as typed.
        ASSERT_NO_FATAL_FAILURE(cost ? TypeInCell(20, RowOfAccount(3), "200") : TypeInCell(3, RowOfAccount(1), "300"));
        EXPECT_EQ(Row(months).toStdString(), cost ? "200|200|200|200" : "300|550.5|49.5") << boxes.All().toStdString();
        if (!cost) EXPECT_DOUBLE_EQ(Balance0(0), worth - 1000 + 950.5);
    }
}

// The other copy gives a category another format after this window loaded the chart: an
// account added under it (after an earlier add and F5 here), or moved into it, takes the
// format as stored, and a bond price is scaled by that format, not the one this window read.
TEST_P(COAStoredNowTest, AddsAndMovesTakeTheCategorysFormatAsStored) {
    struct Case {
        const char* what;
        int loaded;  // the category's format when this window loads the chart
        int theirs;  // the one the other copy stores
        int format;  // the account's format after
        double price;
    };
    const Case cases[] = {
        {"add", 7, 8, 8, 0},
        {"add", 8, 45, 45, 0},
        {"move", 0, 8, 8, 0.5},  // into a bond category: IBM's price 5 becomes 0.5
        {"move", 8, 7, 7, 5},    // out of bonds as stored: the price stays
        {"move", 8, 45, 45, 0.5},
    };
    const auto formatOf = [&](const QString& where) {
        return Value("SELECT Format_Type FROM Accounts WHERE Entity_No=1 AND " + where);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.what) + " " + std::to_string(k.theirs));
        Fresh();
        const bool add = std::string(k.what) == "add";
        const int group = add ? 13 : 12;
        Exec(QString("UPDATE COA SET Format_Type=%1 WHERE Entity_No=1 AND Group_No=%2").arg(k.loaded).arg(group));
        Answers boxes;
        auto& w = OpenEdit();
        hands::Show(&w);
        if (add) {
            // An account added first: a heading read now may be kept by this process.
            Click("C_ 13");
            AddThroughBox("Bond Fund");
            hands::Settle();
            ASSERT_EQ(formatOf("Account_Name='BOND FUND'"), k.loaded) << boxes.All().toStdString();
            other->Run(QString("UPDATE COA SET Format_Type=%1 WHERE Entity_No=1 AND Group_No=13").arg(k.theirs));
            Reload("F5");
            Click("C_ 13");
            AddThroughBox("Gold");
            hands::Settle();
            EXPECT_EQ(formatOf("Account_Name='GOLD'"), k.format) << boxes.All().toStdString();
            continue;
        }
        Click(mv::AccountNodeKey("IBM Stock"));
        other->Run(QString("UPDATE COA SET Format_Type=%1 WHERE Entity_No=1 AND Group_No=12").arg(k.theirs));
        Drag(mv::AccountNodeKey("IBM Stock"), "C_ 12");
        hands::Settle();
        EXPECT_EQ(Value("SELECT Account_Code FROM Accounts WHERE Entity_No=1 AND Account_No=3"), 1100)
            << boxes.All().toStdString();
        EXPECT_EQ(formatOf("Account_No=3"), k.format);
        EXPECT_DOUBLE_EQ(Number("SELECT Price FROM Accounts WHERE Entity_No=1 AND Account_No=3"), k.price);
        ExpectIndexWhole("COAIdx", "Account_Code");
    }
}

// A writer outside the program has given Cash and Bank the bond format and not committed when
// IBM Stock is dragged into it; the move waits and takes the format committed.
TEST_P(COAStoredNowTest, AMoveWaitsForAFormatHeldBeforeItsCommit) {
    Fresh();
    Answers boxes;
    auto& w = OpenEdit();
    hands::Show(&w);
    Click(mv::AccountNodeKey("IBM Stock"));
    HeldWriter writer(Database(), {"UPDATE COA SET Format_Type=8 WHERE Entity_No=1 AND Group_No=12"});
    ASSERT_EQ(writer.Error(), "");
    RetryOnceHeldWriterCommits(boxes, writer);
    Drag(mv::AccountNodeKey("IBM Stock"), "C_ 12");
    hands::Settle();
    writer.Release();
    ASSERT_EQ(writer.Error(), "");
    EXPECT_EQ(Value("SELECT Account_Code FROM Accounts WHERE Entity_No=1 AND Account_No=3"), 1100)
        << boxes.All().toStdString();
    EXPECT_EQ(Value("SELECT Format_Type FROM Accounts WHERE Entity_No=1 AND Account_No=3"), 8);
    EXPECT_DOUBLE_EQ(Number("SELECT Price FROM Accounts WHERE Entity_No=1 AND Account_No=3"), 0.5);
}

// The other copy renames an account of Cash and Bank while "Sort all accounts in category" is
// up here: the category is sorted by the names as stored, not by the ones this window shows.
TEST_P(COAStoredNowTest, SortOrdersByTheNamesAsStored) {
    struct Case {
        bool unsorted;        // Savings/JOINT stands before CASH as loaded
        const char* rename;   // the account the other copy renames, and to what
        int account;
        const char* name;
        int savingsAt;        // Savings/JOINT's chart row after
    };
    const Case cases[] = {
        {true, "Savings/JOINT", 2, "ACME SAVINGS", 4}, // in order as stored: nothing moves
        {false, "CASH", 1, "ZZ CASH", 4},              // shown in order, not as stored
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh();
        if (k.unsorted) {
            OtherSwapsRows(4, 5);
            ASSERT_NO_FATAL_FAILURE(OtherCopyDoes("reload"));
        }
        Answers boxes;
        boxes.yesTo << "Sort all accounts in category:";
        auto& w = OpenEdit();
        hands::Show(&w);
        Click(mv::AccountNodeKey("Savings/JOINT"));
        boxes.answer = [&](const QString& prompt) {
            if (prompt.startsWith("Sort all accounts in category:"))
                other->Run(QString("UPDATE Accounts SET Account_Name='%1' WHERE Entity_No=1 AND Account_No=%2")
                               .arg(k.name)
                               .arg(k.account));
            return 0;
        };
        ASSERT_TRUE(hands::ClickMenu(&w, "Chart|Sort"));
        hands::Settle();
        EXPECT_EQ(PositionOf(2), k.savingsAt) << boxes.All().toStdString();
        EXPECT_EQ(PositionOf(1), 9 - k.savingsAt);
        EXPECT_TRUE(boxes.prompts.filter("Error").isEmpty()) << boxes.All().toStdString();
        ExpectIndexWhole("COAIdx", "Account_Code");
    }
}

MARAVEL_DB_ENGINES(COAStoredNowTest);

} // namespace
