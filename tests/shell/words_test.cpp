/*
 * Checks the shell's text helpers: splitting on blanks, splitting on a delimiter, and wildcard
 * matching against one pattern or a list. Both splitters fill an array from position 1 and return
 * a count that leaves out position 0, so the tables compare mid(1, count). The matching tests hold
 * a ScopedPrompter that supplies scripted answers and records the message boxes. The choice to
 * silence messages outlives a call, so the tests that expect a box reset it first.
 */
#include "shell/words.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

TEST(ParseWords, BlankTextClearsTheArray) {
    for (const char* text : {"", "    "}) {
        QStringList words = {"x", "y", "z"};
        int count = 9;
        mv::ParseWords(text, count, words);
        EXPECT_EQ(count, 0);
        // Blank text empties every element, position 0 included, but the array keeps its length.
        EXPECT_EQ(words, (QStringList{"", "", ""}));
    }
}

TEST(ParseWords, Table) {
    struct Case {
        const char* text;
        QStringList words; // from position 1
    };
    // A quoted word ends at its closing quote, so "ab"cd gives two words with no blank between
    // them. Without a closing quote the opening one is ordinary text. After qmsqlini= the quotes
    // still protect the blank, yet only the closing quote is dropped. A tab does not separate
    // words.
    const Case cases[] = {
        {"12  3   1004 2024", {"12", "3", "1004", "2024"}},
        {"  one   two    three  ", {"one", "two", "three"}},
        {"\"C:\\My Files\\a.ini\" next", {"C:\\My Files\\a.ini", "next"}},
        {"\"word next", {"\"word", "next"}},
        {"qmsqlini=\"C:\\a b\\qmsql.ini\" x", {"qmsqlini=\"C:\\a b\\qmsql.ini", "x"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"\"\" x", {"", "x"}},
        {"a\tb c", {"a\tb", "c"}},
        {"a\"b", {"a\"b"}},
    };
    for (const Case& c : cases) {
        QStringList words;
        int count = -1;
        mv::ParseWords(c.text, count, words);
        EXPECT_EQ(count, c.words.size()) << c.text;
        EXPECT_EQ(words.mid(1, count), c.words) << c.text;
    }
}

TEST(ParseWords, ArrayGrowsAndKeepsElementsAboveCount) {
    QStringList words = {"", "old1", "old2", "old3", "old4"};
    int count = 0;
    mv::ParseWords("a b", count, words);
    EXPECT_EQ(count, 2);
    // Only positions 1 and 2 are overwritten; old3 and old4 are leftovers, so a caller must read
    // no further than count.
    EXPECT_EQ(words, (QStringList{"", "a", "b", "old3", "old4"}));
    QStringList small = {"zero"};
    mv::ParseWords("a b c", count, small);
    EXPECT_EQ(small, (QStringList{"zero", "a", "b", "c"}));
}

TEST(ParseDelim, Table) {
    struct Case {
        const char* text;
        const char* delimiter;
        QStringList parts;
    };
    // Empty parts count, even after a trailing delimiter. Blanks before a part are dropped, while
    // those before a delimiter stay ("a  "). A closed quote replaces what preceded it, so "pre" is
    // lost; X is then consumed as the delimiter, which leaves an empty part before the real comma.
    const Case cases[] = {
        {"a,,c", ",", {"a", "", "c"}},
        {"a,b,", ",", {"a", "b", ""}},
        {"x,\"1,000.00\",y", ",", {"x", "1,000.00", "y"}},
        {"  a  ,   b  ", ",", {"a  ", "b"}},
        {"a::b::c", "::", {"a", "b", "c"}},
        {"pre\"in,side\"X,next", ",", {"in,side", "", "next"}}, // "X" stands where "," was expected
        {"\"q\",z", ",", {"q", "z"}},
        {"a\"b,c", ",", {"a\"b", "c"}},
        {"one", ",", {"one"}},
    };
    for (const Case& c : cases) {
        QStringList parts;
        long count = -1;
        mv::ParseDelim(c.text, count, parts, c.delimiter);
        EXPECT_EQ(count, c.parts.size()) << c.text;
        EXPECT_EQ(parts.mid(1, count), c.parts) << c.text;
    }
}

TEST(ParseDelim, BlankTextClears) {
    QStringList parts = {"a", "b"};
    long count = 5;
    mv::ParseDelim("   ", count, parts, ",");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(parts, (QStringList{"", ""}));
}

TEST(LikeMatch, CaseAndBlanksIgnored) {
    testsupport::ScopedPrompter prompter;
    EXPECT_TRUE(mv::LikeMatch("ibm", "IBM"));
    EXPECT_TRUE(mv::LikeMatch("  IBM  ", "ibm"));
    EXPECT_TRUE(mv::LikeMatch("Vanguard 500", "VANGUARD*"));
    EXPECT_TRUE(mv::LikeMatch("X1", "x#"));
    // The pattern must cover the whole text, so a mere prefix fails without a wildcard.
    EXPECT_FALSE(mv::LikeMatch("IBM", "IB"));
    EXPECT_TRUE(mv::LikeMatch("f", "[A-G]"));
}

TEST(MatchPatternList, Lists) {
    testsupport::ScopedPrompter prompter;
    EXPECT_TRUE(mv::MatchPatternList("IBM", "IBM, MSFT"));
    EXPECT_TRUE(mv::MatchPatternList("msft", "IBM, MSFT"));
    EXPECT_FALSE(mv::MatchPatternList("AAPL", "IBM, MSFT"));
    // Blank list entries match nothing rather than everything.
    EXPECT_FALSE(mv::MatchPatternList("AAPL", " , , "));
    EXPECT_TRUE(mv::MatchPatternList("VFIAX", "'VF*' 'FX*'"));
    EXPECT_TRUE(mv::MatchPatternList("Big Fund", "\"big fund\" other"));
    // A bracket list with a blank is one pattern, not a list.
    EXPECT_TRUE(mv::MatchPatternList("a", "[a ]"));
    EXPECT_TRUE(mv::MatchPatternList(" ", "[a ]") == false); // the text is trimmed to ""
    EXPECT_FALSE(mv::MatchPatternList("IBM", "[a ]"));
    // A single pattern keeps its apostrophe.
    EXPECT_TRUE(mv::MatchPatternList("o'neil", "O'NEIL"));
    // Splitting "[a ]" at its blank would leave the unclosed "[a", an invalid pattern that would
    // raise a box.
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST(LikeMatch, InvalidPatternAsksOnceThenIsSilent) {
    // Without this, a No or Cancel from an earlier test would suppress the first box.
    mv::ResetLikeMessages();
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbYes).Answer(vb::vbNo);
    EXPECT_FALSE(mv::LikeMatch("IBM", "[ab"));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    const vb::MessageBoxRequest& box = prompter.LastBox();
    EXPECT_EQ(box.prompt, "Error:Invalid pattern string 93 with Like function for strings(IBM [ab)\r\n\r\n"
                          "Continue to receive messages?");
    EXPECT_EQ(box.buttonsCode(), vb::vbYesNoCancel);
    EXPECT_EQ(box.icon(), vb::MsgIcon::None);
    EXPECT_EQ(box.defaultAnswer(), vb::vbYes);
    EXPECT_FALSE(box.titleGiven);

    // Yes kept the messages on; No turns them off for the rest of the run.
    EXPECT_FALSE(mv::MatchPatternList("IBM", "[z-a]"));
    // A reversed range is invalid too, and the list matcher raises the same question.
    EXPECT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_FALSE(mv::LikeMatch("IBM", "[ab"));
    EXPECT_FALSE(mv::LikeMatch("IBM", "IBM["));
    // Once silenced, invalid patterns still return false but ask nothing.
    EXPECT_EQ(prompter.Boxes().size(), 2u);
}

TEST(LikeMatch, CancelAlsoSilences) {
    mv::ResetLikeMessages();
    testsupport::ScopedPrompter prompter;
    prompter.Answer(vb::vbCancel);
    EXPECT_FALSE(mv::LikeMatch("IBM", "[ab"));
    EXPECT_FALSE(mv::LikeMatch("IBM", "[ab"));
    EXPECT_EQ(prompter.Boxes().size(), 1u);
}
