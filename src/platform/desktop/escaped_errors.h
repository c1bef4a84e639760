#pragma once
// The programs' application object. An error thrown out of an event's handler (a database that
// went away in the middle of a command) would end the program and every typed value with it;
// here it is caught where the event is delivered: the program's `undo` runs at once, before any
// other event, and its `tell` once the event is over, so no box opens inside a resize or layout.
#include <QApplication>

#include <exception>
#include <functional>

namespace desk {

struct EscapedErrorHandling {
    std::function<void(std::exception_ptr)> undo;
    std::function<void(std::exception_ptr)> tell;
};

// Replaces the handling; with none, the error goes on out of the event as before.
void SetEscapedErrorHandling(EscapedErrorHandling handling);

// Delivers an event as QApplication does, with an escaped error handled as above; false then.
bool DeliverHandlingErrors(const std::function<bool()>& deliver);

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace desk
