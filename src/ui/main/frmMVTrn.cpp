#include "ui/main/frmMVTrn.h"

#include "data/accounts/account_index.h"
#include "data/core/entity_table.h"
#include "data/transactions/record_wrappers.h"
#include "engine/auto_entry.h"
#include "engine/engine_hooks.h"
#include "engine/existing_grid.h"
#include "engine/post_checks.h"
#include "engine/post_driver.h"
#include "engine/posting_hooks.h"
#include "engine/reader_hooks.h"
#include "engine/review_view.h"
#include "engine/stmt_context.h"
#include "engine/trn_audit.h"
#include "engine/trn_codes.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "engine/trn_loader.h"
#include "engine/trn_matching.h"
#include "engine/unposted_file.h"
#include "options/trn_options.h"
#include "platform/desktop/chooser.h"
#include "platform/grid/grid_views.h"
#include "platform/grid/spread_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/calendar.h"
#include "shell/date_texts.h"
#include "shell/files.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/program_end.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "ui/toolkit/spread_helpers.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QAction>
#include <QCryptographicHash>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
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
    std::function<void()> dropDown;
    void showPopup() override {
        if (dropDown) dropDown();
    }
};

namespace {

const QString kSection = QStringLiteral("Maravel");
const QString kWidthSection = QStringLiteral("Maravel Transactions");
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kTwips = 15; // twips per pixel
constexpr int kProgramRightId = 208;

frmMVTrn::ExitHandler& Exit() {
    static frmMVTrn::ExitHandler handler;
    return handler;
}

QPointer<frmMVTrn>& Current() {
    static QPointer<frmMVTrn> window;
    return window;
}

QAction* Item(QMenu* menu, const QString& name, const QString& caption, bool checkable = false,
              const QKeySequence& key = {}) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(checkable);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    return a;
}

int RoundEven(double x) {
    return int(vb::RoundHalfEven(x));
}

// The view keys in the order they are read and written, with their defaults.
struct ViewKey {
    const char* key;
    bool byDefault;
};
const ViewKey kViewKeys[] = {
    {"StatusBar", true},  {"ViewBrokerTransactions", false}, {"ViewRowNo", false},
    {"ViewMatch", true},  {"ViewBrokerStmt", true},          {"ViewPayNo", false},
    {"ViewActNo", false}, {"ViewTransactionSummary", true},  {"ViewTransactionSummaryafterPost", true},
};

bool KeyOn(const QString& key, bool byDefault) {
    const QString v = ReadQMWinIni(kSection, key);
    if (v.trimmed().isEmpty()) return byDefault;
    return vb::Val(v) > 0;
}

} // namespace

// ---- Pure helpers

QString MonthItemCaption(const QString& name12) {
    const int p = MonthAccelPos(name12);
    return name12.left(p - 1) + QLatin1Char('&') + name12.mid(p - 1);
}

QString PostQuestionText(int count, bool selected, int postMonthOption, int month) {
    const QString word = selected ? QStringLiteral(" Selected") : QString();
    if (postMonthOption == 2)
        return QStringLiteral("Post ") + QString::number(count) + word +
               QStringLiteral(" Transactions for month based on date of each transaction?");
    return QStringLiteral("Post ") + QString::number(count) + word + QStringLiteral(" Transactions for ") +
           FiscalMonths.mid(3 * (month - 1), 3) + QStringLiteral("?");
}

int SplitPercentOfDrop(int yTwips, int frameHeightTwips, int splitterHeightTwips) {
    const int y = yTwips - splitterHeightTwips;
    const int room = frameHeightTwips - splitterHeightTwips;
    if (room <= 0) return 86;
    const int percent = RoundEven(double(y) / double(room) * 100.0);
    // Outside 1 to 100 the next load would throw the share away; keep it usable now.
    return std::clamp(percent, 1, 100);
}

QString UnpostedProposedName(const QString& statementPath) {
    if (statementPath.isEmpty()) return QString();
    return statementPath.left(statementPath.size() - 4) + QStringLiteral(".unp");
}

QString UnpostedFilter(const QString& proposedName) {
    const QString prefix =
        proposedName.isEmpty() ? QStringLiteral("xx") : proposedName.mid(proposedName.size() - 12, 2);
    return QStringLiteral("Unposted Files (") + prefix + QStringLiteral("*.unp)|") + prefix +
           QStringLiteral("*.unp|Print Files (*.prn)|*.prn|Text Files (*.txt)|*.txt|Comma Delimited "
                          "(*.csv)|*.csv|All Files (*.*)|*.*");
}

// ---- Window

void frmMVTrn::SetExitHandler(ExitHandler handler) {
    Exit() = std::move(handler);
}

frmMVTrn::RightsSet& frmMVTrn::Rights() {
    static RightsSet rights;
    return rights;
}

frmMVTrn::ServicesSet& frmMVTrn::Services() {
    static ServicesSet services;
    return services;
}

frmMVTrn::frmMVTrn(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMVTrn");
    setWindowTitle(ProgramTitle());
    resize(900, 640);
    BuildMenus();
    BuildPanes();
    WireGrids();
    InstallHooks();
}

frmMVTrn::~frmMVTrn() {
    UninstallHooks();
}

void frmMVTrn::BuildMenus() {
    QMenuBar* bar = menuBar();
    // File
    mnuFile = bar->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    mnuFilePost =
        Item(mnuFile, "mnuFilePost", "Post &Transactions", false, QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuFileOpen = Item(mnuFile, "mnuFileOpen", "&Open File...", false, QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileSave = Item(mnuFile, "mnuFileSave", "Save &Unposted Transactions...");
    mnuFile->addSeparator();
    mnuMonth = mnuFile->addMenu("&Month");
    mnuMonth->setObjectName("mnuMonth");
    for (int i = 1; i <= 12; ++i)
        mnuMmm[i] = Item(mnuMonth, QString("mnuMmm_%1").arg(i), QString("Month %1").arg(i), true);
    mnuPrevMth = Item(mnuFile, "mnuPrevMth", "Pre&v Month");
    mnuNextMth = Item(mnuFile, "mnuNextMth", "&Next Month");
    mnuFile->addSeparator();
    mnuFilePrintScreen =
        Item(mnuFile, "mnuFilePrintScreen", "&Print Screen", false, QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFilePrint = Item(mnuFile, "mnuFilePrint", "Print New Transactions...");
    mnuFilePrintExisting = Item(mnuFile, "mnuFilePrintExisting", "Print Existing QM Transactions...");
    mnuFilePrintSetup = Item(mnuFile, "mnuFilePrintSetup", "P&rint Setup...");
    mnuFile->addSeparator();
    mnuFileClose = Item(mnuFile, "mnuFileClose", "&Close", false, QKeySequence(Qt::CTRL | Qt::Key_W));

    // Edit
    mnuEdit = bar->addMenu("&Edit");
    mnuEdit->setObjectName("mnuEdit");
    mnuEditCopy = Item(mnuEdit, "mnuEditCopy", "&Copy", false, QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuFind = Item(mnuEdit, "mnuFind", "&Find...", false, QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuFindNext = Item(mnuEdit, "mnuFindNext", "Find Ne&xt", false, QKeySequence(Qt::Key_F3));
    mnuFindNextUnresolved = Item(mnuEdit, "mnuFindNextUnresolved", "Find Next &Unresolved", false,
                                 QKeySequence(Qt::CTRL | Qt::Key_U));
    mnuEdit->addSeparator();
    mnuEditCheckall = Item(mnuEdit, "mnuEditCheckall", "&Check All to be Posted");
    mnuEditUncheckall = Item(mnuEdit, "mnuEditUncheckall", "&Uncheck All to be Posted");
    mnuEdit->addSeparator();
    mnuAllowEdit = Item(mnuEdit, "mnuAllowEdit", "Allow &Editing Data", true);

    // View
    mnuView = bar->addMenu("&View");
    mnuView->setObjectName("mnuView");
    mnuSubtotal = Item(mnuView, "mnuSubtotal", "&Subtotal...", false, QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSubtotalbySymbol = Item(mnuView, "mnuSubtotalbySymbol", "Subtotal by S&ymbol...", false,
                               QKeySequence(Qt::CTRL | Qt::Key_Y));
    mnuView->addSeparator();
    mnuViewTrnCodeDesc = Item(mnuView, "mnuViewTrnCodeDesc", "Transa&ction Descriptions...");
    mnuViewSecTypeDesc = Item(mnuView, "mnuViewSecTypeDesc", "Secur&ity Descriptions...");
    mnuViewSourceCodes = Item(mnuView, "mnuViewSourceCodes", "S&ource/Destination Descriptions...");
    mnuView->addSeparator();
    mnuViewRowNo = Item(mnuView, "mnuViewRowNo", "&Row Numbers", true);
    mnuViewMatched = Item(mnuView, "mnuViewMatched", "Matched &Transactions", true);
    mnuViewMatched->setChecked(true);
    mnuViewInvestmentData = Item(mnuView, "mnuViewInvestmentData", "Investment Firm D&ata", true);
    mnuViewBrokerStmt = Item(mnuView, "mnuViewBrokerStmt", "In&vestment Statement", true);
    mnuViewBrokerStmt->setChecked(true);
    mnuViewPayNo = Item(mnuView, "mnuViewPayNo", "Payee#", true);
    mnuViewActNo = Item(mnuView, "mnuViewActNo", "Acct#", true);
    mnuView->addSeparator();
    mnuViewTransSummary = Item(mnuView, "mnuViewTransSummary", "Transactions Su&mmary...", false,
                               QKeySequence(Qt::CTRL | Qt::Key_M));
    mnuViewTransSummaryAfterLoad =
        Item(mnuView, "mnuViewTransSummaryAfterLoad", "Transactions S&ummary After Load", true);
    mnuViewTransSummaryAfterLoad->setChecked(true);
    mnuViewTransSummaryAfterPost =
        Item(mnuView, "mnuViewTransSummaryAfterPost", "Transactions Summary After &Post", true);
    mnuViewTransSummaryAfterPost->setChecked(true);
    mnuView->addSeparator();
    mnuCalculator =
        Item(mnuView, "mnuCalculator", "Ca&lculator...", false, QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuCalendar = Item(mnuView, "mnuCalendar", "Calen&dar...");
    mnuNotepad = Item(mnuView, "mnuNotepad", "&Notepad...");
    mnuFont = Item(mnuView, "mnuFont", "&Font...");
    mnuViewlinetest = mnuView->addSeparator();
    mnuViewlinetest->setObjectName("mnuViewlinetest");
    mnuViewBrokerTranFile = Item(mnuView, "mnuViewBrokerTranFile", "Broker &Transaction File");
    mnuViewOptionsFile = Item(mnuView, "mnuViewOptionsFile", "Transaction &Options File");

    // Tools
    mnuTools = bar->addMenu("&Tools");
    mnuTools->setObjectName("mnuTools");
    mnuMVTranOptions = Item(mnuTools, "mnuMVTranOptions", "Transaction &Options...");
    mnuSplitTrn =
        Item(mnuTools, "mnuSplitTrn", "Split &Transaction...", false, QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuPositions = Item(mnuTools, "mnuPositions", "&Positions...");
    mnuPositions->setVisible(false);
    mnuTools->addSeparator();
    mnuPeriodicTrans = Item(mnuTools, "mnuPeriodicTrans", "&Periodic Transactions...");
    mnuAutomaticEntries =
        Item(mnuTools, "mnuAutomaticEntries", "Automatic &Entries...", false, QKeySequence(Qt::Key_F6));
    mnuAutoEntry[1] = Item(mnuTools, "mnuAutoEntry_1", "&Save Auto Entry", true);
    mnuAutoEntry[2] = Item(mnuTools, "mnuAutoEntry_2", "&Null Auto Entry", true);
    mnuAutoEntry[1]->setEnabled(false);
    mnuAutoEntry[2]->setEnabled(false);
    mnuInfoNameAddress = Item(mnuTools, "mnuInfoNameAddress", "Info for Na&me && Address...");
    mnuToolsCOA = Item(mnuTools, "mnuToolsCOA", "&Chart of Accounts...", false, QKeySequence(Qt::Key_F7));

    // Options
    mnuoptions = bar->addMenu("&Options");
    mnuoptions->setObjectName("mnuoptions");
    mnuShowToolbar = Item(mnuoptions, "mnuShowToolBar", "Show Tool &Bar", true);
    mnuShowToolbar->setChecked(true);
    mnuShowToolBarText = Item(mnuoptions, "mnuShowToolBarText", "Show Tool Bar Te&xt", true);
    mnuShowToolBarText->setChecked(true);
    mnuToolBarIcons[1] = Item(mnuoptions, "mnuToolBarIcons_1", "&Small Icons", true);
    mnuToolBarIcons[2] = Item(mnuoptions, "mnuToolBarIcons_2", "&Large Icons", true);
    mnuToolBarCustomize = Item(mnuoptions, "mnuToolBarCustomize", "Customi&ze Tool Bar...");
    mnuToolBarReset = Item(mnuoptions, "mnuToolBarReset", "R&eset Tool Bar");
    mnuoptions->addSeparator();
    mnuShowStatusBar = Item(mnuoptions, "mnuShowStatusBar", "Sho&w Status Bar", true);
    mnuShowStatusBar->setChecked(true);
    mnuoptions->addSeparator();
    mnuSoftwareUpdateReminder =
        Item(mnuoptions, "mnuSoftwareUpdateReminder", "Software &Update Reminder", true);
    mnuSoftwareUpdateReminder->setChecked(true);

    // Help
    Help = bar->addMenu("&Help");
    Help->setObjectName("Help");
    const char* helpCaptions[] = {"&Contents", "&Procedures", "&Troubleshooting", "&Search for Help on...",
                                  "&Index..."};
    for (int i = 1; i <= 5; ++i)
        mnuHelp[i] = Item(Help, QString("mnuHelp_%1").arg(i), helpCaptions[i - 1]);
    mnuHelp[2]->setVisible(false);
    mnuHelpQMIontheWeb = Item(Help, "mnuHelpQMIontheWeb", "QMI on the &Web...");
    mnuHelpUpdateSoftware = Item(Help, "mnuHelpUpdateSoftware", "Software &Update...");
    mnuHelpSendEmail = Item(Help, "mnuHelpSendEmail", "Send &E-mail to QMI...");
    mnuHelpAbout = Item(Help, "mnuHelpAbout", "&About...");

    // Pop-up
    mnuPopup = new QMenu("popup", this);
    mnuPopup->setObjectName("mnuPopup");
    mnupuCopy = Item(mnuPopup, "mnupuCopy", "&Copy");
    mnupuFind = Item(mnuPopup, "mnupuFind", "&Find...");
    mnupuFindNext = Item(mnuPopup, "mnupuFindNext", "Find &Next");
    mnupuSummary = Item(mnuPopup, "mnupuSummary", "Su&mmary...");
    mnupuCalculator = Item(mnuPopup, "mnupuCalculator", "Ca&lculator...");
    mnupuCalendar = Item(mnuPopup, "mnupuCalendar", "Calen&dar...");
    mnupuFont = Item(mnuPopup, "mnupuFont", "Font...");
    mnupuSubtotal = Item(mnuPopup, "mnupuSubtotal", "&Subtotal...");
    mnupuSubtotalbySymbol = Item(mnuPopup, "mnupuSubtotalbySymbol", "Subtotal by S&ymbol...");
    mnupuTotal = Item(mnuPopup, "mnupuTotal", "&Total...");
    mnupuSort = Item(mnuPopup, "mnupuSort", "S&ort");
    mnupuSplit = Item(mnuPopup, "mnupuSplit", "S&plit Transactions...");

    tbrToolbar = new TBToolbar(this);
    tbrToolbar->setWindowTitle("Tool Bar");
    tbrToolbar->setObjectName("tbrToolbar");
    addToolBar(tbrToolbar);
    Toolbar = std::make_unique<WindowToolbar>(
        tbrToolbar, kSection,
        ToolbarItems{mnuShowToolbar, mnuShowToolBarText, {nullptr, mnuToolBarIcons[1], mnuToolBarIcons[2]},
                     mnuToolBarCustomize, mnuToolBarReset},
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
    OnCommand(mnuViewTransSummary, [] {
        if (const auto& show = TrnEngineHooks().viewTransSummary) show();
    });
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
    OnCommand(mnuShowToolbar, [this] { Toolbar->ShowToolBarCommand(); });
    OnCommand(mnuShowToolBarText, [this] { Toolbar->ShowToolBarTextCommand(); });
    for (int i = 1; i <= 2; ++i)
        OnCommand(mnuToolBarIcons[i], [this, i] { Toolbar->IconsCommand(i); });
    OnCommand(mnuToolBarCustomize, [this] { Toolbar->CustomizeCommand(); });
    OnCommand(mnuToolBarReset, [this] { Toolbar->ResetCommand(); });
    OnCommand(mnuShowStatusBar, [this] {
        statusBar()->setVisible(mnuShowStatusBar->isChecked());
        LayoutMainWindow();
    });
    OnCommand(mnuSoftwareUpdateReminder, [this] { UpdateReminderCommand(); });
    for (int i = 1; i <= 5; ++i) {
        QAction* item = mnuHelp[i];
        OnCommand(item, [item] { CallHelp(MenuCaptionText(item)); });
    }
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
    OnCommand(mnupuTotal, [this] { DisplayTotalAmt(ActiveGrid()); });
    OnCommand(mnupuSort, [this] {
        vb::SpreadGrid& g = ActiveGrid();
        if (&g == &ExistingGrid())
            SortByColumn(g.ActiveCol(), g); // the review rows' steps have no business here
        else
            SortReviewByColumn(g, g.ActiveCol());
    });
}

void frmMVTrn::RequireRight(QAction* action, bool changeColumn, long function) {
    m_rights[action] = {changeColumn, function};
}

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

void frmMVTrn::MirrorAction(QAction* copy, QAction* command) {
    copy->setEnabled(command->isEnabled());
    connect(command, &QAction::changed, copy, [copy, command] { copy->setEnabled(command->isEnabled()); });
    connect(copy, &QAction::triggered, command, [command] {
        if (command->isEnabled()) command->trigger();
    });
}

QAction* frmMVTrn::Command(const QString& name) const {
    return findChild<QAction*>(name);
}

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
    pane->addWidget(lblBrokerStmt[11], 3, 0, 1, 4);
    pane->addWidget(lblBrokerStmt[12], 4, 0, 1, 4);
    chkRememberPay = new QCheckBox("&Remember Payee by Ticker", fraBrokerStmt);
    chkRememberPay->setObjectName("chkRememberPay");
    chkRememberPay->setChecked(true);
    pane->addWidget(chkRememberPay, 0, 3, Qt::AlignRight);
    pane->setColumnStretch(3, 1);
    column->addWidget(fraBrokerStmt);

    // Review frame, splitter and existing frame are placed by LayoutMainWindow.
    m_area = new QWidget(central);
    m_area->setObjectName("areaGrids");
    m_area->installEventFilter(this);
    column->addWidget(m_area, 1);

    fraGrd = new QGroupBox(m_area);
    fraGrd->setObjectName("fraGrd");
    grdMVTrn = new vb::SpreadView(&ReviewGrid(), fraGrd);
    grdMVTrn->setObjectName("grdMVTrn");
    picSplit = new QFrame(fraGrd);
    picSplit->setObjectName("picSplit");
    picSplit->setFrameShape(QFrame::StyledPanel);
    picSplit->setCursor(Qt::SizeVerCursor);
    picSplit->setToolTip("move to change size of viewing area");
    picSplit->installEventFilter(this);
    auto* payee = new GridCombo(fraGrd);
    auto* account = new GridCombo(fraGrd);
    cboPayee = payee;
    cboAccount = account;
    for (QComboBox* box : {cboPayee, cboAccount}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->resize(3240 / kTwips, 315 / kTwips);
        box->hide();
        // The box itself holds the focus and hands focus and key events straight to its text
        // field, past any filter: watch both.
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
        box->setProperty("tagText", QStringLiteral("0"));
    }
    cboPayee->setObjectName("cboPayee");
    cboAccount->setObjectName("cboAccount");
    payee->dropDown = [this] {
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
        if (text.trimmed().isEmpty() && !GetPayeeComboText().trimmed().isEmpty()) ClearRowPayee();
    });
    connect(cboAccount->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.trimmed().isEmpty() && !GetAccountComboText().trimmed().isEmpty()) ClearRowAccount();
    });

    fraQMTrn = new QGroupBox("Existing &Quenmark Transactions", m_area);
    fraQMTrn->setObjectName("fraQMTrn");
    grdQMTrn = new vb::SpreadView(&ExistingGrid(), fraQMTrn);
    grdQMTrn->setObjectName("grdQMTrn");

    lblBalDate = new QLabel(central);
    lblBalDate->setObjectName("lblBalDate");
    lblBalDate->hide();
    lblBalAmt = new QLabel(central);
    lblBalAmt->setObjectName("lblBalAmt");
    lblBalAmt->hide();

    setCentralWidget(central);
    statusBar()->setObjectName("sbrStatusBar");
    Toolbar->InstallPopup(mnuoptions, statusBar());
    sbrPanel1 = new QLabel(statusBar());
    sbrPanel1->setObjectName("sbrPanel1");
    statusBar()->addWidget(sbrPanel1, 1);

    fraBrokerStmt->installEventFilter(this);
    for (int i = 2; i <= 12; ++i)
        lblBrokerStmt[i]->installEventFilter(this);
    chkRememberPay->installEventFilter(this);
}

void frmMVTrn::WireGrids() {
    vb::SpreadGrid* r = &ReviewGrid();
    vb::SpreadGrid* e = &ExistingGrid();
    for (vb::SpreadView* v : {grdMVTrn, grdQMTrn}) {
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
        v->viewport()->setMouseTracking(true);
        v->horizontalHeader()->viewport()->installEventFilter(this);
        v->setSelectionMode(QAbstractItemView::ContiguousSelection);
    }
    connect(r, &vb::SpreadGrid::ButtonClicked, this, &frmMVTrn::ReviewButtonClicked);
    connect(r, &vb::SpreadGrid::Change, this, &frmMVTrn::ReviewChange);
    connect(r, &vb::SpreadGrid::LeaveCell, this, &frmMVTrn::ReviewLeaveCell);
    connect(r, &vb::SpreadGrid::ActiveCellChanged, this, &frmMVTrn::ReviewActiveCellChanged);
    connect(r, &vb::SpreadGrid::KeyDown, this, &frmMVTrn::ReviewKeyDown);
    connect(r, &vb::SpreadGrid::KeyPress, this, &frmMVTrn::ReviewKeyPress);
    connect(r, &vb::SpreadGrid::KeyUp, this, [this](int& key, int shift) {
        if (shift == 4 && (key == 'C' || key == 'N' || key == 'P')) {
            const int k = key;
            key = 0;
            if (k == 'C') mnuFileClose->trigger();
            if (k == 'N') mnuNextMth->trigger();
            if (k == 'P') mnuPrevMth->trigger();
        }
    });
    connect(r, &vb::SpreadGrid::DblClick, this, [this](int col, int row) {
        if (row == 0) SortReviewByColumn(ReviewGrid(), col);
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
            if (AccountComboRow > 0 && AccountComboRow < ReviewGrid().TopRow()) return;
            PlacePayeeCombo(PayeeComboRow);
            PlaceAccountCombo(AccountComboRow);
        });
    connect(e, &vb::SpreadGrid::LeaveCell, this, &frmMVTrn::ExistingLeaveCell);
    connect(e, &vb::SpreadGrid::KeyDown, this, &frmMVTrn::ExistingKeyDown);
    connect(e, &vb::SpreadGrid::DblClick, this, [this](int col, int row) {
        if (row == 0) SortByColumn(col, ExistingGrid());
    });
    connect(e, &vb::SpreadGrid::RightClick, this, [this](int, int) { ShowPopup(true, QCursor::pos()); });
    connect(e, &vb::SpreadGrid::ColWidthChange, this, [this](int col, int) { ExistingColWidthChange(col); });
}

void frmMVTrn::InstallHooks() {
    Current() = this;
    auto& h = TrnEngineHooks();
    h.setStatusText = [this](const QString& text) { sbrPanel1->setText(text); };
    h.allowEditChecked = [this] { return mnuAllowEdit->isChecked(); };
    h.setPayeeCombo = [this](const QString& text, const QString& tag) {
        cboPayee->setEditText(text);
        cboPayee->setProperty("tagText", tag);
    };
    h.setAccountCombo = [this](const QString& text, const QString& tag) {
        cboAccount->setEditText(text);
        cboAccount->setProperty("tagText", tag);
    };
    h.refreshRememberPayCaption = [this] {
        const bool comment =
            TrnEngineHooks().optionNumber && TrnEngineHooks().optionNumber("RememberBy") == 2;
        chkRememberPay->setText(comment ? QStringLiteral("&Remember Payee by Ticker and Comment")
                                        : QStringLiteral("&Remember Payee by Ticker"));
    };
    h.rememberPayChecked = [this] { return chkRememberPay->isChecked(); };
    h.viewMatchedChecked = [this] { return mnuViewMatched->isChecked(); };
    h.viewTransSummaryAfterLoad = [this] { return mnuViewTransSummaryAfterLoad->isChecked(); };
    h.enablePrintExisting = [this](bool enabled) { mnuFilePrintExisting->setEnabled(enabled); };
    h.splitActiveRow = [](const QString& amount, const QString& qty) { SplitTrnRow(amount, qty); };

    auto& o = TrnOptionsHooks();
    o.rememberPayChecked = [this] { return chkRememberPay->isChecked(); };
    o.setRememberPayChecked = [this](bool checked) { chkRememberPay->setChecked(checked); };
    o.setRememberPayCaption = [this](const QString& caption) { chkRememberPay->setText(caption); };

    auto& rd = TrnReaderHooks();
    rd.viewInvestmentDataChecked = [this] { return mnuViewInvestmentData->isChecked(); };
    rd.viewRowNoChecked = [this] { return mnuViewRowNo->isChecked(); };
    rd.setMainCaption = [this](const QString& caption) { setWindowTitle(caption); };
    rd.enableMenu = [this](const QString& name, bool enabled) {
        if (name == QLatin1String("mnuFilePost")) {
            EnablePostCommand(enabled);
            return;
        }
        if (QAction* a = Command(name)) a->setEnabled(enabled);
    };
    rd.showBrokerStmt = [](int row) { ShowBrokerStmt(row); };
    rd.unloadMainWindow = [this] { close(); };

    PostingHooks().viewTransSummaryAfterPost = [this] { return mnuViewTransSummaryAfterPost->isChecked(); };

    auto& ae = AutoEntryHooks();
    ae.menuChecked = [this](int index) {
        return (index == 1 || index == 2) && mnuAutoEntry[size_t(index)]->isChecked();
    };
    ae.setMenuChecked = [this](int index, bool checked) {
        if (index == 1 || index == 2) mnuAutoEntry[size_t(index)]->setChecked(checked);
    };
    ae.enableMenu = [this](bool enabled) {
        mnuAutoEntry[1]->setEnabled(enabled);
        mnuAutoEntry[2]->setEnabled(enabled);
    };
    ae.focusReviewGrid = [this] {
        if (grdMVTrn->isVisible()) grdMVTrn->setFocus();
    };

    auto& v = ReviewViewHooks();
    v.enableRowCombos = [this](bool enabled) {
        cboPayee->setEnabled(enabled);
        cboAccount->setEnabled(enabled);
    };
    v.checkMonthItem = [this](int month, bool checked) {
        if (month >= 1 && month <= 12) mnuMmm[month]->setChecked(checked);
    };
    v.setUpdateReminderCheck = [this](bool checked) {
        mnuSoftwareUpdateReminder->setChecked(checked);
        SavemnuSoftwareUpdateReminder();
    };
    v.setStmtLabel = [this](int index, const QString& caption) {
        if (index >= 2 && index <= 12) lblBrokerStmt[size_t(index)]->setText(caption);
    };
}

void frmMVTrn::UninstallHooks() {
    if (Current() != this) return;
    auto& h = TrnEngineHooks();
    h.setStatusText = nullptr;
    h.allowEditChecked = nullptr;
    h.setPayeeCombo = nullptr;
    h.setAccountCombo = nullptr;
    h.refreshRememberPayCaption = nullptr;
    h.rememberPayChecked = nullptr;
    h.viewMatchedChecked = nullptr;
    h.viewTransSummaryAfterLoad = nullptr;
    h.enablePrintExisting = nullptr;
    h.splitActiveRow = nullptr;
    auto& o = TrnOptionsHooks();
    o.rememberPayChecked = nullptr;
    o.setRememberPayChecked = nullptr;
    o.setRememberPayCaption = nullptr;
    auto& rd = TrnReaderHooks();
    rd.viewInvestmentDataChecked = nullptr;
    rd.viewRowNoChecked = nullptr;
    rd.setMainCaption = nullptr;
    rd.enableMenu = nullptr;
    rd.showBrokerStmt = nullptr;
    rd.unloadMainWindow = nullptr;
    PostingHooks().viewTransSummaryAfterPost = nullptr;
    auto& ae = AutoEntryHooks();
    ae.menuChecked = nullptr;
    ae.setMenuChecked = nullptr;
    ae.enableMenu = nullptr;
    ae.focusReviewGrid = nullptr;
    ResetReviewViewHooks();
    Current() = nullptr;
}

// ---- Load

void frmMVTrn::showEvent(QShowEvent* event) {
    // Shown again after it was unloaded (a start-up that reuses the window): it lives again,
    // so its next close unloads it once more.
    m_unloading = false;
    QMainWindow::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        Load();
    }
}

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
        [this] { TrnEngineHooks().refreshRememberPayCaption(); },
        [this] {
            PayeeComboRow = 0;
            AccountComboRow = 0;
        },
        [this] {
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
            if (!m_unloading) ReadColumnWidths();
            m_loadDone = true;
        },
        [this] {
            PlacePayeeCombo(PayeeComboRow);
            PlaceAccountCombo(AccountComboRow);
        },
        [] { HourglassOff(); },
    };
    for (size_t i = 0; i < steps.size() && !m_unloading; ++i) {
        const TrapOutcome outcome = RunTrapped(
            [&] {
                // A step that fails (a database or file error thrown from below) is offered
                // again, skipped or ends the load.
                try {
                    steps[i]();
                } catch (const std::exception&) {
                    return int(vb::errInvalidCall);
                }
                return 0;
            },
            [](int number) {
                return QStringLiteral("Error: ") + QString::number(number) + kCrLf +
                       vb::ErrorDescription(number);
            });
        if (outcome == TrapOutcome::Aborted) break;
    }
}

void frmMVTrn::SetMonthCaptions() {
    for (int i = 1; i <= 12; ++i) {
        const QString name = MonthNames.mid(12 * i - 12, 12);
        mnuMmm[i]->setText(MonthItemCaption(name.isEmpty() ? QString("Month %1").arg(i) : name));
        mnuMmm[i]->setChecked(i == CurMonthNo);
    }
}

void frmMVTrn::ApplyTestModeMenus() {
    const bool test = IsTestMode();
    for (QAction* a : {mnuViewInvestmentData, mnuViewlinetest, mnuViewBrokerTranFile, mnuViewOptionsFile})
        a->setVisible(test);
}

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

// ---- View settings and column widths

void frmMVTrn::ToggleAndRun(QAction* item, const std::function<void(bool)>&) {
    item->trigger();
}

void frmMVTrn::InitToolbar() {
    // Button n stands for fiscal month n; the abbreviations count from 0.
    for (int n = 1; n <= 12; ++n)
        MonthKeys[size_t(n)] = FiscalMonthAbbr(n - 1);
    QString table = QStringLiteral("Post?Post (Ctrl + T):Split?Split Transaction:Help?Help:Close?Close (Ctrl + W):"
                                   "Open?Open:Print?Print:Find?Find:Find Next?Find Next:Options?Options:"
                                   "Calc?Calculator:Calendar?Calendar:Notepad?Notepad:C of A?C of A:"
                                   "E-mail?Send E-mail to QMI:Update?Software Update:Web?QMI on the Web:"
                                   "Subtotal?Subtotal:&Prev?Prev Month:&Next?Next Month:");
    for (int n = 1; n <= 12; ++n)
        table += MonthKeys[size_t(n)] + QLatin1Char(':');
    table += QStringLiteral("Summary?Transaction Summary :");
    Toolbar->InitToolbar(table, QStringLiteral("Post:Open:Split:Options:Help:Close:"));
}

void frmMVTrn::tbrToolbar_ButtonClick(const QString& key) {
    if (key == QLatin1String("Open")) return mnuFileOpen->trigger();
    if (key == QLatin1String("Post")) return mnuFilePost->trigger();
    for (int n = 1; n <= 12; ++n)
        if (key == MonthKeys[size_t(n)]) return mnuMmm[n]->trigger();
    const struct {
        const char* key;
        QAction* command;
    } table[] = {
        {"Split", mnuSplitTrn},       {"Help", mnuHelp[1]},       {"Close", mnuFileClose},
        {"Print", mnuFilePrint},      {"Find", mnuFind},          {"Find Next", mnuFindNext},
        {"Options", mnuMVTranOptions}, {"Calc", mnuCalculator},   {"Calendar", mnuCalendar},
        {"Notepad", mnuNotepad},      {"C of A", mnuToolsCOA},    {"E-mail", mnuHelpSendEmail},
        {"Update", mnuHelpUpdateSoftware}, {"Web", mnuHelpQMIontheWeb}, {"Subtotal", mnuSubtotal},
        {"&Prev", mnuPrevMth},        {"&Next", mnuNextMth},      {"Summary", mnuViewTransSummary},
    };
    for (const auto& row : table)
        if (key == QLatin1String(row.key)) return row.command->trigger();
    vb::MsgBox(QStringLiteral("No Tool bar click for button:") + kCrLf + key, vb::vbOKOnly);
}

void frmMVTrn::ReadViewSettings() {
    InitToolbar();
    QAction* items[] = {mnuShowStatusBar,
                        mnuViewInvestmentData,
                        mnuViewRowNo,
                        mnuViewMatched,
                        mnuViewBrokerStmt,
                        mnuViewPayNo,
                        mnuViewActNo,
                        mnuViewTransSummaryAfterLoad,
                        mnuViewTransSummaryAfterPost};
    for (size_t i = 0; i < std::size(kViewKeys); ++i) {
        const bool stored = KeyOn(QString::fromLatin1(kViewKeys[i].key), kViewKeys[i].byDefault);
        if (items[i]->isChecked() != stored) items[i]->trigger();
    }
    const auto& r = Rights();
    const bool denied = r.noPermission && r.noPermission(r.changeCol ? r.changeCol() : 0, kProgramRightId);
    if (denied) {
        mnuFont->setEnabled(false);
        mnupuFont->setEnabled(false);
        // Editing locked for good: the columns are locked whatever the Edit key holds.
        mnuAllowEdit->setChecked(false);
        SetAllowEdit(true);
        mnuAllowEdit->setEnabled(false);
    } else if (mnuAllowEdit->isChecked() != KeyOn(QStringLiteral("Edit"), false)) {
        mnuAllowEdit->trigger();
    }
    const long split = long(vb::Val(ReadQMWinIni(kSection, "Split")));
    const QString raw = ReadQMWinIni(kSection, "Split");
    SplitPercent = short((raw.trimmed().isEmpty() || split < 1 || split > 100) ? 86 : split);
}

void frmMVTrn::SaveViewSettings() {
    QAction* items[] = {mnuShowStatusBar,
                        mnuViewInvestmentData,
                        mnuViewRowNo,
                        mnuViewMatched,
                        mnuViewBrokerStmt,
                        mnuViewPayNo,
                        mnuViewActNo,
                        mnuViewTransSummaryAfterLoad,
                        mnuViewTransSummaryAfterPost};
    for (size_t i = 0; i < std::size(kViewKeys); ++i)
        WriteQMWinIni(kSection, QString::fromLatin1(kViewKeys[i].key), items[i]->isChecked() ? "1" : "0");
    WriteQMWinIni(kSection, "Edit", mnuAllowEdit->isChecked() ? "1" : "0");
    WriteQMWinIni(kSection, "Split", QString::number(SplitPercent));
}

void frmMVTrn::ReadColumnWidths() {
    auto& g = ReviewGrid();
    for (int n = g.MaxCols() - 1; n >= 1; --n) {
        const QString v = ReadQMWinIni(kWidthSection, QStringLiteral("ColWidth") + QString::number(n));
        if (v.trimmed().isEmpty()) {
            if (n == g.MaxCols() - 1) return;
            continue;
        }
        const double width = vb::Val(v);
        if (width < 0) continue;
        g.SetColWidth(n, RoundEven(width));
        ExistingGrid().SetColWidth(n, RoundEven(width));
    }
}

void frmMVTrn::SaveColumnWidths() {
    const auto& g = ReviewGrid();
    for (int n = 1; n <= g.MaxCols() - 1; ++n)
        WriteQMWinIni(kWidthSection, QStringLiteral("ColWidth") + QString::number(n),
                      QString::number(g.ColWidth(n)));
}

void frmMVTrn::ApplyGridFont() {
    // The keys the Font dialog writes; colours as RGB values with red in the low byte.
    const QString name = ReadQMWinIni(kSection, "FontName").trimmed();
    const bool bold = vb::Val(ReadQMWinIni(kSection, "FontBold")) > 0;
    const bool italic = vb::Val(ReadQMWinIni(kSection, "FontItalic")) > 0;
    const int size = int(vb::Val(ReadQMWinIni(kSection, "FontSize")));
    const QString foreText = ReadQMWinIni(kSection, "FontForecolor");
    const QString backText = ReadQMWinIni(kSection, "FontBackcolor");
    const long fore = foreText.trimmed().isEmpty() ? 0 : long(vb::Val(foreText));
    const long back = backText.trimmed().isEmpty() ? 16777215L : long(vb::Val(backText));
    auto ColorFromRGBValue = [](long v) {
        return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    };
    auto fontOf = [&](QFont f) {
        if (!name.isEmpty()) f.setFamily(name);
        f.setBold(bold);
        f.setItalic(italic);
        if (size > 0) f.setPointSize(size);
        return f;
    };
    auto paint = [&](vb::SpreadGrid& g, vb::SpreadView* view, const QColor& backColour, bool grey) {
        g.SetReDraw(false);
        view->SetBaseFont(fontOf(view->font()));
        const int filled = g.DataRowCnt();
        if (filled > 0) {
            g.SetBlockMode(true);
            g.SetCol(1);
            g.SetCol2(g.MaxCols());
            g.SetRow(1);
            g.SetRow2(filled);
            g.SetForeColor(ColorFromRGBValue(fore));
            g.SetBackColor(backColour);
            g.SetBlockMode(false);
        }
        if (grey) GreyUnusedAmounts();
        g.SetReDraw(true);
    };
    paint(ReviewGrid(), grdMVTrn, ColorFromRGBValue(back), true);
    paint(ExistingGrid(), grdQMTrn, ButtonFaceColor(), false);
    for (QComboBox* box : {cboPayee, cboAccount}) {
        box->setFont(fontOf(box->font()));
        QPalette p = box->palette();
        p.setColor(QPalette::Text, ColorFromRGBValue(fore));
        p.setColor(QPalette::Base, ColorFromRGBValue(back));
        box->setPalette(p);
    }
    SetGridBackColor(ColorFromRGBValue(back));
}

void frmMVTrn::ResetGridScrollBars() {
    grdMVTrn->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grdMVTrn->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// ---- Layout

void frmMVTrn::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded) ApplyTestModeMenus();
}

void frmMVTrn::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!isMinimized()) LayoutMainWindow();
}

void frmMVTrn::LayoutMainWindow() {
    if (!m_area) return;
    fraGrd->hide();
    // The measures are worked in twips; each edge is then turned into pixels on its own, so a
    // pane that ends where the next begins (or at the bottom) does so to the pixel.
    const auto px = [](double twips) { return RoundEven(twips / kTwips); };
    const int innerW = m_area->width();
    const int availTw = m_area->height() * kTwips;
    const int hTw = picSplit->height() * kTwips;
    int splitTw = int(std::floor(double(SplitPercent) * RoundEven(availTw - hTw - hTw / 2.0) / 100.0));
    const int gridTopTw = 240;
    // Each grid keeps its header and a few rows in sight whatever the share says, as long as
    // the room holds both: at the default size the share alone leaves the existing grid no
    // more than its header row. The stored share itself is not changed.
    const auto gridFloorPx = [](const vb::SpreadView* v) {
        constexpr int kRowsKept = 3;
        return v->horizontalHeader()->sizeHint().height() + kRowsKept * v->verticalHeader()->defaultSectionSize() +
               v->horizontalScrollBar()->sizeHint().height() + 2 * v->frameWidth();
    };
    const int reviewFloorTw = (px(gridTopTw) + gridFloorPx(grdMVTrn)) * kTwips;
    const int existingFloorTw = (px(gridTopTw) + gridFloorPx(grdQMTrn)) * kTwips;
    if (availTw - hTw - splitTw < existingFloorTw && availTw - hTw - existingFloorTw >= reviewFloorTw)
        splitTw = availTw - hTw - existingFloorTw;
    fraGrd->setGeometry(0, 0, innerW, m_area->height());
    grdMVTrn->setGeometry(0, px(gridTopTw), innerW, std::max(0, px(splitTw) - px(gridTopTw)));
    const int p = RoundEven(5.0 * kTwips);
    int splitTop = splitTw;
    if (RoundEven(m_area->height() * kTwips - 2.0 * p) < splitTop)
        splitTop = RoundEven(m_area->height() * kTwips - 2.0 * p);
    picSplit->setGeometry(0, px(splitTop), std::max(0, px(innerW * kTwips - p)), picSplit->height());
    const int existingTw = RoundEven(availTw - splitTw - hTw);
    const int existingTop = px(splitTw + hTw);
    const int existingHeight = std::max(0, px(splitTw + hTw + existingTw) - existingTop);
    fraQMTrn->setGeometry(0, existingTop, innerW, existingHeight);
    grdQMTrn->setGeometry(0, px(gridTopTw), innerW, std::max(0, existingHeight - px(gridTopTw)));
    fraQMTrn->raise();
    PlacePayeeCombo(PayeeComboRow);
    PlaceAccountCombo(AccountComboRow);
    fraGrd->show();
}

void frmMVTrn::ApplySplitterDrop(int yTwipsInFrame) {
    SplitPercent =
        short(SplitPercentOfDrop(yTwipsInFrame, fraGrd->height() * kTwips, picSplit->height() * kTwips));
    LayoutMainWindow();
}

// ---- Events of the window

void frmMVTrn::ShowWindowHelp() {
    CallHelp(windowTitle());
}

void frmMVTrn::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowWindowHelp();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void frmMVTrn::keyReleaseEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::AltModifier) {
        switch (event->key()) {
        case Qt::Key_C:
            event->accept();
            mnuFileClose->trigger();
            return;
        case Qt::Key_N:
            event->accept();
            mnuNextMth->trigger();
            return;
        case Qt::Key_P:
            event->accept();
            mnuPrevMth->trigger();
            return;
        default:
            break;
        }
    }
    QMainWindow::keyReleaseEvent(event);
}

bool frmMVTrn::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (!grdQMTrn || !lblBalAmt) return QMainWindow::eventFilter(watched, event); // still being built
    // Opening a menu or a pop-up is no move of the focus: the grid or box stays the one the
    // commands act on, and a typed name is not resolved half-way.
    if ((t == QEvent::FocusIn || t == QEvent::FocusOut) &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
        return QMainWindow::eventFilter(watched, event);
    if (watched == m_area && t == QEvent::Resize) {
        LayoutMainWindow();
        return false;
    }
    // Splitter: dragged with the mouse, dropped anywhere over the grids.
    if (watched == picSplit) {
        if (t == QEvent::MouseButtonPress) {
            m_splitDragging = true;
            return true;
        }
        if (t == QEvent::MouseButtonRelease && m_splitDragging) {
            m_splitDragging = false;
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint inFrame = picSplit->mapTo(fraGrd, me->position().toPoint());
            if (fraGrd->rect().contains(inFrame)) ApplySplitterDrop(inFrame.y() * kTwips);
            return true;
        }
    }
    // The statement pane's right button pops up the View menu.
    if ((watched == fraBrokerStmt || qobject_cast<QLabel*>(watched)) && t == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        mnuView->popup(QCursor::pos());
        return true;
    }
    if (watched == chkRememberPay) {
        if (t == QEvent::FocusIn) ChkGotFocus(chkRememberPay);
        if (t == QEvent::FocusOut) ChkLostFocus(chkRememberPay);
    }
    // Grids: focus, tooltips and the context key.
    if (watched == grdMVTrn) {
        if (t == QEvent::FocusIn) ReviewGotFocus();
        if (t == QEvent::FocusOut) ReviewLostFocus();
    }
    if (watched == grdQMTrn) {
        if (t == QEvent::FocusIn) {
            SetCaptionBold(fraQMTrn, true);
            ExistingGridActive = true;
            ReviewFrameHighlighted = false;
        }
        if (t == QEvent::FocusOut) {
            SetCaptionBold(fraQMTrn, false);
            ExistingGridActive = false;
        }
    }
    if (t == QEvent::ToolTip && (watched == grdMVTrn->horizontalHeader()->viewport() ||
                                 watched == grdQMTrn->horizontalHeader()->viewport())) {
        const bool review = watched == grdMVTrn->horizontalHeader()->viewport();
        if ((review ? ReviewGrid() : ExistingGrid()).DataRowCnt() > 0)
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                               QStringLiteral("Double click headers to sort columns."),
                               static_cast<QWidget*>(watched));
        else
            QToolTip::hideText();
        return true;
    }
    if ((watched == grdMVTrn->viewport() || watched == grdQMTrn->viewport()) && t == QEvent::MouseMove) {
        GridMouseMove(watched == grdMVTrn->viewport(),
                      static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    }
    // In-grid boxes.
    for (QComboBox* box : {cboPayee, cboAccount}) {
        if (watched != box->lineEdit() && watched != box) continue;
        // Another program's window or a message box taking over is no move of the focus
        // either: a typed name waits for the user to come back and leave the box.
        const bool switchOfWindow = (t == QEvent::FocusIn || t == QEvent::FocusOut) &&
                                    static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
        if (t == QEvent::FocusIn && !switchOfWindow) {
            ComboGotFocus(box);
            // The box holds the whole name on arrival, as an in-grid box does: typing replaces
            // a name the window filled or completed instead of running on after it. A click
            // places the cursor after the focus arrives, so the selection waits for it.
            QLineEdit* edit = box->lineEdit();
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                QTimer::singleShot(0, edit, [edit] {
                    if (edit->hasFocus()) edit->selectAll();
                });
            else
                edit->selectAll();
        }
        if (t == QEvent::FocusOut && !switchOfWindow) ComboLostFocus(box);
        if (t == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            const int key = vb::VirtualKeyOf(ke->key());
            if (key && ComboKeyDown(box, key, vb::ShiftStateOf(ke->modifiers()))) return true;
            if (!ke->text().isEmpty() && ke->text()[0].isPrint() && !(ke->modifiers() & Qt::ControlModifier))
                if (ComboKeyPress(box, ke->text()[0])) return true;
        }
        if (t == QEvent::KeyRelease) {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (ke->modifiers() == Qt::AltModifier &&
                (ke->key() == Qt::Key_C || ke->key() == Qt::Key_N || ke->key() == Qt::Key_P)) {
                keyReleaseEvent(ke);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Closing

void frmMVTrn::closeEvent(QCloseEvent* event) {
    if (m_unloading) {
        event->accept();
        return;
    }
    m_unloading = true;
    CloseHelp();
    if (Services().unloadAbout) Services().unloadAbout();
    if (Services().unloadPositions) Services().unloadPositions();
    if (!isMinimized()) SaveFormPosition(kSection, this);
    Toolbar->SaveToolbarSettings(Toolbar->TBIniFile.isEmpty() ? QMWinIniName() : Toolbar->TBIniFile);
    SaveViewSettings();
    SaveColumnWidths();
    if (!GetBrokerAcctNo().trimmed().isEmpty()) SaveRememberPayee();
    SaveChangedRowsAtClose();
    UnloadAllForms(this);
    event->accept();
    if (Exit())
        Exit()();
    else
        ExitProgram();
}

QByteArray frmMVTrn::ReviewRowsFingerprint() const {
    const auto& g = ReviewGrid();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int row = 1; row <= g.DataRowCnt(); ++row) {
        if (g.RowHiddenAt(row)) continue;
        hash.addData(QByteArrayView("\n"));
        for (int col = 1; col <= std::min(g.MaxCols(), int(ReviewColCount)); ++col) {
            const QString text = g.CellText(col, row);
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.constData()), text.size() * 2));
            hash.addData(QByteArrayView("\t"));
        }
    }
    return hash.result();
}

void frmMVTrn::RememberRowsSaved() {
    m_rowsAtLastSave = ReviewRowsFingerprint();
}

// Rows typed into since they were loaded, posted or saved would be lost with the window:
// they go to the statement's unposted file, which keeps what was typed.
void frmMVTrn::SaveChangedRowsAtClose() {
    const auto& g = ReviewGrid();
    // Only next to a statement that is still there (its folder may be gone).
    if (g.DataRowCnt() < 1 || GetTrnFileName().trimmed().isEmpty() || !FileExists(GetTrnFileName())) return;
    bool anyShown = false;
    for (int row = 1; row <= g.DataRowCnt() && !anyShown; ++row)
        anyShown = !g.RowHiddenAt(row);
    if (!anyShown || ReviewRowsFingerprint() == m_rowsAtLastSave) return;
    const QString path = UnpostedFileName();
    if (!path.isEmpty()) SaveUnposted(path);
}

// ---- Commands

vb::SpreadGrid& frmMVTrn::ActiveGrid() const {
    return ExistingGridActive ? ExistingGrid() : ReviewGrid();
}

int frmMVTrn::CountRowsToPost(int first, int last) const {
    const auto& g = ReviewGrid();
    int n = 0;
    for (int row = first; row <= last; ++row)
        if (!g.RowHiddenAt(row) && IsRowToPost(row)) ++n;
    return n;
}

void frmMVTrn::ExitIfAnswered(const QString& firstLine) {
    const int answer = vb::MsgBox(firstLine + kCrLf + kCrLf + QStringLiteral("Exit ") + ApplicationTitle() +
                                      QStringLiteral("?"),
                                  vb::vbYesNoCancel);
    if (answer == vb::vbYes) close();
}

void frmMVTrn::PostCommand() {
    auto& g = ReviewGrid();
    int first = 1, last = g.DataRowCnt();
    bool selected = false;
    if (g.IsBlockSelected() && g.SelBlockRow() > 0) {
        first = g.SelBlockRow();
        last = std::min(g.SelBlockRow2(), g.DataRowCnt());
        selected = true;
    }
    if (g.DataRowCnt() < 1) {
        ExitIfAnswered(QStringLiteral("No transactions to post."));
        return;
    }
    const int n = CountRowsToPost(first, last);
    const int option = PostingHooks().postMonth ? PostingHooks().postMonth() : 1;
    if (vb::MsgBox(PostQuestionText(n, selected, option, CurMonthNo), vb::vbYesNoCancel) != vb::vbYes) return;
    {
        // One repaint of each grid after the run, not one per posted row.
        auto& e = ExistingGrid();
        const bool reviewRedraw = g.ReDraw(), existingRedraw = e.ReDraw();
        g.SetReDraw(false);
        e.SetReDraw(false);
        PostTransactions(first, last);
        RememberRowsSaved(); // the rows left were saved by the posting run
        e.SetReDraw(existingRedraw);
        g.SetReDraw(reviewRedraw);
    }
    int active = g.ActiveRow();
    if (active >= 1 && g.RowHiddenAt(active)) {
        // Rows left to review: the nearest one after (or else before) the posted row becomes
        // current; saying that all were posted would be untrue.
        int next = NextShownRow(active);
        if (next == active) next = PrevShownRow(active);
        if (next != active) {
            SetSpreadActiveCell(g, ColPost, next);
            PayeeComboRow = AccountComboRow = next;
            SetRowEditState(next, mnuAllowEdit->isChecked());
            ShowBrokerStmt(next);
            HiliteNewRow(next);
            active = next;
        }
    }
    if (active < 1 || g.RowHiddenAt(active)) {
        ShowCombos(false);
        ShowBrokerStmt(0);
        ExitIfAnswered(QStringLiteral("All transactions posted."));
        return;
    }
    PlacePayeeCombo(active);
    PlaceAccountCombo(active);
}

void frmMVTrn::SaveUnpostedCommand() {
    const QString path = UnpostedFileName();
    if (path.isEmpty()) return;
    const auto SaveUnposted = [this](const QString& to) {
        if (mv::SaveUnposted(to)) RememberRowsSaved();
    };
    if (!FileExists(path)) {
        SaveUnposted(path);
        return;
    }
    const int answer = vb::MsgBox(QStringLiteral("File already exists!") + kCrLf + path + kCrLf + kCrLf +
                                      QStringLiteral("Write over it?"),
                                  vb::vbYesNoCancel | vb::vbDefaultButton2, MenuCaptionText(mnuFileSave));
    if (answer == vb::vbYes) {
        SaveUnposted(path);
        return;
    }
    if (answer != vb::vbNo) return;
    const QString chosen = AskUnpostedFileName();
    if (!chosen.isEmpty()) SaveUnposted(chosen);
}

QString frmMVTrn::AskUnpostedFileName() {
    const QString statement = GetTrnFileName();
    const QString remembered = QDir::currentPath();
    const QString name = UnpostedProposedName(statement);
    for (;;) {
        desk::FileDialogRequest request;
        request.title = MenuCaptionText(mnuFileSave);
        request.filter = UnpostedFilter(name);
        // Local paths here have "/" between folders (a stored one may still have "\\").
        const auto lastSeparator = [](const QString& path) {
            return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
        };
        request.initialDir = statement.isEmpty()
                                 ? QCoreApplication::applicationFilePath()
                                 : statement.left(std::max<qsizetype>(lastSeparator(statement), 0));
        request.fileName = name.mid(lastSeparator(name) + 1);
        request.defaultExt = QStringLiteral("Prn");
        request.helpContext = 10103;
        const auto answer = desk::CurrentChooser().ChooseSaveFile(request);
        QDir::setCurrent(remembered);
        if (!answer || answer->path.isEmpty()) return QString();
        const QString chosen = answer->path;
        // The statement itself must never be written over by its own unposted rows.
        if (!statement.isEmpty() && QFileInfo(chosen).absoluteFilePath().compare(
                                        QFileInfo(statement).absoluteFilePath(), Qt::CaseInsensitive) == 0) {
            AlertExclaim(
                QStringLiteral("The unposted transactions cannot be saved over the statement file:") + kCrLf +
                statement);
            continue;
        }
        // The dialog asks nothing about an existing file; ask here before writing over it.
        if (FileExists(chosen)) {
            const int again =
                vb::MsgBox(QStringLiteral("File already exists!") + kCrLf + chosen + kCrLf + kCrLf +
                               QStringLiteral("Write over it?"),
                           vb::vbYesNoCancel | vb::vbDefaultButton2, MenuCaptionText(mnuFileSave));
            if (again == vb::vbNo) continue;
            if (again != vb::vbYes) return QString();
        }
        return chosen;
    }
}

void frmMVTrn::OpenCommand() {
    ShowCombos(false);
    // From the menu a file window closed without a file gives the rows back; at load it ends
    // the program, as there is nothing to review.
    if (!OpenTrnFile(m_loadDone)) {
        if (m_unloading) return;
        ShowCombos(true);
        PlacePayeeCombo(PayeeComboRow);
        PlaceAccountCombo(AccountComboRow);
        return;
    }
    if (m_unloading) return;
    grdMVTrn->hide();
    PrepareLoadedStatement();
    ApplyGridFont();
    grdMVTrn->show();
    ResetGridScrollBars();
    MatchTransactions(1);
    GotoFirstShownRow();
    RememberRowsSaved();
    ViewSummaryAfterLoad();
}

void frmMVTrn::PrepareLoadedStatement() {
    HourglassOn();
    SortByKeys(ColRawDate, 1, ColRawCode, 1, ColRawSymbol, 1, ReviewGrid());
    AuditTransactions();
    // The Payee# and Acct# columns as the View menu has them.
    ShowPayNoColumn(mnuViewPayNo->isChecked());
    ShowActNoColumn(mnuViewActNo->isChecked());
    FitReviewColumns();
    EnablePostCommand(true);
    SetAutoEntryMenuRights();
    HourglassOff();
}

void frmMVTrn::FitReviewColumns() {
    // The designed widths count characters of the original's narrow font; with the fonts of
    // this desktop a date or a header would be cut, so a column is widened to its header and
    // to the texts of the first rows. Widths the user saved are applied afterwards.
    auto& g = ReviewGrid();
    const QFontMetrics cells(grdMVTrn->font());
    const QFontMetrics header(grdMVTrn->horizontalHeader()->font());
    const int rows = std::min(g.DataRowCnt(), 200);
    for (int col = ColMatch; col <= std::min(g.MaxCols(), int(ReviewColCount)); ++col) {
        int px = header.horizontalAdvance(g.CellText(col, 0)) + 14;
        for (int row = 1; row <= rows; ++row)
            px = std::max(px, cells.horizontalAdvance(g.CellText(col, row)) + 10);
        const int twips = px * kTwips;
        if (twips > g.ColWidth(col)) {
            g.SetColWidth(col, twips);
            ExistingGrid().SetColWidth(col, twips);
        }
    }
}

void frmMVTrn::GotoFirstShownRow() {
    auto& g = ReviewGrid();
    if (g.DataRowCnt() < 1) return;
    const int r = NextShownRow(0);
    const int row = (r >= 1 && !g.RowHiddenAt(r)) ? r : 0;
    if (row > 0) {
        SetSpreadActiveCell(g, ColPost, row);
        g.SetTopRow(row);
        g.SetLeftCol(ColMatch);
    }
    PayeeComboRow = AccountComboRow = row;
    // The boxes over a matched first row must not take edits: enabled only for an unmatched one.
    if (row > 0) SetRowEditState(row, mnuAllowEdit->isChecked());
    PlacePayeeCombo(row);
    PlaceAccountCombo(row);
    ShowBrokerStmt(row);
    HiliteNewRow(row);
    grdMVTrn->setFocus();
}

void frmMVTrn::FocusReviewGridIfFilled() {
    if (ReviewGrid().DataRowCnt() > 0 && grdMVTrn->isVisible()) {
        activateWindow();
        grdMVTrn->setFocus();
    }
}

void frmMVTrn::CopyCommand() {
    QWidget* focus = QApplication::focusWidget();
    QString text;
    if (focus && (focus == cboPayee->lineEdit() || focus == cboPayee))
        text = cboPayee->currentText();
    else if (focus && (focus == cboAccount->lineEdit() || focus == cboAccount))
        text = cboAccount->currentText();
    else {
        vb::SpreadGrid& g = ActiveGrid();
        text = ExistingGridActive ? GetExistingCell(g.ActiveCol(), g.ActiveRow())
                                  : GetTrnCell(g.ActiveCol(), g.ActiveRow());
    }
    CopyWithoutThousands(text);
}

void frmMVTrn::FindInActiveGrid(bool next, vb::SpreadGrid& grid) {
    if (FindText.isEmpty()) next = false;
    const int col = grid.ActiveCol(), row = grid.ActiveRow();
    if (FindStartRow != row + 1) FindStartRow = row;
    int foundCol = 0, foundRow = 0;
    if (Services().findInGrid) {
        grid.SetRow(FindStartRow);
        Services().findInGrid(grid, next, FindText, FindMatchCase, FindWholeWord, grid.MaxCols(),
                              grid.MaxRows(), foundCol, foundRow);
    }
    if (foundRow <= 0) {
        GotoMarkedCell(grid, col, row);
        return;
    }
    FindStartRow = foundRow + 1;
    MarkGridCell(grid, col, row, false);
    GotoMarkedCell(grid, foundCol, foundRow);
    // The boxes and the pane belong to the review grid's rows.
    if (&grid == &ReviewGrid()) SelectReviewRow(foundRow);
}

void frmMVTrn::FindNextUnresolvedCommand() {
    auto& g = ReviewGrid();
    if (g.DataRowCnt() < 1) return;
    MarkGridCell(g, g.ActiveCol(), g.ActiveRow(), false);
    FindNextUnresolved();
    GotoMarkedCell(g, g.ActiveCol(), g.ActiveRow());
    SelectReviewRow(g.ActiveRow());
}

bool frmMVTrn::FindNextUnresolved() {
    auto& g = ReviewGrid();
    int i = g.ActiveRow();
    if (g.ActiveCol() >= ColAccount) ++i;
    for (;;) {
        while (i <= g.MaxRows()) {
            if (GetTrnCell(ColAccount, i).isEmpty()) {
                SetSpreadActiveCell(g, ColAccount, i);
                return true;
            }
            ++i;
        }
        const int answer =
            vb::MsgBox(QStringLiteral("No more unresolved") + kCrLf + QStringLiteral("Continue from top?"),
                       vb::vbYesNoCancel | vb::vbDefaultButton2);
        if (answer != vb::vbYes) return false;
        i = 1;
    }
}

void frmMVTrn::MatchedCommand() {
    ViewMatched(mnuViewMatched->isChecked());
    const auto& g = ReviewGrid();
    const int active = g.ActiveRow();
    if (active < 1 || g.RowHiddenAt(active)) {
        ShowCombos(false);
        ShowBrokerStmt(0);
        return;
    }
    PlacePayeeCombo(active);
    PlaceAccountCombo(active);
}

void frmMVTrn::FontCommand() {
    // The dialog offers neither underline nor alignment here.
    if (Services().showFontDialog && Services().showFontDialog(kSection)) ApplyGridFont();
}

void frmMVTrn::SplitCommand() {
    auto& g = ReviewGrid();
    const int row = g.ActiveRow();
    if (g.DataRowCnt() < 1 || row < 1) return;
    if (GetTrnCell(ColRawCode, row) != TrnCode(9)) {
        SplitTrnRow(QString(), QString());
        return;
    }
    CurAct.Account_No = qint32(RowActNoValue(row));
    const QString symbol = GetTrnCell(ColSymbol, row);
    const QString title =
        symbol.isEmpty() ? QStringLiteral("Select Account") : QStringLiteral("Select Investment");
    const int method = symbol.isEmpty() ? 0 : int(GetSelectAccount());
    int position = 0;
    if (cboAccount->currentText() == GetTrnCell(g.ActiveCol(), row)) {
        for (size_t i = 1; i < ActIdxList.size(); ++i)
            if (ActIdxList[i] == CurAct.Account_No) position = int(i);
    }
    LookupBusy[9] = true;
    if (Services().splitSellSecurity)
        Services().splitSellSecurity(position, cboAccount->currentText(), symbol, method, title);
    LookupBusy[9] = false;
}

void frmMVTrn::PayeeCommand(int command, QAction* item) {
    const long payNo = long(vb::Val(cboPayee->property("tagText").toString()));
    if (Services().runPayeeMenu) Services().runPayeeMenu(command, MenuCaptionText(item), payNo);
}

void frmMVTrn::MonthCommand(int month) {
    SelectMonth(month);
}

void frmMVTrn::SavemnuSoftwareUpdateReminder() {
    SaveMenuChecked(kSection, "SoftwareUpdateReminder", mnuSoftwareUpdateReminder);
}

void frmMVTrn::UpdateReminderCommand() {
    SavemnuSoftwareUpdateReminder();
    // The file-selection window's item shows the same setting.
    if (Services().updateReminderChanged)
        Services().updateReminderChanged(mnuSoftwareUpdateReminder->isChecked());
}

// ---- Totals and printing

void frmMVTrn::DisplayTotalAmt(vb::SpreadGrid& grid) {
    if (grid.DataRowCnt() < 1) {
        AlertInfo(QStringLiteral("No more transactions."));
        return;
    }
    int c1 = grid.ActiveCol(), c2 = c1, r1 = grid.ActiveRow(), r2 = r1;
    if (grid.IsBlockSelected() && grid.SelBlockCol() > 0 && grid.SelBlockRow() > 0) {
        c1 = grid.SelBlockCol();
        c2 = grid.SelBlockCol2();
        r1 = grid.SelBlockRow();
        r2 = grid.SelBlockRow2();
    }
    vb::MsgBox(TotalText(grid, c1, r1, c2, r2), vb::vbOKOnly | vb::vbInformation, QStringLiteral("Total"));
}

void frmMVTrn::PrintGrid(vb::SpreadGrid& grid, const QString& title) {
    grid.SetPrintOrientation(vb::PrintOrientationLandscape);
    grid.SetPrintAbortMsg(QStringLiteral("Printing ") + title);
    grid.SetPrintJobName(title);
    grid.SetPrintHeader(title + QStringLiteral("/r") + SystemShortDate(QDate::currentDate()) +
                        QStringLiteral(" Page /p"));
    grid.SetPrintFooter(QString());
    grid.SetPrintMarginLeft(0);
    grid.SetPrintMarginTop(0);
    grid.SetPrintMarginRight(0);
    grid.SetPrintMarginBottom(0);
    grid.SetPrintColHeaders(true);
    grid.SetPrintRowHeaders(true);
    grid.SetPrintBorder(false);
    grid.SetPrintColor(false);
    grid.SetPrintGrid(false);
    grid.SetPrintShadows(false);
    grid.SetPrintType(vb::PrintTypeAll);
    grid.SetPrintUseDataMax(true);
    InstallGridServices();
    grid.SetAction(vb::SS_ACTION_SMARTPRINT);
}

void frmMVTrn::PrintNewCommand() {
    const auto& g = ReviewGrid();
    bool any = false;
    for (int r = 1; r <= g.DataRowCnt() && !any; ++r)
        any = !g.RowHiddenAt(r);
    if (!any) {
        vb::MsgBox(QStringLiteral("No transactions to print."), vb::vbOKOnly);
        return;
    }
    if (vb::MsgBox(CaptionText(mnuFilePrint->text()) + QStringLiteral("?"), vb::vbYesNoCancel) != vb::vbYes)
        return;
    PrintGrid(ReviewGrid(), windowTitle() + QStringLiteral("  ") + CaptionText(fraGrd->title()));
}

void frmMVTrn::PrintExistingCommand() {
    const auto& g = ExistingGrid();
    bool any = false;
    for (int r = 1; r <= g.DataRowCnt() && !any; ++r)
        any = !g.RowHiddenAt(r);
    if (!any) {
        vb::MsgBox(QStringLiteral("No transactions to print."), vb::vbOKOnly);
        return;
    }
    if (vb::MsgBox(CaptionText(mnuFilePrintExisting->text()) + QStringLiteral("?"), vb::vbYesNoCancel) !=
        vb::vbYes)
        return;
    PrintGrid(ExistingGrid(), windowTitle() + QStringLiteral("  ") + CaptionText(fraQMTrn->title()));
}

// ---- Sorting

void frmMVTrn::SortByKeys(int c1, int o1, int c2, int o2, int c3, int o3, vb::SpreadGrid& grid) {
    grid.SetSortBy(vb::SortByRow);
    grid.SetSortKey(1, c1);
    grid.SetSortKeyOrder(1, o1);
    grid.SetSortKey(2, c2);
    grid.SetSortKeyOrder(2, o2);
    grid.SetSortKey(3, c3);
    grid.SetSortKeyOrder(3, o3);
    SortGrid(&grid);
}

void frmMVTrn::SortByColumn(int col, vb::SpreadGrid& grid) {
    int k[4] = {0, grid.SortKey(1), grid.SortKey(2), grid.SortKey(3)};
    int o[4] = {0, grid.SortKeyOrder(1), grid.SortKeyOrder(2), grid.SortKeyOrder(3)};
    if (k[1] == col) {
        o[1] = o[1] == 1 ? 2 : 1;
    } else {
        k[3] = k[2];
        o[3] = o[2];
        k[2] = k[1];
        o[2] = o[1];
        k[1] = col;
        o[1] = 1;
    }
    SortByKeys(k[1], o[1], k[2], o[2], k[3], o[3], grid);
}

void frmMVTrn::SortReviewByColumn(vb::SpreadGrid& grid, int col) {
    if (grid.DataRowCnt() < 1) return;
    MarkGridCell(grid, grid.ActiveCol(), grid.ActiveRow(), false);
    UnHiliteNewRow(grid.ActiveRow());
    SortByColumn(col, grid);
    if (TrnReaderHooks().setSplitRowRange) TrnReaderHooks().setSplitRowRange(0, 0);
    SelectReviewRow(grid.ActiveRow());
}

// ---- Date cells

void frmMVTrn::DateCellKeyPress(int& keyAscii) {
    const QChar c(keyAscii);
    if (QStringLiteral("+=>.").contains(c)) {
        StepDateCell(1);
        keyAscii = 0;
    } else if (QStringLiteral("-_<,").contains(c)) {
        StepDateCell(-1);
        keyAscii = 0;
    }
}

void frmMVTrn::StepDateCell(int days) {
    const auto& g = ReviewGrid();
    const int c = g.ActiveCol(), r = g.ActiveRow();
    const auto date = SystemParseDate(GetSpreadText(g, c, r));
    if (!date) return;
    SetTrnCell(c, r, ZeroPadMDY(SystemShortDate(date->addDays(days))));
}

void frmMVTrn::PickCellDate(int col, int row) {
    const auto date = SystemParseDate(GetSpreadText(ReviewGrid(), col, row));
    short m = 0, d = 0, y = 0;
    if (date) {
        m = short(date->month());
        d = short(date->day());
        y = short(date->year());
        if (y >= 1900 && y <= 1939) y = short(y + 100);
    }
    if (!Services().showCalendar || !Services().showCalendar(m, d, y)) return;
    const QString t = QString("%1/%2/%3")
                          .arg(m, 2, 10, QLatin1Char('0'))
                          .arg(d, 2, 10, QLatin1Char('0'))
                          .arg(y, 4, 10, QLatin1Char('0'));
    SetTrnCell(col, row, MDYToShortDate(t));
}

// ---- Grid events

void frmMVTrn::ReviewButtonClicked(int col, int row, int state) {
    if (col == ColMatch) {
        if (!cboAccount->isVisible()) return;
        if (IsRowMatched(row))
            SetMatchedPostStatus(row, MatchedExistingRow(row));
        else if (GetTrnCell(ColPost, row) != QLatin1String("Posted"))
            ResetPostCell(row);
        return;
    }
    if (col == ColPost && state == 1) {
        const bool accountRequired = !(PostingHooks().autoFillSecName && PostingHooks().autoFillSecName());
        if (IsRowMatched(row) || !IsValidTrn(row, accountRequired)) ResetPostCell(row);
    }
}

void frmMVTrn::ReviewChange(int col, int row) {
    if (col != ColPost) SetPostCheck(row);
}

void frmMVTrn::ReviewLeaveCell(int col, int row, int newCol, int newRow, bool& cancel) {
    if ((newCol == -1 && newRow == -1) || !CellMovesAllowed) {
        cancel = true;
        return;
    }
    auto& g = ReviewGrid();
    MarkGridCell(g, col, row, false);
    if (row != newRow) LeaveReviewRow(row);
    // The rest happens once the grid has made the new cell the active cell.
    m_pendingMove = {newCol, newRow, row != newRow};
}

void frmMVTrn::ReviewActiveCellChanged(int col, int row) {
    const PendingMove move = m_pendingMove;
    m_pendingMove = PendingMove();
    if (move.col != col || move.row != row) return;
    auto& g = ReviewGrid();
    MarkGridCell(g, col, row, true);
    if (move.rowChanged || PayeeComboRow != row) SelectReviewRow(row);
    FocusComboForColumn(col, row);
}

void frmMVTrn::ReviewKeyDown(int& key, int shift) {
    auto& g = ReviewGrid();
    const int col = g.ActiveCol(), row = g.ActiveRow();
    const bool editable = mnuAllowEdit->isChecked() && row > 0 && !IsRowMatched(row);
    if (editable && ((key == 76 && shift == 4) || (key == 40 && shift == 4)) &&
        (col == ColDate || col == ColBuySoldDate)) {
        key = 0;
        PickCellDate(col, row);
        return;
    }
    if (key == 67 && shift == 2) {
        key = 0;
        CopyWithoutThousands(GetTrnCell(col, row));
        return;
    }
    if (key == 113) {
        key = 0;
        if (grdMVTrn->IsEditing())
            grdMVTrn->StopEditing();
        else
            grdMVTrn->StartEditing();
        return;
    }
    if (key == 46 && !grdMVTrn->IsEditing()) {
        if (col >= ColPost && col != ColID && col != ColDate && col != ColStatus && col != ColDeposit &&
            col != ColCharge && col != ColBuySoldDate) {
            key = 0;
            if (row < 1) return;
            // The payee and account are pairs of name and number: clear both, and only on
            // a row the user may change where neither cell of the pair is locked.
            // Delete works whether or not "Allow Editing Data" has locked the cells. A matched
            // row shows the books' own transaction: only its Post? status may be cleared.
            if (col != ColPost && IsRowMatched(row)) return;
            if (col == ColPayee || col == ColPayNo || col == ColAccount || col == ColActNo) {
                const bool payee = col == ColPayee || col == ColPayNo;
                if (payee) {
                    SetRowPayee(row, QString(), 0);
                    UncheckPostRow(row);
                    if (PayeeComboRow == row) SetPayeeComboText(QString());
                } else {
                    SetRowAccount(row, QString(), 0);
                    UncheckPostRow(row);
                    if (AccountComboRow == row) SetAccountComboText(QString());
                }
                return;
            }
            SetTrnCell(col, row, QString());
        }
        return;
    }
    if (key == 13 && shift == 0 && !grdMVTrn->IsEditing()) {
        // Enter moves to the next shown cell of the row.
        int next = col + 1;
        while (next <= g.MaxCols() && g.ColHiddenAt(next))
            ++next;
        if (next <= g.MaxCols() && row > 0) {
            key = 0;
            g.MoveActiveCell(next, row);
        }
        return;
    }
    if (key == 93) {
        key = 0;
        ShowPopup(false,
                  grdMVTrn->viewport()->mapToGlobal(grdMVTrn->visualRect(grdMVTrn->currentIndex()).center()));
    }
}

void frmMVTrn::ReviewKeyPress(int& key) {
    const auto& g = ReviewGrid();
    const int col = g.ActiveCol(), row = g.ActiveRow();
    if (mnuAllowEdit->isChecked() && row > 0 && !IsRowMatched(row) &&
        (col == ColDate || col == ColBuySoldDate))
        DateCellKeyPress(key);
}

void frmMVTrn::ReviewTopLeftChange(int, int, int, int newTop) {
    if (AccountComboRow > 0 && AccountComboRow < newTop) {
        ShowCombos(false);
        return;
    }
    PlacePayeeCombo(PayeeComboRow);
    PlaceAccountCombo(AccountComboRow);
}

void frmMVTrn::ReviewColWidthChange(int col) {
    if (col <= ColActNo) {
        MeasureComboColumns();
        PlacePayeeCombo(PayeeComboRow);
        PlaceAccountCombo(AccountComboRow);
    }
    CopyColWidthToExisting(col);
}

void frmMVTrn::ExistingColWidthChange(int col) {
    CopyColWidthToNew(col);
    if (col <= ColActNo) {
        MeasureComboColumns();
        PlacePayeeCombo(PayeeComboRow);
        PlaceAccountCombo(AccountComboRow);
    }
}

void frmMVTrn::ExistingLeaveCell(int, int, int newCol, int newRow, bool& cancel) {
    if (newCol == -1 && newRow == -1) {
        cancel = false;
        return;
    }
    HiliteExistingRow(newRow);
}

void frmMVTrn::ExistingKeyDown(int& key, int shift) {
    const auto& e = ExistingGrid();
    if (key == 67 && shift == 2) {
        key = 0;
        CopyWithoutThousands(GetExistingCell(e.ActiveCol(), e.ActiveRow()));
        return;
    }
    if (key == 93) {
        key = 0;
        ShowPopup(true,
                  grdQMTrn->viewport()->mapToGlobal(grdQMTrn->visualRect(grdQMTrn->currentIndex()).center()));
    }
}

void frmMVTrn::GridMouseMove(bool review, const QPoint& pos) {
    vb::SpreadView* view = review ? grdMVTrn : grdQMTrn;
    vb::SpreadGrid& g = review ? ReviewGrid() : ExistingGrid();
    QString tip;
    if (g.DataRowCnt() > 0 && QApplication::mouseButtons() == Qt::NoButton) {
        const QModelIndex i = view->indexAt(pos);
        if (i.isValid()) {
            const int col = i.column() + 1, row = i.row() + 1;
            const QString text = g.CellText(col, row);
            if (view->fontMetrics().horizontalAdvance(text) > view->columnWidth(i.column())) {
                tip = text;
            } else if (review && (col == ColMatch || col == ColPost)) {
                if (IsRowMatched(row)) {
                    const QString post = g.CellRaw(ColPost, row);
                    if (post == QLatin1String("Clr"))
                        tip = QStringLiteral("Matched transaction will be cleared.");
                    else if (post == QLatin1String(" "))
                        tip = QStringLiteral("Matched transaction will not be posted again.");
                    else if (post == QLatin1String("Out"))
                        tip =
                            QStringLiteral("Matched transaction but status will be changed to outstanding.");
                    else if (post == QLatin1String("Posted"))
                        tip = QStringLiteral("Transaction has just been posted.");
                } else {
                    tip = IsPostChecked(row) ? QStringLiteral("Transaction will be posted.")
                                             : QStringLiteral("Transaction will not be posted.");
                }
            }
        }
    }
    if (view->viewport()->toolTip() != tip) view->viewport()->setToolTip(tip);
}

// The header row's tooltip lives on the header itself.
void frmMVTrn::ReviewGotFocus() {
    if (!ReviewFrameHighlighted) {
        ReviewFrameHighlighted = true;
        SetCaptionBold(fraGrd, true);
    }
    auto& g = ReviewGrid();
    MarkGridCell(g, g.ActiveCol(), g.ActiveRow(), true);
    FocusComboForColumn(g.ActiveCol(), g.ActiveRow());
    ResetGridScrollBars();
}

void frmMVTrn::ReviewLostFocus() {
    if (!ReviewFrameHighlighted) SetCaptionBold(fraGrd, false);
    auto& g = ReviewGrid();
    MarkGridCell(g, g.ActiveCol(), g.ActiveRow(), false);
    ResetGridScrollBars();
}

void frmMVTrn::ShowPopup(bool existing, const QPoint& globalPos) {
    ExistingGridActive = existing;
    const GridPopupState s = SetGridPopupMenu(existing ? ExistingGrid() : ReviewGrid());
    mnupuTotal->setEnabled(s.total);
    mnupuSort->setEnabled(s.sort);
    mnupuSplit->setEnabled(s.split && mnuSplitTrn->isEnabled());
    mnuPopup->popup(globalPos);
}

// ---- Marking and moving

void frmMVTrn::MarkGridCell(vb::SpreadGrid& grid, int col, int row, bool bold) {
    if (col <= 0 || row <= 0) return;
    SetSpreadCellBold(grid, col, row, bold);
    if (ExistingGridActive) return;
    auto boldBox = [bold](QComboBox* box) {
        QFont f = box->font();
        f.setBold(bold);
        box->setFont(f);
    };
    if (col == ColPayee) boldBox(cboPayee);
    if (col == ColAccount) boldBox(cboAccount);
}

void frmMVTrn::GotoMarkedCell(vb::SpreadGrid& grid, int col, int row) {
    GotoSpreadCell(grid, col, row);
    MarkGridCell(grid, col, row, true);
    FocusComboForColumn(col, row);
}

// ---- In-grid boxes

void frmMVTrn::ShowCombos(bool shown) {
    cboPayee->setVisible(shown);
    cboAccount->setVisible(shown);
}

void frmMVTrn::MeasureComboColumns() {}

void frmMVTrn::PlaceCombo(QComboBox* box, int col, int row) {
    const auto& g = ReviewGrid();
    if (row <= 0 || row > g.MaxRows() || g.RowHiddenAt(row) || g.ColHiddenAt(col)) {
        if (row > 0) box->hide();
        return;
    }
    const QModelIndex i = grdMVTrn->Model()->index(row - 1, col - 1);
    QRect cell = grdMVTrn->visualRect(i);
    if (!cell.isValid() || cell.bottom() < 0 || cell.top() > grdMVTrn->viewport()->height()) {
        box->hide();
        return;
    }
    const QPoint topLeft = grdMVTrn->viewport()->mapTo(fraGrd, cell.topLeft());
    box->hide();
    box->setGeometry(topLeft.x(), topLeft.y(), cell.width(),
                     std::max(cell.height(), box->sizeHint().height()));
    // Moving the box over its own row (scrolling, resizing) keeps a name still being typed.
    const bool sameRow = row == (box == cboPayee ? PayeeComboRow : AccountComboRow);
    const QString stored = box == cboPayee ? GetPayeeComboText() : GetAccountComboText();
    if (sameRow && box->currentText() != stored) {
        box->show();
        box->raise();
        return;
    }
    const QString text = GetTrnCell(col, row);
    if (box == cboPayee)
        PayeeComboRow = row;
    else
        AccountComboRow = row;
    box->setEditText(text);
    if (box == cboPayee) {
        box->setProperty("tagText", GetTrnCell(ColPayNo, row));
        SetPayeeComboText(text);
    } else {
        SetAccountComboText(text);
    }
    box->show();
    box->raise();
}

void frmMVTrn::PlacePayeeCombo(int row) {
    if (row <= 0) return;
    PlaceCombo(cboPayee, ColPayee, row);
}

void frmMVTrn::PlaceAccountCombo(int row) {
    if (row <= 0) return;
    PlaceCombo(cboAccount, ColAccount, row);
}

void frmMVTrn::SelectReviewRow(int row) {
    const int r = ReviewGrid().DataRowCnt() > 0 ? row : 0;
    if (r <= 0) {
        ShowBrokerStmt(0);
        return;
    }
    SetRowEditState(r, mnuAllowEdit->isChecked());
    PlacePayeeCombo(r);
    PlaceAccountCombo(r);
    ShowBrokerStmt(r);
    SetRowEditState(r, mnuAllowEdit->isChecked());
    HiliteNewRow(r);
}

bool frmMVTrn::AnyLookupBusy() const {
    for (int i = 1; i <= 12; ++i)
        if (LookupBusy[size_t(i)]) return true;
    return false;
}

void frmMVTrn::FocusComboForColumn(int col, int) {
    if (AnyLookupBusy()) return;
    if (col == ColPayee) FocusPayeeCombo();
    if (col == ColAccount) FocusAccountCombo();
}

void frmMVTrn::FocusPayeeCombo() {
    if (cboPayee->isVisible() && cboPayee->isEnabled() && IsActiveForm(this)) cboPayee->setFocus();
}

void frmMVTrn::FocusAccountCombo() {
    if (cboAccount->isVisible() && cboAccount->isEnabled() && IsActiveForm(this)) cboAccount->setFocus();
}

void frmMVTrn::LeaveReviewRow(int row) {
    ResetAutoEntryMenu(row);
    ClearStatusText();
    if (row > 0 && row <= ReviewGrid().DataRowCnt() && !IsRowMatched(row) && IsPostChecked(row) &&
        IsSecurityTrnRow(row) && GetAutoPostInvTrans())
        PostTransactions(row, row);
}

int frmMVTrn::PrevShownRow(int row) const {
    const auto& g = ReviewGrid();
    for (int r = row - 1; r >= 1; --r)
        if (!g.RowHiddenAt(r)) return r;
    return row;
}

int frmMVTrn::NextShownRow(int row) const {
    const auto& g = ReviewGrid();
    const int filled = g.DataRowCnt();
    for (int r = row + 1; r <= filled; ++r)
        if (!g.RowHiddenAt(r)) return r;
    return row;
}

void frmMVTrn::ClearRowPayee() {
    if (!cboPayee->currentText().trimmed().isEmpty() || PayeeComboRow <= 0) return;
    SetRowPayee(PayeeComboRow, QString(), 0);
    cboPayee->setProperty("tagText", QStringLiteral("0"));
    UncheckPostRow(PayeeComboRow);
}

void frmMVTrn::ClearRowAccount() {
    if (!cboAccount->currentText().trimmed().isEmpty() || AccountComboRow <= 0) return;
    CurAct.Account_No = 0;
    SetRowAccount(AccountComboRow, QString(), 0);
    cboAccount->setProperty("tagText", QStringLiteral("0"));
    UncheckPostRow(AccountComboRow);
}

double frmMVTrn::RowActNoValue(int row) const {
    return vb::Val(GetTrnCell(ColActNo, row));
}

bool frmMVTrn::IsDepositRow(int row) const {
    // The register's own deposit caption; "Dep" until the captions are built.
    QString dep = Services().depColShortCaption ? Services().depColShortCaption() : QString();
    if (dep.isEmpty()) dep = QStringLiteral("Dep");
    return GetTrnCell(ColID, row).trimmed() == dep;
}

int frmMVTrn::RowPayeeKind(int row) const {
    const bool journalEntry =
        (CurJournalNo >= 195 && CurJournalNo <= 197) || (CurJournalNo >= 2595 && CurJournalNo <= 2597);
    // Entity journal number 1 keeps one list for payees and payors alike.
    if (journalEntry || EntityJournalNo == 1) return 0;
    return IsDepositRow(row) ? 2 : 1;
}

void frmMVTrn::ComboGotFocus(QComboBox* box) {
    if (box == cboAccount) {
        ReviewFrameHighlighted = true;
        SetAccountComboText(box->currentText());
    } else {
        SetPayeeComboText(box->currentText());
    }
    SetCaptionBold(fraGrd, true);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    if (box == cboAccount) {
        ResetGridScrollBars();
        const bool create = GetCreateSecNameOnly() || GetCreateSecNameSymbol() || GetCreateSecNameDate() ||
                            GetCreateSecNameQty() || GetCreateSecNameQual();
        if (create && box->currentText().trimmed().isEmpty() && AccountComboRow > 0 &&
            IsOpeningTrnRow(AccountComboRow))
            box->setEditText(MakeSecActName(AccountComboRow));
    }
}

void frmMVTrn::ComboLostFocus(QComboBox* box) {
    if (!InComboDropDown) {
        QString t = box->currentText();
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        const QString stored = box == cboPayee ? GetPayeeComboText() : GetAccountComboText();
        if (t != stored && !t.isEmpty()) {
            const int row = box == cboPayee ? PayeeComboRow : AccountComboRow;
            if (box == cboPayee)
                ResolveTypedPayee(row, t);
            else
                ResolveTypedAccount(row, t);
            if (row > 0) SetPostCheck(row);
        }
    }
    QFont f = box->font();
    f.setBold(false);
    box->setFont(f);
}

bool frmMVTrn::ComboKeyDown(QComboBox* box, int key, int shift) {
    const int col = box == cboPayee ? ColPayee : ColAccount;
    int& comboRow = box == cboPayee ? PayeeComboRow : AccountComboRow;
    int row = comboRow;
    auto& g = ReviewGrid();
    const QString stored = box == cboPayee ? GetPayeeComboText() : GetAccountComboText();
    const bool differs = box->currentText() != stored;
    QLineEdit* edit = box->lineEdit();
    const bool wholeSelected = edit->selectedText().size() == edit->text().size();
    if (key == 'L' && shift == 4) {
        box->showPopup();
        return true;
    }
    switch (key) {
    case 27: // Esc
        if (differs) {
            box->setEditText(stored);
            return true;
        }
        if (InComboDropDown) return false;
        ToggleCboSelect(box);
        return true;
    case 13: // Enter
        if (differs) {
            if (box == cboPayee)
                ClearRowPayee();
            else
                ClearRowAccount();
            GotoMarkedCell(g, col, row);
            return true;
        }
        GotoMarkedCell(g, col + 1, row);
        return true;
    case 36:
    case 35:
        if (shift == 2) {
            int k = key;
            ReviewKeyDown(k, shift);
            return true;
        }
        return false;
    case 38: // Up
        if (shift == 4 || InComboDropDown) return false;
        if (shift == 2) {
            if (box == cboPayee)
                StepPayeeCombo(-1);
            else
                StepAccountCombo(-1);
            return true;
        }
        LeaveReviewRow(g.ActiveRow());
        row = PrevShownRow(row);
        SelectReviewRow(row);
        GotoMarkedCell(g, col, row);
        return true;
    case 40: // Down
        if (shift == 4 || InComboDropDown) return false;
        if (shift == 2) {
            if (box == cboPayee)
                StepPayeeCombo(1);
            else
                StepAccountCombo(1);
            return true;
        }
        LeaveReviewRow(g.ActiveRow());
        row = NextShownRow(row);
        if (row > g.DataRowCnt()) return false;
        SelectReviewRow(row);
        GotoMarkedCell(g, col, row);
        return true;
    case 37: // Left
        if (InComboDropDown) return false;
        if (wholeSelected || shift == 4) {
            GotoMarkedCell(g, col - 1, row);
            return true;
        }
        return false;
    case 39: // Right
        if (InComboDropDown) return false;
        if (wholeSelected || shift == 4) {
            GotoMarkedCell(g, col + 1, row);
            return true;
        }
        return false;
    case 33: { // PgUp
        LeaveReviewRow(g.ActiveRow());
        int target = row - 20;
        if (target <= 0) target = 1;
        GotoMarkedCell(g, col, target);
        SelectReviewRow(target);
        return true;
    }
    case 34: { // PgDn
        LeaveReviewRow(g.ActiveRow());
        const int target = std::min(row + 20, g.DataRowCnt());
        GotoMarkedCell(g, col, target);
        SelectReviewRow(target);
        return true;
    }
    case 113: // F2
        ToggleCboSelect(box);
        return true;
    case 9: // Tab: Enter, Shift+Tab: Left
        if (shift == 0) return ComboKeyDown(box, 13, 0);
        if (shift == 1) {
            // Shift+Tab is a Left: the caret moves, or the cell to the left is taken.
            if (!ComboKeyDown(box, 37, 0)) edit->cursorBackward(false);
            return true;
        }
        return false;
    case 112:
        ShowWindowHelp();
        return true;
    default:
        return false;
    }
}

bool frmMVTrn::ComboKeyPress(QComboBox* box, QChar ch) {
    QLineEdit* edit = box->lineEdit();
    const QString text = edit->text();
    const int sel = int(edit->selectedText().size());
    if (box == cboPayee) {
        if (text.size() >= 511 && sel != int(text.size())) {
            QApplication::beep();
            return true;
        }
        if (sel != int(text.size()) && text.size() >= 255 && !text.contains(QLatin1Char('/')) &&
            ch != QLatin1Char('/')) {
            QApplication::beep();
            return true;
        }
        return false;
    }
    if (text.size() >= 255 && sel != 255) {
        QApplication::beep();
        return true;
    }
    const int upper = UCaseKeyByOption(ch.unicode());
    if (upper != ch.unicode()) {
        edit->insert(QString(QChar(upper)));
        return true;
    }
    return false;
}

void frmMVTrn::ResolveTypedPayee(int row, QString text) {
    if (PayeeResolveActive || row <= 0) return;
    PayeeResolveActive = true;
    const int kind = RowPayeeKind(row);
    LookupBusy[4] = true;
    int found = -1;
    if (Services().findPayee) {
        found = Services().findPayee(text, kind);
    } else if (const auto& byName = TrnEngineHooks().findPayeeByName) {
        found = byName(text.trimmed());
    }
    LookupBusy[4] = false;
    if (found > 0) {
        AssignRowPayee(row);
        RememberRowPayee(row);
    } else if (text.trimmed().isEmpty()) {
        if (!AnyLookupBusy()) FocusPayeeCombo();
    } else {
        LookupBusy[5] = true;
        const int answer = Services().addNewPayee ? Services().addNewPayee(text, row) : 0;
        LookupBusy[5] = false;
        if (answer == 2) {
            cboPayee->setEditText(text);
            QString name = text;
            while (name.endsWith(QLatin1Char(' ')))
                name.chop(1);
            SetTrnCell(ColPayee, row, name);
            SetTrnCell(ColPayNo, row, QString());
            SetPayeeComboText(cboPayee->currentText());
        } else if (answer == 1) {
            AssignRowPayee(row);
            RememberRowPayee(row);
        } else if (vb::Val(cboPayee->property("tagText").toString()) != 0) {
            cboPayee->setEditText(GetPayeeComboText());
            if (!AnyLookupBusy()) FocusPayeeCombo();
        }
    }
    PayeeResolveActive = false;
}

void frmMVTrn::ResolveTypedAccount(int row, QString text) {
    if (AccountResolveActive || row <= 0) return;
    AccountResolveActive = true;
    if (text.size() > 255) {
        AlertExclaim(QStringLiteral("Account:") + kCrLf + QString(5, QLatin1Char(' ')) + text + kCrLf +
                     QStringLiteral("Name cannot be longer than 255"));
        cboAccount->setEditText(GetAccountComboText());
        FocusAccountCombo();
        AccountResolveActive = false;
        return;
    }
    const long old = long(RowActNoValue(row));
    for (;;) {
        LookupBusy[2] = true;
        int pos = -1;
        if (Services().findAct) {
            pos = Services().findAct(text);
        } else {
            // Until the account lookup window exists: an account number or an exact name of the index.
            const QString t = text.trimmed();
            bool number = false;
            const long no = t.toLong(&number);
            const auto& nameOf = TrnEngineHooks().accountName;
            for (size_t i = 1; i < ActIdxList.size() && pos < 0; ++i) {
                const long candidate = ActIdxList[i];
                const QString name = nameOf ? nameOf(candidate).trimmed() : QString();
                if ((number && candidate == no) ||
                    (!name.isEmpty() && name.compare(t, Qt::CaseInsensitive) == 0)) {
                    pos = int(i);
                    CurAct.Account_No = qint32(candidate);
                    CurAct.Account_Name = name;
                }
            }
        }
        LookupBusy[2] = false;
        long now = old;
        if (pos > 0) {
            now = CurAct.Account_No;
            int flag = 0;
            AssignRowAccount(row, CurAct.Account_No, CurAct.Account_Name.trimmed(), flag);
        } else if (pos == 0) {
            cboAccount->setEditText(GetAccountComboText());
            FocusAccountCombo();
        } else {
            CellMovesAllowed = false;
            if (Services().addNewAccount) Services().addNewAccount(text, row);
            cboAccount->setEditText(GetAccountComboText());
            FocusAccountCombo();
            CellMovesAllowed = true;
        }
        // An account found by its number but without a name of its own: the user picks the
        // account from the list instead.
        if (!text.trimmed().isEmpty() || old == 0 || now == old) break;
        text.clear();
    }
    AccountResolveActive = false;
}

void frmMVTrn::PickRowPayee(int row) {
    if (row <= 0 || !Services().selectPayeeList) return;
    const long old = long(vb::Val(cboPayee->property("tagText").toString()));
    LookupBusy[8] = true;
    const int pos = Services().selectPayeeList(row, cboPayee->currentText(), RowPayeeKind(row));
    LookupBusy[8] = false;
    if (pos < 1) return;
    const long now = TrnEngineHooks().currentPayeeNo ? TrnEngineHooks().currentPayeeNo() : 0;
    if (now == old && old != 0) return;
    AssignRowPayee(row);
    RememberRowPayee(row);
    SelectAllCbo(cboPayee);
}

void frmMVTrn::PickRowAccount(int row) {
    if (row <= 0 || !Services().selectActList) return;
    const long old = long(RowActNoValue(row));
    CurAct.Account_No = qint32(old);
    const QString symbol = GetTrnCell(ColSymbol, row);
    const QString title =
        symbol.isEmpty() ? QStringLiteral("Select Account") : QStringLiteral("Select Investment");
    const int method = symbol.isEmpty() ? 0 : int(GetSelectAccount());
    // The list opens on the row's account while the box still shows it.
    const long start = old > 0 && GetTrnCell(ColAccount, row) == cboAccount->currentText() ? old : 0;
    LookupBusy[9] = true;
    const int pos = Services().selectActList(start, cboAccount->currentText(), symbol, method, title);
    LookupBusy[9] = false;
    if (pos <= 0) return;
    if (CurAct.Account_No != old) {
        int flag = 0;
        AssignRowAccount(row, CurAct.Account_No, CurAct.Account_Name.trimmed(), flag);
        SelectAllCbo(cboAccount);
    }
}

void frmMVTrn::StepPayeeCombo(int direction) {
    const int row = PayeeComboRow;
    if (cboPayee->currentText().isEmpty() && row > 1) {
        cboPayee->setEditText(GetTrnCell(ColPayee, row - 1));
        cboPayee->setProperty("tagText", GetTrnCell(ColPayNo, row - 1));
        return;
    }
    if (!Services().stepPayee) return;
    QString text = cboPayee->currentText();
    long number = long(vb::Val(cboPayee->property("tagText").toString()));
    if (Services().stepPayee(direction, RowPayeeKind(row), text, number)) {
        cboPayee->setEditText(text);
        cboPayee->setProperty("tagText", QString::number(number));
    }
    FocusPayeeCombo();
}

void frmMVTrn::StepAccountCombo(int direction) {
    if (!Services().stepAccount) return;
    QString text = cboAccount->currentText();
    long number = long(vb::Val(cboAccount->property("tagText").toString()));
    if (Services().stepAccount(direction, text, number)) {
        cboAccount->setEditText(text);
        cboAccount->setProperty("tagText", QString::number(number));
    }
    FocusAccountCombo();
}

} // namespace mv
