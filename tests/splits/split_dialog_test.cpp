// The Split Transaction dialog on a review row: balancing, the calc buttons, the rows it
// writes, the exit question, and the engine's "More sold than held" path that opens it.
#include "engine/rows/cap_gain_cells.h"
#include "engine/core/engine_hooks.h"
#include "engine/review/review_view.h"
#include "engine/review/row_writers.h"
#include "engine/rows/statement_trn_key.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "data/transactions/record_wrappers.h"
#include "platform/grid/grid_views.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "splits/frmMVSplit.h"
#include "splits/split_rows.h"
#include "support/scripted.h"
#include "ui/toolkit/spread_helpers.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace mv;

namespace {

class SplitDialog : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        ResetProgramGlobals();
        ResetTrnEngineHooks();
        ResetReviewViewHooks();
        SetupTrnGrid();
        SetSplitRowRange(0, 0);
        InstallSplitHooks();
    }
    // A deposit row of the review grid, made the active row.
    int Row(const QString& code, const QString& amount, const QString& qty, const QString& memo) {
        const int row = BeginTrnRow();
        auto put = [&](int col, const QString& text) { ReviewGrid().SetText(col, row, text); };
        put(ColRawCode, code);
        put(ColID, "Dep");
        put(ColDate, "06/05/2024");
        put(ColDeposit, amount);
        put(ColRawAmount, amount);
        put(ColQty, qty);
        put(ColRawQty, qty);
        put(ColMemo, memo);
        return row;
    }
    void Activate(int row) { SetSpreadActiveCell(ReviewGrid(), ColDate, row); }
    // Runs `drive` on the dialog once it is shown modally.
    void WhenShown(std::function<void(frmMVSplit*)> drive) {
        QTimer::singleShot(0, [drive] {
            if (frmMVSplit* w = ShownSplitWindow(); w && w->isVisible()) return drive(w);
            ADD_FAILURE() << "split window not shown";
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible()) d->reject();
        });
    }
    static void Type(frmMVSplit* w, int col, int row, const QString& text) {
        ASSERT_TRUE(w->grdSplit->UserEdit(col, row, text));
    }
    static void Click(frmMVSplit* w, int index) {
        QTest::mouseClick(w->findChild<QPushButton*>(QString("cmdMVSplit_%1").arg(index)), Qt::LeftButton);
    }
    static double Amount(int row) { return GetTrnCell(ColDeposit, row).remove(',').toDouble(); }
    QTemporaryDir dir;
};

TEST_F(SplitDialog, ThreeBalancedLinesBecomeThreeRows) {
    const int r = Row("dp", "1000", "30", "split me");
    const int below = Row("dp", "5", "", "below");
    const int addedBefore = SplitAddedRowCount(); // rows an earlier test split stay in the grid
    Activate(r);
    bool ran = false;
    WhenShown([&](frmMVSplit* w) {
        EXPECT_EQ(w->windowTitle(), "Split Transaction");
        EXPECT_DOUBLE_EQ(w->GetSplitValue(1, 11), 1000);
        const char* amounts[] = {"333.33", "333.33", "333.34"};
        for (int line = 1; line <= 3; ++line) {
            Type(w, 1, line, amounts[line - 1]);
            Type(w, 2, line, "10");
        }
        EXPECT_EQ(w->GetSplitText(1, 10), "1,000.00");
        EXPECT_EQ(w->GetSplitText(1, 12), "0.00");
        EXPECT_EQ(w->GetSplitText(2, 12), "0.0000");
        EXPECT_FALSE(w->cmdMVSplit[4]->isEnabled()); // nothing left for Remainder
        Click(w, 1);
        ran = true;
    });
    ShowSplitWindow(QString(), QString());
    ASSERT_TRUE(ran);
    EXPECT_DOUBLE_EQ(Amount(r), 333.33);
    EXPECT_DOUBLE_EQ(Amount(r + 1), 333.33);
    EXPECT_DOUBLE_EQ(Amount(r + 2), 333.34);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetTrnCell(ColQty, r + i).remove(',').toDouble(), 10) << i;
        EXPECT_EQ(GetTrnCell(ColMemo, r + i), "split me") << i; // the other columns are copies
        EXPECT_EQ(GetTrnCell(ColID, r + i), "Dep");
    }
    EXPECT_EQ(GetTrnCell(ColMemo, below + 2), "below");
    EXPECT_EQ(SplitRowFirst(), r);
    EXPECT_EQ(SplitRowCount(), 3);
    EXPECT_TRUE(InSplitRowRange(r + 2));
    EXPECT_FALSE(InSplitRowRange(r + 3));
    // The two rows the split added are marked as such; the broker's own row (the last) and
    // the row below are not: the summary counts the broker's transactions.
    const bool added[] = {true, true, false, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(IsSplitAddedRow(r + i), added[i]) << i;
    EXPECT_EQ(SplitAddedRowCount(), addedBefore + 2);
}

TEST_F(SplitDialog, UnbalancedAmountIsRefusedAndTheDialogStays) {
    const int r = Row("dp", "1000", "30", "");
    Activate(r);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    bool stayed = false;
    WhenShown([&](frmMVSplit* w) {
        for (int line = 1; line <= 3; ++line) {
            Type(w, 1, line, "333.33");
            Type(w, 2, line, "10");
        }
        Click(w, 1);
        stayed = w->isVisible();
        // Remainder puts the cent into the active line; then OK writes.
        GotoSpreadCell(*w->grdSplit, 1, 3);
        Click(w, 4);
        EXPECT_EQ(w->GetSplitText(1, 3), "333.34");
        Click(w, 1);
    });
    ShowSplitWindow(QString(), QString());
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "Amount is not balanced.\r\n0.01 remaining.");
    EXPECT_EQ(prompter.LastBox().title, "Split Transaction");
    EXPECT_TRUE(stayed);
    EXPECT_DOUBLE_EQ(Amount(r + 2), 333.34);
}

TEST_F(SplitDialog, CalcButtonsAndQtyBalance) {
    const int r = Row("dp", "1000", "30", "");
    Activate(r);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK).Answer(vb::vbNo);
    WhenShown([&](frmMVSplit* w) {
        Type(w, 1, 1, "250");
        GotoSpreadCell(*w->grdSplit, 1, 1);
        Click(w, 6); // Calc Qty
        EXPECT_EQ(w->GetSplitText(2, 1), "7.5000");
        Type(w, 2, 2, "15");
        GotoSpreadCell(*w->grdSplit, 2, 2);
        Click(w, 5); // Calc Amount
        EXPECT_EQ(w->GetSplitText(1, 2), "500.00");
        Type(w, 1, 3, "250");
        Click(w, 1); // amount balances, quantity does not
        EXPECT_TRUE(w->isVisible());
        Click(w, 2); // Cancel after an edit: the question, No closes without writing
    });
    ShowSplitWindow(QString(), QString());
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Qty is not balanced.\r\n7.5000 remaining.");
    EXPECT_EQ(prompter.Boxes()[1].prompt, "Save changes before exiting?");
    EXPECT_EQ(prompter.Boxes()[1].buttonsCode(), vb::vbYesNoCancel);
    EXPECT_DOUBLE_EQ(Amount(r), 1000);
    EXPECT_EQ(GetTrnCell(ColDeposit, r + 1), "");
    EXPECT_EQ(SplitRowCount(), 0);
}

TEST_F(SplitDialog, OnlyFilledLinesAreWrittenInLineOrder) {
    const int r = Row("dp", "100", "", "");
    Activate(r);
    WhenShown([&](frmMVSplit* w) {
        EXPECT_FALSE(w->cmdMVSplit[5]->isEnabled()); // no quantity: no Calc buttons
        EXPECT_FALSE(w->cmdMVSplit[6]->isEnabled());
        Type(w, 1, 1, "130");
        Type(w, 1, 3, "-30"); // zero or below goes to the other column, ID flipped
        Click(w, 1);
    });
    ShowSplitWindow(QString(), QString());
    EXPECT_DOUBLE_EQ(Amount(r), 130);
    EXPECT_EQ(GetTrnCell(ColCharge, r + 1).remove(',').toDouble(), 30);
    EXPECT_EQ(GetTrnCell(ColID, r + 1), "Chg");
    EXPECT_EQ(SplitRowCount(), 2);
}

// Each line's row takes the ID of its own sign, whichever line is written first and whatever
// the row it copies shows: a deposit split into a deposit and a charge (in either order), and a
// charge split into a charge and a deposit.
TEST_F(SplitDialog, EachLineTakesTheIDOfItsOwnSign) {
    struct Case {
        const char* id;
        const char* amount; // the row's, in its ID's column
        const char* lines[2];
        const char* ids[2];      // the rows' IDs, line 1's first
        double deposits[2];      // what each row shows as a deposit (0: none)
        double charges[2];
    };
    const Case cases[] = {
        {"Dep", "2500", {"3000", "-500"}, {"Dep", "Chg"}, {3000, 0}, {0, 500}},
        {"Dep", "2500", {"-500", "3000"}, {"Chg", "Dep"}, {0, 3000}, {500, 0}},
        {"Chg", "12", {"20", "-8"}, {"Chg", "Dep"}, {0, 8}, {20, 0}},
        {"Chg", "12", {"-8", "20"}, {"Dep", "Chg"}, {8, 0}, {0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.lines[0] + " " + c.lines[1]);
        const int r = Row("xx", "", "", "");
        ReviewGrid().SetText(ColID, r, c.id);
        ReviewGrid().SetText(QString(c.id) == "Dep" ? ColDeposit : ColCharge, r, c.amount);
        Activate(r);
        WhenShown([&](frmMVSplit* w) {
            Type(w, 1, 1, c.lines[0]);
            Type(w, 1, 2, c.lines[1]);
            Click(w, 1);
        });
        ShowSplitWindow(QString(), QString());
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(GetTrnCell(ColID, r + i), c.ids[i]) << i;
            EXPECT_EQ(GetTrnCell(ColDeposit, r + i).remove(',').toDouble(), c.deposits[i]) << i;
            EXPECT_EQ(GetTrnCell(ColCharge, r + i).remove(',').toDouble(), c.charges[i]) << i;
        }
    }
}

TEST_F(SplitDialog, NoActiveRowIsRefused) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbOK);
    SetSpreadActiveCell(ReviewGrid(), ColDate, 0);
    ShowSplitWindow(QString(), QString());
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt.left(27), "Not on a valid row to split");
}

// A sale of more than the account holds: Yes opens the dialog with the held quantity in
// line 1.
TEST_F(SplitDialog, MoreSoldThanHeldOpensTheDialog) {
    SysSettings[44] = 77;
    SysSettings[63] = 61;
    SysSettings[64] = 62;
    TrnEngineHooks().splitActiveRow = [](const QString& amount, const QString& qty) { SplitTrnRow(amount, qty); };
    TrnEngineHooks().accountName = [](long) { return QString("X"); };
    TrnEngineHooks().accountTaxCode = [](long) { return short(0); };
    TrnEngineHooks().readAccountPeriods = [](long n) {
        CurAct = AccountRec();
        CurAct.Account_No = qint32(n);
        CurAct.Account_Name = QString("ABC Corp").leftJustified(255);
        CurAct.Account_Code = 1500;
        CurAct.Format_Type = 6;
        CurAct.Budget[3] = 100;
        CurAct.Dates[2] = DateToPacked(QDate(2024, 1, 5));
    };
    const int r = Row("sl", "4800", "120", "");
    ReviewGrid().SetText(ColActNo, r, "500");
    ReviewGrid().SetText(ColBuySoldDate, r, "06/03/2024");
    Activate(r);
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbYes);
    QString line1;
    WhenShown([&](frmMVSplit* w) {
        line1 = w->GetSplitText(2, 1);
        w->reject();
    });
    CheckSecurityAccount(r);
    EXPECT_EQ(line1, "100.0000");
}

} // namespace
