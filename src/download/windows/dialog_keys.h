#pragma once
// The keys the sign-on windows answer alike in their own key handling.
#include <functional>

class QKeyEvent;

namespace mv {

// F1 runs `help`; Enter and Return press nothing, since these windows have no default button.
// True when the key was one of them (the event is then accepted).
bool TakeHelpOrEnterKey(QKeyEvent* event, const std::function<void()>& help);

} // namespace mv
