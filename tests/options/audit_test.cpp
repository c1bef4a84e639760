/*
 * Runs the statement audit and the re-applying of saved options on a small review grid, with
 * payees remembered in a temporary options file. Each test fills raw rows, calls the engine, then
 * reads the payee and status cells, the ticked rows and the message boxes. The engine reaches
 * payees and Post? boxes through hooks, which the fixture replaces with small fakes, so the tests
 * open no payee database themselves. The options file must be written and loaded before a test
 * fills its rows, since remembered payees are looked up by keys made from the cells.
 */
#include "engine/core/engine_hooks.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/engine_start.h"
#include "engine/rows/row_payee_account.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "options/trn_options.h"
#include "shell/globals.h"
#include "support/scripted.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;

namespace {

class AuditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toLocal8Bit());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toLocal8Bit());
        ResetTrnOptions();
        ResetTrnEngineHooks();
        ResetTrnEngine();
        ResetTrnAudit();
        LoadTrnCodes();
        OptionsFileName = QStringLiteral("Demo.mvo");
        // The same account number names the section written below and fills the account cell of
        // each row.
        SetBrokerAcctNo(QStringLiteral("X-1"));
        QFile f(OptionsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Keys are code, security type and symbol in lower case. Without a symbol the name stands
        // in with its digits dropped: "FUND 2005 DIST" becomes "fund  dist", and both spaces
        // around the number stay.
        f.write("[X-1]\r\ndv-cs-abc=Known Payee\r\ndv-mf-fund  dist=Fund Payee\r\nin-cs-xyz=Gone Payee\r\n"
                "in-cs-qqq=Gone Too\r\n");
        f.close();
        LoadTrnOptions(QStringLiteral("X-1"));
        // Installed before the fakes below, so where both set the same hook the fake is the one
        // left in place.
        InstallTrnOptionHooks();
        auto& h = TrnEngineHooks();
        // A payee whose name starts with "Gone" gets 0, which the engine takes as not found. The
        // name is kept so that the display name hook can hand it back.
        h.findPayeeByName = [this](const QString& p) {
            current = p;
            return p.startsWith("Gone") ? 0 : 1;
        };
        h.currentPayeeDisplayName = [this] { return current; };
        h.currentPayeeNo = [] { return 5L; };
        h.setPostCheck = [this](int row) { ticked.insert(row); };
        // Every row derives to code 3 and amount 10, so the loaded totals depend only on how many
        // rows are counted.
        h.deriveReviewColumns = [](int, const QString&, int& codeNo, double& amount) {
            codeNo = 3;
            amount = 10;
        };
        SetGridBackColor(QColor(Qt::white));
        auto& g = ReviewGrid();
        g.Reset();
        g.SetMaxRows(20);
        g.SetMaxCols(16);
        SetupBrokerColumns();
    }
    void Row(int row, const QString& code, const QString& type, const QString& symbol, const QString& name) {
        auto& g = ReviewGrid();
        g.SetText(ColRawAccount, row, "X-1");
        g.SetText(ColRawCode, row, code);
        g.SetText(ColRawDate, row, "03/01/2024");
        g.SetText(ColRawSecType, row, type);
        g.SetText(ColRawSymbol, row, symbol);
        g.SetText(ColRawName, row, name);
        g.SetText(ColRawAmount, row, "10");
    }
    QTemporaryDir dir;
    QString current;
    // Rows whose Post? box was set through the hook; a row set twice is held once.
    std::set<int> ticked;
};

TEST_F(AuditTest, TicksValidRowsAssignsRememberedPayeesAndSkipsBlankCodes) {
    Row(1, "dv", "cs", "ABC", "ABC Corp");
    Row(2, "; ", "", "", "");
    Row(3, "dv", "mf", "", "FUND 2005 DIST");
    Row(4, "in", "cs", "XYZ", "");
    Row(5, "in", "cs", "QQQ", "");
    Row(6, "zz", "cs", "", "");
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbNo);  // payee not found on row 4: no more such prompts
    prompter.Answer(vb::vbYes); // invalid code on row 6
    AuditTransactions();
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Known Payee");
    EXPECT_EQ(GetTrnCell(ColPayee, 3), "Fund Payee");
    EXPECT_EQ(GetTrnCell(ColPayee, 4), "");
    // Rows 4 and 5 are ticked although their payee was not found: a missing payee does not keep a
    // row from posting, an invalid code does.
    EXPECT_TRUE(ticked.count(1) && ticked.count(3) && ticked.count(4) && ticked.count(5));
    EXPECT_FALSE(ticked.count(2));
    EXPECT_FALSE(ticked.count(6));
    // Row 5 also names a missing payee but raises no box, because the No on row 4 silenced the
    // rest.
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Payee/payor:\r\nGone Payee\r\nnot found for transaction on row "
                                          "4\r\n\r\nPrompt with future messages?");
    EXPECT_TRUE(prompter.Boxes()[1].prompt.startsWith("Invalid Transaction Code:zz\r\non row: 6"));
    // Rows 1, 3, 4 and 5 count, giving 4 and 4 x 10 = 40; the blank row 2 and the invalid row 6 do
    // not.
    EXPECT_EQ(TrnCodeStats().countLoaded[3], 4);
    EXPECT_DOUBLE_EQ(TrnCodeStats().amountLoaded[3], 40);
    // The status text counts all six filled rows, not the 20 the grid was sized for.
    EXPECT_EQ(GetStatusText(), " 6 Total Transactions");
}

TEST_F(AuditTest, RememberRowPayeeStoresAndPropagatesToLaterRows) {
    Row(1, "dv", "cs", "NEW", "");
    Row(2, "dv", "cs", "NEW", "");
    Row(3, "dv", "cs", "OTHER", "");
    SetupTrnGrid();
    TrnEngineHooks().rememberPayChecked = [] { return true; };
    current = "Chosen";
    SetRowPayee(1, "Chosen", 5);
    RememberRowPayee(1);
    EXPECT_EQ(GetRememberedPayee("dv-cs-new"), "Chosen");
    // Row 2 has the same key, dv-cs-new, as row 1 and takes its payee; row 3 differs in symbol and
    // stays empty.
    EXPECT_EQ(GetTrnCell(ColPayee, 2), "Chosen");
    EXPECT_EQ(GetTrnCell(ColPayee, 3), "");
    TrnEngineHooks().rememberPayChecked = [] { return false; };
    // With the remember box off, the same call removes the stored entry.
    RememberRowPayee(1);
    EXPECT_EQ(GetRememberedPayee("dv-cs-new"), "");
}

} // namespace

namespace {

TEST_F(AuditTest, ApplyOptionsToRowsFillsMissingPayeesAndTheNewStatus) {
    Row(1, "dv", "cs", "ABC", "ABC Corp");
    Row(2, "dv", "cs", "NEW", "");
    Row(3, "; ", "", "", "");
    testsupport::ScopedPrompter prompter;
    AuditTransactions();
    EXPECT_EQ(GetTrnCell(ColPayee, 2), "");
    EXPECT_EQ(GetTrnCell(ColStatus, 2), "C");
    // The options window saved: Outstanding, and a payee for dividends of common stock.
    LetStatus(QStringLiteral("O"));
    // A key without a symbol serves as a fallback: row 2 has no entry for dv-cs-new, so it takes
    // the one for dv-cs.
    WriteRememberedPayee(QStringLiteral("dv-cs"), QStringLiteral("Type Payee"));
    // Differs from the remembered "Known Payee" to show that only empty payee cells are filled.
    SetRowPayee(1, "Kept Payee", 9);
    ApplyOptionsToRows(false);
    EXPECT_EQ(GetTrnCell(ColPayee, 1), "Kept Payee");
    EXPECT_EQ(GetTrnCell(ColPayee, 2), "Type Payee");
    EXPECT_EQ(GetTrnCell(ColStatus, 1), "O");
    EXPECT_EQ(GetTrnCell(ColStatus, 2), "O");
    // A row with a blank code gets no status.
    EXPECT_EQ(GetTrnCell(ColStatus, 3), "");
    EXPECT_TRUE(prompter.Boxes().empty());
}

// Re-applied after a save, a missing remembered payee is asked about once per run when the
// user answers No; every row also gets its proposed account name and its Post? box again.
TEST_F(AuditTest, ApplyOptionsToRowsAsksOnceAboutMissingPayeesAndProposesNames) {
    Row(1, "in", "cs", "XYZ", "");
    Row(2, "in", "cs", "QQQ", "");
    Row(3, "by", "cs", "ABC", "");
    SetupTrnGrid();
    std::vector<int> proposed;
    TrnEngineHooks().proposeSecActName = [&](int row) { proposed.push_back(row); };
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbNo);
    ApplyOptionsToRows(false);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Payee/payor:\r\nGone Payee\r\nnot found for transaction on row "
                                          "1\r\n\r\nPrompt with future messages?");
    EXPECT_EQ(prompter.Boxes()[0].buttonsCode(), vb::vbYesNoCancel);
    EXPECT_EQ(proposed, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ticked, (std::set<int>{1, 2, 3}));
    // Yes keeps asking.
    ticked.clear();
    // The earlier No lasted for that run only, so both rows ask again: 1 box before and 2 now make
    // 3.
    prompter.Answer(vb::vbYes).Answer(vb::vbYes);
    ApplyOptionsToRows(false);
    EXPECT_EQ(prompter.Boxes().size(), 3u);
}

} // namespace
