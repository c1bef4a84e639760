// The Chart of Accounts Selection window driven on a small chart through the user's clicks and
// keys (menu items, tree nodes, toolbar buttons, grid cells and pop-ups): node keys and Tags,
// the view filters, the properties grid, duplicate names, expanding and collapsing, the window
// settings and the toolbar's first start, the selection protocol and the keys.
#include "accounts/chartwin/chart_keys.h"
#include "accounts/chartwin/chartwin_hooks.h"
#include "chart_window_fixture.h"
#include "engine/core/engine_hooks.h"
#include "platform/grid/grid_views.h"
#include "shell/date_texts.h"
#include "support/hands.h"
#include "ui/toolkit/frmFind.h"

#include "ui/toolkit/spread_helpers.h"
#include "ui/toolkit/toolkit_hooks.h"
#include "users/user_profiles.h"
#include <QComboBox>
#include <QPushButton>

#include <cmath>

#include <QLabel>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace charttest;
using mv::ChartTree;

namespace {

// Adds the user's hands to the chart fixture. Open must have been called first, since window is
// null until then. Menu, ClickNode, DragSplitTo and ClickExpanderTo bring the window on screen
// through Shown, while GridPopup does not and needs a window that already shows. A failed ASSERT
// inside a void helper ends just the helper; the test that called it goes on.
class COASelWindowTest : public ChartWindowTest {
protected:
    // The window on screen, as the user has it.
    mv::frmCOASel& Shown() {
        // Showing waits until a step needs the screen, so a test can first check what loading set
        // up, such as a toolbar that is hidden from the start. Once the window shows, a further
        // call changes nothing.
        if (!window->isVisible()) hands::Show(window.get());
        return *window;
    }
    // A menu-bar item reached through its captions ("Chart|View|...").
    bool Menu(const QString& path) {
        Shown();
        // The result tells whether the item could be clicked. Tests assert it where later steps
        // depend on the command, and ExpandAndCollapseToLevel expects false to prove that a
        // disabled item is not offered.
        return hands::ClickMenu(window.get(), path);
    }
    // Clicks the node (in this window a click also marks or unmarks it) and lets the grid's
    // refill that the click defers run, as the clock would after 100 ms.
    void ClickNode(const QString& key) {
        Shown();
        ASSERT_TRUE(hands::ClickTreeItem(window->tvwCOA, Node(key))) << key.toStdString();
        // SetUp holds the grid's timer, so without this call the grid would still show the rows of
        // the node selected before. In multiple selection the click also toggles the mark, which
        // is why some tests call ClickNode twice to have a node selected but unmarked.
        window->FireGridTimer();
        hands::Settle();
    }
    // Drags the split bar and drops it with its left edge at x in the frame.
    void DragSplitTo(int x) {
        Shown();
        QWidget* bar = window->picSplit;
        const int y = bar->height() / 2;
        // The press lands 1 pixel inside the bar and the release is given in the bar's own
        // coordinates, so the bar travels x - bar->x(). With the bar at 410 and x at 500 the
        // release is at 91, which is 90 pixels right of the press.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, y));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x - bar->x() + 1, y));
        hands::Settle();
    }
    // Opens or closes the node with a click on its expander, when it is not so already.
    void ClickExpanderTo(const QString& key, bool open) {
        Shown();
        QTreeWidgetItem* node = Node(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        // A click on an expander toggles it, so a node already in the wanted state must be left
        // alone or the call would reverse it.
        if (node->isExpanded() == open) return;
        window->tvwCOA->scrollToItem(node);
        // The rectangle is in viewport coordinates, so it is read after the scroll. It begins to
        // the right of the branch area, and half an indentation to its left falls on the node's
        // own expander: with left 40 and indentation 20 the click is at 30.
        const QRect r = window->tvwCOA->visualItemRect(node);
        QTest::mouseClick(window->tvwCOA->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() - window->tvwCOA->indentation() / 2, r.center().y()));
        hands::Settle();
    }
    // The grid's shortcut menu opened on the cell: its items' enabled states by caption; closed
    // again with Esc unless `choose` names the item to click.
    QMap<QString, bool> GridPopup(int gridCol, int gridRow, const QString& choose = QString()) {
        QMap<QString, bool> states;
        // Callers count grid rows and columns from 1 as Cell and RowOf do, and the view counts
        // from 0. The left click moves to the row first, so the menu opens for the row the test
        // means.
        hands::ClickCell(window->grdAcctView, gridRow - 1, gridCol - 1);
        hands::RightClickCell(window->grdAcctView, gridRow - 1, gridCol - 1);
        hands::Settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a popup the map is empty. Callers that expect an item to be disabled read it
        // with a default of true, so a caption that is missing fails the test instead of passing
        // as disabled.
        if (!menu) return states;
        // The states are taken before anything is chosen, so the map describes the menu as it
        // opened. Choosing Select still returns Select as enabled, although the row is marked by
        // the time the caller looks.
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) states[hands::Shown(a->text())] = a->isEnabled();
        QAction* hit = nullptr;
        for (QAction* a : menu->actions())
            if (!choose.isEmpty() && hands::Shown(a->text()) == choose && a->isEnabled()) hit = a;
        // An item that is missing or disabled leaves hit null, and the menu is then closed with
        // Esc, because an open popup would catch the clicks of the next step.
        if (hit)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(hit).center());
        else
            QTest::keyClick(menu, Qt::Key_Escape);
        hands::Settle();
        return states;
    }
};

// A node shows when each of its ancestors is open; its own expanded state does not matter. The
// node must not be null, so callers pass keys they know are in the tree.
bool Visible(QTreeWidgetItem* node) {
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        if (!p->isExpanded()) return false;
    return true;
}

} // namespace

TEST_P(COASelWindowTest, NodesCarryKeysTagsAndImagesInChartOrder) {
    Seed();
    auto& w = Open();
    // The five keys follow the first chart rows: root, class 1, group 2, category 12, account 1.
    // Headings are keyed by a level letter, a space and the heading number, accounts by their
    // name. The size check comes first because the indexes below would be out of range on a
    // shorter list.
    const QStringList keys = Keys();
    ASSERT_GE(keys.size(), 5);
    EXPECT_EQ(keys[0], "R_Chart of Accounts");
    EXPECT_EQ(keys[1], "F_ 1");
    EXPECT_EQ(keys[2], "G_ 2");
    EXPECT_EQ(keys[3], "C_ 12");
    EXPECT_EQ(keys[4], "A_CASH");
    EXPECT_EQ(w.tvwCOA->Node(1)->text(0), "Chart of Accounts");
    // While a node is unmarked its Tag is its level, 3 for a category and 4 for an account. The
    // selection tests rely on the sign: a Tag below zero means the node is marked.
    EXPECT_EQ(ChartTree::Tag(Node("C_ 12")), 3);
    EXPECT_EQ(ChartTree::Tag(Node("A_CASH")), 4);
    EXPECT_EQ(ChartTree::Image(Node("F_ 3")), "liabclsd");
    EXPECT_EQ(ChartTree::SelectedImage(Node("F_ 3")), "liabopen");
    EXPECT_EQ(ChartTree::Image(Node("A_Visa")), "line");
    EXPECT_EQ(ChartTree::SelectedImage(Node("A_Visa")), "acct");
    // Accounts hang under their category, categories under their group.
    EXPECT_EQ(Node("A_Visa")->parent(), Node("C_ 15"));
    EXPECT_EQ(Node("C_ 15")->parent(), Node("G_ 4"));
    EXPECT_EQ(mv::LevelOfKey("C_ 12"), 3);
}

TEST_P(COASelWindowTest, CustomDropsEmptyCategoriesAndMasterShowsThem) {
    Seed();
    auto& w = Open();
    // The default chart has more than one account, so the window opens on the custom chart;
    // AnEntityWithOneAccountOpensOnTheMasterChart covers the other case.
    EXPECT_TRUE(w.mnuCustomMaster[1]->isChecked());
    EXPECT_EQ(Node("C_ 14"), nullptr) << "a category without accounts is left out of the custom chart";
    EXPECT_NE(Node("F_ 9"), nullptr);
    ASSERT_TRUE(Menu("Chart|Master"));
    EXPECT_TRUE(w.mnuCustomMaster[2]->isChecked());
    EXPECT_FALSE(w.mnuCustomMaster[1]->isChecked());
    // The two items work as a pair: the chart in use is checked and disabled, the other is
    // enabled.
    EXPECT_FALSE(w.mnuCustomMaster[2]->isEnabled());
    EXPECT_TRUE(w.mnuCustomMaster[1]->isEnabled());
    EXPECT_NE(Node("C_ 14"), nullptr);
    EXPECT_EQ(w.tvwCOA->Node(1)->text(0), "Master Chart of Accounts");
    // The title of the root changes with the chart but its key does not, so code that looks the
    // root up by key works in both charts.
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->Node(1)), "R_Chart of Accounts");
}

TEST_P(COASelWindowTest, IncludeSoldFiltersSoldFormats) {
    Seed();
    // Settings have to be written before Open, because the window reads them as it loads. Of the
    // two securities, the one with format 43 is filtered out and the one with format 7 stays.
    Setting("IncludeSold", "0");
    auto& w = Open();
    EXPECT_FALSE(w.mnuIncludeSold->isChecked());
    EXPECT_EQ(Node("A_XYZ Sold"), nullptr);
    EXPECT_NE(Node("A_IBM Stock"), nullptr);
    ASSERT_TRUE(Menu("Chart|Include Sold"));
    EXPECT_TRUE(w.mnuIncludeSold->isChecked());
    EXPECT_NE(Node("A_XYZ Sold"), nullptr);
    w.close();
    EXPECT_EQ(Saved("IncludeSold"), "1");
}

TEST_P(COASelWindowTest, QualifierKeepsMatchingAccountsAndTheirFolders) {
    Seed();
    // The qualifier is made of three functions: the pattern in force, the caption added to the
    // root's title, and the test an account name must pass. They have to be in place before Open
    // builds the tree, and SetUp of the next test resets them.
    mv::ChartQualifier().pattern = [] { return QStringLiteral("JOINT"); };
    mv::ChartQualifier().caption = [] { return QStringLiteral("/JOINT"); };
    mv::ChartQualifier().passes = [](const QString& name) { return name.endsWith("/JOINT"); };
    auto& w = Open();
    EXPECT_EQ(w.tvwCOA->Node(1)->text(0), "Chart of Accounts/JOINT");
    // Savings/JOINT is the one name in the chart that passes. Category 13 holds IBM Stock and XYZ
    // Sold, which both fail, so it goes; group 4 goes because its single category lost Visa.
    EXPECT_NE(Node("A_Savings/JOINT"), nullptr);
    EXPECT_EQ(Node("A_CASH"), nullptr);
    EXPECT_EQ(Node("C_ 13"), nullptr);
    EXPECT_EQ(Node("G_ 4"), nullptr) << "a group left without categories goes";
    EXPECT_NE(Node("F_ 3"), nullptr) << "classes always show";
}

TEST_P(COASelWindowTest, AQualifierTablesNameStandsApartFromTheRootsTitle) {
    Seed();
    mv::ChartQualifier().pattern = [] { return QStringLiteral("Tax Status"); };
    mv::ChartQualifier().caption = [] { return QStringLiteral("Tax Status (Exclude)"); };
    mv::ChartQualifier().passes = [](const QString&) { return true; };
    auto& w = Open();
    // A caption beginning with a slash is joined straight to the title, as in the test before this
    // one; any other text, like this one, is set off by a spaced hyphen.
    EXPECT_EQ(w.tvwCOA->Node(1)->text(0), "Chart of Accounts - Tax Status (Exclude)");
}

TEST_P(COASelWindowTest, GridShowsAccountsInTheUsersSign) {
    Seed();
    auto& w = Open();
    ClickNode("C_ 15");
    const int visa = RowOf("Visa");
    ASSERT_GT(visa, 0);
    // Seed stores the starting balance and, for month 3, twice that amount: -150 and -300 for
    // Visa. Both change sign for display, so columns 3 and 4 read 150.00 and 300.00.
    EXPECT_EQ(Cell(3, visa), "150.00") << "a liability stored at -150.00 shows 150.00";
    EXPECT_EQ(Cell(4, visa), "300.00");
    // Row data holds the chart position, not the account number: Visa is account 5 but the 13th
    // row of the seeded chart. Columns 9 to 11 name its class, group and category.
    EXPECT_EQ(w.grdAcct.RowData(visa).toLongLong(), 13);
    EXPECT_EQ(Cell(9, visa), "Liabilities");
    EXPECT_EQ(Cell(10, visa), "Loans");
    EXPECT_EQ(Cell(11, visa), "Credit Cards");
    // Month 3 of a fiscal year from January, whose balance column 4 shows: March.
    EXPECT_EQ(w.lblCOA[4]->text(), "       Contents of: Credit Cards     For current month: Mar");
    EXPECT_EQ(w.grdAcct.CellText(4, 0), "Mar Balance");
    EXPECT_EQ(w.grdAcct.CellText(1, 0), "Account Name");

    // An income row: balances, format and the account-information cells blank and locked;
    // the month balance and the payment filled.
    ClickNode("A_Salary");
    const int salary = RowOf("Salary");
    ASSERT_GT(salary, 0);
    EXPECT_EQ(Cell(3, salary), "");
    EXPECT_TRUE(w.grdAcct.IsCellLocked(3, salary));
    EXPECT_EQ(Cell(5, salary), "");
    // Column 18 is left out of this list on purpose. It holds the payment, which an income row
    // does show: Seed stores 12 and the cell reads -12.00, the opposite sign.
    for (int col : {15, 16, 17, 19, 20, 21, 22, 23, 24, 25}) {
        EXPECT_EQ(Cell(col, salary), "") << col;
        EXPECT_TRUE(w.grdAcct.IsCellLocked(col, salary)) << col;
    }
    EXPECT_EQ(Cell(4, salary), "0.00");
    EXPECT_EQ(Cell(18, salary), "-12.00");

    // An asset row keeps its account-level facts.
    ClickNode("C_ 12");
    const int cash = RowOf("CASH");
    ASSERT_GT(cash, 0);
    EXPECT_EQ(Cell(3, cash), "250.50");
    EXPECT_EQ(Cell(25, cash), "desc 1");
    // Column 12 shows the part of the account name after the slash, so Savings/JOINT gives JOINT.
    EXPECT_EQ(Cell(12, RowOf("Savings/JOINT")), "JOINT");
}

TEST_P(COASelWindowTest, ViewsListAccountsOrFolders) {
    Seed();
    auto& w = Open();
    ClickNode("R_Chart of Accounts");
    // The eight are the accounts of the default chart, with XYZ Sold among them, so sold accounts
    // are included when no setting says otherwise.
    EXPECT_EQ(w.FilledRows(), 8) << "the root in the Accounts view lists every account";
    ClickNode("F_ 1");
    ASSERT_TRUE(Menu("Options|View Properties By|Folders"));
    EXPECT_TRUE(w.mnuViewAccounts[3]->isChecked());
    EXPECT_FALSE(w.mnuViewAccounts[3]->isEnabled());
    EXPECT_TRUE(w.mnuViewAccounts[1]->isEnabled());
    // Folders lists what hangs directly below the selected node. Assets has a single group, hence
    // one row, and the name column's heading changes to Group Name to match the level listed.
    EXPECT_EQ(w.FilledRows(), 1);
    EXPECT_EQ(Cell(1, 1), "Current Assets");
    EXPECT_EQ(w.grdAcct.CellText(1, 0), "Group Name");
    // These columns show nothing a folder row can fill in this view, so each is given width 0.
    for (int col : {2, 3, 4, 9, 10, 11, 12})
        EXPECT_EQ(w.grdAcct.ColWidth(col), 0) << col;
    // Go to Chart from a folder row goes to its folder node.
    hands::ClickCell(w.grdAcctView, 0, 0);
    ASSERT_TRUE(Menu("Chart|Go to Chart"));
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->currentItem()), "G_ 2");
    // All Accounts lists every account whatever is selected, and names the root.
    ASSERT_TRUE(Menu("Options|View Properties By|All Accounts"));
    // The selected node is still group 2, which has four accounts below it, so eight rows show
    // that the selection no longer limits the list.
    EXPECT_EQ(w.FilledRows(), 8);
    EXPECT_TRUE(w.lblCOA[4]->text().startsWith("       Contents of: Chart of Accounts"));
}

TEST_P(COASelWindowTest, DuplicateNamesGetReplacementKeys) {
    std::vector<Row> rows = DefaultChart();
    // The new rows take chart positions 26 to 31, so account 17 is at position 30, the index named
    // in the box. Account 16 is the first Cash and keeps the plain key. The existing account CASH
    // does not clash with it, because keys differ by case.
    rows.push_back({1, 11, 1000, "More"});
    rows.push_back({2, 19, 1000, "More Group"});
    rows.push_back({3, 20, 1700, "More Cash"});
    rows.push_back({4, 16, 1700, "Cash"});
    rows.push_back({4, 17, 1700, "Cash"});
    rows.push_back({4, 18, 1700, "Cash"});
    Seed(rows);
    // Answers are scripted before Open because the boxes come up while the tree loads. Accounts 17
    // and 18 each raise one: the first is ignored, the second answered with Abort.
    boxes.Answer(vb::vbIgnore).Answer(vb::vbAbort);
    Open();
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_TRUE(boxes.Boxes()[0].prompt.startsWith("Duplicate Account Name:\r\n     Cash\r\n\r\n"
                                                   "Change name for Account number 17 with index: 30"))
        << boxes.Boxes()[0].prompt.toStdString();
    EXPECT_TRUE(boxes.Boxes()[0].prompt.endsWith("Select Abort to Ignore All."));
    EXPECT_EQ(boxes.Boxes()[0].defaultAnswer(), vb::vbIgnore);
    EXPECT_NE(Node("A_Cash"), nullptr);
    // A replacement key is the name, the account number and a running count of duplicates: Cash,
    // 17 and 1 give A_Cash171, then Cash, 18 and 2 give A_Cash182. The node's text stays Cash, so
    // the user does not see the replacement.
    EXPECT_NE(Node("A_Cash171"), nullptr);
    EXPECT_NE(Node("A_Cash182"), nullptr);
    EXPECT_EQ(Node("A_Cash171")->text(0), "Cash");
    // Abort set ignore-all: a refresh replaces the keys again without a box.
    ASSERT_TRUE(Menu("Edit|Refresh"));
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_NE(Node("A_Cash171"), nullptr);
}

TEST_P(COASelWindowTest, ExpandAndCollapseToLevel) {
    Seed();
    Open();
    // The key is looked up at each call, so no node pointer is kept from one command to the next.
    // The steps below build on one another: each starts from the expansion state the one before it
    // left, and moving a step changes what the later ones prove.
    auto expanded = [&](const char* key) { return Node(key)->isExpanded(); };
    // Collapse to Class with the root selected: exactly the classes show.
    ClickNode("R_Chart of Accounts");
    ASSERT_TRUE(Menu("Chart|Collapse to|Class"));
    EXPECT_TRUE(expanded("R_Chart of Accounts"));
    EXPECT_FALSE(expanded("F_ 1"));
    EXPECT_FALSE(Visible(Node("G_ 2")));
    // Expand to Category from the root: every class and group open, categories closed.
    ASSERT_TRUE(Menu("Chart|Expand to|Category"));
    EXPECT_TRUE(expanded("F_ 1"));
    EXPECT_TRUE(expanded("G_ 2"));
    EXPECT_FALSE(expanded("C_ 12"));
    // Expand to Account: everything below the selected node.
    ASSERT_TRUE(Menu("Chart|Expand to|Account"));
    EXPECT_TRUE(expanded("C_ 12"));
    // Collapse to Group from the root: classes keep their state, groups and categories close.
    ASSERT_TRUE(Menu("Chart|Collapse to|Group"));
    EXPECT_TRUE(expanded("F_ 1"));
    EXPECT_FALSE(expanded("G_ 2"));
    EXPECT_FALSE(expanded("C_ 12"));
    // Expand to Category on a collapsed class opens its groups but leaves the class closed.
    ClickExpanderTo("F_ 3", false);
    ASSERT_FALSE(expanded("F_ 3"));
    // The click selects the class without opening it, which the check after the command depends
    // on.
    ClickNode("F_ 3");
    ASSERT_TRUE(Menu("Chart|Expand to|Category"));
    EXPECT_FALSE(expanded("F_ 3"));
    EXPECT_TRUE(expanded("G_ 4"));
    // Collapse to Category on a group closes its categories only.
    ClickExpanderTo("C_ 15", true);
    ASSERT_TRUE(expanded("C_ 15"));
    ClickNode("G_ 4");
    ASSERT_TRUE(Menu("Chart|Collapse to|Category"));
    EXPECT_TRUE(expanded("G_ 4"));
    EXPECT_FALSE(expanded("C_ 15"));
    // With an account selected Expand to Class, Group and Category are not offered.
    ClickExpanderTo("C_ 15", true);
    ASSERT_TRUE(expanded("C_ 15"));
    ClickNode("A_Visa");
    // Menu is expected to fail here because the items are disabled. The two checks after the loop
    // show that the attempts left the tree as it was.
    for (const char* item : {"Class", "Group", "Category"})
        EXPECT_FALSE(Menu(QString("Chart|Expand to|") + item)) << item;
    EXPECT_TRUE(expanded("C_ 15"));
    EXPECT_FALSE(expanded("A_Visa"));
}

TEST_P(COASelWindowTest, CommandsFollowTheSelectedLevel) {
    Seed();
    auto& w = Open();
    struct Case {
        const char* key;
        bool items[6]; // Expand to Class, Group, Category; Collapse to Class, Group, Category
    } cases[] = {
        {"R_Chart of Accounts", {true, true, true, true, true, true}},
        {"F_ 1", {false, true, true, true, true, true}},
        {"G_ 2", {false, false, true, true, true, true}},
        {"C_ 12", {false, false, false, false, false, true}},
        {"A_CASH", {false, false, false, false, false, false}},
    };
    // The menu arrays count from 1 and items from 0, with the collapse flags after the three
    // expand flags. For i = 1 the flags are items[0] and items[3], for i = 3 they are items[2] and
    // items[5].
    for (const Case& c : cases) {
        ClickNode(c.key);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(w.mnuExpandtoLevel[size_t(i)]->isEnabled(), c.items[i - 1]) << c.key << " expand " << i;
            EXPECT_EQ(w.mnuCollapsetoLevel[size_t(i)]->isEnabled(), c.items[i + 2])
                << c.key << " collapse " << i;
        }
    }
    ClickNode("A_CASH");
    // An account has nothing below it, so neither command applies. The class is open at this
    // point, so it can be collapsed but not expanded.
    EXPECT_FALSE(w.mnuExpand->isEnabled());
    EXPECT_FALSE(w.mnuCollapse->isEnabled());
    ClickNode("F_ 1");
    EXPECT_TRUE(w.mnuCollapse->isEnabled());
    EXPECT_FALSE(w.mnuExpand->isEnabled());
}

TEST_P(COASelWindowTest, SettingsLoadWithTheirDefaultsAndGoBackOnClose) {
    Seed();
    // Each stored value takes a different path through loading: a split of 0 is replaced, a view
    // number out of range is reported and replaced by view 1, a width of 40 is taken as it is, and
    // a width of 0 hides the column.
    Setting("Split", "0");
    Setting("ViewProp", "7");
    Setting("NameCOL", "40");
    Setting("Tax CodeCOL", "0");
    // The box about the view comes up during loading, so its answer has to be waiting before Open.
    boxes.Answer(vb::vbOK);
    auto& w = Open();
    EXPECT_EQ(w.SplitPercent, 41) << "a split of 0 reads back as 41";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.LastBox().prompt, "Invalid ini settings for View Prop 7");
    EXPECT_TRUE(w.mnuViewAccounts[1]->isChecked());
    EXPECT_EQ(w.ColWidths[1], 40);
    EXPECT_FALSE(w.mnuViewDetailItems[6]->isChecked());
    // ColWidths keeps the width of a hidden column as a negative number, while the grid itself
    // gets width 0. Showing the column again can therefore restore the width without asking for a
    // default.
    EXPECT_LT(w.ColWidths[6], 0) << "a hidden column keeps its default width";
    EXPECT_EQ(w.grdAcct.ColWidth(6), 0);
    EXPECT_FALSE(w.mnuViewDetailItems[2]->isChecked()) << "Account Number is hidden by default";
    EXPECT_TRUE(w.mnuViewDetailItems[5]->isChecked());
    // Showing a column again gives it the width it had.
    ASSERT_TRUE(Menu("Options|Show Columns|Tax Code"));
    EXPECT_EQ(w.grdAcct.ColWidth(6), mv::ChartWindowBase::GridTwipsOfWidth(w.ColWidths[6]));
    DragSplitTo(500);
    // The percentage is read before the window closes and compared with what the close wrote. It
    // must differ from 41, or the saved value would not prove that the drag was stored.
    const short split = w.SplitPercent;
    EXPECT_NE(split, 41) << "the bar moved";
    w.close();
    EXPECT_EQ(Saved("Split"), QString::number(split));
    // The view the user left keeps what the file holds, the value the box named too.
    EXPECT_EQ(Saved("ViewProp"), "7");
    EXPECT_EQ(Saved("NameCOL"), "40");
    // The defaults shown for keys the file lacks, left as shown, are not written.
    EXPECT_EQ(Saved("StatusBar"), "");
    EXPECT_EQ(Saved("Mar BalanceCOL"), "");
}

TEST_P(COASelWindowTest, FirstStartShowsTheDefaultButtonsAndAnUntouchedCloseWritesNone) {
    Seed();
    auto& w = Open();
    EXPECT_EQ(w.tbrToolbar->Layout(), (QStringList{"Copy", "Find", "Expand", "Collapse", "COA Custom",
                                                   "COA Master", "Help", "Close"}));
    EXPECT_TRUE(w.mnuShowToolbar->isChecked());
    EXPECT_TRUE(w.mnuShowToolBarText->isChecked());
    EXPECT_TRUE(w.mnuToolBarIcons[2]->isChecked());
    EXPECT_FALSE(w.mnuToolBarIcons[2]->isEnabled());
    EXPECT_TRUE(w.mnuToolBarIcons[1]->isEnabled());
    w.close();
    // An empty result stands for a key the file lacks. The four keys are read straight from the
    // file after the close, because the loaded window would show its defaults either way.
    const QString file = mv::QMWinIniName(), section = "Chart of Accounts Selection";
    // The toolbar the user left as it came up: none of its keys is written.
    for (const char* key : {"TBPreference", "ToolBar", "ToolBarText", "ToolBarIcons"})
        EXPECT_EQ(mv::GetIniValue(file, section, key), "") << key;
}

TEST_P(COASelWindowTest, StoredToolbarIsRebuiltAndUnknownButtonsReported) {
    Seed();
    // The stored layout is a list of button keys, each closed by a colon, so this value gives two
    // buttons in that order. No ToolBarText key is written, and the captions come up off, unlike
    // on the first start where no toolbar key is stored.
    Setting("TBPreference", "Refresh:Asset:");
    Setting("ToolBar", "0");
    Setting("ToolBarIcons", "1");
    auto& w = Open();
    EXPECT_EQ(w.tbrToolbar->Layout(), (QStringList{"Refresh", "Asset"}));
    EXPECT_TRUE(w.tbrToolbar->isHidden());
    EXPECT_FALSE(w.mnuShowToolbar->isChecked());
    EXPECT_TRUE(w.mnuToolBarIcons[1]->isChecked());
    EXPECT_FALSE(w.mnuShowToolBarText->isChecked());
    ASSERT_TRUE(Menu("Options|Show Toolbar"));
    ASSERT_TRUE(hands::ClickToolButton(w.tbrToolbar, "Go to Assets (Ctrl+1)")) << "captions are off";
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->currentItem()), "F_ 1");
    // A key without a command cannot be put on the toolbar; the handler still names it.
    boxes.Answer(vb::vbOK);
    // The handler is called directly, since no button with this key can be clicked.
    w.ToolbarButtonClick("Bogus");
    EXPECT_EQ(boxes.LastBox().prompt, "No toolbar click for button:\r\nBogus");
}

TEST_P(COASelWindowTest, SingleSelectionMarksOneCategoryAndCloseCollectsIt) {
    Seed();
    mv::LetCOASelSingle(true);
    mv::LetCOASelCode(1500);
    mv::CurCOAIdx = mv::COAIdxArrays{};
    // The preset has to be prepared in this order: the chart is read, the flags are sized to its
    // row count, and then the rows with the chosen code are marked. The window opened afterwards
    // shows category 13, whose code is 1500, as marked.
    mv::GRPIDXSQLReadAll(mv::CurCOAIdx);
    mv::SizeCOASel(mv::ChartCount(mv::CurCOAIdx));
    mv::MarkCOASelCode();
    auto& w = Open();
    EXPECT_LT(ChartTree::Tag(Node("C_ 13")), 0);
    EXPECT_EQ(ChartTree::Image(Node("C_ 13")), "coasel");
    EXPECT_FALSE(w.mnuExpandtoLevel[4]->isEnabled());
    EXPECT_FALSE(Node("C_ 12")->isExpanded()) << "single selection shows categories, not accounts";
    EXPECT_TRUE(Node("G_ 2")->isExpanded());
    // A category that opens is closed again at once.
    ClickExpanderTo("C_ 12", true);
    EXPECT_FALSE(Node("C_ 12")->isExpanded());

    QTreeWidgetItem* cash = Node("C_ 12");
    w.tvwCOA->scrollToItem(cash);
    // This clicks with the mouse directly and not through ClickNode, which would fire the timer
    // and leave nothing pending for the check below.
    QTest::mouseClick(w.tvwCOA->viewport(), Qt::LeftButton, {}, w.tvwCOA->visualItemRect(cash).center());
    EXPECT_EQ(w.tvwCOA->currentItem(), cash);
    EXPECT_LT(ChartTree::Tag(cash), 0) << "a click marks the category";
    EXPECT_GT(ChartTree::Tag(Node("C_ 13")), 0) << "and unmarks the other";
    EXPECT_EQ(ChartTree::Image(Node("C_ 13")), "assetclsd");
    EXPECT_TRUE(w.GridTimerPending()) << "the grid is refilled when the timer fires";
    EXPECT_EQ(w.Timer1->interval(), 100);
    // Clicking it again leaves it marked; a click on a class changes no mark.
    QTest::mouseClick(w.tvwCOA->viewport(), Qt::LeftButton, {}, w.tvwCOA->visualItemRect(cash).center());
    EXPECT_LT(ChartTree::Tag(cash), 0);
    // Closing through the menu is what hands the choice back: the code and name of the marked
    // category, and its row flag. Cash and Bank is the third row of the chart, hence row 3.
    ASSERT_TRUE(Menu("File|Close"));
    EXPECT_EQ(mv::GetCOASelCode(), 1100);
    EXPECT_EQ(mv::GetCOASelName(), "Cash and Bank");
    EXPECT_TRUE(mv::IsCOARowSelected(3));
}

TEST_P(COASelWindowTest, ClosingTheWindowOtherwiseKeepsThePreset) {
    Seed();
    mv::LetCOASelSingle(true);
    mv::LetCOASelCode(1500);
    auto& w = Open();
    ClickNode("C_ 12");
    EXPECT_LT(ChartTree::Tag(Node("C_ 12")), 0);
    // The window is closed without File|Close. The mark on category 12 is not collected, so the
    // preset code 1500 stays and the name stays empty.
    w.close();
    EXPECT_EQ(mv::GetCOASelCode(), 1500);
    EXPECT_EQ(mv::GetCOASelName(), "");
}

TEST_P(COASelWindowTest, MultipleSelectionMarksWholeBranchesAndKeysOnlyMove) {
    Seed();
    auto& w = Open();
    w.show();
    // The keys sent below need a window that is really on screen, so the test waits for it instead
    // of relying on show alone.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Single selection is off, so a mark on a group reaches its category and account too, and a
    // second click takes it off the branch again.
    ClickNode("G_ 4");
    EXPECT_LT(ChartTree::Tag(Node("G_ 4")), 0);
    EXPECT_LT(ChartTree::Tag(Node("C_ 15")), 0);
    EXPECT_LT(ChartTree::Tag(Node("A_Visa")), 0);
    ClickNode("G_ 4");
    EXPECT_GT(ChartTree::Tag(Node("A_Visa")), 0);
    // An arrow key moves without marking; Space marks; the next click only selects.
    ClickNode("A_CASH");
    ClickNode("A_CASH"); // marked and unmarked again
    ASSERT_GT(ChartTree::Tag(Node("A_CASH")), 0);
    QTest::keyClick(w.tvwCOA, Qt::Key_Down);
    QTreeWidgetItem* savings = Node("A_Savings/JOINT");
    EXPECT_EQ(w.tvwCOA->currentItem(), savings);
    EXPECT_GT(ChartTree::Tag(savings), 0);
    QTest::keyClick(w.tvwCOA, Qt::Key_Space);
    EXPECT_LT(ChartTree::Tag(savings), 0);
    QTreeWidgetItem* cash = Node("A_CASH");
    // The click after a key press is not treated as a toggle, so it takes two clicks to mark CASH
    // here: the first selects it, the second marks it.
    QTest::mouseClick(w.tvwCOA->viewport(), Qt::LeftButton, {}, w.tvwCOA->visualItemRect(cash).center());
    EXPECT_GT(ChartTree::Tag(cash), 0) << "the first click after a key only selects";
    QTest::mouseClick(w.tvwCOA->viewport(), Qt::LeftButton, {}, w.tvwCOA->visualItemRect(cash).center());
    EXPECT_LT(ChartTree::Tag(cash), 0);
    // The grid's Select marks the row's node; an unmarked row offers no Unselect.
    ClickNode("C_ 15");
    ClickNode("C_ 15"); // marked and unmarked again, the grid showing its accounts
    ASSERT_GT(RowOf("Visa"), 0);
    QMap<QString, bool> items = GridPopup(1, RowOf("Visa"), "Select");
    EXPECT_TRUE(items.value("Select"));
    EXPECT_FALSE(items.value("Unselect", true));
    EXPECT_LT(ChartTree::Tag(Node("A_Visa")), 0);
    items = GridPopup(1, RowOf("Visa"));
    // Once Visa is marked the two items trade states. The default of true makes the check on
    // Select fail if the menu did not open at all.
    EXPECT_FALSE(items.value("Select", true));
    EXPECT_TRUE(items.value("Unselect"));
}

TEST_P(COASelWindowTest, WindowKeysGoToClassesAndTheRoot) {
    Seed();
    auto& w = Open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.tvwCOA->setFocus();
    // Ctrl with a digit goes to the class in that place of the chart, not to the heading with that
    // number: 2 is Liabilities, whose heading number is 3.
    QTest::keyClick(w.tvwCOA, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->currentItem()), "F_ 3");
    QTest::keyClick(w.tvwCOA, Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->currentItem()), "F_ 3") << "Shift added: nothing";
    ClickNode("A_Salary");
    // From an account the command moves to the class after the one the account belongs to: Salary
    // lies under Income, heading 7, so Expenses, heading 9, is next. On the last class it stays
    // where it is.
    QTest::keyClick(w.tvwCOA, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->currentItem()), "F_ 9");
    QTest::keyClick(w.tvwCOA, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->currentItem()), "F_ 9") << "no class after expenses";
    QTest::keyClick(w.tvwCOA, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->currentItem()), "R_Chart of Accounts");
    // Ctrl with the keypad minus collapses to the classes.
    QTest::keyClick(w.tvwCOA, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_FALSE(Node("F_ 1")->isExpanded());
    QTest::keyClick(w.tvwCOA, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_TRUE(Node("C_ 12")->isExpanded());
}

TEST_P(COASelWindowTest, FindNextSortAndGoToColumn) {
    Seed();
    auto& w = Open();
    ClickNode("R_Chart of Accounts");
    // The handler is set before the menu command that brings up the dialog. If Find Next cannot be
    // clicked it closes the dialog, so the test fails on its checks and does not hang. Searching
    // for visa finds Visa, so case does not matter.
    hands::WhenShown("frmFind", [](QWidget* find) {
        hands::Type(find, "visa");
        if (!hands::ClickButton(find, "Find Next")) find->close();
    });
    ASSERT_TRUE(Menu("Chart|Find in Chart..."));
    hands::Settle();
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->currentItem()), "A_Visa");
    // Sort By item 4 (Account Number) sorts on column 3; item 1 refills in chart order.
    ClickNode("C_ 12");
    ASSERT_TRUE(Menu("Properties|Sort By|Starting Balance"));
    EXPECT_TRUE(w.mnuViewAcctsSortByItems[4]->isChecked());
    // Sort item 1 is the chart order, so the other items sit one above their column: item 4 sorts
    // on column 3.
    EXPECT_EQ(w.grdAcct.SortKey(1), 3);
    // Choosing the same item again turns the order round, which puts 1000.00 before 250.50. With
    // Savings/JOINT on top, the return of CASH to row 1 proves that the next command restored the
    // chart order.
    ASSERT_TRUE(Menu("Properties|Sort By|Starting Balance"));
    EXPECT_EQ(w.grdAcct.SortKeyOrder(1), vb::SortOrderDescending);
    EXPECT_EQ(Cell(1, 1), "Savings/JOINT");
    ASSERT_TRUE(Menu("Properties|Sort By|Chart of Accounts"));
    EXPECT_EQ(Cell(1, 1), "CASH");
    // Going to a hidden column shows it first.
    ClickNode("A_CASH");
    EXPECT_EQ(w.grdAcct.ColWidth(2), 0);
    w.tvwCOA->setFocus();
    ASSERT_TRUE(Menu("Properties|Account Number"));
    EXPECT_GT(w.grdAcct.ColWidth(2), 0);
    EXPECT_TRUE(w.mnuViewDetailItems[2]->isChecked());
    EXPECT_EQ(w.grdAcct.ActiveCol(), 2);
    EXPECT_EQ(w.grdAcct.ActiveRow(), RowOf("CASH"));
    // The row highlight follows clicks.
    hands::ClickCell(w.grdAcctView, 1, 0);
    EXPECT_EQ(w.HighlightedRow, 2);
    EXPECT_EQ(w.grdAcct.Info(1, 2).backColor, QColor(255, 255, 0));
}

TEST_P(COASelWindowTest, ColumnSets) {
    Seed();
    auto& w = Open();
    ASSERT_TRUE(Menu("Options|Show Columns|Show A/L Info"));
    // The set is columns 1 to 4 and 15 to 25, so 5 to 14 must be switched off, including those
    // shown by default. Each of the three commands replaces the whole set, so the order of the
    // steps does not matter to the result.
    for (int c = 1; c <= 25; ++c)
        EXPECT_EQ(w.mnuViewDetailItems[size_t(c)]->isChecked(), c <= 4 || c >= 15) << c;
    ASSERT_TRUE(Menu("Options|Show Columns|Reset to Default"));
    for (int c = 1; c <= 25; ++c)
        EXPECT_EQ(w.mnuViewDetailItems[size_t(c)]->isChecked(), c == 1 || (c >= 3 && c <= 7)) << c;
    ASSERT_TRUE(Menu("Options|Show Columns|Show All"));
    for (int c = 1; c <= 25; ++c)
        EXPECT_TRUE(w.mnuViewDetailItems[size_t(c)]->isChecked()) << c;
}

TEST_P(COASelWindowTest, TheEngineStartUpResetsTheSelectionThroughItsHooks) {
    // The hooks are cleared first, so the calls below can reach the selection just through what
    // InstallChartSelectionHooks puts in place.
    mv::ResetTrnEngineHooks();
    mv::InstallChartSelectionHooks();
    // Nine set flags stand for a selection left from earlier use. The reset shrinks them to two,
    // indexes 0 and 1, both needed because rows count from 1. Row 50 lies past the end and must
    // read as not selected.
    mv::COASel().RowSelected.assign(9, true);
    mv::TrnEngineHooks().resetCOASel();
    mv::TrnEngineHooks().letCOASelSingle(true);
    EXPECT_TRUE(mv::GetCOASelSingle());
    EXPECT_EQ(mv::COASel().RowSelected.size(), 2u);
    EXPECT_FALSE(mv::IsCOARowSelected(1));
    EXPECT_FALSE(mv::IsCOARowSelected(50));
}

TEST_P(COASelWindowTest, AnEntityWithOneAccountOpensOnTheMasterChart) {
    // The chart has a single account and one category without accounts. The custom chart would
    // drop that category, so finding C_ 14 confirms that the master chart is loaded and not merely
    // checked in the menu.
    Seed({{1, 1, 1000, "Assets"},
          {2, 2, 1000, "Current"},
          {3, 12, 1100, "Cash"},
          {4, 1, 1100, "CASH"},
          {3, 14, 1600, "Empty"}});
    auto& w = Open();
    EXPECT_TRUE(w.mnuCustomMaster[2]->isChecked());
    EXPECT_NE(Node("C_ 14"), nullptr);
}

TEST_P(COASelWindowTest, RightsDisableTheQualifierAndGuardColumns) {
    Seed();
    QFile catalogue(ProgramFolder() + "/Userprofile.ini");
    ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
    catalogue.write(
        "[Last Updated]\r\nVersion=2.0\r\n[Accounts]=400\r\nInfo=401,1,-1\r\nBalances=402,0,-1\r\n"
        "Tax Codes=404,1,-1\r\nQualifiers=407,0,-1\r\n");
    catalogue.close();
    // The order matters: the old profiles are dropped, the new ones are built from the catalogue
    // just written, a column is added for the new user, and only then is it named and signed on.
    // The check on function 407 stops the test if the denial did not take.
    mv::ResetUserProfiles();
    mv::SetAdminPassword("Boss");
    ASSERT_TRUE(mv::CreateUserProfiles());
    mv::AddNewUserColumns();
    const long bob = mv::EditUserCol();
    mv::SetUserNameofCol(mv::PermissionGrid(), bob, "Bob");
    mv::SetCurUser("Bob", bob);
    ASSERT_TRUE(mv::NoPermission(bob, 407));
    // A width stored for a denied column must not bring it back: column 3 still gets width 0
    // below, although the file says 33.
    Setting("Starting BalanceCOL", "33");
    auto& w = Open();
    EXPECT_FALSE(w.mnuQualifier->isEnabled());
    EXPECT_FALSE(w.findChild<QAction*>("mnuPUCOAQualifier")->isEnabled());
    EXPECT_FALSE(w.findChild<QAction*>("mnuPUPropQualifier")->isEnabled());
    for (int col : {3, 4}) {
        EXPECT_FALSE(w.mnuViewDetailItems[size_t(col)]->isEnabled()) << col;
        EXPECT_FALSE(w.mnuProp[size_t(col)]->isEnabled()) << col;
        EXPECT_EQ(w.grdAcct.ColWidth(col), 0) << col;
    }
    EXPECT_TRUE(w.mnuViewDetailItems[6]->isEnabled());
    EXPECT_TRUE(w.mnuColShowALInfo->isEnabled());
    // A denied column's width is not written back.
    Setting("Starting BalanceCOL", "");
    w.close();
    EXPECT_EQ(Saved("Starting BalanceCOL"), "");
    // The sign-on made by this test is cleared again as its last step.
    mv::ResetUserProfiles();
}

TEST_P(COASelWindowTest, ACallerChoosesACategoryThroughTheModalWindow) {
    Seed();
    QString name;
    // The handler is set first because ChooseChartCategory returns only after the window closes.
    // It uses EXPECT and not ASSERT: an ASSERT would leave the handler early, with the modal
    // window still open and the caller still inside it.
    hands::WhenShown("frmCOASel", [](QWidget* top) {
        auto* w = qobject_cast<mv::frmCOASel*>(top);
        EXPECT_LT(ChartTree::Tag(w->tvwCOA->NodeByKey("C_ 15")), 0) << "the preset shows marked";
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        hands::Show(w);
        EXPECT_TRUE(hands::ClickTreeItem(w->tvwCOA, w->tvwCOA->NodeByKey("C_ 16")));
        const bool closed = hands::ClickMenu(w, "File|Close");
        EXPECT_TRUE(closed);
        if (!closed) w->close(); // never leave the caller waiting
    });
    const qint32 code = mv::ChooseChartCategory(10100, name);
    // The preset was 10100, so 13100 and the name Opening can only come from the click on category
    // 16 followed by File|Close.
    EXPECT_EQ(code, 13100);
    EXPECT_EQ(name, "Opening");
    EXPECT_TRUE(mv::GetCOASelSingle());
}

TEST_P(COASelWindowTest, StatusBarAndShortcutMenus) {
    Seed();
    auto& w = Open();
    ClickNode("C_ 12");
    // The text has three parts, each set apart by ten spaces: level and name, the path from the
    // root with backslashes, and the number of accounts below, here CASH and Savings/JOINT.
    EXPECT_EQ(w.sbrPanel1->text(), "Category: Cash and Bank" + QString(10, ' ') +
                                       " Path: Chart of Accounts\\Assets\\Current Assets\\Cash and Bank" +
                                       QString(10, ' ') + " 2 Account(s)");
    ASSERT_TRUE(hands::RightClickTreeItem(w.tvwCOA, Node("C_ 12")));
    hands::Settle();
    EXPECT_FALSE(hands::PopupShows().contains("&Go to Properties"));
    hands::ChooseInNextPopup("");
    hands::Settle();
    ClickNode("A_CASH");
    ASSERT_TRUE(hands::RightClickTreeItem(w.tvwCOA, Node("A_CASH")));
    hands::Settle();
    EXPECT_TRUE(hands::PopupShows().contains("&Go to Properties"));
    hands::ChooseInNextPopup("");
    hands::Settle();
    EXPECT_TRUE(w.sbrPanel1->text().startsWith("Account: CASH"));
    // This array counts from 0, unlike the column and sort arrays, where sort item 25 belongs to
    // column 24.
    EXPECT_EQ(w.mnugotoClass[0]->text(), "&Assets\tCtrl + 1");
    EXPECT_EQ(w.mnuViewDetailItems[15]->text(), "&1 Price");
    EXPECT_EQ(w.mnuViewAcctsSortByItems[25]->text(), "&0 Proceeds");
    EXPECT_EQ(w.ColHeadings[24], "0 Proceeds");
}

TEST_P(COASelWindowTest, LayoutFollowsTheSplitAndKeepsTheGridOnScreen) {
    Seed();
    auto& w = Open();
    Shown();
    EXPECT_EQ(w.SplitPercent, 41) << "the default split";
    const int a = w.fraCOA->width(), b = w.picSplit->width();
    // The tree gets its percentage of the frame less one and a half bar widths, with the division
    // cutting off the fraction. For a frame of 1000 and a bar of 4 that is 41 * 994 / 100 = 407.
    // nearbyint rounds a half to the even number, so a bar of 5 gives 992.5, then 992, and a tree
    // of 406.
    EXPECT_EQ(w.tvwCOA->width(), 41 * int(std::nearbyint(a - b - b / 2.0)) / 100);
    EXPECT_EQ(w.grdAcctView->x(), w.picSplit->x() + b);
    // A drop at the far right: the bar stops 10 pixels short, the grid keeps 20 pixels.
    DragSplitTo(a);
    EXPECT_LE(w.picSplit->x(), a - 10);
    EXPECT_EQ(w.grdAcctView->width(), 20);
    // A drop at the far left: percentage 0, the tree has no width.
    DragSplitTo(0);
    EXPECT_EQ(w.SplitPercent, 0);
    EXPECT_EQ(w.tvwCOA->width(), 0);
}

TEST_P(COASelWindowTest, TheGridIsReadOnlyAndShiftTabGoesBackToTheTree) {
    Seed();
    auto& w = Open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ClickNode("C_ 12");
    // The view's cell 0, 2 is grid row 1, column 3, the starting balance of CASH. Typing, F2 and
    // Enter are the usual ways to begin or finish an edit.
    hands::ClickCell(w.grdAcctView, 0, 2);
    QTest::keyClicks(w.grdAcctView, "99");
    QTest::keyClick(w.grdAcctView, Qt::Key_F2);
    QTest::keyClick(w.grdAcctView, Qt::Key_Return);
    EXPECT_EQ(Cell(3, 1), "250.50") << "typing never changes a cell";
    hands::ClickCell(w.grdAcctView, 0, 0);
    hands::Press(&w, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(w.tvwCOA->hasFocus());
    // Copy from the tree puts the node's text on the clipboard.
    QString copied;
    // The hook captures a local variable by reference, so the hooks have to be reset before the
    // test returns; a later copy would otherwise write to a string that is gone.
    mv::Hooks().clipboardSetText = [&](const QString& t) { copied = t; };
    mv::Hooks().clipboardClear = [] {};
    ASSERT_TRUE(Menu("Edit|Copy"));
    EXPECT_EQ(copied, "Cash and Bank");
    mv::ResetToolkitHooks();
}

TEST_P(COASelWindowTest, ViewActiveShowsAccountsByTheirYears) {
    Seed();
    // SetUp makes 2026 the current year. An account closed in 2020 and one opening in 2030 lie on
    // either side of it. The dates are written before Open, so the first load already sees them.
    Exec("UPDATE Accounts SET Delete_Date = '2020-12-31 00:00:00' WHERE Entity_No = 1 AND Account_No = 8");
    Exec("UPDATE Accounts SET Start_Date = '2030-01-01 00:00:00' WHERE Entity_No = 1 AND Account_No = 2");
    auto& w = Open();
    EXPECT_EQ(Node("A_Groceries"), nullptr) << "closed before the current year";
    EXPECT_EQ(Node("A_Savings/JOINT"), nullptr) << "opens after the current year";
    EXPECT_NE(Node("A_CASH"), nullptr);
    ASSERT_TRUE(Menu("Chart|View|Inactive Accounts Only For Current Year"));
    EXPECT_TRUE(w.mnuViewActive[2]->isChecked());
    EXPECT_FALSE(w.mnuViewActive[2]->isEnabled());
    EXPECT_TRUE(w.mnuViewActive[1]->isEnabled());
    EXPECT_NE(Node("A_Groceries"), nullptr);
    EXPECT_EQ(Node("A_CASH"), nullptr);
    ASSERT_TRUE(Menu("Chart|View|All Accounts For All Years"));
    EXPECT_NE(Node("A_Groceries"), nullptr);
    EXPECT_NE(Node("A_CASH"), nullptr);
    w.close();
    // The number saved is the view's place in the menu: 1 active, 2 inactive, 3 all accounts.
    EXPECT_EQ(Saved("ViewActive"), "3");
}

TEST_P(COASelWindowTest, APresetCategoryShowsEvenWhenTheQualifierHidesIt) {
    Seed();
    mv::ChartQualifier().pattern = [] { return QStringLiteral("JOINT"); };
    // Credit Cards holds just Visa, which fails this test, so the category would normally drop out
    // of the tree. It stays because it is marked, and shows without the account.
    mv::ChartQualifier().passes = [](const QString& name) { return name.endsWith("/JOINT"); };
    mv::LetCOASelSingle(true);
    mv::LetCOASelCode(10100);
    mv::GRPIDXSQLReadAll(mv::CurCOAIdx);
    mv::SizeCOASel(mv::ChartCount(mv::CurCOAIdx));
    mv::MarkCOASelCode();
    Open();
    ASSERT_NE(Node("C_ 15"), nullptr);
    EXPECT_LT(ChartTree::Tag(Node("C_ 15")), 0);
    EXPECT_EQ(Node("A_Visa"), nullptr);
}

TEST_P(COASelWindowTest, AnEmptyChartShowsTheRootAlone) {
    // This is the count row at index 0 with a count of 0. Seed is not used, so there are no
    // headings, accounts or balances, and loading has to cope with a chart that has no rows.
    Exec("INSERT INTO COAIdx (Entity_No,Index_No,Account_Code,Tax_Code,Group_Type,Pass,Group_No) "
         "VALUES (1,0,0,0,0,0,0)");
    auto& w = Open();
    EXPECT_EQ(w.tvwCOA->NodeCount(), 1);
    EXPECT_EQ(w.tvwCOA->Node(1)->childCount(), 0);
    EXPECT_EQ(w.FilledRows(), 0);
    EXPECT_EQ(w.grdAcct.MaxRows(), 0);
}

TEST_P(COASelWindowTest, RowsOfUnknownTypesAndClassesAreReported) {
    std::vector<Row> rows = DefaultChart();
    // Seed treats any type of 4 or more as an account, so the row of type 5 also gets an account,
    // a balance and an index entry. The class with code 40000 lies beyond Expenses at 30000.
    rows.push_back({5, 30, 1000, "Odd"});
    rows.push_back({1, 31, 40000, "Beyond"});
    Seed(rows);
    // Classes always show: their two pictures each report the class.
    boxes.Answer(vb::vbOK).Answer(vb::vbOK);
    Open();
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].prompt, "Invalid Class 5 from account code  40000");
    EXPECT_EQ(boxes.Boxes()[1].prompt, "Invalid Class 5 from account code  40000");
    ASSERT_NE(Node("F_ 31"), nullptr);
    EXPECT_EQ(ChartTree::Image(Node("F_ 31")), "assetclsd");
    // The master chart takes every row, so the unknown type is reported too.
    boxes.Answer(vb::vbOK).Answer(vb::vbOK).Answer(vb::vbOK);
    ASSERT_TRUE(Menu("Chart|Master"));
    ASSERT_EQ(boxes.Boxes().size(), 5u);
    EXPECT_EQ(boxes.Boxes()[2].prompt, "Invalid type in loading Chart of Accounts 5");
}

TEST_P(COASelWindowTest, RefreshKeepsTheClickedNodeSelected) {
    Seed();
    auto& w = Open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTreeWidgetItem* visa = Node("A_Visa");
    w.tvwCOA->scrollToItem(visa);
    QTest::mouseClick(w.tvwCOA->viewport(), Qt::LeftButton, {}, w.tvwCOA->visualItemRect(visa).center());
    const long index = w.ClickedNodeIndex;
    // The index counts from 1, as Node does. It is checked before the refresh, since the node
    // pointer is not used after the tree is loaded again.
    EXPECT_EQ(w.tvwCOA->Node(int(index)), visa);
    // The rename changes the node's key from A_Visa to A_Visa Gold, so the old key could not find
    // it again. The selection is expected at the same place in the chart, under the new name.
    Exec("UPDATE Accounts SET Account_Name = 'Visa Gold' WHERE Entity_No = 1 AND Account_No = 5");
    ASSERT_TRUE(Menu("Edit|Refresh"));
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->currentItem()), "A_Visa Gold");
    EXPECT_TRUE(Node("C_ 12")->isExpanded());
}

TEST_P(COASelWindowTest, FindInChartAsksForTheTextAndFindNextGoesOn) {
    Seed();
    auto& w = Open();
    ClickNode("R_Chart of Accounts");
    // Find Next before any Find opens the dialog.
    bool asked = false;
    hands::WhenShown("frmFind", [&](QWidget* dialog) {
        auto* find = static_cast<mv::frmFind*>(dialog);
        asked = true;
        EXPECT_EQ(find->windowTitle(), "Find in Chart");
        // The letter occurs in the names of the root, Assets and Current Assets, so three searches
        // in a row have three different hits, each one node further down.
        hands::Type(find, "s");
        EXPECT_EQ(find->cboFind->currentText(), "s");
        const bool clicked = hands::ClickButton(find, "Find Next");
        EXPECT_TRUE(clicked);
        if (!clicked) find->close();
    });
    ASSERT_TRUE(Menu("Chart|Find Next in Chart"));
    hands::Settle();
    ASSERT_TRUE(asked);
    ASSERT_NE(w.tvwCOA->currentItem(), nullptr);
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->currentItem()), "R_Chart of Accounts")
        << "the search starts at the selected node";
    ASSERT_TRUE(Menu("Chart|Find Next in Chart"));
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->currentItem()), "F_ 1") << "and goes on after its hit";
    ASSERT_TRUE(Menu("Chart|Find Next in Chart"));
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->currentItem()), "G_ 2");
    // After the user moves elsewhere, the next search starts there.
    ClickNode("F_ 3");
    // Liabilities contains the letter itself. Landing on F_ 3 shows that a search begun after the
    // user moved includes the selected node, while one that follows its own hit starts after it.
    ASSERT_TRUE(Menu("Chart|Find Next in Chart"));
    EXPECT_EQ(ChartTree::Key(w.tvwCOA->currentItem()), "F_ 3");
}

// Tests written with TEST_P run only for a suite that is instantiated with parameters, so this
// line is what makes the tests above run.
MARAVEL_DB_ENGINES(COASelWindowTest);
