/*
 * Words the toolkit's error message, asks the user for Abort, Retry or Ignore, and runs a step of
 * work under that same question.
 */
#include "ui/toolkit/error_box.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"

namespace mv {

namespace {

QString ErrorBoxText(int number, const QString& context) {
    return QStringLiteral("Error:") + vb::Str(number) + QLatin1Char(' ') + vb::ErrorDescription(number) +
           QStringLiteral("\r\n") + context;
}

int AskAbortRetryIgnore(const QString& prompt) {
    return vb::MsgBox(prompt, vb::vbAbortRetryIgnore);
}

} // namespace

int ToolkitErrorBox(int number, const QString& context) {
    return AskAbortRetryIgnore(ErrorBoxText(number, context));
}

TrapOutcome RunCheckedStep(const QString& context, const std::function<int()>& fault,
                           const std::function<void()>& work) {
    return RunTrapped(
        [&] {
            // The fault is asked for before the work, so a failing step leaves the work undone,
            // and a retried step asks fault() again.
            const int error = fault();
            if (error == 0) work();
            return error;
        },
        [&context](int number) { return ErrorBoxText(number, context); }, AskAbortRetryIgnore);
}

} // namespace mv
