/*
 * Joins a chart tree and a property grid in one window and keeps the tree, menus, toolbar and
 * status bar in step. The constructor builds the widgets and shared actions; LoadWindow then runs
 * the load steps in order, since later ones read menu marks, settings and lists set by earlier
 * ones. Tree nodes carry their 1-based chart row number as a tag, which links them back to the
 * chart arrays and to Data. A node click records the node, refreshes the commands and the status
 * line, and starts the grid timer.
 */
#include "accounts/chartwin/ChartWindowBase.h"

#include "accounts/chartwin/chart_edits.h"

#include "accounts/chart/report_sections.h"
#include "accounts/chartwin/chart_keys.h"
#include "accounts/chartwin/chart_window_parts.h"
#include "data/accounts/account_classes.h"
#include "data/accounts/account_index.h"
#include "engine/rows/trn_engine.h"
#include "platform/desktop/commit_point.h"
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

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <cmath>
#include <utility>

namespace mv {

// ================================================================ ChartWindowBase

ChartWindowBase::ChartWindowBase(const ChartWindowSpec& spec, QWidget* parent)
    : QMainWindow(parent), m_spec(spec) {
    setObjectName(QStringLiteral("ChartWindowBase"));
    setWindowTitle(spec.section);
    desk::StateTakeStep(this, [this] { return CommitEditors(); });
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    SetDesignSize(this, 15180, 10065);
    // The design size is in twips, 15 to a pixel, so the window opens at 1012 by 671 pixels.
    resize(15180 / 15, 10065 / 15);

    tbrToolbar = new TBToolbar(this);
    tbrToolbar->setObjectName(QStringLiteral("tbrToolbar"));
    tbrToolbar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, tbrToolbar);
    tbrToolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Each widget given this event filter is also named in the destructor's removal list; a new
    // one has to be added there too.
    tbrToolbar->installEventFilter(this);
    connect(tbrToolbar, &TBToolbar::ButtonClick, this,
            [this](const QString& key) { ToolbarButtonClick(key); });
    connect(tbrToolbar, &TBToolbar::DblClick, this, [this] { Customize(); });

    fraCOA = new QWidget(this);
    fraCOA->setObjectName(QStringLiteral("fraCOA"));
    fraCOA->setAccessibleName(QStringLiteral("Chart of &Accounts"));
    fraCOA->installEventFilter(this);
    setCentralWidget(fraCOA);

    linToolbar = new QFrame(fraCOA);
    linToolbar->setObjectName(QStringLiteral("linToolbar"));
    linToolbar->setFrameShape(QFrame::HLine);
    linToolbar->setFrameShadow(QFrame::Sunken);

    // Element 0 is a filler, because the labels are numbered from 1.
    const char* captions[] = {"", "Chart of &Accounts", "        Class/Group/Category/Account",
                              "Account P&roperties", "        Contents of:"};
    for (int i = 1; i <= 4; ++i) {
        lblCOA[size_t(i)] = new QLabel(QString::fromLatin1(captions[i]), fraCOA);
        lblCOA[size_t(i)]->setObjectName(QStringLiteral("lblCOA_%1").arg(i));
        // Plain text keeps a label from reading its caption as rich text.
        lblCOA[size_t(i)]->setTextFormat(Qt::PlainText);
    }

    tvwCOA = new ChartTree(fraCOA);
    tvwCOA->setObjectName(QStringLiteral("tvwCOA"));
    tvwCOA->installEventFilter(this);
    connect(tvwCOA, &ChartTree::NodeClick, this, [this](QTreeWidgetItem* node) {
        // The clicked index is stored first, and OnNodeClick runs last, when the commands and the
        // status line already fit the new node.
        ClickedNodeIndex = tvwCOA->IndexOf(node);
        SetCmdEnabled();
        ShowNodeStatus();
        StartGridTimer();
        OnNodeClick(node);
    });
    // The key stays a reference all the way to TreeKeyDown, which can therefore change it or set
    // it to 0 to keep it from the tree.
    connect(tvwCOA, &ChartTree::KeyDown, this, [this](int& key, int shift) { TreeKeyDown(key, shift); });
    connect(tvwCOA, &ChartTree::RightButtonDown, this, [this] { ShowChartPopupMenu(); });
    connect(tvwCOA, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        // While the tree is being filled, nodes opened by code must not refresh the commands each
        // time.
        if (m_treeHidden) return;
        // In single-select mode a category is closed again as soon as it opens, so its accounts
        // stay out of sight. That closing reaches the collapse handler below.
        if (SingleSelectMode() && KeyPrefix(ChartTree::Key(node)) == QLatin1String("C_"))
            node->setExpanded(false);
        SetCmdEnabled();
    });
    connect(tvwCOA, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem*) {
        if (!m_treeHidden) SetCmdEnabled();
    });

    picSplit = new QWidget(fraCOA);
    picSplit->setObjectName(QStringLiteral("picSplit"));
    picSplit->setCursor(Qt::SizeHorCursor);
    picSplit->setToolTip(QStringLiteral("move to change size of viewing area"));
    picSplit->setFixedWidth(5);
    picSplit->installEventFilter(this);

    // The grid model is a member of the window and the view points at it. The destructor therefore
    // deletes the view itself rather than leaving it to the parent widget, which would do so after
    // the members are gone.
    grdAcct.setObjectName(QStringLiteral("grdAcctModel"));
    grdAcct.SetMaxCols(kGridCols);
    grdAcct.SetMaxRows(0);
    grdAcctView = new vb::SpreadView(&grdAcct, fraCOA);
    grdAcctView->setObjectName(QStringLiteral("grdAcct"));
    // The labels' access keys take the user to the tree and the grid.
    lblCOA[1]->setBuddy(tvwCOA);
    lblCOA[3]->setBuddy(grdAcctView);
    grdAcctView->installEventFilter(this);
    grdAcctView->setContextMenuPolicy(Qt::PreventContextMenu);
    grdAcctView->verticalHeader()->setDefaultSectionSize(grdAcctView->fontMetrics().height() + 4);
    connect(&grdAcct, &vb::SpreadGrid::Click, this, [this](int c, int r) { grdAcct_Click(c, r); });
    connect(&grdAcct, &vb::SpreadGrid::DblClick, this, [this](int c, int r) { grdAcct_DblClick(c, r); });
    connect(&grdAcct, &vb::SpreadGrid::RightClick, this, [this](int, int) { ShowGridPopupMenu(); });
    connect(&grdAcct, &vb::SpreadGrid::KeyDown, this, [this](int& k, int s) { grdAcct_KeyDown(k, s); });
    connect(&grdAcct, &vb::SpreadGrid::KeyPress, this, [this](int& a) { grdAcct_KeyPress(a); });
    // The last argument, by which a handler could speak back to the grid, is left unused here.
    connect(&grdAcct, &vb::SpreadGrid::LeaveCell, this,
            [this](int c, int r, int nc, int nr, bool&) { grdAcct_LeaveCell(c, r, nc, nr); });
    connect(grdAcctView->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) {
                // Header sections count from 0 and grid columns from 1, so section 0 is column 1.
                const int col = logical + 1;
                // Setting a width from code resizes the header and brings the signal back here.
                // The comparison in twips recognises that echo and ends it, so a width dragged by
                // the user is the one that gets recorded and reported.
                if (newSize * vb::TwipsPerPixel == grdAcct.ColWidth(col)) return; // set by the window
                grdAcct.SetColWidth(col, newSize * vb::TwipsPerPixel);
                grdAcct_ColWidthChange(col, col);
            });
    // A heading double click reaches grdAcct_DblClick once, through the grid's DblClick (row 0).

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A single shot: one start leads to one FireGridTimer call, about a tenth of a second later.
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { FireGridTimer(); });

    sbrCOA = new QStatusBar(this);
    sbrCOA->setObjectName(QStringLiteral("sbrCOA"));
    sbrCOA->setSizeGripEnabled(false);
    sbrPanel1 = new StatusPanel(sbrCOA);
    sbrPanel1->setObjectName(QStringLiteral("sbrCOA_1"));
    // The stretch factor of 1 lets the panel take the free width of the bar.
    sbrCOA->addWidget(sbrPanel1, 1);
    sbrCOA->installEventFilter(this);
    // A message longer than the bar is wide (why a row is held) is read whole in its tip, or
    // by a click.
    connect(sbrCOA, &QStatusBar::messageChanged, sbrCOA,
            [this](const QString& text) { sbrCOA->setToolTip(text); });
    setStatusBar(sbrCOA);

    // The popup menu items are not made here but in BuildSharedPopupItems. Code that may run
    // without them, such as ApplyRights, tests their pointers for null.
    BuildSharedActions();
}

ChartWindowBase::~ChartWindowBase() {
    // The views go before the grid model they show and the handlers they call.
    Timer1->stop();
    // Taking the filters off first keeps events raised during the deletions from reaching a window
    // that is already being torn down.
    for (QObject* o :
         {static_cast<QObject*>(tvwCOA), static_cast<QObject*>(grdAcctView), static_cast<QObject*>(picSplit),
          static_cast<QObject*>(fraCOA), static_cast<QObject*>(tbrToolbar), static_cast<QObject*>(sbrCOA)})
        o->removeEventFilter(this);
    // Cuts the model's signals to this window before the view goes, so a last cell change cannot
    // call a handler that uses the deleted view.
    disconnect(&grdAcct, nullptr, this, nullptr);
    delete grdAcctView;
    // The null matters: CommitEditors tests both view pointers before it uses them.
    grdAcctView = nullptr;
    delete tvwCOA;
    tvwCOA = nullptr;
}

// Gives write access to the process-wide chart arrays even from const methods, so a change made
// through it is seen by whatever else uses CurCOAIdx.
COAIdxArrays& ChartWindowBase::Chart() const {
    return CurCOAIdx;
}

QAction* ChartWindowBase::AddMenuLine(QMenu* menu, const char* name) {
    QAction* line = menu->addSeparator();
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

// Creates both popup menus but fills the properties one alone. The tree popup stays empty until
// AddSharedTreePopupItems, which lets a window put items of its own in front of the shared ones.
void ChartWindowBase::BuildSharedPopupItems() {
    mnuPUCOA = new QMenu(QStringLiteral("popup tvw menu"), this);
    mnuPUCOA->setObjectName(QStringLiteral("mnuPUCOA"));
    mnuPUCOAFindinChart = NewMenuAction("mnuPUCOAFindinChart", QStringLiteral("&Find in Chart..."),
                                        [this] { FindInChart(false); });
    mnuPUCOAFindNextinChart = NewMenuAction(
        "mnuPUCOAFindNextinChart", QStringLiteral("Find Ne&xt in Chart..."), [this] { FindInChart(true); });
    mnuPUCOAGotoProp =
        NewMenuAction("mnuPUCOAGotoProp", QStringLiteral("&Go to Properties"), [this] { GotoPropColumn(1); });
    mnuPUCOAQualifier = NewMenuAction("mnuPUCOAQualifier", QStringLiteral("Account &Qualifier..."),
                                      [this] { QualifierClick(); });

    mnuPUProp = new QMenu(QStringLiteral("popup grd menu"), this);
    mnuPUProp->setObjectName(QStringLiteral("mnuPUProp"));
    mnuPUPropFind = NewMenuAction("mnuPUPropFind", QStringLiteral("&Find in Properties..."),
                                  [this] { FindInProperties(false); });
    mnuPUPropFindNext = NewMenuAction("mnuPUPropFindNext", QStringLiteral("Find Ne&xt in Properties"),
                                      [this] { FindInProperties(true); });
    mnuPUPropGotoChart =
        NewMenuAction("mnuPUPropGotoChart", QStringLiteral("&Go to Chart"), [this] { GotoChart(); });
    mnuPUPropQualifier = NewMenuAction("mnuPUPropQualifier", QStringLiteral("Account &Qualifier..."),
                                       [this] { QualifierClick(); });
    mnuPUProp->addAction(mnuPUPropFind);
    mnuPUProp->addAction(mnuPUPropFindNext);
    mnuPUProp->addAction(mnuPUPropGotoChart);
    AddMenuLine(mnuPUProp, "mnuPUPropline1");
    mnuPUProp->addAction(mnuPUPropQualifier);
}

// Needs BuildSharedPopupItems to have run, because it uses the menu and the actions made there.
// The line gets the caller's name for it.
void ChartWindowBase::AddSharedTreePopupItems(const char* lineName) {
    mnuPUCOA->addAction(mnuPUCOAFindinChart);
    mnuPUCOA->addAction(mnuPUCOAFindNextinChart);
    mnuPUCOA->addAction(mnuPUCOAGotoProp);
    AddMenuLine(mnuPUCOA, lineName);
    mnuPUCOA->addAction(mnuPUCOAQualifier);
}

// Shows the window and returns once it has been destroyed. It must have been created with new,
// since closing deletes it, and the caller's pointer is dead afterwards. Hiding the window does
// not end the wait; its destruction does.
void ShowChartWindowModal(ChartWindowBase* window) {
    QPointer<ChartWindowBase> shown = window;
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->setWindowModality(Qt::ApplicationModal);
    shown->show();
    QEventLoop loop;
    QObject::connect(shown, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The window can be closed and deleted while show() runs. The guarded pointer is then null,
    // and entering the loop would wait for a signal that has already passed.
    if (shown) loop.exec();
}

// The menu builders place actions made earlier by the constructor, so an action's state is the
// same wherever it is shown.
void ChartWindowBase::AddFileMenu(QMenuBar* bar) {
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->addAction(mnuPrintScreen);
    mnuFile->addAction(mnuPrintProp);
    AddMenuLine(mnuFile, "mnufileline1");
    mnuFile->addAction(mnuClose);
}

void ChartWindowBase::AddPropertiesMenu(QMenuBar* bar) {
    mnuProperties = bar->addMenu(QStringLiteral("&Properties"));
    mnuProperties->setObjectName(QStringLiteral("mnuProperties"));
    for (int i = 1; i <= 25; ++i)
        mnuProperties->addAction(mnuProp[size_t(i)]);
    AddMenuLine(mnuProperties, "mnupropline1");
    mnuProperties->addAction(mnuFindinProp);
    mnuProperties->addAction(mnuFindNextinProp);
    // One entry more than the columns: entry 1 is the chart's own order, and entry n + 1 sorts by
    // column n.
    mnuViewAcctsSortBY = AddSubmenu(mnuProperties, QStringLiteral("S&ort By"), "mnuViewAcctsSortBY",
                                    mnuViewAcctsSortByItems, 1, 26);
}

// The Options and Help menus, the same in both chart windows.
void ChartWindowBase::AddOptionsAndHelpMenus(QMenuBar* bar) {
    mnuOptions = bar->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuviewdetails =
        AddSubmenu(mnuOptions, QStringLiteral("Show &Columns"), "mnuviewdetails", mnuViewDetailItems, 1, 25);
    AddMenuLine(mnuviewdetails, "mnucolline1");
    mnuviewdetails->addAction(mnuColDefault);
    mnuviewdetails->addAction(mnuColShowALInfo);
    mnuviewdetails->addAction(mnuColShowAll);
    mnuviewprop =
        AddSubmenu(mnuOptions, QStringLiteral("&View Properties By"), "mnuviewprop", mnuViewAccounts, 1, 3);
    AddMenuLine(mnuOptions, "mnuoptionsline3");
    mnuOptions->addAction(mnuShowToolbar);
    mnuOptions->addAction(mnuShowToolBarText);
    mnuOptions->addAction(mnuToolBarIcons[1]);
    mnuOptions->addAction(mnuToolBarIcons[2]);
    mnuOptions->addAction(mnuToolBarCustomize);
    mnuOptions->addAction(mnuToolBarReset);
    mnuOptions->addAction(mnuViewStatusbar);

    mnuHelpMenu = bar->addMenu(QStringLiteral("&Help"));
    mnuHelpMenu->setObjectName(QStringLiteral("mnuHelpMenu"));
    mnuHelpMenu->addAction(mnuHelp);
}

// Ends whatever is being typed in the grid or over the tree and returns false when that edit was
// refused. The flag is cleared at the start, so an old refusal does not count, and the refusal is
// expected to be recorded in m_editRefused while the editors close.
bool ChartWindowBase::CommitEditors() {
    m_editRefused = false;
    if (grdAcctView) grdAcctView->StopEditing();
    // A name being typed over a tree node is ended as Enter ends it: the rename's own check takes
    // it (a refresh or a move of the tree would drop the editor and the name with it).
    const QModelIndex node = tvwCOA ? tvwCOA->currentIndex() : QModelIndex();
    if (QWidget* editor = node.isValid() ? tvwCOA->indexWidget(node) : nullptr) {
        QAbstractItemDelegate* delegate = tvwCOA->itemDelegateForIndex(node);
        // The order matters: commitData takes the text out of the editor, which closeEditor then
        // removes. NoHint asks for no further editor to be opened.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // Reads the flag and resets it in one step, so one refusal is reported once.
    return !std::exchange(m_editRefused, false);
}

// Creates the shared actions with their names, captions, keys and first marks. Marks set here run
// no handler, because setChecked does not raise triggered, the signal the handlers are tied to.
void ChartWindowBase::BuildSharedActions() {
    auto make = [this](const QString& name, const QString& text, auto handler) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        // A checkable item's mark is the window's to set: the handler sees the mark as it was.
        connect(a, &QAction::triggered, this, [this, a, handler] {
            // Qt flips the mark before it raises triggered, and this flips it back. For a ticked
            // item, a click clears it, this line ticks it again, and the handler finds it ticked
            // and decides for itself.
            if (a->isCheckable()) a->setChecked(!a->isChecked());
            handler();
        });
        return a;
    };
    auto checkable = [](QAction* a, bool checked) {
        a->setCheckable(true);
        a->setChecked(checked);
        return a;
    };
    mnuPrintScreen = make("mnuPrintScreen", "Print &Screen", [this] { PrintScreenCommand(); });
    mnuPrintProp = make("mnuPrintProp", "Print &Properties", [this] { PrintPropertiesCommand(); });
    mnuClose = make("mnuClose", "&Close", [this] { CloseCommand(); });
    mnuClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    mnuEditCopy = make("mnuEditCopy", "&Copy", [this] { CopyCommand(); });
    mnuEditCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuRefresh = make("mnuRefresh", "&Refresh", [this] { Refresh(); });
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    // Custom and Master exclude each other, yet no action group ties them together. Code that
    // ticks one has to clear the other, as the load step for a missing custom chart does.
    mnuCustomMaster[1] =
        checkable(make("mnuCustomMaster_1", "&Custom", [this] { CustomMasterClick(1); }), true);
    mnuCustomMaster[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    mnuCustomMaster[2] =
        checkable(make("mnuCustomMaster_2", "&Master", [this] { CustomMasterClick(2); }), false);
    mnuCustomMaster[2]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    mnuCustomMaster[2]->setEnabled(false);
    mnuQualifier = make("mnuQualifier", "Account &Qualifier...", [this] { QualifierClick(); });
    mnuQualifier->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    const char* active[] = {"", "Active Accounts Only For &Current Year",
                            "&Inactive Accounts Only For Current Year", "&All Accounts For All Years"};
    // Alternatives again without an action group; the first one starts ticked, and
    // ShowByViewActive reads the marks in order from 1 to 3.
    for (int i = 1; i <= 3; ++i)
        mnuViewActive[size_t(i)] = checkable(
            make(QStringLiteral("mnuViewActive_%1").arg(i), active[i], [this, i] { ViewActiveClick(i); }),
            i == 1);
    mnuIncludeSold =
        checkable(make("mnuIncludeSold", "Include &Sold", [this] { IncludeSoldClick(); }), false);
    // The part after the tab is shown in the shortcut column but registers no key, unlike
    // setShortcut. The key itself has to be handled elsewhere.
    mnuExpand = make("mnuExpand", "Expand(&+)\t+", [this] { ExpandNode(); });
    mnuCollapse = make("mnuCollapse", "Collapse(&-)\t-", [this] { CollapseNode(); });
    const char* levels[] = {"", "C&lass", "&Group", "&Category", "&Account"};
    for (int i = 1; i <= 4; ++i)
        mnuExpandtoLevel[size_t(i)] =
            make(QStringLiteral("mnuExpandtoLevel_%1").arg(i), levels[i], [this, i] { ExpandToLevel(i); });
    // Expanding and collapsing share the captions for levels 1 to 3, so the key hint for one of
    // them is put on afterwards. Level 4 exists for expanding alone.
    mnuExpandtoLevel[4]->setText(QStringLiteral("&Account\tCtrl +"));
    for (int i = 1; i <= 3; ++i)
        mnuCollapsetoLevel[size_t(i)] = make(QStringLiteral("mnuCollapsetoLevel_%1").arg(i), levels[i],
                                             [this, i] { CollapseToLevel(i); });
    mnuCollapsetoLevel[1]->setText(QStringLiteral("C&lass\tCtrl -"));
    mnuFindinChart = make("mnuFindinChart", "&Find in Chart...", [this] { FindInChart(false); });
    mnuFindinChart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuFindNextinChart = make("mnuFindNextinChart", "Find Ne&xt in Chart", [this] { FindInChart(true); });
    mnuFindNextinChart->setShortcut(QKeySequence(Qt::Key_F3));
    mnuGotoChart = make("mnuGotoChart", "&Go to Chart", [this] { GotoChart(); });
    mnuGotoChart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    const char* classes[] = {"&Assets", "&Liabilities", "E&quity", "&Income", "&Expenses"};
    // Classes count from 0 but their key hints from 1: class 0, Assets, shows "Ctrl + 1".
    for (int i = 0; i <= 4; ++i)
        mnugotoClass[size_t(i)] =
            make(QStringLiteral("mnugotoClass_%1").arg(i),
                 QString::fromLatin1(classes[i]) + QStringLiteral("\tCtrl + %1").arg(i + 1),
                 [this, i] { GotoClass(i); });
    const char* cols[] = {"",
                          "N&ame",
                          "Account &Number",
                          "Starting &Balance",
                          "Cu&rrent Balance",
                          "&Format Type",
                          "&Tax Code",
                          "&Schedule",
                          "S&ection",
                          "C&lass",
                          "&Group",
                          "&Category",
                          "&Qualifier",
                          "Active From",
                          "Active To",
                          "&1",
                          "&2",
                          "&3",
                          "&4",
                          "&5",
                          "&6",
                          "&7",
                          "&8",
                          "&9",
                          "&0",
                          "Desc"};
    // One caption feeds three menus: go to the column, show the column, sort by the column. The
    // sort entry sits one place higher, so for i = 1 "N&ame" becomes mnuViewAcctsSortByItems_2 and
    // calls SortByClick(2).
    for (int i = 1; i <= 25; ++i) {
        mnuProp[size_t(i)] =
            make(QStringLiteral("mnuProp_%1").arg(i), cols[i], [this, i] { GotoPropColumn(i); });
        mnuViewDetailItems[size_t(i)] = checkable(make(QStringLiteral("mnuViewDetailItems_%1").arg(i),
                                                       cols[i], [this, i] { ViewDetailItemClick(i); }),
                                                  false);
        mnuViewAcctsSortByItems[size_t(i + 1)] =
            checkable(make(QStringLiteral("mnuViewAcctsSortByItems_%1").arg(i + 1), cols[i],
                           [this, i] { SortByClick(i + 1); }),
                      false);
    }
    // The keys go on the go-to items alone. The same key on the show or sort item with that
    // caption would be ambiguous, and Qt would then trigger neither.
    mnuProp[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuProp[3]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    mnuProp[6]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuProp[8]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Fills the place the loop above leaves free; sorting in chart order is the starting choice.
    mnuViewAcctsSortByItems[1] =
        checkable(make("mnuViewAcctsSortByItems_1", "&Chart of Accounts", [this] { SortByClick(1); }), true);
    mnuFindinProp = make("mnuFindinProp", "&Find in Properties...", [this] { FindInProperties(false); });
    mnuFindNextinProp =
        make("mnuFindNextinProp", "Find Ne&xt in Properties", [this] { FindInProperties(true); });
    mnuColDefault = make("mnuColDefault", "Reset to &Default", [this] { ColDefault(); });
    mnuColShowALInfo = make("mnuColShowALInfo", "Show A/L &Info", [this] { ColShowALInfo(); });
    mnuColShowAll = make("mnuColShowAll", "Sho&w All", [this] { ColShowAll(); });
    const char* props[] = {"", "&Accounts", "Al&l Accounts", "&Folders"};
    for (int i = 1; i <= 3; ++i)
        mnuViewAccounts[size_t(i)] = checkable(
            make(QStringLiteral("mnuViewAccounts_%1").arg(i), props[i], [this, i] { ViewAccountsClick(i); }),
            i == 1);
    mnuShowToolbar = checkable(make("mnuShowToolbar", "Show Tool&bar", [this] { ShowToolbarClick(); }), true);
    mnuShowToolBarText = checkable(
        make("mnuShowToolBarText", "Show Toolbar Te&xt", [this] { ShowToolbarTextClick(); }), false);
    mnuToolBarIcons[1] =
        checkable(make("mnuToolBarIcons_1", "&Small Icons", [this] { ToolBarIconsClick(1); }), false);
    mnuToolBarIcons[2] =
        checkable(make("mnuToolBarIcons_2", "&Large Icons", [this] { ToolBarIconsClick(2); }), false);
    mnuToolBarCustomize =
        make("mnuToolBarCustomize", "Customi&ze Toolbar...", [this] { ToolBarCustomizeClick(); });
    mnuToolBarReset = make("mnuToolBarReset", "R&eset Toolbar", [this] { ToolBarResetClick(); });
    mnuViewStatusbar =
        checkable(make("mnuViewStatusbar", "Show Stat&us Bar", [this] { ViewStatusbarClick(); }), true);
    mnuHelp = make("mnuHelp", "&Help", [this] { ShowHelpTopic(); });
}

// ---------------------------------------------------------------- load

void ChartWindowBase::LoadWindow() {
    // Each step runs under the window's load trap with the phase it is in.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"2", [this] { InitToolbar(); }},
        {"3T", [this] { SetALInfoCaptions(); }},
        {"4", [this] { SetGridColWidths(); }},
        {"5",
         [this] {
             ApplyRights();
             // Single-select mode stops at categories, so expanding down to accounts is turned
             // off.
             if (SingleSelectMode()) mnuExpandtoLevel[4]->setEnabled(false);
         }},
        {"9",
         [this] {
             // With an empty list, or a first element of 1 or less, the window switches to the
             // master chart. This has to happen before phase 13, because the tree builder reads
             // these marks for its title and its row filter.
             if ((ActIdxList.empty() ? 0 : ActIdxList[0]) <= 1) {
                 mnuCustomMaster[1]->setChecked(false);
                 mnuCustomMaster[2]->setChecked(true);
                 SetCustomMasterEnabled();
             }
         }},
        {"10", [this] { LoadWindowSettings(); }},
        {"11",
         [this] {
             grdAcct.SetMaxCols(kGridCols);
             SetGridColTypes();
             // Row 0 stands for no highlighted row, as the grid's data rows count from 1.
             HighlightedRow = 0;
         }},
        {"12",
         [this] {
             // The table must be filled before the three lists below are cut from it.
             FillTaxCodeTable(TaxCodes);
             // Class 1 serves all balance classes, since TaxCodeListforClass gives classes 0, 1
             // and 2 the same choices. Income and expense have lists of their own.
             BalanceTaxCodeChoices = TaxCodeListforClass(1, TaxCodes);
             IncomeTaxCodeChoices = TaxCodeListforClass(3, TaxCodes);
             ExpenseTaxCodeChoices = TaxCodeListforClass(4, TaxCodes);
             SectionChoices = SectionList();
             FillFormatNames(FormatNames);
         }},
        {"13", [this] { LoadChart(); }},
        {"14",
         [this] {
             // Level 3 opens the tree down to the categories and leaves the accounts closed.
             if (SingleSelectMode())
                 ExpandToLevel(3);
             else
                 ExpandChart();
         }},
        {"14a", [this] { grdShowData(); }},
        {"15",
         [this] {
             SetCmdEnabled();
             SetCustomMasterEnabled();
             SetViewPropEnabled();
         }},
    };
    // A step that returns false ends the load, and the later steps are skipped. The controls are
    // arranged in either case, so the window keeps a usable layout.
    for (const auto& [phase, step] : steps)
        if (!RunLoadStep(QString::fromLatin1(phase), step)) break;
    ArrangeControls();
}

// This form runs the step, ignores the phase and goes on. An exception from the step passes
// through to the caller of LoadWindow.
bool ChartWindowBase::RunLoadStep(const QString&, const std::function<void()>& step) {
    step();
    return true;
}

void ChartWindowBase::ApplyRights() {
    const long col = CurUserViewCol();
    if (NoPermission(col, 407)) {
        mnuQualifier->setEnabled(false);
        // The popup items may not have been created in this window, hence the null tests.
        if (mnuPUCOAQualifier) mnuPUCOAQualifier->setEnabled(false);
        if (mnuPUPropQualifier) mnuPUPropQualifier->setEnabled(false);
    }
    ApplyToolbarRights();
    // The column flags are worked out afresh on each call, whereas the menu items are turned off
    // here and not on again.
    m_colDenied.fill(false);
    // Each right is asked for once and then spread over the columns it covers; 401 covers column 5
    // as well as the run from 15 to 25.
    const bool d402 = NoPermission(col, 402);
    const bool d404 = NoPermission(col, 404);
    const bool d401 = NoPermission(col, 401);
    for (int c : {3, 4})
        m_colDenied[size_t(c)] = d402;
    for (int c : {6, 7})
        m_colDenied[size_t(c)] = d404;
    m_colDenied[5] = d401;
    for (int c = 15; c <= 25; ++c)
        m_colDenied[size_t(c)] = d401;
    if (d401) mnuColShowALInfo->setEnabled(false);
}

void ChartWindowBase::ApplyToolbarRights() {
    if (NoPermission(CurUserViewCol(), 407)) EnableTBButton(tbrToolbar, QStringLiteral("Qualifier"), false);
}

bool ChartWindowBase::ColumnDenied(int col) const {
    // The range test protects the array; a number outside 1 to 25, such as a heading column 0,
    // counts as not denied.
    return col >= 1 && col <= 25 && m_colDenied[size_t(col)];
}

void ChartWindowBase::LoadChart() {
    // Read first: a change another user makes during the load then shows as a new digest.
    LoadedChartDigest = StoredChartDigest();
    // The data comes before the tree, because the tree takes its names, formats and active years
    // from Data.
    LoadChartData(Chart(), Data);
    LoadChartTree();
}

long ChartWindowBase::NodePosition(const QTreeWidgetItem* node) const {
    // The sign of a tag is dropped, so -12 and 12 both mean row 12. A null node or one without a
    // tag, such as the root, gives 0, which is no chart row.
    return std::labs(ChartTree::Tag(node));
}

bool ChartWindowBase::IsRowInactive(qint32 position) const {
    const COAIdxArrays& c = Chart();
    // Row 0 and rows past the end count as not inactive. Group_No is read as an account number
    // below, so the answer has meaning for account rows, not for headings.
    if (position < 1 || size_t(position) >= c.Group_No.size()) return false;
    const AccountInfo& a = Data.Account(c.Group_No[size_t(position)]);
    return chartwin::IsInactiveinYear(a.activeFrom, a.activeTo);
}

bool ChartWindowBase::ShowByViewActive(qint32 position) const {
    // The first ticked choice decides. If none of the three is ticked the last line gives false
    // and the account is hidden.
    if (mnuViewActive[1]->isChecked()) return !IsRowInactive(position);
    if (mnuViewActive[2]->isChecked()) return IsRowInactive(position);
    return mnuViewActive[3]->isChecked();
}

// The widget stays on screen; what stops is its repainting and, through m_treeHidden, the reaction
// to nodes opening and closing. Each false needs a later true, or the tree stays frozen.
void ChartWindowBase::SetTreeVisible(bool visible) {
    m_treeHidden = !visible;
    tvwCOA->setUpdatesEnabled(visible);
}

QString ChartWindowBase::LoadErrorText(int number, const QString& description, const QString& key,
                                       const QString&) const {
    return QStringLiteral("Error:") + StrN(number) + QLatin1Char(' ') + description + Crlf() +
           QStringLiteral("while loading data for Chart of Accounts.") + Crlf() + QStringLiteral("Key:") +
           key;
}

void ChartWindowBase::AddRootNode() {
    QString title = QStringLiteral("Chart of Accounts");
    if (mnuCustomMaster[1]->isChecked())
        title = QStringLiteral("Chart of Accounts");
    else if (mnuCustomMaster[2]->isChecked())
        title = QStringLiteral("Master Chart of Accounts");
    else
        vb::MsgBox(QStringLiteral("Not Custom or Master checked"));
    // Tells the window its title before the qualifier is added to it.
    RootTitled(title);
    // A single qualifier reads on from the title ("Chart of Accounts/JOINT"); a qualifier
    // table's name stands apart from it.
    const QString qualifier = AcctQualCaptionText();
    // An empty qualifier leaves the title alone, and a leading slash or blank already separates
    // the two. Any other text, say "Joint", gives "Chart of Accounts - Joint".
    const bool joined = qualifier.isEmpty() || qualifier.startsWith(QLatin1Char('/')) || qualifier.startsWith(QLatin1Char(' '));
    const QString text = title + (joined ? qualifier : QStringLiteral(" - ") + qualifier);
    // Adding the root is the step that can fail (a tree that still holds one): Retry adds it
    // again, Ignore and Abort leave the tree as it is.
    for (;;) {
        try {
            // The empty relative makes this a top-level node. Being the first one added after
            // ClearNodes it is node 1, which LoadChartTree counts on when it opens the root.
            QTreeWidgetItem* root = tvwCOA->AddNode(QString(), ChartTree::Child, RootNodeKey(), text,
                                                    QStringLiteral("coa"), QStringLiteral("coaopen"));
            SelectNode(root);
            return;
        } catch (const ChartTreeError& e) {
            // The wait cursor is taken off before the box, which needs an answer from the user.
            HourglassOff();
            const int answer = vb::MsgBox(QStringLiteral("Error:") + StrN(e.Number()) + QLatin1Char(' ') +
                                              QString::fromStdString(e.what()) + Crlf() +
                                              QStringLiteral("while Adding Root in Chart of Accounts in phase: ") +
                                              QStringLiteral("4 Set Root Node") + ErrorBoxTrailer(),
                                          vb::vbAbortRetryIgnore);
            if (answer != vb::vbRetry) return;
        }
    }
}

// Rebuilds the tree in one pass over the chart rows. The rows are stored flat, parent before
// child, and the anchor and relationship kept for each level turn that order into a hierarchy.
void ChartWindowBase::LoadChartTree() {
    HourglassOn();
    // AddChartRow reads the marks this sets, so it must run before the loop.
    MarkQualifiedRows(Data, Chart());
    SetTreeVisible(false);
    tvwCOA->ClearNodes();
    try {
        AddRootNode();
    } catch (const ChartTreeError&) {
    }
    // The status bar's simple text covers the panels while the tree is built.
    sbrCOA->showMessage(QStringLiteral("Loading Chart of Accounts..."));
    // Paints the message at once; the loop below does not return to the event loop, so a normal
    // update would come too late.
    sbrCOA->repaint();
    // For each level, anchor holds the key the next node of that level is attached to, and rel
    // says whether it goes below that node or behind it. Element 0 is unused.
    QString anchor[5];
    ChartTree::Relationship rel[5] = {ChartTree::Child, ChartTree::Child, ChartTree::Child, ChartTree::Child,
                                      ChartTree::Child};
    // The first class hangs below the root. The deeper anchors are still empty and are set when a
    // heading of the level above is added.
    anchor[1] = RootNodeKey();
    const bool custom = mnuCustomMaster[1]->isChecked();
    int duplicates = 0;
    const qint32 count = ChartCount(Chart());
    for (qint32 p = 1; p <= count; ++p) {
        // Rows start at 1, so the last valid one is size - 1. The loop stops at the end of the
        // array even if the count promises more.
        if (size_t(p) >= Chart().Group_Type.size()) break;
        AddChartRow(p, custom, anchor, rel, duplicates);
        if (m_loadAborted) break;
    }
    // Cleared so that an abort ends this load and not the next one.
    m_loadAborted = false;
    // Opened while the tree is still marked hidden, so the expand handler does not run for it. The
    // root can be missing if adding it was given up.
    if (QTreeWidgetItem* root = tvwCOA->Node(1); root && root->childCount() > 0) root->setExpanded(true);
    SetTreeVisible(true);
    sbrCOA->clearMessage();
    HourglassOff();
}

// Adds one chart row to the tree, or leaves it out. A row left out does not touch anchor and rel,
// so the next shown row is attached as if it had not been there.
void ChartWindowBase::AddChartRow(qint32 p, bool custom, QString anchor[5], ChartTree::Relationship rel[5],
                                  int& duplicates) {
    const COAIdxArrays& c = Chart();
    // The master chart shows every row; the custom chart shows the marked rows and those the
    // window forces.
    const bool shown = Data.QualifiedRows[size_t(p)] || !custom || ForceRowShown(p);
    if (!shown) return;
    const qint16 type = c.Group_Type[size_t(p)];
    const qint32 groupNo = c.Group_No[size_t(p)];
    const qint32 code = c.Account_Code[size_t(p)];
    QString key, text, image, selImage, levelWord, levelName;
    int level = 0;
    switch (type) {
    case 1:
    case 2:
    case 3:
        // For headings the type number is also the level in the tree: 1 class, 2 group, 3
        // category.
        level = type;
        text = Data.GroupName(groupNo);
        // A heading's key is made from its number, so two headings with the same name do not
        // collide, unlike accounts below.
        key = FolderNodeKey(type, groupNo);
        image = ClassClosedImage(code);
        selImage = ClassOpenImage(code);
        levelWord = type == 2   ? QStringLiteral("Group")
                    : type == 3 ? QStringLiteral("Category")
                                : QStringLiteral("Account");
        levelName = type == 1 ? m_lastAccountName : text;
        break;
    case 4: {
        level = 4;
        QString name = Data.Account(groupNo).name;
        // Trailing blanks are cut before the name becomes a key; otherwise the same name with and
        // without padding would give two different keys.
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        m_lastAccountName = name;
        // An account has to pass three filters: the qualifier, if there is one, then the format
        // with the Include Sold choice, then the active-year choice.
        if (!AcctQualifierText().isEmpty() && !AccountPassesQualifier(name)) return;
        if (!chartwin::IncludeFormat(Data.Account(groupNo).formatType, mnuIncludeSold->isChecked())) return;
        if (!ShowByViewActive(p)) return;
        text = name;
        // The key comes from the name, so two accounts with equal names clash in AddNode and lead
        // to the duplicate box.
        key = AccountNodeKey(name);
        image = QStringLiteral("line");
        selImage = QStringLiteral("acct");
        levelWord = QStringLiteral("Account");
        levelName = name;
        break;
    }
    default:
        vb::MsgBox(QStringLiteral("Invalid type in loading Chart of Accounts") + StrN(type));
        // A row of unknown type is reported and skipped, and the load goes on with the next row.
        return;
    }
    QTreeWidgetItem* node = nullptr;
    // Repeats until the node is in or the row is given up. Retry and a changed key both come back
    // to the same AddNode call.
    for (;;) {
        try {
            node = tvwCOA->AddNode(anchor[level], rel[level], key, text, image, selImage);
            break;
        } catch (const ChartTreeError& e) {
            // The tree must paint again and the wait cursor must go before a message box can
            // appear over the window.
            SetTreeVisible(true);
            HourglassOff();
            if (e.Number() == kTreeDuplicateKeyError) {
                // Ignore is the answer when the user has already chosen to ignore all duplicates,
                // so no further box is shown.
                int answer = vb::vbIgnore;
                if (!m_ignoreAllDuplicates) {
                    const QString box =
                        QStringLiteral("Duplicate ") + levelWord + QStringLiteral(" Name:") + Crlf() +
                        QStringLiteral("     ") + levelName + Crlf() + Crlf() +
                        QStringLiteral("Change name for ") + levelWord + QStringLiteral(" number ") +
                        QString::number(groupNo) + QStringLiteral(" with index: ") + QString::number(p) +
                        Crlf() + Crlf() +
                        QStringLiteral(
                            "Run Test & Correct for Chart of Account Index to remove duplicates.") +
                        Crlf() + Crlf() + QStringLiteral("Select Abort to Ignore All.");
                    answer = vb::MsgBox(box, vb::vbAbortRetryIgnore | vb::vbDefaultButton3);
                }
                // In this box Abort does not end the load. It means ignore this and all later
                // duplicates, which m_ignoreAllDuplicates remembers.
                if (answer == vb::vbAbort) {
                    m_ignoreAllDuplicates = true;
                    answer = vb::vbIgnore;
                }
                if (answer == vb::vbIgnore) {
                    ++duplicates;
                    // Group number and running count are appended to the key, while the visible
                    // text stays the same. For group 12 and the first duplicate, "121" is added.
                    // Should that key be taken as well, the next round appends more.
                    key += QString::number(groupNo) + QString::number(duplicates);
                }
                // After Retry the key is unchanged, so the same clash is met again unless
                // something has changed in the meantime.
                continue;
            }
            static const char* phases[] = {"", "8 Class", "8 Group", "8 Category", "8 Account"};
            const int answer = vb::MsgBox(LoadErrorText(e.Number(), QString::fromStdString(e.what()), key,
                                                        QString::fromLatin1(phases[level])),
                                          vb::vbAbortRetryIgnore);
            // For other errors Retry tries the same row again, Abort ends the load after this row
            // through m_loadAborted, and Ignore drops just this row.
            if (answer == vb::vbRetry) continue;
            if (answer == vb::vbAbort) m_loadAborted = true;
            return;
        }
    }
    // The tag links the node back to its chart row; NodePosition reads it.
    ChartTree::SetTag(node, p);
    // After a heading, the next one of its level goes behind it and the next row one level deeper
    // goes below it. For rows of type 3, 4, 4, 3, 4 the first account becomes a child of the first
    // category, the second follows it, the second category goes behind the first, and the last
    // account starts as a child again, because its category has reset level 4.
    if (level < 4) {
        anchor[level] = key;
        rel[level] = ChartTree::Next;
        anchor[level + 1] = key;
        rel[level + 1] = ChartTree::Child;
    } else {
        anchor[4] = key;
        rel[4] = ChartTree::Next;
    }
    // Runs once the node is placed and tagged, so a window can add to it knowing its row.
    NodeAdded(node, p);
}

void ChartWindowBase::SelectNode(QTreeWidgetItem* node) {
    if (!node) return;
    // Setting the current item from code raises no NodeClick, so the commands and the status line
    // are refreshed by hand. The clicked index and the grid timer stay as they are.
    tvwCOA->setCurrentItem(node);
    SetCmdEnabled();
    ShowNodeStatus();
}

void ChartWindowBase::SelectNodeByKey(const QString& key) {
    QTreeWidgetItem* node = tvwCOA->NodeByKey(key);
    if (!node) return;
    // Opens all ancestors so that the node has a visible row to scroll to. An unknown key has
    // already returned and changes nothing.
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    tvwCOA->setCurrentItem(node);
    tvwCOA->scrollToItem(node);
}

// 0 means that nothing is selected; SetCmdEnabled and Newkey build on the numbers 1 to 4 for
// class, group, category and account.
int ChartWindowBase::SelectedLevel() const {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return 0;
    return LevelOfKey(ChartTree::Key(node));
}

void ChartWindowBase::ShowNodeStatus() {
    QTreeWidgetItem* node = tvwCOA->currentItem();
    if (!node) return;
    static const char* words[] = {"", "Class: ", "Group: ", "Category: ", "Account: "};
    const int level = SelectedLevel();
    // The clamp keeps the subscript inside the five words for any level; level 0 puts no word in
    // front.
    QString text = QString::fromLatin1(words[std::clamp(level, 0, 4)]) + node->text(0) +
                   QString(10, QLatin1Char(' ')) + QStringLiteral(" Path: ") + ChartTree::FullPath(node);
    // A category's direct children are its accounts, so the child count is the number of accounts
    // shown in the tree, not those the filters left out.
    if (KeyPrefix(ChartTree::Key(node)) == QLatin1String("C_"))
        text += QString(10, QLatin1Char(' ')) + StrN(node->childCount()) + QStringLiteral(" Account(s)");
    sbrPanel1->SetStatus(text);
}

namespace {
// A command's menu items (those the window has) follow the command.
void EnableItems(std::initializer_list<QAction*> items, bool enabled) {
    for (QAction* a : items)
        if (a) a->setEnabled(enabled);
}
} // namespace

// Switches the toolbar button and the menu items of a command in one call, so they cannot
// disagree. Items a window does not have may be passed as null.
void ChartWindowBase::EnableCommand(const QString& button, std::initializer_list<QAction*> items,
                                    bool enabled) {
    EnableTBButton(tbrToolbar, button, enabled);
    EnableItems(items, enabled);
}

void ChartWindowBase::EnableExpand(bool enabled) {
    EnableCommand(QStringLiteral("Expand"), {mnuExpand, mnuPUCOAExpand}, enabled);
}

void ChartWindowBase::EnableCollapse(bool enabled) {
    EnableCommand(QStringLiteral("Collapse"), {mnuCollapse, mnuPUCOACollapse}, enabled);
}

void ChartWindowBase::EnableAddCmd(bool enabled) {
    EnableCommand(QStringLiteral("Add"), {mnuAdd}, enabled);
}
void ChartWindowBase::EnableDeleteCmd(bool enabled) {
    EnableCommand(QStringLiteral("Delete"), {mnuDelete}, enabled);
}
void ChartWindowBase::EnableRenameCmd(bool enabled) {
    EnableCommand(QStringLiteral("Rename"), {mnuRename}, enabled);
}
void ChartWindowBase::EnableMoveUpCmd(bool enabled) {
    EnableCommand(QStringLiteral("Up"), {mnuUp}, enabled);
}
void ChartWindowBase::EnableMoveDownCmd(bool enabled) {
    EnableCommand(QStringLiteral("Down"), {mnuDown}, enabled);
}
void ChartWindowBase::EnableSortCmd(bool enabled) {
    // Sorting goes to the menu items directly and names no toolbar button.
    EnableItems({mnuSort, mnuPUCOASort}, enabled);
}

// Forms a key for a new name at the level of the selected node: with an account selected, "Cash"
// gives "A_Cash". Without a selection at levels 1 to 4 the root's key is returned and the name is
// not used.
QString ChartWindowBase::Newkey(const QString& newName) const {
    static const char* prefixes[] = {"", "F_", "G_", "C_", "A_"};
    const int level = SelectedLevel();
    if (level <= 0 || level > 4) return RootNodeKey();
    return QString::fromLatin1(prefixes[level]) + newName;
}

long ChartWindowBase::NodePositionOfKey(const QString& key) const {
    QTreeWidgetItem* node = tvwCOA->NodeByKey(key);
    if (!node) throw ChartTreeError(35601, QStringLiteral("Element not found"));
    // Gives the tag with its sign, unlike NodePosition. An unknown key throws the same error
    // number as AddNode does for a missing relative, instead of returning 0.
    return ChartTree::Tag(node);
}

void ChartWindowBase::SetDragIcon(int state) {
    // States other than 0 and 1 leave the present icon key in place.
    if (state == 0) DragIconKey = QStringLiteral("nodrag");
    if (state == 1) DragIconKey = QStringLiteral("drag");
}

void ChartWindowBase::grdLockUnlessEditable(bool flag, int col, int row) {
    // A true flag leaves the cell as it is; it does not unlock a cell locked earlier. Locking and
    // shading go together so that the user can see which cells are closed.
    if (flag) return;
    LockSpreadCell(grdAcct, col, row);
    ShadeSpreadCell(grdAcct, col, row);
}

// Sets the expand and collapse commands to fit the selected node. It has to run after each change
// of selection or of a node's open state, which is why the tree handlers and SelectNode call it.
void ChartWindowBase::SetCmdEnabled() {
    const int level = SelectedLevel();
    if (level < 0 || level > 4) {
        vb::MsgBox(QStringLiteral("Invalid level for SetCmdEnabled"));
    } else {
        // Expand to Class, Group, Category; Collapse to Class, Group, Category.
        static const bool table[5][6] = {{true, true, true, true, true, true},
                                         {false, true, true, true, true, true},
                                         {false, false, true, true, true, true},
                                         {false, false, false, false, false, true},
                                         {false, false, false, false, false, false}};
        for (int i = 1; i <= 3; ++i) {
            // A row of the table is the selected level. Columns 0 to 2 are expanding to levels 1
            // to 3 and columns 3 to 5 collapsing to them, hence i - 1 and i + 2. With a category
            // selected, level 3, just "collapse to Category" is on.
            mnuExpandtoLevel[size_t(i)]->setEnabled(table[level][i - 1]);
            mnuCollapsetoLevel[size_t(i)]->setEnabled(table[level][i + 2]);
        }
    }
    QTreeWidgetItem* node = tvwCOA->currentItem();
    // Without a node the level items above are set, but the single Expand and Collapse commands
    // keep their state.
    if (!node) return;
    // Closing the node raises itemCollapsed, which calls this method again unless the tree is
    // being filled. The node is closed by then, so the second call does not repeat the step.
    if (SingleSelectMode() && (level == 3 || level == 4) && node->isExpanded()) node->setExpanded(false);
    // Expand and Collapse are not on together. An account, level 4, gets neither, and in
    // single-select mode a category cannot be expanded.
    if (node->isExpanded()) {
        EnableCollapse(level != 4);
        EnableExpand(false);
    } else {
        EnableCollapse(false);
        EnableExpand(level != 4 && !(SingleSelectMode() && level == 3));
    }
}

void ChartWindowBase::ShowChartPopupMenu() {
    const int level = SelectedLevel();
    if (level > 4) {
        vb::MsgBox(QStringLiteral("Invalid level selected for Popup menu"));
        return;
    }
    // Going to the properties is offered for an account alone; for headings the item is hidden
    // rather than greyed.
    if (mnuPUCOAGotoProp) mnuPUCOAGotoProp->setVisible(level == 4);
    // popup() returns at once, without waiting for a choice; the chosen action runs its own
    // handler later.
    if (mnuPUCOA) mnuPUCOA->popup(QCursor::pos());
}

} // namespace mv
