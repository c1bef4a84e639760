#pragma once
// What both programs do with an error thrown out of a command: the unit of work it left open is
// rolled back at once, and a box says what it was once the event is over. The window, its grid
// and what the user typed stay.
namespace mv {

void InstallEscapedErrorHandling();

} // namespace mv
