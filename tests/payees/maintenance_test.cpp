// Payee maintenance on real tables: adding (menu and grid), renaming in place and with a move
// in the index, merging with the reassignment of transactions in one database transaction,
// retiring, and large indexes.
#include "payee_test_support.h"
#include "support/hands.h"

#include "data/transactions/payee_index.h"
#include "engine/posting/auto_entry.h"
#include "engine/rows/trn_grid.h"
#include "payees/main_window_payees.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <deque>

using namespace mv;

namespace {

struct WindowAnswer {
    QString name, forText;
    qint16 kind = 1;
    qint16 code = 8;
};

} // namespace

// Runs the real maintenance code with the name window replaced by a hook. Each opening takes one
// entry from the front of answers, so a test queues its replies before it starts the flow, and
// modes and shownNames record what the program asked for. The suites for the main window and for
// copying build on the same hook.
class Maintenance : public PayeeDbTest {
protected:
    void SetUp() override {
        PayeeDbTest::SetUp();
        // The lambda captures this fixture, so the hook is usable only while the test object
        // lives.
        PayeeMaintenance().chgPayName = [this](int mode, QString& name, QString& forText, qint16& kind,
                                               QString& caption, qint16& result) {
            // Recorded before the queue is looked at, so an opening without a scripted answer
            // still counts. The name is taken as the caller passed it in, before the answer
            // overwrites it.
            modes.push_back(mode);
            shownNames.push_back(name);
            caption = mode < 1 ? "Change or Delete Payee/Payor Name" : "New Payee/Payor";
            // With the queue used up the window closes with 0, so a flow that asks once more than
            // the test scripted ends instead of waiting for a user.
            if (answers.empty()) {
                result = 0;
                return;
            }
            const WindowAnswer a = answers.front();
            answers.pop_front();
            result = a.code;
            if (result < 1) return;
            name = a.name;
            forText = a.forText;
            kind = a.kind;
        };
    }
    // CurPay is set first because BeginPayeeSession receives only the session, not the payee
    // number.
    void MakeCurrent(qint32 payNo, PayeeSession& s) {
        CurPay.Pay_No = payNo;
        BeginPayeeSession(s);
    }
    // Reads the stored row rather than CurPay, so an expectation on it proves what reached the
    // database.
    QString NameOf(int payNo) {
        return Value(QString("SELECT Pay_Name FROM Payee WHERE Pay_No = %1").arg(payNo)).toString();
    }
    std::deque<WindowAnswer> answers;
    std::vector<int> modes;
    std::vector<QString> shownNames;
};

TEST_P(Maintenance, AddFromTheMenuStoresOneRowAndOneIndexEntryInOrder) {
    // Number 3 is left free on purpose: the new payee must fill the gap and not become number 5.
    Store({{1, "Adams", ""}, {2, "Baker", ""}, {4, "Dunn", ""}});
    // The second answer has an empty name, which ends the menu's loop of asking for further
    // payees.
    answers = {{"Cole", "Rent", 2, 8}, {"", "", 1, 8}};
    PayeeSession s;
    QString name, forText;
    qint16 type = 1, result = 0;
    AddPayee(name, forText, type, s, 0, result);
    EXPECT_EQ(modes, (std::vector<int>{1, 1})); // asks again until left empty
    EXPECT_EQ(Count("SELECT * FROM Payee"), 4);
    EXPECT_EQ(NameOf(3), "Cole");
    EXPECT_EQ(Value("SELECT Pay_For FROM Payee WHERE Pay_No = 3").toString(), "Rent");
    EXPECT_EQ(Value("SELECT PayeePayor FROM Payee WHERE Pay_No = 3").toInt(), 2);
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{1, 2, 3, 4}));
    // The index is kept twice, in the table and in memory, and an add has to leave both in the
    // same order.
    EXPECT_EQ(MemoryIndex(), StoredIndex());
    // The row with Index_No 0 is no place in the list. After the add it holds 4, with four payees
    // listed and 4 the highest number.
    EXPECT_EQ(Value("SELECT Pay_No FROM PayeeIdx WHERE Index_No = 0").toInt(), 4);
    // Slot 68 ends at 3, the number Cole was given.
    EXPECT_EQ(SysSettings[68], 3);
}

TEST_P(Maintenance, AnExistingNameIsRefusedByExactNameNotByPrefix) {
    Store({{1, "Adams", ""}, {2, "Baker", ""}, {3, "Smithson", ""}});
    // "  baker " is Baker; "Smith" is not Smithson.
    answers = {{"  baker ", "", 1, 8}, {"Smith", "", 1, 8}, {"", "", 1, 8}};
    // Only one box is answered: the refusal of "baker". "Smith" has to go through without any.
    prompter.Answer(vb::vbOK);
    PayeeSession s;
    QString name, forText;
    qint16 type = 1, result = 0;
    AddPayee(name, forText, type, s, 0, result);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    // The box shows the name as typed, trimmed but in its own case, not the stored "Baker".
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Payee:\r\n       baker\r\nalready exists.");
    EXPECT_EQ(shownNames[1], "  baker "); // the window comes back with the entered texts
    EXPECT_EQ(Count("SELECT * FROM Payee"), 4);
    EXPECT_EQ(NameOf(4), "Smith");
    // Smith is number 4 but sorts before Smithson, number 3, so the numbers in the index are not
    // in ascending order.
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{1, 2, 4, 3}));
}

// Unlike the menu, the grid asks once and stops after one payee, so a single answer is enough and
// modes holds one entry, the grid's mode 2.
TEST_P(Maintenance, AddFromTheGridAddsOnePayeeAndGivesItsType) {
    Store({{1, "Adams", ""}, {2, "Cole", ""}});
    answers = {{"Baker", "", 2, 8}};
    qint16 type = 2;
    qint32 position = 0;
    ASSERT_TRUE(AddPayeeFromGrid("Baker", "", type, position));
    EXPECT_EQ(modes, (std::vector<int>{2}));
    EXPECT_EQ(type, 2);
    // The position is the place in the index, not the payee number: Baker is number 3 but stands
    // second, between Adams and Cole.
    EXPECT_EQ(position, 2);
    EXPECT_EQ(CurPay.Pay_No, 3);
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{1, 3, 2}));
}

TEST_P(Maintenance, RenameStoresInPlaceOrMovesTheEntry) {
    const struct {
        const char* newName;
        // The payee numbers expected in index order. For "Zed", payee 2 leaves place 2, Cole and
        // Dunn move up to places 2 and 3, and 2 goes to place 4, giving {1, 3, 4, 2}.
        std::vector<qint32> index;
    } cases[] = {
        {"BAKER", {1, 2, 3, 4}}, // only the case: in place
        {"Bell", {1, 2, 3, 4}},  // still between Adams and Cole
        {"Zed", {1, 3, 4, 2}},   // down the list
        {"Aaron", {2, 1, 3, 4}}, // up the list
    };
    for (const auto& c : cases) {
        // Each case starts from the same four payees, because the one before has renamed payee 2
        // and may have moved it.
        Store({{1, "Adams", ""}, {2, "Baker", ""}, {3, "Cole", ""}, {4, "Dunn", ""}});
        PayeeSession s;
        MakeCurrent(2, s);
        answers = {{c.newName, "", 1, 8}};
        qint16 code = 0;
        RunChangeNameDialog(s, code);
        EXPECT_EQ(code, 8);
        EXPECT_EQ(NameOf(2), c.newName);
        EXPECT_EQ(StoredIndex(), c.index) << c.newName;
        EXPECT_EQ(MemoryIndex(), c.index) << c.newName;
    }
}

// Renaming a payee to a name another payee holds becomes a merge: after a confirmation the
// transactions go to the other payee and the renamed one is retired.
TEST_P(Maintenance, MergeReassignsTransactionsAndRetiresThePayee) {
    Store({{1, "Adams", ""}, {2, "Baker", ""}, {3, "Cole", ""}});
    Transaction(10, 2, 1);
    // This one has status 0. It must move as well, or a transaction would still point to the
    // retired payee.
    Transaction(11, 2, 0);
    Transaction(12, 3, 1);
    PayeeSession s;
    MakeCurrent(2, s);
    // Typed in lower case, it still matches Cole, so the rename turns into a merge into payee 3.
    answers = {{"cole", "", 1, 8}};
    // Yes confirms the merge, OK closes the notice that follows it.
    prompter.Answer(vb::vbYes).Answer(vb::vbOK);
    qint16 code = 0;
    RunChangeNameDialog(s, code);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt,
              "Delete payee:\r\n     Baker(2)\r\nand reassign transactions to payee:\r\n     Cole(3)?");
    EXPECT_EQ(prompter.Boxes()[1].prompt, "Payee:\r\n     Baker (2)\r\nwas deleted.\r\n"
                                          "Transactions were reassigned to payee:\r\n     Cole (3)");
    EXPECT_EQ(Count("SELECT * FROM Transactions WHERE Pay_No = 2"), 0);
    EXPECT_EQ(Count("SELECT * FROM Transactions WHERE Pay_No = 3"), 3);
    // The row stays in Payee under its marked name; only the index entry is removed.
    EXPECT_EQ(NameOf(2), "~Del~Baker (2)");
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{1, 3}));
    EXPECT_EQ(MemoryIndex(), StoredIndex());
    // The maintenance goes on with the payee merged into.
    EXPECT_EQ(s.position, 2);
    EXPECT_EQ(s.payNo, 3);
    EXPECT_EQ(CurPay.Pay_No, 3);
}

TEST_P(Maintenance, AMergeThatFailsHalfWayChangesNothing) {
    Store({{1, "Adams", ""}, {2, "Baker", ""}, {3, "Cole", ""}});
    Transaction(10, 2, 1);
    // The trigger blocks the removal of Baker's index entry, so the merge fails after it has begun
    // its other changes. The two engines need different syntax to raise an error in a trigger.
    if (Engine() == db::Engine::SQLite)
        Exec(
            "CREATE TRIGGER NoIdxDelete BEFORE DELETE ON PayeeIdx BEGIN SELECT RAISE(ABORT, 'blocked'); END");
    else
        Exec("CREATE TRIGGER NoIdxDelete BEFORE DELETE ON PayeeIdx FOR EACH ROW "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'blocked'");
    PayeeSession s;
    MakeCurrent(2, s);
    answers = {{"Cole", "", 1, 8}};
    // Yes starts the merge; Abort answers the box that the blocked delete brings up.
    prompter.Answer(vb::vbYes).Answer(vb::vbAbort);
    qint16 code = 0;
    RunChangeNameDialog(s, code);
    EXPECT_EQ(prompter.PendingAnswers(), 0u); // the index change failed and was abandoned
    // The reassignment and the new name went back with the failed index change.
    EXPECT_EQ(Count("SELECT * FROM Transactions WHERE Pay_No = 2"), 1);
    EXPECT_EQ(NameOf(2), "Baker");
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{1, 2, 3}));
    // The index in memory must not run ahead of the table: after the failure it still lists Baker.
    EXPECT_EQ(MemoryIndex(), StoredIndex());
}

// The three blocks share one database and build on each other: payee 2 is retired in the first,
// payee 3 is kept in the second, so the third starts with {1, 3} and leaves {3}.
TEST_P(Maintenance, DeletingFollowsTheTransactions) {
    Store({{1, "Adams", ""}, {2, "Baker", ""}, {3, "Cole", ""}});
    Transaction(10, 2, 0); // status 0 is no use
    Transaction(11, 3, 2);
    {
        PayeeSession s;
        MakeCurrent(2, s);
        // Code 5 asks for the deletion outright. The next block reaches it the other way, with an
        // emptied name and code 8.
        answers = {{"", "", 1, 5}};
        qint16 code = 0;
        RunChangeNameDialog(s, code);
        EXPECT_EQ(prompter.Boxes().size(), 0u); // retired without a question
        EXPECT_EQ(NameOf(2), "~Del~Baker (2)");
        // Nothing was reassigned: the transaction with status 0 keeps the number of the retired
        // payee.
        EXPECT_EQ(Count("SELECT * FROM Transactions WHERE Pay_No = 2"), 1);
        EXPECT_EQ(StoredIndex(), (std::vector<qint32>{1, 3}));
    }
    {
        PayeeSession s;
        MakeCurrent(3, s);
        answers = {{"", "", 1, 8}};
        // Transaction 11 has status 2, so payee 3 counts as used and the program asks. No leaves
        // its name and its index entry as they were.
        prompter.Answer(vb::vbNo);
        qint16 code = 0;
        RunChangeNameDialog(s, code);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Transactions exist for payee:\r\n     Cole\r\n"));
        EXPECT_EQ(NameOf(3), "Cole");
        EXPECT_EQ(StoredIndex(), (std::vector<qint32>{1, 3}));
    }
    {
        // The first payee of the index: afterwards no current payee.
        PayeeSession s;
        MakeCurrent(1, s);
        answers = {{"", "", 1, 5}};
        qint16 code = 0;
        RunChangeNameDialog(s, code);
        EXPECT_EQ(CurPay.Pay_No, 0);
        EXPECT_TRUE(CurPay.Pay_Name.trimmed().isEmpty());
        EXPECT_EQ(StoredIndex(), (std::vector<qint32>{3}));
    }
}

TEST_P(Maintenance, RetiringAPayeeThatIsNotListedChangesNothing) {
    Store({{1, "Adams", ""}, {3, "Cole", ""}});
    // Inserted directly, so payee 2 has a row in Payee but no entry in the index.
    Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, PayeePayor) VALUES (1, 2, 'Baker', 1)");
    PayeeSession s;
    prompter.Answer(vb::vbOK);
    qint16 mode = 2;
    DeletePayee(mode, 2, 0, 1, s, "Baker", "");
    // DeletePayee reports through the mode it was given: 2 goes in and -3 comes back when the
    // payee is not listed.
    EXPECT_EQ(mode, -3);
    EXPECT_TRUE(prompter.LastBox().prompt.contains("is not in the payee index"));
    EXPECT_EQ(NameOf(2), "Baker");
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{1, 3}));
}

TEST_P(Maintenance, PayeeZeroIsNeverRetiredButItsTransactionsAreReassigned) {
    Store({{0, "Void", ""}, {1, "Adams", ""}});
    Transaction(10, 0, 1);
    Transaction(11, 1, 1);
    PayeeSession s;
    qint16 mode = 3;
    // The third argument is the payee that takes over the transactions, here number 1, which ends
    // with its own transaction and the one from payee 0. The calls that pass 0 there reassign
    // nothing.
    DeletePayee(mode, 0, 1, 1, s, "Void", "");
    EXPECT_EQ(Count("SELECT * FROM Transactions WHERE Pay_No = 1"), 2);
    EXPECT_EQ(NameOf(0), "Void");
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{0, 1}));
}

// Needs no database, so it is a plain TEST and not run per engine.
TEST(RetiredName, AFullNameEndsWithTheBracketedNumber) {
    // The trailing blanks of the name are dropped before the number is added.
    EXPECT_EQ(RetiredPayeeName("Baker   ", 2), "~Del~Baker (2)");
    const QString full(255, QLatin1Char('x'));
    const QString retired = RetiredPayeeName(full, 12345);
    // The name is cut so that the number always fits: "~Del~" takes 5 characters and "(12345)"
    // takes 7, which leaves 243 of the 255 for the name. The blank before the bracket is given up
    // too.
    EXPECT_EQ(retired.size(), 255);
    EXPECT_TRUE(retired.startsWith("~Del~xxx"));
    EXPECT_TRUE(retired.endsWith("x(12345)"));
}

// GoogleTest does not run a TEST_P until its suite is instantiated, and a derived fixture does not
// inherit this, so each suite below has its own line.
MARAVEL_DB_ENGINES(Maintenance);

// An index of 40,000 payees: positions above 32,767 are found, added to and stored.
class LargeIndex : public PayeeDbTest {};

TEST_P(LargeIndex, PositionsAbove32767) {
    if (Engine() != db::Engine::SQLite) GTEST_SKIP() << "one engine is enough for the size";
    // The last five characters of '00000' || i pad the number with zeros, so 7 becomes P00007.
    // Name order then equals number order, and payee i can be stored at place i.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
         "INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, PayeePayor) "
         "SELECT 1, i, 'P' || substr('00000' || i, -5, 5), 1 FROM n");
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
         "INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) SELECT 1, i, i FROM n");
    // The row with Index_No 0 is written too, as these inserts bypass the program's own adding.
    Exec("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, 40000, 0)");
    // The rows were inserted behind the program's back, so the index in memory has to be loaded
    // before any search.
    LoadPayIdx();
    ASSERT_EQ(PayIdxCount(), 40000);
    qint32 position = 0;
    EXPECT_EQ(FindPayeebyName("P39999", position, 0), 39999);
    EXPECT_EQ(CurPay.Pay_No, 39999);
    // A name that is not found gives a negative result: here the place it would take, 40001, one
    // past the last entry, with its sign reversed.
    EXPECT_EQ(FindPayeeExact("P40001", ""), -40001);
    EXPECT_EQ(FirstFreePayeeNo(), 40001);

    // This suite does not derive from Maintenance, so it sets its own window hook. "Q" sorts after
    // every "P" name and must land at the very end.
    PayeeMaintenance().chgPayName = [](int, QString& name, QString&, qint16& kind, QString&, qint16& result) {
        name = "Q";
        kind = 1;
        result = 8;
    };
    qint16 type = 1;
    ASSERT_TRUE(AddPayeeFromGrid("Q", "", type, position));
    EXPECT_EQ(position, 40001);
    // Index_No > 0 is needed because payee 40001 now stands in two rows: its own entry and the row
    // with Index_No 0, checked next.
    EXPECT_EQ(Value("SELECT Index_No FROM PayeeIdx WHERE Pay_No = 40001 AND Index_No > 0").toInt(), 40001);
    EXPECT_EQ(Value("SELECT Pay_No FROM PayeeIdx WHERE Index_No = 0").toInt(), 40001);
}

MARAVEL_DB_ENGINES(LargeIndex);

// The main window's payee box services.
class MainWindowPayees : public Maintenance {
protected:
    // Clicks the button of that number in the three-button question once it is up.
    static void ClickInQuestion(int button) {
        // Call this before the code that opens the question, since that code waits for the box to
        // close. The button number is captured by value because the click comes after this
        // function has returned.
        hands::WhenShown("frmAlertB3", [button](QWidget* box) {
            EXPECT_TRUE(hands::ClickButton(box, QStringLiteral("cmdAlertB3_%1").arg(button)));
        });
    }
};

TEST_P(MainWindowPayees, TypedTextListsOffersAndSteps) {
    Store({{1, "Adams", ""}, {2, "Baker", "Rent"}, {3, "Cole", ""}});
    // A typed number is looked up as a payee number, and the text is replaced by the name and its
    // "for" text joined with a slash.
    QString text = "2";
    EXPECT_EQ(MainWindowFindPayee(text, 0), 2);
    EXPECT_EQ(text, "Baker/Rent");
    text = "Zed";
    EXPECT_LT(MainWindowFindPayee(text, 0), 0);

    // Text and number both stand for Baker here, so the step goes on to the next payee, Cole.
    long number = 2;
    text = "Baker/Rent";
    ASSERT_TRUE(MainWindowStepPayee(1, 0, text, number));
    EXPECT_EQ(text, "Cole");
    EXPECT_EQ(number, 3);
    text = "Ad"; // edited: stepping starts at the payee found
    ASSERT_TRUE(MainWindowStepPayee(1, 0, text, number));
    EXPECT_EQ(text, "Adams");

    // Add: the three-button box's O&K, then the new-payee window (grid mode 2).
    answers = {{"Dunn", "", 1, 8}};
    ClickInQuestion(1);
    // The result tells which way the user went: 1 when a payee was added, 2 below when the text
    // was kept as a memo payee.
    EXPECT_EQ(MainWindowAddNewPayee("Dunn", 0), 1);
    EXPECT_EQ(modes, (std::vector<int>{2}));
    EXPECT_EQ(CurPay.Pay_No, 4);
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{1, 2, 3, 4}));

    // Memo payee: the lines of the current payee are cleared and nothing is added.
    CurPay.Actions[0] = 16;
    ClickInQuestion(3);
    EXPECT_EQ(MainWindowAddNewPayee("Elm Street", 0), 2);
    EXPECT_EQ(CurPay.Actions[0], 0);
    EXPECT_EQ(Count("SELECT * FROM Payee"), 4);
}

// A payee added from a review row gets the row's account as its automatic entry when the user
// leaves the row (a deposit row's action negated); Null Auto Entry clears the lines; Save keeps
// the actions 105 and 21 and turns any other into 16, leaving line 0 alone.
TEST_P(MainWindowPayees, AutomaticEntryOfTheRowPayeeIsSavedOrClearedOnLeavingTheRow) {
    Store({{1, "Adams", ""}});
    SetupTrnGrid();
    ReviewGrid().SetMaxRows(3);
    // One row of each sort: a deposit, a charge and a security. The grid's rows count from 1, the
    // array's from 0, hence the r - 1.
    const char* rows[][4] = {{"dp", "Dep", "40", ""}, {"in", "Chg", "41", ""}, {"by", "Chg", "42", ""}};
    for (int r = 1; r <= 3; ++r) {
        SetTrnCell(ColRawCode, r, rows[r - 1][0]);
        SetTrnCell(ColID, r, rows[r - 1][1]);
        SetTrnCell(ColActNo, r, rows[r - 1][2]);
    }
    ResetAutoEntry();
    std::array<bool, 3> checked{};
    // The lambdas refer to locals of this test. The reset in hooks_between_tests.cpp empties this
    // set after each test, so none is called once they are gone.
    auto& h = AutoEntryHooks();
    h.setMenuChecked = [&](int i, bool on) { checked[size_t(i)] = on; };
    h.menuChecked = [&](int i) { return checked[size_t(i)]; };
    h.currentPayeeFirstAction = [] { return int(CurPay.Actions[0]); };
    // The real save function is hooked in, so leaving a row writes to the tables.
    h.saveRowAutoEntry = SaveRowAutoEntry;
    // Queues the answer and the click before the call that needs them, then writes the new number
    // into the row, as the later save is told only the row and not the payee.
    auto addFromRow = [&](const QString& name, int row) {
        answers = {{name, "", 1, 8}};
        ClickInQuestion(1);
        EXPECT_EQ(MainWindowAddNewPayee(name, row), 1);
        SetTrnCell(ColPayNo, row, QString::number(CurPay.Pay_No));
    };
    auto line = [&](int payNo, int lineNo, const char* column) {
        return Value(QString("SELECT %1 FROM PayeeAE WHERE Pay_No = %2 AND Line_No = %3")
                         .arg(column)
                         .arg(payNo)
                         .arg(lineNo))
            .toInt();
    };

    // A security row's new payee gets no pending entry.
    addFromRow("Broker", 3);
    EXPECT_EQ(AutoEntryMode(), 0);
    EXPECT_FALSE(checked[1]);
    // A deposit row's: Save Auto Entry is checked and carried out when the row is left.
    addFromRow("Employer", 1);
    const int employer = CurPay.Pay_No;
    EXPECT_EQ(AutoEntryMode(), 1);
    EXPECT_TRUE(checked[1]);
    ResetAutoEntryMenu(1);
    // The row's entry gets action 16, negated because row 1 is a deposit.
    EXPECT_EQ(line(employer, 0, "Pay_Action"), -16);
    EXPECT_EQ(line(employer, 0, "Account_No"), 40);
    EXPECT_EQ(Value(QString("SELECT MD FROM Payee WHERE Pay_No = %1").arg(employer)).toInt(), 0);
    // Saving also ends the pending state, so leaving another row does not save the entry again.
    EXPECT_EQ(AutoEntryMode(), 0);
    EXPECT_FALSE(checked[1]);

    // Save with lines 1 and 2 present: only line 0 is left, with the action by the table.
    const struct {
        int action, stored;
    } actions[] = {{105, 105}, {21, 21}, {7, 16}};
    for (const auto& a : actions) {
        SCOPED_TRACE(a.action);
        Exec(QString("DELETE FROM PayeeAE WHERE Pay_No = %1").arg(employer));
        // The lines start with account 30, so the 41 expected below can only come from the grid's
        // row 2. That row is a charge, so the action is stored without a change of sign.
        for (int n = 0; n <= 2; ++n)
            Exec(QString("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Pay_Memo, Amount) "
                         "VALUES (1, %1, %2, 30, %3, 'm', 0)")
                     .arg(employer)
                     .arg(n)
                     .arg(a.action));
        SetTrnCell(ColPayNo, 2, QString::number(employer));
        SetAutoEntryMode(1);
        SaveRowAutoEntry(2, a.action);
        EXPECT_EQ(line(employer, 0, "Pay_Action"), a.stored);
        EXPECT_EQ(line(employer, 0, "Account_No"), 41);
        // A line counts as cleared when its action is 0; the row itself may stay in the table.
        EXPECT_EQ(Count(QString("SELECT * FROM PayeeAE WHERE Pay_No = %1 AND Line_No > 0 AND Pay_Action <> 0")
                            .arg(employer)),
                  0);
    }
    // Null Auto Entry: every line cleared.
    SetAutoEntryMode(2);
    checked[2] = true;
    ResetAutoEntryMenu(2);
    EXPECT_EQ(Count(QString("SELECT * FROM PayeeAE WHERE Pay_No = %1 AND Pay_Action <> 0").arg(employer)), 0);
    EXPECT_FALSE(checked[2]);
}

MARAVEL_DB_ENGINES(MainWindowPayees);

// Copy to: the target comes from the entry box; a typed target not in the list is offered for
// adding (the search's own answer decides), then the lines are stored for the target.
class CopyTo : public Maintenance {
protected:
    // The base goes first: it prepares the database that Store needs and installs the name
    // window's hook.
    void SetUp() override {
        Maintenance::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before the database is used.
        if (IsSkipped()) return; // no MariaDB server configured
        // Stands in for the entry box: it hands over the next target as typed and the position the
        // search gave, or returns 0 when no target is left.
        PayeeMaintenance().payBox = [this](QString& name, QString& forText, qint32, const QString& caption,
                                           qint32, qint32& position) {
            captions.push_back(caption);
            if (targets.empty()) return 0;
            name = targets.front();
            targets.pop_front();
            forText.clear();
            // The search as the box runs it (mode -1 keeps a name that is not found).
            qint32 mode = -1;
            // The search works on copies, so the name goes back to the caller exactly as typed.
            QString n = name, f;
            position = FindPayee(n, f, 0, mode);
            return 1;
        };
        PayeeMaintenance().runAutoEntries = [this](PayAEActions& actions, PayAEAccounts& accounts,
                                                   PayAEAmounts&, PayAEMemos&, qint16&, QString&,
                                                   qint16& code) {
            seenAction.push_back(actions[0]);
            seenAccount.push_back(accounts[0]);
            code = codes.empty() ? 0 : codes.front();
            if (!codes.empty()) codes.pop_front();
        };
        Store({{1, "Adams", ""}, {2, "Baker", ""}});
        Exec("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Amount) VALUES "
             "(1, 1, 0, 500, 16, 0)");
    }
    std::deque<QString> targets;
    std::deque<qint16> codes;
    std::vector<QString> captions;
    std::vector<int> seenAction;
    std::vector<long> seenAccount;
};

TEST_P(CopyTo, ATypedNewTargetIsAddedAndGetsTheLines) {
    PayeeSession s;
    MakeCurrent(1, s);
    targets = {"Cole"};
    // Code 4 closes the window to choose a target; the window then opens again and 8 stores the
    // lines.
    codes = {4, 8};
    // The Yes is enough to add Cole. No answer is queued for the name window, which would close
    // with 0 if it were opened.
    prompter.Answer(vb::vbYes); // Add new Payee/Payor?
    qint16 code = 0;
    RunAutoEntryDialog(s, code);
    EXPECT_EQ(code, 8);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt,
              "Payee/Payor:\r\n     Cole\r\nnot found.\r\n\r\nAdd new Payee/Payor?");
    EXPECT_EQ(captions, (std::vector<QString>{"Copy Automatic Entry to: "}));
    EXPECT_EQ(StoredIndex(), (std::vector<qint32>{1, 2, 3}));
    EXPECT_EQ(NameOf(3), "Cole");
    EXPECT_EQ(Value("SELECT Pay_Action FROM PayeeAE WHERE Pay_No = 3 AND Line_No = 0").toInt(), 16);
    EXPECT_EQ(Value("SELECT Account_No FROM PayeeAE WHERE Pay_No = 3 AND Line_No = 0").toInt(), 500);
    // The window opened twice and showed the action of payee 1 both times: the lines are carried
    // over to the new target, which has none of its own.
    EXPECT_EQ(seenAction, (std::vector<int>{16, 16}));
}

TEST_P(CopyTo, AnExistingTargetIsNotOfferedForAdding) {
    PayeeSession s;
    MakeCurrent(1, s);
    // Differs from the stored name only in case, and must be found as Baker.
    targets = {"baker"};
    codes = {4, 8};
    qint16 code = 0;
    RunAutoEntryDialog(s, code);
    EXPECT_EQ(prompter.Boxes().size(), 0u);
    EXPECT_EQ(Count("SELECT * FROM Payee"), 2);
    EXPECT_EQ(Value("SELECT Pay_Action FROM PayeeAE WHERE Pay_No = 2 AND Line_No = 0").toInt(), 16);
}

TEST_P(CopyTo, TheSameNameStoresNothing) {
    PayeeSession s;
    MakeCurrent(1, s);
    targets = {"Adams"};
    // No 8 follows: after the notice a further opening of the window would close with 0.
    codes = {4};
    prompter.Answer(vb::vbOK);
    qint16 code = 0;
    RunAutoEntryDialog(s, code);
    EXPECT_EQ(prompter.LastBox().prompt, "Copy to name was identical.");
    // Only the line stored by SetUp is there.
    EXPECT_EQ(Count("SELECT * FROM PayeeAE"), 1);
}

MARAVEL_DB_ENGINES(CopyTo);
