// The chart window's commands: expand and collapse, navigation, view menus, toolbar and settings.
#include "accounts/chartwin/ChartWindowBase.h"

#include "accounts/chart/report_sections.h"
#include "accounts/chartwin/chart_keys.h"
#include "accounts/chartwin/chart_window_parts.h"
#include "data/accounts/account_classes.h"
#include "data/accounts/account_index.h"
#include "engine/rows/trn_engine.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/date_texts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "ui/toolkit/FrmCustomizeToolbar.h"
#include "ui/toolkit/spread_helpers.h"
#include "ui/toolkit/toolkit_hooks.h"
#include "users/user_profiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <cmath>

namespace mv {

// ---------------------------------------------------------------- expand and collapse

void ChartWindowBase::ExpandNode() {
    // currentItem() is null while nothing is selected, so the command then does nothing. Only the
    // selected node is opened; whatever was open or closed below it keeps its state.
    if (QTreeWidgetItem* n = tvwCOA->currentItem()) n->setExpanded(true);
}

void ChartWindowBase::CollapseNode() {
    if (QTreeWidgetItem* n = tvwCOA->currentItem()) n->setExpanded(false);
}

// Opens the selected node and the whole branch under it, not the whole tree unless the root is
// selected. The null test comes before HourglassOn and SetTreeVisible(false), so an early return
// never leaves either of them without its counterpart.
void ChartWindowBase::ExpandChart() {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return;
    HourglassOn();
    SetTreeVisible(false);
    if (node->text(0).isEmpty()) vb::MsgBox(QStringLiteral("No Item selected"));
    node->setExpanded(true);
    // SetSubtreeExpanded works on a whole row of siblings, so handing it the first child covers
    // all the children of the node.
    if (node->childCount() > 0) SetSubtreeExpanded(node->child(0), true);
    tvwCOA->scrollToItem(node);
    SetTreeVisible(true);
    HourglassOff();
}

// Mirror of ExpandChart: closes the selected node and the folders below it, so that opening the
// node again later shows a closed branch and not the old state.
void ChartWindowBase::CollapseChart() {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return;
    HourglassOn();
    SetTreeVisible(false);
    node->setExpanded(false);
    if (node->childCount() > 0) SetSubtreeExpanded(node->child(0), false);
    tvwCOA->scrollToItem(node);
    // The root was closed with the rest; opening it again leaves its direct children in view
    // instead of a single line.
    if (SelectedLevel() == 0) node->setExpanded(true);
    SetTreeVisible(true);
    tvwCOA->setFocus();
    HourglassOff();
}

// Sets every folder in the row of siblings that holds n, then recurses into each one's children.
// The first sibling's key decides for the whole row: with the prefix "A_" the row holds accounts
// and the recursion ends there. This relies on accounts and folders not being mixed under one
// parent with an account first.
void ChartWindowBase::SetSubtreeExpanded(QTreeWidgetItem* n, bool state) {
    QTreeWidgetItem* f = ChartTree::FirstSibling(n);
    if (!f || KeyPrefix(ChartTree::Key(f)) == QLatin1String("A_")) return;
    for (QTreeWidgetItem* s = f; s; s = ChartTree::NextSibling(s)) {
        // Nodes without children are skipped, as there is nothing to open or close; it also means
        // child(0) exists for the recursive call.
        if (s->childCount() > 0) {
            s->setExpanded(state);
            SetSubtreeExpanded(s->child(0), state);
        }
    }
}

// Opens the tree under the selected node down to the level given by item, counted from the root
// and not from the selection. Item 4 means everything and goes to ExpandChart. On a node at level
// 3 or deeper the other items do nothing.
void ChartWindowBase::ExpandToLevel(int item) {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return;
    const int level = SelectedLevel();
    if (item == 4) {
        ExpandChart();
        tvwCOA->setFocus();
        return;
    }
    if (level == 0) {
        node->setExpanded(true);
        // Depth is the number of further rows to open below the node's children. From the root,
        // item 2 passes 0: the level 1 nodes open and level 2 comes into view. Item 3 passes 1, so
        // the level 2 nodes open as well and level 3 shows.
        if (item == 2) ExpandBelowToDepth(node, 0);
        if (item == 3) ExpandBelowToDepth(node, 1);
    } else if (level == 1) {
        if (item == 2) node->setExpanded(true);
        if (item == 3) ExpandBelowToDepth(node, 0);
    } else if (level == 2) {
        if (item == 3) node->setExpanded(true);
    }
}

// Closes folders so that nothing deeper than level item stays open below the selected node. Item 1
// is left to CollapseChart, which also closes the node itself.
void ChartWindowBase::CollapseToLevel(int item) {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return;
    const int level = SelectedLevel();
    if (item == 1) {
        CollapseChart();
        return;
    }
    // The depth is item minus the level of the selection, which turns an absolute level into one
    // relative to the node. From the root, item 3 gives 3: level 1 and level 2 keep their state,
    // level 3 closes. From a level 1 node the same item gives 2 and again closes level 3.
    if (level == 0) SetExpandedBelow(node, false, item);
    if (level == 1) SetExpandedBelow(node, false, item - 1);
    if (level == 2) SetExpandedBelow(node, false, item - 2);
    // A level 3 node is itself the level to close, so it is collapsed directly instead of through
    // its children.
    if (level == 3 && item == 3) node->setExpanded(false);
}

// Wraps ExpandLevelsToDepth with the hourglass and the tree switched off during the walk. The node
// itself is not opened here, only its children and, with a depth above 0, their descendants.
void ChartWindowBase::ExpandBelowToDepth(QTreeWidgetItem* node, int depth) {
    if (node->childCount() > 0) {
        HourglassOn();
        SetTreeVisible(false);
        ExpandLevelsToDepth(node->child(0), depth);
        SetTreeVisible(true);
        HourglassOff();
    }
    if (QTreeWidgetItem* sel = tvwCOA->currentItem()) tvwCOA->scrollToItem(sel);
    // In single select mode the focus is left where it is; SetExpandedBelow, by contrast, always
    // moves it to the tree.
    if (!SingleSelectMode()) tvwCOA->setFocus();
}

// Opens the whole row of siblings and goes down while depth is above 0, so 0 opens this row alone
// and 1 also opens the row beneath. firstNode must not be null; the callers check childCount()
// before passing child(0).
void ChartWindowBase::ExpandLevelsToDepth(QTreeWidgetItem* firstNode, int depth) {
    QTreeWidgetItem* first = ChartTree::FirstSibling(firstNode);
    const bool accounts = KeyPrefix(ChartTree::Key(first)) == QLatin1String("A_");
    for (QTreeWidgetItem* n = first; n; n = ChartTree::NextSibling(n)) {
        n->setExpanded(true);
        // A row of accounts ends the descent after its first node, which saves walking what may be
        // a long list of leaves.
        if (accounts) break;
        if (depth > 0 && n->childCount() > 0) ExpandLevelsToDepth(n->child(0), depth - 1);
    }
}

// Sets the top row and up to depth rows below it, so depth limits how far down the change reaches.
// SetExpandedInLevels uses its depth the other way round, as the number of the first row to
// change. The key is tested for each node here, and the walk of a row stops at the first account.
void ChartWindowBase::SetExpandedToDepth(QTreeWidgetItem* firstNode, bool expanded, int depth) {
    QTreeWidgetItem* first = ChartTree::FirstSibling(firstNode);
    for (QTreeWidgetItem* n = first; n; n = ChartTree::NextSibling(n)) {
        n->setExpanded(expanded);
        if (KeyPrefix(ChartTree::Key(n)) == QLatin1String("A_")) return;
        if (depth > 0 && n->childCount() > 0) SetExpandedToDepth(n->child(0), expanded, depth - 1);
    }
}

// Frame for SetExpandedInLevels, as ExpandBelowToDepth is for ExpandLevelsToDepth: hourglass, tree
// off, walk, tree on. Scrolling comes last, once the rows have their final places, to bring the
// selection back into view.
void ChartWindowBase::SetExpandedBelow(QTreeWidgetItem* node, bool expanded, int depth) {
    if (node->childCount() > 0) {
        HourglassOn();
        SetTreeVisible(false);
        SetExpandedInLevels(node->child(0), expanded, depth);
        SetTreeVisible(true);
        HourglassOff();
    }
    if (QTreeWidgetItem* sel = tvwCOA->currentItem()) tvwCOA->scrollToItem(sel);
    tvwCOA->setFocus();
}

void ChartWindowBase::SetExpandedInLevels(QTreeWidgetItem* firstNode, bool expanded, int depth) {
    QTreeWidgetItem* first = ChartTree::FirstSibling(firstNode);
    const bool accounts = KeyPrefix(ChartTree::Key(first)) == QLatin1String("A_");
    for (QTreeWidgetItem* n = first; n; n = ChartTree::NextSibling(n)) {
        // Rows above the target are passed through untouched, and from the target down each row is
        // set. With depth 2 the first row is skipped, the next is reached with 1 and changed, and
        // those below get 0 and less and are changed too. A depth of 0 from the caller therefore
        // acts like 1.
        if (depth <= 1) n->setExpanded(expanded);
        if (accounts) break;
        if (n->childCount() > 0) SetExpandedInLevels(n->child(0), expanded, depth - 1);
    }
}

// ---------------------------------------------------------------- navigation

void ChartWindowBase::GotoClass(int accountClass) {
    const COAIdxArrays& c = Chart();
    const qint32 count = ChartCount(c);
    // Chart rows count from 1. The extra test against the size of Group_Type keeps the loop inside
    // the array should the count be larger.
    for (qint32 p = 1; p <= count && size_t(p) < c.Group_Type.size(); ++p) {
        // Only rows of group type 1 are looked at, which are the ones keyed with FolderNodeKey(1,
        // ...). The class comes from the row's account code, in the numbering 0 to 4 that
        // GotoNextClass and the toolbar use.
        if (c.Group_Type[size_t(p)] != 1 || ClassofCode(c.Account_Code[size_t(p)]) != accountClass) continue;
        if (QTreeWidgetItem* node = tvwCOA->NodeByKey(FolderNodeKey(1, c.Group_No[size_t(p)]))) {
            tvwCOA->setCurrentItem(node);
            tvwCOA->scrollToItem(node);
            tvwCOA->setFocus();
        }
        // The first matching row settles the search, even if the tree has no node for it; the
        // selection then stays as it was.
        return;
    }
}

// Steps to the class before (-1) or after (1) the one of the given chart row. There is no
// wrapping: at class 0 a step back does nothing, and at class 4 a step forward does nothing.
void ChartWindowBase::GotoNextClass(long position, int direction) {
    const COAIdxArrays& c = Chart();
    // The root has no chart row and so no class to step from.
    if (position < 1 || size_t(position) >= c.Account_Code.size()) return;
    const int k = ClassofCode(c.Account_Code[size_t(position)]);
    if (direction == -1 && k > 0) GotoClass(k - 1);
    if (direction == 1 && k < 4) GotoClass(k + 1);
}

// Searches the tree either with the stored text or by way of the dialog. Find Next without an
// earlier search text turns into a plain Find, so the user is asked for one.
void ChartWindowBase::FindInChart(bool next) {
    if (ChartFind.text.isEmpty()) next = false;
    const long selected = tvwCOA->IndexOf(tvwCOA->currentItem());
    // A search continues only while the selection still stands just before the stored start. With
    // nextStart 13 and node 12 selected the value is kept; if the user has moved to node 20 it
    // becomes 20, so the search goes on from where the user is.
    if (ChartFind.nextStart != selected + 1) ChartFind.nextStart = selected;
    int found = 0;
    if (next)
        FindNextInTree(tvwCOA, ChartFind, tvwCOA->NodeCount(), found);
    else
        FindInTree(tvwCOA, ChartFind, tvwCOA->NodeCount(), StripAmpersands(QStringLiteral("Find in Chart")),
                   found);
    if (found > 0) m_treeActive = true;
}

// Same scheme as FindInChart, with grid rows in place of node indexes. The active cell is noted
// before the search because it is needed afterwards in both outcomes: to go back to it on a miss,
// and to take off its bold on a hit.
void ChartWindowBase::FindInProperties(bool next) {
    if (PropFind.text.isEmpty()) next = false;
    const int c0 = grdAcct.ActiveCol(), r0 = grdAcct.ActiveRow();
    if (PropFind.nextStart != r0 + 1) PropFind.nextStart = r0;
    int foundCol = 0, foundRow = 0;
    if (next)
        FindNextInSpread(grdAcct, PropFind, 1, grdAcct.MaxCols(), grdAcct.MaxRows(), foundCol, foundRow);
    else
        FindInSpread(grdAcct, PropFind, 1, grdAcct.MaxCols(), grdAcct.MaxRows(),
                     QStringLiteral("Find in Properties"), foundCol, foundRow);
    if (foundRow <= 0) {
        GotoSpreadCell(grdAcct, c0, r0);
        return;
    }
    SetSpreadCellBold(grdAcct, c0, r0, false);
    grdAcct_GotFocus();
}

// Translates a grid row into the key of its tree node. With view 3 unchecked the rows are keyed as
// accounts by the name in column 1. In view 3 a row may also be a folder, so the chart position
// kept as row data is looked up: group types 1 to 3 give a folder key, 4 an account key.
QString ChartWindowBase::GridRowKey(long row, bool& ok) {
    ok = true;
    const QString name = GetSpreadText(grdAcct, 1, int(row));
    if (!mnuViewAccounts[3]->isChecked()) return AccountNodeKey(name);
    const long p = grdAcct.RowData(int(row)).toLongLong();
    const COAIdxArrays& c = Chart();
    // A position outside the arrays becomes type 0, which matches neither branch below and ends in
    // the message with ok set to false.
    const qint16 type = p >= 0 && size_t(p) < c.Group_Type.size() ? c.Group_Type[size_t(p)] : qint16(0);
    if (type >= 1 && type <= 3) return FolderNodeKey(type, c.Group_No[size_t(p)]);
    if (type == 4) return AccountNodeKey(name);
    vb::MsgBox(QStringLiteral("Invalid type selected in Goto Chart ") + StrN(type));
    ok = false;
    return QString();
}

void ChartWindowBase::GotoChart() {
    const long row = grdAcct.ActiveRow();
    const QString name = GetSpreadText(grdAcct, 1, int(row));
    // A row without a name has no node to look for; the command then only hands the focus to the
    // tree.
    if (name.isEmpty()) {
        tvwCOA->setFocus();
        m_treeActive = true;
        return;
    }
    bool ok = true;
    const QString key = GridRowKey(row, ok);
    // The loop exists for the Retry answer, which looks the same key up again. Abort returns with
    // the focus and m_treeActive unchanged, while Ignore leaves the loop and goes to the tree with
    // its present selection.
    for (;;) {
        QTreeWidgetItem* node = tvwCOA->NodeByKey(key);
        if (node) {
            SelectNodeByKey(key);
            break;
        }
        HourglassOff();
        const int answer = vb::MsgBox(
            QStringLiteral("Error:") + StrN(35601) + QStringLiteral(" Element not found") + Crlf() +
                QStringLiteral("while Goto Chart for name: ") + name + Crlf() + QStringLiteral("Key: ") + key +
                ErrorBoxTrailer(),
            vb::vbAbortRetryIgnore);
        if (answer == vb::vbRetry) continue;
        if (answer == vb::vbAbort) return;
        break;
    }
    if (QTreeWidgetItem* sel = tvwCOA->currentItem()) tvwCOA->scrollToItem(sel);
    tvwCOA->setFocus();
    m_treeActive = true;
}

// Finds the grid row whose row data holds the chart position of the selected node. Returns 0 if
// the grid does not list that node, as grid rows count from 1.
long ChartWindowBase::GridRowOfSelectedNode() const {
    const long p = NodePosition(tvwCOA->currentItem());
    // The isValid() test is needed because row data that was never set converts to 0 and would
    // otherwise pass for a real position 0.
    for (int r = 1; r <= grdAcct.MaxRows(); ++r)
        if (grdAcct.RowData(r).toLongLong() == p && grdAcct.RowData(r).isValid()) return r;
    return 0;
}

// Moves to a column of the grid, on the row that belongs to the active pane: the selected node's
// row if the tree is active, else the grid's own active row. A column without width is first
// switched on through its menu command, so that check mark and grid agree.
void ChartWindowBase::GotoPropColumn(int column) {
    if (column < 1 || column > kGridCols) return;
    if (grdAcct.ColWidth(column) <= 0) ViewDetailItemClick(column);
    const long row = m_treeActive ? GridRowOfSelectedNode() : grdAcct.ActiveRow();
    if (row <= 0) return;
    GotoSpreadCell(grdAcct, column, int(row));
    // Must follow the choice of row above, which still depends on the tree being the active pane.
    m_treeActive = false;
    grdAcctView->setFocus();
}

// Puts all columns back to their default widths. A disabled menu entry marks a column the user is
// denied, see LoadWindowSettings, and gets width 0. A default that is not above 0 leaves its
// column unchecked.
void ChartWindowBase::ColDefault() {
    for (int i = 1; i <= kGridCols; ++i) {
        if (mnuViewDetailItems[size_t(i)]->isEnabled()) {
            ColWidths[size_t(i)] = DefaultColWidths[size_t(i)];
            mnuViewDetailItems[size_t(i)]->setChecked(ColWidths[size_t(i)] > 0);
        } else {
            ColWidths[size_t(i)] = 0;
        }
    }
    ApplyGridColumns();
}

// Leaves columns 1 to 4 and those from 15 on checked and unchecks 5 to 14. Only the check marks
// change here; the stored widths stay, so the other columns can come back as they were.
void ChartWindowBase::ColShowALInfo() {
    for (int i = 1; i <= kGridCols; ++i)
        mnuViewDetailItems[size_t(i)]->setChecked(i <= 4 || i >= 15);
    ApplyGridColumns();
}

// Disabled entries are passed over, so a denied column is not checked by this command.
void ChartWindowBase::ColShowAll() {
    for (int i = 1; i <= kGridCols; ++i)
        if (mnuViewDetailItems[size_t(i)]->isEnabled()) mnuViewDetailItems[size_t(i)]->setChecked(true);
    ApplyGridColumns();
}

// m_treeActive decides what is copied: the selected node's text or something from the grid. In the
// grid a selected block goes before the single active cell. With the tree active but no node
// selected, the clipboard keeps its content.
void ChartWindowBase::CopyCommand() {
    if (m_treeActive) {
        if (QTreeWidgetItem* node = tvwCOA->currentItem()) {
            ClipboardClear();
            ClipboardSetText(node->text(0));
        }
        return;
    }
    if (SpreadHasSelection(grdAcct)) {
        CopySpreadToClipboard(grdAcct);
        return;
    }
    ClipboardClear();
    ClipboardSetText(GetSpreadText(grdAcct, grdAcct.ActiveCol(), grdAcct.ActiveRow()));
}

void ChartWindowBase::IncludeSoldClick() {
    mnuIncludeSold->setChecked(!mnuIncludeSold->isChecked());
    RebuildTreeAndGrid();
}

void ChartWindowBase::PrintScreenCommand() {
    PrintFormRetry(this);
}

void ChartWindowBase::PrintPropertiesCommand() {
    PrintSpread(grdAcct, QStringLiteral("Account Properties"));
}

void ChartWindowBase::ShowHelpTopic() {
    CallHelp(m_spec.helpTopic);
}

// Fills tree and grid anew after a change of filter. Unlike Refresh it does not call LoadChart
// itself. The tree ends up with the focus, so m_treeActive is set to match; CopyCommand and
// GotoPropColumn depend on that flag.
void ChartWindowBase::RebuildTreeAndGrid() {
    LoadChartTree();
    grdShowData();
    tvwCOA->setFocus();
    m_treeActive = true;
}

// Order matters: LoadChart comes first, ExpandChart then works on whatever node is current after
// it, and ReselectNode goes last of the three to bring back the node the user had clicked.
// ArrangeControls closes the sequence once the toolbar and panes are up to date.
void ChartWindowBase::Refresh() {
    LoadChart();
    ExpandChart();
    ReselectNode();
    fraCOA->update();
    tvwCOA->viewport()->update();
    grdAcctView->viewport()->update();
    tbrToolbar->update();
    ArrangeControls();
}

// Node indexes count from 1. If the remembered index no longer fits, the first node is taken: with
// 120 clicked and only 90 nodes left after a reload, the selection goes to node 1. An empty tree
// has no node to return, hence the null test.
void ChartWindowBase::ReselectNode() {
    long index = ClickedNodeIndex;
    if (index <= 0 || index > tvwCOA->NodeCount()) index = 1;
    if (QTreeWidgetItem* node = tvwCOA->Node(int(index))) {
        tvwCOA->setCurrentItem(node);
        tvwCOA->scrollToItem(node);
    }
}

void ChartWindowBase::UncheckViewActive() {
    for (int i = 1; i <= 3; ++i)
        mnuViewActive[size_t(i)]->setChecked(false);
}

// ---------------------------------------------------------------- view menus

void ChartWindowBase::ViewActiveClick(int item) {
    // The three entries act as a radio group. The chosen one is also disabled, so it cannot be
    // picked again and cause a needless rebuild.
    for (int i = 1; i <= 3; ++i) {
        mnuViewActive[size_t(i)]->setChecked(i == item);
        mnuViewActive[size_t(i)]->setEnabled(i != item);
    }
    RebuildTreeAndGrid();
}

void ChartWindowBase::UncheckViewProp() {
    for (int i = 1; i <= 3; ++i)
        mnuViewAccounts[size_t(i)]->setChecked(false);
}

// Derives the enabled state from the check marks, so it has to be called after they are set, as
// ViewAccountsClick does.
void ChartWindowBase::SetViewPropEnabled() {
    for (int i = 1; i <= 3; ++i)
        mnuViewAccounts[size_t(i)]->setEnabled(!mnuViewAccounts[size_t(i)]->isChecked());
}

// Reads entry 1 only and treats entry 2 as its opposite. Both check marks must therefore already
// be consistent, which CustomMasterClick sees to before calling.
void ChartWindowBase::SetCustomMasterEnabled() {
    const bool custom = mnuCustomMaster[1]->isChecked();
    mnuCustomMaster[1]->setEnabled(!custom);
    mnuCustomMaster[2]->setEnabled(custom);
}

// Changes which rows the grid lists; the tree is not reloaded. The columns are arranged before
// grdShowData fills the rows, and view 3, which lists folders too, has its own column arrangement.
void ChartWindowBase::ViewAccountsClick(int item) {
    if (mnuViewAccounts[size_t(item)]->isChecked()) return;
    UncheckViewProp();
    mnuViewAccounts[size_t(item)]->setChecked(true);
    SetViewPropEnabled();
    if (item == 3)
        HideFolderColumns();
    else
        ApplyGridColumns();
    grdShowData();
}

// Flips one column between shown and hidden using the width kept in ColWidths, which is not
// altered here. A kept width of 0 leaves the column hidden even with its entry checked.
void ChartWindowBase::ViewDetailItemClick(int item) {
    QAction* a = mnuViewDetailItems[size_t(item)];
    a->setChecked(!a->isChecked());
    grdAcct.SetColWidth(item, a->isChecked() ? GridTwipsOfWidth(ColWidths[size_t(item)]) : 0);
    grdAcct.SetColHiddenAt(item, !a->isChecked() || ColWidths[size_t(item)] == 0);
}

// Compares the qualifier's text and its exclude setting before and after the dialog and rebuilds
// only if one of them differs, so closing the dialog without a change costs nothing. Hooks that
// are not set are skipped, and exclude then counts as 0 on both sides.
void ChartWindowBase::QualifierClick() {
    const QString before = AcctQualifierText();
    const short excludeBefore = ChartQualifier().exclude ? ChartQualifier().exclude() : 0;
    if (ChartQualifier().showDialog) ChartQualifier().showDialog();
    const short excludeAfter = ChartQualifier().exclude ? ChartQualifier().exclude() : 0;
    if (AcctQualifierText() != before || excludeAfter != excludeBefore) RebuildTreeAndGrid();
}

void ChartWindowBase::CustomMasterClick(int item) {
    if (mnuCustomMaster[size_t(item)]->isChecked()) return;
    mnuCustomMaster[size_t(item)]->setChecked(true);
    // 3 - item names the other entry of the pair: 1 gives 2 and 2 gives 1.
    mnuCustomMaster[size_t(3 - item)]->setChecked(false);
    SetCustomMasterEnabled();
    // The key is taken as text before the reload, since a node pointer cannot be relied on once
    // the tree is filled again. SelectNodeByKey then looks for the same entry in the new tree.
    const QString key = ChartTree::Key(tvwCOA->currentItem());
    LoadChartTree();
    SelectNodeByKey(key);
    tvwCOA->setFocus();
    m_treeActive = true;
    ShowNodeStatus();
}

void ChartWindowBase::SortByClick(int item) {
    for (int i = 1; i <= 26; ++i)
        mnuViewAcctsSortByItems[size_t(i)]->setChecked(i == item);
    SortGridBy(item);
}

// Toggles on every call and takes no target state. A caller that wants a certain state must
// compare first, as LoadWindowSettings does.
void ChartWindowBase::ViewStatusbarClick() {
    mnuViewStatusbar->setChecked(!mnuViewStatusbar->isChecked());
    sbrCOA->setVisible(mnuViewStatusbar->isChecked());
    ArrangeControls();
}

void ChartWindowBase::ShowToolbarClick() {
    mnuShowToolbar->setChecked(!mnuShowToolbar->isChecked());
    tbrToolbar->setVisible(mnuShowToolbar->isChecked());
    ArrangeControls();
}

void ChartWindowBase::ShowToolbarTextClick() {
    mnuShowToolBarText->setChecked(!mnuShowToolBarText->isChecked());
    ApplyToolbarText();
    WaitSeconds(0.01);
    Refresh();
    ReselectNode();
}

// Item 1 stands for small icons and 2 for large ones. The early return avoids a full Refresh when
// the size is already in use.
void ChartWindowBase::ToolBarIconsClick(int item) {
    if (mnuToolBarIcons[size_t(item)]->isChecked()) return;
    mnuToolBarIcons[1]->setChecked(item == 1);
    mnuToolBarIcons[2]->setChecked(item == 2);
    short size = short(item);
    SetTBImageList(tbrToolbar, &imlToolbarSmall, &imlToolbarLarge, item == 1);
    SetIconSizeMenu(size);
    WaitSeconds(0.01);
    Refresh();
}

void ChartWindowBase::ToolBarCustomizeClick() {
    Customize();
    ArrangeControls();
}

void ChartWindowBase::ToolBarResetClick() {
    ResetToolbar();
    WaitSeconds(0.01);
    Refresh();
}

// ---------------------------------------------------------------- toolbar

void ChartWindowBase::InitToolbar() {
    tbrToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The steps build on each other: the split fills AllButtonKeys and ButtonTips, from which the
    // image lists are made, and the default buttons must be known before LoadToolbarSettings,
    // which falls back on them when the file holds no button list.
    SplitTBKeyTips(m_spec.buttonTable, AllButtonKeys, ButtonTips);
    SetDefaultButtons(m_spec.defaultList);
    FillImageList(imlToolbarSmall, AllButtonKeys);
    FillImageList(imlToolbarLarge, AllButtonKeys);
    LoadTBImageKeys(tbrToolbar, &imlToolbarSmall, &imlToolbarLarge, AllButtonKeys, ButtonTips);
    ToolbarIniFile = QMWinIniName();
    LoadToolbarSettings(ToolbarIniFile);
}

void ChartWindowBase::LoadToolbarSettings(const QString& file) {
    // Every key is read, whatever the others hold: each is remembered as this window shows it,
    // and a key another copy wrote alone (the toolbar hidden, say) is shown.
    const QString& section = m_spec.section;
    const ShownScope scope(ToolbarShown);
    ToolbarShown.Clear();
    const QString pref = GetIniValue(file, section, QStringLiteral("TBPreference")).trimmed();
    const QString shownText = GetIniValue(file, section, QStringLiteral("ToolBar")).trimmed();
    const QString iconsText = GetIniValue(file, section, QStringLiteral("ToolBarIcons")).trimmed();
    const QString captionsText = GetIniValue(file, section, QStringLiteral("ToolBarText")).trimmed();
    // A flag the file lacks: on the first start (no button list) the toolbar is shown with
    // captions; beside a stored list it is off, as the file always held the four keys together.
    const bool first = pref.isEmpty();
    // Example: without a button list, a missing ToolBar key gives true and a missing ToolBarIcons
    // key gives false, so the toolbar starts visible with large icons. With a stored list, a
    // missing ToolBarText key gives false. A value that is present always decides by itself.
    const auto flag = [first](const QString& value, bool firstStart) {
        return value.isEmpty() ? first && firstStart : BoolFromIni(value);
    };
    if (pref.isEmpty())
        ResetToolbar();
    else
        ApplyButtonList(pref, true, true);
    const bool shown = flag(shownText, true);
    tbrToolbar->setVisible(shown);
    mnuShowToolbar->setChecked(shown);
    const bool small = flag(iconsText, false);
    SetTBImageList(tbrToolbar, &imlToolbarSmall, &imlToolbarLarge, small);
    short size = small ? 1 : 2;
    SetIconSizeMenu(size);
    const bool text = flag(captionsText, true);
    // Comes after the buttons are built, because both branches above build them with captions on;
    // the stored flag has the last word.
    ShowTBText(tbrToolbar, text);
    mnuShowToolBarText->setChecked(text);
    // Recorded last, because ToolbarSettingsImage reads the toolbar and the menus, which only now
    // hold their final state. Defaults taken for missing keys are thereby recorded too.
    for (const auto& [key, value] : ToolbarSettingsImage()) ToolbarShown.Show(file, section, key, value);
}

std::vector<std::pair<QString, QString>> ChartWindowBase::ToolbarSettingsImage() const {
    // isHidden() is used because Qt's isVisible() is also false while the parent window is not on
    // screen, which would make a toolbar that is switched on read as off during loading.
    return {{QStringLiteral("TBPreference"), JoinTBList(CurrentButtons)},
            {QStringLiteral("ToolBar"), IniFromBool(tbrToolbar->isHidden() ? 0 : 1)},
            {QStringLiteral("ToolBarText"), IniFromBool(mnuShowToolBarText->isChecked() ? 1 : 0)},
            {QStringLiteral("ToolBarIcons"), IniFromBool(mnuToolBarIcons[1]->isChecked() ? 1 : 0)}};
}

void ChartWindowBase::SaveToolbarSettings(const QString& file) {
    // The four keys are one set: a flag the file lacks beside a stored list reads as off.
    SettingsImage image;
    for (const auto& [key, value] : ToolbarSettingsImage())
        image.push_back({m_spec.section, key, value});
    // The toolbar is the user's choice: a customized one goes over another copy's, whole.
    WriteChosenSet(ToolbarShown, file, image);
}

// Restores the set of buttons only; the icon size is not touched.
void ChartWindowBase::ResetToolbar() {
    ApplyButtonList(JoinTBList(DefaultButtons), true, true);
}

// Keeps CurrentButtons in step with what is built, as that list is what gets saved. The rights are
// applied after each build, since they concern the buttons just created.
void ChartWindowBase::ApplyButtonList(const QString& list, bool captions, bool pictures) {
    SetCurrentButtons(list);
    BuildToolbar(tbrToolbar, &imlToolbarLarge, list, captions, pictures);
    ApplyToolbarRights();
}

void ChartWindowBase::SetDefaultButtons(const QString& list) {
    DefaultButtons = SplitTBList(list);
}

void ChartWindowBase::SetCurrentButtons(const QString& list) {
    CurrentButtons = SplitTBList(list);
}

// Checks the size in use and disables its entry. Any value other than 1 or 2 becomes 2, and
// because the parameter is a reference the caller's variable is corrected as well.
void ChartWindowBase::SetIconSizeMenu(short& size) {
    if (size != 1 && size != 2) size = 2;
    mnuToolBarIcons[1]->setChecked(size == 1);
    mnuToolBarIcons[1]->setEnabled(size != 1);
    mnuToolBarIcons[2]->setChecked(size == 2);
    mnuToolBarIcons[2]->setEnabled(size != 2);
}

void ChartWindowBase::ApplyToolbarText() {
    ShowTBText(tbrToolbar, mnuShowToolBarText->isChecked());
}

// Runs the dialog on the present state and takes its results back from smallIcons, showText and
// result. They are put into the menus and CurrentButtons because ToolbarSettingsImage reads them
// from there when saving.
void ChartWindowBase::Customize() {
    if (!mnuToolBarCustomize->isEnabled()) return;
    bool smallIcons = mnuToolBarIcons[1]->isChecked();
    bool showText = mnuShowToolBarText->isChecked();
    QString result;
    RunCustomizeToolbar(tbrToolbar, JoinTBList(AllButtonKeys), JoinTBList(CurrentButtons),
                        JoinTBList(DefaultButtons), &imlToolbarLarge, &imlToolbarSmall, smallIcons, showText,
                        result);
    SetCurrentButtons(result);
    ApplyToolbarRights();
    mnuShowToolBarText->setChecked(showText);
    short size = smallIcons ? 1 : 2;
    SetIconSizeMenu(size);
    ArrangeControls();
}

void ChartWindowBase::ToolbarButtonClick(const QString& key) {
    // The order is significant: the index of a name is passed to GotoClass as the class number, so
    // "Asset" is 0, "Liabilities" 1 and "Expenses" 4.
    static const QStringList classes = {QStringLiteral("Asset"), QStringLiteral("Liabilities"),
                                        QStringLiteral("Equity"), QStringLiteral("Income"),
                                        QStringLiteral("Expenses")};
    if (key == QLatin1String("Copy"))
        CopyCommand();
    else if (key == QLatin1String("Find"))
        FindInChart(false);
    else if (key == QLatin1String("COA Custom"))
        CustomMasterClick(1);
    else if (key == QLatin1String("COA Master"))
        CustomMasterClick(2);
    else if (key == QLatin1String("Expand"))
        ExpandNode();
    else if (key == QLatin1String("Collapse"))
        CollapseNode();
    else if (key == QLatin1String("Print Screen"))
        PrintScreenCommand();
    else if (key == QLatin1String("Print Properties"))
        PrintPropertiesCommand();
    else if (key == QLatin1String("Refresh"))
        Refresh();
    else if (key == QLatin1String("Qualifier")) {
        // A button the user added back with Customize Toolbar still needs the right.
        if (!NoPermission(CurUserViewCol(), 407)) QualifierClick();
    }
    else if (key == QLatin1String("Find Next"))
        FindInChart(true);
    else if (key == QLatin1String("Go to Chart"))
        GotoChart();
    else if (key == QLatin1String("Go to Prop"))
        GotoPropColumn(1);
    else if (classes.contains(key))
        GotoClass(int(classes.indexOf(key)));
    else if (key == QLatin1String("Find in Prop"))
        FindInProperties(false);
    else if (key == QLatin1String("Find Next in Prop"))
        FindInProperties(true);
    else if (key == QLatin1String("Sort A-Z"))
        SortGridOnColumn(grdAcct.ActiveCol(), 1);
    else if (key == QLatin1String("Sort Z-A"))
        SortGridOnColumn(grdAcct.ActiveCol(), 2);
    else if (key == QLatin1String("Help"))
        ShowHelpTopic();
    else if (key == QLatin1String("Close"))
        CloseCommand();
    else
        vb::MsgBox(m_unknownButtonText + Crlf() + key);
}

// ---------------------------------------------------------------- settings

void ChartWindowBase::LoadWindowSettings() {
    const QString& s = m_spec.section;
    const ShownScope scope(WindowShown);
    WindowShown.Clear();
    LoadFormPosition(s, this, false, true);
    const bool status = BoolFromIni(ReadQMWinIniDefault(s, QStringLiteral("StatusBar"), QStringLiteral("1")));
    // The click handler is called only if the stored state differs from the current one, so its
    // toggle lands on the stored state and also shows or hides the bar and arranges the controls.
    if (status != mnuViewStatusbar->isChecked()) ViewStatusbarClick();
    const QString sold = ReadQMWinIni(s, QStringLiteral("IncludeSold"));
    mnuIncludeSold->setChecked(sold.isEmpty() ? true : BoolFromIni(sold));
    const long viewProp = ReadQMWinIniNum(s, QStringLiteral("ViewProp"), 1);
    // The value is used as an index into the menu array, so anything outside 1 to 3 is reported
    // and the entries keep the check marks they have.
    if (viewProp >= 1 && viewProp <= 3) {
        UncheckViewProp();
        mnuViewAccounts[size_t(viewProp)]->setChecked(true);
    } else {
        vb::MsgBox(QStringLiteral("Invalid ini settings for View Prop") + StrN(viewProp));
    }
    const long viewActive = ReadQMWinIniNum(s, QStringLiteral("ViewActive"), 1);
    if (viewActive >= 1 && viewActive <= 3) {
        UncheckViewActive();
        for (int i = 1; i <= 3; ++i)
            mnuViewActive[size_t(i)]->setEnabled(i != viewActive);
        mnuViewActive[size_t(viewActive)]->setChecked(true);
    } else {
        vb::MsgBox(QStringLiteral("Invalid ini settings for View Active") + StrN(viewActive));
    }
    const long split = ReadQMWinIniNum(s, QStringLiteral("Split"), 41);
    // SplitPercent is a short. Zero, negative values and values that would not fit, such as 40000,
    // fall back to 41.
    SplitPercent = short(split <= 0 || split > 32767 ? 41 : split);
    for (int i = 1; i <= kGridCols; ++i) {
        ColWidths[size_t(i)] =
            ReadQMWinIniNum(s, ColHeadings[size_t(i)] + QStringLiteral("COL"), DefaultColWidths[size_t(i)]);
        // A denied column loses its stored width and both of its menu entries are disabled, so
        // that neither can be used to bring it up.
        if (ColumnDenied(i)) {
            ColWidths[size_t(i)] = 0;
            mnuViewDetailItems[size_t(i)]->setEnabled(false);
            mnuProp[size_t(i)]->setEnabled(false);
        }
        // The sign carries the visibility: a positive width is shown, a negative one is hidden
        // with its size remembered. A stored -20 stays -20 and is unchecked. A 0 holds no size, so
        // with a default of 12 it becomes -12.
        if (ColWidths[size_t(i)] < 1) {
            mnuViewDetailItems[size_t(i)]->setChecked(false);
            if (ColWidths[size_t(i)] == 0) ColWidths[size_t(i)] = -std::labs(DefaultColWidths[size_t(i)]);
        } else {
            mnuViewDetailItems[size_t(i)]->setChecked(true);
        }
    }
    // As shown, defaults for keys the file lacks: a close that leaves them writes nothing.
    ShowSettings(WindowShown, QMWinIniName(), WindowSettingsImage());
}

// Collects the settings from the live menus and fields. Loading uses it to record what the window
// showed and saving uses it for the new values, so both sides have the same keys and format and
// can be compared.
SettingsImage ChartWindowBase::WindowSettingsImage() const {
    const QString& s = m_spec.section;
    SettingsImage image;
    image.push_back({s, QStringLiteral("StatusBar"), IniFromBool(mnuViewStatusbar->isChecked() ? 1 : 0)});
    image.push_back({s, QStringLiteral("IncludeSold"), IniFromBool(mnuIncludeSold->isChecked() ? 1 : 0)});
    int viewProp = 1, viewActive = 1;
    // Counting down lets the lowest checked entry win, and 1 remains if none is checked, so the
    // result is always within the range that LoadWindowSettings accepts.
    for (int i = 3; i >= 1; --i) {
        if (mnuViewAccounts[size_t(i)]->isChecked()) viewProp = i;
        if (mnuViewActive[size_t(i)]->isChecked()) viewActive = i;
    }
    image.push_back({s, QStringLiteral("ViewProp"), QString::number(viewProp)});
    image.push_back({s, QStringLiteral("ViewActive"), QString::number(viewActive)});
    image.push_back({s, QStringLiteral("Split"), QString::number(SplitPercent)});
    // Denied columns are left out, so the width forced on them for this user does not replace the
    // one in the file.
    for (int i = 1; i <= kGridCols; ++i)
        if (!ColumnDenied(i))
            image.push_back(
                {s, ColHeadings[size_t(i)] + QStringLiteral("COL"), QString::number(ColWidths[size_t(i)])});
    return image;
}

void ChartWindowBase::SaveWindowSettings() {
    const QString& s = m_spec.section;
    // One box for every setting of this close that was not stored.
    const SettingsBoxScope box;
    SaveFormPosition(s, this);
    SaveToolbarSettings(ToolbarIniFile.isEmpty() ? QMWinIniName() : ToolbarIniFile);
    // Has to run before WindowSettingsImage, which reads ColWidths. A visible column takes its
    // present width from the grid; a hidden one keeps its last size with a minus sign, so 15 is
    // stored as -15 and comes back hidden on the next load.
    for (int i = 1; i <= kGridCols; ++i) {
        if (grdAcct.ColWidth(i) > 0)
            ColWidths[size_t(i)] = GridWidthOfCol(i);
        else
            ColWidths[size_t(i)] = -std::labs(ColWidths[size_t(i)]);
        if (ColWidths[size_t(i)] == 0) ColWidths[size_t(i)] = -std::labs(DefaultColWidths[size_t(i)]);
    }
    // What the user picks in the menus is written over what another copy stored, or kept for
    // the run and told; the splitter's place and the columns' widths are compared with what the
    // window showed.
    const QStringList picked = {QStringLiteral("StatusBar"), QStringLiteral("IncludeSold"),
                                QStringLiteral("ViewProp"), QStringLiteral("ViewActive")};
    SettingsImage compared;
    // Sorts the image into two ways of saving: the menu choices are written one by one, all the
    // rest is gathered and written together below.
    for (const SettingValue& v : WindowSettingsImage()) {
        if (picked.contains(v.key))
            SaveChoice(QMWinIniName(), v.section, v.key, v.value, false, &WindowShown);
        else
            compared.push_back(v);
    }
    WriteShownSettings(WindowShown, QMWinIniName(), compared);
}

// The flag is set before the save, so a further close event, even one arriving while the save is
// still running, does not store the settings twice. The event is accepted in any case; the outcome
// of the save does not hold the window open.
void ChartWindowBase::closeEvent(QCloseEvent* event) {
    if (!m_settingsSaved) {
        m_settingsSaved = true;
        SaveWindowSettings();
    }
    event->accept();
}

} // namespace mv
