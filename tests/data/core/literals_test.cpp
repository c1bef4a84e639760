/*
 * Checks the helpers that turn values into SQL literals and those that join pieces into whole
 * statements, comparing the exact text down to its blanks. Packed dates and the rounding of
 * dollars to cents are covered as well.
 */
#include "data/core/field_readers.h"
#include "data/core/table_module.h"
#include "shell/numbers.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace mv;

TEST(Literals, TextNumbersBooleans) {
    EXPECT_EQ(SQLQuote("O'Neil"), "'O''Neil'");
    EXPECT_EQ(SQLQuote(QString("memo") + QChar(0) + "tail"), "'memotail'"); // no NUL into SQL
    EXPECT_EQ(SQLSetText("Name", ""), "Name=NULL");
    EXPECT_EQ(SQLSetText("Name", " "), "Name=' '");
    EXPECT_EQ(SQLQuoteInt(-12), "'-12'");
    EXPECT_EQ(SQLQuoteLong(2147483647), "'2147483647'");
    EXPECT_EQ(BoolDigit(-1), "1");
    EXPECT_EQ(SQLQuoteBool(0), "'0'");
    EXPECT_TRUE(IsTrueText("yEs"));
    EXPECT_FALSE(IsTrueText(" yes"));
    EXPECT_TRUE(IsTrueText("ON"));
    EXPECT_FALSE(IsTrueText("no"));
}

TEST(Literals, DoublesUseAPointWhateverTheLocale) {
    // A default-built QLocale copies the current default, which is process-wide and has to be put
    // back for later tests. German writes a decimal comma, so formatting by locale would give
    // 1234,5.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SQLQuoteDouble(1234.5), "'1234.5'");
    EXPECT_EQ(SQLQuoteDouble(-0.25), "'-0.25'");
    QLocale::setDefault(saved);
}

TEST(Literals, PackedDatesKeepTheirCentury) {
    struct Case {
        QDate date;
        const char* text;
    } cases[] = {
        {QDate(1999, 1, 5), "1999-01-05"},
        {QDate(2029, 12, 31), "2029-12-31"},
        {QDate(2035, 6, 15), "2035-06-15"},
        {QDate(2079, 1, 1), "2079-01-01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SQLPackedDateText(DateToPacked(c.date)), c.text) << c.text;
    EXPECT_EQ(SQLPackedDateText(0), "1801-01-01");
    // Day 0 of this count is 1899-12-30, so 2.0 falls on 1900-01-01.
    EXPECT_EQ(SQLDateText(2.0), "1900-01-01");
}

TEST(Literals, MoneyRoundsHalvesToTheEvenCent) {
    // 0.125 and 0.375 are exact in binary, so these are true ties: 12.5 cents goes to the even 12
    // and 37.5 to the even 38, where rounding halves up would give 13.
    EXPECT_EQ(CentsFromDollars(0.125), 12);
    EXPECT_EQ(CentsFromDollars(0.375), 38);
    EXPECT_EQ(CentsFromDollars(-0.125), -12);
    EXPECT_EQ(CentsFromDollars(12.34), 1234);
    EXPECT_DOUBLE_EQ(DollarsFromCents(1234), 12.34);
}

TEST(SqlTexts, PiecesAndKeys) {
    EXPECT_EQ(KeyWhere({{"Entity_No", 3}, {"Group_No", 17}}), "Entity_No = 3 AND Group_No = 17");
    EXPECT_EQ(SelectText("*", "COA", "Entity_No = 3"), "SELECT *  FROM COA WHERE Entity_No = 3");
    EXPECT_EQ(SelectText("Index_No", "COAIdx", "Entity_No = 3"),
              "SELECT Index_No FROM COAIdx WHERE Entity_No = 3");
    EXPECT_EQ(InsertText("COAIdx", {"Entity_No", "Index_No"}, {"'3'", "'12'"}),
              "INSERT INTO COAIdx (Entity_No,Index_No) VALUES ('3', '12')");
    // Here false drops the blank between the table name and the column list.
    InsertStyle tight{false, " VALUES(", ","};
    EXPECT_EQ(InsertText("Address", {"Address_No", "Name"}, {"'1'", "''"}, tight),
              "INSERT INTO Address(Address_No,Name) VALUES('1','')");
    EXPECT_EQ(UpdateText("COA", {"Format_Type='12'", "Name=NULL"}, "Entity_No = 3"),
              "UPDATE COA SET Format_Type='12', Name=NULL WHERE Entity_No = 3");
    EXPECT_EQ(SQLAddSemicolon("SELECT 1"), "SELECT 1;");
    // A semicolon followed only by blanks counts as present, so the text comes back unchanged.
    EXPECT_EQ(SQLAddSemicolon("SELECT 1;  "), "SELECT 1;  ");
}
