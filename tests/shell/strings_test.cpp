/*
 * Pins the exact results of the text helpers by calling them with literals, edge cases included,
 * so a change in one of these results is a change for their callers. Most cases stand alone; the
 * case options are the exception, since they read the global SysSettings and need it reset first.
 * The sorting tests share a helper that builds an index, has it sorted and reads the strings back
 * through it. Strings and index both count from 1 there, with slot 0 as a placeholder.
 */
#include "shell/globals.h"
#include "shell/strings.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

// A single ampersand goes only when a letter follows it, and a pair becomes one. Before a blank or
// at the end it is ordinary text and stays.
TEST(Ampersands, StripAmpersands) {
    EXPECT_EQ(mv::StripAmpersands("F&ile"), "File");
    EXPECT_EQ(mv::StripAmpersands("a&&b"), "a&b");
    EXPECT_EQ(mv::StripAmpersands("Save & Close"), "Save & Close");
    EXPECT_EQ(mv::StripAmpersands("Close&"), "Close&");
    // Three in a row become two where the third is not followed by a letter.
    EXPECT_EQ(mv::StripAmpersands("a&&&"), "a&&");
    EXPECT_EQ(mv::StripAmpersands("x &&& y"), "x && y");
    // The pair gives one ampersand, and the third, standing before a letter, is dropped.
    EXPECT_EQ(mv::StripAmpersands("a&&&b"), "a&b");
    EXPECT_EQ(mv::StripAmpersands("plain"), "plain");
}

TEST(Ampersands, EscapeAmpersand) {
    EXPECT_EQ(mv::EscapeAmpersand("Smith & Jones"), "Smith && Jones");
    EXPECT_EQ(mv::EscapeAmpersand("A&"), "A&&");
    EXPECT_EQ(mv::EscapeAmpersand("plain"), "plain");
}

// The result is the upper-case code of the marked letter, or -1 when there is none or the control
// is disabled. A doubled ampersand is skipped, so the search goes on to the C of cancel.
TEST(Ampersands, AccelKeyOf) {
    EXPECT_EQ(mv::AccelKeyOf("&Open", true), 'O');
    EXPECT_EQ(mv::AccelKeyOf("E&xit", true), 'X');
    EXPECT_EQ(mv::AccelKeyOf("&Open", false), -1);
    EXPECT_EQ(mv::AccelKeyOf("Open", true), -1);
    EXPECT_EQ(mv::AccelKeyOf("Open&", true), -1);
    EXPECT_EQ(mv::AccelKeyOf("A&&B &cancel", true), 'C');
    EXPECT_EQ(mv::AccelKeyOf("A&&B", true), -1);

    QPushButton button("&Post");
    EXPECT_EQ(mv::AccelKeyOf(&button), 'P');
    button.setEnabled(false);
    EXPECT_EQ(mv::AccelKeyOf(&button), -1);
    QAction action("Sa&ve");
    EXPECT_EQ(mv::AccelKeyOf(&action), 'V');
}

TEST(Ampersands, CaptionTexts) {
    QAction item("&Save && Close...");
    EXPECT_EQ(mv::MenuCaptionText(&item), "Save & Close");
    EXPECT_EQ(mv::CaptionText("&Find..."), "Find");
    QLabel label("&Name && Address");
    // Unlike a menu caption, a label's text loses its marker but keeps the doubled ampersand.
    EXPECT_EQ(mv::LabelCaptionText(&label), "Name && Address");
}

TEST(SearchReplace, ReplaceCharAndStr) {
    // Only the first character of the replacement is used, and an empty replacement changes
    // nothing.
    EXPECT_EQ(mv::ReplaceChar("a-b-c", '-', "_x"), "a_b_c");
    EXPECT_EQ(mv::ReplaceChar("a-b", '-', ""), "a-b");
    EXPECT_EQ(mv::ReplaceStr("a.b.c", ".", ".."), "a..b..c");
    // Matches are taken from the left without overlap: the first two letters become b and the last
    // a remains.
    EXPECT_EQ(mv::ReplaceStr("aaa", "aa", "b"), "ba");
    EXPECT_EQ(mv::ReplaceStr("abc", "", "x"), "abc");
    // One pass only: text produced by a replacement is not unescaped again.
    EXPECT_EQ(mv::UnescapeAmp("A&amp;B &amp;amp;"), "A&B &amp;");
}

TEST(SearchReplace, StripStrAndStripAll) {
    QString text = "one two one";
    // Removes the first occurrence only, and changes the caller's string as well as returning it.
    EXPECT_EQ(mv::StripStr(text, "one"), " two one");
    EXPECT_EQ(text, " two one");
    EXPECT_EQ(mv::StripAll("one two one", "one"), " two ");
    EXPECT_EQ(mv::StripAll("abab", "ab"), "");
    EXPECT_EQ(mv::StripAll("ababab", "ab"), ""); // "ab" with "ab" inserted in its middle: "a" "ab" "b"
    // Removal repeats until nothing matches: taking out the inner ab leaves a new ab, which goes
    // too.
    EXPECT_EQ(mv::StripAll("aabb", "ab"), "");
}

TEST(SearchReplace, ListsNullsDigitsDots) {
    EXPECT_EQ(mv::LinesToCommaList("a\r\nb\r\n"), "a,b");
    // Only one final line end is dropped; the empty line before it still yields its comma.
    EXPECT_EQ(mv::LinesToCommaList("a\r\n\r\n"), "a,");
    EXPECT_EQ(mv::TabsToCommaList("a\tb\t"), "a,b");
    EXPECT_EQ(mv::NullsToBlanks(QString("a") + QChar(0) + "b"), "a b");
    EXPECT_EQ(mv::NullTerm(QString("abc") + QChar(0) + "junk"), "abc");
    // Without a null character the result is empty, not the whole text.
    EXPECT_EQ(mv::NullTerm("abc"), "");
    EXPECT_EQ(mv::NullTerm(QString(QChar(0)) + "abc"), "");
    EXPECT_EQ(mv::RemoveDigits("a1b22c3"), "abc");
    EXPECT_EQ(mv::TrimTrailingDot("Inc.."), "Inc.");
}

TEST(SearchReplace, StripQuotes) {
    EXPECT_EQ(mv::StripQuotes("  '\"abc\"'  "), "abc");
    // Apostrophes come off before double quotes, each once, so an inner apostrophe pair survives.
    EXPECT_EQ(mv::StripQuotes("\"'abc'\""), "'abc'");
    // An opening quote is removed even when no closing one follows.
    EXPECT_EQ(mv::StripQuotes("\"C:\\a b\\qmsql.ini"), "C:\\a b\\qmsql.ini");
}

// Fields count from 1. Field 0, a field past the last and an empty separator all give an empty
// string.
TEST(Fields, NthField) {
    EXPECT_EQ(mv::NthField("  alone  ", 1, ","), "alone");
    EXPECT_EQ(mv::NthField("a,b,c", 2, ","), "b");
    EXPECT_EQ(mv::NthField("a,b,c", 3, ","), "c");
    EXPECT_EQ(mv::NthField("a,b,c", 4, ","), "");
    EXPECT_EQ(mv::NthField("a,,c", 2, ","), "");
    EXPECT_EQ(mv::NthField("a,b", 0, ","), "");
    EXPECT_EQ(mv::NthField("a,b", 1, ""), "");
    // The leading tab makes field 1 empty, so x is field 2.
    EXPECT_EQ(mv::NthField("\tx\ty\t", 2, "\t"), "x");
}

TEST(Fields, Pieces) {
    EXPECT_EQ(mv::TextBeforeLastBlank("Buy 100 IBM"), "Buy 100");
    EXPECT_EQ(mv::TextBeforeLastBlank("IBM"), "");
    EXPECT_EQ(mv::TextBeforeLastBlank(""), "");
    EXPECT_EQ(mv::TextBeforeHyphen(" Cash - Money Market "), "Cash");
    // The text is trimmed only when a hyphen was found.
    EXPECT_EQ(mv::TextBeforeHyphen("  no hyphen  "), "  no hyphen  ");
    EXPECT_EQ(mv::JoinWithBlank("", "b"), "b");
    EXPECT_EQ(mv::JoinWithBlank("a", ""), "a");
    EXPECT_EQ(mv::JoinWithBlank("a", "b"), "a b");
    // The blank is masked like letters and digits; the punctuation shown here is kept.
    EXPECT_EQ(mv::MaskChars("12-34 5.6,7+&/#a"), "XX-XXXX.X,X+&/#X");
}

TEST(Names, ProperCase) {
    EXPECT_EQ(mv::ProperCase("JOHN SMITH"), "John Smith");
    EXPECT_EQ(mv::ProperCase("SMITH&JONES/ACME"), "Smith&Jones/Acme");
    // An apostrophe or a hyphen does not start a new word, unlike the marks in the other cases.
    EXPECT_EQ(mv::ProperCase("O'BRIEN-WEST"), "O'brien-west");
    EXPECT_EQ(mv::ProperCase("a.b,c?d"), "A.B,C?D");
    EXPECT_EQ(mv::ProperCase(""), "");
}

TEST(Names, ByOption) {
    // After the reset both conversions are active; setting the two options to 1 turns them off.
    mv::ResetProgramGlobals();
    EXPECT_EQ(mv::ProperByOption("ACME CO"), "Acme Co");
    EXPECT_EQ(mv::UCaseByOption("Cash"), "CASH");
    mv::SysSettings[97] = 1;
    mv::SysSettings[96] = 1;
    EXPECT_EQ(mv::ProperByOption("ACME CO"), "ACME CO");
    EXPECT_EQ(mv::UCaseByOption("Cash"), "Cash");
}

TEST(Paths, PiecesOfPaths) {
    EXPECT_EQ(mv::JoinPath("C:\\Data", "a.mvo"), "C:\\Data\\a.mvo");
    EXPECT_EQ(mv::JoinPath("C:\\Data\\", "a.mvo"), "C:\\Data\\a.mvo");
    EXPECT_EQ(mv::BuildPath("C:\\Data", "a.mvo"), "C:\\Data\\a.mvo");
    // Folders of this system join with "/".
    EXPECT_EQ(mv::JoinPath("/home/ann/maravel", "qmsql.ini"), "/home/ann/maravel/qmsql.ini");
    EXPECT_EQ(mv::JoinPath("/home/ann/maravel/", "qmsql.ini"), "/home/ann/maravel/qmsql.ini");
    // An empty folder still gets a separator, so the result is an absolute path.
    EXPECT_EQ(mv::JoinPath("", "qmsql.ini"), "/qmsql.ini");
    EXPECT_EQ(mv::FolderOfPath("C:\\Data\\Stmt\\x.ofx"), "C:\\Data\\Stmt\\");
    EXPECT_EQ(mv::FileOfPath("C:\\Data\\Stmt\\x.ofx"), "x.ofx");
    EXPECT_EQ(mv::FolderOfPath("x.ofx"), "");
    EXPECT_EQ(mv::FileOfPath("x.ofx"), "x.ofx");
    EXPECT_EQ(mv::TextAfterLast("a.b.c", '.'), "c");
    EXPECT_EQ(mv::TextAfterLast("abc", '.'), "");
    EXPECT_EQ(mv::TextAfterLast("", '.'), "");
    EXPECT_EQ(mv::DotExtension("stmt.2004.ofx"), ".ofx");
    // A name without a dot gives a lone dot, but an empty name gives an empty string.
    EXPECT_EQ(mv::DotExtension("README"), ".");
    EXPECT_EQ(mv::DotExtension(""), "");
    EXPECT_EQ("OFX Files" + mv::DialogFilterItem("*.ofx"), "OFX Files (*.ofx)|*.ofx");
}

namespace {
// Starts from the identity order and returns the strings as the sorted index lists them; the
// strings themselves are not moved.
std::vector<QString> Sorted(const std::vector<QString>& strings, long count) {
    std::vector<long> index(static_cast<size_t>(count) + 1, 0);
    for (long i = 1; i <= count; ++i)
        index[static_cast<size_t>(i)] = i;
    mv::SortStrIndex(strings, index, count);
    std::vector<QString> out;
    for (long i = 1; i <= count; ++i)
        out.push_back(strings[static_cast<size_t>(index[static_cast<size_t>(i)])]);
    return out;
}
} // namespace

TEST(Sorting, SortStrIndexAscendsByCode) {
    const std::vector<QString> strings = {"",       "pear", "Apple",  "fig",  "apple", "Zebra", "kiwi",
                                          "banana", "fig",  "Cherry", "date", "elder", "grape", "Apple"};
    // Each count sorts only that many strings from slot 1, so the rest must not appear in the
    // result.
    for (long count : {2L, 3L, 4L, 5L, 8L, 13L}) {
        std::vector<QString> expected(strings.begin() + 1, strings.begin() + 1 + count);
        std::stable_sort(expected.begin(), expected.end());
        EXPECT_EQ(Sorted(strings, count), expected) << count;
    }
    // Upper case before lower case.
    EXPECT_EQ(Sorted({"", "b", "B", "a", "A"}, 4), (std::vector<QString>{"A", "B", "a", "b"}));
}

TEST(Sorting, LargeInputsSort) {
    std::vector<QString> strings(1);
    // 7919 and 1000 share no factor, so the 500 values are distinct and ties cannot matter.
    // Padding to four digits (919 becomes 0919) makes text order equal numeric order.
    for (int i = 0; i < 500; ++i)
        strings.push_back(QString::number((i * 7919) % 1000).rightJustified(4, '0'));
    auto expected = std::vector<QString>(strings.begin() + 1, strings.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Sorted(strings, 500), expected);
}

// With fewer than two strings the index is not even initialised: the 9 and 3 come back untouched.
TEST(Sorting, CountBelowTwoLeavesIndexAlone) {
    std::vector<long> index = {9, 3, 1};
    mv::SortStrIndex({"", "b", "a", "c"}, index, 1);
    EXPECT_EQ(index, (std::vector<long>{9, 3, 1}));
    mv::SortStrIndex({"", "b", "a", "c"}, index, 0);
    EXPECT_EQ(index, (std::vector<long>{9, 3, 1}));
}

TEST(Sorting, EqualStringsKeepTheirOrder) {
    const std::vector<QString> strings = {"", "x", "a", "x", "a"};
    std::vector<long> index = {0, 1, 2, 3, 4};
    mv::SortStrIndex(strings, index, 4);
    // Both a strings come first as 2, 4 and both x strings follow as 1, 3, each pair in its
    // original order.
    EXPECT_EQ(index, (std::vector<long>{0, 2, 4, 1, 3}));
}
