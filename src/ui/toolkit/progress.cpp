/*
 * Keeps one progress window, made on first use, together with the last percentage and an abort
 * mark as state shared by the whole program. ShowProgress clears that state and starts a run,
 * UpdateProgress shows a changed percentage and polls for a cancel, and CloseProgress removes the
 * window and turns the hourglass off. All three do their work in lettered phases, so that an error
 * message can name the phase that failed.
 */
#include "ui/toolkit/progress.h"

#include "platform/vb/vb_runtime.h"
#include "shell/forms.h"
#include "shell/hourglass.h"
#include "shell/strings.h"
#include "ui/toolkit/error_box.h"
#include "ui/toolkit/frmProgress.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace mv {

namespace {

// Becomes null by itself when the window is destroyed along with its parent, so Window() then
// makes a new one.
QPointer<frmProgress> g_window;
short g_lastPercent = 0;
bool g_aborted = false;
ProgressFault g_fault;

// Runs one phase of an operation with the error box of the operation's context: Retry runs
// the phase again, Ignore goes on with the next phase, Abort leaves the operation.
TrapOutcome Phase(const char* operation, char phase, const QString& context,
                  const std::function<void()>& work) {
    // With no fault installed the check yields 0.
    return RunCheckedStep(context, [&] { return g_fault ? g_fault(operation, phase) : 0; }, work);
}

QString ShowContext(char phase) {
    return QStringLiteral("In Show Progress during phase ") + QLatin1Char(phase);
}

QString UpdateContext(char phase) {
    return QStringLiteral("In Update Progress during phase ") + QLatin1Char(phase);
}

frmProgress* Window() {
    if (!g_window) {
        // Over the window the work runs for, and not in the task bar.
        g_window = new frmProgress(QApplication::activeWindow());
        // Closing the window must not destroy it, because the next update still asks it whether a
        // cancel was requested.
        g_window->setAttribute(Qt::WA_DeleteOnClose, false);
        CentreForm(g_window);
    }
    return g_window;
}

} // namespace

void ShowProgress(const QString& caption, const QString& line1, const QString& line2) {
    // Every run starts afresh: a cancel or an Abort of an earlier run, and the percentage it
    // ended at, must not keep this run from showing its steps or from being cancelled.
    g_aborted = false;
    g_lastPercent = 0;
    const struct {
        char phase;
        std::function<void()> work;
    } steps[] = {
        {'A', [&] { Window()->setWindowTitle(caption); }},
        {'B', [&] { Window()->lblProgress[0]->setText(EscapeAmpersand(line1)); }},
        {'C', [&] { Window()->lblProgress[1]->setText(EscapeAmpersand(line2)); }},
        {'D',
         [&] {
             // The window may be left from an earlier run, so its cancel button is reset. The
             // texts are fitted here because phases B and C have set them by now.
             frmProgress* w = Window();
             w->cmdCancel->setProperty("Tag", QStringLiteral("0"));
             w->cmdCancel->setEnabled(true);
             w->FitTexts();
             w->show();
         }},
        {'E', [&] { Window()->repaint(); }},
        {'F', [] {}},
    };
    for (const auto& step : steps)
        if (Phase("Show", step.phase, ShowContext(step.phase), step.work) == TrapOutcome::Aborted) return;
}

void UpdateProgress(const QString& text, short& percent, bool& cancelled) {
    cancelled = false;
    if (g_aborted) return;
    // An unchanged percentage skips everything, the new text and the cancel poll included.
    // ShowProgress sets the last one to 0, so a first update with 0 shows nothing.
    if (percent == g_lastPercent) return;
    bool stop = false;
    const struct {
        char phase;
        std::function<void()> work;
    } steps[] = {
        {'A', [&] { Window()->lblProgress[2]->setText(EscapeAmpersand(text)); }},
        {'B', [&] { Window()->lblProgress[2]->repaint(); }},
        {'C', [&] { Window()->lblProgress[3]->setText(vb::Str(int(percent)) + QLatin1Char('%')); }},
        {'D', [&] { Window()->lblProgress[3]->repaint(); }},
        {'E', [&] { percent = std::clamp<short>(percent, 0, 100); }},
        {'F', [&] { Window()->barProgress->setValue(percent); }},
        {'G', [] { DoEventsIfInput(); }},
        {'H',
         [&] {
             // The events handled in phase G may already have closed the window. Testing g_window
             // avoids Window(), which would create another one.
             if (g_window && g_window->CancelRequested()) {
                 CloseProgress();
                 stop = true;
             }
         }},
        {'I', [&] { cancelled = stop; }},
        {'Y', [&] { g_lastPercent = percent; }},
        {'Z', [] {}},
    };
    for (const auto& step : steps) {
        if (step.phase == 'I' && !stop) continue;
        if (Phase("Update", step.phase, UpdateContext(step.phase), step.work) == TrapOutcome::Aborted) {
            // From here on updates return at once and report no cancel, so the work goes on
            // without progress until ShowProgress or ResetProgress clears the mark.
            g_aborted = true;
            cancelled = false;
            return;
        }
        if (stop && step.phase == 'I') return;
    }
}

bool UpdateProgress(const QString& text, int percent) {
    // Clamped before narrowing: 40000 becomes 32767, which phase E then limits to 100, where a
    // plain cast would wrap to a negative number and end as 0.
    short p = short(std::clamp(percent, -32768, 32767));
    bool cancelled = false;
    UpdateProgress(text, p, cancelled);
    return cancelled;
}

void CloseProgress() {
    const TrapOutcome step = Phase("Close", 'A', QStringLiteral("In Update Progress."), [] {
        if (g_window) {
            frmProgress* w = g_window;
            // Cleared before hiding, so code that runs meanwhile finds no window. deleteLater puts
            // the deletion off to the event loop, as calls of the window may still be on the
            // stack.
            g_window = nullptr;
            w->hide();
            w->deleteLater();
        }
    });
    if (step == TrapOutcome::Aborted) return;
    // Reached even when no window was open, but not after an Abort.
    HourglassOff();
}

frmProgress* ProgressWindow() {
    // Null while no window is up; unlike Window(), this creates none.
    return g_window;
}

short GetLastPercent() {
    return g_lastPercent;
}

bool GetProgressAborted() {
    return g_aborted;
}

void ResetProgress() {
    // Deleted at once, without waiting for the event loop, so nothing of the old window is left
    // when this returns.
    if (g_window) delete g_window.data();
    g_window = nullptr;
    g_lastPercent = 0;
    g_aborted = false;
    g_fault = nullptr;
}

void SetProgressFault(ProgressFault fault) {
    g_fault = std::move(fault);
}

} // namespace mv
