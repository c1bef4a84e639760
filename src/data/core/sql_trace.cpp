/*
 * Writes the SQL trace and remembers the last database error shown to the user. ReadSQLLogSettings
 * loads the switch and the file name; SQLLog then builds a numbered line, masks passwords in it
 * and passes it to WriteLogLine, which asks the user when the write fails. SQLLog does not test
 * the switch itself, so callers check SQLLogOn first, which also spares them building the text.
 * The remembered error is separate state, filled as error boxes are prepared.
 */
#include "data/core/sql_trace.h"

#include "data/core/data_files.h"
#include "platform/db/connect_string.h"
#include "platform/files/own_file.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_runtime.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>

namespace mv {

namespace {

// A function-local static is built on first use, so it is ready whatever order the program's other
// statics are initialised in.
ReportedDbError& Reported() {
    static ReportedDbError reported;
    return reported;
}

bool g_logOn = false;
QString g_logFileName;
qint32 g_traceCounter = 0;

} // namespace

void ReadSQLLogSettings(const QString& path) {
    g_logOn = BoolFromIni(ReadIni(path, QStringLiteral("SQL"), QStringLiteral("SQLLogON")));
    // File names keep their case here.
    g_logFileName = ReadIni(path, QStringLiteral("SQL"), QStringLiteral("SQLLogFile"));
}

bool SQLLogOn() {
    return g_logOn;
}
QString SQLLogFileName() {
    return g_logFileName;
}
// Returns a reference to the shared record, so its contents change with the next reported error;
// copy it to keep it.
const ReportedDbError& LastReportedDbError() {
    return Reported();
}

void ForgetReportedDbError() {
    Reported() = ReportedDbError();
}

// Building the text also records the error as reported, so call this only for a box that will be
// shown.
QString ErrorBoxText(const QString& phrase, const db::DbError& e, const QString& object) {
    Reported() = ReportedDbError{e.Number(), e.Description()};
    QString text = phrase + vb::Str(e.Number()) + kCrLf + e.Description();
    if (!object.isEmpty()) text += kCrLf + object;
    return text;
}

// Unlike SQLLog, this tests the switch itself and can be called unconditionally.
void SQLLogError(int lockType, const db::DbError& e) {
    if (SQLLogOn())
        SQLLog(lockType,
               QStringLiteral("Error: ") + vb::Str(e.Number()) + QLatin1Char(' ') + e.Description());
}

void SQLLog(int lockType, const QString& text) {
    const QString file = g_logFileName.isEmpty() ? DataLogFSpec() : g_logFileName;
    // Counted before use, so the first line after a reset carries 1. The number advances even if
    // the write then fails, which leaves a gap in the file.
    ++g_traceCounter;
    const QString when = vb::FormatDateTime(vb::Now(), QStringLiteral("General Date")).value_or(QString());
    const QString line = when + QLatin1Char(',') + vb::Str(g_traceCounter) + QStringLiteral(", ") +
                         vb::Str(static_cast<long long>(CurEntityNo)) + QStringLiteral(", Locktype=") +
                         vb::Str(lockType) + QStringLiteral(", ") + db::MaskPasswords(text);
    // The result is dropped: a failed trace line does not stop the database work it describes.
    WriteLogLine(file, line, true);
}

// Adds one line to the file, or with `append` false replaces its contents. Returns false once the
// user declines to retry; Abort and Ignore are treated alike.
bool WriteLogLine(const QString& path, const QString& text, bool append) {
    const QString local = LocalPath(path);
    for (;;) {
        // The trace may hold table contents: only its owner may read it, and it is never
        // written through a link another account put where it may write.
        QString why;
        bool refused = false;
        const int fd = files::OpenOwnFile(local, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0600, &why,
                                          &refused);
        int error = 0;
        if (fd < 0) {
            // errno is read before any other call can overwrite it. A refusal by OpenOwnFile is
            // reported as permission denied, with its reason added to the box.
            error = refused || errno == EACCES || errno == EPERM ? vb::errPermissionDenied : vb::errPathFileAccess;
        } else {
            QFile f;
            const QByteArray bytes = vb::ToCp1252(text + kCrLf);
            // AutoCloseHandle passes the descriptor to the QFile, so closing `f` closes it. The
            // flush is checked because buffered bytes may only fail, on a full disk for instance,
            // when they are really written.
            if (!f.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle) ||
                f.write(bytes) != bytes.size() || !f.flush())
                error = vb::errDeviceIO;
            f.close();
        }
        if (error == 0) return true;
        const int answer = vb::MsgBox(QStringLiteral("Error:") + vb::ErrorDescription(error) +
                                          vb::Str(error) + QStringLiteral(" writing log file ") + path +
                                          (refused ? kCrLf + kCrLf + why : QString()),
                                      vb::vbAbortRetryIgnore);
        if (answer != vb::vbRetry) return false;
    }
}

// For boxes that compose their own text instead of using ErrorBoxText, such as the busy question
// in the query code.
void NoteReportedDbError(const db::DbError& e) {
    Reported() = ReportedDbError{e.Number(), e.Description()};
}

// Returns to the state before any settings were read, with tracing off until ReadSQLLogSettings
// runs again.
void ResetSQLTrace() {
    g_logOn = false;
    g_logFileName.clear();
    g_traceCounter = 0;
    ForgetReportedDbError();
}

} // namespace mv
