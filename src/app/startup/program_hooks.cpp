#include "app/startup/program_hooks.h"
#include "platform/msgbox/msgbox.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/commit_point.h"
#include "platform/grid/grid_views.h"
#include "shell/help.h"

#include "accounts/chartwin/chart_data.h"
#include "accounts/chartwin/chartwin_hooks.h"
#include "accounts/chartwin/frmCOA.h"
#include "accounts/select/act_find.h"
#include "accounts/select/act_list.h"
#include "accounts/select/select_hooks.h"
#include "accounts/select/special_accounts.h"
#include "app/about/about.h"
#include "app/about/frmAbout.h"
#include "app/startup/startup.h"
#include "data/accounts/account_index.h"
#include "data/transactions/record_wrappers.h"
#include "download/broker_directory.h"
#include "download/ofx_parser.h"
#include "download/windows/signon_windows.h"
#include "engine/record/post_tick.h"
#include "engine/posting/auto_entry.h"
#include "engine/rows/cap_gain_cells.h"
#include "engine/core/engine_hooks.h"
#include "engine/record/existing_grid.h"
#include "engine/posting/fill_row_account.h"
#include "engine/holdings/master_securities.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/review_cells.h"
#include "engine/posting/row_additions.h"
#include "engine/holdings/symbol_file.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/rows_follow_books.h"
#include "engine/record/trn_matching.h"
#include "engine/readers/unposted_file.h"
#include "options/trn_options.h"
#include "options/windows/frmMVTrnOptions.h"
#include "payees/main_window_payees.h"
#include "payees/payee_hooks.h"
#include "payees/payee_record.h"
#include "payees/payee_selection.h"
#include "payees/payee_windows.h"
#include "payees/register_captions.h"
#include "qualifiers/acct_qualifier.h"
#include "qualifiers/windows/frmAcctQual.h"
#include "review/frmMVPositions.h"
#include "review/positions_store.h"
#include "review/trn_summary.h"
#include "shell/calendar.h"
#include "shell/date_texts.h"
#include "shell/forms.h"
#include "shell/number_entry.h"
#include "shell/programs.h"
#include "splits/frmMVSplit.h"
#include "splits/split_sell.h"
#include "ui/main/engine_windows.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/grid_services.h"
#include "ui/toolkit/FrmPrint.h"
#include "ui/toolkit/calendar_picker.h"
#include "ui/toolkit/find_grid.h"
#include "ui/toolkit/font_settings.h"
#include "ui/toolkit/forms_list.h"
#include "ui/toolkit/list_box.h"
#include "ui/toolkit/toolkit_hooks.h"
#include "users/permission_menus.h"
#include "users/frmUserSignOn.h"
#include "users/user_profiles.h"
#include "users/users_windows.h"

#include <QApplication>

namespace mv {

namespace {

// Where a name typed into a review row and not found would stand in the account index (the
// search's negative answer), kept for the account the user may then add under that name.
qint32 g_typedActInsert = 0;

// A file the user asked to see, in the text editor (a notice when it does not exist).
void ViewFileInNotepad(const QString& path, const QString& caption) {
    ViewInNotepad(path, caption, false);
}

// The payees of the Transaction Options window's assignment tree: the Select Payee/Payor list
// opened at the node's payee (or by the combo's text), a typed payee resolved with the
// not-found message, and the payee index refreshed when another window changed it.
void InstallTrnOptionsPayeeServices() {
    auto& s = frmMVTrnOptions::Services();
    s.selectPayeeList = [](long startPayNo, const QString& text, long& payNo, QString& display) {
        CurPay.Pay_No = qint32(startPayNo);
        PayListPos = startPayNo < 1 ? 0 : PayeePosinIdx();
        SelectPayeeList(PayListPos, 0, text, QString());
        if (PayListPos < 1) return false;
        payNo = PayListPos;
        QString name, forText;
        qint32 kind = 0, setNo = 0;
        PayeeListRow(qint32(payNo), name, forText, kind, setNo);
        display = PayeeDisplayName(name, forText);
        return true;
    };
    s.findPayee = [](const QString& text, QString& display) -> long {
        QString name = text, forText;
        qint32 mode = 0;
        const qint32 found = FindPayee(name, forText, 0, mode);
        if (found > 0) display = PayeeDisplayName(CurPay.Pay_Name, CurPay.Pay_For);
        return found;
    };
    s.refreshPayIdxIfChanged = [] {
        if (RefreshPayIdxIfChanged()) LoadedRowsFollowBooks();
    };
}

void InstallEngineHooks() {
    InstallTrnOptionHooks();
    InstallBrokerDirectoryHooks();
    InstallEngineWindowHooks();
    InstallFileWindowHooks();
    InstallCapGainHooks();
    InstallChartSelectionHooks();
    InstallPayeeHooks();
    InstallPayeeWindows();
    InstallSignonWindowHooks();
    InstallTrnOptionsWindowHooks();
    InstallTrnOptionsPayeeServices();
    auto& h = TrnEngineHooks();
    h.readExistingTrnOnce = ReadExistingTrnOnce;
    h.addSecurity = AddSecurity;
    h.setPostCheck = SetPostCheck;
    h.deriveReviewColumns = DeriveReviewCells;
    h.proposeSecActName = ProposeSecActName;
    h.recordKnownBrokerAcctNo = ReplaceKnownBrokerAcctNo;
    h.knownBrokerAcctNos = KnownBrokerAcctNoList;
    InstallAccountSelectionHooks();
    InstallSplitHooks();
}

bool CreateSecNameFlag(const QString& name) {
    if (name == QLatin1String("CreateSecNameOnly")) return GetCreateSecNameOnly();
    if (name == QLatin1String("CreateSecNameSymbol")) return GetCreateSecNameSymbol();
    if (name == QLatin1String("CreateSecNameQty")) return GetCreateSecNameQty();
    if (name == QLatin1String("CreateSecNameDate")) return GetCreateSecNameDate();
    if (name == QLatin1String("CreateSecNameQual")) return GetCreateSecNameQual();
    return false;
}

void InstallPostingHooks() {
    auto& p = PostingHooks();
    // Options of the current brokerage account.
    p.postMonth = [] { return int(GetPostMonth()); };
    p.autoFillSecName = GetAutoFillSecName;
    p.renameFile = GetRenameFile;
    p.numberofMemos = [] { return int(GetNumberofMemos()); };
    p.updatePrice = GetUpdatePrice;
    p.addNewSymbol = GetAddNewSymbol;
    p.addSectoCOA = [] { return int(GetAddSectoCOA()); };
    p.createSecNameFlag = CreateSecNameFlag;
    p.secNameQual = GetSecNameQual;
    p.savePostedDate = [](const QString& brokerAcctNo, const QString& date) {
        SavePostedDate(brokerAcctNo, date);
    };
    // Matching state of the review rows.
    p.isRowMatched = IsRowMatched;
    p.isStatusMarked = IsStatusChanged;
    p.findExistingByMatchNo = NextMatchedExistingRow;
    p.setExistingStatus = SetExistingStatus;
    p.markPairMatched = [](int row, int existingRow) { MarkPairMatched(row, existingRow, true); };
    // Securities: the symbol file.
    p.addSymbol = AddSymbol;
    p.secDBAvailable = SecDBAvailable;
    p.secReadTextField = [](const QString& symbol, const QString& field) {
        QString value;
        bool found = false;
        SecSQLReadTextField(symbol, field, value, found);
        return found ? value : QString();
    };
    // The rows left unposted, kept for a later run.
    p.saveUnposted = SaveUnposted;
    // The account named in a row is found or added before the row is posted.
    p.fillRowAccount = FillRowAccount;
}

void InstallReaderHooks() {
    InstallStatementParsers();
    InstallPositionsStore();
    InstallPositionsWindowHooks();
    InstallTrnSummaryHooks();
    auto& r = TrnReaderHooks();
    r.loadTrnOptions = LoadTrnOptions;
    r.loadRememberPayee = LoadRememberPayee;
    r.loadPostedDate = LoadPostedDate;
    // The firm of the statement the user loaded just now.
    r.saveBroker = [](const QString& brokerAcctNo, const QString& brokerId) {
        SaveBroker(brokerAcctNo, brokerId, true);
    };
    r.viewInNotepad = ViewFileInNotepad;
    r.brokerName = BrokerNameFromId;
    TrnOptionsHooks().viewInNotepad = ViewFileInNotepad;
}

// The main window's rights come from the sign-on's user-profile store, asked at the moment
// a command runs (the store may be opened after the window exists).
void InstallMainWindowHooks() {
    auto& r = frmMVTrn::Rights();
    r.viewCol = [] { return Startup().CurUserViewCol ? Startup().CurUserViewCol() : 0L; };
    r.changeCol = [] { return Startup().CurUserChangeCol ? Startup().CurUserChangeCol() : 0L; };
    r.noPermission = [](long column, long function) {
        return Startup().NoPermission ? Startup().NoPermission(column, function) : false;
    };
    auto& s = frmMVTrn::Services();
    s.showFontDialog = [](const QString& section) {
        SetFontUseUnderline(false);
        SetFontUseAlignment(false);
        return ShowFontDialog(section);
    };
    s.showCalendar = [](short& month, short& day, short& year) { return ShowCalendar(month, day, year); };
    // The account box of the review grid: a typed account (new names are offered for adding),
    // the Select Account list from the drop-down, and Ctrl+Up / Ctrl+Down.
    s.findAct = [](QString& text) {
        qint32 mode = 1;
        const qint32 position = FindAct(text, mode);
        g_typedActInsert = position < 0 ? position : 0;
        return int(position);
    };
    s.selectActList = [](long startActNo, const QString& text, const QString& symbol, int method,
                         const QString& title) {
        if (RefreshActIdxIfChanged()) LoadedRowsFollowBooks();
        qint32 position = startActNo > 0 ? ActPosOfNo(qint32(startActNo)) : 0;
        QString sym = symbol;
        short sortMethod = short(method);
        return int(SelectActwithTitle(position, text, sym, sortMethod, title));
    };
    s.stepAccount = [](int direction, QString& text, long& number) {
        if (number > 0) SetCurActNo(qint32(number));
        StepActText(short(direction), text);
        number = CurAct.Account_No;
        return true;
    };
    // An account typed into a review row that the books do not know.
    s.addNewAccount = [](const QString& text, int row) {
        // The new account takes the place by name the search found for it, so that the index
        // stays in name order (the search halves it); without one it goes to the end.
        const qint32 count = ActIdxList.empty() ? 0 : ActIdxList[0];
        const qint32 at = g_typedActInsert < 0 && -g_typedActInsert <= count + 1 ? g_typedActInsert : -(count + 1);
        g_typedActInsert = 0;
        return AddNewAccount(text, int(at), row);
    };
    auto& add = RowAdditionHooks();
    add.canAddAccounts = CanAddAccounts;
    add.addSectoCOAActCode = [] { return long(GetAddSectoCOAActCode()); };
    add.addSectoCOAFormat = [] { return int(GetAddSectoCOAFormat()); };
    add.actPosInIdx = [](long accountNo) {
        for (size_t i = 1; i < ActIdxList.size(); ++i)
            if (ActIdxList[i] == accountNo) return int(i);
        return 0;
    };
    // The class chooser (class 0 to 4 out, -32767 when cancelled) as choice 1 to 5.
    add.selectClassBox = [](int defaultChoice) {
        QString answer;
        short choice = short(defaultChoice);
        SelectClassBox(answer, choice);
        return choice == -32767 ? 0 : choice + 1;
    };
    // The add-account prompt's "&Chart of Accounts" button: the chart window, modal, with the
    // request NewActName / NewActState pending.
    add.showChartOfAccounts = [] { ShowCOA(QApplication::activeWindow()); };
    // Save Auto Entry and Null Auto Entry of the Tools menu, carried out when the user leaves
    // the row; the payee module keeps the payee record.
    s.saveNullAutoEntry = SaveNullAutoEntry;
    auto& autoEntry = AutoEntryHooks();
    autoEntry.canChangeAutoEntries = [] { return !NoPermission(CurUserChangeCol(), 223); };
    autoEntry.currentPayeeFirstAction = [] { return int(CurPay.Actions[0]); };
    autoEntry.saveRowAutoEntry = SaveRowAutoEntry;
    s.showCalendarToday = [] { ShowCalendarToday(); };
    s.showPositions = ShowPositions;
    s.showChartOfAccounts = [] { ShowCOA(); };
    // A sell row split over the lots that hold its security.
    s.splitSellSecurity = [](int position, const QString& text, const QString& symbol, int method, const QString&) {
        qint32 pos = position;
        short sortMethod = short(method);
        SplitSellSecurity(pos, text, symbol, sortMethod);
    };
    // The main window's moments of reading the accounts again: the loaded rows follow another
    // copy's renames and retirements.
    s.refreshActIdxIfChanged = [] {
        if (RefreshActIdxIfChanged()) LoadedRowsFollowBooks();
    };
    s.unloadPositions = UnloadPositions;
    // The payee box in the grid and the payee menu items.
    s.findPayee = MainWindowFindPayee;
    s.selectPayeeList = MainWindowSelectPayeeList;
    s.addNewPayee = MainWindowAddNewPayee;
    s.stepPayee = MainWindowStepPayee;
    s.runPayeeMenu = MainWindowRunPayeeMenu;
    // The register captions of the program's journal kind (check journal), built once.
    BuildRegisterCaptions(102, RegisterCaptions);
    s.depColShortCaption = DepColShortCaption;
    // The Help menu: About box, help desk on the web, e-mail to support, software update.
    s.showAbout = ShowAbout;
    s.afterPost = TellYearNotCarriedOver;
    s.unloadAbout = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* about = dynamic_cast<frmAbout*>(w); about && about->isVisible()) about->reject();
    };
    s.helpDeskOnWeb = HelpDeskOnWeb;
    s.emailSupport = EmailSupport;
    s.startSoftwareUpdate = StartSoftwareUpdate;
    // The file window's reminder at its load and its Software Update command.
    auto& files = frmMVPrices::Services();
    files.checkUpdateReminder = [] { CheckUpdateReminder(frmMVPrices::Current()); };
    files.softwareUpdateFromMain = SoftwareUpdateFromMain;
    s.printerSetup = [] {
        bool cancelled = false;
        ShowPrinterSetup(cancelled);
    };
    s.findInGrid = [](vb::SpreadGrid& grid, bool next, QString& text, bool& matchCase, bool& wholeWord, int lastCol,
                      int lastRow, int& foundCol, int& foundRow) {
        static FindState state; // the Find dialog's history lives as long as the program
        state.text = text;
        state.matchCase = matchCase;
        state.wholeWord = wholeWord;
        state.nextStart = grid.Row();
        if (state.history.empty()) state.history.resize(8);
        if (next)
            FindNextInSpread(grid, state, 1, lastCol, lastRow, foundCol, foundRow);
        else
            FindInSpread(grid, state, 1, lastCol, lastRow, QStringLiteral("Find"), foundCol, foundRow);
        text = state.text;
        matchCase = state.matchCase;
        wholeWord = state.wholeWord;
    };
}

// The Account Qualifier dialog behind every qualifier command, and the filter as the chart
// windows read it.
void InstallQualifierHooks() {
    SetAcctQualDialogRunner(RunAcctQualDialog);
    auto& c = ChartQualifier();
    c.pattern = [] { return AcctQualifier; };
    c.caption = AcctQualCaption;
    c.passes = [](const QString& accountName) {
        short flag = 1;
        NamePassesQualifier(accountName, AcctQualifier, AcctQualExclude(), flag);
        return flag == 1;
    };
    c.showDialog = ShowAcctQualDialog;
    c.exclude = AcctQualExclude;
    c.qualifierOfName = QualifierFromActName;
}

void InstallStartupHooks() {
    auto& s = Startup();
    s.ResetAccountBuffers = [] {
        CurAct.Account_Name = QString(255, QLatin1Char(' '));
        ResetAcctQualifier();
    };
    s.LoadAccountIndex = LoadActIdx;
    // The code table goes with the engine: the loader and the audit read it.
    s.InitTrnEngine = [](long& journal, int& month) {
        InitTrnEngine(journal, month);
        LoadTrnCodes();
        LoadSourceCodes();
    };
    // The user-profile store: sign-on and the rights of every window.
    s.UserProfileExists = UserProfileExists;
    s.LoadUserProfiles = EnsureUserProfilesLoaded;
    s.FindUserCol = FindUserCol;
    s.UserPasswordMatches = UserPasswordMatches;
    s.UserDisabled = [](long column) { return UserDisabledofCol(column) == vb::flexChecked; };
    s.AskSignOn = AskUserSignOn;
    s.SetCurUser = SetCurUser;
    s.CurUserViewCol = CurUserViewCol;
    s.CurUserAddCol = CurUserAddCol;
    s.CurUserChangeCol = CurUserChangeCol;
    s.NoPermission = NoPermission;
    s.EnableMenuButtonbyPermission = EnableMenuButtonbyPermission;
    InstallUsersWindows();
}

// The date texts (month names, the year that completes a typed date, captions) follow the
// fiscal calendar that the start-up reads from the entity.
void InstallCalendarHooks() {
    SetDateFiscalMonthsSource([] { return FiscalMonths; });
}

// A number typed into a text box is read by the toolkit's one reader of typed amounts.
void InstallTypedNumberReader() {
    SetTypedNumberReader(ValEdit);
}

} // namespace

void InstallProgramHooks() {
    // A message box's Help button opens its numbered topic.
    vb::SetMessageBoxHelp([](int context) { CallHelpContext(context); });
    desk::SetFileDialogHelp([](int context) { CallHelpContext(context); });
    // Every window takes what its editors hold before any of its commands runs.
    desk::InstallCommitPoint();
    // A number a grid's cell refuses is told in a box; the editor keeps what was typed.
    vb::SetEditRefusalTeller([](const QString& message) { vb::MsgBox(message, vb::vbExclamation); });
    // Every call installs the whole set again: a hook reset (or replaced) since the last call
    // points back at the program's own services afterwards.
    InstallEngineHooks();
    InstallPostingHooks();
    InstallReaderHooks();
    InstallStartupHooks();
    InstallCalendarHooks();
    InstallTypedNumberReader();
    InstallMainWindowHooks();
    InstallQualifierHooks();
    // With no printer on the system, every print command offers a PDF file or the preview from
    // the first on, a window's image (Print Screen) as well as a grid.
    InstallGridServices();
    // The forms list of the About box is shown in the selection list.
    SetFormsListPresenter([](const QStringList& items) { ShowListBoxInOrder(items, long(items.size()) - 1); });
}

} // namespace mv
