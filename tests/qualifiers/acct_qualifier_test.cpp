// The qualifier filter: parts, prefixes on the qualifier or the whole name, the "x/" form,
// Exclude, invalid patterns, the caption and the stored pattern.
#include "data/transactions/record_wrappers.h"
#include "qualifiers/acct_qualifier.h"
#include "shell/globals.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {

// The flag starts at 1 because an empty pattern leaves it untouched, so here an untouched flag
// counts as a pass. Tests of the untouched flag itself call NamePassesQualifier directly.
bool Passes(const QString& name, const QString& pattern, short exclude = 0) {
    short flag = 1;
    NamePassesQualifier(name, pattern, exclude, flag);
    return flag == 1;
}

struct MatchCase {
    const char* pattern;
    const char* name;
    bool passes;
};

} // namespace

TEST(QualifierMatch, TableOfCases) {
    // The qualifier is all that follows the first "/", so "CASH/A/B" has the qualifier "A/B" and
    // passes "A". The pattern "A/B" fails on it, because a part containing "/" is held against the
    // whole name, which begins with "CASH". Likewise "A+/B" splits into A and B, while "A+B" has
    // no separator and stays one part with a plain plus sign.
    const MatchCase cases[] = {
        // A part without "/" is a prefix of the qualifier.
        {"JOINT", "CASH/JOINT", true},
        {"JOINT", "CASH/JOINT2", true},
        {"JOINT", "Cash/joint", true},
        {"joint", "CASH/JOINT", true},
        {"JOINT", "CASH/SOLE JOINT", false},
        {"JOINT", "CASH", false},
        {"JOINT", "CASH/ JOINT", false},
        {"JOINT", "CASH/   ", false},
        {"[A-C]", "CASH/B1", true},
        {"[A-C]", "CASH/D1", false},
        {"[!A-C]", "CASH/D1", true},
        {"#", "CASH/7X", true},
        {"?X", "CASH/7X", true},
        // "+/" and ";" separate parts; the first matching part wins.
        {"A+/B", "CASH/BETA", true},
        {"A;B", "CASH/ALPHA", true},
        {"A+/B", "CASH/CA", false},
        {"A+B", "CASH/A+BX", true},
        {"A+B", "CASH/AB", false},
        // "x/" selects names without a qualifier.
        {"*/", "CASH", true},
        {"*/", "CASH/X", false},
        {"CASH*/", "CASHBOX", true},
        {"CASH*/", "BANK", false},
        {"CASH/", "cash", true},
        {"CASH/", "CASH2", false},
        {"CASH/", "CASH/X", false},
        // A part with "/" is a prefix of the whole name.
        {"CASH/JO", "CASH/JOINT", true},
        {"CASH/JO", "BANK/JOINT", false},
        {"A/B", "CASH/A/B", false},
        {"A", "CASH/A/B", true},
        // The empty part lets through every non-blank qualifier.
        {"A;", "CASH/ZED", true},
        {"A;", "CASH", false},
        {"A;", "CASH/ ", false},
        {";A", "CASH/Q", true},
        {"A;/B", "/BOND", true},
        {"A;/B", "CASH/B", false},
        // Sold-lot markers are not cut by the matching.
        {"A", "X/A_sld#1", true},
        // A trailing blank is a character of the part.
        {"A ", "CASH/AB", false},
        {"A ", "CASH/A B", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Passes(QString::fromLatin1(c.name), QString::fromLatin1(c.pattern)), c.passes)
            << c.pattern << " on " << c.name;
}

TEST(QualifierMatch, ExcludeInvertsAndEmptyPatternPassesAll) {
    EXPECT_FALSE(Passes("CASH/JOINT", "JOINT", 1));
    // A name without a qualifier, or with a blank one, fails "JOINT" and therefore passes once
    // Exclude turns the answer round.
    EXPECT_TRUE(Passes("CASH", "JOINT", 1));
    EXPECT_TRUE(Passes("CASH/ ", "JOINT", 1));
    EXPECT_TRUE(Passes("CASH/X", "*/", 1));
    EXPECT_FALSE(Passes("CASH", "*/", 1));
    // No pattern: the flag is left as the caller set it, Exclude or not.
    short flag = 1;
    NamePassesQualifier("CASH", QString(), 1, flag);
    EXPECT_EQ(flag, 1);
    // 7 is neither pass nor fail, so finding it again shows the flag was not written at all.
    flag = 7;
    NamePassesQualifier("CASH", QString(), 0, flag);
    EXPECT_EQ(flag, 7);
}

TEST(QualifierMatch, InvalidPatternFailsAndTellsOnce) {
    testsupport::ScopedPrompter prompter;
    prompter.Answer(1);
    // "[A" lacks its closing bracket. The pattern last told of is remembered between calls, which
    // is why the next call with it needs no queued answer.
    EXPECT_FALSE(Passes("CASH/A", "[A"));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith("Invalid Account qualifier:\r\n     [A\r\n"));
    EXPECT_TRUE(
        prompter.LastBox().prompt.endsWith("\r\n\r\nReenter qualifier such as /[A-C] for /A thru /C."));
    // Silent for the same pattern; with Exclude every account passes.
    EXPECT_TRUE(Passes("CASH/A", "[A", 1));
    // Another pattern is told of again.
    prompter.Answer(1);
    // The first range runs backwards and the second is unclosed, yet the whole pattern raises a
    // single box, bringing the total to two.
    EXPECT_FALSE(Passes("CASH/A", "[C-A]+/[A")) << "both parts invalid";
    EXPECT_EQ(prompter.Boxes().size(), 2u);
}

TEST(QualifierMatch, AcctPassesQualifierReadsCurActAndTheProgramFilter) {
    ResetAcctQualifier();
    // The account name is padded with blanks to 255 characters, and the filter has to match in
    // spite of them. Pattern and Exclude switch are program-wide, so the test resets them at both
    // ends.
    CurAct.Account_Name = QString("CASH/JOINT").leftJustified(255, ' ');
    short flag = 1;
    AcctPassesQualifier(flag);
    EXPECT_EQ(flag, 1);
    AcctQualifier = "SOLE";
    AcctPassesQualifier(flag);
    EXPECT_EQ(flag, 0);
    SetAcctQualExclude(1);
    flag = 1;
    AcctPassesQualifier(flag);
    EXPECT_EQ(flag, 1);
    ResetAcctQualifier();
}

TEST(QualifierSeparators, NextSeparatorPositionAndLength) {
    int p = 0, l = 0;
    NextQualSeparator("A+/B;C", 1, p, l);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(l, 2);
    // The start counts from 1 and the position is relative to it: from 4 the rest is "B;C", so ";"
    // is at 2. The next start is start + position - 1 + length: 1 + 2 - 1 + 2 = 4, then 4 + 2 - 1
    // + 1 = 6. Position 0 means no separator is left.
    NextQualSeparator("A+/B;C", 4, p, l);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(l, 1);
    NextQualSeparator("A+/B;C", 6, p, l);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(l, 1);
    NextQualSeparator(";A", 1, p, l);
    EXPECT_EQ(p, 1);
}

TEST(QualifierCaption, FormsOfTheCaption) {
    ResetAcctQualifier();
    EXPECT_EQ(AcctQualCaption(), "");
    SetAcctQualExclude(1);
    EXPECT_EQ(AcctQualCaption(), "") << "no filter, whatever the Exclude switch";
    SetAcctQualExclude(0);
    AcctQualifier = "JOINT";
    EXPECT_EQ(AcctQualCaption(), "/JOINT");
    AcctQualifier = "A;B";
    EXPECT_EQ(AcctQualCaption(), "/A;B");
    // The caption normally puts "/" before the pattern. A pattern with a "/" further in gets a
    // blank instead, and one that begins with "/" is shown as it is.
    AcctQualifier = "A+/B";
    EXPECT_EQ(AcctQualCaption(), " A+/B");
    AcctQualifier = "/B";
    EXPECT_EQ(AcctQualCaption(), "/B");
    SetAcctQualExclude(1);
    AcctQualifier = "JOINT";
    EXPECT_EQ(AcctQualCaption(), "/JOINT (Exclude)");
    SetAcctQualExclude(0);
    // A table name takes the place of the pattern in the caption and gets no "/" in front; a "/"
    // inside the name again brings the leading blank.
    SetQualTableName("BROKERS");
    AcctQualifier = "A;B";
    EXPECT_EQ(AcctQualCaption(), "BROKERS");
    SetQualTableName("MY/TABLE");
    EXPECT_EQ(AcctQualCaption(), " MY/TABLE");
    ResetAcctQualifier();
}

TEST(QualifierText, QualifierOfNameAndSoldSuffix) {
    EXPECT_EQ(QualifierFromActName("BROKERAGE CASH/JOINT"), "JOINT");
    // Only the first "/" divides the name, and blanks around the qualifier are trimmed. The
    // matching does not trim leading blanks: "JOINT" fails on "CASH/ JOINT" above.
    EXPECT_EQ(QualifierFromActName("CASH/ A/B  "), "A/B");
    EXPECT_EQ(QualifierFromActName("CASH"), "");
    EXPECT_EQ(CutSoldSuffix("A_sld#1"), "A");
    EXPECT_EQ(CutSoldSuffix("A_S#2"), "A");
    EXPECT_EQ(CutSoldSuffix("JOINT"), "JOINT");
}

TEST(QualifierStore, StoredPatternRules) {
    ResetAcctQualifier();
    // Leading blanks and slashes go and letters become capitals, but the trailing blank stays,
    // since it counts as a character in matching.
    StoreAcctQualPattern("  //a+/b ", true);
    EXPECT_EQ(AcctQualifier, "A+/B ");
    EXPECT_EQ(AcctQualExclude(), 1);
    StoreAcctQualPattern("/", true);
    EXPECT_EQ(AcctQualifier, "");
    EXPECT_EQ(AcctQualExclude(), 0) << "an empty pattern clears Exclude";
    StoreAcctQualPattern("x;Y", false, true);
    EXPECT_EQ(AcctQualifier, "x;Y") << "a table's list is taken as it is";
    ResetAcctQualifier();
}

TEST(QualifierDialog, AlreadyShownReturnsAtOnceAndTheRunnerRuns) {
    testsupport::ScopedPrompter prompter;
    ResetAcctQualifier();
    int runs = 0;
    SetAcctQualDialogRunner([&] {
        ++runs;
        EXPECT_TRUE(IsAcctQualDlgShown());
        // The runner calls the dialog again while it is shown. Were the shown state not checked
        // first, this would recurse; the count of one run proves it does not.
        ShowAcctQualDialog(); // returns at once, without a box
    });
    ShowAcctQualDialog();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(IsAcctQualDlgShown());
    EXPECT_TRUE(prompter.Boxes().empty());
    // The runner refers to the local counter, so it must be removed before the test ends. The next
    // test also relies on having no runner.
    SetAcctQualDialogRunner(nullptr);
}

TEST(QualifierDialog, PlainDialogStoresPatternAndCancelKeepsIt) {
    testsupport::ScopedPrompter prompter;
    ResetAcctQualifier();
    AcctQualifier = "OLD";
    // With no runner set, the dialog asks through the prompter. An empty optional stands for
    // Cancel and keeps "OLD"; "/joint" goes through the storing rules and becomes "JOINT".
    prompter.Input(std::nullopt);
    ShowAcctQualDialog();
    EXPECT_EQ(AcctQualifier, "OLD");
    prompter.Input(QString("/joint"));
    ShowAcctQualDialog();
    EXPECT_EQ(AcctQualifier, "JOINT");
    ResetAcctQualifier();
}
