/*
 * Registers two callbacks for exceptions that leave an event: one rolls back whatever transactions
 * are still open, the other turns the exception into a critical message box.
 */
#include "app/startup/escaped_error_box.h"

#include "data/core/sql_connection.h"
#include "platform/db/db_error.h"
#include "platform/desktop/escaped_errors.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/hourglass.h"

#include <new>

namespace mv {

namespace {

// A unit the command had begun is not finished: nothing of it stays.
void UndoOpenUnit(std::exception_ptr) {
    HourglassOff();
    if (!SQLConnected()) return;
    db::Connection& conn = SQLConn();
    // The enclosing transaction goes first, and InTransaction is asked only after that. Each
    // rollback swallows its own failure, so the second is still tried and no new exception escapes
    // from the cleanup.
    if (conn.InEnclosingTrans()) {
        try {
            conn.RollbackEnclosingTrans();
        } catch (...) {
        }
    }
    if (conn.InTransaction()) {
        try {
            conn.RollbackTrans();
        } catch (...) {
        }
    }
}

// Rethrows to recover the type; bad_alloc stands before its base std::exception, or it would be
// told as errInvalidCall.
QString ErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        return ErrorColonText(e.Number(), e.Description());
    } catch (const std::bad_alloc&) {
        return ErrorColonText(vb::errOutOfMemory);
    } catch (const std::exception& e) {
        return ErrorColonText(vb::errInvalidCall, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return ErrorColonText(vb::errInvalidCall);
    }
}

} // namespace

void InstallEscapedErrorHandling() {
    desk::SetEscapedErrorHandling(
        {UndoOpenUnit, [](std::exception_ptr error) { vb::MsgBox(ErrorText(error), vb::vbOKOnly | vb::vbCritical); }});
}

} // namespace mv
