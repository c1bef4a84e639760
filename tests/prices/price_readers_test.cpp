// The line readers on lines no price file should hold: nothing may stop the conversion.
#include "prices/price_readers.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mv;

TEST(PriceReaders, OddLinesNeverStopAReader) {
    const char* const lines[] = {"V",
                                 "V,",
                                 "V,E",
                                 "V,E,0401",
                                 "V,I,040105,GE",
                                 "V,I,040105,GE,E1",
                                 "V,E,040105,,,,",
                                 "V,E,040105,\"\",",
                                 "V,E,,,,,,,,,,,,,,,,,,",
                                 "V I 040105 IBM 85.25 040106",
                                 "01",
                                 "01IBM      85.25 1/ 5/04",
                                 "01IBM      85.25 ab/cd/ef",
                                 "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t",
                                 "a\tb\tc\td\tIBM\tf\t1\t\t\t\t\t\t\t\t2/30/2004\t",
                                 ",,,,,,",
                                 "\"unclosed,quote,1,2",
                                 "X,Y,1e999,99999999999999"};
    for (const char* text : lines) {
        UnpricedSymbolList list;
        for (int reader = 0; reader < 4; ++reader) {
            QString line = QString::fromLatin1(text), symbol, extra;
            double price = 0, date = 40109;
            switch (reader) {
            case 0:
                ReadFixedColumnPriceLine("f", line, symbol, price, date, extra, list);
                break;
            case 1:
                ReadTabPriceLine("f", line, symbol, price, date, list);
                break;
            case 2:
                ReadCsvPriceLine("f", line, symbol, price, date, extra, list);
                break;
            default:
                ReadIdcPriceLine("f", line, symbol, price, date, list);
                break;
            }
            EXPECT_TRUE(std::isfinite(date)) << text << " reader " << reader;
        }
        // Every report adds one row under the header.
        EXPECT_EQ(list.items.size(), list.hasEntries ? list.count + 1 : 0) << text;
    }
}

TEST(PriceReaders, RecordLayoutFieldsFollowTheirSeparators) {
    const struct {
        const char* line;
        const char* symbol;
        double price, date;
    } cases[] = {
        // The record's own date when no date field follows the price.
        {"V,E,040105,IBM,85.25", "IBM", 85.25, 40105},
        // Blanks separate like commas, except that the symbol runs to a comma.
        {"V E 040105 BRK B,  3100 040106", "BRK B", 3100, 40106},
        // A date field shorter than six characters reads across the next separator.
        {"V,E,040105,KO,50,0401,07", "KO", 50, 40100},
        // Type I: the date field carries the century.
        {"V,I,040105,GE,a,b,c,d,e,f,g,h,i,j,30.25,20040108", "GE", 30.25, 40108},
    };
    for (const auto& c : cases) {
        UnpricedSymbolList list;
        QString line = c.line, symbol;
        double price = 0, date = 0;
        ReadIdcPriceLine("f", line, symbol, price, date, list);
        EXPECT_EQ(symbol, c.symbol) << c.line;
        EXPECT_EQ(price, c.price) << c.line;
        EXPECT_EQ(date, c.date) << c.line;
        EXPECT_FALSE(list.hasEntries) << c.line;
    }
}

TEST(PriceReaders, TabFieldsCountOnlyWhenATabFollows) {
    EXPECT_EQ(DelimitedField("a\tb\tc", 2, "\t"), "b");
    EXPECT_EQ(DelimitedField("a\tb\tc", 3, "\t"), "");
    EXPECT_EQ(DelimitedField("a\tb\tc\t", 3, "\t"), "c");
    EXPECT_EQ(DelimitedField("  a\t", 1, "\t"), "a");
}

// A price with thousands separators is one number in every layout that has a price text, and a
// first group of 0 is a decimal comma ("0,500" is 0.5); any other comma makes the price
// invalid: listed, never priced at the digits before the comma.
TEST(PriceReaders, GroupedDigitsAreOneNumberAndAnyOtherCommaIsAnInvalidPrice) {
    const struct {
        const char* price;
        bool valid;
        double value;
    } cases[] = {
        {"1,234.50", true, 1234.5}, {"2,000", true, 2000},      {"1,234,567", true, 1234567},
        {"+1,234", true, 1234},     {"-1,234.5", true, -1234.5},
        // A first group of 0 is no thousands group: the comma is a decimal comma.
        {"0,500", true, .5},        {"0,050", true, .05},        {"0,125", true, .125},
        {"-0,500", true, -.5},      {"+0,5", true, .5},          {"0,000", true, 0},
        {"00,500", false, 0},       {"0,500,000", false, 0},     {"0,500.5", false, 0},
        {"0,", false, 0},           {"0,5e2", false, 0},
        {"1,234.", true, 1234},     {"85.25", true, 85.25},      {"1234.5", true, 1234.5},
        {".5", true, .5},           {"1,2", false, 0},           {"12,34", false, 0},
        {"1234,567", false, 0},     {",123", false, 0},          {"1,,234", false, 0},
        {"1,234,", false, 0},       {"1,2345", false, 0},        {"1,234.5,6", false, 0},
        {"1.2.3", false, 0},        {"", false, 0},              {"N/A", false, 0},
    };
    for (const auto& c : cases) {
        const QString price = QString::fromLatin1(c.price);
        SCOPED_TRACE(c.price);
        EXPECT_EQ(IsPriceNumber(price), c.valid);
        const QString quoted = price.contains(QLatin1Char(',')) ? '"' + price + '"' : price;
        const QString lines[] = {
            "EQIBM      " + price.rightJustified(9) + " 010504 INTL BUSINESS MACHINES",
            "A\tX\tY\tZ\tIBM\tEQ\t" + price + "\t\t\t\t\t\t\t\t01/05/2004\t",
            "IBM,Intl Business Machines," + quoted + ",20040105",
        };
        for (int reader = 0; reader < 3; ++reader) {
            SCOPED_TRACE(reader);
            UnpricedSymbolList list;
            QString line = lines[reader], symbol, extra;
            double value = -7, date = 40109;
            if (reader == 0)
                ReadFixedColumnPriceLine("f", line, symbol, value, date, extra, list);
            else if (reader == 1)
                ReadTabPriceLine("f", line, symbol, value, date, list);
            else
                ReadCsvPriceLine("f", line, symbol, value, date, extra, list);
            if (c.valid) {
                EXPECT_EQ(list.count, 0);
                EXPECT_EQ(value, c.value);
                EXPECT_EQ(symbol, "IBM");
                EXPECT_EQ(date, 40105);
            } else {
                ASSERT_EQ(list.count, 1);
                EXPECT_EQ(list.items.at(1), "IBM - Invalid Price " + lines[reader]);
            }
        }
    }
}

// The comma-separated layout splits an unquoted grouped price at its commas: the line is
// listed as an invalid price, not priced at its first group with the next group as its date.
TEST(PriceReaders, AnUnquotedGroupedPriceInTheCommaLayoutIsListed) {
    const struct {
        const char* line;
        const char* listed; // the one entry after the header
    } cases[] = {
        {"IBM,Intl,1,105,20040105", "IBM - Invalid Price IBM,Intl,1,105,20040105"},
        {"IBM,Intl,2,000", "IBM - Invalid Price IBM,Intl,2,000"},
        {"IBM,Intl,1,234.50,040105", "IBM - Invalid Price IBM,Intl,1,234.50,040105"},
        {"IBM,Intl,-12,345,678,040105", "IBM - Invalid Price IBM,Intl,-12,345,678,040105"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        UnpricedSymbolList list;
        QString line = QString::fromLatin1(c.line), symbol, extra;
        double price = 0, date = 40109;
        ReadCsvPriceLine("f", line, symbol, price, date, extra, list);
        ASSERT_GE(list.count, 1);
        EXPECT_EQ(list.items.at(1), c.listed);
    }
}
