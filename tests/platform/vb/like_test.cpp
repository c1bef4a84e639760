/*
 * Runs patterns against texts from a table, then covers malformed patterns, case folding and a
 * pattern with many stars. A malformed pattern is kept apart from a plain mismatch through a
 * result value or a flag.
 */
#include "platform/vb/vb_like.h"

#include <gtest/gtest.h>

TEST(Like, ClassicRules) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    // Wildcards inside brackets stand for themselves, and so does a hyphen at the edge of a set.
    // An empty [] takes up no character, so a[]b matches ab.
    const Case cases[] = {
        {"aBBBa", "a*a", true},
        {"F", "[A-Z]", true},
        {"F", "[!A-Z]", false},
        {"a2a", "a#a", true},
        {"aMa", "a[L-P]a", true},
        {"BAT123khg", "B?T*", true},
        {"CAT123khg", "B?T*", false},
        {"ab", "a?b", false},
        {"", "*", true},
        {"", "", true},
        {"x", "", false},
        {"abc", "abc", true},
        {"abc", "ABC", false},
        {"a-b", "a[-]b", true},
        {"a-b", "a[x-]b", true},
        {"a*b", "a[*]b", true},
        {"a?b", "a[?]b", true},
        {"a#b", "a[#]b", true},
        {"a[b", "a[[]b", true},
        {"a]b", "a]b", true},
        {"ab", "a[]b", true},
        {"a1", "a[!0-9]", false},
        {"ax", "a[!0-9]", true},
        {"IBM", "*B*", true},
        {"mississippi", "*ss*ss*", true},
        {"mississippi", "*ss*ss*ss*", false},
        {"12", "##", true},
        {"1a", "##", false},
        {"b", "[a-cx-z]", true},
        {"y", "[a-cx-z]", true},
        {"m", "[a-cx-z]", false},
    };
    for (const Case& c : cases) {
        // Starts out true so that a valid pattern has to clear it, even when the text does not
        // match.
        bool invalid = true;
        EXPECT_EQ(vb::Like(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), &invalid), c.match)
            << c.text << " Like " << c.pattern;
        EXPECT_FALSE(invalid);
    }
}

TEST(Like, InvalidPatterns) {
    // An unclosed bracket or a range that runs backwards is an error; Like still returns false,
    // and only the flag tells the two apart.
    for (const char* pattern : {"[abc", "a[", "[z-a]"}) {
        EXPECT_EQ(vb::LikeCompare("abc", pattern), vb::LikeResult::InvalidPattern) << pattern;
        bool invalid = false;
        EXPECT_FALSE(vb::Like("abc", pattern, &invalid));
        EXPECT_TRUE(invalid);
    }
}

TEST(Like, CaseInsensitiveOnRequest) {
    EXPECT_TRUE(vb::Like("ibm", "I[A-C]M", nullptr, Qt::CaseInsensitive));
    EXPECT_FALSE(vb::Like("ibm", "I[A-C]M"));
}

TEST(Like, LongStarRunsStayFast) {
    // The text has no b, so the match must fail; trying each way to share 4000 letters among 200
    // stars would practically never end.
    const QString text(4000, QLatin1Char('a'));
    const QString pattern = QString("*a").repeated(200) + "b";
    EXPECT_FALSE(vb::Like(text, pattern));
}
