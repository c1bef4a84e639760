#pragma once
// The toolkit's common error box, and a step of work guarded by it.
#include "shell/alerts.h"

#include <QString>

#include <functional>

namespace mv {

// "Error:", the number and its description, then the context on a line of its own, with
// Abort, Retry and Ignore. Returns the answer.
int ToolkitErrorBox(int number, const QString& context);

// Runs work unless fault() names the error the step fails with (0: none). On an error the
// box asks: Retry tries the step again, Ignore and Abort end with that outcome.
TrapOutcome RunCheckedStep(const QString& context, const std::function<int()>& fault,
                           const std::function<void()>& work);

} // namespace mv
