#pragma once
// Progress of long work: ShowProgress opens the progress window, UpdateProgress reports a
// step and tells whether the user pressed Cancel, CloseProgress takes the window down.
// Cancel is looked for only when the percentage changes, so a loop may report every item.
#include <QString>

#include <functional>

namespace mv {

class frmProgress;

void ShowProgress(const QString& caption, const QString& line1, const QString& line2);
// `percent` is clamped in place to 0..100; `cancelled` is true only when this call found a
// cancel request (the window is then closed).
void UpdateProgress(const QString& text, short& percent, bool& cancelled);
// The same for callers that keep the percentage themselves: true when cancelled.
bool UpdateProgress(const QString& text, int percent);
void CloseProgress();

// The window while it is open, else nullptr.
frmProgress* ProgressWindow();
short GetLastPercent();
bool GetProgressAborted();
// Back to the state of a new program run (tests).
void ResetProgress();

// Tests: called before each phase step ("Show", "Update" or "Close" and the phase letter);
// a non-zero answer is the run-time error the step fails with.
using ProgressFault = std::function<int(const char* operation, char phase)>;
void SetProgressFault(ProgressFault fault);

} // namespace mv
