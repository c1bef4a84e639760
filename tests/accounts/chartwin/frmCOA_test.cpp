// The Chart of Accounts window driven on a small chart, on both database engines: adding,
// renaming, moving (drag and drop), deleting accounts and editing the starting balance, each
// landing whole in Accounts, COAIdx, AccountIdx and Balances, with the chart indexes in order
// and without gaps; and the refusals that must write nothing.
#include "accounts/chartwin/chart_edits.h"
#include "accounts/chartwin/chart_keys.h"
#include "accounts/chartwin/frmCOA.h"
#include "accounts/chart/report_sections.h"
#include "accounts/select/act_list.h"
#include "accounts/select/frmActBox.h"
#include "accounts/select/frmActList.h"
#include "qualifiers/acct_qualifier.h"
#include "chart_window_fixture.h"
#include "coa_window_fixture.h"
#include "platform/desktop/clipboard.h"
#include "platform/grid/grid_views.h"
#include "ui/toolkit/dialog_driver.h"
#include "engine/posting/row_additions.h"
#include "ui/toolkit/find_grid.h"
#include "ui/toolkit/FrmCustomizeToolbar.h"
#include "ui/toolkit/toolbar_model.h"
#include "ui/toolkit/spread_helpers.h"
#include "platform/db/db_error.h"
#include "data/accounts/group_cache.h"
#include "platform/ini/profile.h"
#include "shell/ini_settings.h"
#include "support/scripted.h"
#include "support/step_copy.h"
#include "support/hands.h"
#include "shell/globals.h"

#include <QSqlRecord>
#include <functional>

#include "users/user_profiles.h"

#include <QAction>
#include <QFile>
#include <QComboBox>
#include <QMenu>
#include <QTableView>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QStatusBar>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace charttest;
using mv::ChartTree;

using coatest::COAWindowTest;

// ---- the edit row follows what the grid shows

namespace {
struct RowsChange {
    const char* name;
    std::function<void(COAWindowTest&)> act;
};
} // namespace

class COAEditRowTest : public COAWindowTest {
protected:
    // Enters CASH's row in Cash and Bank, lets `replace` put another account in row 1, then Esc
    // in that row's Desc and a new starting balance typed there: both land on the account shown.
    void Run(const std::function<void()>& replace) {
        SeedSorted();
        Exec("UPDATE Balances SET Balance0=100 WHERE Entity_No=1 AND Account_No=2"); // Savings below CASH
        auto& w = OpenEdit();
        hands::Show(&w);
        Click("C_ 12");
        ElapseGridTimer();
        ShowColumn("Desc");
        ASSERT_EQ(GridRowOf("CASH"), 1);
        ClickGrid(3, 1); // CASH's row is the edit row
        replace();
        const QString shown = w.grdAcct.CellText(1, 1).trimmed();
        ASSERT_NE(shown, "CASH") << "row 1 must show another account now";
        const qint32 account = shown == "Visa" ? 5 : 2;
        const int sign = account == 5 ? -1 : 1;
        const double before = Number(QString("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=%1 AND Yr=2026").arg(account));
        ClickGrid(25, 1);
        QTest::keyClick(View(), Qt::Key_Escape);
        hands::Settle();
        EXPECT_EQ(Text(QString("SELECT Account_Desc FROM Accounts WHERE Entity_No=1 AND Account_No=%1").arg(account)),
                  QString("desc %1").arg(account));
        EXPECT_EQ(Text("SELECT Account_Desc FROM Accounts WHERE Entity_No=1 AND Account_No=1"), "desc 1");
        TypeGrid(3, 1, QString::number(sign * before + 100, 'f', 2));
        EXPECT_DOUBLE_EQ(Number(QString("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=%1 AND Yr=2026").arg(account)),
                         before + sign * 100);
        EXPECT_DOUBLE_EQ(Number("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=1 AND Yr=2026"), 250.5);
        EXPECT_DOUBLE_EQ(Number("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=0 AND Yr=2026"),
                         -sign * 100);
    }
};

TEST_P(COAEditRowTest, ANodeClickRefill) {
    Run([this] {
        Click("C_ 15"); // Credit Cards: Visa
        ElapseGridTimer();
    });
}

TEST_P(COAEditRowTest, AHeaderSort) {
    Run([this] { hands::DoubleClickHeader(View(), 2); }); // Starting Balance, Savings first
}

TEST_P(COAEditRowTest, SortByStartingBalance) {
    Run([this] { ASSERT_TRUE(hands::ClickMenu(edit.get(), "Properties|Sort By|Starting Balance")); });
}

MARAVEL_DB_ENGINES(COAEditRowTest);

TEST_P(COAWindowTest, AddingInACategoryWritesAllThreeRowsInPlaceAndShiftsLaterTags) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("C_ 12");
    ASSERT_TRUE(w.mnuAdd->isEnabled());
    const long cashTag = ChartTree::Tag(EditNode("A_CASH"));
    AddThroughBox("brokerage");
    QTreeWidgetItem* added = EditNode("A_BROKERAGE");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(w.tvwCOA->currentItem(), added);
    EXPECT_EQ(ChartTree::Tag(added), 4);
    EXPECT_EQ(ChartTree::Tag(EditNode("A_CASH")), cashTag + 1);
    EXPECT_EQ(added->parent(), EditNode("C_ 12"));
    const qlonglong no = Value("SELECT Account_No FROM Accounts WHERE Entity_No=1 AND Account_Name='BROKERAGE'");
    EXPECT_EQ(no, 9) << "the lowest free number";
    EXPECT_EQ(Value("SELECT Account_Code FROM Accounts WHERE Entity_No=1 AND Account_No=9"), 1100);
    EXPECT_EQ(Value("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=4"), 9);
    EXPECT_EQ(Value("SELECT Group_Type FROM COAIdx WHERE Entity_No=1 AND Index_No=4"), 4);
    EXPECT_EQ(Value("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=5"), 1) << "CASH one row down";
    EXPECT_EQ(Value("SELECT Account_Code FROM COAIdx WHERE Entity_No=1 AND Index_No=0"), 26);
    EXPECT_EQ(Value("SELECT Index_No FROM AccountIdx WHERE Entity_No=1 AND Account_No=9 AND Index_No>0"), 1)
        << "BROKERAGE sorts first";
    ExpectIndexWhole("COAIdx", "Account_Code");
    ExpectIndexWhole("AccountIdx", "Account_No");
    ExpectAccountIndexSorted();
    EXPECT_TRUE(mv::ChartIsCurrent(w.Chart()));
}

TEST_P(COAWindowTest, DuplicateNamesAreRefusedAndWriteNothing) {
    SeedSorted();
    auto& w = OpenEdit();
    // A name of an account of another class.
    Click("A_CASH");
    boxes.Answer(vb::vbOK);
    AddThroughBox("visa");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].prompt, "Account:\r\n     VISA\r\nalready exists in another class.\r\n\r\n"
                                       "Cannot move accounts across classes.");
    // A rename to the name of another account shown in the tree.
    Click("A_Visa");
    boxes.Answer(vb::vbOK);
    QTest::keyClick(w.tvwCOA, Qt::Key_F2);
    auto* editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->setText("cash");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].prompt, "Name:\r\n     CASH\r\nalready exists.\r\n\r\nEnter a different name.");
    EXPECT_EQ(EditNode("A_Visa")->text(0), "Visa");
    // The name of an account the tree does not show (another case here): the index refuses it.
    Click("A_Visa");
    boxes.Answer(vb::vbOK);
    QTest::keyClick(w.tvwCOA, Qt::Key_F2);
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->setText("groceries");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(boxes.Boxes()[2].prompt, "Account:\r\n     GROCERIES\r\nalready exists.");
    EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=5"), "Visa");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Accounts WHERE Entity_No=1"), 8);
    EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=1"), "CASH");
    EXPECT_EQ(Value("SELECT Account_Code FROM COAIdx WHERE Entity_No=1 AND Index_No=0"), 25);
}

TEST_P(COAWindowTest, RenameMovesTheAccountIndexBeforeWritingTheName) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("A_Visa");
    QTest::keyClick(w.tvwCOA, Qt::Key_F2);
    auto* editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->setText("Amex");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=5"), "AMEX");
    EXPECT_EQ(Value("SELECT Index_No FROM AccountIdx WHERE Entity_No=1 AND Account_No=5"), 1);
    ASSERT_NE(EditNode("A_AMEX"), nullptr);
    EXPECT_EQ(EditNode("A_Visa"), nullptr);
    ExpectIndexWhole("AccountIdx", "Account_No");
    ExpectAccountIndexSorted();
}

// A rename reloads the tree after the editor has closed: the view never hears of an editor
// it no longer has (Qt warned "closeEditor called with an editor that does not belong to this
// view" on every rename of an account).
TEST_P(COAWindowTest, RenamingAnAccountLeavesTheViewNoStrayEditor) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        warnings << m;
    });
    SeedSorted();
    auto& w = OpenEdit();
    const struct {
        const char* node;
        const char* typed;
        const char* renamed; // the node key afterwards
    } cases[] = {{"A_Visa", "Amex", "A_AMEX"}, {"A_AMEX", "Visa Card", "A_VISA CARD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        Click(c.node);
        QTest::keyClick(w.tvwCOA, Qt::Key_F2);
        auto* editor = Editor();
        ASSERT_NE(editor, nullptr);
        editor->setText(c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_NE(EditNode(c.renamed), nullptr);
        EXPECT_EQ(Editor(), nullptr);
    }
    qInstallMessageHandler(previous);
    for (const QString& m : warnings) EXPECT_FALSE(m.contains("closeEditor")) << m.toStdString();
}

TEST_P(COAWindowTest, ARenameTakesItsPlaceInTheIndexAsStoredNow) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("A_Visa");
    // Another user swaps two AccountIdx entries after the window loaded: the rename finds the
    // account and its new place in the index as stored, not at the places the window read.
    const qlonglong at = Value("SELECT Index_No FROM AccountIdx WHERE Entity_No=1 AND Account_No=5");
    auto other = SecondConnection();
    other->Run(QString("UPDATE AccountIdx SET Index_No=-1 WHERE Entity_No=1 AND Index_No=%1").arg(at));
    other->Run(QString("UPDATE AccountIdx SET Index_No=%1 WHERE Entity_No=1 AND Index_No=1").arg(at));
    other->Run("UPDATE AccountIdx SET Index_No=1 WHERE Entity_No=1 AND Index_No=-1");
    QTest::keyClick(w.tvwCOA, Qt::Key_F2);
    auto* editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->setText("Amex");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=5"), "AMEX");
    // AMEX sorts before every other name: it stays first, where the other user put Visa.
    EXPECT_EQ(Value("SELECT Index_No FROM AccountIdx WHERE Entity_No=1 AND Account_No=5"), 1);
    EXPECT_EQ(Value(QString("SELECT Account_No FROM AccountIdx WHERE Entity_No=1 AND Index_No=%1").arg(at)), 1);
    ExpectIndexWhole("AccountIdx", "Account_No");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_P(COAWindowTest, DraggingIntoAnEmptyCategoryAdoptsItsCode) {
    SeedSorted();
    auto& w = OpenEdit();
    w.mnuCustomMaster[2]->setEnabled(true);
    w.mnuCustomMaster[2]->trigger();
    ASSERT_NE(EditNode("C_ 14"), nullptr);
    Drag("A_IBM Stock", "C_ 14");
    EXPECT_EQ(EditNode("A_IBM Stock")->parent(), EditNode("C_ 14"));
    EXPECT_EQ(ChartTree::Tag(EditNode("A_IBM Stock")), 9);
    EXPECT_EQ(Value("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=9"), 3);
    EXPECT_EQ(Value("SELECT Account_Code FROM COAIdx WHERE Entity_No=1 AND Index_No=9"), 1600);
    EXPECT_EQ(Value("SELECT Account_Code FROM Accounts WHERE Entity_No=1 AND Account_No=3"), 1600);
    EXPECT_EQ(Value("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=7"), 4) << "XYZ moved up";
    ExpectIndexWhole("COAIdx", "Account_Code");
}

TEST_P(COAWindowTest, EquityMayGoToLiabilitiesButIncomeNotToExpenses) {
    SeedSorted();
    auto& w = OpenEdit();
    Drag("A_Opening Balance", "C_ 15");
    EXPECT_EQ(EditNode("A_Opening Balance")->parent(), EditNode("C_ 15"));
    EXPECT_EQ(Value("SELECT Account_Code FROM Accounts WHERE Entity_No=1 AND Account_No=6"), 10100);
    EXPECT_EQ(Value("SELECT Index_No FROM COAIdx WHERE Entity_No=1 AND Group_No=6 AND Group_Type=4"), 13);
    ExpectIndexWhole("COAIdx", "Account_Code");
    boxes.Answer(vb::vbOK);
    Drag("A_Salary", "A_Groceries");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].prompt, "Cannot move accounts across classes.");
    EXPECT_EQ(boxes.Boxes()[0].icon(), vb::MsgIcon::Warning) << "a refusal the user should notice";
    EXPECT_EQ(Value("SELECT Account_Code FROM Accounts WHERE Entity_No=1 AND Account_No=7"), 20100);
    EXPECT_EQ(EditNode("A_Salary")->parent(), EditNode("C_ 17"));
    (void)w;
}

// Both chart windows: every command their toolbar offers has a picture of the installed icon
// theme (the theme names it), never the drawn letter square, and so has every button shown.
TEST_P(COAWindowTest, EveryToolbarButtonHasAPictureOfTheIconTheme) {
    SeedSorted();
    mv::ChartWindowBase* windows[] = {&OpenEdit(), &Open()};
    for (mv::ChartWindowBase* w : windows) {
        SCOPED_TRACE(w->objectName().toStdString());
        ASSERT_EQ(w->imlToolbarSmall.Count(), w->AllButtonKeys.size());
        for (int i = 1; i <= w->imlToolbarSmall.Count(); ++i)
            for (const mv::ImageList* images : {&w->imlToolbarSmall, &w->imlToolbarLarge})
                EXPECT_FALSE(images->Item(i)->picture.name().isEmpty()) << w->AllButtonKeys[i - 1].toStdString();
        for (QAction* button : w->tbrToolbar->actions())
            if (!button->isSeparator()) EXPECT_FALSE(button->icon().name().isEmpty()) << button->text().toStdString();
    }
}

TEST_P(COAWindowTest, MoveUpAndDownStepThroughTheCategory) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("A_Savings/JOINT");
    w.mnuUp->trigger();
    EXPECT_EQ(Value("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=4"), 2);
    EXPECT_EQ(Value("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=5"), 1);
    EXPECT_EQ(w.tvwCOA->currentItem(), EditNode("A_Savings/JOINT"));
    w.mnuDown->trigger();
    EXPECT_EQ(Value("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=5"), 2);
    ExpectIndexWhole("COAIdx", "Account_Code");
}

TEST_P(COAWindowTest, DeleteMarksTheNameAndCarriesTheBudgetToTheTotal) {
    SeedSorted();
    Exec("UPDATE Balances SET Budget1=100, Budget6=100, Budget12=100, Payment=0 WHERE Entity_No=1 AND Account_No=8");
    auto& w = OpenEdit();
    Click("A_Groceries");
    boxes.Answer(vb::vbYes);
    w.mnuDelete->trigger();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].prompt, "Delete account:\r\n     Groceries?");
    EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=8"), "~Del~Groceries(8)");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM COAIdx WHERE Entity_No=1 AND Group_No=8 AND Group_Type=4"), 0);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM AccountIdx WHERE Entity_No=1 AND Account_No=8 AND Index_No>0"), 0);
    EXPECT_DOUBLE_EQ(Number("SELECT Budget1 FROM Balances WHERE Entity_No=1 AND Account_No=-1 AND Yr=2026"), 100);
    EXPECT_DOUBLE_EQ(Number("SELECT Budget12 FROM Balances WHERE Entity_No=1 AND Account_No=-1 AND Yr=2026"), 100);
    EXPECT_EQ(EditNode("A_Groceries"), nullptr);
    ExpectIndexWhole("COAIdx", "Account_Code");
    ExpectIndexWhole("AccountIdx", "Account_No");
    EXPECT_EQ(mv::DeletedActName("Office Supplies", 57), "~Del~Office Supplies(57)");
    EXPECT_EQ(mv::DeletedActName(QString(255, 'N'), 57).right(4), "(57)");
    EXPECT_EQ(mv::DeletedActName(QString(255, 'N'), 57).size(), 255);
}

TEST_P(COAWindowTest, DeleteOfAnAccountWithABalanceIsRefused) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("A_CASH");
    boxes.Answer(vb::vbOK);
    w.mnuDelete->trigger();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The way to reassign the transactions is the suite's Accounts menu, not one of this window.
    EXPECT_EQ(boxes.Boxes()[0].prompt,
              "Balances are not zero.\r\n\r\n\r\nIn the Quenmark accounting suite, select Change or Delete Account "
              "Name from its Accounts menu\r\nto reassign transactions to another account and delete this "
              "account:\r\n     CASH");
    EXPECT_EQ(hands::MenuAction(&w, "Accounts"), nullptr);
    EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=1"), "CASH");
}

// An account whose only balance is a starting balance has no transaction to reassign: the box
// says to clear the starting balance, which this window edits.
TEST_P(COAWindowTest, DeleteOfAnAccountWithOnlyAStartingBalanceSaysToClearIt) {
    SeedSorted();
    // Without a transaction every month's balance is the starting balance.
    QString set = "Balance0=75";
    for (int m = 1; m <= 12; ++m)
        set += QString(",Balance%1=75").arg(m);
    Exec("UPDATE Balances SET " + set + " WHERE Entity_No=1 AND Account_No=8 AND Yr=2026");
    auto& w = OpenEdit();
    Click("A_Groceries");
    boxes.Answer(vb::vbOK);
    w.mnuDelete->trigger();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].prompt,
              "The account's only balance is its starting balance.\r\n\r\nSet its starting balance to zero, then "
              "delete the account:\r\n     Groceries");
    EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=8"), "Groceries");
}

TEST_P(COAWindowTest, StartingBalanceChangeOffsetsNetWorthInOneTransaction) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("A_CASH");
    QApplication::processEvents();
    w.grdShowData();
    const int row = GridRowOf("CASH");
    ASSERT_GT(row, 0);
    TypeInCell(3, row, "350.50");
    for (int m : {0, 1, 3, 12}) {
        const double before = m == 0 ? 250.5 : (m == 3 ? 501 : 0);
        EXPECT_DOUBLE_EQ(Number(QString("SELECT Balance%1 FROM Balances WHERE Entity_No=1 AND Account_No=1 AND Yr=2026").arg(m)),
                         before + 100)
            << "month " << m;
        EXPECT_DOUBLE_EQ(Number(QString("SELECT Balance%1 FROM Balances WHERE Entity_No=1 AND Account_No=0 AND Yr=2026").arg(m)),
                         -100)
            << "month " << m;
    }
}

TEST_P(COAWindowTest, AStartingBalanceThatWouldPassTheLimitIsRefused) {
    SeedSorted();
    // The net-worth account already near the largest allowed balance in month 12.
    Exec("INSERT INTO Balances (Entity_No,Account_No,Yr,Balance0,Balance12) VALUES (1,0,2026,0,-9000000000000)");
    auto& w = OpenEdit();
    Click("A_CASH");
    w.grdShowData();
    boxes.Answer(vb::vbOK);
    TypeInCell(3, GridRowOf("CASH"), "350.50");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].prompt.startsWith("Amount will exceed system limits of "))
        << boxes.Boxes()[0].prompt.toStdString();
    EXPECT_DOUBLE_EQ(Number("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=1 AND Yr=2026"), 250.5);
    EXPECT_DOUBLE_EQ(Number("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=0 AND Yr=2026"), 0);
    EXPECT_EQ(w.grdAcct.CellText(3, GridRowOf("CASH")).trimmed(), "250.50");
}

TEST_P(COAWindowTest, AccountPropertiesGoToTheirTablesWithTheAccountsSign) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("A_Visa");
    w.grdShowData();
    const int row = GridRowOf("Visa");
    ASSERT_GT(row, 0);
    TypeInCell(20, row, "150.00"); // Cost of a liability in month 3
    EXPECT_DOUBLE_EQ(Number("SELECT Cost3 FROM Balances WHERE Entity_No=1 AND Account_No=5 AND Yr=2026"), -150);
    EXPECT_DOUBLE_EQ(Number("SELECT Cost12 FROM Balances WHERE Entity_No=1 AND Account_No=5 AND Yr=2026"), -150);
    TypeInCell(25, row, "Card ending 1234");
    EXPECT_EQ(Text("SELECT Account_Desc FROM Accounts WHERE Entity_No=1 AND Account_No=5"), "Card ending 1234");
    TypeInCell(17, row, "1042");
    EXPECT_EQ(Value("SELECT Last_Check_No FROM Accounts WHERE Entity_No=1 AND Account_No=5"), 1042);
    EXPECT_EQ(w.Data.Account(5).costBasis, 15000);
    // Esc brings back what the cell held when the row was entered, and writes it again.
    hands::Show(&w);
    hands::ClickCell(w.grdAcctView, row - 1, 25 - 1);
    QTest::keyClick(w.grdAcctView, Qt::Key_Escape);
    EXPECT_EQ(Text("SELECT Account_Desc FROM Accounts WHERE Entity_No=1 AND Account_No=5"), "desc 5");
    // Delete in Desc clears it.
    QTest::keyClick(w.grdAcctView, Qt::Key_Delete);
    EXPECT_EQ(Text("SELECT Account_Desc FROM Accounts WHERE Entity_No=1 AND Account_No=5"), "");
}

TEST_P(COAWindowTest, ASectionGivenToAGroupCanGoToEverythingBelowIt) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("F_ 1");
    w.mnuViewAccounts[3]->setEnabled(true);
    w.mnuViewAccounts[3]->trigger();
    const int row = GridRowOf("Current Assets");
    ASSERT_GT(row, 0);
    const QString section = mv::SectionName(2);
    boxes.Answer(vb::vbYes);
    TypeInCell(8, row, section);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].prompt,
              "Change Section for all under:\r\n     Current Assets\r\nto " + section + "?");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM COAIdx WHERE Entity_No=1 AND Index_No BETWEEN 2 AND 9 AND Pass=2"), 8);
    EXPECT_EQ(Value("SELECT Pass FROM COAIdx WHERE Entity_No=1 AND Index_No=10"), 1) << "Liabilities stay";
    EXPECT_EQ(w.Chart().Pass[9], 2);
}

TEST_P(COAWindowTest, SortingACategoryWritesTheNewOrderAtOnce) {
    SeedSorted();
    // Put the two Cash and Bank accounts out of name order first.
    Exec("UPDATE COAIdx SET Index_No=100 WHERE Entity_No=1 AND Index_No=4");
    Exec("UPDATE COAIdx SET Index_No=4 WHERE Entity_No=1 AND Index_No=5");
    Exec("UPDATE COAIdx SET Index_No=5 WHERE Entity_No=1 AND Index_No=100");
    auto& w = OpenEdit();
    Click("C_ 12");
    ASSERT_TRUE(w.mnuSort->isEnabled());
    boxes.Answer(vb::vbYes);
    w.mnuSort->trigger();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, "Sort Accounts");
    EXPECT_EQ(Value("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=4"), 1);
    EXPECT_EQ(Value("SELECT Group_No FROM COAIdx WHERE Entity_No=1 AND Index_No=5"), 2);
    EXPECT_EQ(EditNode("C_ 12")->child(0), EditNode("A_CASH"));
    ExpectIndexWhole("COAIdx", "Account_Code");
}

// A prompter that runs a step of the test when a box appears, then answers from the script.
class HookedPrompter : public testsupport::ScopedPrompter {
public:
    std::function<void(const vb::MessageBoxRequest&)> onBox;
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        if (onBox) onBox(box);
        return ScopedPrompter::ShowMessage(box);
    }
};

TEST_P(COAWindowTest, TheReviewGridsAddRequestProposesItsNameAndGetsTheNumberBack) {
    SeedSorted();
    mv::NewActName() = "broker fees";
    mv::NewActState() = 1;
    auto& w = OpenEdit();
    Click("C_ 12");
    // Cancelling the box leaves the request pending.
    QString proposed;
    acts.Then([&](mv::frmActBox* box) {
        proposed = box->cboActBox->currentText();
        QTest::mouseClick(box->cmdActBox[5], Qt::LeftButton);
    });
    w.mnuAdd->trigger();
    EXPECT_EQ(proposed, "BROKER FEES");
    EXPECT_EQ(mv::NewActState(), 1);
    EXPECT_EQ(mv::NewActNo(), 0);
    // OK: the account lands and its number goes back with state 2.
    Click("C_ 12");
    acts.Then([&](mv::frmActBox* box) {
        proposed = box->cboActBox->currentText();
        QTest::mouseClick(box->cmdActBox[4], Qt::LeftButton);
    });
    w.mnuAdd->trigger();
    EXPECT_EQ(proposed, "BROKER FEES");
    const qlonglong no = Value("SELECT Account_No FROM Accounts WHERE Entity_No=1 AND Account_Name='BROKER FEES'");
    ASSERT_GT(no, 0);
    EXPECT_EQ(mv::NewActState(), 2);
    EXPECT_EQ(mv::NewActNo(), no);
    EXPECT_EQ(mv::NewActName().trimmed(), "BROKER FEES");
    EXPECT_EQ(mv::NewActName().size(), 255);
    ASSERT_NE(EditNode("A_BROKER FEES"), nullptr);
    // Only the first add answers: the next one proposes the category's own default.
    Click("C_ 12");
    acts.Then([&](mv::frmActBox* box) {
        proposed = box->cboActBox->currentText();
        QTest::mouseClick(box->cmdActBox[5], Qt::LeftButton);
    });
    w.mnuAdd->trigger();
    EXPECT_EQ(proposed.trimmed(), "CASH AND BANK");
    EXPECT_EQ(mv::NewActNo(), no);
    mv::ResetRowAdditions();
}

TEST_P(COAWindowTest, AChangeWaitsForAnotherUsersUnfinishedChangeAndThenRefreshes) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("A_CASH");
    // The other user's program is in the middle of adding an account: its rows are written
    // and it still holds them.
    auto other = SecondConnection();
    // The change meets the lock at once, as it does on SQLite: no try waits a real second.
    testsupport::ProgramWaitsForNoLock();
    other->BeginTrans();
    other->Run("INSERT INTO Accounts (Entity_No,Account_No,Account_Name,Account_Code) VALUES (1,41,'AAA',1100)");
    other->Run("UPDATE AccountIdx SET Index_No=Index_No+100 WHERE Entity_No=1 AND Index_No>0");
    other->Run("UPDATE AccountIdx SET Index_No=Index_No-99 WHERE Entity_No=1 AND Index_No>100");
    other->Run("INSERT INTO AccountIdx (Entity_No,Account_No,Index_No) VALUES (1,41,1)");
    other->Run("UPDATE AccountIdx SET Account_No=9 WHERE Entity_No=1 AND Index_No=0");
    other->Run("UPDATE COAIdx SET Index_No=Index_No+100 WHERE Entity_No=1 AND Index_No>=4");
    other->Run("UPDATE COAIdx SET Index_No=Index_No-99 WHERE Entity_No=1 AND Index_No>=104");
    other->Run("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
               "VALUES (1,4,1100,0,4,1,41)");
    other->Run("UPDATE COAIdx SET Account_Code=26 WHERE Entity_No=1 AND Index_No=0");
    // This window's add cannot take the index while the other holds it: the error box names
    // the change and its phase; the other user finishes meanwhile and Retry runs the whole
    // change again, which now finds the chart changed and refreshes without writing.
    HookedPrompter prompter;
    prompter.onBox = [&](const vb::MessageBoxRequest& box) {
        if (box.prompt.startsWith("Error:") && other->InTransaction()) other->CommitTrans();
    };
    prompter.Answer(vb::vbRetry).Answer(vb::vbOK);
    AddThroughBox("Petty Cash");
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].buttonsCode(), vb::vbAbortRetryIgnore);
    EXPECT_TRUE(prompter.Boxes()[0].prompt.contains("\r\nwhile Adding account in phase: "))
        << prompter.Boxes()[0].prompt.toStdString();
    EXPECT_TRUE(prompter.Boxes()[0].prompt.contains("\r\nForms loaded: "));
    EXPECT_TRUE(prompter.Boxes()[1].prompt.contains("is no longer at this location"));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Accounts WHERE Entity_No=1 AND Account_Name='PETTY CASH'"), 0);
    EXPECT_TRUE(mv::ChartIsCurrent(w.Chart())) << "the window reloaded the other user's chart";
    ASSERT_NE(EditNode("A_AAA"), nullptr);
    // Now the add lands whole beside the other user's account.
    Click("A_CASH");
    AddThroughBox("Petty Cash");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Accounts WHERE Entity_No=1 AND Account_Name='PETTY CASH'"), 1);
    EXPECT_EQ(Value("SELECT Index_No FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No=41"), 4);
    EXPECT_EQ(Value("SELECT Index_No FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No="
                    "(SELECT Account_No FROM Accounts WHERE Entity_No=1 AND Account_Name='PETTY CASH')"),
              6);
    ExpectIndexWhole("COAIdx", "Account_Code");
    ExpectIndexWhole("AccountIdx", "Account_No");
    ExpectAccountIndexSorted();
    EXPECT_TRUE(mv::ChartIsCurrent(w.Chart()));
}

// Every row of the chart's tables, to compare before and after a change that must not land.
QString ChartTables(db::Connection& c) {
    QString all;
    for (const char* sql :
         {"SELECT Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No FROM COAIdx WHERE Entity_No=1 ORDER BY Index_No",
          "SELECT Index_No,Account_No FROM AccountIdx WHERE Entity_No=1 ORDER BY Index_No",
          "SELECT Account_No,Account_Name,Account_Code,Format_Type,Start_Date FROM Accounts WHERE Entity_No=1 ORDER BY Account_No",
          "SELECT Account_No,Yr,Balance0,Balance12,Budget1 FROM Balances WHERE Entity_No=1 ORDER BY Account_No,Yr"}) {
        QSqlQuery q = c.Run(sql);
        const QSqlRecord qColumns = q.record();
        while (q.next()) {
            for (int i = 0; i < qColumns.count(); ++i)
                all += q.value(i).toString().trimmed() + QLatin1Char('|');
            all += QLatin1Char('\n');
        }
    }
    return all;
}

TEST_P(COAWindowTest, AFailureInAnyPhaseOfAChangeWritesNothingAndRefreshes) {
    struct Case {
        const char* what;
        const char* table;
        const char* event; // INSERT, UPDATE or DELETE
    };
    const Case cases[] = {
        {"add", "Accounts", "INSERT"},   {"add", "AccountIdx", "INSERT"}, {"add", "COAIdx", "INSERT"},
        {"delete", "Accounts", "UPDATE"}, {"delete", "COAIdx", "DELETE"}, {"delete", "AccountIdx", "DELETE"},
        {"delete", "Balances", "UPDATE"}, {"rename", "AccountIdx", "UPDATE"}, {"rename", "Accounts", "UPDATE"},
        {"move", "COAIdx", "UPDATE"},     {"move", "Accounts", "UPDATE"},   {"balance", "Balances", "UPDATE"},
    };
    SeedSorted();
    // Budget on the account to delete, so the budget phase writes.
    Exec("UPDATE Balances SET Budget1=10 WHERE Entity_No=1 AND Account_No=6");
    Exec("INSERT INTO Balances (Entity_No,Account_No,Yr) VALUES (1,-1,2026)");
    const QString before = ChartTables(Conn());
    // Nothing lands, so every case starts from the same tables.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.what) + " failing on " + k.event + " " + k.table);
        auto& w = OpenEdit();
        const int nodes = w.tvwCOA->NodeCount();
        const QString trigger = QString(k.table) + "Fault";
        if (Engine() == db::Engine::SQLite)
            Exec(QString("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'disk fault'); END")
                     .arg(trigger, k.event, k.table));
        else
            Exec(QString("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
                         "MESSAGE_TEXT = 'disk fault'")
                     .arg(trigger, k.event, k.table));
        // Whatever boxes the failing step shows are answered by giving up (Abort, Cancel, No);
        // the delete's question is answered Yes.
        HookedPrompter prompter;
        int errors = 0;
        prompter.onBox = [&](const vb::MessageBoxRequest& box) {
            if (box.prompt.contains("disk fault") || box.prompt.startsWith("Error:")) ++errors;
            if (box.prompt.startsWith("Delete account:"))
                prompter.Answer(vb::vbYes);
            else if (box.buttonsCode() == vb::vbAbortRetryIgnore)
                prompter.Answer(vb::vbAbort);
            else if (box.hasCancel())
                prompter.Answer(vb::vbCancel);
            else if (box.buttonsCode() == vb::vbYesNo)
                prompter.Answer(vb::vbNo);
            else
                prompter.Answer(box.buttons().front());
        };
        const std::string what = k.what;
        if (what == "add") {
            Click("C_ 12");
            AddThroughBox("Petty Cash");
        } else if (what == "delete") {
            Click("A_Opening Balance");
            w.mnuDelete->trigger();
        } else if (what == "rename") {
            Click("A_IBM Stock");
            EXPECT_FALSE(w.AfterLabelEdit(EditNode("A_IBM Stock"), "aaa first"));
        } else if (what == "move") {
            Drag("A_IBM Stock", "A_CASH"); // into another category: code and account rewritten
        } else {
            w.grdShowData();
            Click("A_CASH");
            w.grdShowData();
            TypeInCell(3, GridRowOf("CASH"), "300.00");
        }
        QApplication::processEvents();
        EXPECT_GE(errors, 1) << "the failure was reported";
        EXPECT_TRUE(prompter.Boxes().back().prompt.contains("disk fault")) << "no success box after it";
        for (const auto& box : prompter.Boxes()) {
            if (box.prompt.startsWith("Error:") && box.prompt.contains(" in phase: ")) {
                EXPECT_FALSE(box.prompt.contains(" in phase: 0")) << box.prompt.toStdString();
            }
        }
        Exec(QString("DROP TRIGGER %1").arg(trigger));
        EXPECT_EQ(ChartTables(Conn()), before) << "nothing of the change landed";
        EXPECT_TRUE(mv::ChartIsCurrent(w.Chart()));
        EXPECT_EQ(w.tvwCOA->NodeCount(), nodes) << "the tree shows the chart as stored";
        EXPECT_EQ(EditNode("A_IBM Stock")->parent(), EditNode("C_ 13"));
    }
}

TEST_P(COAWindowTest, AnEntryGoneAfterAnotherUsersChangeStopsTheCommandWithTheReselectBox) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("A_Savings/JOINT");
    // Another user renames the selected account and adds one before it: after the reload
    // neither its key nor its place is what the user chose.
    auto other = SecondConnection();
    other->Run("UPDATE Accounts SET Account_Name='SAVINGS' WHERE Entity_No=1 AND Account_No=2");
    other->Run("INSERT INTO Accounts (Entity_No,Account_No,Account_Name,Account_Code) VALUES (1,40,'ZULU',1100)");
    other->Run("INSERT INTO AccountIdx (Entity_No,Account_No,Index_No) VALUES (1,40,9)");
    other->Run("UPDATE AccountIdx SET Account_No=9 WHERE Entity_No=1 AND Index_No=0");
    other->Run("UPDATE COAIdx SET Index_No=Index_No+100 WHERE Entity_No=1 AND Index_No>=4");
    other->Run("UPDATE COAIdx SET Index_No=Index_No-99 WHERE Entity_No=1 AND Index_No>=104");
    other->Run("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
               "VALUES (1,4,1100,0,4,1,40)");
    other->Run("UPDATE COAIdx SET Account_Code=26 WHERE Entity_No=1 AND Index_No=0");
    boxes.Answer(vb::vbOK);
    w.mnuDelete->trigger();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].prompt, "Selected account has been changed.\r\nSavings/JOINT\r\n\r\nPlease reselect account.");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Accounts WHERE Entity_No=1 AND Account_Name LIKE '~Del~%'"), 0);
    ASSERT_NE(EditNode("A_SAVINGS"), nullptr) << "the tree shows the other user's chart";
    EXPECT_NE(EditNode("A_ZULU"), nullptr);
    EXPECT_TRUE(mv::ChartIsCurrent(w.Chart()));
}

TEST_P(COAWindowTest, TheStartingBalanceIsLockedWhileJanuaryIsClosed) {
    SeedSorted();
    mv::SysSettings[112] = 1; // closed through January 2026
    mv::SysSettings[116] = 2026;
    auto& w = OpenEdit();
    Click("C_ 12");
    w.grdShowData();
    const int cash = GridRowOf("CASH");
    ASSERT_GT(cash, 0);
    EXPECT_TRUE(w.grdAcct.IsCellLocked(3, cash));
    // Typed or pasted all the same, the handler refuses it itself.
    TypeInCell(3, cash, "999.00");
    EXPECT_DOUBLE_EQ(Number("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=1 AND Yr=2026"), 250.5);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Balances WHERE Entity_No=1 AND Account_No=0"), 0);
    EXPECT_EQ(w.grdAcct.CellText(3, cash), "250.50");
    // Open again: the cell takes a change.
    mv::SysSettings[112] = 0;
    mv::SysSettings[116] = 0;
    auto& again = OpenEdit();
    Click("C_ 12");
    again.grdShowData();
    EXPECT_FALSE(again.grdAcct.IsCellLocked(3, GridRowOf("CASH")));
}

TEST_P(COAWindowTest, ANewAccountTakesItsCategorysFormatAsStoredWhenItIsAdded) {
    SeedSorted();
    Exec("UPDATE COA SET Format_Type=7 WHERE Entity_No=1 AND Group_No=13");
    auto& w = OpenEdit();
    auto formatOf = [&](const char* name) {
        return Value(QString("SELECT Format_Type FROM Accounts WHERE Entity_No=1 AND Account_Name='%1'").arg(name));
    };
    Click("C_ 13");
    AddThroughBox("Bond Fund");
    EXPECT_EQ(formatOf("BOND FUND"), 7);
    // Another user gives the category another format: the next account takes it, though this
    // window read the chart before.
    Exec("UPDATE COA SET Format_Type=9 WHERE Entity_No=1 AND Group_No=13");
    Click("C_ 13");
    AddThroughBox("Gold");
    EXPECT_EQ(formatOf("GOLD"), 9);
    // A rename of the heading here changes nothing of that.
    ASSERT_TRUE(w.AfterLabelEdit(EditNode("C_ 13"), "Investments"));
    EXPECT_EQ(Text("SELECT Group_Name FROM COA WHERE Entity_No=1 AND Group_No=13"), "Investments:");
    Click("C_ 13");
    AddThroughBox("Silver");
    EXPECT_EQ(formatOf("SILVER"), 9);
}

TEST_P(COAWindowTest, DraggingShowsWhereItMayDropAndScrollsTheTree) {
    SeedSorted();
    auto& w = OpenEdit();
    w.resize(900, 320); // the tree shows only part of the chart
    QApplication::processEvents();
    QWidget* viewport = w.tvwCOA->viewport();
    auto* bar = w.tvwCOA->verticalScrollBar();
    Click("A_CASH");
    ASSERT_EQ(bar->value(), 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, w.tvwCOA->visualItemRect(EditNode("A_CASH")).center());
    ASSERT_TRUE(w.Dragging());
    auto over = [&](QWidget* target, QPoint at) { QTest::mouseMove(viewport, viewport->mapFromGlobal(target->mapToGlobal(at))); };
    auto overNode = [&](const QString& key) { over(viewport, w.tvwCOA->visualItemRect(EditNode(key)).center()); };
    // Over nodes: a heading that cannot take it, then a category and an account that can.
    overNode("F_ 1");
    EXPECT_EQ(w.DragIconKey, "nodrag");
    EXPECT_EQ(w.DropHighlight(), EditNode("F_ 1"));
    overNode("C_ 13");
    EXPECT_EQ(w.DragIconKey, "drag");
    EXPECT_EQ(w.DropHighlight(), EditNode("C_ 13"));
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
    // Over the toolbar only the icon changes; back on an account it may drop again.
    over(w.tbrToolbar, QPoint(5, 5));
    EXPECT_EQ(w.DragIconKey, "nodrag");
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(bar->value(), 0);
    overNode("A_Savings/JOINT");
    EXPECT_EQ(w.DragIconKey, "drag");
    // Over the status bar the tree scrolls down, half a page a move, until the end shows.
    int last = bar->value();
    over(w.sbrCOA, QPoint(20, 5));
    EXPECT_GT(bar->value(), last);
    for (int i = 0; i < 30; ++i)
        over(w.sbrCOA, QPoint(20, 5));
    EXPECT_EQ(bar->value(), bar->maximum());
    // Over the label above the tree the scroll target climbs one node a move: once it passes
    // the top of the view the tree follows it, one row a move.
    ASSERT_EQ(w.tvwCOA->verticalScrollMode(), QAbstractItemView::ScrollPerItem);
    last = bar->value();
    int moves = 0;
    while (bar->value() == last && moves < 40) {
        over(w.lblCOA[2], QPoint(5, 2));
        ++moves;
    }
    EXPECT_EQ(bar->value(), last - 1);
    over(w.lblCOA[2], QPoint(5, 2));
    EXPECT_EQ(bar->value(), last - 2);
    // Letting go outside the tree drops nothing and ends the drag.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewport->mapFromGlobal(w.sbrCOA->mapToGlobal(QPoint(20, 5))));
    EXPECT_FALSE(w.Dragging());
    EXPECT_EQ(w.DropHighlight(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(EditNode("A_CASH")->parent(), EditNode("C_ 12"));
    // A drag that ends on the highlighted category moves the account there.
    w.tvwCOA->scrollToItem(EditNode("A_CASH"));
    Click("A_CASH");
    QTest::mousePress(viewport, Qt::LeftButton, {}, w.tvwCOA->visualItemRect(EditNode("A_CASH")).center());
    w.tvwCOA->scrollToItem(EditNode("C_ 13"));
    overNode("C_ 13");
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, w.tvwCOA->visualItemRect(EditNode("C_ 13")).center());
    EXPECT_EQ(EditNode("A_CASH")->parent(), EditNode("C_ 13"));
    EXPECT_EQ(Value("SELECT Account_Code FROM Accounts WHERE Entity_No=1 AND Account_No=1"), 1500);
    EXPECT_EQ(w.DropHighlight(), nullptr);
}

TEST_P(COAWindowTest, ALoadErrorShowsItsPhaseAndRetryIgnoreOrAbortDecideTheRest) {
    SeedSorted();
    // The chart read fails once (a dropped connection, say): Retry reads it again.
    struct Case {
        int answer;
        bool loaded;
    };
    const Case cases[] = {{vb::vbRetry, true}, {vb::vbIgnore, false}, {vb::vbAbort, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        int calls = 0;
        mv::SetChartLoader([&](mv::COAIdxArrays& chart, mv::ChartData& data) {
            if (++calls == 1) throw db::DbError(3021, "Connection to the server was lost.");
            mv::SetChartLoader(nullptr);
            mv::LoadChartData(chart, data);
        });
        boxes.Clear();
        boxes.Answer(k.answer);
        auto& w = OpenEdit();
        mv::SetChartLoader(nullptr);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].buttonsCode(), vb::vbAbortRetryIgnore);
        EXPECT_TRUE(boxes.Boxes()[0].prompt.startsWith(
            "Error: 3021 Connection to the server was lost.\r\nwhile Loading Chart of Accounts in phase: 13\r\n"
            "Forms loaded: "))
            << boxes.Boxes()[0].prompt.toStdString();
        EXPECT_EQ(EditNode("A_CASH") != nullptr, k.loaded);
        // Ignore goes on with the steps after the chart (the last one disables the checked
        // View Properties By item); Abort stops the load where it was.
        EXPECT_EQ(w.mnuViewAccounts[1]->isEnabled(), k.answer == vb::vbAbort);
        w.close();
    }
}

TEST_P(COAWindowTest, ColumnsTheUserMayNotSeeStayOutOfTheGridCopyFindAndEdits) {
    SeedSorted();
    SignOnWithoutBalances();
    auto& w = OpenEdit();
    ASSERT_TRUE(mv::NoPermission(mv::CurUserViewCol(), 402));
    Click("C_ 12");
    w.grdShowData();
    const int cash = GridRowOf("CASH");
    ASSERT_GT(cash, 0);
    for (int col : {3, 4})
        EXPECT_EQ(w.grdAcct.CellText(col, cash), "") << col;
    // Find cannot reach the balances: the cells hold nothing.
    mv::FindState state;
    state.text = "250.5";
    int foundCol = 0, foundRow = 0;
    mv::SearchSpread(w.grdAcct, state, 1, w.grdAcct.MaxCols(), w.grdAcct.MaxRows(), foundCol, foundRow);
    EXPECT_EQ(foundRow, 0);
    // A copy of the whole grid (the Copy command's grid branch) carries no balance.
    boxes.Answer(vb::vbOK);
    mv::CopySpreadToClipboard(w.grdAcct);
    const QString copied = desk::ClipboardGetText();
    EXPECT_TRUE(copied.contains("CASH"));
    EXPECT_FALSE(copied.contains("250")) << copied.toStdString();
    // Nothing typed or undone there is taken, even by a profile that may change balances
    // without seeing them (the change would be measured from the empty cell).
    w.CanEditBalance = true;
    CommitCellValue(3, cash, "5.00");
    w.grdAcct.MoveActiveCell(3, cash);
    QTest::keyClick(w.grdAcctView, Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(Number("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=1 AND Yr=2026"), 250.5);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Balances WHERE Entity_No=1 AND Account_No=0"), 0);
    EXPECT_EQ(w.grdAcct.CellText(3, cash), "");
    mv::ResetUserProfiles();
}

TEST_P(COAWindowTest, ARenameAfterAnotherUsersAddRenamesTheChosenAccountAtItsNewRow) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("A_Savings/JOINT");
    // Another user adds an account before it: every row from there on moves down one.
    auto other = SecondConnection();
    other->Run("INSERT INTO Accounts (Entity_No,Account_No,Account_Name,Account_Code) VALUES (1,40,'ZULU',1100)");
    other->Run("INSERT INTO AccountIdx (Entity_No,Account_No,Index_No) VALUES (1,40,9)");
    other->Run("UPDATE AccountIdx SET Account_No=9 WHERE Entity_No=1 AND Index_No=0");
    other->Run("UPDATE COAIdx SET Index_No=Index_No+100 WHERE Entity_No=1 AND Index_No>=4");
    other->Run("UPDATE COAIdx SET Index_No=Index_No-99 WHERE Entity_No=1 AND Index_No>=104");
    other->Run("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
               "VALUES (1,4,1100,0,4,1,40)");
    other->Run("UPDATE COAIdx SET Account_Code=26 WHERE Entity_No=1 AND Index_No=0");
    EXPECT_TRUE(w.AfterLabelEdit(EditNode("A_Savings/JOINT"), "Joint Savings"));
    EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=2"), "JOINT SAVINGS");
    EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=1"), "CASH")
        << "the account now at the old row is left alone";
    ASSERT_NE(EditNode("A_JOINT SAVINGS"), nullptr);
    EXPECT_EQ(ChartTree::Tag(EditNode("A_JOINT SAVINGS")), 6);
    ExpectIndexWhole("AccountIdx", "Account_No");
    ExpectAccountIndexSorted();
}

TEST_P(COAWindowTest, AnAccountsSectionIsWrittenOnlyWhileItsRowStillHoldsIt) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("C_ 12");
    w.grdShowData();
    const int savings = GridRowOf("Savings/JOINT");
    ASSERT_GT(savings, 0);
    const QString section = mv::SectionName(2);
    // Its own row: written there.
    TypeInCell(8, savings, section);
    EXPECT_EQ(Value("SELECT Pass FROM COAIdx WHERE Entity_No=1 AND Index_No=5"), 2);
    EXPECT_EQ(w.Chart().Pass[5], 2);
    // The user opens CASH's Section list; meanwhile another user adds an account before CASH:
    // CASH's row moves down, and the window's row for it now holds the other account. (A
    // click in the grid would have refreshed the window first.)
    const int cash = GridRowOf("CASH");
    ClickGrid(8, cash);
    if (!hands::CellEditor(View())) hands::DoubleClickCell(View(), cash - 1, 7);
    auto* list = qobject_cast<QComboBox*>(hands::CellEditor(View()));
    ASSERT_NE(list, nullptr);
    auto other = SecondConnection();
    other->Run("UPDATE COAIdx SET Index_No=Index_No+100 WHERE Entity_No=1 AND Index_No>=4");
    other->Run("UPDATE COAIdx SET Index_No=Index_No-99 WHERE Entity_No=1 AND Index_No>=104");
    other->Run("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
               "VALUES (1,4,1100,0,4,1,40)");
    other->Run("UPDATE COAIdx SET Account_Code=26 WHERE Entity_No=1 AND Index_No=0");
    boxes.Answer(vb::vbOK);
    // The user now clicks the section in the open list and confirms with Enter.
    list->showPopup();
    hands::Settle();
    QAbstractItemView* items = list->view();
    const QModelIndex item = items->model()->index(list->findText(section), list->modelColumn());
    ASSERT_TRUE(item.isValid());
    items->scrollTo(item);
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(item).center());
    hands::Settle();
    if (hands::CellEditor(View())) QTest::keyClick(hands::CellEditor(View()), Qt::Key_Return);
    hands::Settle();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].prompt.contains("is no longer at this location"));
    EXPECT_EQ(Value("SELECT Pass FROM COAIdx WHERE Entity_No=1 AND Index_No=4"), 1) << "the other account untouched";
    EXPECT_EQ(Value("SELECT Pass FROM COAIdx WHERE Entity_No=1 AND Index_No=5"), 1);
    EXPECT_TRUE(mv::ChartIsCurrent(w.Chart()));
}

TEST_P(COAWindowTest, GoToChartOnANameWithoutANodeEndsItsBoxWithTheFormsCount) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("C_ 12");
    w.grdShowData();
    w.grdAcct.SetCellRaw(1, 1, "NO SUCH ACCOUNT");
    w.grdAcct.MoveActiveCell(1, 1);
    boxes.Answer(vb::vbAbort);
    w.GotoChart();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].buttonsCode(), vb::vbAbortRetryIgnore);
    EXPECT_TRUE(boxes.Boxes()[0].prompt.startsWith(
        "Error: 35601 Element not found\r\nwhile Goto Chart for name: NO SUCH ACCOUNT\r\nKey: A_NO SUCH ACCOUNT\r\n"
        "Forms loaded: "))
        << boxes.Boxes()[0].prompt.toStdString();
}

TEST_P(COAWindowTest, TheRequestIsAnsweredThroughTheModalEntryPoint) {
    SeedSorted();
    mv::NewActName() = "Broker Fees";
    mv::NewActState() = 1;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* w = qobject_cast<mv::frmCOA*>(top);
            if (!w || !w->isVisible()) continue;
            ran = true;
            EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
            w->SelectNode(w->tvwCOA->NodeByKey("C_ 18"));
            acts.Then([](mv::frmActBox* box) { QTest::mouseClick(box->cmdActBox[4], Qt::LeftButton); });
            w->mnuAdd->trigger();
            w->mnuClose->trigger();
        }
    });
    mv::ShowCOA();
    EXPECT_TRUE(ran);
    const qlonglong no = Value("SELECT Account_No FROM Accounts WHERE Entity_No=1 AND Account_Name='BROKER FEES'");
    EXPECT_GT(no, 0);
    EXPECT_EQ(mv::NewActState(), 2);
    EXPECT_EQ(mv::NewActNo(), no);
    EXPECT_EQ(Value("SELECT Account_Code FROM Accounts WHERE Entity_No=1 AND Account_Name='BROKER FEES'"), 30100)
        << "under the chosen expense category";
    // The index in memory knows the new account, as the review grid looks it up there.
    EXPECT_NE(std::find(mv::ActIdxList.begin() + 1, mv::ActIdxList.end(), qint32(no)), mv::ActIdxList.end());
    mv::ResetRowAdditions();
}

TEST_P(COAWindowTest, TheRootsBoxesNameTheirCause) {
    SeedSorted();
    auto& w = OpenEdit();
    // Neither chart checked: said so, and the tree gets the Custom title.
    w.tvwCOA->ClearNodes();
    w.mnuCustomMaster[1]->setChecked(false);
    w.mnuCustomMaster[2]->setChecked(false);
    boxes.Answer(vb::vbOK);
    w.AddRootNode();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].prompt, "Not Custom or Master checked");
    ASSERT_NE(EditNode(mv::RootNodeKey()), nullptr);
    EXPECT_TRUE(EditNode(mv::RootNodeKey())->text(0).startsWith("Chart of Accounts"));
    // A tree that still holds its root: the error box with the phase; Abort leaves one root.
    w.mnuCustomMaster[1]->setChecked(true);
    boxes.Answer(vb::vbAbort);
    w.AddRootNode();
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].buttonsCode(), vb::vbAbortRetryIgnore);
    EXPECT_TRUE(boxes.Boxes()[1].prompt.contains(
        "\r\nwhile Adding Root in Chart of Accounts in phase: 4 Set Root Node\r\nForms loaded: "))
        << boxes.Boxes()[1].prompt.toStdString();
    EXPECT_EQ(w.tvwCOA->NodeCount(), 1);
}

TEST_P(COAWindowTest, NonNumericPasteIntoANumberCellIsRefused) {
    SeedSorted();
    // Copied elsewhere first, as a user does: Paste is offered while the clipboard holds text.
    desk::ClipboardSetText("12abc");
    auto& w = OpenEdit();
    Click("A_CASH");
    w.grdShowData();
    const int row = GridRowOf("CASH");
    ASSERT_GT(row, 0);
    hands::Show(&w);
    hands::ClickCell(w.grdAcctView, row - 1, 3 - 1);
    boxes.Answer(vb::vbOK);
    QTest::keyClick(w.grdAcctView, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].prompt, "Paste:\r\n     12abc\r\nis not a number.");
    EXPECT_DOUBLE_EQ(Number("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=1 AND Yr=2026"), 250.5);
}

TEST_P(COAWindowTest, AnotherConnectionAddingAnAccountMakesTheChartStale) {
    SeedSorted();
    auto& w = OpenEdit();
    EXPECT_TRUE(mv::ChartIsCurrent(w.Chart()));
    auto other = SecondConnection();
    other->Run("INSERT INTO Accounts (Entity_No,Account_No,Account_Name,Account_Code) VALUES (1,40,'ZULU',1100)");
    other->Run("INSERT INTO AccountIdx (Entity_No,Account_No,Index_No) VALUES (1,40,9)");
    other->Run("UPDATE AccountIdx SET Account_No=9 WHERE Entity_No=1 AND Index_No=0");
    other->Run("UPDATE COAIdx SET Index_No=Index_No+100 WHERE Entity_No=1 AND Index_No>=5");
    other->Run("UPDATE COAIdx SET Index_No=Index_No-99 WHERE Entity_No=1 AND Index_No>=105");
    other->Run("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
               "VALUES (1,5,1100,0,4,1,40)");
    other->Run("UPDATE COAIdx SET Account_Code=26 WHERE Entity_No=1 AND Index_No=0");
    EXPECT_FALSE(mv::ChartIsCurrent(w.Chart()));
    // The window's next add notices it and reloads before anything is written.
    Click("A_CASH");
    EXPECT_TRUE(mv::ChartIsCurrent(w.Chart()));
    ASSERT_NE(EditNode("A_ZULU"), nullptr);
    AddThroughBox("Petty Cash");
    EXPECT_EQ(Value("SELECT Index_No FROM COAIdx WHERE Entity_No=1 AND Group_Type=4 AND Group_No="
                    "(SELECT Account_No FROM Accounts WHERE Entity_No=1 AND Account_Name='PETTY CASH')"),
              5);
    EXPECT_EQ(Value("SELECT Index_No FROM COAIdx WHERE Entity_No=1 AND Group_No=40 AND Group_Type=4"), 6);
    ExpectIndexWhole("COAIdx", "Account_Code");
    ExpectIndexWhole("AccountIdx", "Account_No");
    ExpectAccountIndexSorted();
}

TEST_P(COAWindowTest, TwoUsersEditingOneChartEachLandWhole) {
    SeedSorted();
    auto& w = OpenEdit();
    Click("A_CASH");
    // The other user's program adds an account right after this window loaded, through the
    // same checked index maintenance on its own connection: this window's add must not write
    // over it, and after the refresh its own add lands whole.
    {
        auto other = SecondConnection();
        other->BeginTrans();
        other->Run("INSERT INTO Accounts (Entity_No,Account_No,Account_Name,Account_Code) VALUES (1,41,'AAA',1100)");
        other->Run("UPDATE AccountIdx SET Index_No=Index_No+100 WHERE Entity_No=1 AND Index_No>0");
        other->Run("UPDATE AccountIdx SET Index_No=Index_No-99 WHERE Entity_No=1 AND Index_No>100");
        other->Run("INSERT INTO AccountIdx (Entity_No,Account_No,Index_No) VALUES (1,41,1)");
        other->Run("UPDATE AccountIdx SET Account_No=9 WHERE Entity_No=1 AND Index_No=0");
        other->CommitTrans();
    }
    // The add reloads the chart first; the selected account is still there under its key and
    // text, so the add goes on from the reloaded positions.
    AddThroughBox("Petty Cash");
    ASSERT_GE(mv::ActIdxList.size(), 2u);
    EXPECT_EQ(mv::ActIdxList[1], 41) << "the window reloaded the other user's account";
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Accounts WHERE Entity_No=1 AND Account_Name='PETTY CASH'"), 1);
    EXPECT_NE(Value("SELECT Account_No FROM Accounts WHERE Entity_No=1 AND Account_Name='PETTY CASH'"), 41);
    ExpectIndexWhole("COAIdx", "Account_Code");
    ExpectIndexWhole("AccountIdx", "Account_No");
    ExpectAccountIndexSorted();
    (void)w;
}

TEST_P(COAWindowTest, WithoutTheRightsTheHandlersThemselvesRefuse) {
    SeedSorted();
    ASSERT_NO_FATAL_FAILURE(SignOnBob("Qualifiers=407,1,-1\r\n"));
    auto& w = OpenEdit();
    EXPECT_FALSE(w.CanChange);
    EXPECT_FALSE(w.CanDelete);
    EXPECT_FALSE(w.CanEditBalance);
    Click("A_CASH");
    EXPECT_FALSE(w.mnuDelete->isEnabled());
    EXPECT_FALSE(w.mnuRename->isEnabled());
    // The handlers check the rights themselves, whatever enabled them.
    QTest::keyClick(w.tvwCOA, Qt::Key_Delete);
    EXPECT_EQ(boxes.Boxes().size(), 0u) << "the Delete key is discarded without the right";
    boxes.Answer(vb::vbOK);
    w.mnuDelete->setEnabled(true);
    w.mnuDelete->trigger();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].prompt.startsWith("Permission does not allow this user to delete accounts."));
    boxes.Answer(vb::vbOK);
    desk::ClipboardSetText("NEW NAME");
    w.mnuEditPaste->setEnabled(true);
    w.mnuEditPaste->trigger();
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_TRUE(boxes.Boxes()[1].prompt.startsWith("Permission does not allow this user to change accounts."));
    EXPECT_FALSE(w.AfterLabelEdit(EditNode("A_CASH"), "OTHER"));
    w.grdShowData();
    CommitCellValue(3, GridRowOf("CASH"), "999.00");
    EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=1"), "CASH");
    EXPECT_DOUBLE_EQ(Number("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=1 AND Yr=2026"), 250.5);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Balances WHERE Entity_No=1 AND Account_No=0"), 0);
    mv::ResetUserProfiles();
}

TEST_P(COAWindowTest, DeletingAnAccountClearsTheSettingsThatNameItAndItsPayment) {
    SeedSorted();
    Exec("INSERT INTO Entity (Entity_No, Transfer_Clr_ActNo, Cap_Gain_Short_ActNo) VALUES (1, 3, 7)");
    const auto saved = mv::SysSettings;
    mv::SysSettings[41] = 3;  // transfer clearing: IBM Stock
    mv::SysSettings[63] = 7;  // short-term gains: another account
    auto& w = OpenEdit();
    hands::Show(&w);
    ASSERT_TRUE(hands::ClickTreeItem(w.tvwCOA, EditNode("A_IBM Stock")));
    boxes.Answer(vb::vbYes);
    hands::Press(&w, Qt::Key_Delete);
    EXPECT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=3"), "~Del~IBM Stock(3)");
    EXPECT_EQ(mv::SysSettings[41], 0);
    EXPECT_EQ(Value("SELECT Transfer_Clr_ActNo FROM Entity WHERE Entity_No=1"), 0);
    EXPECT_EQ(mv::SysSettings[63], 7) << "a slot naming another account stays";
    EXPECT_EQ(Value("SELECT Cap_Gain_Short_ActNo FROM Entity WHERE Entity_No=1"), 7);
    EXPECT_DOUBLE_EQ(Number("SELECT Payment FROM Balances WHERE Entity_No=1 AND Account_No=3 AND Yr=2026"), 0);
    mv::SysSettings = saved;
}

TEST_P(COAWindowTest, AMoveWhoseAccountReadFindsNothingWritesNothing) {
    SeedSorted();
    auto& w = OpenEdit();
    hands::Show(&w);
    ASSERT_TRUE(hands::ClickTreeItem(w.tvwCOA, EditNode("A_XYZ Sold")));
    Exec("DELETE FROM Accounts WHERE Entity_No=1 AND Account_No=4"); // gone under the window
    const QString before = ChartTables(Conn());
    for (int i = 0; i < 3; ++i)
        boxes.Answer(vb::vbAbort);
    // Down out of Securities into Empty Category: a new code, so the account is read and written.
    ASSERT_TRUE(hands::ClickMenu(&w, "Chart|Move Down"));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Accounts WHERE Entity_No=1 AND Account_No=4"), 0)
        << "no blank record written";
    EXPECT_EQ(ChartTables(Conn()), before);
}

TEST_P(COAWindowTest, TaxCodeAndSectionAreChosenFromTheirListsOnTheCurrentRow) {
    SeedSorted();
    auto& w = OpenEdit();
    hands::Show(&w);
    Click("C_ 12");
    ElapseGridTimer();
    ShowColumn("Section");
    const int cash = GridRowOf("CASH");
    ASSERT_GT(cash, 0);
    ClickGrid(6, cash);
    const QStringList items = hands::CellDropDownItems(View(), cash - 1, 5);
    ASSERT_GT(items.size(), 1) << "Tax Code offers the balance-sheet list";
    EXPECT_EQ(items, w.BalanceTaxCodeChoices.split('\t'));
    const QString pick = items.last();
    ASSERT_TRUE(hands::PickFromCellDropDown(View(), cash - 1, 5, pick));
    hands::Settle();
    const qlonglong code = Value("SELECT Tax_Code FROM COAIdx WHERE Entity_No=1 AND Group_No=1 AND Group_Type=4");
    EXPECT_NE(code, 0);
    EXPECT_EQ(w.grdAcct.CellText(6, cash).trimmed(), pick.trimmed());
    // A pasted text that is no item of the list is refused; nothing is written.
    desk::ClipboardSetText("No such code");
    ASSERT_TRUE(hands::ClickTreeItem(w.tvwCOA, EditNode("C_ 12")));
    ElapseGridTimer();
    ClickGrid(6, cash); // the grid taking the focus offers Paste
    boxes.Answer(vb::vbOK);
    ASSERT_TRUE(hands::ClickMenu(&w, "Edit|Paste"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].prompt.startsWith("No such code\r\nis not in the list of Tax Codes"));
    EXPECT_EQ(Value("SELECT Tax_Code FROM COAIdx WHERE Entity_No=1 AND Group_No=1 AND Group_Type=4"), code);
    // Section: the same fixed list; another row leaves its choice cells static again.
    const QStringList sections = hands::CellDropDownItems(View(), cash - 1, 7);
    EXPECT_EQ(sections, w.SectionChoices.split('\t'));
    ClickGrid(1, GridRowOf("Savings/JOINT"));
    EXPECT_EQ(w.grdAcct.CellTypeAt(6, cash), vb::CellTypeStaticText);
}

TEST_P(COAWindowTest, ActiveYearsAndFormatTypeAreChoiceCells) {
    SeedSorted();
    Exec("INSERT INTO Entity (Entity_No, Year_List) VALUES (1, '2025|2026|2027')");
    auto& w = OpenEdit();
    hands::Show(&w);
    Click("C_ 12");
    ElapseGridTimer();
    const int cash = GridRowOf("CASH");
    EXPECT_TRUE(hands::HeaderShows(View()).contains("Active From")) << "shown by default";
    EXPECT_EQ(hands::CellDropDownItems(View(), cash - 1, 12), QStringList({" ", "2025", "2026", "2027"}));
    ASSERT_TRUE(hands::PickFromCellDropDown(View(), cash - 1, 12, "2025"));
    hands::Settle();
    EXPECT_TRUE(Text("SELECT Start_Date FROM Accounts WHERE Entity_No=1 AND Account_No=1").startsWith("2025-01-01"));
    ASSERT_TRUE(hands::PickFromCellDropDown(View(), cash - 1, 13, "2027"));
    hands::Settle();
    EXPECT_TRUE(Text("SELECT Delete_Date FROM Accounts WHERE Entity_No=1 AND Account_No=1").startsWith("2027-12-31"));
    const QString format = mv::FormatText(w.FormatNames, 7);
    ASSERT_TRUE(hands::PickFromCellDropDown(View(), cash - 1, 4, format));
    hands::Settle();
    EXPECT_EQ(Value("SELECT Format_Type FROM Accounts WHERE Entity_No=1 AND Account_No=1"), 7);
}

TEST_P(COAWindowTest, TypingEditsOnlyWhereTheUserMay) {
    SeedSorted();
    auto& w = OpenEdit();
    hands::Show(&w);
    Click("C_ 17"); // Wages: Salary, an income account
    ElapseGridTimer();
    const int salary = GridRowOf("Salary");
    ASSERT_GT(salary, 0);
    TypeGrid(3, salary, "5");
    EXPECT_EQ(hands::CellEditor(View()), nullptr);
    EXPECT_DOUBLE_EQ(Number("SELECT Balance0 FROM Balances WHERE Entity_No=1 AND Account_No=7 AND Yr=2026"), 0);
    ShowColumn("4 Payment");
    TypeGrid(18, salary, "12.50"); // Payment may change on every account
    EXPECT_DOUBLE_EQ(Number("SELECT Payment FROM Balances WHERE Entity_No=1 AND Account_No=7 AND Yr=2026"), -12.5);
    // A double click on Starting Balance of a balance-sheet account opens its editor.
    Click("C_ 12");
    ElapseGridTimer();
    hands::DoubleClickCell(View(), GridRowOf("CASH") - 1, 2);
    EXPECT_NE(hands::CellEditor(View()), nullptr);
    QTest::keyClick(hands::CellEditor(View()), Qt::Key_Escape);
}

TEST_P(COAWindowTest, TheTreePopupOffersWhatTheNodesLevelAllows) {
    SeedSorted();
    auto& w = OpenEdit();
    hands::Show(&w);
    ASSERT_TRUE(hands::ClickTreeItem(w.tvwCOA, EditNode("A_Visa")));
    ASSERT_TRUE(hands::RightClickTreeItem(w.tvwCOA, EditNode("A_Visa")));
    auto visible = [&](const QString& caption) {
        for (QAction* a : w.PopupTreeMenu()->actions())
            if (hands::Shown(a->text()) == caption) return a->isVisible();
        return false;
    };
    EXPECT_TRUE(visible("Move Up"));
    EXPECT_TRUE(visible("Move Down"));
    EXPECT_TRUE(visible("Find in Chart..."));
    EXPECT_TRUE(visible("Find Next in Chart..."));
    EXPECT_TRUE(visible("Rename"));
    EXPECT_TRUE(visible("Expand(+)"));
    w.PopupTreeMenu()->hide();
    ASSERT_TRUE(hands::ClickTreeItem(w.tvwCOA, EditNode("F_ 1")));
    ASSERT_TRUE(hands::RightClickTreeItem(w.tvwCOA, EditNode("F_ 1")));
    EXPECT_FALSE(visible("Delete"));
    EXPECT_FALSE(visible("Move Up"));
    EXPECT_FALSE(visible("Add"));
    EXPECT_TRUE(visible("Rename"));
    w.PopupTreeMenu()->hide();
    EXPECT_EQ(hands::Shown(w.mnuShowToolbar->text()), "Show Toolbar");
    EXPECT_EQ(w.mnuShowToolbar->text(), "Show Tool&bar");
    EXPECT_EQ(w.mnuViewStatusbar->text(), "Show Stat&us Bar");
    EXPECT_EQ(hands::LabelShows(w.lblCOA[1]), "Chart of Accounts");
    EXPECT_EQ(w.lblCOA[1]->text(), "Chart of &Accounts");
    EXPECT_EQ(w.lblCOA[3]->text(), "Account P&roperties");
}

TEST_P(COAWindowTest, AnAccountDeletedUnderAQualifierLeavesTheSelectAccountList) {
    SeedSorted();
    Exec("UPDATE Accounts SET Account_Name='IBM Stock/JOINT' WHERE Entity_No=1 AND Account_No=3");
    mv::ResetActList();
    mv::ResetActListDriver();
    mv::AcctQualifier = "JOINT";
    dialogtest::Driver<mv::frmActList> list;
    QStringList shown;
    auto pickFirst = [&](mv::frmActList* l) {
        shown.clear();
        const vb::FlexGrid& g = *l->flexActList;
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.RowHidden(r)) shown << g.TextMatrix(r, 0);
        // The first account listed is chosen (Home, then Enter).
        QTest::keyClick(l->flexActListView, Qt::Key_Home);
        QTest::keyClick(l->flexActListView, Qt::Key_Return);
    };
    qint32 position = 1;
    list.Then(pickFirst);
    EXPECT_EQ(mv::SelectAct(position, QString()), 3);
    EXPECT_EQ(shown, QStringList({"IBM Stock/JOINT", "Savings/JOINT"}));

    auto& w = OpenEdit();
    hands::Show(&w);
    ASSERT_TRUE(hands::ClickTreeItem(w.tvwCOA, EditNode("A_IBM Stock/JOINT")));
    boxes.Answer(vb::vbYes);
    hands::Press(&w, Qt::Key_Delete);
    ASSERT_EQ(Text("SELECT Account_Name FROM Accounts WHERE Entity_No=1 AND Account_No=3"), "~Del~IBM Stock/JOINT(3)");

    position = 1;
    list.Then(pickFirst);
    EXPECT_EQ(mv::SelectAct(position, QString()), 2);
    EXPECT_EQ(shown, QStringList({"Savings/JOINT"})) << "the deleted account is not offered";
    EXPECT_FALSE(std::count(mv::QualifiedActList().begin(), mv::QualifiedActList().end(), 3));
    mv::AcctQualifier.clear();
    mv::ResetActListDriver();
    mv::ResetActList();
}

MARAVEL_DB_ENGINES(COAWindowTest);

// Account numbers above what the chart's arrays hold (the suite allows them) are named in the
// tree and found by their key as any other account, and the grid shows them when clicked.
TEST_P(COAWindowTest, AnAccountNumberAboveTheChartsArraysIsNamedInTheTree) {
    std::vector<charttest::Row> rows = charttest::DefaultChart();
    rows.insert(rows.begin() + 4, charttest::Row{4, 30500, 1100, "High Number", 0, 12.5});
    Seed(rows);
    auto& w = OpenEdit();
    QTreeWidgetItem* node = EditNode("A_High Number");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), "High Number");
    EXPECT_EQ(EditNode("A_"), nullptr) << "no account without a name";
    Click("A_High Number");
    hands::Settle();
    bool shown = false;
    for (int r = 1; r <= w.grdAcct.MaxRows(); ++r)
        if (w.grdAcct.CellText(1, r).trimmed() == "High Number") shown = true;
    EXPECT_TRUE(shown);
}

// The Qualifier button is not on the default toolbar: the user puts it there with Customize
// Toolbar and clicks it. With the qualifier right the Account Qualifier dialog runs and the
// tree keeps what passes the qualifier chosen; without it the button comes back disabled, the
// menu items are disabled too, and no dialog opens.
TEST_P(COAWindowTest, TheQualifierButtonAddedThroughCustomizeToolbarNeedsTheQualifierRight) {
    struct Case {
        const char* rights;
        bool granted;
    };
    const Case cases[] = {{"Qualifiers=407,1,-1\r\n", true}, {"Qualifiers=407,0,-1\r\n", false}};
    SeedSorted();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rights);
        QString qualifier;
        int dialogs = 0;
        auto& hooks = mv::ChartQualifier();
        hooks.pattern = [&] { return qualifier; };
        hooks.caption = [&] { return qualifier.isEmpty() ? QString() : "/" + qualifier; };
        hooks.passes = [&](const QString& name) { return name.endsWith("/" + qualifier); };
        // The dialog, as the user leaves it: JOINT chosen, OK.
        hooks.showDialog = [&] {
            ++dialogs;
            qualifier = "JOINT";
        };
        SignOnBob(k.rights);
        ASSERT_EQ(mv::NoPermission(mv::CurUserViewCol(), 407), !k.granted);
        auto& w = OpenEdit();
        hands::Show(&w);
        ASSERT_FALSE(mv::TBButtonExists(w.tbrToolbar, "Qualifier")) << "not on the default toolbar";

        bool customized = false;
        hands::WhenShown("FrmCustomizeToolbar", [&](QWidget* dialog) {
            auto* d = static_cast<mv::FrmCustomizeToolbar*>(dialog);
            int row = -1;
            for (int i = 0; i < d->ListView1->count(); ++i)
                if (d->ListView1->item(i)->data(Qt::UserRole).toString() == "Qualifier") row = i;
            EXPECT_GE(row, 0) << "Qualifier is offered";
            if (row >= 0) {
                hands::ClickCell(d->ListView1, row, 0);
                EXPECT_TRUE(hands::ClickButton(d, "Add ->"));
            }
            customized = hands::ClickButton(d, "Close");
        });
        ASSERT_TRUE(hands::ClickMenu(&w, "Options|Customize Toolbar..."));
        hands::Settle();
        ASSERT_TRUE(customized);
        ASSERT_TRUE(mv::TBButtonExists(w.tbrToolbar, "Qualifier"));

        EXPECT_EQ(mv::TBButtonExists(w.tbrToolbar, "Qualifier") &&
                      w.tbrToolbar->ButtonByKey("Qualifier")->action->isEnabled(),
                  k.granted);
        EXPECT_EQ(hands::MenuAction(&w, "Chart|Account Qualifier...")->isEnabled(), k.granted);
        EXPECT_EQ(hands::ClickToolButton(w.tbrToolbar, "Qualifier"), k.granted);
        hands::Settle();
        EXPECT_EQ(dialogs, k.granted ? 1 : 0);
        // The tree follows the qualifier only when the dialog ran.
        EXPECT_EQ(EditNode("A_CASH") == nullptr, k.granted);
        EXPECT_NE(EditNode("A_Savings/JOINT"), nullptr);
        EXPECT_EQ(w.tvwCOA->Node(1)->text(0), k.granted ? "Chart of Accounts/JOINT" : "Chart of Accounts");
        // The button stays on the toolbar the user made.
        w.close();
        EXPECT_TRUE(mv::ReadQMWinIni("Chart of Accounts", "TBPreference").contains("Qualifier"));
        edit.reset();
        mv::WriteChosenSetting(mv::QMWinIniName(), "Chart of Accounts", "TBPreference", "");
        mv::ResetChartQualifier();
        mv::ResetUserProfiles();
    }
}
