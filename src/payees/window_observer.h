#pragma once
// The payee's dialogs are modal: a test or the gallery sees one through its observer, called
// with the filled window just before it is shown.
#include <QApplication>

#include <functional>

namespace mv {

// The observer of a window type (empty when none is set).
template <class Window> std::function<void(Window&)>& WindowObserver() {
    static std::function<void(Window&)> observer;
    return observer;
}

// Shows the window modally once its observer, if any, has seen it.
template <class Window> void ExecObserved(Window& window) {
    if (const auto& observer = WindowObserver<Window>()) observer(window);
    window.exec();
}

// The dialog of a form: filled from the form, shown modally, and the form takes back what the
// window holds when it closed.
template <class Window, class Form> void RunFormWindow(Form& form) {
    Window window(QApplication::activeWindow());
    window.Load(form);
    ExecObserved(window);
    window.Store(form);
}

} // namespace mv
