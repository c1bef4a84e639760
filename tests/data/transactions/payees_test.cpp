/*
 * Runs the payee, payee index and address functions against a database and checks both what they
 * return and what the tables hold afterwards. A record is changed in two steps: a read returns an
 * image of the stored row, and the later update or delete takes that image, so a change made in
 * between is noticed instead of overwritten. Payees carry numbered lines in PayeeAE, and the first
 * action 0 ends them. The payee index is a list whose slot 0 holds the number of entries. Several
 * tests add rows under entity 2 to show which calls stay within the current entity and which cross
 * it.
 */
#include "data/core/entity_table.h"
#include "data/core/sql_connection.h"
#include "data/transactions/address_table.h"
#include "data/transactions/payee_index.h"
#include "data/transactions/payee_table.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "support/same_answer_prompter.h"
#include "support/unreadable_table.h"
#include "support/scripted.h"
#include "trn_test_support.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {
// Holds the arguments of the payee calls, starting as an empty payee. The arrays start at zero, so
// a line that is not filled in has action 0 and ends the lines. The default of -1 in lines asks a
// read for the lines; 0 leaves the arrays alone.
struct Payee {
    qint32 no = 0;
    QString name, forText;
    qint16 payeePayor = 0, md = 0, howOften = 0, f7 = 0, f8 = 0, howOftenNo = 0, due = 0, set = 0, lines = -1;
    PayAEActions actions{};
    PayAEAccounts accounts{};
    PayAEAmounts amounts{};
    PayAEMemos memos{};
};
} // namespace

class Payees : public TrnDbTest {
protected:
    // Adds the payee, or writes it over the row as this test reads it first.
    bool Write(const Payee& p) {
        // A payee not yet stored has no row to compare with, so it takes the insert path. Tests
        // reach the update path by writing the same number twice.
        if (!PAYSQLExist(p.no))
            return PAYSQLAdd(p.no, p.name, p.forText, p.payeePayor, p.md, p.howOften, p.f7, p.f8, p.howOftenNo,
                             p.due, p.set, p.lines, p.actions, p.accounts, p.amounts, p.memos);
        // What is read here goes unused; the update needs the image, which says what was stored
        // before p replaces it. The update does not take f7, f8 or lines.
        Payee shown;
        const PayeeImage read =
            PAYSQLReadForWrite(p.no, shown.name, shown.forText, shown.payeePayor, shown.md, shown.howOften,
                               shown.howOftenNo, shown.due, shown.set, shown.actions, shown.accounts, shown.amounts,
                               shown.memos);
        return PAYSQLUpdate(read, p.name, p.forText, p.payeePayor, p.md, p.howOften, p.howOftenNo, p.due, p.set,
                            p.actions, p.accounts, p.amounts, p.memos)
            .Stored();
    }
    // Reads one payee into a fresh record. Passing 0 for lines leaves out the lines, and the
    // arrays then keep their filler.
    Payee Read(qint32 no, qint16 lines = -1) {
        Payee p;
        p.no = no;
        p.lines = lines;
        // The filler 9 differs from both 0 and the stored values, so a test can tell a slot the
        // read cleared from one it did not touch.
        p.actions.fill(9);
        p.accounts.fill(9);
        PAYSQLRead(p.no, p.name, p.forText, p.payeePayor, p.md, p.howOften, p.f7, p.f8, p.howOftenNo, p.due,
                   p.set, p.lines, p.actions, p.accounts, p.amounts, p.memos);
        return p;
    }
    // Builds payee 25 with the given number of lines. Line i gets action 3 + i, account 77 + i and
    // amount 950 + i, so a mixed-up line shows, and no filled line has the ending action 0.
    static Payee Acme(int lines) {
        Payee p;
        p.no = 25;
        p.name = "Acme";
        p.payeePayor = 2;
        p.howOften = 5;
        p.howOftenNo = 1;
        for (int i = 0; i < lines; ++i) {
            p.actions[i] = static_cast<qint16>(3 + i);
            p.accounts[i] = 77 + i;
            p.amounts[i] = 950 + i;
            p.memos[i] = QString("Rent %1").arg(i);
        }
        return p;
    }
};

TEST_P(Payees, PayeeWithLinesRoundTripsAndRewritingWithFewerLinesDeletesTheRest) {
    ASSERT_TRUE(Write(Acme(3)));
    EXPECT_EQ(Count("SELECT * FROM PayeeAE WHERE Pay_No = 25"), 3);
    Payee p = Read(25);
    EXPECT_EQ(p.name, "Acme");
    EXPECT_EQ(p.forText, "");
    EXPECT_EQ(p.payeePayor, 2);
    EXPECT_EQ(p.howOften, 5);
    EXPECT_EQ(p.howOftenNo, 1);
    EXPECT_EQ(p.due, 0);
    EXPECT_EQ(p.f7, 0);
    // f8 was written as 0 but reads back as -1, so it does not simply return what was passed in.
    EXPECT_EQ(p.f8, -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.actions[i], 3 + i);
        EXPECT_EQ(p.accounts[i], 77 + i);
        EXPECT_DOUBLE_EQ(p.amounts[i], 950 + i);
        EXPECT_EQ(p.memos[i], QString("Rent %1").arg(i));
    }
    // The read clears the slots behind the last stored line, up to the end of the array, in place
    // of the filler.
    EXPECT_EQ(p.actions[3], 0);
    EXPECT_EQ(p.accounts[99], 0);
    EXPECT_TRUE(Value("SELECT Pay_For FROM Payee").toString().isEmpty());
    // An empty text is stored as an empty string, not as NULL. The check above cannot tell the two
    // apart, because a NULL also converts to an empty string.
    EXPECT_FALSE(Value("SELECT Pay_For FROM Payee").isNull());

    ASSERT_TRUE(Write(Acme(2)));
    EXPECT_EQ(Count("SELECT * FROM PayeeAE WHERE Pay_No = 25"), 2);
    // A text the update leaves as it was is not written.
    EXPECT_TRUE(Value("SELECT Pay_For FROM Payee").toString().isEmpty());
    p = Read(25);
    EXPECT_EQ(p.actions[1], 4);
    EXPECT_EQ(p.actions[2], 0);
}

// The record written over the record as read: the same record sends nothing, and a line
// another user changed or deleted after the read is not written over or deleted again.
TEST_P(Payees, AWriteOverTheRecordAsReadLeavesWhatAnotherUserChanged) {
    const struct {
        const char* name;
        const char* other; // another user's statement after the read
        int endAt;         // the lines this write keeps (action 0 from there), -1: all three
        RowWrite::Result result;
        const char* memoOfLine1; // as stored after
    } cases[] = {
        {"the same record", nullptr, -1, RowWrite::Nothing, "Rent 1"},
        {"same, another user's memo kept", "UPDATE PayeeAE SET Pay_Memo = 'Theirs' WHERE Line_No = 1", -1,
         RowWrite::Nothing, "Theirs"},
        {"a line deleted over a changed one", "UPDATE PayeeAE SET Pay_Memo = 'Theirs' WHERE Line_No = 1", 1,
         RowWrite::ChangedMeanwhile, "Theirs"},
        {"a line deleted over a deleted one", "DELETE FROM PayeeAE WHERE Line_No = 2", 2,
         RowWrite::ChangedMeanwhile, "Rent 1"},
        {"lines ended", nullptr, 1, RowWrite::Written, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from three fresh lines, since the one before may have changed or
        // deleted some.
        Exec("DELETE FROM PayeeAE");
        Exec("DELETE FROM Payee");
        ASSERT_TRUE(Write(Acme(3)));
        Payee p = Acme(0);
        // Fills p with the stored record, so the write below differs from the image only by endAt.
        // ReadLock::None leaves the rows open to the statement that a second connection runs next.
        const PayeeImage read = PAYSQLReadForWrite(25, p.name, p.forText, p.payeePayor, p.md, p.howOften,
                                                   p.howOftenNo, p.due, p.set, p.actions, p.accounts, p.amounts,
                                                   p.memos, ReadLock::None);
        EXPECT_EQ(p.memos[1], "Rent 1");
        if (c.other) Database().OpenConnection()->Execute(c.other);
        if (c.endAt >= 0) p.actions[size_t(c.endAt)] = 0;
        EXPECT_EQ(PAYSQLUpdate(read, p.name, p.forText, p.payeePayor, p.md, p.howOften, p.howOftenNo, p.due, p.set,
                               p.actions, p.accounts, p.amounts, p.memos)
                      .result,
                  c.result);
        const QVariant memo = Value("SELECT Pay_Memo FROM PayeeAE WHERE Line_No = 1");
        if (c.memoOfLine1)
            EXPECT_EQ(memo.toString(), c.memoOfLine1);
        else
            EXPECT_FALSE(memo.isValid() && !memo.isNull());
    }
}

TEST_P(Payees, ActionZeroOnAStoredLineEndsTheLinesThere) {
    ASSERT_TRUE(Write(Acme(5)));
    Payee p = Acme(5);
    p.actions[2] = 0; // lines 3 and 4 would be unreachable behind it
    ASSERT_TRUE(Write(p));
    EXPECT_EQ(Count("SELECT * FROM PayeeAE WHERE Pay_No = 25"), 2);
    // Without a stored row the walk ends at the first action 0.
    Payee q = Acme(0);
    q.no = 26;
    q.actions[1] = 3;
    ASSERT_TRUE(Write(q));
    EXPECT_EQ(Count("SELECT * FROM PayeeAE WHERE Pay_No = 26"), 0);
}

TEST_P(Payees, EmptyNumbersInLinesReadAsZeroWithoutABox) {
    Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name) VALUES (1, 25, 'Acme')");
    Exec("INSERT INTO PayeeAE (Entity_No, Pay_No, Line_No, Account_No, Pay_Action, Pay_Memo, Amount) VALUES "
         "(1, 25, 0, NULL, 3, NULL, NULL), (1, 25, 1, 78, NULL, 'x', 123.45)");
    const Payee p = Read(25);
    EXPECT_EQ(p.accounts[0], 0);
    EXPECT_EQ(p.amounts[0], 0);
    EXPECT_EQ(p.memos[0], "");
    EXPECT_EQ(p.actions[1], 0);
    // The table holds 123.45 and the record counts in cents, giving 12345. The amount is read
    // although the action on this line is NULL.
    EXPECT_DOUBLE_EQ(p.amounts[1], 12345);
}

TEST_P(Payees, MdGivesTheJournalAccountOnLineZeroOnlyWithTheLinesFlag) {
    Payee a = Acme(1);
    a.md = 1;
    ASSERT_TRUE(Write(a));
    EntityJournalNo = 123;
    EXPECT_EQ(Read(25).accounts[0], 123);
    const Payee noLines = Read(25, 0);
    EXPECT_EQ(noLines.accounts[0], 9); // untouched
}

// Reading a number that is not stored still sets the outputs. Values from an earlier payee
// therefore do not linger in the caller's variables.
TEST_P(Payees, MissingPayeeReadsEmptyWithLinesCleared) {
    const Payee p = Read(7);
    EXPECT_EQ(p.name, "");
    EXPECT_EQ(p.payeePayor, 0);
    EXPECT_EQ(p.actions[0], 0);
    EXPECT_EQ(p.accounts[50], 0);
}

TEST_P(Payees, NamesRoundTripExactlyAndNulsBecomeBlanksOnInsert) {
    Payee p = Acme(0);
    p.name = QString("O'Brien \\' --");
    ASSERT_TRUE(Write(p));
    EXPECT_EQ(Read(25).name, "O'Brien \\' --");
    ASSERT_TRUE(Write(p)); // update
    EXPECT_EQ(Read(25).name, "O'Brien \\' --");
    // Outer blanks and a NUL in the middle: the name comes back as "A B", with the ends trimmed
    // and the NUL turned into a blank.
    QString nul = "  A";
    nul += QChar(0);
    nul += "B  ";
    // A number not used so far sends the first write down the insert path and the second down the
    // update path.
    p.no = 26;
    p.name = nul;
    ASSERT_TRUE(Write(p));
    EXPECT_EQ(Read(26).name, "A B");
    ASSERT_TRUE(Write(p)); // the update too
    EXPECT_EQ(Read(26).name, "A B");
}

// The number is both input and output. A free 10 is kept; a 10 already taken becomes 11, one above
// the maximum; 0 asks for a number and gets 12. With no payees the maximum is 0.
TEST_P(Payees, AddNewUsesAFreeNumberOrTheNextAboveTheMaximum) {
    EXPECT_EQ(MAXPAYNo(), 0);
    qint32 n = 10;
    PAYSQLAddNew(n, "Ten", "");
    EXPECT_EQ(n, 10);
    n = 10;
    PAYSQLAddNew(n, "Eleven", "rent");
    EXPECT_EQ(n, 11);
    EXPECT_EQ(Value("SELECT Pay_For FROM Payee WHERE Pay_No = 11").toString(), "rent");
    n = 0;
    PAYSQLAddNew(n, "Twelve", "");
    EXPECT_EQ(n, 12);
    EXPECT_EQ(MAXPAYNo(), 12);
}

// The payees cannot be read (every read of a number fails) though the table takes statements:
// the search for a free number ends at its first failure with one box and adds nothing,
// whatever the user answers.
TEST_P(Payees, AddNewOnUnreadablePayeesEndsWithOneBox) {
    // These statements put the rows in PayRows and make reads of Payee numbers fail, so the final
    // count has to look at PayRows.
    for (const QString& sql :
         testsupport::UnreadableNumbers(Engine(), "Payee", "PayRows", "Entity_No", "Pay_No", "Pay_Name, Pay_For"))
        Exec(sql);
    Exec("INSERT INTO PayRows (Entity_No, Pay_No, Pay_Name) VALUES (1, 10, 'Ten')");
    for (const int answer : {vb::vbIgnore, vb::vbAbort}) {
        SCOPED_TRACE(answer);
        testsupport::SameAnswerPrompter prompter(answer);
        qint32 n = 10;
        PAYSQLAddNew(n, "Mine", "");
        // The number comes back as 0, which tells the caller that no payee was added. Ignore gives
        // the same outcome as Abort, and no transaction stays open.
        EXPECT_EQ(n, 0);
        ASSERT_EQ(prompter.prompts.size(), 1u) << prompter.prompts.back().toStdString();
        EXPECT_TRUE(prompter.prompts[0].startsWith("SQL Insert Error")) << prompter.prompts[0].toStdString();
        EXPECT_FALSE(SQLConn().InTransaction());
    }
    EXPECT_EQ(Count("SELECT * FROM PayRows"), 1);
}

TEST_P(Payees, ScanAndAddressLinks) {
    RecordsetVar rs;
    // Starts at a value that is neither 0 nor -1, so the check proves that the open call sets it.
    qint16 found = 5;
    PAYSQLRangeOpen(rs, found);
    EXPECT_EQ(found, 0);
    PAYSQLRangeClose(rs);
    // Payees go in out of order and one belongs to entity 2. The scan must give 1, 2, 3: sorted by
    // number and without payee 4.
    Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Address_No) VALUES "
         "(1, 3, 'C', 0), (1, 1, 'A', 7), (1, 2, 'B', 8), (2, 4, 'D', 7)");
    PAYSQLRangeOpen(rs, found);
    EXPECT_EQ(found, -1);
    std::vector<qint32> numbers;
    qint32 no = 0;
    QString name, forText;
    qint16 pp = 0, md = 0, ho = 0, hon = 0, due = 0, set = 0;
    for (;;) {
        PAYSQLRangeRead(rs, no, name, forText, pp, md, ho, hon, due, set, found);
        // The read past the last row clears found and delivers no payee, so the flag is tested
        // before the number is used.
        if (!found) break;
        numbers.push_back(no);
    }
    PAYSQLRangeClose(rs);
    EXPECT_EQ(numbers, (std::vector<qint32>{1, 2, 3}));

    // Counts across entities: payee 1 of entity 1 and payee 4 of entity 2 both link to address 7.
    EXPECT_EQ(PAYSQLCountForAddress(7), 2);
    std::vector<qint32> addresses(10, -1), payees;
    PAYSQLReadAddressed(addresses, payees);
    EXPECT_EQ(addresses.size(), 10u); // kept
    // Slot 0 holds the count. Payees 1 and 2 have an address, payee 3 has 0 and payee 4 is in
    // another entity, so slots 1 and 2 are filled and slot 3 keeps its -1.
    EXPECT_EQ(addresses[0], 2);
    EXPECT_EQ(addresses[3], -1);
    std::vector<qint16> entities;
    PAYSQLListForAddress(7, entities, payees);
    ASSERT_EQ(entities.size(), 3u);
    EXPECT_EQ(entities[0], 2);
    EXPECT_EQ(PAYSQLUpdateAddressNo(3, 0, 9).result, RowWrite::Written);
    EXPECT_EQ(Value("SELECT Address_No FROM Payee WHERE Pay_No = 3").toInt(), 9);
    PAYSQLReadNameInEntity(4, 2, name, forText);
    EXPECT_EQ(name, "D");
}

// The link is written only over the link as read: another user's link made meanwhile stays, and
// no link read stands for NULL, 0 or a negative number stored.
TEST_P(Payees, AddressLinkIsWrittenOverTheLinkAsRead) {
    // A link read as 0 matches a stored NULL, 0 or -1, while a link read as 7 matches only a
    // stored 7. Any other pairing refuses the write.
    const struct {
        const char* stored;
        qint32 read;
        bool written;
    } cases[] = {{"NULL", 0, true}, {"0", 0, true},  {"-1", 0, true}, {"7", 0, false},
                 {"7", 7, true},    {"8", 7, false}, {"NULL", 7, false}, {"0", 7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " read as " + std::to_string(c.read));
        Exec("DELETE FROM Payee");
        Exec(QStringLiteral("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Address_No) VALUES (1, 3, 'C', %1)")
                 .arg(QLatin1String(c.stored)));
        const QVariant before = Value("SELECT Address_No FROM Payee WHERE Pay_No = 3");
        const RowWrite write = PAYSQLUpdateAddressNo(3, c.read, 9);
        EXPECT_EQ(write.result, c.written ? RowWrite::Written : RowWrite::ChangedMeanwhile);
        const QVariant now = Value("SELECT Address_No FROM Payee WHERE Pay_No = 3");
        if (c.written) {
            EXPECT_EQ(now.toInt(), 9);
        } else {
            // NULL and 0 both convert to 0, so nullness is compared separately to show that a
            // refused write left the column exactly as it was.
            EXPECT_EQ(now.isNull(), before.isNull());
            EXPECT_EQ(now.toInt(), before.toInt());
            EXPECT_TRUE(write.storedNow.found);
        }
    }
    // A payee deleted meanwhile is told as gone.
    const RowWrite gone = PAYSQLUpdateAddressNo(44, 0, 9);
    EXPECT_EQ(gone.result, RowWrite::ChangedMeanwhile);
    // A deleted payee gives the same result as a changed link; storedNow.found is what tells them
    // apart.
    EXPECT_FALSE(gone.storedNow.found);
}

TEST_P(Payees, PayeeIndexLoadsCountsAndFinds) {
    EXPECT_EQ(PAYIDXSQLCount(), 0);
    // The row at Index_No 0 carries the number of entries, here 3, and the payees follow from
    // position 1.
    Exec("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, 3, 0), (1, 30, 1), (1, 10, 2), (1, "
         "20, 3), "
         "(2, 1, 0)");
    PayIdxList list;
    PAYIDXSQLReadAll(list);
    EXPECT_EQ(list, (PayIdxList{3, 30, 10, 20}));
    PayIdxList longer(8, -1);
    PAYIDXSQLReadAll(longer);
    // A list that is already longer keeps its size and its tail, so slot 0, not the size, says
    // where the entries end.
    EXPECT_EQ(longer, (PayIdxList{3, 30, 10, 20, -1, -1, -1, -1}));
    EXPECT_EQ(PAYIDXSQLCount(), 3);
    EXPECT_EQ(PAYIDXSQLFind(10), 2);
    // Position 0 belongs to the count, so 0 can stand for a payee that is not listed.
    EXPECT_EQ(PAYIDXSQLFind(99), 0);
}

TEST_P(Payees, PayeeIndexWithAGapReloadsThreeTimesThenAsks) {
    ResetPayIdxNotes();
    // Position 2 is missing: payee 10 sits at 3 where 2 is expected. The load waits 1, 2 and 3
    // seconds between its tries before it asks.
    Exec("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, 3, 0), (1, 30, 1), (1, 10, 3), (1, "
         "20, 4)");
    vb::FakeClock clock;
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbNo).Answer(vb::vbOK);
    PayIdxList list;
    PAYIDXSQLReadAll(list);
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("PAY Idx out of order at  2 for Pay#: 10 retry= 3"));
    // After the answer No the entries are still loaded, closed up without the gap.
    EXPECT_EQ(list, (PayIdxList{3, 30, 10, 20}));
}

TEST_P(Payees, AddressWriteReadAndDelete) {
    EXPECT_TRUE(ADRTableExists());
    EXPECT_EQ(NextADRNo(), 1);
    AddressText a(15);
    a[1] = "  O'Neil  ";
    a[2] = QString("Co") + QChar(0) + "rp";
    a[14] = "last";
    AddressText shown;
    // The image of an address that is not stored makes the write an insert, which trims outer
    // blanks and turns a NUL into a blank.
    ASSERT_TRUE(ADRSQLWrite(ADRSQLReadForWrite(1, shown), 1, a)); // none stored: added
    AddressText read(15, "keep");
    EXPECT_EQ(ADRSQLRead(1, read), 1);
    EXPECT_EQ(read[1], "O'Neil");
    EXPECT_EQ(read[2], "Co rp");
    EXPECT_EQ(read[3], "");
    EXPECT_EQ(read[14], "last");
    // The fifteen texts do not carry this column, so the rewrite must leave it alone.
    Exec("UPDATE Address SET Misc5 = 'kept' WHERE Address_No = 1");
    ASSERT_TRUE(ADRSQLWrite(ADRSQLReadForWrite(1, shown), 1, a)); // update: unchanged texts
    EXPECT_EQ(ADRSQLRead(1, read), 1);
    // Unlike the insert, the update keeps the outer blanks.
    EXPECT_EQ(read[1], "  O'Neil  ");
    EXPECT_EQ(read[2], "Co rp");
    EXPECT_EQ(Value("SELECT Misc5 FROM Address").toString(), "kept");
    EXPECT_EQ(NextADRNo(), 2);
    AddressText untouched(15, "keep");
    // A missing address returns 0 and leaves the caller's texts as they were, so the return value
    // has to be checked before they are used.
    EXPECT_EQ(ADRSQLRead(5, untouched), 0);
    EXPECT_EQ(untouched[1], "keep");
    // Shared by every entity.
    CurEntityNo = 2;
    EXPECT_TRUE(ADRSQLExist(1));
    AddressText before(22);
    const RowImage image = ADRSQLReadForWrite(1, before);
    ASSERT_EQ(ADRSQLDelete(image).result, RowWrite::Written);
    EXPECT_FALSE(ADRSQLExist(1));
}

TEST_P(Payees, AddressReadWithoutTheTableGivesNothingSilently) {
    Exec("DROP TABLE Address");
    EXPECT_FALSE(ADRTableExists());
    AddressText a(15, "keep");
    // A missing table looks the same to the caller as a missing address: 0, with the texts
    // unchanged.
    EXPECT_EQ(ADRSQLRead(1, a), 0);
    EXPECT_EQ(a[1], "keep");
}

MARAVEL_DB_ENGINES(Payees);

class PayeeIndexMaintenance : public TrnDbTest {
protected:
    void SetUp() override {
        TrnDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, 5, 0), (1, 10, 1), (1, 20, 2), "
             "(1, 30, 3), (1, 40, 4), (1, 50, 5), (2, 99, 0)");
    }
    PayIdxList Load() {
        PayIdxList list;
        PAYIDXSQLReadAll(list);
        return list;
    }
};

TEST_P(PayeeIndexMaintenance, InsertRemoveAndMoveRenumber) {
    // Inserting at position 1 moves the later entries up by one and raises the count in slot 0
    // from 5 to 6.
    EXPECT_EQ(PAYIDXAdd(1, 60), IndexResult::Changed);
    EXPECT_EQ(Load(), (PayIdxList{6, 60, 10, 20, 30, 40, 50}));
    // Position 7 is one behind the six entries, so this appends.
    EXPECT_EQ(PAYIDXAdd(7, 70), IndexResult::Changed);
    EXPECT_EQ(PAYIDXAdd(3, 70), IndexResult::Unchanged); // already listed
    EXPECT_EQ(PAYIDXDelete(20), IndexResult::Changed);
    EXPECT_EQ(Load(), (PayIdxList{6, 60, 10, 30, 40, 50, 70}));
    bool moved = true;
    // Moves payee 10 from position 2 to 5; 30, 40 and 50 each drop one place. The flag starts true
    // to show that a successful move clears it.
    EXPECT_EQ(PAYIDXMove(2, 5, 10, moved), IndexResult::Changed);
    EXPECT_FALSE(moved);
    EXPECT_EQ(Load(), (PayIdxList{6, 60, 30, 40, 50, 10, 70}));
    EXPECT_EQ(PAYIDXMove(5, 2, 10, moved), IndexResult::Changed);
    EXPECT_EQ(Load(), (PayIdxList{6, 60, 10, 30, 40, 50, 70}));
    // Renumbering entity 1 must not reach the rows of entity 2.
    EXPECT_EQ(Value("SELECT Pay_No FROM PayeeIdx WHERE Entity_No = 2 AND Index_No = 0").toInt(), 99);
}

TEST_P(PayeeIndexMaintenance, StaleMoveIsRefusedAndNothingChanges) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    bool moved = false;
    // Position 1 holds payee 10, not 20, so the caller's view of the index is out of date. The
    // move is refused, the flag is set and the user is told to select again.
    EXPECT_EQ(PAYIDXMove(1, 4, 20, moved), IndexResult::Refused);
    EXPECT_TRUE(moved);
    EXPECT_EQ(prompter.LastBox().prompt,
              "Payee has been moved in the Payee index.\r\nReselect payee and try move again.");
    EXPECT_EQ(Load(), (PayIdxList{5, 10, 20, 30, 40, 50}));
}

TEST_P(PayeeIndexMaintenance, NothingToDoWaitsOneSecond) {
    vb::FakeClock clock;
    // Position 0 holds the count and cannot take a payee, and 77 is not in the list. Each call
    // waits one second and reports Unchanged; the fake clock records the waits.
    EXPECT_EQ(PAYIDXAdd(0, 60), IndexResult::Unchanged);
    EXPECT_EQ(PAYIDXDelete(77), IndexResult::Unchanged);
    EXPECT_EQ(clock.Waits(), (std::vector<double>{1, 1}));
    EXPECT_EQ(Load(), (PayIdxList{5, 10, 20, 30, 40, 50}));
}

MARAVEL_DB_ENGINES(PayeeIndexMaintenance);
