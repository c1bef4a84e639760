/*
 * Types scripted keys into the first guarded box the application shows, in two rounds, one before
 * and one after the box's moment passes on a hand-moved clock. The event filter notes the box's
 * text and queues Drive. Drive sends both rounds through Send, which stops once the box is gone,
 * and records whether the box survived each.
 */
#include "support/keys_ahead.h"

#include "platform/desktop/typed_ahead.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimerEvent>

namespace testsupport {

namespace {
// Never set back between objects, so the box clock only moves forward from one test to the next.
long long g_now = 1000000;

// A button a key ran shows itself pressed and clicks on its timer: the timer is fired now.
void LetPressedButtonsClick(QWidget* box) {
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
        if (!b->isDown()) continue;
        for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(b)) {
            QTimerEvent fired(timer.timerId);
            QCoreApplication::sendEvent(b, &fired);
        }
    }
}

// The box is held by QPointer because a key may close and delete it. It is checked after the press
// and again after the release, so no later stroke goes to a box that is gone.
void Send(QPointer<QWidget> box, const std::vector<Stroke>& strokes) {
    // Worked out anew for each event, since a key may have moved the focus.
    const auto to = [&box]() -> QWidget* { return box->focusWidget() ? box->focusWidget() : box.data(); };
    for (const Stroke& s : strokes) {
        QTest::simulateEvent(to(), true, s.key, Qt::NoModifier, s.text, s.repeat, -1);
        if (box && box->isVisible()) LetPressedButtonsClick(box);
        if (!box || !box->isVisible()) return;
        if (!s.repeat) QTest::simulateEvent(to(), false, s.key, Qt::NoModifier, s.text, false, -1);
        if (!box || !box->isVisible()) return;
    }
}
} // namespace

// For letters and digits the upper-case code equals the Qt key: 'y' becomes key 0x59 (Qt::Key_Y)
// with text "y". A sign such as '?' gets key 0 and is carried by its text alone.
std::vector<Stroke> StrokesOf(const QString& text) {
    std::vector<Stroke> strokes;
    for (const QChar ch : text) {
        const QChar up = ch.toUpper();
        const int key = up.isLetterOrNumber() || up == QLatin1Char(' ') ? int(up.unicode()) : 0;
        strokes.push_back(Stroke{key, QString(ch)});
    }
    return strokes;
}

std::vector<Stroke> KeyStroke(int key) {
    const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : key == Qt::Key_Escape ? QStringLiteral("\x1b") : QString();
    return {Stroke{key, text}};
}

KeysAtNextBox::KeysAtNextBox(std::vector<Stroke> ahead, std::vector<Stroke> after)
    : ahead_(std::move(ahead)), after_(std::move(after)) {
    // The destructor puts back fixed values, not earlier ones, so two of these must not live at
    // once.
    desk::SetTypedAheadMomentForTests(desk::kTypedAheadMomentMs);
    desk::SetBoxClockForTests([] { return g_now; });
    qApp->installEventFilter(this);
}

KeysAtNextBox::~KeysAtNextBox() {
    qApp->removeEventFilter(this);
    desk::SetBoxClockForTests(nullptr);
    desk::SetTypedAheadMomentForTests(0);
}

bool KeysAtNextBox::eventFilter(QObject* watched, QEvent* event) {
    // Every path returns false: the filter only watches, and the box still gets its Show event.
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || !desk::IsGuardedBox(w)) return false;
    QPointer<QWidget> box(w);
    if (++boxesShown > 1) {
        // A box after the first is not the case's: counted, and closed so that the case ends.
        QMetaObject::invokeMethod(
            this,
            [box] {
                // Moved past the moment first, so the Escape does not count as typed ahead.
                g_now += desk::kTypedAheadMomentMs + 100;
                if (box && box->isVisible()) Send(box, KeyStroke(Qt::Key_Escape));
            },
            Qt::QueuedConnection);
        return false;
    }
    if (auto* mb = qobject_cast<QMessageBox*>(w)) boxText = mb->text();
    else
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty()) boxText += l->text() + QLatin1Char('\n');
    // The keys already on their way reach the box in its first pass of events.
    QMetaObject::invokeMethod(this, [this, box] { Drive(box); }, Qt::QueuedConnection);
    return false;
}

void KeysAtNextBox::Drive(QPointer<QWidget> box) {
    if (!box || !box->isVisible()) return;
    QApplication::setActiveWindow(box);
    Send(box, ahead_);
    upAfterAhead = box && box->isVisible();
    // When the first round closed the box, after_ is not sent and upAfterAll stays false.
    if (!upAfterAhead) return;
    g_now += desk::kTypedAheadMomentMs + 100; // a person has seen the box
    Send(box, after_);
    upAfterAll = box && box->isVisible();
    if (upAfterAll) Send(box, KeyStroke(Qt::Key_Escape));
}

} // namespace testsupport
