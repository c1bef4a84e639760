/*
 * Checks the conversion between Windows-1252 bytes and text in both directions, and the classic
 * one-based string functions. The round-trip tests decode a run of bytes and encode the result
 * again, so a byte lost either way shows as a difference.
 */
#include "platform/vb/cp1252.h"
#include "platform/vb/vb_text.h"

#include <gtest/gtest.h>

TEST(Cp1252, HighRangeRoundTrip) {
    QByteArray bytes;
    for (int b = 0x80; b <= 0x9F; ++b)
        bytes.append(static_cast<char>(b));
    const QString text = vb::FromCp1252(bytes);
    ASSERT_EQ(text.size(), 32);
    EXPECT_EQ(text.at(0), QChar(0x20AC));    // euro
    // The index is the byte less 0x80, so 0x19 stands for byte 0x99.
    EXPECT_EQ(text.at(0x19), QChar(0x2122)); // trade mark
    EXPECT_EQ(text.at(0x1F), QChar(0x0178)); // Y diaeresis
    EXPECT_EQ(text.at(0x01), QChar(0x0081)); // unassigned: kept as its control character
    bool ok = false;
    EXPECT_EQ(vb::ToCp1252(text, &ok), bytes);
    EXPECT_TRUE(ok);
}

TEST(Cp1252, EveryByteRoundTrips) {
    QByteArray bytes;
    for (int b = 0; b <= 255; ++b)
        bytes.append(static_cast<char>(b));
    EXPECT_EQ(vb::ToCp1252(vb::FromCp1252(bytes)), bytes);
}

TEST(Cp1252, LatinOneAndUnmappable) {
    EXPECT_EQ(vb::Cp1252Code(QChar(0xE9)), 0xE9);
    EXPECT_EQ(vb::Cp1252Code(QChar(0x0080)), -1); // U+0080 is not the euro's byte
    EXPECT_EQ(vb::Cp1252Code(QChar(0x0101)), -1);
    bool ok = true;
    EXPECT_EQ(vb::ToCp1252(QString::fromUtf8("a\u0101b"), &ok), QByteArray("a?b"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(vb::Asc(QChar(0x20AC)), 0x80);
    EXPECT_EQ(vb::Chr(0x80), QChar(0x20AC));
}

TEST(Text, ClassicFunctions) {
    // Trim takes off spaces alone: the outer tabs stay and shield the spaces inside them.
    EXPECT_EQ(vb::Trim("\t a b \t"), "\t a b \t");
    EXPECT_EQ(vb::Trim("  a b  "), "a b");
    EXPECT_EQ(vb::Mid("abcdef", 3, 2), "cd");
    EXPECT_EQ(vb::Mid("abcdef", 5), "ef");
    EXPECT_EQ(vb::Mid("abc", 9, 2), "");
    EXPECT_EQ(vb::Left("abc", 5), "abc");
    EXPECT_EQ(vb::Right("abc", 2), "bc");
    EXPECT_EQ(vb::Right("abc", -1), "");
    EXPECT_EQ(vb::InStr("abcabc", "c"), 3);
    // The start limits the search, but the result still counts from the beginning of the text.
    EXPECT_EQ(vb::InStr(4, "abcabc", "c"), 6);
    EXPECT_EQ(vb::InStr(7, "abcabc", "c"), 0);
    // An empty search text is found at the start position itself, while an empty text gives 0.
    EXPECT_EQ(vb::InStr(2, "abc", ""), 2);
    EXPECT_EQ(vb::InStr("", ""), 0);
    EXPECT_EQ(vb::InStrRev("a\\b\\c", "\\"), 4);
    EXPECT_EQ(vb::Space(3), "   ");
}
