/*
 * Puts a failed data access in front of the user and runs it again on request. The retry loop
 * catches only db::DbError and hands its number and description to the box. The box returns solely
 * after Retry, so its return is the signal to go round again; other exceptions pass through to the
 * caller.
 */
#include "data/core/file_error_report.h"

#include "platform/db/db_error.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/program_end.h"

#include <cmath>

namespace mv {

void FileErrorReport(double errorNumber, double lineNo, qint16, qint16, QString& answer, const QString& detail) {
    HourglassOff();
    // Error numbers are kept whole: a database number such as -2147467259 does not fit 16 bits.
    const int number = static_cast<int>(std::llround(errorNumber));
    for (;;) {
        QString text = ErrorNumberText(number);
        // The generic text of a database number says little; the database's message says what.
        if (!detail.trimmed().isEmpty() && !text.contains(detail.trimmed()))
            text += QStringLiteral("\r\n") + detail.trimmed();
        if (lineNo > 0)
            text += QStringLiteral("\r\nIn line ") + vb::Str(static_cast<long long>(std::llround(lineNo)));
        const int pressed = vb::MsgBox(text, vb::vbRetryCancel | vb::vbExclamation, ProgramTitle());
        if (pressed == vb::vbRetry) {
            answer = QString(QChar(13));
            return;
        }
        // Any answer but Yes shows the same box again, so Cancel by itself does not bring the
        // caller back.
        answer = EscChar;
        if (AlertYesNoCancel(QStringLiteral("Return to Windows?")) == 1) EndProgram();
    }
}

void RetryWithFileErrorReport(const std::function<void()>& access, double lineNo, qint16 moduleCode,
                              qint16 procCode) {
    for (;;) {
        try {
            // Each attempt starts access from its beginning, so steps it finished before the throw
            // are repeated.
            access();
            return;
        } catch (const db::DbError& e) {
            QString answer;
            FileErrorReport(e.Number(), lineNo, moduleCode, procCode, answer, e.Description());
        }
    }
}

} // namespace mv
