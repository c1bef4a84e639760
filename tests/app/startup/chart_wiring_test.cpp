// The start-up gives the main window's "Chart of Accounts..." command the chart window.
#include "app/startup/program_hooks.h"
#include "ui/main/frmMVTrn.h"

#include <gtest/gtest.h>

using namespace mv;

TEST(ChartWiring, TheMainWindowReachesTheChartOfAccountsWindow) {
    frmMVTrn::Services().showChartOfAccounts = nullptr;
    InstallProgramHooks();
    EXPECT_TRUE(frmMVTrn::Services().showChartOfAccounts);
}
