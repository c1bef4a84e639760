#pragma once
// Small helpers the transaction, payee and address table modules share.
#include "data/core/sql_exec.h"
#include "platform/db/db_error.h"

#include <QString>

#include <functional>

namespace mv::trn {

inline const QString CRLF = QStringLiteral("\r\n");

// A 32-bit reading narrowed to a 16-bit field; a value that does not fit raises the overflow
// error, which reaches the caller like any other failed read.
qint16 ToInt16(qint32 value);

// The error phrase of a module box with the number and description: phrase, number in
// sign-column form, CRLF, description.
QString ErrorHead(const QString& phrase, const db::DbError& e);

// A number text as the program's fixed rules read it (blanks around, a sign, "," grouping
// thousands, "." the decimal mark); false when the text is no number.
bool ParseNumberText(const QString& text, double& value);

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

// The module box without the error description (the automatic-entry lines' boxes): phrase,
// the number in sign-column form, CRLF and object; Abort, Retry, Ignore. Retry runs the step
// again.
enum class PlainOutcome { Done, Ignored, Aborted };
PlainOutcome TrapStepPlain(const std::function<void()>& step, const QString& phrase, const QString& object);

} // namespace mv::trn
