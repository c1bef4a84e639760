// Searching UTF-16 text eight characters a step finds what a search character by character
// finds: at every place of a block and across its edges, from any start, in texts of any
// length, with characters that differ from the one looked for only in their high byte.
#include "platform/vb/char_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

qsizetype OneByOne(const std::u16string& text, qsizetype from, char16_t a, char16_t b) {
    for (qsizetype i = from; i < qsizetype(text.size()); ++i)
        if (text[size_t(i)] == a || text[size_t(i)] == b) return i;
    return -1;
}

TEST(CharSearch, FindsWhatASearchCharacterByCharacterFinds) {
    // Filler that looks like the characters searched for in one byte of two.
    const char16_t filler[] = {u'a', u'\u013C', u'\u3C00', u'\u0A0D', u'\u0D0A', u'>'};
    const struct {
        const char* name;
        char16_t a;
        char16_t b;
    } searches[] = {{"tag start", u'<', u'<'}, {"line end", u'\r', u'\n'}, {"high character", u'\u20AC', u'\uFFFF'}};
    for (const auto& s : searches) {
        SCOPED_TRACE(s.name);
        for (size_t length = 0; length <= 40; ++length) {
            std::u16string text;
            for (size_t i = 0; i < length; ++i)
                text += filler[(i * 7 + length) % std::size(filler)];
            // None at all, then one or two at each place.
            std::vector<std::u16string> texts = {text};
            for (size_t at = 0; at < length; ++at) {
                std::u16string one = text;
                one[at] = s.a;
                texts.push_back(one);
                if (at + 9 < length) {
                    one[at + 9] = s.b;
                    texts.push_back(one);
                }
                std::u16string other = text;
                other[at] = s.b;
                texts.push_back(other);
            }
            for (const std::u16string& t : texts)
                for (qsizetype from = 0; from <= qsizetype(length) + 1; ++from) {
                    const qsizetype n = qsizetype(t.size());
                    EXPECT_EQ(vb::FindEither16(t.data(), from, n, s.a, s.b), OneByOne(t, from, s.a, s.b))
                        << "length " << length << " from " << from;
                    EXPECT_EQ(vb::FindChar16(t.data(), from, n, s.a), OneByOne(t, from, s.a, s.a))
                        << "length " << length << " from " << from;
                }
        }
    }
}

// The search stops at the length it is given, whatever follows in memory.
TEST(CharSearch, NothingPastTheGivenLengthIsFound) {
    const std::u16string text = u"abcdefghijklmnop<qrstuvwxyz<";
    for (qsizetype n = 0; n <= 16; ++n) {
        EXPECT_EQ(vb::FindChar16(text.data(), 0, n, u'<'), -1) << n;
        EXPECT_EQ(vb::FindEither16(text.data(), 0, n, u'<', u'z'), -1) << n;
    }
    EXPECT_EQ(vb::FindChar16(text.data(), 0, 17, u'<'), 16);
    EXPECT_EQ(vb::FindChar16(text.data(), 17, qsizetype(text.size()), u'<'), 27);
}

} // namespace
