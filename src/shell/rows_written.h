#pragma once
// The rows of the books each copy of the program wrote last, recorded beside the window settings
// (QMWIN.INI's folder, which the copies of one desktop or household share) so that a copy whose
// write finds a row changed can name who changed it: "in your other window", "by user bob".
//
// Each copy records its rows in a lock file of its own (".maravel-writes-N.lock"), taken at its
// first write and held for its run; the record stays after the copy ends, until another copy
// takes that file.
#include <QString>
#include <QStringList>

namespace mv {

// A row of the books this copy wrote ("<table>|<key values>"); its last few rows are kept.
void NoteRowWritten(const QString& row);
// The user of the other copy that last recorded writing one of the rows; "" when none did
// (another program, a copy on other settings, or too long ago). A row ending in "|" stands for
// every row it begins (a payee's lines by the payee's key). With `since` (ms since the epoch), only
// a write recorded after it counts: a copy's earlier write is not the change met now.
QString CopyThatWroteRows(const QStringList& rows, qint64 since = 0);
// Forgets this copy's record and lets its file go (tests; the settings folder changed).
void ResetRowsWritten();

} // namespace mv
