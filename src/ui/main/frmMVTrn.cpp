/*
 * Runs the transaction review window: it shows the rows of an opened statement beside the
 * transactions already on the books, and passes the user's commands to the posting engine. The
 * constructor builds menus, panes, signals and hooks in that order, and the first show runs Load,
 * which ends up opening a statement. Menu items, toolbar buttons and pop-up items meet in
 * OnCommand, where rights are checked, while engine code reaches back into the window through the
 * hooks set in InstallHooks. The rows live in the two shared grids returned by ReviewGrid() and
 * ExistingGrid(), which this window displays and edits. On closing, rows changed since the last
 * save go to an unposted file before settings are stored and the program ends.
 */
#include "ui/main/frmMVTrn.h"

#include "data/accounts/account_index.h"
#include "data/core/entity_table.h"
#include "data/transactions/record_wrappers.h"
#include "engine/posting/auto_entry.h"
#include "engine/core/engine_hooks.h"
#include "engine/readers/kept_file_names.h"
#include "engine/record/existing_grid.h"
#include "engine/record/post_tick.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_driver.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/review/review_view.h"
#include "engine/record/statement_trn_account.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "engine/record/trn_matching.h"
#include "engine/readers/unposted_file.h"
#include "options/trn_options.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/commit_point.h"
#include "platform/grid/grid_views.h"
#include "platform/grid/spread_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/calendar.h"
#include "shell/date_texts.h"
#include "shell/files.h"
#include "shell/folders.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/program_end.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "ui/main/menu_items.h"
#include "ui/main/trn_window_parts.h"
#include "ui/toolkit/spread_helpers.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QAction>
#include <QCryptographicHash>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace mv {

// The in-grid box: an editable combo box whose drop-down opens the selection list of its
// column instead of a list of its own.
class GridCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Called in place of the combo box's own list, whose base showPopup is never reached. While it
    // is empty, opening the box does nothing.
    std::function<void()> dropDown;
    void showPopup() override {
        if (dropDown) dropDown();
    }
};

namespace {

// Kept outside any window object, in a local static made on first use, so that a handler can be
// set before a window exists and is still there when one closes.
frmMVTrn::ExitHandler& Exit() {
    static frmMVTrn::ExitHandler handler;
    return handler;
}

// Names the window whose hooks are installed now. UninstallHooks compares against it, and the
// QPointer turns null by itself if that window is destroyed.
QPointer<frmMVTrn>& Current() {
    static QPointer<frmMVTrn> window;
    return window;
}

} // namespace

// ---- Pure helpers

QString MonthItemCaption(const QString& name12) {
    // The position counts from 1, so p - 1 characters stand before the ampersand: "August" with
    // position 2 gives "A&ugust", and position 1 puts the ampersand in front of the whole name.
    const int p = MonthAccelPos(name12);
    return name12.left(p - 1) + QLatin1Char('&') + name12.mid(p - 1);
}

// Option 2 leaves the month out, because each transaction's own date decides it. Otherwise the
// month is cut from a string of three-letter names: month 4 takes the three characters from offset
// 9. With count 5 and selected true the text starts "Post 5 Selected Transactions".
QString PostQuestionText(int count, bool selected, int postMonthOption, int month) {
    const QString word = selected ? QStringLiteral(" Selected") : QString();
    if (postMonthOption == 2)
        return QStringLiteral("Post ") + QString::number(count) + word +
               QStringLiteral(" Transactions for month based on date of each transaction?");
    return QStringLiteral("Post ") + QString::number(count) + word + QStringLiteral(" Transactions for ") +
           FiscalMonths.mid(3 * (month - 1), 3) + QStringLiteral("?");
}

// Takes the last four characters to be a dot and a three-letter ending, so "ab010224.trn" becomes
// "ab010224.unp" in the same folder. An empty path gives an empty name, which UnpostedFilter
// accepts.
QString UnpostedProposedName(const QString& statementPath) {
    if (statementPath.isEmpty()) return QString();
    return statementPath.left(statementPath.size() - 4) + QStringLiteral(".unp");
}

// Narrows the file list to names that begin like the proposed one. Twelve characters from the end
// is the start of an eight-character name with its four-character ending: in
// "C:\data\ab010224.unp", 20 characters long, offset 8 gives "ab" and the pattern "ab*.unp". The
// result is a row of caption and pattern pairs parted by bars.
QString UnpostedFilter(const QString& proposedName) {
    const QString prefix =
        proposedName.isEmpty() ? QStringLiteral("xx") : proposedName.mid(proposedName.size() - 12, 2);
    return QStringLiteral("Unposted Files (") + prefix + QStringLiteral("*.unp)|") + prefix +
           QStringLiteral("*.unp|Print Files (*.prn)|*.prn|Text Files (*.txt)|*.txt|Comma Delimited "
                          "(*.csv)|*.csv|All Files (*.*)|*.*");
}

// ---- Window

void frmMVTrn::SetExitHandler(ExitHandler handler) {
    // closeEvent runs this handler as its last act instead of ExitProgram, so whoever sets it
    // decides what happens after the window has gone.
    Exit() = std::move(handler);
}

// One set of callbacks shared by every window, for features that live outside it. Any of them may
// be unset, and calling an empty std::function throws, so test each one before the call as the
// commands below do.
frmMVTrn::ServicesSet& frmMVTrn::Services() {
    static ServicesSet services;
    return services;
}

// The order matters: BuildPanes uses the toolbar object made in BuildMenus, WireGrids needs the
// views made in BuildPanes, and the hooks reach into both menus and panes. No statement is read
// here; that waits for the first show.
frmMVTrn::frmMVTrn(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMVTrn");
    setWindowTitle(ProgramTitle());
    resize(900, 640);
    BuildMenus();
    BuildPanes();
    WireGrids();
    InstallHooks();
    desk::StateTakeStep(this, [this] { return TakeTyped(); });
    InstallAltLetterKeys();
}

// The hooks hold lambdas that capture this window, so they are emptied here, while its widgets
// still exist, and no engine call can land in a destroyed window.
frmMVTrn::~frmMVTrn() {
    UninstallHooks();
}

// Goes through three stages: the items are created, the rights that govern some of them are
// recorded, and then each command is connected. The pop-up items come last because MirrorAction
// copies the state of menu items that must exist already.
void frmMVTrn::BuildMenus() {
    QMenuBar* bar = menuBar();
    // File
    mnuFile = bar->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    mnuFilePost =
        MenuItem(mnuFile, "mnuFilePost", "Post &Transactions", false, QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuFileOpen = MenuItem(mnuFile, "mnuFileOpen", "&Open File...", false, QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileSave = MenuItem(mnuFile, "mnuFileSave", "Save &Unposted Transactions...");
    mnuFile->addSeparator();
    mnuMonth = mnuFile->addMenu("&Month");
    mnuMonth->setObjectName("mnuMonth");
    for (int i = 1; i <= 12; ++i)
        mnuMmm[i] = MenuItem(mnuMonth, QString("mnuMmm_%1").arg(i), QString("Month %1").arg(i), true);
    mnuPrevMth = MenuItem(mnuFile, "mnuPrevMth", "Pre&v Month");
    mnuNextMth = MenuItem(mnuFile, "mnuNextMth", "&Next Month");
    mnuFile->addSeparator();
    mnuFilePrintScreen =
        MenuItem(mnuFile, "mnuFilePrintScreen", "&Print Screen", false, QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFilePrint = MenuItem(mnuFile, "mnuFilePrint", "Print New Transactions...");
    mnuFilePrintExisting = MenuItem(mnuFile, "mnuFilePrintExisting", "Print Existing QM Transactions...");
    mnuFilePrintSetup = MenuItem(mnuFile, "mnuFilePrintSetup", "P&rint Setup...");
    mnuFile->addSeparator();
    mnuFileClose = MenuItem(mnuFile, "mnuFileClose", "&Close", false, QKeySequence(Qt::CTRL | Qt::Key_W));

    // Edit
    mnuEdit = bar->addMenu("&Edit");
    mnuEdit->setObjectName("mnuEdit");
    mnuEditCopy = MenuItem(mnuEdit, "mnuEditCopy", "&Copy", false, QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuFind = MenuItem(mnuEdit, "mnuFind", "&Find...", false, QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuFindNext = MenuItem(mnuEdit, "mnuFindNext", "Find Ne&xt", false, QKeySequence(Qt::Key_F3));
    mnuFindNextUnresolved = MenuItem(mnuEdit, "mnuFindNextUnresolved", "Find Next &Unresolved", false,
                                 QKeySequence(Qt::CTRL | Qt::Key_U));
    mnuEdit->addSeparator();
    mnuEditCheckall = MenuItem(mnuEdit, "mnuEditCheckall", "&Check All to be Posted");
    mnuEditUncheckall = MenuItem(mnuEdit, "mnuEditUncheckall", "&Uncheck All to be Posted");
    mnuEdit->addSeparator();
    mnuAllowEdit = MenuItem(mnuEdit, "mnuAllowEdit", "Allow &Editing Data", true);

    // View
    mnuView = bar->addMenu("&View");
    mnuView->setObjectName("mnuView");
    mnuSubtotal = MenuItem(mnuView, "mnuSubtotal", "&Subtotal...", false, QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSubtotalbySymbol = MenuItem(mnuView, "mnuSubtotalbySymbol", "Subtotal by S&ymbol...", false,
                               QKeySequence(Qt::CTRL | Qt::Key_Y));
    mnuView->addSeparator();
    mnuViewTrnCodeDesc = MenuItem(mnuView, "mnuViewTrnCodeDesc", "Transa&ction Descriptions...");
    mnuViewSecTypeDesc = MenuItem(mnuView, "mnuViewSecTypeDesc", "Secur&ity Descriptions...");
    mnuViewSourceCodes = MenuItem(mnuView, "mnuViewSourceCodes", "S&ource/Destination Descriptions...");
    mnuView->addSeparator();
    mnuViewRowNo = MenuItem(mnuView, "mnuViewRowNo", "&Row Numbers", true);
    mnuViewMatched = MenuItem(mnuView, "mnuViewMatched", "Matched &Transactions", true);
    // The starting checks run no command: commands listen to triggered, which setChecked does not
    // send.
    mnuViewMatched->setChecked(true);
    mnuViewInvestmentData = MenuItem(mnuView, "mnuViewInvestmentData", "Investment Firm D&ata", true);
    mnuViewBrokerStmt = MenuItem(mnuView, "mnuViewBrokerStmt", "In&vestment Statement", true);
    mnuViewBrokerStmt->setChecked(true);
    mnuViewPayNo = MenuItem(mnuView, "mnuViewPayNo", "Payee#", true);
    mnuViewActNo = MenuItem(mnuView, "mnuViewActNo", "Acct#", true);
    mnuView->addSeparator();
    mnuViewTransSummary = MenuItem(mnuView, "mnuViewTransSummary", "Transactions Su&mmary...", false,
                               QKeySequence(Qt::CTRL | Qt::Key_M));
    mnuViewTransSummaryAfterLoad =
        MenuItem(mnuView, "mnuViewTransSummaryAfterLoad", "Transactions S&ummary After Load", true);
    mnuViewTransSummaryAfterLoad->setChecked(true);
    mnuViewTransSummaryAfterPost =
        MenuItem(mnuView, "mnuViewTransSummaryAfterPost", "Transactions Summary After &Post", true);
    mnuViewTransSummaryAfterPost->setChecked(true);
    mnuView->addSeparator();
    mnuCalculator =
        MenuItem(mnuView, "mnuCalculator", "Ca&lculator...", false, QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuCalendar = MenuItem(mnuView, "mnuCalendar", "Calen&dar...");
    mnuNotepad = MenuItem(mnuView, "mnuNotepad", "&Notepad...");
    mnuFont = MenuItem(mnuView, "mnuFont", "&Font...");
    mnuViewlinetest = mnuView->addSeparator();
    mnuViewlinetest->setObjectName("mnuViewlinetest");
    mnuViewBrokerTranFile = MenuItem(mnuView, "mnuViewBrokerTranFile", "Broker &Transaction File");
    mnuViewOptionsFile = MenuItem(mnuView, "mnuViewOptionsFile", "Transaction &Options File");

    // Tools
    mnuTools = bar->addMenu("&Tools");
    mnuTools->setObjectName("mnuTools");
    mnuMVTranOptions = MenuItem(mnuTools, "mnuMVTranOptions", "Transaction &Options...");
    mnuSplitTrn =
        MenuItem(mnuTools, "mnuSplitTrn", "Split &Transaction...", false, QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuPositions = MenuItem(mnuTools, "mnuPositions", "&Positions...");
    // Stays hidden until a step in Load shows it.
    mnuPositions->setVisible(false);
    mnuTools->addSeparator();
    mnuPeriodicTrans = MenuItem(mnuTools, "mnuPeriodicTrans", "&Periodic Transactions...");
    mnuAutomaticEntries =
        MenuItem(mnuTools, "mnuAutomaticEntries", "Automatic &Entries...", false, QKeySequence(Qt::Key_F6));
    mnuAutoEntry[1] = MenuItem(mnuTools, "mnuAutoEntry_1", "&Save Auto Entry", true);
    mnuAutoEntry[2] = MenuItem(mnuTools, "mnuAutoEntry_2", "&Null Auto Entry", true);
    // Both stay grey until the enableMenu hook of the auto entry code turns them on together.
    mnuAutoEntry[1]->setEnabled(false);
    mnuAutoEntry[2]->setEnabled(false);
    mnuInfoNameAddress = MenuItem(mnuTools, "mnuInfoNameAddress", "Info for Na&me && Address...");
    mnuToolsCOA = MenuItem(mnuTools, "mnuToolsCOA", "&Chart of Accounts...", false, QKeySequence(Qt::Key_F7));

    AddOptionsHelpMenus(bar, "Help", false);

    // Pop-up
    mnuPopup = new QMenu("popup", this);
    mnuPopup->setObjectName("mnuPopup");
    mnupuCopy = MenuItem(mnuPopup, "mnupuCopy", "&Copy");
    mnupuFind = MenuItem(mnuPopup, "mnupuFind", "&Find...");
    mnupuFindNext = MenuItem(mnuPopup, "mnupuFindNext", "Find &Next");
    mnupuSummary = MenuItem(mnuPopup, "mnupuSummary", "Su&mmary...");
    mnupuCalculator = MenuItem(mnuPopup, "mnupuCalculator", "Ca&lculator...");
    mnupuCalendar = MenuItem(mnuPopup, "mnupuCalendar", "Calen&dar...");
    mnupuFont = MenuItem(mnuPopup, "mnupuFont", "Font...");
    mnupuSubtotal = MenuItem(mnuPopup, "mnupuSubtotal", "&Subtotal...");
    mnupuSubtotalbySymbol = MenuItem(mnuPopup, "mnupuSubtotalbySymbol", "Subtotal by S&ymbol...");
    mnupuTotal = MenuItem(mnuPopup, "mnupuTotal", "&Total...");
    mnupuSort = MenuItem(mnuPopup, "mnupuSort", "S&ort");
    mnupuSplit = MenuItem(mnuPopup, "mnupuSplit", "S&plit Transactions...");

    tbrToolbar = new TBToolbar(this);
    tbrToolbar->setWindowTitle("Tool Bar");
    tbrToolbar->setObjectName("tbrToolbar");
    addToolBar(tbrToolbar);
    Toolbar = std::make_unique<WindowToolbar>(
        tbrToolbar, kSection,
        ToolbarMenuItems(),
        [this] { LayoutMainWindow(); });
    connect(tbrToolbar, &TBToolbar::ButtonClick, this, [this](const QString& key) { tbrToolbar_ButtonClick(key); });

    // Rights: the items the user-profile store governs. The column is the user's View
    // column unless noted as Change.
    RequireRight(mnuPeriodicTrans, false, 222);
    RequireRight(mnuAutomaticEntries, false, 223);
    RequireRight(mnuInfoNameAddress, false, 228);
    RequireRight(mnuToolsCOA, false, 408);
    RequireRight(mnuFont, true, kProgramRightId);
    RequireRight(mnuAllowEdit, true, kProgramRightId);
    RequireRight(mnuShowToolbar, false, 701);
    RequireRight(mnuToolBarCustomize, false, 706);
    RequireRight(mnuToolBarReset, false, 707);
    RequireRight(mnuSoftwareUpdateReminder, false, 725);
    RequireRight(mnuHelpUpdateSoftware, true, 801);
    RequireRight(mnuHelpSendEmail, false, 802);
    RequireRight(mnuHelpAbout, false, 809);

    // ---- Commands: one action each; the pop-up items and toolbar buttons run them.
    OnCommand(mnuFilePost, [this] { PostCommand(); });
    OnCommand(mnuFileOpen, [this] { OpenCommand(); });
    OnCommand(mnuFileSave, [this] { SaveUnpostedCommand(); });
    for (int i = 1; i <= 12; ++i)
        OnCommand(mnuMmm[i], [this, i] { MonthCommand(i); });
    // CurMonthNo is read when the command runs, not when it is connected. In month 1 this passes 0
    // and in month 12 the next line passes 13, so MonthCommand is the place where the ends of the
    // year are settled.
    OnCommand(mnuPrevMth, [this] { MonthCommand(CurMonthNo - 1); });
    OnCommand(mnuNextMth, [this] { MonthCommand(CurMonthNo + 1); });
    OnCommand(mnuFilePrintScreen, [this] { PrintFormRetry(this); });
    OnCommand(mnuFilePrint, [this] { PrintNewCommand(); });
    OnCommand(mnuFilePrintExisting, [this] { PrintExistingCommand(); });
    OnCommand(mnuFilePrintSetup, [] {
        if (Services().printerSetup) Services().printerSetup();
    });
    OnCommand(mnuFileClose, [this] { close(); });
    OnCommand(mnuEditCopy, [this] { CopyCommand(); });
    OnCommand(mnuFind, [this] { FindInActiveGrid(false, ActiveGrid()); });
    OnCommand(mnuFindNext, [this] { FindInActiveGrid(true, ActiveGrid()); });
    OnCommand(mnuFindNextUnresolved, [this] { FindNextUnresolvedCommand(); });
    OnCommand(mnuEditCheckall, [] {
        // Rows count from 1, since row 0 is the heading, and the loop ends at the last filled row
        // so that blank rows below the data get no tick.
        const int filled = ReviewGrid().DataRowCnt();
        for (int row = 1; row <= filled; ++row)
            SetPostCheck(row);
    });
    OnCommand(mnuEditUncheckall, [] {
        const int filled = ReviewGrid().DataRowCnt();
        for (int row = 1; row <= filled; ++row)
            UncheckPostRow(row);
    });
    OnCommand(mnuAllowEdit, [this] {
        SetAllowEdit(!mnuAllowEdit->isChecked());
        // Qt has already flipped the check when the command runs, so isChecked is the user's new
        // choice. The row under the cursor takes it at once, without waiting for a move to another
        // row; an empty grid or a row below the data is left alone.
        const int row = ReviewGrid().ActiveRow();
        if (row > 0 && row <= ReviewGrid().DataRowCnt()) SetRowEditState(row, mnuAllowEdit->isChecked());
    });
    OnCommand(mnuSubtotal, [this] {
        vb::SpreadGrid& g = ActiveGrid();
        SubtotalTrn(g, g.ActiveRow(), false, ExistingGridActive);
    });
    OnCommand(mnuSubtotalbySymbol, [] {
        // Always the review grid: its code column is what a symbol run is made of.
        SubtotalTrn(ReviewGrid(), ReviewGrid().ActiveRow(), true, false);
    });
    OnCommand(mnuViewTrnCodeDesc, [this] { ViewTrnCodeDescs(mnuViewTrnCodeDesc->text()); });
    OnCommand(mnuViewSecTypeDesc, [this] { ViewSecTypeDescs(mnuViewSecTypeDesc->text()); });
    OnCommand(mnuViewSourceCodes, [this] { ViewSourceDescs(mnuViewSourceCodes->text()); });
    OnCommand(mnuViewRowNo, [this] {
        // Column 0 holds the row numbers. Showing or hiding it shifts the other columns sideways,
        // and the payee and account boxes are separate widgets lying over their cells, so both
        // must be placed again afterwards.
        ReviewGrid().SetColHiddenAt(0, !mnuViewRowNo->isChecked());
        ExistingGrid().SetColHiddenAt(0, !mnuViewRowNo->isChecked());
        PlacePayeeCombo(PayeeComboRow);
        PlaceAccountCombo(AccountComboRow);
    });
    OnCommand(mnuViewMatched, [this] { MatchedCommand(); });
    OnCommand(mnuViewInvestmentData, [this] {
        ShowInvestmentData(mnuViewInvestmentData->isChecked());
        PlacePayeeCombo(PayeeComboRow);
        PlaceAccountCombo(AccountComboRow);
    });
    OnCommand(mnuViewBrokerStmt, [this] {
        fraBrokerStmt->setVisible(mnuViewBrokerStmt->isChecked());
        LayoutMainWindow();
    });
    OnCommand(mnuViewPayNo, [this] { ShowPayNoColumn(mnuViewPayNo->isChecked()); });
    OnCommand(mnuViewActNo, [this] { ShowActNoColumn(mnuViewActNo->isChecked()); });
    OnCommand(mnuViewTransSummary, [this] {
        // The counts follow the books, and so do the rows shown matched.
        MatchedRowsFollow();
        if (const auto& show = TrnEngineHooks().viewTransSummary) show();
    });
    // A click needs no work beyond flipping the check: this item and the next are read later
    // through the viewTransSummaryAfterLoad and viewTransSummaryAfterPost hooks. Connecting them
    // still sends the click through the checks in OnCommand.
    OnCommand(mnuViewTransSummaryAfterLoad, [] {});
    OnCommand(mnuViewTransSummaryAfterPost, [] {});
    OnCommand(mnuCalculator, [] { RunCalculator(); });
    OnCommand(mnuCalendar, [] {
        if (Services().showCalendarToday) Services().showCalendarToday();
    });
    OnCommand(mnuNotepad, [] { RunNotepad(QString()); });
    OnCommand(mnuFont, [this] { FontCommand(); });
    OnCommand(mnuViewBrokerTranFile, [] { ViewBrokerFile(); });
    OnCommand(mnuViewOptionsFile, [] { ViewOptionsFile(); });
    OnCommand(mnuMVTranOptions, [] { ShowTrnOptions(); });
    OnCommand(mnuSplitTrn, [this] { SplitCommand(); });
    OnCommand(mnuPositions, [] {
        if (Services().showPositions) Services().showPositions();
    });
    OnCommand(mnuPeriodicTrans, [this] { PayeeCommand(3, mnuPeriodicTrans); });
    OnCommand(mnuAutomaticEntries, [this] { PayeeCommand(4, mnuAutomaticEntries); });
    OnCommand(mnuInfoNameAddress, [this] { PayeeCommand(9, mnuInfoNameAddress); });
    for (int i = 1; i <= 2; ++i)
        OnCommand(mnuAutoEntry[size_t(i)], [i] {
            if (Services().saveNullAutoEntry) Services().saveNullAutoEntry(i);
        });
    OnCommand(mnuToolsCOA, [] {
        if (Services().showChartOfAccounts) Services().showChartOfAccounts();
    });
    // Handing over OnCommand itself puts whatever is connected there through the same enabled and
    // rights checks as the commands in this method.
    ConnectToolbarAndTopics([this](QAction* a, std::function<void()> h) { OnCommand(a, std::move(h)); },
                            [this] { return Toolbar.get(); });
    OnCommand(mnuShowStatusBar, [this] {
        statusBar()->setVisible(mnuShowStatusBar->isChecked());
        LayoutMainWindow();
    });
    OnCommand(mnuSoftwareUpdateReminder, [this] { UpdateReminderCommand(); });
    OnCommand(mnuHelpQMIontheWeb, [] {
        if (Services().helpDeskOnWeb) Services().helpDeskOnWeb();
    });
    OnCommand(mnuHelpUpdateSoftware, [this] {
        if (Services().startSoftwareUpdate) Services().startSoftwareUpdate(this);
    });
    OnCommand(mnuHelpSendEmail, [] {
        if (Services().emailSupport) Services().emailSupport();
    });
    OnCommand(mnuHelpAbout, [] {
        if (Services().showAbout) Services().showAbout();
    });
    // Pop-up items run the menu's commands and follow their enabled state.
    MirrorAction(mnupuCopy, mnuEditCopy);
    MirrorAction(mnupuFind, mnuFind);
    MirrorAction(mnupuFindNext, mnuFindNext);
    MirrorAction(mnupuSummary, mnuViewTransSummary);
    MirrorAction(mnupuCalculator, mnuCalculator);
    MirrorAction(mnupuCalendar, mnuCalendar);
    MirrorAction(mnupuFont, mnuFont);
    MirrorAction(mnupuSubtotal, mnuSubtotal);
    MirrorAction(mnupuSubtotalbySymbol, mnuSubtotalbySymbol);
    MirrorAction(mnupuSplit, mnuSplitTrn);
    // Total and Sort have no twin in the menu bar, so they are commands of their own instead of
    // mirrors.
    OnCommand(mnupuTotal, [this] { DisplayTotalAmt(ActiveGrid()); });
    OnCommand(mnupuSort, [this] {
        vb::SpreadGrid& g = ActiveGrid();
        if (&g == &ExistingGrid())
            SortByColumn(g.ActiveCol(), g); // the review rows' steps have no business here
        else
            SortReviewByColumn(g, g.ActiveCol());
    });
}

// Just records what the item needs. Nothing is greyed here; RightHeld looks the entry up each time
// the command runs, so a right that changes meanwhile takes effect on the next click.
void frmMVTrn::RequireRight(QAction* action, bool changeColumn, long function) {
    m_rights[action] = {changeColumn, function};
}

// An item without an entry is open to everyone, and so is every item while no noPermission hook is
// set. That hook answers true for a refusal. Periodic Transactions, recorded with false and 222,
// is asked as noPermission(viewCol(), 222); a column hook that is not set counts as column 0. The
// message appears only when tell is true.
bool frmMVTrn::RightHeld(QAction* action, bool tell) const {
    const auto it = m_rights.find(action);
    if (it == m_rights.end()) return true;
    const auto& r = Rights();
    if (!r.noPermission) return true;
    const long column = it->second.first ? (r.changeCol ? r.changeCol() : 0) : (r.viewCol ? r.viewCol() : 0);
    if (!r.noPermission(column, it->second.second)) return true;
    if (tell) AlertExclaim(QStringLiteral("Permission is not allowed."));
    return false;
}

// The single way from an action to its handler. It listens to triggered and not toggled, so code
// that sets a check from a hook or a settings file starts no command, and undoing a refused check
// does not come back here. Qt flips a checkable item before it sends triggered, which is why a
// refusal has to flip it back.
void frmMVTrn::OnCommand(QAction* action, std::function<void()> handler) {
    connect(action, &QAction::triggered, this, [this, action, handler = std::move(handler)] {
        if (!action->isEnabled()) return;
        if (!RightHeld(action, true)) {
            // A checkable item keeps the state the user was refused.
            if (action->isCheckable()) action->setChecked(!action->isChecked());
            return;
        }
        handler();
    });
}

// Returns true when the command may go on and false when something typed was refused. It first
// ends the edit in the grid cell, then takes the payee and account boxes, and last reports a
// refusal and puts the user back at the box. The constructor registers it as this window's take
// step.
bool frmMVTrn::TakeTyped() {
    // What is typed and not yet ended is the row's before any command runs: a toolbar button,
    // a menu item or a shortcut takes no focus from the editor that holds it, so leaving the
    // editor never comes to take it. A box holds typing while it has the focus or what it shows
    // was typed (a click on a button that takes the focus, a switch of windows); a box the window
    // filled shows what its row was given.
    // A number the grid refused stays in its cell, told: the command does not run.
    if (grdMVTrn && !grdMVTrn->StopEditing()) return false;
    // Read once before the boxes are taken, because taking a name can move the focus and the
    // second box would then be judged by the new one.
    const QWidget* focus = QApplication::focusWidget();
    QComboBox* refused = nullptr;
    QString refusedText;
    // Both boxes are taken: one refused leaves the other's name taken all the same.
    for (QComboBox* box : {cboPayee, cboAccount}) {
        if (!box) continue;
        // A box a scroll took out of sight still holds what was typed in it.
        if (!box->isVisible() && !HoldsTyping(box)) continue;
        // The focus may be reported on the combo box or on the text field inside it, so both are
        // compared.
        const bool focused = focus && (focus == box || focus == box->lineEdit());
        if (!focused && !(box->lineEdit() && box->lineEdit()->isModified())) continue;
        // Copied before CommitCombo, since a refusal can put the row's own name back in the box
        // and the message has to show what the user typed.
        const QString typed = box->currentText().trimmed();
        // CommitCombo stands first so that it runs for the second box too, even after a refusal.
        // The first refusal is the one kept: if both names are refused, the payee is named in the
        // message and gets the focus.
        if (CommitCombo(box) || refused) continue;
        refused = box;
        refusedText = typed;
    }
    if (!refused) return true;
    const QString what = refused == cboPayee ? QStringLiteral("Payee or payor") : QStringLiteral("Account");
    // A click on another cell of the refused name's own row, the row's names back in both boxes:
    // nothing is left to mend there, and the click only moves the cell. The cell clicked is the
    // active one, with the focus, so the keys typed next are its own; the click itself goes no
    // further (the take may have scrolled the grid under it).
    QPoint at;
    if (desk::PressTarget(&at) == grdMVTrn->viewport() && !HoldsTyping(cboPayee) && !HoldsTyping(cboAccount)) {
        const QModelIndex cell = grdMVTrn->indexAt(at);
        const int row = refused == cboPayee ? PayeeComboRow : AccountComboRow;
        // Model indexes count from 0 and grid columns and rows from 1, so model column 2 is grid
        // column 3. The same shift is made for the row in the test below.
        const int col = cell.column() + 1;
        // The payee and account columns are left out because a click there heads for a name box,
        // and then the ordinary refusal below applies.
        if (cell.isValid() && cell.row() + 1 == row && col != ColPayee && col != ColAccount) {
            SetStatusText(what + QStringLiteral(" not taken: ") + refusedText + QLatin1Char('.'));
            GotoMarkedCell(ReviewGrid(), col, row);
            return false;
        }
    }
    // The row keeps what it had: the command, which would act on that, does not run.
    SetStatusText(what + QStringLiteral(" not taken: ") + refusedText + QStringLiteral(". Nothing else was done."));
    // The box that was refused gets the focus back so that the name can be mended where it was
    // typed.
    if (refused == cboPayee)
        FocusPayeeCombo();
    else
        FocusAccountCombo();
    return false;
}

// The enabled state flows one way, from command to copy: once now, then at every change of the
// command. A click on the copy triggers the command itself, so rights are checked and the handler
// runs in one place; the copy needs no right of its own.
void frmMVTrn::MirrorAction(QAction* copy, QAction* command) {
    copy->setEnabled(command->isEnabled());
    connect(command, &QAction::changed, copy, [copy, command] { copy->setEnabled(command->isEnabled()); });
    connect(copy, &QAction::triggered, command, [command] {
        if (command->isEnabled()) command->trigger();
    });
}

// Finds an action by its object name and returns null when the window has none by that name, so
// callers must test the result.
QAction* frmMVTrn::Command(const QString& name) const {
    return findChild<QAction*>(name);
}

// Stacks the statement pane above an area for the two grids. The pane is arranged by Qt layouts,
// whereas the frames inside the grid area have none and keep whatever place LayoutMainWindow gives
// them. Anything that changes the room available therefore has to call LayoutMainWindow.
void frmMVTrn::BuildPanes() {
    auto* central = new QWidget(this);
    central->setObjectName("central");
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Statement pane: labels in the places of the design.
    fraBrokerStmt = new QGroupBox("Investment Statement", central);
    fraBrokerStmt->setObjectName("fraBrokerStmt");
    auto* pane = new QGridLayout(fraBrokerStmt);
    pane->setContentsMargins(8, 4, 8, 4);
    pane->setVerticalSpacing(1);
    pane->setHorizontalSpacing(16);
    // The two empty entries keep the array index equal to the label number, which runs from 2 to
    // 12. The setStmtLabel hook addresses the labels by the same numbers, so entries may not be
    // moved.
    const char* design[] = {
        "",        "",       "Transaction:", "Date:",  "Security", "Symbol: ", "Amount:", "Settlement:",
        "Shares:", "Broker", "Commission:",  "Source", "Comment:"};
    for (int i = 2; i <= 12; ++i) {
        lblBrokerStmt[i] = new QLabel(design[i], fraBrokerStmt);
        lblBrokerStmt[i]->setObjectName(QString("lblBrokerStmt_%1").arg(i));
        // Statement texts are shown as they are: no markup, no access keys.
        lblBrokerStmt[i]->setTextFormat(Qt::PlainText);
        lblBrokerStmt[i]->setMinimumWidth(2055 / kTwips);
    }
    // Rows and columns as the design's tops (240, 480, 720, 960, 1200) and lefts (120, 2520, 4920).
    pane->addWidget(lblBrokerStmt[3], 0, 0);
    pane->addWidget(lblBrokerStmt[2], 0, 1);
    pane->addWidget(lblBrokerStmt[6], 0, 2);
    pane->addWidget(lblBrokerStmt[7], 1, 0);
    pane->addWidget(lblBrokerStmt[5], 1, 1);
    pane->addWidget(lblBrokerStmt[8], 1, 2);
    pane->addWidget(lblBrokerStmt[9], 2, 0);
    pane->addWidget(lblBrokerStmt[4], 2, 1);
    pane->addWidget(lblBrokerStmt[10], 2, 2);
    // Source and comment can be long, so each gets a row of its own across all four columns.
    pane->addWidget(lblBrokerStmt[11], 3, 0, 1, 4);
    pane->addWidget(lblBrokerStmt[12], 4, 0, 1, 4);
    chkRememberPay = new QCheckBox("&Remember Payee by Ticker", fraBrokerStmt);
    chkRememberPay->setObjectName("chkRememberPay");
    chkRememberPay->setChecked(true);
    pane->addWidget(chkRememberPay, 0, 3, Qt::AlignRight);
    // Spare width goes to the check box's column, which keeps the three label columns together on
    // the left.
    pane->setColumnStretch(3, 1);
    column->addWidget(fraBrokerStmt);

    // Review frame, splitter and existing frame are placed by LayoutMainWindow.
    m_area = new QWidget(central);
    m_area->setObjectName("areaGrids");
    m_area->installEventFilter(this);
    column->addWidget(m_area, 1);

    fraGrd = new QGroupBox(m_area);
    fraGrd->setObjectName("fraGrd");
    // The view shows the grid object and does not hold the rows. Code in this window reads and
    // writes cells through ReviewGrid(), and the view follows.
    grdMVTrn = new vb::SpreadView(&ReviewGrid(), fraGrd);
    grdMVTrn->setObjectName("grdMVTrn");
    picSplit = new QFrame(fraGrd);
    picSplit->setObjectName("picSplit");
    picSplit->setFrameShape(QFrame::StyledPanel);
    picSplit->setCursor(Qt::SizeVerCursor);
    picSplit->setToolTip("move to change size of viewing area");
    picSplit->installEventFilter(this);
    // The two boxes are made through GridCombo pointers because dropDown, set further down, is not
    // a member of QComboBox.
    auto* payee = new GridCombo(fraGrd);
    auto* account = new GridCombo(fraGrd);
    cboPayee = payee;
    cboAccount = account;
    for (QComboBox* box : {cboPayee, cboAccount}) {
        box->setEditable(true);
        // Without this Qt would add a typed name to the box's own list when Enter is pressed.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->resize(3240 / kTwips, 315 / kTwips);
        // Out of sight until PlacePayeeCombo and PlaceAccountCombo lay them over a row's cells.
        box->hide();
        // The box itself holds the focus and hands focus and key events straight to its text
        // field, past any filter: watch both.
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
        // The tag goes with the text in the box: the setPayeeCombo and setAccountCombo hooks write
        // both together, so code that changes one should change the other.
        box->setProperty("tagText", QStringLiteral("0"));
    }
    cboPayee->setObjectName("cboPayee");
    cboAccount->setObjectName("cboAccount");
    payee->dropDown = [this] {
        // True for exactly as long as the pick runs, since PickRowPayee finishes inside this call.
        // The row is read when the box is opened, so the pick lands on the row the box stands on
        // at that moment.
        InComboDropDown = true;
        PickRowPayee(PayeeComboRow);
        InComboDropDown = false;
    };
    account->dropDown = [this] {
        InComboDropDown = true;
        PickRowAccount(AccountComboRow);
        InComboDropDown = false;
    };
    // Only the user's own typing counts as a change: the window and the engine set the boxes'
    // texts when they move them, and that must never clear a row.
    connect(cboPayee->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // The row is cleared only when the field has just become blank and GetPayeeComboText still
        // gives a name. Typing spaces into an already blank box therefore changes nothing. The
        // account box below works the same way.
        if (text.trimmed().isEmpty() && !GetPayeeComboText().trimmed().isEmpty()) ClearRowPayee();
    });
    connect(cboAccount->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.trimmed().isEmpty() && !GetAccountComboText().trimmed().isEmpty()) ClearRowAccount();
    });

    fraQMTrn = new QGroupBox("Existing &Quenmark Transactions", m_area);
    fraQMTrn->setObjectName("fraQMTrn");
    grdQMTrn = new vb::SpreadView(&ExistingGrid(), fraQMTrn);
    grdQMTrn->setObjectName("grdQMTrn");
    for (vb::SpreadGrid* grid : {&ReviewGrid(), &ExistingGrid()})
        connect(grid, &vb::SpreadGrid::LayoutChanged, this, [this] {
            // Once after a run of changes (a load hides and shows rows one by one).
            if (m_followPending) return;
            // Both grids share this flag. If a load hides 300 rows, the first signal queues one
            // call and the other 299 return at the test above; FollowGridRows then runs once, when
            // control is back in the event loop.
            m_followPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Lowered before the work and not after it, so that a layout change made by
                    // FollowGridRows itself queues another pass instead of being swallowed.
                    m_followPending = false;
                    FollowGridRows();
                },
                Qt::QueuedConnection);
        });

    lblBalDate = new QLabel(central);
    lblBalDate->setObjectName("lblBalDate");
    lblBalDate->hide();
    lblBalAmt = new QLabel(central);
    lblBalAmt->setObjectName("lblBalAmt");
    lblBalAmt->hide();

    setCentralWidget(central);
    statusBar()->setObjectName("sbrStatusBar");
    // Needs the toolbar object, which is one reason BuildMenus has to run before this method.
    Toolbar->InstallPopup(mnuoptions, statusBar());
    sbrPanel1 = new StatusPanel(statusBar());
    sbrPanel1->setObjectName("sbrPanel1");
    statusBar()->addWidget(sbrPanel1, 1);

    fraBrokerStmt->installEventFilter(this);
    for (int i = 2; i <= 12; ++i)
        lblBrokerStmt[i]->installEventFilter(this);
    chkRememberPay->installEventFilter(this);
}

// The grids are shared objects that are not children of this window, so each connection names the
// window as its receiver; Qt then drops the connections when the window is destroyed.
void frmMVTrn::WireGrids() {
    vb::SpreadGrid* r = &ReviewGrid();
    vb::SpreadGrid* e = &ExistingGrid();
    for (vb::SpreadView* v : {grdMVTrn, grdQMTrn}) {
        v->installEventFilter(this);
        // In a Qt item view the mouse events go to the viewport and the keys to the view, so a
        // filter on one of them alone would miss half of the input. The header has a viewport of
        // its own for the same reason.
        v->viewport()->installEventFilter(this);
        // Makes Qt report pointer moves while no button is held down.
        v->viewport()->setMouseTracking(true);
        v->horizontalHeader()->viewport()->installEventFilter(this);
        v->setSelectionMode(QAbstractItemView::ContiguousSelection);
    }
    connect(r, &vb::SpreadGrid::ButtonClicked, this, &frmMVTrn::ReviewButtonClicked);
    connect(r, &vb::SpreadGrid::Change, this, &frmMVTrn::ReviewChange);
    // A cost typed on shares moved in is theirs though it is what the cell showed (0.00 typed over
    // the statement's 0.00): an edit that changed nothing counts there too.
    connect(r, &vb::SpreadGrid::EditMode, this, [this](int col, int row, int mode, bool changed) {
        // Goes on only when an edit has ended (mode 0) unchanged, in one of the two cost columns
        // of a transfer-in row that is not marked yet. An edit that did change the cell is left to
        // ReviewChange.
        if (mode != 0 || changed || (col != ColCharge && col != ColDeposit) || !IsTransferInRow(row) ||
            ReviewRowCostTyped(row))
            return;
        // The mark is set before the recheck so that the recheck already sees the cost as typed.
        // The row's present tick is passed along with it.
        SetReviewRowCostTyped(row);
        RecheckPostAfterTyping(row, IsPostChecked(row));
    });
    connect(r, &vb::SpreadGrid::LeaveCell, this, &frmMVTrn::ReviewLeaveCell);
    connect(r, &vb::SpreadGrid::ActiveCellChanged, this, &frmMVTrn::ReviewActiveCellChanged);
    connect(r, &vb::SpreadGrid::KeyDown, this, &frmMVTrn::ReviewKeyDown);
    connect(r, &vb::SpreadGrid::KeyPress, this, &frmMVTrn::ReviewKeyPress);
    connect(r, &vb::SpreadGrid::KeyUp, this, [this](int& key, int shift) {
        // The value 4 is Alt held by itself in the Visual Basic shift mask, where Shift is 1 and
        // Ctrl is 2, so Alt+Shift+C, which is 5, does not match.
        if (shift == 4 && (key == 'C' || key == 'N' || key == 'P')) {
            const int k = key;
            // The key is passed by reference, and zero marks it as used up. It is cleared before
            // the trigger because Alt+C can close the window from inside this call.
            key = 0;
            if (k == 'C') mnuFileClose->trigger();
            if (k == 'N') mnuNextMth->trigger();
            if (k == 'P') mnuPrevMth->trigger();
        }
    });
    // Row 0 is the heading, where a double click sorts by that column; on a data row it explains
    // why a matched row cannot be edited.
    connect(r, &vb::SpreadGrid::DblClick, this, [this](int col, int row) {
        if (row == 0)
            SortReviewByColumn(ReviewGrid(), col);
        else
            TellMatchedRowLocked(col, row);
    });
    // The Post? cell of a matched row takes no tick: a click on it says why, and how to post it
    // where clearing its Match? box can post something; a statement transaction the books hold
    // whole as booked from a statement has nothing left to post, and the bookings are named.
    connect(r, &vb::SpreadGrid::Click, this, [this](int col, int row) {
        if (col != ColPost || row <= 0 || row > ReviewGrid().DataRowCnt() || !IsRowMatched(row) ||
            IsRowPosted(row))
            return;
        // Its booking voided or deleted since: the row is no longer shown matched.
        if (MatchedRowsFollow() && !IsRowMatched(row)) return;
        // An empty text means the books do not hold this transaction whole, so clearing the Match?
        // box is offered as the way to post it.
        const QString booked = HeldWholeAsRecordedText(row);
        if (!booked.isEmpty())
            SetStatusText(QStringLiteral("Matched transaction is in the books already as ") + booked +
                          QStringLiteral("; clearing its Match? box would not post it again."));
        else
            SetStatusText(QStringLiteral("Matched transaction will not be posted again; clear its Match? box "
                                         "to post it as a transaction of its own."));
    });
    connect(r, &vb::SpreadGrid::RightClick, this, [this](int, int) { ShowPopup(false, QCursor::pos()); });
    connect(r, &vb::SpreadGrid::ColWidthChange, this, [this](int col, int) { ReviewColWidthChange(col); });
    connect(r, &vb::SpreadGrid::RowHeightChange, this, [this](int, int) {
        PlacePayeeCombo(PayeeComboRow);
        PlaceAccountCombo(AccountComboRow);
    });
    connect(r, &vb::SpreadGrid::TopLeftChange, this, &frmMVTrn::ReviewTopLeftChange);
    // The boxes ride on their cells while the grid scrolls.
    for (QScrollBar* bar : {grdMVTrn->verticalScrollBar(), grdMVTrn->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            // Row 0 means that no row has the boxes. When their row has scrolled off the top, such
            // as row 3 with row 5 now uppermost, there is no visible cell to place them on and
            // this handler leaves them alone.
            if (AccountComboRow > 0 && AccountComboRow < ReviewGrid().TopRow()) return;
            PlacePayeeCombo(PayeeComboRow);
            PlaceAccountCombo(AccountComboRow);
        });
    connect(e, &vb::SpreadGrid::LeaveCell, this, &frmMVTrn::ExistingLeaveCell);
    connect(e, &vb::SpreadGrid::KeyDown, this, &frmMVTrn::ExistingKeyDown);
    connect(e, &vb::SpreadGrid::DblClick, this, [this](int col, int row) {
        // Sorting is the only use of a double click in this grid; one on a data row does nothing.
        if (row == 0) SortByColumn(col, ExistingGrid());
    });
    connect(e, &vb::SpreadGrid::RightClick, this, [this](int, int) { ShowPopup(true, QCursor::pos()); });
    connect(e, &vb::SpreadGrid::ColWidthChange, this, [this](int col, int) { ExistingColWidthChange(col); });
}

// Sets a hook and notes how to empty it again. The type_identity_t keeps the second parameter out
// of template deduction: Signature comes from the hook alone, and a plain lambda then converts to
// it. Without that the calls below would not compile.
template <class Signature>
void frmMVTrn::SetHook(std::function<Signature>& hook,
                       std::type_identity_t<std::function<Signature>> handler) {
    hook = std::move(handler);
    // Keeps a reference to the hook, not a copy, so a hook set through here must be an object that
    // outlives the window.
    m_hookResets.push_back([&hook] { hook = nullptr; });
}

// Use SetHook for anything added here; a plain assignment would not be undone by UninstallHooks
// and would leave a lambda pointing at a dead window. Should a second window install its hooks, it
// takes over the place in Current(), and the first no longer empties them when it goes.
void frmMVTrn::InstallHooks() {
    Current() = this;
    auto& h = TrnEngineHooks();
    SetHook(h.setStatusText, [this](const QString& text) {
        // A reason longer than the bar is wide is cut there: its tip and a click show it whole.
        sbrPanel1->SetStatus(text);
    });
    SetHook(h.allowEditChecked, [this] { return mnuAllowEdit->isChecked(); });
    SetHook(h.setPayeeCombo, [this](const QString& text, const QString& tag) {
        cboPayee->setEditText(text);
        cboPayee->setProperty("tagText", tag);
    });
    SetHook(h.setAccountCombo, [this](const QString& text, const QString& tag) {
        cboAccount->setEditText(text);
        cboAccount->setProperty("tagText", tag);
    });
    SetHook(h.refreshRememberPayCaption, [this] {
        // An optionNumber hook that is not set counts as the plain ticker caption; only the value
        // 2 for RememberBy adds the comment to it.
        const bool comment =
            TrnEngineHooks().optionNumber && TrnEngineHooks().optionNumber("RememberBy") == 2;
        chkRememberPay->setText(comment ? QStringLiteral("&Remember Payee by Ticker and Comment")
                                        : QStringLiteral("&Remember Payee by Ticker"));
    });
    SetHook(h.rememberPayChecked, [this] { return chkRememberPay->isChecked(); });
    SetHook(h.viewMatchedChecked, [this] { return mnuViewMatched->isChecked(); });
    SetHook(h.viewTransSummaryAfterLoad, [this] { return mnuViewTransSummaryAfterLoad->isChecked(); });
    SetHook(h.enablePrintExisting, [this](bool enabled) { mnuFilePrintExisting->setEnabled(enabled); });
    // A sale splits over its lots (Split Sell); any other row in the Split Transaction window.
    SetHook(h.splitActiveRow, [this](const QString& amount, const QString& qty) {
        const int row = ReviewGrid().ActiveRow();
        if (row > 0 && GetTrnCell(ColRawCode, row) == TrnCode(9))
            SplitCommand();
        else
            SplitTrnRow(amount, qty);
    });

    auto& o = TrnOptionsHooks();
    SetHook(o.rememberPayChecked, [this] { return chkRememberPay->isChecked(); });
    SetHook(o.setRememberPayChecked, [this](bool checked) { chkRememberPay->setChecked(checked); });
    SetHook(o.setRememberPayCaption, [this](const QString& caption) { chkRememberPay->setText(caption); });

    auto& rd = TrnReaderHooks();
    SetHook(rd.viewInvestmentDataChecked, [this] { return mnuViewInvestmentData->isChecked(); });
    SetHook(rd.viewRowNoChecked, [this] { return mnuViewRowNo->isChecked(); });
    SetHook(rd.setMainCaption, [this](const QString& caption) { setWindowTitle(caption); });
    SetHook(rd.enableMenu, [this](const QString& name, bool enabled) {
        // Post is taken out of the general case because its toolbar button has to follow the menu
        // item, and EnablePostCommand sets both. A name that matches no action is passed over.
        if (name == QLatin1String("mnuFilePost")) {
            EnablePostCommand(enabled);
            return;
        }
        if (QAction* a = Command(name)) a->setEnabled(enabled);
    });
    SetHook(rd.showBrokerStmt, [](int row) { ShowBrokerStmt(row); });
    // Goes through close() so that the engine's request also passes closeEvent, where changed rows
    // are saved and the user can still keep the window.
    SetHook(rd.unloadMainWindow, [this] { close(); });
    // Opening another statement puts the same question as closing, since the rows on screen would
    // be lost either way. False means the user chose to keep them.
    SetHook(rd.keepRowsBeforeOpen, [this] { return SaveChangedRowsAtClose(); });

    SetHook(PostingHooks().viewTransSummaryAfterPost,
            [this] { return mnuViewTransSummaryAfterPost->isChecked(); });

    auto& ae = AutoEntryHooks();
    SetHook(ae.menuChecked, [this](int index) {
        // The index is tested before it is used, so any number but 1 or 2 answers false and never
        // touches the array.
        return (index == 1 || index == 2) && mnuAutoEntry[size_t(index)]->isChecked();
    });
    SetHook(ae.setMenuChecked, [this](int index, bool checked) {
        if (index == 1 || index == 2) mnuAutoEntry[size_t(index)]->setChecked(checked);
    });
    SetHook(ae.enableMenu, [this](bool enabled) {
        mnuAutoEntry[1]->setEnabled(enabled);
        mnuAutoEntry[2]->setEnabled(enabled);
    });
    SetHook(ae.focusReviewGrid, [this] {
        if (grdMVTrn->isVisible()) grdMVTrn->setFocus();
    });

    auto& v = ReviewViewHooks();
    SetHook(v.enableRowCombos, [this](bool enabled) {
        cboPayee->setEnabled(enabled);
        cboAccount->setEnabled(enabled);
    });
    SetHook(v.checkMonthItem, [this](int month, bool checked) {
        if (month >= 1 && month <= 12) mnuMmm[month]->setChecked(checked);
    });
    SetHook(v.setUpdateReminderCheck, [this](bool checked) {
        mnuSoftwareUpdateReminder->setChecked(checked);
        // Must be called here because setChecked sends no triggered signal, so no menu command
        // runs that could store the new choice.
        SavemnuSoftwareUpdateReminder();
    });
    SetHook(v.depositCaption, [] {
        return Services().depColShortCaption ? Services().depColShortCaption() : QString();
    });
    SetHook(v.setStmtLabel, [this](int index, const QString& caption) {
        // The labels exist for numbers 2 to 12; any other number is ignored instead of reaching an
        // entry that has no label.
        if (index >= 2 && index <= 12) lblBrokerStmt[size_t(index)]->setText(caption);
    });
}

void frmMVTrn::UninstallHooks() {
    // If another window has installed its hooks since, they are that window's now, and emptying
    // them would cut it off from the engine.
    if (Current() != this) return;
    for (const auto& reset : m_hookResets)
        reset();
    // With the list cleared and Current() set to null, a second call does nothing.
    m_hookResets.clear();
    ResetReviewViewHooks();
    Current() = nullptr;
}

// ---- Load

void frmMVTrn::showEvent(QShowEvent* event) {
    // Shown again after it was unloaded (a start-up that reuses the window): it lives again,
    // so its next close unloads it once more.
    m_unloading = false;
    QMainWindow::showEvent(event);
    // The flag is raised before Load, because Load can open windows of its own, and a show event
    // arriving meanwhile would otherwise start the steps a second time. A window shown again later
    // keeps its grids and menus and does not repeat them.
    if (!m_loaded) {
        m_loaded = true;
        Load();
    }
}

// The work is cut into steps so that a failed one can be repeated or skipped by itself. A step
// must therefore stand being run twice, and later ones must cope with its absence. The order
// counts: view settings are read before the columns are shown, and the grids are set up and laid
// out before the statement is opened.
void frmMVTrn::Load() {
    std::vector<std::function<void()>> steps = {
        [this] { CellMovesAllowed = true; },
        [this] { picSplit->setFixedHeight(5); },
        [this] { ApplyMenuPermissions(Rights().viewCol ? Rights().viewCol() : 0); },
        [] { SetGridBackColor(QColor(255, 255, 255)); },
        [] {
            ReviewGrid().SetColHiddenAt(0, true);
            ExistingGrid().SetColHiddenAt(0, true);
        },
        [this] {
            setWindowTitle(ProgramTitle());
            fraGrd->setTitle(QStringLiteral("New &") + ApplicationTitle() + QStringLiteral(" Transactions"));
        },
        [this] { LoadFormPosition(kSection, this, false, true); },
        [this] { ReadViewSettings(); },
        [this] {
            mnuFileOpen->setText(QStringLiteral("&Open ") + ApplicationTitle() + QStringLiteral(" File..."));
        },
        [this] { SetMonthCaptions(); },
        [this] { mnuFilePrintExisting->setEnabled(false); },
        [this] {
            mnuMVTranOptions->setText(ApplicationTitle() + QStringLiteral(" Transaction &Options..."));
            mnuViewBrokerTranFile->setText(QStringLiteral("Broker &Transaction File"));
            mnuPositions->setVisible(true);
        },
        [this] {
            for (QWidget* w : {static_cast<QWidget*>(cboPayee), static_cast<QWidget*>(cboAccount),
                               static_cast<QWidget*>(grdMVTrn)}) {
                QFont f = w->font();
                f.setBold(false);
                w->setFont(f);
            }
        },
        [this] {
            // Before any statement the review grid shows its columns and no rows; the
            // existing transactions are read with the first statement.
            if (ReviewGrid().DataRowCnt() == 0) {
                auto& hooks = TrnEngineHooks();
                // SetupTrnGrid would read the existing transactions through this hook, which is
                // too early without a statement. The hook is taken out for the set-up and put back
                // after it. A moved-from std::function has no defined content, hence the explicit
                // null.
                auto read = std::move(hooks.readExistingTrnOnce);
                hooks.readExistingTrnOnce = nullptr;
                ReviewGrid().SetMaxCols(16);
                SetupBrokerColumns();
                SetupTrnGrid();
                hooks.readExistingTrnOnce = std::move(read);
                ReviewGrid().SetMaxRows(0);
                ShowInvestmentData(mnuViewInvestmentData->isChecked());
                ShowPayNoColumn(mnuViewPayNo->isChecked());
                ShowActNoColumn(mnuViewActNo->isChecked());
                FitReviewColumns();
            }
            HideExistingGrid();
        },
        [] { TrnEngineHooks().refreshRememberPayCaption(); },
        [this] {
            PayeeComboRow = 0;
            AccountComboRow = 0;
        },
        [this] {
            // Without an entry in the settings file the reminder is on.
            mnuSoftwareUpdateReminder->setChecked(ReadQMWinIniBool(kSection, "SoftwareUpdateReminder", true));
        },
        [this] { mnuHelpAbout->setText(QStringLiteral("&About ") + ProgramTitle() + QStringLiteral("...")); },
        [this] { ApplyTestModeMenus(); },
        [] {
            LoadTrnCodes();
            LoadSourceCodes();
        },
        [this] { EnablePostCommand(false); },
        [this] { LayoutMainWindow(); },
        [this] {
            // Without a file-selection window there is nothing to open, and the loader would
            // end the program as if the user had given up: the window stays empty instead.
            const bool fileWindow = bool(TrnReaderHooks().showFileWindow);
            mnuFileOpen->setEnabled(fileWindow);
            if (fileWindow) OpenCommand();
        },
        [this] {
            // The step before may have opened a statement or led to the window being closed. In
            // the second case the stored widths are not applied, but the load still counts as
            // done.
            if (!m_unloading) ReadColumnWidths();
            m_loadDone = true;
        },
        [this] {
            PlacePayeeCombo(PayeeComboRow);
            PlaceAccountCombo(AccountComboRow);
        },
        [] { HourglassOff(); },
    };
    // A step that fails (a database or file error thrown from below) is offered again, skipped
    // or ends the load.
    RunLoadSteps(steps, m_unloading);
}

void frmMVTrn::SetMonthCaptions() {
    for (int i = 1; i <= 12; ++i) {
        // The names stand in one string, 12 characters to a month, so month 3 starts at offset 24.
        // A month missing from the string falls back to a caption such as "Month 3".
        const QString name = MonthNames.mid(12 * i - 12, 12);
        mnuMmm[i]->setText(MonthItemCaption(name.isEmpty() ? QString("Month %1").arg(i) : name));
        mnuMmm[i]->setChecked(i == CurMonthNo);
    }
}

// Greys the four items at load, while RightHeld refuses a command when it is clicked. The function
// numbers are the ones given to RequireRight in BuildMenus, so a change in one place has to be
// made in the other. Without a noPermission hook all four are enabled.
void frmMVTrn::ApplyMenuPermissions(long column) {
    const auto& r = Rights();
    const struct {
        long function;
        QAction* item;
    } items[] = {
        {222, mnuPeriodicTrans}, {223, mnuAutomaticEntries}, {228, mnuInfoNameAddress}, {408, mnuToolsCOA}};
    for (const auto& i : items)
        i.item->setEnabled(!(r.noPermission && r.noPermission(column, i.function)));
}

void frmMVTrn::EnablePostCommand(bool enabled) {
    mnuFilePost->setEnabled(enabled);
    // The toolbar can be customised without its Post button: then only the menu item.
    EnableTBButton(tbrToolbar, QStringLiteral("Post"), enabled);
}

// ---- Closing

void frmMVTrn::closeEvent(QCloseEvent* event) {
    // The steps below can cause another close of this same window; it is accepted at once so that
    // saving and the exit handler do not run twice.
    if (m_unloading) {
        event->accept();
        return;
    }
    // The rows typed into go to their unposted file first; when they cannot (and the user did
    // not choose to go on without them), the window stays with them.
    if (!SaveChangedRowsAtClose()) {
        event->ignore();
        return;
    }
    // Set only after the rows are dealt with, because until then the user may still cancel and
    // keep working, and before the rest, which can bring closeEvent back in.
    m_unloading = true;
    ForgetUnpostedFilesWritten();
    CloseHelp();
    if (Services().unloadAbout) Services().unloadAbout();
    if (Services().unloadPositions) Services().unloadPositions();
    // A minimized window has no useful place to store, so the position saved earlier is kept.
    if (!isMinimized()) SaveFormPosition(kSection, this);
    {
        // One box at the end for every setting not stored, the choices of this run among them.
        const SettingsBoxScope box;
        // A toolbar with no settings file of its own is saved in the program's.
        Toolbar->SaveToolbarSettings(Toolbar->TBIniFile.isEmpty() ? QMWinIniName() : Toolbar->TBIniFile);
        SaveViewSettings();
        SaveColumnWidths();
        // Without an account number there is nothing the remembered payees could be filed under.
        if (!GetBrokerAcctNo().trimmed().isEmpty()) SaveRememberPayee();
        UnloadAllForms(this);
        // What the user chose in this run and a settings file did not take yet goes now, or is named.
        StorePendingChoices();
    }
    event->accept();
    // Comes after the settings block has closed, so its box has been shown before the handler or
    // ExitProgram can end the program.
    if (Exit())
        Exit()();
    else
        ExitProgram();
}

// Gives a short value that changes when the text of a row still to be posted changes.
// SaveChangedRowsAtClose compares it with the one kept at the last save. A row that stops being
// due for the unposted file drops out and alters the value just as typing does, so
// RememberRowsSaved has to follow posting and loading as well as saving.
QByteArray frmMVTrn::ReviewRowsFingerprint() const {
    const auto& g = ReviewGrid();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int row = 1; row <= g.DataRowCnt(); ++row) {
        if (!RowGoesToUnposted(row)) continue;
        hash.addData(QByteArrayView("\n"));
        for (int col = 1; col <= std::min(g.MaxCols(), int(ReviewColCount)); ++col) {
            const QString text = g.CellText(col, row);
            // Hashes the raw UTF-16 text, two bytes for each QChar, so the length is doubled.
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.constData()), text.size() * 2));
            // The tab marks the end of each cell; without it "ab" beside "c" would give the same
            // value as "a" beside "bc".
            hash.addData(QByteArrayView("\t"));
        }
    }
    return hash.result();
}

void frmMVTrn::RememberRowsSaved() {
    // Takes the rows as they stand now for the saved state. Call it only when they really are
    // stored or freshly loaded, or a later close will drop changes without asking.
    m_rowsAtLastSave = ReviewRowsFingerprint();
    NoteRowsAsSaved();
}

// Rows typed into since they were loaded, posted or saved would be lost with the window (or
// with another statement opened in it): they go to the statement's unposted file, which keeps
// what was typed, even when the statement itself has gone (another copy's post archived it, or
// the user moved it). A save that fails offers another file, or going on without the rows on
// the user's word; false when the user keeps the window.
bool frmMVTrn::SaveChangedRowsAtClose() {
    const auto& g = ReviewGrid();
    const QString statement = GetTrnFileName().trimmed();
    // With no rows or no statement name there is nothing to keep, and true lets the caller go on.
    if (g.DataRowCnt() < 1 || statement.isEmpty()) return true;
    bool anyLeft = false;
    for (int row = 1; row <= g.DataRowCnt() && !anyLeft; ++row)
        anyLeft = RowGoesToUnposted(row);
    // Posted rows alone need no file, and an unchanged fingerprint means that the last save
    // already holds everything.
    if (!anyLeft || ReviewRowsFingerprint() == m_rowsAtLastSave) return true;
    QString path = UnpostedFileName();
    const bool statementGone = !FileExists(statement);
    // The statement's folder itself may be gone: then the user says where the rows go.
    bool chosen = path.isEmpty() || !QFileInfo(LocalPath(path)).absoluteDir().exists();
    if (chosen) path = AskUnpostedFileName();
    for (;;) {
        // The tests run from left to right and the file is written last. An empty path, from a
        // chooser that was cancelled, goes straight to the question. A file the user has just
        // picked skips MayWriteUnpostedFile, which is asked only about the proposed name.
        if (!path.isEmpty() && (chosen || MayWriteUnpostedFile(path)) && SaveUnposted(path)) break;
        const int answer = vb::MsgBox(
            QStringLiteral("Your changes to the transactions not posted were not saved") +
                (path.isEmpty() ? QStringLiteral(".") : QStringLiteral(" in:") + kCrLf + path) + kCrLf + kCrLf +
                QStringLiteral("Yes: save them in another file." ) + kCrLf +
                QStringLiteral("No: go on without saving them (they are lost).") + kCrLf +
                QStringLiteral("Cancel: keep the window open with them."),
            vb::vbYesNoCancel | vb::vbExclamation);
        if (answer == vb::vbNo) return true;
        // Anything but Yes or No counts as Cancel, so the doubtful case keeps the window and its
        // rows.
        if (answer != vb::vbYes) return false;
        // The loop then tries the new name. If that save fails too, the question comes again with
        // the new path in it, until a save succeeds or the user answers No or Cancel.
        path = AskUnpostedFileName();
        chosen = true;
    }
    // Reached only through a successful save. With the new fingerprint kept, a second call for the
    // same rows returns at once.
    RememberRowsSaved();
    // Said, so that the user knows where the work went and what the next load offers.
    AlertInfo((statementGone ? QStringLiteral("The statement file is no longer there:") + kCrLf + statement + kCrLf +
                                   kCrLf
                             : QString()) +
              QStringLiteral("Your changes to the transactions not posted were saved in:") + kCrLf + path + kCrLf +
              kCrLf + QStringLiteral("The next time this statement is loaded, they are offered in its place."));
    return true;
}

} // namespace mv
