#pragma once
// The unposted file: the review rows not posted, kept for a later run. One line per row,
// the texts of columns 1 to 16 each in double quotes, commas between, CR LF after each line.
// The file is UTF-8 and starts with the byte-order mark; a line break inside a text is
// written "\n" ("\r", and a backslash "\\"), so every text comes back exactly.
#include <QString>
#include <QVariantMap>

namespace mv {

// The line of one review row (without the line end); a double quote inside a text is
// doubled, line breaks and backslashes escaped. The row becomes the grid's current row.
QString RowToUnpostedLine(int row);
// The review cells a user types (ID, date, payee, account, status, memo, tax basis, gain
// accounts ...) of a row as one field: "col=text" pairs joined by "&", texts percent-encoded.
// The program's own unposted file carries it after the 16 fields, so a reloaded row keeps
// what was typed; the audit puts the cells back (RestoreTypedCells).
QString TypedCellsField(int row);
QVariantMap ParseTypedCellsField(const QString& field);
// Puts the row's saved typed cells (its row data) back and forgets them.
void RestoreTypedCells(int row);
// Whether the row goes to the unposted file: every row the posting has not finished with,
// shown or hidden (a matched row hidden by View > Matched Transactions goes like a shown
// one); a posted row and a matched row whose status the posting wrote stay out.
bool RowGoesToUnposted(int row);
// Writes every filled row that RowGoesToUnposted; with no filled rows, "No transactions to
// save." and nothing is touched. With no row left to write (all posted), no empty file is
// written: an earlier unposted file of that path, whose rows are now posted, is removed. The file is written whole (temporary file, then renamed),
// so a failure leaves the old file as it was. False when nothing could be saved.
bool SaveUnposted(const QString& path);

} // namespace mv
