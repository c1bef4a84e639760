#pragma once
// Prices out of an OFX or QFX statement: the security list and the positions, followed
// across lines, give one entry per security (by its unique id) in the OFX price table.
#include <QString>

namespace mv {

// Reads every tag of one line. When the line completes a security, the outputs describe the
// last one completed (and the entry is added to or merged into the table); otherwise they
// stay, except that dataFlag is cleared when a security starts.
void ReadOfxPrices(const QString& line, int& dataFlag, QString& symbol, double& price, double& date,
                   QString& name);
// Forgets what the reader was in the middle of (a new file starts clean).
void ResetOfxPriceReader();

// "yymmdd" of an OFX date ("20040105", "20040105120000.000[-5:EST]"); a six-character text
// as it is; "" for an empty text.
QString OfxDateToYYMMDD(const QString& text);

// The table: entries 1..count in the order their unique ids were first met.
constexpr int OFXPriceMax = 32767;
void OFXPriceResize(int n); // keeps entries 1..n; 0 empties the table
void OFXPriceAddOrUpdate(const QString& uniqueId, const QString& symbol, double price, double date,
                         const QString& name);
// Overwrites the fields of entry index with the values that are not empty or 0.
void OFXPriceSet(int index, const QString& uniqueId, const QString& symbol, double price, double date,
                 const QString& name);
int OFXPriceCount();
void OFXPriceGet(int index, QString& uniqueId, QString& symbol, double& price, double& date, QString& name);

} // namespace mv
