#pragma once
// The message-box family, the error texts, and the error-trap convention: every routine
// that can fail reports its failure in one Abort / Retry / Ignore box.
//
// Titles: the "program title" boxes show ProgramTitle() ("Maravel Transactions"); the others
// pass no title and show the application title ("Maravel"; "Maravel Prices" in the price
// program, which sets it at start-up).
#include <QString>

#include <functional>
#include <vector>

namespace mv {

// A box's answer: 1 OK, 2 Cancel (also Esc or the close button of a box with Cancel),
// 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No (the vb::MsgBoxResult values).
using AlertAnswer = int;

int AlertInfo(const QString& prompt);            // information, OK; program title; 1
int AlertOKCancel(const QString& prompt);        // question, OK/Cancel; program title; 1 or 2
int AlertRetryCancel(const QString& prompt);     // warning, Retry/Cancel; 1 for Retry, else 2
int AlertYesNoCancel(const QString& prompt);     // question, Yes/No/Cancel; 1 Yes, 2 No, else 3
int AlertYesNoCancelDef2(const QString& prompt); // as above, No the default; 6, 7 or 2
void AlertExclaim(const QString& prompt);        // warning, OK; application title
void AlertExclaimTitle(const QString& prompt, const QString& title);
void AlertInfoUntitled(const QString& prompt); // information, OK; application title
void AlertInfoTitle(const QString& prompt, const QString& title);
void AlertCritical(const QString& prompt);         // critical, OK; application title
int AlertAbortRetryIgnore2(const QString& prompt); // no icon, Retry the default; 3, 4 or 5
int AlertAbortRetryIgnore(const QString& prompt);  // no icon, Ignore the default; 3, 4 or 5

// Unless stop is set: the message, two line breaks and "Continue to receive messages?" with
// Yes, No and Cancel; any answer but Yes sets stop (to -1 for the integer form).
void AskContinueMessages(const QString& message, bool& stop);
void AskContinueMessages(const QString& message, int& stop);

// The description of an error, " (Error #" with the number in sign-column form and ")",
// advice lines for the common file and printer errors, and always a closing blank line.
QString ErrorNumberText(int number);
// "Error: ", the number in sign-column form, CRLF and the description (the runtime's text of
// the number when none is given).
QString ErrorColonText(int number, const QString& description = QString());

// The notice of a grid without a selection list for the active column (0: none active).
void AlertListNotAvailable(int activeCol);

// The name with each of \ : * ? / | < > " replaced by "_" (the length is kept).
QString SafeFileName(const QString& name);

// ---- The error trap ----
// How a trapped step ended: done, failed and the user chose Ignore (go on with the next
// step), or failed and the user chose Abort (leave the routine).
enum class TrapOutcome { Done, Ignored, Aborted };

// Runs step, which returns 0 when it succeeds or the error number it failed with. On a
// failure shows message(number) in the trap box (AlertAbortRetryIgnore unless another box
// is given): Retry runs the step again, Ignore and Abort end with that outcome.
TrapOutcome RunTrapped(const std::function<int()>& step, const std::function<QString(int)>& message,
                       const std::function<int(const QString&)>& box = AlertAbortRetryIgnore);
// The usual message: the context phrase followed by ErrorNumberText of the number.
TrapOutcome RunTrapped(const QString& context, const std::function<int()>& step);
// The same for a step that fails by throwing: running out of memory is that error, anything
// else an invalid call.
TrapOutcome RunGuarded(const QString& context, const std::function<void()>& step);
// Runs a window's load steps in order while stop stays false. A step that fails by throwing
// shows "Error: " with the number and its description: Retry runs it again, Ignore goes on
// with the next step, Abort ends the load.
void RunLoadSteps(const std::vector<std::function<void()>>& steps, const bool& stop);

} // namespace mv
