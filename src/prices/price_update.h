#pragma once
// Converting a price data source's file (or the security list of an OFX statement) into
// lines of the suite's price import file "APR2.PRN". The price program's file window calls
// UpdatePriceFile once per chosen file.
#include <QString>
#include <QStringList>

#include <functional>

namespace mv {

// Where the conversion's progress texts go (the price window's first status-bar panel).
// Unset: the texts are dropped. An empty text clears the panel.
std::function<void(const QString&)>& PriceStatusTextHook();
void ShowStatusText(const QString& text);

// One update: asks for the valuation date when it is empty ("mmddyy", in and out), then
// converts `statementPath` for the firm `firmCode`. `appendFlag` 0 starts a new price import
// file, non-zero appends to it (the further files of one load). `result`: 0 when at least one
// price line was written, 1 when nothing was; untouched when the date prompt was cancelled.
//
// Within one load the first conversion that writes lines replaces the file and only later
// ones append, whatever appendFlag says: a first file that was missing or gave no lines never
// makes the next one append to an earlier load's prices. A conversion that writes nothing
// leaves the file as it was. The file is always written whole (temporary file, then rename).
void UpdatePriceFile(const QString& firmCode, QString& valuationDate, const QString& statementPath,
                     int appendFlag, int& result);

// Marks the start of a load of one or more files (the next lines written replace the file).
// An update with appendFlag 0 marks it too; a caller that may skip its first file before
// calling UpdatePriceFile calls this first.
void BeginPriceLoad();

// The valuation-date prompt ("mmddyy", in and out; unchanged when cancelled). True when the
// user confirmed a date (it is then recorded in the entity's row).
bool EnterValuationDate(QString& valuationDate);

// The conversion UpdatePriceFile runs: result 0 when a line was written, 1 otherwise.
void ConvertPriceFile(const QString& sourceCode, QString& valuationDate, const QString& inputPath, int appendFlag,
                      int& result);

// One row of the data-source table (rows 1 to 20; 1 to 4 are empty).
struct PriceDataSource {
    QString code;
    QString name;
    QString extension;
};
constexpr int PriceDataSourceCount = 20;
PriceDataSource PriceDataSourceRow(int row);
// The row of a code (exact, case counts); 0 when none.
int PriceDataSourceIndex(const QString& code);
// The "Invalid Data Source:" box text for a code.
QString PriceUsageText(const QString& code);

// The price import file: FSpec slot 49 ("APR2.PRN"), a bare name taken in the program folder.
QString PriceImportFilePath();

// One line of the price import file, CR LF included: "symbol", price, date, source index,
// then `tail` after the last comma.
QString PriceImportLine(const QString& symbol, double price, double date, int sourceIndex, const QString& tail);
// A number in sign-column form (" 85.25", "-2.25", " .5", " 1E+16").
QString SignedNumberText(double value);

// Shows the unpriced-symbol list (items[0] the caption); the default is the toolkit's list
// window. Tests may replace it.
std::function<void(const QStringList& items, long count)>& UnpricedListHook();

// The input split into lines as the conversion reads it: bytes of 128 and more lose 128,
// CR and LF end a line (CR LF gives an empty line), NUL is dropped.
QStringList SplitPriceFileLines(const QByteArray& bytes);

// Bit test of the price program: (value And mask) \ mask; 0 for a mask of 0.
int FUNBIT(int value, int mask);

} // namespace mv
