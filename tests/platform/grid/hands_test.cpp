// The window tests' hands on plain widgets: each gesture reaches the widget the way a user's
// does (typing starts a cell edit, a drop-down pick lands in the cell, a header click, a menu
// item by its captions, a context-menu item, a tree node), so the window tests built on them
// exercise the real event paths.
#include "platform/grid/grid_views.h"
#include "support/hands.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vb;

namespace {

struct GridWindow {
    SpreadGrid grid;
    QWidget window;
    SpreadView* view;
    GridWindow() {
        grid.SetMaxRows(4);
        grid.SetMaxCols(3);
        grid.SetCol(2);
        grid.SetRow(2);
        grid.SetCellType(CellTypeComboBox);
        grid.SetTypeComboBoxList("Buy\tSell\tDividend");
        view = new SpreadView(&grid, &window);
        auto* l = new QVBoxLayout(&window);
        l->addWidget(view);
        window.resize(500, 300);
        hands::Show(&window);
    }
};

} // namespace

TEST(Hands, TypingIntoACellStartsTheEditAndEnterCommits) {
    GridWindow w;
    int changes = 0;
    QObject::connect(&w.grid, &SpreadGrid::Change, [&](int, int) { ++changes; });
    hands::TypeIntoCell(w.view, 0, 0, "Acme");
    EXPECT_EQ(w.grid.CellText(1, 1), "Acme");
    EXPECT_EQ(hands::CellShows(w.view, 0, 0), "Acme");
    EXPECT_EQ(changes, 1);
    // Escape throws the typing away.
    hands::TypeIntoCell(w.view, 0, 0, "Other", Qt::Key_Escape);
    EXPECT_EQ(w.grid.CellText(1, 1), "Acme");
    // F2 then typing replaces what the cell holds.
    hands::ReplaceInCell(w.view, 0, 0, "Zeta", Qt::Key_Tab);
    EXPECT_EQ(w.grid.CellText(1, 1), "Zeta");
}

TEST(Hands, ADropDownPickLandsInTheCell) {
    GridWindow w;
    EXPECT_EQ(hands::CellDropDownItems(w.view, 1, 1), (QStringList{"Buy", "Sell", "Dividend"}));
    ASSERT_TRUE(hands::PickFromCellDropDown(w.view, 1, 1, "Sell"));
    EXPECT_EQ(w.grid.CellText(2, 2), "Sell");
    EXPECT_FALSE(hands::PickFromCellDropDown(w.view, 1, 1, "Nothing"));
}

TEST(Hands, MenusToolbarsPopupsTreesAndLabels) {
    QMainWindow mw;
    QMenu* file = mw.menuBar()->addMenu("&File");
    int opened = 0, popped = 0, tooled = 0;
    QAction* open = file->addAction("&Open...", [&] { ++opened; });
    QMenu* sub = file->addMenu("&Recent");
    int recent = 0;
    sub->addAction("&First", [&] { ++recent; });
    QToolBar* bar = mw.addToolBar("tb");
    bar->addAction("Post", [&] { ++tooled; });
    auto* tree = new QTreeWidget;
    auto* root = new QTreeWidgetItem(tree, {"Assets"});
    new QTreeWidgetItem(root, {"Cash"});
    mw.setCentralWidget(tree);
    mw.resize(400, 300);
    hands::Show(&mw);

    EXPECT_TRUE(hands::ClickMenu(&mw, "File|Open..."));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(hands::ClickMenu(&mw, "&File|&Recent|&First"));
    EXPECT_EQ(recent, 1);
    open->setEnabled(false);
    EXPECT_FALSE(hands::ClickMenu(&mw, "File|Open..."));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(hands::ClickToolButton(bar, "Post"));
    EXPECT_EQ(tooled, 1);

    ASSERT_TRUE(hands::ClickTreeNode(tree, "Cash"));
    EXPECT_EQ(tree->currentItem()->text(0), "Cash");

    QMenu pop;
    pop.addAction("&Add", [&] { ++popped; });
    pop.addSeparator();
    pop.addAction("&Delete");
    hands::ChooseInNextPopup("Add");
    pop.exec(mw.mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(popped, 1);

    QLabel plain("AT&T");
    EXPECT_EQ(hands::LabelShows(&plain), "AT&T");
    QLabel keyed("&Name");
    keyed.setBuddy(tree);
    EXPECT_EQ(hands::LabelShows(&keyed), "Name");
}
