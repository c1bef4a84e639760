#pragma once
// The sign-on password reaches the program by the command line's sixth word (Base64), as the
// suite starts it, or by the environment variable MARAVEL_SIGNON_PASSWORD (plain text), which
// other local accounts cannot read. Either way it is taken out of sight as soon as it is read:
// the variable is cleared and its bytes overwritten, and the word is overwritten in the process's
// own argument memory, so its command line (/proc/<pid>/cmdline) no longer shows it.
#include <QString>

namespace mv {

inline constexpr char kSignOnPasswordVariable[] = "MARAVEL_SIGNON_PASSWORD";

// Takes the password the environment gives into this process's keeping ("" when none): the
// variable is gone afterwards, so no program started from here inherits it.
void TakeSignOnPasswordFromEnvironment();
// The password taken from the environment (taking it now when nothing took it yet), handed out
// once: "" afterwards.
QString GivenSignOnPassword();

// Overwrites the password word (the sixth word, the settings switch "qmsqlini=" not counted) of
// the program's arguments with zero bytes. argv is main's own.
void WipeSignOnPasswordArgument(int argc, char** argv);

} // namespace mv
