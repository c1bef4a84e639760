// Automatic-entry lines: the action table, allowed actions, value and rate texts, the rate
// dialog's checks and the taking of the grid texts into the lines.
#include "payees/auto_entry_lines.h"

#include "data/core/entity_table.h"
#include "data/transactions/record_wrappers.h"
#include "payee_test_support.h"
#include "payees/payee_record.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {

// Action lists arrive as a QString holding one action per character. This turns each character
// into its numeric code so a test can look for code 20 or 66 directly.
std::vector<int> Codes(const QString& text) {
    std::vector<int> out;
    for (QChar c : text)
        out.push_back(c.unicode());
    return out;
}

} // namespace

// A code with no table entry still gets a caption, its own number as text, and an empty formula.
// The loop below relies on that empty formula to tell used codes from unused ones.
TEST(AutoEntryActions, TableHoldsCaptionsAndUnusedCodesShowTheirNumber) {
    QString caption, formula;
    GetActionInfo(18, caption, formula);
    EXPECT_EQ(caption, "Balance x (Rate/Cycle)");
    EXPECT_EQ(formula, "BECL");
    GetActionInfo(49, caption, formula);
    EXPECT_EQ(caption, "49");
    EXPECT_TRUE(formula.isEmpty());
    GetActionInfo(124, caption, formula);
    EXPECT_EQ(caption, "Memo=Next Month & Constant");
    int used = 0;
    for (int code = 0; code < 128; ++code) {
        GetActionInfo(code, caption, formula);
        if (!formula.isEmpty()) ++used;
    }
    // Giving a formula to an unused code, or emptying one in use, changes this total.
    EXPECT_EQ(used, 73);
    EXPECT_EQ(ActionDecimals(-64), 9);
    EXPECT_EQ(ActionDecimals(104), 2);
}

TEST(AutoEntryActions, MultipleDistributionLineOneOffersOnlyItsActions) {
    const std::vector<int> expected{2, 16, 17, 21, 80, 104, 105, 106};
    EXPECT_EQ(SelectableActions(1, 1, 1), expected);
    EXPECT_EQ(SelectableActions(2, 1, 1), expected);
    // Line 1 of a single account: mask 2; the rate actions never on lines 1 and 2.
    const std::vector<int> line1 = SelectableActions(1, 0, 1);
    // A count of 0 means the action is not offered, and 1 means it is offered without a duplicate.
    EXPECT_EQ(std::count(line1.begin(), line1.end(), 2), 0);
    EXPECT_EQ(std::count(line1.begin(), line1.end(), 21), 1);
    const std::vector<int> line2 = SelectableActions(1, 0, 2);
    EXPECT_EQ(std::count(line2.begin(), line2.end(), 24), 0);
    EXPECT_EQ(std::count(line2.begin(), line2.end(), 76), 0);
    const std::vector<int> line3 = SelectableActions(1, 0, 3);
    EXPECT_EQ(std::count(line3.begin(), line3.end(), 76), 1);
    EXPECT_EQ(std::count(line3.begin(), line3.end(), 77), 0);
}

TEST(AutoEntryActions, KindListsLackTheirCodesAndAnOtherKindIsReported) {
    testsupport::ScopedPrompter prompter;
    const std::vector<int> kind1 = Codes(ActionsForRegister(0, 1));
    const std::vector<int> kind2 = Codes(ActionsForRegister(0, 2));
    for (int code : {20, 34, 66})
        EXPECT_EQ(std::count(kind1.begin(), kind1.end(), code), 0) << code;
    for (int code : {18, 19, 36, 48, 68, 74, 81, 84})
        EXPECT_EQ(std::count(kind2.begin(), kind2.end(), code), 0) << code;
    // Only the lengths are compared, so this does not show that the two lists hold the same codes.
    EXPECT_EQ(ActionsForRegister(0, 1).size(), ActionsForRegister(1, 1).size());
    EXPECT_EQ(ActionsForRegister(1, 0), "64444444444444");
    // The answer has to be queued before the call, because an unknown kind raises its message box
    // inside ActionsForRegister and then gives an empty list.
    prompter.Answer(vb::vbOK);
    EXPECT_TRUE(ActionsForRegister(1, 3).isEmpty());
    EXPECT_EQ(prompter.LastBox().prompt, "Invalid Vacct$ 1 3");
}

TEST(AutoEntryActions, RefusalReasons) {
    AutoEntryLines lines;
    lines.actions[1] = 16;
    lines.actions[2] = 16;
    struct Case {
        int code, line, kind;
        qint16 md;
        const char* reason;
    } cases[] = {
        {128, 5, 1, 0, "Enter number between 0 and 127."},
        {76, 2, 1, 0, "Not valid with action in line 2."},
        {24, 1, 1, 0, "Not valid with action in line 2."},
        {76, 3, 1, 0, ""},
        {77, 3, 1, 0, "Not valid with action in line 3."},
        {77, 4, 1, 0, ""},
        {18, 3, 2, 0, "Not valid for this account."},
        {2, 3, 1, 0, "Not valid on this line."},
        {2, 1, 1, 1, ""},
        {105, 4, 1, 0, "Not valid on this line."},
        {113, 2, 0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActionRefusal(c.code, c.line, c.kind, c.md, lines), QString::fromLatin1(c.reason))
            << c.code << " line " << c.line;
    lines.actions[1] = 113; // a memo line 2 blocks the later rate actions
    EXPECT_EQ(ActionRefusal(24, 5, 1, 0, lines), "Not valid with action in line 2.");
}

TEST(AutoEntryValues, RateTextKeepsFiveDecimalsInFourteenCharacters) {
    EXPECT_EQ(RateText(0), "     0.00000 %");
    EXPECT_EQ(RateText(7.65), "     7.65000 %");
    EXPECT_EQ(RateText(5), "     5.00000 %");
    // Further decimals are cut off, not rounded: rounding 12.3456789 to five places would give
    // 12.34568.
    EXPECT_EQ(RateText(12.3456789), "    12.34567 %");
}

TEST(AutoEntryValues, ScheduleBudgetAndConstantTexts) {
    // AutoEntryValueText reads the current account and payee from these globals, so they are
    // cleared first to keep values left by another test out of the results.
    CurAct = AccountRec();
    CurPay = PAYRec();
    PayAEAmounts values{};
    PayAEMemos memos{};
    CurPay.How_Often = 5;
    CurPay.How_OftenNo = 1;
    CurAct.Budget[2] = 6;
    CurAct.Balance[3] = 600;
    // 1 x (0.06 x 600) / 12 = 3 cents.
    EXPECT_EQ(AutoEntryValueText(18, 0, 3, values, memos).trimmed(), ".03");
    CurPay.How_OftenNo = 0;
    EXPECT_EQ(AutoEntryValueText(18, 0, 3, values, memos), "No How Often  ");
    // Payment limited by the budget left this year.
    CurAct.Payment = 500;
    // Balance[3] still holds 600 from above, which is more than this budget of 400, so the text is
    // zero. With 2000 there is room for the whole payment, and its 500 cents show as 5.00.
    CurAct.Budget[3] = 400;
    EXPECT_EQ(AutoEntryValueText(20, 0, 3, values, memos).trimmed(), ".00");
    CurAct.Budget[3] = 2000;
    EXPECT_EQ(AutoEntryValueText(20, 0, 3, values, memos).trimmed(), "5.00");
    // The second argument picks the entry in values and memos. A negative action reads it in the
    // same way. Action 72 shows the number as it stands, while 104 treats it as cents, so 12345
    // becomes 123.45.
    values[4] = 1.5;
    EXPECT_EQ(AutoEntryValueText(-72, 4, 3, values, memos), "1.5");
    values[4] = 12345;
    EXPECT_EQ(AutoEntryValueText(104, 4, 3, values, memos).trimmed(), "123.45");
    memos[4] = "rent";
    EXPECT_EQ(AutoEntryValueText(123, 4, 3, values, memos), "rent");
    // memos[4] still holds "rent", yet action 113 shows nothing: the action decides whether the
    // memo is used.
    EXPECT_TRUE(AutoEntryValueText(113, 4, 3, values, memos).isEmpty());
}

TEST(AutoEntryValues, MemoLimits) {
    // The trailing blanks must not count. The limit of 234 is 255 less the 20 letters and one
    // more; counting the three blanks as well would leave 231.
    const QString forText = QString(20, 'x') + "   ";
    EXPECT_EQ(AutoEntryMemoLimit(120, forText), 234);
    EXPECT_EQ(AutoEntryMemoLimit(121, forText), 230);
    EXPECT_EQ(AutoEntryMemoLimit(-122, forText), 251);
    EXPECT_EQ(AutoEntryMemoLimit(123, forText), 255);
    EXPECT_EQ(AutoEntryMemoLimit(115, forText), 0);
    EXPECT_EQ(AutoEntryMemoLimit(104, forText), 14);
}

TEST(AutoEntryValues, RateDialogTexts) {
    RateDialogSpec s = AutoEntryRateSpec(28);
    EXPECT_EQ(s.index, 3);
    EXPECT_EQ(s.fields, 2);
    EXPECT_EQ(s.caption, "Rate w/Amount  Limit");
    EXPECT_EQ(s.labels.value(0), "Tax #1 &Rate %");
    EXPECT_TRUE(s.labels.value(1).startsWith("Amount &Limit "));
    // Actions 24 and 28 share index 3, so both dialogs edit the same stored rate and limit. The
    // database test below stores through one and then the other.
    EXPECT_EQ(AutoEntryRateSpec(24).index, 3);
    EXPECT_EQ(AutoEntryRateSpec(23).labels.value(0), "FICA &Rate %");
    s = AutoEntryRateSpec(22);
    EXPECT_EQ(s.fields, 1);
    EXPECT_EQ(s.caption, "Remainder x Discount %");
}

TEST(AutoEntryLinesTest, StoreTakesAmountsBySideAndReportsEveryMissingAccount) {
    testsupport::ScopedPrompter prompter;
    AutoEntryLines l;
    QStringList col3, col4;
    // The text columns are filled to 100 entries, one for each line, so they can be indexed by
    // line like the arrays in AutoEntryLines.
    for (int i = 0; i < 100; ++i) {
        col3 << QString();
        col4 << QString();
    }
    // Line 1 multiple distribution, 2 constant amount on the deposit side, 3 factor, 4 memo
    // with constant, 5..7 lines lacking accounts, 8 end.
    l.md = 1;
    l.accounts[0] = 1;
    l.actions[0] = 16;
    l.accounts[1] = 10;
    l.actions[1] = 104;
    col3[1] = "Dep";
    col4[1] = "1,234.56";
    l.accounts[2] = 11;
    l.actions[2] = 65;
    col4[2] = "1.5";
    l.actions[3] = 123;
    l.accounts[3] = 9;
    col3[3] = "Memo";
    col4[3] = "paid by card   ";
    l.actions[4] = 18;
    l.actions[5] = 35;
    col4[5] = "12";
    l.actions[6] = 113;
    l.memos[6] = "dropped";
    l.actions[7] = 104;
    prompter.Answer(vb::vbOK).Answer(vb::vbOK).Answer(vb::vbOK);
    std::vector<int> missing;
    EXPECT_FALSE(StoreLinesFromTexts(l, col3, col4, "Chg", "Dep", &missing));
    EXPECT_EQ(missing, (std::vector<int>{5, 6, 8}));
    ASSERT_EQ(prompter.Boxes().size(), 3u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "An account is required for this action code! 18");
    EXPECT_EQ(l.accounts[0], 1);
    // The side is kept in the sign of the action: "Dep" in the third column turns 104 into -104,
    // and the amount itself stays positive.
    EXPECT_EQ(l.actions[1], -104);
    EXPECT_DOUBLE_EQ(l.amounts[1], 123456);
    EXPECT_DOUBLE_EQ(l.amounts[2], 1.5);
    EXPECT_EQ(l.memos[3], "paid by card");
    // The memo line was given account 9 above, and storing clears it. The memo also loses its
    // trailing blanks.
    EXPECT_EQ(l.accounts[3], 0);
    EXPECT_DOUBLE_EQ(l.amounts[5], 1200);
    EXPECT_TRUE(l.memos[6].isEmpty());
}

TEST(AutoEntryLinesTest, InsertDeleteAndChgDepCheck) {
    AutoEntryLines l;
    for (int i = 0; i < 100; ++i) {
        l.actions[size_t(i)] = qint16(i + 1);
        l.accounts[size_t(i)] = i + 1;
    }
    // Inserting pushes the lines down and drops the last one, so action 100 is lost. The delete
    // that follows brings the others back up and leaves an empty line at the end.
    InsertLineAt(l, 1);
    EXPECT_EQ(l.actions[0], 0);
    EXPECT_EQ(l.actions[1], 1);
    EXPECT_EQ(l.actions[99], 99);
    DeleteLineAt(l, 1);
    EXPECT_EQ(l.actions[0], 1);
    EXPECT_EQ(l.actions[99], 0);
    // Index 100 is just past the last line and -1 is before the first. Both give 0 instead of
    // reading outside the array.
    EXPECT_EQ(LineActionCode(l, 100), 0);
    EXPECT_EQ(LineActionCode(l, -1), 0);
    QString text = "c";
    qint16 action = -16;
    // Both arguments are changed in place. One letter in either case is completed to the full
    // word, and the action follows it: "c" makes -16 positive, and "M" replaces 124 with 113.
    EXPECT_TRUE(CheckChgDepText(text, action, "Chg", "Dep"));
    EXPECT_EQ(text, "Chg");
    EXPECT_EQ(action, 16);
    text = "M";
    action = 124;
    EXPECT_TRUE(CheckChgDepText(text, action, "Chg", "Dep"));
    EXPECT_EQ(action, 113);
    text = "x";
    EXPECT_FALSE(CheckChgDepText(text, action, "Chg", "Dep"));
}

class AutoEntryRates : public PayeeDbTest {};

TEST_P(AutoEntryRates, LimitUpToTheLargestIsStoredAndSharedByTheTaxNumber) {
    Exec("DELETE FROM Entity WHERE Entity_No = 1");
    Exec("INSERT INTO Entity (Entity_No, Entity_Name) VALUES (1, 'Home')");
    EXPECT_TRUE(StoreAutoEntryRates(28, "7.65", "21,000,009.99"));
    EXPECT_DOUBLE_EQ(USRAmt[3], 7.65);
    // Limits are kept in cents, so the largest accepted entry, 21,000,009.99, is stored as
    // 2100000999. One cent more is refused below.
    EXPECT_DOUBLE_EQ(USRAmt[4], 2100000999.0);
    EXPECT_DOUBLE_EQ(Value("SELECT User_Amt4 FROM Entity WHERE Entity_No = 1").toDouble(), 2100000999.0);
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    EXPECT_FALSE(StoreAutoEntryRates(24, "5", "21,000,010.00"));
    EXPECT_EQ(prompter.LastBox().prompt, "Limit is invalid!\r\nMust be between 0 & 21,000,009.99");
    EXPECT_FALSE(StoreAutoEntryRates(24, "101", "1"));
    EXPECT_EQ(prompter.LastBox().prompt, "Rate % is invalid!\r\nMust be between 0 & 100%");
    EXPECT_DOUBLE_EQ(USRAmt[3], 7.65); // nothing stored by a refused entry
    // Action 24 overwrites what action 28 stored, since both use USRAmt[3] and USRAmt[4]. The
    // limit "1000" becomes 100000 cents.
    EXPECT_TRUE(StoreAutoEntryRates(24, "6", "1000"));
    EXPECT_DOUBLE_EQ(USRAmt[4], 100000.0);
}

MARAVEL_DB_ENGINES(AutoEntryRates);

// The dialog writes what the user typed, over what it showed: another user's rate and limit,
// set after the dialog read them, survive an untouched OK and a typed limit.
class AutoEntryRatesMeanwhile : public PayeeDbTest {};

TEST_P(AutoEntryRatesMeanwhile, WritesOnlyTypedFieldsOverWhatItShowed) {
    struct Case {
        const char* name;
        const char* rate; // nullptr: as shown
        const char* limit;
        const char* other; // what another user sets after the dialog read
        double storedRate, storedLimit;
        bool box;
    };
    // In the second case the typed 500.00 is stored as 50000 cents while the other user's rate of
    // 7 stays. In the third the conflict on the rate also leaves the other user's limit of 123400
    // in place.
    const Case cases[] = {
        {"untouched OK writes nothing", nullptr, nullptr, "User_Amt3 = 7, User_Amt4 = 123400", 7, 123400, false},
        {"a typed limit writes the limit only", nullptr, "500.00", "User_Amt3 = 7", 7, 50000, false},
        {"a typed rate over the other's rate is refused", "6", nullptr, "User_Amt3 = 7, User_Amt4 = 123400", 7,
         123400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM Entity WHERE Entity_No = 1");
        Exec("INSERT INTO Entity (Entity_No, Entity_Name, User_Amt3, User_Amt4) VALUES (1, 'Home', 0, 0)");
        // This snapshot must be taken before the update below. It holds the zeros the dialog
        // showed, and the store compares against it to tell a typed field from an untouched one.
        const ShownRates shown = ReadAutoEntryRates(24);
        EXPECT_EQ(shown.rateText, RateText(0).trimmed());
        Exec(QStringLiteral("UPDATE Entity SET ") + c.other + " WHERE Entity_No = 1");
        if (c.box) prompter.Answer(vb::vbOK);
        // A field the user left alone is passed back exactly as shown. The call returns true in
        // the refused case too, so the result does not tell whether anything was written.
        EXPECT_TRUE(StoreAutoEntryRates(24, c.rate ? c.rate : shown.rateText, c.limit ? c.limit : shown.limitText,
                                        &shown));
        EXPECT_DOUBLE_EQ(Value("SELECT User_Amt3 FROM Entity WHERE Entity_No = 1").toDouble(), c.storedRate);
        EXPECT_DOUBLE_EQ(Value("SELECT User_Amt4 FROM Entity WHERE Entity_No = 1").toDouble(), c.storedLimit);
        // The rate in memory ends up equal to the stored one in each case, even when nothing was
        // written and the dialog had shown 0.
        EXPECT_DOUBLE_EQ(USRAmt[3], c.storedRate);
        if (c.box)
            EXPECT_EQ(prompter.LastBox().prompt,
                      "Rate w/Balance  Limit:\r\nwas changed by another user since this window read it:\r\n"
                      "Tax #1 Rate %: stored now " + RateText(7).trimmed() + ", shown " + RateText(0).trimmed() +
                          ", yours " + RateText(6).trimmed() + " (not saved)\r\nNothing was changed.");
    }
}

MARAVEL_DB_ENGINES(AutoEntryRatesMeanwhile);
