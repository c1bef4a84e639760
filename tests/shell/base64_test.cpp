/*
 * Checks two text codings: base64 over the Windows-1252 bytes of a string, and an eight-character
 * packing that adds a different amount at each position. Encoding and decoding are first compared
 * with fixed pairs, then with each other on long text and on the single-byte characters. Both
 * Base64Encode and PackPW report through an optional flag whether the text could be coded, and
 * return an empty string when it could not. Decoding takes no flag here; it drops what does not
 * form a whole group of four.
 */
#include "shell/base64.h"

#include <gtest/gtest.h>

TEST(Base64, Rfc4648Vectors) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"},
                          {"abc", "YWJj"},
                          {"a", "YQ=="},
                          {"ab", "YWI="}};
    for (const Case& c : cases) {
        EXPECT_EQ(mv::Base64Encode(c.plain), c.encoded) << c.plain;
        // The empty pair is checked for encoding alone; the other encoded texts hold at least one
        // full group of four.
        if (QString(c.encoded).size() >= 4) {
            EXPECT_EQ(mv::Base64Decode(c.encoded), c.plain) << c.encoded;
        }
    }
}

TEST(Base64, DecodeSkipsOutsideCharacters) {
    EXPECT_EQ(mv::Base64Decode("Zm9v\r\nYmFy"), "foobar");
    // Spaces fall between the letters and the padding too, so groups are formed from what is left
    // after skipping, not from fixed positions.
    EXPECT_EQ(mv::Base64Decode(" Z m 9 v Y g = = "), "foob");
    EXPECT_EQ(mv::Base64Decode("Zm9vYmE=\n"), "fooba");
}

TEST(Base64, ShortAndIncomplete) {
    EXPECT_EQ(mv::Base64Decode("Zm9"), "");
    EXPECT_EQ(mv::Base64Decode("Zm9vYm"), "foo"); // the incomplete group is ignored
    // Y is 24 and W is 22: the first byte is 24 * 4 + 1 = 97, "a". The low four bits of W give 6 *
    // 16 = 96, the backquote, with the "=" adding nothing.
    EXPECT_EQ(mv::Base64Decode("YW=j"), "a`");    // a third "=" with a fourth letter: two bytes
}

TEST(Base64, NoLineBreaksInLongResults) {
    const QString text(300, QLatin1Char('x'));
    const QString encoded = mv::Base64Encode(text);
    // 300 bytes make 100 groups of three, each written as four characters.
    EXPECT_EQ(encoded.size(), 400);
    EXPECT_FALSE(encoded.contains('\n'));
    EXPECT_EQ(mv::Base64Decode(encoded), text);
}

TEST(Base64, SingleByteRoundTrip) {
    QString all;
    for (int b = 0; b < 256; ++b)
        all += QChar(b >= 0x80 && b <= 0x9F ? 0x20AC : b);
    // The loop put a euro sign wherever the code was 0x80 to 0x9F, since Windows-1252 uses those
    // bytes for other characters. These three add more characters whose Unicode value does not fit
    // in a byte.
    all += QString::fromUtf8("\u2122\u0153\u2026");
    EXPECT_EQ(mv::Base64Decode(mv::Base64Encode(all)), all);
    // The euro sign travels as its Windows-1252 byte 0x80.
    EXPECT_EQ(mv::Base64Encode(QString::fromUtf8("\u20AC")), "gA==");
}

TEST(Base64, CharactersWithoutAByteCannotBeEncoded) {
    bool ok = true;
    // One character without a byte empties the whole result; the four good letters before it are
    // not returned.
    EXPECT_EQ(mv::Base64Encode(QString::fromUtf8("pass\u0101"), &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(mv::Base64Encode("pass", &ok), "cGFzcw==");
    EXPECT_TRUE(ok);
}

TEST(PackPW, ShiftsEachPosition) {
    bool ok = false;
    const QString packed = mv::PackPW("AAAAAAAA", &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(packed.size(), 8);
    // 65 + 155 = 220, 65 + 153 = 218, ... 65 + 141 = 206.
    for (int p = 1; p <= 8; ++p)
        EXPECT_EQ(packed.at(p - 1).unicode(), 65 + 157 - 2 * p) << p;
    // The amount added drops by 2 from one position to the next, so a run of equal letters never
    // gives equal neighbours.
    for (int p = 1; p < 8; ++p)
        EXPECT_NE(packed.at(p - 1), packed.at(p));
}

TEST(PackPW, CodesInTheWindowsRangeUseItsCharacters) {
    bool ok = false;
    // "!" (33) + 155 = 188 at position 1, "(" (40) + 153 = 193 at 2, "#" (35) + 141 = 176 at 8.
    const QString packed = mv::PackPW("!(ABCDE#", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(packed.at(0).unicode(), 188);
    EXPECT_EQ(packed.at(1).unicode(), 193);
    EXPECT_EQ(packed.at(7).unicode(), 176);
    // A code landing in 0x80-0x9F comes out as its Windows-1252 character.
    const QString low = mv::PackPW(QString(QChar(0x05)) + "AAAAAAA", &ok); // 5 + 155 = 160
    EXPECT_EQ(low.at(0).unicode(), 160);
    // The control character stands in its own literal because a hex escape takes in all hex digits
    // after it, and "A" is one.
    const QString oe = mv::PackPW(QString("\x01") + "AAAAAAA", &ok); // 1 + 155 = 156 = 0x9C
    EXPECT_EQ(oe.at(0), QChar(0x0153));
}

TEST(PackPW, OutOfRangeIsRefused) {
    bool ok = true;
    EXPECT_EQ(mv::PackPW("short", &ok), "");
    EXPECT_FALSE(ok);
    // "z" overflows at the last position as well, where the amount is smallest: 122 + 141 = 263.
    EXPECT_EQ(mv::PackPW("zzzzzzzz", &ok), ""); // 122 + 155 > 255
    EXPECT_FALSE(ok);
    // Text beyond eight characters is no error, while fewer than eight is; the flag returns to
    // true.
    EXPECT_EQ(mv::PackPW("AAAAAAAAextra", &ok).size(), 8);
    EXPECT_TRUE(ok);
}
