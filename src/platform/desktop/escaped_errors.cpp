/*
 * Wraps each event delivery in a try block so that, when a handling is set, an exception from a
 * handler ends in one process-wide pair of callbacks instead of leaving the event loop.
 */
#include "platform/desktop/escaped_errors.h"

#include <QTimer>

#include <utility>

namespace desk {

namespace {

EscapedErrorHandling& Handling() {
    static EscapedErrorHandling handling;
    return handling;
}

void Handle(std::exception_ptr error) {
    const EscapedErrorHandling& h = Handling();
    if (h.undo) {
        // An error thrown by undo itself is dropped, so tell is still queued.
        try {
            h.undo(error);
        } catch (...) {
        }
    }
    if (!h.tell) return;
    // Copied, so the queued call survives a replacement of the handling before the timer fires.
    auto tell = h.tell;
    QTimer::singleShot(0, qApp, [tell, error] {
        try {
            tell(error);
        } catch (...) {
        }
    });
}

} // namespace

void SetEscapedErrorHandling(EscapedErrorHandling handling) {
    Handling() = std::move(handling);
}

bool DeliverHandlingErrors(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (...) {
        // With no handling set, the error goes on as it came (tests that catch it).
        if (!Handling().undo && !Handling().tell) throw;
        Handle(std::current_exception());
        return false;
    }
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    return DeliverHandlingErrors([&] { return QApplication::notify(receiver, event); });
}

} // namespace desk
