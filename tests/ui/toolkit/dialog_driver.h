#pragma once
// Drives modal dialogs from the event loop: each time a dialog of the given type is shown,
// the next scripted step runs on it (a step must end the modal show, e.g. by a click).
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace dialogtest {

template <class Window> class Driver {
public:
    using Step = std::function<void(Window*)>;
    Driver() {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    ~Driver() {
        m_timer.stop();
        EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " dialog steps not run";
    }
    Driver& Then(Step step) {
        m_steps.push_back(std::move(step));
        return *this;
    }
    int Shown() const { return m_shown; }

private:
    void Poll() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<Window*>(w);
            if (!window || !window->isVisible() || !window->isModal()) continue;
            ++m_shown;
            if (m_steps.empty()) {
                ADD_FAILURE() << "dialog shown with no step left";
                window->close();
                return;
            }
            // The shown dialog is the active window, so the focus moves as the user sees it.
            QApplication::setActiveWindow(window);
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            step(window);
            return;
        }
    }
    QTimer m_timer;
    std::deque<Step> m_steps;
    int m_shown = 0;
};

// Program and Windows folders of one test, so window positions never touch real files.
class Folders {
public:
    Folders() {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
    }
    QTemporaryDir dir;
};

} // namespace dialogtest
