#pragma once
// Small helpers the transaction, payee and address table modules share.
#include "data/core/sql_exec.h"
#include "platform/db/db_error.h"

#include <QString>

#include <functional>

namespace mv::trn {

// A number text as the program's fixed rules read it (blanks around, a sign, "," grouping
// thousands, "." the decimal mark); false when the text is no number.
bool ParseNumberText(const QString& text, double& value);
// A number stored as text: NULL or blank is 0, a text that is no number raises the type
// mismatch error (the step's trap reports it).
double NumberFromText(const QString& text);

// Runs an INSERT directly on the program's connection so that a duplicate key can be told
// from other failures. Returns 1 when it stored the row, 0 on a duplicate key, -1 on any
// other failure (left for the caller to run again through the query runner, which reports it).
int TryInsert(const QString& sql);

// Stores a new row under `first`, or the next number up while another row holds the key, so
// two users never overwrite each other's rows. `write` runs a statement through the module's
// reporting path when the direct attempt failed for another reason (it tells whether it ran).
// Returns the number stored, 0 when nothing was stored.
qint32 InsertWithNextNumber(qint32 first, const std::function<QString(qint32)>& insertFor,
                            const std::function<bool(const QString&)>& write);

} // namespace mv::trn
