/*
 * Filters the application's events so that a box does not get keys meant for what was there before
 * it. A Show event enters the box in a list with its time, a Hide event takes it out, and key
 * events between the two are judged by that time and by the keys pressed since. One guard object
 * serves the program; it belongs to the application object, which must exist before the guard can
 * be installed.
 */
#include "platform/desktop/typed_ahead.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <set>
#include <vector>

namespace desk {

namespace {

constexpr const char* kBoxProperty = "desk_box";

int& Moment() {
    static int ms = kTypedAheadMomentMs;
    return ms;
}

std::function<long long()>& ClockForTests() {
    static std::function<long long()> clock;
    return clock;
}

// Callers use differences only, so it does not matter that the timer starts from zero at its first
// use.
long long NowMs() {
    if (ClockForTests()) return ClockForTests()();
    static QElapsedTimer steady;
    if (!steady.isValid()) steady.start();
    return steady.elapsed();
}

class TypedAheadGuard : public QObject {
public:
    // Show and Hide are only noted and go on to their window; key events alone can be stopped
    // here.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show: Shown(watched); break;
        case QEvent::Hide: Hidden(watched); break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return Held(watched, static_cast<QKeyEvent*>(event));
        default: break;
        }
        return false;
    }

private:
    struct Box {
        // Becomes null if the window is destroyed without a Hide event; such entries are dropped
        // at the next box shown or window hidden.
        QPointer<QWidget> window;
        long long shownAt = 0;
        std::set<int> pressed; // keys pressed since the moment passed, not yet released
    };

    // A box shown again gets a fresh entry, with a new time and no keys. Installing the filter
    // again moves it to the front, since Qt asks the latest filter first.
    void Shown(QObject* watched) {
        if (!watched->isWidgetType()) return;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !IsGuardedBox(w)) return;
        std::erase_if(m_boxes, [w](const Box& b) { return b.window.isNull() || b.window == w; });
        m_boxes.push_back(Box{QPointer<QWidget>(w), NowMs(), {}});
        // The box's own key hooks were installed as it was built: the guard sees its keys first.
        qApp->installEventFilter(this);
    }

    void Hidden(QObject* watched) {
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow()) return;
        std::erase_if(m_boxes, [watched](const Box& b) { return b.window.isNull() || b.window == watched; });
    }

    // True when the key is held back from the box.
    bool Held(QObject* watched, QKeyEvent* ke) {
        if (m_boxes.empty() || !watched->isWidgetType()) return false;
        // The key may be sent to a button or field inside the box, so boxes are compared by
        // top-level window.
        QWidget* window = static_cast<QWidget*>(watched)->window();
        const auto it = std::find_if(m_boxes.begin(), m_boxes.end(), [window](const Box& b) { return b.window == window; });
        if (it == m_boxes.end()) return false;
        Box& box = *it;
        // For a box shown at 1000 with a moment of 400, a key at 1399 is held and one at 1400 goes
        // on to the tests below. A key pressed within the moment is not recorded, so its later
        // repeats and release are held as well.
        bool held = NowMs() - box.shownAt < Moment();
        if (!held) {
            const bool seen = box.pressed.count(ke->key()) > 0;
            if (ke->type() == QEvent::KeyRelease) {
                held = !seen;
                // The repeat of a held key can send releases of its own; only the real release
                // forgets the key.
                if (!ke->isAutoRepeat()) box.pressed.erase(ke->key());
            } else if (ke->isAutoRepeat()) {
                held = !seen; // a key held down since before the box showed
            } else if (ke->type() == QEvent::KeyPress) {
                // Recorded at KeyPress, not at the ShortcutOverride that comes before it; that one
                // passes unrecorded once the moment is over.
                box.pressed.insert(ke->key());
            }
        }
        if (!held) return false;
        // Held as an ordinary key (no access key or shortcut runs on it), then dropped.
        ke->accept();
        return true;
    }

    std::vector<Box> m_boxes;
};

// Becomes null when the application deletes the guard, so a later application object can get a new
// one.
QPointer<TypedAheadGuard>& Guard() {
    static QPointer<TypedAheadGuard> guard;
    return guard;
}

} // namespace

void InstallTypedAheadGuard() {
    if (Guard() || !qApp) return;
    Guard() = new TypedAheadGuard;
    Guard()->setParent(qApp);
    qApp->installEventFilter(Guard());
}

void MarkAsBox(QWidget* box) {
    if (!box) return;
    // The mark is read when the window shows, so it must be set before then; a window already
    // visible is not guarded until it is shown again.
    box->setProperty(kBoxProperty, true);
    InstallTypedAheadGuard();
}

bool IsGuardedBox(const QWidget* window) {
    return window && (qobject_cast<const QMessageBox*>(window) || qobject_cast<const QInputDialog*>(window) ||
                      window->property(kBoxProperty).toBool());
}

void SetTypedAheadMomentForTests(int ms) {
    Moment() = ms < 0 ? 0 : ms;
}

void SetBoxClockForTests(std::function<long long()> nowMs) {
    ClockForTests() = std::move(nowMs);
}

} // namespace desk
