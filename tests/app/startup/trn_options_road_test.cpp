// The Transaction Options window as the program reaches it: the engine's ShowTrnOptions (the
// main window's "Transaction &Options..." item) opens it through the hook the start-up
// installs, and what the user saves there is what the engine reads next.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "engine/core/engine_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "options/trn_options.h"
#include "options/windows/frmMVTrnOptions.h"
#include "payees/payee_selection.h"
#include "platform/ini/profile.h"
#include "support/core_db.h"
#include "support/scripted.h"
#include "ui/main/frmMVTrn.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mv;

namespace {

// Both cases start the program themselves, on the few rows inserted in SetUp, and drive the modal
// options window from a queued callback.
class TrnOptionsRoad : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        CoreDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // checked here before any row is inserted.
        if (IsSkipped() || HasFatalFailure()) return;
        frmMVTrn::SetExitHandler([] {});
        // Has to come before showFileWindow is cleared below, or a hook installed here could put
        // the file window back.
        InstallProgramHooks();
        // No file window: the start-up leaves the main window without a statement.
        TrnReaderHooks().showFileWindow = nullptr;
        Exec("INSERT INTO Entity (Entity_No, Entity_Name, Calendar, Active_Month, Start_Month, End_Month) "
             "VALUES (1, 'Demo Household', 'JanFebMarAprMayJunJulAugSepOctNovDec2026', 3, 1, 12)");
        // The part of the name after the slash, "JOINT", is what the first case looks for in
        // cboAcctQual.
        Exec("INSERT INTO Accounts (Entity_No, Account_No, Account_Name, Account_Code, Format_Type) "
             "VALUES (1, 5, 'Broker Cash/JOINT', 1000, 44)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 1, 0)");
        Exec("INSERT INTO AccountIdx (Entity_No, Account_No, Index_No) VALUES (1, 5, 1)");
    }
    // Runs even when SetUp returned early, so nothing here may rely on the inserted rows or the
    // installed hooks.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
        frmMVTrn::SetExitHandler(nullptr);
        CoreDbTest::TearDown();
    }
};

} // namespace

TEST_P(TrnOptionsRoad, ShowTrnOptionsOpensTheWindowAndItsSaveReachesTheEngine) {
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp("5 3 1 2026 \"qmsqlini=" + ProgramFolder() + "/qmsql.ini\""));
    // No statement is loaded to supply these. The account number is also the profile section read
    // back below, "ACCT1".
    SetBrokerId(QStringLiteral("OFX"));
    SetBrokerAcctNo(QStringLiteral("ACCT1"));
    bool seen = false;
    // Queued before ShowTrnOptions, which blocks in the modal window's event loop; the callback
    // runs inside that loop. A failed ASSERT leaves only the lambda, so `seen` tells the case
    // whether the window was reached.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<frmMVTrnOptions*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        seen = true;
        EXPECT_TRUE(w->isModal());
        EXPECT_EQ(w->cboAcctQual->findText(QStringLiteral("JOINT")) >= 0, true);
        // Clicks near the left edge, on the radio button's indicator, since a click in the empty
        // space beside a short label would not count.
        QTest::mouseClick(w->optStatus[1], Qt::LeftButton, {}, QPoint(6, w->optStatus[1]->height() / 2));
        w->cmdMVTrnOpt[1]->click();
    });
    ShowTrnOptions();
    EXPECT_TRUE(seen);
    EXPECT_EQ(ini::ReadProfileValue("ACCT1", "Status", OptionsFilePath()).value_or(""), "O");
    // The saved "O" is checked twice, in the options file and through the engine's hook, which
    // must be set before it can be called.
    ASSERT_TRUE(TrnEngineHooks().optionStatus);
    EXPECT_EQ(TrnEngineHooks().optionStatus(), "O");
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_P(TrnOptionsRoad, TreePayeesAreTypedOrPickedFromThePayeesOfTheBooks) {
    Exec("INSERT INTO Payee (Entity_No, Pay_No, Pay_Name, Pay_For, PayeePayor) VALUES "
         "(1, 10, 'Acme Dividends', '', 3), (1, 20, 'First Bank', 'Interest', 3)");
    // Three index rows but two payees: number 2 has no Payee row here, so the list is expected to
    // offer 2 rows, payees 10 and 20.
    Exec("INSERT INTO PayeeIdx (Entity_No, Pay_No, Index_No) VALUES (1, 2, 0), (1, 10, 1), (1, 20, 2)");
    testsupport::ScopedPrompter prompter;
    ASSERT_TRUE(StartUp("5 3 1 2026 \"qmsqlini=" + ProgramFolder() + "/qmsql.ini\""));
    SetBrokerId(QStringLiteral("OFX"));
    SetBrokerAcctNo(QStringLiteral("ACCT1"));
    int listed = 0;
    // Answers in place of the pick list with payee 20, shown as "First Bank/Interest" from
    // Pay_Name and Pay_For. It holds `listed` by reference, so it is removed before the case ends.
    SetPayListRunner([&](const PayListRequest& request) {
        ++listed;
        EXPECT_EQ(request.rows.size(), 2u);
        return qint32(20);
    });
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<frmMVTrnOptions*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->tabMVTrnOpt->setCurrentIndex(3);
        w->SelectNode(w->Tree().Find(QStringLiteral("dv")));
        w->cboPay->setFocus();
        // Part of the name in lower case, then Return, is enough to fill in "Acme Dividends".
        QTest::keyClicks(w->cboPay->lineEdit(), QStringLiteral("acme"));
        QTest::keyClick(w->cboPay->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(w->cboPay->currentText(), "Acme Dividends");
        w->SelectNode(w->Tree().Find(QStringLiteral("in")));
        w->cmdMVTrnOpt[12]->click();
        EXPECT_EQ(w->cboPay->currentText(), "First Bank/Interest");
        // One save writes both nodes, so the payee given to "dv" must survive the move to "in".
        w->cmdMVTrnOpt[1]->click();
    });
    ShowTrnOptions();
    SetPayListRunner(nullptr);
    // Exactly one listing: the button opened it, the typed name did not.
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(ini::ReadProfileValue("ACCT1", "dv", OptionsFilePath()).value_or(""), "Acme Dividends");
    EXPECT_EQ(ini::ReadProfileValue("ACCT1", "in", OptionsFilePath()).value_or(""), "First Bank/Interest");
    EXPECT_TRUE(prompter.Boxes().empty());
}

MARAVEL_DB_ENGINES(TrnOptionsRoad);
