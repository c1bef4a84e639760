/*
 * Wraps vb::MsgBox in boxes with fixed buttons and icons, builds error texts, and runs steps that
 * may fail in a retry loop. The trap has one core, the RunTrapped that takes step, message and
 * box: the step returns an error number, message turns it into text, and the answer of box decides
 * whether the loop goes round again. The context form supplies ErrorNumberText as the message,
 * RunGuarded turns exceptions into numbers for that form, and RunLoadSteps sends a list of steps
 * through the core one by one. Nothing is remembered between calls.
 */
#include "shell/alerts.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/globals.h"
#include "shell/strings.h"

#include <QStringList>

#include <exception>
#include <new>

namespace mv {

namespace {

// A box with the application title: no title of its own.
int Untitled(const QString& prompt, int style) {
    return vb::MsgBox(prompt, style);
}
int WithProgramTitle(const QString& prompt, int style) {
    return vb::MsgBox(prompt, style, ProgramTitle());
}
} // namespace

int AlertInfo(const QString& prompt) {
    return WithProgramTitle(prompt, vb::vbOKOnly | vb::vbInformation);
}

int AlertOKCancel(const QString& prompt) {
    return WithProgramTitle(prompt, vb::vbOKCancel | vb::vbQuestion);
}

int AlertRetryCancel(const QString& prompt) {
    // Retry becomes 1 and whatever else comes back becomes 2, so callers must compare with 1 and
    // not with vb::vbRetry.
    return WithProgramTitle(prompt, vb::vbRetryCancel | vb::vbExclamation) == vb::vbRetry ? 1 : 2;
}

int AlertYesNoCancel(const QString& prompt) {
    // Maps the raw answers 6, 7 and 2 to 1, 2 and 3; the default branch makes closing the box
    // count as Cancel.
    switch (WithProgramTitle(prompt, vb::vbYesNoCancel | vb::vbQuestion)) {
    case vb::vbYes:
        return 1;
    case vb::vbNo:
        return 2;
    default:
        return 3;
    }
}

int AlertYesNoCancelDef2(const QString& prompt) {
    // Hands back the raw answer, unlike AlertYesNoCancel: Yes is 6 here and 1 there, so the two
    // cannot be swapped without changing the caller's tests.
    return WithProgramTitle(prompt, vb::vbYesNoCancel | vb::vbQuestion | vb::vbDefaultButton2);
}

void AlertExclaim(const QString& prompt) {
    Untitled(prompt, vb::vbOKOnly | vb::vbExclamation);
}

void AlertExclaimTitle(const QString& prompt, const QString& title) {
    vb::MsgBox(prompt, vb::vbOKOnly | vb::vbExclamation, title);
}

void AlertInfoUntitled(const QString& prompt) {
    Untitled(prompt, vb::vbOKOnly | vb::vbInformation);
}

void AlertInfoTitle(const QString& prompt, const QString& title) {
    vb::MsgBox(prompt, vb::vbOKOnly | vb::vbInformation, title);
}

void AlertCritical(const QString& prompt) {
    Untitled(prompt, vb::vbOKOnly | vb::vbCritical);
}

int AlertAbortRetryIgnore2(const QString& prompt) {
    return Untitled(prompt, vb::vbAbortRetryIgnore | vb::vbDefaultButton2);
}

int AlertAbortRetryIgnore(const QString& prompt) {
    return Untitled(prompt, vb::vbAbortRetryIgnore | vb::vbDefaultButton3);
}

void AskContinueMessages(const QString& message, bool& stop) {
    // Once set, stop is never cleared here, so one refusal silences the later calls that share the
    // flag.
    if (stop) return;
    const QString text = message + kCrLf + kCrLf + QStringLiteral("Continue to receive messages?");
    if (Untitled(text, vb::vbYesNoCancel | vb::vbDefaultButton1) != vb::vbYes) stop = true;
}

void AskContinueMessages(const QString& message, int& stop) {
    // A nonzero value of either sign counts as stopped. The question goes through the bool form,
    // and stop is written only after a refusal, as -1, the Basic value of True.
    if (stop != 0) return;
    bool flag = false;
    AskContinueMessages(message, flag);
    if (flag) stop = -1;
}

QString ErrorNumberText(int number) {
    QStringList advice;
    switch (number) {
    case vb::errOutOfMemory:
        advice << QStringLiteral("Reduce the number of programs running.");
        break;
    case vb::errOutOfStringSpace:
        advice << QStringLiteral("Not enough memory.");
        break;
    case vb::errDeviceIO:
        advice << QStringLiteral("Device error - check drive.");
        break;
    case vb::errDiskFull:
        advice << QStringLiteral("Move some files to another disk, or delete some files.");
        break;
    case vb::errBadFileName:
    case vb::errPathNotFound:
        advice << QStringLiteral("Check file name.");
        break;
    case vb::errTooManyFiles:
        advice << QStringLiteral("Disk folder full - try another disk.");
        break;
    case vb::errDeviceUnavailable:
        advice << QStringLiteral("Disk error - check drive and disk.")
               << QStringLiteral("If new diskette, it may need to be formatted.");
        break;
    case vb::errPermissionDenied:
        advice << QStringLiteral("File is read-only - change file attributes.")
               << QStringLiteral("Diskette is write protected - remove tab.");
        break;
    case vb::errDiskNotReady:
        advice << QStringLiteral("Check drive door and disk.")
               << QStringLiteral("If new diskette, it may need to be formatted.");
        break;
    case vb::errPathFileAccess:
        advice << QStringLiteral("Check file name.") << QStringLiteral("File is read-only.")
               << QStringLiteral("Change file attributes or user's rights to write file.");
        break;
    case vb::errPrinter:
        advice << QStringLiteral("Check print setup.");
        break;
    default:
        break;
    }
    // Str keeps a column for the sign, so error 61 reads "(Error # 61)" with a blank after the #.
    QString text = vb::ErrorDescription(number) + QStringLiteral(" (Error #") + vb::Str(number) + u')';
    if (!advice.isEmpty()) text += kCrLf + kCrLf + advice.join(kCrLf);
    // The closing blank line is added even without advice, so text appended by a caller starts a
    // new paragraph.
    return text + kCrLf + kCrLf;
}

QString ErrorColonText(int number, const QString& description) {
    return QStringLiteral("Error: ") + vb::Str(number) + kCrLf +
           (description.isEmpty() ? vb::ErrorDescription(number) : description);
}

// Zero and negative columns both lead to the hint on how to open the list; only a column from 1 up
// gets the refusal.
void AlertListNotAvailable(int activeCol) {
    if (activeCol > 0) {
        AlertInfo(QStringLiteral("List is not available for this field."));
        return;
    }
    AlertInfo(QStringLiteral("To obtain the list:") + kCrLf +
              QStringLiteral("Put cursor on the field to list and press Alt + L") + kCrLf +
              QStringLiteral("or select ") + QChar(25) + QStringLiteral(" with the mouse."));
}

QString SafeFileName(const QString& name) {
    static const QString unsafe = QStringLiteral("\\:*?/|<>\"");
    QString safe = name;
    // Works on the copy and replaces one for one, so "a:b/c" becomes "a_b_c". Different names can
    // end up equal: "a?b" and "a*b" both give "a_b".
    for (QChar& c : safe) {
        if (unsafe.contains(c)) c = u'_';
    }
    return safe;
}

TrapOutcome RunTrapped(const std::function<int()>& step, const std::function<QString(int)>& message,
                       const std::function<int(const QString&)>& box) {
    // There is no limit on retries; the user's answer is the only way out after a failure. A step
    // is run again from its beginning, so it must tolerate what its failed run left behind.
    for (;;) {
        const int error = step();
        if (error == 0) return TrapOutcome::Done;
        // A replacement for box must return the raw MsgBox codes; the 1 and 2 of AlertRetryCancel
        // would both land in the default branch and abort.
        switch (box(message(error))) {
        case vb::vbRetry:
            // Continues the outer for loop, since a switch has no continue of its own.
            continue;
        case vb::vbIgnore:
            return TrapOutcome::Ignored;
        default:
            return TrapOutcome::Aborted;
        }
    }
}

TrapOutcome RunTrapped(const QString& context, const std::function<int()>& step) {
    // The number is appended directly to context, so the phrase must bring its own blank or line
    // break at the end. Capturing by reference is enough because the message is used only before
    // this call returns.
    return RunTrapped(step, [&context](int number) { return context + ErrorNumberText(number); });
}

TrapOutcome RunGuarded(const QString& context, const std::function<void()>& step) {
    // Exceptions end inside this lambda and become error numbers, so a throwing step gets the same
    // box and the same Retry as one that returns a number.
    return RunTrapped(context, [&step] {
        try {
            step();
            return 0;
        } catch (const std::bad_alloc&) {
            // This handler must stand before the catch-all, which would otherwise take it. The
            // casts give each return the type int, which the deduced return type of the lambda
            // requires.
            return int(vb::errOutOfMemory);
        } catch (...) {
            return int(vb::errInvalidCall);
        }
    });
}

void RunLoadSteps(const std::vector<std::function<void()>>& steps, const bool& stop) {
    // stop is a reference read again before each step, so a step can end the load by setting the
    // caller's flag. An ignored step counts as passed and the loop moves on.
    for (size_t i = 0; i < steps.size() && !stop; ++i) {
        const TrapOutcome outcome = RunTrapped(
            [&] {
                try {
                    steps[i]();
                } catch (const std::exception&) {
                    // Anything derived from std::exception, std::bad_alloc included, gets this one
                    // number; RunGuarded tells the two apart.
                    return int(vb::errInvalidCall);
                }
                return 0;
            },
            [](int number) {
                // QString::number leaves no sign column, so the number follows the colon after a
                // single blank, unlike in ErrorColonText.
                return QStringLiteral("Error: ") + QString::number(number) + QStringLiteral("\r\n") +
                       vb::ErrorDescription(number);
            });
        if (outcome == TrapOutcome::Aborted) break;
    }
}

} // namespace mv
