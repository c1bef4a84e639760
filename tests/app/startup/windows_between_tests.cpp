// Every test here starts the program (or part of it) afresh, as a new process would: what one
// start-up built must not be the next one's.
// - The start-up makes its main window once and finds it again afterwards: a main window left
//   behind (hidden, with that test's grids, menus and rights) would be the next test's.
//   Deleting it also clears the hooks it installed.
// - The hooks the program installs hold lambdas into the test that set some of them; a test
//   that wants the program's own calls InstallProgramHooks again.
// - A statement-files window left up by a test that ended inside a step would take the next
//   test's first statement pick.
// - The rows a copy keeps carry its signed-on user: one test's user is not the next one's.
// - The broker directory is read from the program folder on first use: the next test's folder
//   has its own.
// - The engine's run state (indexes, grids, matches, statement), the account search, list and
//   qualifier and the option set are what a start-up and a load build.
#include "accounts/select/act_find.h"
#include "download/broker_directory.h"
#include "accounts/select/act_list.h"
#include "accounts/select/act_list_table.h"
#include "engine/posting/auto_entry.h"
#include "engine/core/engine_hooks.h"
#include "engine/record/existing_grid.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/review/review_view.h"
#include "engine/posting/row_additions.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "engine/readers/unposted_file.h"
#include "options/trn_options.h"
#include "options/windows/frmMVTrnOptions.h"
#include "qualifiers/acct_qualifier.h"
#include "app/startup/startup.h"
#include "support/between_tests.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"

#include <QApplication>
#include <QPointer>

namespace {
const bool registered = testsupport::ResetAfterEachTest([] {
    QList<QPointer<QWidget>> left;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<mv::frmMVTrn*>(w) || dynamic_cast<mv::frmMVPrices*>(w)) left << w;
    for (const QPointer<QWidget>& w : left)
        delete w.data();

    mv::ResetTrnEngineHooks();
    mv::ResetTrnReaderHooks();
    mv::ResetPostingHooks();
    mv::ResetReviewViewHooks();
    mv::AutoEntryHooks() = mv::AutoEntryHooksSet{};
    mv::RowAdditionHooks() = mv::RowAdditionHooksSet{};
    mv::EngineLoaders() = mv::TrnEngineLoaders{};
    mv::Startup() = mv::StartupHooks{};

    mv::ResetTrnEngine();
    mv::ResetStmtContext();
    mv::ResetTrnAudit();
    mv::ResetMatches();
    mv::ResetMatchedPairCount();
    mv::ResetReviewView();
    mv::ReviewGrid().Reset();
    mv::ExistingGrid().Reset();
    mv::ResetActFind();
    mv::ResetActList();
    mv::ResetActListDriver();
    mv::ResetAcctQualifier();
    mv::ResetTrnOptions();
    mv::SetKeptRowsOwner(QString());
    mv::ResetBrokerDirectory();
    mv::frmMVTrnOptions::ForgetQualifiers();
});
} // namespace
