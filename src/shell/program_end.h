#pragma once
// Ending the program from deep inside an operation (a refused database, "Return to Windows?"
// answered Yes). The handler is replaceable so tests can see the end instead of dying.
#include <functional>

namespace mv {

// Closes the help window, then what must be closed, and ends the process. With a test
// handler installed, the handler runs instead of the end (it usually throws ProgramEnded so
// the test can catch it).
// The process ends with the exit status: 1 (the default) for an end because of an error, 0
// for the normal end.
[[noreturn]] void EndProgram(int exitStatus = 1);
// The normal end, from the main window's unload (exit status 0).
[[noreturn]] void ExitProgram();
// The exit status of the last end asked for (tests read it after their handler ran).
int LastEndProgramStatus();

// Work to do before the process ends (close files, the help window); run by EndProgram.
void AddEndProgramStep(std::function<void()> step);

using EndProgramHandler = std::function<void()>;
// Installs a handler that replaces the real end; it must not return (throw instead).
void SetEndProgramHandler(EndProgramHandler handler);

// What test handlers throw.
struct ProgramEnded {};

} // namespace mv
