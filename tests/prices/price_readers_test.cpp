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
