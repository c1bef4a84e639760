#pragma once
// The line tests and line readers of the data sources' price files: a fixed-column layout
// shared by eight firms, a tab-delimited one, a comma-separated one and the record layout of
// Interactive Data Corporation. Each reader takes symbol, price and date (yymmdd number) out
// of one line; lines it cannot price go to the unpriced-symbol list.
#include <QString>
#include <QStringList>

namespace mv {

// The lines a conversion could not price: element 0 the header naming the input file,
// elements 1..count the reports.
struct UnpricedSymbolList {
    QStringList items;
    long count = 0;
    bool hasEntries = false;
};

// Adds "<symbol> - <message>" (the header first when the list is still empty), then
// empties symbol and message.
void ReportUnpricedSymbols(QString& message, QString& symbol, const QString& inputPath,
                           UnpricedSymbolList& list);

// Line tests: -1 for a price line, 0 otherwise (case counts).
int AcceptEveryLine(const QString& line);
int SkipWarningLine(const QString& line);  // not "Warning..."
int SkipSymbolHeader(const QString& line); // not "SYMBOL..."
int IsIdcPriceRecord(const QString& line); // only "V..."

// Line readers. `date` comes in preset (the valuation date's number, or the last line's for
// the record layout) and is replaced only by a usable date of the line.
void ReadFixedColumnPriceLine(const QString& inputPath, QString& line, QString& symbol, double& price,
                              double& date, QString& extra, UnpricedSymbolList& list);
void ReadTabPriceLine(const QString& inputPath, QString& line, QString& symbol, double& price, double& date,
                      UnpricedSymbolList& list);
void ReadCsvPriceLine(const QString& inputPath, QString& line, QString& symbol, double& price, double& date,
                      QString& extra, UnpricedSymbolList& list);
void ReadIdcPriceLine(const QString& inputPath, QString& line, QString& symbol, double& price, double& date,
                      UnpricedSymbolList& list);

// "mm/dd/yy" and "mm/dd/yyyy" to yymmdd by position. A part that is not a whole number (a
// one-digit month or day moves the parts) gives 0 and clears *ok.
double MDYYToYYMMDD(const QString& text, bool* ok = nullptr);
double MDYYYYToYYMMDD(const QString& text, bool* ok = nullptr);

// Helpers of the readers, shared with the conversion.
// True when the text, blanks around it ignored, is one decimal number (sign, digits, a point,
// an exponent). Commas are thousands separators only: a first group of one to three digits,
// then groups of exactly three ("1,234.50", "12,345,678"); a first group of 0 is no thousands
// group: "0,500" is a decimal comma (0.5); any other comma ("1,2", "1234,567", "0,500,000")
// makes the text no number.
bool IsPriceNumber(const QString& text);
// The value of a text IsPriceNumber accepts, its thousands separators read as one number.
double PriceNumberValue(const QString& text);
// The characters as a whole number ("05", " 5"); false for anything else, empty included.
bool WholeNumber(const QString& text, int& value);
// The n-th field of the trimmed text; a field counts only when the delimiter follows it.
QString DelimitedField(const QString& text, int n, const QString& delimiter);

} // namespace mv
