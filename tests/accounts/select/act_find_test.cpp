// Finding accounts by number and by name, the insertion place of a new name, stepping with
// the qualifier filter, and the add mode of the entry box.
#include "accounts/select/frmActBox.h"
#include "accounts/select/frmActList.h"
#include "engine/posting/row_additions.h"
#include "select_fixture.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"

#include <QComboBox>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QPushButton>
#include <QTest>

#include <map>

using namespace mv;
using selecttest::Acct;

namespace {

// Adds nothing to the shared fixture; a type of its own gives these cases their own suite name,
// which each TEST_P and the closing MARAVEL_DB_ENGINES line must both use.
class FindActTest : public selecttest::SelectDbTest {};

// Takes both arguments by value so that a literal can be passed. Whatever FindAct writes back into
// the text or the mode is lost, so cases that check those call FindAct directly.
qint32 Find(QString text, qint32 mode = -1) {
    return FindAct(text, mode);
}

} // namespace

TEST_P(FindActTest, NumbersOfOneToFiveDigitsAndNamesThatAreDigits) {
    // In name order these stand as 0 COUPON BOND, 123456 TRUST, CHECKING, SAVINGS, so account 12
    // is at position 3. Keeping numbers and positions different shows up any mix-up of the two.
    Seed({{12, "CHECKING"}, {3, "0 COUPON BOND"}, {4, "123456 TRUST"}, {5, "SAVINGS"}});
    for (const char* typed : {"12", "012", "  12"}) {
        QString text = typed;
        qint32 mode = 0;
        const qint32 position = FindAct(text, mode);
        EXPECT_EQ(position, ActPosOfNo(12)) << typed;
        EXPECT_EQ(CurAct.Account_No, 12) << typed;
        // The text is an output too: a typed number comes back replaced by the account's full
        // name.
        EXPECT_EQ(text, "CHECKING") << typed;
    }
    // 0 and a six-digit number are names.
    QString zero = "0";
    qint32 mode = 0;
    EXPECT_GT(FindAct(zero, mode), 0);
    EXPECT_EQ(CurAct.Account_No, 3);
    QString six = "123456";
    EXPECT_GT(FindAct(six, mode), 0);
    EXPECT_EQ(CurAct.Account_No, 4);
    // A number that names no account is searched as a name: 99 belongs after the names
    // that begin with digits.
    EXPECT_EQ(Find("99"), -3);
}

TEST_P(FindActTest, SeveralMatchesOpenTheSelectAccountList) {
    Seed({{1, "CASH"}, {2, "CHECKING"}, {3, "CHEVRON"}, {4, "SAVINGS"}});
    testsupport::ScopedPrompter prompter;
    dialogtest::Folders folders;
    // The list opens inside FindAct, so the driver and its callback have to be set up before that
    // call; the callback then plays the user while FindAct waits.
    dialogtest::Driver<frmActList> driver;
    int shownRows = 0;
    driver.Then([&](frmActList* w) {
        EXPECT_EQ(w->windowTitle(), "Select Account");
        const vb::FlexGrid& g = *w->flexActList;
        // Row 0 is not an account row, so counting starts at 1. Hidden rows are left out because
        // only what the user would see matters.
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.RowHidden(r)) ++shownRows;
        // The list opens on the probed match; the user takes CHEVRON.
        EXPECT_TRUE(g.TextMatrix(g.Row(), 0).startsWith("CH"));
        w->flexActList->SetRow(g.FindRow("CHEVRON", 1, 0));
        QTest::mouseClick(w->cmdListBox[1], Qt::LeftButton);
    });
    QString text = "ch";
    qint32 mode = 0;
    const qint32 answer = FindAct(text, mode);
    // All four accounts are shown although only two begin with CH: the list is positioned at the
    // match, not narrowed to the matches.
    EXPECT_EQ(shownRows, 4);
    EXPECT_EQ(answer, 3);
    EXPECT_EQ(text, "CHEVRON");
    EXPECT_EQ(CurAct.Account_No, 3);
    // The state tells how the typed text matched, so it stays at several even after the user has
    // settled on one account.
    EXPECT_EQ(ActMatchState(), ActMatchSeveral);
}

TEST_P(FindActTest, SeveralMatchesInModeThreeTakeTheProbe) {
    Seed({{1, "CASH"}, {2, "CHECKING"}, {3, "CHEVRON"}});
    QString text = "CH";
    qint32 mode = 3;
    // No list driver is set up here, because mode 3 must settle the choice without opening the
    // list.
    const qint32 position = FindAct(text, mode);
    EXPECT_GT(position, 0);
    // Which of the two matching names is hit first depends on how the search halves the index, so
    // either one is a right answer.
    EXPECT_TRUE(CurAct.Account_No == 2 || CurAct.Account_No == 3);
    EXPECT_EQ(ActMatchState(), ActMatchSeveral);
}

// A lot's whole name typed finds that lot, not a record of its sale whose name it begins,
// wherever the search's probes fall among the names around them.
TEST_P(FindActTest, AWholeNameTypedFindsThatAccountNotALongerOneItBegins) {
    // Securities with 0 to 6 older lots before the one typed, so the probes fall differently.
    std::vector<Acct> list;
    // Maps each security to the account number of the lot that will be typed. Numbers run on
    // across securities: security 0 takes 1 to 4 with its lot at 1, security 1 takes 5 to 9 with
    // its lot at 6.
    std::map<int, int> lotOf;
    int no = 1;
    for (int s = 0; s <= 6; ++s) {
        const QString security = QString("S%1 CORP LOT ").arg(s);
        for (int i = 0; i < s; ++i)
            list.push_back({no++, security + QString::number(2010 + i)});
        lotOf[s] = no;
        // This name is also the beginning of the three sale names added next, so typing it in full
        // matches four accounts and the exact one has to be preferred.
        list.push_back({no++, security + "2025"});
        for (int i = 1; i <= 3; ++i)
            list.push_back({no++, security + QString("2025_SLD#%1").arg(i)});
    }
    Seed(list);
    for (int s = 0; s <= 6; ++s) {
        const QString typed = QString("s%1 corp lot 2025").arg(s);
        SCOPED_TRACE(typed.toStdString());
        qint32 result = 0;
        const qint32 position = FindActbyName(typed, result);
        // Stops the test on a failed search, since the position is used to look up an account on
        // the next line.
        ASSERT_GT(position, 0);
        EXPECT_EQ(ActNoAtPos(position), lotOf[s]) << CurName().toStdString();
        EXPECT_EQ(CurAct.Account_No, lotOf[s]);
        EXPECT_EQ(ActMatchState(), ActMatchSeveral) << "the list still opens, on the lot";
        // Clears the account the search has just made current. A current account whose full name
        // is typed ends a search at once, which would hide a wrong start position here.
        CurAct = AccountRec();
        EXPECT_EQ(StartPositionOfText(typed, 0), position) << "Select Account preselects the lot";
    }
}

TEST_P(FindActTest, CancellingTheListChoosesNothing) {
    Seed({{1, "CASH"}, {2, "CHECKING"}, {3, "CHEVRON"}});
    dialogtest::Folders folders;
    dialogtest::Driver<frmActList> driver;
    driver.Then([](frmActList* w) { QTest::mouseClick(w->cmdListBox[2], Qt::LeftButton); });
    QString text = "CH";
    qint32 mode = 0;
    // With the list cancelled the answer is 0, which is neither a found position nor a negative
    // insertion place, and the typed text is emptied as well.
    EXPECT_EQ(FindAct(text, mode), 0);
    EXPECT_EQ(text, "");
}

TEST_P(FindActTest, QualifierPartOfTheTextMustBeginTheNamesOwnPart) {
    Seed({{1, "Stocks IRA"}, {2, "Stocks/IRA Broker"}, {3, "STOCKS/JOINT"}, {4, "BONDS"}});
    qint32 result = 0;
    // Each side of the slash is compared as a beginning: STOCK begins Stocks and IRA begins IRA
    // Broker, so account 2 fits. Stocks IRA has no slash and STOCKS/JOINT has another qualifier,
    // which leaves a single match.
    EXPECT_GT(FindActbyName("STOCK/IRA", result), 0);
    EXPECT_EQ(CurAct.Account_No, 2);
    EXPECT_EQ(ActMatchState(), ActMatchUnique);
    result = 0;
    EXPECT_GT(FindActbyName("stock/j", result), 0);
    EXPECT_EQ(CurAct.Account_No, 3);
    result = 0;
    // The part before the slash fits two accounts, but no qualifier begins with X, so the whole
    // text counts as not found.
    EXPECT_LT(FindActbyName("STOCK/X", result), 0);
}

TEST_P(FindActTest, InsertionPlacesAroundFiveNames) {
    Seed({{1, "BANK"}, {2, "CASH"}, {3, "FUND"}, {4, "MONEY"}, {5, "STOCK"}});
    // A found name gives its position, a missing one minus the place it would take. DEBT falls
    // between CASH at 2 and FUND at 3, so it gives -3; BANKS follows BANK and gives -2; ZZZ goes
    // after the fifth name and gives -6. MO is enough to find MONEY at 4.
    struct Case {
        const char* text;
        qint32 result;
    } cases[] = {{"AAA", -1}, {"ZZZ", -6}, {"DEBT", -3}, {"BANKS", -2}, {"MONEY", 4}, {"MO", 4}, {"C", 2}};
    for (const auto& c : cases) {
        qint32 result = 0;
        EXPECT_EQ(FindActbyName(c.text, result), c.result) << c.text;
    }
    // Modes 1 and 3 leave the new name in CurAct with minus its place; mode 0 tells.
    QString text = "DEBT";
    qint32 mode = 1;
    EXPECT_EQ(FindAct(text, mode), -3);
    EXPECT_EQ(mode, -3);
    EXPECT_EQ(CurAct.Account_No, -3);
    // The record holds the name at a fixed width, filled up with blanks to 255 characters, so a
    // comparison with the bare name would fail.
    EXPECT_EQ(CurAct.Account_Name, QString("DEBT").leftJustified(255, ' '));
    testsupport::ScopedPrompter prompter;
    // The answer is queued first because the message box appears inside FindAct.
    prompter.Answer(1);
    // The blanks around the text and its lower case must both be gone by the time the message
    // quotes it as DEBT.
    text = "  debt ";
    mode = 0;
    EXPECT_EQ(FindAct(text, mode), -3);
    EXPECT_EQ(prompter.LastBox().prompt, "Account:\r\n     DEBT\r\nnot found.");
    // Unlike modes 1 and 3, mode 0 leaves no new name behind: the field is all blanks, although
    // the insertion place is still returned.
    EXPECT_EQ(CurAct.Account_Name, QString(255, ' '));
}

TEST_P(FindActTest, EmptyIndexAndTheCurrentAccountShortcut) {
    // Leaves only element 0. Positions count from 1, so this is an index without accounts, and the
    // first name would go in at place 1.
    mv::ActIdxList.assign(1, 0);
    qint32 result = 0;
    EXPECT_EQ(FindActbyName("CASH", result), -1);
    Seed({{1, "CASH"}, {2, "CASH BOX"}});
    // The full name of the current account ends the search on the first probe, although
    // CASH also begins CASH BOX.
    SetCurActNo(1);
    result = 0;
    EXPECT_EQ(FindActbyName("CASH", result), 1);
    // Without the shortcut, CASH would match two names and the state would be several, as it is
    // for the lots above.
    EXPECT_EQ(ActMatchState(), ActMatchUnique);
}

TEST_P(FindActTest, StepWrapsTwiceWithARejectingQualifierAndSaysSo) {
    Seed({{1, "BANK/A"}, {2, "CASH/A"}, {3, "FUND/A"}});
    // None of the seeded qualifiers begins with ZZ, so each account is rejected and the step needs
    // its own end to avoid going round for ever.
    AcctQualifier = "ZZ";
    testsupport::ScopedPrompter prompter;
    prompter.Answer(1);
    short direction = 1;
    qint32 position = 1;
    StepQualifiedAct(direction, 1, position);
    // Exactly one message is expected, however many accounts were tested on the way round.
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "No accounts for qualifier:\r\n     /ZZ");
    // Twice round from position 1: the last tested is position 1 again.
    EXPECT_EQ(position, 1);
    EXPECT_EQ(CurAct.Account_No, 1);
}

TEST_P(FindActTest, StepSkipsAccountsTheFilterRejects) {
    Seed(
        {{1, "BANK/A"}, {2, "CASH/B"}, {3, "FUND/A"}, {4, "GOLD/A", 100, 1, "", 0, 0, "", "", "2002-12-31"}});
    AcctQualifier = "A";
    short direction = 1;
    qint32 position = 1;
    // CASH/B at position 2 fails the qualifier, so the step passes over it and stops at FUND/A.
    // The position is updated in place and the next step goes on from there.
    StepQualifiedAct(direction, 1, position);
    EXPECT_EQ(CurAct.Account_No, 3);
    // GOLD/A ended in 2002: not active in 2004; the step wraps to BANK/A.
    StepQualifiedAct(direction, 1, position);
    EXPECT_EQ(CurAct.Account_No, 1);
    direction = -1;
    // Going back from position 1 wraps to GOLD/A at 4, which is rejected for its end date in this
    // direction too, so the step comes to rest on FUND/A.
    StepQualifiedAct(direction, -1, position);
    EXPECT_EQ(CurAct.Account_No, 3);
}

TEST_P(FindActTest, StepComboFromTypedTextAndFromAnEmptyBox) {
    Seed({{1, "BANK"}, {2, "CASH"}, {3, "FUND"}});
    QComboBox combo;
    combo.setEditable(true);
    // The text is only the beginning of a name. The first step completes it to CASH instead of
    // moving past it; only the second step moves on to FUND.
    combo.setEditText("ca");
    StepActCombo(1, &combo);
    EXPECT_EQ(combo.currentText(), "CASH") << "the typed account itself is shown first";
    StepActCombo(1, &combo);
    EXPECT_EQ(combo.currentText(), "FUND");
    // FUND is still the current account from the step before, so stepping back from the emptied
    // box shows FUND and not CASH.
    combo.setEditText("");
    StepActCombo(-1, &combo);
    EXPECT_EQ(combo.currentText(), "FUND") << "an empty box tests the current account first";
}

TEST_P(FindActTest, AddModeCountsOnlyAnExactFullName) {
    Seed({{1, "BANK"}, {2, "STOCKS/IRA"}, {3, "ZINC"}});
    dialogtest::Folders folders;
    dialogtest::Driver<frmActBox> driver;
    driver.Then([](frmActBox* w) {
        EXPECT_TRUE(w->cmdActBox[7]->isVisible()) << "Initial Caps in Add New Account";
        EXPECT_FALSE(w->cmdActBox[7]->isEnabled()) << "entries are upper-cased anyway";
        w->cboActBox->setEditText("stock");
        QTest::mouseClick(w->cmdActBox[4], Qt::LeftButton);
    });
    // The last argument is 1 for adding an account, and 0 where the box only selects one. A return
    // of 1 means that the entry was accepted.
    EXPECT_EQ(ShowActBox("", 0, "Add New Account", 0, 0, 0, 1), 1);
    // In plain selection STOCK would find STOCKS/IRA by its beginning. Here it counts as new, and
    // the negative number carries its place, after BANK at 1.
    EXPECT_EQ(CurAct.Account_No, -2) << "STOCK is new and belongs before STOCKS/IRA";
    EXPECT_EQ(CurName(), "STOCK");
    // The exact name is that account.
    driver.Then([](frmActBox* w) {
        w->cboActBox->setEditText("stocks/ira");
        QTest::mouseClick(w->cmdActBox[4], Qt::LeftButton);
    });
    EXPECT_EQ(ShowActBox("", 0, "Add New Account", 0, 0, 0, 1), 1);
    EXPECT_EQ(CurAct.Account_No, 2);
}

TEST_P(FindActTest, EntryBoxRefusesLongNamesAndStaysOpenOnAMissingName) {
    Seed({{1, "BANK"}});
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    dialogtest::Driver<frmActBox> driver;
    driver.Then([&](frmActBox* w) {
        w->cboActBox->setEditText(QString(300, 'A'));
        prompter.Answer(1);
        QTest::mouseClick(w->cmdActBox[4], Qt::LeftButton);
        // A refused name must not close the box, so the same opening can go on to the next entry.
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(prompter.LastBox().prompt.endsWith("\r\nName cannot be longer than 255."));
        w->cboActBox->setEditText("NOPE");
        prompter.Answer(1);
        QTest::mouseClick(w->cmdActBox[4], Qt::LeftButton);
        EXPECT_TRUE(w->isVisible()) << "mode 0: not found, the box stays";
        EXPECT_EQ(prompter.LastBox().prompt, "Account:\r\n     NOPE\r\nnot found.");
        // Neither refused entry closes the box, so it has to be cancelled here; otherwise
        // ShowActBox would not return.
        QTest::mouseClick(w->cmdActBox[5], Qt::LeftButton);
    });
    EXPECT_EQ(ShowActBox("", 0, "Account", 0, 0, 0, 0), 0);
}

TEST_P(FindActTest, AccountNumbersAboveAnyFixedLimit) {
    // 40000 is above 32767, the largest signed 16-bit number, and 70001 below is above 65535, the
    // largest unsigned one, so neither survives in a 16-bit variable.
    Seed({{40000, "BIG NUMBER"}, {2, "SMALL"}});
    QString text = "BIG";
    qint32 mode = 0;
    EXPECT_GT(FindAct(text, mode), 0);
    EXPECT_EQ(CurAct.Account_No, 40000);
    EXPECT_EQ(ActNamefromList(40000), "BIG NUMBER");
    AddAccount({70001, "LATER"});
    EXPECT_EQ(ActNamefromList(70001), "LATER") << "the table grows to a new number";
    EXPECT_GE(ActListLast(), 70001);
}

TEST_P(FindActTest, ANameWithASlashBelongsWhereItsFullNameSorts) {
    // By the part before the slash alone, IBM would come ahead of IBM CORP. The full names differ
    // at the fourth character, a slash against a blank, and that decides the place.
    Seed({{1, "IBM CORP/ROTH"}});
    // "IBM/IRA" sorts after "IBM CORP/ROTH" ("/" after the blank): place 2, not 1.
    QString text = "IBM/IRA";
    qint32 mode = 1;
    EXPECT_EQ(FindAct(text, mode), -2);
    EXPECT_EQ(mode, -2);
}

// Names added one by one through the add path (the search's place, then the account and its
// index row there) keep the stored index in name order, and each is then found exactly.
TEST_P(FindActTest, TwoHundredRandomNamesAddedKeepTheIndexInNameOrder) {
    Seed({{1, "CASH"}});
    // The fixed seed gives the same names in the same order on each run, so a failure can be
    // repeated.
    QRandomGenerator random(41);
    const QStringList stems = {"IBM", "IBM CORP", "ibm", "Stock", "STOCKS", "S", "A B", "Zeta", "ab"};
    const QStringList tails = {"", "/IRA", "/roth", "/IRA 2", "/", " FUND", "/A/B", "2", " /X"};
    QStringList added = {"CASH"};
    int calls = 0;
    // The goal is CASH and 200 more names. The limit on calls ends the loop if too many of the
    // random names are duplicates.
    while (added.size() < 201 && calls < 2000) {
        ++calls;
        QString name = stems[int(random.bounded(stems.size()))] + tails[int(random.bounded(tails.size()))];
        // The stems and tails alone make at most 81 names, too few for the goal; the number added
        // in about one case of three supplies the rest.
        if (random.bounded(3) == 0) name += QString::number(random.bounded(100));
        // Names are compared in capitals because they are stored that way: ibm and IBM would be
        // the same account.
        if (added.contains(name.toUpper())) continue;
        QString text = name;
        qint32 mode = 3; // a new name starts an account; several matches take the probe
        const qint32 place = FindAct(text, mode);
        if (place > 0 && CurName() == name.toUpper()) continue;
        // A positive place belongs to another account that the text also matched, so the exact
        // search is asked instead. A negative one is already the insertion place and is passed on
        // unchanged.
        int cls = 1, position = place > 0 ? -FindActExact(text, mode) : place;
        if (position == 0) continue;
        ASSERT_TRUE(AddAccountAtPosition(name.toUpper(), cls, position, 100, 1)) << name.toStdString();
        added << name.toUpper();
    }
    // Catches a loop that ran into its limit or skipped too much, which would leave the order
    // check with fewer names than intended.
    ASSERT_EQ(added.size(), 201);
    // Reads the order from the database tables, not from the index in memory, so the rows written
    // by each addition are what is tested.
    QSqlQuery q = Conn().Run(
        "SELECT a.Account_Name FROM AccountIdx i JOIN Accounts a ON a.Entity_No=i.Entity_No AND "
        "a.Account_No=i.Account_No WHERE i.Entity_No=1 AND i.Index_No>0 ORDER BY i.Index_No");
    QStringList stored;
    while (q.next())
        stored << q.value(0).toString().trimmed().toUpper();
    QStringList sorted = added;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(stored, sorted);
    // Loads the index again so that the exact searches below do not rest on what the additions
    // left in memory.
    mv::LoadActIdx();
    for (const QString& name : added) {
        QString text = name;
        qint32 mode = -1;
        EXPECT_GT(FindActExact(text, mode), 0) << name.toStdString();
        EXPECT_EQ(CurName(), name) << name.toStdString();
    }
}

MARAVEL_DB_ENGINES(FindActTest);
