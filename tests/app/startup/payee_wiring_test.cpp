// The start-up gives the main window its payee services and the engine its payee hooks.
#include "app/startup/program_hooks.h"
#include "engine/core/engine_hooks.h"
#include "payees/payee_record.h"
#include "payees/register_captions.h"
#include "ui/main/frmMVTrn.h"

#include <gtest/gtest.h>

using namespace mv;

TEST(PayeeWiring, TheMainWindowAndTheEngineReachThePayeeModule) {
    InstallProgramHooks();
    const auto& s = frmMVTrn::Services();
    EXPECT_TRUE(s.findPayee);
    EXPECT_TRUE(s.selectPayeeList);
    EXPECT_TRUE(s.addNewPayee);
    EXPECT_TRUE(s.stepPayee);
    EXPECT_TRUE(s.runPayeeMenu);
    EXPECT_EQ(DepColShortCaption(), "Dep");
    CurPay.Pay_No = 7;
    CurPay.Pay_Name = Pad255("Smith");
    CurPay.Pay_For = Pad255("Rent");
    CurPay.MD = 0;
    CurPay.Actions[0] = 16;
    CurPay.Accounts[0] = 500;
    const auto& h = TrnEngineHooks();
    EXPECT_EQ(h.currentPayeeNo(), 7);
    EXPECT_EQ(h.currentPayeeDisplayName(), "Smith/Rent");
    const auto lines = h.currentPayeeLines();
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[0], std::make_pair(16, 500L));
    // Line 0 of a multiple distribution is the journal's line: no account of the payee's rows.
    CurPay.MD = 1;
    EXPECT_EQ(h.currentPayeeLines()[0], std::make_pair(16, 0L));
    CurPay = PAYRec();
}
