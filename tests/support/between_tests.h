#pragma once
// What every test of a program leaves behind it, put back before the next one: a test program
// registers the resets of the engine hooks it links (hooks hold lambdas that point into a test
// that has ended), and the test main runs them after each test. Settings, globals and the
// fiscal calendar stay the fixtures' own business, so a fixture that leaks one still fails the
// shuffled whole-program run.
#include <functional>

namespace testsupport {

// Adds a reset; returns true so a file can register at start-up:
//   const bool registered = testsupport::ResetAfterEachTest([] { mv::ResetTrnEngineHooks(); });
bool ResetAfterEachTest(std::function<void()> reset);
// Runs every registered reset (the test main does, after each test).
void RunResetsAfterTest();

// Adds what the program's tests made once for all of them and must put away when the last has
// run (the test main runs them then, while the application still stands).
void AtProgramEnd(std::function<void()> end);
void RunAtProgramEnd();

} // namespace testsupport
