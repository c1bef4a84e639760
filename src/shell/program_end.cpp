#include "shell/program_end.h"

#include "shell/help.h"

#include <QCoreApplication>

#include <cstdlib>
#include <vector>

namespace mv {

namespace {
EndProgramHandler g_handler;
std::vector<std::function<void()>>& Steps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}
} // namespace

void AddEndProgramStep(std::function<void()> step) {
    Steps().push_back(std::move(step));
}

void SetEndProgramHandler(EndProgramHandler handler) {
    g_handler = std::move(handler);
}

namespace {
int g_lastStatus = 0;
} // namespace

int LastEndProgramStatus() {
    return g_lastStatus;
}

void EndProgram(int exitStatus) {
    g_lastStatus = exitStatus;
    CloseHelp();
    if (g_handler) {
        g_handler();
        // A handler that returns would let the caller run on as if nothing happened.
        throw ProgramEnded{};
    }
    for (auto& step : Steps())
        step();
    std::exit(exitStatus);
}

void ExitProgram() {
    EndProgram(0);
}

} // namespace mv
