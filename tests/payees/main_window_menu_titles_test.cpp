// The payee commands of the main window's Tools menu open the payee entry box under the menu
// item's caption as the user reads it: "Info for Na&me && Address..." gives the title
// "Info for Name & Address", its "&" kept.
#include "payee_test_support.h"

#include "payees/main_window_payees.h"
#include "payees/payee_windows.h"
#include "support/hands.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace mv;

namespace {

class MainWindowPayeeTitles : public PayeeDbTest {
protected:
    void SetUp() override {
        PayeeDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        InstallPayeeWindows();
    }
    void TearDown() override {
        ResetPayeeMaintenanceHooks();
        PayeeDbTest::TearDown();
    }
};

} // namespace

TEST_P(MainWindowPayeeTitles, TheEntryBoxShowsTheCommandsCaptionWithItsAmpersand) {
    Store({{1, "Adams", ""}, {2, "Baker & Sons", ""}});
    const struct {
        int command;
        const char* caption; // as the main window hands it over (its menu caption as plain text)
    } cases[] = {
        {9, "Info for Name & Address"},
        {2, "Change or Delete Payee/Payor Name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        QString title;
        hands::WhenShown("frmPayBox", [&](QWidget* box) {
            title = box->windowTitle();
            EXPECT_TRUE(hands::ClickButton(box, "cmdPayBox_5")); // Close
        });
        MainWindowRunPayeeMenu(c.command, c.caption, 1);
        EXPECT_EQ(title, c.caption);
    }
}

MARAVEL_DB_ENGINES(MainWindowPayeeTitles);
