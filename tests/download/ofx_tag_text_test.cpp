// The tag reader's small helpers give what the plain Qt calls give: a tag's text and kind,
// read the first time and every time after; a value trimmed; a text copied into a field
// that keeps its storage.
#include "download/ofx_tags.h"

#include <gtest/gtest.h>

#include <string>

using namespace mv::ofx;

namespace {

// Tags of every length, tags that share their first and last characters and differ only
// between them, tags in lower or mixed case and above ASCII, read one after another.
TEST(OFXTagText, EachTagReadsAsItsUpperCaseTextAndKind) {
    const QStringList tags = {
        "<>",           "<A>",          "</>",         "<AB>",          "<ABC>",          "<ABCD>",
        "<ABCDE>",      "<ABCDEF>",     "<ABCDXEFGH>", "<ABCDYEFGH>",   "<ABCDXXEFGH>",   "<ABCDYXEFGH>",
        "<ABCDXYEFGH>", "<BUYSTOCK>",   "</BUYSTOCK>", "<buystock>",    "</BuyStock>",    "<UNITS>",
        "<UNITPRICE>",  "<DTSTART>",    "<DTEND>",     "</DTSTART>",    "</DTEND>",       "<SECID>",
        "</SECID>",     "<STOCKINFO>",  "</MFINFO>",   "<INVTRANLIST>", "</INVTRANLIST>", "<BANKMSGSRSV1>",
        "<\u00C4>",     "<stra\u00DFe>"};
    // The first round keeps each tag, the next ones find it kept.
    for (int round = 0; round < 3; ++round)
        for (const QString& raw : tags) {
            SCOPED_TRACE(raw.toStdString() + " round " + std::to_string(round));
            InvTag kind = InvTag::Other;
            const QString text = TagText(raw, &kind);
            EXPECT_EQ(text, raw.toUpper());
            EXPECT_EQ(kind, InvTagOf(raw.toUpper()));
        }
}

TEST(OFXTagText, ValuesTrimAsQtTrimsThem) {
    const QStringList values = {
        "",      " ",       "\t\r\n",  "12.5",          " 12.5",  "12.5 ",   "\t12.5\t",
        "a b",   "\u00A0x", "x\u00A0", "\u3000x\u3000", "\u00E9", "\u00E9 ", "\x01x\x01",
        "x\x7F", "~x~",     "!"};
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        EXPECT_EQ(Trimmed(v).toString(), QStringView(v).trimmed().toString());
        EXPECT_EQ(Trimmed(v).size(), QStringView(v).trimmed().size());
    }
}

// A field's own storage is written over; storage another text shares is left to it; a source
// that lies inside the field (its own rest) is read before it is written over.
TEST(OFXTagText, AssignTextCopiesTheCharacters) {
    QString field = QStringLiteral("a longer text");
    const QString shared = field;
    AssignText(field, u"12.5");
    EXPECT_EQ(field, "12.5");
    EXPECT_EQ(shared, "a longer text");
    AssignText(field, u"20050115");
    EXPECT_EQ(field, "20050115");
    AssignText(field, QStringView(field).mid(4));
    EXPECT_EQ(field, "0115");
    AssignText(field, QStringView());
    EXPECT_TRUE(field.isEmpty());
    QString empty;
    AssignText(empty, u"x");
    EXPECT_EQ(empty, "x");
}

} // namespace
