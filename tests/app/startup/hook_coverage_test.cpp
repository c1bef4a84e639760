// The program's own wiring, with no fakes: after the start-up every hook of the engine, the
// statement reader, the posting, the toolkit, the start-up and the options is set, so no step
// quietly does nothing in the program while it runs in tests. The only hooks allowed to stay
// unset are listed in kWaitingForWindows below (each waits for a window still to be built;
// that window's work takes its hooks off the list) and kTestOnly.
#include "accounts/chartwin/frmCOA.h"
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/core/sql_connection.h"
#include "engine/posting/auto_entry.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/posting/row_additions.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "options/trn_options.h"
#include "options/windows/frmMVTrnOptions.h"
#include "payees/payee_maintenance.h"
#include "shell/frmAlertB3.h"
#include "support/core_db.h"
#include "support/scripted.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/dialog_driver.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace mv;

namespace {

// ---- Hooks that may stay unset: THE ONE LIST for window work to shorten. ----
// Each waits for the window (or the module behind a window) named beside it; the work that
// builds that window installs its hooks at start-up and takes them off this list.
const std::set<std::string> kWaitingForWindows = {
};
// Hooks that only tests set: unset, the module reads the real tables itself, or (faultPoint)
// a failure injected in the middle of a posted row.
const std::set<std::string> kTestOnly = {"posting.faultPoint", "options.accountUsable", "options.readCategory",
                                         "engine.readAccountPeriods", "engine.accountTaxCode",
                                         "engine.heldForSale",
                                         // Unset, the options window calls the engine, the account and
                                         // chart selection and the qualifier modules itself.
                                         "trnOptionsWindow.applyOptionsToRows", "trnOptionsWindow.matchTransactions",
                                         "trnOptionsWindow.secDBAvailable", "trnOptionsWindow.selectSpecialAct",
                                         "trnOptionsWindow.chooseChartCategory",
                                         "trnOptionsWindow.accountQualifiers"};

struct HookEntry {
    const char* name;
    bool set;
};

// The number of members of an aggregate: the most initialisers it accepts. Tells the test
// when a hook was added to a set without being added to its table here.
struct AnyMember {
    template <typename T> operator T() const;
};
template <typename T, typename... A> constexpr std::size_t MemberCount() {
    if constexpr (requires { T{A{}..., AnyMember{}}; })
        return MemberCount<T, A..., AnyMember>();
    else
        return sizeof...(A);
}

// EngineHooksSet: every member, in declaration order.
std::vector<HookEntry> EngineHooksSetEntries() {
    using S = EngineHooksSet;
    const S& h = TrnEngineHooks();
    (void)h;
#define HOOK(name) HookEntry{"engine." #name, bool(h.name)}
    return {
        HOOK(isOFXBroker),
        HOOK(isQIFBroker),
        HOOK(setStatusText),
        HOOK(allowEditChecked),
        HOOK(setPayeeCombo),
        HOOK(setAccountCombo),
        HOOK(refreshRememberPayCaption),
        HOOK(focusChangeFirm),
        HOOK(showTrnOptionsWindow),
        HOOK(checkRowSale),
        HOOK(setPostCheck),
        HOOK(readExistingTrnOnce),
        HOOK(optionStatus),
        HOOK(optionFlag),
        HOOK(rememberedPayee),
        HOOK(resetCOASel),
        HOOK(letCOASelSingle),
        HOOK(payFileOpen),
        HOOK(optionNumber),
        HOOK(payeeKeyComment),
        HOOK(writeRememberedPayee),
        HOOK(removeRememberedPayee),
        HOOK(rememberPayChecked),
        HOOK(viewMatchedChecked),
        HOOK(viewTransSummaryAfterLoad),
        HOOK(viewTransSummary),
        HOOK(showProgress),
        HOOK(updateProgress),
        HOOK(closeProgress),
        HOOK(enablePrintExisting),
        HOOK(findPayeeByName),
        HOOK(currentPayeeNo),
        HOOK(currentPayeeDisplayName),
        HOOK(currentPayeeLines),
        HOOK(deriveReviewColumns),
        HOOK(proposeSecActName),
        HOOK(inSplitRowRange),
        HOOK(accountName),
        HOOK(addSecurity),
        HOOK(enterSym),
        HOOK(editClosedPeriod),
        HOOK(splitActiveRow),
        HOOK(readAccountPeriods),
        HOOK(accountTaxCode),
        HOOK(heldForSale),
        HOOK(recordKnownBrokerAcctNo),
        HOOK(knownBrokerAcctNos),
        HOOK(showSignonWindow),
        HOOK(fileWindowBroker),
        HOOK(setFileWindowFile),
        HOOK(findAct),
        HOOK(selectActwithTitle),
        HOOK(selectClassBox),
        HOOK(invalidateActList),
        HOOK(actListChanged),
        HOOK(refreshActIdxIfChanged),
    };
#undef HOOK
}

// PostingHooksSet: every member, in declaration order.
std::vector<HookEntry> PostingHooksSetEntries() {
    using S = PostingHooksSet;
    const S& h = PostingHooks();
    (void)h;
#define HOOK(name) HookEntry{"posting." #name, bool(h.name)}
    return {
        HOOK(postMonth),
        HOOK(autoFillSecName),
        HOOK(renameFile),
        HOOK(numberofMemos),
        HOOK(updatePrice),
        HOOK(addNewSymbol),
        HOOK(addSectoCOA),
        HOOK(createSecNameFlag),
        HOOK(secNameQual),
        HOOK(savePostedDate),
        HOOK(isRowMatched),
        HOOK(isStatusMarked),
        HOOK(findExistingByMatchNo),
        HOOK(setExistingStatus),
        HOOK(markPairMatched),
        HOOK(fillRowAccount),
        HOOK(saveUnposted),
        HOOK(addSymbol),
        HOOK(secDBAvailable),
        HOOK(secReadTextField),
        HOOK(progressShow),
        HOOK(progressUpdate),
        HOOK(progressClose),
        HOOK(viewTransSummaryAfterPost),
        HOOK(viewTransSummary),
        HOOK(actListChanged),
        HOOK(faultPoint),
    };
#undef HOOK
}

// ReaderHooksSet: every member, in declaration order.
std::vector<HookEntry> ReaderHooksSetEntries() {
    using S = ReaderHooksSet;
    const S& h = TrnReaderHooks();
    (void)h;
#define HOOK(name) HookEntry{"reader." #name, bool(h.name)}
    return {
        HOOK(parseOFXInvLine),
        HOOK(parseOFXPosLine),
        HOOK(parseOFXBankLine),
        HOOK(parseQIFLine),
        HOOK(resetOFXParseState),
        HOOK(endOFXFile),
        HOOK(isCurrentAcctId),
        HOOK(setStmtDateStart),
        HOOK(setStmtDateEnd),
        HOOK(showFileWindow),
        HOOK(unloadMainWindow), HOOK(keepRowsBeforeOpen),
        HOOK(viewInvestmentDataChecked),
        HOOK(viewRowNoChecked),
        HOOK(setMainCaption),
        HOOK(enableMenu),
        HOOK(showBrokerStmt),
        HOOK(setSplitRowRange),
        HOOK(unloadPositions),
        HOOK(viewInNotepad),
        HOOK(loadTrnOptions),
        HOOK(loadRememberPayee),
        HOOK(loadPostedDate),
        HOOK(saveBroker),
        HOOK(brokerName),
        HOOK(positionTagToField),
        HOOK(addPositionRow),
        HOOK(mergeSecInfoRow),
    };
#undef HOOK
}

// ToolkitHooks: every member, in declaration order.
std::vector<HookEntry> ToolkitHooksEntries() {
    using S = ToolkitHooks;
    const S& h = Hooks();
    (void)h;
#define HOOK(name) HookEntry{"toolkit." #name, bool(h.name)}
    return {
        HOOK(thousandSeparator),
        HOOK(readQMWinIni),
        HOOK(writeQMWinIni),
        HOOK(sendKeys),
        HOOK(clipboardClear),
        HOOK(clipboardSetText),
        HOOK(openDocument),
        HOOK(exitProgram),
    };
#undef HOOK
}

// StartupHooks: every member, in declaration order.
std::vector<HookEntry> StartupHooksEntries() {
    using S = StartupHooks;
    const S& h = Startup();
    (void)h;
#define HOOK(name) HookEntry{"startup." #name, bool(h.name)}
    return {
        HOOK(ResetAccountBuffers),
        HOOK(LoadAccountIndex),
        HOOK(InitTrnEngine),
        HOOK(UserProfileExists),
        HOOK(LoadUserProfiles),
        HOOK(FindUserCol),
        HOOK(UserPasswordMatches),
        HOOK(UserDisabled),
        HOOK(AskSignOn),
        HOOK(SetCurUser),
        HOOK(CurUserViewCol),
        HOOK(CurUserAddCol),
        HOOK(CurUserChangeCol),
        HOOK(NoPermission),
        HOOK(EnableMenuButtonbyPermission),
    };
#undef HOOK
}

// TrnOptionsHooksSet: every member, in declaration order.
std::vector<HookEntry> TrnOptionsHooksSetEntries() {
    using S = TrnOptionsHooksSet;
    const S& h = TrnOptionsHooks();
    (void)h;
#define HOOK(name) HookEntry{"options." #name, bool(h.name)}
    return {
        HOOK(accountUsable),
        HOOK(readCategory),
        HOOK(rememberPayChecked),
        HOOK(setRememberPayChecked),
        HOOK(setRememberPayCaption),
        HOOK(viewInNotepad),
    };
#undef HOOK
}

std::vector<HookEntry> TrnOptionsWindowServicesEntries() {
    using S = frmMVTrnOptions::ServicesSet;
    const S& h = frmMVTrnOptions::Services();
    (void)h;
#define HOOK(name) HookEntry{"trnOptionsWindow." #name, bool(h.name)}
    return {
        HOOK(selectPayeeList),     HOOK(findPayee),        HOOK(refreshPayIdxIfChanged),
        HOOK(applyOptionsToRows),  HOOK(matchTransactions), HOOK(secDBAvailable),
        HOOK(selectSpecialAct),    HOOK(chooseChartCategory), HOOK(accountQualifiers),
    };
#undef HOOK
}

// RowAdditionHooksSet: the add-account prompt's windows and options.
std::vector<HookEntry> RowAdditionHooksSetEntries() {
    const RowAdditionHooksSet& h = RowAdditionHooks();
#define HOOK(name) HookEntry{"rowAdditions." #name, bool(h.name)}
    return {
        HOOK(selectClassBox), HOOK(showChartOfAccounts), HOOK(actPosInIdx),
        HOOK(addSectoCOAActCode), HOOK(addSectoCOAFormat), HOOK(canAddAccounts),
    };
#undef HOOK
}

// AutoEntryHooksSet: the Tools menu's auto-entry items (the main window) and the payee record.
std::vector<HookEntry> AutoEntryHooksSetEntries() {
    const AutoEntryHooksSet& h = AutoEntryHooks();
#define HOOK(name) HookEntry{"autoEntry." #name, bool(h.name)}
    return {
        HOOK(menuChecked),         HOOK(setMenuChecked),          HOOK(enableMenu),     HOOK(canChangeAutoEntries),
        HOOK(currentPayeeFirstAction), HOOK(saveRowAutoEntry), HOOK(focusReviewGrid),
    };
#undef HOOK
}

// The main window's services: every command reaches the window or module behind it.
std::vector<HookEntry> MainWindowServicesEntries() {
    const frmMVTrn::ServicesSet& h = frmMVTrn::Services();
#define HOOK(name) HookEntry{"mainWindow." #name, bool(h.name)}
    return {
        HOOK(showCalendar),     HOOK(showCalendarToday), HOOK(findInGrid),         HOOK(findPayee),
        HOOK(findAct),          HOOK(selectPayeeList),   HOOK(selectActList),      HOOK(addNewPayee),
        HOOK(addNewAccount),    HOOK(stepPayee),         HOOK(stepAccount),        HOOK(runPayeeMenu),
        HOOK(showChartOfAccounts), HOOK(showPositions),  HOOK(unloadPositions),    HOOK(showAbout),
        HOOK(unloadAbout),      HOOK(splitSellSecurity), HOOK(startSoftwareUpdate), HOOK(helpDeskOnWeb),
        HOOK(emailSupport),     HOOK(printerSetup),      HOOK(saveNullAutoEntry),  HOOK(updateReminderChanged),
        HOOK(showFontDialog),   HOOK(depColShortCaption), HOOK(refreshActIdxIfChanged), HOOK(afterPost),
    };
#undef HOOK
}

class HookCoverage : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        frmMVTrn::SetExitHandler([] {});
        Exec("INSERT INTO Entity (Entity_No, Entity_Name, Calendar, Active_Month, Start_Month, End_Month) "
             "VALUES (1, 'Demo Household', 'JanFebMarAprMayJunJulAugSepOctNovDec2026', 3, 1, 12)");
        Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
             "VALUES (1, 5, 'Broker Cash', 1000, 44)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 1, 0)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 5, 1)");
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        frmMVTrn::SetExitHandler(nullptr);
        CoreDbTest::TearDown();
    }
};

} // namespace

TEST_P(HookCoverage, EveryHookIsSetByTheProgramExceptThoseWaitingForAWindow) {
    testsupport::ScopedPrompter prompter;
    // As the program's Main does.
    InstallProgramHooks();
    // The file window would wait for the user at the start-up's Open: it is put back once the
    // start-up is done, so the check below still sees what the program installed.
    auto fileWindow = std::move(TrnReaderHooks().showFileWindow);
    TrnReaderHooks().showFileWindow = nullptr;
    ASSERT_TRUE(StartUp("5 3 1 2026 \"qmsqlini=" + ProgramFolder() + "/qmsql.ini\""));
    TrnReaderHooks().showFileWindow = std::move(fileWindow);

    const std::pair<std::vector<HookEntry>, std::size_t> sets[] = {
        {EngineHooksSetEntries(), MemberCount<EngineHooksSet>()},
        {PostingHooksSetEntries(), MemberCount<PostingHooksSet>()},
        {ReaderHooksSetEntries(), MemberCount<ReaderHooksSet>()},
        {ToolkitHooksEntries(), MemberCount<ToolkitHooks>()},
        {StartupHooksEntries(), MemberCount<StartupHooks>()},
        {TrnOptionsHooksSetEntries(), MemberCount<TrnOptionsHooksSet>()},
        {TrnOptionsWindowServicesEntries(), MemberCount<frmMVTrnOptions::ServicesSet>()},
        {RowAdditionHooksSetEntries(), MemberCount<RowAdditionHooksSet>()},
        {AutoEntryHooksSetEntries(), MemberCount<AutoEntryHooksSet>()},
        {MainWindowServicesEntries(), MemberCount<frmMVTrn::ServicesSet>()},
    };
    std::set<std::string> seen;
    for (const auto& [entries, count] : sets) {
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.size(), count) << "a hook of the set of " << entries.front().name
                                         << " is missing from this test's table";
        for (const auto& e : entries) {
            seen.insert(e.name);
            const bool allowed = kWaitingForWindows.count(e.name) || kTestOnly.count(e.name);
            if (!allowed) {
                EXPECT_TRUE(e.set) << e.name << " is not set by the program's start-up";
            } else if (kWaitingForWindows.count(e.name)) {
                EXPECT_FALSE(e.set) << e.name << " is set now: take it off kWaitingForWindows";
            }
        }
    }
    for (const auto& name : kWaitingForWindows)
        EXPECT_TRUE(seen.count(name)) << name << " on the waiting list is no hook";
}

// The payee maintenance reaches the Automatic Entries window and the address routines.
TEST_P(HookCoverage, PayeeMaintenanceWindowsAreInstalled) {
    ResetPayeeMaintenanceHooks();
    InstallProgramHooks();
    EXPECT_TRUE(bool(PayeeMaintenance().runAutoEntries));
    EXPECT_TRUE(bool(PayeeMaintenance().readAdrRec));
    EXPECT_TRUE(bool(PayeeMaintenance().saveAdrRec));
}

// The add-account question's "&Chart of Accounts" button opens the program's chart window
// with the request pending; when the window closes the request is cleared.
TEST_P(HookCoverage, TheAddAccountQuestionOpensTheChartWindow) {
    testsupport::ScopedPrompter prompter;
    InstallProgramHooks();
    auto fileWindow = std::move(TrnReaderHooks().showFileWindow);
    TrnReaderHooks().showFileWindow = nullptr;
    ASSERT_TRUE(StartUp("5 3 1 2026 \"qmsqlini=" + ProgramFolder() + "/qmsql.ini\""));
    PostingHooks().addSectoCOA = [] { return 1; };
    ReviewGrid().SetMaxRows(1);
    SetTrnCell(ColRawCode, 1, "dv");
    dialogtest::Driver<frmAlertB3> ask;
    ask.Then([](frmAlertB3* box) { box->cmdAlertB3[3]->click(); });
    dialogtest::Driver<frmCOA> chart;
    QString pending;
    int state = 0;
    chart.Then([&](frmCOA* window) {
        pending = NewActName();
        state = NewActState();
        window->close();
    });
    EXPECT_FALSE(PromptAddAccount("Garden Supplies  ", -1, 1));
    EXPECT_EQ(chart.Shown(), 1);
    EXPECT_EQ(pending, "Garden Supplies");
    EXPECT_EQ(state, 1);
    EXPECT_EQ(NewActState(), 0);
    EXPECT_TRUE(NewActName().isEmpty());

    // The chart window says an account was added but gives no number: the box tells so, the
    // number in its sign column.
    ask.Then([](frmAlertB3* box) { box->cmdAlertB3[3]->click(); });
    chart.Then([](frmCOA* window) {
        NewActState() = 2;
        NewActNo() = 0;
        window->close();
    });
    prompter.Answer(vb::vbOK);
    EXPECT_FALSE(PromptAddAccount("Garden Supplies", -1, 1));
    ASSERT_FALSE(prompter.Boxes().empty());
    EXPECT_EQ(prompter.LastBox().prompt, "Account added but no account number  0");
    EXPECT_EQ(prompter.LastBox().title, "BC27450");
    EXPECT_EQ(NewActState(), 0);
    EXPECT_EQ(NewActNo(), 0);
}

MARAVEL_DB_ENGINES(HookCoverage);
