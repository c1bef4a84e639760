#pragma once
// The optional SQL trace ([SQL] SQLLogON, SQLLogFile) and the text of the boxes that tell of a
// failed step of the data layer, with the last error such a box told of.
#include "platform/db/db_error.h"

#include <QString>

namespace mv {

// The trace settings ([SQL] SQLLogON, SQLLogFile) of the settings file at path.
void ReadSQLLogSettings(const QString& path);
bool SQLLogOn();
QString SQLLogFileName();
// Writes one trace line (callers test SQLLogOn first). Passwords are masked.
void SQLLog(int lockType, const QString& text);
// The text of a box about a failure: phrase, the error number in sign-column form, CRLF and
// the description, then CRLF and object when object is not empty.
QString ErrorBoxText(const QString& phrase, const db::DbError& e, const QString& object = QString());
// The error the last data-layer box told of (number 0: none since forgotten). A caller whose
// step failed behind such a box reports that same error, not a word of its own.
struct ReportedDbError {
    long number = 0;
    QString description;
};
const ReportedDbError& LastReportedDbError();
void ForgetReportedDbError();
// Remembers the error as the one the box about to show tells of.
void NoteReportedDbError(const db::DbError& e);

// The trace line of a failed step when the trace is on: "Error: ", the number in sign-column
// form, a blank and the description.
void SQLLogError(int lockType, const db::DbError& e);
// Writes text and a line break to path (appended, or replacing the file). The file is
// created readable by its owner only. False when the user gave up on a failed write.
bool WriteLogLine(const QString& path, const QString& text, bool append);

// Forgets the trace settings, the counter and the last error told (tests).
void ResetSQLTrace();

} // namespace mv
