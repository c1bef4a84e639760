/*
 * Checks the tables that turn transaction, security and source codes into descriptions, and the
 * mapping of statement wording back to codes. The tables are shared and must be loaded before
 * their codes can be looked up by position; the security table also depends on which broker is set
 * at load time. Text that no table holds comes back unchanged, with a message box for the wording
 * lookups. Several lookups are sensitive to case or blanks, and the cases here pin down where.
 */
#include "engine/core/engine_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"

#include "shell/globals.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {
// A broker directory that knows one OFX id.
void UseBroker(const QString& id) {
    // The hook decides which security table LoadSecTypes builds, so the broker must be set before
    // that call. "CharlesSchwab" counts as an OFX broker here and "CS" does not.
    TrnEngineHooks().isOFXBroker = [](const QString& b) { return b == "CharlesSchwab"; };
    SetBrokerId(id);
}
} // namespace

TEST(TrnCodes, TableOrderIsFixed) {
    // Unloading first makes the empty state certain, whichever test ran before.
    UnloadCodeTables();
    EXPECT_EQ(TrnCodeCount, 0);
    EXPECT_EQ(TrnCode(1), "");
    LoadTrnCodes();
    EXPECT_EQ(TrnCodeCount, 17);
    // Positions are part of the contract, since TrnCodeIndex returns them. The codes are not fully
    // alphabetical: the last four follow "xx", and sorting them would shift the numbers.
    const char* codes[] = {"ac", "ai", "by", "cs", "dp", "dv", "in", "rc", "sl",
                           "ss", "wd", "xc", "xx", "pa", "sa", "li", "lo"};
    for (int i = 1; i <= 17; ++i) {
        EXPECT_EQ(TrnCode(i), codes[i - 1]);
        EXPECT_EQ(TrnCodes()[size_t(i)], codes[i - 1]);
    }
    // Codes are counted from 1. Slot 0 exists but is empty, and a position past 17 gives an empty
    // string instead of failing.
    EXPECT_EQ(TrnCode(0), "");
    EXPECT_EQ(TrnCode(18), "");
    EXPECT_EQ(TrnCodes()[0], "");
}

TEST(TrnCodes, DescriptionsOfCodesAndOfxWords) {
    // Matching is exact in case. "dp" and "DEP" both give "Deposit", while "Dp" and "dep" are
    // found in neither form and return as they came.
    struct C {
        const char* code;
        const char* desc;
    } cases[] = {{"dp", "Deposit"},
                 {"DEP", "Deposit"},
                 {"Dp", "Dp"},
                 {"dep", "dep"},
                 {"xc", "Comment on Uncoded"},
                 {"lo", "Transfer Out"},
                 {"DIRECTDEBIT", "Merchant initiated debt"},
                 {"OTHER", "Other"},
                 {"", ""},
                 {"zz", "zz"}};
    for (const auto& c : cases)
        EXPECT_EQ(TrnCodeDesc(c.code), c.desc) << c.code;
}

TEST(TrnCodes, CodeIndexSkipsCommentCodeAndCanBeSilenced) {
    EXPECT_EQ(TrnCodeIndex("ac"), 1);
    EXPECT_EQ(TrnCodeIndex("xx"), 13);
    EXPECT_EQ(TrnCodeIndex("lo"), 17);
    testsupport::ScopedPrompter p;
    // Two answers are queued for three failing lookups. The first is OK, so the next failure still
    // shows a box; the second is Cancel, which silences the third.
    p.Answer(vb::vbOK).Answer(vb::vbCancel);
    EXPECT_EQ(TrnCodeIndex("xc"), 0);
    EXPECT_EQ(p.LastBox().prompt, "Undefine Transaction code: xc\r\nTransaction will not be process.\r\n"
                                  "Select Cancel to ignore future messages.");
    EXPECT_EQ(p.LastBox().buttons(), (std::vector<int>{vb::vbOK, vb::vbCancel}));
    EXPECT_EQ(p.LastBox().title, ProgramTitle());
    EXPECT_EQ(TrnCodeIndex("qq"), 0);
    EXPECT_EQ(TrnCodeIndex("zz"), 0); // silenced: no box
    EXPECT_EQ(p.Boxes().size(), 2u);
    // "xc" is a known code even though its index is 0, so a zero index does not prove that a code
    // is unknown.
    EXPECT_TRUE(IsKnownTrnCode("xc"));
    EXPECT_FALSE(IsKnownTrnCode("DP"));
}

TEST(TrnCodes, SecurityTypesFollowTheBroker) {
    // With an OFX broker the table holds five word-like types. "cs" is not one of them and returns
    // unchanged.
    UseBroker("CharlesSchwab");
    LoadSecTypes();
    EXPECT_EQ(SecTypeCount(), 5);
    EXPECT_EQ(SecType(1), "debt");
    EXPECT_EQ(SecType(5), "stock");
    EXPECT_EQ(SecTypeDesc("STOCK"), "Stock");
    EXPECT_EQ(SecTypeDesc("mf"), "Mutual Fund");
    EXPECT_EQ(SecTypeDesc("cs"), "cs");

    // Loading again replaces the table, it does not add to it: the count goes from 5 to 45, and
    // "mf" now has a different description.
    UseBroker("CS");
    LoadSecTypes();
    EXPECT_EQ(SecTypeCount(), 45);
    EXPECT_EQ(SecType(1), "ad");
    EXPECT_EQ(SecType(45), "zt");
    EXPECT_EQ(SecTypeDesc("CS"), "CS");
    EXPECT_EQ(SecTypeDesc("cs"), "Common Stock");
    EXPECT_EQ(SecTypeDesc("mf"), "Mutual Fund - Taxable");
    // Different codes may share one description, so a description cannot be turned back into a
    // single code.
    EXPECT_EQ(SecTypeDesc("ep"), SecTypeDesc("ex"));
    EXPECT_EQ(SecTypeDesc("lp"), "Partnerships");
    EXPECT_EQ(SecTypeDesc("pa"), "Partnerships");
}

TEST(TrnCodes, SourceCodes) {
    LoadSourceCodes();
    EXPECT_EQ(SourceCode(1), "calong");
    EXPECT_EQ(SourceCode(8), "margin");
    // The lookup ignores blanks around a code, but an unlisted code is returned with its blanks
    // intact.
    EXPECT_EQ(SourceCodeDesc("  cash "), "Cash account");
    EXPECT_EQ(SourceCodeDesc(" other "), " other ");
    // The same code can have a second meaning as an option: "cash" is an account in one list and a
    // way of paying dividends in the other. Codes without an option text, such as "client", come
    // back as given.
    EXPECT_EQ(SourceOptionDesc("cash"), "Dividends paid in cash");
    EXPECT_EQ(SourceOptionDesc("client"), "client");
    EXPECT_EQ(SourceOptionDesc("margin "), "margin ");
    EXPECT_EQ(SourceOptionDesc("dvwash"), "Dividend reinvestment");
}

TEST(TrnCodes, ViewListsBeforeAndAfterLoading) {
    UnloadCodeTables();
    testsupport::ScopedPrompter p;
    // One OK for each of the four lists viewed below; two are opened before loading and two after.
    p.Answer(vb::vbOK).Answer(vb::vbOK).Answer(vb::vbOK).Answer(vb::vbOK);
    ViewTrnCodeDescs();
    EXPECT_EQ(p.LastBox().prompt, "");
    EXPECT_EQ(p.LastBox().title, "Transaction Descriptions");
    ViewSecTypeDescs();
    EXPECT_EQ(p.LastBox().prompt, "");
    EXPECT_EQ(p.LastBox().title, "Security Descriptions");

    LoadTrnCodes();
    ViewTrnCodeDescs();
    const QString text = p.LastBox().prompt;
    EXPECT_TRUE(text.startsWith("ac\tAdjust Cost\r\nai\tAccrued Interest\r\n"));
    EXPECT_TRUE(text.endsWith("lo\tTransfer Out\r\n"));
    // Each of the 17 codes ends its own line, the last one included, so the number of line breaks
    // equals the number of codes.
    EXPECT_EQ(text.count("\r\n"), 17);
    EXPECT_EQ(p.LastBox().buttons(), std::vector<int>{vb::vbOK});
    EXPECT_EQ(p.LastBox().icon(), vb::MsgIcon::None);

    LoadSourceCodes();
    ViewSourceDescs();
    EXPECT_EQ(p.LastBox().title, "Source/Destination Descriptions");
    EXPECT_TRUE(p.LastBox().prompt.startsWith("calong\tMutual fund long-term"));
}

TEST(TrnDescToCode, MapsWordsInAnyCase) {
    LoadTrnCodes();
    // Several wordings can lead to one code: "spin", "SPIN-OFF" and "EXCHANGED" all become "by".
    // Case does not matter here, unlike in the code descriptions.
    struct C {
        const char* words;
        const char* code;
    } cases[] = {{"DIVIDEND INCOME", "dv"}, {"Dividend Income", "dv"},   {"spin", "by"},
                 {"SPIN-OFF", "by"},        {"EXCHANGED", "by"},         {"EXCHANGED-IN", "by"},
                 {"ACCRETION", "ai"},       {"WRITE OPTION", "ss"},      {"PAYMENT", "wd"},
                 {"TAX REFUND", "dp"},      {"TENDERED", "sl"},          {"COST REDUCED", "ac"},
                 {"COVER SHORT", "cs"},     {"RETURN OF CAPITAL", "rc"}, {"INTEREST EXPENSE", "in"}};
    for (const auto& c : cases)
        EXPECT_EQ(TrnDescToCode(c.words), c.code) << c.words;
}

TEST(TrnDescToCode, UnlistedWordsComeBackAfterAMessage) {
    LoadTrnCodes();
    // Blanks do matter: a doubled or trailing blank keeps "DIVIDEND INCOME" from matching. Each
    // pass has its own prompter, so each wording must raise its own box.
    for (const char* words : {"DIVIDEND  INCOME", "DIVIDEND INCOME ", "", "Odd Thing"}) {
        testsupport::ScopedPrompter p;
        p.Answer(vb::vbOK);
        EXPECT_EQ(TrnDescToCode(words), words);
        EXPECT_EQ(p.LastBox().prompt, QString("Undefine MS Transaction:\r\n") + words);
        EXPECT_EQ(p.LastBox().icon(), vb::MsgIcon::None);
        EXPECT_FALSE(p.LastBox().titleGiven);
    }
}

TEST(SecDescToType, MapsSecurityWords) {
    // Punctuation is compared as it stands. The mortgage wording matches without a closing
    // parenthesis, and the same text with one is reported as undefined below.
    struct C {
        const char* words;
        const char* type;
    } cases[] = {{"WORLDWIDE EQUITY BENCHMARK SHARE", "oa"},
                 {"WORLDWIDE EQUITY BENCHMARK SHARES", "oa"},
                 {"ADJUSTABLE RATE MORTGAGES (ARM'S", "gm"},
                 {"bank deposits*", "ca"},
                 {"Municipal Bonds", "mb"},
                 {"WARRANTS", "wt"},
                 {"MKT AUCT PREF/TAXABLE (IN UNITS)", "ps"}};
    for (const auto& c : cases)
        EXPECT_EQ(SecDescToType(c.words), c.type) << c.words;
    testsupport::ScopedPrompter p;
    p.Answer(vb::vbOK);
    EXPECT_EQ(SecDescToType("ADJUSTABLE RATE MORTGAGES (ARM'S)"), "ADJUSTABLE RATE MORTGAGES (ARM'S)");
    EXPECT_EQ(p.LastBox().prompt, "Undefined MS Security Type:\r\nADJUSTABLE RATE MORTGAGES (ARM'S)");
}
