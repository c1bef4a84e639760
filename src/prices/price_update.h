#pragma once
// Converting a price data source's file (or the security list of an OFX statement) into
// lines of the suite's price import file "APR2.PRN". The price program's file window calls
// UpdatePriceFile once per chosen file.
#include <QString>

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
void UpdatePriceFile(const QString& firmCode, QString& valuationDate, const QString& statementPath,
                     int appendFlag, int& result);

// The valuation-date prompt ("mmddyy", in and out; unchanged when cancelled).
void EnterValuationDate(QString& valuationDate);

} // namespace mv
