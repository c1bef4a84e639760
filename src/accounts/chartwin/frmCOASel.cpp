/*
 * Shows the chart tree with marks on the selected rows and lets clicks, keys, menus and the grid
 * beside it change them. A mark is the sign of a node's tag: negative means marked, and the icon
 * is changed with it. Marks enter from the selection state as nodes are added, and change through
 * ToggleNodeSelection. They return through CollectCOASel, which must run while the window still
 * exists. Single-select mode is global state, so a caller sets it, and any preset, before the
 * window is built.
 */
#include "accounts/chartwin/frmCOASel.h"

#include "accounts/chartwin/chart_keys.h"
#include "accounts/chartwin/coasel.h"
#include "engine/rows/trn_engine.h"
#include "platform/grid/grid_views.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "ui/toolkit/spread_helpers.h"

#include <QCursor>
#include <QMenu>
#include <QMenuBar>

namespace mv {

namespace {

ChartWindowSpec SelectionSpec() {
    ChartWindowSpec s;
    s.section = QStringLiteral("Chart of Accounts Selection");
    // Each entry is a button name, a question mark and its tip, closed by a colon. The names in
    // defaultList must match the names before the question marks here.
    s.buttonTable = QStringLiteral(
        "Copy?Copy:Find?Find:COA Custom?Custom Chart of Accounts (Ctrl+U):COA Master?Master Chart of "
        "Accounts "
        "(Ctrl+M):Expand?Expand:Collapse?Collapse:Print Screen?Print Screen:Print Properties?Print Account "
        "Properties:Refresh?Refresh screen (F5):Qualifier?Account Qualifier (Ctrl+Q):Find Next?Find Next in "
        "Chart "
        "(F3):Go to Chart?Go to Chart (Ctrl+G):Go to Prop?Go to Properties (Ctrl+A):Asset?Go to Assets "
        "(Ctrl+1):Liabilities?Go to Liabilities (Ctrl+2):Equity?Go to Equity (Ctrl+3):Income?Go to Income "
        "(Ctrl+4):Expenses?Go to Expenses (Ctrl+5):Find in Prop?Find in Properties:Find Next in Prop?Find "
        "Next "
        "in Properties:Sort A-Z?Sort ascending:Sort Z-A?Sort descending:Help?Help:Close?Close:");
    s.defaultList = QStringLiteral("Copy:Find:Expand:Collapse:COA Custom:COA Master:Help:Close:");
    s.helpTopic = QStringLiteral("Chart of Accounts Selection");
    return s;
}

QString Crlf() {
    return QStringLiteral("\r\n");
}

} // namespace

frmCOASel::frmCOASel(QWidget* parent) : ChartWindowBase(SelectionSpec(), parent) {
    setObjectName(QStringLiteral("frmCOASel"));
    setWindowTitle(QStringLiteral("Chart of Accounts Selection"));
    // Qt then opens no cell editor on a double click or key press, so the grid can only be read
    // and selected in.
    grdAcctView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BuildMenus();
    // The reader captures this window and walks its live tree, so it is valid only while the
    // window lives; the destructor takes it back.
    SetCOASelNodeReader([this] {
        std::vector<COASelNode> nodes;
        nodes.reserve(size_t(tvwCOA->NodeCount()));
        // Tree nodes are counted from 1, so the last index is NodeCount() itself.
        for (int i = 1; i <= tvwCOA->NodeCount(); ++i) {
            QTreeWidgetItem* n = tvwCOA->Node(i);
            // A node tagged -12 is reported as marked, one tagged 12 as unmarked.
            nodes.push_back({qint32(NodePosition(n)), ChartTree::Tag(n) < 0, n->text(0)});
        }
        return nodes;
    });
    // Loading from this constructor's body, not the base's, lets virtual calls such as NodeAdded
    // and ForceRowShown reach this class's overrides.
    LoadWindow();
}

frmCOASel::~frmCOASel() {
    SetCOASelNodeReader(nullptr);
}

// Items appear in the order they are added, so moving a call here moves its item or separator line
// on screen.
void frmCOASel::BuildMenus() {
    QMenuBar* bar = menuBar();

    AddFileMenu(bar);

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditSelect = NewMenuAction("mnuEditSelect", QStringLiteral("&Select"),
                                  [this] { ToggleNodeSelection(tvwCOA->currentItem()); });
    mnuEditSelect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    mnuEdit->addAction(mnuEditSelect);
    AddMenuLine(mnuEdit, "mnueditline0");
    mnuEdit->addAction(mnuEditCopy);
    AddMenuLine(mnuEdit, "mnueditline1");
    mnuEdit->addAction(mnuRefresh);

    mnuchart = bar->addMenu(QStringLiteral("&Chart"));
    mnuchart->setObjectName(QStringLiteral("mnuchart"));
    AddSharedChartMenuItems();

    AddPropertiesMenu(bar);

    AddOptionsAndHelpMenus(bar);

    // Shortcut menus: each item does what the menu-bar command does.
    BuildSharedPopupItems();
    // Added before the shared tree items so that Select and its separator come above them.
    mnuPUEditSelect = AddMenuAction(mnuPUCOA, "mnuPUEditSelect", QStringLiteral("&Select"),
                                    [this] { ToggleNodeSelection(tvwCOA->currentItem()); });
    AddMenuLine(mnuPUCOA, "mnuPUPropline0");
    AddSharedTreePopupItems("mnupuCOAline3");

    AddMenuLine(mnuPUProp, "mnuPUPropline2");
    mnuPUPropSelect = AddMenuAction(mnuPUProp, "mnuPUPropSelect", QStringLiteral("&Select"),
                                    [this] { SelectGridRows(true); });
    mnuPUPropUnselect = AddMenuAction(mnuPUProp, "mnuPUPropUnselect", QStringLiteral("&Unselect"),
                                      [this] { SelectGridRows(false); });
}

bool frmCOASel::SingleSelectMode() const {
    return GetCOASelSingle();
}

// Only single-select mode forces a row, and only a marked one, so a caller's preset category is
// asked for even if the view would leave it out.
bool frmCOASel::ForceRowShown(qint32 position) const {
    return GetCOASelSingle() && IsCOARowSelected(position);
}

// Gives a new node the mark its row has in the selection state: selected position 12 gets tag -12.
// An unselected row keeps the tag and icons it was given.
void frmCOASel::NodeAdded(QTreeWidgetItem* node, qint32 position) {
    if (!IsCOARowSelected(position)) return;
    ChartTree::SetTag(node, -long(position));
    tvwCOA->SetImages(node, QStringLiteral("coasel"), QStringLiteral("coasel"));
}

bool frmCOASel::IsNodeSelected(int index) const {
    return ChartTree::Tag(tvwCOA->Node(index)) < 0;
}

// Sets tag and icons together, for this node alone. It relies on NodePosition giving the same
// position whether or not the node is marked, since the new tag is built from it.
void frmCOASel::SetNodeSelection(QTreeWidgetItem* node, bool state) {
    if (!node) return;
    const long p = NodePosition(node);
    if (state) {
        ChartTree::SetTag(node, -p);
        tvwCOA->SetImages(node, QStringLiteral("coasel"), QStringLiteral("coasel"));
        return;
    }
    ChartTree::SetTag(node, p);
    // Unmarking has to restore the icons the mark replaced: position 0 gets the chart's own, group
    // types below 4 get class icons chosen by account code, and the rest get the account icons.
    // The size test keeps a position beyond the loaded arrays from being used as an index.
    const COAIdxArrays& c = Chart();
    if (p == 0) {
        tvwCOA->SetImages(node, QStringLiteral("coa"), QStringLiteral("coaopen"));
    } else if (size_t(p) < c.Group_Type.size() && c.Group_Type[size_t(p)] < 4) {
        tvwCOA->SetImages(node, ClassClosedImage(c.Account_Code[size_t(p)]),
                          ClassOpenImage(c.Account_Code[size_t(p)]));
    } else {
        tvwCOA->SetImages(node, QStringLiteral("line"), QStringLiteral("acct"));
    }
}

void frmCOASel::UnselectOtherNodes(QTreeWidgetItem* node) {
    for (int i = 1; i <= tvwCOA->NodeCount(); ++i) {
        QTreeWidgetItem* n = tvwCOA->Node(i);
        if (n != node && ChartTree::Tag(n) < 0) SetNodeSelection(n, false);
    }
}

// Starts from the first sibling whichever one is passed, then recurses into the children. Pass a
// child of the branch to be changed; passing the branch's own node would change its siblings too.
void frmCOASel::SetSubtreeSelection(QTreeWidgetItem* node, bool state) {
    for (QTreeWidgetItem* n = ChartTree::FirstSibling(node); n; n = ChartTree::NextSibling(n)) {
        SetNodeSelection(n, state);
        if (n->childCount() > 0) {
            SetNodeSelection(n->child(0), state);
            SetSubtreeSelection(n->child(0), state);
        }
    }
}

void frmCOASel::ToggleNodeSelection(QTreeWidgetItem* node) {
    if (!node) return;
    if (GetCOASelSingle()) {
        // Single-select mode goes by the level of the current selection, not of the node passed
        // in, so callers make the node current first. Level 3 is marked itself, level 4 hands over
        // to its parent, and other levels do nothing.
        const int level = SelectedLevel();
        if (level == 3) {
            // Choosing the marked row again keeps it, so a second click does not leave the caller
            // without a category.
            if (ChartTree::Tag(node) < 0) return;
            UnselectOtherNodes(node);
        } else if (level == 4) {
            node = node->parent();
            if (!node) return;
        } else {
            return;
        }
    }
    // Tag 12 becomes -12 and marks; -12 becomes 12 and unmarks. Zero has no negative, so toggling
    // position 0 always gives the unmarked state and, outside single-select mode, clears
    // everything below it. There the whole branch takes the node's new state, whatever its
    // children had before.
    const long tag = -ChartTree::Tag(node);
    ChartTree::SetTag(node, tag);
    const bool state = tag < 0;
    SetNodeSelection(node, state);
    if (!GetCOASelSingle() && node->childCount() > 0) SetSubtreeSelection(node->child(0), state);
}

void frmCOASel::OnNodeClick(QTreeWidgetItem* node) {
    // TreeKeyDown raises this flag, so a node click that follows a key is used up here and moving
    // through the tree by keyboard changes no marks.
    if (KeyNavigation) {
        KeyNavigation = false;
        return;
    }
    ToggleNodeSelection(node);
}

void frmCOASel::TreeKeyDown(int& keyCode, int shift) {
    KeyNavigation = true;
    // Space (32) and Enter (13) toggle the current node and are not passed to the base class.
    if (keyCode == 32 || keyCode == 13) {
        ToggleNodeSelection(tvwCOA->currentItem());
        return;
    }
    ChartWindowBase::TreeKeyDown(keyCode, shift);
}

// Gives null for a row with an empty name, a row without a usable key, or a key not in the tree.
QTreeWidgetItem* frmCOASel::NodeOfGridRow(long row) {
    if (GetSpreadText(grdAcct, 1, int(row)).isEmpty()) return nullptr;
    bool ok = true;
    const QString key = GridRowKey(row, ok);
    return ok ? tvwCOA->NodeByKey(key) : nullptr;
}

void frmCOASel::PrepareGridPopupMenu() {
    // A block of a single row counts as one row, and its commands follow that row's mark. Without
    // a node both stay enabled, as they do for several rows, whose marks may differ.
    const bool oneRow = !grdAcct.IsBlockSelected() || grdAcct.SelBlockRow() == grdAcct.SelBlockRow2();
    if (oneRow) {
        QTreeWidgetItem* node = NodeOfGridRow(grdAcct.ActiveRow());
        const bool marked = node && ChartTree::Tag(node) < 0;
        mnuPUPropSelect->setEnabled(!node || !marked);
        mnuPUPropUnselect->setEnabled(!node || marked);
    } else {
        mnuPUPropSelect->setEnabled(true);
        mnuPUPropUnselect->setEnabled(true);
    }
}

void frmCOASel::ShowGridPopupMenu() {
    PrepareGridPopupMenu();
    mnuPUProp->popup(QCursor::pos());
}

void frmCOASel::SelectGridRows(bool state) {
    const int first = grdAcct.SelBlockRow(), last = grdAcct.SelBlockRow2();
    // Without a block of several rows starting at row 1 or later, only the active row is changed.
    // A block from 3 to 5 makes three calls, each handling its own missing node.
    if (!grdAcct.IsBlockSelected() || first == last || first < 1) {
        const long row = grdAcct.ActiveRow();
        SelectGridRowNode(GetSpreadText(grdAcct, 1, int(row)), row, state);
        return;
    }
    for (int r = first; r <= last; ++r)
        SelectGridRowNode(GetSpreadText(grdAcct, 1, r), r, state);
}

void frmCOASel::SelectGridRowNode(const QString& name, long row, bool state) {
    if (name.isEmpty()) return;
    bool ok = true;
    const QString key = GridRowKey(row, ok);
    QTreeWidgetItem* node = nullptr;
    // Retry looks the key up again. Abort and Ignore both give up on this row only, so a block
    // selection goes on to its next row.
    for (;;) {
        node = tvwCOA->NodeByKey(key);
        if (node) break;
        const int answer = vb::MsgBox(
            QStringLiteral("Error:") + vb::Str(35601) + QStringLiteral(" Element not found") + Crlf() +
                QStringLiteral("while Selecting for name: ") + name + Crlf() + QStringLiteral("Key: ") + key,
            vb::vbAbortRetryIgnore);
        if (answer != vb::vbRetry) return;
    }
    // Made current before the toggle, which in single-select mode depends on the selected level.
    // This happens even when the mark is already right.
    tvwCOA->setCurrentItem(node);
    const bool marked = ChartTree::Tag(node) < 0;
    // ToggleNodeSelection flips rather than sets, so a row already in the wanted state must stop
    // here or it would be reversed.
    if (marked == state) return;
    tvwCOA->scrollToItem(node);
    ToggleNodeSelection(node);
}

void frmCOASel::CloseCOASel() {
    // Collected before closing, because the marks are read from this window's tree.
    CollectCOASel();
    close();
}

// ---------------------------------------------------------------- callers

void ShowCOASel(QWidget* parent) {
    ShowChartWindowModal(new frmCOASel(parent));
}

qint32 ChooseChartCategory(qint32 presetCode, QString& chosenName, QWidget* parent) {
    // Mode and preset are set before the window is created, since its constructor loads the tree
    // and takes the marks then.
    LetCOASelSingle(true);
    LetCOASelCode(presetCode);
    if (presetCode > 0) {
        // The chart is read and the selection sized only if nothing is loaded yet; marking the
        // preset needs both. A preset of zero or less marks nothing here.
        if (ChartCount(CurCOAIdx) <= 0) {
            GRPIDXSQLReadAll(CurCOAIdx);
            SizeCOASel(ChartCount(CurCOAIdx));
        }
        MarkCOASelCode();
    }
    ShowCOASel(parent);
    // Read only after the modal window has gone, when a Close has already stored the user's
    // choice.
    chosenName = GetCOASelName();
    return GetCOASelCode();
}

} // namespace mv
