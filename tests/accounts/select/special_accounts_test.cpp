// The special-account lists: candidates by code or tax code, inactive accounts dropped,
// "(none)", storing the choice in the settings slot and the Entity row, cancelling; and the
// Select Class chooser.
#include "accounts/select/special_accounts.h"
#include "select_fixture.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"
#include "ui/toolkit/frmListbox.h"
#include "ui/toolkit/frmOptionBox.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <random>

using namespace mv;
using selecttest::Acct;

namespace {

// Holds a small set of books in which the chart, the Entity row and the settings agree. A test
// queues a handler for the list, makes its choice and then compares three places: the flag
// returned, the slot in SysSettings and the column in Entity.
class SpecialActTest : public selecttest::SelectDbTest {
protected:
    void SetUp() override {
        SelectDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SeedBooks();
    }
    void SeedBooks() {
        // The tables are emptied first, so a test can call this again between its cases and start
        // from the same rows.
        for (const char* table : {"Accounts", "AccountIdx", "COAIdx", "Entity"})
            Exec(QString("DELETE FROM %1").arg(table));
        // The accounts cover the reasons to be listed or left out: 57 and 58 are active gains, 60
        // is a gain closed in 2001, 61 is an expense, 59 serves the unrealized gain list and 62
        // the check registers.
        Seed({
            {1, "NET WORTH", 0},
            {57, "CAPITAL GAINS ST", 20500},
            {58, "CAP GAIN LT", 20510},
            {59, "UNREALIZED GAIN", 13100},
            {60, "OLD GAIN", 20520, 0, "", 0, 0, "", "", "2001-12-31"},
            {61, "GAIN EXPENSE", 30100},
            {62, "CHECKING", 103},
        });
        Exec("INSERT INTO Entity (Entity_No, Entity_Name, Cap_Gain_Short_ActNo, Unreal_Gain_ActNo) "
             "VALUES (1, 'TEST', 57, 59)");
        // The chart: a class heading, then the accounts in chart order; the walk ends at the
        // expense code.
        const int rows[][4] = {{0, 1, 0, 0},       {103, 4, 0, 62},    {13100, 4, 0, 59}, {20500, 4, 10, 57},
                               {20510, 4, 13, 58}, {20520, 4, 14, 60}, {30100, 4, 10, 61}};
        // Row 0 of the chart holds the number of rows in Account_Code, here 7. A test that adds or
        // removes a chart row has to change it too.
        Exec(QString("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
                     "VALUES (1, 0, %1, 0, 0, 0, 0)")
                 .arg(std::size(rows)));
        int position = 0;
        for (const auto& r : rows)
            Exec(QString(
                     "INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
                     "VALUES (1, %1, %2, %3, %4, 1, %5)")
                     .arg(++position)
                     .arg(r[0])
                     .arg(r[2])
                     .arg(r[1])
                     .arg(r[3]));
        // Slot 63 goes with Cap_Gain_Short_ActNo and slot 44 with Unreal_Gain_ActNo. They start
        // equal to the Entity row, since a difference counts as a change by another user.
        SysSettings[63] = 57;
        SysSettings[44] = 59;
    }
    // Reads through a connection of its own, so the value is the one stored and not the one this
    // copy remembers. A missing row gives an empty QVariant, and that, like NULL, turns into 0
    // with toInt.
    QVariant EntityValue(const QString& column) {
        auto conn = Database().OpenConnection();
        db::Recordset rs(*conn);
        rs.Open("SELECT " + column + " FROM Entity WHERE Entity_No = 1");
        return rs.Eof() ? QVariant() : rs.Value(0);
    }
    static QStringList Lines(frmListbox* w) {
        QStringList lines;
        for (int i = 0; i < w->lstListBox->count(); ++i)
            lines << w->lstListBox->item(i)->text();
        return lines;
    }
    dialogtest::Folders folders;
    dialogtest::Driver<frmListbox> lists;
};

} // namespace

TEST_P(SpecialActTest, ShortTermListCancelledChangesNothing) {
    lists.Then([](frmListbox* w) {
        EXPECT_EQ(w->windowTitle(), "Short-Term Gains");
        // Account 61 has tax code 10, inside the range, and is still missing because its code
        // 30100 is an expense. Account 60, with 14, is missing because it is inactive.
        EXPECT_EQ(Lines(w), (QStringList{"CAPITAL GAINS ST (57)", "CAP GAIN LT (58)", "(none)"}))
            << "tax codes 10 to 15, income included, the inactive and the expense account left out";
        EXPECT_EQ(w->lstListBox->currentRow(), 0) << "the stored account is preselected";
        QTest::mouseClick(w->cmdListBox[2], Qt::LeftButton);
    });
    // Starts as true, so the false checked below must have been written by the call.
    bool changed = true;
    SelectSpecialAct(4, "Short-Term Gains", changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(SysSettings[63], 57);
    EXPECT_EQ(EntityValue("Cap_Gain_Short_ActNo").toInt(), 57);
}

TEST_P(SpecialActTest, ChoosingNoneWritesZeroAndAnAccountItsNumber) {
    lists.Then([](frmListbox* w) {
        // The rows are 0 for account 57, 1 for account 58 and 2 for (none).
        w->lstListBox->setCurrentRow(2);
        QTest::mouseClick(w->cmdListBox[1], Qt::LeftButton);
    });
    bool changed = false;
    SelectSpecialAct(4, "Short-Term Gains", changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(SysSettings[63], 0);
    EXPECT_EQ(EntityValue("Cap_Gain_Short_ActNo").toInt(), 0);
    lists.Then([](frmListbox* w) {
        // Slot 64 was left at 0 by the fixture, so the Long-Term list starts on its last line.
        EXPECT_EQ(w->lstListBox->currentRow(), 2) << "slot 0 preselects (none)";
        w->lstListBox->setCurrentRow(1);
        QTest::mouseClick(w->cmdListBox[1], Qt::LeftButton);
    });
    SelectSpecialAct(6, "Long-Term Gains", changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(SysSettings[64], 58);
    EXPECT_EQ(EntityValue("Cap_Gain_Long_ActNo").toInt(), 58);
    // Choosing an account also makes it the current one.
    EXPECT_EQ(CurAct.Account_No, 58);
}

// Another user sets the short-term account after this copy read the settings: the choice made
// here is stored only over the account shown, else told, nothing is written, and the setting
// here takes the one stored.
TEST_P(SpecialActTest, AChoiceIsStoredOverTheAccountShownOrRefusedWithBoth) {
    struct Case {
        const char* otherSets; // Cap_Gain_Short_ActNo by the other user, before the choice
        int row;               // the row chosen: 1 CAP GAIN LT, 2 (none)
        const char* box;       // the line of the box, "" for none
        int stored;
    } cases[] = {
        {"57", 2, "", 0},
        {"58", 2, "Short-Term Gains: stored now 58, shown 57, yours (none) (not saved)", 58},
        {"NULL", 1, "Short-Term Gains: stored now (none), shown 57, yours 58 (not saved)", 0},
        {"0", 1, "Short-Term Gains: stored now (none), shown 57, yours 58 (not saved)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otherSets);
        // Each case starts again from 57 in both places, so the refusal of one case does not
        // become the account shown in the next.
        SysSettings[63] = 57;
        Exec("UPDATE Entity SET Cap_Gain_Short_ActNo = 57 WHERE Entity_No = 1");
        {
            // The other user's write goes through a second connection and leaves SysSettings
            // alone. The list therefore still shows 57 while the table may hold something else.
            // The braces close the connection before the list opens.
            auto other = Database().OpenConnection();
            other->Execute(QStringLiteral("UPDATE Entity SET Cap_Gain_Short_ActNo = ") + c.otherSets +
                           QStringLiteral(" WHERE Entity_No = 1"));
        }
        testsupport::ScopedPrompter prompter;
        if (*c.box) prompter.Answer(1);
        const int row = c.row;
        lists.Then([row](frmListbox* w) {
            w->lstListBox->setCurrentRow(row);
            QTest::mouseClick(w->cmdListBox[1], Qt::LeftButton);
        });
        bool changed = false;
        SelectSpecialAct(4, "Short-Term Gains", changed);
        // The choice counts as changed exactly when no box is expected.
        EXPECT_EQ(changed, !*c.box);
        // NULL reads as 0 here, so the NULL case and the 0 case expect the same number.
        EXPECT_EQ(EntityValue("Cap_Gain_Short_ActNo").toInt(), c.stored);
        EXPECT_EQ(SysSettings[63], c.stored);
        if (*c.box) {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_EQ(prompter.LastBox().prompt,
                      QStringLiteral("Short-Term Gains\r\nwas changed by another user since this window read it:\r\n") +
                          c.box + QStringLiteral("\r\nNothing was changed."));
        } else {
            EXPECT_TRUE(prompter.Boxes().empty());
        }
    }
}

// Another copy, while the Long-Term list is up, deletes CAP GAIN LT, makes it inactive, or
// moves it off the capital-gain tax codes by one: the choice of it is told in one box and
// nothing is written, in the books or in this copy's settings.
TEST_P(SpecialActTest, AnAccountGoneWhileTheListWasUpIsNotStored) {
    struct Case {
        const char* what;
        QStringList other; // what the other copy commits while the list is up
    };
    // Deleting takes several steps: the name gets the ~Del~ mark, the chart row goes, the rows
    // behind it move up and the count in row 0 drops by one. CAP GAIN LT is the fifth chart row,
    // hence Index_No > 5. The last case sets tax code 9, one below the range 10 to 15.
    const Case cases[] = {
        {"deleted",
         {"UPDATE Accounts SET Account_Name = '~Del~CAP GAIN LT(58)' WHERE Entity_No = 1 AND Account_No = 58",
          "DELETE FROM COAIdx WHERE Entity_No = 1 AND Group_No = 58 AND Index_No > 0",
          "UPDATE COAIdx SET Index_No = Index_No - 1 WHERE Entity_No = 1 AND Index_No > 5",
          "UPDATE COAIdx SET Account_Code = Account_Code - 1 WHERE Entity_No = 1 AND Index_No = 0",
          "DELETE FROM AccountIdx WHERE Entity_No = 1 AND Account_No = 58 AND Index_No > 0"}},
        {"inactive", {"UPDATE Accounts SET Delete_Date = '2001-12-31' WHERE Entity_No = 1 AND Account_No = 58"}},
        {"tax code off by one", {"UPDATE COAIdx SET Tax_Code = 9 WHERE Entity_No = 1 AND Group_No = 58 AND Index_No > 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SysSettings[64] = 0;
        Exec("UPDATE Entity SET Cap_Gain_Long_ActNo = 0 WHERE Entity_No = 1");
        testsupport::ScopedPrompter prompter;
        prompter.Answer(1);
        const QStringList other = c.other;
        // The changes are committed inside the handler, after the list has been filled and before
        // the choice is confirmed. Made any earlier, they would simply keep the account out of the
        // list.
        lists.Then([&](frmListbox* w) {
            w->lstListBox->setCurrentRow(1);
            ASSERT_EQ(w->lstListBox->currentItem()->text(), "CAP GAIN LT (58)");
            auto conn = Database().OpenConnection();
            for (const QString& sql : other)
                conn->Execute(sql);
            QTest::mouseClick(w->cmdListBox[1], Qt::LeftButton);
        });
        bool changed = true;
        SelectSpecialAct(6, "Long-Term Gains", changed);
        EXPECT_FALSE(changed);
        EXPECT_EQ(EntityValue("Cap_Gain_Long_ActNo").toInt(), 0);
        EXPECT_EQ(SysSettings[64], 0);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.LastBox().prompt,
                  "Long-Term Gains\r\nwas changed by another user since this window read it:\r\n"
                  "CAP GAIN LT (58): stored now deleted or no longer one of these accounts, shown listed\r\n"
                  "Nothing was changed.");
        // Each case damages the books in its own way, so they are seeded again for the next.
        SeedBooks();
    }
}

TEST_P(SpecialActTest, UnrealizedGainListStartsWithAccountOne) {
    // The slot names the inactive account 60, which has no line in the list, so (none) is
    // preselected. Entity still holds 59.
    SysSettings[44] = 60; // no longer a candidate
    lists.Then([](frmListbox* w) {
        EXPECT_EQ(Lines(w), (QStringList{"NET WORTH (1)", "UNREALIZED GAIN (59)", "(none)"}));
        EXPECT_EQ(w->lstListBox->currentRow(), 2);
        QTest::mouseClick(w->cmdListBox[2], Qt::LeftButton);
    });
    bool changed = true;
    SelectSpecialAct(5, "Unrealized Gains", changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(SysSettings[44], 60) << "cancelling changes nothing, in memory either";
    EXPECT_EQ(EntityValue("Unreal_Gain_ActNo").toInt(), 59);
}

TEST_P(SpecialActTest, JournalKindsAndEmptyLists) {
    testsupport::ScopedPrompter prompter;
    lists.Then([](frmListbox* w) {
        // A journal list has no (none) line, so confirming it gives an account.
        EXPECT_EQ(Lines(w), QStringList{"CHECKING (62)"});
        QTest::mouseClick(w->cmdListBox[1], Qt::LeftButton);
    });
    EXPECT_EQ(PickJnlAct(1, "Check Registers"), 62);
    prompter.Answer(1);
    // With nothing to list, the call tells so in a box and returns 0; no list comes up, which is
    // why no handler is queued.
    EXPECT_EQ(PickJnlAct(3, "Credit Cards"), 0);
    EXPECT_EQ(prompter.LastBox().prompt, "None found in Credit Cards");
    bool changed = false;
    prompter.Answer(1);
    // 9 is not a known kind: one box, no list, and the flag stays false.
    SelectSpecialAct(9, "Nothing", changed);
    EXPECT_EQ(prompter.LastBox().prompt, "ICom invalid 9");
    EXPECT_FALSE(changed);
}

TEST_P(SpecialActTest, ANumberTheSettingCannotHoldIsRefused) {
    AddAccount({40000, "BIG GAIN", 20530});
    // The new chart row raises the count to 8. It has to stand before the expense row, where the
    // walk ends, so rows 7 and 8 are exchanged below. The free number 9 is used on the way, so
    // that two rows do not share an Index_No.
    Exec("UPDATE COAIdx SET Account_Code = 8 WHERE Entity_No = 1 AND Index_No = 0");
    Exec("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
         "VALUES (1, 8, 20530, 10, 4, 1, 40000)");
    Exec("UPDATE COAIdx SET Index_No = 9 WHERE Entity_No = 1 AND Index_No = 7");
    Exec("UPDATE COAIdx SET Index_No = 7 WHERE Entity_No = 1 AND Index_No = 8");
    Exec("UPDATE COAIdx SET Index_No = 8 WHERE Entity_No = 1 AND Index_No = 9");
    testsupport::ScopedPrompter prompter;
    lists.Then([](frmListbox* w) {
        // (none) is the last line, so the last account is at count - 2.
        w->lstListBox->setCurrentRow(w->lstListBox->count() - 2);
        EXPECT_EQ(w->lstListBox->currentItem()->text(), "BIG GAIN (40000)");
        QTest::mouseClick(w->cmdListBox[1], Qt::LeftButton);
    });
    prompter.Answer(1);
    bool changed = true;
    SelectSpecialAct(4, "Short-Term Gains", changed);
    // 40000 does not fit a 16-bit setting, so it is refused before anything is written: both the
    // slot and the Entity row keep 57.
    EXPECT_FALSE(changed);
    EXPECT_EQ(SysSettings[63], 57);
    EXPECT_EQ(EntityValue("Cap_Gain_Short_ActNo").toInt(), 57);
    EXPECT_EQ(prompter.LastBox().prompt,
              "Account 40000 cannot be a special account: its number is above 32767.");
}

// A seeded walk of Short-Term choices: while the list is up (after this copy read the setting
// it shows), another copy sets the setting itself, deletes the account picked, renames it, makes
// it inactive, or does nothing. A choice of an account gone from the list is told and stored
// nowhere; a choice over a setting another copy changed to another account is told, and this
// copy takes theirs; a rename changes nothing of the choice. MARAVEL_WALK_SEED runs one again.
TEST_P(SpecialActTest, AWalkOfChoicesWhileAnotherCopyChangesTheSettingOrTheAccountPicked) {
    const QByteArray given = qgetenv("MARAVEL_WALK_SEED");
    const unsigned seed = given.isEmpty() ? std::random_device{}() : given.toUInt();
    // The trace prints the seed with a failure, so the same walk can be run again from the
    // environment variable.
    SCOPED_TRACE("MARAVEL_WALK_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    const int listed[] = {57, 58, 0}; // the list's rows: CAPITAL GAINS ST, CAP GAIN LT, (none)
    for (int step = 0; step < 24; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Undoes what the step before did to the accounts and the chart.
        SeedBooks();
        const int shown = listed[rng() % 3];
        SysSettings[63] = short(shown);
        Exec(QString("UPDATE Entity SET Cap_Gain_Short_ActNo = %1 WHERE Entity_No = 1").arg(shown));
        const int row = int(rng() % 3);
        const int picked = listed[row];
        enum Move { Nothing, SetsTheSetting, Deletes, Renames, MakesInactive } move = Move(rng() % 5);
        // (none) is not an account that could be deleted, renamed or made inactive. The comparison
        // relies on those three standing last in the enum.
        if (picked == 0 && move >= Deletes) move = Nothing;
        // This may equal the account shown; then the other copy has in effect changed nothing and
        // no box is expected.
        const int theirs = listed[rng() % 3]; // the setting as the other copy stores it
        QStringList other;
        switch (move) {
        case SetsTheSetting:
            // A stored (none) can be 0 or NULL, so the walk picks between the two at random.
            other << QString("UPDATE Entity SET Cap_Gain_Short_ActNo = %1 WHERE Entity_No = 1")
                         .arg(theirs == 0 && rng() % 2 ? QString("NULL") : QString::number(theirs));
            break;
        case Deletes:
            other
                << QString("UPDATE Accounts SET Account_Name = '~Del~GAIN(%1)' WHERE Entity_No = 1 AND "
                           "Account_No = %1")
                       .arg(picked)
                << QString("DELETE FROM COAIdx WHERE Entity_No = 1 AND Group_No = %1 AND Index_No > 0")
                       .arg(picked)
                << QString("UPDATE COAIdx SET Index_No = Index_No - 1 WHERE Entity_No = 1 AND Index_No > %1")
                       .arg(picked == 57 ? 4 : 5)
                << "UPDATE COAIdx SET Account_Code = Account_Code - 1 WHERE Entity_No = 1 AND Index_No = 0"
                << QString("DELETE FROM AccountIdx WHERE Entity_No = 1 AND Account_No = %1 AND Index_No > 0")
                       .arg(picked);
            break;
        case Renames:
            other << QString("UPDATE Accounts SET Account_Name = 'GAINS RENAMED' WHERE Entity_No = 1 AND "
                             "Account_No = %1")
                         .arg(picked);
            break;
        case MakesInactive:
            other << QString("UPDATE Accounts SET Delete_Date = '2001-12-31' WHERE Entity_No = 1 AND "
                             "Account_No = %1")
                         .arg(picked);
            break;
        case Nothing:
            break;
        }
        // The model: what is stored, what this copy's setting becomes, and whether it is told.
        const bool gone = move == Deletes || move == MakesInactive;
        // What Entity holds at the moment this copy tries to store its choice.
        const int before = move == SetsTheSetting ? theirs : shown;
        // Confirming the account already shown is no clash, even if the other copy has stored
        // another one, because nothing is to be written.
        const bool clash = !gone && picked != shown && before != shown;
        const bool told = gone || clash;
        // With 57 shown, 0 stored by the other copy and 58 picked, there is a clash and 0 stays.
        // With 57 picked instead, nothing is written and 0 stays as well. Without the other copy's
        // change, picking 58 stores 58.
        const int stored = gone || clash || picked == shown ? before : picked;
        // A vanished account leaves the slot at the account shown, and a clash gives it the other
        // copy's value. Otherwise it holds the one picked, even where Entity has another.
        const int slot = gone ? shown : clash ? before : picked;
        testsupport::ScopedPrompter prompter;
        // An answer is queued just for the steps that expect a box.
        if (told) prompter.Answer(1);
        lists.Then([&](frmListbox* w) {
            w->lstListBox->setCurrentRow(row);
            auto conn = Database().OpenConnection();
            for (const QString& sql : other)
                conn->Execute(sql);
            QTest::mouseClick(w->cmdListBox[1], Qt::LeftButton);
        });
        // Starts as the opposite of what is expected, so the call has to set it.
        bool changed = !told;
        SelectSpecialAct(4, "Short-Term Gains", changed);
        EXPECT_EQ(changed, !told);
        EXPECT_EQ(EntityValue("Cap_Gain_Short_ActNo").toInt(), stored);
        EXPECT_EQ(SysSettings[63], slot);
        EXPECT_EQ(prompter.Boxes().size(), told ? 1u : 0u);
        if (told && !prompter.Boxes().empty())
            EXPECT_TRUE(
                prompter.LastBox().prompt.contains("was changed by another user since this window read it"))
                << prompter.LastBox().prompt.toStdString();
        // Stops at the first failing step, so the trace points at it and later steps do not add to
        // the output.
        if (HasFailure()) return;
    }
}

// Needs no database, hence a plain TEST. The class goes in one above the index of its button and
// comes back as the index: 4 checks button 3, while picking button 4 returns 4.
TEST(SelectClassBoxTest, PreselectChooseAndCancel) {
    dialogtest::Folders folders;
    dialogtest::Driver<frmOptionBox> boxes;
    boxes
        .Then([](frmOptionBox* w) {
            EXPECT_EQ(w->windowTitle(), "Select Class");
            EXPECT_TRUE(w->optButton[3]->isChecked()) << "4 preselects Income";
            EXPECT_EQ(w->optButton[2]->text(), "E&quity   ");
            w->optButton[4]->setChecked(true);
            QTest::mouseClick(w->cmdOptionBox[1], Qt::LeftButton);
        })
        .Then([](frmOptionBox* w) { QTest::mouseClick(w->cmdOptionBox[2], Qt::LeftButton); });
    // Holds a text beforehand, so the test sees that a choice empties it.
    QString answer = "x";
    short cls = 4;
    SelectClassBox(answer, cls);
    EXPECT_EQ(cls, 4);
    EXPECT_EQ(answer, "");
    cls = 1;
    SelectClassBox(answer, cls);
    // Cancelling is reported twice, by -32767 in the class and by EscChar in the answer; the 1
    // passed in is not kept.
    EXPECT_EQ(cls, -32767);
    EXPECT_EQ(answer, EscChar);
}

MARAVEL_DB_ENGINES(SpecialActTest);
