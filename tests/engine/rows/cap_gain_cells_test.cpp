// The capital-gain cells of a sale, the account check of a row, the date of a review cell
// and the lot-posting helpers.
#include "data/accounts/format_classes.h"
#include "data/transactions/record_wrappers.h"
#include "engine/core/cap_gain.h"
#include "engine/rows/cap_gain_cells.h"
#include "engine/core/engine_hooks.h"
#include "engine/rows/post_checks.h"
#include "engine/review/row_writers.h"
#include "engine/rows/row_payee_account.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "support/scripted.h"

#include <QDate>

#include <optional>
#include <vector>

#include <gtest/gtest.h>

using namespace mv;

namespace {

// The account number on the sale rows. The names set up below do not include it, so the rows carry
// the text "ABC Corp" themselves.
constexpr long kSecurityAct = 500;
// A format that holds a quantity, as BuyTakesAcquisitionDate asserts; the sold-account tests
// derive the sold format from it.
constexpr qint16 kHeldFt = 6;

qint16 Packed(int y, int m, int d) {
    return DateToPacked(QDate(y, m, d));
}

// Commas are taken out first because a leading number would end at one: 2,500.50 has to read as
// 2500.5, not 2.
double CellValue(int col, int row) {
    QString text = GetTrnCell(col, row);
    text.remove(QLatin1Char(','));
    return CellLeadingNumber(text);
}

// A review grid, account names and tax codes without a database, and an account record the
// check reads.
class CapGainCellsTest : public ::testing::Test {
protected:
    // Globals, hooks and the silenced state of the gains prompt outlive a test. They are reset
    // first, since a reset after the assignments below would wipe them out.
    void SetUp() override {
        ResetProgramGlobals();
        ResetTrnEngineHooks();
        ResetCapGainPrompt();
        SetupTrnGrid();
        CurMonthNo = 3;
        // Slot 44 holds the unrealized gain account, 63 the short-term and 64 the long-term gain
        // account. A 0 in one of them means not set.
        SysSettings[44] = 77;
        SysSettings[63] = 61;
        SysSettings[64] = 62;
        auto& h = TrnEngineHooks();
        // A number not listed gives an empty name. Account 1 is listed because it takes the
        // unrealized amount when slot 44 is 0.
        h.accountName = [](long n) {
            switch (n) {
            case 1:
                return QString("Retained Gain");
            case 61:
                return QString("ST Gain");
            case 62:
                return QString("LT Gain");
            case 77:
                return QString("Unrealized Gain");
            default:
                return QString();
            }
        };
        // Reads the fixture's field at call time, so a test can change the tax code between rows.
        h.accountTaxCode = [this](long) { return taxCode; };
        // The check works on CurAct, which is filled here from the fixture's account. Tests must
        // therefore change account before calling the check; a change to CurAct would be
        // overwritten.
        h.readAccountPeriods = [this](long n) {
            CurAct = account;
            CurAct.Account_No = static_cast<qint32>(n);
            ++reads;
        };
        // Unless a test sets held, the quantity open to sale is the account's own 100.
        h.heldForSale = [this](long, int) { return held ? *held : account.Budget[3]; };
        account.Account_Name = QString("ABC Corp").leftJustified(255);
        account.Account_Code = 1500;
        account.Format_Type = kHeldFt;
        account.Dates[2] = Packed(2024, 1, 5);
        account.Budget[0] = 500000; // tax basis
        account.Budget[3] = 100;    // quantity
        // Amounts are in cents. A balance of 6,000.00 over a basis of 5,000.00 leaves 1,000.00
        // unrealized, the figure expected when the whole holding is sold.
        account.Balance[3] = 600000;
    }

    // Appends a row and returns its number. ColDate stays empty, so tests that depend on it write
    // it themselves. The default Buy/Sold Date falls about five months after the acquisition on
    // 01/05/2024, which makes a sale short-term.
    int Row(const QString& code, const QString& qty, const QString& deposit,
            const QString& buySold = "06/03/2024") {
        const int row = BeginTrnRow();
        auto put = [&](int col, const QString& text) { ReviewGrid().SetText(col, row, text); };
        put(ColRawCode, code);
        put(ColRawDate, "06/05/2024");
        put(ColRawTrade, "06/03/2024");
        put(ColQty, qty);
        put(ColDeposit, deposit);
        put(ColBuySoldDate, buySold);
        put(ColAccount, "ABC Corp");
        put(ColActNo, QString::number(kSecurityAct));
        return row;
    }

    AccountRec account;
    std::optional<double> held; // what the books let a sale take, when not the account's quantity
    short taxCode = 0;
    // Counts account reads, so a test can show that the check stopped before reading or ran just
    // once.
    int reads = 0;
};

// The term decides which gain account a sale goes to. It comes from the acquired and sold dates,
// with the row's own date used when the sale date is 0, and tax code 128 makes it long whatever
// the dates say.
TEST_F(CapGainCellsTest, CellsByTermTable) {
    struct Case {
        const char* what;
        qint16 acquired;
        qint16 sold;
        short taxCode;
        long gainActNo;
        const char* gainAct;
        bool invalidBox;
        const char* rowDate = "";
    } cases[] = {
        {"short", Packed(2024, 1, 5), Packed(2024, 6, 3), 0, 61, "ST Gain", false},
        {"long", Packed(2021, 1, 5), Packed(2024, 6, 3), 0, 62, "LT Gain", false},
        {"long-term asset tax code", Packed(2024, 1, 5), Packed(2024, 6, 3), 128, 62, "LT Gain", false},
        {"no sale date and no date", Packed(2024, 1, 5), 0, 0, 0, "", true},
        // A sale loaded again finds its account before it has a Buy/Sold Date: its own date
        // tells the term.
        {"no sale date: the row's date", Packed(2024, 1, 5), 0, 0, 61, "ST Gain", false, "06/03/2024"},
        {"no sale date: the row's date, a year on", Packed(2023, 1, 5), 0, 0, 62, "LT Gain", false, "06/03/2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedPrompter prompter;
        // An answer is queued just for the case that should ask; the others are checked to show no
        // box.
        if (c.invalidBox) prompter.Answer(vb::vbOK);
        taxCode = c.taxCode;
        const int row = BeginTrnRow();
        // Must be in the row before the call, because a sale date of 0 makes the call look here.
        SetTrnCell(ColDate, row, c.rowDate);
        // The amounts are basis, proceeds and unrealized gain in cents. The gain is 400000 -
        // 250050 = 149950, shown as 1,499.50.
        SetCapGainCells(row, kSecurityAct, c.acquired, c.sold, 250050, 400000, -12345);
        EXPECT_DOUBLE_EQ(CellValue(ColTaxBasis, row), 2500.50);
        EXPECT_DOUBLE_EQ(CellValue(ColCapGainAmt, row), 1499.50);
        EXPECT_DOUBLE_EQ(CellValue(ColUnrealAmt, row), -123.45);
        EXPECT_EQ(GetTrnCell(ColUnrealAccount, row), "Unrealized Gain");
        EXPECT_EQ(CellValue(ColUnrealActNo, row), 77);
        // When the term can't be told, the account name stays empty and its number 0, yet the
        // three amounts above are still filled in.
        EXPECT_EQ(GetTrnCell(ColCapGainAccount, row), c.gainAct);
        EXPECT_EQ(CellValue(ColCapGainActNo, row), c.gainActNo);
        if (c.invalidBox) {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_TRUE(prompter.LastBox().prompt.startsWith("invalid capital gains setting 0\r\n"));
            EXPECT_TRUE(prompter.LastBox().prompt.contains("Type the sale date in its Buy/Sold Date column"));
            EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbOKOnly);
        } else {
            EXPECT_TRUE(prompter.Boxes().empty());
        }
    }
}

TEST_F(CapGainCellsTest, UnrealizedAccountFallsBackToAccountOne) {
    // With no unrealized account set, the cells fall back to account 1 instead of staying empty or
    // asking.
    SysSettings[44] = 0;
    const int row = BeginTrnRow();
    SetCapGainCells(row, kSecurityAct, Packed(2024, 1, 5), Packed(2024, 6, 3), 0, 0, 0);
    EXPECT_EQ(GetTrnCell(ColUnrealAccount, row), "Retained Gain");
    EXPECT_EQ(CellValue(ColUnrealActNo, row), 1);
}

TEST_F(CapGainCellsTest, UnsetAccountPromptsUntilCancelled) {
    SysSettings[63] = 0;
    testsupport::ScopedPrompter prompter;
    // Two answers for three rows: No leaves the account unset, so the second row asks again;
    // Cancel silences the prompt, so the third row asks nothing.
    prompter.Answer(vb::vbNo).Answer(vb::vbCancel);
    for (int i = 0; i < 3; ++i) {
        const int row = BeginTrnRow();
        SetCapGainAccount(row, kSecurityAct, Packed(2024, 1, 5), Packed(2024, 6, 3));
        // Whatever the answer, the row goes on with an empty gain account.
        EXPECT_EQ(GetTrnCell(ColCapGainAccount, row), "");
        EXPECT_EQ(CellValue(ColCapGainActNo, row), 0);
    }
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    const auto& box = prompter.Boxes()[0];
    EXPECT_EQ(box.prompt,
              "Short-term Capital Gains account is not set.\r\n\r\nDo you wish to set it now?\r\n\r\n"
              "Select 'Cancel' to ignore this prompt for remaining transactions.");
    EXPECT_EQ(box.buttonsCode(), vb::vbYesNoCancel);
    EXPECT_EQ(box.title, ProgramTitle()); // the program's one box title
    EXPECT_TRUE(CapGainPromptSilenced());
}

TEST_F(CapGainCellsTest, LongTermPromptAndSetAccountIsSilent) {
    SysSettings[64] = 0;
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbNo);
    CapGainAcctPrompt(TermLong);
    CapGainAcctPrompt(TermShort); // slot 63 is set
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Long-term Capital Gains account is not set."));
    // Answering No does not silence later prompts; that takes Cancel.
    EXPECT_FALSE(CapGainPromptSilenced());
}

// A sale takes its share of the basis and of the unrealized gain by quantity sold over quantity
// held. For 40 of 100 shares that is 0.4 of 5,000.00 = 2,000.00 and 0.4 of 1,000.00 = 400.00.
TEST_F(CapGainCellsTest, SellRatioTable) {
    struct Case {
        const char* qty;
        double taxBasis;   // dollars
        double unrealized; // dollars
    } cases[] = {
        {"100", 5000, 1000},
        {"40", 2000, 400},
        {"100.0004", 5000, 1000}, // within a broker's rounding of the holding: all of it
        {"99.7", 4985, 997},       // shares are compared as shares: less than the holding is a part of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qty);
        testsupport::ScopedPrompter prompter;
        const int row = Row("sl", c.qty, "4,000.00");
        CheckSecurityAccount(row);
        EXPECT_DOUBLE_EQ(CellValue(ColTaxBasis, row), c.taxBasis);
        EXPECT_DOUBLE_EQ(CellValue(ColCapGainAmt, row), 4000 - c.taxBasis);
        EXPECT_DOUBLE_EQ(CellValue(ColUnrealAmt, row), c.unrealized);
        EXPECT_EQ(GetTrnCell(ColCapGainAccount, row), "ST Gain");
        EXPECT_TRUE(prompter.Boxes().empty());
    }
}

TEST_F(CapGainCellsTest, SellingMoreThanHeldAsksToSplit) {
    // Starts as "x" so that the empty amount checked below proves the hook was called and passed
    // an empty string.
    QString splitAmount = "x", splitQty;
    TrnEngineHooks().splitActiveRow = [&](const QString& a, const QString& q) {
        splitAmount = a;
        splitQty = q;
    };
    testsupport::ScopedPrompter prompter;
    // Yes hands the split to the hook with the held quantity, 100 of the 120 sold.
    prompter.Answer(vb::vbYes);
    const int row = Row("sl", "120", "4800");
    CheckSecurityAccount(row);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt, "More sold than held in this account:\r\nABC Corp\r\nSold:  120\r\n"
                                         "Held:  100\r\n\r\nSplit Transaction?\r\n"
                                         "Otherwise assume complete sale with new quantity sold.");
    EXPECT_EQ(prompter.LastBox().buttonsCode(), vb::vbYesNoCancel);
    EXPECT_EQ(splitAmount, "");
    EXPECT_EQ(splitQty, "100");
    EXPECT_DOUBLE_EQ(CellValue(ColTaxBasis, row), 0); // the split leaves the share at 0

    prompter.Answer(vb::vbNo);
    // A fresh row, so that nothing left from the split can affect the result. No treats the sale
    // as one of the whole holding and takes the full 5,000.00 basis.
    const int row2 = Row("sl", "120", "4800");
    CheckSecurityAccount(row2);
    EXPECT_DOUBLE_EQ(CellValue(ColTaxBasis, row2), 5000); // a complete sale
}

// The sell check counts the statement's own rows of the account that post before the sale: a
// statement that buys 25 in May and sells them in July asks nothing, though the books hold none
// yet. A buy dated after the sale, one not ticked to post, one of another account and the books'
// own figure for the sale's day (less than the account row's) are the controls.
TEST_F(CapGainCellsTest, TheSellCheckCountsTheStatementsOwnEarlierRows) {
    struct Other {
        const char* code;
        const char* qty;
        const char* date;
        bool ticked;
        long account;
    };
    // In the second case 40 bought less 15 sold leaves 25, exactly what is sold, so no box
    // appears. In the last, 40 is compared with the books' 30 and not with the account row's 100.
    const struct Case {
        const char* what;
        double row, books; // the account row's quantity; what the books let the sale take
        std::vector<Other> others;
        const char* sold;
        const char* held; // the box's held figure; "" for no box
    } cases[] = {
        {"a May buy", 0, 0, {{"by", "25", "05/10/2024", true, kSecurityAct}}, "25", ""},
        {"a May buy and a June sale", 0, 0,
         {{"by", "40", "05/10/2024", true, kSecurityAct}, {"sl", "15", "06/01/2024", true, kSecurityAct}}, "25", ""},
        {"an August buy", 0, 0, {{"by", "25", "08/10/2024", true, kSecurityAct}}, "25", "0"},
        {"a May buy not ticked", 0, 0, {{"by", "25", "05/10/2024", false, kSecurityAct}}, "25", "0"},
        {"a May buy of another account", 0, 0, {{"by", "25", "05/10/2024", true, kSecurityAct + 1}}, "25", "0"},
        {"the books hold less from the sale on", 100, 30, {}, "40", "30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows from the previous case would otherwise be counted as part of this statement.
        ReviewGrid().SetMaxRows(0);
        account.Budget[3] = c.row;
        // Takes the place of the account row's quantity in the hook, so the two figures can
        // differ.
        held = c.books;
        for (const Other& o : c.others) {
            // A buy gets no deposit, while an earlier sale gets a nominal 100.00 that the
            // expectations do not use.
            const int r = Row(o.code, o.qty, o.code == QString("by") ? "" : "100.00", o.date);
            // Row leaves ColDate empty and fills in the sale's own account, so both are written
            // over with the case's values.
            ReviewGrid().SetText(ColDate, r, o.date);
            ReviewGrid().SetText(ColActNo, r, QString::number(o.account));
            if (o.ticked) CheckPostRow(r);
        }
        testsupport::ScopedPrompter prompter;
        // Queued for each case, though the first two are expected to leave it unused.
        prompter.Answer(vb::vbCancel);
        // Dated between the May and June rows and the August one, so the August buy comes too late
        // to count.
        const int sale = Row("sl", c.sold, "2,500.00", "07/15/2024");
        ReviewGrid().SetText(ColDate, sale, "07/15/2024");
        CheckPostRow(sale);
        CheckSecurityAccount(sale);
        if (QString(c.held).isEmpty()) {
            EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        } else {
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            EXPECT_TRUE(prompter.LastBox().prompt.contains(QString("Held:  %1\r\n").arg(c.held)))
                << prompter.LastBox().prompt.toStdString();
        }
    }
}

TEST_F(CapGainCellsTest, LiabilityAccountNegatesAndCoverShort) {
    // An account with this code has its basis and unrealized gain negated: the gain becomes 100 -
    // (-5000) = 5100 and the unrealized amount -1000.
    account.Account_Code = 12000;
    const int row = Row("sl", "100", "100");
    CheckSecurityAccount(row);
    // The Tax Basis column takes no negative value; the gain shows the negated basis.
    EXPECT_DOUBLE_EQ(CellValue(ColCapGainAmt, row), 100 + 5000);
    EXPECT_DOUBLE_EQ(CellValue(ColUnrealAmt, row), -1000);

    // Back to the first account code, so that the signs below come from the cover-short code and
    // not from the account. Proceeds of -5000 less a basis of 0 give a gain of -5000.
    account.Account_Code = 1500;
    const int cs = Row("cs", "100", "");
    CheckSecurityAccount(cs);
    // Proceeds are the negated tax basis; the tax basis handed on is the (empty) Deposit.
    EXPECT_DOUBLE_EQ(CellValue(ColTaxBasis, cs), 0);
    EXPECT_DOUBLE_EQ(CellValue(ColCapGainAmt, cs), -5000);
    EXPECT_DOUBLE_EQ(CellValue(ColUnrealAmt, cs), -1000);
}

TEST_F(CapGainCellsTest, SoldAccountNeedsConfirmation) {
    account.Format_Type = SoldFormatofFt(kHeldFt);
    // Guards the setup: if the derived format did not count as sold, no question would be asked
    // and the checks below would fail for the wrong reason.
    ASSERT_TRUE(IsSoldFt(account.Format_Type));
    testsupport::ScopedPrompter prompter;
    // No clears both the account name and its number and ends the check before the gain cells are
    // worked out, so Tax Basis stays empty.
    prompter.Answer(vb::vbNo);
    const int row = Row("sl", "100", "4000");
    CheckSecurityAccount(row);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.LastBox().prompt,
              "Sold Investment:\r\nABC Corp\r\n\r\nContinue?\r\nOtherwise enter different account.");
    // The second button, No, is the default, so pressing Enter does not accept a sold account.
    EXPECT_EQ(prompter.LastBox().style, vb::vbYesNoCancel | vb::vbDefaultButton2);
    EXPECT_EQ(GetTrnCell(ColAccount, row), "");
    EXPECT_EQ(GetTrnCell(ColActNo, row), "");
    EXPECT_EQ(GetTrnCell(ColTaxBasis, row), "");

    // Yes keeps the account and goes on as for a held one, with the whole basis for 100 shares.
    prompter.Answer(vb::vbYes);
    const int row2 = Row("sl", "100", "4000");
    CheckSecurityAccount(row2);
    EXPECT_EQ(GetTrnCell(ColActNo, row2).trimmed(), "500");
    EXPECT_DOUBLE_EQ(CellValue(ColTaxBasis, row2), 5000);
}

// ABC Corp was sold whole on 06/20/2024: its record is closed for good, and the Post refuses any
// trade into it. The question names the sale: a row dated on or before it (or booked in a month
// before June; a sale without shares changes the basis) would change what it sold; a row after it
// finds a record that holds nothing, a buy being sent to a lot of its own. With Yes, a buy keeps
// its own trade date as its Buy/Sold Date, never the sold account's acquisition date.
TEST_F(CapGainCellsTest, TheSoldAccountQuestionNamesTheCompleteSale) {
    account.Format_Type = SoldFormatofFt(kHeldFt);
    // The date of the complete sale. With it set, the question gets a note on which side of that
    // sale the row falls.
    account.Dates[3] = Packed(2024, 6, 20);
    // The booking month is compared with the sale's month, so the year has to be that of the sale.
    CurYear = 2024;
    const QString question = "Sold Investment:\r\nABC Corp\r\n\r\nContinue?\r\nOtherwise enter different account.";
    const QString before = "\r\n\r\nThis row comes on or before that sale: ABC Corp was sold whole on 06/20/2024, so the "
                           "Post will refuse the row (to make it, reverse the sale first).";
    // Left open at the bracket because the ending differs: a sale is told to use another lot, a
    // buy to use a lot account of its own.
    const QString after = "\r\n\r\nThis row comes after that sale: ABC Corp was sold whole on 06/20/2024, and its "
                          "record holds nothing since, so the Post will refuse the row (";
    const struct Case {
        const char* what;
        const char* code;
        const char* qty;
        int month;
        const char* date;
        const char* note; // "b" on or before, "s" after (a sale), "p" after (a buy)
    } cases[] = {
        {"a sale dated before it", "sl", "10", 7, "06/03/2024", "b"},
        {"a buy dated before it", "by", "10", 7, "06/19/2024", "b"},
        {"a sale booked in May", "sl", "10", 5, "07/01/2024", "b"},
        {"a buy on its day", "by", "10", 6, "06/20/2024", "b"},
        {"no shares", "sl", "", 5, "06/03/2024", "b"},
        {"a sale dated after it", "sl", "10", 7, "07/01/2024", "s"},
        {"a buy dated after it", "by", "10", 6, "06/25/2024", "p"},
    };
    for (const Case& c : cases) {
        for (const int answer : {vb::vbNo, vb::vbYes}) {
            // Yes goes on with a sale's own questions: asked for the buys.
            if (answer == vb::vbYes && QString(c.code) != "by") continue;
            SCOPED_TRACE(testing::Message() << c.what << (answer == vb::vbYes ? ", Yes" : ", No"));
            // The month the row is booked in, set apart from its date: a row dated 07/01/2024 but
            // booked in month 5 still counts as before the June sale.
            CurMonthNo = c.month;
            testsupport::ScopedPrompter prompter;
            prompter.Answer(answer);
            const int row = Row(c.code, c.qty, "4000", c.date);
            // Row writes a fixed trade date of 06/03/2024; it is replaced so that trade date and
            // Buy/Sold Date agree within the case.
            ReviewGrid().SetText(ColRawTrade, row, c.date);
            CheckSecurityAccount(row);
            ASSERT_EQ(prompter.Boxes().size(), 1u);
            const QString note = QString(c.note) == "b"   ? before
                                 : QString(c.note) == "s" ? after + "sell from a lot that holds the shares)."
                                                          : after + "post the buy to a lot account of its own).";
            EXPECT_EQ(prompter.LastBox().prompt.toStdString(), (question + note).toStdString());
            if (answer == vb::vbNo) {
                EXPECT_EQ(GetTrnCell(ColActNo, row), "") << "No takes the account out of the row";
                continue;
            }
            EXPECT_EQ(GetTrnCell(ColActNo, row).trimmed(), "500");
            // Compared as packed dates, so a difference in how the two cells write the date does
            // not matter.
            EXPECT_EQ(GetCellPackedDate(ColBuySoldDate, row), GetCellPackedDate(ColRawTrade, row))
                    << GetTrnCell(ColBuySoldDate, row).toStdString();
        }
    }
}

TEST_F(CapGainCellsTest, BuyTakesAcquisitionDate) {
    // The acquisition date is expected for a format that holds a quantity; this makes sure the
    // constant is one.
    ASSERT_TRUE(IsQtyAssetFt(kHeldFt));
    // Buy/Sold Date is passed empty, as the check is expected to fill it.
    const int row = Row("by", "10", "", "");
    CheckSecurityAccount(row);
    EXPECT_EQ(GetCellPackedDate(ColBuySoldDate, row), Packed(2024, 1, 5));

    // Without an acquisition date the row's trade date, 06/03/2024, is used and not its raw date,
    // 06/05/2024. The "li" code is handled like a buy here.
    account.Dates[2] = 0;
    const int row2 = Row("li", "10", "", "");
    CheckSecurityAccount(row2);
    EXPECT_EQ(GetCellPackedDate(ColBuySoldDate, row2), Packed(2024, 6, 3)); // Trade

    account.Account_Code = 40000; // not a balance-sheet account: untouched
    const int row3 = Row("by", "10", "", "");
    CheckSecurityAccount(row3);
    EXPECT_EQ(GetTrnCell(ColBuySoldDate, row3), "");
}

// Both ways out come before the account is read: a code the check does not handle, and a sale
// whose account number is empty.
TEST_F(CapGainCellsTest, OtherCodesAndEmptyAccountReadNothing) {
    CheckSecurityAccount(Row("dv", "10", "12"));
    const int row = Row("sl", "10", "12");
    ReviewGrid().SetText(ColActNo, row, "");
    CheckSecurityAccount(row);
    EXPECT_EQ(reads, 0);
}

TEST_F(CapGainCellsTest, InstalledAsRowAccountCheck) {
    // Makes the check run when a row gets its account, so SetRowAccount below is enough to fill
    // the gain cells without a direct call.
    InstallCapGainHooks();
    const int row = Row("sl", "100", "4000");
    SetRowAccount(row, "ABC Corp", kSecurityAct);
    // One read shows that setting the account ran the check once, not once for each cell written.
    EXPECT_EQ(reads, 1);
    EXPECT_DOUBLE_EQ(CellValue(ColTaxBasis, row), 5000);
}

// A two-digit year is taken as this century for 24, and empty or unreadable text gives 0, the same
// value as no date.
TEST_F(CapGainCellsTest, CellPackedDateTable) {
    struct Case {
        const char* text;
        qint16 packed;
    } cases[] = {
        {"06/03/2024", Packed(2024, 6, 3)},
        {"6/3/24", Packed(2024, 6, 3)},
        {"12/31/1999", Packed(1999, 12, 31)},
        {"", 0},
        {"not a date", 0},
    };
    // One row serves the whole table, since each case overwrites the cell's text.
    const int row = BeginTrnRow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ReviewGrid().SetText(ColBuySoldDate, row, c.text);
        EXPECT_EQ(GetCellPackedDate(ColBuySoldDate, row), c.packed);
    }
}

} // namespace

// A pending reference is a negative number, but not every negative one: -32767 is ruled out, as
// are 0 and positive account numbers.
TEST(CapGainPostingHelpers, PendingAcctRefTable) {
    const std::pair<long, bool> cases[] = {
        {-1, true}, {-2701, true}, {-32767, false}, {0, false}, {5, false}};
    for (const auto& [n, pending] : cases)
        EXPECT_EQ(IsPendingAcctRef(n), pending) << n;
}

// The sign of the third argument chooses the path. A positive value is a 1-based position in the
// memo text, and a negative one is a quantity with its sign turned.
TEST(CapGainPostingHelpers, LotMemoFieldsTable) {
    // Memos lie end to end in fields of 255 characters, so the second starts at position 256. Its
    // outer spaces are there to show that the text is trimmed.
    const QString memo =
        QString("first memo").leftJustified(255) + QString("  second memo  ").leftJustified(255);
    // Seeded with -1, so the zeros expected after the first call prove that the outputs are
    // written and not left alone.
    qint16 date = -1, type = -1;
    QString text;
    double qty = -1;

    LotMemoFields(5, 100, 256, memo, date, type, text, qty);
    EXPECT_EQ(text, "second memo");
    EXPECT_EQ(date, 0);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(qty, 0);

    // A negative first argument makes it a sale, with type 14 and quantity 40 from -40. The text
    // is padded to the full field of 255, unlike the trimmed memo above.
    LotMemoFields(-5, 100, -40, memo, date, type, text, qty);
    EXPECT_EQ(text.size(), 255);
    EXPECT_TRUE(text.startsWith("Sold Qty "));
    EXPECT_EQ(type, 14);
    EXPECT_EQ(date, 100);
    EXPECT_EQ(qty, 40);

    // A positive first argument makes it a purchase with type 7, and the quantity keeps its
    // fraction.
    LotMemoFields(5, 200, -12.5, memo, date, type, text, qty);
    EXPECT_TRUE(text.startsWith("Bought Qty "));
    EXPECT_EQ(text.trimmed(), "Bought Qty");
    EXPECT_EQ(type, 7);
    EXPECT_EQ(date, 200);
    EXPECT_EQ(qty, 12.5);
}

// The counter takes two characters: # and a digit up to 9, two digits up to 99, then a letter and
// a digit. 111 is 11 past 100, so one ten gives B and the remainder 1, hence B1. A name that
// already has the marker gets its counter replaced, with any text after it kept.
TEST(CapGainPostingHelpers, SoldAccountNameTable) {
    // These tests have no fixture, so the settings are cleared here before slot 96 is used.
    ResetProgramGlobals();
    struct Case {
        const char* name;
        int counter;
        bool keepCase;
        const char* candidate;
    } cases[] = {
        {"ACME Stock  ", 1, false, "ACME Stock_SLD#1"},
        {"ACME Stock", 9, true, "ACME Stock_sld#9"},
        {"ACME Stock", 10, false, "ACME Stock_SLD10"},
        {"ACME Stock", 99, false, "ACME Stock_SLD99"},
        {"ACME Stock", 100, false, "ACME Stock_SLDA0"},
        {"ACME Stock", 111, false, "ACME Stock_SLDB1"},
        {"ACME Stock", kSoldLotCounters, false, "ACME Stock_SLDZ9"},
        {"ACME Stock_SLD#1", 2, false, "ACME Stock_SLD#2"},
        {"ACME Stock_sld#4 x", 12, true, "ACME Stock_sld12 x"},
        {"ACME Stock_sld", 3, false, "ACME Stock_sld#3"},
    };
    for (const auto& c : cases) {
        // Slot 96 decides the case of a newly added marker: lower case when set, capitals when
        // not. A marker already in the name keeps its own case, as the last row shows with the
        // setting off.
        SysSettings[96] = c.keepCase ? 1 : 0;
        EXPECT_EQ(SoldAccountCandidate(c.name, c.counter), c.candidate) << c.name << " " << c.counter;
    }
    // Counters run from 1 to kSoldLotCounters. One step outside either end gives an empty text,
    // not a wrapped or longer counter.
    EXPECT_EQ(SoldLotCounter(0), "");
    EXPECT_EQ(SoldLotCounter(kSoldLotCounters + 1), "");
}
