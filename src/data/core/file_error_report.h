#pragma once
// The standard box for a failed data access of the record-style procedures: the user can
// only retry or end the program.
#include <QString>

#include <functional>

namespace mv {

// Shows the error (and "In line " with lineNo when above 0) with Retry and Cancel. Returns
// only on Retry, with a carriage return in `answer`; Cancel asks "Return to Windows?" and
// Yes ends the program. The module and procedure codes are accepted and not shown. The
// database's own message (detail), when there is one, is shown under the error's text.
void FileErrorReport(double errorNumber, double lineNo, qint16 moduleCode, qint16 procCode, QString& answer,
                     const QString& detail = QString());

// Runs access until it succeeds; each failure shows FileErrorReport with the codes given (so
// the user retries, or ends the program).
void RetryWithFileErrorReport(const std::function<void()>& access, double lineNo, qint16 moduleCode,
                              qint16 procCode);

} // namespace mv
