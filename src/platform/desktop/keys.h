#pragma once
// Keyboard services: a window-wide key hook (an event filter that sees every key meant for
// the window or any control in it before the control does), the classic key codes and
// shift states that key handlers are written against, and a send-keys replacement that posts
// key strokes to the focused control.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace desk {

// Shift state bits: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftStateOf(Qt::KeyboardModifiers modifiers);
// The classic virtual-key code of a Qt key (letters and digits as their upper-case
// character code, F1 112, Down 40, Enter 13, ...); 0 when it has none.
int KeyCodeOf(int qtKey);

class KeyHook : public QObject {
public:
    // Return true to swallow the key (the control never sees it).
    using Handler = std::function<bool(QKeyEvent& event)>;
    // Hooks key presses (and, with releases true, key releases) of `window` and its children.
    KeyHook(QWidget* window, Handler handler, bool releases = false);
    ~KeyHook() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Handler m_handler;
    bool m_releases;
    // A key the control ignores travels on to its parents; the hook sees it once.
    const QEvent* m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
};

struct KeyStroke {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// Parses the send-keys notation: "+" Shift, "^" Ctrl, "%" Alt before a key; "{NAME}" for a
// named key (F1 to F16, DOWN, UP, LEFT, RIGHT, ENTER, TAB, ESC, HOME, END, PGUP, PGDN, DEL,
// INS, BS, and "{+}" style for the special characters); "~" Enter; other characters as
// themselves. nullopt for text it does not understand.
std::optional<std::vector<KeyStroke>> ParseSendKeys(const QString& keys);
// Posts the strokes (press and release) to `target`, by default the focused control. A
// stroke that opens a list (F4 with any modifier, Alt+Down) sent to a combo box opens its
// list. False when nothing has the focus or the text is not understood.
bool SendKeys(const QString& keys, QWidget* target = nullptr);

} // namespace desk
