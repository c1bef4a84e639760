#pragma once
// What the two chart windows share: the chart tree with its node keys, Tags and images, the
// Account Properties grid with its 25 columns, the toolbar and its settings, the view, find
// and navigation commands, the window settings in QMWIN.INI and the layout with the split
// bar. The Chart of Accounts Selection window and the Chart of Accounts window derive from it
// and add their own menus, marks or editing.
#include "accounts/chart/format_types.h"
#include "accounts/chart/tax_codes.h"
#include "accounts/chartwin/chart_data.h"
#include "data/accounts/coa_index.h"
#include "platform/grid/spread_grid.h"
#include "shell/ini_settings.h"
#include "ui/toolkit/find_grid.h"
#include "ui/toolkit/status_panel.h"
#include "ui/toolkit/toolbar_model.h"
#include "ui/toolkit/window_fwd.h"

#include <QAction>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QTreeWidget>

#include <array>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <vector>

class QTimer;

namespace mv {

// A failure of a tree operation with the tree control's error number (35602 a key that is
// taken, 35601 a relative node that does not exist).
class ChartTreeError : public std::runtime_error {
public:
    ChartTreeError(int number, const QString& text)
        : std::runtime_error(text.toStdString()), m_number(number) {}
    int Number() const { return m_number; }

private:
    int m_number;
};

// The chart tree: nodes with unique keys, a Tag (the chart position, negative while marked)
// and a pair of images (shown normally / while the node is the selected one). Nodes are
// numbered 1.. in the order they were added, which is the order they are listed.
class ChartTree : public QTreeWidget {
    Q_OBJECT
public:
    enum Relationship { Child, Next };
    explicit ChartTree(QWidget* parent = nullptr);

    // Adds a node under (Child) or after (Next) the node keyed `relative`; an empty relative
    // adds a top-level node. Throws ChartTreeError.
    QTreeWidgetItem* AddNode(const QString& relative, Relationship relationship, const QString& key,
                             const QString& text, const QString& image, const QString& selectedImage);
    void ClearNodes();
    int NodeCount() const { return int(m_nodes.size()); }
    QTreeWidgetItem* Node(int index) const; // 1-based; nullptr outside
    int IndexOf(const QTreeWidgetItem* node) const;
    QTreeWidgetItem* NodeByKey(const QString& key) const;
    static QString Key(const QTreeWidgetItem* node);
    // Changes a node's key; throws ChartTreeError(35602) when another node has it.
    void SetKey(QTreeWidgetItem* node, const QString& key);
    static long Tag(const QTreeWidgetItem* node);
    static void SetTag(QTreeWidgetItem* node, long tag);
    static QString Image(const QTreeWidgetItem* node);
    static QString SelectedImage(const QTreeWidgetItem* node);
    void SetImages(QTreeWidgetItem* node, const QString& image, const QString& selectedImage);
    // The texts of the root and every node down to this one, joined by "\".
    static QString FullPath(const QTreeWidgetItem* node);
    // The node's first sibling, next sibling and first child (nullptr when none).
    static QTreeWidgetItem* FirstSibling(QTreeWidgetItem* node);
    static QTreeWidgetItem* NextSibling(QTreeWidgetItem* node);
    static QTreeWidgetItem* FirstChild(QTreeWidgetItem* node);
    // Whether the node is shown in the tree's window now.
    bool IsShown(QTreeWidgetItem* node) const;
    int VisibleCount() const;
    // The picture of an image key of the chart image list.
    static QIcon ChartImage(const QString& key);

signals:
    // The node click: a mouse click on a node, or a key that moved the selection.
    void NodeClick(QTreeWidgetItem* node);
    void KeyDown(int& keyCode, int shift);
    void RightButtonDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ShowImageOf(QTreeWidgetItem* node, bool selected);
    std::vector<QTreeWidgetItem*> m_nodes;
    QHash<QString, QTreeWidgetItem*> m_byKey;
    QTreeWidgetItem* m_pressed = nullptr;
};

// What a derived window tells the base about itself.
struct ChartWindowSpec {
    QString section;     // the window's QMWIN.INI section and caption
    QString buttonTable; // "Key?Tip:" per toolbar button
    QString defaultList; // the default buttons, ":"-joined with a final ":"
    QString helpTopic;
};

class ChartWindowBase : public QMainWindow {
    Q_OBJECT
public:
    explicit ChartWindowBase(const ChartWindowSpec& spec, QWidget* parent = nullptr);
    ~ChartWindowBase() override;

    // ---- controls
    TBToolbar* tbrToolbar = nullptr;
    ImageList imlToolbarSmall{16};
    ImageList imlToolbarLarge{32};
    QWidget* fraCOA = nullptr;
    ChartTree* tvwCOA = nullptr;
    QWidget* picSplit = nullptr;
    vb::SpreadGrid grdAcct;
    vb::SpreadView* grdAcctView = nullptr;
    QFrame* linToolbar = nullptr;
    std::array<QLabel*, 5> lblCOA{}; // 1 to 4
    QTimer* Timer1 = nullptr;
    QStatusBar* sbrCOA = nullptr;
    StatusPanel* sbrPanel1 = nullptr;

    // ---- menu items shared by both windows (placed into menus by the derived window)
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuchart = nullptr;
    QMenu* mnuProperties = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuHelpMenu = nullptr;
    QAction* mnuPrintScreen = nullptr;
    QAction* mnuPrintProp = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuEditCopy = nullptr;
    QAction* mnuRefresh = nullptr;
    std::array<QAction*, 3> mnuCustomMaster{};
    QAction* mnuQualifier = nullptr;
    QMenu* mnuChartView = nullptr;
    std::array<QAction*, 4> mnuViewActive{};
    QAction* mnuIncludeSold = nullptr;
    QAction* mnuExpand = nullptr;
    QAction* mnuCollapse = nullptr;
    QMenu* mnuExpandto = nullptr;
    std::array<QAction*, 5> mnuExpandtoLevel{};
    QMenu* mnuCollapseto = nullptr;
    std::array<QAction*, 4> mnuCollapsetoLevel{};
    QAction* mnuFindinChart = nullptr;
    QAction* mnuFindNextinChart = nullptr;
    QAction* mnuGotoChart = nullptr;
    QMenu* mnugoto = nullptr;
    std::array<QAction*, 5> mnugotoClass{};
    std::array<QAction*, 26> mnuProp{};
    QAction* mnuFindinProp = nullptr;
    QAction* mnuFindNextinProp = nullptr;
    QMenu* mnuViewAcctsSortBY = nullptr;
    std::array<QAction*, 27> mnuViewAcctsSortByItems{};
    QMenu* mnuviewdetails = nullptr;
    std::array<QAction*, 26> mnuViewDetailItems{};
    QAction* mnuColDefault = nullptr;
    QAction* mnuColShowALInfo = nullptr;
    QAction* mnuColShowAll = nullptr;
    QMenu* mnuviewprop = nullptr;
    std::array<QAction*, 4> mnuViewAccounts{};
    QAction* mnuShowToolbar = nullptr;
    QAction* mnuShowToolBarText = nullptr;
    std::array<QAction*, 3> mnuToolBarIcons{};
    QAction* mnuToolBarCustomize = nullptr;
    QAction* mnuToolBarReset = nullptr;
    QAction* mnuViewStatusbar = nullptr;
    QAction* mnuHelp = nullptr;

    // ---- window state
    COAIdxArrays& Chart() const; // the program's chart index, reloaded by LoadChart
    ChartData Data;
    // The stored chart's digest as read when the chart was last loaded (StoredChartDigest).
    quint64 LoadedChartDigest = 0;
    std::array<QString, 26> ColHeadings;
    std::array<long, 26> DefaultColWidths{};
    std::array<long, 26> ColWidths{};
    short SplitPercent = 41;
    long HighlightedRow = 0;
    long PaintedRow = 0;
    long ClickedNodeIndex = 0;
    bool KeyNavigation = false;
    FindState ChartFind;
    FindState PropFind;
    TaxCodeTable TaxCodes;
    FormatNameTable FormatNames;
    QString BalanceTaxCodeChoices, IncomeTaxCodeChoices, ExpenseTaxCodeChoices, SectionChoices;
    struct {
        long LastIndex = 0, ScanTarget = 0, ScrollTarget = 0;
    } DragScrollState;
    // What the user may edit in the properties grid (the editing window sets them at load).
    struct {
        bool Name = false, StartBal = false, Format = false, TaxCode = false, Section = false,
             ActiveFrom = false, ActiveTo = false, Info = false;
    } PropEditFlags;
    // Toolbar state.
    QStringList AllButtonKeys, ButtonTips, DefaultButtons, CurrentButtons;
    QString ToolbarIniFile;
    // What this window showed of its toolbar keys: its close writes only what its user changed.
    ShownSettings ToolbarShown;
    // What the window showed of its other settings (views, split, column widths).
    ShownSettings WindowShown;

    // ---- loading (the window's load runs these; see LoadWindow)
    void LoadWindow();
    void LoadChart();
    void LoadChartTree();
    void AddRootNode();
    void SelectNode(QTreeWidgetItem* node);
    void SelectNodeByKey(const QString& key);
    int SelectedLevel() const;
    void ShowNodeStatus();
    virtual void SetCmdEnabled();
    virtual void ShowChartPopupMenu();
    bool ShowByViewActive(qint32 position) const;
    bool IsRowInactive(qint32 position) const;
    long NodePosition(const QTreeWidgetItem* node) const;

    // ---- the grid
    void grdShowData();
    void ShowFolderAccounts(QTreeWidgetItem* node);
    void ShowCategoryAccounts(QTreeWidgetItem* category);
    void ShowChildFolders(QTreeWidgetItem* node);
    // Timer1: the grid refill 100 ms after a node click or an account rename. While the
    // timer is held (tests), it never fires by itself: FireGridTimer runs the pending refill
    // when the time would have passed, so nothing depends on how fast the machine is.
    void StartGridTimer();
    static void HoldGridTimer(bool held);
    bool GridTimerPending() const { return m_gridTimerPending; }
    void FireGridTimer();
    void SetGridColWidths();
    void SetGridColTypes();
    void ApplyGridColumns();
    void HideFolderColumns();
    // Grid widths are kept in the character units of the settings; the grid takes twips.
    static long GridTwipsOfWidth(long width);
    long GridWidthOfCol(int col) const;
    void SetALInfoCaptions();
    void SortGridBy(int item);
    void SortGridOnColumn(int column, int order);
    void MoveGridHilite(long row);
    void ResetRowCellTypes(long row);
    void HiliteGridRow(long row);
    virtual void grdAcctUnHiliteRow(long row);
    void SetRowBackColor(long row, const QColor& colour);
    int FilledRows() const { return m_filledRows; }
    // What a grid row stands for: the chart entry (its Group_No, type and name) its position
    // held when the grid was filled. A row names its entry by these, never by the position
    // alone: after a reload the position may hold another entry.
    struct GridEntry {
        qint32 groupNo = 0;
        int type = 0; // 1 class, 2 group, 3 category, 4 account
        QString name;
    };
    // The entry the row was filled with (type 0 when none).
    GridEntry GridRowEntry(long row) const;
    // Whether the chart as loaded now still holds the row's entry at the row's position.
    bool GridRowHoldsItsEntry(long row) const;
    bool GridRowsHoldTheirEntries() const;
    // The filled row whose position holds the entry now (0 when none).
    long GridRowOfEntry(const GridEntry& entry) const;

    // ---- layout
    void ArrangeControls();
    void MoveSplit(long left, double x);
    void DragScroll(int labelIndex, int y);
    void ScrollTreeTo(long target, int labelIndex, int direction);

    // ---- view, find and navigation commands
    void ExpandNode();
    void CollapseNode();
    void ExpandChart();
    void CollapseChart();
    void SetSubtreeExpanded(QTreeWidgetItem* node, bool state);
    void ExpandToLevel(int item);
    void CollapseToLevel(int item);
    void ExpandBelowToDepth(QTreeWidgetItem* node, int depth);
    void ExpandLevelsToDepth(QTreeWidgetItem* firstNode, int depth);
    void SetExpandedBelow(QTreeWidgetItem* node, bool expanded, int depth);
    void SetExpandedInLevels(QTreeWidgetItem* firstNode, bool expanded, int depth);
    // The editing window's walk: every node of each level down to the depth gets the flag.
    void SetExpandedToDepth(QTreeWidgetItem* firstNode, bool expanded, int depth);
    void EnableExpand(bool enabled);
    void EnableCollapse(bool enabled);
    // The tree commands of the editing window: each sets its toolbar button and menu items
    // (the items a window does not have are left alone).
    void EnableAddCmd(bool enabled);
    void EnableDeleteCmd(bool enabled);
    void EnableRenameCmd(bool enabled);
    void EnableMoveUpCmd(bool enabled);
    void EnableMoveDownCmd(bool enabled);
    void EnableSortCmd(bool enabled);
    // A command's toolbar button and its menu items (those the window has) follow the command.
    void EnableCommand(const QString& button, std::initializer_list<QAction*> items, bool enabled);
    QAction* mnuAdd = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuRename = nullptr;
    QAction* mnuUp = nullptr;
    QAction* mnuDown = nullptr;
    QAction* mnuSort = nullptr;
    QAction* mnuPUCOAExpand = nullptr;
    QAction* mnuPUCOACollapse = nullptr;
    QAction* mnuPUCOASort = nullptr;
    // The items both windows' shortcut menus offer (each window places them in its menu).
    QAction* mnuPUCOAFindinChart = nullptr;
    QAction* mnuPUCOAFindNextinChart = nullptr;
    QAction* mnuPUPropFind = nullptr;
    QAction* mnuPUPropFindNext = nullptr;
    QAction* mnuPUPropGotoChart = nullptr;
    // The key the selected node gets for a new name ("R_Chart of Accounts" for the root).
    QString Newkey(const QString& newName) const;
    // The chart position in the Tag of the node with that key; throws ChartTreeError(35601)
    // when no node has it.
    long NodePositionOfKey(const QString& key) const;
    // The drag picture of the tree: 0 "nodrag", 1 "drag", any other state leaves it.
    void SetDragIcon(int state);
    QString DragIconKey;
    void GotoClass(int accountClass);
    void GotoNextClass(long position, int direction);
    void FindInChart(bool next);
    void FindInProperties(bool next);
    void GotoChart();
    void GotoPropColumn(int column);
    long GridRowOfSelectedNode() const;
    void ColDefault();
    void ColShowALInfo();
    void ColShowAll();
    virtual void CopyCommand();
    void IncludeSoldClick();
    void PrintScreenCommand();
    void PrintPropertiesCommand();
    void ShowHelpTopic();
    void RebuildTreeAndGrid();
    virtual void Refresh();
    virtual void ReselectNode();
    void UncheckViewActive();

    // ---- view menus
    void ViewActiveClick(int item);
    void ViewAccountsClick(int item);
    void ViewDetailItemClick(int item);
    void QualifierClick();
    void CustomMasterClick(int item);
    void SortByClick(int item);
    void ViewStatusbarClick();
    void ShowToolbarClick();
    void ShowToolbarTextClick();
    void ToolBarIconsClick(int item);
    void ToolBarCustomizeClick();
    void ToolBarResetClick();
    void UncheckViewProp();
    void SetViewPropEnabled();
    void SetCustomMasterEnabled();

    // ---- toolbar
    void InitToolbar();
    void LoadToolbarSettings(const QString& file);
    void SaveToolbarSettings(const QString& file);
    // The four toolbar keys as a save writes them from what the toolbar shows now.
    std::vector<std::pair<QString, QString>> ToolbarSettingsImage() const;
    void ResetToolbar();
    void ApplyButtonList(const QString& list, bool captions, bool pictures);
    void SetDefaultButtons(const QString& list);
    void SetCurrentButtons(const QString& list);
    void SetIconSizeMenu(short& size);
    void ApplyToolbarText();
    void Customize();
    virtual void ToolbarButtonClick(const QString& key);

    // ---- settings
    void LoadWindowSettings();
    void SaveWindowSettings();
    // The settings other than place and toolbar, as the close writes them.
    SettingsImage WindowSettingsImage() const;

    // ---- keys and grid events
    void Form_KeyDown(int& keyCode, int shift);
    void grdAcct_Click(int col, int row);
    void grdAcct_ColWidthChange(int col1, int col2);
    virtual void grdAcct_DblClick(int col, int row);
    virtual void grdAcct_GotFocus();
    void grdAcct_LostFocus();
    virtual void grdAcct_KeyDown(int& keyCode, int shift);
    virtual void grdAcct_KeyPress(int& keyAscii);
    void grdAcct_LeaveCell(int col, int row, int newCol, int newRow);

    // The window settings: loaded (true) at load, saved (false) at unload.
    void ChartSelSettings(bool load) { load ? LoadWindowSettings() : SaveWindowSettings(); }

    // The editing window's names for the same operations.
    void SetExpandedBelow(QTreeWidgetItem* node, bool flag) { SetSubtreeExpanded(node, flag); }
    void ExpandToDepth(QTreeWidgetItem* node, int depth) { ExpandBelowToDepth(node, depth); }
    void CollapseSelectedNode() { CollapseNode(); }
    void CollapseAllBelow() { CollapseChart(); }
    void ExpandAllBelow() { ExpandChart(); }
    int SelectedNodeLevel() const { return SelectedLevel(); }
    void ShowNodePath() { ShowNodeStatus(); }
    void ReloadChartAndProps() { RebuildTreeAndGrid(); }
    void StartPropTimer() { StartGridTimer(); }
    void ApplyGridColWidths() { ApplyGridColumns(); }
    void HideFolderViewCols() { HideFolderColumns(); }
    void SetExtraColNames() { SetALInfoCaptions(); }
    void SetDefaultColWidths() { SetGridColWidths(); }
    void SetGridRowColor(long row, const QColor& colour) { SetRowBackColor(row, colour); }
    void ArrangeCOAControls() { ArrangeControls(); }
    void SetSplitFromDrop(long left, double x) { MoveSplit(left, x); }
    void EnableExpandCmd(bool enabled) { EnableExpand(enabled); }
    void EnableCollapseCmd(bool enabled) { EnableCollapse(enabled); }
    void InitCOAToolbar() { InitToolbar(); }
    void LoadCOAToolbarSettings(const QString& file) { LoadToolbarSettings(file); }
    void SaveCOAToolbarSettings(const QString& file) { SaveToolbarSettings(file); }
    void ResetCOAToolbar() { ResetToolbar(); }
    void SetToolbarIconMenu(short& size) { SetIconSizeMenu(size); }
    void ApplyTBList(const QString& list, bool captions, bool pictures) {
        ApplyButtonList(list, captions, pictures);
    }
    void SetDefaultTBList(const QString& list) { SetDefaultButtons(list); }
    void SetCurrentTBList(const QString& list) { SetCurrentButtons(list); }

    // The closing of the window runs this once (the settings are saved).
    bool SettingsSaved() const { return m_settingsSaved; }

protected:
    // The window's take step, run before every command (a menu item, its shortcut, a toolbar
    // button, the tree, the close: desk::StateTakeStep): a cell still being typed in is ended,
    // so that what was typed is the account's (or refused with its box) before the command acts
    // on the account. False when the edit was refused: the command does not run.
    bool CommitEditors();
    // The edit being ended was not taken (its box or status line said why): the command that
    // ended it stops.
    void NoteEditRefused() { m_editRefused = true; }
    // An item of the window's own menus, named so that tests and the toolbar find it.
    template <class Handler> QAction* NewMenuAction(const char* name, const QString& text, Handler handler) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [handler] { handler(); });
        return a;
    }
    // The same, appended to menu.
    template <class Handler>
    QAction* AddMenuAction(QMenu* menu, const char* name, const QString& text, Handler handler) {
        QAction* a = NewMenuAction(name, text, handler);
        menu->addAction(a);
        return a;
    }
    // A named separator line at the end of a menu.
    static QAction* AddMenuLine(QMenu* menu, const char* name);
    // A named submenu at the end of a menu, holding items[first] to items[last].
    template <class Items>
    static QMenu* AddSubmenu(QMenu* menu, const QString& text, const char* name, const Items& items,
                             int first, int last) {
        QMenu* sub = menu->addMenu(text);
        sub->setObjectName(QString::fromLatin1(name));
        for (int i = first; i <= last; ++i)
            sub->addAction(items[size_t(i)]);
        return sub;
    }
    // The two shortcut menus with the items both windows offer in them: the grid's menu
    // opens with find, Go to Chart and the Account Qualifier; the tree's is left empty for the
    // window's own items, then AddSharedTreePopupItems ends it.
    void BuildSharedPopupItems();
    // Find, Find Next and Go to Properties, a line (named lineName), the Account Qualifier.
    void AddSharedTreePopupItems(const char* lineName);
    // Appends to mnuchart the items both chart windows share: Custom/Master, the qualifier, View,
    // Include Sold, expanding and collapsing, find and Go to.
    void AddSharedChartMenuItems();
    // What the derived window decides.
    virtual bool SingleSelectMode() const { return false; }
    // The root node was added with this title ("Chart of Accounts" or "Master Chart of
    // Accounts", without the qualifier).
    virtual void RootTitled(const QString&) {}
    virtual void NodeAdded(QTreeWidgetItem*, qint32) {}
    // A row the filters leave out that must show all the same (a preset choice).
    virtual bool ForceRowShown(qint32) const { return false; }
    // The columns shown by default.
    virtual bool ShownByDefault(int col) const;
    virtual void OnNodeClick(QTreeWidgetItem* node);
    virtual void ShowGridPopupMenu() {}
    // The grid's rows were refilled or sorted: a row may now show another entry.
    virtual void GridRowsReplaced() {}
    // A row that shows an entry the user never chose (another user's change put it there):
    // it is not marked as the row being edited.
    virtual bool RowHeld(long) const { return false; }
    // The rights that guard toolbar buttons, applied again whenever the toolbar is rebuilt.
    void ApplyToolbarRights();
    // The editing window's grid: cells open only by the user's rights, inactive accounts in
    // italics, only the computed columns shaded. The selection window's grid is read-only.
    virtual bool PropertiesEditable() const { return false; }
    virtual bool CanEditStartBal() const { return PropEditFlags.StartBal; }
    void grdLockUnlessEditable(bool flag, int col, int row);
    // File, Close and the toolbar's Close button.
    virtual void CloseCommand() { close(); }
    virtual void TreeKeyDown(int& keyCode, int shift);
    // The text of the box of a load error other than a duplicate key.
    virtual QString LoadErrorText(int number, const QString& description, const QString& key,
                                  const QString& phase) const;
    // Applies the rights that guard the Account Qualifier and the columns.
    virtual void ApplyRights();
    // What the window's error boxes end with (the editing window: the loaded forms' count).
    virtual QString ErrorBoxTrailer() const { return {}; }
    // Runs one step of the load in its phase ("13" the chart); false ends the load there.
    virtual bool RunLoadStep(const QString& phase, const std::function<void()>& step);
    void BuildSharedActions();
    // The File menu (print the screen, print the properties, Close) and the Properties menu
    // (the property columns, find, Sort By), the same in both chart windows.
    void AddFileMenu(QMenuBar* bar);
    void AddPropertiesMenu(QMenuBar* bar);
    void AddOptionsAndHelpMenus(QMenuBar* bar);
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    ChartWindowSpec m_spec;
    // The box for a toolbar key without a command (the two windows word it differently).
    QString m_unknownButtonText = QStringLiteral("No toolbar click for button:");
    QMenu* mnuPUCOA = nullptr;
    QAction* mnuPUCOAGotoProp = nullptr;
    QAction* mnuPUCOAQualifier = nullptr;
    QMenu* mnuPUProp = nullptr;
    QAction* mnuPUPropQualifier = nullptr;
    bool m_treeHidden = false;
    // The control of the two that had the focus last: the tree or the grid.
    bool m_treeActive = true;
    // The tree key of a grid row (the Folders view keys folder rows by their chart row).
    QString GridRowKey(long row, bool& ok);
    // A column the user's rights do not let them see (kept empty).
    bool ColumnDenied(int col) const;

private:
    void AddChartRow(qint32 p, bool custom, QString anchor[5], ChartTree::Relationship rel[5],
                     int& duplicates);
    void SetTreeVisible(bool visible);
    void NoteGridEntry(qint32 p, const QString& name);
    int m_filledRows = 0;
    QHash<qint32, GridEntry> m_gridEntries; // by chart position, as the grid was filled
    bool m_gridTimerPending = false;
    bool m_loadAborted = false;
    QString m_lastAccountName;
    int m_splitGrab = 0;
    bool m_settingsSaved = false;
    bool m_editRefused = false;
    bool m_ignoreAllDuplicates = false;
    std::array<bool, 26> m_colDenied{};
};

// Shows a chart window application-modal and returns once it has closed (it deletes itself).
void ShowChartWindowModal(ChartWindowBase* window);

} // namespace mv
