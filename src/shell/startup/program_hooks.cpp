/*
 * Connects the engine, the readers, the sign-on and the main window to the functions that serve
 * them by filling tables of callable hooks. InstallProgramHooks is the entry point and runs the
 * installers of this unit once. Each installer takes a table by reference, such as
 * TrnEngineHooks() or Startup(), and assigns functions to its entries; small lambdas adapt types,
 * fix arguments or turn output parameters into a result. Option and rights entries hold functions,
 * not values, so the current setting is read when a caller asks. The main window's rights go
 * through the Startup() table at call time.
 */
#include "shell/startup/program_hooks.h"

#include "data/accounts/account_index.h"
#include "data/transactions/record_wrappers.h"
#include "download/broker_directory.h"
#include "download/ofx_parser.h"
#include "engine/cap_gain_cells.h"
#include "engine/engine_hooks.h"
#include "engine/existing_grid.h"
#include "engine/master_securities.h"
#include "engine/post_checks.h"
#include "engine/posting_hooks.h"
#include "engine/review_cells.h"
#include "engine/reader_hooks.h"
#include "engine/row_additions.h"
#include "engine/symbol_file.h"
#include "engine/trn_audit.h"
#include "engine/trn_codes.h"
#include "engine/trn_engine.h"
#include "engine/trn_matching.h"
#include "engine/unposted_file.h"
#include "options/trn_options.h"
#include "review/positions_store.h"
#include "shell/programs.h"
#include "shell/startup/startup.h"
#include "ui/main/engine_windows.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/FrmPrint.h"
#include "ui/toolkit/calendar_picker.h"
#include "ui/toolkit/find_grid.h"
#include "ui/toolkit/font_settings.h"
#include "ui/toolkit/forms_list.h"
#include "ui/toolkit/list_box.h"
#include "users/permission_menus.h"
#include "users/user_profiles.h"
#include "users/users_windows.h"

namespace mv {

namespace {

void InstallEngineHooks() {
    InstallTrnOptionHooks();
    InstallBrokerDirectoryHooks();
    InstallEngineWindowHooks();
    InstallFileWindowHooks();
    InstallCapGainHooks();
    auto& h = TrnEngineHooks();
    h.readExistingTrnOnce = ReadExistingTrnOnce;
    h.addSecurity = AddSecurity;
    h.setPostCheck = SetPostCheck;
    // A number of zero or below names no account and gives an empty string without a lookup.
    h.accountName = [](long accountNo) { return accountNo > 0 ? ACTNameOf(qint32(accountNo)) : QString(); };
    h.deriveReviewColumns = DeriveReviewCells;
    h.fillNewSecAccountName = FillNewSecAccountName;
    h.recordKnownBrokerAcctNo = ReplaceKnownBrokerAcctNo;
    h.knownBrokerAcctNos = KnownBrokerAcctNoList;
}

// Turns an option's name into a call of its getter. The comparison is exact, including case, and a
// name outside these five counts as switched off.
bool CreateSecNameFlag(const QString& name) {
    if (name == QLatin1String("CreateSecNameOnly")) return GetCreateSecNameOnly();
    if (name == QLatin1String("CreateSecNameSymbol")) return GetCreateSecNameSymbol();
    if (name == QLatin1String("CreateSecNameQty")) return GetCreateSecNameQty();
    if (name == QLatin1String("CreateSecNameDate")) return GetCreateSecNameDate();
    if (name == QLatin1String("CreateSecNameQual")) return GetCreateSecNameQual();
    return false;
}

// The table stores the getters themselves, so posting sees an option as it stands at that moment,
// not as it was at installation. Lambdas with int(...) convert the getter's own type to the one
// passed on.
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
    // The third argument is fixed to true here, so the posting code can ask only for marking a
    // pair through this entry.
    p.markPairMatched = [](int row, int existingRow) { MarkPairMatched(row, existingRow, true); };
    // Securities: the symbol file.
    p.addSymbol = AddSymbol;
    p.secDBAvailable = SecDBAvailable;
    // The lookup reports through two output parameters, which are folded into one result. An empty
    // string therefore stands both for a field that was not found and for one that is found but
    // empty.
    p.secReadTextField = [](const QString& symbol, const QString& field) {
        QString value;
        bool found = false;
        SecSQLReadTextField(symbol, field, value, found);
        return found ? value : QString();
    };
    // The rows left unposted, kept for a later run.
    p.saveUnposted = SaveUnposted;
}

void InstallReaderHooks() {
    InstallStatementParsers();
    InstallPositionsStore();
    auto& r = TrnReaderHooks();
    r.loadTrnOptions = LoadTrnOptions;
    r.loadRememberPayee = LoadRememberPayee;
    r.loadPostedDate = LoadPostedDate;
    r.saveBroker = [](const QString& brokerAcctNo, const QString& brokerId) {
        SaveBroker(brokerAcctNo, brokerId);
    };
    // force is false, so a missing file brings a notice instead of an editor on nothing. The same
    // adapter goes into the options table below, since the two tables are separate.
    r.viewInNotepad = [](const QString& path, const QString& caption) { ViewInNotepad(path, caption, false); };
    TrnOptionsHooks().viewInNotepad = [](const QString& path, const QString& what) {
        ViewInNotepad(path, what, false);
    };
}

// The main window's rights come from the sign-on's user-profile store, asked at the moment
// a command runs (the store may be opened after the window exists).
void InstallMainWindowHooks() {
    auto& r = frmMVTrn::Rights();
    // Startup() is asked inside the lambda, and its entry is tested on each call, because an empty
    // std::function style hook must not be called. Until the sign-on entry is set, the column is
    // 0.
    r.viewCol = [] { return Startup().CurUserViewCol ? Startup().CurUserViewCol() : 0L; };
    r.changeCol = [] { return Startup().CurUserChangeCol ? Startup().CurUserChangeCol() : 0L; };
    r.noPermission = [](long column, long function) {
        return Startup().NoPermission ? Startup().NoPermission(column, function) : false;
    };
    auto& s = frmMVTrn::Services();
    // Both switches are set before each opening because the dialog call itself takes only the
    // settings section.
    s.showFontDialog = [](const QString& section) {
        SetFontUseUnderline(false);
        SetFontUseAlignment(false);
        return ShowFontDialog(section);
    };
    s.showCalendar = [](short& month, short& day, short& year) { return ShowCalendar(month, day, year); };
    // A payee or account typed into a review row that the books do not know.
    s.addNewPayee = [](const QString& text, int row) {
        // The two output values become one code, with memoPayee tested first: -1 gives 2 whatever
        // the position is, otherwise a position above 0 gives 1, and anything else gives 0.
        int memoPayee = 0, position = 0;
        AddNewPayee(memoPayee, text, position, row);
        return memoPayee == -1 ? 2 : (position > 0 ? 1 : 0);
    };
    // The position is passed as a negative number. ActIdxList is used from slot 1, so a list of
    // size 11 holds 10 accounts and gives -11, the slot after the last one; an empty list gives
    // -1, the first usable slot.
    s.addNewAccount = [](const QString& text, int row) {
        // Without the account search's insert position the new account goes to the end of
        // the index.
        return AddNewAccount(text, -int(ActIdxList.empty() ? 1 : ActIdxList.size()), row);
    };
    auto& add = RowAdditionHooks();
    add.canAddPayees = CanAddPayees;
    add.canAddAccounts = CanAddAccounts;
    add.addSectoCOAActCode = [] { return long(GetAddSectoCOAActCode()); };
    add.addSectoCOAFormat = [] { return int(GetAddSectoCOAFormat()); };
    // Searches the index from the front for the account's position. Slot 0 is skipped, which
    // leaves 0 free to mean that the account is not in the index.
    add.actPosInIdx = [](long accountNo) {
        for (size_t i = 1; i < ActIdxList.size(); ++i)
            if (ActIdxList[i] == accountNo) return int(i);
        return 0;
    };
    // The payee module's AddPayee, the class chooser and the Chart of Accounts window are
    // connected here when those windows are built (RowAdditionHooks().addPayee,
    // .selectClassBox, .showChartOfAccounts).
    s.showCalendarToday = [] { ShowCalendarToday(); };
    // The cancelled flag is needed for the call but goes no further: the window is not told how
    // the setup box was closed.
    s.printerSetup = [] {
        bool cancelled = false;
        ShowPrinterSetup(cancelled);
    };
    // Adapts the caller's separate search settings to the one FindState the search functions work
    // on. They are copied in before the search and copied back after it, while the found cell is
    // written straight into the caller's foundCol and foundRow.
    s.findInGrid = [](vb::SpreadGrid& grid, bool next, QString& text, bool& matchCase, bool& wholeWord, int lastCol,
                      int lastRow, int& foundCol, int& foundRow) {
        static FindState state; // the Find dialog's history lives as long as the program
        state.text = text;
        state.matchCase = matchCase;
        state.wholeWord = wholeWord;
        // The start row is taken from the grid each time, so a repeated search follows the user's
        // current row even when it was moved since the last find.
        state.nextStart = grid.Row();
        // Sized on the first use only; a later call finds the list filled and must not reset it,
        // or the earlier search texts would be lost.
        if (state.history.empty()) state.history.resize(8);
        if (next)
            FindNextInSpread(grid, state, 1, lastCol, lastRow, foundCol, foundRow);
        else
            FindInSpread(grid, state, 1, lastCol, lastRow, QStringLiteral("Find"), foundCol, foundRow);
        // The search may change the text and the options held in the state, so all three go back
        // to the caller, which passes them in again for the next search.
        text = state.text;
        matchCase = state.matchCase;
        wholeWord = state.wholeWord;
    };
}

void InstallStartupHooks() {
    auto& s = Startup();
    // The name becomes 255 blanks, not an empty string, so isEmpty() on it is false until it is
    // trimmed.
    s.ResetAccountBuffers = [] { CurAct.Account_Name = QString(255, QLatin1Char(' ')); };
    s.LoadAccountIndex = LoadActIdx;
    // The code table goes with the engine: the loader and the audit read it.
    s.InitTrnEngine = [](long& journal, int& month) {
        InitTrnEngine(journal, month);
        LoadTrnCodes();
    };
    // The user-profile store: sign-on and the rights of every window.
    s.UserProfileExists = UserProfileExists;
    s.FindUserCol = FindUserCol;
    s.UserPasswordMatches = UserPasswordMatches;
    // The store returns a checkbox state; only flexChecked counts as disabled, and any other state
    // as enabled.
    s.UserDisabled = [](long column) { return UserDisabledofCol(column) == vb::flexChecked; };
    s.SetCurUser = SetCurUser;
    s.CurUserViewCol = CurUserViewCol;
    s.CurUserAddCol = CurUserAddCol;
    s.CurUserChangeCol = CurUserChangeCol;
    s.NoPermission = NoPermission;
    s.EnableMenuButtonbyPermission = EnableMenuButtonbyPermission;
    InstallUsersWindows();
}

} // namespace

// The flag is set before the installers run, so a repeated or nested call returns at once and does
// not overwrite entries that were replaced afterwards.
void InstallProgramHooks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    InstallEngineHooks();
    InstallPostingHooks();
    InstallReaderHooks();
    InstallStartupHooks();
    InstallMainWindowHooks();
    // The forms list of the About box is shown in the selection list.
    SetFormsListPresenter([](const QStringList& items) { ShowListBoxInOrder(items, long(items.size()) - 1); });
}

} // namespace mv
