// Choosing a payee puts the account of its automatic entry into the row. When the row
// already held another account, the user is told which account took its place. A security
// row keeps its own account.
#include "engine/core/engine_hooks.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/post_checks.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/row_payee_account.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {

class PayeeAccountChoice : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLoaders().actIdxReadAll = [](std::vector<qint32>& l) { l.assign(1, 0); };
        EngineLoaders().payIdxReadAll = [](std::vector<qint32>&) {};
        EngineLoaders().maxActNo = [] { return 50L; };
        InitTrnEngine(5, 3);
        SetupTrnGrid();
        ReviewGrid().SetMaxRows(1);
        auto& h = TrnEngineHooks();
        h.currentPayeeNo = [] { return 4L; };
        h.currentPayeeDisplayName = [] { return QStringLiteral("Acme Corp"); };
        h.currentPayeeLines = [this] { return lines; };
        h.accountName = [](long no) { return no == 30 ? QStringLiteral("Fees") : QStringLiteral("Dividends"); };
        SetStatusText(QString());
    }
    void TearDown() override {
        ResetTrnEngineHooks();
        ResetTrnEngine();
    }
    std::vector<std::pair<int, long>> lines;
};

TEST_F(PayeeAccountChoice, AReplacedAccountIsNamedAndAnEmptyOrSameOneIsNot) {
    testsupport::ScopedPrompter prompter;
    const struct {
        const char* code;
        const char* before;
        long payeeAccount;
        const char* after;
        bool told;
    } cases[] = {
        {"dv", "Dividends", 30, "Fees", true},       // the user's account gives way, and the status says so
        {"dv", "", 30, "Fees", false},               // nothing was chosen: nothing to say
        {"dv", "Fees", 30, "Fees", false},           // the same account
        {"dv", "Dividends", 0, "Dividends", false},  // a payee without an account keeps the row's
        {"sl", "Dividends", 30, "Dividends", false}, // a security row keeps its security or lot
        {"by", "", 30, "", false},                   // even without one: the payee's entry is for cash
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.before);
        SetTrnCell(ColRawCode, 1, c.code);
        SetTrnCell(ColAccount, 1, c.before);
        SetTrnCell(ColActNo, 1, QString(c.before).isEmpty() ? "" : (QString(c.before) == "Fees" ? "30" : "20"));
        lines = {{2, c.payeeAccount}};
        SetStatusText(QString());
        AssignRowPayee(1);
        EXPECT_EQ(GetTrnCell(ColPayee, 1), "Acme Corp");
        EXPECT_EQ(GetTrnCell(ColAccount, 1), c.after);
        EXPECT_EQ(GetStatusText().contains("Account Dividends replaced by Fees"), c.told)
            << GetStatusText().toStdString();
    }
}

// A payee whose account was deleted gives the row none: the row's Post? refusal names the
// account deleted, not only that the row needs one; a live account, or one the row has, is
// not named.
TEST_F(PayeeAccountChoice, ARowWhosePayeesAccountWasDeletedNamesIt) {
    TrnEngineHooks().accountName = [](long no) {
        return no == 40 ? QStringLiteral("~Del~Utilities") : QStringLiteral("Fees");
    };
    const struct {
        long payeeAccount;
        const char* before; // the row's account before the payee is chosen
        const char* reason;
    } cases[] = {
        {40, "", "it needs an account (its account Utilities was deleted)"},
        {30, "", ""},
        {40, "Fees", ""},
        {0, "", "it needs an account"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.payeeAccount) + " " + c.before);
        ForgetGonePayeesAndAccounts();
        SetTrnCell(ColRawCode, 1, "chg");
        SetTrnCell(ColID, 1, "Chg");
        SetTrnCell(ColCharge, 1, "12.00");
        SetTrnCell(ColDate, 1, "03/15/2026");
        SetTrnCell(ColStatus, 1, "C");
        SetRowAccount(1, c.before, QString(c.before).isEmpty() ? 0 : 30);
        lines = {{2, c.payeeAccount}};
        AssignRowPayee(1);
        EXPECT_EQ(PostRefusalReason(1, true).toStdString(), c.reason);
    }
}

} // namespace
